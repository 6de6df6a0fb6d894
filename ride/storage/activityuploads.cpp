// The upload state of stored activities, per target.
#include "ride/storage/activitydatabase.h"

#include "ride/storage/databasemanager.h"
#include "util/errorreport.h"
#include "util/logging.h"

#include <QSqlError>
#include <QSqlQuery>

using velomira::model::UploadTarget;

namespace velomira::ride {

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
    }
    return QStringLiteral("FAIL");
}

bool ActivityDatabase::queueUploads(int activityId)
{
    QSqlQuery query(m_manager.db());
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
    m_manager.startTransaction();
    QSqlQuery query(m_manager.db());
    query.prepare(QStringLiteral("UPDATE activity SET vmra_id = :vmra_id WHERE id = :activity_id"));
    query.bindValue(QStringLiteral(":vmra_id"), vmraId);
    query.bindValue(QStringLiteral(":activity_id"), activityId);
    const bool executed = query.exec();
    if (!executed)
        qCWarning(lcRide) << "Unable to update vmra id for activity with id" << activityId;
    const bool ok = executed && query.numRowsAffected() == 1;
    m_manager.commit();
    return ok;
}

bool ActivityDatabase::saveActivityUploadStatus(int activityId, UploadTarget target, UploadStatus status)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "saveActivityUploadStatus DB not open!";
        return false;
    }
    m_manager.startTransaction();
    QSqlQuery query(m_manager.db());
    query.prepare(QStringLiteral(
        "INSERT INTO activity_upload (activity_id, target, status, attempts) VALUES (:activity_id, :target, :status, 0) "
        "ON CONFLICT(activity_id, target) DO UPDATE SET status = excluded.status"));
    query.bindValue(QStringLiteral(":activity_id"), activityId);
    query.bindValue(QStringLiteral(":target"), velomira::model::uploadTargetName(target));
    query.bindValue(QStringLiteral(":status"), uploadStatusText(status));
    const bool executed = query.exec();
    if (!executed)
        qCWarning(lcRide) << "Unable to update upload status for activity with id" << activityId << query.lastError();
    const bool ok = executed && query.numRowsAffected() == 1;
    m_manager.commit();
    return ok;
}

int ActivityDatabase::incrementUploadAttempts(int activityId, UploadTarget target)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "incrementUploadAttempts DB not open!";
        return 0;
    }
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

bool ActivityDatabase::updateActivityUploadStatusIfExists(int activityId, UploadTarget target, UploadStatus status)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "updateActivityUploadStatusIfExists DB not open!";
        return false;
    }
    m_manager.startTransaction();
    QSqlQuery query(m_manager.db());
    query.prepare(QStringLiteral(
        "UPDATE activity_upload SET status = :status WHERE activity_id = :activity_id AND target = :target"));
    query.bindValue(QStringLiteral(":status"), uploadStatusText(status));
    query.bindValue(QStringLiteral(":activity_id"), activityId);
    query.bindValue(QStringLiteral(":target"), velomira::model::uploadTargetName(target));
    const bool executed = query.exec();
    if (!executed)
        qCWarning(lcRide) << "Unable to update upload status for activity with id" << activityId << query.lastError();
    const bool ok = executed && query.numRowsAffected() >= 1;
    m_manager.commit();
    return ok;
}

ActivityDatabase::UploadStatus ActivityDatabase::activityUploadStatusForTarget(int activityId, UploadTarget target)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "activityUploadStatusForTarget DB not open!";
        return FAIL;
    }
    QSqlQuery query(m_manager.db());
    query.prepare(QStringLiteral("SELECT status FROM activity_upload WHERE activity_id = :activity_id AND target = :target"));
    query.bindValue(QStringLiteral(":activity_id"), activityId);
    query.bindValue(QStringLiteral(":target"), velomira::model::uploadTargetName(target));
    if (!query.exec()) {
        qCWarning(lcRide) << "Unable to get upload status for activity with id" << activityId << query.lastError();
        return FAIL;
    }
    if (!query.next())
        return FAIL;
    const QString text = query.value(0).toString();
    for (const UploadStatus status : {INITIAL, PREPARED, OK, FAIL, MERGED, QUEUED}) {
        if (text == uploadStatusText(status))
            return status;
    }
    return FAIL;
}

std::vector<ActivityDatabase::UnfinishedUpload> ActivityDatabase::findUnfinishedUploads(int riderVmraId) const
{
    std::vector<UnfinishedUpload> uploads;
    if (!isOpen()) {
        qCWarning(lcRide) << "findUnfinishedUploads DB not open!";
        return uploads;
    }
    QSqlQuery query(m_manager.db());
    query.prepare(QStringLiteral(
        "SELECT u.activity_id, "
        "SUM(CASE WHEN u.target = 'Velomira' THEN 1 END) AS velomira, "
        "SUM(CASE WHEN u.target = 'Strava' THEN 1 END) AS strava, "
        "SUM(CASE WHEN u.target = 'TrainingPeaks' THEN 1 END) AS trainingpeaks, "
        "SUM(CASE WHEN u.target = 'Intervals.icu' THEN 1 END) AS intervalsicu "
        "FROM activity_upload u JOIN activity a ON a.id = u.activity_id JOIN rider r ON r.id = a.rider_id "
        "WHERE r.vmra_id = :vmra_rider_id AND u.status NOT IN ('OK', 'FAIL', 'MERGED') "
        "GROUP BY u.activity_id ORDER BY u.activity_id ASC"));
    query.bindValue(QStringLiteral(":vmra_rider_id"), riderVmraId);
    if (!query.exec()) {
        velomira::util::reportError(
            velomira::util::Database,
            QStringLiteral("Unable to execute query to find unfinished uploads: %1").arg(query.lastError().text()),
            Q_FUNC_INFO, __LINE__, 1);
    } else {
        while (query.next()) {
            UnfinishedUpload upload;
            upload.activityId = query.value(0).toInt();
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

bool ActivityDatabase::holdPendingUploads(UploadTarget target, const QDateTime& notBefore)
{
    if (!isOpen()) {
        qCWarning(lcRide) << "holdPendingUploads DB not open!";
        return false;
    }
    if (!notBefore.isValid())
        return false;
    m_manager.startTransaction();
    QSqlQuery query(m_manager.db());
    query.prepare(QStringLiteral(
        "UPDATE activity_upload SET not_before = :not_before WHERE target = :target "
        "AND status IN ('INITIAL', 'PREPARED') AND (not_before IS NULL OR not_before < :not_before)"));
    query.bindValue(QStringLiteral(":not_before"), notBefore.toMSecsSinceEpoch());
    query.bindValue(QStringLiteral(":target"), velomira::model::uploadTargetName(target));
    const bool executed = query.exec();
    if (!executed)
        qCWarning(lcRide) << "Unable to keep the service's waiting time for" << velomira::model::uploadTargetName(target)
                          << query.lastError();
    m_manager.commit();
    return executed;
}

QDateTime ActivityDatabase::uploadsHeldUntil(UploadTarget target) const
{
    if (!isOpen())
        return {};
    QSqlQuery query(m_manager.db());
    query.prepare(QStringLiteral("SELECT max(not_before) FROM activity_upload WHERE target = :target"));
    query.bindValue(QStringLiteral(":target"), velomira::model::uploadTargetName(target));
    if (!query.exec() || !query.next() || query.isNull(0))
        return {};
    return QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC);
}

} // namespace velomira::ride
