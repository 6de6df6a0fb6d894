/*
 * Retags standing laps at both ends of a ride: markStationaryLaps takes the list by value,
 * isStationaryLap judges the candidates, and setType rebuilds their samples with the new type.
 */
#include "ride/storage/ridefilephases.h"

using velomira::model::ActivityFile;

using velomira::model::ActivitySample;

namespace velomira::ride {

namespace {

void setType(ActivityFile::Lap& lap, ActivitySample::Type type)
{
    for (ActivitySample& sample : lap.samples)
        sample = sample.toBuilder().type(type).build();
}

} // namespace

bool isStationaryLap(const ActivityFile::Lap& lap)
{
    if (lap.samples.size() < 2)
        return false;
    const ActivitySample& first = lap.samples.front();
    if (!first.geoPosition().isValid())
        return false;
    for (const ActivitySample& sample : lap.samples) {
        // Measured against the first sample, not the previous one: distances 100, 99, 100 pass,
        // while 100, 100, 101 fail.
        if (!sample.geoPosition().isValid() || sample.geoPosition() != first.geoPosition()
            || sample.distance() > first.distance())
            return false;
    }
    return true;
}

std::vector<ActivityFile::Lap> markStationaryLaps(std::vector<ActivityFile::Lap> laps)
{
    if (laps.empty())
        return laps;
    if (isStationaryLap(laps.front()))
        setType(laps.front(), ActivitySample::WARM_UP);
    // The empty check above keeps size() - 1 from wrapping. Ending at 1 leaves a lone lap, or the
    // first lap's warm-up, untouched.
    for (std::size_t i = laps.size() - 1; i >= 1; --i) {
        if (!isStationaryLap(laps[i]))
            break;
        setType(laps[i], ActivitySample::COOL_DOWN);
    }
    return laps;
}

} // namespace velomira::ride
