#pragma once

#include "model/distancelookup.h"

#include <QMetaType>

#include <cstdint>
#include <utility>
#include <vector>

class QDebug;

namespace velomira::model {

// The kind of a profile. Tacx program files carry their own values, so any
// int may appear; SLOPE is the gradient profile every other reader makes.
enum class ProfileType : int { SLOPE = 1 };

// One point of the elevation profile, where a constant slope begins.
class ProfileEntry
{
public:
    ProfileEntry() = default;
    ProfileEntry(double distance, double slope, double altitude)
        : m_distance(distance), m_altitude(altitude), m_slope(slope)
    {
    }

    double distance() const { return m_distance; }
    double altitude() const { return m_altitude; }
    double slope() const { return m_slope; }

private:
    double m_distance = 0.0;
    double m_altitude = 0.0;
    double m_slope = 0.0;
};

// From distance() on, the video advances one frame per metersPerFrame()
// metres, counting from frameNumber() at distance().
class DistanceMappingEntry
{
public:
    DistanceMappingEntry() = default;
    DistanceMappingEntry(double distance, unsigned frameNumber, double metersPerFrame)
        : m_distance(distance), m_frameNumber(frameNumber), m_metersPerFrame(metersPerFrame)
    {
    }

    double distance() const { return m_distance; }
    std::uint32_t frameNumber() const { return m_frameNumber; }
    double metersPerFrame() const { return m_metersPerFrame; }

private:
    double m_distance = 0.0;
    std::uint32_t m_frameNumber = 0;
    double m_metersPerFrame = 0.0;
};

// A span of distances or altitudes; the values are kept as given, unordered.
class Range
{
public:
    Range() = default;
    Range(double low, double high) : m_low(low), m_high(high) {}

    double low() const { return m_low; }
    double high() const { return m_high; }
    double diff() const { return m_high - m_low; }
    Range withLoweredLowValue(double amount) const { return Range(m_low - amount, m_high); }
    Range withRaisedHighValue(double amount) const { return Range(m_low, m_high + amount); }

private:
    double m_low = -1.0;
    double m_high = -1.0;
};

bool operator==(const Range& a, const Range& b);
inline bool operator!=(const Range& a, const Range& b) { return !(a == b); }
QDebug operator<<(QDebug debug, const Range& range);


// The elevation profile of a ride. Every question moves the remembered
// position of the entries, which is safe from several threads at once.
//
// The profile drawings and the simulation may meet a ride without entries;
// such a profile is flat at altitude 0 rather than undefined.
class Profile
{
public:
    using Entries = DistanceLookup<ProfileEntry>;
    using const_iterator = Entries::const_iterator;
    // [first, past-the-last) positions in the entry list.
    using Span = std::pair<const_iterator, const_iterator>;

    Profile() = default;
    Profile(ProfileType type, const std::vector<ProfileEntry>& entries);

    ProfileType type() const { return m_type; }
    bool isValid() const { return !m_entries.empty(); }
    double totalDistance() const;

    double slopeForDistance(double distance) const;
    double altitudeForDistance(double distance) const;

    // From the entry in force at a through the entry in force at b; empty
    // for an empty profile or when a's entry lies after b's.
    Span rangeForDistances(double a, double b) const;
    Range altitudeRangeForPart(double a, double b) const;
    Range altitudeRange() const;
    double elevationGain() const;
    double elevationGain(double a, double b) const;

    const Entries& profileEntryCollection() const { return m_entries; }
    const std::vector<ProfileEntry>& entries() const { return m_entries.entries(); }

private:
    static double altitudeAt(const ProfileEntry& entry, double distance);

    ProfileType m_type = ProfileType::SLOPE;
    Entries m_entries;
};

} // namespace velomira::model

Q_DECLARE_METATYPE(velomira::model::Range)
