/*
 * Builds the form POST for an OAuth token endpoint and turns the answer into tokens or a message
 * saying why there are none. encodeForm() makes the body that postTokenRequest() sends; once the
 * reply has finished, one readTokenAnswer() overload reduces it to status, error text and body and
 * passes these to the other, which takes all the decisions without touching the network. That one
 * deals with a refusal first, then with a body that holds no token, and only then fills the token
 * fields. Nothing is kept between calls.
 */
#include "network/oauth/oauthtokenrequest.h"

#include "network/networkaccessmanager.h"
#include "network/networkreply.h"
#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <limits>

namespace velomira::network::oauth {

namespace {

// A lifetime longer than this is no lifetime a provider grants (some 68 years).
constexpr qint64 LONGEST_LIFETIME_SECONDS = std::numeric_limits<int>::max();

// "expires_in" arrives as a number from most providers and as a string from
// some; 0 when it is neither or no usable lifetime.
qint64 readSeconds(const QJsonValue& value)
{
    // Text becomes a number first, so that both forms pass the same range check: "3600" becomes
    // 3600, while "1h" fails toLongLong() and becomes a null value.
    QJsonValue number = value;
    if (value.isString()) {
        bool ok = false;
        const qint64 seconds = value.toString().toLongLong(&ok);
        number = ok ? QJsonValue(seconds) : QJsonValue();
    }
    return velomira::util::json::wholeNumber(number, 0, LONGEST_LIFETIME_SECONDS, lcOauth, "expires_in")
        .value_or(0);
}

} // namespace

QByteArray encodeForm(const OAuthForm& form)
{
    QByteArray body;
    for (const auto& [name, value] : form) {
        // Even a pair of empty strings adds a '=', so the body is empty before the first pair
        // only.
        if (!body.isEmpty())
            body += '&';
        // Encoding both sides apart keeps a '&' or '=' inside a value from being read as form
        // syntax: ("scope", "a b&c") becomes "scope=a%20b%26c".
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

QNetworkReply* postTokenRequest(NetworkAccessManager& manager, const QUrl& tokenUrl, const OAuthForm& form,
                                int timeoutMs)
{
    QNetworkRequest request(tokenUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "application/json");
    return manager.post(request, encodeForm(form), timeoutMs);
}

OAuthTokenAnswer readTokenAnswer(QNetworkReply* reply, const QDateTime& now)
{
    // Without an HTTP answer the attribute is an invalid QVariant, which converts to 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString networkError = reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
    return readTokenAnswer(status, networkError, reply->readAll(), now);
}

OAuthTokenAnswer readTokenAnswer(int httpStatus, const QString& networkError, const QByteArray& body,
                                 const QDateTime& now)
{
    OAuthTokenAnswer result;
    QJsonParseError parseError;
    // Parsed before the status is judged, because a refusal carries its error fields as JSON too;
    // a body that is no object gives an empty one, whose fields all read as empty strings.
    const QJsonObject object = parseServiceJson(body, &parseError).object();

    const bool refused = httpStatus < 200 || httpStatus > 299 || !networkError.isEmpty();
    if (refused) {
        result.refused = true;
        // Only the provider's error fields go to the log: a body may echo what was sent.
        result.errorCode = object.value(QStringLiteral("error")).toString();
        const QString description = object.value(QStringLiteral("error_description")).toString();
        qCWarning(lcOauth).noquote() << "OAuth: token request refused, HTTP" << httpStatus << "error:"
                                     << (result.errorCode.isEmpty() ? QStringLiteral("(none)") : result.errorCode)
                                     << "--" << description;
        // Each branch leaves a text that is not empty, so ok() is false for every refusal. The
        // provider's own code comes first, then the network error when no status came, then for
        // example "HTTP 503".
        if (!result.errorCode.isEmpty())
            result.errorMessage = description.isEmpty()
                                      ? result.errorCode
                                      : QStringLiteral("%1 -- %2").arg(result.errorCode, description);
        else if (httpStatus == 0)
            result.errorMessage = networkError.isEmpty() ? QStringLiteral("no answer") : networkError;
        else
            result.errorMessage = QStringLiteral("HTTP %1").arg(httpStatus);
        return result;
    }

    // contains() looks at the key alone, so a token that is empty or no string gets past here and
    // is caught after the fields are filled.
    if (parseError.error != QJsonParseError::NoError || !object.contains(QStringLiteral("access_token"))) {
        qCWarning(lcOauth) << "OAuth: token answer without an access token, HTTP" << httpStatus;
        result.errorMessage = QStringLiteral("the token answer held no access token");
        return result;
    }

    OAuthTokens& tokens = result.tokens;
    tokens.accessToken = object.value(QStringLiteral("access_token")).toString();
    tokens.refreshToken = object.value(QStringLiteral("refresh_token")).toString();
    tokens.idToken = object.value(QStringLiteral("id_token")).toString();
    tokens.tokenType = object.value(QStringLiteral("token_type")).toString();
    tokens.scope = object.value(QStringLiteral("scope")).toString();
    const qint64 expiresIn = readSeconds(object.value(QStringLiteral("expires_in")));
    // The lifetime counts from the caller's now: 3600 read at 12:00:00 gives 13:00:00. With 0,
    // expiresAt stays invalid.
    if (expiresIn > 0)
        tokens.expiresAt = now.addSecs(expiresIn);
    tokens.answer = object;
    // The other fields are already filled at this point, so a caller has to go by ok() and not by
    // a field that holds something.
    if (tokens.accessToken.isEmpty()) {
        qCWarning(lcOauth) << "OAuth: token answer with an empty access token";
        result.errorMessage = QStringLiteral("the token answer held no access token");
    }
    return result;
}

QString loggableUrl(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

} // namespace velomira::network::oauth
