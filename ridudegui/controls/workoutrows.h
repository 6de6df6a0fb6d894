#pragma once

#include "model/workout.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace velomira::ridudegui {

// A duration as whole minutes under an hour, else hours and minutes (the
// quantity printer's rule).
QString durationTextFor(qint64 seconds);

// The workout's tags trimmed and lower-cased, each once, in their stored order.
QStringList normalisedWorkoutTags(const model::Workout& workout);

// The small power profile of a row: two points per interval ("samples"),
// "maxPower" and "graphSeconds", so a list of rows stays cheap to draw.
QVariantMap workoutGraph(const model::Workout& workout, int ftp);

// The workout's target at every whole second from 0 to its end, as points
// {"t", "p"} in whole watts; highest gets the largest p (0 without points).
QVariantList workoutPowerSeries(const model::Workout& workout, int ftp, int* highest);

// One workout as the workouts pane shows it, from the workout's own values;
// the writer adds what belongs to it alone.
QVariantMap workoutRow(const model::Workout& workout, const QString& key, const QString& source, int ftp);

// A day at twice the threshold power: more than any workout can score.
inline constexpr double kMaximumWorkoutStress = 100.0 * 2.0 * 2.0 * (model::MAX_WORKOUT_DURATION.count() / 3600.0);

// The training stress a library entry gives ("tssAt100"): nothing when it is
// missing or past what a workout of the longest allowed length could score.
std::optional<double> libraryStress(const QJsonObject& entry);

// Lays the service's library entry over a row: only members of the right JSON
// type replace the workout's own values.
void applyLibraryEntry(QVariantMap& row, const QJsonObject& entry);

} // namespace velomira::ridudegui
