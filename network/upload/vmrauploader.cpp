/*
 * Carries a ride to the service through a chain of callbacks: uploadActivity picks the entry
 * point, the metadata step obtains the service's id, a pool thread writes the FIT bytes and the
 * content step sends them. Where it is unclear whether the activity was created, findOnService
 * asks the service, and its Present, Absent or Unknown picks the next step. The activity's
 * database row is updated along the way, so that a later start can tell how far the ride came. A
 * Retry-After answer is stored by hold, and held is asked before each request goes out. A session
 * closes through endSession, followed by its final signal.
 */
#include "network/upload/vmrauploader.h"

#include "network/activityreplies.h"
#include "network/upload/uploadanswer.h"
#include "network/upload/uploadsinflight.h"
#include "network/velomiraapiclient.h"
#include "ride/storage/fitfilewriter.h"
#include "util/errorreport.h"
#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>

namespace velomira::network {

using velomira::model::ActivityFile;
using velomira::model::ActivityMetaData;
using velomira::model::ActivitySummary;
using velomira::model::UploadTarget;
using velomira::ride::ActivityDatabase;

namespace {

const UploadTarget kTarget = UploadTarget::Velomira;

// Runs on a pool thread, started by createTcxAndUpload, so it works only on the file it is given
// and touches no member of the uploader. Empty when the writer fails.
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

// The service's id of an activity, when the answer holds one.
std::optional<int> serviceActivityId(const QJsonObject& entry)
{
    // The bounds keep the cast to int below lossless and leave out 0 and negative numbers, which
    // callers treat as no id.
    const auto id = util::json::wholeNumber(entry.value(QLatin1String("ActivityID")), 1,
                                            std::numeric_limits<int>::max(), lcUpload, "ActivityID");
    return id ? std::optional<int>(int(*id)) : std::nullopt;
}


// A failed upload that a later start tries again, after `count` sessions.
void warnOfRetry(int count)
{
    // A count below 1 is no usable attempt number, so the message leaves it out.
    if (count < 1)
        qCWarning(lcUpload) << "Velomira upload failed (attempt count unavailable -- will retry)";
    else
        qCWarning(lcUpload) << "Velomira upload failed -- attempt" << count << "of"
                            << VmraUploader::SESSIONS_BEFORE_GIVING_UP << "; will retry on a later start";
}

} // namespace

// The database and the client are kept by reference and used in later callbacks, so both must
// outlive the uploader. The shared UploadsInFlight is optional: without it no upload is
// registered, and only the uploader's own hold and the stored one apply.
VmraUploader::VmraUploader(ActivityDatabase& activityDatabase, VelomiraApiClient& apiClient, QObject* parent)
    : QObject(parent)
    , m_activityDatabase(activityDatabase)
    , m_apiClient(apiClient)
    , m_nowUtc([] { return QDateTime::currentDateTimeUtc(); })
{
}

void VmraUploader::uploadActivity(const ActivityMetaData& activityMetaData, const ActivitySummary& activitySummary,
                                  const ActivityFile& activityFile)
{
    const ActivityFile ridePart = activityFile.onlyForRidePart();
    const ActivitySummary working = ActivityDatabase::copySummaryForOnlyRidePart(activitySummary, ridePart);
    // Stored before the paths part, because the content step is not handed the metadata and needs
    // it for its search before giving up. endSession removes it.
    m_sessionMetaData.insert(working.id(), activityMetaData);
    // With the service's id known, the metadata step is skipped: only the file is sent, and
    // metaDataUploadFinished is not emitted on this path.
    if (activitySummary.hasVmraId()) {
        if (m_uploadsInFlight && working.id() > 0)
            m_uploadsInFlight->begin(working.id(), kTarget);
        createTcxAndUpload(working, ridePart);
        return;
    }
    // A ride left pending by an earlier session may have been created on the
    // service then, its answer lost or the application closed meanwhile.
    const bool resumed =
        m_activityDatabase.activityUploadStatusForTarget(working.id(), kTarget) == ActivityDatabase::INITIAL;
    // The stored status had to be read before this point: the metadata step writes INITIAL itself,
    // and read after that every new ride would look like a resumed one.
    const bool taken =
        takesRide(working.type() == ActivitySummary::WEB_RIDE, working.rideDurationSeconds().count() * 1000);
    // Only a resumed ride that the service takes is searched for first. A new ride is sent at
    // once, and one that is not taken goes the same way to be marked NOT_SENT.
    if (!resumed || !taken) {
        uploadMetaDataToVelomiraApi(activityMetaData, working, ridePart, 1);
        return;
    }
    // Registered before the search, whose answer comes later: until then other uploaders must see
    // the activity as running. The begin in the metadata step then finds the entry in place and
    // changes nothing.
    if (m_uploadsInFlight && working.id() > 0)
        m_uploadsInFlight->begin(working.id(), kTarget);
    findOnService(activityMetaData, working, [=, this](LookupResult result, int vmraId) {
        if (result == LookupResult::Present) {
            qCInfo(lcUpload) << "The service holds the activity already -- its metadata is not sent again";
            onMetaDataUploadFinished(vmraId, working, ridePart);
        } else if (result == LookupResult::Absent) {
            uploadMetaDataToVelomiraApi(activityMetaData, working, ridePart, 1);
        } else {
            // Without a clear answer nothing is sent, since that might create the activity a
            // second time.
            onMetaDataPending(working);
        }
    });
}

void VmraUploader::uploadMetaDataToVelomiraApi(const ActivityMetaData& activityMetaData,
                                               const ActivitySummary& activitySummary, const ActivityFile& ridePart,
                                               int attempt)
{
    // Whole seconds count: 5 s arrive as 5000 ms, and 5000 / 1000 = 5 is below 6, so the ride is
    // not taken, while 6 s are. Both finished signals are emitted although nothing was sent, so a
    // listener to either one sees the ride as done.
    if (!takesRide(activitySummary.type() == ActivitySummary::WEB_RIDE,
                   activitySummary.rideDurationSeconds().count() * 1000)) {
        // Nothing goes to the service: the row says so, and nothing tries again.
        m_activityDatabase.updateActivityUploadStatusIfExists(activitySummary.id(), kTarget,
                                                              ActivityDatabase::NOT_SENT);
        endSession(activitySummary);
        emit metaDataUploadFinished(activitySummary);
        emit activityUploadFinished(activitySummary);
        return;
    }
    // Later attempts belong to the same session, whose entry stays until endSession.
    if (attempt == 1 && m_uploadsInFlight && activitySummary.id() > 0)
        m_uploadsInFlight->begin(activitySummary.id(), kTarget);
    // Written before the request leaves. Should the application close before the answer is
    // handled, the next start finds INITIAL and searches the service instead of creating the
    // activity blindly. It also precedes the check for a hold, so that a ride held back here is
    // left pending in the same way.
    m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), kTarget, ActivityDatabase::INITIAL);
    if (held()) {
        onMetaDataPending(activitySummary);
        return;
    }
    qCDebug(lcUpload) << "Uploading activity metadata to API, attempt nr" << attempt;

    SaveActivityMetaDataReply* reply = m_apiClient.saveActivityMetaData(activityMetaData, activitySummary);
    limitTime(reply, [reply] { reply->abort(); });
    // Either finished or abandoned may settle the attempt. The flag is shared by both handlers, so
    // the first one acts and a later one returns; otherwise one attempt could start two
    // follow-ups.
    auto settled = std::make_shared<bool>(false);
    connect(reply, &NetworkReply::finished, this,
            [this, reply, settled, activityMetaData, activitySummary, ridePart, attempt] {
                if (std::exchange(*settled, true))
                    return;
                reply->deleteLater();
                // A success status alone is not enough, because the content step needs the id. A
                // success without a positive id counts as a lost answer further down.
                if (reply->statusOk() && reply->activityId() > 0) {
                    qCDebug(lcUpload) << "Activity meta data saved to API";
                    onMetaDataUploadFinished(reply->activityId(), activitySummary, ridePart);
                    return;
                }
                QNetworkReply* answer = reply->reply();
                const int status = reply->statusCode();
                const RetryAfter retryAfter =
                    RetryAfter::fromAnswer(status, answer ? answer->rawHeader("Retry-After") : QByteArray());
                // Tested before the other outcomes: a request to wait ends the session at once,
                // with no further attempt and no search, and the failure is not counted.
                if (retryAfter.isValid()) {
                    hold(retryAfter.notBefore(m_nowUtc()));
                    onMetaDataPending(activitySummary);
                    return;
                }
                if (status == 409) {
                    // The service holds the activity: its id comes with the answer, or from the search.
                    const QJsonObject body = answer ? parseServiceJson(answer->readAll()).object() : QJsonObject();
                    if (const auto id = serviceActivityId(body)) {
                        qCInfo(lcUpload) << "The service holds the activity already";
                        onMetaDataUploadFinished(*id, activitySummary, ridePart);
                        return;
                    }
                    afterUnclearMetaData(activityMetaData, activitySummary, ridePart, attempt);
                    return;
                }
                // Two cases leave open whether the activity now exists: a success without an id,
                // and an error after which the request may still have arrived. Both are cleared up
                // by a search, since simply repeating the request could create a duplicate. What
                // remains is a plain failure.
                const bool lost = reply->statusOk()
                                  || (answer && uploadanswer::mayHaveArrived(answer->error(), status));
                if (lost) {
                    qCWarning(lcUpload) << "Activity meta data answer lost or unreadable -- asking the service";
                    afterUnclearMetaData(activityMetaData, activitySummary, ridePart, attempt);
                    return;
                }
                failedMetaDataAttempt(activityMetaData, activitySummary, ridePart, attempt);
            });
    // An abandoned request brings no answer to judge, so it takes the same way as a lost one.
    connect(reply, &NetworkReply::abandoned, this, [=, this] {
        if (std::exchange(*settled, true))
            return;
        reply->deleteLater();
        qCWarning(lcUpload) << "Activity meta data request abandoned -- asking the service";
        afterUnclearMetaData(activityMetaData, activitySummary, ridePart, attempt);
    });
}

void VmraUploader::afterUnclearMetaData(const ActivityMetaData& activityMetaData,
                                        const ActivitySummary& activitySummary, const ActivityFile& ridePart,
                                        int attempt)
{
    // Only Absent uses up the attempt. An Absent after attempt 2 leads to attempt 3; after attempt
    // 3 it ends the row of attempts and the session is counted as failed.
    findOnService(activityMetaData, activitySummary, [=, this](LookupResult result, int vmraId) {
        if (result == LookupResult::Present)
            onMetaDataUploadFinished(vmraId, activitySummary, ridePart);
        else if (result == LookupResult::Absent)
            failedMetaDataAttempt(activityMetaData, activitySummary, ridePart, attempt);
        else
            onMetaDataPending(activitySummary);
    });
}

void VmraUploader::failedMetaDataAttempt(const ActivityMetaData& activityMetaData,
                                         const ActivitySummary& activitySummary, const ActivityFile& ridePart,
                                         int attempt)
{
    // Attempts 1 and 2 are followed by another at once, without a pause. Attempt 3 fails the test
    // 3 < 3 and goes on to the session count.
    if (attempt < ATTEMPTS_PER_STEP) {
        uploadMetaDataToVelomiraApi(activityMetaData, activitySummary, ridePart, attempt + 1);
        return;
    }
    qCWarning(lcUpload) << "Unable to save activity meta data, not uploading activity";
    onMetaDataUploadFailed(activityMetaData, activitySummary, ridePart);
}

void VmraUploader::onMetaDataUploadFailed(const ActivityMetaData& activityMetaData,
                                          const ActivitySummary& activitySummary, const ActivityFile& ridePart)
{
    // The count is kept in the database and so spans restarts. With 1 or 2 the ride waits for a
    // later start; with 3 the service is searched a last time before the ride is given up.
    const int count = m_activityDatabase.incrementUploadAttempts(activitySummary.id(), kTarget);
    if (count >= SESSIONS_BEFORE_GIVING_UP) {
        giveUpUnlessPresent(activityMetaData, activitySummary, ridePart);
        return;
    }
    warnOfRetry(count);
    endSession(activitySummary);
    emit metaDataUploadFailed(activitySummary);
}

void VmraUploader::giveUpUnlessPresent(const ActivityMetaData& activityMetaData,
                                       const ActivitySummary& activitySummary, const ActivityFile& ridePart)
{
    // An activity the service holds is never reported as given up.
    findOnService(activityMetaData, activitySummary, [=, this](LookupResult result, int vmraId) {
        // The session goes on here with the content step, so it is not ended and no failure is
        // signalled.
        if (result == LookupResult::Present) {
            onMetaDataUploadFinished(vmraId, activitySummary, ridePart);
            return;
        }
        if (result == LookupResult::Unknown) {
            onMetaDataPending(activitySummary);
            return;
        }
        qCWarning(lcUpload) << "Velomira upload: GIVING UP on activity" << activitySummary.id() << "(failed"
                            << SESSIONS_BEFORE_GIVING_UP << "sessions)";
        // Reached on Absent alone: FAIL is written only once the service has answered that it does
        // not hold the activity.
        m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), kTarget, ActivityDatabase::FAIL);
        endSession(activitySummary);
        emit metaDataUploadFailed(activitySummary);
        emit activityUploadGivenUp(activitySummary, velomira::model::uploadTargetName(kTarget), true);
    });
}

// The row keeps its INITIAL status, which makes the next start search the service before it sends
// anything. Listeners still get the failed signal, because this session is over.
void VmraUploader::onMetaDataPending(const ActivitySummary& activitySummary)
{
    qCWarning(lcUpload) << "Velomira upload kept pending, not counted:"
                        << (held() ? "the service asked to wait" : "the service cannot tell whether it holds the ride");
    endSession(activitySummary);
    emit metaDataUploadFailed(activitySummary);
}

// Here the service's id is already known: a later start whose summary carries it goes straight to
// the content step.
void VmraUploader::onContentPending(const ActivitySummary& activitySummary)
{
    qCWarning(lcUpload) << "Velomira upload kept pending, not counted: the service asked to wait";
    endSession(activitySummary);
    emit activityUploadFailed(activitySummary);
}

void VmraUploader::findOnService(const ActivityMetaData& activityMetaData, const ActivitySummary& activitySummary,
                                 LookupDone then)
{
    // During a hold even the search is not sent. The callback then runs before this method
    // returns, so callers must not rely on it coming later.
    if (held()) {
        then(LookupResult::Unknown, 0);
        return;
    }
    // An activity is listed under its course when it has one, with ids from 1 up, and under its
    // ride otherwise.
    const int course = activityMetaData.courseId();
    QNetworkRequest request = m_apiClient.createRequest(
        course >= 1 ? QStringLiteral("/api/customcourse/%1/activities").arg(course)
                    : QStringLiteral("/api/ride/%1/activities").arg(activitySummary.rideId()));
    QUrl url = request.url();
    url.setQuery(QUrlQuery{{QStringLiteral("userID"), QString::number(activityMetaData.userId())}});
    request.setUrl(url);
    QNetworkReply* reply = m_apiClient.get(request, std::chrono::milliseconds(LOOKUP_TIMEOUT_MS));
    limitTime(reply, [reply] { reply->abort(); });
    // The start time and the user together identify the activity. Times are compared in whole
    // seconds, so a start at 10:15:30.700 matches an entry that says 10:15:30.
    const qint64 start = activitySummary.startTime().toSecsSinceEpoch();
    const int userId = activityMetaData.userId();
    connect(reply, &QNetworkReply::finished, this, [this, reply, then, start, userId] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const RetryAfter retryAfter = RetryAfter::fromAnswer(status, reply->rawHeader("Retry-After"));
        // Recorded before the callback runs: if that leads to another attempt, the attempt finds
        // the hold and stays pending instead of asking again.
        if (retryAfter.isValid())
            hold(retryAfter.notBefore(m_nowUtc()));
        // Without any HTTP answer the status attribute is missing and reads as 0, which falls
        // under this test too.
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
            // A service that will not tell gets the activity made again, lest it wait for ever.
            then(uploadanswer::refusesTheQuestion(status) ? LookupResult::Absent : LookupResult::Unknown, 0);
            return;
        }
        const QJsonDocument document = parseServiceJson(reply->readAll());
        const QJsonValue list = document.object().value(QLatin1String("Activities"));
        // An answer without the list says nothing about the activity. It must not pass for Absent,
        // which would lead to sending again or giving up; an empty list, in contrast, does mean
        // Absent.
        if (!list.isArray()) {
            then(LookupResult::Unknown, 0);
            return;
        }
        for (const QJsonValue& value : list.toArray()) {
            const QJsonObject entry = value.toObject();
            const QDateTime at =
                QDateTime::fromString(entry.value(QLatin1String("activityLocalTime")).toString(), Qt::ISODate);
            const auto id = serviceActivityId(entry);
            // An entry counts only if user, start time and a usable id all fit. One that fails in
            // any of them is passed over and the search goes on; the first match wins.
            if (util::json::wholeInt(entry.value(QLatin1String("userID")), 0, lcUpload, "userID") == userId
                && at.isValid() && at.toSecsSinceEpoch() == start && id) {
                then(LookupResult::Present, *id);
                return;
            }
        }
        then(LookupResult::Absent, 0);
    });
}

// The timer is a child of the reply and is destroyed with it, so it cannot fire for a reply that
// is gone. A limit of 0 or less sets no timer.
void VmraUploader::limitTime(QObject* reply, const std::function<void()>& abort)
{
    if (m_requestLimitMs <= 0)
        return;
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, abort);
    limit->start(m_requestLimitMs);
}

void VmraUploader::hold(const QDateTime& notBefore)
{
    if (!notBefore.isValid())
        return;
    // One reading of the clock serves all three places, so they measure the wait from the same
    // moment. The shared hold reaches the other uploaders, the own one works without the shared
    // object, and the stored one outlasts a restart.
    const QDateTime now = m_nowUtc();
    if (m_uploadsInFlight)
        m_uploadsInFlight->holdUntil(kTarget, notBefore, now);
    m_ownHold.extend(UploadHold::asked(notBefore, now), now);
    // Kept with the pending rides as well: a restart meanwhile must not ask early.
    m_activityDatabase.holdPendingUploads(kTarget, notBefore, now);
}

// Any one of the three holds is enough. The end itself is no longer held: with an end at 12:00:00,
// a request at 11:59:59 waits and one at 12:00:00 goes out.
bool VmraUploader::held()
{
    const QDateTime now = m_nowUtc();
    const QDateTime own = m_ownHold.endOn(now);
    if (own.isValid() && now < own)
        return true;
    const QDateTime shared = m_uploadsInFlight ? m_uploadsInFlight->heldUntil(kTarget, now) : QDateTime();
    if (shared.isValid() && now < shared)
        return true;
    const QDateTime stored = m_activityDatabase.uploadsHeldUntil(kTarget, now);
    return stored.isValid() && now < stored;
}

void VmraUploader::onMetaDataUploadFinished(int vmraId, const ActivitySummary& activitySummary,
                                            const ActivityFile& ridePart)
{
    // The id is saved before the content step starts, so that it is not lost if the application
    // closes during the file upload.
    m_activityDatabase.saveActivityVelomiraId(activitySummary.id(), vmraId);
    m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), kTarget, ActivityDatabase::PREPARED);
    const ActivitySummary withId = activitySummary.withVmraId(vmraId);
    // The file and the statistics travel independently from here, so metaDataUploadFinished and
    // the signal that ends the content step can come in either order.
    createTcxAndUpload(withId, ridePart);
    requestStats(withId);
}

void VmraUploader::requestStats(const ActivitySummary& activitySummary)
{
    // The statistics only adorn the Strava description: a service that asked to wait is not asked for them.
    if (held()) {
        emit metaDataUploadFinished(activitySummary.withShareStats(QJsonObject()));
        return;
    }
    QNetworkRequest request =
        m_apiClient.createRequest(QStringLiteral("/api/user/activity/%1/stats").arg(activitySummary.vmraId()));
    auto* reply = new ActivityStatsReply(m_apiClient.get(request, std::chrono::milliseconds(STATS_TIMEOUT_MS)));
    limitTime(reply, [reply] { reply->abort(); });
    // Guards against emitting twice: the reply's destruction follows its finished signal, and both
    // handlers can emit.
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
    // An abandoned request emits nothing here; deleting the reply triggers the destroyed handler,
    // which emits with empty statistics. A failure of this request therefore never holds back
    // metaDataUploadFinished or fails the upload.
    connect(reply, &NetworkReply::abandoned, reply, &QObject::deleteLater);
    connect(reply, &QObject::destroyed, this, [this, emitted, activitySummary] {
        if (!std::exchange(*emitted, true))
            emit metaDataUploadFinished(activitySummary.withShareStats(QJsonObject()));
    });
}

void VmraUploader::createTcxAndUpload(const ActivitySummary& activitySummary, const ActivityFile& ridePart)
{
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    // Connected before setFuture, so that a job that ends quickly is not missed. The handler runs
    // on the uploader's own thread, where the database and the client may be used.
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, activitySummary] {
        watcher->deleteLater();
        uploadToVelomiraApi(activitySummary, watcher->result(), 1);
    });
    // The job captures a copy of the ride part and not the uploader, so nothing is shared with the
    // GUI thread's members.
    watcher->setFuture(QtConcurrent::run([ridePart] { return ridePartFit(ridePart); }));
}

void VmraUploader::uploadToVelomiraApi(const ActivitySummary& activitySummary, const QByteArray& fitBytes, int attempt)
{
    // Asked before each attempt, because a hold may have been set while the file was being written
    // or by another uploader since the last attempt.
    if (held()) {
        onContentPending(activitySummary);
        return;
    }
    qCDebug(lcUpload) << "Uploading activity content data to API, attempt" << attempt << "(FIT)";
    SaveActivityDataReply* reply = m_apiClient.saveActivityFileFit(activitySummary.vmraId(), fitBytes);
    auto settled = std::make_shared<bool>(false);

    // Measures silence, not total time: each progress report starts it afresh, so a slow upload
    // may take as long as it needs while it keeps moving. As a child of the reply it ends with it.
    auto* idle = new QTimer(reply);
    idle->setSingleShot(true);
    idle->setInterval(m_contentIdleMs);
    connect(idle, &QTimer::timeout, reply, [reply] {
        qCWarning(lcUpload) << "Activity content upload shows no progress -- aborting the attempt";
        reply->abort();
    });
    connect(reply, &SaveActivityDataReply::uploadProgress, this, [this, idle](qlonglong sent, qlonglong total) {
        idle->start();
        // Multiplied before dividing, as whole numbers would otherwise give 0 until the end: 512
        // of 2048 bytes is 51200 / 2048 = 25. A total of 0 is reported as 0 rather than divided
        // by.
        emit uploadProgress(total == 0 ? 0 : int(sent * 100 / total));
    });

    // Captures everything by value, since it runs after this method has returned. The same FIT
    // bytes serve every attempt and are not written anew.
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
        if (reply->accepted()) {
            qCDebug(lcUpload) << "Activity uploaded to API";
            m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), kTarget, ActivityDatabase::OK);
            endSession(activitySummary);
            emit activityUploadFinished(activitySummary);
            return;
        }
        // The file goes under the activity's id: sending it again adds nothing twice.
        const RetryAfter retryAfter = RetryAfter::fromAnswer(
            reply->statusCode(), reply->reply() ? reply->reply()->rawHeader("Retry-After") : QByteArray());
        // As in the metadata step, a request to wait ends the session uncounted, whatever attempts
        // are left.
        if (retryAfter.isValid()) {
            hold(retryAfter.notBefore(m_nowUtc()));
            onContentPending(activitySummary);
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
    // Started by hand as well, so that an attempt that never reports any progress is also aborted.
    idle->start();
}

void VmraUploader::onActivityUploadFailed(const ActivitySummary& activitySummary)
{
    const int count = m_activityDatabase.incrementUploadAttempts(activitySummary.id(), kTarget);
    if (count < SESSIONS_BEFORE_GIVING_UP) {
        warnOfRetry(count);
        endSession(activitySummary);
        emit activityUploadFailed(activitySummary);
        return;
    }
    // An activity the service holds is never reported as given up: its file
    // goes under the activity's id, so a later start sends it again.
    const ActivityMetaData metaData = m_sessionMetaData.value(activitySummary.id());
    // The metadata was read before any endSession could remove it. Unlike in the metadata step,
    // Present does not carry on here: the file has just failed in all its attempts, so the ride
    // stays pending and FAIL is not written.
    findOnService(metaData, activitySummary, [this, activitySummary](LookupResult result, int) {
        if (result != LookupResult::Absent) {
            qCWarning(lcUpload) << "Velomira upload kept pending, not counted:"
                                << (result == LookupResult::Present
                                        ? "the service holds the activity, its file goes again on a later start"
                                        : "the service cannot tell whether it holds the ride");
            endSession(activitySummary);
            emit activityUploadFailed(activitySummary);
            return;
        }
        qCWarning(lcUpload) << "Velomira upload: GIVING UP on activity" << activitySummary.id() << "(failed"
                            << SESSIONS_BEFORE_GIVING_UP << "sessions)";
        m_activityDatabase.saveActivityUploadStatus(activitySummary.id(), kTarget, ActivityDatabase::FAIL);
        endSession(activitySummary);
        emit activityUploadFailed(activitySummary);
        emit activityUploadGivenUp(activitySummary, velomira::model::uploadTargetName(kTarget), true);
    });
}

// Needed on every way out of a session: an entry left behind would make the activity look as if it
// were still uploading. It comes before the closing signal, so a slot that starts the activity
// again finds it free and its new entries are not removed afterwards.
void VmraUploader::endSession(const ActivitySummary& activitySummary)
{
    m_sessionMetaData.remove(activitySummary.id());
    if (m_uploadsInFlight)
        m_uploadsInFlight->end(activitySummary.id(), kTarget);
}

} // namespace velomira::network
