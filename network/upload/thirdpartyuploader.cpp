/*
 * Sends rides to one outside service and records in the activity database what became of them.
 * upload() marks the ride as pending, createTcxAndUpload() converts it in the background and
 * performUpload() sends it. When an answer is lost, lookUp() asks whether the service holds the
 * ride before it is sent again. A started upload ends in onUploadReady(), giveUpOrRetryLater(),
 * giveUp() or keepPending(), which release the ride through endSession() and emit the signals.
 * Failures count on two levels: attempts within a session are passed along as a parameter, failed
 * sessions are counted in the database.
 */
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

// Runs on a pool thread and therefore works on its argument alone. An empty array stands for a
// failed conversion.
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

// m_targetName is computed from m_target, so m_target has to be declared before it in the class:
// members are initialised in the order of their declaration.
ThirdPartyUploader::ThirdPartyUploader(UploadClient& client, ActivityDatabase& activityDatabase, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_activityDatabase(activityDatabase)
    , m_target(client.uploadTarget())
    , m_targetName(velomira::model::uploadTargetName(m_target))
    , m_nowUtc([] { return QDateTime::currentDateTimeUtc(); })
{
}

void ThirdPartyUploader::upload(const ActivitySummary& activitySummary, const QString& rlvDescription,
                                const ActivityFile& activityFile)
{
    qCDebug(lcUpload).noquote() << m_targetName << "Uploader::upload called";
    // Without a token an existing row is settled as OK, so that it does not stay pending, and the
    // false in the signal says that nothing was sent. The ride is not marked as in flight yet, so
    // there is no mark to clear.
    if (!m_client.hasToken()) {
        qCDebug(lcUpload).noquote() << m_targetName << "Uploader, no token configured. Not uploading";
        m_activityDatabase.updateActivityUploadStatusIfExists(activitySummary.id(), m_target, ActivityDatabase::OK);
        emit activityUploadFinished(activitySummary, false);
        return;
    }
    // A ride left pending by an earlier session may have reached the service
    // then, its answer lost or the application closed meanwhile.
    const ActivityDatabase::UploadStatus before =
        m_activityDatabase.activityUploadStatusForTarget(activitySummary.id(), m_target);
    // The status has to be read before the next line writes INITIAL; read afterwards, every ride
    // would look resumed and be looked up first.
    const bool resumed = before == ActivityDatabase::INITIAL || before == ActivityDatabase::PREPARED;
    m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), m_target, ActivityDatabase::INITIAL);
    // endSession() takes this mark away again, so each way an upload can end has to call it, or
    // the ride would stay marked as in flight.
    if (m_uploadsInFlight && activitySummary.id() > 0)
        m_uploadsInFlight->begin(activitySummary.id(), m_target);
    qCDebug(lcUpload).noquote() << m_targetName << "Uploader::upload calling createTcxAndUpload";
    createTcxAndUpload(activitySummary, rlvDescription, activityFile, resumed);
}

// The data made here is FIT, whatever the name says. The conversion runs on another thread, and
// the handler below continues on the uploader's own.
void ThirdPartyUploader::createTcxAndUpload(const ActivitySummary& activitySummary, const QString& rlvDescription,
                                            const ActivityFile& activityFile, bool resumed)
{
    qCDebug(lcUpload).noquote() << m_targetName << "Uploader, creating TCX for upload and uploading";
    // As a child of the uploader the watcher goes away with it, and the handler then never runs.
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this,
            [this, watcher, activitySummary, rlvDescription, resumed] {
                watcher->deleteLater();
                const QByteArray bytes = watcher->result();
                // Missing data counts as permanent: true makes giveUpOrRetryLater() give up at
                // once, without counting a session.
                if (bytes.isEmpty()) {
                    qCWarning(lcUpload).noquote() << m_targetName
                                                  << "Uploader, activity produced no FIT data -- not uploading";
                    giveUpOrRetryLater(activitySummary, true);
                    return;
                }
                // A ride that was not pending before cannot have been left half sent by an earlier
                // session, so it goes out without a lookup.
                if (!resumed) {
                    performUpload(activitySummary, rlvDescription, bytes, 1);
                    return;
                }
                lookUp(activitySummary, [this, activitySummary, rlvDescription, bytes](LookupResult result) {
                    if (result == LookupResult::Present) {
                        qCInfo(lcUpload).noquote() << m_targetName
                                                   << "Uploader, the service holds the ride already -- not sent again";
                        onUploadReady(activitySummary, true);
                    } else if (result == LookupResult::Absent || result == LookupResult::Refused) {
                        performUpload(activitySummary, rlvDescription, bytes, 1);
                    } else {
                        // Unknown is no ground for sending, which could create the ride twice, nor
                        // for giving up, so the ride waits for a later session.
                        keepPending(activitySummary);
                    }
                });
            });
    // Set only after the connection above is made, so that a conversion that ends quickly is not
    // missed. The job holds its own copy of the activity file and does not depend on the caller's.
    watcher->setFuture(QtConcurrent::run([activityFile] { return fitBytes(activityFile); }));
}

void ThirdPartyUploader::performUpload(const ActivitySummary& activitySummary, const QString& rlvDescription,
                                       const QByteArray& bytes, int attempt)
{
    // Checked before each attempt, retries included, so a wait that another ride ran into or that
    // an earlier session stored holds this one back too.
    if (heldUntil().isValid()) {
        keepPending(activitySummary);
        return;
    }
    qCDebug(lcUpload).noquote() << m_targetName << "Uploader, attempting upload";
    ThirdPartyActivityUploadReply* reply = m_client.uploadRide(activitySummary, rlvDescription, bytes);
    // Exactly one of the answer, the watchdog and the reply's early end decides the attempt.
    auto settled = std::make_shared<bool>(false);

    // As a child of the reply the timer is deleted with it and cannot fire for a reply that is
    // gone.
    auto* watchdog = new QTimer(reply);
    watchdog->setSingleShot(true);
    watchdog->setInterval(m_watchdogMs);
    connect(reply, &ThirdPartyActivityUploadReply::finished, watchdog, &QTimer::stop);
    connect(watchdog, &QTimer::timeout, this, [this, reply, settled, activitySummary, rlvDescription, bytes, attempt] {
        if (*settled)
            return;
        *settled = true;
        qCWarning(lcUpload).noquote() << m_targetName << "Uploader, upload watchdog timed out (no response) -- failing";
        // The reply lives on until the event loop deletes it; cutting its connections to the
        // uploader keeps a late answer, progress or its destruction from being handled.
        reply->disconnect(this);
        reply->deleteLater();
        // The upload may have arrived all the same; a time-out is not retried within the session.
        afterLostAnswer(activitySummary, rlvDescription, bytes, attempt, false);
    });

    // Holds the byte count at the last restart of the watchdog. The timer starts afresh only after
    // a gain of WATCHDOG_PROGRESS_BYTES, so an upload that gains less than that in a whole
    // interval still times out. The isActive() test keeps late progress from reviving a stopped
    // timer.
    auto sentAtWatchdogStart = std::make_shared<qlonglong>(0);
    connect(reply, &ThirdPartyActivityUploadReply::uploadProgress, this,
            [this, watchdog, sentAtWatchdogStart](qlonglong sent, qlonglong total) {
                // An upload that still moves is not stalled, however long it takes.
                if (sent - *sentAtWatchdogStart >= WATCHDOG_PROGRESS_BYTES && watchdog->isActive()) {
                    *sentAtWatchdogStart = sent;
                    watchdog->start();
                }
                // 512 of 2048 bytes gives 25, with fractions cut off; the test for 0 avoids a
                // division by zero.
                emit uploadProgress(total == 0 ? 0 : int(double(sent) / double(total) * 100.0));
            });

    connect(reply, &ThirdPartyActivityUploadReply::finished, this,
            [this, reply, settled, activitySummary, rlvDescription, bytes, attempt] {
                if (*settled)
                    return;
                *settled = true;
                // The reply stays readable for the rest of this handler, as deletion waits for the
                // event loop.
                reply->deleteLater();
                const RetryAfter retryAfter = reply->retryAfter();
                // The order of these tests matters. A duplicate counts as success whatever its
                // status, and a wait, a pending ride and a lost answer are sorted out before what
                // remains is taken for a plain failure, the one case that leads to another attempt
                // without a lookup.
                if (reply->statusOk() || reply->isDuplicate()) {
                    if (reply->isDuplicate())
                        qCInfo(lcUpload).noquote() << m_targetName << "Uploader, the service holds the ride already";
                    onUploadReady(activitySummary, true);
                } else if (retryAfter.isValid()) {
                    // The hold is set first, because keepPending() asks heldUntil() for the time
                    // it logs.
                    hold(retryAfter.notBefore(m_nowUtc()));
                    keepPending(activitySummary);
                } else if (reply->keepsRidePending()) {
                    keepPending(activitySummary);
                } else if (reply->answerLost()) {
                    afterLostAnswer(activitySummary, rlvDescription, bytes, attempt, true);
                } else {
                    failedAttempt(activitySummary, rlvDescription, bytes, attempt);
                }
            });
    // A reply that goes away without an outcome may have been sent: a lost answer.
    connect(reply, &QObject::destroyed, this, [this, settled, activitySummary, rlvDescription, bytes, attempt] {
        // This also fires after an ordinary ending, when the reply is finally deleted; the flag is
        // set by then and nothing more happens.
        if (*settled)
            return;
        *settled = true;
        qCWarning(lcUpload).noquote() << m_targetName << "Uploader, upload reply abandoned -- failing the attempt";
        afterLostAnswer(activitySummary, rlvDescription, bytes, attempt, true);
    });
    // Started last, once all handlers are in place.
    watchdog->start();
}

void ThirdPartyUploader::failedAttempt(const ActivitySummary& activitySummary, const QString& rlvDescription,
                                       const QByteArray& bytes, int attempt)
{
    // Attempts count from 1, so a session sends a ride at most ATTEMPTS_PER_SESSION times before
    // it is counted as failed.
    if (attempt >= ATTEMPTS_PER_SESSION) {
        giveUpOrRetryLater(activitySummary, false);
        return;
    }
    qCDebug(lcUpload).noquote() << m_targetName << "Uploader, upload failed in attempt nr" << attempt << ", retrying";
    // Sent again without a pause and with the same bytes; the ride is not converted anew.
    performUpload(activitySummary, rlvDescription, bytes, attempt + 1);
}

void ThirdPartyUploader::afterLostAnswer(const ActivitySummary& activitySummary, const QString& rlvDescription,
                                         const QByteArray& bytes, int attempt, bool retryInSession)
{
    // Absent and Refused pass the first two tests. Then retryInSession decides: true goes on to
    // the next attempt, false, as after a time-out, ends the session and counts it as failed.
    lookUp(activitySummary, [=, this](LookupResult result) {
        if (result == LookupResult::Present) {
            qCInfo(lcUpload).noquote() << m_targetName << "Uploader, answer lost but the service holds the ride";
            onUploadReady(activitySummary, true);
        } else if (result == LookupResult::Unknown) {
            qCWarning(lcUpload).noquote() << m_targetName
                                          << "Uploader, answer lost and the service cannot tell whether it holds the "
                                             "ride -- kept pending, not counted";
            keepPending(activitySummary);
        } else if (retryInSession) {
            failedAttempt(activitySummary, rlvDescription, bytes, attempt);
        } else {
            giveUpOrRetryLater(activitySummary, false);
        }
    });
}

// Calls then at most once, with Unknown when no answer comes. During a hold this happens before
// lookUp() returns, otherwise on a later signal, so callers must be ready for both.
void ThirdPartyUploader::lookUp(const ActivitySummary& activitySummary, std::function<void(LookupResult)> then)
{
    // A service that asked to wait is not asked this either.
    if (heldUntil().isValid()) {
        then(LookupResult::Unknown);
        return;
    }
    RideLookupReply* reply = m_client.findUploadedRide(activitySummary);
    auto settled = std::make_shared<bool>(false);
    auto* watchdog = new QTimer(reply);
    watchdog->setSingleShot(true);
    connect(watchdog, &QTimer::timeout, this, [this, reply, settled, then] {
        // std::exchange() sets the flag and returns its old value: the first handler to run gets
        // false and goes on, the others get true and leave.
        if (std::exchange(*settled, true))
            return;
        qCWarning(lcUpload).noquote() << m_targetName << "Uploader, no answer to whether the service holds the ride";
        reply->disconnect(this);
        reply->deleteLater();
        then(LookupResult::Unknown);
    });
    connect(reply, &RideLookupReply::finished, this, [this, reply, settled, then] {
        if (std::exchange(*settled, true))
            return;
        reply->deleteLater();
        const RetryAfter retryAfter = reply->retryAfter();
        // Recorded before then runs, because then may go on to performUpload(), which must already
        // see the hold.
        if (retryAfter.isValid())
            hold(retryAfter.notBefore(m_nowUtc()));
        if (reply->result() == LookupResult::Refused)
            qCWarning(lcUpload).noquote() << m_targetName
                                          << "Uploader, the service will not tell whether it holds the ride -- "
                                             "its own duplicate check decides";
        then(reply->result());
    });
    connect(reply, &QObject::destroyed, this, [settled, then] {
        // A reply deleted before it finished still produces a result, so the ride does not hang
        // without an ending.
        if (!std::exchange(*settled, true))
            then(LookupResult::Unknown);
    });
    watchdog->start(m_watchdogMs);
}

void ThirdPartyUploader::onUploadReady(const ActivitySummary& activitySummary, bool uploadPerformed)
{
    qCDebug(lcUpload).noquote() << m_targetName << "Uploader, upload succeeded";
    // The row is written and the mark cleared before the signals go out, so a listener finds the
    // final state.
    m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), m_target, ActivityDatabase::OK);
    endSession(activitySummary);
    // 100 is sent after failures as well: it tells that the upload is over, not that it worked.
    emit uploadProgress(100);
    emit activityUploadFinished(activitySummary, uploadPerformed);
}

void ThirdPartyUploader::giveUpOrRetryLater(const ActivitySummary& activitySummary, bool noFitData)
{
    if (noFitData) {
        giveUp(activitySummary, true);
        return;
    }
    // Reached once per failed session, not once per attempt. With SESSIONS_BEFORE_GIVING_UP at 3,
    // counts 1 and 2 leave the ride for a later start, and 3 leads to the last lookup below.
    const int count = m_activityDatabase.incrementUploadAttempts(activitySummary.id(), m_target);
    // An increment that worked gives at least 1. Anything lower means that the count is not known,
    // and a ride is not given up on that basis.
    if (count < 1) {
        qCWarning(lcUpload).noquote() << m_targetName
                                      << "Uploader, upload failed (attempt count unavailable -- will retry)";
        endSession(activitySummary);
        emit uploadProgress(100);
        emit activityUploadFailed(activitySummary);
        return;
    }
    if (count < SESSIONS_BEFORE_GIVING_UP) {
        qCWarning(lcUpload).noquote() << m_targetName << "Uploader, upload failed -- attempt" << count << "of"
                                      << SESSIONS_BEFORE_GIVING_UP << "; will retry on a later start";
        endSession(activitySummary);
        emit uploadProgress(100);
        emit activityUploadFailed(activitySummary);
        return;
    }
    // A ride the service holds is never reported as given up.
    lookUp(activitySummary, [this, activitySummary](LookupResult result) {
        // On Unknown the row stays pending although the limit is reached; the next failed session
        // counts on and comes back to this lookup.
        if (result == LookupResult::Present)
            onUploadReady(activitySummary, true);
        else if (result == LookupResult::Absent || result == LookupResult::Refused)
            giveUp(activitySummary, false);
        else
            keepPending(activitySummary);
    });
}

void ThirdPartyUploader::giveUp(const ActivitySummary& activitySummary, bool noFitData)
{
    qCWarning(lcUpload).noquote() << m_targetName << "Uploader, GIVING UP on activity" << activitySummary.id()
                                  << (noFitData ? "(no FIT data -- permanent)" : "(failed 3 sessions)");
    m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), m_target, ActivityDatabase::FAIL);
    endSession(activitySummary);
    emit uploadProgress(100);
    emit activityUploadFailed(activitySummary);
    // Sent in addition to activityUploadFailed(). The last argument is true when sending failed
    // and false when there was no data to send.
    emit activityUploadGivenUp(activitySummary, m_targetName, !noFitData);
}

// Touches neither the row nor the session count, so the ride stays at INITIAL and is tried again.
// activityUploadFailed() here only ends the current session.
void ThirdPartyUploader::keepPending(const ActivitySummary& activitySummary)
{
    const QDateTime held = heldUntil();
    if (held.isValid())
        qCWarning(lcUpload).noquote() << m_targetName << "Uploader, the service asked to wait until"
                                      << held.toString(Qt::ISODate) << "-- ride kept pending, attempt not counted";
    else
        qCWarning(lcUpload).noquote() << m_targetName
                                      << "Uploader, service not usable now -- ride kept pending, attempt not counted";
    endSession(activitySummary);
    emit uploadProgress(100);
    emit activityUploadFailed(activitySummary);
}

// Callers run this before they emit, so a listener that starts the same ride again does not find
// it still marked.
void ThirdPartyUploader::endSession(const ActivitySummary& activitySummary)
{
    if (m_uploadsInFlight)
        m_uploadsInFlight->end(activitySummary.id(), m_target);
}

void ThirdPartyUploader::hold(const QDateTime& notBefore)
{
    if (!notBefore.isValid())
        return;
    // One reading of the clock serves all three places, so they measure the wait from the same
    // moment.
    const QDateTime now = m_nowUtc();
    if (m_uploadsInFlight)
        m_uploadsInFlight->holdUntil(m_target, notBefore, now);
    m_ownHold.extend(UploadHold::asked(notBefore, now), now);
    // Kept with the pending rides as well: a restart meanwhile must not ask early.
    m_activityDatabase.holdPendingUploads(m_target, notBefore, now);
}

// Gives the latest of three waits: the uploader's own, the shared one and the stored one. With
// none of its own, a shared 12:05 and a stored 12:20, the result is 12:20; from 12:20 on it is
// invalid, which means free to send.
QDateTime ThirdPartyUploader::heldUntil()
{
    const QDateTime now = m_nowUtc();
    QDateTime held = m_ownHold.endOn(now);
    const QDateTime shared = m_uploadsInFlight ? m_uploadsInFlight->heldUntil(m_target, now) : QDateTime();
    const QDateTime stored = m_activityDatabase.uploadsHeldUntil(m_target, now);
    for (const QDateTime& other : {shared, stored}) {
        if (other.isValid() && (!held.isValid() || other > held))
            held = other;
    }
    return held.isValid() && now < held ? held : QDateTime();
}

void ThirdPartyUploader::markUploadDeferred(const ActivitySummary& activitySummary)
{
    if (!m_client.hasToken()) {
        // Nothing to send to a service the rider has not connected: the row the save queued is settled.
        m_activityDatabase.updateActivityUploadStatusIfExists(activitySummary.id(), m_target, ActivityDatabase::OK);
        return;
    }
    qCDebug(lcUpload).noquote() << m_targetName << "upload deferred into a merged queue activity; row kept pending";
    // If the session ends before the merged upload, a later upload() finds INITIAL, treats the
    // ride as resumed and looks it up before sending.
    m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), m_target, ActivityDatabase::INITIAL);
    // Held for the merged upload: a recovery run meanwhile must not send it alone as well.
    if (m_uploadsInFlight && activitySummary.id() > 0)
        m_uploadsInFlight->begin(activitySummary.id(), m_target);
}

void ThirdPartyUploader::markUploadMerged(const ActivitySummary& activitySummary)
{
    // Without a token markUploadDeferred() has settled the row and set no mark, so nothing is left
    // to do.
    if (!m_client.hasToken())
        return;
    qCDebug(lcUpload).noquote() << m_targetName << "activity uploaded as part of a merged queue activity";
    m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), m_target, ActivityDatabase::MERGED);
    // Clears the mark that markUploadDeferred() set for the merged upload.
    endSession(activitySummary);
}

} // namespace velomira::network
