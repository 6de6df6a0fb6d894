/*
 * Signs a user in through the browser and trades the code it brings back for tokens. start() opens
 * the listener and sends the browser off; the redirect then travels through onNewConnection(),
 * onReadyRead() and handleRedirect() to exchangeCode(), and onTokenReply() closes the attempt.
 * Failures go through fail(), and both outcomes call finish(), which wipes the attempt's state
 * before the outcome signal is emitted. m_running tells whether an attempt is open, while
 * m_redirectSocket keeps the browser's connection waiting until there is a result to show.
 */
#include "network/oauth/loopbackoauthflow.h"

#include "network/networkaccessmanager.h"
#include "util/logging.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace velomira::network::oauth {

namespace {

// Enough for any browser's request head; more is not a redirect.
constexpr qsizetype MaxRequestHead = 16 * 1024;
constexpr int ListenAttempts = 5;
// A browser that never reads its answer does not keep the socket forever.
constexpr int SocketLingerMs = 5000;

// The byte count must be a multiple of 4, since the buffer is filled in whole 32-bit words and a
// remainder would stay uninitialized. 32 bytes are 8 words and give 43 characters without padding,
// the shortest code verifier RFC 7636 allows.
QString randomUrlSafe(int bytes)
{
    QByteArray random(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), bytes / 4);
    return QString::fromLatin1(random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The S256 challenge is the unpadded base64url form of the verifier's SHA-256 digest. The verifier
// is plain ASCII, so toLatin1() loses nothing.
QString codeChallenge(const QString& verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Compares without leaking through timing how much of a guessed state was right.
bool sameSecret(const QString& expected, const QString& received)
{
    const QByteArray a = expected.toUtf8();
    const QByteArray b = received.toUtf8();
    // An empty expected state matches nothing. Without this, a redirect that carries no state
    // would match once m_state has been cleared.
    if (a.isEmpty() || a.size() != b.size())
        return false;
    // Differences are gathered over the whole length instead of returning at the first one, which
    // would make the run time depend on its position.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Both texts are escaped because a failure text can contain the error description taken from the
// redirect's query. The two-argument arg() fills both places in one pass, so a "%2" inside the
// title is not replaced again.
QByteArray messagePage(const QString& title, const QString& text)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><h1>%1</h1><p>%2</p></body></html>")
        .arg(title.toHtmlEscaped(), text.toHtmlEscaped())
        .toUtf8();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    default:
        return "Error";
    }
}

} // namespace

// The provider settings are copied, but the manager is held by reference and must outlive the
// flow.
LoopbackOAuthFlow::LoopbackOAuthFlow(NetworkAccessManager& manager, const OAuthProvider& provider,
                                     QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_provider(provider)
    , m_openBrowser([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { fail(OAuthFailure::TimedOut); });
}

LoopbackOAuthFlow::~LoopbackOAuthFlow()
{
    // Ends quietly: whoever deletes a flow no longer listens to it.
    blockSignals(true);
    // Still worth running with signals blocked: it answers a waiting browser, closes the listener
    // and aborts a pending token request.
    if (m_running)
        fail(OAuthFailure::Cancelled);
}

// An empty opener makes start() end with BrowserUnavailable.
void LoopbackOAuthFlow::setBrowserOpener(BrowserOpener opener)
{
    m_openBrowser = std::move(opener);
}

// Without a validator, tokens that were read successfully are accepted as they are.
void LoopbackOAuthFlow::setTokenValidator(TokenValidator validator)
{
    m_validateTokens = std::move(validator);
}

QString LoopbackOAuthFlow::describe(OAuthFailure failure)
{
    switch (failure) {
    case OAuthFailure::PortUnavailable:
        return tr("The sign-in could not open a local port for the browser's answer");
    case OAuthFailure::BrowserUnavailable:
        return tr("The browser could not be opened");
    case OAuthFailure::ProviderRefused:
        return tr("The sign-in was refused");
    case OAuthFailure::StateMismatch:
        return tr("The browser's answer did not belong to this sign-in");
    case OAuthFailure::EmptyCode:
        return tr("The browser's answer held no authorization code");
    case OAuthFailure::TokenRequestFailed:
        return tr("The sign-in could not be completed");
    case OAuthFailure::TokenAnswerInvalid:
        return tr("The sign-in answer was not usable");
    case OAuthFailure::TimedOut:
        return tr("The sign-in was not finished in time");
    case OAuthFailure::Cancelled:
        return tr("The sign-in was cancelled");
    }
    return {};
}

bool LoopbackOAuthFlow::start()
{
    // The replaced attempt's port stays taken until the new attempt listens,
    // so that the system gives it another: a late answer in the replaced
    // attempt's browser tab then reaches nothing, rather than ending the new one.
    QTcpServer replacedPort;
    if (m_running) {
        // Read before fail(), because finish() sets m_port to 0. A fixed listen port is not held
        // back, since the new attempt needs that very port.
        const quint16 port = m_provider.listenPort == 0 ? m_port : 0;
        fail(OAuthFailure::Cancelled, tr("a new sign-in was started"));
        if (port != 0)
            replacedPort.listen(QHostAddress::LocalHost, port);
    }

    // Set before the listener opens, because fail() does nothing while no attempt is running.
    m_running = true;
    if (!openListener()) {
        fail(OAuthFailure::PortUnavailable);
        return false;
    }
    m_state = randomUrlSafe(32);
    m_codeVerifier = m_provider.usePkce ? randomUrlSafe(32) : QString();
    m_redirectUri = QUrl(QStringLiteral("http://%1:%2%3")
                             .arg(m_provider.redirectHost)
                             .arg(m_port)
                             .arg(m_provider.redirectPath.startsWith(QLatin1Char('/'))
                                      ? m_provider.redirectPath
                                      : QLatin1Char('/') + m_provider.redirectPath));
    // Covers the whole attempt, including the token exchange; only finish() stops it.
    m_timeout.start(m_provider.timeout);

    const QUrl address = authorizationUrl();
    qCInfo(lcOauth).noquote() << "OAuth: waiting on port" << m_port << "for the browser, authorization at"
                              << loggableUrl(address);
    // Slots and the opener run inside this call and may delete the flow, cancel it or start it
    // again. After a restart m_running is true once more, so only the changed state shows that
    // this attempt was replaced.
    const QPointer<LoopbackOAuthFlow> alive(this);
    const QString state = m_state;
    emit waitingForBrowser(address);
    if (!alive || !m_running || m_state != state)
        return false;
    const bool opened = m_openBrowser && m_openBrowser(address);
    if (!alive || !m_running || m_state != state)
        return false;
    if (!opened) {
        fail(OAuthFailure::BrowserUnavailable);
        return false;
    }
    return true;
}

void LoopbackOAuthFlow::cancel()
{
    fail(OAuthFailure::Cancelled);
}

// Opens the IPv4 listener and, when asked, an IPv6 one on the same port. An IPv4 failure ends the
// search at once. An IPv6 failure is tolerated and leaves IPv4 alone, unless the port was
// system-picked and is taken on ::1; then both are dropped and another port is tried, up to
// ListenAttempts times.
bool LoopbackOAuthFlow::openListener()
{
    for (int attempt = 0; attempt < ListenAttempts; ++attempt) {
        auto* v4 = new QTcpServer(this);
        if (!v4->listen(QHostAddress::LocalHost, m_provider.listenPort)) {
            qCWarning(lcOauth).noquote() << "OAuth: cannot listen on 127.0.0.1 port" << m_provider.listenPort
                                         << "--" << v4->errorString();
            delete v4;
            return false;
        }
        m_servers = {v4};
        if (m_provider.listenIPv6) {
            auto* v6 = new QTcpServer(this);
            // Uses the port IPv4 really got, not the configured one, which may be 0 and would
            // yield a second, different port.
            if (v6->listen(QHostAddress::LocalHostIPv6, v4->serverPort())) {
                m_servers.append(v6);
            } else {
                const bool taken = v6->serverError() == QAbstractSocket::AddressInUseError;
                qCWarning(lcOauth).noquote() << "OAuth: cannot listen on ::1 port" << v4->serverPort() << "--"
                                             << v6->errorString();
                delete v6;
                // The system picked a port that ::1 has in use: try another pair.
                if (taken && m_provider.listenPort == 0) {
                    delete v4;
                    m_servers.clear();
                    continue;
                }
            }
        }
        m_port = v4->serverPort();
        for (QTcpServer* server : std::as_const(m_servers))
            connect(server, &QTcpServer::newConnection, this, [this, server] { onNewConnection(server); });
        return true;
    }
    return false;
}

// Starts from the query items already in the provider's address, so fixed parameters there are
// kept, and adds the flow's own and then the extra ones.
QUrl LoopbackOAuthFlow::authorizationUrl() const
{
    QUrlQuery query(m_provider.authorizeUrl);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("client_id"), m_provider.clientId);
    query.addQueryItem(QStringLiteral("redirect_uri"), m_redirectUri.toString());
    if (!m_provider.scope.isEmpty())
        query.addQueryItem(QStringLiteral("scope"), m_provider.scope);
    query.addQueryItem(QStringLiteral("state"), m_state);
    if (m_provider.usePkce) {
        query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge(m_codeVerifier));
        query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    }
    for (const auto& [name, value] : m_provider.extraAuthorizeParameters)
        query.addQueryItem(name, value);
    // Fully encoded so that '+', '/' and ':' in values survive every server.
    QString encoded;
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (!encoded.isEmpty())
            encoded += QLatin1Char('&');
        encoded += QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    }
    QUrl address = m_provider.authorizeUrl;
    address.setQuery(encoded, QUrl::StrictMode);
    return address;
}

void LoopbackOAuthFlow::onNewConnection(QTcpServer* server)
{
    // One signal can stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        // Owned by the flow, so that closing the listener does not cut an answer short.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // The socket is its own receiver here, so this connection survives when answerBrowser()
        // cuts those to the flow.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The pointer serves only as a hash key; the dying socket is not touched.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
    }
}

// A request may arrive in several pieces, so each connection has a buffer that is read again from
// its start whenever bytes come in. Reading stops at the first complete or unreadable head: one
// connection gets one answer.
void LoopbackOAuthFlow::onReadyRead(QTcpSocket* socket)
{
    // This reference points into the hash and must not be used once the socket's entry is removed,
    // here or in answerBrowser().
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const ListenerRequest request = readListenerRequest(buffer);
    switch (request.state) {
    case ListenerRequest::State::Incomplete:
        return;
    case ListenerRequest::State::TooLong:
        answerBrowser(socket, 400, messagePage(tr("Bad request"), tr("The request was too long.")));
        return;
    case ListenerRequest::State::Unreadable:
    case ListenerRequest::State::Complete:
        break;
    }
    m_buffers.remove(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);

    if (request.state == ListenerRequest::State::Unreadable) {
        qCWarning(lcOauth) << "OAuth: unreadable request on the loopback listener";
        answerBrowser(socket, 400, messagePage(tr("Bad request"), tr("The request could not be read.")));
        return;
    }
    handleRedirect(socket, request.method, request.target);
}

// Looks for the blank line that ends the head and judges only the request line. 16384 bytes
// without a blank line still count as incomplete; one more is too long.
ListenerRequest readListenerRequest(const QByteArray& received)
{
    ListenerRequest request;
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (received.size() > MaxRequestHead)
            request.state = ListenerRequest::State::TooLong;
        return request;
    }
    // "GET /?code=abc HTTP/1.1" splits into three parts. A doubled space adds an empty fourth
    // part, and a target without a leading slash, such as a full address, is unreadable too.
    const QList<QByteArray> parts = received.left(received.indexOf("\r\n")).split(' ');
    if (parts.size() != 3 || !parts[1].startsWith('/')) {
        request.state = ListenerRequest::State::Unreadable;
        return request;
    }
    request.state = ListenerRequest::State::Complete;
    request.method = parts[0];
    request.target = QUrl::fromEncoded(parts[1], QUrl::StrictMode);
    return request;
}

// The checks run in a fixed order: path, attempt still open, state, provider error, code. Requests
// failing the first two are answered and leave the attempt as it is; from the state check on, a
// failure ends it.
void LoopbackOAuthFlow::handleRedirect(QTcpSocket* socket, const QByteArray& method, const QUrl& target)
{
    const QString expectedPath = m_provider.redirectPath.startsWith(QLatin1Char('/'))
                                     ? m_provider.redirectPath
                                     : QLatin1Char('/') + m_provider.redirectPath;
    // Browsers also ask for icons; those are not the redirect.
    if (method != "GET" || target.path() != expectedPath) {
        answerBrowser(socket, 404, messagePage(tr("Not found"), QString()));
        return;
    }
    // A connection accepted earlier can deliver its request after the attempt has ended, or while
    // another redirect is already being exchanged.
    if (!m_running || m_redirectSocket) {
        answerBrowser(socket, 409,
                      messagePage(tr("Sign-in"), tr("This sign-in is already being handled. You can close this window.")));
        return;
    }

    const QUrlQuery query(target);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // Stored before the checks, so that fail() can show the reason in this browser window.
    m_redirectSocket = socket;
    if (!sameSecret(m_state, state)) {
        // Logs only whether a state was present, not its value.
        qCWarning(lcOauth) << "OAuth: redirect with a state that is not this attempt's:"
                           << (state.isEmpty() ? "(empty)" : "(set)");
        fail(OAuthFailure::StateMismatch);
        return;
    }
    const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    if (!error.isEmpty()) {
        const QString description = query.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
        // For example "access_denied -- The user declined", or just the error when no description
        // came.
        fail(OAuthFailure::ProviderRefused, description.isEmpty() ? error : error + QStringLiteral(" -- ") + description);
        return;
    }
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty()) {
        fail(OAuthFailure::EmptyCode);
        return;
    }
    // The state is spent: no second redirect can reach this attempt.
    m_state.clear();
    // Only closed here; finish() deletes the listeners. The redirect's socket belongs to the flow
    // and stays open for the final answer.
    for (QTcpServer* server : std::as_const(m_servers))
        server->close();
    exchangeCode(code);
}

// Sends the code with the same redirect address as the authorization request. The verifier shows
// that this is the party that sent the challenge. The reply arrives in onTokenReply() while the
// browser keeps waiting.
void LoopbackOAuthFlow::exchangeCode(const QString& code)
{
    OAuthForm form{
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("redirect_uri"), m_redirectUri.toString()},
        {QStringLiteral("client_id"), m_provider.clientId},
    };
    if (!m_provider.clientSecret.isEmpty())
        form.append({QStringLiteral("client_secret"), m_provider.clientSecret});
    if (m_provider.usePkce)
        form.append({QStringLiteral("code_verifier"), m_codeVerifier});
    qCInfo(lcOauth).noquote() << "OAuth: exchanging the authorization code at" << loggableUrl(m_provider.tokenUrl);
    m_tokenReply = postTokenRequest(m_manager, m_provider.tokenUrl, form, m_provider.tokenRequestTimeoutMs);
    connect(m_tokenReply, &QNetworkReply::finished, this, &LoopbackOAuthFlow::onTokenReply);
}

void LoopbackOAuthFlow::onTokenReply()
{
    QNetworkReply* reply = m_tokenReply;
    // Cleared first, so that finish() does not abort a reply that has already ended. The local
    // pointer stays usable, since deleteLater() acts only once control is back in the event loop.
    m_tokenReply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    const OAuthTokenAnswer answer = readTokenAnswer(reply);
    if (!answer.ok()) {
        fail(answer.refused ? OAuthFailure::TokenRequestFailed : OAuthFailure::TokenAnswerInvalid,
             answer.errorMessage);
        return;
    }
    // Runs before the browser is answered, so the page does not announce a sign-in that the
    // validator then rejects.
    const QString unusable = m_validateTokens ? m_validateTokens(answer.tokens) : QString();
    if (!unusable.isEmpty()) {
        fail(OAuthFailure::TokenAnswerInvalid, unusable);
        return;
    }
    qCInfo(lcOauth) << "OAuth: tokens received";
    // Null when the browser has already dropped the connection; the sign-in succeeds all the same.
    // It must be answered before finish(), which forgets the socket.
    if (m_redirectSocket)
        answerBrowser(m_redirectSocket, 200,
                      m_provider.successPage.isEmpty()
                          ? messagePage(tr("Signed in"), tr("You are signed in. You can close this window now."))
                          : m_provider.successPage);
    finish();
    // Emitted last and from a local copy of the answer, so a slot may start a new attempt or
    // delete the flow.
    emit succeeded(answer.tokens);
}

void LoopbackOAuthFlow::answerBrowser(QTcpSocket* socket, int status, const QByteArray& page)
{
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    response += "Content-Type: text/html; charset=utf-8\r\n";
    // Counts the bytes of the encoded page, not its characters.
    response += "Content-Length: " + QByteArray::number(page.size()) + "\r\n";
    response += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    response += page;
    // The answer outlives the flow, which its owner may delete right after the outcome.
    socket->setParent(nullptr);
    // Cuts only the connections to the flow; the socket still deletes itself when it disconnects.
    disconnect(socket, nullptr, this, nullptr);
    m_buffers.remove(socket);
    socket->write(response);
    // Closes only after the pending bytes are written. The timer below covers a peer that never
    // takes them, and it lapses if the socket is gone sooner.
    socket->disconnectFromHost();
    QTimer::singleShot(SocketLingerMs, socket, &QObject::deleteLater);
}

// The first outcome wins: once finish() has run, further calls return at once. This lets cancel(),
// the time-out and the destructor call it freely.
void LoopbackOAuthFlow::fail(OAuthFailure failure, const QString& detail)
{
    if (!m_running)
        return;
    const QString reason = detail.isEmpty() ? describe(failure) : describe(failure) + QStringLiteral(": ") + detail;
    qCWarning(lcOauth).noquote() << "OAuth: sign-in ended:" << reason;
    // Answered before finish() clears the socket, and with the same reason the signal carries.
    if (m_redirectSocket)
        answerBrowser(m_redirectSocket, 400, messagePage(tr("Sign-in failed"), reason));
    finish();
    emit failed(failure, reason);
}

// Returns the flow to its idle state, with an empty redirect address and port 0. Sockets not yet
// answered are left open; a redirect that still arrives on one gets the 409 page.
void LoopbackOAuthFlow::finish()
{
    m_running = false;
    m_timeout.stop();
    for (QTcpServer* server : std::as_const(m_servers)) {
        server->close();
        server->deleteLater();
    }
    m_servers.clear();
    if (m_tokenReply) {
        // Disconnected before the abort, because abort() emits finished() and would otherwise lead
        // back into onTokenReply().
        disconnect(m_tokenReply, nullptr, this, nullptr);
        m_tokenReply->abort();
        m_tokenReply->deleteLater();
        m_tokenReply = nullptr;
    }
    m_redirectSocket = nullptr;
    m_state.clear();
    m_codeVerifier.clear();
    m_redirectUri.clear();
    m_port = 0;
}

} // namespace velomira::network::oauth
