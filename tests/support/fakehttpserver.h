#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace velomira::test {

// One request as the server read it.
struct FakeHttpRequest
{
    QByteArray method;
    QString path;         // decoded path, without the query
    QByteArray target;    // the request target as sent
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

// What a route answers.
struct FakeHttpResponse
{
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Wait this long before answering (a real timer, so the client's own time-out can fire).
    int delayMs = 0;
    // Send the status line, the headers and this many bytes of the body, then
    // nothing more until the server stops. -1: send everything.
    qint64 stallAfterBytes = -1;
    // Send the status line, the headers and this many bytes of the body,
    // then close the connection: an answer cut mid-body. -1: send everything.
    qint64 closeAfterBytes = -1;
    // Send no Content-Length: the body ends when the server closes the connection.
    bool lengthByClose = false;
    // Never answer at all; the connection stays open.
    bool stall = false;
    // Close the connection instead of answering.
    bool drop = false;
    // Answer "Range: bytes=a-b" requests with 206 and the part of the body
    // (416 for a range outside it).
    bool acceptRanges = false;
    // Instead of the body: this many filler bytes, made as the connection
    // drains, so that a huge answer costs the server next to no memory. -1: the body.
    qint64 generatedBodyBytes = -1;
    // Send the body trickleBytes bytes each this many milliseconds (after the
    // status line and headers, which go at once). 0: all at once.
    int trickleIntervalMs = 0;
    int trickleBytes = 1;
    // Send "Transfer-Encoding: chunked" instead of a length, and the body as
    // it stands: the test writes the chunk framing itself, a broken one too.
    bool chunked = false;

    // Instead of ending the head after the headers: header lines of filler
    // without end (or, with endlessHeadOneLine, one header line that never
    // ends), made as the connection drains, until this many bytes have gone;
    // then the connection is closed, so that a client that never refuses
    // them is stopped all the same. -1: the head ends.
    qint64 endlessHeadBytes = -1;
    bool endlessHeadOneLine = false;

    static FakeHttpResponse ok(const QByteArray& body, const QByteArray& contentType = "application/octet-stream");
    static FakeHttpResponse json(const QByteArray& body, int status = 200);
    static FakeHttpResponse withStatus(int status, const QByteArray& body = {});
};

// A test CA and a server certificate for 127.0.0.1 and localhost signed by
// it, made at test time with the openssl program. Hand the CA certificate (or
// its PEM file) to the code under test as an extra CA certificate.
struct FakeTlsIdentity
{
    QSslCertificate caCertificate;
    QSslCertificate certificate;
    QSslKey key;
    QString caCertificatePath;

    // Null when openssl is missing or fails.
    static std::optional<FakeTlsIdentity> create(const QString& folder);
};

// An HTTP/1.1 server on 127.0.0.1 (plain or TLS) for tests: routes by method
// and path, records every request, and can answer late, partly or never.
// Unknown paths answer 404. Lives on the thread that creates it.
class FakeHttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<FakeHttpResponse(const FakeHttpRequest&)>;

    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    // Listens on a free port of a loopback address (127.0.0.1, or 127.0.0.2
    // for a second host). With an identity the server speaks TLS.
    bool listen(const std::optional<FakeTlsIdentity>& tls = std::nullopt,
                const QHostAddress& address = QHostAddress::LocalHost);
    quint16 port() const;
    bool isTls() const { return m_tls.has_value(); }
    // http(s)://<address>:<port> followed by path.
    QUrl url(const QString& path = QStringLiteral("/")) const;

    void route(const QByteArray& method, const QString& path, const FakeHttpResponse& response);
    void route(const QByteArray& method, const QString& path, Handler handler);
    void clearRoutes();
    // Answers what no route takes (instead of 404).
    void setFallback(Handler handler) { m_fallback = std::move(handler); }

    QList<FakeHttpRequest> requests() const { return m_requests; }
    QList<FakeHttpRequest> requests(const QString& path) const;
    int requestCount() const { return int(m_requests.size()); }
    void clearRequests() { m_requests.clear(); }
    // Body bytes handed to the connections so far, every answer together.
    qint64 bodyBytesSent() const { return m_bodyBytesSent; }
    // Bytes of endless heads handed to the connections so far.
    qint64 endlessHeadBytesSent() const { return m_endlessHeadBytesSent; }

    // Closes every open connection (stalled ones included) and stops listening.
    void close();

signals:
    void requestReceived(const velomira::test::FakeHttpRequest& request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    static bool parseOne(QByteArray& buffer, FakeHttpRequest& request);
    void answer(QTcpSocket* socket, const FakeHttpRequest& request);
    void send(QTcpSocket* socket, const FakeHttpRequest& request, FakeHttpResponse response);
    void writeBody(QTcpSocket* socket, const QByteArray& bytes);
    void generateBody(QTcpSocket* socket, qint64 size, bool closeAtEnd);
    void trickleBody(QTcpSocket* socket, const QByteArray& body, int intervalMs, int bytesPerStep);
    void generateHead(QTcpSocket* socket, qint64 size, bool oneLine);

    QTcpServer* m_server = nullptr;
    std::optional<FakeTlsIdentity> m_tls;
    QHash<QString, Handler> m_routes; // "METHOD path"
    Handler m_fallback;
    QList<FakeHttpRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_sockets;
    qint64 m_bodyBytesSent = 0;
    qint64 m_endlessHeadBytesSent = 0;
};

} // namespace velomira::test

Q_DECLARE_METATYPE(velomira::test::FakeHttpRequest)
