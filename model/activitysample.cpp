/*
 * Creates and fills the builders through which a sample gets its values, as ActivitySample itself
 * has no setters. A new sample starts in create(), which stamps the wall-clock time, while
 * toBuilder() starts from a finished sample. Each setter overwrites one field unchecked and
 * returns the same builder for chaining.
 */
#include "model/activitysample.h"

namespace velomira::model {

ActivitySampleBuilder ActivitySample::builder(std::chrono::milliseconds time)
{
    // time() returns a reference into the temporary made by create(); returning by value copies
    // the builder before that temporary ends.
    return ActivitySampleBuilder::create().time(time);
}

// The ride time stays 0 until time() is called, and until then the sample equals every other
// sample at 0.
ActivitySampleBuilder ActivitySample::builderWithoutTime()
{
    return ActivitySampleBuilder::create();
}

// Bypasses create(), so the copy keeps the original wall-clock time.
ActivitySampleBuilder ActivitySample::toBuilder() const
{
    return ActivitySampleBuilder(*this);
}

QTime ActivitySample::qTime() const
{
    // 3,661,000 ms becomes 01:01:01.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(m_time.count()));
}

ActivitySampleBuilder ActivitySampleBuilder::create()
{
    ActivitySample sample;
    sample.m_timestamp = std::chrono::system_clock::now();
    return ActivitySampleBuilder(sample);
}

ActivitySampleBuilder& ActivitySampleBuilder::time(std::chrono::milliseconds time)
{
    m_sample.m_time = time;
    return *this;
}

ActivitySampleBuilder& ActivitySampleBuilder::type(ActivitySample::Type type)
{
    m_sample.m_type = type;
    return *this;
}

ActivitySampleBuilder& ActivitySampleBuilder::cadence(int cadence)
{
    m_sample.m_cadence = cadence;
    return *this;
}

ActivitySampleBuilder& ActivitySampleBuilder::heartRate(int heartRate)
{
    m_sample.m_heartRate = heartRate;
    return *this;
}

ActivitySampleBuilder& ActivitySampleBuilder::power(int power)
{
    m_sample.m_power = power;
    return *this;
}

ActivitySampleBuilder& ActivitySampleBuilder::pedalBalance(int pedalBalance)
{
    m_sample.m_pedalBalance = pedalBalance;
    return *this;
}

ActivitySampleBuilder& ActivitySampleBuilder::altitude(double altitude)
{
    m_sample.m_altitude = altitude;
    return *this;
}

ActivitySampleBuilder& ActivitySampleBuilder::distance(double distance)
{
    m_sample.m_distance = distance;
    return *this;
}

ActivitySampleBuilder& ActivitySampleBuilder::distanceOnTrack(double distanceOnTrack)
{
    m_sample.m_distanceOnTrack = distanceOnTrack;
    return *this;
}

ActivitySampleBuilder& ActivitySampleBuilder::speed(double speed)
{
    m_sample.m_speed = speed;
    return *this;
}

ActivitySampleBuilder& ActivitySampleBuilder::geoPosition(const GeoPosition& geoPosition)
{
    m_sample.m_geoPosition = geoPosition;
    return *this;
}

ActivitySampleBuilder& ActivitySampleBuilder::nrOfLapsCompleted(int nrOfLapsCompleted)
{
    m_sample.m_nrOfLapsCompleted = nrOfLapsCompleted;
    return *this;
}

} // namespace velomira::model
