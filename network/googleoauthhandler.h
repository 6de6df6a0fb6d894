#pragma once

#include "config/saveduserprofile.h"
#include "network/oauth/loopbackoauthflow.h"

#include <QDateTime>
#include <QObject>

#include <functional>

namespace velomira::config {
class VelomiraSettings;
}

namespace velomira::network {

class NetworkAccessManager;

// One Google sign-in: the authorization-code flow with PKCE in the rider's
// browser and a loopback redirect. The ID token of the token answer is
// checked (audience, issuer, expiry, verified e-mail) before its e-mail and
// subject are handed on. Reports exactly one of loggedIn() or error().
class GoogleOAuthHandler : public QObject
{
    Q_OBJECT

public:
    // The issuer Google writes into its ID tokens, in both of its spellings.
    static const QStringList Issuers;
    // Slack for a clock that runs a little ahead of Google's.
    static constexpr qint64 ExpiryLeewaySeconds = 60;

    GoogleOAuthHandler(const oauth::OAuthProvider& provider, QObject* parent = nullptr);
    ~GoogleOAuthHandler() override;

    // Google's side of the flow as the settings give it.
    static oauth::OAuthProvider provider(const velomira::config::VelomiraSettings& settings);

    // Checks an ID token for this client at that time; returns the identity, or
    // the reason it cannot be used (then the identity is empty).
    static std::pair<velomira::config::GoogleUserProfile, QString>
    readIdToken(const QString& idToken, const QString& clientId, const QDateTime& nowUtc);

    oauth::LoopbackOAuthFlow& flow() { return *m_flow; }
    void setClock(std::function<QDateTime()> nowUtc) { m_nowUtc = std::move(nowUtc); }

public slots:
    void performAuthorization();
    // Ends a running attempt with error().
    void cancel();

signals:
    void loggedIn(const velomira::config::GoogleUserProfile& googleUserProfile);
    void error(const QString& reason);

private:
    void onFailed(oauth::OAuthFailure failure, const QString& reason);
    void report(const std::function<void()>& emitOnce);

    NetworkAccessManager* m_network;
    oauth::LoopbackOAuthFlow* m_flow;
    std::function<QDateTime()> m_nowUtc;
    velomira::config::GoogleUserProfile m_identity;
    // Why the last token answer's ID token was refused.
    QString m_rejection;
    bool m_reported = false;
};

} // namespace velomira::network
