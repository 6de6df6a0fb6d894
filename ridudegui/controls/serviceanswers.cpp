/*
 * Reads single figures, texts and challenge data out of the service's JSON, putting a harmless
 * default in place of anything missing or of the wrong type. The challenge functions are built on
 * the small readers, so callers need no checks of their own.
 */
#include "ridudegui/controls/serviceanswers.h"

#include "util/jsonnumbers.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcServiceAnswers, "velomira.network")

namespace velomira::ridudegui {

int wholeNumberOf(const QJsonValue& value)
{
    return util::json::wholeInt(value, 0, lcServiceAnswers, "service figure");
}

double lengthOf(const QJsonValue& value)
{
    return util::json::realNumber(value, 0.0, kLongestLength, lcServiceAnswers, "service length").value_or(0.0);
}

QString stringOf(const QJsonValue& value)
{
    return value.isString() ? value.toString() : QString();
}

ChallengeProgress challengeProgress(const QJsonObject& challenge)
{
    ChallengeProgress progress;
    progress.total = std::max(0, wholeNumberOf(challenge.value(QLatin1String("totalRides"))));
    const QJsonValue rides = challenge.value(QLatin1String("rides"));
    if (rides.isArray()) {
        // An entry that is no object, or has no boolean tick, counts as not done.
        for (const QJsonValue& ride : rides.toArray())
            progress.done += ride.toObject().value(QLatin1String("completed")).toBool(false) ? 1 : 0;
    } else {
        progress.done = std::max(0, wholeNumberOf(challenge.value(QLatin1String("doneRides"))));
    }
    // Twelve ticks of 10 rides become 10 and a fraction of 1.0; without a total the fraction stays
    // 0.0, which avoids dividing by zero.
    if (progress.total > 0) {
        progress.done = std::min(progress.done, progress.total);
        progress.fraction = double(progress.done) / double(progress.total);
    }
    return progress;
}

namespace {
QDate givenLastDay(const QJsonObject& challenge)
{
    return QDate::fromString(stringOf(challenge.value(QLatin1String("lastDay"))), Qt::ISODate);
}
} // namespace

bool challengeHasNoRealEnd(const QJsonObject& challenge)
{
    const QDate last = givenLastDay(challenge);
    return last.isValid() && last.year() >= 2099;
}

QDate challengeLastDay(const QJsonObject& challenge)
{
    // A missing or unreadable date is invalid already, so callers test isValid() for both cases.
    return challengeHasNoRealEnd(challenge) ? QDate() : givenLastDay(challenge);
}

} // namespace velomira::ridudegui
