// Workouts as JSON documents.
#include "fuzzsupport.h"

#include "model/workout.h"

#include <QJsonDocument>

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Malformed input gives a null document, which is still passed on: fromJson has to cope with
    // it and return a workout.
    const QJsonDocument document = QJsonDocument::fromJson(velomira::fuzz::bytes(data, size));
    const auto workout = velomira::model::Workout::fromJson(document);
    velomira::fuzz::exerciseWorkout(workout);
    return 0;
}
