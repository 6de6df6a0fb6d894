#include "network/upload/vmrauploader.h"

#include "network/activityreplies.h"
#include "network/upload/uploadsinflight.h"
#include "network/velomiraapiclient.h"
#include "ride/storage/fitfilewriter.h"
#include "util/errorreport.h"
#include "util/logging.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

#include <chrono>
#include <memory>

namespace velomira::network {

using velomira::model::ActivityFile;
using velomira::model::ActivityMetaData;
using velomira::model::ActivitySummary;
using velomira::model::UploadTarget;
using velomira::ride::ActivityDatabase;

namespace {

const UploadTarget kTarget = UploadTarget::Velomira;

QByteArray ridePartFit(const ActivityFile& ridePart)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!velomira::ride::FitFileWriter::writeFit(ridePart, &buffer)) {
        velomira::util::reportError(velomira::util::Logic,
                                    QStringLiteral("FitFileWriter::writeFit returned false -- activity data may not "
                                                   "upload to Velomira"),
                                    Q_FUNC_INFO, __LINE__, 1);
        return {};
    }
    return buffer.data();
}

} // namespace

VmraUploader::VmraUploader(ActivityDatabase& activityDatabase, VelomiraApiClient& apiClient, QObject* parent)
    : QObject(parent)
    , m_activityDatabase(activityDatabase)
    , m_apiClient(apiClient)
{
}

void VmraUploader::uploadActivity(const ActivityMetaData& activityMetaData, const ActivitySummary& activitySummary,
                                  const ActivityFile& activityFile)
{
    const ActivityFile ridePart = activityFile.onlyForRidePart();
    const ActivitySummary working = ActivityDatabase::copySummaryForOnlyRidePart(activitySummary, ridePart);
    if (activitySummary.hasVmraId()) {
        if (m_uploadsInFlight && working.id() > 0)
            m_uploadsInFlight->begin(working.id(), kTarget);
        createTcxAndUpload(working, ridePart);
        return;
    }
    uploadMetaDataToVelomiraApi(activityMetaData, working, ridePart, 1);
}

void VmraUploader::uploadMetaDataToVelomiraApi(const ActivityMetaData& activityMetaData,
                                               const ActivitySummary& activitySummary, const ActivityFile& ridePart,
                                               int attempt)
{
    if (activitySummary.type() != ActivitySummary::WEB_RIDE
        || activitySummary.rideDurationSeconds().count() < SHORTEST_RIDE_SECONDS) {
        m_activityDatabase.updateActivityUploadStatusIfExists(activitySummary.id(), kTarget, ActivityDatabase::OK);
        endSession(activitySummary);
        emit metaDataUploadFinished(activitySummary);
        emit activityUploadFinished(activitySummary);
        return;
    }
    if (attempt == 1 && m_uploadsInFlight && activitySummary.id() > 0)
        m_uploadsInFlight->begin(activitySummary.id(), kTarget);
    m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), kTarget, ActivityDatabase::INITIAL);
    qCDebug(lcUpload) << "Uploading activity metadata to API, attempt nr" << attempt;

    SaveActivityMetaDataReply* reply = m_apiClient.saveActivityMetaData(activityMetaData, activitySummary);
    auto settled = std::make_shared<bool>(false);
    auto failedAttempt = [this, activityMetaData, activitySummary, ridePart, attempt] {
        if (attempt < ATTEMPTS_PER_STEP) {
            uploadMetaDataToVelomiraApi(activityMetaData, activitySummary, ridePart, attempt + 1);
            return;
        }
        qCWarning(lcUpload) << "Unable to save activity meta data, not uploading activity";
        onMetaDataUploadFailed(activitySummary);
    };
    connect(reply, &NetworkReply::finished, this, [this, reply, settled, activitySummary, ridePart, failedAttempt] {
        if (std::exchange(*settled, true))
            return;
        reply->deleteLater();
        // An answer without the activity's id leaves nothing to send the file under.
        if (reply->statusOk() && reply->activityId() > 0) {
            qCDebug(lcUpload) << "Activity meta data saved to API";
            onMetaDataUploadFinished(reply->activityId(), activitySummary, ridePart);
            return;
        }
        if (reply->statusOk())
            qCWarning(lcUpload) << "Activity meta data answer carries no activity id -- failed attempt";
        failedAttempt();
    });
    connect(reply, &NetworkReply::abandoned, this, [reply, settled, failedAttempt] {
        if (std::exchange(*settled, true))
            return;
        reply->deleteLater();
        qCWarning(lcUpload) << "Activity meta data request abandoned -- failed attempt";
        failedAttempt();
    });
}

void VmraUploader::onMetaDataUploadFinished(int vmraId, const ActivitySummary& activitySummary,
                                            const ActivityFile& ridePart)
{
    m_activityDatabase.saveActivityVelomiraId(activitySummary.id(), vmraId);
    m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), kTarget, ActivityDatabase::PREPARED);
    const ActivitySummary withId = activitySummary.withVmraId(vmraId);
    createTcxAndUpload(withId, ridePart);
    requestStats(withId);
}

void VmraUploader::requestStats(const ActivitySummary& activitySummary)
{
    QNetworkRequest request =
        m_apiClient.createRequest(QStringLiteral("/api/user/activity/%1/stats").arg(activitySummary.vmraId()));
    auto* reply = new ActivityStatsReply(m_apiClient.get(request, std::chrono::milliseconds(STATS_TIMEOUT_MS)));
    auto emitted = std::make_shared<bool>(false);
    connect(reply, &NetworkReply::finished, this, [this, reply, emitted, activitySummary] {
        reply->deleteLater();
        QJsonObject stats;
        if (reply->statusOk()) {
            qCDebug(lcUpload) << "Activity stats received for the Strava description";
            stats = reply->stats();
        }
        if (!std::exchange(*emitted, true))
            emit metaDataUploadFinished(activitySummary.withShareStats(stats));
    });
    connect(reply, &NetworkReply::abandoned, reply, &QObject::deleteLater);
    connect(reply, &QObject::destroyed, this, [this, emitted, activitySummary] {
        if (!std::exchange(*emitted, true))
            emit metaDataUploadFinished(activitySummary.withShareStats(QJsonObject()));
    });
}

void VmraUploader::onMetaDataUploadFailed(const ActivitySummary& activitySummary)
{
    endSession(activitySummary);
    const bool givenUp = countFailureOrGiveUp(activitySummary);
    emit metaDataUploadFailed(activitySummary);
    if (givenUp)
        emit activityUploadGivenUp(activitySummary, velomira::model::uploadTargetName(kTarget), true);
}

void VmraUploader::createTcxAndUpload(const ActivitySummary& activitySummary, const ActivityFile& ridePart)
{
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, activitySummary] {
        watcher->deleteLater();
        uploadToVelomiraApi(activitySummary, watcher->result(), 1);
    });
    watcher->setFuture(QtConcurrent::run([ridePart] { return ridePartFit(ridePart); }));
}

void VmraUploader::uploadToVelomiraApi(const ActivitySummary& activitySummary, const QByteArray& fitBytes, int attempt)
{
    qCDebug(lcUpload) << "Uploading activity content data to API, attempt" << attempt << "(FIT)";
    SaveActivityDataReply* reply = m_apiClient.saveActivityFileFit(activitySummary.vmraId(), fitBytes);
    auto settled = std::make_shared<bool>(false);

    auto* idle = new QTimer(reply);
    idle->setSingleShot(true);
    idle->setInterval(m_contentIdleMs);
    connect(idle, &QTimer::timeout, reply, [reply] {
        qCWarning(lcUpload) << "Activity content upload shows no progress -- aborting the attempt";
        reply->abort();
    });
    connect(reply, &SaveActivityDataReply::uploadProgress, this, [this, idle](qlonglong sent, qlonglong total) {
        idle->start();
        emit uploadProgress(total == 0 ? 0 : int(sent * 100 / total));
    });

    auto failedAttempt = [this, activitySummary, fitBytes, attempt] {
        if (attempt < ATTEMPTS_PER_STEP) {
            uploadToVelomiraApi(activitySummary, fitBytes, attempt + 1);
            return;
        }
        qCWarning(lcUpload) << "Unable to upload activity content to API";
        onActivityUploadFailed(activitySummary);
    };
    connect(reply, &NetworkReply::finished, this, [this, reply, settled, activitySummary, failedAttempt] {
        if (std::exchange(*settled, true))
            return;
        reply->deleteLater();
        if (reply->statusOk()) {
            qCDebug(lcUpload) << "Activity uploaded to API";
            m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), kTarget, ActivityDatabase::OK);
            endSession(activitySummary);
            emit activityUploadFinished(activitySummary);
            return;
        }
        failedAttempt();
    });
    connect(reply, &NetworkReply::abandoned, this, [reply, settled, failedAttempt] {
        if (std::exchange(*settled, true))
            return;
        reply->deleteLater();
        qCWarning(lcUpload) << "Activity content request abandoned -- failed attempt";
        failedAttempt();
    });
    idle->start();
}

void VmraUploader::onActivityUploadFailed(const ActivitySummary& activitySummary)
{
    endSession(activitySummary);
    const bool givenUp = countFailureOrGiveUp(activitySummary);
    emit activityUploadFailed(activitySummary);
    if (givenUp)
        emit activityUploadGivenUp(activitySummary, velomira::model::uploadTargetName(kTarget), true);
}

bool VmraUploader::countFailureOrGiveUp(const ActivitySummary& activitySummary)
{
    const int count = m_activityDatabase.incrementUploadAttempts(activitySummary.id(), kTarget);
    if (count < 1) {
        qCWarning(lcUpload) << "Velomira upload failed (attempt count unavailable -- will retry)";
        return false;
    }
    if (count >= SESSIONS_BEFORE_GIVING_UP) {
        qCWarning(lcUpload) << "Velomira upload: GIVING UP on activity" << activitySummary.id() << "(failed"
                            << SESSIONS_BEFORE_GIVING_UP << "sessions)";
        m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), kTarget, ActivityDatabase::FAIL);
        return true;
    }
    qCWarning(lcUpload) << "Velomira upload failed -- attempt" << count << "of" << SESSIONS_BEFORE_GIVING_UP
                        << "; will retry on a later start";
    return false;
}

void VmraUploader::endSession(const ActivitySummary& activitySummary)
{
    if (m_uploadsInFlight)
        m_uploadsInFlight->end(activitySummary.id(), kTarget);
}

} // namespace velomira::network
