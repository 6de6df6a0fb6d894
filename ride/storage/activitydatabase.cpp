/*
 * Stores ridden rides in a SQLite database and reads them back as summaries. A store works down a
 * chain inside one transaction: rider row, ride row, then activity row with its metrics, and for a
 * ride just ridden also its meta data and upload rows. Each step returns a row id that the next
 * one needs; 0 means it failed, and the store is rolled back. The first error noted during a store
 * stays in m_lastStoreError and m_lastStoreCode until the next store begins. Upload state changes
 * not written yet wait in m_deferred, with a last attempt at destruction. An empty activity table
 * is filled from the older JSON store at construction.
 */
#include "ride/storage/activitydatabase.h"

#include "ride/storage/databasemanager.h"
#include "ride/storage/lockwait.h"
#include "ride/storage/ridefilewriter.h"
#include "util/errorreport.h"
#include "util/logging.h"
#include "util/texthelpers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <cmath>

using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoFileType;

using velomira::model::ActivityMetaData;
using velomira::model::ActivityMetaDataBuilder;
using velomira::model::Course;

namespace velomira::ride {

namespace {

// A variant that has a type but no value is bound as SQL NULL. SQLite counts NULLs as distinct
// from one another, so many rows may lack an id even in a unique column.
QVariant nullInt()
{
    return QVariant(QMetaType::fromType<int>());
}

// Ids of 0 and -1 both stand for none: 7 is stored as 7, -1 as NULL. The lookups depend on this,
// since they recognise a row without an id by "vmra_id IS NULL".
QVariant positiveOrNull(int value)
{
    return value > 0 ? QVariant(value) : nullInt();
}

// Columns declared NOT NULL take empty text where a name is missing.
QString nonNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// A key that is missing or holds something other than text gives a null string, which nonNull()
// then makes fit for a NOT NULL column.
QString jsonText(const QJsonObject& json, const QString& key)
{
    return nonNull(json.value(key).toString());
}

QString productDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velomira/");
}

// Equal to about twelve digits, measured against the smaller value: around 40000 a difference of
// up to 0.00000004 passes. Distances need this because they are read back as end minus start,
// which can change the last digits. Zero equals only zero, as the allowed difference is then 0.
bool relativelyEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// The aliases keep apart the vmra_id of three tables and the name of two; mapActivity() and
// mapMetrics() read the columns by exactly these names. The text ends in a space because the
// callers append their WHERE clause directly.
const QString kSummarySelect = QStringLiteral(
    "SELECT a.id, a.vmra_id, a.ride_duration_seconds, a.course_id, a.course_name, a.workout_name, a.start_time, "
    "a.start_distance, a.end_distance, a.activity_file_path, a.completion_type, "
    "r.vmra_id AS ride_vmra_id, r.local_ride, r.name AS ride_name, "
    "u.vmra_id AS rider_vmra_id, u.name AS rider_name, "
    "m.avg_cadence, m.max_cadence, m.avg_heart_rate, m.max_heart_rate, m.avg_power, m.max_power, "
    "m.rider_weight, m.elevation_gain, m.elevation_loss "
    "FROM activity a "
    "JOIN ride r ON r.id = a.ride_id "
    "JOIN rider u ON u.id = a.rider_id "
    "JOIN activity_metrics m ON m.activity_id = a.id ");

} // namespace

ActivityDatabase::ActivityDatabase(velomira::util::DatabaseManager& manager, QObject* parent)
    : ActivityDatabase(manager, productDataFolder(), parent)
{
}

// The database should be open by now if older rides are to be taken over:
// needToMigrateActivitiesToDb() answers false for a closed one, and nothing is migrated here.
ActivityDatabase::ActivityDatabase(velomira::util::DatabaseManager& manager, const QString& legacyFolder,
                                   QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_legacyFolder(legacyFolder)
    , m_writer(new RideFileWriter(this))
    , m_retryTimer(new QTimer(this))
{
    // This sets the pace of the retries, one a second; the timer is not started here.
    m_retryTimer->setInterval(1000);
    connect(m_retryTimer, &QTimer::timeout, this, &ActivityDatabase::retryDeferredWrites);
    // Called for its side effect: it creates the folder when it is missing.
    dbDir();
    if (needToMigrateActivitiesToDb())
        migrateActivitiesToDb(readRideSummaries());
}

ActivityDatabase::~ActivityDatabase()
{
    // The last chance for the upload state changes still waiting in m_deferred. The database must
    // still be usable through m_manager at this point; when it is closed, the changes are dropped
    // without a message.
    if (!isOpen())
        return;
    for (const DeferredWrite& change : m_deferred) {
        // An empty result means that the change was not written. The first such failure ends the
        // loop, because every further write could wait for the same lock and hold up the exit.
        if (!write(change).has_value()) {
            qCWarning(lcRide) << "The activity database is still held --" << m_deferred.size()
                              << "upload state changes not written; the uploads ask the services first next time";
            return;
        }
    }
}

QString ActivityDatabase::databasePath() const
{
    return m_manager.db().databaseName();
}

bool ActivityDatabase::isOpen() const
{
    return m_manager.db().isOpen();
}

// --- Summaries -------------------------------------------------------------

ActivitySummary ActivityDatabase::summaryForRide(const RealLifeVideo& rlv, const Course& course,
                                                 const ActivityFile& activityFile, const QString& workoutName,
                                                 const QString& riderName, double userWeight) const
{
    // This overload serves a ride whose file path is not given: the path is worked out from the
    // ride's name and start time, and the rest is left to the other overload.
    return summaryForRide(m_writer->determineFilePath(rlv.name(), activityFile.startTime()), rlv, course,
                          activityFile, workoutName, riderName, userWeight);
}

ActivitySummary ActivityDatabase::summaryForRide(const QString& rideFilePath, const RealLifeVideo& rlv,
                                                 const Course& course, const ActivityFile& activityFile,
                                                 const QString& workoutName, const QString& riderName,
                                                 double userWeight) const
{
    // The order of the two tests matters: an activity of several track laps is listed as such even
    // if it would also pass as a full ride.
    ActivitySummary::CompletionType completion = ActivitySummary::NOT_FINISHED;
    if (activityFile.isMultiTrackLapActivity())
        completion = ActivitySummary::MULTIPLE_TRACK_LAPS;
    else if (activityFile.isFullRide(course))
        completion = ActivitySummary::FULL_RIDE;

    // Id 0 marks a summary that is not stored; the store functions put the row id in with withId()
    // once it is. The duration goes from milliseconds to whole seconds by cutting off, so 3599999
    // ms becomes 3599 s.
    return ActivitySummary::builder()
        .id(0)
        .vmraId(0)
        .riderId(0)
        .type(rlv.fileType() == RealLifeVideoFileType::WEB ? ActivitySummary::WEB_RIDE : ActivitySummary::LOCAL_RIDE)
        .rideId(rlv.id())
        .rlvName(rlv.name())
        .riderName(riderName)
        .workoutName(workoutName)
        .courseName(activityFile.courseName())
        .startDistance(activityFile.startDistance())
        .distanceRidden(activityFile.totalDistance())
        .startTime(activityFile.startTime())
        .completionType(completion)
        .rideDuration(std::chrono::seconds(activityFile.totalDuration() / 1000))
        .rideFilePath(rideFilePath)
        .metrics(ActivitySummary::Metrics(activityFile.averagePower(), activityFile.averageCadence(),
                                          activityFile.averageHeartRate(), activityFile.maximumPower(),
                                          activityFile.maximumCadence(), activityFile.maximumHeartRate(),
                                          activityFile.elevationGain(), activityFile.elevationLoss(), userWeight))
        .build();
}

// Replaces just the values that depend on the part ridden: duration, distance and metrics. Id,
// names, start, file path and completion type stay those of the given summary, and so does the
// rider's weight, which is copied over because the metrics are built anew as a whole.
ActivitySummary ActivityDatabase::copySummaryForOnlyRidePart(const ActivitySummary& summary,
                                                             const ActivityFile& activityFile)
{
    return summary.toBuilder()
        .rideDuration(std::chrono::seconds(activityFile.totalDuration() / 1000))
        .distanceRidden(activityFile.totalDistance())
        .metrics(ActivitySummary::Metrics(activityFile.averagePower(), activityFile.averageCadence(),
                                          activityFile.averageHeartRate(), activityFile.maximumPower(),
                                          activityFile.maximumCadence(), activityFile.maximumHeartRate(),
                                          activityFile.elevationGain(), activityFile.elevationLoss(),
                                          summary.metrics().riderWeight()))
        .build();
}

// --- Saving ----------------------------------------------------------------

ActivitySummary ActivityDatabase::saveActivity(RealLifeVideo rlv, Course course, ActivityFile activityFile,
                                               QString workoutName, ActivityMetaData activityMetaData, int riderId,
                                               QString riderName, double userWeight)
{
    // Without a heldOff flag a lock held by another program is a failure like any other: it is
    // reported, and the summary comes back with id 0.
    return storeActivity(rlv, course, activityFile, workoutName, activityMetaData, riderId, riderName, userWeight,
                         nullptr);
}

// Has three outcomes. No value: nothing is stored, the database is held or still waiting to open,
// and the same call can be made again later. A summary with an id above 0: the ride is stored. A
// summary with id 0: the store failed for another reason, and lastStoreRefusedForGood() tells
// whether the database refused the ride itself.
std::optional<ActivitySummary> ActivityDatabase::trySaveActivity(const RealLifeVideo& rlv, const Course& course,
                                                                 const ActivityFile& activityFile,
                                                                 const QString& workoutName,
                                                                 const ActivityMetaData& activityMetaData, int riderId,
                                                                 const QString& riderName, double userWeight)
{
    // A file another program held at the start is opened once it answers: the ride waits for it.
    if (!isOpen() && m_manager.waitingToOpen())
        return std::nullopt;
    // Closed and not waiting to open: the call ends in the not-open branch of storeActivity(),
    // which sets the error text and returns id 0, so the caller gets a failure and not a request
    // to wait.
    if (!isOpen())
        return saveActivity(rlv, course, activityFile, workoutName, activityMetaData, riderId, riderName, userWeight);
    // Stays in force until the function returns, so it covers the probe, the inserts and the
    // commit. It has to stand before the probe, which would otherwise sit out the busy time-out
    // itself.
    const detail::LockWaitSuspended noWait(m_manager.db());
    // Asked first, so that a long hold does not log a failed statement at every try.
    if (heldByAnother())
        return std::nullopt;
    // The probe lets its lock go again, so another program can take the file between the probe and
    // the store. The flag catches that case, and the ride is then put off just as if the probe had
    // found the lock.
    bool heldOff = false;
    const ActivitySummary summary = storeActivity(rlv, course, activityFile, workoutName, activityMetaData, riderId,
                                                  riderName, userWeight, &heldOff);
    if (heldOff)
        return std::nullopt;
    return summary;
}

// Keeps the first error of a store, since later ones are often mere consequences of it. This works
// only if the text is cleared before each store, as storeActivity() and saveRideSummary() do.
void ActivityDatabase::noteStoreError(const QSqlError& error)
{
    if (!m_lastStoreError.isEmpty())
        return;
    m_lastStoreError = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // The low byte of an extended SQLite code is its primary code: 2067, a broken UNIQUE
    // constraint, gives 2067 & 255 = 19. Text that is no number gives 0.
    m_lastStoreCode = error.nativeErrorCode().toInt() & 0xff;
}

// Speaks of the latest store. Code 0, as after a store into a closed database or a failure for
// which no error was noted, counts as one that may pass, so the answer is false.
bool ActivityDatabase::lastStoreRefusedForGood() const
{
    // SQLite's primary codes 18 (too big), 19 (a constraint), 20 (a type
    // mismatch) and 25 (a value out of range) refuse the ride itself; a full
    // disk, a lock, an I/O error or a schema not up to date yet may pass.
    return m_lastStoreCode == 18 || m_lastStoreCode == 19 || m_lastStoreCode == 20 || m_lastStoreCode == 25;
}

// Must be called with no transaction open on this connection. Inside one, BEGIN IMMEDIATE fails
// with the general error 1 and not with 5 or 6, so the answer would be false whatever the lock.
// For this reason storeActivity() rolls back before it asks.
bool ActivityDatabase::heldByAnother() const
{
    // Taking the write lock is the question; it is let go at once.
    QSqlQuery probe(m_manager.db());
    if (probe.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        // Without this the probe itself would keep the write lock, and the transaction the caller
        // starts next could not begin.
        QSqlQuery(m_manager.db()).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    const QString code = probe.lastError().nativeErrorCode();
    // 5: busy, 6: locked (SQLite's primary codes and their extended forms).
    const int primary = code.toInt() & 0xff;
    return primary == 5 || primary == 6;
}

// Stores the ride with its meta data and upload rows, all or nothing. A returned id of 0 means
// nothing was stored. When heldOff is given and a lock was the cause, it is set to true and no
// error is reported; it is not set to false otherwise, so the caller has to initialise it.
ActivitySummary ActivityDatabase::storeActivity(const RealLifeVideo& rlv, const Course& course,
                                                const ActivityFile& activityFile, const QString& workoutName,
                                                const ActivityMetaData& activityMetaData, int riderId,
                                                const QString& riderName, double userWeight, bool* heldOff)
{
    const ActivitySummary summary = summaryForRide(rlv, course, activityFile, workoutName, riderName, userWeight);
    // noteStoreError() ignores an error while a text is set, so what the previous store left has
    // to go first.
    m_lastStoreError.clear();
    m_lastStoreCode = 0;
    if (!isOpen()) {
        qCWarning(lcRide) << "saveActivity DB not open!";
        m_lastStoreError = QStringLiteral("the activity database is not open");
        return summary.withId(0);
    }

    m_manager.startTransaction();
    // A step that is not reached leaves its id at 0, so the report below shows where the chain
    // broke: rider=3 ride=0 activity=0 means that the rider was found or stored and the ride row
    // failed.
    int riderRow = 0;
    int rideRow = 0;
    int activityRow = 0;
    riderRow = saveRiderToDatabase(riderId, riderName);
    if (riderRow >= 1)
        rideRow = saveRideToDatatabse(rlv.name(), rlv.id(), rlv.isWebRide());
    if (rideRow >= 1)
        activityRow = saveActivityToDatabase(riderRow, rideRow, summary, course);
    if (activityRow == 0) {
        // The rollback comes first for two reasons: it removes the rows already inserted, and
        // heldByAnother() can answer only when no transaction is open.
        m_manager.rollback();
        if (heldOff && heldByAnother()) {
            *heldOff = true;
            qCDebug(lcRide) << "The activity database is held by another program -- ride" << rlv.name()
                            << "not stored yet";
            return summary.withId(0);
        }
        velomira::util::reportError(
            velomira::util::Database,
            QStringLiteral(
                "Unable to save activity for ride '%1': rider=%2 ride=%3 activity=%4 (%5) -- rolled back, the "
                "ride is NOT in the local database")
                .arg(rlv.name())
                .arg(riderRow)
                .arg(rideRow)
                .arg(activityRow)
                .arg(m_lastStoreError),
            Q_FUNC_INFO, __LINE__, 1);
        return summary.withId(0);
    }
    // The upload rows go with the ride: a ride stored without them would never be uploaded.
    if (saveActivityMetaData(activityRow, activityMetaData) == 0 || !queueUploads(activityRow)) {
        m_manager.rollback();
        if (heldOff && heldByAnother()) {
            *heldOff = true;
            return summary.withId(0);
        }
        velomira::util::reportError(
            velomira::util::Database,
            QStringLiteral("Unable to queue the uploads of activity for ride '%1' (%2) -- rolled back, the ride is "
                           "NOT in the local database")
                .arg(rlv.name(), m_lastStoreError),
            Q_FUNC_INFO, __LINE__, 1);
        return summary.withId(0);
    }
    // A reader elsewhere (a backup) can keep the commit from taking the file:
    // nothing of the ride is stored then, and SQLite leaves the transaction
    // open. Any other refusal (a full disk) is a failed store.
    if (!m_manager.commit()) {
        // Copied before the rollback, which runs on the same connection and could replace the
        // error.
        const QSqlError refused = m_manager.db().lastError();
        noteStoreError(refused);
        m_manager.rollback();
        // The commit's own code decides here, not heldByAnother(). With a rollback journal, a
        // program that merely reads stops the commit but not BEGIN IMMEDIATE, so the probe would
        // succeed and the lock would pass for a real failure.
        const int primary = refused.nativeErrorCode().toInt() & 0xff;
        if (heldOff && (primary == 5 || primary == 6)) {
            *heldOff = true;
            qCDebug(lcRide) << "The activity database is held by another program -- ride" << rlv.name()
                            << "not stored yet";
            return summary.withId(0);
        }
        velomira::util::reportError(velomira::util::Database,
                                    QStringLiteral("Unable to store activity for ride '%1': the database did not "
                                                   "take the change (%2) -- the ride is NOT in the local database")
                                        .arg(rlv.name(), m_lastStoreError),
                                    Q_FUNC_INFO, __LINE__, 1);
        return summary.withId(0);
    }
    // Noted only after the commit has succeeded. A ride that is rolled back must leave no entry,
    // since SQLite may give the same row id to the next activity, which would then take over a
    // status that is not its own.
    for (const velomira::model::UploadTarget target :
         {velomira::model::UploadTarget::Velomira, velomira::model::UploadTarget::Strava,
          velomira::model::UploadTarget::TrainingPeaks, velomira::model::UploadTarget::IntervalsIcu})
        m_knownStatus.insert(QPair<int, int>(activityRow, int(target)), QUEUED);
    return summary.withId(activityRow);
}

// Stores a ride that exists as a TCX file already. Its path is that file, it has no workout, its
// rider is looked up without an account, and neither meta data nor upload rows are written, so it
// is not queued for any service. Id 0 means nothing was stored, with the reason in
// m_lastStoreError.
ActivitySummary ActivityDatabase::saveRideSummary(RealLifeVideo rlv, Course course, ActivityFile rideFile,
                                                  QString riderName, double userWeight, QString tcxPath)
{
    velomira::util::logLineToApi(QStringLiteral("Saving local ride %1 from a TCX file").arg(rlv.name()));
    const ActivitySummary summary = summaryForRide(tcxPath, rlv, course, rideFile, QString(), riderName, userWeight);
    m_lastStoreError.clear();
    m_lastStoreCode = 0;
    if (!isOpen()) {
        qCWarning(lcRide) << "saveRideSummary DB not open!";
        m_lastStoreError = QStringLiteral("the activity database is not open");
        return summary.withId(0);
    }
    // Asked from a dialog on the GUI thread: another program's lock refuses
    // the store at once rather than holding the window for the busy time-out.
    const detail::LockWaitSuspended noWait(m_manager.db());
    // With the wait suspended a lock can show up at the very beginning. Its error is noted here,
    // because none of the save functions below will run to do it.
    if (!m_manager.startTransaction()) {
        noteStoreError(m_manager.db().lastError());
        qCWarning(lcRide) << "saveRideSummary cannot begin:" << m_lastStoreError;
        return summary.withId(0);
    }
    // -1 means no account: the rider is found by name among the rows without an account id, or
    // added as a new one.
    const int riderRow = saveRiderToDatabase(-1, riderName);
    const int rideRow = riderRow >= 1 ? saveRideToDatatabse(rlv) : 0;
    // No activity may refer to a rider or ride that is not stored.
    const int activityRow = rideRow >= 1 ? saveActivityToDatabase(riderRow, rideRow, summary, course) : 0;
    // A refused commit (a full disk, a reader elsewhere) leaves SQLite's
    // transaction open on the shared connection: it is rolled back too.
    if (activityRow == 0 || !m_manager.commit()) {
        // A row id other than 0 means that the inserts went well and the commit was refused. No
        // statement has noted that error, so it is taken from the connection, and before the
        // rollback can replace it.
        if (activityRow != 0)
            noteStoreError(m_manager.db().lastError());
        m_manager.rollback();
        qCWarning(lcRide) << "A ride file of" << rlv.name() << "is NOT stored"
                          << (activityRow != 0 ? "-- its commit failed, rolled back:" : "-- rolled back:")
                          << m_lastStoreError;
        return summary.withId(0);
    }
    return summary.withId(activityRow);
}

// Finds a name that no other row holds by counting up: "Rider" becomes "Rider (2)", then "Rider
// (3)". The rider's own row does not count as taken. A rider stored as "Rider (2)" because "Rider"
// is held elsewhere therefore gets "Rider (2)" again, and the caller sees that there is nothing to
// rename.
QString ActivityDatabase::freeRiderName(const QString& name, int ownRowId) const
{
    // A lookup that fails counts as not taken. The name is then tried, and the unique column has
    // the last word.
    auto takenByOther = [&](const QString& candidate) {
        QSqlQuery query(m_manager.db());
        query.prepare(QStringLiteral("SELECT id FROM rider WHERE name = :name AND id != :id"));
        query.bindValue(QStringLiteral(":name"), candidate);
        query.bindValue(QStringLiteral(":id"), ownRowId);
        return query.exec() && query.next();
    };
    if (!takenByOther(name))
        return name;
    for (int n = 2; n < 10000; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
        if (!takenByOther(candidate))
            return candidate;
    }
    // Reached when all names up to "(9999)" are held; the update with the plain name is then
    // refused by the unique column.
    return name;
}

// Returns the row id of the rider, or 0 on failure. The search goes from the surest sign to the
// weakest: the account id, then the name among rows that are free of an account, and only then a
// new row. Rides of one account therefore stay on one row even when the rider changes the name.
int ActivityDatabase::saveRiderToDatabase(int riderVmraId, const QString& riderName)
{
    const QString name = nonNull(riderName);
    if (!isOpen()) {
        qCWarning(lcRide) << "saveRiderToDatabase DB not open!";
        return 0;
    }
    qCDebug(lcRide) << "Saving rider to database";
    QSqlDatabase& db = m_manager.db();

    if (riderVmraId > 0) {
        QSqlQuery byAccount(db);
        byAccount.prepare(QStringLiteral("SELECT id, name FROM rider WHERE vmra_id = :vmra_id"));
        byAccount.bindValue(QStringLiteral(":vmra_id"), riderVmraId);
        if (!byAccount.exec()) {
            qCWarning(lcRide) << "Unable to look up rider by account id" << byAccount.lastError();
            return 0;
        }
        if (byAccount.next()) {
            const int id = byAccount.value(0).toInt();
            const QString storedName = byAccount.value(1).toString();
            if (storedName != name) {
                // Names are unique: a name another rider holds is told apart rather than failing the save.
                const QString newName = freeRiderName(name, id);
                if (newName != storedName) {
                    QSqlQuery rename(db);
                    rename.prepare(QStringLiteral("UPDATE rider SET name = :name WHERE id = :id"));
                    rename.bindValue(QStringLiteral(":name"), newName);
                    rename.bindValue(QStringLiteral(":id"), id);
                    if (!rename.exec()) {
                        qCWarning(lcRide) << "Unable to update rider name" << rename.lastError();
                        return 0;
                    }
                    qCInfo(lcRide) << "Rider" << riderVmraId << "renamed to" << newName;
                }
            }
            return id;
        }
    }

    // For a rider without an account the bound id is 0 or less, which no row holds because
    // positiveOrNull() stores such ids as NULL. The query then finds rows without an account only,
    // and a namesake's account is not touched.
    QSqlQuery byName(db);
    byName.prepare(
        QStringLiteral("SELECT id, vmra_id FROM rider WHERE name = :name AND (vmra_id IS NULL OR vmra_id = :vmra_id)"));
    byName.bindValue(QStringLiteral(":name"), name);
    byName.bindValue(QStringLiteral(":vmra_id"), riderVmraId);
    if (!byName.exec()) {
        qCWarning(lcRide) << "Unable to get id for rider" << name;
        return 0;
    }
    if (byName.next()) {
        const int id = byName.value(0).toInt();
        qCDebug(lcRide) << "Rider" << name << "is already in database";
        qCDebug(lcRide) << "VMRA_ID" << byName.value(1);
        // A rider who was stored without an account has one now: the row takes the account id
        // over, so the earlier activities stay with the rider and the next save finds the row by
        // the id.
        if (riderVmraId > 0 && byName.isNull(1)) {
            QSqlQuery adopt(db);
            adopt.prepare(QStringLiteral("UPDATE rider SET vmra_id = :vmra_id WHERE id = :id"));
            adopt.bindValue(QStringLiteral(":vmra_id"), riderVmraId);
            adopt.bindValue(QStringLiteral(":id"), id);
            if (!adopt.exec()) {
                qCWarning(lcRide) << "Unable to update rider" << adopt.lastError();
                return 0;
            }
        }
        return id;
    }

    qCDebug(lcRide) << "Rider" << name << "not in database yet";
    // The name may belong to a rider of another account; a rider without an
    // account reuses a row already told apart that way.
    QString insertName = name;
    // Say "Rider" belongs to account 7 and a rider without an account is saved. The first pass
    // finds the name held and moves on to "Rider (2)". The second returns that row if it has no
    // account, moves on to "Rider (3)" if it has one, or leaves the loop when the name is free. A
    // rider with an account does not reuse such a row and takes the next free name.
    for (int n = 2; n < 10000; ++n) {
        QSqlQuery taken(db);
        taken.prepare(QStringLiteral("SELECT id, vmra_id FROM rider WHERE name = :name"));
        taken.bindValue(QStringLiteral(":name"), insertName);
        if (!taken.exec() || !taken.next())
            break;
        if (riderVmraId <= 0 && taken.isNull(1))
            return taken.value(0).toInt();
        insertName = QStringLiteral("%1 (%2)").arg(name).arg(n);
    }
    if (insertName != name)
        qCInfo(lcRide) << "Rider name" << name << "is taken by another account; stored as" << insertName;

    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO rider (vmra_id, name) VALUES (:vmra_id, :name)"));
    insert.bindValue(QStringLiteral(":vmra_id"), positiveOrNull(riderVmraId));
    insert.bindValue(QStringLiteral(":name"), nonNull(insertName));
    if (!insert.exec()) {
        qCWarning(lcRide) << "Error executing query" << insert.lastError();
        noteStoreError(insert.lastError());
        return 0;
    }
    return insert.lastInsertId().toInt();
}

int ActivityDatabase::saveRideToDatatabse(const RealLifeVideo& rlv)
{
    return saveRideToDatatabse(rlv.name(), rlv.id(), rlv.isWebRide());
}

// Returns the row id of the ride, or 0 on failure. A web ride is known by its id, so a change of
// its name makes no second row. A ride from a file is known by its name and shares the row of any
// ride stored under that name, a web ride included.
int ActivityDatabase::saveRideToDatatabse(const QString& name, int rideVmraId, bool webRide)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "saveRideToDatatabse DB not open!";
        return 0;
    }
    QSqlDatabase& db = m_manager.db();
    QSqlQuery find(db);
    if (webRide) {
        find.prepare(QStringLiteral("SELECT id FROM ride WHERE vmra_id = :vmra_id"));
        find.bindValue(QStringLiteral(":vmra_id"), rideVmraId);
    } else {
        find.prepare(QStringLiteral("SELECT id FROM ride WHERE name = :ride_name"));
        find.bindValue(QStringLiteral(":ride_name"), name);
    }
    if (!find.exec())
        qCWarning(lcRide) << "Unable to get id for ride" << rideVmraId << name;
    else if (find.next()) {
        qCDebug(lcRide) << "Ride" << name << "is already in database";
        return find.value(0).toInt();
    }

    qCDebug(lcRide) << "Ride" << name << "not in database yet";
    QVariant vmraId = positiveOrNull(rideVmraId);
    // A web ride needs no such check, as the lookup above has asked for that very id already.
    if (!webRide && rideVmraId > 0) {
        // Found by its name, a ride from a file may carry an id that another
        // ride's row holds already (the column is unique): it is stored
        // without the id, as a ride from a file has none, rather than refused
        // at every try. Its activities are still found by its name.
        QSqlQuery taken(db);
        taken.prepare(QStringLiteral("SELECT id FROM ride WHERE vmra_id = :vmra_id"));
        taken.bindValue(QStringLiteral(":vmra_id"), rideVmraId);
        if (taken.exec() && taken.next()) {
            qCInfo(lcRide) << "Ride" << name << "carries the id" << rideVmraId
                           << "of another ride -- stored without it";
            vmraId = nullInt();
        }
    }
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO ride (vmra_id, local_ride, name) VALUES (:vmra_id, :local_ride, :name)"));
    insert.bindValue(QStringLiteral(":vmra_id"), vmraId);
    insert.bindValue(QStringLiteral(":local_ride"), webRide ? 0 : 1);
    insert.bindValue(QStringLiteral(":name"), nonNull(name));
    if (!insert.exec()) {
        qCWarning(lcRide) << "Error executing query" << insert.lastError();
        noteStoreError(insert.lastError());
        return 0;
    }
    return insert.lastInsertId().toInt();
}

// Inserts the activity and its metrics and returns the activity's row id. It opens no transaction
// of its own. When the metrics fail it returns 0 with the activity row already inserted, and
// storeActivity() and saveRideSummary() remove that row by rolling back.
int ActivityDatabase::saveActivityToDatabase(int riderRowId, int rideRowId, const ActivitySummary& summary,
                                             const Course& course)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "saveActivityToDatabase DB not open!";
        return 0;
    }
    QSqlQuery insert(m_manager.db());
    insert.prepare(QStringLiteral(
        "INSERT INTO activity (vmra_id, rider_id, ride_id, course_id, course_name, workout_name, start_time, "
        "ride_duration_seconds, start_distance, end_distance, completion_type, activity_file_path) "
        "VALUES (:vmra_id, :rider_id, :ride_id, :course_id, :course_name, :workout_name, :start_time, "
        ":ride_duration_seconds, :start_distance, :end_distance, :completion_type, :activity_file_path)"));
    insert.bindValue(QStringLiteral(":vmra_id"), positiveOrNull(summary.vmraId()));
    insert.bindValue(QStringLiteral(":rider_id"), riderRowId);
    insert.bindValue(QStringLiteral(":ride_id"), rideRowId);
    insert.bindValue(QStringLiteral(":course_id"), course.id());
    insert.bindValue(QStringLiteral(":course_name"), nonNull(summary.courseName()));
    // Unlike the course name, a missing workout name is kept as NULL, so a ride without a workout
    // can be told from one whose workout has an empty name.
    insert.bindValue(QStringLiteral(":workout_name"), summary.workoutName().isNull()
                                                          ? QVariant(QMetaType::fromType<QString>())
                                                          : QVariant(summary.workoutName()));
    // The milliseconds matter: isRideFileAlreadyInDatabase() compares start times exactly, and a
    // time cut to seconds would not be recognised again. The readers parse the same format. An
    // invalid time is stored as empty text.
    insert.bindValue(QStringLiteral(":start_time"), nonNull(summary.startTime().toString(Qt::ISODateWithMs)));
    insert.bindValue(QStringLiteral(":ride_duration_seconds"), qint64(summary.rideDurationSeconds().count()));
    insert.bindValue(QStringLiteral(":start_distance"), summary.startDistance());
    insert.bindValue(QStringLiteral(":end_distance"), summary.endDistance());
    insert.bindValue(QStringLiteral(":completion_type"),
                     ActivitySummary::completionTypeAsString(summary.completionType()));
    insert.bindValue(QStringLiteral(":activity_file_path"), summary.rideFilePath());
    if (!insert.exec()) {
        qCWarning(lcRide) << "Unable to insert activity" << insert.lastError();
        noteStoreError(insert.lastError());
        return 0;
    }
    // Has to be read before the metrics are inserted: SQLite keeps the last row id per connection,
    // and the next insert would replace it with the id of the metrics row.
    const int id = insert.lastInsertId().toInt();
    // An activity without its metrics row is in no list of rides.
    if (saveActivityMetricsToDatabase(id, summary.metrics()) == 0)
        return 0;
    return id;
}

// Must follow the insert of its activity, whose row id it stores; the summaries are joined through
// that id. The caller uses the returned id just as a sign of success.
int ActivityDatabase::saveActivityMetricsToDatabase(int activityRowId, const ActivitySummary::Metrics& metrics)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "saveActivityMetricsToDatabase DB not open!";
        return 0;
    }
    QSqlQuery insert(m_manager.db());
    insert.prepare(QStringLiteral(
        "INSERT INTO activity_metrics (activity_id, avg_cadence, max_cadence, avg_heart_rate, max_heart_rate, "
        "avg_power, max_power, rider_weight, elevation_gain, elevation_loss) VALUES (:activity_id, :avg_cadence, "
        ":max_cadence, :avg_heart_rate, :max_heart_rate, :avg_power, :max_power, :rider_weight, :elevation_gain, "
        ":elevation_loss)"));
    insert.bindValue(QStringLiteral(":activity_id"), activityRowId);
    insert.bindValue(QStringLiteral(":avg_cadence"), metrics.averageCadence());
    insert.bindValue(QStringLiteral(":max_cadence"), metrics.maxCadence());
    insert.bindValue(QStringLiteral(":avg_heart_rate"), metrics.averageHeartRate());
    insert.bindValue(QStringLiteral(":max_heart_rate"), metrics.maxHeartRate());
    insert.bindValue(QStringLiteral(":avg_power"), metrics.averagePower());
    insert.bindValue(QStringLiteral(":max_power"), metrics.maxPower());
    insert.bindValue(QStringLiteral(":rider_weight"), metrics.riderWeight());
    insert.bindValue(QStringLiteral(":elevation_gain"), metrics.elevationGain());
    insert.bindValue(QStringLiteral(":elevation_loss"), metrics.elevationLoss());
    if (!insert.exec()) {
        qCWarning(lcRide) << "Unable to insert activity metrics" << insert.lastError();
        noteStoreError(insert.lastError());
        return 0;
    }
    return insert.lastInsertId().toInt();
}

// Rider and course are not among the stored columns, although the meta data object has them too:
// fetchMetaDataForActivity() takes both from the activity and its rider. The error is noted here,
// so storeActivity() can name the cause after its rollback.
int ActivityDatabase::saveActivityMetaData(int activityRowId, const ActivityMetaData& metaData)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "saveActivityMetaData DB not open!";
        return 0;
    }
    QSqlQuery insert(m_manager.db());
    insert.prepare(QStringLiteral(
        "INSERT INTO activity_meta_data (activity_id, favorite, rating, virtual_power, fixed_power, "
        "elevation_correction_percentage, trainer_vendor_id, trainer_model_id, video_codec, resolution, server_id, "
        "training_session_id) VALUES (:activity_id, :favorite, :rating, :virtual_power, :fixed_power, "
        ":elevation_correction_percentage, :trainer_vendor_id, :trainer_model_id, :video_codec, :resolution, "
        ":server_id, :training_session_id)"));
    insert.bindValue(QStringLiteral(":activity_id"), activityRowId);
    insert.bindValue(QStringLiteral(":favorite"), metaData.isFavorite() ? 1 : 0);
    insert.bindValue(QStringLiteral(":rating"), metaData.rating());
    insert.bindValue(QStringLiteral(":virtual_power"), metaData.isUsingVirtualPower() ? 1 : 0);
    insert.bindValue(QStringLiteral(":fixed_power"), metaData.isUsingFixedPower() ? 1 : 0);
    insert.bindValue(QStringLiteral(":elevation_correction_percentage"), metaData.elevationCorrectionPercentage());
    insert.bindValue(QStringLiteral(":trainer_vendor_id"), metaData.productInformation().vendorId());
    insert.bindValue(QStringLiteral(":trainer_model_id"), metaData.productInformation().modelId());
    insert.bindValue(QStringLiteral(":video_codec"), nonNull(metaData.videoCodec()));
    insert.bindValue(QStringLiteral(":resolution"), metaData.resolution());
    insert.bindValue(QStringLiteral(":server_id"), metaData.serverId());
    insert.bindValue(QStringLiteral(":training_session_id"), metaData.trainingSessionId());
    if (!insert.exec()) {
        qCWarning(lcRide) << "Unable to insert activity meta data" << insert.lastError();
        noteStoreError(insert.lastError());
        return 0;
    }
    return insert.lastInsertId().toInt();
}

// --- Reading ---------------------------------------------------------------

ActivitySummary::Metrics ActivityDatabase::mapMetrics(const QSqlQuery& query) const
{
    // The values go in by position: averages of power, cadence and heart rate, then the maxima in
    // the same order, then gain, loss and weight. The SELECT lists cadence first, and neighbouring
    // arguments share a type, so a swap would compile unnoticed.
    return ActivitySummary::Metrics(
        query.value(QStringLiteral("avg_power")).toInt(), query.value(QStringLiteral("avg_cadence")).toInt(),
        query.value(QStringLiteral("avg_heart_rate")).toInt(), query.value(QStringLiteral("max_power")).toInt(),
        query.value(QStringLiteral("max_cadence")).toInt(), query.value(QStringLiteral("max_heart_rate")).toInt(),
        query.value(QStringLiteral("elevation_gain")).toDouble(),
        query.value(QStringLiteral("elevation_loss")).toDouble(), query.value(QStringLiteral("rider_weight")).toDouble());
}

// Expects a query built on kSummarySelect that stands on a row. It does not move the query, so the
// caller steps through the result.
ActivitySummary ActivityDatabase::mapActivity(const QSqlQuery& query) const
{
    // toInt() alone would turn NULL into 0. For the rider's account the fallback is -1, the same
    // value that saves without an account pass in.
    auto intOr = [&](const char* column, int fallback) {
        const QString name = QString::fromLatin1(column);
        return query.isNull(name) ? fallback : query.value(name).toInt();
    };
    // The table holds both ends of the stretch and not its length: a start at 500 and an end at
    // 2500 give 2000 ridden.
    const double startDistance = query.value(QStringLiteral("start_distance")).toDouble();
    return ActivitySummary::builder()
        .id(query.value(QStringLiteral("id")).toInt())
        .vmraId(intOr("vmra_id", 0))
        .type(query.value(QStringLiteral("local_ride")).toInt() == 0 ? ActivitySummary::WEB_RIDE
                                                                      : ActivitySummary::LOCAL_RIDE)
        .riderId(intOr("rider_vmra_id", -1))
        .riderName(query.value(QStringLiteral("rider_name")).toString())
        .rideId(intOr("ride_vmra_id", 0))
        .rlvName(query.value(QStringLiteral("ride_name")).toString())
        .startTime(QDateTime::fromString(query.value(QStringLiteral("start_time")).toString(), Qt::ISODateWithMs))
        .courseName(query.value(QStringLiteral("course_name")).toString())
        .startDistance(startDistance)
        .distanceRidden(query.value(QStringLiteral("end_distance")).toDouble() - startDistance)
        .completionType(
            ActivitySummary::completionTypeFromString(query.value(QStringLiteral("completion_type")).toString()))
        .rideDuration(std::chrono::seconds(query.value(QStringLiteral("ride_duration_seconds")).toLongLong()))
        .rideFilePath(query.value(QStringLiteral("activity_file_path")).toString())
        .workoutName(query.value(QStringLiteral("workout_name")).toString())
        .metrics(mapMetrics(query))
        .build();
}

// An empty list can mean no rides, a closed database or a failed query; just the log tells them
// apart. The query asks for no order, so a caller that needs one has to sort.
std::vector<ActivitySummary> ActivityDatabase::findActivitySummariesForRide(const RealLifeVideo& rlv) const
{
    std::vector<ActivitySummary> summaries;
    if (!isOpen()) {
        qCWarning(lcRide) << "findActivitySummariesForRide DB not open!";
        return summaries;
    }
    QSqlQuery query(m_manager.db());
    // For a ride with id 42 this takes rows of its name whose id is 42 or missing, and leaves out
    // one with id 43, a different ride of the same name. The NULL part is needed for rides from
    // files that saveRideToDatatabse() stored without their id.
    query.prepare(kSummarySelect
                  + QStringLiteral("WHERE r.name = :ride_name AND (r.vmra_id IS NULL OR r.vmra_id = :ride_vmra_id)"));
    query.bindValue(QStringLiteral(":ride_name"), rlv.name());
    query.bindValue(QStringLiteral(":ride_vmra_id"), rlv.id());
    if (!query.exec()) {
        qCWarning(lcRide) << "Unable to find activities for ride" << query.lastError();
        return summaries;
    }
    while (query.next())
        summaries.push_back(mapActivity(query));
    return summaries;
}

// SQL narrows the list by ride; whether the course fits is decided by each summary itself, in
// memory.
std::vector<ActivitySummary> ActivityDatabase::findActivitySummariesForRideAndCourse(const RealLifeVideo& rlv,
                                                                                     const Course& course) const
{
    std::vector<ActivitySummary> matching;
    for (const ActivitySummary& summary : findActivitySummariesForRide(rlv)) {
        if (summary.matchesWithRlvAndCourse(rlv, course))
            matching.push_back(summary);
    }
    return matching;
}

// Start time and distance must both agree. Start times are compared as moments, so 10:00 UTC
// equals 12:00 at UTC+2. False is also the answer when the database cannot be read.
bool ActivityDatabase::isRideFileAlreadyInDatabase(const RealLifeVideo& rlv, const Course& course,
                                                   const ActivityFile& activityFile) const
{
    for (const ActivitySummary& summary : findActivitySummariesForRideAndCourse(rlv, course)) {
        if (summary.startTime() == activityFile.startTime()
            && relativelyEqual(summary.distanceRidden(), activityFile.totalDistance()))
            return true;
    }
    return false;
}

// Returns the row id of the first activity found, or 0 when there is none or the lookup fails.
// Both bounds belong to the range, so a ride that started exactly at from or to is found.
int ActivityDatabase::storedActivityStartedBetween(const QString& rideName, const QDateTime& from,
                                                   const QDateTime& to) const
{
    if (!isOpen())
        return 0;
    QSqlQuery query(m_manager.db());
    query.prepare(QStringLiteral(
        "SELECT a.id, a.start_time FROM activity a JOIN ride r ON r.id = a.ride_id WHERE r.name = :name"));
    query.bindValue(QStringLiteral(":name"), nonNull(rideName));
    if (!query.exec()) {
        qCWarning(lcRide) << "Unable to look up the activities of ride" << rideName << query.lastError();
        return 0;
    }
    while (query.next()) {
        // Times are stored as text, so they are parsed and compared here as moments; a comparison
        // of the texts in SQL would go wrong between different UTC offsets. A start that cannot be
        // parsed is passed over.
        const QDateTime start = QDateTime::fromString(query.value(1).toString(), Qt::ISODateWithMs);
        if (start.isValid() && start >= from && start <= to)
            return query.value(0).toInt();
    }
    return 0;
}

// A summary with nothing but the builder's defaults means that the activity was not found or could
// not be read.
ActivitySummary ActivityDatabase::findById(int activityId)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "findById DB not open!";
        return ActivitySummary::builder().build();
    }
    // Read by the upload recovery on the GUI thread: a ride held off by
    // another program's lock is taken up at a later run.
    const detail::LockWaitSuspended noWait(m_manager.db());
    QSqlQuery query(m_manager.db());
    query.prepare(kSummarySelect + QStringLiteral("WHERE a.id = :id"));
    query.bindValue(QStringLiteral(":id"), activityId);
    if (!query.exec()) {
        qCWarning(lcRide) << "Unable to get activity by id" << activityId;
        return ActivitySummary::builder().build();
    }
    if (!query.next())
        return ActivitySummary::builder().build();
    const ActivitySummary summary = mapActivity(query);
    // The id Velomira gave the activity may still wait in m_deferred because the database was
    // held. The row read above does not have it yet, so the waiting id is put into the result and
    // the caller sees the newer state.
    if (const DeferredWrite* waiting =
            deferredFor(activityId, velomira::model::UploadTarget::Velomira, {DeferredWrite::VelomiraId}))
        return summary.withVmraId(waiting->vmraId);
    return summary;
}

// Gives the builder's defaults when the database is closed, the query fails or there is no row;
// the log tells which it was.
ActivityMetaData ActivityDatabase::fetchMetaDataForActivity(int activityId)
{
    ActivityMetaDataBuilder builder;
    if (!isOpen()) {
        qCWarning(lcRide) << "fetchMetaDataForActivity DB not open!";
        return builder.build();
    }
    QSqlQuery query(m_manager.db());
    query.prepare(QStringLiteral(
        "SELECT m.favorite, m.rating, m.virtual_power, m.fixed_power, m.elevation_correction_percentage, "
        "m.trainer_vendor_id, m.trainer_model_id, m.video_codec, m.resolution, m.server_id, m.training_session_id, "
        "a.course_id, u.vmra_id AS rider_vmra_id "
        "FROM activity_meta_data m JOIN activity a ON a.id = m.activity_id JOIN rider u ON u.id = a.rider_id "
        "WHERE m.activity_id = :activity_id"));
    query.bindValue(QStringLiteral(":activity_id"), activityId);
    if (!query.exec()) {
        qCWarning(lcRide) << "Unable to get activity meta data for activity" << activityId << query.lastError();
        return builder.build();
    }
    // An ordinary case for activities from saveRideSummary() or the migration, as neither writes a
    // meta data row.
    if (!query.next()) {
        qCWarning(lcRide) << "No meta data found for activity" << activityId;
        return builder.build();
    }
    // A rider without an account has NULL in rider_vmra_id, which toInt() makes 0 here, whereas
    // mapActivity() gives -1 for the same rider.
    builder.rating(query.value(QStringLiteral("rating")).toInt())
        .userId(query.value(QStringLiteral("rider_vmra_id")).toInt())
        .courseId(query.value(QStringLiteral("course_id")).toInt())
        .favorite(query.value(QStringLiteral("favorite")).toInt() != 0)
        .serverId(query.value(QStringLiteral("server_id")).toInt())
        .fixedPower(query.value(QStringLiteral("fixed_power")).toInt() != 0)
        .virtualPower(query.value(QStringLiteral("virtual_power")).toInt() != 0)
        .productionInformation(velomira::ant::ProductInformation(query.value(QStringLiteral("trainer_vendor_id")).toInt(),
                                                                 query.value(QStringLiteral("trainer_model_id")).toInt()))
        .elevationCorrectionPercentage(query.value(QStringLiteral("elevation_correction_percentage")).toInt())
        .videoCodec(query.value(QStringLiteral("video_codec")).toString())
        .resolution(query.value(QStringLiteral("resolution")).toInt())
        .trainingSessionId(query.value(QStringLiteral("training_session_id")).toInt());
    return builder.build();
}

// --- Legacy store ----------------------------------------------------------

QString ActivityDatabase::dbDir() const
{
    // Creates the folder with any missing parents. The path is returned even if that fails; a
    // reader then simply finds no file in it.
    QDir dir(m_legacyFolder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        qCDebug(lcRide) << "Unable to create directory" << dir.absolutePath();
    return m_legacyFolder;
}

// True only for an empty activity table. The JSON file is left in place after a migration, so this
// count is what keeps its rides from being added again at the next start. When the count fails the
// answer is false: no migration is better than a doubled one.
bool ActivityDatabase::needToMigrateActivitiesToDb()
{
    if (!isOpen()) {
        qCWarning(lcRide) << "needToMigrateActivitiesToDb DB not open!";
        return false;
    }
    QSqlQuery query(m_manager.db());
    if (!query.exec(QStringLiteral("SELECT count(*) as activity_count from activity")) || !query.next()) {
        qCWarning(lcRide) << "Unable to count activities" << query.lastError();
        return false;
    }
    return query.value(0).toInt() == 0;
}

std::vector<ActivitySummary> ActivityDatabase::readRideSummaries() const
{
    std::vector<ActivitySummary> summaries;
    QFile file(QDir(m_legacyFolder).filePath(QStringLiteral("activitydb.json")));
    if (!file.open(QIODevice::ReadOnly))
        return summaries;
    // Damaged JSON needs no check of its own: it parses to a null document, whose object and
    // "rides" array are empty, so the result is an empty list.
    const QJsonArray rides = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("rides")).toArray();
    for (const QJsonValue& ride : rides)
        summaries.push_back(summaryFromJson(ride.toObject()));
    return summaries;
}

// Takes the older rides over without meta data or upload rows, so none of them is queued for
// upload.
void ActivityDatabase::migrateActivitiesToDb(const std::vector<ActivitySummary>& summaries)
{
    if (summaries.empty())
        return;
    // One transaction: a few hundred inserts would otherwise each wait for the disk.
    m_manager.startTransaction();
    for (const ActivitySummary& summary : summaries) {
        // The older store holds no account ids, so riders are matched by name alone. For the ride,
        // an id above 0 marks a web ride, found by that id; with 0 it is one from a file, found by
        // its name.
        const int riderRow = saveRiderToDatabase(-1, summary.riderName());
        const int rideRow = saveRideToDatatabse(summary.rlvName(), summary.rideId(), summary.rideId() > 0);
        // One entry that cannot be stored is skipped and the rest go on, unlike storeActivity(),
        // where a failed step undoes the whole store.
        if (riderRow < 1 || rideRow < 1)
            continue;
        // The older store has no course id, hence the default Course; the course name still gets
        // into the row, as it comes from the summary.
        saveActivityToDatabase(riderRow, rideRow, summary, Course());
    }
    m_manager.commit();
}

// Missing keys do no harm: numbers become 0 and names empty text. The type is set to a local ride
// for each entry, but the migration goes by the ride id instead when it decides on web or local.
ActivitySummary ActivityDatabase::summaryFromJson(const QJsonObject& json)
{
    const QJsonObject metrics = json.value(QStringLiteral("metrics")).toObject();
    // Needed twice, as the JSON holds start and end like the database does, while the builder
    // wants the start and the distance ridden.
    const double startDistance = json.value(QStringLiteral("startDistance")).toDouble();
    return ActivitySummary::builder()
        .type(ActivitySummary::LOCAL_RIDE)
        .rideId(json.value(QStringLiteral("rideId")).toInt())
        .riderName(jsonText(json, QStringLiteral("riderName")))
        .startTime(QDateTime::fromString(json.value(QStringLiteral("startTime")).toString(), Qt::ISODate))
        .rideDuration(velomira::util::time::stringToDurationS(json.value(QStringLiteral("rideTime")).toString()))
        .rlvName(jsonText(json, QStringLiteral("rlvName")))
        .courseName(jsonText(json, QStringLiteral("courseName")))
        .startDistance(startDistance)
        .distanceRidden(json.value(QStringLiteral("endDistance")).toDouble() - startDistance)
        .rideFilePath(jsonText(json, QStringLiteral("rideFilePath")))
        .completionType(static_cast<ActivitySummary::CompletionType>(3))
        .metrics(ActivitySummary::Metrics(
            metrics.value(QStringLiteral("averagePower")).toInt(), metrics.value(QStringLiteral("averageCadence")).toInt(),
            metrics.value(QStringLiteral("averageHeartRate")).toInt(), metrics.value(QStringLiteral("maxPower")).toInt(),
            metrics.value(QStringLiteral("maxCadence")).toInt(), metrics.value(QStringLiteral("maxHeartRate")).toInt(),
            metrics.value(QStringLiteral("elevationGain")).toDouble(),
            metrics.value(QStringLiteral("elevationLoss")).toDouble(),
            metrics.value(QStringLiteral("riderWeight")).toDouble()))
        .build();
}

} // namespace velomira::ride
