#pragma once

#include "config/usersimulationsettings.h"
#include "model/activityfile.h"
#include "model/activitymetadata.h"
#include "model/activitysummary.h"
#include "model/ridestartmodel.h"
#include "ride/session/ridesessionservices.h"
#include "ride/storage/ridetostore.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace velomira::network {
class ThirdPartyUploader;
class VelomiraAccountHandler;
class VmraUploader;
}

namespace velomira::ride {
class ActivityDatabase;
}

namespace velomira::util {

// Saves one finished ride and reports on it: the activity in the database,
// the FIT file (and the TCX file if the rider wants it) in the rides folder,
// the upload to the product's own service and then to the three outside
// services, or those three handed to the ride-queue merger instead. Used
// once. The uploaders are shared by every saver alive, so each result is
// taken only when it carries this saver's activity id. localFileCommitted()
// tells that the database row and the FIT file both exist, so the ride's
// auto-save copy may go; finished() follows the last of the five branches.
// A ride the database does not take is kept: the saver holds it in memory
// (notStored() tells whoever keeps such rides to take the saver over), notes
// it for the next start and copies it whole into the auto-save folder unless
// its auto-save copy holds it whole; retryStore() stores it once there is
// room. A ride stored without its ride file is copied the same way, for the
// next start to write the file from.
class RideSaver : public velomira::ride::RideSaverInterface
{
    Q_OBJECT

public:
    RideSaver(velomira::network::VelomiraAccountHandler& accountHandler,
              velomira::ride::ActivityDatabase& activityDatabase, velomira::network::VmraUploader& vmraUploader,
              velomira::network::ThirdPartyUploader& stravaUploader,
              velomira::network::ThirdPartyUploader& trainingPeaksUploader,
              velomira::network::ThirdPartyUploader& intervalsIcuUploader,
              const velomira::config::UserSimulationSettings& simulationSettings, bool keepWarmUpAndCoolDown,
              QObject* parent = nullptr);

    void saveRide(const velomira::model::ActivityFile& activityFile,
                  const velomira::model::RideStartModel& rideStartModel,
                  const velomira::model::ActivityMetaData& activityMetaData) override;

    // Takes effect only before saveRide().
    void setThirdPartyUploadsDeferred(bool deferred) { m_deferred = deferred; }
    // The auto-save folder, where a ride that is not stored, or has no ride
    // file, keeps its copy and its note. Empty: nothing is kept on the disk.
    void setCopyFolder(const QString& folder) { m_copyFolder = folder; }
    // How often a ride the database cannot take yet is tried again; tests shorten it.
    void setStoreRetryInterval(int milliseconds) { m_storeRetryMs = milliseconds; }
    // How many times the ride was offered to the database so far.
    int storeAttempts() const { return m_storeAttempts; }
    // The ride waits for the database (storeWaiting() came and it is not stored yet).
    bool waitingForStore() const { return m_storeWaiting; }
    bool thirdPartyUploadsAreDeferred() const { return m_deferred; }

    bool vmraUploadSuccessful() const { return m_vmraOk; }
    // Whether the own service takes this recording of the ride at all: not a
    // local ride, nor one with less than a few seconds of its ride part (a
    // workout ended in its warm-up). Such a ride is stored and kept, never sent.
    static bool ownServiceTakes(const velomira::model::RealLifeVideo& ride,
                                const velomira::model::ActivityFile& activityFile);
    bool stravaUploadSuccessful() const { return m_stravaOk; }
    bool trainingPeaksUploadSuccessful() const { return m_trainingPeaksOk; }
    bool intervalsIcuUploadSuccessful() const { return m_intervalsIcuOk; }
    bool activityHasNoData() const;
    // Why the ride's FIT file could not be written (the disk and the space
    // it lacks, when it is full); empty unless localSaveFailed() came. For a
    // ride not stored, the database's reason, and the disk as it is when this
    // is read: full, or with room again.
    QString localSaveError() const;
    bool localSaveSuccessful() const { return m_localSaveDone && m_localSaveError.isEmpty(); }
    // The database refused the ride (full, read-only): nothing of it was written or uploaded.
    bool storeFailed() const { return m_storeFailed; }
    // After storeFailed(): offers the ride to the database again and, once
    // stored, writes and uploads it as saveRide() would; its signals come as
    // on the first run, finished() once more at the end. False, and nothing
    // done, when the ride was not refused.
    bool retryStore();
    // What of a ride not stored, or stored without its ride file, is on this
    // computer, as it stood when finished() came.
    const velomira::ride::KeptRide& kept() const { return m_kept; }
    // For the rider, plain text: what is kept of such a ride, where, and what
    // to do (the disk read when this is read); empty when nothing failed.
    QString keptText() const;
    // The ride's name and when it started, as a rider knows it.
    QString rideTitle() const;

    // After finished(): whether a branch failed that retryFailed() can run
    // again (the ride file, the upload to the own service, an outside upload
    // that was not handed to the ride-queue merger).
    bool hasRetryableFailure() const;
    // Runs the failed branches again, the others stay as they ended; their
    // signals come as on the first run and finished() once more at the end.
    // Returns false, and does nothing, before finished() or when nothing failed.
    bool retryFailed();

    // Run on the thread pool; no member is touched.
    static QByteArray saveTcxToBytes(const velomira::model::ActivityFile& activityFile);
    static QByteArray saveFitToBytes(const velomira::model::ActivityFile& activityFile);
    static bool saveTcxToFile(const QString& filePath, const QByteArray& bytes);
    static bool saveFitToFile(const QString& filePath, const QByteArray& bytes);

signals:
    void stravaUploadProgress(int percent);
    void stravaUploadFinished(bool uploadPerformed);
    void trainingPeaksUploadProgress(int percent);
    void trainingPeaksUploadFinished(bool uploadPerformed);
    void intervalsIcuUploadProgress(int percent);
    void intervalsIcuUploadFinished(bool uploadPerformed);
    void velomiraUploadProgress(int percent);
    // The own service's branch ended well: the ride went to it, or (false) the
    // service does not take it and nothing was sent.
    void velomiraUploadFinished(bool uploadPerformed);
    void localSaveFinished();
    void localSaveFailed();
    // The database is held by another program: the ride is kept and stored
    // once it answers, and the rest of the save waits until then.
    void storeWaiting();
    // The wait that storeWaiting() told of is over: the ride is stored, or the database refused it.
    void storeWaitEnded();
    // The database refused the ride; comes before localSaveFailed() and finished().
    void notStored();
    // The database took the ride (after a retry too).
    void stored();
    void thirdPartyUploadsDeferred(velomira::model::ActivitySummary summary, QString rlvDescription,
                                   velomira::model::ActivityFile activityFile);
    void rideCompleted(int rideId);

private slots:
    void onVelomiraApiMetaDataUploadFinished(const velomira::model::ActivitySummary& summary);
    void onVelomiraApiMetaDataUploadFailed(const velomira::model::ActivitySummary& summary);
    void onVelomiraApiUploadFinished(const velomira::model::ActivitySummary& summary);
    void onVelomiraApiUploadFailed(const velomira::model::ActivitySummary& summary);
    void onStravaUploadReady(const velomira::model::ActivitySummary& summary, bool uploadPerformed);
    void onStravaUploadFailed(const velomira::model::ActivitySummary& summary);
    void onTrainingPeaksUploadReady(const velomira::model::ActivitySummary& summary, bool uploadPerformed);
    void onTrainingPeaksUploadFailed(const velomira::model::ActivitySummary& summary);
    void onIntervalsIcuUploadReady(const velomira::model::ActivitySummary& summary, bool uploadPerformed);
    void onIntervalsIcuUploadFailed(const velomira::model::ActivitySummary& summary);

private:
    // Stores the ride, and then writes and uploads it; tried again while another program holds the database.
    void storeThenSave();
    // The database refused the ride: every branch ends failed at once, once the ride is kept.
    void failStore(const QString& reason);
    // Keeps the ride on the disk as far as it can (on the pool), then runs done.
    void keepRide(bool noted, std::function<void()> done);
    velomira::ride::RideToStore rideToStore() const;
    void saveTcxToBytesAsynchronously(const velomira::model::ActivityFile& activityFile,
                                      std::function<void(const QByteArray&)> callback);
    void startOrDeferThirdPartyUploads();
    void deferThirdPartyUploads();
    void checkIfFinished();
    void uploadToStrava();
    void uploadToTrainingPeaks();
    void uploadToIntervalsIcu();
    void saveLocalFile(const velomira::model::ActivitySummary& summary);
    bool isOwn(const velomira::model::ActivitySummary& summary) const { return summary.id() == m_summary.id(); }

    velomira::network::VelomiraAccountHandler& m_accountHandler;
    velomira::ride::ActivityDatabase& m_activityDatabase;
    velomira::network::VmraUploader& m_vmraUploader;
    velomira::network::ThirdPartyUploader& m_stravaUploader;
    velomira::network::ThirdPartyUploader& m_trainingPeaksUploader;
    velomira::network::ThirdPartyUploader& m_intervalsIcuUploader;
    const velomira::config::UserSimulationSettings m_simulationSettings;
    bool m_keepWarmUpAndCoolDown;
    velomira::model::ActivityFile m_savedActivity;
    // What the own service is sent: it cuts the ride part itself.
    velomira::model::ActivityFile m_ownServiceActivity;
    velomira::model::RideStartModel m_rideStartModel;
    velomira::model::ActivitySummary m_summary;
    velomira::model::ActivityMetaData m_metaData;
    QByteArray m_tcxBytes;
    QString m_localSaveError;

    bool m_stravaStarted = false;
    bool m_deferred = false;
    bool m_stravaDone = false;
    bool m_trainingPeaksStarted = false;
    bool m_trainingPeaksDone = false;
    bool m_intervalsIcuStarted = false;
    bool m_intervalsIcuDone = false;
    bool m_metaDataDone = false;
    bool m_vmraDone = false;
    bool m_localSaveDone = false;
    bool m_vmraOk = false;
    bool m_stravaOk = false;
    bool m_trainingPeaksOk = false;
    bool m_intervalsIcuOk = false;
    // Beyond the fourteen flags: the TCX step ended, and finished() went out.
    bool m_tcxDone = false;
    bool m_finishedEmitted = false;
    bool m_storeWaiting = false;
    bool m_storeFailed = false;
    // Why the database refused the ride, and whether its disk lacked room then.
    QString m_storeError;
    bool m_storeFailedForRoom = false;
    QString m_copyFolder;
    velomira::ride::KeptRide m_kept;
    // Something of the ride was kept for want of a store or a ride file: its copies go once both exist.
    bool m_keptBefore = false;
    // What storing the ride takes, as it stood at the first try: the rider
    // who rode it, also when it is stored later.
    velomira::ride::RideToStore m_toStore;
    bool m_toStoreTaken = false;
    int m_storeAttempts = 0;
    int m_storeRetryMs = 1000;
};

} // namespace velomira::util
