#include "ridudegui/controls/workoutrows.h"

#include "generalgui/quantityprinter.h"
#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QJsonValue>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace velomira::ridudegui {

QString durationTextFor(qint64 seconds)
{
    return velomira::generalgui::QuantityPrinter::formatDuration(seconds);
}

QStringList normalisedWorkoutTags(const model::Workout& workout)
{
    QStringList tags;
    for (const QString& tag : workout.tags()) {
        const QString cleaned = tag.trimmed().toLower();
        if (!cleaned.isEmpty() && !tags.contains(cleaned))
            tags.append(cleaned);
    }
    return tags;
}

QVariantMap workoutGraph(const model::Workout& workout, int ftp)
{
    QVariantList samples;
    qint64 t = 0;
    int maxPower = 1;
    for (const model::Interval& interval : workout.intervals()) {
        const qint64 d = interval.duration().count();
        if (d <= 0)
            continue;
        const int p0 = int(workout.powerForTime(std::chrono::milliseconds(t * 1000), ftp));
        const int p1 = int(workout.powerForTime(std::chrono::milliseconds((t + d) * 1000 - 1), ftp));
        samples.append(QVariantMap{{QStringLiteral("t"), t}, {QStringLiteral("p"), p0}});
        samples.append(QVariantMap{{QStringLiteral("t"), t + d}, {QStringLiteral("p"), p1}});
        maxPower = std::max({maxPower, p0, p1});
        t += d;
    }
    return {{QStringLiteral("samples"), samples},
            {QStringLiteral("maxPower"), maxPower},
            {QStringLiteral("graphSeconds"), int(t < 2 ? 1 : t)}};
}

QVariantList workoutPowerSeries(const model::Workout& workout, int ftp, int* highest)
{
    QVariantList series;
    int top = 0;
    const qint64 seconds = workout.duration().count();
    if (seconds > 0)
        series.reserve(int(seconds) + 1);
    for (qint64 i = 0; i <= seconds && seconds > 0; ++i) {
        const int power = int(workout.powerForTime(std::chrono::milliseconds(i * 1000), ftp));
        top = std::max(top, power);
        series.append(QVariantMap{{QStringLiteral("t"), int(i)}, {QStringLiteral("p"), power}});
    }
    if (highest)
        *highest = top;
    return series;
}

QVariantMap workoutRow(const model::Workout& workout, const QString& key, const QString& source, int ftp)
{
    QVariantMap row = workoutGraph(workout, ftp);
    const int seconds = int(workout.duration().count());
    row.insert(QStringLiteral("key"), key);
    row.insert(QStringLiteral("source"), source);
    row.insert(QStringLiteral("name"), workout.name());
    row.insert(QStringLiteral("author"), workout.author());
    row.insert(QStringLiteral("description"), workout.description());
    row.insert(QStringLiteral("summary"), QString());
    row.insert(QStringLiteral("typeName"), QString());
    row.insert(QStringLiteral("durationSec"), seconds);
    row.insert(QStringLiteral("durationText"), durationTextFor(seconds));
    row.insert(QStringLiteral("tss"), 0.0);
    row.insert(QStringLiteral("ifText"), QString());
    row.insert(QStringLiteral("tags"), normalisedWorkoutTags(workout));
    return row;
}

std::optional<double> libraryStress(const QJsonObject& entry)
{
    return util::json::realNumber(entry.value(QStringLiteral("tssAt100")), 0.0, kMaximumWorkoutStress, lcNet,
                                  "tssAt100");
}

void applyLibraryEntry(QVariantMap& row, const QJsonObject& entry)
{
    row.insert(QStringLiteral("typeName"), entry.value(QStringLiteral("typeName")).toString());
    row.insert(QStringLiteral("summary"), entry.value(QStringLiteral("summary")).toString());
    if (const auto tss = libraryStress(entry))
        row.insert(QStringLiteral("tss"), *tss);
    if (const auto intensity =
            util::json::realNumber(entry.value(QStringLiteral("intensityFactor")), 0.0, 10.0, lcNet, "intensityFactor"))
        row.insert(QStringLiteral("ifText"), QString::number(*intensity, 'f', 2));
    const QString description = entry.value(QStringLiteral("description")).toString();
    if (!description.isEmpty())
        row.insert(QStringLiteral("description"), description);
    const QJsonValue duration = entry.value(QStringLiteral("durationSec"));
    if (duration.isDouble()) {
        // A length no workout can have is no length.
        const int seconds =
            int(util::json::wholeNumber(duration, 0, model::MAX_WORKOUT_DURATION.count(), lcNet, "durationSec")
                    .value_or(0));
        row.insert(QStringLiteral("durationSec"), seconds);
        row.insert(QStringLiteral("durationText"), durationTextFor(seconds));
    }
}

} // namespace velomira::ridudegui
