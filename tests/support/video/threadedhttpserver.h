#pragma once

#include <QString>
#include <QThread>
#include <QUrl>

namespace velomira::test {

class FakeHttpServer;

// The fake HTTP server on a thread of its own: the media back-end opens and
// seeks network sources on the GUI thread and waits for the answer there.
// Serves one file under a path, with byte ranges.
class ThreadedHttpServer
{
public:
    ThreadedHttpServer(const QString& path, const QString& filePath);
    ~ThreadedHttpServer();

    bool isListening() const { return m_port != 0; }
    // http://127.0.0.1:<port> followed by the path and the query.
    QUrl url(const QString& query = {}) const;
    int requestCount() const;

private:
    QThread m_thread;
    QObject* m_context = nullptr; // lives on the server's thread
    FakeHttpServer* m_server = nullptr;
    QString m_path;
    quint16 m_port = 0;
};

} // namespace velomira::test
