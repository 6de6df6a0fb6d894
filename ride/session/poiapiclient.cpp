#include "ride/session/poiapiclient.h"

#include "model/reallifevideo.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using velomira::model::RealLifeVideo;

namespace velomira::ride {

using velomira::model::PointOfInterest;

PoiReply::PoiReply(QNetworkReply* reply, QObject* parent)
    : QObject(parent)
    , m_reply(reply)
{
    connect(reply, &QNetworkReply::finished, this, &PoiReply::onFinished);
}

PoiReply::~PoiReply()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply.data();
    }
}

void PoiReply::onFinished()
{
    m_statusCode = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool success = m_reply->error() == QNetworkReply::NoError
                         && ((m_statusCode >= 200 && m_statusCode < 300) || m_statusCode == 304);
    if (success) {
        m_pointsOfInterest = parse(m_reply->readAll());
    } else {
        qCDebug(lcRide).noquote() << "POI request for" << m_reply->url().toString(QUrl::RemoveQuery) << "failed:"
                                  << m_statusCode << m_reply->errorString();
    }
    emit finished();
}

std::vector<PointOfInterest> PoiReply::parse(const QByteArray& body)
{
    std::vector<PointOfInterest> points;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return points;
    const QJsonArray entries = document.object().value(QStringLiteral("poi")).toArray();
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        if (entry.isEmpty())
            continue;
        points.push_back(PointOfInterest::createWithTypeString(
            entry.value(QStringLiteral("type")).toString(), entry.value(QStringLiteral("meterMarker")).toDouble(0.0),
            entry.value(QStringLiteral("name")).toString(), entry.value(QStringLiteral("description")).toString(),
            std::chrono::seconds(entry.value(QStringLiteral("duration")).toInt(0))));
    }
    return points;
}

HttpPoiApiClient::HttpPoiApiClient(QNetworkAccessManager& network, const QUrl& apiRoot)
    : m_network(network)
    , m_apiRoot(apiRoot)
{
}

PoiReply* HttpPoiApiClient::requestPoisForRide(const RealLifeVideo& ride)
{
    QUrl url = m_apiRoot;
    url.setPath(url.path().chopped(url.path().endsWith(QLatin1Char('/')) ? 1 : 0)
                + QStringLiteral("/api/ride/%1/poi").arg(ride.id()));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("%1/%2").arg(QCoreApplication::applicationName(),
                                                  QCoreApplication::applicationVersion()));
    request.setTransferTimeout(int(TIMEOUT.count()));
    return new PoiReply(m_network.get(request));
}

} // namespace velomira::ride
