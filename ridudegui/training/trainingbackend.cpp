/*
 * Feeds the training pages: it keeps the rider's plan, the catalogue and the training library
 * fresh, turns workouts into rows for QML, and holds one workout that waits to be ridden. Page
 * visibility, logins, saved activities and finished requests lead to ensureFresh, which decides
 * what to load. Workouts parsed from the service land in m_workoutIndex, which the rows, planned
 * sessions and "w:" keys share. Rows are built on a worker thread from copied inputs and published
 * on the GUI thread together with the local list their "mine:" keys point into. Plan actions go to
 * m_actions, and their success leads to a reload of the rider's plan.
 */
#include "ridudegui/training/trainingbackend.h"

#include "config/saveduserprofile.h"
#include "network/jsonreplies.h"
#include "importer/trainingworkoutconverter.h"
#include "importer/workoutmanager.h"
#include "network/velomiraapiclient.h"
#include "ridudegui/controls/externallinks.h"
#include "ridudegui/controls/themecolors.h"
#include "ridudegui/training/trainingcommon.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace velomira::ridudegui {

using trainingcommon::figureOf;

namespace {

// Builds the row for either source. workoutID starts at 0, meaning no service workout, and
// rowFromEntry overwrites it with the real id.
QVariantMap rowFor(const model::Workout& workout, const QString& key, const QString& source, const QString& typeName,
                   const QString& tssText, int ftp)
{
    QVariantMap row = workoutRow(workout, key, source, ftp);
    row.insert(QStringLiteral("typeName"), typeName);
    row.insert(QStringLiteral("tssText"), tssText);
    row.insert(QStringLiteral("workoutID"), 0);
    return row;
}

// Prefers the workout already parsed into the index and converts the entry only when its id is not
// there. An entry without a usable workout gives an empty map, which buildRows drops. It also runs
// on the worker thread, so it must work from its arguments alone.
QVariantMap rowFromEntry(const QJsonObject& entry, const QMap<int, model::Workout>& index, int ftp)
{
    const int id = figureOf(entry.value(QStringLiteral("workoutID")));
    const auto found = index.constFind(id);
    const model::Workout workout = found != index.cend() ? *found : TrainingBackend::serverWorkout(entry);
    if (workout.isEmpty())
        return {};
    // The stress figure is optional: 61.6 becomes "TSS 62", while an entry without one gets an
    // empty text and not "TSS 0".
    const auto tss = libraryStress(entry);
    const QString tssText =
        tss ? QCoreApplication::translate("velomira::ridudegui::TrainingBackend", "TSS %1").arg(qRound64(*tss))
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

// The lambdas given to m_catalogue and m_mine reach members that are constructed later, such as
// m_workoutIndex, so they may only be called once construction is over.
TrainingBackend::TrainingBackend(network::VelomiraApiClient& api, ProfileSource profile, QObject* parent)
    : QObject(parent), m_api(api), m_profile(std::move(profile)),
      m_catalogue(api, [this](const QJsonArray& entries) { return indexWorkouts(entries); }),
      m_mine(api, [this](const QJsonArray& entries) { return indexWorkouts(entries); },
             [this](int id) { return m_catalogue.categoryName(id); }),
      m_actions(api)
{
    connect(&m_catalogue, &TrainingCatalogue::loaded, this, &TrainingBackend::onCatalogueLoaded);
    connect(&m_catalogue, &TrainingCatalogue::stateChanged, this, &TrainingBackend::stateChanged);
    connect(&m_catalogue, &TrainingCatalogue::planChanged, this, &TrainingBackend::planChanged);
    connect(&m_mine, &TrainingMyPlan::changed, this, &TrainingBackend::myPlanChanged);
    connect(&m_mine, &TrainingMyPlan::stateChanged, this, &TrainingBackend::stateChanged);
    // While a my-plan request runs, ensureFresh and reloadAfterAction start no second one.
    // Checking again on the answer picks up a plan that was marked stale in the meantime.
    connect(&m_mine, &TrainingMyPlan::answered, this, &TrainingBackend::ensureFresh);
    connect(&m_actions, &TrainingActions::stateChanged, this, &TrainingBackend::stateChanged);
    connect(&m_actions, &TrainingActions::succeeded, this, &TrainingBackend::onActionSucceeded);
    connect(&m_actions, &TrainingActions::outdated, this, &TrainingBackend::reloadAfterAction);
    // A saved activity can change the plan's state. With no training page on screen ensureFresh
    // loads nothing, and the stale mark waits for the next page that is shown.
    connect(&m_api, &network::VelomiraApiClient::activitySaved, this, [this] {
        markStale();
        ensureFresh();
    });
    // Remembers who is signed in already, so that a later login of the same rider does not throw
    // the plan away in onLoginCompleted.
    const config::FullUserProfile& current = m_profile();
    m_riderId = current.isValid() ? current.id() : 0;
    m_shownFtp = ftp();
    connect(&m_rowsWatcher, &QFutureWatcher<QVariantList>::finished, this, &TrainingBackend::onRowsBuilt);
}

TrainingBackend::~TrainingBackend()
{
    // Blocks until a running build has ended, because destroying the watcher does not wait for its
    // future.
    m_rowsWatcher.waitForFinished();
}

// A profile without a positive FTP counts as 200, so 0 gives 200 and 250 stays 250. Rows, graphs
// and the change checks all go through this value and therefore agree.
int TrainingBackend::ftp() const
{
    const int value = m_profile().ftp();
    return value > 0 ? value : 200;
}

void TrainingBackend::setWindows(qint64 myPlanMs, qint64 catalogueMs)
{
    m_mine.setWindow(myPlanMs);
    m_catalogue.setWindow(catalogueMs);
}

bool TrainingBackend::isValidSlug(const QString& slug)
{
    return TrainingCatalogue::isValidSlug(slug);
}

QString TrainingBackend::hoursTextFor(double hours)
{
    return TrainingCatalogue::hoursTextFor(hours);
}

QString TrainingBackend::durationText(int seconds)
{
    return durationTextFor(seconds);
}

// Conversion problems are only logged; the caller has to check isEmpty() on the result. Reached
// from the worker thread through rowFromEntry, so it must stay free of member state.
model::Workout TrainingBackend::serverWorkout(const QJsonObject& entry)
{
    QList<QString> warnings;
    model::Workout workout = util::TrainingWorkoutConverter::workoutFromJson(entry, &warnings);
    if (!warnings.isEmpty())
        qCWarning(lcNet) << "Training: workout" << figureOf(entry.value(QStringLiteral("workoutID"))) << warnings;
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

QString TrainingBackend::refusedFilesMessage() const
{
    if (!m_workoutManager || m_workoutManager->refusedFiles().isEmpty())
        return QString();
    return tr("Could not import:") + QLatin1Char('\n') + m_workoutManager->refusedFiles().join(QLatin1Char('\n'));
}

void TrainingBackend::setWorkoutManager(util::WorkoutManager* manager)
{
    // Cutting the old connections first also keeps a second call with the same manager from
    // doubling every signal.
    if (m_workoutManager)
        disconnect(m_workoutManager, nullptr, this, nullptr);
    m_workoutManager = manager;
    emit refusedFilesMessageChanged();
    if (!manager)
        return;
    connect(manager, &util::WorkoutManager::refusedFilesChanged, this, &TrainingBackend::refusedFilesMessageChanged);
    // Only what changed counts: the folder watcher rescans on any stir of the
    // folder (a listing, an editor's temporary file) and mostly finds nothing new.
    connect(manager, &util::WorkoutManager::workoutAdded, this, &TrainingBackend::markRowsDirty);
    connect(manager, &util::WorkoutManager::workoutRemoved, this, &TrainingBackend::markRowsDirty);
    connect(manager, &util::WorkoutManager::workoutChanged, this, &TrainingBackend::markRowsDirty);
    // Off the Training page the new library is not taken over; ensureFresh later notices the
    // changed load count and applies it. stateChanged goes out after a failure too, because
    // loading() depends on the library request.
    connect(manager, &util::WorkoutManager::trainingLibraryFinished, this, [this](bool ok) {
        if (ok && m_active)
            applyLibrary();
        emit stateChanged();
    });
    markRowsDirty();
    emit stateChanged();
}

// Entries are merged into the index and replace those with the same id. Others stay, since plan
// and catalogue workouts live in the same index.
void TrainingBackend::applyLibrary()
{
    if (!m_workoutManager)
        return;
    // Recording the load count keeps ensureFresh from applying the same load again.
    m_libraryGeneration = m_workoutManager->trainingLibraryLoadCount();
    m_library = m_workoutManager->trainingLibrary();
    for (const QJsonValue& value : std::as_const(m_library)) {
        const QJsonObject entry = value.toObject();
        m_workoutIndex.insert(figureOf(entry.value(QStringLiteral("workoutID"))), serverWorkout(entry));
    }
    markRowsDirty();
    emit stateChanged();
}

void TrainingBackend::markRowsDirty()
{
    m_rowsDirty = true;
    rebuildWorkouts();
}

// Starts a build only when an input changed. m_rowsFtp begins at 0 and ftp() is always positive,
// so the first call always builds.
void TrainingBackend::rebuildWorkouts()
{
    if (ftp() != m_rowsFtp)
        m_rowsDirty = true;
    if (!m_rowsDirty)
        return;
    if (m_rowsWatcher.isRunning()) {
        // Changes during a build collapse into one more: three of them set this flag three times,
        // and onRowsBuilt starts a single rebuild.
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
        // The position after sorting becomes the "mine:" key, so the order must be final before
        // the build starts. Workouts with equal names keep the manager's order.
        std::stable_sort(inputs.local.begin(), inputs.local.end(), [](const model::Workout& a, const model::Workout& b) {
            return QString::localeAwareCompare(a.name(), b.name()) < 0;
        });
    }
    // The local list moves with the build, so "mine:" keys and the list they
    // index change together when the rows are published.
    auto shared = std::make_shared<RowInputs>(std::move(inputs));
    m_pendingLocal = shared;
    // The worker captures the shared inputs and not the back-end, and only reads them. The GUI
    // thread leaves m_pendingLocal alone until the build has finished.
    m_rowsWatcher.setFuture(QtConcurrent::run([shared] { return buildRows(*shared); }));
}

// Library rows come first, then the rider's own. The number in "mine:" counts within the local
// list, not the rows: after 40 library rows the first own workout is row 40 but has the key
// "mine:0".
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

// Rows and local list are swapped before the signal, so a key read by a listener already fits
// m_localWorkouts. The pending pointer is cleared before it as well, or a rebuild started by a
// listener would lose its list.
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
    return TrainingActions::message(statusCode);
}

// The library counts only while the Training page is active; the home page does not wait for it.
bool TrainingBackend::loading() const
{
    return m_mine.requesting() || m_catalogue.requesting()
           || (m_active && m_workoutManager && m_workoutManager->isTrainingLibraryLoading());
}

bool TrainingBackend::signedIn() const
{
    return m_profile().isValid();
}

// The flag is set first because ensureFresh reads it. The check also runs on leaving, as the home
// page may still be active. The rebuild catches an FTP that changed without a signal.
void TrainingBackend::setActive(bool active)
{
    m_active = active;
    if (active)
        noticeFtpChange();
    ensureFresh();
    if (active)
        rebuildWorkouts();
}

void TrainingBackend::setHomeActive(bool active)
{
    m_homeActive = active;
    if (active)
        noticeFtpChange();
    ensureFresh();
}

// Only announces the new value to the pages; the rows compare against their own m_rowsFtp in
// rebuildWorkouts.
void TrainingBackend::noticeFtpChange()
{
    const int now = ftp();
    if (now == m_shownFtp)
        return;
    m_shownFtp = now;
    emit stateChanged();
}

// Off the Training page the forced library reload stays pending, since ensureFresh clears the flag
// only when it starts that reload.
void TrainingBackend::refresh()
{
    markStale();
    m_catalogue.invalidate();
    m_libraryRefreshForced = true;
    ensureFresh();
}

void TrainingBackend::markStale()
{
    m_mine.markStale();
}

// Another rider's plan is forgotten before anything is announced or loaded, so listeners do not
// see it under the new login. The same rider signing in again keeps the plan.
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
    m_mine.forget();
}

// Safe to call at any time: it needs a visible page and a valid profile, and skips whatever is
// already being requested. The home page gets only the rider's plan; catalogue and library also
// need the Training page.
void TrainingBackend::ensureFresh()
{
    if ((!m_active && !m_homeActive) || !m_profile().isValid())
        return;
    if (!m_mine.requesting() && m_mine.due())
        m_mine.load();
    if (!m_active)
        return;
    if (!m_catalogue.requesting() && m_catalogue.due())
        m_catalogue.load();
    if (!m_workoutManager || m_workoutManager->isTrainingLibraryLoading())
        return;
    // A library that failed at start, or one grown old, is asked for again.
    const qint64 age = m_workoutManager->trainingLibraryAgeMs();
    // The window is 1800000 ms, or 30 minutes: an age of 1799999 is still fresh, 1800000 is not.
    // The return leaves the result to the trainingLibraryFinished handler.
    if (m_libraryRefreshForced || age < 0 || age >= kLibraryWindowMs) {
        m_libraryRefreshForced = false;
        m_workoutManager->refreshTrainingLibrary();
        emit stateChanged();
        return;
    }
    // Catches a load that finished while the Training page was not active.
    if (m_workoutManager->trainingLibraryLoadCount() != m_libraryGeneration)
        applyLibrary();
}

QHash<int, QVariantMap> TrainingBackend::indexWorkouts(const QJsonArray& entries)
{
    QHash<int, QVariantMap> rows;
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const int id = figureOf(entry.value(QStringLiteral("workoutID")));
        // Must come before workoutRow, which looks the id up in the index and would otherwise draw
        // an older workout. When an id occurs twice, the last entry wins in both maps.
        m_workoutIndex.insert(id, serverWorkout(entry));
        rows.insert(id, workoutRow(entry));
    }
    return rows;
}

void TrainingBackend::onCatalogueLoaded()
{
    // The catalogue names the category of the rider's plan.
    const QVariantMap mine = m_mine.plan();
    QString name;
    // A category the catalogue cannot name leaves the plan's present name alone.
    if (!mine.isEmpty() && m_catalogue.namedCategory(mine.value(QStringLiteral("category")).toInt(), &name))
        m_mine.setCategoryName(name);
    emit catalogueChanged();
    emit stateChanged();
}

void TrainingBackend::openPlan(const QString& slug)
{
    if (!m_catalogue.openPlan(slug))
        return;
    // A message from an earlier action does not belong to the newly opened plan. dropError is
    // silent, so the signal below reports it.
    m_actions.dropError();
    emit stateChanged();
}

void TrainingBackend::closePlan()
{
    m_catalogue.closePlan();
}

void TrainingBackend::onActionSucceeded(const QString& name)
{
    if (name == QLatin1String("start")) {
        closePlan();
        emit planStarted();
    }
    reloadAfterAction();
}

// Unlike ensureFresh, this loads whether or not a page is visible. An answer already on its way
// may predate the action, so the plan is only marked stale then and the answered signal leads to
// the next check.
void TrainingBackend::reloadAfterAction()
{
    m_mine.markStale();
    if (!m_mine.requesting())
        m_mine.load();
    emit stateChanged();
}

// Starts the plan open in the plan view, whereas saveSettings works on the plan the rider follows.
void TrainingBackend::startPlan(const QString& startDate, const QVariantList& days, const QString& policy)
{
    m_actions.start(m_catalogue.plan(), startDate, days, policy);
}

void TrainingBackend::saveSettings(const QString& policy, const QVariantList& days)
{
    m_actions.saveSettings(m_mine.plan(), policy, days);
}

void TrainingBackend::skipSession(int userSessionId)
{
    m_actions.skip(userSessionId);
}

void TrainingBackend::unskipSession(int userSessionId)
{
    m_actions.unskip(userSessionId);
}

void TrainingBackend::stopPlan()
{
    m_actions.stop();
}

void TrainingBackend::completeOutdoors(int userSessionId, const QString& workoutName)
{
    m_actions.completeOutdoors(userSessionId, workoutName);
}

void TrainingBackend::clearActionError()
{
    m_actions.clearError();
}

// There is one slot, so a new choice replaces a waiting one. Everything is stored before the
// signals, because a listener may call takePendingRide at once. Session id 0 means a ride outside
// the plan.
void TrainingBackend::setPending(const model::Workout& workout, int userSessionId)
{
    m_pendingWorkout = workout;
    m_pendingSessionId = userSessionId;
    m_pendingTitle = workout.name();
    emit pendingChanged();
    emit rideWorkoutRequested();
}

// Returns false, with the waiting ride untouched, when the session is unknown, its status is not
// "planned", or its workout is not in the index or is empty.
bool TrainingBackend::rideSession(int userSessionId)
{
    for (const QJsonValue& value : m_mine.sessions()) {
        const QJsonObject session = value.toObject();
        if (figureOf(session.value(QStringLiteral("userSessionID"))) != userSessionId)
            continue;
        if (session.value(QStringLiteral("status")).toString() != QLatin1String("planned"))
            return false;
        const auto found = m_workoutIndex.constFind(figureOf(session.value(QStringLiteral("workoutID"))));
        if (found == m_workoutIndex.cend() || found->isEmpty())
            return false;
        qCInfo(lcGui).noquote() << "Training: Ride it -- session" << userSessionId << found->name();
        setPending(*found, userSessionId);
        return true;
    }
    return false;
}

// "w:123" looks up service workout 123, and "mine:2" takes the third entry of the local list that
// was published with the current rows.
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
        // A malformed number converts to 0, so without the ok check "mine:x" would pick the first
        // local workout.
        if (ok && n < m_localWorkouts.size())
            workout = &m_localWorkouts[n];
    }
    if (!workout || workout->isEmpty())
        return false;
    qCInfo(lcGui).noquote() << "Training: Ride it -- workout" << key << workout->name();
    setPending(*workout, 0);
    return true;
}

// Hands the workout over once: the values are copied out before the slot is cleared, and a second
// call returns false. Either pointer may be null when the caller does not need that value.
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
    // Checks both, since a workout without a name waits with an empty title. With nothing waiting,
    // no signal is sent.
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

// A link that isSiteLink rejects is ignored without any message.
void TrainingBackend::openUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (isSiteLink(parsed))
        QDesktopServices::openUrl(parsed);
}

// Qt numbers days from 1 for Monday to 7 for Sunday, so index 0 is Monday even where the locale's
// week starts on another day.
QStringList TrainingBackend::dayNames() const
{
    QStringList names;
    const QLocale locale;
    for (int day = 1; day <= 7; ++day)
        names.append(locale.dayName(day, QLocale::ShortFormat));
    return names;
}

// Offsets 0 and 1 get a word; any other, including a negative one such as -1, gets the short
// weekday name.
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

// The machine-readable partner of dateLabel: the same offset gives the same day, as yyyy-MM-dd in
// every locale.
QString TrainingBackend::isoDate(int offsetDays) const
{
    return QDate::currentDate().addDays(offsetDays).toString(Qt::ISODate);
}

} // namespace velomira::ridudegui
