#pragma once

#include <QObject>
#include <QString>

namespace velomira::model::quantities {
Q_NAMESPACE

// The kind of a displayed number, so dials, measures and the formatter agree
// on what it is and in which unit to show it.
enum Quantity {
    None = 0,
    Altitude = 1,
    Distance = 2,
    Speed = 3,
    Power = 4,
    HeartRate = 5,
    Cadence = 6,
    Grade = 7,
    Weight = 8,
    FramesPerSecond = 9,
    Float = 10,
};
Q_ENUM_NS(Quantity)

} // namespace velomira::model::quantities

namespace velomira::model {

// Destinations of a finished ride's uploads; the values are stored.
enum class UploadTarget : int {
    Velomira = 0,
    Strava = 1,
    TrainingPeaks = 2,
    IntervalsIcu = 3,
};

// Display name of an upload destination; a null string for unknown values.
QString uploadTargetName(UploadTarget target);

} // namespace velomira::model
