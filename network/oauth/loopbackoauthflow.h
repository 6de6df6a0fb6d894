#pragma once

#include "network/oauth/oauthtokenrequest.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkReply;
class QTcpServer;
class QTcpSocket;

namespace velomira::network {
class NetworkAccessManager;
}

namespace velomira::network::oauth {

// One provider's side of the authorization-code flow.
struct OAuthProvider
{
    QUrl authorizeUrl;
    QUrl tokenUrl;
    QString clientId;
    // Sent with the token request when not empty; never logged.
    QString clientSecret;
    QString scope;
    // Send an S256 code challenge and its verifier (RFC 7636).
    bool usePkce = true;
    // More query items of the authorization address, after the standard ones.
    OAuthForm extraAuthorizeParameters;
    // The host written into the redirect address: "127.0.0.1" or "localhost".
    QString redirectHost = QStringLiteral("127.0.0.1");
    // The path the browser is sent back to.
    QString redirectPath = QStringLiteral("/");
    // The port to listen on; 0 lets the system pick a free one.
    quint16 listenPort = 0;
    // Listen on ::1 as well (at the same port), for redirect hosts that may resolve to it.
    bool listenIPv6 = false;
    // The page the browser shows once the tokens arrived.
    QByteArray successPage;
    // How long the rider has to finish in the browser.
    std::chrono::milliseconds timeout{std::chrono::minutes(5)};
    // Time-out of the token request.
    int tokenRequestTimeoutMs = 30000;
};

// Why an attempt ended without tokens.
enum class OAuthFailure {
    PortUnavailable,
    BrowserUnavailable,
    ProviderRefused,  // the provider's error on the redirect (e.g. the rider declined)
    StateMismatch,
    EmptyCode,
    TokenRequestFailed,  // network error or a refused token request (e.g. invalid_grant)
    TokenAnswerInvalid,
    TimedOut,
    Cancelled,
};

// A browser's request to the listener as far as it has arrived: its method and
// target once the head is complete; a head past 16 KiB is too long.
struct ListenerRequest
{
    enum class State { Incomplete, TooLong, Unreadable, Complete };
    State state = State::Incomplete;
    QByteArray method;
    QUrl target;
};
ListenerRequest readListenerRequest(const QByteArray& received);

// The OAuth 2 authorization-code flow in the rider's browser with a loopback
// redirect: a listener on 127.0.0.1 (and ::1 when asked) at a port the system
// picks, a random state checked before the browser is answered, an optional
// S256 code challenge, and the code exchanged at the token endpoint. Each
// attempt ends in exactly one of succeeded() or failed(); the listener is
// closed then, and start() begins a fresh attempt with a new port, state and
// verifier. Runs on the thread that owns it.
class LoopbackOAuthFlow : public QObject
{
    Q_OBJECT

public:
    // Opens the authorization address in the rider's browser; false when it could not.
    using BrowserOpener = std::function<bool(const QUrl&)>;

    // Checks granted tokens before the attempt succeeds; returns why they are
    // unusable, or an empty text. The browser learns the outcome of this check.
    using TokenValidator = std::function<QString(const OAuthTokens&)>;

    LoopbackOAuthFlow(NetworkAccessManager& manager, const OAuthProvider& provider, QObject* parent = nullptr);
    ~LoopbackOAuthFlow() override;

    // Replaces the desktop's browser (tests answer the address themselves).
    void setBrowserOpener(BrowserOpener opener);
    void setTokenValidator(TokenValidator validator);

    const OAuthProvider& provider() const { return m_provider; }
    bool isRunning() const { return m_running; }
    // The redirect address of the running attempt; empty when none runs.
    QUrl redirectUri() const { return m_redirectUri; }
    quint16 port() const { return m_port; }

    // The rider-facing text of a failure.
    static QString describe(OAuthFailure failure);

public slots:
    // Starts an attempt, ending a running one as cancelled first. Returns
    // false when the attempt failed at once (failed() was emitted).
    bool start();
    // Ends the running attempt with Cancelled; nothing when none runs.
    void cancel();

signals:
    // The attempt listens and the rider's browser is about to be sent to this
    // address: whatever the opener then reports, the rider can open it by hand.
    void waitingForBrowser(const QUrl& authorizationAddress);
    void succeeded(const velomira::network::oauth::OAuthTokens& tokens);
    void failed(velomira::network::oauth::OAuthFailure failure, const QString& reason);

private:
    bool openListener();
    QUrl authorizationUrl() const;
    void onNewConnection(QTcpServer* server);
    void onReadyRead(QTcpSocket* socket);
    void handleRedirect(QTcpSocket* socket, const QByteArray& method, const QUrl& target);
    void exchangeCode(const QString& code);
    void onTokenReply();
    void answerBrowser(QTcpSocket* socket, int status, const QByteArray& page);
    void fail(OAuthFailure failure, const QString& detail = QString());
    void finish();

    NetworkAccessManager& m_manager;
    OAuthProvider m_provider;
    BrowserOpener m_openBrowser;
    TokenValidator m_validateTokens;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QTcpServer*> m_servers;
    QTimer m_timeout;
    bool m_running = false;
    quint16 m_port = 0;
    QUrl m_redirectUri;
    QString m_state;
    QString m_codeVerifier;
    // The browser connection that brought the code; answered when the tokens are in.
    QPointer<QTcpSocket> m_redirectSocket;
    QPointer<QNetworkReply> m_tokenReply;
};

} // namespace velomira::network::oauth

Q_DECLARE_METATYPE(velomira::network::oauth::OAuthFailure)
