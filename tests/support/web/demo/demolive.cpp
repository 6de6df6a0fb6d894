/*
 * Runs a local WebSocket server that admits clients with the right bearer token and answers their
 * time requests. listen has to succeed before url is of use, since the port is known only then.
 * Each connection is then served by handlers tied to its own socket.
 */
#include "tests/support/web/demo/demolive.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QWebSocketServer>

namespace velomira::test {

DemoLiveServer::DemoLiveServer(const QByteArray& accessToken, QObject* parent)
    : QObject(parent)
    , m_accessToken(accessToken)
    , m_server(new QWebSocketServer(QStringLiteral("velomira demo live"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_server, &QWebSocketServer::newConnection, this, &DemoLiveServer::onNewConnection);
}

DemoLiveServer::~DemoLiveServer() = default;

bool DemoLiveServer::listen()
{
    // No port is given, so the system picks a free one.
    return m_server->listen(QHostAddress::LocalHost);
}

QUrl DemoLiveServer::url() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/live").arg(m_server->serverPort()));
}

void DemoLiveServer::onNewConnection()
{
    while (QWebSocket* socket = m_server->nextPendingConnection()) {
        // Connected before the token check, so that refused sockets are deleted too once they
        // disconnect.
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->request().rawHeader("Authorization") != "Bearer " + m_accessToken) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("no access"));
            continue;
        }
        connect(socket, &QWebSocket::textMessageReceived, socket, [socket](const QString& text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            // Text that is not a JSON object yields an empty object without a type, and so is
            // ignored like any other message.
            if (message.value(QStringLiteral("type")).toString() != QStringLiteral("time-request"))
                return;
            // The request's timestamp goes back unchanged, so a client can match the answer to its
            // request.
            const QJsonObject answer{
                {QStringLiteral("type"), QStringLiteral("time-response")},
                {QStringLiteral("requestTimestamp"), message.value(QStringLiteral("requestTimestamp"))},
                {QStringLiteral("responseTimestamp"),
                 QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
            socket->sendTextMessage(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
        });
    }
}

} // namespace velomira::test
