/*
 * Integrates speed and distance from a known position over an elapsed time and returns where the
 * pacer ends up. The slope is fixed for the whole call, while the rolling resistance is looked up
 * anew for each step. Race passes the returned position back in on its next tick.
 */
#include "ride/race/pacercreator.h"

#include "model/ridephysics.h"

#include <algorithm>

using velomira::model::RealLifeVideo;

namespace velomira::util {

using velomira::model::RacePosition;

PacerCreator::PacerCreator(double totalWeightKg, QObject* parent) : QObject(parent), m_totalWeightKg(totalWeightKg)
{
}

std::pair<RacePosition, PacerCreator::DurationType> PacerCreator::nextPosition(int powerWatts,
                                                                               const RacePosition& last,
                                                                               double slopePercent,
                                                                               DurationType elapsed,
                                                                               const RealLifeVideo& ride) const
{
    using namespace velomira::model;
    const RoadSectionLookup sections(ride.roadSections());
    // The pacer never rides with less than 25 W, so it never stalls on a climb.
    const double physicsPower = std::max(powerWatts, 25);

    double distance = last.distance();
    double speed = last.speed();
    DurationType rest = elapsed;
    // Whole steps only: 270 ms gives five steps and leaves 20 ms in rest.
    while (rest >= STEP) {
        const crr rollingResistance = sections.sectionForDistance(distance).crr();
        const SpeedStepResult step =
            calculateSpeed(std::chrono::duration_cast<std::chrono::milliseconds>(STEP), speed, m_totalWeightKg,
                           physicsPower, slopePercent, rollingResistance, ride.rideType(), ride.maximumSpeed());
        // Standing still ends the loop early, and the time not ridden stays in rest.
        if (!step.moving || step.distance == 0.0)
            break;
        distance += step.distance;
        speed = step.speed;
        rest -= STEP;
    }
    // The time stamp advances only by the time ridden, 250 ms in the example above, so the next
    // call can pick up the remainder. The position reports the requested power even where the
    // physics used the 25 W minimum.
    const RacePosition position(last.timestamp() + (elapsed - rest), distance, ride.altitudeForDistance(distance),
                                powerWatts, speed, ride.positionForDistance(distance));
    return {position, rest};
}

} // namespace velomira::util
