/*
 * Serves scripted HTTP/1.1 answers over loopback sockets, including late, cut, stalled and endless
 * ones. Bytes gather in a buffer per socket until parseOne() can cut a whole request off the
 * front; the request is then recorded, announced by signal, matched to a handler in answer() and
 * written out by send(). send() picks one way to write the body from the fields of the response.
 * Long answers run on afterwards, driven by the socket's bytesWritten signal or by a timer, so the
 * owning thread needs a running event loop. port() and url() give a usable address only after
 * listen() has succeeded.
 */
#include "tests/support/fakehttpserver.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace velomira::test {

namespace {

// A status outside the list still gets a well-formed status line: 418 goes out as "HTTP/1.1 418
// Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Applies "Range: bytes=a-b" (one range) to a full answer.
void applyRange(const FakeHttpRequest& request, FakeHttpResponse& response)
{
    const QByteArray range = request.header("range");
    if (range.isEmpty())
        return;
    // Either number may be missing, but a list such as "bytes=0-1,5-6" does not match.
    static const QRegularExpression pattern(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const auto match = pattern.match(QString::fromLatin1(range).trimmed());
    const qint64 size = response.body.size();
    // Stays -1 unless a start is worked out below, so a malformed header and a bare "bytes=-" both
    // end as 416.
    qint64 first = -1;
    qint64 last = size - 1;
    if (match.hasMatch() && !(match.captured(1).isEmpty() && match.captured(2).isEmpty())) {
        // Without a start, the number counts back from the end: for a body of 10 bytes "bytes=-3"
        // gives 7 to 9. A suffix longer than the body is cut to the whole of it.
        if (match.captured(1).isEmpty()) {
            const qint64 suffix = match.captured(2).toLongLong();
            first = qMax<qint64>(0, size - suffix);
        } else {
            // An end past the body is cut to its last byte: for 10 bytes "bytes=4-99" becomes 4 to
            // 9, the same as "bytes=4-".
            first = match.captured(1).toLongLong();
            if (!match.captured(2).isEmpty())
                last = qMin(last, match.captured(2).toLongLong());
        }
    }
    // An empty body has no valid first byte, so every range on it is refused here, as is a
    // reversed one such as "bytes=5-2".
    if (first < 0 || first >= size || last < first) {
        response.status = 416;
        response.headers.append(std::pair<QByteArray, QByteArray>("Content-Range", "bytes */" + QByteArray::number(size)));
        response.body.clear();
        return;
    }
    response.status = 206;
    response.headers.append({"Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last)
                                                  + '/' + QByteArray::number(size)});
    // Both ends are inclusive, hence the + 1: "bytes=2-5" sends four bytes.
    response.body = response.body.mid(first, last - first + 1);
}

} // namespace

FakeHttpResponse FakeHttpResponse::ok(const QByteArray& body, const QByteArray& contentType)
{
    FakeHttpResponse response;
    response.body = body;
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", contentType));
    return response;
}

FakeHttpResponse FakeHttpResponse::json(const QByteArray& body, int status)
{
    FakeHttpResponse response;
    response.status = status;
    response.body = body;
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    return response;
}

FakeHttpResponse FakeHttpResponse::withStatus(int status, const QByteArray& body)
{
    FakeHttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

std::optional<FakeTlsIdentity> FakeTlsIdentity::create(const QString& folder)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return std::nullopt;
    // A program that does not start, runs past 60 seconds, crashes or returns nonzero all count as
    // failure.
    auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(openssl, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    };
    const QString caKey = folder + QStringLiteral("/fake-ca-key.pem");
    const QString caPath = folder + QStringLiteral("/fake-ca.pem");
    const QString keyPath = folder + QStringLiteral("/fake-server-key.pem");
    const QString csrPath = folder + QStringLiteral("/fake-server.csr");
    const QString certPath = folder + QStringLiteral("/fake-server-cert.pem");
    const QString extPath = folder + QStringLiteral("/fake-server-ext.cnf");
    {
        // The enclosing block closes the file, and so flushes it, before openssl reads it.
        QFile ext(extPath);
        if (!ext.open(QIODevice::WriteOnly))
            return std::nullopt;
        // Clients match an address against the IP entries, not the DNS ones, so both loopback
        // addresses are listed.
        ext.write("subjectAltName=IP:127.0.0.1,IP:127.0.0.2,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                  "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    }
    // The steps build on each other's files, and the first failure skips the rest: a self-signed
    // CA, then the server key with its signing request, then the certificate the CA issues for
    // that request. -nodes leaves the keys unencrypted, so QSslKey can load them without a pass
    // phrase.
    const bool made =
        run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Velomira Test CA",
             "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
             "-keyout", caKey, "-out", caPath})
        && run({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", keyPath, "-out",
                csrPath})
        && run({"x509", "-req", "-in", csrPath, "-CA", caPath, "-CAkey", caKey, "-CAcreateserial", "-days", "2",
                "-extfile", extPath, "-out", certPath});
    if (!made)
        return std::nullopt;
    // An unreadable file gives empty bytes, which become a null certificate or key and are caught
    // by the check below.
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    FakeTlsIdentity identity;
    identity.caCertificate = QSslCertificate(read(caPath), QSsl::Pem);
    identity.certificate = QSslCertificate(read(certPath), QSsl::Pem);
    identity.key = QSslKey(read(keyPath), QSsl::Rsa, QSsl::Pem);
    identity.caCertificatePath = caPath;
    if (identity.caCertificate.isNull() || identity.certificate.isNull() || identity.key.isNull())
        return std::nullopt;
    return identity;
}

FakeHttpServer::FakeHttpServer(QObject* parent)
    : QObject(parent)
{
    // Lets queued connections and signal spies carry the argument of requestReceived.
    qRegisterMetaType<velomira::test::FakeHttpRequest>();
}

FakeHttpServer::~FakeHttpServer()
{
    // Must run while the members still exist: aborting a socket can emit disconnected, and its
    // handler uses m_buffers.
    close();
}

bool FakeHttpServer::listen(const std::optional<FakeTlsIdentity>& tls, const QHostAddress& address)
{
    // A second listen() replaces the first server and drops its connections; routes and recorded
    // requests stay.
    close();
    m_tls = tls;
    if (tls) {
        auto* server = new QSslServer(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(tls->certificate);
        configuration.setPrivateKey(tls->key);
        // The server asks clients for no certificate of their own.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        // Keeps clients from negotiating HTTP/2, which parseOne() cannot read.
        configuration.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
        server->setSslConfiguration(configuration);
        server->setHandshakeTimeout(30000);
        m_server = server;
    } else {
        m_server = new QTcpServer(this);
    }
    // For TLS this signal comes once the handshake is done and the socket is in the queue;
    // newConnection does not promise that.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &FakeHttpServer::onNewConnection);
    // Port 0 lets the system choose a free port, so servers running side by side do not collide.
    return m_server->listen(address, 0);
}

quint16 FakeHttpServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QUrl FakeHttpServer::url(const QString& path) const
{
    QUrl url;
    url.setScheme(isTls() ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(m_server ? m_server->serverAddress().toString() : QStringLiteral("127.0.0.1"));
    url.setPort(port());
    // setPath() would percent-encode a '?', so the query is split off first: "/a?b=1" becomes path
    // "/a" and query "b=1".
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    url.setPath(q < 0 ? path : path.left(q));
    if (q >= 0)
        url.setQuery(path.mid(q + 1));
    return url;
}

void FakeHttpServer::route(const QByteArray& method, const QString& path, const FakeHttpResponse& response)
{
    // The lambda keeps its own copy and returns a new one per request, so what send() changes in a
    // response does not reach the route.
    route(method, path, [response](const FakeHttpRequest&) { return response; });
}

void FakeHttpServer::route(const QByteArray& method, const QString& path, Handler handler)
{
    // The key has the form "GET /a", and a second route with the same key replaces the first. The
    // path must be decoded and without a query, because answer() looks it up by request.path.
    m_routes.insert(QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + path, std::move(handler));
}

void FakeHttpServer::clearRoutes()
{
    m_routes.clear();
}

QList<FakeHttpRequest> FakeHttpServer::requests(const QString& path) const
{
    QList<FakeHttpRequest> result;
    // Only the path is compared, so requests that differ just in their query all count, in the
    // order they arrived.
    for (const FakeHttpRequest& request : m_requests) {
        if (request.path == path)
            result.append(request);
    }
    return result;
}

void FakeHttpServer::close()
{
    // Entries of connections that have ended and been deleted are null by now. abort() discards
    // unsent bytes instead of waiting for them to drain, which also ends stalled answers at once.
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets)) {
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    }
    m_sockets.clear();
    m_buffers.clear();
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        // From here port() gives 0 until the next listen().
        m_server = nullptr;
    }
}

void FakeHttpServer::onNewConnection()
{
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Forgets a half-received request, so that a later socket at the same address does not
        // inherit its bytes.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // Bytes that came before readyRead was connected may not be signalled again, so they are
        // read here.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket* socket)
{
    // One read may bring part of a request or several at once; the rest stays in the buffer for
    // the next call.
    QByteArray& buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    FakeHttpRequest request;
    while (parseOne(buffer, request)) {
        // Recorded first, so requests() already holds the request when the signal's receivers and
        // the handler run.
        m_requests.append(request);
        emit requestReceived(request);
        answer(socket, request);
        request = FakeHttpRequest();
    }
}

bool FakeHttpServer::parseOne(QByteArray& buffer, FakeHttpRequest& request)
{
    // Until the head and the body are complete the buffer is left untouched, and the next read
    // tries again from the start.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    // Splitting at '\n' leaves a '\r' on the lines, which trimmed() removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    QHash<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Lines without a colon or without a name are skipped; of repeated headers the last value
        // stays.
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qint64 length = headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's "\r\n\r\n": with headerEnd 50 and a length of 10, 64 bytes must be
    // there.
    if (buffer.size() < headerEnd + 4 + length)
        return false;
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    // The target is usually just a path and query, so a made-up scheme and host let QUrl split and
    // decode it.
    const QUrl target = QUrl::fromEncoded("http://fake" + request.target);
    request.path = target.path();
    request.query = QUrlQuery(target);
    request.headers = headers;
    request.body = buffer.mid(headerEnd + 4, length);
    // Removes exactly this request, so one sent right behind it starts at the front of the buffer.
    buffer.remove(0, headerEnd + 4 + length);
    return true;
}

void FakeHttpServer::answer(QTcpSocket* socket, const FakeHttpRequest& request)
{
    const auto route = m_routes.constFind(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    // A route wins over the fallback, and the fallback over the 404.
    FakeHttpResponse response = route != m_routes.cend() ? (*route)(request)
                                : m_fallback                 ? m_fallback(request)
                                                             : FakeHttpResponse::withStatus(404, "no such route");
    if (response.delayMs > 0) {
        // The client may hang up during the wait, which deletes the socket. With this as context,
        // the timer's call is also dropped when the server is destroyed.
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(response.delayMs, this, [this, guarded, request, response] {
            if (guarded)
                send(guarded, request, response);
        });
        return;
    }
    send(socket, request, response);
}

void FakeHttpServer::send(QTcpSocket* socket, const FakeHttpRequest& request, FakeHttpResponse response)
{
    // drop is tested before stall, and both before anything is written, so the client sees not
    // even a status line.
    if (response.drop) {
        socket->disconnectFromHost();
        return;
    }
    if (response.stall)
        return;
    // Must come before the head is built, since a range changes the status, the headers and the
    // body length.
    if (response.acceptRanges) {
        response.headers.append(std::pair<QByteArray, QByteArray>("Accept-Ranges", "bytes"));
        applyRange(request, response);
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : std::as_const(response.headers))
        head += name + ": " + value + "\r\n";
    // The head so far has no closing blank line, so the filler continues it as further headers.
    if (response.endlessHeadBytes >= 0) {
        socket->write(head);
        generateHead(socket, response.endlessHeadBytes, response.endlessHeadOneLine);
        return;
    }
    // Just one framing is announced, and lengthByClose wins over chunked. A cut or stalled body
    // still announces its full length: with 100 bytes and closeAfterBytes 30 the client is
    // promised 100 and gets 30.
    if (response.lengthByClose)
        head += "Connection: close\r\n\r\n";
    else if (response.chunked)
        head += "Transfer-Encoding: chunked\r\n\r\n";
    else
        head += "Content-Length: "
                + QByteArray::number(response.generatedBodyBytes >= 0 ? response.generatedBodyBytes : response.body.size())
                + "\r\n\r\n";
    socket->write(head);
    // The answer to HEAD has the same headers as the one to GET, the length included, but no body.
    if (request.method == "HEAD")
        return;
    // The first field that is set decides, in this order. Limits are compared with >= 0 because 0
    // is a valid one: headers, then no body byte.
    if (response.generatedBodyBytes >= 0) {
        generateBody(socket, response.generatedBodyBytes, response.lengthByClose);
    } else if (response.trickleIntervalMs > 0) {
        // A step of 0 would never advance, and the timer would run without end.
        trickleBody(socket, response.body, response.trickleIntervalMs, qMax(1, response.trickleBytes));
    } else if (response.stallAfterBytes >= 0) {
        writeBody(socket, response.body.left(response.stallAfterBytes));
    } else if (response.closeAfterBytes >= 0) {
        writeBody(socket, response.body.left(response.closeAfterBytes));
        // Unlike abort(), this lets the bytes already queued go out before closing.
        socket->disconnectFromHost();
    } else {
        writeBody(socket, response.body);
        if (response.lengthByClose)
            socket->disconnectFromHost();
    }
}

void FakeHttpServer::writeBody(QTcpSocket* socket, const QByteArray& bytes)
{
    // Every body writer passes through here. The count is of bytes the socket took into its queue,
    // which can run ahead of what the client has read.
    m_bodyBytesSent += socket->write(bytes);
}

void FakeHttpServer::generateBody(QTcpSocket* socket, qint64 size, bool closeAtEnd)
{
    // Keeps a little queued on the connection and tops it up as it drains.
    static constexpr qint64 chunk = 64 * 1024;
    // Shared, because the counter must outlive this call and serve both the connected copy of the
    // lambda and the direct call below.
    auto left = std::make_shared<qint64>(size);
    auto topUp = [this, socket, left, closeAtEnd] {
        // bytesWritten keeps firing while the last bytes drain and for later answers on this
        // connection; this makes those calls do nothing.
        if (*left <= 0)
            return;
        // Writing pauses at 256 KiB queued. A size of 100000 goes out as pieces of 65536 and 34464
        // bytes.
        while (*left > 0 && socket->bytesToWrite() < 4 * chunk && socket->state() == QAbstractSocket::ConnectedState) {
            const QByteArray filler(int(qMin(chunk, *left)), ' ');
            writeBody(socket, filler);
            *left -= filler.size();
        }
        if (*left <= 0 && closeAtEnd)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, this, topUp);
    topUp();
}

void FakeHttpServer::generateHead(QTcpSocket* socket, qint64 size, bool oneLine)
{
    // As the body's filler: a little queued, topped up as it drains.
    static constexpr qint64 chunk = 64 * 1024;
    QByteArray piece;
    if (oneLine) {
        socket->write("X-Endless: ");
        piece = QByteArray(chunk, 'a');
    } else {
        // Whole lines are added until the piece reaches 64 KiB: 1191 lines, 65586 bytes. The piece
        // is sent again and again, so header names repeat.
        for (int line = 0; piece.size() < chunk; ++line)
            piece += "X-Flood-" + QByteArray::number(line) + ": " + QByteArray(40, 'a') + "\r\n";
    }
    auto left = std::make_shared<qint64>(size);
    auto topUp = [this, socket, left, piece] {
        if (*left <= 0)
            return;
        // A TLS socket takes the plain bytes at once and queues them encrypted.
        const auto* tls = qobject_cast<const QSslSocket*>(socket);
        const auto queued = [socket, tls] { return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0); };
        while (*left > 0 && queued() < 4 * chunk && socket->state() == QAbstractSocket::ConnectedState) {
            const qint64 written = socket->write(piece.left(qMin<qint64>(piece.size(), *left)));
            // A refused write returns 0 or -1; going on would loop without progress or raise the
            // remaining count.
            if (written <= 0)
                return;
            m_endlessHeadBytesSent += written;
            *left -= written;
        }
        if (*left <= 0)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, this, topUp);
    // Over TLS the loop may have stopped on the encrypted queue, and only this signal tells when
    // that drains.
    if (auto* tls = qobject_cast<QSslSocket*>(socket))
        connect(tls, &QSslSocket::encryptedBytesWritten, this, topUp);
    topUp();
}

void FakeHttpServer::trickleBody(QTcpSocket* socket, const QByteArray& body, int intervalMs, int bytesPerStep)
{
    // The socket owns the timer, so trickling ends when the connection is deleted.
    auto* timer = new QTimer(socket);
    auto next = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, this, [this, socket, timer, body, next, bytesPerStep] {
        if (*next >= body.size()) {
            timer->stop();
            return;
        }
        // mid() shortens the last piece: 10 bytes at 4 per step go out as 4, 4 and 2, and the
        // fourth tick stops the timer. The first piece leaves after one interval, not at once.
        writeBody(socket, body.mid(*next, bytesPerStep));
        *next += bytesPerStep;
    });
    timer->start(intervalMs);
}

} // namespace velomira::test
