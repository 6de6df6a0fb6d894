/*
 * Answers slope, altitude and climb questions for a ride from entries that each start a stretch of
 * constant slope. Point queries take the entry in force at a distance and follow its slope from
 * there. Part queries first turn two distances into a span of entries. Without entries the numeric
 * answers are 0 and the span is empty.
 */
#include "model/profile.h"

#include "model/fuzzyequal.h"

#include <QDebug>

#include <algorithm>

namespace velomira::model {

bool operator==(const Range& a, const Range& b)
{
    return velomira::model::fuzzyEqual(a.low(), b.low())
        && velomira::model::fuzzyEqual(a.high(), b.high());
}

QDebug operator<<(QDebug debug, const Range& range)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "[" << range.low() << ", " << range.high() << ")";
    return debug;
}

Profile::Profile(ProfileType type, const std::vector<ProfileEntry>& entries)
    : m_type(type), m_entries(entries)
{
}

double Profile::totalDistance() const
{
    return m_entries.empty() ? 0.0 : m_entries.back().distance();
}

// Slope is in percent, hence the 0.01: an entry at 1000 m with altitude 50 and slope 4 gives 50 +
// 250 * 0.04 = 60 at 1250 m.
double Profile::altitudeAt(const ProfileEntry& entry, double distance)
{
    return entry.altitude() + (distance - entry.distance()) * (entry.slope() * 0.01);
}

double Profile::slopeForDistance(double distance) const
{
    const auto it = m_entries.entryAt(distance);
    return it == m_entries.end() ? 0.0 : it->slope();
}

double Profile::altitudeForDistance(double distance) const
{
    const auto it = m_entries.entryAt(distance);
    return it == m_entries.end() ? 0.0 : altitudeAt(*it, distance);
}

Profile::Span Profile::rangeForDistances(double a, double b) const
{
    // Without entries, last + 1 below would step beyond end().
    if (m_entries.empty())
        return {m_entries.end(), m_entries.end()};
    const auto first = m_entries.entryAt(a);
    const auto last = m_entries.entryAt(b);
    // A reversed pair of distances would make a span that runs backwards.
    if (last < first)
        return {m_entries.end(), m_entries.end()};
    return {first, last + 1};
}

Range Profile::altitudeRangeForPart(double a, double b) const
{
    if (m_entries.empty())
        return Range(0.0, 0.0);
    if (b < a)
        std::swap(a, b);

    const double total = totalDistance();
    if (a > total) {
        const double altitude = altitudeForDistance(total);
        return Range(altitude, altitude);
    }
    if (b < 0.0) {
        const double altitude = altitudeForDistance(0.0);
        return Range(altitude, altitude);
    }
    a = std::max(a, 0.0);
    b = std::min(b, total);

    const auto [first, past] = rangeForDistances(a, b);
    // The clamping above keeps a and b ordered and on the profile, so the span has an entry for
    // past - 1 to reach.
    const auto last = past - 1;
    const double altA = altitudeAt(*first, a);
    const double altB = altitudeAt(*last, b);
    if (first == last)
        return Range(std::min(altA, altB), std::max(altA, altB));

    double low = std::min(altA, altB);
    double high = std::max(altA, altB);
    // Altitude runs straight within a stretch, so the extremes lie at the two ends or at an entry
    // between them. Ends of 125 and 140 with an entry at 150 between give 125 to 150.
    for (auto it = first + 1; it != past; ++it) {
        low = std::min(low, it->altitude());
        high = std::max(high, it->altitude());
    }
    return Range(low, high);
}

Range Profile::altitudeRange() const
{
    return altitudeRangeForPart(0.0, totalDistance());
}

double Profile::elevationGain() const
{
    return elevationGain(0.0, totalDistance());
}

// Adds the rises between neighbouring entries and ignores drops: altitudes 100, 150, 130, 160 give
// 50 + 30 = 80. The distances only pick entries; nothing is interpolated at the ends.
double Profile::elevationGain(double a, double b) const
{
    const auto [first, past] = rangeForDistances(a, b);
    double gain = 0.0;
    for (auto it = first; it != past && it + 1 != past; ++it) {
        const double climb = (it + 1)->altitude() - it->altitude();
        if (climb > 0.0)
            gain += climb;
    }
    return gain;
}

} // namespace velomira::model
