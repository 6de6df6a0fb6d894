/*
 * Sends HTTP requests through a QNetworkAccessManager that can be replaced while requests are
 * running. The get, post and put methods run prepare, hand the request to m_manager and pass the
 * reply through sent, which adds the timeout, the policy's guard and, if enabled, the reset check.
 * After a connection-level failure checkForReset installs a new manager, and the old one lives on
 * until its replies are done. When a reply finishes, logRequestTime logs it and reports a 401 by
 * signal; callers then fetch the body with extractReplyContent.
 */
#include "network/networkaccessmanager.h"

#include "util/logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

namespace velomira::network {

namespace {

// Signed addresses carry their signature in the query; it never reaches a log.
QString loggable(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery);
}

// Gives 0 when no HTTP answer arrived, because the attribute is then invalid; checkForReset relies
// on that.
int httpStatus(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

NetworkAccessManager::NetworkAccessManager(QObject* parent)
    : QObject(parent)
    , m_userAgent(QStringLiteral("%1/%2").arg(QCoreApplication::applicationName(),
                                              QCoreApplication::applicationVersion()))
{
    setUpNetworkAccessManager();
}

NetworkAccessManager::~NetworkAccessManager() = default;

// Changes the caller's request, replacing any User-Agent it had. The send time travels with the
// request so that logRequestTime can work out the duration without a table of its own.
void NetworkAccessManager::prepare(QNetworkRequest& request) const
{
    request.setRawHeader("User-Agent", m_userAgent.toUtf8());
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, true);
    request.setAttribute(SendTimeAttribute, QDateTime::currentMSecsSinceEpoch());
    m_policy.prepare(request);
}

// Common last step of every request. The value of resetOnNetworkError counts at the moment of
// sending; changing it does not affect replies already under way.
QNetworkReply* NetworkAccessManager::sent(QNetworkReply* reply, std::chrono::milliseconds timeout)
{
    addTimeout(reply, timeout);
    m_policy.guard(reply);
    if (resetOnNetworkError)
        connect(reply, &QNetworkReply::errorOccurred, this, [this, reply] { checkForReset(reply); });
    return reply;
}

QNetworkReply* NetworkAccessManager::get(QNetworkRequest& request, std::chrono::milliseconds timeout)
{
    prepare(request);
    return sent(m_manager->get(request), timeout);
}

QNetworkReply* NetworkAccessManager::get(QNetworkRequest& request, int timeoutMs)
{
    return get(request, std::chrono::milliseconds(timeoutMs));
}

QNetworkReply* NetworkAccessManager::post(QNetworkRequest& request, const QByteArray& body, int timeoutMs)
{
    prepare(request);
    return sent(m_manager->post(request, body), std::chrono::milliseconds(timeoutMs));
}

// Does not take over multiPart. Qt reads from it while sending, so the caller must keep it alive
// until the reply has finished and delete it afterwards, for example by making it a child of the
// reply.
QNetworkReply* NetworkAccessManager::postMultiPart(QNetworkRequest& request, QHttpMultiPart* multiPart, int timeoutMs)
{
    prepare(request);
    return sent(m_manager->post(request, multiPart), std::chrono::milliseconds(timeoutMs));
}

QNetworkReply* NetworkAccessManager::postJson(QNetworkRequest& request, const QJsonDocument& document, int timeoutMs)
{
    request.setRawHeader("Content-Type", "application/json");
    return post(request, document.toJson(QJsonDocument::Compact), timeoutMs);
}

QNetworkReply* NetworkAccessManager::putJson(QNetworkRequest& request, const QJsonDocument& document, int timeoutMs)
{
    request.setRawHeader("Content-Type", "application/json");
    prepare(request);
    return sent(m_manager->put(request, document.toJson(QJsonDocument::Compact)),
                std::chrono::milliseconds(timeoutMs));
}

// Limits the total duration of a request, whereas the manager's transfer timeout only reacts when
// no data moves. Zero or a negative value means no such limit.
void NetworkAccessManager::addTimeout(QNetworkReply* reply, std::chrono::milliseconds timeout)
{
    if (timeout.count() <= 0)
        return;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // The reply may be deleted before the timer fires; the pointer is then null, and the timer
    // only removes itself.
    QPointer<QNetworkReply> guarded(reply);
    connect(timer, &QTimer::timeout, timer, [timer, guarded] {
        // Aborting emits finished at once, so the handler below also runs and calls deleteLater a
        // second time, which Qt allows.
        if (guarded)
            guarded->abort();
        timer->deleteLater();
    });
    connect(reply, &QNetworkReply::finished, timer, [timer] {
        timer->stop();
        timer->deleteLater();
    });
    timer->start(timeout);
}

void NetworkAccessManager::checkForReset(QNetworkReply* reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    // Qt numbers network and proxy errors below 200 and content errors above:
    // ConnectionRefusedError (1) counts, ContentNotFoundError (203) does not. Cancelling is
    // excluded because abort() reports it, so timeouts and certificate errors cause no reset.
    const bool connectionLevel = error > QNetworkReply::NoError && error < 200
                                 && error != QNetworkReply::OperationCanceledError;
    // A known status proves that the connection worked. The parent test stops a chain of resets:
    // when five requests of one manager fail together, the first replaces it and the other four
    // belong to the old one.
    if (!connectionLevel || httpStatus(reply) != 0 || reply->parent() != m_manager)
        return;
    qCDebug(lcNet) << "RESETUP Networkmanager cause of" << reply->errorString();
    setUpNetworkAccessManager();
}

// Serves both the constructor and a reset. Settings and connections belong to a single manager and
// must be made anew here; the retired one keeps its own, so its late replies are still logged.
void NetworkAccessManager::setUpNetworkAccessManager()
{
    if (m_manager)
        retireNetworkAccessManager(m_manager);
    m_manager = new QNetworkAccessManager(this);
    m_manager->setTransferTimeout(TransferTimeoutMs);
    connect(m_manager, &QNetworkAccessManager::sslErrors, this, &NetworkAccessManager::handleSslErrors);
    connect(m_manager, &QNetworkAccessManager::finished, this, &NetworkAccessManager::logRequestTime);
}

void NetworkAccessManager::retireNetworkAccessManager(QNetworkAccessManager* manager)
{
    // In-flight requests run to their end on the old manager; it goes once idle.
    auto deleteWhenIdle = [manager] {
        const auto replies = manager->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
        for (const QNetworkReply* reply : replies) {
            if (reply->isRunning())
                return;
        }
        manager->deleteLater();
    };
    // Queued, so the check runs after the slots called directly by finished.
    connect(manager, &QNetworkAccessManager::finished, manager, deleteWhenIdle, Qt::QueuedConnection);
    // An idle manager emits no further finished signal, so it has to be checked once right away.
    deleteWhenIdle();
}

void NetworkAccessManager::logRequestTime(QNetworkReply* reply)
{
    const qint64 sentAt = reply->request().attribute(SendTimeAttribute).toLongLong();
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - sentAt;
    const bool http2 = reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
    const int status = httpStatus(reply);
    // Redirect codes up to 399 count as good; a reply without an HTTP status has 0 and is logged
    // as an error.
    const bool good = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 399;
    qCDebug(lcNet) << (good ? "Reply on" : "Error reply on") << loggable(reply->url()) << "received after" << elapsed
                   << "ms [http2=" << (http2 ? "true" : "false") << "status=" << status << "]";
    // Only signals the refusal; the failed request is not sent again from here.
    if (status == statusCodeToInt(HttpStatusCode::Unauthorized)) {
        qCWarning(lcNet) << "Unauthorized (401) on" << loggable(reply->url()) << "-- requesting a token refresh";
        emit unauthorized();
    }
}

// The errors are never ignored: the reply is aborted first, and listeners hear of it afterwards.
// It therefore ends as OperationCanceledError, for which extractReplyContent returns nothing.
void NetworkAccessManager::handleSslErrors(QNetworkReply* reply, const QList<QSslError>& errors)
{
    for (const QSslError& error : errors)
        qCDebug(lcNet) << "https error" << int(error.error()) << error.errorString();
    onCertificateErrorDetected(reply);
    emit sslErrors();
}

void NetworkAccessManager::onCertificateErrorDetected(QNetworkReply* reply)
{
    qCWarning(lcNet) << "Certificate error";
    reply->abort();
}

// An empty result can mean a refused, cancelled or failed request or an empty body, so callers who
// need the reason must ask the reply. Reading consumes the data, and a second call on the same
// reply returns nothing.
QByteArray NetworkAccessManager::extractReplyContent(QNetworkReply* reply)
{
    if (isRefused(reply))
        return {};
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        qCDebug(lcNet) << "download of" << loggable(reply->url()) << "cancelled due to timeout.";
        return {};
    }
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcNet) << "network error" << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error())
                       << "occurred when trying to extract reply from" << loggable(reply->url());
        return {};
    }
    const int status = httpStatus(reply);
    // A reply without an HTTP status has 0 and is rejected here, even if it reports no error.
    if (status < 200 || status > 399)
        return {};
    return reply->readAll();
}

} // namespace velomira::network
