#pragma once

#include "model/activityfile.h"
#include "model/activitysummary.h"
#include "network/upload/uploadsinflight.h"
#include "ride/storage/activitydatabase.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace velomira::network {

class UploadClient;

// Uploads saved activities to one outside service through its client: the
// activity as a FIT file built on the thread pool, up to three attempts in a
// row, each guarded by an idle watchdog, the outcome recorded in the upload
// row of that activity and target. A failed session is counted; the third
// one, or an activity without FIT data, gives the activity up. Nothing about
// a running upload lives in members, so several may run at once.
// GUI thread only.
class ThirdPartyUploader : public QObject
{
    Q_OBJECT

public:
    static constexpr int ATTEMPTS_PER_SESSION = 3;
    static constexpr int SESSIONS_BEFORE_GIVING_UP = 3;
    static constexpr int WATCHDOG_MS = 60000;

    ThirdPartyUploader(UploadClient& client, velomira::ride::ActivityDatabase& activityDatabase,
                       QObject* parent = nullptr);

    velomira::model::UploadTarget uploadTarget() const { return m_target; }
    const QString& targetName() const { return m_targetName; }

    // Shared with the other uploaders, so that the recovery can see what runs.
    void setUploadsInFlight(UploadsInFlight* uploadsInFlight) { m_uploadsInFlight = uploadsInFlight; }
    // How long an attempt may go without any sign of progress.
    void setWatchdogInterval(int milliseconds) { m_watchdogMs = milliseconds; }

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
    void createTcxAndUpload(const velomira::model::ActivitySummary& activitySummary, const QString& rlvDescription,
                            const velomira::model::ActivityFile& activityFile);
    void performUpload(const velomira::model::ActivitySummary& activitySummary, const QString& rlvDescription,
                       const QByteArray& bytes, int attempt);
    void onUploadReady(const velomira::model::ActivitySummary& activitySummary, bool uploadPerformed);
    void giveUpOrRetryLater(const velomira::model::ActivitySummary& activitySummary, bool noFitData);
    void keepPending(const velomira::model::ActivitySummary& activitySummary);
    void endSession(const velomira::model::ActivitySummary& activitySummary);

    UploadClient& m_client;
    velomira::ride::ActivityDatabase& m_activityDatabase;
    velomira::model::UploadTarget m_target;
    QString m_targetName;
    QPointer<UploadsInFlight> m_uploadsInFlight;
    int m_watchdogMs = WATCHDOG_MS;
};

} // namespace velomira::network
