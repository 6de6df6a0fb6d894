/*
 * Serves one file from a separate thread, so a caller that blocks its own thread still gets its
 * answers. The server is created, queried and deleted through blocking calls queued to m_context,
 * which would deadlock if made from the server's thread itself.
 */
#include "tests/support/video/threadedhttpserver.h"

#include "tests/support/fakehttpserver.h"

#include <QFile>
#include <QMetaObject>

namespace velomira::test {

ThreadedHttpServer::ThreadedHttpServer(const QString& path, const QString& filePath) : m_path(path)
{
    QFile file(filePath);
    const QByteArray body = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    m_thread.setObjectName(QStringLiteral("fake-http"));
    m_thread.start();
    // Made without a parent, because an object with a parent cannot be moved to another thread.
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        m_context,
        [this, body] {
            // Created in here so that it belongs to the server's thread. The call blocks, so
            // m_port is settled when the constructor returns.
            m_server = new FakeHttpServer;
            auto response = FakeHttpResponse::ok(body, "video/mp4");
            response.acceptRanges = true;
            m_server->route("GET", m_path, response);
            if (m_server->listen())
                m_port = m_server->port();
        },
        Qt::BlockingQueuedConnection);
}

ThreadedHttpServer::~ThreadedHttpServer()
{
    // Both objects are deleted while their event loop still runs; quitting first would leave this
    // call waiting forever.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_server->close();
            delete m_server;
            m_server = nullptr;
            delete m_context;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QUrl ThreadedHttpServer::url(const QString& query) const
{
    QUrl url(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(m_path));
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

int ThreadedHttpServer::requestCount() const
{
    int n = 0;
    QMetaObject::invokeMethod(
        m_context, [this, &n] { n = m_server->requestCount(); }, Qt::BlockingQueuedConnection);
    return n;
}

} // namespace velomira::test
