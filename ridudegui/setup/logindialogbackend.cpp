#include "ridudegui/setup/logindialogbackend.h"

#include "network/velomiraaccounthandler.h"
#include "util/net/networkpolicy.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>

namespace velomira::ridudegui {

using velomira::config::FullUserProfile;
using velomira::config::GoogleUserProfile;
using velomira::config::SavedUserProfile;
using velomira::network::VelomiraAccountHandler;

LoginDialogBackend::LoginDialogBackend(VelomiraAccountHandler* accountHandler, QObject* parent)
    : QObject(parent)
    , m_accountHandler(accountHandler)
    , m_timeout(new QTimer(this))
{
    m_timeout->setSingleShot(true);
    m_timeout->setInterval(kSignInTimeoutMs);
    connect(m_timeout, &QTimer::timeout, this, &LoginDialogBackend::onSignInTimedOut);
    wireUpAccountHandlerSignals();
}

LoginDialogBackend::~LoginDialogBackend() = default;

void LoginDialogBackend::wireUpAccountHandlerSignals()
{
    auto* handler = m_accountHandler;
    connect(handler, &VelomiraAccountHandler::googleSignInOAuthSucceeded, this,
            &LoginDialogBackend::onGoogleOAuthSucceeded);
    auto failWithReason = [this](const QString& reason) {
        if (m_aborting)
            return;
        fail(tr("Error authenticating."));
        emit errorAuthenticating(reason);
    };
    connect(handler, &VelomiraAccountHandler::googleSignInError, this, failWithReason);
    connect(handler, &VelomiraAccountHandler::googleSignInWaitingForBrowser, this, [this](const QUrl& address) {
        if (!m_signInEnabled)
            setBrowserAddress(address.toString(QUrl::FullyEncoded));
    });
    connect(handler, &VelomiraAccountHandler::appleSignInError, this, failWithReason);
    connect(handler, &VelomiraAccountHandler::userLoginCompleted, this, &LoginDialogBackend::onAccountVerificationReady);
    connect(handler, &VelomiraAccountHandler::accountUnknown, this, [this](const SavedUserProfile& profile) {
        fail(tr("Account unknown."));
        emit accountUnknown(profile.email());
    });
    connect(handler, &VelomiraAccountHandler::accountDisabled, this, [this](const SavedUserProfile& profile) {
        fail(tr("Account disabled."));
        emit accountDisabled(profile.email());
    });
    connect(handler, &VelomiraAccountHandler::loginFromBadIpAddress, this, [this](const SavedUserProfile& profile) {
        fail(tr("Login not successful."));
        emit accountBadIp(profile.email());
    });
    connect(handler, &VelomiraAccountHandler::error, this, failWithReason);
}

void LoginDialogBackend::signInWithGoogle()
{
    abortRunningAttempt();
    beginSignIn(tr("Performing sign in a web browser window."));
    m_accountHandler->signInWithGoogle();
}

void LoginDialogBackend::signInWithApple()
{
    abortRunningAttempt();
    beginSignIn(tr("Signing in with Apple…"));
    m_accountHandler->signInWithApple();
}

void LoginDialogBackend::requestClose()
{
    emit shouldClose();
}

// A browser flow left over from a timed-out or failed attempt would make
// the handler ignore the new one, so "try again" would do nothing.
void LoginDialogBackend::abortRunningAttempt()
{
    if (!m_accountHandler->isGoogleSignInRunning())
        return;
    m_aborting = true;
    m_accountHandler->cancelGoogleSignIn();
    m_aborting = false;
}

void LoginDialogBackend::beginSignIn(const QString& status)
{
    setBrowserAddress({});
    setStatusText(status, QStringLiteral("working"));
    setSignInEnabled(false);
    m_timeout->start();
}

void LoginDialogBackend::fail(const QString& status)
{
    setBrowserAddress({});
    setStatusText(status, QStringLiteral("failure"));
    m_timeout->stop();
    setSignInEnabled(true);
}

void LoginDialogBackend::onSignInTimedOut()
{
    if (m_signInEnabled)
        return;
    m_timeout->stop();
    abortRunningAttempt();
    setBrowserAddress({});
    setSignInEnabled(true);
    setStatusText(tr("Sign-in didn't complete. You can try again, or close this window and sign in later."),
                  QStringLiteral("failure"));
}

void LoginDialogBackend::onGoogleOAuthSucceeded(const GoogleUserProfile& identity)
{
    m_googleIdentity = identity;
}

void LoginDialogBackend::onAccountVerificationReady(const FullUserProfile&)
{
    m_timeout->stop();
    emit bringToFront();
    setBrowserAddress({});
    setSignInEnabled(false);
    setStatusText(tr("Signing in completed successfully, getting profile picture."), QStringLiteral("success"));
    fetchProfilePicture();
}

void LoginDialogBackend::fetchProfilePicture()
{
    const QUrl url = m_googleIdentity.pictureUrl();
    if (!m_googleIdentity.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        finishPictureStep();
        return;
    }
    if (!m_pictureNetwork)
        m_pictureNetwork = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(kPictureTimeoutMs);
    request.setAttribute(velomira::util::NetworkPolicy::AnswerSizeLimitAttribute, kPictureSizeCap);
    if (!m_extraCas.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_extraCas);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = velomira::util::NetworkPolicy().get(*m_pictureNetwork, request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onPictureReply(reply); });
}

void LoginDialogBackend::onPictureReply(QNetworkReply* reply)
{
    reply->deleteLater();
    const bool secure = reply->url().scheme() == QLatin1String("https");
    if (reply->error() == QNetworkReply::NoError && secure) {
        const QByteArray body = reply->read(kPictureSizeCap + 1);
        const QImage picture = body.size() <= kPictureSizeCap ? QImage::fromData(body) : QImage();
        // A failed or unreadable download keeps the picture saved before.
        if (!picture.isNull()) {
            const FullUserProfile current = m_accountHandler->userProfile();
            m_accountHandler->replaceUserProfile(
                FullUserProfile(current.apiUserProfile(), current.savedUserProfile().withPicture(picture)));
        }
    }
    finishPictureStep();
}

void LoginDialogBackend::finishPictureStep()
{
    setStatusText(tr("Signing in complete, this dialog will close automatically."), QStringLiteral("success"));
    QTimer::singleShot(1000, this, [this] { emit shouldClose(); });
}

void LoginDialogBackend::setBrowserAddress(const QString& address)
{
    if (address == m_browserAddress)
        return;
    m_browserAddress = address;
    emit browserAddressChanged();
}

void LoginDialogBackend::setStatusText(const QString& text, const QString& tone)
{
    if (text == m_statusText && tone == m_statusTone)
        return;
    m_statusText = text;
    m_statusTone = tone;
    emit statusTextChanged();
}

void LoginDialogBackend::setSignInEnabled(bool enabled)
{
    if (enabled == m_signInEnabled)
        return;
    m_signInEnabled = enabled;
    emit signInButtonEnabledChanged();
}

} // namespace velomira::ridudegui
