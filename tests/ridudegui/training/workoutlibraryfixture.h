/*
 * Stands in for the workout requests in tests: each method calls its callback before it returns,
 * so a test needs no event loop. The QObject argument is ignored, so the callback runs whatever
 * that object's state.
 */
#pragma once

#include "importer/workoutrequests.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velomira::test {

// Answers the training-library request at once with the given entries; the
// other workout requests give nothing.
class FakeLibraryRequests : public velomira::util::WorkoutRequests
{
public:
    // The entries are fixed here for the object's lifetime; each library request answers with the
    // same array.
    explicit FakeLibraryRequests(QJsonArray entries) : m_entries(std::move(entries)) {}
    void requestWorkoutsForUser(QObject*, std::function<void(const std::vector<velomira::util::WorkoutListEntry>&)> done)
        override
    {
        done({});
    }
    void requestWorkout(int, QObject*, std::function<void(const velomira::model::Workout&)> done) override
    {
        done(velomira::model::Workout());
    }
    void requestWorkout(const QUrl&, const QString&, QObject*,
                        std::function<void(const velomira::model::Workout&)> done) override
    {
        done(velomira::model::Workout());
    }
    void requestTrainingLibrary(QObject*, std::function<void(const velomira::util::TrainingLibraryAnswer&)> done) override
    {
        velomira::util::TrainingLibraryAnswer answer;
        // Success flag and status are set together, so an empty list still reads as a successful
        // answer with no workouts.
        answer.ok = true;
        answer.statusCode = 200;
        // The array sits under the "workouts" key, which is there even when no entries were given.
        answer.object = QJsonObject{{"workouts", m_entries}};
        done(answer);
    }

private:
    QJsonArray m_entries;
};

} // namespace velomira::test
