#pragma once

#include "model/activityfile.h"

#include <vector>

namespace velomira::ride {

// Ride files carry no sample phases, so warm-up and cool-down are recognised
// as laps spent standing still: a first lap of two or more samples becomes
// warm-up, and trailing laps of two or more samples (back to the second lap)
// become cool-down. Standing still means every sample has a valid position,
// the same one, and a distance that does not advance; a lap without positions
// tells nothing and is left as riding.
std::vector<velomira::model::ActivityFile::Lap> markStationaryLaps(std::vector<velomira::model::ActivityFile::Lap> laps);

bool isStationaryLap(const velomira::model::ActivityFile::Lap& lap);

} // namespace velomira::ride
