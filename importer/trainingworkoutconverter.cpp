#include "importer/trainingworkoutconverter.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velomira::util {

namespace {

constexpr int kMaximumStepSeconds = 21600;
constexpr int kMaximumRepeat = 50;

// A JSON number that is exactly a whole number within 32 bits; fallback otherwise.
int wholeNumber(const QJsonValue& value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || number < std::numeric_limits<qint32>::min()
        || number > std::numeric_limits<qint32>::max())
        return fallback;
    return static_cast<int>(number);
}

double number(const QJsonValue& value)
{
    return value.isDouble() ? value.toDouble() : 0.0;
}

int targetCadence(const QJsonObject& object)
{
    const int cadence = wholeNumber(object.value(QLatin1String("cadence")), 0);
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

std::vector<model::WorkoutMessage> cueMessages(const QJsonObject& step)
{
    std::vector<model::WorkoutMessage> messages;
    const QJsonArray cues = step.value(QLatin1String("cues")).toArray();
    for (const QJsonValue& cueValue : cues) {
        const QJsonObject cue = cueValue.toObject();
        const QString text = cue.value(QLatin1String("text")).toString().trimmed();
        if (text.isEmpty())
            continue;
        const int at = wholeNumber(cue.value(QLatin1String("atSec")), 0);
        const int duration = wholeNumber(cue.value(QLatin1String("durationSec")), 0);
        messages.emplace_back(std::chrono::seconds(at < 1 ? 0 : at), std::chrono::seconds(duration < 1 ? 10 : duration),
                              text);
    }
    std::stable_sort(messages.begin(), messages.end(),
                     [](const auto& a, const auto& b) { return a.showTime() < b.showTime(); });
    return messages;
}

} // namespace

model::Workout TrainingWorkoutConverter::workoutFromJson(const QJsonObject& workout, QList<QString>* warnings)
{
    const auto intervals = intervalsFromSteps(workout.value(QLatin1String("steps")).toArray(), warnings);
    if (intervals.empty())
        return model::Workout::createEmptyWorkout();

    QString description = workout.value(QLatin1String("description")).toString();
    if (description.isEmpty())
        description = workout.value(QLatin1String("summary")).toString();
    description.remove(QStringLiteral("**"));
    description.remove(QStringLiteral("__"));

    std::vector<QString> tags;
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
    int position = 0;
    for (const QJsonValue& stepValue : steps) {
        ++position;
        const QJsonObject step = stepValue.toObject();
        const QString type = step.value(QLatin1String("type")).toString();
        const int duration = wholeNumber(step.value(QLatin1String("durationSec")), 0);
        const auto messages = cueMessages(step);

        if (type == QLatin1String("intervals")) {
            const int repeat = wholeNumber(step.value(QLatin1String("repeat")), 0);
            const QJsonObject on = step.value(QLatin1String("on")).toObject();
            const QJsonObject off = step.value(QLatin1String("off")).toObject();
            const int onDuration = wholeNumber(on.value(QLatin1String("durationSec")), 0);
            const int offDuration = wholeNumber(off.value(QLatin1String("durationSec")), 0);
            if (repeat < 1 || repeat > kMaximumRepeat || !validDuration(onDuration) || !validDuration(offDuration)) {
                warn(warnings, QStringLiteral("step %1 (intervals): bad repeat or durations -- skipped").arg(position));
                continue;
            }
            for (int i = 0; i < repeat; ++i) {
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
        if (type == QLatin1String("steady")) {
            intervals.push_back(model::Interval::createSteadyStateInterval(
                seconds, number(step.value(QLatin1String("power"))), model::Interval::RELATIVE, targetCadence(step),
                messages));
        } else if (type == QLatin1String("ramp") || type == QLatin1String("warmup")
                   || type == QLatin1String("cooldown")) {
            const double start = number(step.contains(QLatin1String("powerLow")) ? step.value(QLatin1String("powerLow"))
                                                                                 : step.value(QLatin1String("power")));
            const double end = step.contains(QLatin1String("powerHigh")) ? number(step.value(QLatin1String("powerHigh")))
                                                                          : start;
            intervals.push_back(model::Interval::createRampInterval(seconds, start, end, model::Interval::RELATIVE,
                                                                    targetCadence(step), messages));
        } else if (type == QLatin1String("freeride")) {
            intervals.push_back(model::Interval::createFreeRide(seconds, number(step.value(QLatin1String("slope"))),
                                                                targetCadence(step), messages));
        } else {
            warn(warnings, QStringLiteral("step %1: unknown type \"%2\" -- skipped").arg(position).arg(type));
        }
    }
    return intervals;
}

} // namespace velomira::util
