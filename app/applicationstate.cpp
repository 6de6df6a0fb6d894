/*
 * Builds the long-lived services of the application in dependency order and destroys them in
 * reverse. create() and remember() pair a service with a teardown step, so moving a line in the
 * constructor also moves its destruction. Several callbacks look up the account handler when they
 * are called, which lets services be built before the rider is known. A completed sign-in then
 * fans out by signal to the live session, the uploads, the downloads and the ride-time estimate.
 * What the rider should be told is gathered in m_notices and announced by noticeDue, while the
 * background checks wait for onStartupReady.
 */
#include "app/applicationstate.h"

#include "app/storedrideautosaves.h"
#include "app/versionmanager.h"
#include "config/fallbackcredentialstore.h"
#include "config/keychaincredentialstore.h"
#include "config/profilesettings.h"
#include "config/usersimulationsettings.h"
#include "config/velomirasettings.h"
#include "config/version.h"
#include "importer/customcoursemanager.h"
#include "importer/rideetaestimator.h"
#include "importer/ridemanager.h"
#include "importer/webrideimporter.h"
#include "importer/workoutmanager.h"
#include "network/liveserverconfiguration.h"
#include "network/livesessionmanager.h"
#include "network/networkaccessmanager.h"
#include "network/rideservicereplies.h"
#include "network/servicehooks.h"
#include "network/upload/thirdpartyuploader.h"
#include "network/upload/vmrauploader.h"
#include "network/uploadservices/intervalsicuclient.h"
#include "network/uploadservices/stravaapiclient.h"
#include "network/uploadservices/trainingpeaksclient.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "network/vmraliveclientimpl.h"
#include "network/webworkoutrequests.h"
#include "network/workoutapi.h"
#include "ride/storage/activityautosavemanager.h"
#include "ride/storage/activitydatabase.h"
#include "ride/storage/autosaverecoverer.h"
#include "ride/storage/databasemanager.h"
#include "util/errorreport.h"
#include "util/logging.h"
#include "util/net/autoupdater.h"
#include "util/upload/activityuploadservices.h"
#include "util/upload/ridesaver.h"
#include "util/upload/unstoredrides.h"
#include "util/upload/uploadmanager.h"
#include "video/predownloadmanager.h"
#include "video/thumbnailer.h"
#include "video/videoinforeader.h"
#include "video/videourlchooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#include <utility>

namespace velomira::app {

using namespace velomira::config;
using namespace velomira::network;
using velomira::util::DatabaseManager;

namespace {

// The data path ends in a slash, so QFileInfo takes all of it as a directory; tellAboutDataFolder
// cleans the slash away before it appends file names.
ApplicationState::Folders platformFolders()
{
    return {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velomira/"),
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
}

// Gives the middle of a sentence, not a whole one: it fills the first placeholder of the
// fileSetAside notice, as in "The file that kept your sign-in on this computer was empty, so ...".
// Garbled shares the last return with values outside the enumeration. Without a default label, a
// compiler can warn about an enumerator added later.
QString damageText(FileCredentialStore::Damage why)
{
    switch (why) {
    case FileCredentialStore::Damage::NotAFile:
        return ApplicationState::tr("was not a plain file");
    case FileCredentialStore::Damage::NotOwned:
        return ApplicationState::tr("belonged to another user account");
    case FileCredentialStore::Damage::Unreadable:
        return ApplicationState::tr("could not be read");
    case FileCredentialStore::Damage::TooLarge:
        return ApplicationState::tr("was far too large");
    case FileCredentialStore::Damage::Empty:
        return ApplicationState::tr("was empty");
    case FileCredentialStore::Damage::Garbled:
        break;
    }
    return ApplicationState::tr("was damaged");
}

} // namespace

// mkpath also succeeds when the folder already exists. On failure the caller gets an empty
// QFileInfo, not an error, and construction goes on.
QFileInfo ApplicationState::dataFolder(const QString& folder)
{
    if (!QDir().mkpath(folder)) {
        qCWarning(lcUtil) << "Unable to create Velomira directory";
        return {};
    }
    return QFileInfo(folder);
}

// The returned pointer is for use, not for deleting: the teardown step recorded here owns the
// service. The step is recorded after the constructor returns, so services that are arguments of a
// later one are already on the list and outlive it.
template <typename T, typename... Args>
T* ApplicationState::create(const char* name, Args&&... args)
{
    auto* service = new T(std::forward<Args>(args)...);
    remember(QString::fromLatin1(name), [service] { delete service; });
    return service;
}

void ApplicationState::remember(const QString& name, std::function<void()> destroy)
{
    m_creationOrder.append(name);
    // The observer is looked up when the step runs, so one set after construction still hears of
    // the teardown. It is told the name just before the service is destroyed.
    m_teardown.push_back([this, name, destroy = std::move(destroy)] {
        if (m_teardownObserver)
            m_teardownObserver(name);
        destroy();
    });
}

QString ApplicationState::credentialFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/credentials.json");
}

// Delegates with the platform's folders and the keychain store, backed by the credentials file.
// The other constructor takes both from its caller, which lets a run use its own folders and
// store.
ApplicationState::ApplicationState(bool staging, QObject* parent)
    : ApplicationState(staging, platformFolders(),
                       std::make_unique<FallbackCredentialStore>(
                           std::make_unique<KeychainCredentialStore>(QStringLiteral("Velomira")), credentialFilePath()),
                       parent)
{
}

// The credential store is a member and not a teardown step. Members are destroyed after the
// destructor's body, so the store outlives the services that are handed a reference to it.
ApplicationState::ApplicationState(bool staging, Folders folders, std::unique_ptr<CredentialStore> credentials,
                                   QObject* parent, const QString& updateFeed)
    : QObject(parent)
    , m_folders(std::move(folders))
    , m_credentials(std::move(credentials))
{
    // Reads through m_accountHandler when called. The API client receives this before the account
    // handler exists, so it must not call it while it is being constructed.
    auto profile = [this]() -> const FullUserProfile& { return fullUserProfile(); };

    // Connected before the store is handed to a service, so that signals from its first use are
    // heard. Another kind of store yields null here and gives no such notices.
    if (auto* fallback = qobject_cast<FallbackCredentialStore*>(m_credentials.get())) {
        connect(fallback, &FallbackCredentialStore::keptInFile, this, [this](const QString& path) {
            // Before the settings exist the flag cannot be read, and the signal is ignored. Later
            // the flag keeps the rider from being told again in another run.
            if (!m_settings || m_settings->credentialFileNoticeShown())
                return;
            // The path is kept as well as announced, because a receiver that connects later can
            // still fetch it with takeCredentialFileNotice().
            m_credentialFileNotice = path;
            emit credentialFileNoticeDue();
        });
        connect(fallback, &FallbackCredentialStore::fileSetAside, this,
                [this](const QString& aside, FileCredentialStore::Damage why) {
                    m_notices.append({tr("Your saved sign-in could not be used"),
                                      tr("The file that kept your sign-in on this computer %1, so Velomira could not "
                                         "use it, and you may be asked to sign in again. It was set aside, unchanged, "
                                         "as<br><b>%2</b>")
                                          .arg(damageText(why), aside.toHtmlEscaped())});
                    emit noticeDue();
                });
    }
    tellAboutSettingsFile(VelomiraSettings::takeStartupReport());
    // Checked before the database manager is created, so the rider is told the cause even if
    // opening the database then fails. These two calls emit no noticeDue: nobody outside can be
    // connected during construction, and the entries stay in m_notices.
    tellAboutDataFolder(m_folders.data);
    m_profileSettings = create<ProfileSettings>("profile settings", *m_credentials);
    m_settings = std::make_shared<VelomiraSettings>();
    // The settings are shared, so this step drops the share held here instead of deleting. They
    // are destroyed at this point of the teardown if nobody else holds a share.
    remember(QStringLiteral("settings"), [this] { m_settings.reset(); });
    m_network = create<NetworkAccessManager>("network access manager");
    m_liveClient = create<VmraLiveClientImpl>("live client", LiveServerConfiguration::fromSettings(),
                                              m_settings->clientId());
    m_liveSessionManager = create<LiveSessionManager>("live-session manager", *m_liveClient);
    m_apiClient = create<VelomiraApiClient>("API client", staging, *m_settings, profile);
    m_accountHandler = create<VelomiraAccountHandler>("account handler", *m_apiClient, *m_profileSettings, *m_settings);
    m_autoSaveManager = create<velomira::ride::ActivityAutoSaveManager>("auto-save manager", dataFolder(m_folders.data));

    // The updater comes from a factory and cannot go through create(). The condition is evaluated
    // at the time of the call, so a sign-in after the start counts: an access level of 1 gives
    // true, 2 gives false.
    auto updater = velomira::util::createAutoUpdater(updateFeed.isEmpty() ? velomira::util::defaultUpdateFeedUrl() : updateFeed, [this] {
        return m_accountHandler->userProfile().apiUserProfile().accessLevel() < 2;
    });
    // Ownership leaves the unique_ptr here and passes to the teardown step on the next line. Keep
    // the two together, or the updater is not destroyed.
    m_autoUpdater = updater.release();
    remember(QStringLiteral("update checker"), [this] { delete m_autoUpdater; });

    // Held by a member, so it is still there when the course manager that was given it is
    // destroyed.
    m_customCourseRequests = std::make_unique<ApiCustomCourseRequests>(*m_apiClient);
    m_customCourseManager =
        create<velomira::util::CustomCourseManager>("custom course manager", *m_settings, *m_customCourseRequests);
    m_databaseManager = create<DatabaseManager>("database manager");
    m_rideEtaEstimator = create<velomira::util::RideEtaEstimator>(
        "ride-time estimator", velomira::util::RideEtaEstimator::UserProfileProvider([this] { return fullUserProfile(); }));
    m_workoutManager = create<velomira::util::WorkoutManager>(
        "workout manager", dataFolder(m_folders.data), m_folders.cache,
        std::make_unique<WebWorkoutRequests>(std::make_unique<WorkoutApiImpl>(*m_network, *m_apiClient)));
    m_activityDatabase = create<velomira::ride::ActivityDatabase>("activity database", *m_databaseManager);
    // Before the sign-in starts the upload recovery, which reads the ride files.
    // A database held by another program is asked once it answers.
    if (!m_databaseManager->waitingToOpen()) {
        // Storing comes before clearing, so a ride stored just now can already be found in the
        // database when the copies are compared. The method uses the auto-save manager, the
        // database and the settings, all created above; m_uploads does not exist yet and must not
        // be used in it.
        storeEndedRides();
        removeAutoSavesOfStoredRides(*m_autoSaveManager, *m_activityDatabase,
                                     m_settings->includeWarmingUpAndCoolingDownInTcx());
    }
    // The slot uses m_uploads, created a few steps below, so it counts on the signal coming after
    // the constructor, from the event loop.
    connect(m_databaseManager, &DatabaseManager::opened, this, &ApplicationState::onActivityDatabaseOpened);
    m_stravaClient = create<StravaApiClient>("Strava client", *m_network, *m_accountHandler);
    m_trainingPeaksClient = create<TrainingPeaksClient>("TrainingPeaks client", *m_network, *m_accountHandler);
    m_intervalsIcuClient = create<IntervalsIcuClient>("intervals.icu client", *m_network, *m_accountHandler);
    m_uploads = create<velomira::util::ActivityUploadServices>("uploaders and upload manager", *m_activityDatabase,
                                                              *m_apiClient, *m_accountHandler, *m_stravaClient,
                                                              *m_trainingPeaksClient, *m_intervalsIcuClient);
    // Before the services its savers use go.
    m_unstoredRides = create<velomira::util::UnstoredRides>("rides not stored");
    // A ride the database does not take is kept in the auto-save folder and
    // held, in memory, until it is stored: every saver's, a ride queue's too.
    m_uploads->keepUnstoredRides(m_unstoredRides, QFileInfo(m_autoSaveManager->autoSaveFilePath()).absolutePath());
    m_webRideImporter = create<velomira::importer::WebRideImporter>(
        "web ride importer", *m_apiClient, *m_network, *m_settings, *m_credentials,
        velomira::importer::WebRideImporter::RiderProvider([this] {
            return velomira::importer::WebRideImporter::Rider{m_accountHandler->isAccountVerified(),
                                                               fullUserProfile().id()};
        }),
        m_folders.cache);
    m_rideManager = create<velomira::util::RideManager>("ride manager", m_folders.cache, *m_webRideImporter, *m_settings,
                                                       velomira::importer::VideoInformationProvider(
                                                           &velomira::video::VideoInfoReader::lookup));
    // The uploads are built before the ride manager, so they cannot take it as an argument; the
    // link is made afterwards through this handler.
    m_uploads->setRideCompletedHandler([this](int rideId) { m_rideManager->markRideAsCompleted(rideId); });
    m_preDownloadManager = create<velomira::util::PreDownloadManager>(
        "pre-download manager", *m_apiClient, velomira::util::PreDownloadManager::ProfileProvider(profile),
        *m_rideManager, *m_settings, *m_network);
    m_videoUrlChooser = create<VideoUrlChooser>("video server chooser", *m_apiClient, *m_preDownloadManager, *m_settings);
    // Created before the thumbnailer that is given it, and therefore destroyed after it.
    m_thumbnailNetwork = create<QNetworkAccessManager>("thumbnail network access");
    m_thumbnailer = create<velomira::video::Thumbnailer>("thumbnailer", m_thumbnailNetwork, m_videoUrlChooser,
                                                         m_folders.cache);

    velomira::util::registerLogger(velomira::util::LogLevel(0),
                                   [client = QPointer<VelomiraApiClient>(m_apiClient)](const QJsonObject& line) {
                                       if (client)
                                           client->logEvent(line);
                                   });
    velomira::util::registerErrorReporter([client = QPointer<VelomiraApiClient>(m_apiClient)](const QJsonObject& report) {
        if (client)
            client->logError(report);
    });

    connect(m_autoUpdater, &velomira::util::AutoUpdater::shutdownRequested, this,
            &ApplicationState::onShutdownRequested);
    connect(m_accountHandler, &VelomiraAccountHandler::userLoginCompleted, m_liveSessionManager,
            &LiveSessionManager::onUserProfileChanged);
    // The uploads object is the context, so the connection ends with it during the teardown.
    connect(m_accountHandler, &VelomiraAccountHandler::userLoginCompleted, m_uploads,
            [this](const FullUserProfile& rider) { m_uploads->uploadManager().onUserAccountChanged(rider); });
    // Queued, so the connection to the live server starts when the event loop runs and not in the
    // middle of the constructor, when the sign-in signals below are not connected yet.
    QMetaObject::invokeMethod(m_liveClient, &VmraLiveClientImpl::connectToHost, Qt::QueuedConnection);
    connect(m_accountHandler, &VelomiraAccountHandler::userLoginCompleted, m_preDownloadManager,
            &velomira::util::PreDownloadManager::onUserLoggedIn);
    connect(m_accountHandler, &VelomiraAccountHandler::userLoginCompleted, m_rideEtaEstimator,
            &velomira::util::RideEtaEstimator::onUserLoginCompleted);
    // Connected last, so with direct connections the other receivers have taken in the new rider
    // before a change of rider reloads the rides.
    connect(m_accountHandler, &VelomiraAccountHandler::userLoginCompleted, this, &ApplicationState::onRiderSignedIn);

    // A local without a parent: it is needed for this one call. The update actions run last, when
    // the services and their connections stand.
    velomira::util::VersionManager versionManager(*m_databaseManager, nullptr);
    velomira::util::UpdateActionManager().performUpdateActions(
        versionManager, velomira::config::currentApplicationVersion(), m_folders.cache);
}

ApplicationState::~ApplicationState()
{
    // The sinks outlive this object; they see a gone client through their guards.
    m_downloadServers.clear();
    // Runs from the newest service to the oldest: the thumbnailer goes first and the profile
    // settings last. A service is thus destroyed before the ones it was given at construction.
    for (auto step = m_teardown.rbegin(); step != m_teardown.rend(); ++step)
        (*step)();
}

// The manager belongs to m_uploads; callers must not delete the pointer or keep it beyond this
// object.
velomira::util::UploadManager* ApplicationState::uploadManager() const
{
    return &m_uploads->uploadManager();
}

const FullUserProfile& ApplicationState::fullUserProfile() const
{
    return m_accountHandler->userProfile();
}

UserSimulationSettings ApplicationState::userSimulationSettings() const
{
    return fullUserProfile().savedUserProfile().simulationSettings();
}

DownloadServer ApplicationState::downloadServer() const
{
    return downloadServerForRegion(velomira::model::DownloadRegion(m_settings->downloadRegion()));
}

// Falls back to the first server when none matches. With servers for regions 1 and 2 and a setting
// of 3, the server for region 1 is returned. With no list loaded the result is a
// default-constructed server, so load the list with ensureDownloadServersLoaded first.
DownloadServer ApplicationState::downloadServerForRegion(velomira::model::DownloadRegion region) const
{
    for (const auto& server : m_downloadServers)
        if (server.region() == region)
            return server;
    return m_downloadServers.empty() ? DownloadServer() : m_downloadServers.front();
}

// Calls done with true when there are servers to choose from. If context is destroyed first, done
// is not called. Calls made before the first answer arrives send a request of their own.
void ApplicationState::ensureDownloadServersLoaded(QObject* context, std::function<void(bool)> done)
{
    if (!m_downloadServers.empty()) {
        // Queued although the answer is known, so done runs after this function has returned in
        // both cases and callers need not handle a call from within their own.
        QMetaObject::invokeMethod(context, [done] { done(true); }, Qt::QueuedConnection);
        return;
    }
    auto* reply = m_apiClient->retrieveDownloadServers();
    connect(reply, &DownloadsServerReply::finished, context, [this, reply, done] {
        reply->deleteLater();
        const auto servers = reply->downloadServers();
        // An empty answer does not overwrite a list that another request may have filled
        // meanwhile. The list is set before done runs, so the callback can ask downloadServer() at
        // once.
        if (!servers.empty())
            m_downloadServers = servers;
        done(!servers.empty());
    });
}

bool ApplicationState::activityDatabaseWaiting() const
{
    return m_databaseManager && m_databaseManager->waitingToOpen();
}

// Makes up for what the constructor skipped while the database was held, in the same order: store,
// clear the copies, then finish uploads, which can now include the rides just stored.
void ApplicationState::onActivityDatabaseOpened()
{
    emit rideStorageChanged();
    // The start could not tell the copies of stored rides apart, nor find
    // the uploads left over: both are done now. A recovery of ride copies
    // that waited for the database runs too.
    storeEndedRides();
    removeAutoSavesOfStoredRides(*m_autoSaveManager, *m_activityDatabase,
                                 m_settings->includeWarmingUpAndCoolingDownInTcx());
    m_uploads->uploadManager().finishFailedUploads();
}

void ApplicationState::storeEndedRides()
{
    // The qualified name is needed: inside the class the bare name finds this method, which takes
    // no arguments.
    const EndedRidesOutcome outcome = velomira::app::storeEndedRides(*m_autoSaveManager, *m_activityDatabase,
                                                                     m_settings->includeWarmingUpAndCoolingDownInTcx());
    // Escapes ride by ride and joins afterwards; escaping the joined text would turn the line
    // breaks into visible characters.
    const auto list = [](const QStringList& rides) {
        QStringList escaped;
        for (const QString& ride : rides)
            escaped << ride.toHtmlEscaped();
        return escaped.join(QStringLiteral("<br>"));
    };
    if (!outcome.stored.isEmpty())
        m_notices.append({tr("Your saved ride is stored"),
                          tr("Velomira could not store this ride when you saved it. It is in your rides now, and is "
                             "uploaded once you are signed in:<br><b>%1</b>")
                              .arg(list(outcome.stored)),
                          false});
    // Already escaped here, so the notices below insert it as it is.
    const QString copiesFolder =
        QDir::toNativeSeparators(QFileInfo(m_autoSaveManager->autoSaveFilePath()).absolutePath()).toHtmlEscaped();
    // Only a disk found full is one to make room on.
    if (!outcome.waiting.isEmpty() && outcome.waitingForRoom)
        m_notices.append(
            {tr("A saved ride is not stored yet"),
             tr("Velomira still cannot store this ride that you saved. Its copy is kept in<br><b>%1</b><br>"
                "and Velomira stores it the next time it starts: make room on that disk meanwhile.<br>"
                "<b>%2</b>")
                 .arg(copiesFolder, list(outcome.waiting))});
    else if (!outcome.waiting.isEmpty())
        m_notices.append(
            {tr("A saved ride is not stored yet"),
             tr("Velomira still cannot store this ride that you saved. Its copy is kept in<br><b>%1</b><br>"
                "and Velomira tries again the next time it starts.<br><b>%2</b>")
                 .arg(copiesFolder, list(outcome.waiting))});
    // Stored and waiting rides share one notice for their group, but a refused ride gets its own,
    // since reason and file differ from ride to ride.
    for (const velomira::app::EndedRidesOutcome::Refused& ride : outcome.refused)
        m_notices.append(
            {tr("A saved ride is kept as a ride file"),
             tr("Velomira cannot add this ride that you saved to your ride history on this computer, and trying "
                "again would not change that: the history refuses it (%1).<br><b>%2</b><br><br>Its recording is kept "
                "as a ride file instead, as far as its copy goes:<br><i>%3</i><br><br>You can upload this file to "
                "a training site.")
                 .arg(ride.reason.toHtmlEscaped(), ride.ride.toHtmlEscaped(),
                      QDir::toNativeSeparators(ride.rideFile).toHtmlEscaped())});
    // One signal covers all the notices added above, however many there are; a receiver should
    // read the whole list.
    if (!outcome.stored.isEmpty() || !outcome.waiting.isEmpty() || !outcome.refused.isEmpty())
        emit noticeDue();
}

// The caller owns the saver. This object follows it through signals to keep the count of waiting
// saves and to report failed uploads.
std::unique_ptr<velomira::util::RideSaver> ApplicationState::createActivitySaver()
{
    auto saver = m_uploads->createRideSaver();
    // Told in the window's status until it is stored, whoever owns the save.
    const QObject* key = saver.get();
    connect(saver.get(), &velomira::util::RideSaver::storeWaiting, this, [this, key] {
        m_savesWaiting.insert(key);
        emit rideStorageChanged();
    });
    // Serves both the normal end of the wait and the destruction of the saver. remove() is true
    // only while the key is in the set: after storeWaitEnded has removed it, destroyed finds
    // nothing and no second signal goes out.
    const auto waitOver = [this, key] {
        if (m_savesWaiting.remove(key))
            emit rideStorageChanged();
    };
    connect(saver.get(), &velomira::util::RideSaver::storeWaitEnded, this, waitOver);
    // destroyed is emitted from the QObject destructor, when the RideSaver part is already gone.
    // The key is therefore used as an address for the lookup and not dereferenced.
    connect(saver.get(), &QObject::destroyed, this, waitOver);
    QPointer<velomira::util::RideSaver> guarded(saver.get());
    connect(saver.get(), &velomira::util::RideSaver::finished, this, [this, guarded] {
        if (!guarded)
            return;
        // A failed VMRA upload counts whatever the rest did. With VMRA successful and Strava not,
        // it is a failure if the third-party uploads are not deferred; if they are deferred, the
        // missing Strava upload is still to come and is not reported.
        if (!guarded->vmraUploadSuccessful()
            || (!guarded->stravaUploadSuccessful() && !guarded->thirdPartyUploadsAreDeferred()))
            m_uploads->uploadManager().setUploadFailed();
    });
    return saver;
}

QString ApplicationState::damagedSettingsText(const SettingsFileReport& report)
{
    // Only what the check knows went back is said to have: a damage it could
    // not name may have cost nothing at all.
    const QString reset = report.allReset          ? tr("All your settings went back to their defaults.")
                          : report.reset.isEmpty() ? tr("Some of your settings may have gone back to their defaults.")
                                                   : tr("These settings went back to their defaults: %1.")
                                                         .arg(report.reset.join(QStringLiteral(", ")).toHtmlEscaped());
    // Both values go into one arg() call, which fills the placeholders in a single pass. With
    // chained calls, a path that contains %2 would itself be taken for a placeholder.
    return tr("Velomira could not read its settings file whole. %1<br>Check them in Settings. A copy of "
              "the damaged file was kept as<br><b>%2</b>")
        .arg(reset, report.copy.toHtmlEscaped());
}

// What the start-up check of the settings file found, for the rider: a
// damaged file (kept as a copy) and what went back to its default, and a
// folder the settings cannot be saved to.
void ApplicationState::tellAboutSettingsFile(const SettingsFileReport& report)
{
    if (report.damaged())
        m_notices.append({tr("Your settings file was damaged"), damagedSettingsText(report)});
    // Tested apart from the damage above, so a file that is both damaged and in a folder without
    // write access gives two notices.
    if (!report.unwritable.isEmpty()) {
        m_notices.append({tr("Your settings cannot be saved"),
                          tr("Velomira cannot write to<br><b>%1</b><br>so what you change in Settings is lost when "
                             "Velomira ends. Allow your user account to write there and start Velomira again.")
                              .arg(report.unwritable.toHtmlEscaped())});
    }
}

// A data folder that takes no new files, or a database that cannot be
// written: neither the rides nor the auto-save of a ride under way can be
// kept, and a ride that an earlier run left unfinished cannot be recovered.
void ApplicationState::tellAboutDataFolder(const QString& folder)
{
    // Turns "/home/a/Velomira/" into "/home/a/Velomira", so the names added below do not get a
    // double slash and the rider sees a tidy path.
    const QString cleaned = QDir::cleanPath(folder);
    QString unwritable;
    // This sets the name pattern; the file is created by open() below, once mkpath has made the
    // folder. Creating a real file also finds what permission bits may not show, such as a
    // read-only mount. QTemporaryFile removes it when the function ends.
    QTemporaryFile probe(cleaned + QStringLiteral("/.velomira-write-check-XXXXXX"));
    if (!QDir().mkpath(cleaned) || !probe.open())
        unwritable = cleaned;
    const QFileInfo database(cleaned + QStringLiteral("/velomira.db"));
    // A missing database is no error, as on a first start. The file is looked at when the folder
    // itself passed, so the notice names the folder if both are blocked.
    if (unwritable.isEmpty() && database.exists() && !database.isWritable())
        unwritable = database.filePath();
    if (unwritable.isEmpty())
        return;
    qCWarning(lcUtil) << "Rides cannot be saved:" << unwritable << "cannot be written";
    m_notices.append({tr("Your rides cannot be saved"),
                      tr("Velomira cannot write to<br><b>%1</b><br>so the rides you ride are not kept, and a ride "
                         "that ended unexpectedly cannot be recovered. Allow your user account to write there and "
                         "start Velomira again.")
                          .arg(QDir::toNativeSeparators(unwritable).toHtmlEscaped())});
}

QString ApplicationState::takeCredentialFileNotice()
{
    // Empties the stored path, so a second call returns an empty string. The flag is saved when
    // the notice is taken, not when it is raised: a run that ends before anyone took it leaves the
    // notice due for the next one.
    const QString path = std::exchange(m_credentialFileNotice, QString());
    if (!path.isEmpty() && m_settings)
        m_settings->setCredentialFileNoticeShown(true);
    return path;
}

// The zero timers hold the work back until control returns to the event loop. runApplication
// connects this slot ahead of the one that builds the main window, so the window can connect to
// the signals emitted below before they come.
void ApplicationState::onStartupReady()
{
    QTimer::singleShot(0, this, [this] {
        qCDebug(lcUtil) << "Checking for updates";
        m_autoUpdater->checkForUpdatesInBackground();
    });
    QTimer::singleShot(0, this, [this] {
        qCDebug(lcUtil) << "Checking for auto saves";
        // With the database still held, the list of copies is taken now and recovered later, so
        // the auto-save of a ride begun during the wait is not mistaken for a leftover. The
        // constructor connected onActivityDatabaseOpened to the same signal earlier, so it clears
        // the copies of stored rides first.
        auto* recoverer = new velomira::util::AutoSaveRecoverer(*m_autoSaveManager, this);
        connect(recoverer, &velomira::util::AutoSaveRecoverer::autoSaveFileSavedToTcx, this,
                &ApplicationState::autoSaveFileSavedToTcx);
        connect(recoverer, &velomira::util::AutoSaveRecoverer::autoSaveRecoveryFailed, this,
                &ApplicationState::autoSaveRecoveryFailed);
        // The copies of rides already stored go first, and only the database tells them.
        if (m_databaseManager->waitingToOpen())
            connect(
                m_databaseManager, &DatabaseManager::opened, recoverer,
                [recoverer, atStart = m_autoSaveManager->pendingAutoSaveFiles()] { recoverer->recoverFrom(atStart); },
                Qt::SingleShotConnection);
        else
            recoverer->checkAutoSave();
    });
    QTimer::singleShot(0, this, [this] { m_workoutManager->fetchWorkouts(); });
    // Without a salvage there is no outcome and nothing is emitted. Waiting until now gives
    // listeners created at start-up time to connect.
    QTimer::singleShot(0, this, [this] {
        if (const auto& salvage = m_databaseManager->salvageOutcome())
            emit databaseSalvaged(salvage->activities, salvage->requeued);
    });
}

// Quitting this way takes the usual path: aboutToQuit deletes the main window, exec() returns and
// the services are torn down.
void ApplicationState::onShutdownRequested()
{
    QCoreApplication::quit();
}

void ApplicationState::onRiderSignedIn(const FullUserProfile& profile)
{
    const int riderId = profile.id();
    // An id of 0 stands for no rider so far, so the first sign-in does not reload. Sign-ins with
    // the ids 17, 17 and 23 reload once, at 23.
    if (m_lastRiderId != 0 && m_lastRiderId != riderId) {
        qCInfo(lcUtil) << "ApplicationState: a different rider signed in -- reloading the ride catalogue";
        m_rideManager->importWebRides();
    }
    m_lastRiderId = riderId;
}

} // namespace velomira::app
