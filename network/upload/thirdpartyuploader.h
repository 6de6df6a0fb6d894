#pragma once

#include "model/activityfile.h"
#include "model/activitysummary.h"
#include "network/upload/ridelookupreply.h"
#include "network/upload/uploadsinflight.h"
#include "ride/storage/activitydatabase.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace velomira::network {

class UploadClient;

// Uploads saved activities to one outside service through its client: the
// activity as a FIT file built on the thread pool, up to three attempts in a
// row, each guarded by an idle watchdog, the outcome recorded in the upload
// row of that activity and target. A failed session is counted; the third
// one, or an activity without FIT data, gives the activity up. Nothing about
// a running upload lives in members, so several may run at once.
//
// No ride goes up twice and none is given up that the service holds: after a
// lost answer (a stall, a cut connection, an unreadable 2xx), before a ride
// left pending from an earlier session is sent again, and before giving up,
// the service is asked whether it holds the ride already; when it cannot
// tell, the ride stays pending without the session being counted. A
// "duplicate" answer is success. A service that asks to wait (429 or 503 with
// Retry-After) gets no request before that time, also after a restart (the
// time is kept with the pending rides), and the ride stays pending
// without the attempt being counted. GUI thread only.
class ThirdPartyUploader : public QObject
{
    Q_OBJECT

public:
    static constexpr int ATTEMPTS_PER_SESSION = 3;
    static constexpr int SESSIONS_BEFORE_GIVING_UP = 3;
    static constexpr int WATCHDOG_MS = 60000;
    // What an attempt must send within one watchdog interval to count as
    // moving; a trickle of a few bytes now and then does not.
    static constexpr qint64 WATCHDOG_PROGRESS_BYTES = 4096;

    ThirdPartyUploader(UploadClient& client, velomira::ride::ActivityDatabase& activityDatabase,
                       QObject* parent = nullptr);

    velomira::model::UploadTarget uploadTarget() const { return m_target; }
    const QString& targetName() const { return m_targetName; }

    // Shared with the other uploaders, so that the recovery can see what runs.
    void setUploadsInFlight(UploadsInFlight* uploadsInFlight) { m_uploadsInFlight = uploadsInFlight; }
    // How long an attempt, or a question to the service, may go without
    // progress (WATCHDOG_PROGRESS_BYTES sent).
    void setWatchdogInterval(int milliseconds) { m_watchdogMs = milliseconds; }
    // The clock a service's Retry-After is held against (UTC); tests replace it.
    void setClock(std::function<QDateTime()> nowUtc) { m_nowUtc = std::move(nowUtc); }

    void markUploadDeferred(const velomira::model::ActivitySummary& activitySummary);
    void markUploadMerged(const velomira::model::ActivitySummary& activitySummary);

public slots:
    void upload(const velomira::model::ActivitySummary& activitySummary, const QString& rlvDescription,
                const velomira::model::ActivityFile& activityFile);

signals:
    void activityUploadFinished(velomira::model::ActivitySummary summary, bool uploadPerformed);
    void activityUploadFailed(velomira::model::ActivitySummary summary);
    void activityUploadGivenUp(velomira::model::ActivitySummary summary, QString targetName, bool hasFile);
    void uploadProgress(int percentage);

private:
    using LookupResult = RideLookupReply::Result;

    void createTcxAndUpload(const velomira::model::ActivitySummary& activitySummary, const QString& rlvDescription,
                            const velomira::model::ActivityFile& activityFile, bool resumed);
    void performUpload(const velomira::model::ActivitySummary& activitySummary, const QString& rlvDescription,
                       const QByteArray& bytes, int attempt);
    // After an attempt that did not succeed: the next one, or the end of the session.
    void failedAttempt(const velomira::model::ActivitySummary& activitySummary, const QString& rlvDescription,
                       const QByteArray& bytes, int attempt);
    // After a lost answer: asks the service, then succeeds, goes on as after a
    // failed attempt (or, when retryInSession is false, ends the session
    // counted), or keeps the ride pending when the service cannot tell.
    void afterLostAnswer(const velomira::model::ActivitySummary& activitySummary, const QString& rlvDescription,
                         const QByteArray& bytes, int attempt, bool retryInSession);
    void lookUp(const velomira::model::ActivitySummary& activitySummary, std::function<void(LookupResult)> then);
    void onUploadReady(const velomira::model::ActivitySummary& activitySummary, bool uploadPerformed);
    void giveUpOrRetryLater(const velomira::model::ActivitySummary& activitySummary, bool noFitData);
    void giveUp(const velomira::model::ActivitySummary& activitySummary, bool noFitData);
    void keepPending(const velomira::model::ActivitySummary& activitySummary);
    void endSession(const velomira::model::ActivitySummary& activitySummary);
    void hold(const QDateTime& notBefore);
    // Until when the service asked to be left alone, when that is still ahead.
    QDateTime heldUntil();

    UploadClient& m_client;
    velomira::ride::ActivityDatabase& m_activityDatabase;
    velomira::model::UploadTarget m_target;
    QString m_targetName;
    QPointer<UploadsInFlight> m_uploadsInFlight;
    // The hold of this uploader alone, for one that shares no record.
    UploadHold m_ownHold;
    int m_watchdogMs = WATCHDOG_MS;
    std::function<QDateTime()> m_nowUtc;
};

} // namespace velomira::network
