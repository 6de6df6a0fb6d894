/*
 * Follows one QNetworkReply to a single outcome. The constructor connects its signals, header time
 * and byte counts are collected as they arrive, and onFinished() or onDestroyed() settles the
 * result. Both share the latch m_done with the destructor, so a late signal changes nothing. JSON
 * bodies pass a nesting scan before Qt's parser gets them.
 */
#include "network/networkreply.h"

#include "network/networkaccessmanager.h"
#include "util/logging.h"

#include <QJsonParseError>
#include <QNetworkReply>
#include <QTimer>

namespace velomira::network {

// Counts open brackets in one pass over the bytes and skips string contents: {"a":"[["} reaches
// depth 1, not 3. The 64th nested bracket passes, the 65th is refused. Bracket kinds are not
// paired here; malformed text is left to the parser's own error.
QJsonDocument parseServiceJson(const QByteArray& body, QJsonParseError* error)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body.at(i);
        if (inString) {
            // A backslash shields just the next character, so in "a\"[" the inner quote does not
            // end the string and the bracket stays uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > MaxJsonDepth) {
                qCWarning(lcNet) << "Answer nested deeper than" << MaxJsonDepth << "levels -- refused";
                if (error) {
                    error->error = QJsonParseError::DeepNesting;
                    error->offset = int(i);
                }
                return {};
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return QJsonDocument::fromJson(body, error);
}

NetworkReply::NetworkReply(QNetworkReply* reply)
    : m_reply(reply)
{
    m_clock.start();
    if (!reply) {
        // Queued because nobody can connect to finished() before the constructor returns; with
        // this as context, deleting the object drops the call.
        QTimer::singleShot(0, this, [this] {
            if (m_done)
                return;
            m_done = true;
            emit finished();
        });
        return;
    }
    connect(reply, &QNetworkReply::finished, this, &NetworkReply::onFinished);
    connect(reply, &QObject::destroyed, this, &NetworkReply::onDestroyed);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (m_headersAfterMs < 0)
            m_headersAfterMs = m_clock.elapsed();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        m_bytesReceived = received;
        m_bytesExpected = total;
    });
}

NetworkReply::~NetworkReply()
{
    m_done = true;
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        // Disconnected first, or the deletion below would come back through onDestroyed() into an
        // object being destroyed.
        reply->disconnect(this);
        delete reply;
    }
}

void NetworkReply::onFinished()
{
    if (m_done || !m_reply)
        return;
    m_totalMs = m_clock.elapsed();
    m_statusCode = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool success = m_reply->error() == QNetworkReply::NoError && (statusOk() || m_statusCode == 304)
                         && !NetworkAccessManager::isRefused(m_reply);
    if (success)
        onSuccess();
    else
        onError();
    // Set before the signal, so that a network reply destroyed from a slot only clears the pointer
    // and does not emit abandoned().
    m_done = true;
    emit finished();
}

void NetworkReply::onDestroyed()
{
    m_reply = nullptr;
    if (m_done)
        return;
    m_done = true;
    emit abandoned();
}

void NetworkReply::abort()
{
    if (m_reply)
        m_reply->abort();
}

void NetworkReply::onSuccess()
{
}

void NetworkReply::onError()
{
    // The query stays out of the log because it can carry keys or codes.
    const QString url = m_reply ? m_reply->url().toString(QUrl::RemoveQuery) : QString();
    qCDebug(lcNet) << "Request to" << url << "failed"
                   << (m_statusCode >= 1 ? QStringLiteral("with status code %1").arg(m_statusCode) : QString())
                   << velomira::util::NetworkPolicy::refusal(m_reply);
}

QJsonDocument NetworkReply::readJsonContent(QJsonParseError* error)
{
    if (!m_reply)
        return {};
    const QByteArray body = m_reply->readAll();
    if (body.isEmpty())
        return {};
    return parseServiceJson(body, error);
}

QString NetworkReply::timingSummary() const
{
    // Headers after 1200 ms and an end at 3000 ms give "server 1.2s, download 1.8s". Before the
    // end, the running clock stands in for the total.
    const qint64 total = m_totalMs >= 0 ? m_totalMs : m_clock.elapsed();
    QString text;
    if (m_headersAfterMs < 0) {
        text = QStringLiteral("no response headers after %1s").arg(total / 1000.0, 0, 'f', 1);
    } else {
        text = QStringLiteral("server %1s, download %2s")
                   .arg(m_headersAfterMs / 1000.0, 0, 'f', 1)
                   .arg((total - m_headersAfterMs) / 1000.0, 0, 'f', 1);
    }
    if (m_bytesExpected < 1) {
        if (m_bytesReceived > 0)
            text += QStringLiteral(", %1 KB received (length unknown)").arg(m_bytesReceived / 1024);
    } else {
        text += QStringLiteral(", %1 KB of %2 KB").arg(m_bytesReceived / 1024).arg(m_bytesExpected / 1024);
    }
    return text;
}

} // namespace velomira::network
