#include "network/videofilereply.h"

#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

using velomira::model::VideoInformation;

namespace velomira::network {

using velomira::model::VideoInformation;

bool isAcceptableServiceAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    // A service on this machine (the demo service) serves plain http; nothing on the way can change it.
    return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && isLoopbackHost(url.host());
}

VideoFileReply::VideoFileReply(const VideoInformation& requested, QNetworkReply* reply)
    : NetworkReply(reply)
    , m_original(requested)
{
}

void VideoFileReply::onSuccess()
{
    m_complete = parseAnswer(m_original, this->reply()->readAll());
}

VideoInformation VideoFileReply::parseAnswer(const VideoInformation& requested, const QByteArray& body)
{
    const QJsonDocument doc = parseServiceJson(body);
    if (!doc.isObject())
        return {};
    const QJsonArray files = doc.object().value(QLatin1String("videoFile")).toArray();
    if (files.isEmpty())
        return {};
    const QJsonObject file = files.first().toObject();
    const QUrl videoUrl(file.value(QLatin1String("fileName")).toString(), QUrl::TolerantMode);
    const QUrl hashFileUrl(file.value(QLatin1String("HashFileURL")).toString());
    int resolution = util::json::wholeInt(file.value(QLatin1String("resolution")), 0, lcNet, "resolution");
    const int serverId = util::json::wholeInt(file.value(QLatin1String("serverID")), 0, lcNet, "serverID");
    const QString locationName = file.value(QLatin1String("LocationName")).toString();
    const QByteArray key =
        QByteArray::fromHex(file.value(QLatin1String("encryption_key")).toString().toUtf8());

    if (!isAcceptableServiceAddress(videoUrl)
        || (!hashFileUrl.isEmpty() && !isAcceptableServiceAddress(hashFileUrl))) {
        qCWarning(lcNet) << "VideoFileReply: refusing video file address that is not https"
                         << videoUrl.toDisplayString(QUrl::RemoveQuery)
                         << hashFileUrl.toDisplayString(QUrl::RemoveQuery);
        return {};
    }
    if (resolution < 1 && requested.resolution() > 0)
        resolution = requested.resolution();

    qCDebug(lcNet) << "VideoFileReply" << locationName << "res" << resolution;
    return requested.withWebVideoData(videoUrl, resolution, hashFileUrl, serverId, locationName, key);
}

} // namespace velomira::network
