#pragma once

#include "model/competitor.h"
#include "util/timestamp.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace velomira::model {

// One rider's live session on the service.
class LiveSession
{
public:
    LiveSession() = default;
    LiveSession(qint64 id, qint64 userId, const QString& name, std::optional<int> rideId);

    // Missing or malformed keys read as 0 or empty, which makes the session invalid.
    static LiveSession fromJson(const QJsonObject& object);
    static std::vector<LiveSession> fromJson(const QJsonArray& array);

    qint64 id() const { return m_id; }
    qint64 userId() const { return m_userId; }
    const QString& name() const { return m_name; }
    std::optional<int> rideId() const { return m_rideId; }

    bool isRiding() const { return m_rideId.has_value(); }
    bool isValid() const { return m_id > 0 && !m_name.isEmpty(); }

private:
    qint64 m_id = 0;
    qint64 m_userId = 0;
    QString m_name;
    std::optional<int> m_rideId;
};

bool operator==(const LiveSession& a, const LiveSession& b);
bool operator!=(const LiveSession& a, const LiveSession& b);

// Another rider's position report; the protocol sends centimetres.
class LiveServerSample
{
public:
    using TimestampType = velomira::util::time::TimestampType;

    LiveServerSample() = default;

    static LiveServerSample create(TimestampType timestamp, qint64 sessionId, double distanceOnTrack,
                                   double speed, int powerWatts);
    // "off" is milliseconds on the server's clock; the offset maps it onto base.
    static LiveServerSample fromJson(const QJsonObject& object, TimestampType base,
                                     std::chrono::milliseconds serverTimeOffset);

    TimestampType timestamp() const { return m_timestamp; }
    qint64 sessionId() const { return m_sessionId; }
    double distanceOnTrack() const { return m_distanceOnTrack; }
    double speed() const { return m_speed; }
    int powerWatts() const { return m_powerWatts; }

    bool isValid() const;

private:
    TimestampType m_timestamp{};
    qint64 m_sessionId = 0;
    double m_distanceOnTrack = 0.0;
    double m_speed = 0.0;
    int m_powerWatts = 0;
};

bool operator==(const LiveServerSample& a, const LiveServerSample& b);
bool operator!=(const LiveServerSample& a, const LiveServerSample& b);

class LiveCompetitorServerSample
{
public:
    using TimestampType = velomira::util::time::TimestampType;

    LiveCompetitorServerSample() = default;
    LiveCompetitorServerSample(const Competitor& competitor, const LiveServerSample& sample);

    const Competitor& competitor() const { return m_competitor; }
    const LiveServerSample& sample() const { return m_sample; }
    TimestampType timestamp() const { return m_sample.timestamp(); }
    double distanceOnTrack() const { return m_sample.distanceOnTrack(); }
    double speed() const { return m_sample.speed(); }
    int powerWatts() const { return m_sample.powerWatts(); }

private:
    Competitor m_competitor;
    LiveServerSample m_sample;
};

bool operator==(const LiveCompetitorServerSample& a, const LiveCompetitorServerSample& b);
bool operator!=(const LiveCompetitorServerSample& a, const LiveCompetitorServerSample& b);

// Delay before the next connection attempt: doubles after every failure up
// to the maximum, back to the initial delay after a success.
class ExponentialBackOff
{
public:
    ExponentialBackOff(std::chrono::milliseconds initial, std::chrono::milliseconds maximum);

    // The delay to wait now; the next one is longer.
    std::chrono::milliseconds markFailure();
    void reset();

private:
    std::chrono::milliseconds m_initial;
    std::chrono::milliseconds m_maximum;
    std::chrono::milliseconds m_current;
};

} // namespace velomira::model

Q_DECLARE_METATYPE(velomira::model::LiveSession)
Q_DECLARE_METATYPE(velomira::model::LiveServerSample)
Q_DECLARE_METATYPE(velomira::model::LiveCompetitorServerSample)
