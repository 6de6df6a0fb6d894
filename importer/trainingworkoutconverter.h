#pragma once

#include "model/workout.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <vector>

namespace velomira::util {

// Turns one workout of the service's training library (a JSON object with a
// list of steps) into a web workout, reporting every step it leaves out.
class TrainingWorkoutConverter
{
public:
    // warnings may be null; the empty workout when no step gave an interval.
    static model::Workout workoutFromJson(const QJsonObject& workout, QList<QString>* warnings);
    static std::vector<model::Interval> intervalsFromSteps(const QJsonArray& steps, QList<QString>* warnings);
};

} // namespace velomira::util
