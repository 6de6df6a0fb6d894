#pragma once

#include "model/workout.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

namespace velomira::util {

// One workout of the service's older per-user list.
struct WorkoutListEntry
{
    int workoutId = 0;
    // Invalid when the entry names no ".zwo" file.
    QUrl workoutFile;
};

// How the training-library request ended.
struct TrainingLibraryAnswer
{
    // The request went away before it was answered.
    bool abandoned = false;
    // An answer without a network error and with a 2xx status.
    bool ok = false;
    int statusCode = 0;
    // The answer's JSON object; empty when it was none.
    QJsonObject object;
};

// The workout requests of the web service that the workout library makes.
// The web API client supplies the implementation; the library owns it.
// Each call sends one request and calls done exactly once on the caller's
// thread, after success and failure alike, unless context is gone by then.
class WorkoutRequests
{
public:
    virtual ~WorkoutRequests() = default;

    // The entries of the signed-in rider's list, in answer order; empty on failure.
    virtual void requestWorkoutsForUser(QObject* context,
                                        std::function<void(const std::vector<WorkoutListEntry>&)> done) = 0;
    // A workout as the service's JSON; the empty workout on failure.
    virtual void requestWorkout(int workoutId, QObject* context,
                                std::function<void(const model::Workout&)> done) = 0;
    // A ".zwo" download kept in cacheFolder; the empty workout when neither
    // the cache nor the answer gave one.
    virtual void requestWorkout(const QUrl& address, const QString& cacheFolder, QObject* context,
                                std::function<void(const model::Workout&)> done) = 0;
    virtual void requestTrainingLibrary(QObject* context, std::function<void(const TrainingLibraryAnswer&)> done) = 0;
};

} // namespace velomira::util
