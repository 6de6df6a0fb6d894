#pragma once

#include "model/activityfile.h"
#include "model/activitymetadata.h"
#include "model/activitysummary.h"
#include "model/course.h"
#include "model/quantities.h"
#include "model/reallifevideo.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>

#include <initializer_list>
#include <optional>

#include <vector>

class QSqlError;
class QSqlQuery;

namespace velomira::util {
class DatabaseManager;
}

namespace velomira::ride {

class RideFileWriter;

// Stores recorded activities in the SQLite database and reads them back as
// summaries: one save writes rider, ride, activity, metrics, metadata and a
// QUEUED upload row per target in one transaction. Also keeps the upload state per activity and target. Used
// on the GUI thread only; with the connection closed every operation logs
// "<operation> DB not open!" and answers an empty result.
class ActivityDatabase : public QObject
{
    Q_OBJECT

public:
    // QUEUED: the ride is stored and its upload to the target has not begun;
    // the save writes it with the ride, so no stored ride is left without
    // the rows that get it uploaded. NOT_SENT: the target does not take this
    // ride (the own service, a ride with no riding of the course), so it was
    // never sent and is not tried again.
    enum UploadStatus { INITIAL = 0, PREPARED = 1, OK = 2, FAIL = 3, MERGED = 4, QUEUED = 5, NOT_SENT = 6 };
    Q_ENUM(UploadStatus)

    struct UnfinishedUpload
    {
        int activityId = -1;
        bool velomiraSettled = true;
        bool stravaSettled = true;
        bool trainingPeaksSettled = true;
        bool intervalsIcuSettled = true;
    };

    ActivityDatabase(velomira::util::DatabaseManager& manager, QObject* parent = nullptr);
    // Imports the legacy "activitydb.json" of legacyFolder while the activity table is empty.
    ActivityDatabase(velomira::util::DatabaseManager& manager, const QString& legacyFolder, QObject* parent = nullptr);
    // Upload state still held off is tried once more, waiting as long as the connection waits.
    ~ActivityDatabase() override;

    velomira::model::ActivitySummary summaryForRide(const velomira::model::RealLifeVideo& rlv, const velomira::model::Course& course,
                                   const velomira::model::ActivityFile& activityFile, const QString& workoutName,
                                   const QString& riderName, double userWeight) const;
    velomira::model::ActivitySummary summaryForRide(const QString& rideFilePath, const velomira::model::RealLifeVideo& rlv,
                                   const velomira::model::Course& course, const velomira::model::ActivityFile& activityFile,
                                   const QString& workoutName, const QString& riderName, double userWeight) const;
    static velomira::model::ActivitySummary copySummaryForOnlyRidePart(const velomira::model::ActivitySummary& summary, const velomira::model::ActivityFile& activityFile);

    std::vector<velomira::model::ActivitySummary> findActivitySummariesForRideAndCourse(const velomira::model::RealLifeVideo& rlv,
                                                                       const velomira::model::Course& course) const;
    velomira::model::ActivitySummary findById(int activityId);
    bool isRideFileAlreadyInDatabase(const velomira::model::RealLifeVideo& rlv, const velomira::model::Course& course,
                                     const velomira::model::ActivityFile& activityFile) const;
    velomira::model::ActivityMetaData fetchMetaDataForActivity(int activityId);

    // The save of a ride that never waits for a lock another connection of
    // the file holds (a backup, a second program): nothing when such a lock
    // held it off, so that it is tried again later; else what saveActivity()
    // answers.
    std::optional<velomira::model::ActivitySummary>
    trySaveActivity(const velomira::model::RealLifeVideo& rlv, const velomira::model::Course& course,
                    const velomira::model::ActivityFile& activityFile, const QString& workoutName,
                    const velomira::model::ActivityMetaData& activityMetaData, int riderId, const QString& riderName,
                    double userWeight);

    // Upload state. The writes never wait for a lock another connection
    // holds: one held off is kept in order and tried again until the
    // database answers, and the reads answer as if it were written. No row
    // is written for an activity that is not stored (an id below 1).
    bool saveActivityVelomiraId(int activityId, int vmraId);
    bool saveActivityUploadStatus(int activityId, velomira::model::UploadTarget target, UploadStatus status);
    int incrementUploadAttempts(int activityId, velomira::model::UploadTarget target);
    bool updateActivityUploadStatusIfExists(int activityId, velomira::model::UploadTarget target, UploadStatus status);
    UploadStatus activityUploadStatusForTarget(int activityId, velomira::model::UploadTarget target);
    std::vector<UnfinishedUpload> findUnfinishedUploads(int riderVmraId) const;
    // A service that asked at now to wait (Retry-After): the time is kept
    // with the target's pending upload rows, so that it holds after a
    // restart too, and so is the wait it was from now.
    bool holdPendingUploads(velomira::model::UploadTarget target, const QDateTime& notBefore, const QDateTime& now);
    // The latest time a service asked to be left alone until, on the clock
    // that reads now; invalid when none. A time held further ahead than its
    // wait (the clock was set back since) is cut to the wait from now, and
    // kept so.
    QDateTime uploadsHeldUntil(velomira::model::UploadTarget target, const QDateTime& now);

    // Why the last store of a ride (a save, or a ride file loaded as a
    // competitor) failed, in the database's own words ("database or disk is
    // full", say); empty after a store that succeeded.
    QString lastStoreError() const { return m_lastStoreError; }
    // Whether the last store failed for a reason that trying again does not
    // mend: the database refused the ride itself (a constraint, say), not
    // for want of room, a lock or a schema not up to date yet.
    bool lastStoreRefusedForGood() const;
    // Whether the last store failed for want of room: the database found the disk full.
    bool lastStoreWantedRoom() const { return m_lastStoreCode == 13; }
    // The database file.
    QString databasePath() const;

    static QString uploadStatusText(UploadStatus status);
    // Upload state that waits for the database to answer.
    bool uploadWritesWaiting() const { return !m_deferred.empty(); }
    // How often the held-off writes are tried again; tests shorten it.
    void setRetryInterval(int milliseconds);

    // The id of a stored activity of the ride named that started between
    // from and to (both included), or 0: how a ride's auto-save copy finds
    // the activity its save stored.
    int storedActivityStartedBetween(const QString& rideName, const QDateTime& from, const QDateTime& to) const;

    // Row steps of a save; each answers the row id, or 0 on failure.
    int saveRiderToDatabase(int riderVmraId, const QString& name);
    int saveRideToDatatabse(const velomira::model::RealLifeVideo& rlv);
    int saveRideToDatatabse(const QString& name, int rideVmraId, bool webRide);
    int saveActivityToDatabase(int riderRowId, int rideRowId, const velomira::model::ActivitySummary& summary,
                               const velomira::model::Course& course);
    int saveActivityMetricsToDatabase(int activityRowId, const velomira::model::ActivitySummary::Metrics& metrics);
    int saveActivityMetaData(int activityRowId, const velomira::model::ActivityMetaData& activityMetaData);

    static velomira::model::ActivitySummary summaryFromJson(const QJsonObject& json);

public slots:
    velomira::model::ActivitySummary saveActivity(velomira::model::RealLifeVideo rlv, velomira::model::Course course, velomira::model::ActivityFile activityFile,
                                 QString workoutName, velomira::model::ActivityMetaData activityMetaData, int riderId,
                                 QString riderName, double userWeight);
    velomira::model::ActivitySummary saveRideSummary(velomira::model::RealLifeVideo rlv, velomira::model::Course course, velomira::model::ActivityFile rideFile,
                                    QString riderName, double userWeight, QString tcxPath);

private:
    std::vector<velomira::model::ActivitySummary> findActivitySummariesForRide(const velomira::model::RealLifeVideo& rlv) const;
    velomira::model::ActivitySummary mapActivity(const QSqlQuery& query) const;
    velomira::model::ActivitySummary::Metrics mapMetrics(const QSqlQuery& query) const;
    QString dbDir() const;
    bool needToMigrateActivitiesToDb();
    std::vector<velomira::model::ActivitySummary> readRideSummaries() const;
    void migrateActivitiesToDb(const std::vector<velomira::model::ActivitySummary>& summaries);
    // A name no other rider row holds: the name itself, else "name (2)", "name (3)", ...
    QString freeRiderName(const QString& name, int ownRowId) const;
    bool isOpen() const;
    // A QUEUED row per upload target, inside the save's transaction.
    bool queueUploads(int activityId);

    // An upload write that another connection's lock held off.
    struct DeferredWrite
    {
        enum Kind { Status, StatusIfExists, VelomiraId };
        Kind kind;
        int activityId;
        velomira::model::UploadTarget target;
        UploadStatus status;
        int vmraId;
    };
    velomira::model::ActivitySummary
    storeActivity(const velomira::model::RealLifeVideo& rlv, const velomira::model::Course& course,
                  const velomira::model::ActivityFile& activityFile, const QString& workoutName,
                  const velomira::model::ActivityMetaData& activityMetaData, int riderId, const QString& riderName,
                  double userWeight, bool* heldOff);
    // Whether the write found its row; nothing when it could not be made.
    std::optional<bool> write(const DeferredWrite& change);
    // Writes now, or keeps the write for later when another connection holds the file.
    bool writeOrDefer(const DeferredWrite& change);
    void retryDeferredWrites();
    // Keeps the first refusal of a save's statements.
    void noteStoreError(const QSqlError& error);
    // Whether another connection holds a lock that keeps this one from writing.
    bool heldByAnother() const;
    // The latest held-off write of that kind for the activity and target, if any.
    const DeferredWrite* deferredFor(int activityId, velomira::model::UploadTarget target,
                                     std::initializer_list<DeferredWrite::Kind> kinds) const;

    velomira::util::DatabaseManager& m_manager;
    QString m_legacyFolder;
    RideFileWriter* m_writer;
    std::vector<DeferredWrite> m_deferred;
    QTimer* m_retryTimer = nullptr;
    QString m_lastStoreError;
    // SQLite's primary result code of the last store's refusal; 0 when none is known.
    int m_lastStoreCode = 0;
    // The upload state this run last read or wrote, per activity and
    // target, and the holds last read per target: the answers while another
    // program's lock keeps the file from being read.
    QHash<QPair<int, int>, UploadStatus> m_knownStatus;
    QHash<int, QDateTime> m_knownHolds;
};

} // namespace velomira::ride

Q_DECLARE_METATYPE(velomira::ride::ActivityDatabase::UnfinishedUpload)
