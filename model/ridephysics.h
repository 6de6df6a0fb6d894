#pragma once

#include "model/distancelookup.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <vector>

namespace velomira::model {

enum class RoadSurface : std::uint8_t {
    ASPHALT = 0,
    CONCRETE_PLATES = 1,
    CATTLE_GRID = 2,
    COBBLESTONES_HARD = 3,
    COBBLESTONES_SOFT = 4,
    BRICK_ROAD = 5,
    OFF_ROAD_TRAILS = 6,
    GRAVEL = 7,
    ICE = 8,
    WOODEN_BOARDS = 9,
};

// The bike kind of a ride. Value 3 has no name: it rolls like a road bike
// with less air drag.
enum class RideType : int {
    ROAD = 0,
    MOUNTAIN_BIKE = 1,
    GRAVEL = 2,
};

// Dimensionless rolling-resistance coefficient.
class crr
{
public:
    constexpr crr() = default;
    constexpr explicit crr(double value) : m_value(value) {}
    constexpr explicit operator double() const { return m_value; }
    constexpr double value() const { return m_value; }

private:
    double m_value = 0.0;
};

// A speed in metres per second.
class speed
{
public:
    constexpr speed() = default;
    constexpr explicit speed(double value) : m_value(value) {}
    constexpr explicit operator double() const { return m_value; }
    constexpr double value() const { return m_value; }

private:
    double m_value = 0.0;
};

// A road section, in force from its start distance until the next one's.
class SectionEntry
{
public:
    SectionEntry(double distance, RoadSurface roadSurface, model::crr crr, model::speed maxSpeed)
        : m_distance(distance), m_roadSurface(roadSurface), m_crr(crr), m_maxSpeed(maxSpeed)
    {
    }

    double distance() const { return m_distance; }
    RoadSurface roadSurface() const { return m_roadSurface; }
    model::crr crr() const { return m_crr; }
    model::speed maxSpeed() const { return m_maxSpeed; }

    // The maximum speed takes no part: sections are told apart by where they
    // start, their surface and how they roll.
    bool operator!=(const SectionEntry& other) const;

private:
    double m_distance;
    RoadSurface m_roadSurface;
    model::crr m_crr;
    model::speed m_maxSpeed;
};

struct SpeedStepResult
{
    bool moving = false;
    double speed = 0.0;
    double distance = 0.0;
};

// One explicit Euler step of the rider's speed. speed in m/s at the start of
// the step, mass in kg (rider and bike), power in W, slope in percent,
// maxSpeed the section's maximum in m/s.
SpeedStepResult calculateSpeed(std::chrono::milliseconds timeStep, double speed, double mass,
                               double power, double slope, crr rollingResistance,
                               RideType rideType, double maxSpeed);

RoadSurface roadSurfaceForName(const QString& name);
QString roadSurfaceName(const RoadSurface& surface);
crr crrForRideAndRoadSurface(RideType rideType, RoadSurface surface);
speed maxSpeedForRideAndRoadSurface(RoadSurface surface);
crr crrDefault();

// The road sections of one ride with a cached position, for one owner (a
// simulation, a pacer or an estimate). A ride without sections rides on the
// default section: asphalt, 0.004, 64 km/h.
class RoadSectionLookup : public DistanceLookup<SectionEntry>
{
public:
    explicit RoadSectionLookup(const std::vector<SectionEntry>& sections = {});

    const SectionEntry& sectionForDistance(double distance) const;

    static const SectionEntry& defaultSection();
};

} // namespace velomira::model
