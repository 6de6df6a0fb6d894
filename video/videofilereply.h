#pragma once

#include "model/videoinformation.h"

#include <QObject>
#include <QPointer>

#include <QNetworkReply>

namespace velomira::network {

// The service's answer to POST /api/videofile, made into a complete record of
// one video file. Owns the network reply and deletes it with itself.
class VideoFileReply : public QObject
{
    Q_OBJECT
public:
    VideoFileReply(const velomira::model::VideoInformation& requested, QNetworkReply* reply);
    ~VideoFileReply() override;

    velomira::model::VideoInformation originalVideoInformation() const { return m_original; }
    velomira::model::VideoInformation completeVideoInformation() const { return m_complete; }

    int statusCode() const { return m_statusCode; }
    bool statusOk() const { return m_statusCode >= 200 && m_statusCode <= 299; }
    QNetworkReply* networkReply() const { return m_reply; }

    // The answer body as the service sends it; public so that the parsing can
    // be checked without a server.
    static velomira::model::VideoInformation parseAnswer(const velomira::model::VideoInformation& requested, const QByteArray& body);

signals:
    void finished();
    void abandoned();

private:
    void onReplyFinished();

    velomira::model::VideoInformation m_original;
    velomira::model::VideoInformation m_complete;
    QPointer<QNetworkReply> m_reply;
    int m_statusCode = 0;
    bool m_done = false;
};

// Addresses the service hands out for video files are only followed when they
// are https with a host: a plain-http or file address could be injected.
bool isAcceptableServiceAddress(const QUrl& url);

} // namespace velomira::network
