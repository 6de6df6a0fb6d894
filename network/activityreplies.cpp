/*
 * Turns the service's JSON answers about activities into values that callers read through the
 * getters. The onSuccess() overrides parse the body with readJsonContent(); where an object is
 * needed and the body is none, the getters keep their empty or initial values. Numbers pass
 * through the range-checking helpers, so a field out of range becomes a default instead of a
 * wrapped int. Two of the classes also carry what the caller already knew: the video and course
 * that select matching activities, and the summary whose start distance places a trace on the
 * track.
 */
#include "network/activityreplies.h"

#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QJsonArray>
#include <QNetworkReply>

#include <algorithm>
#include <limits>

namespace velomira::network {

using velomira::model::ActivitySample;
using velomira::model::ActivitySummary;
using velomira::model::RealLifeVideo;

using velomira::model::ActivitySample;
using velomira::util::json::truncatedNumber;
using velomira::util::json::wholeInt;
using velomira::util::json::wholeNumber;

namespace {

// Upper bound for watts and ride seconds; it makes the narrowing to int in wattsOf() lossless.
constexpr qint64 INT_MAXIMUM = std::numeric_limits<int>::max();

// Watts truncated toward zero; below 0 or beyond an int is unknown (0).
int wattsOf(const QJsonValue& value, const char* what)
{
    return int(truncatedNumber(value, 0, INT_MAXIMUM, lcNet, what).value_or(0));
}

} // namespace

SaveActivityMetaDataReply::SaveActivityMetaDataReply(QNetworkReply* reply)
    : NetworkReply(reply)
{
}

void SaveActivityMetaDataReply::onSuccess()
{
    // A body that is not an object leaves the id at -1, and only an id above 0 is logged as a
    // success.
    const QJsonDocument document = readJsonContent();
    if (!document.isObject())
        return;
    m_activityId = wholeInt(document.object().value(QLatin1String("ActivityID")), 0, lcNet, "ActivityID");
    if (m_activityId > 0)
        qCDebug(lcNet) << "Ride feedback sent successfully, activity id =" << m_activityId;
}

ActivityStatsReply::ActivityStatsReply(QNetworkReply* reply)
    : NetworkReply(reply)
{
}

void ActivityStatsReply::onSuccess()
{
    const QJsonDocument document = readJsonContent();
    if (document.isObject())
        m_stats = document.object();
}

SaveActivityDataReply::SaveActivityDataReply(QNetworkReply* reply)
    : NetworkReply(reply)
{
    // createErrorReply() passes null here, and connect() needs a real sender.
    if (reply) {
        connect(reply, &QNetworkReply::uploadProgress, this,
                [this](qint64 sent, qint64 total) { emit uploadProgress(sent, total); });
    }
}

SaveActivityDataReply* SaveActivityDataReply::createErrorReply()
{
    return new SaveActivityDataReply(nullptr);
}

void SaveActivityDataReply::onSuccess()
{
    // The status is tested first, so the body is read only for a good status. Any whole JSON
    // document counts, whatever it contains; a null document means that nothing could be parsed.
    m_accepted = statusOk() && !readJsonContent().isNull();
    if (!m_accepted)
        qCWarning(lcNet) << "Activity file answer with status" << statusCode() << "is empty or does not read";
}

// The video and the course are copied, because the answer arrives long after the caller's objects
// may be gone.
ActivitiesForRideReply::ActivitiesForRideReply(const RealLifeVideo& rlv, const velomira::model::Course& course,
                                               QNetworkReply* reply)
    : NetworkReply(reply)
    , m_rlv(rlv)
    , m_course(course)
{
}

ActivitySummary ActivitiesForRideReply::activitySummaryFromJson(const QJsonObject& entry) const
{
    // A time without an offset is read as local time, and one with an offset is converted to it.
    // Missing or unreadable text gives an invalid QDateTime.
    const QDateTime start =
        QDateTime::fromString(entry.value(QLatin1String("activityLocalTime")).toString(), Qt::ISODate).toLocalTime();
    const ActivitySummary::Metrics metrics(wattsOf(entry.value(QLatin1String("avgPwr")), "avgPwr"),
                                           entry.value(QLatin1String("weight")).toDouble());
    // The ride id and the video name come from the request's video, not from the entry. Missing
    // distances read as 0.
    return ActivitySummary::builder()
        .vmraId(wholeInt(entry.value(QLatin1String("ActivityID")), 0, lcNet, "ActivityID"))
        .riderName(entry.value(QLatin1String("userName")).toString())
        .riderId(wholeInt(entry.value(QLatin1String("userID")), 0, lcNet, "userID"))
        .startTime(start)
        .rideDuration(std::chrono::seconds(
            wholeNumber(entry.value(QLatin1String("rideTimeSec")), 0, INT_MAXIMUM, lcNet, "rideTimeSec").value_or(0)))
        .startDistance(entry.value(QLatin1String("startDistance")).toDouble())
        .distanceRidden(entry.value(QLatin1String("rideDistance")).toDouble())
        .metrics(metrics)
        .rideId(m_rlv.id())
        .rlvName(m_rlv.name())
        .type(ActivitySummary::WEB_RIDE)
        .build();
}

void ActivitiesForRideReply::onSuccess()
{
    const QJsonDocument document = readJsonContent();
    if (!document.isObject())
        return;
    // A missing "Activities" reads as an empty array, so the list of summaries stays empty.
    for (const QJsonValue& value : document.object().value(QLatin1String("Activities")).toArray()) {
        const ActivitySummary summary = activitySummaryFromJson(value.toObject());
        // The answer may hold activities of other courses on the same video; this test keeps those
        // out of the list.
        if (summary.matchesWithRlvAndCourse(m_rlv, m_course))
            m_summaries.push_back(summary);
    }
}

ActivityReply::ActivityReply(const ActivitySummary& summary, QNetworkReply* reply)
    : NetworkReply(reply)
    , m_summary(summary)
{
}

void ActivityReply::onSuccess()
{
    m_samples.clear();
    const QJsonDocument document = readJsonContent();
    if (!document.isObject())
        return;
    const QJsonObject trace = document.object();
    const QJsonArray times = trace.value(QLatin1String("time_Data")).toArray();
    const QJsonArray distances = trace.value(QLatin1String("dist_Data")).toArray();
    const QJsonArray powers = trace.value(QLatin1String("pwr_Data")).toArray();
    // The three arrays run in parallel by index, so the shortest one sets the length: 100 times,
    // 100 distances and 98 powers give 98 samples. A missing array gives none.
    const int count = int(std::min({times.size(), distances.size(), powers.size()}));
    if (count <= 0)
        return;
    m_samples.reserve(size_t(count));
    // -1 marks that there is no previous sample yet, so the first one keeps speed 0.
    double previousDistance = -1.0;
    std::chrono::milliseconds previousTime{-1};
    for (int i = 0; i < count; ++i) {
        // A sample without a usable time has no place in the trace.
        const auto milliseconds = truncatedNumber(QJsonValue(times.at(i).toDouble() * 1000.0), 0,
                                                  std::numeric_limits<qint64>::max(), lcNet, "time_Data");
        // Skipping leaves the previous time and distance alone, so the next speed spans the gap
        // from the last kept sample.
        if (!milliseconds)
            continue;
        const std::chrono::milliseconds time{*milliseconds};
        const double distance = distances.at(i).toDouble();
        const int power = wattsOf(powers.at(i), "pwr_Data");
        double speed = 0.0;
        if (previousDistance > -1.0 && previousTime.count() != 0) {
            // Metres per millisecond times 1000 gives metres per second: from 100 m at 10000 ms to
            // 110 m at 11000 ms is 10 / 1000 * 1000 = 10 m/s.
            speed = (distance - previousDistance) / double((time - previousTime).count()) * 1000.0;
            // Also caps a division by zero and a value that is not a number.
            if (!(speed < MAXIMUM_SPEED))
                speed = MAXIMUM_SPEED;
        }
        // The trace counts distance from the start of the ride, the track from its own beginning:
        // 120 m into a ride that started at 5000 m is 5120 m on the track.
        m_samples.push_back(ActivitySample::builder(time)
                                .type(ActivitySample::RIDE)
                                .distance(distance)
                                .distanceOnTrack(distance + m_summary.startDistance())
                                .power(power)
                                .speed(speed)
                                .build());
        previousTime = time;
        previousDistance = distance;
    }
}

} // namespace velomira::network
