#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

class QNetworkReply;

namespace velomira::network {
class NetworkAccessManager;
}

namespace velomira::network::oauth {

// What a token endpoint granted. The whole answer object is kept for the
// fields that only one provider sends; it holds secrets and is never logged.
struct OAuthTokens
{
    QString accessToken;
    QString refreshToken;
    QString idToken;
    QString tokenType;
    QString scope;
    // Invalid when the answer gave no "expires_in".
    QDateTime expiresAt;
    QJsonObject answer;
};

// The reading of one token endpoint answer: the tokens, or why there are none.
struct OAuthTokenAnswer
{
    OAuthTokens tokens;
    // Empty when the answer was usable.
    QString errorMessage;
    // The provider's own "error" code of a refused request (e.g. "invalid_grant").
    QString errorCode;
    // The endpoint refused the request (network error or HTTP error status);
    // false when it answered 2xx with something unusable.
    bool refused = false;

    bool ok() const { return errorMessage.isEmpty(); }
};

using OAuthForm = QList<std::pair<QString, QString>>;

// The form body of a token request, every name and value fully percent-encoded.
QByteArray encodeForm(const OAuthForm& form);

// POSTs a form to a token endpoint through the given manager; the caller owns the reply.
QNetworkReply* postTokenRequest(NetworkAccessManager& manager, const QUrl& tokenUrl, const OAuthForm& form,
                                int timeoutMs);

// Reads a finished token endpoint reply. Refusals are logged with their
// status and the provider's error fields only; granted tokens never are.
OAuthTokenAnswer readTokenAnswer(QNetworkReply* reply, const QDateTime& now = QDateTime::currentDateTimeUtc());

// The same, for an answer already read: the HTTP status (0 when none came),
// the network error text and the body.
OAuthTokenAnswer readTokenAnswer(int httpStatus, const QString& networkError, const QByteArray& body,
                                 const QDateTime& now = QDateTime::currentDateTimeUtc());

// An address as it may be written to a log: no query, fragment or user info.
QString loggableUrl(const QUrl& url);

} // namespace velomira::network::oauth

Q_DECLARE_METATYPE(velomira::network::oauth::OAuthTokens)
