// Workouts of the service's training library.
#include "fuzzsupport.h"

#include "importer/trainingworkoutconverter.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonObject entry = QJsonDocument::fromJson(velomira::fuzz::bytes(data, size)).object();
    QList<QString> warnings;
    const auto workout = velomira::util::TrainingWorkoutConverter::workoutFromJson(entry, &warnings);
    // Whatever the answer says, a workout keeps to the limits of every workout reader.
    if (workout.intervals().size() > velomira::model::MAX_WORKOUT_INTERVALS
        || workout.duration() > velomira::model::MAX_WORKOUT_DURATION)
        abort();
    velomira::fuzz::exerciseWorkout(workout);
    return 0;
}
