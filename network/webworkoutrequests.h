/*
 * Declares the adapter that answers workout library requests through a WorkoutApi and reports each
 * result to a callback instead of handing out a reply object.
 */
#pragma once

#include "importer/workoutrequests.h"
#include "network/workoutapi.h"

#include <memory>

namespace velomira::network {

// The workout library's requests answered by the service's workout API.
class WebWorkoutRequests : public velomira::util::WorkoutRequests
{
public:
    explicit WebWorkoutRequests(std::unique_ptr<WorkoutApi> api);
    ~WebWorkoutRequests() override;

    // The context bounds the callback: done is not called after the context is destroyed. The list
    // lives only during the call.
    void requestWorkoutsForUser(QObject* context,
                                std::function<void(const std::vector<velomira::util::WorkoutListEntry>&)> done) override;
    void requestWorkout(int workoutId, QObject* context, std::function<void(const model::Workout&)> done) override;
    void requestWorkout(const QUrl& address, const QString& cacheFolder, QObject* context,
                        std::function<void(const model::Workout&)> done) override;
    void requestTrainingLibrary(QObject* context,
                                std::function<void(const velomira::util::TrainingLibraryAnswer&)> done) override;

private:
    // Owned here; must not be null, since the requests use it unchecked.
    std::unique_ptr<WorkoutApi> m_api;
};

} // namespace velomira::network
