#pragma once

#include "util/net/networkpolicy.h"

#include "model/videoinformation.h"
#include "network/networkreply.h"

#include <QObject>

#include <QUrl>

namespace velomira::network {

// The service's answer to POST /api/videofile, made into a complete record of
// one video file.
class VideoFileReply : public NetworkReply
{
    Q_OBJECT
public:
    VideoFileReply(const velomira::model::VideoInformation& requested, QNetworkReply* reply);

    velomira::model::VideoInformation originalVideoInformation() const { return m_original; }
    velomira::model::VideoInformation completeVideoInformation() const { return m_complete; }
    QNetworkReply* networkReply() { return reply(); }

    // The answer body as the service sends it; public so that the parsing can
    // be checked without a server.
    static velomira::model::VideoInformation parseAnswer(const velomira::model::VideoInformation& requested, const QByteArray& body);

protected:
    void onSuccess() override;

private:
    velomira::model::VideoInformation m_original;
    velomira::model::VideoInformation m_complete;
};

// Addresses the service hands out for video files are only followed when they
// are https with a host, or plain http to a loopback address: a plain-http
// address elsewhere or a file address could be injected.
bool isAcceptableServiceAddress(const QUrl& url);

using velomira::util::isLoopbackHost;

} // namespace velomira::network
