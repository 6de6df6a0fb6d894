/*
 * Holds a rider's OAuth connection to an upload service and sends or looks up rides through it.
 * The saved profile supplies the refresh token, and the access token kept in memory is used while
 * it has enough life left; otherwise uploads, lookups and disconnects wait for one shared renewal.
 * A browser flow or a renewal ends in storeTokens(), which updates the memory and the profile
 * together. Connections, renewals and disconnects remember the rider they began for, so that a
 * late answer does not change another rider's tokens. Subclasses supply the service's own requests
 * and token format.
 */
#include "network/uploadservices/thirdpartyuploadclient.h"

#include "network/networkaccessmanager.h"
#include "network/networkreply.h"
#include "network/oauth/oauthtokenrequest.h"
#include "network/upload/ridelookupreply.h"
#include "network/velomiraaccounthandler.h"
#include "util/logging.h"

#include <QDesktopServices>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>

namespace velomira::network {

using velomira::config::FullUserProfile;
using velomira::config::SavedUserProfile;
using velomira::model::ActivitySummary;

namespace {

// A renewal or a revocation that never answers would hold every upload that
// waits for it, so these requests get a time-out of their own.
constexpr int kTokenRequestTimeoutMs = NetworkAccessManager::TransferTimeoutMs;

QByteArray readPage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("unable to read response data");
    return file.readAll();
}

// Yields 0 when no HTTP answer arrived, because the missing attribute is an invalid QVariant and
// toInt() turns that into 0. The callers rely on this to tell a dead connection from a refusal.
int httpStatus(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

ThirdPartyUploadClient::ThirdPartyUploadClient(NetworkAccessManager& networkAccessManager,
                                               VelomiraAccountHandler& accountHandler,
                                               const ProviderInformation& provider, QObject* parent)
    : UploadClient(parent)
    , m_networkAccessManager(networkAccessManager)
    , m_accountHandler(accountHandler)
    , m_provider(provider)
    , m_nowUtc([] { return QDateTime::currentDateTimeUtc(); })
{
    connect(&m_accountHandler, &VelomiraAccountHandler::userLoginCompleted, this,
            &ThirdPartyUploadClient::onUserLoginCompleted);
}

ThirdPartyUploadClient::~ThirdPartyUploadClient()
{
    // Ends a renewal still under way with an ordinary false result, so that a holder of the future
    // sees a finished one. The request's own handler cannot do it any more, since its connection
    // goes with this object.
    if (m_renewal) {
        m_renewal->addResult(false);
        m_renewal->finish();
    }
}

velomira::model::UploadTarget ThirdPartyUploadClient::uploadTarget() const
{
    return m_provider.uploadTarget;
}

bool ThirdPartyUploadClient::hasToken() const
{
    return !getRefreshToken(m_accountHandler.userProfile().savedUserProfile()).isEmpty();
}

ThirdPartyUploadClient::CredentialState ThirdPartyUploadClient::credentialState() const
{
    if (hasToken())
        return CredentialState::Present;
    const QString rider = currentRider();
    // Without a signed-in rider there is no credential to wait for, so this is Absent too. A rider
    // whose credential is not known yet falls through to Unknown, which makes uploadRide() end
    // with CredentialsUnavailable instead of NotConnected.
    if (rider.isEmpty() || m_accountHandler.profileSettings().isCredentialKnown(rider, credentialName()))
        return CredentialState::Absent;
    return CredentialState::Unknown;
}

QString ThirdPartyUploadClient::refreshToken() const
{
    return getRefreshToken(m_accountHandler.userProfile().savedUserProfile());
}

QString ThirdPartyUploadClient::currentRider() const
{
    return m_accountHandler.userProfile().savedUserProfile().email();
}

// The margin keeps a token from running out during a slow upload. With 600 seconds of margin, a
// token with 601 seconds left is used and one with exactly 600 is renewed first. An empty token or
// an invalid expiry also counts as unusable, so clearing the two fields is enough to force a
// renewal.
bool ThirdPartyUploadClient::accessTokenUsable() const
{
    return !m_accessToken.isEmpty() && m_expiresAt.isValid() && now().secsTo(m_expiresAt) > RENEWAL_MARGIN_SECONDS;
}

void ThirdPartyUploadClient::setNeedsReconnection(bool needsReconnection)
{
    if (m_needsReconnection == needsReconnection)
        return;
    m_needsReconnection = needsReconnection;
    emit needsReconnectionChanged(needsReconnection);
}

void ThirdPartyUploadClient::onUserLoginCompleted()
{
    // Once these are cleared, an upload waiting for the renewal ended below finds no usable token,
    // so its ride is not sent with the previous rider's.
    m_accessToken.clear();
    m_expiresAt = QDateTime();
    setNeedsReconnection(false);
    // A connection or renewal started for the previous rider must not reach
    // this one, not even as an error.
    if (m_flow) {
        // Disconnecting before cancel() keeps a failure signal of the old flow from reaching
        // authorizationFailed(); deleteLater() lets the flow leave any code of its own first.
        m_flow->disconnect(this);
        m_flow->cancel();
        m_flow->deleteLater();
        emit authorizationAbandoned();
    }
    // std::exchange empties m_renewal before the future finishes, so that a later
    // fetchAccessToken() starts a new request for the new rider. The old network answer may still
    // arrive; its handler sees that m_renewal is no longer its own promise and drops the tokens.
    if (auto renewal = std::exchange(m_renewal, nullptr)) {
        renewal->addResult(false);
        renewal->finish();
    }
}

void ThirdPartyUploadClient::performAuthorization()
{
    // A second attempt replaces the first, whose listener would otherwise go on waiting for a
    // browser. m_flow is a QPointer, so it reads null again once an ended flow is deleted.
    if (m_flow) {
        m_flow->disconnect(this);
        m_flow->cancel();
        m_flow->deleteLater();
    }
    const QString rider = currentRider();
    if (rider.isEmpty()) {
        emit authorizationFailed(tr("Sign in before connecting %1.")
                                     .arg(velomira::model::uploadTargetName(m_provider.uploadTarget)));
        return;
    }

    oauth::OAuthProvider provider;
    provider.authorizeUrl = m_provider.authorizeUrl;
    provider.tokenUrl = m_provider.tokenUrl;
    provider.clientId = m_provider.clientId;
    provider.clientSecret = m_provider.clientSecret;
    provider.scope = m_provider.scope;
    provider.usePkce = m_provider.usePkce;
    provider.extraAuthorizeParameters = {{QStringLiteral("approval_prompt"), QStringLiteral("force")}};
    provider.redirectHost = QStringLiteral("localhost");
    provider.listenIPv6 = true;
    provider.successPage = readPage(m_provider.responsePagePath);

    auto* flow = new oauth::LoopbackOAuthFlow(m_networkAccessManager, provider, this);
    m_flow = flow;
    const oauth::LoopbackOAuthFlow::BrowserOpener open =
        m_browserOpener ? m_browserOpener : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    flow->setBrowserOpener([this, open](const QUrl& address) {
        if (open(address))
            return true;
        // The listener keeps waiting for the rider who opens the address by hand;
        // told on the next turn, so that nobody asks the rider inside start().
        qCWarning(lcUpload) << "OAuth: no browser could be opened for the connection";
        QMetaObject::invokeMethod(this, [this, address] { emit browserUnavailable(address); }, Qt::QueuedConnection);
        return true;
    });
    connect(flow, &oauth::LoopbackOAuthFlow::waitingForBrowser, this, &ThirdPartyUploadClient::waitingForBrowser);
    flow->setTokenValidator([this](const oauth::OAuthTokens& tokens) { return parseToken(tokens.answer).errorMessage; });
    connect(flow, &oauth::LoopbackOAuthFlow::succeeded, this, [this, flow, rider](const oauth::OAuthTokens& tokens) {
        flow->deleteLater();
        onFlowSucceeded(tokens.answer, rider);
    });
    connect(flow, &oauth::LoopbackOAuthFlow::failed, this,
            [this, flow](oauth::OAuthFailure failure, const QString& reason) {
                flow->deleteLater();
                emit authorizationFailed(reason.isEmpty() ? oauth::LoopbackOAuthFlow::describe(failure) : reason);
            });
    flow->start();
}

void ThirdPartyUploadClient::onFlowSucceeded(const QJsonObject& answer, const QString& rider)
{
    // onUserLoginCompleted() cuts off a running flow, but the rider is compared again here, since
    // tokens saved to the wrong profile would send one rider's rides to another's account.
    if (rider != currentRider()) {
        qCWarning(lcUpload) << "OAuth: the rider changed during the connection; its tokens are dropped";
        emit authorizationFailed(tr("Another rider signed in while %1 was being connected.")
                                     .arg(velomira::model::uploadTargetName(m_provider.uploadTarget)));
        return;
    }
    const TokenResponse tokens = parseToken(answer);
    if (!tokens.errorMessage.isEmpty()) {
        emit authorizationFailed(tokens.errorMessage);
        return;
    }
    storeTokens(tokens, rider);
    emit authorizationSucceeded();
}

bool ThirdPartyUploadClient::storeTokens(const TokenResponse& tokens, const QString& rider)
{
    if (rider != currentRider())
        return false;
    m_accessToken = tokens.accessToken;
    m_expiresAt = tokens.expiresAt;
    // The new profile is built in full from the current one before it replaces it, with
    // apiUserProfile() carried over. The refresh token is written on renewals too, because a
    // service may hand out a new one each time and stop taking the old one.
    const FullUserProfile& current = m_accountHandler.userProfile();
    m_accountHandler.replaceUserProfile(
        FullUserProfile(current.apiUserProfile(), withNewRefreshToken(current.savedUserProfile(), tokens.refreshToken)));
    setNeedsReconnection(false);
    return true;
}

QFuture<bool> ThirdPartyUploadClient::fetchAccessToken()
{
    // While a renewal runs, each caller gets the same future. Two requests at once could both
    // spend the same refresh token, and a service that replaces it on use would refuse the second.
    if (m_renewal)
        return m_renewalFuture;
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    m_renewal = promise;
    m_renewalFuture = promise->future();

    const QString rider = currentRider();
    const oauth::OAuthForm form{
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("refresh_token"), refreshToken()},
        {QStringLiteral("client_id"), m_provider.clientId},
        {QStringLiteral("client_secret"), m_provider.clientSecret},
    };
    QNetworkReply* reply =
        oauth::postTokenRequest(m_networkAccessManager, m_provider.tokenUrl, form, kTokenRequestTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, rider, promise] {
        reply->deleteLater();
        bool answered = false;
        if (m_renewal == promise)
            answered = onRenewalFinished(reply, rider);
        else
            qCInfo(lcUpload) << "OAuth: a renewal answer for an earlier rider is dropped";
        // Compared a second time because onRenewalFinished() emits signals, and a slot may have
        // led to a login that ended this renewal. Emptied before the promise finishes, so that a
        // waiter needing another token starts a fresh request instead of getting the finished
        // future.
        if (m_renewal == promise)
            m_renewal.reset();
        if (promise->future().isFinished())
            return;
        promise->addResult(answered);
        promise->finish();
    });
    return m_renewalFuture;
}

// The result steers how a waiting upload ends: true without a usable token becomes Refused or
// NeedsReconnection, false becomes Unreachable. A refused answer with status 503 and no
// invalid_grant, for example, passes both tests below and returns false, so the connection is not
// marked as broken and a later ride tries again.
bool ThirdPartyUploadClient::onRenewalFinished(QNetworkReply* networkReply, const QString& rider)
{
    const int status = httpStatus(networkReply);
    const QString networkError = networkReply->error() == QNetworkReply::NoError
                                     ? QString()
                                     : velomira::util::NetworkPolicy::errorText(networkReply);
    const QByteArray body = networkReply->readAll();
    // Logs the refusal with the provider's error fields only, never the tokens.
    const oauth::OAuthTokenAnswer answer = oauth::readTokenAnswer(status, networkError, body, now());
    const QString service = velomira::model::uploadTargetName(m_provider.uploadTarget);
    if (answer.refused) {
        if (status == 0) {
            qCWarning(lcUpload).noquote() << "Error getting access token" << networkError;
            return false;
        }
        // The service answered and refused the refresh token: the rider revoked
        // the access, or the grant expired. Only a new connection helps.
        if (status == 400 || status == 401 || answer.errorCode == QLatin1String("invalid_grant")) {
            qCWarning(lcUpload).noquote() << "Error getting access token from" << service
                                          << "- the service needs to be connected again:" << answer.errorMessage;
            setNeedsReconnection(true);
            emit authorizationFailed(answer.errorMessage);
            return true;
        }
        qCWarning(lcUpload).noquote() << "Error getting access token" << answer.errorMessage;
        return false;
    }
    // A body that is no JSON object gives an empty object here, so parseToken() has to report
    // missing tokens through errorMessage.
    const TokenResponse tokens = parseToken(parseServiceJson(body).object());
    if (!tokens.errorMessage.isEmpty()) {
        qCWarning(lcUpload).noquote() << "Error getting access token from " + service << tokens.errorMessage;
        emit authorizationFailed(tokens.errorMessage);
        return true;
    }
    if (storeTokens(tokens, rider))
        emit authorizationSucceeded();
    return true;
}

ThirdPartyActivityUploadReply* ThirdPartyUploadClient::uploadRide(const ActivitySummary& activitySummary,
                                                                  const QString& rlvDescription,
                                                                  const QByteArray& tcxBytes)
{
    auto* reply = new ServiceUploadReply();
    if (!hasToken()) {
        const bool unknown = credentialState() == CredentialState::Unknown;
        qCWarning(lcUpload) << "Upload to" << velomira::model::uploadTargetName(m_provider.uploadTarget)
                            << (unknown ? "waits: the credential store has not answered" : "without a connection");
        reply->finishWith(unknown ? ServiceUploadReply::Outcome::CredentialsUnavailable
                                  : ServiceUploadReply::Outcome::NotConnected);
        return reply;
    }
    if (m_needsReconnection) {
        qCWarning(lcUpload) << "Upload to" << velomira::model::uploadTargetName(m_provider.uploadTarget)
                            << "waits until the service is connected again";
        reply->finishWith(ServiceUploadReply::Outcome::NeedsReconnection);
        return reply;
    }
    if (accessTokenUsable()) {
        performUpload(reply, activitySummary, determineUploadNameField(activitySummary), rlvDescription, tcxBytes);
        return reply;
    }
    auto* watcher = new QFutureWatcher<bool>(this);
    QPointer<ServiceUploadReply> guarded(reply);
    connect(watcher, &QFutureWatcher<bool>::finished, this,
            [this, watcher, guarded, activitySummary, rlvDescription, tcxBytes] {
                watcher->deleteLater();
                // A cancelled future has no result, and result() must not be called on one, so the
                // count is checked first.
                const bool answered = watcher->future().resultCount() > 0 && watcher->future().result();
                if (!guarded) {
                    qCWarning(lcUpload) << "Upload was abandoned (watchdog) while the access token was being refreshed";
                    return;
                }
                // The token itself is checked, not the answered flag, since that is also true when
                // the service refused the renewal. After a 400, for example, m_needsReconnection
                // is set and the upload ends with NeedsReconnection.
                if (accessTokenUsable()) {
                    performUpload(guarded, activitySummary, determineUploadNameField(activitySummary), rlvDescription,
                                  tcxBytes);
                    return;
                }
                qCWarning(lcUpload) << "Unable to fetch new access token";
                using Outcome = ServiceUploadReply::Outcome;
                // Nothing went to the upload address: no ride can be there.
                guarded->finishWith(m_needsReconnection ? Outcome::NeedsReconnection
                                    : answered          ? Outcome::Refused
                                                        : Outcome::Unreachable);
            });
    // Set only after the signal is connected, because the future may already be finished and its
    // signal would then be missed.
    watcher->setFuture(fetchAccessToken());
    return reply;
}

RideLookupReply* ThirdPartyUploadClient::findUploadedRide(const ActivitySummary& activitySummary)
{
    auto* reply = new RideLookupReply();
    // An access token the service no longer takes is renewed by the next request.
    connect(reply, &RideLookupReply::finished, this, [this, reply] {
        // Connected before any result is set, so an early end passes here too. The refresh token
        // stays, because a 401 speaks only about the access token.
        if (reply->httpStatus() == statusCodeToInt(HttpStatusCode::Unauthorized)) {
            m_accessToken.clear();
            m_expiresAt = QDateTime();
        }
    });
    // Unknown leaves open whether the service holds the ride. Without a working connection it
    // cannot be asked, and an answer of absence could lead to a second upload.
    if (!hasToken() || m_needsReconnection) {
        reply->setResult(RideLookupReply::Result::Unknown);
        return reply;
    }
    if (accessTokenUsable()) {
        performLookup(reply, activitySummary);
        return reply;
    }
    auto* watcher = new QFutureWatcher<bool>(this);
    QPointer<RideLookupReply> guarded(reply);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, guarded, activitySummary] {
        watcher->deleteLater();
        if (!guarded)
            return;
        if (accessTokenUsable())
            performLookup(guarded, activitySummary);
        else
            guarded->setResult(RideLookupReply::Result::Unknown);
    });
    watcher->setFuture(fetchAccessToken());
    return reply;
}

ServiceUploadReply::Outcome ThirdPartyUploadClient::acceptedAnswer(const QByteArray& body) const
{
    // An empty body is no answer: a broken chunked answer reads as one.
    if (!parseServiceJson(body).isNull())
        return ServiceUploadReply::Outcome::Uploaded;
    return ServiceUploadReply::Outcome::Unreadable;
}

void ThirdPartyUploadClient::applyAuthorizationHeader(QNetworkRequest& request) const
{
    request.setRawHeader("Authorization", "Bearer " + m_accessToken.toUtf8());
}

void ThirdPartyUploadClient::watchUpload(ServiceUploadReply* reply, QNetworkReply* networkReply,
                                         const char* serviceName)
{
    connect(networkReply, &QNetworkReply::uploadProgress, reply, &ThirdPartyActivityUploadReply::setUploadProgress);
    connect(networkReply, &QNetworkReply::finished, networkReply, &QObject::deleteLater);
    // A reply given up (the uploader's watchdog) frees its connection at once.
    connect(reply, &QObject::destroyed, networkReply, &QNetworkReply::abort);
    QPointer<ServiceUploadReply> guarded(reply);
    // When the reply is deleted, abort() makes the request finish too; the QPointer is already
    // null by then, and the answer is ignored. serviceName is kept as a bare pointer, so it must
    // outlive the request, as a string literal does.
    connect(networkReply, &QNetworkReply::finished, this, [this, guarded, networkReply, serviceName] {
        if (guarded)
            finishUploadAnswer(guarded, networkReply, serviceName);
    });
}

void ThirdPartyUploadClient::finishUploadAnswer(ServiceUploadReply* reply, QNetworkReply* networkReply,
                                                const char* serviceName)
{
    const int status = httpStatus(networkReply);
    const bool answered = networkReply->error() == QNetworkReply::NoError;
    if (answered && status == statusCodeToInt(HttpStatusCode::NotModified)) {
        // A 304 says the service has nothing new to take: it holds this ride already.
        reply->finishWith(ServiceUploadReply::Outcome::Duplicate, status);
        return;
    }
    if (answered && status >= 200 && status <= 299) {
        const QByteArray body = networkReply->readAll();
        const ServiceUploadReply::Outcome outcome = acceptedAnswer(body);
        if (outcome != ServiceUploadReply::Outcome::Uploaded)
            qCWarning(lcUpload).noquote() << QStringLiteral("Answer from %1, status code").arg(QLatin1String(serviceName))
                                          << status << "read as" << QVariant::fromValue(outcome).toString()
                                          << "Message (truncated)" << body.left(200);
        if (outcome == ServiceUploadReply::Outcome::Uploaded || outcome == ServiceUploadReply::Outcome::Duplicate)
            reply->finishWith(outcome, status);
        else
            reply->finishWith(outcome);
        return;
    }
    // An aborted reply is closed and cannot be read, hence the test. The 200 bytes kept here are
    // also what failureOutcome() and finishRefused() get to judge, not just what is logged.
    const QByteArray body = networkReply->isOpen() ? networkReply->readAll().left(200) : QByteArray();
    qCWarning(lcUpload).noquote() << QStringLiteral("Error reply from %1, status code").arg(QLatin1String(serviceName))
                                  << status << "Message (truncated)" << body;
    // Drops only the access token, so that the next upload finds it unusable and renews it with
    // the stored refresh token.
    if (ServiceUploadReply::failureOutcome(networkReply->error(), status, body)
        == ServiceUploadReply::Outcome::TokenRejected) {
        m_accessToken.clear();
        m_expiresAt = QDateTime();
    }
    reply->finishRefused(networkReply, body);
}

void ThirdPartyUploadClient::disconnectService()
{
    const QString rider = currentRider();
    // Nothing can be withdrawn without a stored token or with a grant the service has refused, so
    // only the local state is cleared.
    if (!hasToken() || m_needsReconnection) {
        forgetTokens(rider);
        emit disconnected();
        return;
    }
    if (accessTokenUsable()) {
        sendRevocation(rider);
        return;
    }
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, rider] {
        watcher->deleteLater();
        // The rider is compared first: accessTokenUsable() and m_needsReconnection speak for
        // whoever is signed in now, and acting on them could revoke the new rider's access.
        if (rider != currentRider()) {
            emit disconnectFailed(tr("Another rider signed in during the disconnect."));
        } else if (accessTokenUsable()) {
            sendRevocation(rider);
        } else if (m_needsReconnection) {
            // The service no longer honours the grant: nothing left to withdraw.
            forgetTokens(rider);
            emit disconnected();
        } else {
            emit disconnectFailed(tr("%1 could not be reached; the connection is kept.")
                                      .arg(velomira::model::uploadTargetName(m_provider.uploadTarget)));
        }
    });
    watcher->setFuture(fetchAccessToken());
}

// The caller has to make sure of a usable access token, as it authorizes the request. The form is
// built at this point, while the refresh token is still stored for a subclass to read;
// forgetTokens() runs only in the handler.
void ThirdPartyUploadClient::sendRevocation(const QString& rider)
{
    QNetworkRequest request(m_provider.revokeUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    applyAuthorizationHeader(request);
    QNetworkReply* reply =
        m_networkAccessManager.post(request, oauth::encodeForm(revocationForm()), kTokenRequestTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, rider] {
        reply->deleteLater();
        const int status = httpStatus(reply);
        // 401: the token was withdrawn already, which is what a disconnect wants.
        const bool withdrawn = (status >= 200 && status <= 299) || status == 401;
        // No answer at all gives status 0, and a server error gives one such as 500. Both land
        // here and keep the tokens, so the rider can try again.
        if (!withdrawn) {
            qCWarning(lcUpload) << "Revoking the access at" << velomira::model::uploadTargetName(m_provider.uploadTarget)
                                << "failed, status code" << status;
            emit disconnectFailed(tr("%1 could not be reached; the connection is kept.")
                                      .arg(velomira::model::uploadTargetName(m_provider.uploadTarget)));
            return;
        }
        if (rider != currentRider()) {
            emit disconnectFailed(tr("Another rider signed in during the disconnect."));
            return;
        }
        forgetTokens(rider);
        emit disconnected();
    });
}

void ThirdPartyUploadClient::forgetTokens(const QString& rider)
{
    m_accessToken.clear();
    m_expiresAt = QDateTime();
    setNeedsReconnection(false);
    if (rider.isEmpty() || rider != currentRider())
        return;
    const FullUserProfile& current = m_accountHandler.userProfile();
    m_accountHandler.replaceUserProfile(
        FullUserProfile(current.apiUserProfile(), withTokensRemoved(current.savedUserProfile())));
}

} // namespace velomira::network
