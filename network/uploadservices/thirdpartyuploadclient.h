#pragma once

#include "config/saveduserprofile.h"
#include "network/oauth/loopbackoauthflow.h"
#include "network/upload/uploadclient.h"
#include "network/uploadservices/serviceuploadreply.h"

#include <QDateTime>
#include <QFuture>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkReply;
class QNetworkRequest;
template <typename T>
class QPromise;

namespace velomira::network {

class NetworkAccessManager;
class VelomiraAccountHandler;

// An upload service that the rider connects with OAuth 2 (authorization code
// in the browser, redirect to a loopback listener). The refresh token lives in
// the rider's saved profile, and so in the credential store; the short-lived
// access token only in memory, renewed before an upload when it ends within
// ten minutes. Subclasses give the provider's data, read its token answers
// and upload. Lives on the GUI thread.
class ThirdPartyUploadClient : public UploadClient
{
    Q_OBJECT

public:
    struct ProviderInformation
    {
        velomira::model::UploadTarget uploadTarget = velomira::model::UploadTarget::Strava;
        QString clientId;
        // Never logged.
        QString clientSecret;
        QString scope;
        QUrl authorizeUrl;
        QUrl tokenUrl;
        // The page the browser shows once the service is connected.
        QString responsePagePath;
        // Where a disconnect withdraws the application's access.
        QUrl revokeUrl;
        // Send an S256 code challenge; only for services that check one.
        bool usePkce = false;
    };

    struct TokenResponse
    {
        QString refreshToken;
        QString accessToken;
        // Invalid when the answer gave none.
        QDateTime expiresAt;
        // Empty for a usable answer.
        QString errorMessage;
    };

    // What is known about the stored credential.
    enum class CredentialState { Present, Absent, Unknown };

    static constexpr int RENEWAL_MARGIN_SECONDS = 600;

    ThirdPartyUploadClient(NetworkAccessManager& networkAccessManager, VelomiraAccountHandler& accountHandler,
                           const ProviderInformation& provider, QObject* parent = nullptr);
    ~ThirdPartyUploadClient() override;

    velomira::model::UploadTarget uploadTarget() const override;
    bool hasToken() const override;
    // Absent only when the credential store said there is none; Unknown while
    // it has not answered, so a caller keeps the ride for later.
    CredentialState credentialState() const;
    // The service refused the stored grant; cleared by a new connection or a
    // rider switch.
    bool needsReconnection() const { return m_needsReconnection; }

    // The wall clock the token expiry is read against; tests replace it.
    void setClock(std::function<QDateTime()> nowUtc) { m_nowUtc = std::move(nowUtc); }
    // Replaces the desktop's browser for the connection's consent page.
    void setBrowserOpener(oauth::LoopbackOAuthFlow::BrowserOpener opener) { m_browserOpener = std::move(opener); }

public slots:
    // Starts a connection in the browser; ends in authorizationSucceeded(),
    // authorizationFailed() or authorizationAbandoned(), or in nothing while
    // the rider has not finished. Without a browser it tells the address
    // with browserUnavailable() and waits for the rider to open it.
    void performAuthorization();
    ThirdPartyActivityUploadReply* uploadRide(const velomira::model::ActivitySummary& activitySummary,
                                              const QString& rlvDescription, const QByteArray& tcxBytes) override;
    RideLookupReply* findUploadedRide(const velomira::model::ActivitySummary& activitySummary) override;
    // Withdraws the application's access at the service, and only once the
    // service confirmed (or the grant was already gone) forgets the tokens.
    void disconnectService();

signals:
    void authorizationSucceeded();
    void authorizationFailed(const QString& errorMessage);
    // A connection under way ended without the rider's doing (another rider
    // signed in): there is nothing to tell the new rider about it.
    void authorizationAbandoned();
    // A connection waits for the rider at this address, shown beside the
    // waiting state whether or not a browser opened.
    void waitingForBrowser(const QUrl& address);
    // No browser could be opened: the rider opens the address by hand.
    void browserUnavailable(const QUrl& address);
    void needsReconnectionChanged(bool needsReconnection);
    void disconnected();
    // The tokens are kept: the service could not be told.
    void disconnectFailed(const QString& errorMessage);

protected:
    virtual TokenResponse parseToken(const QJsonObject& json) const = 0;
    virtual void performUpload(ServiceUploadReply* reply, const velomira::model::ActivitySummary& activitySummary,
                               const QString& uploadName, const QString& rlvDescription, const QByteArray& bytes) = 0;
    // Asks the service, with a usable access token, whether it holds the ride.
    virtual void performLookup(RideLookupReply* reply, const velomira::model::ActivitySummary& activitySummary) = 0;
    // What a 2xx answer to an upload says: Uploaded, Duplicate, Refused, or
    // Unreadable when its body does not read. Any JSON body reads; an empty
    // one does not.
    virtual ServiceUploadReply::Outcome acceptedAnswer(const QByteArray& body) const;
    virtual QString getRefreshToken(const velomira::config::SavedUserProfile& profile) const = 0;
    virtual velomira::config::SavedUserProfile withNewRefreshToken(const velomira::config::SavedUserProfile& profile,
                                                                   const QString& token) const = 0;
    virtual velomira::config::SavedUserProfile withTokensRemoved(
        const velomira::config::SavedUserProfile& profile) const = 0;
    // The name of the refresh token in the credential store.
    virtual QString credentialName() const = 0;
    // The form a disconnect posts to the revoke address.
    virtual oauth::OAuthForm revocationForm() const = 0;

    // Renews the access token; several callers at once share one renewal.
    // Reports whether the renewal request got an answer.
    QFuture<bool> fetchAccessToken();
    void applyAuthorizationHeader(QNetworkRequest& request) const;
    NetworkAccessManager& networkAccessManager() const { return m_networkAccessManager; }
    const ProviderInformation& provider() const { return m_provider; }
    QString accessToken() const { return m_accessToken; }
    // The signed-in rider's stored refresh token.
    QString refreshToken() const;
    QDateTime now() const { return m_nowUtc(); }
    // Follows a sent upload: its progress goes to the reply, and its answer
    // ends the reply (2xx and 304 are accepted) while the reply exists;
    // deleting the reply aborts the request.
    void watchUpload(ServiceUploadReply* reply, QNetworkReply* networkReply, const char* serviceName);

private:
    void finishUploadAnswer(ServiceUploadReply* reply, QNetworkReply* networkReply, const char* serviceName);
    bool accessTokenUsable() const;
    QString currentRider() const;
    void onUserLoginCompleted();
    void onFlowSucceeded(const QJsonObject& answer, const QString& rider);
    // Whether the token endpoint answered.
    bool onRenewalFinished(QNetworkReply* networkReply, const QString& rider);
    bool storeTokens(const TokenResponse& tokens, const QString& rider);
    void setNeedsReconnection(bool needsReconnection);
    void uploadWithUsableToken(QPointer<ServiceUploadReply> reply,
                               const velomira::model::ActivitySummary& activitySummary,
                               const QString& rlvDescription, const QByteArray& bytes);
    void sendRevocation(const QString& rider);
    void forgetTokens(const QString& rider);

    NetworkAccessManager& m_networkAccessManager;
    VelomiraAccountHandler& m_accountHandler;
    ProviderInformation m_provider;
    QPointer<oauth::LoopbackOAuthFlow> m_flow;
    oauth::LoopbackOAuthFlow::BrowserOpener m_browserOpener;
    QString m_accessToken;
    QDateTime m_expiresAt;
    bool m_needsReconnection = false;
    std::shared_ptr<QPromise<bool>> m_renewal;
    QFuture<bool> m_renewalFuture;
    std::function<QDateTime()> m_nowUtc;
};

} // namespace velomira::network
