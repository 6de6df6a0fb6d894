#pragma once

#include "config/saveduserprofile.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace velomira::config {
class VelomiraSettings;
}

namespace velomira::ridudegui {
class LoginDialogBackend;
}

namespace velomira::app {

class ApplicationState;

// One modal dialog of the start-up: its back-end is the root's property
// `propertyName` and the dialog is done when the back-end emits shouldClose().
struct StartupDialog
{
    QString title;
    QSize minimumSize;
    QSize size;
    bool centred = false;
    QString propertyName;
    QObject* backend = nullptr;
    QUrl source;
};

// The steps between the splash and the main window: the terms (once), the
// sign-in when no profile is saved, the account's verification and the ride
// catalogue. Each step posts the next, so the splash keeps showing the
// messages; steps that need the rider run a modal dialog.
class StartupSequence : public QObject
{
    Q_OBJECT

public:
    // Runs a dialog until it closes. The default shows it in a window of its
    // own with a local event loop; tests and unattended runs answer it.
    using DialogRunner = std::function<void(const StartupDialog&)>;

    // How long the sign-in waits for the credential store's answer at most.
    static constexpr int SAVED_PROFILE_WAIT_MS = 20000;

    StartupSequence(ApplicationState& state, QWidget* parent = nullptr);
    ~StartupSequence() override;

    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    static void runDialogWindow(const StartupDialog& dialog);

    static QString withWebsiteUrl(const QString& text);
    // Shows the sign-in dialog's account and connection errors in message
    // boxes while the dialog stays open; the connections end with context.
    static void showSignInErrors(velomira::ridudegui::LoginDialogBackend& backend, QObject* context);

public slots:
    void start();

signals:
    void messageChanged(QString message);
    void startupReady();
    void startupAborted();

private slots:
    void applyTermsAndConditions();
    void checkUserProfile();
    void checkUserProfileIsEnabled();
    void importRides();
    void onAccountDisabled(velomira::config::SavedUserProfile savedUserProfile);
    void onBadIpAddress(velomira::config::SavedUserProfile savedUserProfile);
    void onAccountUnknown(velomira::config::SavedUserProfile savedUserProfile);
    void onAuthenticationError();

private:
    void post(void (StartupSequence::*step)());
    void waitForSavedProfile();
    void signalReady();
    void signalAborted();
    static void showSignInMessage(const QString& title, const QString& text);

    QWidget* m_parentWidget;
    ApplicationState& m_state;
    std::unique_ptr<velomira::config::VelomiraSettings> m_settings;
    bool m_verifying = false;
    bool m_waitedForSavedProfile = false;
    bool m_importConnected = false;
    bool m_finished = false;
    DialogRunner m_runDialog = &StartupSequence::runDialogWindow;
};

} // namespace velomira::app
