/*
 * Sets up the objects behind the application window, loads the QML shell that the user sees, and
 * turns later events into message boxes. The constructor builds the sensor hubs, back-ends, ride
 * host and quit guard in order of dependence, then launchShell hands them to the engine and
 * connects the loaded root. Start-up questions are posted to the event loop instead of being asked
 * directly. Later code reaches the shell through shellRoot(), which can be null, and asks the ride
 * host whether a ride is on screen before it interrupts or starts anything. The destructor takes
 * the parts down in an order of its own.
 */
#include "maingui/mainwindow.h"

#include "ant/continuousscanningantcentraldispatch.h"
#include "ble/blelivesensorhub.h"
#include "config/sensorconfiguration.h"
#include "config/settingsgroups.h"
#include "config/velomirasettings.h"
#include "maingui/applinks.h"
#include "maingui/notices.h"
#include "maingui/preferencesqmlwindow.h"
#include "network/velomiraaccounthandler.h"
#include "ridudegui/controls/heroimageprovider.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/controls/shelloverlayhost.h"
#include "ridudegui/ridestart/ridedetailsbackend.h"
#include "util/errorreport.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkInformation>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>

namespace velomira::maingui {

// The services are moved into the member, so the body must read _services: the parameter is left
// moved-from.
MainWindow::MainWindow(MainWindowServices services, QWidget* parent, bool startWindowed)
    : QWidget(parent, Qt::Window), _services(std::move(services)), _startWindowed(startWindowed)
{
    Q_ASSERT(_services.settings);
    _antHub = _services.antHub;
    _bleHub = _services.bleHub;
    velomira::ant::ContinuousScanningAntCentralDispatch* antDispatch = nullptr;
    // Own hubs are made only when neither was given. With just one given, the other stays null,
    // which is why later uses go through qobject_cast and test the result.
    if (!_antHub && !_bleHub) {
        antDispatch = new velomira::ant::ContinuousScanningAntCentralDispatch(*_services.settings, this);
        _antHub = antDispatch;
        _bleHub = new velomira::ble::BleLiveSensorHub(this);
    }
    _shellStatus = new velomira::ridudegui::ShellStatusBackend(_services.accountHandler, _services.liveSessions,
                                                               _services.uploads, _antHub, _bleHub,
                                                               _services.websiteUrl, this);
    _rideDetails = new velomira::ridudegui::RideDetailsBackend(
        {_services.settings, _services.accountHandler, _services.preDownloadLookup, _services.thumbnailer,
         _services.etaEstimator, _services.activityDatabase, _services.apiClient, _services.liveSessions},
        this);
    // _rides does not exist yet at this point. The lambda reads the member when the signal
    // arrives, so the connection can be made before the ride host is.
    connect(_rideDetails, &velomira::ridudegui::RideDetailsBackend::startRequested, this,
            [this] { _rides->startSingleRide(_rideDetails->rideStartModel()); });
    // The cast also covers a hub that was handed in, and gives null for one of another type. The
    // QPointer makes the callback answer false once the dispatcher is destroyed, instead of
    // reading a dead object.
    if (auto* dispatch = qobject_cast<velomira::ant::ContinuousScanningAntCentralDispatch*>(_antHub)) {
        QPointer<velomira::ant::ContinuousScanningAntCentralDispatch> guarded(dispatch);
        _shellStatus->setAntAdapterPresence([guarded] { return guarded && guarded->antAdapterPresent(); });
    }

    _rides = std::make_unique<RideHost>(_services.createRide, this);
    _rides->setRideModeListener(_services.preDownloadRideMode);
    // The receiving end of reloadSensorsForProfile, which only files a request: the hubs look for
    // sensors again when the ride host says the reload is due.
    connect(_rides.get(), &RideHost::sensorReloadDue, this, [this] {
        if (auto* dispatch = qobject_cast<velomira::ant::ContinuousScanningAntCentralDispatch*>(_antHub))
            dispatch->searchForSensors();
        if (auto* ble = qobject_cast<velomira::ble::BleLiveSensorHub*>(_bleHub))
            ble->reloadConfiguration();
    });

    // Works on a copy: the pre-download callbacks stay as the application gave them, and the
    // window's own callbacks are written over whatever those fields held.
    QuitGuardServices quit = _services.preDownloads;
    quit.ask = [this](const QString& title, const QString& text) {
        return velomira::ui::question(this, title, text, velomira::ui::Yes | velomira::ui::No) == velomira::ui::Yes;
    };
    quit.closeTopModal = [] { return velomira::ridudegui::ShellOverlayHost::instance().closeTopModal(); };
    // Channels are closed before the dispatcher itself. With no hub, or one of another type, this
    // does nothing.
    quit.closeAnt = [this] {
        if (auto* dispatch = qobject_cast<velomira::ant::ContinuousScanningAntCentralDispatch*>(_antHub)) {
            dispatch->closeAllChannels();
            dispatch->close();
        }
    };
    // The root is looked up at each call, so hiding and showing do nothing while no shell is
    // loaded, and no stale window pointer is kept.
    quit.hideWindow = [this] {
        if (auto* window = qobject_cast<QWindow*>(shellRoot()))
            window->hide();
    };
    quit.showWindow = [this] {
        if (auto* window = qobject_cast<QWindow*>(shellRoot()))
            window->show();
    };
    // The guard takes the ride host by reference, so _rides must be made first.
    _quitGuard = std::make_unique<QuitGuard>(*_rides, _services.pendingSaves, quit, this);

    velomira::util::logDetail("App started");
    if (_services.accountHandler) {
        connect(_services.accountHandler, &velomira::network::VelomiraAccountHandler::userAntProfileChanged, this,
                [this] { reloadSensorsForProfile(); });
    }
    // Only a dispatcher made here is started here; a hub that was handed in is left as it came. It
    // starts after the status and reload connections are in place.
    if (antDispatch)
        antDispatch->initialize();
    connect(_shellStatus, &velomira::ridudegui::ShellStatusBackend::retryUploadsResult, this,
            [this](const QString& title, const QString& message, bool isError) {
                if (isError)
                    velomira::ui::warning(this, title, message, velomira::ui::Ok);
                else
                    velomira::ui::information(this, title, message, velomira::ui::Ok);
            });
    // Posted first, so the wizard gets its turn before the two checks below. The task that
    // launchShell posts at its end comes after all of these.
    if (_services.setupWizard && !_services.settings->onboardingCompleted())
        QTimer::singleShot(0, this, [this] { _services.setupWizard(*this); });
    QTimer::singleShot(0, this, &MainWindow::maybeWarnAboutCloudSyncedDataFolder);
    QTimer::singleShot(0, this, &MainWindow::maybeOfferToRemoveStaleSensors);
    // Must stay last: it uses the status and ride back-ends, the ride host and the quit guard made
    // above.
    launchShell();
}

// The order matters. Links and application events are cut off first, so none reaches a window half
// taken down. The engine goes next, while the objects its QML reads still live: the back-ends are
// children of this object and are deleted only after this body has run. The settings host and the
// ride host follow the scene that used them.
MainWindow::~MainWindow()
{
    QDesktopServices::unsetUrlHandler(QLatin1String(kAppScheme));
    qApp->removeEventFilter(_quitGuard.get());
    _engine.reset();
    velomira::util::logDetail("App closed");
    _settingsHost.reset();
    _rides.reset();
}

// Null before launchShell has made the engine, after a failed load, and from the moment the
// destructor resets the engine, because unique_ptr clears its pointer before it deletes. Callers
// must test the result each time.
QObject* MainWindow::shellRoot() const
{
    if (!_engine || _engine->rootObjects().isEmpty())
        return nullptr;
    return _engine->rootObjects().first();
}

// Runs in two halves around the load. Everything the QML reads at creation is gathered before it;
// whatever needs the root object is connected after it. A failed load returns between the two, so
// no link handler, event filter or start-up question is installed for a shell that is not there.
void MainWindow::launchShell()
{
    qInfo() << "[shell] Launching the QML ApplicationWindow shell as the app window";
    if (_services.shellEngine)
        _engine = _services.shellEngine();
    // Covers both a missing factory and one that returns null.
    if (!_engine)
        _engine = std::make_unique<QQmlApplicationEngine>();
    velomira::ridudegui::prepareQmlEngine(*_engine);
    _heroImages = velomira::ridudegui::registerHeroImageProvider(_engine.get());
    _rideDetails->setHeroImageProvider(_heroImages);
    // Without an API client both pointers stay null and the shell gets null for "home" and
    // "challenges". The test on _home stands for both, as they are made together.
    if (_services.sections.api && !_home) {
        _home = new velomira::ridudegui::HomeBackend(_services.sections, this);
        _challenges = new velomira::ridudegui::ChallengesBackend(_services.sections, this);
    }
    if (!_settingsHost)
        _settingsHost = std::make_unique<PreferencesQmlWindow>(*_services.settings);
    QVariantMap shellProperties;
    if (_services.publishScreens)
        _services.publishScreens(*this, *_engine, shellProperties);
    // Must come before startScreen() is read for the properties below.
    _services.settings->decideStartScreen();
    // Inserting a map replaces the values of keys already present, so later inserts win: the
    // settings host overrides the published screens, and the window's own names override both.
    shellProperties.insert(_settingsHost->shellProperties());
    shellProperties.insert({{QStringLiteral("startScreen"), _services.settings->startScreen()},
                            {QStringLiteral("startWindowed"), _startWindowed},
                            {QStringLiteral("statusModel"), QVariant::fromValue<QObject*>(_shellStatus)},
                            {QStringLiteral("home"), QVariant::fromValue<QObject*>(_home)},
                            {QStringLiteral("rideStart"), QVariant::fromValue<QObject*>(_rideDetails)},
                            {QStringLiteral("challenges"), QVariant::fromValue<QObject*>(_challenges)}});
    // Initial properties are applied while the root object is being created, so setting them after
    // load() would have no effect on this shell.
    _engine->setInitialProperties(shellProperties);

    _engine->load(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("MainWindowShell.qml"))));
    QObject* root = shellRoot();
    // load() returns nothing to test; a missing root object is the sign that it failed.
    if (!root) {
        const QString logPath = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                     + QStringLiteral("/Velomira"))
                                    .absoluteFilePath(QStringLiteral("velomira.log"));
        qCritical().noquote() << "[shell] QML shell FAILED TO LOAD -- no window can be shown."
                              << "See the QQmlApplicationEngine warnings above for the failing type."
                              << "Log:" << logPath;
        QMessageBox::critical(nullptr, tr("Velomira cannot start"),
                              tr("Velomira could not load its interface, so no window can be opened.\n\nThis is "
                                 "usually caused by a damaged installation. Reinstalling Velomira normally fixes "
                                 "it.\n\nIf it keeps happening, please send us this file and we will look into "
                                 "it:\n\n%1")
                                  .arg(logPath));
        // Posted because quit() has no effect while no event loop runs, and this can be reached
        // from the constructor before the application's loop has started.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
        return;
    }

    // The pages not on screen are built once the first frame is out.
    if (auto* window = qobject_cast<QQuickWindow*>(root)) {
        // frameSwapped can be emitted from the render thread, so the queued connection moves the
        // property write to the root's own thread. The single-shot flag drops the connection after
        // the first frame. Combining the two flags gives an integer, hence the cast.
        connect(window, &QQuickWindow::frameSwapped, root, [root] { root->setProperty("preloadPages", true); },
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    _rides->setShellRoot(root);
    // Without a back-end the reachability is unknown and the shell counts as online.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (auto* network = QNetworkInformation::instance()) {
        connect(network, &QNetworkInformation::reachabilityChanged, this, &MainWindow::updateOffline);
        // The signal reports changes only, so the present state has to be read once by hand.
        updateOffline();
    }
    // closeRequested is looked up by its text at run time, because a signal declared in QML has no
    // C++ member pointer to connect to.
    connect(root, SIGNAL(closeRequested()), this, SLOT(handleShellCloseRequest()));
    // Qt calls the handler by this name, so handleAppLink must stay a slot taking a QUrl; renaming
    // it would still compile but break the links.
    QDesktopServices::setUrlHandler(QLatin1String(kAppScheme), this, "handleAppLink");
    _settingsHost->setDialogAnchor(qobject_cast<QWindow*>(root));
    // The overlay is found by its objectName, first from the root and then from the window's
    // content item. Without it the shell still runs, and only a warning is logged.
    auto* overlay = root->findChild<QQuickItem*>(QStringLiteral("overlayContent"));
    if (!overlay) {
        if (auto* window = qobject_cast<QQuickWindow*>(root))
            overlay = window->contentItem()->findChild<QQuickItem*>(QStringLiteral("overlayContent"));
    }
    if (overlay)
        velomira::ridudegui::ShellOverlayHost::instance().registerShell(_engine.get(), overlay);
    else
        qWarning() << "[shell] overlayContent item not found -- in-shell modal dialogs unavailable";
    // Installed on the application object, so the guard sees the events of all its windows from
    // here on. The destructor removes it again.
    qApp->installEventFilter(_quitGuard.get());
    QTimer::singleShot(0, this, &MainWindow::initialize);
}

// Called by the network signal and once by launchShell. Unknown counts as online, so a platform
// that cannot tell does not show the shell as offline. Disconnected, Local and Site all count as
// offline: a network reached without the internet behind it is not enough.
void MainWindow::updateOffline()
{
    QObject* root = shellRoot();
    auto* network = QNetworkInformation::instance();
    if (!root || !network)
        return;
    const auto reachability = network->reachability();
    root->setProperty("offline", reachability != QNetworkInformation::Reachability::Unknown
                                     && reachability != QNetworkInformation::Reachability::Online);
}

void MainWindow::initialize()
{
    if (_initialized)
        return;
    // Set first: the question below waits in a loop of its own.
    _initialized = true;
    continuePreDownloadWhenStarting();
}

// A missing counter counts as zero and asks nothing. Yes is the default button. Answering No
// changes nothing here, so the question can return at a later start.
void MainWindow::continuePreDownloadWhenStarting()
{
    const int unfinished = _services.unfinishedDownloadCount ? _services.unfinishedDownloadCount() : 0;
    if (unfinished <= 0)
        return;
    // The title is fixed and never translated; the question itself counts
    // (the English translation gives "1 unfinished video download").
    const int answer = velomira::ui::question(
        this, QStringLiteral("Unfinished download(s)"),
        tr("You have %1 unfinished video downloads, do you want to continue downloading?", nullptr, unfinished)
            .arg(unfinished),
        velomira::ui::Yes | velomira::ui::No, velomira::ui::Yes);
    if (answer == velomira::ui::Yes && _services.continueUnfinishedDownloads)
        _services.continueUnfinishedDownloads();
}

void MainWindow::webRidesImportFailed(bool ridesListUnavailable)
{
    // A ride on screen is not interrupted; the rides already loaded serve until the next start.
    if (!ridesListUnavailable || _rides->rideMounted())
        return;
    // The slot waits here until the box is answered. Cancel needs no action, as the local rides
    // are already usable.
    const int answer = velomira::ui::warning(this, tr("Unable to download web rides"),
                                             tr("Press OK to try again or Cancel to only use local rides"),
                                             velomira::ui::Ok | velomira::ui::Cancel, velomira::ui::Ok);
    if (answer == velomira::ui::Ok && _services.importWebRides)
        QTimer::singleShot(0, this, [this] { _services.importWebRides(); });
}

// Sends only the request; the hubs act on it in the sensorReloadDue handler set up by the
// constructor.
void MainWindow::reloadSensorsForProfile() { _rides->requestSensorReload(); }

// The download folder is tested first and the data folder only when that finds nothing, with
// shownPath following the one that matched. With downloads in Dropbox and Documents in iCloud, the
// box names Dropbox alone. One stored flag covers both folders, so a second match elsewhere brings
// no further warning while it is set.
void MainWindow::maybeWarnAboutCloudSyncedDataFolder()
{
    const QString dataFolder =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velomira");
    const QString downloadFolder = _services.settings->preDownloadSettings().downloadFolder();
    QString shownPath = downloadFolder;
    QString provider = cloudSyncProviderForPath(downloadFolder);
    if (provider.isEmpty()) {
        provider = cloudSyncProviderForPath(dataFolder);
        shownPath = dataFolder;
    }
    if (provider.isEmpty() || _services.settings->cloudSyncedDataFolderWarningShown())
        return;
    // Stored before the box opens, so the warning counts as shown even if the application ends
    // while the box is waiting.
    _services.settings->setCloudSyncedDataFolderWarningShown(true);
    qCInfo(lcGui).noquote() << "Data/download folder is inside a cloud-synced location (" + provider + "):"
                            << shownPath;
    velomira::ui::information(this, tr("Your Velomira folder is cloud-synced"),
                              cloudSyncedFolderText(provider, shownPath), velomira::ui::Ok);
}

bool MainWindow::startQueue(const QList<velomira::ride::QueueSegment>& segments)
{
    // A queue needs a loaded shell, at least two segments, and neither a mounted ride nor another
    // queue. These are checked before the question, so the rider is not asked about a queue that
    // is refused here.
    if (!shellRoot() || _rides->rideMounted() || _rides->queueRunning() || segments.size() < 2)
        return false;
    const auto runs = velomira::ride::contiguousRuns(segments, 50.0);
    int groups = 0;
    int joined = 0;
    // Only runs of two or more rides count as joined. Runs of 3, 1 and 2 rides give groups = 2 and
    // joined = 5, and the single ride appears in neither number.
    for (const auto& run : runs) {
        if (run.size() >= 2) {
            ++groups;
            joined += int(run.size());
        }
    }
    bool consent = false;
    if (groups > 0) {
        // The last argument of tr() fills %n and chooses the plural form, so the text counts
        // joined rides, not groups.
        const QString first =
            groups == 1 ? tr("%n of your rides join end to end, so you will ride them as one continuous route.", "",
                             joined)
                        : tr("%n of your rides join end to end in several groups, so you will ride each group as one "
                             "continuous route.",
                             "", joined);
        const QString text = first + QStringLiteral("\n\n")
                             + tr("Save each group to Strava, TrainingPeaks and intervals.icu as a SINGLE activity?")
                             + QStringLiteral("\n\n")
                             + tr("Either way, every ride is saved to Velomira on its own, so your results and "
                                  "leaderboard places are unchanged.");
        // Only an explicit Yes gives consent, and No is the default button. Either answer starts
        // the queue; consent is merely passed along with it. When nothing joins, the question is
        // skipped and consent stays false.
        consent = velomira::ui::question(this, tr("Rides that join up"), text, velomira::ui::Yes | velomira::ui::No,
                                         velomira::ui::No)
                  == velomira::ui::Yes;
    }
    qCInfo(lcRide).noquote() << "Queue:" << groups << "contiguous run(s) covering" << joined << "segment(s)";
    return _rides->startQueue(segments, consent);
}

// The list is a local copy, so the reference to its first entry stays valid while the box waits
// for an answer. Answer 1 removes the sensor, 3 stores that this address is not to be mentioned
// again, and 2 falls through both branches and leaves everything as it was.
void MainWindow::maybeOfferToRemoveStaleSensors()
{
    const std::vector<velomira::config::StaleSensor> stale = velomira::config::staleSensorsInSelectedGroup();
    if (stale.empty())
        return;
    // One at a time; the others wait for later starts.
    const velomira::config::StaleSensor& sensor = stale.front();
    const QString key = sensor.bleAddress;
    const int answer = velomira::ui::showMessageCustom(
        velomira::ui::Question, this, tr("A sensor is not connecting"),
        tr("<b>%1</b> has not connected for the last %2\u00a0rides, while your other sensors have.<br><br>That usually "
           "means it has a flat battery, is out of range or switched off, or is a sensor you no longer use.")
            .arg(sensor.displayName.toHtmlEscaped())
            .arg(sensor.failedSessions),
        {{tr("Remove it"), 1}, {tr("Not now"), 2}, {tr("Never remind me"), 3}}, 2, 2,
        tr("%1<br><br>Velomira keeps looking for it every time you ride. If you no longer use it, removing it from "
           "your sensor configuration will stop that.")
            .arg(staleSensorLabel(sensor.bleName, key)));
    if (answer == 1) {
        // Removal goes by sensor type, while the reminder below is stored by address. If nothing
        // was removed, the reload and the confirmation are both skipped.
        if (!velomira::config::removeSensorFromSelectedGroup(sensor.sensorType))
            return;
        reloadSensorsForProfile();
        velomira::ui::information(this, tr("Sensor removed"), sensorRemovedText(sensor.displayName), velomira::ui::Ok);
    } else if (answer == 3) {
        velomira::config::SensorHealthSettings().setRemindSuppressed(key, true);
    }
}

void MainWindow::onAutoSaveFileSavedToTcx(QString tcxPath)
{
    const int answer = velomira::ui::question(this, tr("Interrupted ride recovered"), recoveredRideText(tcxPath),
                                              velomira::ui::Yes | velomira::ui::No, velomira::ui::Yes);
    // Opens the folder that holds the file, not the file: for "/rides/a.tcx" that is "/rides".
    if (answer == velomira::ui::Yes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(tcxPath).absolutePath()));
}

void MainWindow::onAutoSaveRecoveryFailed(QString tcxPath, QString error)
{
    const QString text = unrecoveredRideText(tcxPath, error);
    // The box waits for the rider in a loop of its own: not inside the start-up task.
    QTimer::singleShot(0, this, [this, text] {
        velomira::ui::warning(this, tr("Interrupted ride not recovered yet"), text, velomira::ui::Ok);
    });
}

void MainWindow::onDatabaseSalvaged(int ridesKept, int ridesQueued)
{
    velomira::ui::information(this, tr("Ride history repaired"), salvagedHistoryText(ridesKept, ridesQueued),
                              velomira::ui::Ok);
}

void MainWindow::onRetriedUploadsFinished(QList<UploadedRide> rides)
{
    // An empty list would announce uploads that never took place.
    if (rides.isEmpty())
        return;
    velomira::ui::showMessage(velomira::ui::Information, this, tr("Uploads completed"),
                              tr("Activities that failed to upload have now been uploaded"), velomira::ui::Ok,
                              velomira::ui::NoButton, retriedUploadsInformative(rides));
}

void MainWindow::onUploadsGivenUp(QStringList descriptions, bool anyThirdParty, bool anyHasFile, bool anyVelomira)
{
    velomira::ui::information(this, tr("Upload stopped"),
                              uploadsGivenUpText(descriptions, anyThirdParty, anyHasFile, anyVelomira),
                              velomira::ui::Ok);
}

// The shell only asks to close; whether that leads to quitting is the guard's decision.
void MainWindow::handleShellCloseRequest() { _quitGuard->handleShellCloseRequest(); }

// Receives the links registered in launchShell. "velomira:settings/ride/x" opens the pane "ride";
// a link that names no pane, or one arriving without a shell, is logged and dropped.
void MainWindow::handleAppLink(QUrl url)
{
    const std::optional<QString> pane = settingsPaneForLink(url);
    if (!shellRoot() || !pane) {
        qCWarning(lcGui).noquote() << "unhandled in-app link" << url.toString();
        return;
    }
    openSettingsPane(*pane);
}

void MainWindow::openSettingsPane(const QString& paneKey)
{
    // openSettings is a function of the QML root, called by name. Such functions take their
    // untyped arguments as QVariant, so the key is wrapped before the call.
    if (QObject* root = shellRoot())
        QMetaObject::invokeMethod(root, "openSettings", Q_ARG(QVariant, QVariant(paneKey)));
}

} // namespace velomira::maingui
