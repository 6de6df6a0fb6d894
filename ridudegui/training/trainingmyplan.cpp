/*
 * Fetches the plan the rider follows and turns the answer into the plan's figures, a schedule by
 * week and the next session to ride. load() sends the request; onFinished() checks the answer,
 * builds each session through sessionMap() and then replaces the held state before it emits. A
 * failed request leaves a plan that is already held untouched. Freshness rests on a clock and a
 * stale mark, and the marks are counted so that one set during a request still leads to another
 * load.
 */
#include "ridudegui/training/trainingmyplan.h"

#include "network/jsonreplies.h"
#include "network/velomiraapiclient.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QNetworkReply>

#include <algorithm>
#include <limits>

namespace velomira::ridudegui {

using namespace trainingcommon;

namespace {
const QString kMyPlanRequestPath = QStringLiteral("/api/user/training");
}

// Both callbacks are called while an answer is processed, so whatever they refer to must live as
// long as this object, as must the client.
TrainingMyPlan::TrainingMyPlan(network::VelomiraApiClient& api, RowIndexer rows, CategoryName categoryName,
                               QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_rows(std::move(rows))
    , m_categoryName(std::move(categoryName))
{
}

bool TrainingMyPlan::due() const
{
    // A stale mark makes the plan due at once, whatever its age. Otherwise it is due after the
    // window, by default 300000 ms or 5 minutes.
    return !m_loaded || m_stale || !m_clock.isValid() || m_clock.elapsed() > m_windowMs;
}

void TrainingMyPlan::markStale()
{
    // The flag makes due() true now; the counter tells onFinished() whether a mark came after the
    // request was sent. With 3 marks at sending and one more in flight, 4 differs from 3 and the
    // flag stays.
    m_stale = true;
    ++m_staleMarks;
}

void TrainingMyPlan::setCategoryName(const QString& name)
{
    // Updates the one key in place, without a new request, for a name that becomes known after the
    // plan was built.
    m_myPlan.insert(QStringLiteral("categoryName"), name);
    emit changed();
}

void TrainingMyPlan::forget()
{
    // The request is not aborted, but its reply is no longer current, so a late answer is deleted
    // unread and cannot bring the plan back.
    m_reply = nullptr;
    m_myPlan.clear();
    m_schedule.clear();
    m_nextSession.clear();
    m_planSessions = QJsonArray();
    m_loaded = false;
    m_failed = false;
    m_stale = false;
    // The counter itself is not reset; levelling the two is enough to leave no mark pending.
    m_staleMarksSent = m_staleMarks;
    m_clock.invalidate();
    emit changed();
    emit stateChanged();
}

void TrainingMyPlan::load()
{
    QNetworkRequest request = m_api.createRequest(kMyPlanRequestPath + todayQuery());
    // The stale mark stays until an answer arrives: a request that fails must
    // not leave the plan looking fresh.
    m_staleMarksSent = m_staleMarks;
    auto* reply = new network::JsonReply(m_api.get(request, kRequestTimeout));
    // Set before stateChanged(), so listeners see requesting() as true. A second load() supersedes
    // the first in the same way.
    m_reply = reply;
    connect(reply, &network::NetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply == m_reply)
            onFinished(reply);
    });
    connect(reply, &network::NetworkReply::abandoned, this, [this, reply] {
        reply->deleteLater();
        if (reply != m_reply)
            return;
        m_reply = nullptr;
        // failed() reports this just while nothing is loaded, so a plan already held stays in view
        // after a failed refresh.
        m_failed = true;
        emit stateChanged();
    });
    emit stateChanged();
}

// Builds one session for the view by laying its own values over a copy of its workout's row; a key
// present in both takes the session's value. An unknown workout leaves the session's keys alone in
// the map.
QVariantMap TrainingMyPlan::sessionMap(const QJsonObject& s, const QHash<int, QVariantMap>& rows,
                                       const QDate& today) const
{
    const int workoutId = figureOf(s.value(QStringLiteral("workoutID")));
    QVariantMap map = rows.value(workoutId);
    const QString status = s.value(QStringLiteral("status")).toString();
    // A missing or malformed date gives an invalid QDate, which leaves every date text empty and
    // rules out unskipping.
    const QDate date = QDate::fromString(s.value(QStringLiteral("date")).toString(), Qt::ISODate);
    // A completed session without a positive activity id counts as ridden outdoors. A missing id
    // reads as 0 and so counts too.
    const bool outdoors = status == QLatin1String("completed") && figureOf(s.value(QStringLiteral("activityID"))) <= 0;
    const QLocale locale;
    const auto dateText = [&](const QString& format) {
        return date.isValid() ? locale.toString(date, format) : QString();
    };
    // Any status not named here reads as planned, yet canSkip and canRide below ask for exactly
    // "planned" and stay false for it.
    QString statusText;
    if (status == QLatin1String("missed"))
        statusText = QObject::tr("Missed");
    else if (status == QLatin1String("skipped"))
        statusText = QObject::tr("Skipped");
    else if (status == QLatin1String("completed"))
        statusText = outdoors ? QObject::tr("Done outdoors") : QObject::tr("Done");
    else
        statusText = QObject::tr("Planned");
    const QJsonValue pct = s.value(QStringLiteral("completionPct"));
    map.insert(QStringLiteral("userSessionID"), figureOf(s.value(QStringLiteral("userSessionID"))));
    map.insert(QStringLiteral("workoutID"), workoutId);
    map.insert(QStringLiteral("week"), figureOf(s.value(QStringLiteral("week"))));
    const int role = figureOf(s.value(QStringLiteral("role")));
    map.insert(QStringLiteral("role"), role);
    map.insert(QStringLiteral("roleText"), roleText(role));
    map.insert(QStringLiteral("dateText"), dateText(QStringLiteral("ddd d MMM")));
    map.insert(QStringLiteral("dayText"), dateText(QStringLiteral("dddd d MMMM")));
    map.insert(QStringLiteral("dowText"), dateText(QStringLiteral("ddd")));
    map.insert(QStringLiteral("shortDate"), dateText(QStringLiteral("d MMM")));
    map.insert(QStringLiteral("dateIso"), date.isValid() ? date.toString(Qt::ISODate) : QString());
    map.insert(QStringLiteral("isToday"), s.value(QStringLiteral("isToday")).toBool());
    map.insert(QStringLiteral("status"), status);
    map.insert(QStringLiteral("statusText"), statusText);
    map.insert(QStringLiteral("outdoors"), outdoors);
    // -1 stands for no percentage: used for an outdoor ride, whatever the answer says, and for a
    // missing figure. The limits passed are those of int, so the cast cannot overflow.
    map.insert(QStringLiteral("completionPct"),
               outdoors ? -1
                        : int(util::json::truncatedNumber(pct, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max(), lcNet, "completionPct")
                                  .value_or(-1)));
    map.insert(QStringLiteral("canSkip"), status == QLatin1String("planned"));
    map.insert(QStringLiteral("canRide"), status == QLatin1String("planned"));
    // A missed or skipped session may still be marked as done outdoors, unlike skipping and
    // riding, which need it to be planned.
    map.insert(QStringLiteral("canOutdoors"), status != QLatin1String("completed"));
    // Unskipping is offered for today and later, not for a day that has passed.
    map.insert(QStringLiteral("canUnskip"), status == QLatin1String("skipped") && date.isValid() && date >= today);
    return map;
}

void TrainingMyPlan::onFinished(network::JsonReply* reply)
{
    m_reply = nullptr;
    const QJsonObject answer = reply->jsonObject();
    // The "training" key must be present, but it may be null or empty: that is the valid answer
    // for a rider without a plan. On failure the clock and the stale mark are left alone, so a
    // plan that was due remains due.
    if (!reply->reply() || reply->reply()->error() != QNetworkReply::NoError || !reply->statusOk()
        || !answer.contains(QStringLiteral("training"))) {
        qCWarning(lcNet) << "Training: my plan failed --" << reply->statusCode();
        m_failed = true;
        emit stateChanged();
        return;
    }
    const QHash<int, QVariantMap> rows = m_rows(answer.value(QStringLiteral("workouts")).toArray());

    // Emptied before the branch, so an answer without a plan leaves no sessions of the former one
    // behind.
    m_planSessions = QJsonArray();
    const QJsonObject training = answer.value(QStringLiteral("training")).toObject();
    QVariantMap myPlan;
    QVariantMap next;
    QVariantList schedule;
    if (!training.isEmpty()) {
        const auto str = [&](const char* key) { return training.value(QLatin1String(key)).toString(); };
        const auto num = [&](const char* key) { return figureOf(training.value(QLatin1String(key))); };
        const QJsonObject progress = training.value(QStringLiteral("progress")).toObject();
        const int total = figureOf(progress.value(QStringLiteral("total")));
        const int done = figureOf(progress.value(QStringLiteral("completed")));
        const QDate start = QDate::fromString(str("startDate"), Qt::ISODate);
        const QDate end = QDate::fromString(str("endDate"), Qt::ISODate);
        const QLocale locale;
        // Progress is a fraction: 6 of 24 sessions gives 0.25. A total below 1 gives 0.0 instead
        // of a division by zero.
        myPlan = {
            {QStringLiteral("userPlanID"), num("userPlanID")},
            {QStringLiteral("planID"), num("planID")},
            {QStringLiteral("slug"), str("slug")},
            {QStringLiteral("name"), str("name")},
            {QStringLiteral("summary"), str("summary")},
            {QStringLiteral("category"), num("category")},
            {QStringLiteral("categoryName"), m_categoryName(num("category"))},
            {QStringLiteral("color"), categoryColor(num("category"))},
            {QStringLiteral("levelName"), levelName(num("level"))},
            {QStringLiteral("weeks"), num("weeks")},
            {QStringLiteral("currentWeek"), num("currentWeek")},
            {QStringLiteral("startText"),
             start.isValid() ? locale.toString(start, QStringLiteral("d MMM")) : QString()},
            {QStringLiteral("endText"), end.isValid() ? locale.toString(end, QStringLiteral("d MMM yyyy")) : QString()},
            {QStringLiteral("done"), done},
            {QStringLiteral("total"), total},
            {QStringLiteral("skipped"), figureOf(progress.value(QStringLiteral("skipped")))},
            {QStringLiteral("missed"), figureOf(progress.value(QStringLiteral("missed")))},
            {QStringLiteral("progress"), total < 1 ? 0.0 : double(done) / total},
            {QStringLiteral("completed"), str("status") == QLatin1String("completed")},
            {QStringLiteral("missedPolicy"), str("missedPolicy")},
            {QStringLiteral("trainingDays"), training.value(QStringLiteral("trainingDays")).toArray().toVariantList()},
            {QStringLiteral("websiteUrl"), str("websiteUrl")}};
        m_planSessions = training.value(QStringLiteral("sessions")).toArray();
        // Read once, so all sessions of the answer are judged against the same day even if
        // midnight passes meanwhile.
        const QDate today = QDate::currentDate();
        // The map sorts by week number, which gives the schedule its order. Within a week the
        // sessions keep the order of the answer.
        QMap<int, QVariantList> weeks;
        QMap<int, int> upcoming;
        for (const QJsonValue& value : std::as_const(m_planSessions)) {
            const QVariantMap session = sessionMap(value.toObject(), rows, today);
            const int week = session.value(QStringLiteral("week")).toInt();
            weeks[week].append(session);
            const QDate date = QDate::fromString(session.value(QStringLiteral("dateIso")).toString(), Qt::ISODate);
            // Counts sessions still to ride, today's included. The first one found becomes the
            // next session, so the choice follows the order of the answer and does not compare
            // dates.
            if (session.value(QStringLiteral("status")).toString() == QLatin1String("planned") && date.isValid()
                && date >= today) {
                ++upcoming[week];
                if (next.isEmpty())
                    next = session;
            }
        }
        // The largest number of sessions still to ride in any one week, and at least 1. Weeks with
        // 2, 4 and 3 left give 4; a plan with nothing left gives 1.
        int minDays = 1;
        for (int count : std::as_const(upcoming))
            minDays = std::max(minDays, count);
        myPlan.insert(QStringLiteral("minDays"), minDays);
        for (auto it = weeks.cbegin(); it != weeks.cend(); ++it)
            schedule.append(QVariantMap{{QStringLiteral("week"), it.key()}, {QStringLiteral("sessions"), it.value()}});
    }
    // Nothing is emitted until all fields are set, so a listener to any of the three signals reads
    // one consistent answer.
    m_myPlan = myPlan;
    m_schedule = schedule;
    m_nextSession = next;
    m_loaded = true;
    m_failed = false;
    // A mark made while the request was in flight asks for one more load.
    if (m_staleMarks == m_staleMarksSent)
        m_stale = false;
    // Restarted even when a stale mark survives; due() then stays true through the mark, not
    // through the age.
    m_clock.start();
    qCDebug(lcNet).noquote() << "Training: my plan"
                             << (m_myPlan.isEmpty() ? QStringLiteral("\"none\"")
                                                    : u'"' + m_myPlan.value(QStringLiteral("name")).toString() + u'"')
                             << "--" << m_planSessions.size() << "sessions";
    emit changed();
    emit stateChanged();
    // Comes last, after the listeners to the two signals above have been told of the new plan.
    emit answered();
}

} // namespace velomira::ridudegui
