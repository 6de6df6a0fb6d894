/*
 * Wires the upload side of the program together: uploaders for four services, a manager for
 * uploads, and the savers made for rides. There are two sets of uploaders: the members serve the
 * savers, and a second set goes to the manager. One UploadsInFlight object is handed to the member
 * uploaders and to the manager, so both sides work with the same record. Savers report back
 * through signals, and a failed upload is passed on to the manager. keepUnstoredRides() has to
 * come before a saver is made for that saver to use the keeper.
 */
#include "util/upload/activityuploadservices.h"

#include "config/velomirasettings.h"
#include "network/upload/thirdpartyuploader.h"
#include "network/upload/uploadsinflight.h"
#include "network/upload/vmrauploader.h"
#include "network/velomiraaccounthandler.h"
#include "util/upload/ridesaver.h"
#include "util/upload/unstoredrides.h"
#include "util/upload/uploadmanager.h"

#include <QPointer>

namespace velomira::util {

using velomira::network::ThirdPartyUploader;
using velomira::network::VmraUploader;

ActivityUploadServices::ActivityUploadServices(velomira::ride::ActivityDatabase& activityDatabase,
                                               velomira::network::VelomiraApiClient& apiClient,
                                               velomira::network::VelomiraAccountHandler& accountHandler,
                                               velomira::network::UploadClient& stravaClient,
                                               velomira::network::UploadClient& trainingPeaksClient,
                                               velomira::network::UploadClient& intervalsIcuClient, QObject* parent)
    : QObject(parent)
    , m_activityDatabase(activityDatabase)
    , m_accountHandler(accountHandler)
    , m_uploadsInFlight(new velomira::network::UploadsInFlight(this))
    , m_vmraUploader(new VmraUploader(activityDatabase, apiClient, this))
    , m_stravaUploader(new ThirdPartyUploader(stravaClient, activityDatabase, this))
    , m_trainingPeaksUploader(new ThirdPartyUploader(trainingPeaksClient, activityDatabase, this))
    , m_intervalsIcuUploader(new ThirdPartyUploader(intervalsIcuClient, activityDatabase, this))
{
    m_vmraUploader->setUploadsInFlight(m_uploadsInFlight);
    m_stravaUploader->setUploadsInFlight(m_uploadsInFlight);
    m_trainingPeaksUploader->setUploadsInFlight(m_uploadsInFlight);
    m_intervalsIcuUploader->setUploadsInFlight(m_uploadsInFlight);

    // These uploaders get no QObject parent because the unique_ptr already owns them; a parent
    // would be a second owner.
    m_uploadManager = new UploadManager(activityDatabase, std::make_unique<VmraUploader>(activityDatabase, apiClient),
                                        std::make_unique<ThirdPartyUploader>(stravaClient, activityDatabase),
                                        std::make_unique<ThirdPartyUploader>(trainingPeaksClient, activityDatabase),
                                        std::make_unique<ThirdPartyUploader>(intervalsIcuClient, activityDatabase),
                                        this);
    m_uploadManager->setUploadsInFlight(m_uploadsInFlight);
    connect(&accountHandler, &velomira::network::VelomiraAccountHandler::userLoginCompleted, m_uploadManager,
            &UploadManager::onUserAccountChanged);
}

// The uploaders, the shared record and the manager have this object as their parent, so QObject's
// destructor deletes them.
ActivityUploadServices::~ActivityUploadServices() = default;

// Reaches the member uploaders and the manager alike; setting only one side would let them judge
// time by different clocks.
void ActivityUploadServices::setClock(const std::function<QDateTime()>& nowUtc)
{
    m_vmraUploader->setClock(nowUtc);
    for (ThirdPartyUploader* uploader : {m_stravaUploader, m_trainingPeaksUploader, m_intervalsIcuUploader})
        uploader->setClock(nowUtc);
    m_uploadManager->setClock(nowUtc);
}

void ActivityUploadServices::setStallInterval(int milliseconds)
{
    // One value serves several limits: for this uploader both the whole request and the idle time
    // of its content, for the others their watchdog.
    m_vmraUploader->setRequestTimeLimit(milliseconds);
    m_vmraUploader->setContentIdleInterval(milliseconds);
    for (ThirdPartyUploader* uploader : {m_stravaUploader, m_trainingPeaksUploader, m_intervalsIcuUploader})
        uploader->setWatchdogInterval(milliseconds);
    m_uploadManager->setStallInterval(milliseconds);
}

// Only stores the two values. createRideSaver() reads them when it runs, so savers that exist
// already are not changed.
void ActivityUploadServices::keepUnstoredRides(UnstoredRides* keeper, const QString& copyFolder)
{
    m_unstoredRides = keeper;
    m_copyFolder = copyFolder;
}

std::unique_ptr<RideSaver> ActivityUploadServices::createRideSaver()
{
    // The settings and the user's profile are read anew for each saver, so a changed setting
    // counts from the next saver on.
    const velomira::config::VelomiraSettings settings;
    auto saver = std::make_unique<RideSaver>(
        m_accountHandler, m_activityDatabase, *m_vmraUploader, *m_stravaUploader, *m_trainingPeaksUploader,
        *m_intervalsIcuUploader, m_accountHandler.userProfile().savedUserProfile().simulationSettings(),
        settings.includeWarmingUpAndCoolingDownInTcx());
    // Does not keep the saver alive: it turns null when the saver is deleted, which is why the
    // lambdas test it before use.
    QPointer<RideSaver> guarded(saver.get());
    if (m_unstoredRides) {
        saver->setCopyFolder(m_copyFolder);
        // The keeper is the context object, so the connection ends with it and the plain pointer
        // captured here is not used after its deletion.
        connect(saver.get(), &RideSaver::notStored, m_unstoredRides.data(), [keeper = m_unstoredRides.data(), guarded] {
            if (guarded)
                keeper->hold(guarded);
        });
    }
    QPointer<UploadManager> manager(m_uploadManager);
    connect(saver.get(), &RideSaver::finished, this, [guarded, manager] {
        if (!guarded || !manager)
            return;
        // A failed VMRA upload always counts. A Strava upload without success counts only when the
        // third-party uploads are not deferred: VMRA done and Strava deferred leaves the manager
        // alone, VMRA done and Strava failed outright does not.
        if (!guarded->vmraUploadSuccessful()
            || (!guarded->stravaUploadSuccessful() && !guarded->thirdPartyUploadsAreDeferred()))
            manager->setUploadFailed();
    });
    connect(saver.get(), &RideSaver::rideCompleted, this, [this](int rideId) {
        // Tested when the signal arrives, not when the saver is made, so a callback set in between
        // is still called.
        if (m_rideCompleted)
            m_rideCompleted(rideId);
    });
    return saver;
}

velomira::ride::RideSaverInterface* ActivityUploadServices::createActivitySaver()
{
    // Ownership passes to the caller with the plain pointer; nothing here deletes the saver
    // afterwards.
    return createRideSaver().release();
}

velomira::model::ActivityMetaData
ActivityUploadServices::createActivityMetaData(const velomira::ride::EndRunDialogArguments& arguments)
{
    // The user id comes from the account handler at the moment of the call, the rest from the
    // arguments, so this has to run while the rider's account is still the current one.
    return velomira::model::ActivityMetaDataBuilder()
        .userId(m_accountHandler.userProfile().id())
        .courseId(arguments.startModel.course().id())
        .videoCodec(arguments.videoInformation.codec())
        .resolution(arguments.videoInformation.resolution())
        .serverId(arguments.videoInformation.serverId())
        .workoutSeconds(arguments.workoutSecondsDone)
        .build();
}

} // namespace velomira::util
