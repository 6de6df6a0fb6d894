/*
 * Connects the signals of the settings panes, the updater and the upload clients to dialogs and
 * message boxes over the main window, and carries the rider's answer back into the pane that
 * asked. wireSettingsRequests() hands each pane that is present to its own wire function; the
 * sign-in dialog can also be run directly. Most pane requests use queued connections, so their
 * handlers run from the event loop. The dialogs keep processing events while open, which is why
 * several handlers hold a guarded pointer to their pane. Wiring the same objects twice would show
 * the messages twice.
 */
#include "app/settingsrequests.h"

#include "app/applicationstate.h"
#include "app/startupsequence.h"
#include "ant/continuousscanningantcentraldispatch.h"
#include "config/velomirasettings.h"
#include "maingui/mainwindow.h"
#include "maingui/preferencesqmlwindow.h"
#include "network/uploadservices/stravaapiclient.h"
#include "network/uploadservices/trainingpeaksclient.h"
#include "ridudegui/controls/externallinks.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/shelloverlayhost.h"
#include "ridudegui/controls/topleveldialog.h"
#include "ridudegui/settings/accountpanebackend.h"
#include "ridudegui/settings/generalpanebackend.h"
#include "ridudegui/settings/integrationspanebackend.h"
#include "ridudegui/settings/riderprofilepanebackend.h"
#include "ridudegui/settings/sensorspanebackend.h"
#include "ridudegui/settings/videospanebackend.h"
#include "ridudegui/setup/logindialogbackend.h"
#include "ridudegui/setup/sensordialogs.h"
#include "util/net/autoupdater.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QWindow>

namespace velomira::app {

using velomira::maingui::MainWindow;
using velomira::maingui::PreferencesQmlWindow;
using velomira::ridudegui::AccountPaneBackend;
using velomira::ridudegui::GeneralPaneBackend;
using velomira::ridudegui::IntegrationsPaneBackend;
using velomira::ridudegui::SensorsPaneBackend;
using velomira::ridudegui::VideosPaneBackend;

namespace {

// Looks strings up under the translation context "PreferencesQmlWindow", so their translations
// must be filed under that name. A string without a translation comes back unchanged.
QString text(const char* source)
{
    return QCoreApplication::translate("PreferencesQmlWindow", source);
}

// Gives the folder picker a place to start. The empty list is tested first because first() must
// not be called on one; the picker then gets an empty string.
QString homeFolder()
{
    const QStringList homes = QStandardPaths::standardLocations(QStandardPaths::HomeLocation);
    return homes.isEmpty() ? QString() : homes.first();
}

} // namespace

// Tries two places for the same backend: an overlay in the shell, then a window of its own if the
// overlay could not be shown. The backend lives on this stack, so both calls have to block until
// the dialog has closed. No result is returned; a caller that needs the outcome must look at the
// account afterwards.
void runSignInDialog(ApplicationState& state, MainWindow& window)
{
    velomira::ridudegui::LoginDialogBackend backend(state.accountHandler());
    // The backend is also the context object, so the error connections end with it when this
    // function returns.
    StartupSequence::showSignInErrors(backend, &backend);
    // Guarded, because the window can be destroyed while the dialog is open; a request to come to
    // the front then does nothing.
    const QPointer<QWindow> anchor(window.settingsHost()->dialogAnchor());
    const QString source = QStringLiteral("qrc:/qt/qml/velomira/ridudegui/LoginDialog.qml");
    const bool shown = velomira::ridudegui::runModalInShell(
        source, velomira::ridudegui::OverlaySizing::Bounded,
        QVariantMap{{QStringLiteral("loginDialog"), QVariant::fromValue<QObject*>(&backend)}},
        [&backend, anchor](QObject* context, const velomira::ridudegui::ShellOverlayHost::CloseFunction& close) {
            // Both connections have the host's context object as receiver, so they end when that
            // object is destroyed. The overlay has no window of its own, so coming to the front
            // means raising the window it is anchored to.
            QObject::connect(&backend, &velomira::ridudegui::LoginDialogBackend::shouldClose, context, close);
            QObject::connect(&backend, &velomira::ridudegui::LoginDialogBackend::bringToFront, context, [anchor] {
                if (!anchor)
                    return;
                anchor->raise();
                anchor->requestActivate();
            });
        });
    // True means that the dialog was shown and has closed again. Going on from here would ask the
    // rider a second time.
    if (shown)
        return;
    velomira::ridudegui::TopLevelDialog dialog;
    dialog.backend = &backend;
    dialog.propertyName = QStringLiteral("loginDialog");
    dialog.source = source;
    dialog.title = text("Log in");
    dialog.minimumSize = QSize(460, 400);
    dialog.openingSize = QSize(480, 440);
    // In this form the dialog is a window itself, so the view is raised instead of the shell. The
    // view is the context too, which ends the connection when the view is destroyed.
    velomira::ridudegui::runTopLevelDialog(dialog, &window, [&backend](QQuickView* view) {
        QObject::connect(&backend, &velomira::ridudegui::LoginDialogBackend::bringToFront, view, [view] {
            view->raise();
            view->requestActivate();
        });
    });
}

namespace {

// Takes the whole set of panes because a change of the unit system crosses from the general pane
// to the rider pane. The caller has checked that panes.general is set; the rider pane may be null
// and is tested here.
void wireGeneral(MainWindow& window, const SettingsPanes& panes)
{
    GeneralPaneBackend* general = panes.general;
    QObject::connect(general, &GeneralPaneBackend::languageChangeRequiresRestart, general, [&window] {
        velomira::ui::information(&window, text("Language change"),
                                  text("The new language will take effect the next time Velomira starts."),
                                  velomira::ui::Ok);
    }, Qt::QueuedConnection);
    // This connection is not queued, so the box opens inside the signal when it is sent on the
    // pane's own thread. A failed upload shows the same summary under a warning icon.
    QObject::connect(general, &GeneralPaneBackend::uploadFinished, general,
                     [&window](bool success, const QString& summary) {
                         velomira::ui::showMessage(success ? velomira::ui::Information : velomira::ui::Warning,
                                                   &window, text("Upload Logs"), summary, velomira::ui::Ok);
                     });
    // The rider's weights are shown in the unit system chosen.
    if (panes.rider)
        QObject::connect(general, &GeneralPaneBackend::unitSystemChanged, panes.rider,
                         &velomira::ridudegui::RiderProfilePaneBackend::refreshUnitDependent);
}

// Both questions block while events go on being processed, so the pane may be gone when they
// return. The guarded pointer is null in that case and the answer is dropped.
void wireAccount(ApplicationState& state, MainWindow& window, AccountPaneBackend* account)
{
    const QPointer<AccountPaneBackend> pane(account);
    // The pane is notified however the dialog ended, since runSignInDialog() does not say whether
    // the rider signed in.
    QObject::connect(account, &AccountPaneBackend::signInDialogRequested, account, [&state, &window, pane] {
        runSignInDialog(state, window);
        if (pane)
            pane->notifyAfterLoginDialog();
    }, Qt::QueuedConnection);
    // Signing out takes an explicit Yes; every other answer leaves the account as it is.
    QObject::connect(account, &AccountPaneBackend::signOutConfirmRequested, account,
                     [&window, pane](const QString& email) {
                         const int answer = velomira::ui::question(
                             &window, text("Sign Out"),
                             text("Sign out from %1?\n\nYour profile and settings are kept — you can sign back in at "
                                  "any time.")
                                 .arg(email),
                             velomira::ui::Yes | velomira::ui::Cancel, velomira::ui::Cancel);
                         if (answer == velomira::ui::Yes && pane)
                             pane->confirmSignOut();
                     }, Qt::QueuedConnection);
    QObject::connect(account, &AccountPaneBackend::userSwitchFailed, account, [&window] {
        velomira::ui::warning(&window, text("Velomira"), text("Unable to switch user account."), velomira::ui::Ok);
    }, Qt::QueuedConnection);
}

// The pane asks for a folder by signal and gets it back through a call. An empty string from
// chooseFolder() means that there is no folder to use, and the pane is then left untouched. A
// folder that is already configured has its own notice.
void wireVideos(ApplicationState& state, MainWindow& window, VideosPaneBackend* videos)
{
    PreferencesQmlWindow* host = window.settingsHost();
    QObject::connect(videos, &VideosPaneBackend::requestAddVideoFolder, videos, [host, videos] {
        const QString folder = host->chooseFolder(text("Open RLV Directory"), homeFolder());
        if (!folder.isEmpty())
            videos->tryAddVideoFolder(folder);
    }, Qt::QueuedConnection);
    QObject::connect(videos, &VideosPaneBackend::videoFolderAlreadyExists, videos, [&window] {
        velomira::ui::warning(&window, text("Unable to add folder"), text("Folder is already configured as Video Folder"),
                              velomira::ui::Ok);
    }, Qt::QueuedConnection);
    // The current folder is read when the request arrives, not when the pane is wired, so the
    // picker starts from the latest setting.
    QObject::connect(videos, &VideosPaneBackend::requestPickDownloadLocation, videos, [&state, host, videos] {
        const QString current = state.settings()->preDownloadSettings().downloadFolder();
        const QString folder =
            host->chooseFolder(text("Select download location"), PreferencesQmlWindow::startFolderFor(current));
        if (!folder.isEmpty())
            videos->setDownloadLocation(folder);
    }, Qt::QueuedConnection);
}

// Creating, editing and pairing after a scan share one lambda, in which an empty name stands for a
// new configuration. That is why an edit request with an empty name is dropped: it would open the
// dialog for a new one.
void wireSensors(ApplicationState& state, MainWindow& window, SensorsPaneBackend* sensors)
{
    const QPointer<SensorsPaneBackend> pane(sensors);
    // Handlers capture this lambda by value, because the local one is gone once wireSensors()
    // returns. The hub is looked up at each opening; if it is not of the type named in the cast,
    // the dialog receives a null pointer.
    const auto configure = [&state, &window, pane](const QString& name) {
        velomira::ridudegui::runSensorConfigDialog(
            qobject_cast<velomira::ant::ContinuousScanningAntCentralDispatch*>(window.antHub()),
            state.fullUserProfile(), name, &window);
        // Reloads whatever the dialog's outcome was, as long as the pane still exists.
        if (pane)
            pane->refreshAll();
    };
    QObject::connect(sensors, &SensorsPaneBackend::createConfigurationRequested, sensors,
                     [configure] { configure(QString()); }, Qt::QueuedConnection);
    QObject::connect(sensors, &SensorsPaneBackend::editConfigurationRequested, sensors,
                     [configure](const QString& name) {
                         if (!name.isEmpty())
                             configure(name);
                     }, Qt::QueuedConnection);
    // An empty name is dropped before the question, so the rider is never asked about a nameless
    // configuration. For the name "Road" the text reads "Sensor Configuration Road will be
    // removed.", and the pane deletes it after OK alone.
    QObject::connect(sensors, &SensorsPaneBackend::deleteConfigurationConfirmRequested, sensors,
                     [&window, pane](const QString& name) {
                         if (name.isEmpty())
                             return;
                         const int answer = velomira::ui::warning(
                             &window, text("Remove Sensor Configuration?"),
                             text("Sensor Configuration %1 will be removed.\nAre you sure?").arg(name),
                             velomira::ui::Ok | velomira::ui::Cancel, velomira::ui::Ok);
                         if (answer == velomira::ui::Ok && pane)
                             pane->confirmDeleteConfiguration(name);
                     }, Qt::QueuedConnection);
    // The refresh stands in the else branch because configure() already does one after its dialog.
    QObject::connect(sensors, &SensorsPaneBackend::bleScanRequested, sensors, [&window, configure, pane] {
        // The bench keeps nothing itself; the rider who liked a device pairs it at once
        // (that dialog reloads the sensors when it closes).
        if (velomira::ridudegui::runBleScanDialog(&window))
            configure(QString());
        else if (pane)
            pane->refreshAll();
    }, Qt::QueuedConnection);
    QObject::connect(sensors, &SensorsPaneBackend::antChannelGroupRestartRequired, sensors, [&window] {
        velomira::ui::information(
            &window, text("Restart required"),
            text("The change of the ANT channel group will only take effect after a restart of the application."),
            velomira::ui::Ok);
    }, Qt::QueuedConnection);
}

// The outcome of a check for updates the rider asked for.
void wireUpdateCheck(ApplicationState& state, MainWindow& window)
{
    // Without an updater none of the three outcomes is connected. The window is the context of
    // each connection, so they end with it.
    velomira::util::AutoUpdater* updater = state.autoUpdater();
    if (!updater)
        return;
    const QString title = text("Check for updates");
    QObject::connect(updater, &velomira::util::AutoUpdater::upToDate, &window, [&window, title] {
        velomira::ui::information(&window, title, text("You are up to date."), velomira::ui::Ok);
    });
    QObject::connect(updater, &velomira::util::AutoUpdater::updateAvailable, &window,
                     [&window, title](const QString& version, const QUrl& infoUrl) {
                         // The message is shown with markup, so the version is escaped: a "<" in
                         // it becomes "&lt;" and appears as a plain character.
                         QString message = text("Velomira %1 is available.").arg(version.toHtmlEscaped());
                         // The link is added for https alone; with any other scheme, or an empty
                         // address, the message is just the first sentence. QUrl keeps schemes in
                         // lower case, so the comparison needs no case folding. Both values go
                         // into one arg() call, which fills the markers in a single pass: with
                         // chained calls, the "%2" in an encoded "%2F" of the address would be
                         // taken for a marker.
                         if (infoUrl.scheme() == QLatin1String("https"))
                             message += QStringLiteral("<br><br><a href=\"%1\">%2</a>")
                                            .arg(infoUrl.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                                 text("What is new"));
                         velomira::ui::information(&window, title, message, velomira::ui::Ok);
                     });
    QObject::connect(updater, &velomira::util::AutoUpdater::checkFailed, &window,
                     [&window, title](const QString& error) {
                         // The error text can contain characters that read as markup, so it is
                         // escaped like the version above.
                         velomira::ui::warning(&window, title,
                                               text("The check for updates failed: %1").arg(error.toHtmlEscaped()),
                                               velomira::ui::Ok);
                     });
}

// A connection of Strava or TrainingPeaks is reported once for each request:
// the token renewals that follow send the same signals and must stay quiet.
void wireIntegrations(ApplicationState& state, MainWindow& window, IntegrationsPaneBackend* pane)
{
    using velomira::network::ThirdPartyUploadClient;
    // One row for each service that is connected through an upload client. The pointer to the
    // pane's request signal lets a single loop wire them all.
    struct Connector
    {
        ThirdPartyUploadClient* client;
        void (IntegrationsPaneBackend::*request)();
        QString serviceName;
        QString failureTitle;
    };
    const Connector connectors[] = {
        {state.stravaApiClient(), &IntegrationsPaneBackend::requestStravaConnect, QStringLiteral("Strava"),
         text("Unable to connect to Strava")},
        {state.trainingPeaksClient(), &IntegrationsPaneBackend::requestTrainingPeaksConnect,
         QStringLiteral("TrainingPeaks"), text("Unable to connect to Training Peaks")},
    };
    PreferencesQmlWindow* host = window.settingsHost();
    for (const Connector& connector : connectors) {
        // A service without a client is left out, and the others are still wired.
        if (!connector.client)
            continue;
        ThirdPartyUploadClient* client = connector.client;
        // This connection stays for the life of both objects and so also runs on token renewals.
        // It only refreshes the pane and shows no message.
        QObject::connect(client, &ThirdPartyUploadClient::authorizationSucceeded, pane,
                         &IntegrationsPaneBackend::refreshStateAfterAuth);
        // The row is captured by copy, since the table is a local array and the handler runs long
        // after it is gone. With the client as context, the handler ends with the client.
        QObject::connect(pane, connector.request, client, [&window, host, client, connector] {
            host->reportAuthorizationOnce<ThirdPartyUploadClient>(
                client,
                [&window, title = connector.failureTitle](const QString& error) {
                    velomira::ui::warning(&window, title, error, velomira::ui::Ok);
                },
                [&window, name = connector.serviceName] {
                    velomira::ui::information(
                        &window, text("Connected to %1").arg(name),
                        text("Velomira is now connected to %1.<br>Rides will be uploaded to %1 after saving.").arg(name),
                        velomira::ui::Ok);
                });
            // Comes last: the one-time reports must be in place before the authorization can
            // produce a result.
            client->performAuthorization();
        });
        // Connected once, outside the request handler, so that repeated requests do not add up to
        // repeated notices. The rider gets the address to open by hand.
        QObject::connect(client, &ThirdPartyUploadClient::browserUnavailable, &window,
                         [&window, name = connector.serviceName](const QUrl& address) {
                             velomira::ridudegui::ExternalLinks::tellAddressToOpen(
                                 &window, text("Connect with %1").arg(name), address);
                         });
    }
    // Pairs the signal that asks for a disconnect with the method that carries it out, both on the
    // same pane.
    struct Disconnector
    {
        void (IntegrationsPaneBackend::*request)();
        void (IntegrationsPaneBackend::*confirm)();
        QString title;
        QString question;
    };
    // Intervals.icu is listed here but not among the connectors above: it works with a saved API
    // key, as its question says, and not with an upload client's authorization.
    const Disconnector disconnects[] = {
        {&IntegrationsPaneBackend::requestStravaDisconnectConfirm, &IntegrationsPaneBackend::confirmStravaDisconnect,
         text("Disconnect from Strava"), text("Disconnect from Strava?<br>Your rides will no longer upload to Strava.")},
        {&IntegrationsPaneBackend::requestTrainingPeaksDisconnectConfirm,
         &IntegrationsPaneBackend::confirmTrainingPeaksDisconnect, text("Disconnect from TrainingPeaks"),
         text("Disconnect from TrainingPeaks?<br>Your rides will no longer upload to TrainingPeaks.")},
        {&IntegrationsPaneBackend::requestIntervalsIcuDisconnectConfirm,
         &IntegrationsPaneBackend::confirmIntervalsIcuDisconnect, text("Disconnect from Intervals.icu"),
         text("Clear your saved Intervals.icu API key?<br>Rides will not be uploaded to Intervals.icu anymore.")}};
    for (const Disconnector& disconnect : disconnects) {
        // Yes calls the method of the same row, so the two pointers in a row must belong to the
        // same service. Any other answer changes nothing.
        QObject::connect(pane, disconnect.request, pane, [&window, pane, disconnect] {
            if (velomira::ui::question(&window, disconnect.title, disconnect.question,
                                       velomira::ui::Yes | velomira::ui::No, velomira::ui::No)
                == velomira::ui::Yes)
                (pane->*disconnect.confirm)();
        });
    }
    // A failed disconnect is reported by signal, separate from the question above, and names the
    // service in the title.
    QObject::connect(pane, &IntegrationsPaneBackend::disconnectFailed, &window,
                     [&window](const QString& serviceName, const QString& message) {
                         velomira::ui::warning(&window, QObject::tr("Could not disconnect %1").arg(serviceName),
                                               message, velomira::ui::Ok);
                     });
}

} // namespace

// A null pane simply leaves its requests unserved, so a caller may fill in just the panes it has.
// The update check belongs to no pane and is wired in every case.
void wireSettingsRequests(ApplicationState& state, MainWindow& window, const SettingsPanes& panes)
{
    if (panes.general)
        wireGeneral(window, panes);
    if (panes.account)
        wireAccount(state, window, panes.account);
    if (panes.videos)
        wireVideos(state, window, panes.videos);
    if (panes.sensors)
        wireSensors(state, window, panes.sensors);
    if (panes.integrations)
        wireIntegrations(state, window, panes.integrations);
    wireUpdateCheck(state, window);
}

} // namespace velomira::app
