/*
 * Takes an ended ride into the activity database and from there through its branches: the local
 * ride file, the own service and the three outside services. storeThenSave gates them: nothing is
 * written or uploaded before the ride has a row. A busy database is tried again by timer, while a
 * refused store goes to failStore, which keeps a copy on disk. The outside uploads wait for both
 * the TCX conversion and the own service's answer on the metadata. Each branch ends by setting its
 * done flag and calling checkIfFinished, which emits finished once; retryStore and retryFailed
 * reopen the branches for another round.
 */
#include "util/upload/ridesaver.h"

#include "config/velomirasettings.h"
#include "network/upload/thirdpartyuploader.h"
#include "network/upload/vmrauploader.h"
#include "network/velomiraaccounthandler.h"
#include "ride/storage/activitydatabase.h"
#include "ride/storage/fitfilewriter.h"
#include "ride/storage/ridefilewriter.h"
#include "ride/storage/wholefile.h"
#include "util/cutpoint.h"
#include "util/diskspace.h"
#include "util/logging.h"
#include "util/texthelpers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLocale>
#include <QTimer>
#include <QtConcurrent>

namespace velomira::util {

using velomira::model::ActivityFile;
using velomira::model::ActivityMetaData;
using velomira::model::ActivitySummary;
using velomira::model::RideStartModel;
using velomira::network::ThirdPartyUploader;
using velomira::network::VmraUploader;

RideSaver::RideSaver(velomira::network::VelomiraAccountHandler& accountHandler,
                     velomira::ride::ActivityDatabase& activityDatabase, VmraUploader& vmraUploader,
                     ThirdPartyUploader& stravaUploader, ThirdPartyUploader& trainingPeaksUploader,
                     ThirdPartyUploader& intervalsIcuUploader,
                     const velomira::config::UserSimulationSettings& simulationSettings, bool keepWarmUpAndCoolDown,
                     QObject* parent)
    : RideSaverInterface(parent)
    , m_accountHandler(accountHandler)
    , m_activityDatabase(activityDatabase)
    , m_vmraUploader(vmraUploader)
    , m_stravaUploader(stravaUploader)
    , m_trainingPeaksUploader(trainingPeaksUploader)
    , m_intervalsIcuUploader(intervalsIcuUploader)
    , m_simulationSettings(simulationSettings)
    , m_keepWarmUpAndCoolDown(keepWarmUpAndCoolDown)
{
    // The uploaders are shared and outlive this saver, so their signals also tell of other rides.
    // The handlers therefore compare the summary with this ride before they touch a flag.
    connect(&m_vmraUploader, &VmraUploader::metaDataUploadFinished, this,
            &RideSaver::onVelomiraApiMetaDataUploadFinished);
    connect(&m_vmraUploader, &VmraUploader::metaDataUploadFailed, this, &RideSaver::onVelomiraApiMetaDataUploadFailed);
    connect(&m_vmraUploader, &VmraUploader::activityUploadFinished, this, &RideSaver::onVelomiraApiUploadFinished);
    connect(&m_vmraUploader, &VmraUploader::activityUploadFailed, this, &RideSaver::onVelomiraApiUploadFailed);
    connect(&m_vmraUploader, &VmraUploader::uploadProgress, this, &RideSaver::velomiraUploadProgress);

    connect(&m_stravaUploader, &ThirdPartyUploader::activityUploadFinished, this, &RideSaver::onStravaUploadReady);
    connect(&m_stravaUploader, &ThirdPartyUploader::activityUploadFailed, this, &RideSaver::onStravaUploadFailed);
    connect(&m_stravaUploader, &ThirdPartyUploader::uploadProgress, this, &RideSaver::stravaUploadProgress);
    connect(&m_trainingPeaksUploader, &ThirdPartyUploader::activityUploadFinished, this,
            &RideSaver::onTrainingPeaksUploadReady);
    connect(&m_trainingPeaksUploader, &ThirdPartyUploader::activityUploadFailed, this,
            &RideSaver::onTrainingPeaksUploadFailed);
    connect(&m_trainingPeaksUploader, &ThirdPartyUploader::uploadProgress, this,
            &RideSaver::trainingPeaksUploadProgress);
    connect(&m_intervalsIcuUploader, &ThirdPartyUploader::activityUploadFinished, this,
            &RideSaver::onIntervalsIcuUploadReady);
    connect(&m_intervalsIcuUploader, &ThirdPartyUploader::activityUploadFailed, this,
            &RideSaver::onIntervalsIcuUploadFailed);
    connect(&m_intervalsIcuUploader, &ThirdPartyUploader::uploadProgress, this, &RideSaver::intervalsIcuUploadProgress);
}

// Looks at the activity as it is saved: without the warm-up and cool-down kept, a recording with
// nothing in its ride part counts as empty.
bool RideSaver::activityHasNoData() const
{
    return m_savedActivity.samples().begin() == m_savedActivity.samples().end();
}

// The duration is that of the ride part alone, also when warm-up and cool-down are kept in the
// saved file.
bool RideSaver::ownServiceTakes(const velomira::model::RealLifeVideo& ride, const ActivityFile& activityFile)
{
    return VmraUploader::takesRide(ride.isWebRide(), activityFile.onlyForRidePart().totalDuration());
}

void RideSaver::saveRide(const ActivityFile& activityFile, const RideStartModel& rideStartModel,
                         const ActivityMetaData& activityMetaData)
{
    m_rideStartModel = rideStartModel;
    m_metaData = activityMetaData;
    // Two versions are held from here on. This one goes to the database, the FIT and TCX files and
    // the outside services; the uncut one goes to the own service and into the copy kept on disk.
    m_savedActivity = m_keepWarmUpAndCoolDown ? activityFile : activityFile.onlyForRidePart();
    // The own service cuts the ride part itself.
    m_ownServiceActivity = activityFile;
    storeThenSave();
}

// Gathers what is needed to store the ride without this saver: keepRide hands it over as the note
// beside the copy, and storeThenSave takes the workout and rider from it.
velomira::ride::RideToStore RideSaver::rideToStore() const
{
    const velomira::config::FullUserProfile& profile = m_accountHandler.userProfile();
    velomira::ride::RideToStore ride;
    const velomira::model::RealLifeVideo& rlv = m_rideStartModel.rlv();
    const velomira::model::Course& course = m_rideStartModel.course();
    ride.rideName = rlv.name();
    ride.rideId = rlv.id();
    ride.rideFileType = rlv.fileType();
    ride.courseId = course.id();
    ride.courseName = course.name();
    ride.courseType = int(course.type());
    ride.courseStart = course.start();
    ride.courseEnd = course.end();
    ride.coursePrivate = course.isPrivate();
    ride.workoutName = m_rideStartModel.workout().name();
    ride.metaData = m_metaData;
    ride.riderId = profile.id();
    ride.riderName = profile.name();
    ride.riderWeight = m_simulationSettings.userWeight();
    // The start of the uncut recording, the same one by which saveLocalFile later has the copies
    // removed.
    ride.startTime = m_ownServiceActivity.startTime();
    return ride;
}

void RideSaver::storeThenSave()
{
    // Runs on through retryStore, so the number in the log covers the tries before it too.
    ++m_storeAttempts;
    // The rider the ride was ridden by, also when it is stored later.
    if (!m_toStoreTaken) {
        m_toStore = rideToStore();
        m_toStoreTaken = true;
    }
    // Three outcomes: no value means the database is busy, a row with an id below 1 means it
    // refused the ride, and any other row is the stored ride.
    const std::optional<ActivitySummary> row = m_activityDatabase.trySaveActivity(
        m_rideStartModel.rlv(), m_rideStartModel.course(), m_savedActivity, m_toStore.workoutName, m_metaData,
        m_toStore.riderId, m_toStore.riderName, m_toStore.riderWeight);
    if (!row) {
        // Held by another program: the ride waits here, its auto-save copy
        // kept, and nothing is uploaded or written for it before it is stored.
        if (!std::exchange(m_storeWaiting, true)) {
            // Told once per wait: with three busy tries and a fourth that succeeds, storeWaiting
            // and storeWaitEnded are each emitted one time, and the log speaks of 4 tries.
            qCWarning(lcUtil) << "The ride cannot be stored yet: the activity database is held by another program";
            emit storeWaiting();
        }
        // Bound to this, so a saver destroyed while it waits is not called again.
        QTimer::singleShot(m_storeRetryMs, this, &RideSaver::storeThenSave);
        return;
    }
    // The reason is read now and carried along, as another store could replace the last error
    // before the timer fires.
    if (row->id() < 1) {
        // Ended at the next turn of the loop, so that the owner of this save
        // hears its end as it would any other.
        QTimer::singleShot(0, this, [this, reason = m_activityDatabase.lastStoreError()] { failStore(reason); });
        return;
    }
    if (std::exchange(m_storeWaiting, false)) {
        qCInfo(lcUtil) << "The activity database answers again: the ride is stored after" << m_storeAttempts << "tries";
        emit storeWaitEnded();
    }
    m_summary = *row;
    // Stored: the note for the next start goes; a whole copy stays until the ride file is written.
    if (!m_kept.notePath.isEmpty()) {
        QFile::remove(m_kept.notePath);
        m_kept.notePath.clear();
    }
    emit stored();
    // The ride's row and its upload rows are stored together.
    holdAtCutPoint("ride-row");

    // Both must hold: the course is the complete distance, and the stored summary says that it was
    // ridden in full.
    if (m_rideStartModel.course().type() == velomira::model::Course::COMPLETE_DISTANCE
        && m_summary.completionType() == ActivitySummary::FULL_RIDE)
        emit rideCompleted(m_rideStartModel.rlv().id());

    // The conversion and the own service's upload run side by side. Whichever of the TCX bytes and
    // the metadata answer comes last starts the outside uploads; m_vmraDone counts as an answer
    // too. The local file waits for the conversion because saveLocalFile takes its optional TCX
    // from m_tcxBytes.
    saveTcxToBytesAsynchronously(m_savedActivity, [this](const QByteArray& bytes) {
        m_tcxBytes = bytes;
        m_tcxDone = true;
        if (m_metaDataDone || m_vmraDone)
            startOrDeferThirdPartyUploads();
        saveLocalFile(m_summary);
    });

    m_vmraUploader.uploadActivity(m_metaData, m_summary, m_ownServiceActivity);
    holdAtCutPoint("upload-rows");
}

void RideSaver::failStore(const QString& reason)
{
    // Not stored, the ride has no upload rows and no id that a result could
    // carry: it is neither written nor sent anywhere. It stays in memory,
    // and on the disk as far as the disk takes it, until it is stored.
    const bool waited = std::exchange(m_storeWaiting, false);
    // From here retryStore is the way back: hasRetryableFailure is false while this is set, since
    // without a row there is no single branch to repeat.
    m_storeFailed = true;
    qCCritical(lcUtil) << "The ride could not be stored in the activity database:" << reason
                       << "-- nothing is written or uploaded, the ride is kept";
    m_localSaveError = reason.isEmpty() ? tr("The activity database did not take it.")
                                        : tr("The activity database did not take it (%1).").arg(reason);
    const QString full = velomira::util::diskFullMessageIfLacking(m_activityDatabase.databasePath(), 0);
    if (!full.isEmpty())
        m_localSaveError += QLatin1Char(' ') + full;
    m_storeError = reason;
    // Remembered for localSaveError, which can then say that the disk has room again.
    m_storeFailedForRoom = !full.isEmpty();
    // All branches are closed though none ran, or checkIfFinished would wait for results that
    // cannot come. The started flags are set as well, so that the uploadTo methods return at once.
    m_localSaveDone = m_vmraDone = m_metaDataDone = m_tcxDone = true;
    m_stravaDone = m_trainingPeaksDone = m_intervalsIcuDone = true;
    m_stravaStarted = m_trainingPeaksStarted = m_intervalsIcuStarted = true;
    if (waited)
        emit storeWaitEnded();
    emit notStored();
    // The end is reported after the copy is made, so that keptText can already tell how much of
    // the ride was kept.
    keepRide(true, [this] {
        emit localSaveFailed();
        checkIfFinished();
    });
}

// Writes the copy on a pool thread and calls done on this object's thread; without a copy folder
// done runs during the call. The note is wanted only for a ride without a row: after a failed ride
// file the row exists, and a note would have the ride stored twice.
void RideSaver::keepRide(bool noted, std::function<void()> done)
{
    if (m_copyFolder.isEmpty()) {
        done();
        return;
    }
    using velomira::ride::KeptRide;
    auto* watcher = new QFutureWatcher<KeptRide>(this);
    // Connected before setFuture, so that a quick job cannot finish unheard.
    connect(watcher, &QFutureWatcher<KeptRide>::finished, this, [this, watcher, done] {
        watcher->deleteLater();
        m_kept = watcher->result();
        // Tells saveLocalFile that there are copies to remove once row and file exist.
        m_keptBefore = true;
        qCInfo(lcUtil).nospace() << "The ride is kept up to " << m_kept.keptUntilMs << " ms of its "
                                 << m_kept.rideUntilMs << " ms on this computer"
                                 << (m_kept.notePath.isEmpty() ? "" : ", noted to be stored at the next start");
        done();
    });
    const std::optional<velomira::ride::RideToStore> note =
        noted ? std::optional<velomira::ride::RideToStore>(m_toStore) : std::nullopt;
    // Its copies are known by the ride's name, as the auto-save and the database name it.
    watcher->setFuture(QtConcurrent::run([folder = m_copyFolder, recording = m_ownServiceActivity,
                                          name = m_rideStartModel.rlv().name(), note, before = m_kept] {
        return velomira::ride::keepEndedRide(folder, recording.toBuilder().rideName(name).build(), note, before);
    }));
}

// Accepted only after a failed store has been reported with finished; earlier, or after a stored
// ride, it changes nothing and returns false.
bool RideSaver::retryStore()
{
    if (!m_storeFailed || !m_finishedEmitted)
        return false;
    qCInfo(lcUtil) << "Storing the ride again, as the rider asked";
    m_storeFailed = false;
    // Opened again with the branch flags below, so that this round can emit finished once more.
    // m_toStore and m_kept stay: the ride keeps its rider, and the note is removed when the store
    // succeeds.
    m_finishedEmitted = false;
    m_localSaveError.clear();
    m_localSaveDone = m_vmraDone = m_metaDataDone = m_tcxDone = false;
    m_stravaDone = m_trainingPeaksDone = m_intervalsIcuDone = false;
    m_stravaStarted = m_trainingPeaksStarted = m_intervalsIcuStarted = false;
    m_vmraOk = m_stravaOk = m_trainingPeaksOk = m_intervalsIcuOk = false;
    storeThenSave();
    return true;
}

QString RideSaver::rideTitle() const
{
    return tr("%1 of %2")
        .arg(m_rideStartModel.rlv().name(),
             QLocale().toString(m_ownServiceActivity.startTime().toLocalTime(), QLocale::ShortFormat));
}

QString RideSaver::localSaveError() const
{
    // A failed ride file keeps the text made when it failed; the text of a failed store is built
    // anew on each call.
    if (!m_storeFailed)
        return m_localSaveError;
    // Read when it is shown: the disk may have room again since the store failed.
    QString text = m_storeError.isEmpty() ? tr("The activity database did not take it.")
                                          : tr("The activity database did not take it (%1).").arg(m_storeError);
    const QString path = m_activityDatabase.databasePath();
    const QString full = velomira::util::diskFullMessageIfLacking(path, 0);
    if (!full.isEmpty())
        text += QLatin1Char(' ') + full;
    else if (m_storeFailedForRoom)
        text += QLatin1Char(' ') + tr("The disk %1 has room again.").arg(velomira::util::diskOf(path));
    return text;
}

QString RideSaver::keptText() const
{
    // Two failures leave a copy to speak of: the ride has no row, or it has one but no ride file.
    // The text is empty for any other state, also while the file is still being written.
    const bool notStored = m_storeFailed;
    const bool noFile = !notStored && m_localSaveDone && !m_localSaveError.isEmpty();
    if (!notStored && !noFile)
        return {};
    const QString folder = QDir::toNativeSeparators(m_copyFolder);
    // Whole seconds, rounded down: 754900 ms is shown as 754 s. The clamp keeps a negative value
    // from reaching the clock text.
    const QString upTo =
        velomira::util::time::clockText(std::chrono::seconds(std::max<qint64>(0, m_kept.keptUntilMs) / 1000));
    const bool noted = !m_kept.notePath.isEmpty();
    QString kept;
    // Asked first, so that the branches below can rely on a copy being there. Each then differs in
    // what the next start does: store and upload with a note, only a ride file without one.
    if (m_copyFolder.isEmpty() || !m_kept.anything())
        kept = notStored ? tr("Nothing of it could be written to this computer.")
                         : tr("No copy of it could be written to this computer, so its ride file cannot be written "
                              "later.");
    else if (notStored && m_kept.whole())
        kept = noted ? tr("A copy of the whole ride is kept in %1: Velomira stores and uploads it the next time it "
                          "starts, if it is not stored before.")
                           .arg(folder)
                     : tr("A copy of the whole ride is kept in %1 and comes back as a ride file the next time "
                          "Velomira starts.")
                           .arg(folder);
    else if (notStored)
        kept = noted ? tr("Only the ride up to %2 is kept in %1: Velomira stores that part the next time it starts, "
                          "if the whole ride is not stored before.")
                           .arg(folder, upTo)
                     : tr("Only the ride up to %2 is kept in %1 and comes back as a ride file the next time "
                          "Velomira starts.")
                           .arg(folder, upTo);
    else if (m_kept.whole())
        kept = tr("A copy of the whole ride is kept in %1: Velomira writes the ride file from it the next time it "
                  "starts.")
                   .arg(folder);
    else
        kept = tr("Only the ride up to %2 is kept in %1: the ride file Velomira writes from it the next time it "
                  "starts holds only that part.")
                   .arg(folder, upTo);
    // With a row in the database there is no store to try again, so the sentences on holding the
    // ride in memory are left out.
    if (!notStored)
        return kept;
    if (!velomira::util::lacksDiskSpace(m_activityDatabase.databasePath(), 0))
        return kept + QLatin1Char(' ')
               + tr("Velomira holds the whole ride in memory until it is stored or Velomira ends: try again.");
    return kept + QLatin1Char(' ')
           + tr("Velomira holds the whole ride in memory until it is stored or Velomira ends: make room on the disk, "
                "then try again.");
}

bool RideSaver::hasRetryableFailure() const
{
    if (!m_finishedEmitted)
        return false;
    // A deferred ride never gets its outside results here and its ok flags stay false, so without
    // this test it would look failed for good.
    const bool thirdPartyFailed = !m_deferred && (!m_stravaOk || !m_trainingPeaksOk || !m_intervalsIcuOk);
    return !m_storeFailed && (!localSaveSuccessful() || !m_vmraOk || thirdPartyFailed);
}

bool RideSaver::retryFailed()
{
    if (!hasRetryableFailure())
        return false;
    m_finishedEmitted = false;
    // What failed is read before any flag is reset, as the resets below change what the tests are
    // made from.
    const bool localFailed = !localSaveSuccessful();
    const bool vmraFailed = !m_vmraOk;
    const bool stravaFailed = !m_deferred && !m_stravaOk;
    const bool trainingPeaksFailed = !m_deferred && !m_trainingPeaksOk;
    const bool intervalsIcuFailed = !m_deferred && !m_intervalsIcuOk;
    // Every branch to run again is marked open before any starts, so that
    // one ending at once cannot end the whole retry early.
    if (localFailed) {
        m_localSaveDone = false;
        m_localSaveError.clear();
    }
    if (vmraFailed)
        m_vmraDone = false;
    if (stravaFailed) {
        m_stravaDone = false;
        // Without this uploadToStrava would take the upload for already started and return, and
        // the branch would stay open. The other two services need the same.
        m_stravaStarted = false;
    }
    if (trainingPeaksFailed) {
        m_trainingPeaksDone = false;
        m_trainingPeaksStarted = false;
    }
    if (intervalsIcuFailed) {
        m_intervalsIcuDone = false;
        m_intervalsIcuStarted = false;
    }
    qCInfo(lcUtil) << "Retrying what failed of the ride's save:" << (localFailed ? "ride file" : "")
                   << (vmraFailed ? "Velomira" : "") << (stravaFailed ? "Strava" : "")
                   << (trainingPeaksFailed ? "TrainingPeaks" : "") << (intervalsIcuFailed ? "intervals.icu" : "");
    // Only the failed branches run. With just Strava failed, the other done flags are still set
    // and finished follows Strava's answer. The TCX is not converted again: m_tcxBytes still holds
    // it.
    if (localFailed)
        saveLocalFile(m_summary);
    // Its metadata answer leads to startOrDeferThirdPartyUploads again; the started flags keep
    // outside services that already have the ride from getting it twice.
    if (vmraFailed)
        m_vmraUploader.uploadActivity(m_metaData, m_summary, m_ownServiceActivity);
    if (stravaFailed)
        uploadToStrava();
    if (trainingPeaksFailed)
        uploadToTrainingPeaks();
    if (intervalsIcuFailed)
        uploadToIntervalsIcu();
    return true;
}

// The conversion works on a copy in a pool thread, and the callback runs on this object's thread,
// so it may set members. It is called with empty bytes when the conversion failed.
void RideSaver::saveTcxToBytesAsynchronously(const ActivityFile& activityFile,
                                             std::function<void(const QByteArray&)> callback)
{
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [watcher, callback] {
        watcher->deleteLater();
        callback(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([activityFile] { return saveTcxToBytes(activityFile); }));
}

QByteArray RideSaver::saveTcxToBytes(const ActivityFile& activityFile)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const velomira::ride::RideFileWriter writer;
    if (!writer.writeTcx(activityFile, &buffer)) {
        qCDebug(lcUtil) << "Error converting activity to tcx";
        // What was written before the error is dropped: empty means failed to the callers, and a
        // cut file is never handed on.
        return {};
    }
    return buffer.data();
}

QByteArray RideSaver::saveFitToBytes(const ActivityFile& activityFile)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!velomira::ride::FitFileWriter::writeFit(activityFile, &buffer)) {
        qCDebug(lcUtil) << "Error converting activity to fit";
        return {};
    }
    return buffer.data();
}

namespace {

// Adds the lack of room to the log as a likely cause; with enough room it writes nothing.
void logIfDiskFull(const QString& filePath, qint64 bytes)
{
    const QString full = velomira::util::diskFullMessageIfLacking(filePath, bytes);
    if (!full.isEmpty())
        qCCritical(lcUtil).noquote() << full;
}

} // namespace

bool RideSaver::saveFitToFile(const QString& filePath, const QByteArray& bytes)
{
    const QDir folder = QFileInfo(filePath).absoluteDir();
    // Creates the folder with any missing parents; one that exists already is left as it is.
    if (!folder.exists() && !folder.mkpath(QStringLiteral("."))) {
        qCCritical(lcUtil) << "Unable to create rides folder. FIT cannot be saved";
        return false;
    }
    // Written beside the final name and renamed once complete: a full disk
    // leaves no cut file that the upload recovery would take for the ride.
    QString error;
    if (!velomira::ride::writeWholeFile(filePath, bytes, &error)) {
        qCCritical(lcUtil, "Error writing fit to file %s: %s. FIT not saved", filePath.toLocal8Bit().constData(),
                   error.toLocal8Bit().constData());
        logIfDiskFull(filePath, bytes.size());
        return false;
    }
    qCDebug(lcUtil) << "Saved FIT to" << filePath;
    return true;
}

// Runs on a pool thread with the result unused, so the log is the one place where a failure shows.
bool RideSaver::saveTcxToFile(const QString& filePath, const QByteArray& bytes)
{
    const QDir folder = QFileInfo(filePath).absoluteDir();
    if (!folder.exists()) {
        qCDebug(lcUtil) << "Rides folder does not exist. Creating it";
        if (!folder.mkpath(QStringLiteral("."))) {
            qCCritical(lcUtil) << "Unable to create rides folder. TCX cannot be saved";
            return false;
        }
    }
    // Nothing to write (the conversion failed) leaves no empty file behind either.
    if (bytes.isEmpty()) {
        qCCritical(lcUtil, "Nothing to write to %s. TCX not saved", filePath.toLocal8Bit().constData());
        return false;
    }
    QString error;
    if (!velomira::ride::writeWholeFile(filePath, bytes, &error)) {
        qCCritical(lcUtil, "Error writing tcx to file %s: %s. TCX not saved", filePath.toLocal8Bit().constData(),
                   error.toLocal8Bit().constData());
        logIfDiskFull(filePath, bytes.size());
        return false;
    }
    return true;
}

void RideSaver::saveLocalFile(const ActivitySummary& summary)
{
    const QFileInfo tcxFile(summary.rideFilePath());
    const QString tcxPath = tcxFile.filePath();
    // completeBaseName cuts off just the last suffix: a.b.tcx becomes a.b.fit in the same folder.
    const QString fitPath = tcxFile.dir().filePath(tcxFile.completeBaseName() + QStringLiteral(".fit"));
    const bool withTcx = velomira::config::VelomiraSettings().saveTcxAlongsideFit();
    qCDebug(lcUtil) << "Saving ride file locally:" << fitPath << (withTcx ? "(+TCX)" : "(FIT only)");

    // Whether the file was written, and why not: the disk is read on the
    // pool's thread too, as a slow mount may keep it waiting.
    using Written = std::pair<bool, QString>;
    auto* watcher = new QFutureWatcher<Written>(this);
    const bool stored = summary.id() > 0;
    connect(watcher, &QFutureWatcher<Written>::finished, this, [this, watcher, stored] {
        watcher->deleteLater();
        m_localSaveDone = true;
        const auto [written, error] = watcher->result();
        if (written) {
            holdAtCutPoint("fit");
            qCDebug(lcUtil) << "Local FIT successfully saved";
            emit localSaveFinished();
            // The database row and the file both exist: the auto-save copy may go.
            if (stored) {
                // So may the copies kept while the ride was not stored: its
                // own, and the one its ride kept aside when it ended.
                if (std::exchange(m_keptBefore, false)) {
                    QThreadPool::globalInstance()->start([folder = m_copyFolder, name = m_rideStartModel.rlv().name(),
                                                          start = m_ownServiceActivity.startTime()] {
                        velomira::ride::removeCopiesOf(folder, name, start);
                    });
                }
                // Forgotten with the copies, so that no later text or retry relies on files that
                // are gone.
                m_kept = {};
                emit localFileCommitted();
            }
            checkIfFinished();
        } else {
            qCWarning(lcUtil) << "Local save of FIT file failed";
            m_localSaveError = error;
            // The next start writes the file from the ride's copy: it is made whole first.
            keepRide(false, [this] {
                emit localSaveFailed();
                checkIfFinished();
            });
        }
    });
    const ActivityFile activity = m_savedActivity;
    watcher->setFuture(QtConcurrent::run([fitPath, activity] {
        const QByteArray bytes = saveFitToBytes(activity);
        // Empty bytes mean that the conversion failed; they are not written, so no empty FIT file
        // takes the ride's name.
        if (!bytes.isEmpty() && saveFitToFile(fitPath, bytes))
            return Written(true, QString());
        // A full disk is named as the reason if there is too little room for these bytes,
        // otherwise just the path that failed.
        const QString full = velomira::util::diskFullMessageIfLacking(fitPath, bytes.size());
        return Written(false, !full.isEmpty() ? full
                                              : tr("%1 could not be written.").arg(QDir::toNativeSeparators(fitPath)));
    }));

    // The TCX is an extra: neither the save's end nor its success depends on it.
    if (withTcx) {
        const QByteArray tcxBytes = m_tcxBytes;
        QThreadPool::globalInstance()->start([tcxPath, tcxBytes] { saveTcxToFile(tcxPath, tcxBytes); });
    }
}

// Reached from the TCX callback and from both metadata handlers, so it may be called more than
// once for a ride; the guards in the called methods make the repeat harmless.
void RideSaver::startOrDeferThirdPartyUploads()
{
    if (m_deferred) {
        deferThirdPartyUploads();
        return;
    }
    uploadToStrava();
    uploadToTrainingPeaks();
    uploadToIntervalsIcu();
}

void RideSaver::deferThirdPartyUploads()
{
    // A repeat would hand the same segment over twice and have it in the merged activity twice.
    if (m_stravaDone && m_trainingPeaksDone && m_intervalsIcuDone)
        return;
    // Marked before the signal: a listener may start the upload during the emit, and a mark set
    // afterwards would overwrite its result. The signal carries what QueueUploadMerger::addSegment
    // takes.
    m_stravaUploader.markUploadDeferred(m_summary);
    m_trainingPeaksUploader.markUploadDeferred(m_summary);
    m_intervalsIcuUploader.markUploadDeferred(m_summary);
    emit thirdPartyUploadsDeferred(m_summary, m_rideStartModel.rlv().description(), m_savedActivity);
    // Done but not started: the handlers below ignore results until the started flag is set, so
    // the merged upload, which may run under this ride's record, does not end up as a result of
    // this save.
    m_stravaDone = true;
    m_trainingPeaksDone = true;
    m_intervalsIcuDone = true;
    qCInfo(lcUtil) << "Third-party uploads deferred into the merged queue activity for" << m_rideStartModel.rlv().name();
    checkIfFinished();
}

void RideSaver::uploadToStrava()
{
    // Set before the upload, not after: a service that is not connected answers during the call,
    // and its handler drops a result for an upload not marked as started.
    if (std::exchange(m_stravaStarted, true))
        return;
    m_stravaUploader.upload(m_summary, m_rideStartModel.rlv().description(), m_savedActivity);
}

void RideSaver::uploadToTrainingPeaks()
{
    if (std::exchange(m_trainingPeaksStarted, true))
        return;
    m_trainingPeaksUploader.upload(m_summary, m_rideStartModel.rlv().description(), m_savedActivity);
}

void RideSaver::uploadToIntervalsIcu()
{
    if (std::exchange(m_intervalsIcuStarted, true))
        return;
    m_intervalsIcuUploader.upload(m_summary, m_rideStartModel.rlv().description(), m_savedActivity);
}

void RideSaver::onVelomiraApiMetaDataUploadFinished(const ActivitySummary& summary)
{
    if (!isOwn(summary))
        return;
    m_metaDataDone = true;
    // Only the own service's id and the share figures are taken over, the rest stays as stored.
    // This comes before the outside uploads, which send m_summary.
    m_summary = m_summary.withVmraId(summary.vmraId()).withShareStats(summary.shareStats());
    if (m_tcxDone)
        startOrDeferThirdPartyUploads();
}

void RideSaver::onVelomiraApiMetaDataUploadFailed(const ActivitySummary& summary)
{
    if (!isOwn(summary))
        return;
    // Without metadata the own service's upload is over as well, but the outside services do not
    // depend on it and still get the ride below.
    m_metaDataDone = true;
    m_vmraDone = true;
    emit velomiraUploadProgress(100);
    m_vmraOk = false;
    // On the first round this cannot end the save, as the outside branches are still open. On a
    // retry of the own service alone it does.
    checkIfFinished();
    if (m_tcxDone)
        startOrDeferThirdPartyUploads();
}

void RideSaver::onVelomiraApiUploadFinished(const ActivitySummary& summary)
{
    if (!isOwn(summary))
        return;
    m_vmraDone = true;
    m_vmraOk = true;
    emit velomiraUploadProgress(100);
    // The signal says that the upload has ended, not whether the ride is one the service takes;
    // that is worked out again from the ride.
    emit velomiraUploadFinished(ownServiceTakes(m_rideStartModel.rlv(), m_ownServiceActivity));
    checkIfFinished();
}

void RideSaver::onVelomiraApiUploadFailed(const ActivitySummary& summary)
{
    if (!isOwn(summary))
        return;
    m_vmraDone = true;
    // Progress goes to 100 on failure too: it shows that the branch has ended, and m_vmraOk tells
    // how.
    emit velomiraUploadProgress(100);
    m_vmraOk = false;
    checkIfFinished();
}

void RideSaver::onStravaUploadReady(const ActivitySummary& summary, bool uploadPerformed)
{
    if (!isOwn(summary) || !m_stravaStarted)
        return;
    m_stravaDone = true;
    // Also when uploadPerformed is false: nothing was sent, but nothing failed either, so
    // hasRetryableFailure does not offer a retry for it.
    m_stravaOk = true;
    emit stravaUploadProgress(100);
    emit stravaUploadFinished(uploadPerformed);
    checkIfFinished();
}

void RideSaver::onStravaUploadFailed(const ActivitySummary& summary)
{
    if (!isOwn(summary) || !m_stravaStarted)
        return;
    qCWarning(lcUtil) << "Strava upload failed";
    m_stravaDone = true;
    // Stays false until a retry succeeds; this is what retryFailed goes by.
    m_stravaOk = false;
    emit stravaUploadProgress(100);
    checkIfFinished();
}

void RideSaver::onTrainingPeaksUploadReady(const ActivitySummary& summary, bool uploadPerformed)
{
    // The services answer in any order and each touches its own flags, so the last one to answer
    // ends the save.
    if (!isOwn(summary) || !m_trainingPeaksStarted)
        return;
    m_trainingPeaksDone = true;
    m_trainingPeaksOk = true;
    emit trainingPeaksUploadProgress(100);
    emit trainingPeaksUploadFinished(uploadPerformed);
    checkIfFinished();
}

void RideSaver::onTrainingPeaksUploadFailed(const ActivitySummary& summary)
{
    if (!isOwn(summary) || !m_trainingPeaksStarted)
        return;
    qCWarning(lcUtil) << "TrainingPeaks upload failed";
    m_trainingPeaksDone = true;
    m_trainingPeaksOk = false;
    emit trainingPeaksUploadProgress(100);
    checkIfFinished();
}

void RideSaver::onIntervalsIcuUploadReady(const ActivitySummary& summary, bool uploadPerformed)
{
    if (!isOwn(summary) || !m_intervalsIcuStarted)
        return;
    m_intervalsIcuDone = true;
    m_intervalsIcuOk = true;
    emit intervalsIcuUploadProgress(100);
    emit intervalsIcuUploadFinished(uploadPerformed);
    checkIfFinished();
}

void RideSaver::onIntervalsIcuUploadFailed(const ActivitySummary& summary)
{
    // The id test alone would not do: a merged queue activity goes through the same uploader under
    // its first segment's record.
    if (!isOwn(summary) || !m_intervalsIcuStarted)
        return;
    qCWarning(lcUtil) << "Intervals.icu upload failed";
    m_intervalsIcuDone = true;
    m_intervalsIcuOk = false;
    emit intervalsIcuUploadProgress(100);
    checkIfFinished();
}

void RideSaver::checkIfFinished()
{
    // Called after each branch, it passes when the last one is done. The TCX and metadata flags
    // are not asked: the local file starts after the conversion, and a failed metadata upload
    // closes m_vmraDone itself.
    if (m_finishedEmitted || !m_localSaveDone || !m_stravaDone || !m_vmraDone || !m_trainingPeaksDone
        || !m_intervalsIcuDone)
        return;
    // Set before the signal, as retryStore and retryFailed refuse to run without it and a listener
    // may call them from its slot.
    m_finishedEmitted = true;
    qCDebug(lcUtil) << "File saving & uploading finished";
    emit finished();
}

} // namespace velomira::util
