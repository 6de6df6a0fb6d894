#pragma once

#include "model/livesession.h"
#include "network/liveserverconfiguration.h"
#include "network/vmraliveclient.h"

#include <QAbstractSocket>
#include <QList>
#include <QPointer>
#include <QSslError>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class QThread;
class QTimer;
class QWebSocket;

namespace velomira::network {

// The live client over a secure WebSocket on its own thread
// ("VmraLiveClientThread"): keeps the connection alive with pings, reconnects
// with an exponential back-off and measures the server clock's offset.
// TLS errors are never ignored. Owned by its creator (no parent); the
// destructor closes the connection and ends the thread.
class VmraLiveClientImpl : public VmraLiveClient
{
    Q_OBJECT

public:
    using Clock = std::chrono::system_clock;

    static std::unique_ptr<VmraLiveClientImpl> createDefaultLiveClient(const QString& clientId);
    static std::unique_ptr<VmraLiveClientImpl> createLiveClient(const QString& url, const QString& clientId);
    static std::unique_ptr<VmraLiveClientImpl> createLiveClient(const LiveServerConfiguration& configuration,
                                                                const QString& clientId);

    VmraLiveClientImpl(const QUrl& url, const QString& clientId, QObject* parent = nullptr);
    VmraLiveClientImpl(const LiveServerConfiguration& configuration, const QString& clientId,
                       QObject* parent = nullptr);
    ~VmraLiveClientImpl() override;

    // Microseconds of the offset computation of a time response: the server's
    // time minus the midpoint of the local request and answer times.
    static std::chrono::milliseconds serverTimeOffset(std::chrono::milliseconds requestTime,
                                                      std::chrono::milliseconds responseTime,
                                                      std::chrono::microseconds now);
    // The offset a time response gives when received at `now`; nothing (with
    // a log line) when its times are missing, unreadable or beyond the clock.
    static std::optional<std::chrono::milliseconds> offsetFromTimeResponse(const QJsonObject& response,
                                                                          std::chrono::microseconds now);

public slots:
    void connectToHost();
    bool sendTextMessage(QJsonObject textMessage) override;

private slots:
    void onConnected();
    void onDisconnected();
    void onSslErrors(const QList<QSslError>& errors);
    void onError(QAbstractSocket::SocketError error);
    void connectToHostInternal();
    void closeConnectionInternal();
    int sendTextMessageInternal(QJsonObject textMessage);
    void onTextMessageReceived(const QString& message);
    void sendPingMessage();
    void onPongTimeout();

private:
    void onPong(quint64 elapsedTime, const QByteArray& payload);
    void sendTimeRequest();
    void handleTimeResponse(const QJsonObject& response);
    void shutDownOnClientThread();

    QPointer<QThread> m_thread;
    bool m_reconnect = false;
    LiveServerConfiguration m_configuration;
    QString m_clientId;
    QWebSocket* m_socket;
    QTimer* m_pingTimer;
    QTimer* m_pongTimer;
    QTimer* m_timeRequestTimer;
    std::chrono::milliseconds m_lastPingTime{0};
    std::chrono::milliseconds m_serverTimeOffset{0};
    Clock::time_point m_lastSignOfLife;
    velomira::model::ExponentialBackOff m_backOff;
};

} // namespace velomira::network
