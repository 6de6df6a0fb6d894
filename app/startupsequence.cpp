/*
 * Takes the program from launch to ready through a chain of steps: terms, sign-in, check of the
 * account, import of the rides. Steps follow one another through post(), which runs them from the
 * event loop, so a retry does not nest inside the step before it. Steps that wait for the
 * credential store or the network go on from a signal handler. m_verifying lets one answer to an
 * account check count, and m_finished lets one ending, ready or aborted, be announced.
 */
#include "app/startupsequence.h"

#include "app/applicationstate.h"
#include "config/velomirasettings.h"
#include "importer/ridemanager.h"
#include "importer/webrideimporter.h"
#include "network/velomiraaccounthandler.h"
#include "ridudegui/setup/logindialogbackend.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/setup/termsandconditionsdialogbackend.h"
#include "ridudegui/controls/themecolors.h"
#include "util/logging.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace velomira::app {

using velomira::network::UserLoginResult;
using velomira::network::VelomiraAccountHandler;

namespace {

// The address as it is written into the messages. withWebsiteUrl() searches for exactly this
// string, so a text that spells it differently keeps its own address.
const QString kWrittenWebsite = QStringLiteral("https://www.velomira.com");

// arg() replaces both places of %1, so the address becomes the target and the visible text of the
// link. It is inserted unescaped, so it must not contain quotes or markup.
QString siteLink(const QString& url)
{
    return QStringLiteral("<a href=\"%1\">%1</a>").arg(url);
}

} // namespace

// The widget is both the owner of this object and the parent of its message boxes.
StartupSequence::StartupSequence(ApplicationState& state, QWidget* parent)
    : QObject(parent)
    , m_parentWidget(parent)
    , m_state(state)
    , m_settings(std::make_unique<velomira::config::VelomiraSettings>())
{
}

// Defined here, where VelomiraSettings is a complete type, which the unique_ptr needs to delete
// it.
StartupSequence::~StartupSequence() = default;

// Replaces every occurrence, so the target and the visible text of a link made by siteLink()
// change together. If the configured address equals the written one, the text is returned as it
// came.
QString StartupSequence::withWebsiteUrl(const QString& text)
{
    const QString configured = velomira::ridudegui::VelomiraWebsite().url();
    QString result = text;
    return configured == kWrittenWebsite ? result : result.replace(kWrittenWebsite, configured);
}

// A zero timer runs the step once the current handler has returned to the event loop, so dialogs
// and backends on the stack are gone by then. Since this object is the receiver, a step still
// pending when it is destroyed does not run.
void StartupSequence::post(void (StartupSequence::*step)())
{
    QTimer::singleShot(0, this, step);
}

// Only queues the first step and returns, so nothing happens until the event loop runs.
void StartupSequence::start()
{
    post(&StartupSequence::applyTermsAndConditions);
}

// Blocks in an event loop of its own until the window has closed, so that a caller can keep the
// backend on its stack and read the outcome from it afterwards. The backend must have a signal
// shouldClose(); bringToFront() is optional.
void StartupSequence::runDialogWindow(const StartupDialog& dialog)
{
    QQuickView view;
    view.setTitle(dialog.title);
    view.setFlags(Qt::Dialog);
    view.setModality(Qt::ApplicationModal);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setMinimumSize(dialog.minimumSize);
    view.resize(dialog.size);
    if (dialog.centred) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // The available area leaves out task bars and the like. A 480 x 440 dialog in an area
            // of 1920 x 1040 at the origin gets its top left corner at (720, 300). Without a
            // screen the position is left to the window system.
            QRect frame(QPoint(), dialog.size);
            frame.moveCenter(screen->availableGeometry().center());
            view.setPosition(frame.topLeft());
        }
    }
    // Must come before setSource(), which creates the root object with these properties.
    view.setInitialProperties({{dialog.propertyName, QVariant::fromValue(dialog.backend)}});
    QEventLoop loop;
    // Connected by name, because backends of different classes come through here and these signals
    // are found at run time.
    QObject::connect(dialog.backend, SIGNAL(shouldClose()), &view, SLOT(close()));
    QObject::connect(&view, SIGNAL(closing(QQuickCloseEvent*)), &loop, SLOT(quit()));
    // Hiding the window has to end the loop as well as closing it; otherwise the start-up would
    // wait on a window nobody can see. A second quit() does no harm.
    QObject::connect(&view, &QWindow::visibleChanged, &loop, [&loop](bool visible) {
        if (!visible)
            loop.quit();
    });
    // Looked up first, since connecting a signal that does not exist would log a warning.
    if (dialog.backend->metaObject()->indexOfSignal("bringToFront()") >= 0)
        QObject::connect(dialog.backend, SIGNAL(bringToFront()), &view, SLOT(requestActivate()));
    velomira::ridudegui::prepareQmlEngine(*view.engine());
    view.setSource(dialog.source);
    // Returns before the loop starts, because without a visible window nothing would end it. The
    // caller then goes on as it does after a closed dialog.
    if (view.status() == QQuickView::Error) {
        qCWarning(lcUtil) << "Start-up dialog failed to load:" << view.errors();
        return;
    }
    view.show();
    loop.exec();
}

// A valid stored date means that the terms were accepted earlier, and the dialog is skipped.
// Otherwise the start-up goes on only if the backend reports acceptance; closing the window
// without it aborts.
void StartupSequence::applyTermsAndConditions()
{
    emit messageChanged(tr("Checking Terms & Conditions"));
    if (!m_settings->termsAndConditionsAcceptedDateTime().isValid()) {
        velomira::ridudegui::TermsAndConditionsDialogBackend backend;
        connect(&backend, &velomira::ridudegui::TermsAndConditionsDialogBackend::confirmDisagreeRequested, this,
                [this, &backend] {
                    const int answer = velomira::ui::showMessageCustom(
                        velomira::ui::Warning, m_parentWidget, tr("Really disagree?"), tr("Really disagree?"),
                        {{tr("I Disagree"), 1}, {tr("Reconsider"), 0}}, 0, 0,
                        tr("If you disagree with these terms and conditions you will not be allowed to use Velomira"));
                    // Only the first button returns 1, so any other result counts as
                    // reconsidering. The terms dialog is still open at this point and receives the
                    // answer through its backend.
                    backend.confirmDisagreeResult(answer == 1);
                });
        m_runDialog({tr("Terms & Conditions"), QSize(520, 600), QSize(620, 720), false, QStringLiteral("tac"),
                     &backend, QUrl(QStringLiteral("qrc:/qt/qml/velomira/ridudegui/TermsAndConditionsDialog.qml"))});
        if (!backend.accepted()) {
            signalAborted();
            return;
        }
        // Stored in UTC, so a later change of time zone does not shift the moment of acceptance.
        m_settings->setTermsAndConditionsAcceptedDateTime(QDateTime::currentDateTimeUtc());
    }
    post(&StartupSequence::checkUserProfile);
}

// Uses no instance, so the settings' sign-in dialog shares these messages with the start-up. The
// connections last as long as both the backend and the context. The texts are built with the
// written address, which withWebsiteUrl() then swaps for the configured one; email addresses are
// escaped because the texts contain markup.
void StartupSequence::showSignInErrors(velomira::ridudegui::LoginDialogBackend& backend, QObject* context)
{
    const QString site = siteLink(kWrittenWebsite);
    connect(&backend, &velomira::ridudegui::LoginDialogBackend::accountDisabled, context, [site](QString email) {
        showSignInMessage(tr("Account Disabled"),
                          withWebsiteUrl(tr("Account with email address %1 has no been disbled.<br>Please visit ")
                                             .arg(email.toHtmlEscaped())
                                         + site + tr(" for details")));
    });
    connect(&backend, &velomira::ridudegui::LoginDialogBackend::accountBadIp, context, [site](QString email) {
        showSignInMessage(tr("Login not successful"),
                          withWebsiteUrl(tr("Account with email address %1 cannot login.<br>Please visit ")
                                             .arg(email.toHtmlEscaped())
                                         + site + tr(" for details")));
    });
    connect(&backend, &velomira::ridudegui::LoginDialogBackend::accountUnknown, context, [site](QString email) {
        showSignInMessage(tr("Account Unknown"),
                          withWebsiteUrl(tr("Account with email address %1 is unknown.<br>Please create an account on ")
                                             .arg(email.toHtmlEscaped())
                                         + site));
    });
    // An empty reason gives the plain message, without an empty "Details" line.
    connect(&backend, &velomira::ridudegui::LoginDialogBackend::errorAuthenticating, context, [](QString reason) {
        const QString text = reason.isEmpty()
                                 ? tr("There was an error authenticating.<br>Please check your Internet connection.")
                                 : tr("There was an error authenticating.<br>Please check your Internet "
                                      "connection.<br><br><b>Details:</b> %1")
                                       .arg(reason.toHtmlEscaped());
        showSignInMessage(tr("Error authenticating"), text);
    });
}

// Has no parent widget to pass, since it is called without an instance.
void StartupSequence::showSignInMessage(const QString& title, const QString& text)
{
    velomira::ui::information(nullptr, title, text, velomira::ui::Ok);
}

// With a saved profile it goes straight on to the account check. Without one it first gives a
// store that is still loading time to answer, and then shows the sign-in dialog.
void StartupSequence::checkUserProfile()
{
    emit messageChanged(tr("Signing in…"));
    VelomiraAccountHandler* accounts = m_state.accountHandler();
    // The wait happens once at most. If the store is still loading when the step runs again,
    // m_waitedForSavedProfile is set and the dialog is shown instead of waiting anew.
    if (!accounts->userProfile().hasSavedUserProfile() && !m_waitedForSavedProfile
        && accounts->isSavedProfileLoading()) {
        waitForSavedProfile();
        return;
    }
    if (!accounts->userProfile().hasSavedUserProfile()) {
        velomira::ridudegui::LoginDialogBackend backend(accounts);
        showSignInErrors(backend, this);
        m_runDialog({tr("Log in"), QSize(440, 320), QSize(480, 440), true, QStringLiteral("loginDialog"), &backend,
                     QUrl(QStringLiteral("qrc:/qt/qml/velomira/ridudegui/LoginDialog.qml"))});
        // The saved profile decides, not the way the dialog was closed. Yes queues this step
        // again, and with it the dialog; any other answer aborts the start-up.
        if (!accounts->userProfile().hasSavedUserProfile()) {
            const int answer = velomira::ui::question(
                m_parentWidget, QStringLiteral("Authentication aborted"),
                tr("If you do not authenticate, you cannot use Velomira<br>Try again?"),
                velomira::ui::Buttons(velomira::ui::Yes | velomira::ui::No), velomira::ui::Yes);
            if (answer == velomira::ui::Yes)
                post(&StartupSequence::checkUserProfile);
            else
                signalAborted();
            return;
        }
    }
    post(&StartupSequence::checkUserProfileIsEnabled);
}

// The stored sign-in comes from the credential store, which answers later (a
// keyring may first ask the rider to unlock it): asking the rider to sign in
// again before it answered would be asking for what this computer keeps.
void StartupSequence::waitForSavedProfile()
{
    m_waitedForSavedProfile = true;
    // The signal and the timer each hold their own copy of the lambda, so the flag has to be
    // shared between the copies. exchange() returns the old value: the first caller gets false and
    // queues the step, the second gets true and returns.
    auto resumed = std::make_shared<bool>(false);
    const auto resume = [this, resumed] {
        if (std::exchange(*resumed, true))
            return;
        post(&StartupSequence::checkUserProfile);
    };
    connect(m_state.accountHandler(), &VelomiraAccountHandler::savedProfileLoaded, this, resume,
            Qt::SingleShotConnection);
    // Keeps a store that never answers from stopping the start-up. An answer after this time no
    // longer queues a step.
    QTimer::singleShot(SAVED_PROFILE_WAIT_MS, this, resume);
}

// Asks the service about the saved profile and goes on when the result object reports that it has
// finished. Results other than the four named ones, a failed connection among them, are treated as
// an authentication error.
void StartupSequence::checkUserProfileIsEnabled()
{
    emit messageChanged(tr("Verifying your account…"));
    m_verifying = true;
    UserLoginResult* result = m_state.accountHandler()->loginForCurrentProfile();
    connect(result, &UserLoginResult::finished, this, [this, result] {
        // Deleted later and not at once, because the object is still sending the signal that is
        // being handled and is read below.
        result->deleteLater();
        switch (result->result()) {
        case UserLoginResult::Completed:
            m_verifying = false;
            post(&StartupSequence::importRides);
            break;
        case UserLoginResult::AccountDisabled:
            onAccountDisabled(result->savedUserProfile());
            break;
        case UserLoginResult::BlockedAddress:
            onBadIpAddress(result->savedUserProfile());
            break;
        case UserLoginResult::AccountUnknown:
            onAccountUnknown(result->savedUserProfile());
            break;
        default:
            onAuthenticationError();
            break;
        }
    });
}

// The flag is cleared before the box opens: the box processes events, and another answer arriving
// meanwhile stops at the test above. The saved profile is then reset, so that checkUserProfile()
// offers the sign-in dialog instead of checking the same account again.
void StartupSequence::onAccountDisabled(velomira::config::SavedUserProfile savedUserProfile)
{
    if (!m_verifying)
        return;
    m_verifying = false;
    velomira::ui::information(m_parentWidget, tr("Account Disabled"),
                              tr("Account with email address %1 is disabled.").arg(savedUserProfile.email().toHtmlEscaped()),
                              velomira::ui::Ok);
    m_state.accountHandler()->resetUserProfile();
    post(&StartupSequence::checkUserProfile);
}

// Ends the start-up after the message, unlike a disabled or unknown account, where the rider may
// sign in with another one.
void StartupSequence::onBadIpAddress(velomira::config::SavedUserProfile)
{
    if (!m_verifying)
        return;
    m_verifying = false;
    velomira::ui::information(m_parentWidget, tr("Unable to login"),
                              tr("Logging in did not succeed.<br>Please visit ") + siteLink(kWrittenWebsite)
                                  + tr(" for details"),
                              velomira::ui::Ok);
    m_state.accountHandler()->resetUserProfile();
    post(&StartupSequence::signalAborted);
}

// Follows the same path as a disabled account: message, reset of the profile, back to the sign-in.
void StartupSequence::onAccountUnknown(velomira::config::SavedUserProfile savedUserProfile)
{
    if (!m_verifying)
        return;
    m_verifying = false;
    velomira::ui::information(m_parentWidget, tr("Account Unknown"),
                              tr("Account with email address %1 is unknown.<br>Please create an account on ")
                                      .arg(savedUserProfile.email().toHtmlEscaped())
                                  + siteLink(kWrittenWebsite) + QStringLiteral("."),
                              velomira::ui::Ok);
    m_state.accountHandler()->resetUserProfile();
    post(&StartupSequence::checkUserProfile);
}

// The saved profile is kept here, since a failed connection says nothing about the account. OK
// repeats the check with the same profile; Cancel goes on offline.
void StartupSequence::onAuthenticationError()
{
    if (!m_verifying)
        return;
    m_verifying = false;
    const int answer = velomira::ui::critical(
        m_parentWidget, tr("Connection Error"),
        tr("Unable to sign in. Please check your internet connection. Press OK to check again, Cancel to ignore and "
           "continue in offline mode."),
        velomira::ui::Buttons(velomira::ui::Ok | velomira::ui::Cancel), velomira::ui::Ok);
    if (answer == velomira::ui::Ok) {
        post(&StartupSequence::checkUserProfileIsEnabled);
        return;
    }
    // Offline: nothing from the service, but the rides on this computer can be ridden.
    m_state.rideManager()->importLocalRides();
    // Ends the sequence directly; importRides() is passed over because it would contact the
    // service.
    signalReady();
}

// An account that is not verified goes straight to ready without any import. Otherwise this step
// only starts the work, and the importer's signals decide how it ends.
void StartupSequence::importRides()
{
    if (!m_state.accountHandler()->isAccountVerified()) {
        signalReady();
        return;
    }
    auto* importer = m_state.webRideImporter();
    // A retry runs this step again with the same importer. Without the flag each retry would add
    // another pair of connections, and one error would open several boxes.
    if (!m_importConnected) {
        m_importConnected = true;
        connect(importer, &velomira::importer::WebRideImporter::error, this, [this] {
            emit messageChanged(QStringLiteral("Unable to import rides list"));
            const int answer = velomira::ui::critical(
                m_parentWidget, tr("Connection Error"),
                tr("Unable download rides list. Press OK to try again, Cancel to ignore and continue in offline mode."),
                velomira::ui::Buttons(velomira::ui::Ok | velomira::ui::Cancel), velomira::ui::Ok);
            if (answer == velomira::ui::Ok)
                post(&StartupSequence::importRides);
            else
                signalReady();
        });
        connect(importer, &velomira::importer::WebRideImporter::allRlvsImported, this, [this] {
            emit messageChanged(tr("Ready"));
            signalReady();
        });
    }
    emit messageChanged(tr("Loading ride catalog…"));
    // Started after the connections are made, so that a result reported at once is not missed. The
    // rides on this computer are imported without waiting for that result.
    importer->startImport();
    m_state.rideManager()->importLocalRides();
}

// The first ending wins: a later signal from the importer, or an abort, finds m_finished set and
// does nothing. The message goes out at once and startupReady follows 300 ms later, unless this
// object is destroyed before that.
void StartupSequence::signalReady()
{
    if (m_finished)
        return;
    m_finished = true;
    emit messageChanged(QStringLiteral("Startup OK"));
    QTimer::singleShot(300, this, &StartupSequence::startupReady);
}

// Shares m_finished with signalReady(), so a start-up that was reported ready cannot be aborted
// afterwards. The message precedes startupAborted by one second.
void StartupSequence::signalAborted()
{
    if (m_finished)
        return;
    m_finished = true;
    emit messageChanged(QStringLiteral("Startup aborted"));
    QTimer::singleShot(1000, this, &StartupSequence::startupAborted);
}

} // namespace velomira::app
