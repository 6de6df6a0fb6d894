#include "network/upload/thirdpartyuploader.h"

#include "network/upload/thirdpartyactivityuploadreply.h"
#include "network/upload/uploadclient.h"
#include "network/upload/uploadsinflight.h"
#include "ride/storage/fitfilewriter.h"
#include "util/logging.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

#include <memory>

namespace velomira::network {

using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;
using velomira::ride::ActivityDatabase;

namespace {

QByteArray fitBytes(const ActivityFile& activityFile)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!velomira::ride::FitFileWriter::writeFit(activityFile, &buffer)) {
        qCDebug(lcUpload) << "Error converting activity to fit";
        return {};
    }
    return buffer.data();
}

} // namespace

ThirdPartyUploader::ThirdPartyUploader(UploadClient& client, ActivityDatabase& activityDatabase, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_activityDatabase(activityDatabase)
    , m_target(client.uploadTarget())
    , m_targetName(velomira::model::uploadTargetName(m_target))
{
}

void ThirdPartyUploader::upload(const ActivitySummary& activitySummary, const QString& rlvDescription,
                                const ActivityFile& activityFile)
{
    qCDebug(lcUpload).noquote() << m_targetName << "Uploader::upload called";
    if (!m_client.hasToken()) {
        qCDebug(lcUpload).noquote() << m_targetName << "Uploader, no token configured. Not uploading";
        m_activityDatabase.updateActivityUploadStatusIfExists(activitySummary.id(), m_target, ActivityDatabase::OK);
        emit activityUploadFinished(activitySummary, false);
        return;
    }
    m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), m_target, ActivityDatabase::INITIAL);
    if (m_uploadsInFlight && activitySummary.id() > 0)
        m_uploadsInFlight->begin(activitySummary.id(), m_target);
    qCDebug(lcUpload).noquote() << m_targetName << "Uploader::upload calling createTcxAndUpload";
    createTcxAndUpload(activitySummary, rlvDescription, activityFile);
}

void ThirdPartyUploader::createTcxAndUpload(const ActivitySummary& activitySummary, const QString& rlvDescription,
                                            const ActivityFile& activityFile)
{
    qCDebug(lcUpload).noquote() << m_targetName << "Uploader, creating TCX for upload and uploading";
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, activitySummary, rlvDescription] {
        watcher->deleteLater();
        const QByteArray bytes = watcher->result();
        if (bytes.isEmpty()) {
            qCWarning(lcUpload).noquote() << m_targetName << "Uploader, activity produced no FIT data -- not uploading";
            giveUpOrRetryLater(activitySummary, true);
            return;
        }
        performUpload(activitySummary, rlvDescription, bytes, 1);
    });
    watcher->setFuture(QtConcurrent::run([activityFile] { return fitBytes(activityFile); }));
}

void ThirdPartyUploader::performUpload(const ActivitySummary& activitySummary, const QString& rlvDescription,
                                       const QByteArray& bytes, int attempt)
{
    qCDebug(lcUpload).noquote() << m_targetName << "Uploader, attempting upload";
    ThirdPartyActivityUploadReply* reply = m_client.uploadRide(activitySummary, rlvDescription, bytes);
    // Exactly one of the answer, the watchdog and the reply's early end decides the attempt.
    auto settled = std::make_shared<bool>(false);

    auto* watchdog = new QTimer(reply);
    watchdog->setSingleShot(true);
    watchdog->setInterval(m_watchdogMs);
    connect(reply, &ThirdPartyActivityUploadReply::finished, watchdog, &QTimer::stop);
    connect(watchdog, &QTimer::timeout, this, [this, reply, settled, activitySummary] {
        if (*settled)
            return;
        *settled = true;
        qCWarning(lcUpload).noquote() << m_targetName << "Uploader, upload watchdog timed out (no response) -- failing";
        reply->disconnect(this);
        reply->deleteLater();
        giveUpOrRetryLater(activitySummary, false);
    });

    connect(reply, &ThirdPartyActivityUploadReply::uploadProgress, this,
            [this, watchdog](qlonglong sent, qlonglong total) {
                // An upload that still moves is not stalled, however long it takes.
                watchdog->start();
                emit uploadProgress(total == 0 ? 0 : int(double(sent) / double(total) * 100.0));
            });

    auto failedAttempt = [this, activitySummary, rlvDescription, bytes, attempt] {
        if (attempt >= ATTEMPTS_PER_SESSION) {
            giveUpOrRetryLater(activitySummary, false);
            return;
        }
        qCDebug(lcUpload).noquote() << m_targetName << "Uploader, upload failed in attempt nr" << attempt << ", retrying";
        performUpload(activitySummary, rlvDescription, bytes, attempt + 1);
    };

    connect(reply, &ThirdPartyActivityUploadReply::finished, this, [this, reply, settled, activitySummary, failedAttempt] {
        if (*settled)
            return;
        *settled = true;
        reply->deleteLater();
        if (reply->statusOk())
            onUploadReady(activitySummary, true);
        else if (reply->keepsRidePending())
            keepPending(activitySummary);
        else
            failedAttempt();
    });
    // A reply that goes away without an outcome is a failed attempt, not a
    // session left hanging.
    connect(reply, &QObject::destroyed, this, [this, settled, failedAttempt] {
        if (*settled)
            return;
        *settled = true;
        qCWarning(lcUpload).noquote() << m_targetName << "Uploader, upload reply abandoned -- failing the attempt";
        failedAttempt();
    });
    watchdog->start();
}

void ThirdPartyUploader::onUploadReady(const ActivitySummary& activitySummary, bool uploadPerformed)
{
    qCDebug(lcUpload).noquote() << m_targetName << "Uploader, upload succeeded";
    m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), m_target, ActivityDatabase::OK);
    endSession(activitySummary);
    emit uploadProgress(100);
    emit activityUploadFinished(activitySummary, uploadPerformed);
}

void ThirdPartyUploader::giveUpOrRetryLater(const ActivitySummary& activitySummary, bool noFitData)
{
    endSession(activitySummary);
    if (!noFitData) {
        const int count = m_activityDatabase.incrementUploadAttempts(activitySummary.id(), m_target);
        if (count < 1) {
            qCWarning(lcUpload).noquote() << m_targetName
                                          << "Uploader, upload failed (attempt count unavailable -- will retry)";
            emit uploadProgress(100);
            emit activityUploadFailed(activitySummary);
            return;
        }
        if (count < SESSIONS_BEFORE_GIVING_UP) {
            qCWarning(lcUpload).noquote() << m_targetName << "Uploader, upload failed -- attempt" << count << "of"
                                          << SESSIONS_BEFORE_GIVING_UP << "; will retry on a later start";
            emit uploadProgress(100);
            emit activityUploadFailed(activitySummary);
            return;
        }
    }
    qCWarning(lcUpload).noquote() << m_targetName << "Uploader, GIVING UP on activity" << activitySummary.id()
                                  << (noFitData ? "(no FIT data -- permanent)" : "(failed 3 sessions)");
    m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), m_target, ActivityDatabase::FAIL);
    emit uploadProgress(100);
    emit activityUploadFailed(activitySummary);
    emit activityUploadGivenUp(activitySummary, m_targetName, !noFitData);
}

void ThirdPartyUploader::keepPending(const ActivitySummary& activitySummary)
{
    qCWarning(lcUpload).noquote() << m_targetName
                                  << "Uploader, service not usable now -- ride kept pending, attempt not counted";
    endSession(activitySummary);
    emit uploadProgress(100);
    emit activityUploadFailed(activitySummary);
}

void ThirdPartyUploader::endSession(const ActivitySummary& activitySummary)
{
    if (m_uploadsInFlight)
        m_uploadsInFlight->end(activitySummary.id(), m_target);
}

void ThirdPartyUploader::markUploadDeferred(const ActivitySummary& activitySummary)
{
    if (!m_client.hasToken())
        return;
    qCDebug(lcUpload).noquote() << m_targetName << "upload deferred into a merged queue activity; row kept pending";
    m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), m_target, ActivityDatabase::INITIAL);
    // Held for the merged upload: a recovery run meanwhile must not send it alone as well.
    if (m_uploadsInFlight && activitySummary.id() > 0)
        m_uploadsInFlight->begin(activitySummary.id(), m_target);
}

void ThirdPartyUploader::markUploadMerged(const ActivitySummary& activitySummary)
{
    if (!m_client.hasToken())
        return;
    qCDebug(lcUpload).noquote() << m_targetName << "activity uploaded as part of a merged queue activity";
    m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), m_target, ActivityDatabase::MERGED);
    endSession(activitySummary);
}

} // namespace velomira::network
