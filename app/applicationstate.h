#pragma once

#include "config/saveduserprofile.h"
#include "network/downloadserver.h"

#include <QFileInfo>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace velomira::config {
class CredentialStore;
class ProfileSettings;
class VelomiraSettings;
struct SettingsFileReport;
class UserSimulationSettings;
}
namespace velomira::network {
class IntervalsIcuClient;
class LiveSessionManager;
class NetworkAccessManager;
class StravaApiClient;
class TrainingPeaksClient;
class VelomiraAccountHandler;
class VelomiraApiClient;
class VideoUrlChooser;
class VmraLiveClientImpl;
class ApiCustomCourseRequests;
}
namespace velomira::ride {
class ActivityAutoSaveManager;
class ActivityDatabase;
}
namespace velomira::importer {
class WebRideImporter;
}
namespace velomira::video {
class Thumbnailer;
}
namespace velomira::util {
class ActivityUploadServices;
class AutoUpdater;
class CustomCourseManager;
class DatabaseManager;
class PreDownloadManager;
class RideEtaEstimator;
class RideManager;
class RideSaver;
class UnstoredRides;
class UploadManager;
class WorkoutManager;
}

namespace velomira::app {

// Creates every long-lived service of the application once, wires what no
// single service owns and hands them out. Services are destroyed in the
// reverse order of their creation; the ones others hold references to are
// created here and never copied. Lives on the GUI thread.
class ApplicationState : public QObject
{
    Q_OBJECT

public:
    // Where the services keep their files; the process passes the platform's folders.
    struct Folders
    {
        QString data;
        QString cache;
    };

    ApplicationState(bool staging, QObject* parent = nullptr);
    // An empty update feed is the release feed of the build.
    ApplicationState(bool staging, Folders folders, std::unique_ptr<velomira::config::CredentialStore> credentials,
                     QObject* parent = nullptr, const QString& updateFeed = QString());
    ~ApplicationState() override;

    velomira::network::NetworkAccessManager* networkAccessManager() const { return m_network; }
    velomira::network::VelomiraApiClient* apiClient() const { return m_apiClient; }
    velomira::network::VelomiraAccountHandler* accountHandler() const { return m_accountHandler; }
    velomira::network::LiveSessionManager* liveSessionManager() const { return m_liveSessionManager; }
    velomira::ride::ActivityAutoSaveManager* activityAutoSaveManager() const { return m_autoSaveManager; }
    velomira::util::AutoUpdater* autoUpdater() const { return m_autoUpdater; }
    velomira::util::CustomCourseManager* customCourseManager() const { return m_customCourseManager; }
    velomira::util::PreDownloadManager* preDownloadManager() const { return m_preDownloadManager; }
    velomira::util::RideEtaEstimator* rideEtaEstimator() const { return m_rideEtaEstimator; }
    velomira::util::RideManager* rideManager() const { return m_rideManager; }
    velomira::util::WorkoutManager* workoutManager() const { return m_workoutManager; }
    velomira::config::VelomiraSettings* settings() const { return m_settings.get(); }
    velomira::ride::ActivityDatabase* rideDatabase() const { return m_activityDatabase; }
    velomira::network::StravaApiClient* stravaApiClient() const { return m_stravaClient; }
    velomira::network::TrainingPeaksClient* trainingPeaksClient() const { return m_trainingPeaksClient; }
    velomira::network::IntervalsIcuClient* intervalsIcuClient() const { return m_intervalsIcuClient; }
    velomira::video::Thumbnailer* thumbnailer() const { return m_thumbnailer; }
    velomira::importer::WebRideImporter* webRideImporter() const { return m_webRideImporter; }
    velomira::util::UploadManager* uploadManager() const;
    velomira::util::ActivityUploadServices* activityUploads() const { return m_uploads; }
    velomira::network::VideoUrlChooser* videoUrlChooser() const { return m_videoUrlChooser; }
    // The rides of this run the database did not take, held until they are stored.
    velomira::util::UnstoredRides* unstoredRides() const { return m_unstoredRides; }
    const Folders& folders() const { return m_folders; }

    const velomira::config::FullUserProfile& fullUserProfile() const;
    velomira::config::UserSimulationSettings userSimulationSettings() const;

    velomira::network::DownloadServer downloadServer() const;
    velomira::network::DownloadServer downloadServerForRegion(velomira::model::DownloadRegion region) const;
    void ensureDownloadServersLoaded(QObject* context, std::function<void(bool)> done);

    std::unique_ptr<velomira::util::RideSaver> createActivitySaver();

    // The activity database was held by another program at the start and
    // is not open yet (it is tried again until it answers).
    bool activityDatabaseWaiting() const;
    // Rides whose save waits for the activity database, the rider's own
    // Saving window closed or not.
    int ridesWaitingForStorage() const { return int(m_savesWaiting.size()); }

    // The names of the services in the order they were created; teardown
    // runs through it backwards.
    const QStringList& creationOrder() const { return m_creationOrder; }
    // Called with each service's name as it is destroyed.
    void setTeardownObserver(std::function<void(const QString&)> observer) { m_teardownObserver = std::move(observer); }

    static QFileInfo dataFolder(const QString& folder);

    // Where the sign-in is kept when the desktop has no keyring: a file of
    // the rider's profile folder.
    static QString credentialFilePath();
    // The file to tell the rider about, once per installation: set when a
    // credential first had to go there; empty when there is nothing to tell.
    // Taking it marks the rider as told.
    QString takeCredentialFileNotice();

    // Something the rider is told once the window stands, once: a damaged
    // file set aside at this start, settings put back to their defaults.
    struct Notice
    {
        QString title;
        QString text;
        // Something failed or was lost (a warning), not news that all is well.
        bool failure = true;
    };
    QList<Notice> takeNotices() { return std::exchange(m_notices, {}); }
    // The text of the notice about a damaged settings file.
    static QString damagedSettingsText(const velomira::config::SettingsFileReport& report);

public slots:
    void onStartupReady();
    void onShutdownRequested();

signals:
    void autoSaveFileSavedToTcx(QString filePath);
    void autoSaveRecoveryFailed(QString filePath, QString error);
    // takeCredentialFileNotice() has something to tell.
    void credentialFileNoticeDue();
    // takeNotices() has something to tell.
    void noticeDue();
    // A damaged ride history was replaced at this start with what could be read.
    void databaseSalvaged(int ridesKept, int ridesQueued);
    // activityDatabaseWaiting() or ridesWaitingForStorage() changed.
    void rideStorageChanged();

private:
    template <typename T, typename... Args>
    T* create(const char* name, Args&&... args);
    void remember(const QString& name, std::function<void()> destroy);
    void onRiderSignedIn(const velomira::config::FullUserProfile& profile);
    void tellAboutSettingsFile(const velomira::config::SettingsFileReport& report);
    void tellAboutDataFolder(const QString& folder);
    // Once a database held at the start answers: what the start did without it.
    void onActivityDatabaseOpened();
    // The rides saved in an earlier run whose store had failed, stored now
    // when the database takes them; the rider is told either way.
    void storeEndedRides();

    Folders m_folders;
    QStringList m_creationOrder;
    std::vector<std::function<void()>> m_teardown;
    std::function<void(const QString&)> m_teardownObserver;

    std::unique_ptr<velomira::config::CredentialStore> m_credentials;
    velomira::config::ProfileSettings* m_profileSettings = nullptr;
    std::shared_ptr<velomira::config::VelomiraSettings> m_settings;
    velomira::network::NetworkAccessManager* m_network = nullptr;
    QNetworkAccessManager* m_thumbnailNetwork = nullptr;
    velomira::network::VmraLiveClientImpl* m_liveClient = nullptr;
    velomira::network::LiveSessionManager* m_liveSessionManager = nullptr;
    velomira::network::VelomiraApiClient* m_apiClient = nullptr;
    velomira::network::VelomiraAccountHandler* m_accountHandler = nullptr;
    velomira::ride::ActivityAutoSaveManager* m_autoSaveManager = nullptr;
    velomira::util::AutoUpdater* m_autoUpdater = nullptr;
    std::unique_ptr<velomira::network::ApiCustomCourseRequests> m_customCourseRequests;
    velomira::util::CustomCourseManager* m_customCourseManager = nullptr;
    velomira::util::DatabaseManager* m_databaseManager = nullptr;
    QSet<const QObject*> m_savesWaiting;
    velomira::util::RideEtaEstimator* m_rideEtaEstimator = nullptr;
    velomira::util::WorkoutManager* m_workoutManager = nullptr;
    velomira::ride::ActivityDatabase* m_activityDatabase = nullptr;
    velomira::network::StravaApiClient* m_stravaClient = nullptr;
    velomira::network::TrainingPeaksClient* m_trainingPeaksClient = nullptr;
    velomira::network::IntervalsIcuClient* m_intervalsIcuClient = nullptr;
    velomira::util::ActivityUploadServices* m_uploads = nullptr;
    velomira::util::UnstoredRides* m_unstoredRides = nullptr;
    velomira::importer::WebRideImporter* m_webRideImporter = nullptr;
    velomira::util::RideManager* m_rideManager = nullptr;
    velomira::util::PreDownloadManager* m_preDownloadManager = nullptr;
    velomira::network::VideoUrlChooser* m_videoUrlChooser = nullptr;
    velomira::video::Thumbnailer* m_thumbnailer = nullptr;
    std::vector<velomira::network::DownloadServer> m_downloadServers;
    int m_lastRiderId = 0;
    QString m_credentialFileNotice;
    QList<Notice> m_notices;
};

} // namespace velomira::app
