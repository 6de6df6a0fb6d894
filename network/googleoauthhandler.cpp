/*
 * Runs one Google sign-in on top of the loopback flow and turns its outcome into a single signal.
 * The flow hands the token answer to the validator set in the constructor, which checks the ID
 * token and stores either the identity or the reason for refusal. The flow's succeeded signal then
 * hands on the stored identity, while its failed signal picks the text to show. Both paths end in
 * report(), whose flag lets only the first outcome through, so a further attempt needs a new
 * handler.
 */
#include "network/googleoauthhandler.h"

#include "config/velomirasettings.h"
#include "network/networkaccessmanager.h"
#include "util/errorreport.h"
#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velomira::network {

using velomira::config::GoogleUserProfile;
using namespace velomira::network::oauth;

namespace {

// Accepts the JSON value true as well as the text "true"; a missing claim counts as false.
bool isTrue(const QJsonValue& value)
{
    return value.toBool() || value.toString() == QStringLiteral("true");
}

// "aud" is one text or a list of them.
bool audienceHolds(const QJsonValue& audience, const QString& clientId)
{
    if (audience.isArray())
        return audience.toArray().contains(QJsonValue(clientId));
    // A missing "aud" reads as empty text, which would equal an empty client id without the first
    // test.
    return !clientId.isEmpty() && audience.toString() == clientId;
}

} // namespace

const QStringList GoogleOAuthHandler::Issuers{QStringLiteral("https://accounts.google.com"),
                                              QStringLiteral("accounts.google.com")};

GoogleOAuthHandler::GoogleOAuthHandler(const OAuthProvider& provider, QObject* parent)
    : QObject(parent)
    , m_network(new NetworkAccessManager(this))
    , m_flow(new LoopbackOAuthFlow(*m_network, provider, this))
    , m_nowUtc([] { return QDateTime::currentDateTimeUtc(); })
{
    // The returned text is the verdict: empty accepts the tokens, anything else refuses them. The
    // clock and the client id are read at each check, so a clock set after construction still
    // applies.
    m_flow->setTokenValidator([this](const OAuthTokens& tokens) {
        // Logs the names of the answer's fields but not their values, which can be tokens. The
        // empty token still goes on to readIdToken(), which supplies the refusal.
        if (tokens.idToken.isEmpty())
            qCWarning(lcOauth).noquote() << "GoogleOAuthHandler: granted() but no id_token; extraTokens:"
                                         << tokens.answer.keys().join(QStringLiteral(", "));
        const auto [identity, rejection] = readIdToken(tokens.idToken, m_flow->provider().clientId, m_nowUtc());
        m_identity = identity;
        m_rejection = rejection;
        return rejection;
    });
    connect(m_flow, &LoopbackOAuthFlow::succeeded, this, [this] {
        // Relies on the validator having stored the identity before the flow reports success.
        const GoogleUserProfile identity = m_identity;
        qCDebug(lcOauth).noquote() << "GoogleOAuthHandler: logged in as"
                                   << velomira::util::obfuscateEmail(identity.email());
        report([this, identity] { emit loggedIn(identity); });
    });
    connect(m_flow, &LoopbackOAuthFlow::failed, this, &GoogleOAuthHandler::onFailed);
}

GoogleOAuthHandler::~GoogleOAuthHandler()
{
    // The flow ends with its owner; nobody waits for that outcome any more.
    m_reported = true;
}

OAuthProvider GoogleOAuthHandler::provider(const velomira::config::VelomiraSettings& settings)
{
    OAuthProvider google;
    google.authorizeUrl = QUrl(settings.googleAuthorizationUrl());
    google.tokenUrl = QUrl(settings.googleTokenUrl());
    google.clientId = settings.googleClientId();
    google.clientSecret = settings.googleClientSecret();
    // "openid" is what makes the token answer carry an ID token; the other two scopes ask for the
    // e-mail and picture claims read below.
    google.scope = QStringLiteral("openid email profile");
    google.usePkce = true;
    return google;
}

std::pair<GoogleUserProfile, QString> GoogleOAuthHandler::readIdToken(const QString& idToken, const QString& clientId,
                                                                      const QDateTime& nowUtc)
{
    if (idToken.isEmpty())
        return {{}, QStringLiteral("No id_token in response from Google")};
    // An ID token is header, payload and signature joined by dots, in URL-safe Base64. Only the
    // payload is decoded, so two parts are enough here.
    const QStringList parts = idToken.split(QLatin1Char('.'));
    QJsonParseError parseError;
    const QJsonDocument payload =
        parts.size() < 2 ? QJsonDocument()
                         : QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding),
                                                   &parseError);
    if (!payload.isObject()) {
        qCWarning(lcOauth) << "GoogleOAuthHandler: malformed id_token";
        return {{}, QStringLiteral("Malformed id_token from Google")};
    }
    const QJsonObject claims = payload.object();

    // The token arrived over TLS straight from the token endpoint, so its
    // claims are checked rather than its signature.
    QString rejection;
    // The first check that fails gives the reason. A missing or unusable "exp" becomes 0 and
    // counts as expired; with exp 1000 and 60 seconds of leeway, the token passes at 1060 and is
    // refused at 1061. An account without an e-mail address passes, but an address that is present
    // must be verified.
    if (!audienceHolds(claims.value(QStringLiteral("aud")), clientId))
        rejection = QStringLiteral("The id_token from Google was not issued for this application");
    else if (!Issuers.contains(claims.value(QStringLiteral("iss")).toString()))
        rejection = QStringLiteral("The id_token from Google has an unknown issuer");
    else if (const qint64 expiry = util::json::truncatedNumber(claims.value(QStringLiteral("exp")), 1,
                                                               util::json::LATEST_EPOCH_SECOND, lcOauth,
                                                               "the id_token's exp")
                                       .value_or(0);
             expiry <= 0 || expiry + ExpiryLeewaySeconds < nowUtc.toSecsSinceEpoch())
        rejection = QStringLiteral("The id_token from Google has expired");
    else if (claims.value(QStringLiteral("sub")).toString().isEmpty())
        rejection = QStringLiteral("The id_token from Google names no account");
    else if (!claims.value(QStringLiteral("email")).toString().isEmpty()
             && !isTrue(claims.value(QStringLiteral("email_verified"))))
        rejection = QStringLiteral("Google has not verified the e-mail address of this account");
    if (!rejection.isEmpty()) {
        qCWarning(lcOauth).noquote() << "GoogleOAuthHandler: id_token refused:" << rejection;
        return {{}, rejection};
    }
    // The subject is not empty at this point, while the e-mail and the picture address may be.
    return {GoogleUserProfile(claims.value(QStringLiteral("email")).toString(),
                              claims.value(QStringLiteral("sub")).toString(),
                              QUrl(claims.value(QStringLiteral("picture")).toString())),
            QString()};
}

void GoogleOAuthHandler::performAuthorization()
{
    // Once an outcome has been reported, a new start could not report anything, so it is ignored.
    if (m_reported)
        return;
    m_flow->start();
}

void GoogleOAuthHandler::cancel()
{
    m_flow->cancel();
}

void GoogleOAuthHandler::onFailed(OAuthFailure failure, const QString& reason)
{
    QString text = QStringLiteral("Google: %1").arg(reason);
    // A refused ID token has a more exact reason than the flow's own, and that text already
    // mentions Google, so it replaces the prefixed one. The failure kind is tested because
    // m_rejection says nothing about other failures.
    if (failure == OAuthFailure::TokenAnswerInvalid && !m_rejection.isEmpty())
        text = m_rejection;
    report([this, text] { emit error(text); });
}

void GoogleOAuthHandler::report(const std::function<void()>& emitOnce)
{
    if (m_reported)
        return;
    // Set before the signal goes out, so a slot that calls back into the handler cannot cause a
    // second report.
    m_reported = true;
    emitOnce();
}

} // namespace velomira::network
