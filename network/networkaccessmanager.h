#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QSslError>

#include <chrono>
#include <functional>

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
// a send-time stamp and an optional time-out that aborts it. Certificate
// errors abort the request, 401 answers are signalled, and a connection-level
// failure replaces the inner manager so that a broken connection pool is not
// reused. Requests must be made on the thread that owns this object.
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
    // Whether the manager refused the answer (too large, redirected where it
    // may not go); such a reply is a failure even if it finished before the abort took.
    static bool isRefused(const QNetworkReply* reply);

    QString userAgent() const { return m_userAgent; }

    // Whether a connection-level failure replaces the inner manager.
    bool resetOnNetworkError = true;

    // For a manager that talks to one service: an answer whose body grows
    // past this many bytes is aborted, so a broken or hostile service cannot
    // fill the memory (0: no limit).
    void setAnswerSizeLimit(qint64 bytes) { m_answerSizeLimit = bytes; }
    qint64 answerSizeLimit() const { return m_answerSizeLimit; }
    // With a rule, a redirect is followed only to an address the rule
    // accepts, at most MaxRedirects times; any other ends the request with
    // a cancelled error. Without one, the network layer's own policy holds.
    using RedirectRule = std::function<bool(const QUrl&)>;
    void setRedirectRule(RedirectRule rule) { m_redirectRule = std::move(rule); }
    static constexpr int MaxRedirects = 5;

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
    void guardAnswer(QNetworkReply* reply);

    QNetworkAccessManager* m_manager = nullptr;
    QString m_userAgent;
    qint64 m_answerSizeLimit = 0;
    RedirectRule m_redirectRule;
};

} // namespace velomira::network
