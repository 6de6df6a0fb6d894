/*
 * Finds where a competitor was at a given time or distance from a sorted list of recorded
 * positions. A binary search picks the neighbours, and the interpolate functions turn the request
 * into a fraction between them, which one shared step applies to distance, altitude, place and
 * time. Requests outside the recorded stretch get the nearest recorded position unchanged, not an
 * extrapolated one.
 */
#include "model/raceposition.h"

#include "model/fuzzyequal.h"

#include <algorithm>
#include <chrono>

namespace velomira::model {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// The caller supplies elapsed separately from fraction, so the time need not be recomputed from a
// rounded fraction. The two -1 arguments stand where RealLifeVideo passes bearings, and there -1
// means that none is known.
RacePosition interpolationStep(const RacePosition& a, const RacePosition& b, double fraction,
                               microseconds elapsed)
{
    const double distance = a.distance() + fraction * (b.distance() - a.distance());
    const double altitude = a.altitude() + fraction * (b.altitude() - a.altitude());
    const GeoPosition geo =
        GeoPosition::interpolateBetween(a.geoPosition(), b.geoPosition(), distance, -1, -1);
    return RacePosition(a.timestamp() + elapsed, distance, altitude, a.power(), a.speed(), geo);
}

} // namespace

const RacePosition RacePosition::INVALID_RACE_POSTION = RacePosition();

// Marks the position valid whatever the values are; a default-constructed one stays invalid, and
// withTime and withDistance carry the flag over.
RacePosition::RacePosition(TimestampType timestamp, double distance, double altitude, int power,
                           double speed, const GeoPosition& geoPosition)
    : m_timestamp(timestamp), m_valid(true), m_distance(distance), m_altitude(altitude),
      m_power(power), m_speed(speed), m_geoPosition(geoPosition)
{
}

RacePosition RacePosition::withTime(TimestampType timestamp) const
{
    RacePosition copy = *this;
    copy.m_timestamp = timestamp;
    return copy;
}

RacePosition RacePosition::withDistance(double distance) const
{
    RacePosition copy = *this;
    copy.m_distance = distance;
    return copy;
}

// With a at 10 s and 100 m, b at 11 s and 110 m, a request for 10.25 s gives the fraction 250 /
// 1000 = 0.25 and so 102.5 m.
RacePosition RacePosition::interpolate(const RacePosition& a, const RacePosition& b,
                                       TimestampType timestamp)
{
    if (timestamp < a.timestamp() || !b.isValid())
        return a;
    if (timestamp > b.timestamp())
        return b;
    // The fraction is worked out in whole milliseconds, so positions less than a millisecond apart
    // count as simultaneous. The resulting timestamp still keeps the microseconds of elapsed.
    const auto span = std::chrono::duration_cast<milliseconds>(b.timestamp() - a.timestamp());
    const auto elapsed = timestamp - a.timestamp();
    // Two positions at the same moment: stay at the first rather than divide by zero.
    const double fraction = span.count() == 0
        ? 0.0
        : static_cast<double>(std::chrono::duration_cast<milliseconds>(elapsed).count())
            / static_cast<double>(span.count());
    return interpolationStep(a, b, fraction, std::chrono::duration_cast<microseconds>(elapsed));
}

// The mirror of interpolate: distance gives the fraction and the fraction gives the time, cut to
// whole milliseconds. Between 100 m at 20 s and 110 m at 21 s, 105 m is reached at 20.5 s.
RacePosition RacePosition::interpolateBasedOnDistance(const RacePosition& a, const RacePosition& b,
                                                      double distance)
{
    if (distance < a.distance() || !b.isValid())
        return a;
    if (distance > b.distance())
        return b;
    const double span = b.distance() - a.distance();
    // Two positions at the same place: stay at the first rather than divide by zero.
    const double fraction = span == 0.0 ? 0.0 : (distance - a.distance()) / span;
    const auto timeSpan = std::chrono::duration_cast<milliseconds>(b.timestamp() - a.timestamp());
    const milliseconds elapsed(static_cast<milliseconds::rep>(fraction * static_cast<double>(timeSpan.count())));
    return interpolationStep(a, b, fraction, elapsed);
}

bool operator==(const RacePosition& a, const RacePosition& b)
{
    return a.timestamp() == b.timestamp() && fuzzyEqual(a.distance(), b.distance())
        && fuzzyEqual(a.altitude(), b.altitude()) && fuzzyEqual(a.speed(), b.speed())
        && a.power() == b.power() && a.geoPosition() == b.geoPosition();
}

bool operator!=(const RacePosition& a, const RacePosition& b)
{
    return !(a == b);
}

RacePositions::const_iterator findRacePositionForTime(const RacePositions& positions,
                                                      velomira::util::time::TimestampType timestamp)
{
    if (positions.empty())
        return positions.end();
    // This finds the first position strictly later than the timestamp, so the one before it is the
    // answer. For times 1, 2, 2, 3 and a request for 2, that is the second of the equal ones.
    auto after = std::upper_bound(positions.begin(), positions.end(), timestamp,
                                  [](const auto& time, const RacePosition& position) {
                                      return time < position.timestamp();
                                  });
    if (after == positions.begin())
        return after;
    return std::prev(after);
}

RacePosition calculateRacePositionForDistance(const RacePositions& positions, double distance)
{
    return calculateRacePositionForDistance(positions.begin(), positions.end(), distance);
}

RacePosition calculateRacePositionForDistance(RacePositions::const_iterator first,
                                              RacePositions::const_iterator last, double distance)
{
    // Must come first, since std::prev(last) below needs at least one element.
    if (first == last)
        return RacePosition::INVALID_RACE_POSTION;
    auto next = std::upper_bound(first, last, distance, [](double d, const RacePosition& position) {
        return d < position.distance();
    });
    if (next == last)
        return *std::prev(last);
    if (next == first)
        return *first;
    // Here previous lies at or before the distance and next strictly beyond it, so the span to
    // interpolate over is never zero.
    const RacePosition& previous = *std::prev(next);
    if (!next->isValid())
        return previous;
    return RacePosition::interpolateBasedOnDistance(previous, *next, distance);
}

} // namespace velomira::model
