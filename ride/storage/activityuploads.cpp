// The upload state of stored activities, per target.
#include "ride/storage/activitydatabase.h"

#include "ride/storage/databasemanager.h"
#include "ride/storage/lockwait.h"
#include "util/errorreport.h"
#include "util/logging.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using velomira::model::UploadTarget;

namespace velomira::ride {

namespace {

// Another connection's lock kept the statement from the file (SQLite's busy
// and locked codes, and their extended forms).
bool heldOffByLock(const QSqlError& error)
{
    // The low byte of an SQLite result code is the primary code, and the bits above it tell the
    // variant. So 261, an extended form of busy, gives 261 & 255 = 5, and 262, a form of locked,
    // gives 6. A code that is not a number turns into 0 and is not taken for a lock.
    const int primary = error.nativeErrorCode().toInt() & 0xff;
    return primary == 5 || primary == 6;
}

} // namespace

// These texts are what the status column holds. activityUploadStatusForTarget finds the value
// again by comparing with them, and the SQL of findUnfinishedUploads and holdPendingUploads spells
// some of them out. A text changed here must change there too, and rows already stored under the
// old text would read as FAIL.
QString ActivityDatabase::uploadStatusText(UploadStatus status)
{
    switch (status) {
    case INITIAL:
        return QStringLiteral("INITIAL");
    case PREPARED:
        return QStringLiteral("PREPARED");
    case OK:
        return QStringLiteral("OK");
    case FAIL:
        return QStringLiteral("FAIL");
    case MERGED:
        return QStringLiteral("MERGED");
    case QUEUED:
        return QStringLiteral("QUEUED");
    case NOT_SENT:
        return QStringLiteral("NOT_SENT");
    }
    // A value that no case names is stored as FAIL, which findUnfinishedUploads counts as settled,
    // so it does not come back as unfinished.
    return QStringLiteral("FAIL");
}

// The first insert that fails ends the loop with false, and the rows inserted before it are not
// undone here, since no transaction is opened in this method. The pair of activity and target is
// unique (the upsert in write() rests on that), so queueing the same activity twice is refused.
bool ActivityDatabase::queueUploads(int activityId)
{
    QSqlQuery query(m_manager.db());
    // Prepared once and executed again for each target; the bindings of one round replace those of
    // the round before.
    query.prepare(QStringLiteral("INSERT INTO activity_upload (activity_id, target, status, attempts) "
                                 "VALUES (:activity_id, :target, :status, 0)"));
    for (const UploadTarget target :
         {UploadTarget::Velomira, UploadTarget::Strava, UploadTarget::TrainingPeaks, UploadTarget::IntervalsIcu}) {
        query.bindValue(QStringLiteral(":activity_id"), activityId);
        query.bindValue(QStringLiteral(":target"), velomira::model::uploadTargetName(target));
        query.bindValue(QStringLiteral(":status"), uploadStatusText(QUEUED));
        if (!query.exec()) {
            qCWarning(lcRide) << "Unable to queue the upload of activity" << activityId << "to"
                              << velomira::model::uploadTargetName(target) << query.lastError();
            noteStoreError(query.lastError());
            return false;
        }
    }
    return true;
}

bool ActivityDatabase::saveActivityVelomiraId(int activityId, int vmraId)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "saveActivityVelomiraId DB not open!";
        return false;
    }
    // Target and INITIAL only fill their places here: for this kind write() binds neither, and
    // deferredFor matches it whatever the target.
    return writeOrDefer({DeferredWrite::VelomiraId, activityId, UploadTarget::Velomira, INITIAL, vmraId});
}

// Creates the row when the activity has none for this target, unlike
// updateActivityUploadStatusIfExists. True may also mean that the change is still waiting in
// m_deferred.
bool ActivityDatabase::saveActivityUploadStatus(int activityId, UploadTarget target, UploadStatus status)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "saveActivityUploadStatus DB not open!";
        return false;
    }
    return writeOrDefer({DeferredWrite::Status, activityId, target, status, 0});
}

// Tries the change at once and queues it only when a lock stands in the way. The result is true
// for a change written or queued, and false for one that was refused, failed for another reason,
// or matched no row. A queued change has not been checked against the table yet, so its true says
// nothing about whether the row exists.
bool ActivityDatabase::writeOrDefer(const DeferredWrite& change)
{
    if (change.activityId < 1) {
        qCWarning(lcRide) << "No upload state is kept for an activity that is not stored";
        return false;
    }
    // Behind writes still waiting, so that the last word stays the last.
    if (m_deferred.empty()) {
        const detail::LockWaitSuspended noWait(m_manager.db());
        // An empty optional means that nothing was stored; a value, even false, means that the
        // statement ran and was committed, so trying again would not help.
        if (const std::optional<bool> written = write(change))
            return *written;
        // Only a lock is worth waiting for. A change failing for another reason would fail again
        // at each retry and hold up the ones queued behind it.
        if (!heldByAnother()) {
            qCWarning(lcRide) << "Unable to update the upload state of activity" << change.activityId;
            return false;
        }
        qCWarning(lcRide) << "The activity database is held by another program -- upload state of activity"
                          << change.activityId << "kept to be written when it answers";
    }
    m_deferred.push_back(change);
    // Starting a running QTimer begins its interval anew, so a steady flow of changes could put
    // the retry off again and again.
    if (!m_retryTimer->isActive())
        m_retryTimer->start();
    return true;
}

void ActivityDatabase::setRetryInterval(int milliseconds)
{
    m_retryTimer->setInterval(milliseconds);
}

// Writes the queue from the front, in the order the changes came. It stops at the first one still
// held off by a lock and leaves the timer running, so the next tick begins with that same change.
void ActivityDatabase::retryDeferredWrites()
{
    if (!isOpen()) {
        // The queue itself is kept; the next change that writeOrDefer appends to it starts the
        // timer again.
        m_retryTimer->stop();
        return;
    }
    const detail::LockWaitSuspended noWait(m_manager.db());
    while (!m_deferred.empty()) {
        // A change that ran but matched no row has a value (false) and leaves the queue as done;
        // only an empty optional is looked into further.
        if (!write(m_deferred.front()).has_value()) {
            if (heldByAnother())
                return;
            qCWarning(lcRide) << "Upload state of activity" << m_deferred.front().activityId
                              << "cannot be written -- dropped";
        }
        // Removed only after the write, because write() reads the change through a reference to
        // this element, and a return above must leave it in place.
        m_deferred.erase(m_deferred.begin());
    }
    m_retryTimer->stop();
    qCInfo(lcRide) << "The activity database answers again; the upload state kept meanwhile is written";
}

// Searches from the newest change to the oldest, so that of several waiting for the same activity
// the last word is found. The pointer leads into m_deferred and holds only until the queue is next
// changed; null means that nothing fitting waits.
const ActivityDatabase::DeferredWrite*
ActivityDatabase::deferredFor(int activityId, UploadTarget target,
                              std::initializer_list<DeferredWrite::Kind> kinds) const
{
    for (auto it = m_deferred.rbegin(); it != m_deferred.rend(); ++it) {
        if (it->activityId != activityId || std::find(kinds.begin(), kinds.end(), it->kind) == kinds.end())
            continue;
        if (it->kind == DeferredWrite::VelomiraId || it->target == target)
            return &*it;
    }
    return nullptr;
}

// Runs one change in a transaction of its own. Empty means that nothing was stored, because the
// statement or the commit failed; false means that it ran but did not touch the expected number of
// rows; true means that it is in the file. writeOrDefer and retryDeferredWrites both decide by
// this difference.
std::optional<bool> ActivityDatabase::write(const DeferredWrite& change)
{
    m_manager.startTransaction();
    QSqlQuery query(m_manager.db());
    switch (change.kind) {
    case DeferredWrite::VelomiraId:
        query.prepare(QStringLiteral("UPDATE activity SET vmra_id = :vmra_id WHERE id = :activity_id"));
        query.bindValue(QStringLiteral(":vmra_id"), change.vmraId);
        break;
    case DeferredWrite::Status:
        // A new row starts with 0 attempts, while an existing one only has its status replaced. A
        // row with 3 attempts keeps the 3 when its status turns to OK.
        query.prepare(QStringLiteral("INSERT INTO activity_upload (activity_id, target, status, attempts) VALUES "
                                     "(:activity_id, :target, :status, 0) "
                                     "ON CONFLICT(activity_id, target) DO UPDATE SET status = excluded.status"));
        break;
    case DeferredWrite::StatusIfExists:
        query.prepare(QStringLiteral(
            "UPDATE activity_upload SET status = :status WHERE activity_id = :activity_id AND target = :target"));
        break;
    }
    query.bindValue(QStringLiteral(":activity_id"), change.activityId);
    // The statement for VelomiraId has no placeholders for target and status, so they are bound
    // for the two status kinds only.
    if (change.kind != DeferredWrite::VelomiraId) {
        query.bindValue(QStringLiteral(":target"), velomira::model::uploadTargetName(change.target));
        query.bindValue(QStringLiteral(":status"), uploadStatusText(change.status));
    }
    const bool executed = query.exec();
    if (!executed)
        qCDebug(lcRide) << "Unable to update the upload state of activity" << change.activityId << query.lastError();
    // An UPDATE that finds no row still executes without an error, so the row count has to tell a
    // stored change from one that met nothing: an id for an activity missing from the table
    // affects 0 rows and gives false.
    const bool ok =
        executed
        && (change.kind == DeferredWrite::StatusIfExists ? query.numRowsAffected() >= 1 : query.numRowsAffected() == 1);
    // Comes after the row count is read and before the commit, so that the statement is no longer
    // active when the transaction ends.
    query.finish();
    // Reached after a failed statement too, to end the transaction begun above. When the commit is
    // refused, the rollback keeps the transaction from staying open under the next change.
    if (!m_manager.commit()) {
        m_manager.rollback();
        return std::nullopt;
    }
    if (!executed)
        return std::nullopt;
    // Remembered only once committed, so that m_knownStatus does not run ahead of the file.
    // activityUploadStatusForTarget falls back on it while the database is locked.
    if (ok && change.kind != DeferredWrite::VelomiraId)
        m_knownStatus.insert(QPair<int, int>(change.activityId, int(change.target)), change.status);
    return ok;
}

// Returns the count after the increment, so a row with 2 attempts gives 3. The result is 0 when
// the database is closed, the statement fails or there is no row for this pair.
int ActivityDatabase::incrementUploadAttempts(int activityId, UploadTarget target)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "incrementUploadAttempts DB not open!";
        return 0;
    }
    // Held off by another connection, the session goes uncounted rather than waiting.
    const detail::LockWaitSuspended noWait(m_manager.db());
    m_manager.startTransaction();
    int attempts = 0;
    QSqlQuery update(m_manager.db());
    update.prepare(QStringLiteral(
        "UPDATE activity_upload SET attempts = attempts + 1 WHERE activity_id = :activity_id AND target = :target"));
    update.bindValue(QStringLiteral(":activity_id"), activityId);
    update.bindValue(QStringLiteral(":target"), velomira::model::uploadTargetName(target));
    if (!update.exec()) {
        qCWarning(lcRide) << "Unable to increment upload attempts for activity" << activityId << update.lastError();
    } else {
        // Read back inside the same transaction, so the number includes the increment just made
        // and no other connection's write can come between.
        QSqlQuery select(m_manager.db());
        select.prepare(
            QStringLiteral("SELECT attempts FROM activity_upload WHERE activity_id = :activity_id AND target = :target"));
        select.bindValue(QStringLiteral(":activity_id"), activityId);
        select.bindValue(QStringLiteral(":target"), velomira::model::uploadTargetName(target));
        if (select.exec() && select.next())
            attempts = select.value(0).toInt();
    }
    m_manager.commit();
    return attempts;
}

// Leaves an activity without a row for this target as it is and returns false. While the change
// has to wait for a lock the result is true, since whether the row exists shows only when it is
// written.
bool ActivityDatabase::updateActivityUploadStatusIfExists(int activityId, UploadTarget target, UploadStatus status)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "updateActivityUploadStatusIfExists DB not open!";
        return false;
    }
    return writeOrDefer({DeferredWrite::StatusIfExists, activityId, target, status, 0});
}

// Puts a waiting change before the stored row, as the file is behind the queue. FAIL also stands
// for a closed database, a missing row, an unknown text and a query that fails for a reason other
// than a lock.
ActivityDatabase::UploadStatus ActivityDatabase::activityUploadStatusForTarget(int activityId, UploadTarget target)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "activityUploadStatusForTarget DB not open!";
        return FAIL;
    }
    const DeferredWrite* waiting =
        deferredFor(activityId, target, {DeferredWrite::Status, DeferredWrite::StatusIfExists});
    // A waiting Status creates its row if need be, so it is the answer without a look at the file.
    // A waiting StatusIfExists counts only if the row exists, which the query below has to show.
    if (waiting && waiting->kind == DeferredWrite::Status)
        return waiting->status;
    const QPair<int, int> key(activityId, int(target));
    // Asked while an upload runs on the GUI thread: another program's lock
    // must not keep it waiting.
    const detail::LockWaitSuspended noWait(m_manager.db());
    QSqlQuery query(m_manager.db());
    query.prepare(QStringLiteral("SELECT status FROM activity_upload WHERE activity_id = :activity_id AND target = :target"));
    query.bindValue(QStringLiteral(":activity_id"), activityId);
    query.bindValue(QStringLiteral(":target"), velomira::model::uploadTargetName(target));
    if (!query.exec()) {
        if (heldOffByLock(query.lastError())) {
            // What this run last knew of it; else still to do, which has the
            // uploaders ask the service before they send anything.
            qCDebug(lcRide) << "The activity database is held by another program -- upload status of activity"
                            << activityId << "taken as last known";
            return m_knownStatus.value(key, INITIAL);
        }
        qCWarning(lcRide) << "Unable to get upload status for activity with id" << activityId << query.lastError();
        return FAIL;
    }
    if (!query.next())
        return FAIL;
    // The row exists, so the waiting StatusIfExists will apply to it, and its status is newer than
    // the stored one.
    if (waiting)
        return waiting->status;
    const QString text = query.value(0).toString();
    for (const UploadStatus status : {INITIAL, PREPARED, OK, FAIL, MERGED, QUEUED, NOT_SENT}) {
        if (text == uploadStatusText(status)) {
            m_knownStatus.insert(key, status);
            return status;
        }
    }
    return FAIL;
}

// Gives one entry per activity of the rider with at least one unsettled target, lowest activity id
// first. An empty list can also mean that the database was closed or the query failed.
std::vector<ActivityDatabase::UnfinishedUpload> ActivityDatabase::findUnfinishedUploads(int riderVmraId) const
{
    std::vector<UnfinishedUpload> uploads;
    if (!isOpen()) {
        qCWarning(lcRide) << "findUnfinishedUploads DB not open!";
        return uploads;
    }
    // Asked on the GUI thread: held off by another program's lock, the
    // uploads wait for a later run.
    const detail::LockWaitSuspended noWait(m_manager.db());
    QSqlQuery query(m_manager.db());
    // The WHERE drops settled rows before grouping, so a sum is NULL for a target that is settled
    // or has no row. With Velomira OK and Strava QUEUED, velomira is NULL and strava is 1, so
    // velomiraSettled becomes true and stravaSettled false. The quoted names must match the texts
    // of uploadTargetName and uploadStatusText.
    query.prepare(QStringLiteral(
        "SELECT u.activity_id, "
        "SUM(CASE WHEN u.target = 'Velomira' THEN 1 END) AS velomira, "
        "SUM(CASE WHEN u.target = 'Strava' THEN 1 END) AS strava, "
        "SUM(CASE WHEN u.target = 'TrainingPeaks' THEN 1 END) AS trainingpeaks, "
        "SUM(CASE WHEN u.target = 'Intervals.icu' THEN 1 END) AS intervalsicu "
        "FROM activity_upload u JOIN activity a ON a.id = u.activity_id JOIN rider r ON r.id = a.rider_id "
        "WHERE r.vmra_id = :vmra_rider_id AND u.status NOT IN ('OK', 'FAIL', 'MERGED', 'NOT_SENT') "
        "GROUP BY u.activity_id ORDER BY u.activity_id ASC"));
    query.bindValue(QStringLiteral(":vmra_rider_id"), riderVmraId);
    if (!query.exec()) {
        if (heldOffByLock(query.lastError()))
            qCInfo(lcRide) << "The activity database is held by another program -- unfinished uploads looked for later";
        else
            velomira::util::reportError(
                velomira::util::Database,
                QStringLiteral("Unable to execute query to find unfinished uploads: %1").arg(query.lastError().text()),
                Q_FUNC_INFO, __LINE__, 1);
    } else {
        while (query.next()) {
            UnfinishedUpload upload;
            upload.activityId = query.value(0).toInt();
            // The column numbers follow the order of the SELECT list, with the activity id at 0; a
            // target added there has to be read here at its own place.
            upload.velomiraSettled = query.isNull(1);
            upload.stravaSettled = query.isNull(2);
            upload.trainingPeaksSettled = query.isNull(3);
            upload.intervalsIcuSettled = query.isNull(4);
            uploads.push_back(upload);
        }
    }
    qCDebug(lcRide) << "Nr of unfinished uploads for rider" << riderVmraId << "is" << uploads.size();
    return uploads;
}

namespace {

// The longest wait the uploaders obey, for a hold kept without its wait.
constexpr qint64 kLongestHoldSeconds = 3 * 3600;

// The end of a stored hold on the clock that reads :now: no further ahead
// than its wait, and that wait no longer than the longest obeyed (a damaged
// page may give back any number, or none that is a number).
const QString kHoldEnd = QStringLiteral("min(not_before, :now + max(0, min(coalesce(hold_seconds, %1), %1)) * 1000)")
                             .arg(kLongestHoldSeconds);

} // namespace

// Sets the hold on rows still INITIAL or PREPARED; rows in other states stay as they are. True
// means that the statement ran, even if it matched no row.
bool ActivityDatabase::holdPendingUploads(UploadTarget target, const QDateTime& notBefore, const QDateTime& now)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "holdPendingUploads DB not open!";
        return false;
    }
    if (!notBefore.isValid())
        return false;
    // Held off, the hold is kept by the uploaders for this run only.
    const detail::LockWaitSuspended noWait(m_manager.db());
    m_manager.startTransaction();
    QSqlQuery query(m_manager.db());
    // A hold is only ever lengthened. If the stored one ends 60 seconds from now, a new one of 30
    // seconds changes nothing and one of 90 replaces it. NULL is asked for separately, because a
    // comparison with NULL is not true and rows without a hold would be passed over.
    query.prepare(QStringLiteral("UPDATE activity_upload SET not_before = :not_before, hold_seconds = :wait "
                                 "WHERE target = :target AND status IN ('INITIAL', 'PREPARED') "
                                 "AND (not_before IS NULL OR %1 < :not_before)")
                      .arg(kHoldEnd));
    query.bindValue(QStringLiteral(":not_before"), notBefore.toMSecsSinceEpoch());
    // The wait is stored beside the end so that kHoldEnd can still bound the hold after the clock
    // has moved. An end already past gives 0 rather than a negative wait.
    query.bindValue(QStringLiteral(":wait"), std::max<qint64>(0, now.secsTo(notBefore)));
    query.bindValue(QStringLiteral(":now"), now.toMSecsSinceEpoch());
    query.bindValue(QStringLiteral(":target"), velomira::model::uploadTargetName(target));
    const bool executed = query.exec();
    if (!executed)
        qCWarning(lcRide) << "Unable to keep the service's waiting time for" << velomira::model::uploadTargetName(target)
                          << query.lastError();
    m_manager.commit();
    return executed;
}

// Works in three steps: look for a hold reaching further ahead than its own wait, cut it if there
// is one, then read the latest end. The result is in UTC, may already lie in the past, and is
// invalid when no row of the target has a hold.
QDateTime ActivityDatabase::uploadsHeldUntil(UploadTarget target, const QDateTime& now)
{
    if (!isOpen())
        return {};
    const QString targetName = velomira::model::uploadTargetName(target);
    // Asked before every upload, on the GUI thread: held off by another
    // program's lock, the answer is the last one read (the uploaders keep
    // the holds they heard in this run themselves).
    const detail::LockWaitSuspended noWait(m_manager.db());
    // Cut where a clock set back stretched it, so that the wait runs from
    // here on and does not move on with the clock. Looked for first: a
    // write at every look would wait on anything that holds the database.
    const QString stretched = QStringLiteral("target = :target AND not_before > %1").arg(kHoldEnd);
    QSqlQuery find(m_manager.db());
    find.prepare(QStringLiteral("SELECT 1 FROM activity_upload WHERE %1 LIMIT 1").arg(stretched));
    find.bindValue(QStringLiteral(":now"), now.toMSecsSinceEpoch());
    find.bindValue(QStringLiteral(":target"), targetName);
    if (!find.exec() && heldOffByLock(find.lastError()))
        return m_knownHolds.value(int(target));
    if (find.next()) {
        // Ends the read before the same table is updated; LIMIT 1 leaves the SELECT unfinished
        // after its first row.
        find.finish();
        QSqlQuery cut(m_manager.db());
        cut.prepare(QStringLiteral("UPDATE activity_upload SET not_before = %1 WHERE %2").arg(kHoldEnd, stretched));
        cut.bindValue(QStringLiteral(":now"), now.toMSecsSinceEpoch());
        cut.bindValue(QStringLiteral(":target"), targetName);
        // A failed cut does not spoil this answer, since the query below applies the same bound as
        // it reads.
        if (!cut.exec())
            qCWarning(lcRide) << "Unable to cut a stretched hold for" << targetName << cut.lastError();
    }
    QSqlQuery query(m_manager.db());
    // An aggregate without GROUP BY returns a row even when nothing matches, so NULL, not a
    // missing row, tells that there is no hold. Rows without a hold give NULL and are passed over
    // by max().
    query.prepare(QStringLiteral("SELECT max(%1) FROM activity_upload WHERE target = :target").arg(kHoldEnd));
    query.bindValue(QStringLiteral(":now"), now.toMSecsSinceEpoch());
    query.bindValue(QStringLiteral(":target"), targetName);
    if (!query.exec()) {
        if (heldOffByLock(query.lastError()))
            return m_knownHolds.value(int(target));
        return {};
    }
    const QDateTime held = query.next() && !query.isNull(0)
                               ? QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC)
                               : QDateTime();
    // An invalid time is stored as well, so that a later locked look does not bring back a hold
    // the table no longer has.
    m_knownHolds.insert(int(target), held);
    return held;
}

} // namespace velomira::ride
