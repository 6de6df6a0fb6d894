/*
 * Keeps the plan list, grouped by category, and the detail of one opened plan, both fetched from
 * the service and turned from JSON into variant maps for the view. load() asks for the list and
 * onPlansFinished() swaps it in; openPlan() asks for one plan and onPlanFinished() fills its weeks
 * and totals. Each kind of request has its own current-reply pointer, which the handlers compare
 * with the reply that ended, so a superseded answer is deleted unread. A failed list request
 * leaves the earlier categories in place, whereas opening a plan clears the previous one at once.
 * The opened plan takes its category name from the loaded list.
 */
#include "ridudegui/training/trainingcatalogue.h"

#include "network/jsonreplies.h"
#include "network/velomiraapiclient.h"
#include "ridudegui/controls/workoutrows.h"
#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace velomira::ridudegui {

using namespace trainingcommon;

namespace {

const QString kCataloguePlansPath = QStringLiteral("/api/training/plans");
const QString kCataloguePlanPath = QStringLiteral("/api/training/plans/%1");
// A week of workouts each at the most a workout can score.
constexpr double kMaximumWeeklyStress = 7.0 * kMaximumWorkoutStress;

// The numbers match those categoryColor() knows, 1 to 6. A new category needs an entry in both, or
// it shows with no blurb and the fallback colour.
QString categoryBlurb(int category)
{
    switch (category) {
    case 1:
        return QObject::tr("Short, friendly plans to build the habit and learn how "
                           "each effort feels.");
    case 2:
        return QObject::tr("A balanced mix of riding to get fitter all round.");
    case 3:
        return QObject::tr("Raise your threshold power with sweet spot and threshold work.");
    case 4:
        return QObject::tr("Strength, long efforts and repeats for the mountains.");
    case 5:
        return QObject::tr("Long rides and event pace for gran fondos and big days out.");
    case 6:
        return QObject::tr("Sharpness, punch and a taper for race day.");
    default:
        return {};
    }
}

// Proposes training days for a plan, as day numbers from 1 to 7. The row index is the number of
// rides, so 3 gives {2, 4, 6}. Row 0 repeats row 1, so a missing count still proposes one day.
QVariantList defaultDays(int ridesPerWeek)
{
    static const QList<QVariantList> table{
        {6}, {6}, {3, 6}, {2, 4, 6}, {2, 4, 6, 7}, {1, 2, 4, 6, 7}, {1, 2, 3, 4, 6, 7}, {1, 2, 3, 4, 5, 6, 7}};
    // The bound keeps at() inside the eight rows: 9 rides reads row 7 and a negative count reads
    // row 0.
    return table.at(qBound(0, ridesPerWeek, 7));
}

} // namespace

// The client is held by reference and must outlive this object.
TrainingCatalogue::TrainingCatalogue(network::VelomiraApiClient& api, RowIndexer rows, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_rows(std::move(rows))
{
}

bool TrainingCatalogue::due() const
{
    // isValid() has to come before elapsed(), which has no defined result on a timer that was not
    // started. The default window of 1800000 ms is 30 minutes. A failed request does not restart
    // the clock, so a catalogue that was due stays due.
    return !m_loaded || !m_clock.isValid() || m_clock.elapsed() > m_windowMs;
}

bool TrainingCatalogue::isValidSlug(const QString& slug)
{
    // Static, so the pattern is compiled once. The '+' needs at least one character, so an empty
    // slug does not match.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(slug).hasMatch();
}

QString TrainingCatalogue::hoursTextFor(double hours)
{
    return QObject::tr("%1 h / week").arg(QLocale().toString(hours, 'f', 1));
}

QString TrainingCatalogue::categoryName(int id) const
{
    // The scan runs to the end, so the last entry wins if an id occurs twice. m_answerNames
    // behaves alike, since a later insert replaces an earlier one.
    QString name;
    for (const QVariant& c : m_categories) {
        const QVariantMap map = c.toMap();
        if (map.value(QStringLiteral("id")).toInt() == id)
            name = map.value(QStringLiteral("name")).toString();
    }
    return name;
}

bool TrainingCatalogue::namedCategory(int id, QString* name) const
{
    const auto found = m_answerNames.constFind(id);
    // An unknown id leaves *name untouched. A caller that needs just the yes or no may pass null.
    if (found == m_answerNames.cend())
        return false;
    if (name)
        *name = *found;
    return true;
}

void TrainingCatalogue::load()
{
    // Does not consult due() or requesting(); that is left to the caller. The new reply becomes
    // the current one, and an older one that finishes afterwards is discarded in
    // onPlansFinished().
    QNetworkRequest request = m_api.createRequest(kCataloguePlansPath);
    auto* reply = new network::JsonReply(m_api.get(request, kRequestTimeout));
    m_plansReply = reply;
    connect(reply, &network::NetworkReply::finished, this, &TrainingCatalogue::onPlansFinished);
    // deleteLater() waits for the event loop, so the pointer can still be compared here. The
    // loaded categories and the clock stay as they are.
    connect(reply, &network::NetworkReply::abandoned, this, [this, reply] {
        reply->deleteLater();
        if (reply == m_plansReply)
            m_plansReply = nullptr;
        emit stateChanged();
    });
    emit stateChanged();
}

void TrainingCatalogue::onPlansFinished()
{
    // sender() names the reply whose signal is being handled, so this must run as a directly
    // connected slot. Deletion is scheduled before the check below so that superseded replies are
    // released too.
    auto* sent = qobject_cast<network::JsonReply*>(sender());
    if (sent)
        sent->deleteLater();
    if (!m_plansReply || sent != m_plansReply)
        return;
    network::JsonReply* reply = m_plansReply;
    // Cleared before any signal goes out, so listeners already see requesting() as false. The
    // local pointer stays usable until the event loop deletes the reply.
    m_plansReply = nullptr;
    const QJsonObject answer = reply->jsonObject();
    // A missing "plans" key counts as a failure, but an empty array is a valid answer and leads to
    // an empty catalogue.
    if (!reply->statusOk() || !reply->reply() || reply->reply()->error() != QNetworkReply::NoError
        || !answer.contains(QStringLiteral("plans"))) {
        qCWarning(lcNet) << "Training: catalogue failed --" << reply->statusCode();
        emit stateChanged();
        return;
    }
    // Plans are grouped first because the answer lists plans and categories separately. A plan
    // whose category is not among the listed categories does not reach the view.
    QMap<int, QVariantList> byCategory;
    for (const QJsonValue& value : answer.value(QStringLiteral("plans")).toArray()) {
        const QJsonObject p = value.toObject();
        const QJsonArray weeklyTss = p.value(QStringLiteral("weeklyTss")).toArray();
        // A week without a usable figure becomes 0.0 instead of being dropped, so each entry keeps
        // the position it had in the answer.
        QVariantList tss;
        for (const QJsonValue& t : weeklyTss)
            tss.append(util::json::realNumber(t, 0.0, kMaximumWeeklyStress, lcNet, "weeklyTss").value_or(0.0));
        byCategory[figureOf(p.value(QStringLiteral("category")))].append(
            QVariantMap{{QStringLiteral("planID"), figureOf(p.value(QStringLiteral("planID")))},
                        {QStringLiteral("slug"), p.value(QStringLiteral("slug")).toString()},
                        {QStringLiteral("name"), p.value(QStringLiteral("name")).toString()},
                        {QStringLiteral("summary"), p.value(QStringLiteral("summary")).toString()},
                        {QStringLiteral("levelName"), levelName(figureOf(p.value(QStringLiteral("level"))))},
                        {QStringLiteral("weeks"), figureOf(p.value(QStringLiteral("weeks")))},
                        {QStringLiteral("ridesPerWeek"), figureOf(p.value(QStringLiteral("sessionsPerWeekMax")))},
                        {QStringLiteral("hoursText"),
                         hoursTextFor(util::json::realNumber(p.value(QStringLiteral("hoursPerWeekAvg")), 0.0,
                                                             24.0 * 7.0, lcNet, "hoursPerWeekAvg")
                                          .value_or(0.0))},
                        {QStringLiteral("weeklyTss"), tss}});
    }
    QVariantList categories;
    QHash<int, QString> names;
    // The categories keep the order of the answer, not the sorted order of the map.
    for (const QJsonValue& value : answer.value(QStringLiteral("categories")).toArray()) {
        const QJsonObject c = value.toObject();
        const int id = figureOf(c.value(QStringLiteral("id")));
        const QString name = c.value(QStringLiteral("name")).toString();
        // Every category is remembered by name here for namedCategory(), while just those with
        // plans go into the list that categoryName() searches.
        names.insert(id, name);
        if (byCategory.contains(id))
            categories.append(QVariantMap{{QStringLiteral("id"), id},
                                          {QStringLiteral("name"), name},
                                          {QStringLiteral("color"), categoryColor(id)},
                                          {QStringLiteral("blurb"), categoryBlurb(id)},
                                          {QStringLiteral("plans"), byCategory.value(id)}});
    }
    // Replaced together once everything is built, so a listener to loaded() finds list, names and
    // freshness in agreement. Success emits loaded() alone; stateChanged() belongs to the start
    // and the failures.
    m_categories = categories;
    m_answerNames = names;
    m_loaded = true;
    m_clock.start();
    emit loaded();
}

void TrainingCatalogue::abortPlanRequest()
{
    if (!m_planReply)
        return;
    // The member is cleared before abort(), so any signal the abort raises finds its reply no
    // longer current. Otherwise the abandoned handler could mark the next plan as failed.
    network::JsonReply* old = m_planReply;
    m_planReply = nullptr;
    old->abort();
}

bool TrainingCatalogue::openPlan(const QString& slug)
{
    // A slug comes from the service's answers; anything but a plain name could
    // step out of the plan path.
    if (!isValidSlug(slug)) {
        // An empty slug is refused without a log entry; a refused one is cut to 64 characters for
        // the log.
        if (!slug.isEmpty())
            qCWarning(lcNet) << "Training: refused plan slug" << slug.left(64);
        return false;
    }
    // Comes after the slug check, so a refused slug leaves the open plan and its running request
    // alone.
    abortPlanRequest();
    QNetworkRequest request =
        m_api.createRequest(kCataloguePlanPath.arg(QString::fromLatin1(QUrl::toPercentEncoding(slug))));
    auto* reply = new network::JsonReply(m_api.get(request, kRequestTimeout));
    m_planReply = reply;
    connect(reply, &network::NetworkReply::finished, this, [this, reply] { onPlanFinished(reply); });
    connect(reply, &network::NetworkReply::abandoned, this, [this, reply] {
        reply->deleteLater();
        if (reply != m_planReply)
            return;
        m_planReply = nullptr;
        m_planLoading = false;
        m_planFailed = true;
        emit planChanged();
    });
    // The former plan goes away before the signal, so the view does not show its content under the
    // loading state of the new one.
    m_plan.clear();
    m_planWeeks.clear();
    m_planOpen = true;
    m_planLoading = true;
    m_planFailed = false;
    emit planChanged();
    return true;
}

void TrainingCatalogue::closePlan()
{
    // Has to come first: an answer still on its way could otherwise fill the plan again after it
    // was closed.
    abortPlanRequest();
    m_plan.clear();
    m_planWeeks.clear();
    m_planOpen = false;
    m_planLoading = false;
    m_planFailed = false;
    emit planChanged();
}

void TrainingCatalogue::onPlanFinished(network::JsonReply* reply)
{
    reply->deleteLater();
    if (reply != m_planReply)
        return;
    m_planReply = nullptr;
    m_planLoading = false;
    const bool ok = reply->reply() && reply->reply()->error() == QNetworkReply::NoError && reply->statusOk();
    const QJsonObject answer = ok ? reply->jsonObject() : QJsonObject();
    const QJsonObject p = answer.value(QStringLiteral("plan")).toObject();
    // One test covers a transport error, a bad status and an answer with a missing or empty plan,
    // since each leaves p empty. m_planOpen stays true, so the view remains open to show the
    // failure.
    if (p.isEmpty()) {
        qCWarning(lcNet) << "Training: plan failed --" << reply->statusCode();
        m_planFailed = true;
        emit planChanged();
        return;
    }
    const QHash<int, QVariantMap> rows = m_rows(answer.value(QStringLiteral("workouts")).toArray());
    QVariantList weeks;
    int sessions = 0;
    qint64 totalSeconds = 0;
    const QJsonArray schedule = p.value(QStringLiteral("schedule")).toArray();
    for (const QJsonValue& weekValue : schedule) {
        const QJsonObject week = weekValue.toObject();
        QVariantList list;
        // Sums of bounded figures, but of as many sessions as the answer lists.
        qint64 seconds = 0;
        double tss = 0;
        for (const QJsonValue& sessionValue : week.value(QStringLiteral("sessions")).toArray()) {
            const QJsonObject s = sessionValue.toObject();
            // Sessions refer to workouts by id. value() returns a copy, so two sessions of the
            // same workout keep their own role and notes. An unknown id gives an empty map: the
            // session is still listed and counted, with no time or stress.
            QVariantMap map = rows.value(figureOf(s.value(QStringLiteral("workoutID"))));
            const int role = figureOf(s.value(QStringLiteral("role")));
            map.insert(QStringLiteral("role"), role);
            map.insert(QStringLiteral("roleText"), roleText(role));
            map.insert(QStringLiteral("notes"), s.value(QStringLiteral("notes")).toString());
            seconds += map.value(QStringLiteral("durationSec")).toInt();
            tss += map.value(QStringLiteral("tss")).toDouble();
            list.append(map);
        }
        // Rounded after summing, so the fractions count: 50.4 and 50.4 give 101, where rounding
        // each first would give 100.
        const qint64 roundedTss = qRound64(tss);
        weeks.append(QVariantMap{
            {QStringLiteral("week"), figureOf(week.value(QStringLiteral("week")))},
            {QStringLiteral("totalText"),
             counted("%n ride(s) · %1 · TSS %2", int(list.size())).arg(durationTextFor(seconds)).arg(roundedTss)},
            {QStringLiteral("tss"), roundedTss},
            {QStringLiteral("sessions"), list}});
        sessions += int(list.size());
        totalSeconds += seconds;
    }
    const int category = figureOf(p.value(QStringLiteral("category")));
    const int ridesPerWeek = figureOf(p.value(QStringLiteral("sessionsPerWeekMax")));
    // The hours come from the listed sessions, not from the service's average: 72000 seconds over
    // 4 scheduled weeks is 20 h / 4, or 5.0 h a week. An empty schedule gives no text and so
    // avoids a division by zero. The category name is empty while the catalogue does not hold that
    // category.
    m_plan = {{QStringLiteral("planID"), figureOf(p.value(QStringLiteral("planID")))},
              {QStringLiteral("slug"), p.value(QStringLiteral("slug")).toString()},
              {QStringLiteral("name"), p.value(QStringLiteral("name")).toString()},
              {QStringLiteral("summary"), p.value(QStringLiteral("summary")).toString()},
              {QStringLiteral("description"), p.value(QStringLiteral("description")).toString()},
              {QStringLiteral("categoryName"), categoryName(category)},
              {QStringLiteral("color"), categoryColor(category)},
              {QStringLiteral("levelName"), levelName(figureOf(p.value(QStringLiteral("level"))))},
              {QStringLiteral("weeks"), figureOf(p.value(QStringLiteral("weeks")))},
              {QStringLiteral("ridesPerWeek"), ridesPerWeek},
              {QStringLiteral("hoursText"),
               schedule.isEmpty() ? QString() : hoursTextFor(totalSeconds / 3600.0 / schedule.size())},
              {QStringLiteral("sessions"), sessions},
              {QStringLiteral("defaultDays"), defaultDays(ridesPerWeek)},
              {QStringLiteral("websiteUrl"), p.value(QStringLiteral("websiteUrl")).toString()},
              // A plan without a session has nothing to lay into the calendar; the
              // view says so instead of offering a start the service would refuse.
              {QStringLiteral("startable"), sessions > 0},
              {QStringLiteral("startBlockedText"), sessions > 0
                                                       ? QString()
                                                       : trainingText("This plan has no sessions yet, so there "
                                                                      "is nothing to start.")}};
    m_planWeeks = weeks;
    emit planChanged();
}

} // namespace velomira::ridudegui
