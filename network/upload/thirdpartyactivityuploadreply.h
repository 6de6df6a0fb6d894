#pragma once

#include <QObject>

namespace velomira::network {

// The outcome of one upload to an outside service. The client that made it
// gives it exactly one outcome; finished() always comes on a later turn of
// the event loop, so a caller may connect after uploadRide() returned. The
// caller owns the reply and deletes it later once finished() arrived.
class ThirdPartyActivityUploadReply : public QObject
{
    Q_OBJECT

public:
    explicit ThirdPartyActivityUploadReply(QObject* parent = nullptr);

    // Meaningless before finished(); 0 for a failed upload.
    int statusCode() const { return m_statusCode; }
    bool statusOk() const { return m_statusCode >= 200 && m_statusCode <= 299; }
    // A failure that says nothing about the ride (the service must be
    // connected again, or the credential store has not answered): the ride
    // stays pending and the attempt is not counted against it.
    virtual bool keepsRidePending() const { return false; }

public slots:
    void setFailed();
    // For a response the client accepts; statusOk() still decides.
    void setStatusCode(int statusCode);
    void setUploadProgress(qlonglong bytesSent, qlonglong bytesTotal);

signals:
    void finished();
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);

private:
    void postFinished();

    int m_statusCode = 0;
};

} // namespace velomira::network
