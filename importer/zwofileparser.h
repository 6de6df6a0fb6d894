#pragma once

#include "model/workout.h"

#include <QString>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

#include <chrono>
#include <vector>

class QIODevice;

namespace velomira::util {

// Reads ".zwo" workout documents. Lenient: unknown elements and attributes
// are passed over. A document that is empty, not XML, damaged or cut before
// its workout_file ends, one without a workout, or one whose repeats would
// expand beyond the limits below, gives the empty workout: what was read of a
// damaged one is no workout the file's writer meant. Stateless.
class ZwoFileParser
{
public:
    // Bounds on the expanded workout, so a hostile repeat count cannot
    // exhaust memory or time.
    static constexpr std::size_t kMaximumIntervals = model::MAX_WORKOUT_INTERVALS;
    static constexpr std::chrono::seconds kMaximumDuration = model::MAX_WORKOUT_DURATION;

    ZwoFileParser() = default;

    // A refused document leaves the reason in refusal, when given, as the log says it.
    model::Workout parseZwo(QIODevice* device, QString* refusal = nullptr) const;

private:
    // What the interval reading has used of the limits; over means refused.
    struct Budget
    {
        bool exceeded = false;
    };

    model::Workout parseWorkout(QXmlStreamReader& reader, QString* refusal) const;
    std::vector<model::Interval> parseIntervals(QXmlStreamReader& reader, Budget& budget) const;
    std::vector<QString> parseTags(QXmlStreamReader& reader) const;
    std::vector<model::WorkoutMessage> parseMessages(QXmlStreamReader& reader) const;
    model::Interval parseSteadyState(const QXmlStreamAttributes& attributes) const;
    model::Interval parseRamp(const QXmlStreamAttributes& attributes) const;
    model::Interval parseFreeRide(const QXmlStreamAttributes& attributes) const;
    std::vector<model::Interval> parseIntervalType(const QXmlStreamAttributes& attributes, Budget& budget) const;
};

} // namespace velomira::util
