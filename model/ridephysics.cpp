/*
 * Works out how a simulated rider's speed changes over a time step and supplies the figures for
 * each surface. The tables turn ride type and surface into a rolling coefficient, and surface
 * alone into a maximum speed; a section carries both. calculateSpeed weighs them against power,
 * mass and slope, and keeps no state, so the caller carries the speed from step to step.
 * RoadSectionLookup finds the section in force at a distance.
 */
#include "model/ridephysics.h"

#include "model/fuzzyequal.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace velomira::model {

namespace {

constexpr double gravity = 9.81;
// 64 km/h: no section maximum may lower the cap below it.
constexpr double speedCap = 17.77777777777778;
// This floor must stay below the 0.5 m/s stop limit in calculateSpeed: a rider who has slowed to
// it then stops at the next step with power under 1 W. At 0.5 or more, a coasting rider would
// never stop.
constexpr double minimumMovingSpeed = 0.4;

const std::array<QString, 10>& surfaceNames()
{
    // The order must follow the values of RoadSurface, because both name functions use the index
    // as the enum value.
    static const std::array<QString, 10> names = {
        QStringLiteral("ASPHALT"),           QStringLiteral("CONCRETE_PLATES"),
        QStringLiteral("CATTLE_GRID"),       QStringLiteral("COBBLESTONES_HARD"),
        QStringLiteral("COBBLESTONES_SOFT"), QStringLiteral("BRICK_ROAD"),
        QStringLiteral("OFF_ROAD_TRAILS"),   QStringLiteral("GRAVEL"),
        QStringLiteral("ICE"),               QStringLiteral("WOODEN_BOARDS"),
    };
    return names;
}

const QString& unknownSurfaceName()
{
    static const QString name = QStringLiteral("UNKNOWN");
    return name;
}

double airDragFactor(RideType rideType)
{
    // Switches on the number because value 3 has no enumerator; ROAD takes the default.
    switch (static_cast<int>(rideType)) {
    case 1:
        return 0.51517746;
    case 2:
        return 0.47037942;
    case 3:
        return 0.43454098799999996;
    default:
        return 0.4479804;
    }
}

double roadBikeCrr(RoadSurface surface)
{
    switch (surface) {
    case RoadSurface::COBBLESTONES_HARD:
    case RoadSurface::COBBLESTONES_SOFT:
    case RoadSurface::WOODEN_BOARDS:
        return 0.0065;
    case RoadSurface::BRICK_ROAD:
        return 0.0055;
    case RoadSurface::GRAVEL:
        return 0.025;
    case RoadSurface::ICE:
        return 0.0075;
    default:
        return 0.004;
    }
}

double gravelBikeCrr(RoadSurface surface)
{
    switch (surface) {
    // Brick rolls ten times lighter than on any other surface for a gravel
    // bike; stored rides and ride-time estimates were made with this value.
    case RoadSurface::BRICK_ROAD:
        return 0.0008;
    case RoadSurface::GRAVEL:
    case RoadSurface::ICE:
        return 0.018;
    default:
        return 0.008;
    }
}

double mountainBikeCrr(RoadSurface surface)
{
    switch (surface) {
    case RoadSurface::GRAVEL:
    case RoadSurface::ICE:
        return 0.014;
    default:
        return 0.01;
    }
}

} // namespace

SpeedStepResult calculateSpeed(std::chrono::milliseconds timeStep, double speed, double mass,
                               double power, double slope, crr rollingResistance,
                               RideType rideType, double maxSpeed)
{
    if (speed < 0.5 && power < 1.0)
        return {false, 0.0, 0.0};

    const double dt = static_cast<double>(timeStep.count()) / 1000.0;
    // Below walking pace P / v explodes; pulling off uses the mass itself as
    // the force, which gets any rider going at the same rate.
    const double force = speed > 0.30000000000000004 ? power / speed : mass;
    const double k = airDragFactor(rideType);
    const double c = rollingResistance.value();
    // Rolling, air and slope forces in newtons; a negative slope pushes the rider. For 80 kg, 200
    // W and 10 m/s on level asphalt with a road bike, 20 N of drive meets 3.14 rolling and 22.40
    // air, so one second brings the speed to about 9.93 m/s.
    const double resistance =
        (gravity * mass) * c + (((k * speed) * speed) * 0.5 + mass * ((gravity * slope) * 0.01));
    // When the mass stands in as the force, this division cancels it: from rest on level road with
    // a coefficient of 0.004, one second gives about 0.96 m/s at any mass.
    const double newSpeed = ((force - resistance) / mass) * dt + speed;

    // A section maximum of 15 m/s leaves the cap at 17.78; one of 25 raises it to 25.
    const double cap = std::max(speedCap, maxSpeed);
    const double result = newSpeed < minimumMovingSpeed ? minimumMovingSpeed
                                                        : std::min(newSpeed, cap);
    return {true, result, result * dt};
}

RoadSurface roadSurfaceForName(const QString& name)
{
    const QString upper = name.toUpper();
    const auto& names = surfaceNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (upper == names[i])
            return static_cast<RoadSurface>(i);
    }
    // An unlisted name counts as asphalt, and so does the "UNKNOWN" that roadSurfaceName returns
    // for a value outside the table.
    return RoadSurface::ASPHALT;
}

QString roadSurfaceName(const RoadSurface& surface)
{
    const auto index = static_cast<std::size_t>(surface);
    return index < surfaceNames().size() ? surfaceNames()[index] : unknownSurfaceName();
}

crr crrForRideAndRoadSurface(RideType rideType, RoadSurface surface)
{
    switch (static_cast<int>(rideType)) {
    case 0:
    case 3:
        return crr(roadBikeCrr(surface));
    case 2:
        return crr(gravelBikeCrr(surface));
    default:
        return crr(mountainBikeCrr(surface));
    }
}

speed maxSpeedForRideAndRoadSurface(RoadSurface surface)
{
    switch (surface) {
    case RoadSurface::COBBLESTONES_HARD:
    case RoadSurface::COBBLESTONES_SOFT:
    case RoadSurface::GRAVEL:
        return speed(15.0);
    default:
        return speed(speedCap);
    }
}

crr crrDefault()
{
    return crr(0.004);
}

bool SectionEntry::operator!=(const SectionEntry& other) const
{
    return m_roadSurface != other.m_roadSurface || !fuzzyEqual(m_distance, other.m_distance)
        || !fuzzyEqual(m_crr.value(), other.m_crr.value());
}

RoadSectionLookup::RoadSectionLookup(const std::vector<SectionEntry>& sections)
    : DistanceLookup<SectionEntry>(sections)
{
}

const SectionEntry& RoadSectionLookup::sectionForDistance(double distance) const
{
    const auto it = entryAt(distance);
    // The reference points into this lookup's own entries, or to the static default section when
    // no entry is found.
    return it == end() ? defaultSection() : *it;
}

const SectionEntry& RoadSectionLookup::defaultSection()
{
    static const SectionEntry section(0.0, RoadSurface::ASPHALT,
                                      crrForRideAndRoadSurface(RideType::ROAD, RoadSurface::ASPHALT),
                                      maxSpeedForRideAndRoadSurface(RoadSurface::ASPHALT));
    return section;
}

} // namespace velomira::model
