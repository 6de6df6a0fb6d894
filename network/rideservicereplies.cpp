/*
 * Turns the JSON answers of the ride service into values that callers read from the reply object.
 * The work is done in each class's onSuccess(), which gets the body from readJsonContent() and
 * fills the members behind the getters; until then these give empty or initial values. Most
 * replies loop over one named array fetched with arrayOf(), while WebRidesReply keeps the document
 * as it came.
 */
#include "network/rideservicereplies.h"

#include "model/reallifevideo.h"
#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QJsonArray>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QUrlQuery>

#include <chrono>
#include <limits>

namespace velomira::network {

using velomira::model::PointOfInterest;
using velomira::model::PreDownload;
using velomira::model::RealLifeVideo;

using velomira::model::PointOfInterest;
using velomira::model::PreDownload;

namespace {

// The array under key of a document that is an object; empty otherwise.
QJsonArray arrayOf(const QJsonDocument& document, QLatin1String key)
{
    // toArray() also gives an empty array for a missing key or a value of another type, so callers
    // can loop over the result without a check.
    return document.isObject() ? document.object().value(key).toArray() : QJsonArray();
}

int intOf(const QJsonObject& entry, const char* key)
{
    return util::json::wholeInt(entry.value(QLatin1String(key)), 0, lcNet, key);
}

} // namespace

DownloadsServerReply::DownloadsServerReply(QNetworkReply* reply)
    : NetworkReply(reply)
{
}

void DownloadsServerReply::onSuccess()
{
    for (const QJsonValue& value : arrayOf(readJsonContent(), QLatin1String("servers"))) {
        // toObject() gives an empty object for a null, a number or a string, so the next test
        // drops those entries along with "{}".
        const QJsonObject entry = value.toObject();
        if (entry.isEmpty())
            continue;
        m_servers.emplace_back(velomira::model::DownloadRegion(intOf(entry, "RegionID")),
                               entry.value(QLatin1String("LocationName")).toString(),
                               entry.value(QLatin1String("LocationURL")).toString());
    }
}

WebRidesReply::WebRidesReply(QNetworkReply* reply)
    : NetworkReply(reply)
{
}

void WebRidesReply::onSuccess()
{
    m_jsonContent = readJsonContent();
    // The number is taken from the request, not from the answer, which lets a caller match the
    // answer to the search it belongs to. A request without the attribute gives 0, not the initial
    // -1.
    m_sequenceNumber = reply()->request().attribute(QNetworkRequest::User, QVariant()).toInt();
}

ControlFilesReply::ControlFilesReply(QNetworkReply* reply)
    : NetworkReply(reply)
{
}

void ControlFilesReply::onSuccess()
{
    QJsonParseError error{};
    error.error = QJsonParseError::NoError;
    const QJsonDocument document = readJsonContent(&error);
    if (error.error != QJsonParseError::NoError)
        return;
    for (const QJsonValue& value : arrayOf(document, QLatin1String("ControlFiles"))) {
        const QJsonObject entry = value.toObject();
        if (entry.isEmpty())
            continue;
        QString key = entry.value(QLatin1String("SASKey")).toString();
        // setQuery() supplies the '?' itself. Left in, "?a=1&b=2" would give a first parameter
        // named "?a" instead of "a".
        if (key.startsWith(QLatin1Char('?')))
            key.remove(0, 1);
        QUrl url(entry.value(QLatin1String("LocationURL")).toString(), QUrl::TolerantMode);
        // This replaces any query that LocationURL brought along; it does not add to it.
        url.setQuery(QUrlQuery(key));
        m_urls.push_back(url);
    }
}

PoiReply::PoiReply(QNetworkReply* reply)
    : NetworkReply(reply)
{
}

void PoiReply::onSuccess()
{
    for (const QJsonValue& value : arrayOf(readJsonContent(), QLatin1String("poi"))) {
        const QJsonObject entry = value.toObject();
        if (entry.isEmpty())
            continue;
        // A point with unusable numbers is kept, not dropped: a marker that is no number gives
        // 0.0, and a duration that is not a whole number from 0 to the largest int gives 0
        // seconds.
        m_pointsOfInterest.push_back(PointOfInterest::createWithTypeString(
            entry.value(QLatin1String("type")).toString(), entry.value(QLatin1String("meterMarker")).toDouble(0.0),
            entry.value(QLatin1String("name")).toString(), entry.value(QLatin1String("description")).toString(),
            std::chrono::seconds(util::json::wholeNumber(entry.value(QLatin1String("duration")), 0,
                                                         std::numeric_limits<int>::max(), lcNet, "duration")
                                     .value_or(0))));
    }
}

// The distance is copied here, so the video need not live as long as the reply.
ResumeRideReply::ResumeRideReply(const RealLifeVideo& rlv, QNetworkReply* reply)
    : NetworkReply(reply)
    , m_totalDistance(rlv.totalDistance())
{
}

void ResumeRideReply::onSuccess()
{
    const QJsonArray rides = arrayOf(readJsonContent(), QLatin1String("Ride"));
    if (rides.isEmpty())
        return;
    // Only the first entry is looked at, so the order in which the service lists the rides decides
    // the result.
    const QJsonObject last = rides.first().toObject();
    if (intOf(last, "fullride") > 0)
        return;
    const double endDistance = last.value(QLatin1String("EndDistance")).toDouble(-1.0);
    // The ride must have ended more than 100 before the end of the video: with a total of 20000,
    // an end at 19899 can be resumed and one at 19900 cannot.
    if (m_totalDistance - 100.0 > endDistance) {
        m_resumeAvailable = true;
        m_resumeDistance = endDistance;
    }
}

DownloadsReply::DownloadsReply(QNetworkReply* reply)
    : NetworkReply(reply)
{
}

PreDownload DownloadsReply::parsePreDownloadVideo(const QJsonObject& entry) const
{
    return PreDownload(intOf(entry, "downloadedRideID"), intOf(entry, "rideID"),
                       entry.value(QLatin1String("rideName")).toString(), intOf(entry, "videoFileID"),
                       intOf(entry, "shared") > 0,
                       entry.value(QLatin1String("computerID")).toString());
}

void DownloadsReply::onSuccess()
{
    // Collected aside and then moved in as a whole, so the list is replaced and never appended to.
    std::vector<PreDownload> parsed;
    for (const QJsonValue& value : arrayOf(readJsonContent(), QLatin1String("downloadedRides")))
        parsed.push_back(parsePreDownloadVideo(value.toObject()));
    m_preDownloads = std::move(parsed);
}

} // namespace velomira::network
