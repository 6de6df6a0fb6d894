/*
 * Gathers workouts from the service's training library, from a legacy list used as its fallback,
 * and from files in the local Workouts folder into one map keyed by id. Each source ends in
 * insertWorkout, which announces only new or changed workouts, and the item models handed out
 * follow those signals. Service answers add or replace entries; only a folder scan removes any,
 * and only local ones. Files are read and parsed on the global pool, while the map is changed in
 * this object's own thread.
 */
#include "importer/workoutmanager.h"

#include "importer/ergfileparser.h"
#include "importer/trainingworkoutconverter.h"
#include "importer/zwofileparser.h"
#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cmath>

namespace velomira::util {

namespace {

// Returns the absolute path without a trailing slash, or an empty string on failure. The watcher
// set-up and the folder scan both take an empty path as no folder and skip it.
QString createdFolder(const QString& path)
{
    const QDir dir(path);
    if (dir.exists(QStringLiteral(".")) || dir.mkpath(QStringLiteral(".")))
        return dir.absolutePath();
    qCWarning(lcUtil) << "Unable to create Velomira Workouts directory";
    return QString();
}

// A steady clock keeps the library's age right when the system time is changed. Its origin is
// arbitrary, so only differences between two readings mean anything.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

WorkoutManager::WorkoutManager(const QFileInfo& dataFolder, const QString& cacheLocation,
                               std::unique_ptr<WorkoutRequests> api, QObject* parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_workoutsPath(createdFolder(dataFolder.absoluteFilePath() + QStringLiteral("/Workouts/")))
    , m_workoutCachePath(createdFolder(cacheLocation + QStringLiteral("/Workouts/")))
    , m_clock(steadyMs)
{
    // The folders were created in the initialiser list, which matters here because a path that
    // does not exist cannot be watched.
    setUpFileSystemWatcher();
}

WorkoutManager::~WorkoutManager() = default;

// The two loads run independently, and either may deliver first.
void WorkoutManager::fetchWorkouts()
{
    loadTrainingLibrary(true);
    importLocalWorkouts();
}

// With the fallback off, a failed refresh leaves the workouts as they are.
void WorkoutManager::refreshTrainingLibrary()
{
    loadTrainingLibrary(false);
}

std::vector<model::Workout> WorkoutManager::workouts() const
{
    // The order is that of the id strings, so "training:10" comes before "training:9".
    return {m_workouts.cbegin(), m_workouts.cend()};
}

std::set<QString> WorkoutManager::workoutTags() const
{
    std::set<QString> tags;
    for (const auto& workout : m_workouts) {
        // Lower-casing merges spellings, so "Tempo" and "tempo" give one tag.
        for (const QString& tag : workout.tags())
            tags.insert(tag.toLower());
    }
    return tags;
}

qint64 WorkoutManager::trainingLibraryAgeMs() const
{
    // A negative load time stands for no load yet and is reported as -1.
    return m_trainingLibraryLoadedAt < 0 ? -1 : m_clock() - m_trainingLibraryLoadedAt;
}

void WorkoutManager::setClock(std::function<qint64()> monotonicMs)
{
    // An empty function restores the steady clock. A load time already taken is not converted, so
    // a clock set after a load would give an age measured between two origins.
    m_clock = monotonicMs ? std::move(monotonicMs) : steadyMs;
}

QJsonObject WorkoutManager::trainingLibraryEntryFor(const model::Workout& workout) const
{
    if (workout.isEmpty() || workout.name().isEmpty())
        return {};
    for (const QJsonValue& value : m_trainingLibrary) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QLatin1String("name")).toString() != workout.name())
            continue;
        // Names must match exactly and lengths to within 60 seconds. For a workout of 3600
        // seconds, an entry of 3660.9 is cut to 3660 and matches, while 3661 does not. An entry
        // without a numeric length matches by name alone. The first match wins.
        const QJsonValue duration = entry.value(QLatin1String("durationSec"));
        // Compared as doubles: a duration past 64 bits has no integer to compare.
        if (!duration.isDouble()
            || std::abs(std::trunc(duration.toDouble()) - double(workout.duration().count())) <= 60)
            return entry;
    }
    return {};
}

std::unique_ptr<WorkoutItemModel> WorkoutManager::workoutItemModel() const
{
    // The model copies the current workouts before it is connected and then follows the signals.
    // The caller owns it, and destroying it ends the connections.
    auto model = std::make_unique<WorkoutItemModel>(m_workouts);
    connect(this, &WorkoutManager::workoutAdded, model.get(), &WorkoutItemModel::onWorkoutAdded);
    connect(this, &WorkoutManager::workoutRemoved, model.get(), &WorkoutItemModel::onWorkoutRemoved);
    connect(this, &WorkoutManager::workoutChanged, model.get(), &WorkoutItemModel::onWorkoutChanged);
    return model;
}

void WorkoutManager::setUpFileSystemWatcher()
{
    m_watcher = new QFileSystemWatcher(this);
    if (!m_workoutsPath.isEmpty())
        m_watcher->addPath(m_workoutsPath);
    // Both signals lead to a full rescan. The folder signal covers files added, removed or
    // renamed; edits within a file are reported only by the watch on that file.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &WorkoutManager::importLocalWorkouts);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &WorkoutManager::importLocalWorkouts);
}

void WorkoutManager::loadTrainingLibrary(bool allowLegacyFallback)
{
    // A call made while a request is out is dropped together with its fallback choice; the running
    // request's choice counts.
    if (m_trainingLibraryLoading)
        return;
    // Set before the request goes out, so that an answer delivered during the call can still clear
    // it.
    m_trainingLibraryLoading = true;
    m_api->requestTrainingLibrary(this, [this, allowLegacyFallback](const TrainingLibraryAnswer& answer) {
        onTrainingLibraryAnswer(answer, allowLegacyFallback);
    });
}

void WorkoutManager::onTrainingLibraryAnswer(const TrainingLibraryAnswer& answer, bool allowLegacyFallback)
{
    // Cleared first, so that a slot reacting to the signals below can start another load.
    m_trainingLibraryLoading = false;
    if (answer.abandoned) {
        trainingLibraryFailed(0, allowLegacyFallback);
        return;
    }
    const QJsonArray library = answer.ok ? answer.object.value(QLatin1String("workouts")).toArray() : QJsonArray();
    // A successful answer without workouts counts as a failure too, so it cannot replace the last
    // good copy with nothing.
    if (library.isEmpty()) {
        trainingLibraryFailed(answer.statusCode, allowLegacyFallback);
        return;
    }
    // The raw entries are kept for trainingLibraryEntryFor, and stored before the loop so that
    // slots of the signals sent there can already look them up.
    m_trainingLibrary = library;
    m_trainingLibraryLoadedAt = m_clock();
    ++m_trainingLibraryLoadCount;
    int count = 0;
    for (const QJsonValue& value : library) {
        const QJsonObject entry = value.toObject();
        const model::Workout workout = TrainingWorkoutConverter::workoutFromJson(entry, nullptr);
        if (workout.isEmpty())
            continue;
        const int id = util::json::wholeInt(entry.value(QLatin1String("workoutID")), 0, lcImport, "workout id");
        // The prefix keeps library ids apart from legacy ones: workout 12 is "training:12" here
        // and "12" in the legacy list.
        insertWorkout(QStringLiteral("training:%1").arg(id), workout);
        ++count;
    }
    qCInfo(lcUtil) << "Training library: loaded" << count << "workouts (shared: chooser, Training, ride setup)";
    emit trainingLibraryFinished(true);
}

void WorkoutManager::trainingLibraryFailed(int statusCode, bool allowLegacyFallback)
{
    // The stored library is only ever replaced by a non-empty one, so an empty one means that no
    // load has succeeded yet.
    const bool fallBack = allowLegacyFallback && m_trainingLibrary.isEmpty();
    qCWarning(lcUtil).noquote() << "Training library unavailable (" << statusCode << ")"
                                << (fallBack ? "-- falling back to the legacy workout list"
                                             : "-- keeping the last copy");
    if (fallBack) {
        m_api->requestWorkoutsForUser(this, [this](const std::vector<WorkoutListEntry>& entries) {
            m_detailsQueue.assign(entries.begin(), entries.end());
            fetchNextWorkoutDetails();
        });
    }
    // Sent without waiting for the legacy list, whose workouts are announced one by one as their
    // details arrive.
    emit trainingLibraryFinished(false);
}

// Details are fetched one at a time: each answer starts the next request until the queue is empty.
// An entry leaves the queue before its request, so a failed one is not tried again.
void WorkoutManager::fetchNextWorkoutDetails()
{
    if (m_detailsQueue.empty())
        return;
    const WorkoutListEntry entry = m_detailsQueue.front();
    m_detailsQueue.pop_front();
    fetchWorkoutDetails(entry);
}

void WorkoutManager::fetchWorkoutDetails(const WorkoutListEntry& entry)
{
    // An empty workout is not stored, but the next fetch starts all the same, so one failure does
    // not stop the chain. The id is copied because the entry may be gone when the answer comes.
    auto done = [this, id = entry.workoutId](const model::Workout& workout) {
        if (!workout.isEmpty())
            insertWorkout(QString::number(id), workout);
        fetchNextWorkoutDetails();
    };
    if (entry.workoutFile.isValid())
        m_api->requestWorkout(entry.workoutFile, m_workoutCachePath, this, std::move(done));
    else
        m_api->requestWorkout(entry.workoutId, this, std::move(done));
}

void WorkoutManager::importLocalWorkouts()
{
    // Only the newest scan is applied. If scan 5 starts while 4 is running, 4 finds the counter at
    // 5 and is dropped, so an older view of the folder cannot overwrite a newer one.
    const quint64 scan = ++m_scansStarted;
    auto* watcher = new QFutureWatcher<FolderScan>(this);
    connect(watcher, &QFutureWatcher<FolderScan>::finished, this, [this, watcher, scan] {
        // Placed before the check so that the watcher of a dropped scan is freed as well.
        watcher->deleteLater();
        if (scan != m_scansStarted)
            return;
        const FolderScan result = watcher->result();
        insertLocalWorkouts(result.workouts);
        // Each scan sorts its refusals, so the lists differ only when a file or a reason does.
        if (result.refused != m_refusedFiles) {
            m_refusedFiles = result.refused;
            emit refusedFilesChanged();
        }
        emit localWorkoutsImported();
    });
    // The future is set after the connection so that a quick scan's finish is not missed. The scan
    // gets a copy of the path and touches no member from the pool.
    watcher->setFuture(QtConcurrent::run(&WorkoutManager::scanFolder, m_workoutsPath));
}

WorkoutManager::FolderScan WorkoutManager::scanFolder(const QString& workoutsPath)
{
    FolderScan scan;
    if (workoutsPath.isEmpty())
        return scan;
    const QDir folder(workoutsPath);
    const QStringList patterns{QStringLiteral("*.zwo"), QStringLiteral("*.erg"), QStringLiteral("*.mrc")};
    const QStringList names = folder.entryList(patterns, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = workoutsPath + QLatin1Char('/') + name;
        // The rider finds a refused file missing from the workouts; the reason goes with the scan.
        const auto refuse = [&](const QString& reason) {
            qCWarning(lcUtil, "Unable to import workout from file [%s]: %s", qPrintable(path), qPrintable(reason));
            scan.refused.append(name + QStringLiteral(": ") + reason);
        };
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            refuse(QStringLiteral("it cannot be opened (%1)").arg(file.errorString()));
            continue;
        }
        // QDir matches the patterns without regard to case, so "HILL.ZWO" is listed too and needs
        // lower-casing to reach the right parser.
        const QString lowerName = name.toLower();
        QString refusal;
        model::Workout workout;
        if (lowerName.endsWith(QLatin1String(".zwo")))
            workout = ZwoFileParser().parseZwo(&file, &refusal);
        else
            workout = ErgFileParser().parse(&file, &refusal);
        if (workout.isEmpty()) {
            refuse(refusal.isEmpty() ? QStringLiteral("it holds no interval of a second or more") : refusal);
            continue;
        }
        // A workout without a name takes that of its file: "Hill.v2.erg" gives "Hill.v2".
        if (workout.name().trimmed().isEmpty())
            workout = workout.withName(QFileInfo(name).completeBaseName());
        // The full path becomes the workout's id, which the file watches rely on.
        scan.workouts.insert(path, workout);
    }
    scan.refused.sort(Qt::CaseInsensitive);
    return scan;
}

void WorkoutManager::insertLocalWorkouts(const WorkoutMap& workouts)
{
    // The ids are collected first because the map must not be changed while it is being iterated.
    // Workouts from the service are left out and so survive every scan.
    QStringList previousLocal;
    for (auto it = m_workouts.cbegin(); it != m_workouts.cend(); ++it) {
        if (!it.value().webWorkout())
            previousLocal.append(it.key());
    }
    const QStringList watchedFiles = m_watcher->files();
    for (auto it = workouts.cbegin(); it != workouts.cend(); ++it) {
        insertWorkout(it.key(), it.value());
        // Editors that save by replacing the file end the watch on it.
        if (!watchedFiles.contains(it.key()) && QFileInfo(it.key()).isFile())
            m_watcher->addPath(it.key());
    }
    for (const QString& id : previousLocal) {
        // A file that was deleted or is now refused is missing from the scan, and its earlier
        // workout goes.
        if (!workouts.contains(id)) {
            m_workouts.remove(id);
            emit workoutRemoved(id);
        }
    }
}

void WorkoutManager::insertWorkout(const QString& id, const model::Workout& workout)
{
    const auto existing = m_workouts.constFind(id);
    const bool isNew = existing == m_workouts.cend();
    // Compared before the insert, which overwrites the old value.
    const bool changed = !isNew && existing.value() != workout;
    // Stored before the signals, so that slots asking for the workouts see the new state. An
    // unchanged workout is announced to nobody, which keeps repeated scans quiet.
    m_workouts.insert(id, workout);
    if (isNew) {
        // Only ids that name an existing file get a watch.
        if (QFileInfo(id).isFile() && !m_watcher->files().contains(id))
            m_watcher->addPath(id);
        emit workoutAdded(id, workout);
    } else if (changed) {
        emit workoutChanged(id, workout);
    }
}

} // namespace velomira::util
