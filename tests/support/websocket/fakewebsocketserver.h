#pragma once

#include "tests/support/fakehttpserver.h"

#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <optional>

class QWebSocket;
class QWebSocketServer;

namespace velomira::test {

// A secure WebSocket server on 127.0.0.1 with a certificate made at test
// time. Records every text frame (parsed as JSON) and every handshake
// request, answers "time-request" objects when asked to, and lets a test
// push frames to its clients or drop them. Lives on the thread that creates it.
class FakeWebSocketServer : public QObject
{
    Q_OBJECT

public:
    // identity: the TLS identity to serve; see FakeTlsIdentity::create.
    explicit FakeWebSocketServer(const FakeTlsIdentity& identity, QObject* parent = nullptr);
    ~FakeWebSocketServer() override;

    bool listen();
    // "wss://127.0.0.1:<port>" + path.
    QUrl url(const QString& path = QStringLiteral("/live")) const;

    // Answer time requests with the request's time shifted by this offset
    // (none: time requests go unanswered, recorded like any frame).
    void setTimeResponseOffset(std::optional<std::chrono::milliseconds> offset) { m_timeOffset = offset; }

    void sendText(const QString& text);
    void sendJson(const QJsonObject& object);
    // {"type": "live", "payload": payload}
    void sendLivePayload(const QJsonObject& payload);
    // Closes every connected client with a normal closure.
    void closeClients();
    // Stops or resumes taking new connections (pending ones are refused).
    void setAcceptingConnections(bool accepting);

    int connectionCount() const { return m_connectionCount; }
    int openClientCount() const;
    const QList<QNetworkRequest>& handshakeRequests() const { return m_requests; }
    const QList<QJsonObject>& receivedObjects() const { return m_received; }
    // The received objects of one "type", or with a live payload of one "type".
    QList<QJsonObject> receivedOfType(const QString& type) const;
    QList<QJsonObject> receivedLivePayloads(const QString& payloadType = QString()) const;
    void clearReceived() { m_received.clear(); }

signals:
    void clientConnected();
    void clientDisconnected();
    void objectReceived(QJsonObject object);

private:
    void onNewConnection();
    void onTextMessage(QWebSocket* socket, const QString& text);

    QWebSocketServer* m_server;
    QList<QPointer<QWebSocket>> m_clients;
    QList<QNetworkRequest> m_requests;
    QList<QJsonObject> m_received;
    std::optional<std::chrono::milliseconds> m_timeOffset;
    int m_connectionCount = 0;
};

} // namespace velomira::test
