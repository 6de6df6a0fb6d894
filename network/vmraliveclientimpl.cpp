#include "network/vmraliveclientimpl.h"

#include "util/logging.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

namespace velomira::network {

using namespace std::chrono_literals;

namespace {

constexpr auto kPingInterval = 3000ms;
constexpr auto kPongTimeout = 1000ms;
constexpr auto kTimeRequestInterval = 15000ms;
constexpr auto kSilenceLimit = std::chrono::microseconds(10'000'000);
constexpr auto kShutdownWait = 1000ms;

QString utcTimestampString(QDateTime time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

std::unique_ptr<VmraLiveClientImpl> VmraLiveClientImpl::createDefaultLiveClient(const QString& clientId)
{
    return createLiveClient(LiveServerConfiguration::fromSettings(), clientId);
}

std::unique_ptr<VmraLiveClientImpl> VmraLiveClientImpl::createLiveClient(const QString& url, const QString& clientId)
{
    LiveServerConfiguration configuration = LiveServerConfiguration::fromSettings();
    configuration.url = QUrl(url);
    return createLiveClient(configuration, clientId);
}

std::unique_ptr<VmraLiveClientImpl> VmraLiveClientImpl::createLiveClient(const LiveServerConfiguration& configuration,
                                                                         const QString& clientId)
{
    qRegisterMetaType<std::chrono::milliseconds>("std::chrono::milliseconds");
    return std::make_unique<VmraLiveClientImpl>(configuration, clientId, nullptr);
}

VmraLiveClientImpl::VmraLiveClientImpl(const QUrl& url, const QString& clientId, QObject* parent)
    : VmraLiveClientImpl(LiveServerConfiguration{url, {}, {}}, clientId, parent)
{
}

VmraLiveClientImpl::VmraLiveClientImpl(const LiveServerConfiguration& configuration, const QString& clientId,
                                       QObject* parent)
    : VmraLiveClient(parent),
      m_thread(new QThread()),
      m_configuration(configuration),
      m_clientId(clientId),
      m_socket(new QWebSocket(QString(), QWebSocketProtocol::Version13, this)),
      m_pingTimer(new QTimer(this)),
      m_pongTimer(new QTimer(this)),
      m_timeRequestTimer(new QTimer(this)),
      m_lastSignOfLife(Clock::now()),
      m_backOff(250ms, 5000ms)
{
    qRegisterMetaType<std::chrono::milliseconds>("std::chrono::milliseconds");
    if (!m_configuration.extraCaCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_configuration.extraCaCertificates);
        m_socket->setSslConfiguration(ssl);
    }
    m_pingTimer->setInterval(kPingInterval);
    m_pongTimer->setInterval(kPongTimeout);
    m_pongTimer->setSingleShot(true);
    m_timeRequestTimer->setInterval(kTimeRequestInterval);

    connect(m_socket, &QWebSocket::connected, this, &VmraLiveClientImpl::onConnected);
    connect(m_socket, &QWebSocket::disconnected, this, &VmraLiveClientImpl::onDisconnected);
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &VmraLiveClientImpl::onError);
    connect(m_socket, &QWebSocket::sslErrors, this, &VmraLiveClientImpl::onSslErrors);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &VmraLiveClientImpl::onTextMessageReceived);
    connect(m_socket, &QWebSocket::pong, this, &VmraLiveClientImpl::onPong);
    connect(m_pingTimer, &QTimer::timeout, this, &VmraLiveClientImpl::sendPingMessage);
    connect(m_pongTimer, &QTimer::timeout, this, &VmraLiveClientImpl::onPongTimeout);
    connect(m_timeRequestTimer, &QTimer::timeout, this, &VmraLiveClientImpl::sendTimeRequest);

    m_thread->setObjectName(QStringLiteral("VmraLiveClientThread"));
    m_thread->start(QThread::LowPriority);
    moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

VmraLiveClientImpl::~VmraLiveClientImpl()
{
    qCInfo(lcNet) << "RIDE TEARDOWN: live-client shutdown begin";
    QElapsedTimer stopwatch;
    stopwatch.start();
    if (m_thread && m_thread->isRunning()) {
        QMetaObject::invokeMethod(
            this, [this] { shutDownOnClientThread(); }, Qt::BlockingQueuedConnection);
        if (m_thread)
            m_thread->wait(QDeadlineTimer(kShutdownWait));
    }
    qCInfo(lcNet) << "RIDE TEARDOWN: live-client shutdown done in" << stopwatch.elapsed() << "ms";
}

void VmraLiveClientImpl::shutDownOnClientThread()
{
    m_reconnect = false;
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    m_pingTimer->stop();
    m_pongTimer->stop();
    m_timeRequestTimer->stop();
    // Gone before the thread ends, so nothing of them outlives their thread.
    m_socket->disconnect(this);
    delete m_socket;
    delete m_pingTimer;
    delete m_pongTimer;
    delete m_timeRequestTimer;
    m_socket = nullptr;
    m_pingTimer = m_pongTimer = m_timeRequestTimer = nullptr;
    m_thread->quit();
}

std::chrono::milliseconds VmraLiveClientImpl::serverTimeOffset(std::chrono::milliseconds requestTime,
                                                               std::chrono::milliseconds responseTime,
                                                               std::chrono::microseconds now)
{
    const qint64 q = requestTime.count();
    const qint64 r = responseTime.count();
    const qint64 n = now.count();
    const qint64 offsetUs = r * 1000 - n + (n - q * 1000) / 2;
    return std::chrono::milliseconds(offsetUs / 1000);
}

void VmraLiveClientImpl::connectToHost()
{
    QMetaObject::invokeMethod(this, &VmraLiveClientImpl::connectToHostInternal, Qt::QueuedConnection);
}

bool VmraLiveClientImpl::sendTextMessage(QJsonObject textMessage)
{
    if (!m_thread || !m_thread->isRunning())
        return false;
    QMetaObject::invokeMethod(this, "sendTextMessageInternal", Qt::QueuedConnection,
                              Q_ARG(QJsonObject, textMessage));
    return true;
}

void VmraLiveClientImpl::connectToHostInternal()
{
    if (!m_socket)
        return;
    m_reconnect = true;
    const auto state = m_socket->state();
    if (state == QAbstractSocket::ConnectedState || state == QAbstractSocket::ConnectingState
        || state == QAbstractSocket::HostLookupState)
        return;
    qCDebug(lcNet) << "Connecting to live server at" << m_configuration.url;
    QNetworkRequest request(m_configuration.url);
    if (m_configuration.accessToken.isEmpty())
        qCWarning(lcNet) << "No access token for the live server is configured";
    else
        request.setRawHeader("Authorization", "Bearer " + m_configuration.accessToken);
    m_socket->open(request);
}

void VmraLiveClientImpl::onConnected()
{
    qCDebug(lcNet) << "Connection to live server established.";
    m_lastSignOfLife = Clock::now();
    m_backOff.reset();
    emit connected();
    m_pingTimer->start();
    sendTimeRequest();
    m_timeRequestTimer->start();
}

void VmraLiveClientImpl::sendPingMessage()
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->ping(QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
    m_pongTimer->start();
}

void VmraLiveClientImpl::onPong(quint64 elapsedTime, const QByteArray&)
{
    m_lastSignOfLife = Clock::now();
    m_pongTimer->stop();
    m_lastPingTime = std::chrono::milliseconds(static_cast<qint64>(elapsedTime / 2));
    emit pingTimeChanged(m_lastPingTime);
}

void VmraLiveClientImpl::onPongTimeout()
{
    if (Clock::now() - m_lastSignOfLife > kSilenceLimit) {
        qCDebug(lcNet) << "Connection to live server seems to be lost. Will reconnect";
        m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    }
}

void VmraLiveClientImpl::sendTimeRequest()
{
    QJsonObject request;
    request.insert(QStringLiteral("type"), QStringLiteral("time-request"));
    request.insert(QStringLiteral("requestTimestamp"), utcTimestampString(QDateTime::currentDateTimeUtc()));
    sendTextMessageInternal(request);
}

std::optional<std::chrono::milliseconds> VmraLiveClientImpl::offsetFromTimeResponse(const QJsonObject& response,
                                                                                    std::chrono::microseconds now)
{
    const QString requestText = response.value(QStringLiteral("requestTimestamp")).toString();
    const QString responseText = response.value(QStringLiteral("responseTimestamp")).toString();
    if (requestText.isEmpty() || responseText.isEmpty()) {
        qCWarning(lcNet) << "Invalid timeResponse received" << response;
        return std::nullopt;
    }
    const QDateTime requestTime = QDateTime::fromString(requestText, Qt::ISODateWithMs);
    const QDateTime responseTime = QDateTime::fromString(responseText, Qt::ISODateWithMs);
    // Unreadable times would give an offset of decades; keep the last good one.
    if (!requestTime.isValid() || !responseTime.isValid()) {
        qCWarning(lcNet) << "Invalid timeResponse received" << response;
        return std::nullopt;
    }
    const qint64 requestMs = requestTime.toMSecsSinceEpoch();
    const qint64 responseMs = responseTime.toMSecsSinceEpoch();
    if (!fitsSystemClock(requestMs) || !fitsSystemClock(responseMs)) {
        qCWarning(lcNet) << "Ignoring a timeResponse with times beyond the clock" << response;
        return std::nullopt;
    }
    return serverTimeOffset(std::chrono::milliseconds(requestMs), std::chrono::milliseconds(responseMs), now);
}

void VmraLiveClientImpl::handleTimeResponse(const QJsonObject& response)
{
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch());
    const auto offset = offsetFromTimeResponse(response, now);
    if (!offset)
        return;
    m_serverTimeOffset = *offset;
    emit serverTimeOffsetChanged(m_serverTimeOffset);
}

void VmraLiveClientImpl::onTextMessageReceived(const QString& message)
{
    m_lastSignOfLife = Clock::now();
    const QJsonDocument document = parseServiceJson(message.toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    const QString type = object.value(QStringLiteral("type")).toString();
    if (type == QStringLiteral("time-response")) {
        handleTimeResponse(object);
    } else if (type == QStringLiteral("live")) {
        const QJsonObject payload = object.value(QStringLiteral("payload")).toObject();
        if (payload.isEmpty())
            qCWarning(lcNet) << "Live message without payload received" << object;
        else
            emit liveMessageReceived(payload);
    } else {
        qCDebug(lcNet) << "Message received" << document.toJson(QJsonDocument::Compact);
    }
}

int VmraLiveClientImpl::sendTextMessageInternal(QJsonObject textMessage)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return 0;
    textMessage.insert(QStringLiteral("clientId"), m_clientId);
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(textMessage).toJson(QJsonDocument::Compact)));
    return 1;
}

void VmraLiveClientImpl::onDisconnected()
{
    qCDebug(lcNet) << "Connection to live server closed.";
    m_pingTimer->stop();
    m_timeRequestTimer->stop();
    emit disconnected();
    if (!m_reconnect)
        return;
    const auto delay = m_backOff.markFailure();
    QTimer::singleShot(delay, this, &VmraLiveClientImpl::connectToHostInternal);
}

void VmraLiveClientImpl::onError(QAbstractSocket::SocketError)
{
    qCDebug(lcNet) << "Error in connection" << m_socket->errorString();
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->abort();
}

void VmraLiveClientImpl::onSslErrors(const QList<QSslError>& errors)
{
    for (const QSslError& error : errors)
        qCWarning(lcNet, "Error: %s", qUtf8Printable(error.errorString()));
    if (!errors.isEmpty())
        qCWarning(lcNet) << "Unable to connect to Live Server because of SSL errors";
}

void VmraLiveClientImpl::closeConnectionInternal()
{
    m_reconnect = false;
    if (!m_socket)
        return;
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        qCDebug(lcNet) << "Live connection shutting down";
        m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    }
    qCDebug(lcNet) << "Stopping ping timer";
    m_pingTimer->stop();
    m_pongTimer->stop();
    m_timeRequestTimer->stop();
    m_thread->quit();
}

} // namespace velomira::network
