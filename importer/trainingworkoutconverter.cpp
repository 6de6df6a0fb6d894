/*
 * Converts a workout's JSON steps into model intervals and wraps them with name, description and
 * tags. Control runs from workoutFromJson into intervalsFromSteps, which reads one step at a time
 * and appends one interval, or an on/off pair for each repeat. A malformed step costs only itself:
 * it is skipped with a warning and the rest goes on. Passing the workout budget instead throws
 * everything away, and the empty list that results becomes the empty workout.
 */
#include "importer/trainingworkoutconverter.h"

#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QJsonValue>

#include <algorithm>
#include <optional>

namespace velomira::util {

namespace {

// Six hours, and the limit itself is still accepted. It applies to a single step and to the on and
// the off part of an interval set separately; the total length is the budget's concern.
constexpr int kMaximumStepSeconds = 21600;
constexpr int kMaximumRepeat = 50;

// Callers that use the result treat anything below 1 as absent, so the 0 passed here leads to a
// default or to a skipped step.
int wholeNumber(const QJsonValue& value, const char* what)
{
    return util::json::wholeInt(value, 0, lcImport, what);
}

// A missing value or a number written as a string, such as "0.8", counts as 0.0 and gives no
// warning.
double number(const QJsonValue& value)
{
    return value.isDouble() ? value.toDouble() : 0.0;
}

// Zero stands for no cadence target, so negative values are folded into it.
int targetCadence(const QJsonObject& object)
{
    const int cadence = wholeNumber(object.value(QLatin1String("cadence")), "workout cadence");
    return cadence < 1 ? 0 : cadence;
}

bool validDuration(int seconds)
{
    return seconds >= 1 && seconds <= kMaximumStepSeconds;
}

void warn(QList<QString>* warnings, const QString& text)
{
    if (warnings)
        warnings->append(text);
}

// Collects a step's cues in order of time. An entry that is no object turns into an empty object,
// has no text and is dropped like a blank cue. A cue without a usable time shows at 0 s, and one
// without a usable length stays for 10 s.
std::vector<model::WorkoutMessage> cueMessages(const QJsonObject& step)
{
    std::vector<model::WorkoutMessage> messages;
    const QJsonArray cues = step.value(QLatin1String("cues")).toArray();
    for (const QJsonValue& cueValue : cues) {
        const QJsonObject cue = cueValue.toObject();
        const QString text = cue.value(QLatin1String("text")).toString().trimmed();
        if (text.isEmpty())
            continue;
        const int at = wholeNumber(cue.value(QLatin1String("atSec")), "workout cue time");
        const int duration = wholeNumber(cue.value(QLatin1String("durationSec")), "workout cue length");
        messages.emplace_back(std::chrono::seconds(at < 1 ? 0 : at), std::chrono::seconds(duration < 1 ? 10 : duration),
                              text);
    }
    // The sort is stable so that cues with the same time keep the order in which the JSON lists
    // them.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const auto& a, const auto& b) { return a.showTime() < b.showTime(); });
    return messages;
}

} // namespace

model::Workout TrainingWorkoutConverter::workoutFromJson(const QJsonObject& workout, QList<QString>* warnings)
{
    const auto intervals = intervalsFromSteps(workout.value(QLatin1String("steps")).toArray(), warnings);
    // Covers both a list in which no step was usable and a workout refused by the budget.
    if (intervals.empty())
        return model::Workout::createEmptyWorkout();

    // The summary is only a fallback: it is read when the description is missing, no string, or
    // empty.
    QString description = workout.value(QLatin1String("description")).toString();
    if (description.isEmpty())
        description = workout.value(QLatin1String("summary")).toString();
    // The text is shown plain, so paired emphasis marks go while their content stays: "**Hard**
    // day" becomes "Hard day". Single asterisks and underscores are kept.
    description.remove(QStringLiteral("**"));
    description.remove(QStringLiteral("__"));

    std::vector<QString> tags;
    // The type name goes first so that it leads the tags. Trimming and lowering come before the
    // duplicate check, so a typeName of "Tempo" with tags "tempo, Hills," gives just "tempo" and
    // "hills"; the empty piece after the last comma is dropped.
    QStringList candidates{workout.value(QLatin1String("typeName")).toString()};
    candidates += workout.value(QLatin1String("tags")).toString().split(QLatin1Char(','));
    for (const QString& candidate : candidates) {
        const QString tag = candidate.trimmed().toLower();
        if (!tag.isEmpty() && std::find(tags.begin(), tags.end(), tag) == tags.end())
            tags.push_back(tag);
    }
    return model::Workout::createVelomiraWebWorkout(workout.value(QLatin1String("name")).toString(), description,
                                                    QStringLiteral("Velomira"), tags, intervals, {});
}

std::vector<model::Interval> TrainingWorkoutConverter::intervalsFromSteps(const QJsonArray& steps,
                                                                          QList<QString>* warnings)
{
    std::vector<model::Interval> intervals;
    // The whole workout shares one budget with the workout files: a short
    // answer with long repeated steps, or a long one with many steps, is
    // refused rather than expanded.
    model::WorkoutBudget budget;
    // Returns an empty list rather than the intervals gathered so far, since a workout cut off in
    // the middle would look complete to the caller.
    const auto refuse = [&] {
        warn(warnings, QStringLiteral("workout passes %1 intervals or %2 s -- refused")
                           .arg(model::MAX_WORKOUT_INTERVALS)
                           .arg(model::MAX_WORKOUT_DURATION.count()));
        return std::vector<model::Interval>();
    };
    int position = 0;
    for (const QJsonValue& stepValue : steps) {
        // Counted before any check can skip the step, so the number in a warning is the step's
        // place in the JSON list, starting at 1.
        ++position;
        const QJsonObject step = stepValue.toObject();
        const QString type = step.value(QLatin1String("type")).toString();
        const int duration = wholeNumber(step.value(QLatin1String("durationSec")), "workout step length");
        const auto messages = cueMessages(step);

        // Handled before the common duration check, because these steps carry their lengths in the
        // "on" and "off" objects and need no length of their own.
        if (type == QLatin1String("intervals")) {
            const int repeat = wholeNumber(step.value(QLatin1String("repeat")), "workout repeat count");
            const QJsonObject on = step.value(QLatin1String("on")).toObject();
            const QJsonObject off = step.value(QLatin1String("off")).toObject();
            const int onDuration = wholeNumber(on.value(QLatin1String("durationSec")), "workout step length");
            const int offDuration = wholeNumber(off.value(QLatin1String("durationSec")), "workout step length");
            if (repeat < 1 || repeat > kMaximumRepeat || !validDuration(onDuration) || !validDuration(offDuration)) {
                warn(warnings, QStringLiteral("step %1 (intervals): bad repeat or durations -- skipped").arg(position));
                continue;
            }
            // The whole set is charged before anything is expanded. With repeat 10, 60 s on and 30
            // s off, that is 20 intervals and 10 * 90 = 900 s.
            if (!budget.take(2.0 * repeat, double(repeat) * (onDuration + offDuration)))
                return refuse();
            for (int i = 0; i < repeat; ++i) {
                // Only the first "on" interval gets the step's cues; handing them to each round
                // would show the same texts again on every repeat.
                intervals.push_back(model::Interval::createSteadyStateInterval(
                    std::chrono::seconds(onDuration), number(on.value(QLatin1String("power"))),
                    model::Interval::RELATIVE, targetCadence(on), i == 0 ? messages : std::vector<model::WorkoutMessage>{}));
                intervals.push_back(model::Interval::createSteadyStateInterval(
                    std::chrono::seconds(offDuration), number(off.value(QLatin1String("power"))),
                    model::Interval::RELATIVE, targetCadence(off), {}));
            }
            continue;
        }
        if (!validDuration(duration)) {
            warn(warnings, QStringLiteral("step %1 (%2): bad duration -- skipped").arg(position).arg(type));
            continue;
        }
        const std::chrono::seconds seconds(duration);
        // Each branch below either fills this or leaves the step with continue, which is what
        // allows it to be dereferenced at the end without a test. A new step type has to keep to
        // that.
        std::optional<model::Interval> interval;
        if (type == QLatin1String("steady")) {
            interval = model::Interval::createSteadyStateInterval(seconds, number(step.value(QLatin1String("power"))),
                                                                  model::Interval::RELATIVE, targetCadence(step),
                                                                  messages);
        } else if (type == QLatin1String("ramp") || type == QLatin1String("warmup")
                   || type == QLatin1String("cooldown")) {
            // The two powers are used as start and end in the order given, without sorting, so a
            // falling ramp has its larger value in powerLow. A step with only "power" 0.6 runs
            // flat from 0.6 to 0.6. The test is for the key's presence: a powerLow that is present
            // but no number gives 0.0 and does not fall back to "power".
            const double start = number(step.contains(QLatin1String("powerLow")) ? step.value(QLatin1String("powerLow"))
                                                                                 : step.value(QLatin1String("power")));
            const double end = step.contains(QLatin1String("powerHigh")) ? number(step.value(QLatin1String("powerHigh")))
                                                                          : start;
            interval = model::Interval::createRampInterval(seconds, start, end, model::Interval::RELATIVE,
                                                           targetCadence(step), messages);
        } else if (type == QLatin1String("freeride")) {
            interval = model::Interval::createFreeRide(seconds, number(step.value(QLatin1String("slope"))),
                                                       targetCadence(step), messages);
        } else {
            warn(warnings, QStringLiteral("step %1: unknown type \"%2\" -- skipped").arg(position).arg(type));
            continue;
        }
        // Charged only once the step is known to be usable, so skipped steps take nothing from the
        // budget.
        if (!budget.take(1.0, duration))
            return refuse();
        intervals.push_back(std::move(*interval));
    }
    return intervals;
}

} // namespace velomira::util
