#pragma once

#include "tests/support/fakehttpserver.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace velomira::test {

// One endpoint of the product's web service as the fake knows it.
struct FakeWebEndpoint
{
    QString name;          // the client operation that calls it, e.g. "login"
    QByteArray method;
    QRegularExpression path;
    QString answerFile;    // canned JSON answer, e.g. "login.json"
};

// The product's web service on 127.0.0.1 (HTTP or HTTPS): answers every
// endpoint with canned JSON read from a folder of answers (file by file,
// falling back to the built-in answers), records every request, and can be
// told to answer one endpoint with another status or body, late, never
// (stall) or by closing the connection (reset). Unknown paths answer 404.
class FakeWebService : public QObject
{
    Q_OBJECT

public:
    // An empty folder uses only the built-in answers.
    explicit FakeWebService(const QString& answersFolder = QString(), QObject* parent = nullptr);
    ~FakeWebService() override;

    static const QList<FakeWebEndpoint>& endpoints();

    bool listen(const std::optional<FakeTlsIdentity>& tls = std::nullopt);
    // The root address to hand to the client (VELOMIRA_API_URL), without a trailing slash.
    QString rootUrl() const;
    FakeHttpServer& server() { return m_server; }

    // The canned body of an endpoint as it would answer now.
    QByteArray answerBody(const QString& endpoint) const;
    void setAnswer(const QString& endpoint, const FakeHttpResponse& response);
    void setBody(const QString& endpoint, const QByteArray& body, int status = 200);
    void setStatus(const QString& endpoint, int status);
    void setDelay(const QString& endpoint, int delayMs);
    void setStall(const QString& endpoint);
    void setReset(const QString& endpoint);
    void restoreAnswers() { m_overrides.clear(); }
    // Drops the answer set above for one endpoint.
    void clearAnswer(const QString& endpoint);
    // An endpoint answered by code (a stateful fake); an answer set above still wins.
    // A handler of the token endpoint answers only exchanges that pass the checks below.
    void setHandler(const QString& endpoint, FakeHttpServer::Handler handler);
    void clearHandlers() { m_handlers.clear(); }

    // The requests an endpoint received, in order.
    QList<FakeHttpRequest> requests(const QString& endpoint) const;
    QList<FakeHttpRequest> allRequests() const { return m_server.requests(); }
    void clearRequests() { m_server.clearRequests(); }

    // The OAuth provider's side: the authorization endpoint redirects the
    // browser to its redirect_uri with a fresh code and the state it got; the
    // token endpoint grants the canned tokens for a code it issued, once, when
    // the redirect_uri and the PKCE verifier match, and refuses with 400
    // invalid_grant otherwise.
    static QString oauthAuthorizePath() { return QStringLiteral("/o/oauth2/v2/auth"); }
    static QString oauthTokenPath() { return QStringLiteral("/token"); }

private:
    struct OAuthGrant
    {
        QString clientId;
        QString redirectUri;
        QString codeChallenge;
    };
    FakeHttpResponse oauthAnswer(const QString& endpoint, const FakeHttpRequest& request) const;
    mutable QHash<QString, OAuthGrant> m_oauthGrants;
    mutable int m_oauthCodes = 0;

    FakeHttpResponse answer(const FakeHttpRequest& request) const;
    const FakeWebEndpoint* endpointFor(const FakeHttpRequest& request) const;
    FakeHttpResponse& overrideFor(const QString& endpoint);

    QString m_folder;
    FakeHttpServer m_server;
    QHash<QString, FakeHttpResponse> m_overrides;
    QHash<QString, FakeHttpServer::Handler> m_handlers;
};

} // namespace velomira::test
