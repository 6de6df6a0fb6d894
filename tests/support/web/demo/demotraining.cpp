/*
 * Works on plans as plain JSON values: started() lays a catalogue schedule out on calendar dates,
 * withSessionAction() and withSettings() return changed copies, and asOf() adds what depends on
 * the day. Nothing is remembered between calls, so the caller keeps the returned object and passes
 * it to the next one. From the first three an empty result means refusal, to be checked before the
 * old plan is replaced. asOf() writes the status "missed", which no session action accepts, so the
 * actions need the stored plan and not an answer made by asOf().
 */
#include "tests/support/web/demo/demotraining.h"

#include <QDate>
#include <QJsonArray>

#include <algorithm>

namespace velomira::test::demotraining {

namespace {

// The result is sorted, free of duplicates and within 1 to 7: [6, 2, 2, 9] becomes [2, 6]. toInt()
// gives 0 for a value that is not a whole number, such as the text "3", so the range check drops
// those too. An empty result makes started() and withSettings() refuse.
QJsonArray validDays(const QJsonArray& days)
{
    QList<int> picked;
    for (const QJsonValue& day : days) {
        const int number = day.toInt();
        if (number >= 1 && number <= 7 && !picked.contains(number))
            picked.append(number);
    }
    std::sort(picked.begin(), picked.end());
    QJsonArray sorted;
    for (int day : picked)
        sorted.append(day);
    return sorted;
}

// Checks nothing itself, so it expects days that have been through validDays().
QList<int> dayList(const QJsonArray& days)
{
    QList<int> list;
    for (const QJsonValue& day : days)
        list.append(day.toInt());
    return list;
}

// A missing or unknown policy counts as "skip".
QString policyOf(const QJsonValue& policy)
{
    return policy.toString() == QLatin1String("keep") ? QStringLiteral("keep") : QStringLiteral("skip");
}

} // namespace

QJsonObject started(const QJsonObject& plan, const QJsonObject& request, int userPlanId)
{
    const QDate start = QDate::fromString(request.value(QStringLiteral("startDate")).toString(), Qt::ISODate);
    const QJsonArray days = validDays(request.value(QStringLiteral("trainingDays")).toArray());
    // A missing or malformed start date parses to an invalid QDate and is refused here. Comparing
    // the ids keeps a request for one plan from starting another.
    if (plan.isEmpty() || !start.isValid() || days.isEmpty()
        || request.value(QStringLiteral("planID")).toInt() != plan.value(QStringLiteral("planID")).toInt())
        return {};
    const QList<int> trainingDays = dayList(days);
    QJsonArray sessions;
    int weeks = 0;
    for (const QJsonValue& weekValue : plan.value(QStringLiteral("schedule")).toArray()) {
        const QJsonObject week = weekValue.toObject();
        const int number = week.value(QStringLiteral("week")).toInt();
        // The highest week number sets the length, not the count of entries: weeks 1, 2 and 4 make
        // a plan of 4 weeks.
        weeks = std::max(weeks, number);
        QList<QDate> dates;
        // Weeks run from the start date, not from Monday. With a Wednesday start and training days
        // 1 and 3, week 1 offers that Wednesday first and then the Monday five days later.
        for (int offset = 0; offset < 7; ++offset) {
            const QDate date = start.addDays(qint64(number - 1) * 7 + offset);
            if (trainingDays.contains(date.dayOfWeek()))
                dates.append(date);
        }
        std::sort(dates.begin(), dates.end());
        const QJsonArray planned = week.value(QStringLiteral("sessions")).toArray();
        // A week with more sessions than training days keeps the rest on its last day.
        for (qsizetype i = 0; i < planned.size() && !dates.isEmpty(); ++i) {
            const QJsonObject session = planned.at(i).toObject();
            // Ids run on across the weeks: plan 7 numbers its sessions 701, 702 and so on, which
            // keeps them apart from those of plan 8 for up to 100 sessions. With two dates and
            // three sessions the date index goes 0, 1, 1.
            sessions.append(QJsonObject{{"userSessionID", userPlanId * 100 + sessions.size() + 1},
                                        {"workoutID", session.value(QStringLiteral("workoutID"))},
                                        {"date", dates.at(std::min(i, dates.size() - 1)).toString(Qt::ISODate)},
                                        {"week", number},
                                        {"role", session.value(QStringLiteral("role"))},
                                        {"status", "planned"}});
        }
    }
    if (sessions.isEmpty())
        return {};
    QJsonObject training;
    // Inserting an undefined value leaves the key out, so a field the catalogue plan lacks is
    // absent here too.
    for (const char* key : {"planID", "slug", "name", "summary", "category", "level", "websiteUrl"})
        training.insert(QLatin1String(key), plan.value(QLatin1String(key)));
    training.insert(QStringLiteral("userPlanID"), userPlanId);
    training.insert(QStringLiteral("weeks"), weeks);
    training.insert(QStringLiteral("startDate"), start.toString(Qt::ISODate));
    // The end date is the last day of the last week: 4 weeks end 27 days after the start.
    training.insert(QStringLiteral("endDate"), start.addDays(qint64(weeks) * 7 - 1).toString(Qt::ISODate));
    training.insert(QStringLiteral("status"), QStringLiteral("active"));
    training.insert(QStringLiteral("missedPolicy"), policyOf(request.value(QStringLiteral("missedPolicy"))));
    training.insert(QStringLiteral("trainingDays"), days);
    training.insert(QStringLiteral("sessions"), sessions);
    return training;
}

QJsonObject withSessionAction(const QJsonObject& training, int userSessionId, const QString& action)
{
    // Each action names the status it requires and the status it sets. "skip" and "unskip" reverse
    // each other, while no action leads away from "completed".
    static const QHash<QString, std::pair<QString, QString>> changes{
        {QStringLiteral("skip"), {QStringLiteral("planned"), QStringLiteral("skipped")}},
        {QStringLiteral("unskip"), {QStringLiteral("skipped"), QStringLiteral("planned")}},
        {QStringLiteral("outdoors"), {QStringLiteral("planned"), QStringLiteral("completed")}}};
    const auto change = changes.constFind(action);
    if (change == changes.cend())
        return {};
    QJsonArray sessions = training.value(QStringLiteral("sessions")).toArray();
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        QJsonObject session = sessions.at(i).toObject();
        if (session.value(QStringLiteral("userSessionID")).toInt() != userSessionId)
            continue;
        // The session exists but is in the wrong status; skipping it twice, for example, ends
        // here.
        if (session.value(QStringLiteral("status")).toString() != change->first)
            return {};
        session.insert(QStringLiteral("status"), change->second);
        // The loop works on a copy of the session, so it has to be put back into the array, and
        // the array into the copied plan.
        sessions.replace(i, session);
        QJsonObject changed = training;
        changed.insert(QStringLiteral("sessions"), sessions);
        return changed;
    }
    return {};
}

// Sessions keep the dates started() gave them, even when the training days change. Settings
// without a "missedPolicy" turn it to "skip".
QJsonObject withSettings(const QJsonObject& training, const QJsonObject& settings)
{
    const QJsonArray days = validDays(settings.value(QStringLiteral("trainingDays")).toArray());
    if (training.isEmpty() || days.isEmpty())
        return {};
    QJsonObject changed = training;
    changed.insert(QStringLiteral("trainingDays"), days);
    changed.insert(QStringLiteral("missedPolicy"), policyOf(settings.value(QStringLiteral("missedPolicy"))));
    return changed;
}

QJsonObject asOf(const QJsonObject& training, const QString& todayIso)
{
    if (training.isEmpty())
        return {};
    const QDate today = QDate::fromString(todayIso, Qt::ISODate);
    const QDate start = QDate::fromString(training.value(QStringLiteral("startDate")).toString(), Qt::ISODate);
    const int weeks = training.value(QStringLiteral("weeks")).toInt();
    QJsonObject answer = training;
    // If either date is unreadable, no time counts as elapsed and the plan shows week 1.
    const qint64 elapsed = today.isValid() && start.isValid() ? start.daysTo(today) : 0;
    // Ten days after the start give 10 / 7 + 1 = week 2. Days before the start stay at week 1 and
    // days after the end at the last week. std::clamp needs an upper bound no lower than the lower
    // one, hence the inner max for a plan with 0 weeks.
    answer.insert(QStringLiteral("currentWeek"), int(std::clamp<qint64>(elapsed / 7 + 1, 1, std::max(weeks, 1))));
    int completed = 0;
    int skipped = 0;
    int missed = 0;
    QJsonArray sessions = training.value(QStringLiteral("sessions")).toArray();
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        QJsonObject session = sessions.at(i).toObject();
        const QString status = session.value(QStringLiteral("status")).toString();
        const QDate date = QDate::fromString(session.value(QStringLiteral("date")).toString(), Qt::ISODate);
        // Two invalid dates compare equal, so without the validity check an undated session would
        // be today's whenever todayIso is unreadable.
        session.insert(QStringLiteral("isToday"), date.isValid() && date == today);
        // A planned day gone by is missed.
        if (status == QLatin1String("planned") && date.isValid() && today.isValid() && date < today)
            session.insert(QStringLiteral("status"), QStringLiteral("missed"));
        // Read again after the change above, so that a session just turned to "missed" is counted.
        // Sessions still planned show up in "total" alone.
        const QString shown = session.value(QStringLiteral("status")).toString();
        completed += shown == QLatin1String("completed") ? 1 : 0;
        skipped += shown == QLatin1String("skipped") ? 1 : 0;
        missed += shown == QLatin1String("missed") ? 1 : 0;
        sessions.replace(i, session);
    }
    answer.insert(QStringLiteral("sessions"), sessions);
    answer.insert(QStringLiteral("progress"), QJsonObject{{"total", sessions.size()},
                                                          {"completed", completed},
                                                          {"skipped", skipped},
                                                          {"missed", missed}});
    return answer;
}

} // namespace velomira::test::demotraining
