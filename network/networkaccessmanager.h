#pragma once

#include "util/net/networkpolicy.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QSslError>

#include <chrono>

class QHttpMultiPart;
class QJsonDocument;
class QNetworkAccessManager;

namespace velomira::network {

enum class HttpStatusCode : int {
    Ok = 200,
    Created = 201,
    NoContent = 204,
    NotModified = 304,
    BadRequest = 400,
    Unauthorized = 401,
    Forbidden = 403,
    NotFound = 404,
    InternalServerError = 500,
};

constexpr int statusCodeToInt(HttpStatusCode code)
{
    return static_cast<int>(code);
}

// The one door for HTTP requests: every request gets the User-Agent, HTTP/2,
// a send-time stamp, an optional time-out that aborts it and the network
// policy (answer size, progress floor, whole-request deadline, redirects).
// Certificate errors abort the request, 401 answers are signalled, and a
// connection-level failure replaces the inner manager so that a broken
// connection pool is not reused. Requests must be made on the thread that
// owns this object.
class NetworkAccessManager : public QObject
{
    Q_OBJECT

public:
    // Request attribute holding the send time (ms since the epoch); reserved.
    static constexpr QNetworkRequest::Attribute SendTimeAttribute =
        static_cast<QNetworkRequest::Attribute>(QNetworkRequest::User + 1);
    static constexpr int TransferTimeoutMs = 30000;

    explicit NetworkAccessManager(QObject* parent = nullptr);
    ~NetworkAccessManager() override;

    QNetworkReply* get(QNetworkRequest& request, std::chrono::milliseconds timeout);
    QNetworkReply* get(QNetworkRequest& request, int timeoutMs);
    QNetworkReply* post(QNetworkRequest& request, const QByteArray& body, int timeoutMs);
    // The caller keeps the multipart object alive, normally by parenting it to the reply.
    QNetworkReply* postMultiPart(QNetworkRequest& request, QHttpMultiPart* multiPart, int timeoutMs);
    QNetworkReply* postJson(QNetworkRequest& request, const QJsonDocument& document, int timeoutMs);
    QNetworkReply* putJson(QNetworkRequest& request, const QJsonDocument& document, int timeoutMs);

    // The body of a finished 2xx/3xx reply without a network error; empty otherwise.
    static QByteArray extractReplyContent(QNetworkReply* reply);
    // Whether the policy refused the answer (too large, too slow, redirected
    // where it may not go); such a reply is a failure even if it finished
    // before the abort took.
    static bool isRefused(const QNetworkReply* reply) { return velomira::util::NetworkPolicy::isRefused(reply); }

    QString userAgent() const { return m_userAgent; }

    // Whether a connection-level failure replaces the inner manager.
    bool resetOnNetworkError = true;

    // The size, progress and redirect rules every request of this manager
    // is held to; each instance starts with the program's defaults.
    void setPolicy(const velomira::util::NetworkPolicy& policy) { m_policy = policy; }
    const velomira::util::NetworkPolicy& policy() const { return m_policy; }

signals:
    void sslErrors();
    void unauthorized();

private slots:
    void handleSslErrors(QNetworkReply* reply, const QList<QSslError>& errors);
    void logRequestTime(QNetworkReply* reply);

private:
    void prepare(QNetworkRequest& request) const;
    QNetworkReply* sent(QNetworkReply* reply, std::chrono::milliseconds timeout);
    void setUpNetworkAccessManager();
    void retireNetworkAccessManager(QNetworkAccessManager* manager);
    void addTimeout(QNetworkReply* reply, std::chrono::milliseconds timeout);
    void onCertificateErrorDetected(QNetworkReply* reply);
    void checkForReset(QNetworkReply* reply);

    QNetworkAccessManager* m_manager = nullptr;
    QString m_userAgent;
    velomira::util::NetworkPolicy m_policy;
};

} // namespace velomira::network
