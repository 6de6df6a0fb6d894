#pragma once

#include "config/saveduserprofile.h"
#include "model/activitysummary.h"
#include "network/upload/uploadsinflight.h"
#include "ride/storage/activitydatabase.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace velomira::network {
class ThirdPartyUploader;
class VmraUploader;
}

namespace velomira::util {

// Retries the unfinished uploads of the signed-in rider: after each sign-in
// and when the rider asks for it, it takes the activities with upload rows
// still INITIAL or PREPARED one at a time, reads each one's stored file back
// and sends it again target by target (own service, Strava, TrainingPeaks,
// intervals.icu) through uploaders of its own. Uploads that run elsewhere
// right now are left alone. At the end of a run it reports the activities
// that now uploaded without failure and the uploads given up. GUI thread only.
class UploadManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool recoveryActive READ recoveryActive NOTIFY recoveryActiveChanged)

public:
    UploadManager(velomira::ride::ActivityDatabase& activityDatabase,
                  std::unique_ptr<velomira::network::VmraUploader> vmraUploader,
                  std::unique_ptr<velomira::network::ThirdPartyUploader> stravaUploader,
                  std::unique_ptr<velomira::network::ThirdPartyUploader> trainingPeaksUploader,
                  std::unique_ptr<velomira::network::ThirdPartyUploader> intervalsIcuUploader,
                  QObject* parent = nullptr);
    ~UploadManager() override;

    // The uploads running anywhere in the process; they are not started again.
    void setUploadsInFlight(velomira::network::UploadsInFlight* uploadsInFlight);
    // For the uploaders of the recovery: the clock a service's Retry-After is
    // held against, and how long a request may show no progress.
    void setClock(const std::function<QDateTime()>& nowUtc);
    void setStallInterval(int milliseconds);

    bool unfinishedUploadsPresent() const;
    bool recoveryActive() const { return m_recoveryActive; }

public slots:
    void finishFailedUploads();
    void setUploadFailed();
    void onUserAccountChanged(velomira::config::FullUserProfile userProfile);

signals:
    void uploadsFinished(std::vector<velomira::model::ActivitySummary> summaries);
    void uploadFailed();
    void uploadsGivenUp(QStringList descriptions, bool anyThirdParty, bool anyHasFile, bool anyVelomira);
    void recoveryActiveChanged(bool active);

private slots:
    void onVelomiraUploadFinished(const velomira::model::ActivitySummary& summary);
    void onVelomiraUploadFailed(const velomira::model::ActivitySummary& summary);
    void onStravaUploadFinished(const velomira::model::ActivitySummary& summary);
    void onStravaUploadFailed(const velomira::model::ActivitySummary& summary);
    void onTrainingPeaksUploadFinished(const velomira::model::ActivitySummary& summary);
    void onTrainingPeaksUploadFailed(const velomira::model::ActivitySummary& summary);
    void onIntervalsIcuUploadFinished(const velomira::model::ActivitySummary& summary);
    void onIntervalsIcuUploadFailed(const velomira::model::ActivitySummary& summary);

private:
    void noteUploadGivenUp(const velomira::model::ActivitySummary& summary, const QString& targetName, bool hasFile);
    void recoverUpload(const velomira::ride::ActivityDatabase::UnfinishedUpload& row);
    void continueRecovery();
    void onRecoveriesFinished();
    void recoverVelomiraUpload(const velomira::model::ActivitySummary& summary);
    void recoverStravaUpload(const velomira::model::ActivitySummary& summary);
    void recoverTrainingPeaksUpload(const velomira::model::ActivitySummary& summary);
    void recoverIntervalsIcuUpload(const velomira::model::ActivitySummary& summary);
    void chainAfterStrava(const velomira::model::ActivitySummary& summary);
    void chainAfterTrainingPeaks(const velomira::model::ActivitySummary& summary);
    void finishRideChain(const velomira::model::ActivitySummary& summary);

    // Whether a report belongs to the activity this run is working on.
    bool isCurrent(const velomira::model::ActivitySummary& summary) const;
    bool isInFlight(int activityId, velomira::model::UploadTarget target) const;
    bool stillToDo(const velomira::model::ActivitySummary& summary, velomira::model::UploadTarget target) const;
    // The stored activity, or an empty one after the unreadable file was counted.
    velomira::model::ActivityFile readStoredActivity(const velomira::model::ActivitySummary& summary,
                                                     velomira::model::UploadTarget target);

    velomira::ride::ActivityDatabase& m_activityDatabase;
    std::unique_ptr<velomira::network::VmraUploader> m_vmraUploader;
    std::unique_ptr<velomira::network::ThirdPartyUploader> m_stravaUploader;
    std::unique_ptr<velomira::network::ThirdPartyUploader> m_trainingPeaksUploader;
    std::unique_ptr<velomira::network::ThirdPartyUploader> m_intervalsIcuUploader;
    QPointer<velomira::network::UploadsInFlight> m_uploadsInFlight;

    int m_riderId = -1;
    bool m_recoveryActive = false;
    QList<int> m_visited;
    int m_currentActivityId = 0;
    bool m_currentFailed = false;
    // Part of the current activity was left to an upload running elsewhere.
    bool m_currentSkipped = false;
    std::vector<velomira::model::ActivitySummary> m_completed;
    QStringList m_givenUp;
    bool m_anyThirdParty = false;
    bool m_anyHasFile = false;
    bool m_anyVelomira = false;
};

} // namespace velomira::util
