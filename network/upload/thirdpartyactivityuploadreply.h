#pragma once

#include "network/upload/uploadanswer.h"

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
    // The service answered that it holds this ride already: as good as uploaded.
    virtual bool isDuplicate() const { return false; }
    // The service asked to be left alone until a time (429 or 503 with
    // Retry-After); invalid for any other end.
    virtual RetryAfter retryAfter() const { return {}; }
    // No whole answer came back although the upload may have reached the
    // service (a stall, a cut connection, an unreadable 2xx): whether the
    // service holds the ride has to be asked before it is sent again.
    virtual bool answerLost() const { return false; }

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
