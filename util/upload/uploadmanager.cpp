/*
 * Sends a rider's unfinished uploads again as one run driven by uploader signals: the next target,
 * or the next activity, starts once the current one has reported. finishFailedUploads opens the
 * run, recoverUpload picks an activity's first target, the finished and failed slots chain to the
 * following one, and finishRideChain moves on through continueRecovery until onRecoveriesFinished
 * emits the results. m_recoveryActive and m_currentActivityId let isCurrent drop reports from
 * outside the run, and m_visited keeps an activity from being taken twice. What is left to send is
 * read from the database at each step, not from a queue held here.
 */
#include "util/upload/uploadmanager.h"

#include "network/upload/thirdpartyuploader.h"
#include "network/upload/uploadsinflight.h"
#include "network/upload/vmrauploader.h"
#include "ride/storage/fitridereader.h"
#include "ride/storage/tcxridereader.h"
#include "util/logging.h"

#include <QFileInfo>

namespace velomira::util {

using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;
using velomira::model::UploadTarget;
using velomira::network::ThirdPartyUploader;
using velomira::network::VmraUploader;
using velomira::ride::ActivityDatabase;

namespace {

// Compared with the attempt count the database returns in readStoredActivity: counts of 1 and 2
// leave the upload open for a later run, 3 ends it.
constexpr int kFailedReadsBeforeGivingUp = 3;

} // namespace

UploadManager::UploadManager(ActivityDatabase& activityDatabase, std::unique_ptr<VmraUploader> vmraUploader,
                             std::unique_ptr<ThirdPartyUploader> stravaUploader,
                             std::unique_ptr<ThirdPartyUploader> trainingPeaksUploader,
                             std::unique_ptr<ThirdPartyUploader> intervalsIcuUploader, QObject* parent)
    : QObject(parent)
    , m_activityDatabase(activityDatabase)
    , m_vmraUploader(std::move(vmraUploader))
    , m_stravaUploader(std::move(stravaUploader))
    , m_trainingPeaksUploader(std::move(trainingPeaksUploader))
    , m_intervalsIcuUploader(std::move(intervalsIcuUploader))
{
    connect(m_vmraUploader.get(), &VmraUploader::activityUploadFinished, this, &UploadManager::onVelomiraUploadFinished);
    connect(m_vmraUploader.get(), &VmraUploader::activityUploadFailed, this, &UploadManager::onVelomiraUploadFailed);
    // A failed metadata upload counts as a failure of the whole Velomira target: it marks the
    // activity failed and moves the chain on.
    connect(m_vmraUploader.get(), &VmraUploader::metaDataUploadFailed, this, &UploadManager::onVelomiraUploadFailed);
    // Giving up is only noted for the final report and does not advance the chain. The run goes on
    // through the finished and failed signals, so an uploader that gives up has to emit one of
    // those too.
    connect(m_vmraUploader.get(), &VmraUploader::activityUploadGivenUp, this, &UploadManager::noteUploadGivenUp);

    // One row per service, so that the three are wired alike. The order of the rows has no effect
    // on the order of the uploads, which the chain methods decide.
    const struct
    {
        ThirdPartyUploader* uploader;
        void (UploadManager::*finished)(const ActivitySummary&);
        void (UploadManager::*failed)(const ActivitySummary&);
    } thirdParties[] = {
        {m_stravaUploader.get(), &UploadManager::onStravaUploadFinished, &UploadManager::onStravaUploadFailed},
        {m_trainingPeaksUploader.get(), &UploadManager::onTrainingPeaksUploadFinished,
         &UploadManager::onTrainingPeaksUploadFailed},
        {m_intervalsIcuUploader.get(), &UploadManager::onIntervalsIcuUploadFinished,
         &UploadManager::onIntervalsIcuUploadFailed},
    };
    for (const auto& entry : thirdParties) {
        // The lambda needs its own copy of the member pointer, because the table is gone by the
        // time the signal fires. It also drops the signal's bool, which the slots do not take.
        const auto finished = entry.finished;
        connect(entry.uploader, &ThirdPartyUploader::activityUploadFinished, this,
                [this, finished](const ActivitySummary& summary, bool) { (this->*finished)(summary); });
        connect(entry.uploader, &ThirdPartyUploader::activityUploadFailed, this, entry.failed);
        connect(entry.uploader, &ThirdPartyUploader::activityUploadGivenUp, this, &UploadManager::noteUploadGivenUp);
    }
}

// Defined here, where the uploader types are complete: the header only declares them, and
// unique_ptr needs the full type to delete its object.
UploadManager::~UploadManager() = default;

void UploadManager::setUploadsInFlight(velomira::network::UploadsInFlight* uploadsInFlight)
{
    // Held through a QPointer and not owned. Once the object is destroyed the pointer reads as
    // null, and isInFlight then answers false for everything.
    m_uploadsInFlight = uploadsInFlight;
    m_vmraUploader->setUploadsInFlight(uploadsInFlight);
    m_stravaUploader->setUploadsInFlight(uploadsInFlight);
    m_trainingPeaksUploader->setUploadsInFlight(uploadsInFlight);
    m_intervalsIcuUploader->setUploadsInFlight(uploadsInFlight);
}

void UploadManager::setClock(const std::function<QDateTime()>& nowUtc)
{
    m_vmraUploader->setClock(nowUtc);
    for (ThirdPartyUploader* uploader : {m_stravaUploader.get(), m_trainingPeaksUploader.get(),
                                         m_intervalsIcuUploader.get()})
        uploader->setClock(nowUtc);
}

void UploadManager::setStallInterval(int milliseconds)
{
    // The Velomira uploader takes the one value for two limits, the request as a whole and the
    // idle time of its content; the other services have a single watchdog.
    m_vmraUploader->setRequestTimeLimit(milliseconds);
    m_vmraUploader->setContentIdleInterval(milliseconds);
    for (ThirdPartyUploader* uploader : {m_stravaUploader.get(), m_trainingPeaksUploader.get(),
                                         m_intervalsIcuUploader.get()})
        uploader->setWatchdogInterval(milliseconds);
}

void UploadManager::onUserAccountChanged(velomira::config::FullUserProfile userProfile)
{
    const int riderId = userProfile.id();
    // A repeated sign-in of the same rider leaves a running recovery alone, and
    // finishFailedUploads below then returns early.
    if (m_recoveryActive && riderId != m_riderId) {
        // The uploads of one rider must not go on under another rider's sign-in.
        qCInfo(lcUtil) << "Rider changed during upload recovery -- ending the run";
        // Clearing the flag and the current id makes isCurrent reject late reports of the old
        // rider's uploads, so they cannot steer the new rider's run. The collected results are
        // dropped without uploadsFinished or uploadsGivenUp, as they belong to the old rider.
        m_recoveryActive = false;
        m_visited.clear();
        m_currentActivityId = 0;
        m_completed.clear();
        m_givenUp.clear();
        m_anyThirdParty = m_anyHasFile = m_anyVelomira = false;
        emit recoveryActiveChanged(false);
    }
    // Must be set before finishFailedUploads, which queries the database by this id. After a
    // sign-out the id is below 1 and no new run starts.
    m_riderId = riderId;
    finishFailedUploads();
}

bool UploadManager::unfinishedUploadsPresent() const
{
    // Queries the database on each call, so the answer also covers rows added since the last run.
    return m_riderId > 0 && !m_activityDatabase.findUnfinishedUploads(m_riderId).empty();
}

void UploadManager::setUploadFailed()
{
    emit uploadFailed();
}

void UploadManager::finishFailedUploads()
{
    if (m_riderId < 1) {
        qCDebug(lcUtil) << "No user logged in, not retrying uploads";
        return;
    }
    if (m_recoveryActive) {
        qCDebug(lcUtil) << "Upload recovery already active.";
        return;
    }
    const std::vector<ActivityDatabase::UnfinishedUpload> rows = m_activityDatabase.findUnfinishedUploads(m_riderId);
    if (rows.empty()) {
        qCDebug(lcUtil) << "No unfinished uploads";
        // Nothing to do still emits uploadsFinished, so whoever asked gets an answer.
        // recoveryActiveChanged stays silent, because the run never became active.
        onRecoveriesFinished();
        return;
    }
    // Set before the first upload starts: an unreadable file reports failure from within
    // recoverUpload, and isCurrent would ignore that report while the flag is false, leaving the
    // run stuck.
    m_recoveryActive = true;
    emit recoveryActiveChanged(true);
    m_visited.clear();
    recoverUpload(rows.front());
}

void UploadManager::recoverUpload(const ActivityDatabase::UnfinishedUpload& row)
{
    // Marked as visited before the outcome is known. A failed or skipped activity can still be
    // listed as unfinished, and without this mark continueRecovery would pick it again in the same
    // run without end.
    m_visited.append(row.activityId);
    m_currentActivityId = row.activityId;
    // Both flags describe one activity across all its targets, so they are reset here and not
    // between targets.
    m_currentFailed = false;
    m_currentSkipped = false;
    const ActivitySummary summary = m_activityDatabase.findById(row.activityId);
    if (!summary.isValid()) {
        qCWarning(lcUtil, "Unable to find record for unfinished upload with id %d", row.activityId);
        // A row whose activity cannot be loaded is passed over without touching its status, and it
        // counts neither as completed nor as given up.
        continueRecovery();
        return;
    }
    qCDebug(lcUtil) << "Retrying upload for" << summary.riderName() << "with start time"
                    << summary.startTime().toString(Qt::ISODate);
    // Enters the chain at the first unsettled target; the later ones are checked with stillToDo.
    // With Velomira settled and Strava not, the activity starts at Strava and goes on to
    // TrainingPeaks. The last branch relies on a listed row having at least one unsettled target.
    if (!row.velomiraSettled)
        recoverVelomiraUpload(summary);
    else if (!row.stravaSettled)
        recoverStravaUpload(summary);
    else if (!row.trainingPeaksSettled)
        recoverTrainingPeaksUpload(summary);
    else
        recoverIntervalsIcuUpload(summary);
}

void UploadManager::continueRecovery()
{
    if (!m_recoveryActive)
        return;
    // The list is fetched anew for each step, so uploads settled meanwhile drop out and new ones
    // join the run. It ends when every listed activity has been visited, not when the list is
    // empty.
    for (const ActivityDatabase::UnfinishedUpload& row : m_activityDatabase.findUnfinishedUploads(m_riderId)) {
        if (!m_visited.contains(row.activityId)) {
            recoverUpload(row);
            return;
        }
    }
    onRecoveriesFinished();
}

void UploadManager::onRecoveriesFinished()
{
    // The state is reset before any signal goes out, so a receiver already sees recoveryActive()
    // as false and may start another run. The previous value is kept to emit the change only if
    // there was one.
    const bool wasActive = m_recoveryActive;
    m_recoveryActive = false;
    m_visited.clear();
    m_currentActivityId = 0;
    if (wasActive)
        emit recoveryActiveChanged(false);
    // std::exchange empties the member before the slots run, so the same activities are not
    // reported again by the next run.
    emit uploadsFinished(std::exchange(m_completed, {}));
    if (!m_givenUp.isEmpty()) {
        qCWarning(lcUtil).noquote() << "Upload recovery gave up on" << m_givenUp.size()
                                    << "upload(s):" << m_givenUp.join(QStringLiteral("; "));
        const QStringList descriptions = std::exchange(m_givenUp, {});
        const bool anyThirdParty = std::exchange(m_anyThirdParty, false);
        const bool anyHasFile = std::exchange(m_anyHasFile, false);
        const bool anyVelomira = std::exchange(m_anyVelomira, false);
        emit uploadsGivenUp(descriptions, anyThirdParty, anyHasFile, anyVelomira);
    }
}

bool UploadManager::isCurrent(const ActivitySummary& summary) const
{
    // Reports for another activity, or those arriving after the run has ended, must not advance
    // the chain, or two targets would be started for one step.
    return m_recoveryActive && summary.id() == m_currentActivityId;
}

bool UploadManager::isInFlight(int activityId, UploadTarget target) const
{
    return m_uploadsInFlight && m_uploadsInFlight->contains(activityId, target);
}

bool UploadManager::stillToDo(const ActivitySummary& summary, UploadTarget target) const
{
    // Asked just before each later target, so a status changed during the run counts. FAIL is not
    // among the open states: a target given up in readStoredActivity is not tried again.
    const ActivityDatabase::UploadStatus status =
        m_activityDatabase.activityUploadStatusForTarget(summary.id(), target);
    // QUEUED: the save stored the ride, and the program ended before this upload began.
    return status == ActivityDatabase::INITIAL || status == ActivityDatabase::QUEUED;
}

ActivityFile UploadManager::readStoredActivity(const ActivitySummary& summary, UploadTarget target)
{
    // The FIT file is always written; the TCX file only on request, and
    // possibly still being written.
    ActivityFile activity = velomira::ride::FitRideReader().readActivityFromFit(summary);
    if (activity.isEmpty() && QFileInfo::exists(summary.rideFilePath()))
        activity = velomira::ride::TcxRideReader().readActivityFromTcx(summary);
    if (!activity.isEmpty())
        return activity;

    qCWarning(lcUtil, "Unable to upload activity [%d, %s]. File cannot be read.", summary.id(),
              qUtf8Printable(summary.rlvName()));
    // Attempts are counted per activity and target. One unreadable file therefore adds an attempt
    // to each target the chain reaches, and each is given up on its own count.
    const int count = m_activityDatabase.incrementUploadAttempts(summary.id(), target);
    if (count >= kFailedReadsBeforeGivingUp) {
        m_activityDatabase.saveActivityUploadStatus(summary.id(), target, ActivityDatabase::FAIL);
        // Noted before the caller reports the failure, since that report may end the run and emit
        // the list at once. The false says that no file could be read.
        noteUploadGivenUp(summary, velomira::model::uploadTargetName(target), false);
    }
    return {};
}

void UploadManager::recoverVelomiraUpload(const ActivitySummary& summary)
{
    if (isInFlight(summary.id(), UploadTarget::Velomira)) {
        // An upload running elsewhere is passed over by way of the finished slot, which keeps the
        // chain moving. The flag must be set first, because that call can reach finishRideChain
        // before it returns, and there it keeps the activity out of the completed list.
        m_currentSkipped = true;
        onVelomiraUploadFinished(summary);
        return;
    }
    const ActivityFile activity = readStoredActivity(summary, UploadTarget::Velomira);
    if (activity.isEmpty()) {
        // The slot is called directly, as no uploader was started that could send the signal.
        // Without it the run would wait here for good.
        onVelomiraUploadFailed(summary);
        return;
    }
    m_vmraUploader->uploadActivity(m_activityDatabase.fetchMetaDataForActivity(summary.id()), summary, activity);
}

void UploadManager::recoverStravaUpload(const ActivitySummary& summary)
{
    if (isInFlight(summary.id(), UploadTarget::Strava)) {
        m_currentSkipped = true;
        onStravaUploadFinished(summary);
        return;
    }
    const ActivityFile activity = readStoredActivity(summary, UploadTarget::Strava);
    if (activity.isEmpty()) {
        onStravaUploadFailed(summary);
        return;
    }
    m_stravaUploader->upload(summary, QString(), activity);
}

void UploadManager::recoverTrainingPeaksUpload(const ActivitySummary& summary)
{
    if (isInFlight(summary.id(), UploadTarget::TrainingPeaks)) {
        m_currentSkipped = true;
        onTrainingPeaksUploadFinished(summary);
        return;
    }
    const ActivityFile activity = readStoredActivity(summary, UploadTarget::TrainingPeaks);
    if (activity.isEmpty()) {
        onTrainingPeaksUploadFailed(summary);
        return;
    }
    m_trainingPeaksUploader->upload(summary, QString(), activity);
}

void UploadManager::recoverIntervalsIcuUpload(const ActivitySummary& summary)
{
    if (isInFlight(summary.id(), UploadTarget::IntervalsIcu)) {
        m_currentSkipped = true;
        onIntervalsIcuUploadFinished(summary);
        return;
    }
    const ActivityFile activity = readStoredActivity(summary, UploadTarget::IntervalsIcu);
    if (activity.isEmpty()) {
        onIntervalsIcuUploadFailed(summary);
        return;
    }
    m_intervalsIcuUploader->upload(summary, QString(), activity);
}

void UploadManager::onVelomiraUploadFinished(const ActivitySummary& summary)
{
    // The same guard opens every finished and failed slot, ahead of any change to the run's state.
    if (!isCurrent(summary))
        return;
    qCDebug(lcUtil) << "Upload to Velomira finished for activity" << summary.id() << "for ride" << summary.rlvName();
    if (stillToDo(summary, UploadTarget::Strava))
        recoverStravaUpload(summary);
    else
        chainAfterStrava(summary);
}

void UploadManager::onVelomiraUploadFailed(const ActivitySummary& summary)
{
    if (!isCurrent(summary))
        return;
    qCWarning(lcUtil) << "Upload to Velomira failed for activity" << summary.id() << "for ride" << summary.rlvName()
                      << "-- continuing with its other uploads and the next ride";
    // Stays set for the rest of the activity: if Velomira fails and Strava then succeeds, the
    // activity is still not reported as completed. The other services are tried all the same,
    // since each has its own status.
    m_currentFailed = true;
    if (stillToDo(summary, UploadTarget::Strava))
        recoverStravaUpload(summary);
    else
        chainAfterStrava(summary);
}

void UploadManager::onStravaUploadFinished(const ActivitySummary& summary)
{
    if (!isCurrent(summary))
        return;
    qCDebug(lcUtil) << "Upload to Strava finished for activity" << summary.id() << "for ride" << summary.rlvName();
    chainAfterStrava(summary);
}

void UploadManager::onStravaUploadFailed(const ActivitySummary& summary)
{
    if (!isCurrent(summary))
        return;
    qCWarning(lcUtil) << "Upload to Strava failed for activity" << summary.id() << "for ride" << summary.rlvName()
                      << "-- continuing with its other uploads and the next ride";
    m_currentFailed = true;
    chainAfterStrava(summary);
}

void UploadManager::onTrainingPeaksUploadFinished(const ActivitySummary& summary)
{
    if (!isCurrent(summary))
        return;
    qCDebug(lcUtil) << "Upload to TrainingPeaks finished for activity" << summary.id() << "for ride"
                    << summary.rlvName();
    chainAfterTrainingPeaks(summary);
}

void UploadManager::onTrainingPeaksUploadFailed(const ActivitySummary& summary)
{
    if (!isCurrent(summary))
        return;
    qCWarning(lcUtil) << "Upload to TrainingPeaks failed for activity" << summary.id() << "for ride"
                      << summary.rlvName() << "-- continuing with its other uploads and the next ride";
    m_currentFailed = true;
    chainAfterTrainingPeaks(summary);
}

void UploadManager::onIntervalsIcuUploadFinished(const ActivitySummary& summary)
{
    if (!isCurrent(summary))
        return;
    qCDebug(lcUtil) << "Upload to Intervals.icu finished for activity" << summary.id() << "for ride"
                    << summary.rlvName();
    finishRideChain(summary);
}

void UploadManager::onIntervalsIcuUploadFailed(const ActivitySummary& summary)
{
    if (!isCurrent(summary))
        return;
    qCWarning(lcUtil) << "Upload to Intervals.icu failed for activity" << summary.id() << "for ride"
                      << summary.rlvName() << "-- continuing with the next ride";
    m_currentFailed = true;
    finishRideChain(summary);
}

void UploadManager::chainAfterStrava(const ActivitySummary& summary)
{
    // Skips targets that are no longer open. With TrainingPeaks done and Intervals.icu still
    // QUEUED, the chain goes straight to Intervals.icu; with neither open, the activity is
    // finished.
    if (stillToDo(summary, UploadTarget::TrainingPeaks))
        recoverTrainingPeaksUpload(summary);
    else if (stillToDo(summary, UploadTarget::IntervalsIcu))
        recoverIntervalsIcuUpload(summary);
    else
        finishRideChain(summary);
}

void UploadManager::chainAfterTrainingPeaks(const ActivitySummary& summary)
{
    if (stillToDo(summary, UploadTarget::IntervalsIcu))
        recoverIntervalsIcuUpload(summary);
    else
        finishRideChain(summary);
}

void UploadManager::finishRideChain(const ActivitySummary& summary)
{
    // Only activities with no failed and no skipped target in this run are reported, though some
    // of their targets may have been settled earlier.
    if (!m_currentFailed && !m_currentSkipped)
        m_completed.push_back(summary);
    continueRecovery();
}

void UploadManager::noteUploadGivenUp(const ActivitySummary& summary, const QString& targetName, bool hasFile)
{
    m_givenUp.append(QStringLiteral("%1 (%2)").arg(summary.rlvName(), targetName));
    // The target is told by its display name, so callers must pass exactly what uploadTargetName
    // returns; any other text counts as a third party. hasFile matters for third parties only. A
    // Strava upload given up as unreadable sets m_anyThirdParty but leaves m_anyHasFile as it was.
    if (targetName == velomira::model::uploadTargetName(UploadTarget::Velomira)) {
        m_anyVelomira = true;
    } else {
        m_anyThirdParty = true;
        if (hasFile)
            m_anyHasFile = true;
    }
}

} // namespace velomira::util
