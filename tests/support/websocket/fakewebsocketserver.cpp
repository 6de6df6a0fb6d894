/*
 * Runs a TLS WebSocket endpoint that a test can script and inspect. Each accepted socket is
 * tracked in m_clients until it disconnects, and its text frames go through onTextMessage(), which
 * records them, may answer, and then signals the test. Outgoing calls all end in sendText(), which
 * reaches every tracked client. Everything is driven by signals, so the thread's event loop has to
 * run for connections and frames to arrive.
 */
#include "tests/support/websocket/fakewebsocketserver.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QWebSocket>
#include <QWebSocketServer>

namespace velomira::test {

FakeWebSocketServer::FakeWebSocketServer(const FakeTlsIdentity& identity, QObject* parent)
    : QObject(parent),
      m_server(new QWebSocketServer(QStringLiteral("fake-live"), QWebSocketServer::SecureMode, this))
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(identity.certificate);
    ssl.setPrivateKey(identity.key);
    // Clients are not asked for a certificate of their own.
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(ssl);
    connect(m_server, &QWebSocketServer::newConnection, this, &FakeWebSocketServer::onNewConnection);
}

FakeWebSocketServer::~FakeWebSocketServer()
{
    for (const auto& client : m_clients) {
        if (client)
            client->abort();
    }
}

bool FakeWebSocketServer::listen()
{
    // Port 0 lets the system pick a free port, so url() is useful only after this has succeeded.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QUrl FakeWebSocketServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("wss://127.0.0.1:%1%2").arg(m_server->serverPort()).arg(path));
}

void FakeWebSocketServer::onNewConnection()
{
    // Several connections may be waiting, so the queue is drained until it returns null.
    while (QWebSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        ++m_connectionCount;
        m_requests.append(socket->request());
        m_clients.append(socket);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& text) { onTextMessage(socket, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            // Removed before the signal goes out, so a slot on clientDisconnected() already sees
            // the lower openClientCount(). The socket is still emitting here, hence deleteLater()
            // and not delete.
            m_clients.removeAll(socket);
            socket->deleteLater();
            emit clientDisconnected();
        });
        // Emitted last, so a slot can already send to the new client or read its handshake
        // request.
        emit clientConnected();
    }
}

void FakeWebSocketServer::onTextMessage(QWebSocket* socket, const QString& text)
{
    // Text that is not a JSON object becomes an empty object and is still recorded, so the list
    // grows by one for each text frame.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    m_received.append(object);
    if (m_timeOffset && object.value(QStringLiteral("type")).toString() == QStringLiteral("time-request")) {
        const QDateTime request =
            QDateTime::fromString(object.value(QStringLiteral("requestTimestamp")).toString(), Qt::ISODateWithMs);
        // With an offset of 1500 ms, a request stamped 10:00:00.000Z is answered with
        // 10:00:01.500Z. The request's own stamp is echoed unchanged beside it.
        const QDateTime response = request.addMSecs(m_timeOffset->count()).toUTC();
        const QJsonObject answer{
            {QStringLiteral("type"), QStringLiteral("time-response")},
            {QStringLiteral("requestTimestamp"), object.value(QStringLiteral("requestTimestamp"))},
            {QStringLiteral("responseTimestamp"), response.toString(Qt::ISODateWithMs)},
        };
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
    }
    // By now the frame is recorded and any time answer has been handed to the socket.
    emit objectReceived(object);
}

void FakeWebSocketServer::sendText(const QString& text)
{
    for (const auto& client : m_clients) {
        if (client)
            client->sendTextMessage(text);
    }
}

void FakeWebSocketServer::sendJson(const QJsonObject& object)
{
    sendText(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void FakeWebSocketServer::sendLivePayload(const QJsonObject& payload)
{
    sendJson(QJsonObject{{QStringLiteral("type"), QStringLiteral("live")}, {QStringLiteral("payload"), payload}});
}

void FakeWebSocketServer::closeClients()
{
    // A copy, because a client that disconnects during the loop is removed from m_clients.
    const auto clients = m_clients;
    for (const auto& client : clients) {
        if (client)
            client->close(QWebSocketProtocol::CloseCodeNormal);
    }
}

void FakeWebSocketServer::setAcceptingConnections(bool accepting)
{
    if (accepting)
        m_server->resumeAccepting();
    else
        m_server->pauseAccepting();
}

int FakeWebSocketServer::openClientCount() const
{
    int count = 0;
    for (const auto& client : m_clients)
        count += client ? 1 : 0;
    return count;
}

QList<QJsonObject> FakeWebSocketServer::receivedOfType(const QString& type) const
{
    QList<QJsonObject> result;
    for (const QJsonObject& object : m_received) {
        if (object.value(QStringLiteral("type")).toString() == type)
            result.append(object);
    }
    return result;
}

QList<QJsonObject> FakeWebSocketServer::receivedLivePayloads(const QString& payloadType) const
{
    QList<QJsonObject> result;
    for (const QJsonObject& object : receivedOfType(QStringLiteral("live"))) {
        const QJsonObject payload = object.value(QStringLiteral("payload")).toObject();
        // An empty payloadType matches every live frame. A payload that is not an object counts as
        // an empty one.
        if (payloadType.isEmpty() || payload.value(QStringLiteral("type")).toString() == payloadType)
            result.append(payload);
    }
    return result;
}

} // namespace velomira::test
