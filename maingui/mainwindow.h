#pragma once

#include "maingui/notices.h"
#include "maingui/quitguard.h"
#include "maingui/ridehost.h"
#include "maingui/shellstatusbackend.h"
#include "ridudegui/challenges/challengesbackend.h"
#include "ridudegui/home/homebackend.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QQmlContext;

namespace velomira::config {
class VelomiraSettings;
}
namespace velomira::maingui {
class PreferencesQmlWindow;
}
namespace velomira::sensor {
class ISensorHub;
}
namespace velomira::ride {
class PendingRideSaves;
}
namespace velomira::ridudegui {
class HeroImageQmlProvider;
class RideDetailsBackend;
}
namespace velomira::ride {
class ActivityDatabase;
}
namespace velomira::util {
class RideEtaEstimator;
}
namespace velomira::video {
class Thumbnailer;
}
namespace velomira::video {
class PreDownloadLookup;
}

namespace velomira::maingui {

class MainWindow;

// The services of the application that the main window works with. Only
// the settings are required; without the others their parts stay quiet.
struct MainWindowServices
{
    velomira::config::VelomiraSettings* settings = nullptr;
    velomira::network::VelomiraAccountHandler* accountHandler = nullptr;
    velomira::network::LiveSessionManager* liveSessions = nullptr;
    // The sensor hubs; when both are null the window makes and owns its own.
    velomira::sensor::ISensorHub* antHub = nullptr;
    velomira::sensor::ISensorHub* bleHub = nullptr;
    RideHost::RideFactory createRide;
    velomira::ride::PendingRideSaves* pendingSaves = nullptr;
    velomira::ridudegui::UploadRecoveryAccess uploads;
    // The pre-download parts of the quit guard (the rest is the window's own).
    QuitGuardServices preDownloads;
    // The pre-download manager's ride mode: one segment at a time while riding.
    std::function<void(bool)> preDownloadRideMode;
    // The pre-downloads left unfinished by an earlier run: how many, and going on with them.
    std::function<int()> unfinishedDownloadCount;
    std::function<void()> continueUnfinishedDownloads;
    // Loads the web ride catalogue again.
    std::function<void()> importWebRides;
    QString websiteUrl;
    // The Home and Challenges sections; without an API client they stay empty pages of data.
    velomira::ridudegui::SectionServices sections;
    // What the ride-start page knows of pre-downloaded videos.
    const velomira::video::PreDownloadLookup* preDownloadLookup = nullptr;
    // The ride-start page's pictures, estimate, previous rides and competitors; each may be null.
    velomira::video::Thumbnailer* thumbnailer = nullptr;
    velomira::util::RideEtaEstimator* etaEstimator = nullptr;
    velomira::ride::ActivityDatabase* activityDatabase = nullptr;
    velomira::network::VelomiraApiClient* apiClient = nullptr;
    // Creates the other screens' back-ends, after the window's own and before
    // the shell loads, and hands them to the shell as its initial properties.
    std::function<void(MainWindow& window, QQmlApplicationEngine& engine, QVariantMap& shellProperties)> publishScreens;
    // The shell's engine made beforehand (PreparedShellEngine); empty, or
    // giving null, and the window makes its own.
    std::function<std::unique_ptr<QQmlApplicationEngine>()> shellEngine;
    // Opens the setup wizard; posted before every other start-up question
    // while onboarding is not completed.
    std::function<void(MainWindow& window)> setupWizard;
};

// The native object behind the application window. It is never shown
// itself: it loads the QML shell on its own engine, sets the context
// properties the shell and its pages read, mounts the rides and decides
// when the application may quit.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    MainWindow(MainWindowServices services, QWidget* parent = nullptr, bool startWindowed = false);
    ~MainWindow() override;

    // The shell window's root object, or null when the shell did not load.
    QObject* shellRoot() const;
    QQmlApplicationEngine* engine() const { return _engine.get(); }
    RideHost& rides() { return *_rides; }
    QuitGuard& quitGuard() { return *_quitGuard; }
    PreferencesQmlWindow* settingsHost() const { return _settingsHost.get(); }
    velomira::ridudegui::ShellStatusBackend* shellStatus() const { return _shellStatus; }
    velomira::ridudegui::HomeBackend* homeBackend() const { return _home; }
    velomira::ridudegui::ChallengesBackend* challengesBackend() const { return _challenges; }
    velomira::ridudegui::RideDetailsBackend* rideDetails() const { return _rideDetails; }
    // The engine's one large-picture provider, shared by the panes that show one.
    velomira::ridudegui::HeroImageQmlProvider* heroImageProvider() const { return _heroImages; }
    velomira::sensor::ISensorHub* antHub() const { return _antHub; }
    velomira::sensor::ISensorHub* bleHub() const { return _bleHub; }

    void reloadSensorsForProfile();

    // Asks whether joined rides go to the outside services as one activity,
    // then starts the queue; false when it cannot start now.
    bool startQueue(const QList<velomira::ride::QueueSegment>& segments);

public slots:
    void maybeWarnAboutCloudSyncedDataFolder();
    // Shows the Settings page on the pane with that key (kept for after a ride).
    void openSettingsPane(const QString& paneKey);
    void maybeOfferToRemoveStaleSensors();
    void onAutoSaveFileSavedToTcx(QString tcxPath);
    void onAutoSaveRecoveryFailed(QString tcxPath, QString error);
    void onDatabaseSalvaged(int ridesKept, int ridesQueued);
    void onRetriedUploadsFinished(QList<velomira::maingui::UploadedRide> rides);
    void onUploadsGivenUp(QStringList descriptions, bool anyThirdParty, bool anyHasFile, bool anyVelomira);
    // The web catalogue could not be loaded after start-up; ridesListUnavailable
    // tells that error from an account that is not verified, which needs no word.
    void webRidesImportFailed(bool ridesListUnavailable);

private slots:
    void initialize();
    void handleShellCloseRequest();
    void handleAppLink(QUrl url);

private:
    void launchShell();
    void updateOffline();
    void continuePreDownloadWhenStarting();

    MainWindowServices _services;
    velomira::sensor::ISensorHub* _antHub = nullptr;
    velomira::sensor::ISensorHub* _bleHub = nullptr;
    bool _initialized = false;
    velomira::ridudegui::ShellStatusBackend* _shellStatus = nullptr;
    velomira::ridudegui::HomeBackend* _home = nullptr;
    velomira::ridudegui::ChallengesBackend* _challenges = nullptr;
    velomira::ridudegui::RideDetailsBackend* _rideDetails = nullptr;
    velomira::ridudegui::HeroImageQmlProvider* _heroImages = nullptr;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    std::unique_ptr<PreferencesQmlWindow> _settingsHost;
    std::unique_ptr<RideHost> _rides;
    std::unique_ptr<QuitGuard> _quitGuard;
    bool _startWindowed = false;
};

} // namespace velomira::maingui
