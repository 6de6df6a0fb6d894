#include "ridudegui/training/trainingbackend.h"

#include "config/saveduserprofile.h"
#include "network/jsonreplies.h"
#include "importer/trainingworkoutconverter.h"
#include "importer/workoutmanager.h"
#include "network/velomiraapiclient.h"
#include "ridudegui/controls/externallinks.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/themecolors.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QLocale>
#include <QMap>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace velomira::ridudegui {

namespace {

constexpr std::chrono::milliseconds kTimeout{10000};

const QString kMyPlanPath = QStringLiteral("/api/user/training");
const QString kPlansPath = QStringLiteral("/api/training/plans");
const QString kPlanPath = QStringLiteral("/api/training/plans/%1");
const QString kStartPath = QStringLiteral("/api/user/training/start");
const QString kSkipPath = QStringLiteral("/api/user/training/sessions/%1/skip");
const QString kOutdoorsPath = QStringLiteral("/api/user/training/sessions/%1/outdoors");
const QString kUnskipPath = QStringLiteral("/api/user/training/sessions/%1/unskip");
const QString kSettingsPath = QStringLiteral("/api/user/training/settings");
const QString kStopPath = QStringLiteral("/api/user/training/stop");

QString todayIso() { return QDate::currentDate().toString(Qt::ISODate); }
QString todayQuery() { return QStringLiteral("?today=") + todayIso(); }

QString categoryColor(int category)
{
    static const char* const colours[] = {"#2fb344", "#206bc4", "#f76707", "#ae3ec9", "#0ca678", "#d63939"};
    return category >= 1 && category <= 6 ? QString::fromLatin1(colours[category - 1]) : QStringLiteral("#667382");
}

QString categoryBlurb(int category)
{
    switch (category) {
    case 1: return QObject::tr("Short, friendly plans to build the habit and learn how each effort feels.");
    case 2: return QObject::tr("A balanced mix of riding to get fitter all round.");
    case 3: return QObject::tr("Raise your threshold power with sweet spot and threshold work.");
    case 4: return QObject::tr("Strength, long efforts and repeats for the mountains.");
    case 5: return QObject::tr("Long rides and event pace for gran fondos and big days out.");
    case 6: return QObject::tr("Sharpness, punch and a taper for race day.");
    default: return {};
    }
}

QString levelName(int level)
{
    switch (level) {
    case 1: return QObject::tr("Beginner");
    case 2: return QObject::tr("Intermediate");
    case 3: return QObject::tr("Advanced");
    default: return {};
    }
}

QString roleText(int role)
{
    switch (role) {
    case 1: return QObject::tr("Key");
    case 3: return QObject::tr("Recovery");
    case 4: return QObject::tr("Test");
    default: return {};
    }
}

QString categoryNameIn(const QVariantList& categories, int id)
{
    QString name;
    for (const QVariant& c : categories) {
        const QVariantMap map = c.toMap();
        if (map.value(QStringLiteral("id")).toInt() == id)
            name = map.value(QStringLiteral("name")).toString();
    }
    return name;
}

QVariantList defaultDays(int ridesPerWeek)
{
    static const QList<QVariantList> table{{6}, {6}, {3, 6}, {2, 4, 6}, {2, 4, 6, 7},
                                           {1, 2, 4, 6, 7}, {1, 2, 3, 4, 6, 7}, {1, 2, 3, 4, 5, 6, 7}};
    return table.at(qBound(0, ridesPerWeek, 7));
}

QJsonArray intArray(const QVariantList& days)
{
    QJsonArray array;
    for (const QVariant& day : days)
        array.append(day.toInt());
    return array;
}

QString policyOf(const QString& policy)
{
    return policy == QLatin1String("keep") ? QStringLiteral("keep") : QStringLiteral("skip");
}

QVariantMap rowFor(const model::Workout& workout, const QString& key, const QString& source, const QString& typeName,
                   const QString& tssText, int ftp)
{
    QVariantMap row = workoutRow(workout, key, source, ftp);
    row.insert(QStringLiteral("typeName"), typeName);
    row.insert(QStringLiteral("tssText"), tssText);
    row.insert(QStringLiteral("workoutID"), 0);
    return row;
}

QVariantMap rowFromEntry(const QJsonObject& entry, const QMap<int, model::Workout>& index, int ftp)
{
    const int id = entry.value(QStringLiteral("workoutID")).toInt();
    const auto found = index.constFind(id);
    const model::Workout workout = found != index.cend() ? *found : TrainingBackend::serverWorkout(entry);
    if (workout.isEmpty())
        return {};
    const QJsonValue tss = entry.value(QStringLiteral("tssAt100"));
    const QString tssText = tss.isDouble()
                                ? QCoreApplication::translate("velomira::ridudegui::TrainingBackend", "TSS %1")
                                      .arg(qint64(std::round(tss.toDouble())))
                                : QString();
    QVariantMap row = rowFor(workout, QStringLiteral("w:%1").arg(id), QStringLiteral("velomira"), QString(), tssText, ftp);
    row.insert(QStringLiteral("workoutID"), id);
    applyLibraryEntry(row, entry);
    return row;
}

} // namespace

// What one build of the rows reads: copies, so the build may run off the GUI thread.
struct TrainingBackend::RowInputs
{
    QJsonArray library;
    QMap<int, model::Workout> index;
    std::vector<model::Workout> local;
    int ftp = 200;
};

TrainingBackend::TrainingBackend(network::VelomiraApiClient& api, ProfileSource profile, QObject* parent)
    : QObject(parent), m_api(api), m_profile(std::move(profile))
{
    connect(&m_api, &network::VelomiraApiClient::activitySaved, this, [this] {
        markStale();
        ensureFresh();
    });
    const config::FullUserProfile& current = m_profile();
    m_riderId = current.isValid() ? current.id() : 0;
    connect(&m_rowsWatcher, &QFutureWatcher<QVariantList>::finished, this, &TrainingBackend::onRowsBuilt);
}

TrainingBackend::~TrainingBackend()
{
    m_rowsWatcher.waitForFinished();
}

int TrainingBackend::ftp() const
{
    const int value = m_profile().ftp();
    return value > 0 ? value : 200;
}

void TrainingBackend::setWindows(qint64 myPlanMs, qint64 catalogueMs)
{
    m_myPlanWindowMs = myPlanMs;
    m_catalogueWindowMs = catalogueMs;
}

bool TrainingBackend::isValidSlug(const QString& slug)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(slug).hasMatch();
}

QString TrainingBackend::hoursTextFor(double hours)
{
    return QObject::tr("%1 h / week").arg(QLocale().toString(hours, 'f', 1));
}

QString TrainingBackend::durationText(int seconds)
{
    return durationTextFor(seconds);
}

model::Workout TrainingBackend::serverWorkout(const QJsonObject& entry)
{
    QList<QString> warnings;
    model::Workout workout = util::TrainingWorkoutConverter::workoutFromJson(entry, &warnings);
    if (!warnings.isEmpty())
        qCWarning(lcNet) << "Training: workout" << entry.value(QStringLiteral("workoutID")).toInt() << warnings;
    return workout;
}

QVariantMap TrainingBackend::graphFor(const model::Workout& workout, int ftp)
{
    return workoutGraph(workout, ftp);
}

QVariantMap TrainingBackend::graphFor(const model::Workout& workout) const
{
    return graphFor(workout, ftp());
}

QVariantMap TrainingBackend::workoutRowFor(const model::Workout& workout, const QString& key, const QString& source,
                                           const QString& typeName, const QString& tssText) const
{
    return rowFor(workout, key, source, typeName, tssText, ftp());
}

QVariantMap TrainingBackend::workoutRow(const QJsonObject& entry) const
{
    return rowFromEntry(entry, m_workoutIndex, ftp());
}

QString TrainingBackend::myWorkoutsFolder() const
{
    return m_workoutManager ? m_workoutManager->workoutsPath() : QString();
}

void TrainingBackend::setWorkoutManager(util::WorkoutManager* manager)
{
    if (m_workoutManager)
        disconnect(m_workoutManager, nullptr, this, nullptr);
    m_workoutManager = manager;
    if (!manager)
        return;
    connect(manager, &util::WorkoutManager::localWorkoutsImported, this, &TrainingBackend::markRowsDirty);
    connect(manager, &util::WorkoutManager::workoutAdded, this, &TrainingBackend::markRowsDirty);
    connect(manager, &util::WorkoutManager::workoutRemoved, this, &TrainingBackend::markRowsDirty);
    connect(manager, &util::WorkoutManager::workoutChanged, this, &TrainingBackend::markRowsDirty);
    connect(manager, &util::WorkoutManager::trainingLibraryFinished, this, [this](bool ok) {
        if (ok && m_active)
            applyLibrary();
        emit stateChanged();
    });
    markRowsDirty();
    emit stateChanged();
}

void TrainingBackend::applyLibrary()
{
    if (!m_workoutManager)
        return;
    m_libraryGeneration = m_workoutManager->trainingLibraryLoadCount();
    m_library = m_workoutManager->trainingLibrary();
    for (const QJsonValue& value : std::as_const(m_library)) {
        const QJsonObject entry = value.toObject();
        m_workoutIndex.insert(entry.value(QStringLiteral("workoutID")).toInt(), serverWorkout(entry));
    }
    markRowsDirty();
    emit stateChanged();
}

void TrainingBackend::markRowsDirty()
{
    m_rowsDirty = true;
    rebuildWorkouts();
}

void TrainingBackend::rebuildWorkouts()
{
    if (ftp() != m_rowsFtp)
        m_rowsDirty = true;
    if (!m_rowsDirty)
        return;
    if (m_rowsWatcher.isRunning()) {
        m_rowsAgain = true;
        return;
    }
    m_rowsDirty = false;
    m_rowsAgain = false;
    RowInputs inputs;
    inputs.library = m_library;
    inputs.index = m_workoutIndex;
    inputs.ftp = m_rowsFtp = ftp();
    if (m_workoutManager) {
        for (model::Workout& workout : m_workoutManager->workouts())
            if (!workout.webWorkout() && !workout.isEmpty())
                inputs.local.push_back(std::move(workout));
        std::stable_sort(inputs.local.begin(), inputs.local.end(), [](const model::Workout& a, const model::Workout& b) {
            return QString::localeAwareCompare(a.name(), b.name()) < 0;
        });
    }
    // The local list moves with the build, so "mine:" keys and the list they
    // index change together when the rows are published.
    auto shared = std::make_shared<RowInputs>(std::move(inputs));
    m_pendingLocal = shared;
    m_rowsWatcher.setFuture(QtConcurrent::run([shared] { return buildRows(*shared); }));
}

QVariantList TrainingBackend::buildRows(const RowInputs& inputs)
{
    QVariantList rows;
    rows.reserve(inputs.library.size() + qsizetype(inputs.local.size()));
    for (const QJsonValue& value : inputs.library) {
        QVariantMap row = rowFromEntry(value.toObject(), inputs.index, inputs.ftp);
        if (!row.isEmpty())
            rows.append(std::move(row));
    }
    for (size_t n = 0; n < inputs.local.size(); ++n)
        rows.append(rowFor(inputs.local[n], QStringLiteral("mine:%1").arg(n), QStringLiteral("mine"), QString(),
                           QString(), inputs.ftp));
    return rows;
}

void TrainingBackend::onRowsBuilt()
{
    m_workouts = m_rowsWatcher.result();
    if (m_pendingLocal)
        m_localWorkouts = std::move(m_pendingLocal->local);
    m_pendingLocal.reset();
    emit workoutsChanged();
    if (m_rowsAgain || m_rowsDirty) {
        m_rowsDirty = true;
        rebuildWorkouts();
    }
}

QString TrainingBackend::actionMessage(int statusCode)
{
    switch (statusCode) {
    case 400: return tr("That didn't work -- check your choices and try again.");
    case 404: return tr("That session can't be changed any more.");
    case 409: return tr("You're already on a plan -- see My plan.");
    default: return tr("Couldn't reach Velomira -- please try again.");
    }
}

void TrainingBackend::setActive(bool active)
{
    m_active = active;
    ensureFresh();
    if (active)
        rebuildWorkouts();
}

void TrainingBackend::setHomeActive(bool active)
{
    m_homeActive = active;
    ensureFresh();
}

void TrainingBackend::refresh()
{
    markStale();
    m_catalogueLoaded = false;
    ensureFresh();
}

void TrainingBackend::markStale()
{
    m_stale = true;
    ++m_staleMarks;
}

void TrainingBackend::onLoginCompleted(const config::FullUserProfile& profile)
{
    if (profile.id() != m_riderId) {
        forgetRider();
        m_riderId = profile.id();
    }
    emit stateChanged();
    ensureFresh();
    // The graphs are drawn at the rider's FTP.
    rebuildWorkouts();
}

void TrainingBackend::forgetRider()
{
    m_mineReply = nullptr;
    m_myPlan.clear();
    m_schedule.clear();
    m_nextSession.clear();
    m_planSessions = QJsonArray();
    m_loaded = false;
    m_mineFailed = false;
    m_stale = false;
    m_staleMarksSent = m_staleMarks;
    m_mineClock.invalidate();
    emit myPlanChanged();
    emit stateChanged();
}

void TrainingBackend::ensureFresh()
{
    if ((!m_active && !m_homeActive) || !m_profile().isValid())
        return;
    if (!m_mineReply
        && (!m_loaded || m_stale || !m_mineClock.isValid() || m_mineClock.elapsed() > m_myPlanWindowMs))
        loadMine();
    if (!m_active)
        return;
    if (m_workoutManager && m_workoutManager->trainingLibraryLoadCount() != m_libraryGeneration)
        applyLibrary();
    if (!m_plansReply
        && (!m_catalogueLoaded || !m_catalogueClock.isValid() || m_catalogueClock.elapsed() > m_catalogueWindowMs))
        loadPlans();
}

void TrainingBackend::loadMine()
{
    QNetworkRequest request = m_api.createRequest(kMyPlanPath + todayQuery());
    // The stale mark stays until an answer arrives: a request that fails must
    // not leave the plan looking fresh.
    m_staleMarksSent = m_staleMarks;
    auto* reply = new network::JsonReply(m_api.get(request, kTimeout));
    m_mineReply = reply;
    connect(reply, &network::NetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply == m_mineReply)
            onMineFinished(reply);
    });
    connect(reply, &network::NetworkReply::abandoned, this, [this, reply] {
        reply->deleteLater();
        if (reply != m_mineReply)
            return;
        m_mineReply = nullptr;
        m_mineFailed = true;
        emit stateChanged();
    });
    emit stateChanged();
}

void TrainingBackend::indexWorkouts(const QJsonArray& entries, QHash<int, QVariantMap>* rows)
{
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const int id = entry.value(QStringLiteral("workoutID")).toInt();
        m_workoutIndex.insert(id, serverWorkout(entry));
        rows->insert(id, workoutRow(entry));
    }
}

QVariantMap TrainingBackend::sessionMap(const QJsonObject& s, const QHash<int, QVariantMap>& rows,
                                        const QDate& today) const
{
    const int workoutId = s.value(QStringLiteral("workoutID")).toInt();
    QVariantMap map = rows.value(workoutId);
    const QString status = s.value(QStringLiteral("status")).toString();
    const QDate date = QDate::fromString(s.value(QStringLiteral("date")).toString(), Qt::ISODate);
    const bool outdoors = status == QLatin1String("completed") && s.value(QStringLiteral("activityID")).toInt() <= 0;
    const QLocale locale;
    const auto dateText = [&](const QString& format) { return date.isValid() ? locale.toString(date, format) : QString(); };
    QString statusText = tr("Planned");
    if (status == QLatin1String("missed"))
        statusText = QObject::tr("Missed");
    else if (status == QLatin1String("skipped"))
        statusText = QObject::tr("Skipped");
    else if (status == QLatin1String("completed"))
        statusText = outdoors ? QObject::tr("Done outdoors") : QObject::tr("Done");
    else
        statusText = QObject::tr("Planned");
    const QJsonValue pct = s.value(QStringLiteral("completionPct"));
    map.insert(QStringLiteral("userSessionID"), s.value(QStringLiteral("userSessionID")).toInt());
    map.insert(QStringLiteral("workoutID"), workoutId);
    map.insert(QStringLiteral("week"), s.value(QStringLiteral("week")).toInt());
    const int role = s.value(QStringLiteral("role")).toInt();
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
    map.insert(QStringLiteral("completionPct"), outdoors || !pct.isDouble() ? -1 : pct.toInt());
    map.insert(QStringLiteral("canSkip"), status == QLatin1String("planned"));
    map.insert(QStringLiteral("canRide"), status == QLatin1String("planned"));
    map.insert(QStringLiteral("canOutdoors"), status != QLatin1String("completed"));
    map.insert(QStringLiteral("canUnskip"), status == QLatin1String("skipped") && date.isValid() && date >= today);
    return map;
}

void TrainingBackend::onMineFinished(network::JsonReply* reply)
{
    m_mineReply = nullptr;
    const QJsonObject answer = reply->jsonObject();
    if (!reply->reply() || reply->reply()->error() != QNetworkReply::NoError || !reply->statusOk()
        || !answer.contains(QStringLiteral("training"))) {
        qCWarning(lcNet) << "Training: my plan failed --" << reply->statusCode();
        m_mineFailed = true;
        emit stateChanged();
        return;
    }
    QHash<int, QVariantMap> rows;
    indexWorkouts(answer.value(QStringLiteral("workouts")).toArray(), &rows);

    m_planSessions = QJsonArray();
    const QJsonObject training = answer.value(QStringLiteral("training")).toObject();
    QVariantMap myPlan;
    QVariantMap next;
    QVariantList schedule;
    if (!training.isEmpty()) {
        const auto str = [&](const char* key) { return training.value(QLatin1String(key)).toString(); };
        const auto num = [&](const char* key) { return training.value(QLatin1String(key)).toInt(); };
        const QJsonObject progress = training.value(QStringLiteral("progress")).toObject();
        const int total = progress.value(QStringLiteral("total")).toInt();
        const int done = progress.value(QStringLiteral("completed")).toInt();
        const QDate start = QDate::fromString(str("startDate"), Qt::ISODate);
        const QDate end = QDate::fromString(str("endDate"), Qt::ISODate);
        const QLocale locale;
        myPlan = {{QStringLiteral("userPlanID"), num("userPlanID")},
                  {QStringLiteral("planID"), num("planID")},
                  {QStringLiteral("slug"), str("slug")},
                  {QStringLiteral("name"), str("name")},
                  {QStringLiteral("summary"), str("summary")},
                  {QStringLiteral("category"), num("category")},
                  {QStringLiteral("categoryName"), categoryNameIn(m_categories, num("category"))},
                  {QStringLiteral("color"), categoryColor(num("category"))},
                  {QStringLiteral("levelName"), levelName(num("level"))},
                  {QStringLiteral("weeks"), num("weeks")},
                  {QStringLiteral("currentWeek"), num("currentWeek")},
                  {QStringLiteral("startText"), start.isValid() ? locale.toString(start, QStringLiteral("d MMM")) : QString()},
                  {QStringLiteral("endText"), end.isValid() ? locale.toString(end, QStringLiteral("d MMM yyyy")) : QString()},
                  {QStringLiteral("done"), done},
                  {QStringLiteral("total"), total},
                  {QStringLiteral("skipped"), progress.value(QStringLiteral("skipped")).toInt()},
                  {QStringLiteral("missed"), progress.value(QStringLiteral("missed")).toInt()},
                  {QStringLiteral("progress"), total < 1 ? 0.0 : double(done) / total},
                  {QStringLiteral("completed"), str("status") == QLatin1String("completed")},
                  {QStringLiteral("missedPolicy"), str("missedPolicy")},
                  {QStringLiteral("trainingDays"), training.value(QStringLiteral("trainingDays")).toArray().toVariantList()},
                  {QStringLiteral("websiteUrl"), str("websiteUrl")}};
        m_planSessions = training.value(QStringLiteral("sessions")).toArray();
        const QDate today = QDate::currentDate();
        QMap<int, QVariantList> weeks;
        QMap<int, int> upcoming;
        for (const QJsonValue& value : std::as_const(m_planSessions)) {
            const QVariantMap session = sessionMap(value.toObject(), rows, today);
            const int week = session.value(QStringLiteral("week")).toInt();
            weeks[week].append(session);
            const QDate date = QDate::fromString(session.value(QStringLiteral("dateIso")).toString(), Qt::ISODate);
            if (session.value(QStringLiteral("status")).toString() == QLatin1String("planned") && date.isValid()
                && date >= today) {
                ++upcoming[week];
                if (next.isEmpty())
                    next = session;
            }
        }
        int minDays = 1;
        for (int count : std::as_const(upcoming))
            minDays = std::max(minDays, count);
        myPlan.insert(QStringLiteral("minDays"), minDays);
        for (auto it = weeks.cbegin(); it != weeks.cend(); ++it)
            schedule.append(QVariantMap{{QStringLiteral("week"), it.key()}, {QStringLiteral("sessions"), it.value()}});
    }
    m_myPlan = myPlan;
    m_schedule = schedule;
    m_nextSession = next;
    m_loaded = true;
    m_mineFailed = false;
    // A mark made while the request was in flight asks for one more load.
    if (m_staleMarks == m_staleMarksSent)
        m_stale = false;
    m_mineClock.start();
    qCDebug(lcNet).noquote() << "Training: my plan"
                             << (m_myPlan.isEmpty() ? QStringLiteral("\"none\"")
                                                    : u'"' + m_myPlan.value(QStringLiteral("name")).toString() + u'"')
                             << "--" << m_planSessions.size() << "sessions";
    emit myPlanChanged();
    emit stateChanged();
    ensureFresh();
}

void TrainingBackend::loadPlans()
{
    QNetworkRequest request = m_api.createRequest(kPlansPath);
    auto* reply = new network::JsonReply(m_api.get(request, kTimeout));
    m_plansReply = reply;
    connect(reply, &network::NetworkReply::finished, this, &TrainingBackend::onPlansFinished);
    connect(reply, &network::NetworkReply::abandoned, this, [this, reply] {
        reply->deleteLater();
        if (reply == m_plansReply)
            m_plansReply = nullptr;
        emit stateChanged();
    });
    emit stateChanged();
}

void TrainingBackend::onPlansFinished()
{
    auto* sent = qobject_cast<network::JsonReply*>(sender());
    if (sent)
        sent->deleteLater();
    if (!m_plansReply || sent != m_plansReply)
        return;
    network::JsonReply* reply = m_plansReply;
    m_plansReply = nullptr;
    const QJsonObject answer = reply->jsonObject();
    if (!reply->statusOk() || !reply->reply() || reply->reply()->error() != QNetworkReply::NoError
        || !answer.contains(QStringLiteral("plans"))) {
        qCWarning(lcNet) << "Training: catalogue failed --" << reply->statusCode();
        emit stateChanged();
        return;
    }
    QMap<int, QVariantList> byCategory;
    for (const QJsonValue& value : answer.value(QStringLiteral("plans")).toArray()) {
        const QJsonObject p = value.toObject();
        const QJsonArray weeklyTss = p.value(QStringLiteral("weeklyTss")).toArray();
        QVariantList tss;
        for (const QJsonValue& t : weeklyTss)
            tss.append(t.toDouble());
        byCategory[p.value(QStringLiteral("category")).toInt()].append(QVariantMap{
            {QStringLiteral("planID"), p.value(QStringLiteral("planID")).toInt()},
            {QStringLiteral("slug"), p.value(QStringLiteral("slug")).toString()},
            {QStringLiteral("name"), p.value(QStringLiteral("name")).toString()},
            {QStringLiteral("summary"), p.value(QStringLiteral("summary")).toString()},
            {QStringLiteral("levelName"), levelName(p.value(QStringLiteral("level")).toInt())},
            {QStringLiteral("weeks"), p.value(QStringLiteral("weeks")).toInt()},
            {QStringLiteral("ridesPerWeek"), p.value(QStringLiteral("sessionsPerWeekMax")).toInt()},
            {QStringLiteral("hoursText"), hoursTextFor(p.value(QStringLiteral("hoursPerWeekAvg")).toDouble())},
            {QStringLiteral("weeklyTss"), tss}});
    }
    QVariantList categories;
    QString myCategoryName;
    bool found = false;
    for (const QJsonValue& value : answer.value(QStringLiteral("categories")).toArray()) {
        const QJsonObject c = value.toObject();
        const int id = c.value(QStringLiteral("id")).toInt();
        const QString name = c.value(QStringLiteral("name")).toString();
        if (!m_myPlan.isEmpty() && m_myPlan.value(QStringLiteral("category")).toInt() == id) {
            myCategoryName = name;
            found = true;
        }
        if (byCategory.contains(id))
            categories.append(QVariantMap{{QStringLiteral("id"), id},
                                          {QStringLiteral("name"), name},
                                          {QStringLiteral("color"), categoryColor(id)},
                                          {QStringLiteral("blurb"), categoryBlurb(id)},
                                          {QStringLiteral("plans"), byCategory.value(id)}});
    }
    m_categories = categories;
    m_catalogueLoaded = true;
    m_catalogueClock.start();
    if (!m_myPlan.isEmpty() && found) {
        m_myPlan.insert(QStringLiteral("categoryName"), myCategoryName);
        emit myPlanChanged();
    }
    emit catalogueChanged();
    emit stateChanged();
}

void TrainingBackend::abortPlanRequest()
{
    if (!m_planReply)
        return;
    network::JsonReply* old = m_planReply;
    m_planReply = nullptr;
    old->abort();
}

void TrainingBackend::openPlan(const QString& slug)
{
    // A slug comes from the service's answers; anything but a plain name could
    // step out of the plan path.
    if (!isValidSlug(slug)) {
        if (!slug.isEmpty())
            qCWarning(lcNet) << "Training: refused plan slug" << slug.left(64);
        return;
    }
    abortPlanRequest();
    QNetworkRequest request = m_api.createRequest(kPlanPath.arg(QString::fromLatin1(QUrl::toPercentEncoding(slug))));
    auto* reply = new network::JsonReply(m_api.get(request, kTimeout));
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
    m_plan.clear();
    m_planWeeks.clear();
    m_planOpen = true;
    m_planLoading = true;
    m_planFailed = false;
    m_actionError.clear();
    emit planChanged();
    emit stateChanged();
}

void TrainingBackend::closePlan()
{
    abortPlanRequest();
    m_plan.clear();
    m_planWeeks.clear();
    m_planOpen = false;
    m_planLoading = false;
    m_planFailed = false;
    emit planChanged();
}

void TrainingBackend::onPlanFinished(network::JsonReply* reply)
{
    reply->deleteLater();
    if (reply != m_planReply)
        return;
    m_planReply = nullptr;
    m_planLoading = false;
    const bool ok = reply->reply() && reply->reply()->error() == QNetworkReply::NoError && reply->statusOk();
    const QJsonObject answer = ok ? reply->jsonObject() : QJsonObject();
    const QJsonObject p = answer.value(QStringLiteral("plan")).toObject();
    if (p.isEmpty()) {
        qCWarning(lcNet) << "Training: plan failed --" << reply->statusCode();
        m_planFailed = true;
        emit planChanged();
        return;
    }
    QHash<int, QVariantMap> rows;
    indexWorkouts(answer.value(QStringLiteral("workouts")).toArray(), &rows);
    QVariantList weeks;
    int sessions = 0;
    qint64 totalSeconds = 0;
    const QJsonArray schedule = p.value(QStringLiteral("schedule")).toArray();
    for (const QJsonValue& weekValue : schedule) {
        const QJsonObject week = weekValue.toObject();
        QVariantList list;
        int seconds = 0;
        double tss = 0;
        for (const QJsonValue& sessionValue : week.value(QStringLiteral("sessions")).toArray()) {
            const QJsonObject s = sessionValue.toObject();
            QVariantMap map = rows.value(s.value(QStringLiteral("workoutID")).toInt());
            const int role = s.value(QStringLiteral("role")).toInt();
            map.insert(QStringLiteral("role"), role);
            map.insert(QStringLiteral("roleText"), roleText(role));
            map.insert(QStringLiteral("notes"), s.value(QStringLiteral("notes")).toString());
            seconds += map.value(QStringLiteral("durationSec")).toInt();
            tss += map.value(QStringLiteral("tss")).toDouble();
            list.append(map);
        }
        const int roundedTss = int(std::round(tss));
        weeks.append(QVariantMap{
            {QStringLiteral("week"), week.value(QStringLiteral("week")).toInt()},
            {QStringLiteral("totalText"),
             tr("%1 rides · %2 · TSS %3").arg(list.size()).arg(durationText(seconds)).arg(roundedTss)},
            {QStringLiteral("tss"), roundedTss},
            {QStringLiteral("sessions"), list}});
        sessions += int(list.size());
        totalSeconds += seconds;
    }
    const int category = p.value(QStringLiteral("category")).toInt();
    const int ridesPerWeek = p.value(QStringLiteral("sessionsPerWeekMax")).toInt();
    m_plan = {{QStringLiteral("planID"), p.value(QStringLiteral("planID")).toInt()},
              {QStringLiteral("slug"), p.value(QStringLiteral("slug")).toString()},
              {QStringLiteral("name"), p.value(QStringLiteral("name")).toString()},
              {QStringLiteral("summary"), p.value(QStringLiteral("summary")).toString()},
              {QStringLiteral("description"), p.value(QStringLiteral("description")).toString()},
              {QStringLiteral("categoryName"), categoryNameIn(m_categories, category)},
              {QStringLiteral("color"), categoryColor(category)},
              {QStringLiteral("levelName"), levelName(p.value(QStringLiteral("level")).toInt())},
              {QStringLiteral("weeks"), p.value(QStringLiteral("weeks")).toInt()},
              {QStringLiteral("ridesPerWeek"), ridesPerWeek},
              {QStringLiteral("hoursText"),
               schedule.isEmpty() ? QString() : hoursTextFor(totalSeconds / 3600.0 / schedule.size())},
              {QStringLiteral("sessions"), sessions},
              {QStringLiteral("defaultDays"), defaultDays(ridesPerWeek)},
              {QStringLiteral("websiteUrl"), p.value(QStringLiteral("websiteUrl")).toString()}};
    m_planWeeks = weeks;
    emit planChanged();
}

void TrainingBackend::sendAction(network::JsonReply* reply, const QString& name)
{
    m_actionReply = reply;
    m_actionError.clear();
    connect(reply, &network::NetworkReply::finished, this, [this, reply, name] { onActionFinished(reply, name); });
    connect(reply, &network::NetworkReply::abandoned, this, [this, reply] {
        reply->deleteLater();
        m_actionReply = nullptr;
        m_actionError = actionMessage(0);
        emit stateChanged();
    });
    emit stateChanged();
}

void TrainingBackend::onActionFinished(network::JsonReply* reply, const QString& name)
{
    reply->deleteLater();
    m_actionReply = nullptr;
    const int status = reply->statusCode();
    if (reply->reply() && reply->reply()->error() == QNetworkReply::NoError && reply->statusOk()) {
        qCInfo(lcNet).noquote() << "Training:" << name << "OK";
        if (name == QLatin1String("start")) {
            closePlan();
            emit planStarted();
        }
        reloadAfterAction();
        return;
    }
    qCWarning(lcNet).noquote() << "Training:" << name << "failed --" << status;
    m_actionError = actionMessage(status);
    if (status == 404 || status == 409)
        reloadAfterAction();
    else
        emit stateChanged();
}

void TrainingBackend::reloadAfterAction()
{
    markStale();
    if (!m_mineReply)
        loadMine();
    emit stateChanged();
}

void TrainingBackend::startPlan(const QString& startDate, const QVariantList& days, const QString& policy)
{
    if (busy() || m_plan.isEmpty())
        return;
    const int needed = m_plan.value(QStringLiteral("ridesPerWeek")).toInt();
    if (days.size() < needed) {
        m_actionError = tr("Pick at least %1 training days -- the busiest week has %1 rides.").arg(needed);
        emit stateChanged();
        return;
    }
    const QJsonObject body{{QStringLiteral("planID"), m_plan.value(QStringLiteral("planID")).toInt()},
                           {QStringLiteral("startDate"), startDate},
                           {QStringLiteral("trainingDays"), intArray(days)},
                           {QStringLiteral("missedPolicy"), policyOf(policy)},
                           {QStringLiteral("today"), todayIso()}};
    QNetworkRequest request = m_api.createRequest(kStartPath);
    sendAction(new network::JsonReply(m_api.postJsonRequest(request, QJsonDocument(body), kTimeout)),
               QStringLiteral("start"));
}

void TrainingBackend::saveSettings(const QString& policy, const QVariantList& days)
{
    if (busy() || m_myPlan.isEmpty())
        return;
    const int needed = m_myPlan.value(QStringLiteral("minDays")).toInt();
    if (days.size() < needed) {
        m_actionError = tr("Pick at least %1 training days -- a week ahead has %1 rides.").arg(needed);
        emit stateChanged();
        return;
    }
    const QJsonObject body{{QStringLiteral("missedPolicy"), policyOf(policy)},
                           {QStringLiteral("trainingDays"), intArray(days)},
                           {QStringLiteral("today"), todayIso()}};
    QNetworkRequest request = m_api.createRequest(kSettingsPath);
    sendAction(new network::JsonReply(m_api.putJsonRequest(request, QJsonDocument(body), kTimeout)),
               QStringLiteral("settings"));
}

void TrainingBackend::sendSessionAction(int userSessionId, const QString& name)
{
    const QString& path = name == QLatin1String("skip")     ? kSkipPath
                          : name == QLatin1String("unskip") ? kUnskipPath
                                                            : kOutdoorsPath;
    QNetworkRequest request = m_api.createRequest(path.arg(userSessionId) + todayQuery());
    sendAction(new network::JsonReply(m_api.postJsonRequest(request, QJsonDocument(QJsonObject()), kTimeout)), name);
}

void TrainingBackend::skipSession(int userSessionId)
{
    if (!busy() && userSessionId > 0)
        sendSessionAction(userSessionId, QStringLiteral("skip"));
}

void TrainingBackend::unskipSession(int userSessionId)
{
    if (!busy() && userSessionId > 0)
        sendSessionAction(userSessionId, QStringLiteral("unskip"));
}

void TrainingBackend::stopPlan()
{
    if (busy())
        return;
    QNetworkRequest request = m_api.createRequest(kStopPath);
    sendAction(new network::JsonReply(m_api.postJsonRequest(request, QJsonDocument(QJsonObject()), kTimeout)),
               QStringLiteral("stop"));
}

void TrainingBackend::completeOutdoors(int userSessionId, const QString& workoutName)
{
    if (busy() || userSessionId <= 0 || m_outdoorsAsked)
        return;
    // The question runs a nested event loop; from inside a QML call that would
    // let the calling item be destroyed under it, so it is asked on the next turn.
    m_outdoorsAsked = true;
    QTimer::singleShot(0, this, [this, userSessionId, workoutName] {
        m_outdoorsAsked = false;
        askOutdoors(userSessionId, workoutName);
    });
}

void TrainingBackend::askOutdoors(int userSessionId, const QString& workoutName)
{
    if (busy())
        return;
    const QString shown = workoutName.isEmpty() ? tr("this workout") : workoutName.toHtmlEscaped();
    const int answer = ui::showMessageCustom(
        ui::Question, nullptr, tr("Done outdoors?"), tr("Mark <b>%1</b> as done?").arg(shown),
        {{tr("Mark as done"), 1}, {tr("Cancel"), 0}}, 1, 0,
        tr("Use this only if you rode the workout away from Velomira. It counts as completed and can't be undone."));
    if (answer != 1 || busy())
        return;
    sendSessionAction(userSessionId, QStringLiteral("outdoors"));
}

void TrainingBackend::clearActionError()
{
    if (m_actionError.isEmpty())
        return;
    m_actionError.clear();
    emit stateChanged();
}

void TrainingBackend::setPending(const model::Workout& workout, int userSessionId)
{
    m_pendingWorkout = workout;
    m_pendingSessionId = userSessionId;
    m_pendingTitle = workout.name();
    emit pendingChanged();
    emit rideWorkoutRequested();
}

bool TrainingBackend::rideSession(int userSessionId)
{
    for (const QJsonValue& value : std::as_const(m_planSessions)) {
        const QJsonObject session = value.toObject();
        if (session.value(QStringLiteral("userSessionID")).toInt() != userSessionId)
            continue;
        if (session.value(QStringLiteral("status")).toString() != QLatin1String("planned"))
            return false;
        const auto found = m_workoutIndex.constFind(session.value(QStringLiteral("workoutID")).toInt());
        if (found == m_workoutIndex.cend() || found->isEmpty())
            return false;
        qCInfo(lcGui).noquote() << "Training: Ride it -- session" << userSessionId << found->name();
        setPending(*found, userSessionId);
        return true;
    }
    return false;
}

bool TrainingBackend::rideWorkout(const QString& key)
{
    const model::Workout* workout = nullptr;
    if (key.startsWith(QLatin1String("w:"))) {
        const auto found = m_workoutIndex.constFind(key.mid(2).toInt());
        if (found != m_workoutIndex.cend())
            workout = &*found;
    } else if (key.startsWith(QLatin1String("mine:"))) {
        bool ok = false;
        const qulonglong n = key.mid(5).toULongLong(&ok);
        if (ok && n < m_localWorkouts.size())
            workout = &m_localWorkouts[n];
    }
    if (!workout || workout->isEmpty())
        return false;
    qCInfo(lcGui).noquote() << "Training: Ride it -- workout" << key << workout->name();
    setPending(*workout, 0);
    return true;
}

bool TrainingBackend::takePendingRide(model::Workout* workout, int* userSessionId)
{
    if (m_pendingWorkout.isEmpty())
        return false;
    if (workout)
        *workout = m_pendingWorkout;
    if (userSessionId)
        *userSessionId = m_pendingSessionId;
    cancelPendingRide();
    return true;
}

void TrainingBackend::cancelPendingRide()
{
    if (m_pendingTitle.isEmpty() && m_pendingWorkout.isEmpty())
        return;
    m_pendingWorkout = model::Workout::createEmptyWorkout();
    m_pendingSessionId = 0;
    m_pendingTitle.clear();
    emit pendingChanged();
}

bool TrainingBackend::isSiteLink(const QUrl& url)
{
    const QString domain = QUrl(VelomiraWebsite().url()).host().remove(QRegularExpression(QStringLiteral("^www\\.")));
    return ExternalLinks::isSiteLink(url, domain);
}

void TrainingBackend::openUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (isSiteLink(parsed))
        QDesktopServices::openUrl(parsed);
}

QStringList TrainingBackend::dayNames() const
{
    QStringList names;
    const QLocale locale;
    for (int day = 1; day <= 7; ++day)
        names.append(locale.dayName(day, QLocale::ShortFormat));
    return names;
}

QString TrainingBackend::dateLabel(int offsetDays) const
{
    const QDate d = QDate::currentDate().addDays(offsetDays);
    const QLocale locale;
    if (offsetDays == 0)
        return tr("Today, %1").arg(locale.toString(d, QStringLiteral("d MMM")));
    if (offsetDays == 1)
        return tr("Tomorrow, %1").arg(locale.toString(d, QStringLiteral("d MMM")));
    return locale.toString(d, QStringLiteral("ddd d MMM"));
}

QString TrainingBackend::isoDate(int offsetDays) const
{
    return QDate::currentDate().addDays(offsetDays).toString(Qt::ISODate);
}

} // namespace velomira::ridudegui
