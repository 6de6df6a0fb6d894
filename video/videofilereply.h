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
    VideoFileReply(const VideoInformation& requested, QNetworkReply* reply);
    ~VideoFileReply() override;

    VideoInformation originalVideoInformation() const { return m_original; }
    VideoInformation completeVideoInformation() const { return m_complete; }

    int statusCode() const { return m_statusCode; }
    bool statusOk() const { return m_statusCode >= 200 && m_statusCode <= 299; }
    QNetworkReply* networkReply() const { return m_reply; }

    // The answer body as the service sends it; public so that the parsing can
    // be checked without a server.
    static VideoInformation parseAnswer(const VideoInformation& requested, const QByteArray& body);

signals:
    void finished();
    void abandoned();

private:
    void onReplyFinished();

    VideoInformation m_original;
    VideoInformation m_complete;
    QPointer<QNetworkReply> m_reply;
    int m_statusCode = 0;
    bool m_done = false;
};

// Addresses the service hands out for video files are only followed when they
// are https with a host: a plain-http or file address could be injected.
bool isAcceptableServiceAddress(const QUrl& url);

} // namespace velomira::network
