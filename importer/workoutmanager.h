#pragma once

#include "importer/workoutitemmodel.h"
#include "importer/workoutrequests.h"
#include "model/workout.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class QFileSystemWatcher;

namespace velomira::util {

// Every workout the rider can choose: the ".zwo", ".erg" and ".mrc" files of
// the local Workouts folder (watched, so additions, edits and removals
// follow) and the service's training library, with the older per-user list
// as a fall-back. Lives on the GUI thread; only the folder scans run on the
// global thread pool, on copies.
class WorkoutManager : public QObject
{
    Q_OBJECT

public:
    WorkoutManager(const QFileInfo& dataFolder, const QString& cacheLocation, std::unique_ptr<WorkoutRequests> api,
                   QObject* parent = nullptr);
    ~WorkoutManager() override;

    void refreshTrainingLibrary();

    std::vector<model::Workout> workouts() const;
    std::set<QString> workoutTags() const;
    const QString& workoutsPath() const { return m_workoutsPath; }
    qint64 trainingLibraryAgeMs() const;
    QJsonObject trainingLibraryEntryFor(const model::Workout& workout) const;
    // A new model following the collection; the caller owns it.
    std::unique_ptr<WorkoutItemModel> workoutItemModel() const;
    const QJsonArray& trainingLibrary() const { return m_trainingLibrary; }
    // The files of the Workouts folder that the last scan could not read as workouts, each as its
    // name, ": " and the reason the log gives, in the order of the names (of any case); empty when
    // it refused none.
    const QStringList& refusedFiles() const { return m_refusedFiles; }
    int trainingLibraryLoadCount() const { return m_trainingLibraryLoadCount; }
    bool isTrainingLibraryLoading() const { return m_trainingLibraryLoading; }
    // The monotonic clock, in ms, that the library's age is read on; tests
    // replace it to age the library without waiting.
    void setClock(std::function<qint64()> monotonicMs);

public slots:
    void fetchWorkouts();

signals:
    void trainingLibraryFinished(bool ok);
    void localWorkoutsImported();
    void workoutAdded(const QString& id, const velomira::model::Workout& workout);
    void workoutRemoved(const QString& id);
    void workoutChanged(const QString& id, const velomira::model::Workout& workout);
    void refusedFilesChanged();

private:
    using WorkoutMap = QMap<QString, model::Workout>;
    // One scan of the folder: the workouts by path and the files refused.
    struct FolderScan
    {
        WorkoutMap workouts;
        QStringList refused;
    };

    static FolderScan scanFolder(const QString& workoutsPath);

    void setUpFileSystemWatcher();
    void loadTrainingLibrary(bool allowLegacyFallback);
    void onTrainingLibraryAnswer(const TrainingLibraryAnswer& answer, bool allowLegacyFallback);
    void trainingLibraryFailed(int statusCode, bool allowLegacyFallback);
    void importLocalWorkouts();
    void insertLocalWorkouts(const WorkoutMap& workouts);
    void insertWorkout(const QString& id, const model::Workout& workout);
    void fetchNextWorkoutDetails();
    void fetchWorkoutDetails(const WorkoutListEntry& entry);

    std::unique_ptr<WorkoutRequests> m_api;
    QString m_workoutsPath;
    QString m_workoutCachePath;
    QFileSystemWatcher* m_watcher = nullptr;
    std::deque<WorkoutListEntry> m_detailsQueue;
    WorkoutMap m_workouts;
    QJsonArray m_trainingLibrary;
    QStringList m_refusedFiles;
    std::function<qint64()> m_clock;
    // On m_clock; -1 until a library has been loaded.
    qint64 m_trainingLibraryLoadedAt = -1;
    int m_trainingLibraryLoadCount = 0;
    bool m_trainingLibraryLoading = false;
    // Scans are numbered; only the newest one's result is merged, so a slow
    // older scan cannot bring back a file deleted since.
    quint64 m_scansStarted = 0;
};

} // namespace velomira::util
