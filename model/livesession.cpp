/*
 * Turns the service's JSON into session and sample values, compares such values, and works out
 * reconnect delays. A session array goes element by element through the single-object overload. A
 * sample object is converted to plain units and shifted in time, then built by the same create()
 * that takes ready values. The back-off is independent of these types and keeps a running delay
 * between calls.
 */
#include "model/livesession.h"

#include "model/fuzzyequal.h"

#include <QVariant>

#include <algorithm>

namespace velomira::model {

LiveSession::LiveSession(qint64 id, qint64 userId, const QString& name, std::optional<int> rideId)
    : m_id(id), m_userId(userId), m_name(name), m_rideId(rideId)
{
}

LiveSession LiveSession::fromJson(const QJsonObject& object)
{
    // toInt() gives 0 for a missing or non-numeric value, so zero, negative and unreadable ids all
    // end as nullopt and isRiding() is false; 42 is kept as 42.
    const int rideId = object.value(QLatin1String("rideId")).toInt();
    // Ids pass through QVariant because they are 64-bit and QJsonValue::toInt() would not hold
    // large ones.
    return LiveSession(object.value(QLatin1String("sid")).toVariant().toLongLong(),
                       object.value(QLatin1String("uid")).toVariant().toLongLong(),
                       object.value(QLatin1String("name")).toString(),
                       rideId > 0 ? std::optional<int>(rideId) : std::nullopt);
}

std::vector<LiveSession> LiveSession::fromJson(const QJsonArray& array)
{
    std::vector<LiveSession> sessions;
    sessions.reserve(static_cast<size_t>(array.size()));
    // An element that is not an object becomes an empty object and so an invalid session. It is
    // not skipped, which keeps the result the same length and order as the array.
    for (const QJsonValue& value : array)
        sessions.push_back(fromJson(value.toObject()));
    return sessions;
}

bool operator==(const LiveSession& a, const LiveSession& b)
{
    // Two absent ride ids compare equal, while an absent one differs from every number.
    return a.id() == b.id() && a.userId() == b.userId() && a.name() == b.name()
        && a.rideId() == b.rideId();
}

bool operator!=(const LiveSession& a, const LiveSession& b)
{
    return !(a == b);
}

LiveServerSample LiveServerSample::create(TimestampType timestamp, qint64 sessionId,
                                          double distanceOnTrack, double speed, int powerWatts)
{
    LiveServerSample sample;
    sample.m_timestamp = timestamp;
    sample.m_sessionId = sessionId;
    sample.m_distanceOnTrack = distanceOnTrack;
    sample.m_speed = speed;
    sample.m_powerWatts = powerWatts;
    return sample;
}

LiveServerSample LiveServerSample::fromJson(const QJsonObject& object, TimestampType base,
                                            std::chrono::milliseconds serverTimeOffset)
{
    const qint64 sessionId = object.value(QLatin1String("sid")).toVariant().toLongLong();
    const int offset = object.value(QLatin1String("off")).toInt();
    const int distanceCm = object.value(QLatin1String("dtrCm")).toInt();
    const int speedCm = object.value(QLatin1String("spdCm")).toInt();
    const int power = object.value(QLatin1String("pwr")).toInt();
    // A larger server offset gives an earlier time: with off 5000 and an offset of 200 ms the
    // sample lies 4800 ms after base.
    const auto timestamp = base + (std::chrono::milliseconds(offset) - serverTimeOffset);
    // Dividing by 100.0 rather than 100 keeps the fraction: 123456 becomes 1234.56.
    return create(timestamp, sessionId, distanceCm / 100.0, speedCm / 100.0, power);
}

bool LiveServerSample::isValid() const
{
    // Both defaults fail this test, so a default-made sample is invalid, as is one whose "sid" was
    // missing and read as 0.
    return m_sessionId > 0 && m_timestamp > TimestampType{};
}

bool operator==(const LiveServerSample& a, const LiveServerSample& b)
{
    return a.sessionId() == b.sessionId() && a.timestamp() == b.timestamp()
        && fuzzyEqual(a.distanceOnTrack(), b.distanceOnTrack()) && fuzzyEqual(a.speed(), b.speed())
        && a.powerWatts() == b.powerWatts();
}

bool operator!=(const LiveServerSample& a, const LiveServerSample& b)
{
    return !(a == b);
}

LiveCompetitorServerSample::LiveCompetitorServerSample(const Competitor& competitor,
                                                       const LiveServerSample& sample)
    : m_competitor(competitor), m_sample(sample)
{
}

bool operator==(const LiveCompetitorServerSample& a, const LiveCompetitorServerSample& b)
{
    return a.competitor() == b.competitor() && a.sample() == b.sample();
}

bool operator!=(const LiveCompetitorServerSample& a, const LiveCompetitorServerSample& b)
{
    return !(a == b);
}

ExponentialBackOff::ExponentialBackOff(std::chrono::milliseconds initial,
                                       std::chrono::milliseconds maximum)
    : m_initial(initial), m_maximum(maximum), m_current(initial)
{
}

std::chrono::milliseconds ExponentialBackOff::markFailure()
{
    // The delay is taken before doubling, so the first failure waits the initial time. With 1 s
    // initial and 5 s maximum, successive failures return 1, 2, 4, 5 and 5 s.
    const auto delay = m_current;
    m_current = std::min(m_current * 2, m_maximum);
    return delay;
}

void ExponentialBackOff::reset()
{
    m_current = m_initial;
}

} // namespace velomira::model
