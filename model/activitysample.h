#pragma once

#include "model/geoposition.h"

#include <QMetaType>
#include <QTime>

#include <chrono>
#include <vector>

namespace velomira::model {

class ActivitySampleBuilder;

// One recorded moment of a ride, taken once a second.
class ActivitySample {
public:
    enum Type { WARM_UP = 0, RIDE = 1, COOL_DOWN = 2, NOT_RECORDED = 3 };

    // Every builder default, with the epoch as wall-clock time; for containers and meta-types.
    ActivitySample() = default;

    static ActivitySampleBuilder builder(std::chrono::milliseconds time);
    static ActivitySampleBuilder builderWithoutTime();

    // No ride lasts this long, its pauses included: a later ride time is damage.
    static constexpr std::chrono::milliseconds kLongestRideTime{std::chrono::hours(24 * 31)};
    ActivitySampleBuilder toBuilder() const;

    std::chrono::system_clock::time_point timestamp() const { return m_timestamp; }
    std::chrono::milliseconds time() const { return m_time; }
    Type type() const { return m_type; }
    int cadence() const { return m_cadence; }
    int heartRate() const { return m_heartRate; }
    int power() const { return m_power; }
    int pedalBalance() const { return m_pedalBalance; }
    double altitude() const { return m_altitude; }
    double distance() const { return m_distance; }
    double distanceOnTrack() const { return m_distanceOnTrack; }
    double speed() const { return m_speed; }
    GeoPosition geoPosition() const { return m_geoPosition; }
    int nrOfLapsCompleted() const { return m_nrOfLapsCompleted; }

    // Ride times of 24 h and more give an invalid time of day that still carries the count.
    QTime qTime() const;

    // Samples are identified by their ride time alone.
    bool operator==(const ActivitySample& other) const { return m_time == other.m_time; }
    bool operator!=(const ActivitySample& other) const { return !(*this == other); }

private:
    friend class ActivitySampleBuilder;

    std::chrono::system_clock::time_point m_timestamp;
    std::chrono::milliseconds m_time{0};
    Type m_type = RIDE;
    int m_cadence = 0;
    int m_heartRate = 0;
    int m_power = 0;
    int m_pedalBalance = -1;
    double m_altitude = 0.0;
    double m_distance = 0.0;
    double m_distanceOnTrack = 0.0;
    double m_speed = 0.0;
    GeoPosition m_geoPosition = GeoPosition::NULL_POSITION;
    int m_nrOfLapsCompleted = 0;
};

// The wall-clock time of a sample is the moment its builder was created; it has no setter.
class ActivitySampleBuilder {
public:
    static ActivitySampleBuilder create();

    ActivitySampleBuilder& time(std::chrono::milliseconds time);
    ActivitySampleBuilder& type(ActivitySample::Type type);
    ActivitySampleBuilder& cadence(int cadence);
    ActivitySampleBuilder& heartRate(int heartRate);
    ActivitySampleBuilder& power(int power);
    ActivitySampleBuilder& pedalBalance(int pedalBalance);
    ActivitySampleBuilder& altitude(double altitude);
    ActivitySampleBuilder& distance(double distance);
    ActivitySampleBuilder& distanceOnTrack(double distanceOnTrack);
    ActivitySampleBuilder& speed(double speed);
    ActivitySampleBuilder& geoPosition(const GeoPosition& geoPosition);
    ActivitySampleBuilder& nrOfLapsCompleted(int nrOfLapsCompleted);

    ActivitySample build() const { return m_sample; }

private:
    friend class ActivitySample;
    explicit ActivitySampleBuilder(const ActivitySample& sample) : m_sample(sample) {}

    ActivitySample m_sample;
};

} // namespace velomira::model

Q_DECLARE_METATYPE(velomira::model::ActivitySample)
Q_DECLARE_METATYPE(std::vector<velomira::model::ActivitySample>)
