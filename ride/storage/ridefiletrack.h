#pragma once

#include "model/activitysample.h"

#include <QDateTime>

#include <vector>

namespace velomira::ride {

// A recorded ride as the FIT and TCX readers give it to the race: its start
// time and every sample of every lap, in order.
struct RideFileTrack
{
    QDateTime startTime;
    std::vector<velomira::model::ActivitySample> samples;
};

} // namespace velomira::ride
