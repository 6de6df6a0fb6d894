#pragma once

#include "model/competitor.h"
#include "model/geoposition.h"
#include "util/timestamp.h"

#include <QMetaType>

#include <vector>

namespace velomira::model {

// Where a competitor is at a moment on the race clock.
class RacePosition
{
public:
    using TimestampType = velomira::util::time::TimestampType;

    static const RacePosition INVALID_RACE_POSTION;

    // The same as INVALID_RACE_POSTION.
    RacePosition() = default;
    RacePosition(TimestampType timestamp, double distance, double altitude, int power, double speed,
                 const GeoPosition& geoPosition);

    TimestampType timestamp() const { return m_timestamp; }
    bool isValid() const { return m_valid; }
    double distance() const { return m_distance; }
    double altitude() const { return m_altitude; }
    int power() const { return m_power; }
    double speed() const { return m_speed; }
    const GeoPosition& geoPosition() const { return m_geoPosition; }

    RacePosition withTime(TimestampType timestamp) const;
    RacePosition withDistance(double distance) const;

    // Power and speed are taken from a; only place and time are interpolated.
    static RacePosition interpolate(const RacePosition& a, const RacePosition& b,
                                    TimestampType timestamp);
    static RacePosition interpolateBasedOnDistance(const RacePosition& a, const RacePosition& b,
                                                   double distance);

private:
    TimestampType m_timestamp{};
    bool m_valid = false;
    double m_distance = 0.0;
    double m_altitude = 0.0;
    int m_power = 0;
    double m_speed = 0.0;
    GeoPosition m_geoPosition;
};

// The valid flag takes no part.
bool operator==(const RacePosition& a, const RacePosition& b);
bool operator!=(const RacePosition& a, const RacePosition& b);

struct CompetitorRacePosition
{
    Competitor competitor;
    RacePosition racePosition;
};

using RacePositions = std::vector<RacePosition>;

// The last position at or before the timestamp, the first one when the
// timestamp precedes them all, end() for an empty list. The list is sorted by time.
RacePositions::const_iterator findRacePositionForTime(const RacePositions& positions,
                                                      velomira::util::time::TimestampType timestamp);

// The position at a distance, interpolated between the recorded positions
// around it; the list is sorted by distance.
RacePosition calculateRacePositionForDistance(const RacePositions& positions, double distance);
RacePosition calculateRacePositionForDistance(RacePositions::const_iterator first,
                                              RacePositions::const_iterator last, double distance);

} // namespace velomira::model

Q_DECLARE_METATYPE(velomira::model::RacePosition)
Q_DECLARE_METATYPE(velomira::model::CompetitorRacePosition)
