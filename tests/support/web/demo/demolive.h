#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

class QWebSocketServer;

namespace velomira::test {

// The demo run's live-session socket on 127.0.0.1: it takes connections that
// carry the demo's access token, answers the clock requests and keeps quiet
// otherwise, so the application sees a live server with nobody else riding.
class DemoLiveServer : public QObject
{
    Q_OBJECT

public:
    explicit DemoLiveServer(const QByteArray& accessToken, QObject* parent = nullptr);
    ~DemoLiveServer() override;

    bool listen();
    // "ws://127.0.0.1:<port>/live"
    QUrl url() const;

private:
    void onNewConnection();

    QByteArray m_accessToken;
    QWebSocketServer* m_server;
};

} // namespace velomira::test
