/*
 * Turns the workout API's reply objects into plain callbacks. Each request starts a reply through
 * m_api and gives it to whenDone, which runs the handler when the reply finishes or is abandoned
 * and tells it which of the two happened. The handler reads the reply, calls done with the result,
 * and the reply is deleted afterwards, so done must copy whatever it wants to keep.
 */
#include "network/webworkoutrequests.h"

#include "network/jsonreplies.h"

namespace velomira::network {

using velomira::model::Workout;
using velomira::util::TrainingLibraryAnswer;
using velomira::util::WorkoutListEntry;

namespace {

// Hands the finished (or abandoned) answer to the caller while its context
// lives, and deletes the answer either way.
template <typename Reply, typename Handler>
void whenDone(Reply* reply, QObject* context, Handler handler)
{
    // The context is the receiver of both handler connections: once it is destroyed Qt drops them
    // and done is not called.
    QObject::connect(reply, &NetworkReply::finished, context, [reply, handler] { handler(*reply, false); });
    QObject::connect(reply, &NetworkReply::abandoned, context, [reply, handler] { handler(*reply, true); });
    // Here the reply is its own receiver, so it is deleted even when the context is gone.
    // deleteLater waits for the event loop, which lets the handlers still read the reply.
    QObject::connect(reply, &NetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &NetworkReply::abandoned, reply, &QObject::deleteLater);
}

} // namespace

WebWorkoutRequests::WebWorkoutRequests(std::unique_ptr<WorkoutApi> api)
    : m_api(std::move(api))
{
}

WebWorkoutRequests::~WebWorkoutRequests() = default;

void WebWorkoutRequests::requestWorkoutsForUser(QObject* context,
                                                std::function<void(const std::vector<WorkoutListEntry>&)> done)
{
    whenDone(m_api->requestWorkoutsForUser(), context, [done](const WorkoutListReply& reply, bool abandoned) {
        std::vector<WorkoutListEntry> entries;
        // An abandoned request gives an empty list, which done cannot tell from a rider without
        // workouts.
        if (!abandoned) {
            for (const WorkoutEntry& entry : reply.workoutEntries())
                entries.push_back({entry.workoutId, entry.workoutFile});
        }
        done(entries);
    });
}

void WebWorkoutRequests::requestWorkout(int workoutId, QObject* context, std::function<void(const Workout&)> done)
{
    whenDone(m_api->requestWorkout(workoutId), context, [done](const WorkoutReply& reply, bool abandoned) {
        done(abandoned ? Workout::createEmptyWorkout() : reply.workout());
    });
}

void WebWorkoutRequests::requestWorkout(const QUrl& address, const QString& cacheFolder, QObject* context,
                                        std::function<void(const Workout&)> done)
{
    // Abandoned or not, the reply holds the cached workout.
    whenDone(m_api->requestWorkout(address, cacheFolder), context,
             [done](const ZwoWorkoutReply& reply, bool) { done(reply.workout()); });
}

void WebWorkoutRequests::requestTrainingLibrary(QObject* context, std::function<void(const TrainingLibraryAnswer&)> done)
{
    whenDone(m_api->requestTrainingLibrary(), context, [done](const JsonReply& reply, bool abandoned) {
        TrainingLibraryAnswer answer;
        answer.abandoned = abandoned;
        // Being abandoned overrules the status: such an answer is not ok whatever code it carries.
        // The code and the object are copied in both cases.
        answer.ok = !abandoned && reply.statusOk();
        answer.statusCode = reply.statusCode();
        answer.object = reply.jsonObject();
        done(answer);
    });
}

} // namespace velomira::network
