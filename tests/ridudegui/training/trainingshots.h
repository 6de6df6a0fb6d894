#pragma once

#include "training/faketraining.h"

#include <QList>
#include <QObject>

namespace velomira::model {
class RealLifeVideo;
class Workout;
}
namespace velomira::util {
class WorkoutManager;
}

// A small workout library: three of the web's workouts and one of the rider's own.
QList<velomira::model::Workout> demoWorkoutLibrary();
// The workout manager over that library's web entries, parented to owner.
velomira::util::WorkoutManager* demoWorkoutManager(QObject* owner);
// A loop ride of 18 km to pick workouts for.
velomira::model::RealLifeVideo demoLoopRide();
