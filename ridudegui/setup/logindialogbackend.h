#pragma once

#include "config/saveduserprofile.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace velomira::network {
class VelomiraAccountHandler;
}

namespace velomira::ridudegui {

// The sign-in dialog's back-end: starts a sign-in through the account
// handler, follows it through the handler's signals, keeps the status line
// and the buttons' state, stores the rider's picture once the service has
// accepted the login and closes the dialog a second after success. The
// sign-in itself belongs to the account handler.
class LoginDialogBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's host makes its back-end")
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    // What the status line tells: "working" while a sign-in runs, "success"
    // once the service accepted it, "failure" when it did not; empty with no
    // status. The dialog marks each its own way, so the two ends never look alike.
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY statusTextChanged)
    Q_PROPERTY(bool signInButtonEnabled READ signInButtonEnabled NOTIFY signInButtonEnabledChanged)
    Q_PROPERTY(bool okButtonEnabled READ okButtonEnabled NOTIFY okButtonEnabledChanged)
    // The address the running browser sign-in waits at, for the rider to open
    // by hand when no browser came up; empty when none waits.
    Q_PROPERTY(QString browserAddress READ browserAddress NOTIFY browserAddressChanged)

public:
    static constexpr int kSignInTimeoutMs = 180000;
    // The picture is small; anything larger or slower is not the rider's picture.
    static constexpr qint64 kPictureSizeCap = 2 * 1024 * 1024;
    static constexpr int kPictureTimeoutMs = 15000;

    LoginDialogBackend(velomira::network::VelomiraAccountHandler* accountHandler, QObject* parent = nullptr);
    ~LoginDialogBackend() override;

    QString statusText() const { return m_statusText; }
    QString statusTone() const { return m_statusTone; }
    bool signInButtonEnabled() const { return m_signInEnabled; }
    bool okButtonEnabled() const { return m_okEnabled; }
    QString browserAddress() const { return m_browserAddress; }

    // Authorities trusted for the picture download besides the system's.
    void setPictureCaCertificates(const QList<QSslCertificate>& certificates) { m_extraCas = certificates; }
    QTimer* signInTimeout() const { return m_timeout; }

    Q_INVOKABLE void signInWithGoogle();
    Q_INVOKABLE void signInWithApple();
    Q_INVOKABLE void requestClose();

signals:
    void statusTextChanged();
    void signInButtonEnabledChanged();
    void okButtonEnabledChanged();
    void browserAddressChanged();
    void accountDisabled(QString email);
    void accountBadIp(QString email);
    void accountUnknown(QString email);
    void errorAuthenticating(QString reason);
    void shouldClose();
    void bringToFront();

private:
    void onSignInTimedOut();
    void wireUpAccountHandlerSignals();
    void onGoogleOAuthSucceeded(const velomira::config::GoogleUserProfile& identity);
    void onAccountVerificationReady(const velomira::config::FullUserProfile& profile);
    void fetchProfilePicture();
    void onPictureReply(QNetworkReply* reply);
    void finishPictureStep();
    void beginSignIn(const QString& status);
    void abortRunningAttempt();
    void fail(const QString& status);
    void setStatusText(const QString& text, const QString& tone);
    void setSignInEnabled(bool enabled);
    void setBrowserAddress(const QString& address);

    velomira::network::VelomiraAccountHandler* m_accountHandler;
    velomira::config::GoogleUserProfile m_googleIdentity;
    QString m_browserAddress;
    QTimer* m_timeout;
    bool m_okEnabled = true;
    bool m_aborting = false;
    QNetworkAccessManager* m_pictureNetwork = nullptr;
    QList<QSslCertificate> m_extraCas;

protected:
    // What the dialog shows, open to a subclass that shows a state of its own
    // (the screenshot catalogue's).
    QString m_statusText;
    QString m_statusTone;
    bool m_signInEnabled = true;
};

} // namespace velomira::ridudegui
