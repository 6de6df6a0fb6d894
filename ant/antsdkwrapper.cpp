/*
 * Carries commands to the ANT stick and brings its answers back as Qt signals. init() opens the
 * stick, registers the callbacks and resets it; after a delay the network key is set, and a zero
 * result for it makes the state READY. The callbacks copy the SDK's buffer and post an event,
 * which event() decodes on the wrapper's thread, so that thread needs a running event loop. A
 * missing key answer or a vanished stick ends in CLOSED, from which init() can start over.
 */
#include "ant/antsdkwrapper.h"

#include "ant/antsensorlog.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <cstring>

namespace velomira::ant {

namespace {

// Registered rather than fixed, so that no other part of the process can post
// an event of the same number; 1001 and 1002 are asked for and kept when free.
QEvent::Type responseEventType()
{
    // Kept in a static because each registration gives out a new number, and the posted events and
    // the test in event() must agree. The first call may come from the SDK's thread, which static
    // initialization allows.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType(1001));
    return type;
}

QEvent::Type channelEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType(1002));
    return type;
}

// The key is set for this network and channels are assigned to it, so both must use the same
// number.
constexpr quint8 NETWORK_NUMBER = 1;
constexpr unsigned char ANT_PLUS_FREQUENCY = 57; // 2457 MHz
constexpr int CHANNEL_COUNT = 8;
constexpr int NETWORK_KEY_DELAY_MS = 1500;
constexpr int NETWORK_KEY_WATCHDOG_MS = 2000;
constexpr int DONGLE_CHECK_MS = 2000;
constexpr int BROADCAST_FRAME_SIZE = 14;

class AntResponseEvent : public QEvent
{
public:
    AntResponseEvent(quint8 channel, quint8 responseMessageId, QByteArray data)
        : QEvent(responseEventType()), channel(channel), responseMessageId(responseMessageId), data(std::move(data))
    {}
    const quint8 channel;
    const quint8 responseMessageId;
    const QByteArray data;
};

class AntChannelEvent : public QEvent
{
public:
    AntChannelEvent(quint8 channel, quint8 eventCode, QByteArray data)
        : QEvent(channelEventType()), channel(channel), eventCode(eventCode), data(std::move(data))
    {}
    const quint8 channel;
    const quint8 eventCode;
    const QByteArray data;
};

// The SDK writes these from its thread right before each callback.
std::array<unsigned char, AntSdk::MESSAGE_BUFFER_SIZE> responseBuffer {};
// One buffer serves all eight channels, so its content lasts only until the next event.
std::array<unsigned char, AntSdk::MESSAGE_BUFFER_SIZE> channelEventBuffer {};

// The lock makes "is there a wrapper" and "post to it" one step, so a callback
// cannot post to a wrapper that is being destroyed on the GUI thread.
QMutex wrapperMutex;
// The SDK takes plain function pointers without a context argument, so the callbacks find the
// wrapper here. Guarded by wrapperMutex.
AntSdkWrapper* theWrapper = nullptr;

QByteArray copyOf(const std::array<unsigned char, AntSdk::MESSAGE_BUFFER_SIZE>& buffer)
{
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), static_cast<int>(buffer.size()));
}

// An index past the end reads as 0, so the decoders need no length checks. The cast keeps bytes
// such as 0xA3 from turning negative where char is signed.
quint8 byteAt(const QByteArray& data, int index)
{
    return index < data.size() ? static_cast<quint8>(data.at(index)) : 0;
}

} // namespace

AntSdkWrapper::AntSdkWrapper(std::shared_ptr<AntSdk> sdk, const QByteArray& networkKey, QObject* parent)
    : QObject(parent), m_sdk(sdk ? std::move(sdk) : createDefaultAntSdk()), m_networkKey(networkKey)
{
    // The SDK reads eight bytes: a shorter key is filled with zeros, a longer one cut.
    m_networkKey.resize(8, '\0');
    m_networkKeyWatchdog.setSingleShot(true);
    m_networkKeyWatchdog.setInterval(NETWORK_KEY_WATCHDOG_MS);
    connect(&m_networkKeyWatchdog, &QTimer::timeout, this, &AntSdkWrapper::onNetworkKeySetTimeout);
    m_dongleCheck.setInterval(DONGLE_CHECK_MS);
    connect(&m_dongleCheck, &QTimer::timeout, this, &AntSdkWrapper::refreshDongleInformation);

    // Published last, so no callback can post to a wrapper that is still being set up.
    QMutexLocker lock(&wrapperMutex);
    theWrapper = this;
}

AntSdkWrapper::~AntSdkWrapper()
{
    // Closes the SDK before taking the mutex; if ANT_Close waited for a callback that needs the
    // mutex, holding it here would block both threads.
    closeAndFinish();
    QMutexLocker lock(&wrapperMutex);
    if (theWrapper == this)
        theWrapper = nullptr;
}

bool AntSdkWrapper::antResponseFunction(unsigned char channel, unsigned char responseMessageId)
{
    QMutexLocker lock(&wrapperMutex);
    if (!theWrapper)
        return false;
    // The deep copy is taken before the callback returns, while the buffer still holds this
    // message. postEvent may be called from another thread and owns the event from here on.
    QCoreApplication::postEvent(theWrapper, new AntResponseEvent(channel, responseMessageId, copyOf(responseBuffer)));
    return true;
}

bool AntSdkWrapper::antChannelEventFunction(unsigned char channel, unsigned char eventCode)
{
    QMutexLocker lock(&wrapperMutex);
    if (!theWrapper)
        return false;
    QCoreApplication::postEvent(theWrapper, new AntChannelEvent(channel, eventCode, copyOf(channelEventBuffer)));
    return true;
}

bool AntSdkWrapper::init()
{
    // Closing first lets init() be repeated on an open stick, as happens after a refused network
    // key.
    m_sdk->ANT_Close();
    if (!m_sdk->ANT_Init(0, 57600))
        return false;

    qCDebug(lcAnt) << "ANT: ANT dongle found and initialized";
    logDongleInformation();
    // A repeated init() in this state emits no second stateChanged. The key is confirmed only
    // later, with READY, so a return of true means no more than that the stick was opened.
    if (m_state != INITIALIZED) {
        setState(INITIALIZED);
        startDongleCheck();
    }
    m_sdk->ANT_AssignResponseFunction(&AntSdkWrapper::antResponseFunction, responseBuffer.data());
    for (unsigned char channel = 0; channel < CHANNEL_COUNT; ++channel)
        m_sdk->ANT_AssignChannelEventFunction(channel, &AntSdkWrapper::antChannelEventFunction,
                                              channelEventBuffer.data());
    resetAntSystem();
    return true;
}

QString AntSdkWrapper::getDongleInformation()
{
    std::array<unsigned char, AntSdk::USB_INFO_BUFFER_SIZE> product {};
    std::array<unsigned char, AntSdk::USB_INFO_BUFFER_SIZE> serial {};
    // A null string means failure, and refreshDongleInformation relies on it. Two empty texts
    // still give a single space, which is not null.
    if (!m_sdk->ANT_GetDeviceUSBInfo(0, product.data(), serial.data()))
        return {};
    // A stick that forgets the terminator must not make us read past the buffer.
    const auto text = [](const auto& buffer) {
        const auto* begin = reinterpret_cast<const char*>(buffer.data());
        return QString::fromLatin1(begin, static_cast<qsizetype>(strnlen(begin, buffer.size())));
    };
    return QStringLiteral("%1 %2").arg(text(product), text(serial));
}

void AntSdkWrapper::logDongleInformation()
{
    const QString information = getDongleInformation();
    if (information.isNull())
        qCDebug(lcAnt) << "Unable to get ANT dongle information";
    else
        qCDebug(lcAnt) << "ANT: Dongle detected" << information;
}

void AntSdkWrapper::resetAntSystem()
{
    qCDebug(lcAnt) << "ANT: Resetting ANT system";
    m_sdk->ANT_ResetSystem();
    // A coarse timer may be off by about 5 percent and fire early; the precise one keeps the delay
    // after the reset.
    QTimer::singleShot(NETWORK_KEY_DELAY_MS, Qt::PreciseTimer, this, &AntSdkWrapper::setNetworkKey);
}

void AntSdkWrapper::setNetworkKey()
{
    qCDebug(lcAnt) << "ANT: Setting network key";
    // The SDK takes a non-const pointer, so it gets a copy and cannot alter the key that later
    // resets use again.
    QByteArray key = m_networkKey;
    m_sdk->ANT_SetNetworkKey(NETWORK_NUMBER, reinterpret_cast<unsigned char*>(key.data()));
    // Stopped by the 0x46 answer; without one within 2 s, onNetworkKeySetTimeout closes the SDK.
    m_networkKeyWatchdog.start();
}

bool AntSdkWrapper::event(QEvent* event)
{
    if (event->type() == channelEventType()) {
        const auto* channelEvent = static_cast<AntChannelEvent*>(event);
        handleAntChannelEvent(channelEvent->channel, channelEvent->eventCode, channelEvent->data);
        return QObject::event(event);
    }
    if (event->type() == responseEventType()) {
        const auto* response = static_cast<AntResponseEvent*>(event);
        handleAntResponse(response->channel, response->responseMessageId, response->data);
        return true;
    }
    return QObject::event(event);
}

void AntSdkWrapper::handleAntResponse(quint8 channel, quint8 responseMessageId, const QByteArray& data)
{
    if (responseMessageId == 0x40)
        handleResponseEvent(channel, data);
    else
        qCDebug(lcAnt) << "ANT: Other response";
}

void AntSdkWrapper::handleResponseEvent(quint8 channel, const QByteArray& data)
{
    const int ch = channel;
    switch (byteAt(data, 1)) {
    case 0x42:
        qCDebug(lcAnt) << "ANT: Channel" << ch << "assigned.";
        emit channelAssigned(ch);
        break;
    case 0x45:
        qCDebug(lcAnt) << "ANT: Channel" << ch << "frequency set";
        emit channelFrequencySet(ch);
        break;
    case 0x46:
        // Any answer to the key stops the watchdog, a refusal included. A result other than 0 runs
        // init() again, which closes, reopens and resets the stick and schedules the key anew.
        m_networkKeyWatchdog.stop();
        if (byteAt(data, 2) == 0) {
            qCDebug(lcAnt) << "ANT: Network key set";
            if (m_state != READY) {
                setState(READY);
                startDongleCheck();
            }
        } else {
            qCDebug(lcAnt) << "ANT: Error setting network key";
            init();
        }
        break;
    case 0x4C:
        qCDebug(lcAnt) << "ANT: Channel" << ch << "closed.";
        emit channelClosed(ch);
        break;
    case 0x51:
        qCDebug(lcAnt) << "ANT: Channel" << ch << "id set";
        emit channelIdSet(ch);
        break;
    case 0x5B:
        qCDebug(lcAnt) << "ANT: Continuous scanning channel opened";
        emit continuousScanningChannelOpened();
        break;
    case 0x66:
        qCDebug(lcAnt) << "ANT: Extended messages are enabled";
        emit extendedMessagesEnabled();
        break;
    default:
        qCDebug(lcAnt) << "ANT: Response" << Qt::hex << byteAt(data, 0) << byteAt(data, 1);
        break;
    }
}

void AntSdkWrapper::handleAntChannelEvent(quint8 channel, quint8 eventCode, const QByteArray& data)
{
    switch (eventCode) {
    case 3:
        break;
    case 5:
        emit transmissionCompleted(channel);
        break;
    case 6:
        emit transmissionFailed(channel);
        break;
    case 7:
        emit channelClosed(channel);
        break;
    case 0xA3: {
        emit broadcastMessageReceived(dataToBroadcastMessage(data));
        const quint8 page = byteAt(data, 1);
        // The page only picks the label in the sensor log; the signal goes out for all pages
        // alike.
        const auto kind = (page == 0x50 || page == 0x51 || page == 0x52) ? sensorlog::FrameKind::ManufacturerInformation
                                                                         : sensorlog::FrameKind::SteadyStateData;
        sensorlog::logAnt(sensorlog::Direction::In, byteAt(data, 0), kind, data.left(BROADCAST_FRAME_SIZE));
        break;
    }
    default:
        qCDebug(lcAnt) << "Other event" << channel << eventCode << data.toHex();
        break;
    }
}

AntBroadcastMessage AntSdkWrapper::dataToBroadcastMessage(const QByteArray& data)
{
    // The device number comes low byte first: 0x39 and 0x30 make 0x3039, or 12345. The payload
    // sits at bytes 1 to 8, the id at 10 to 13.
    const ChannelId id(static_cast<quint16>(byteAt(data, 10) | (byteAt(data, 11) << 8)),
                       static_cast<AntSensorType>(byteAt(data, 12)), byteAt(data, 13));
    AntBroadcastMessage::Content content {};
    for (int i = 0; i < 8; ++i)
        content[static_cast<std::size_t>(i)] = byteAt(data, i + 1);
    return AntBroadcastMessage(id, content);
}

void AntSdkWrapper::closeAndFinish()
{
    // Makes repeated calls harmless, the one from the destructor included. A CLOSED wrapper stays
    // CLOSED.
    if (closed())
        return;
    qCDebug(lcAnt) << "ANT: Closing ANT SDK";
    m_sdk->ANT_Close();
    qCDebug(lcAnt) << "ANT: Closed ANT SDK";
    m_networkKeyWatchdog.stop();
    setState(FINISHED);
    m_dongleCheck.stop();
}

// Only closes. The CLOSED state tells listeners that the SDK is down, and one of them has to call
// init() to open it again.
void AntSdkWrapper::closeAndReinitialize()
{
    if (closed())
        return;
    qCDebug(lcAnt) << "ANT: Closing ANT SDK";
    m_sdk->ANT_Close();
    m_networkKeyWatchdog.stop();
    setState(CLOSED);
    m_dongleCheck.stop();
}

void AntSdkWrapper::closeChannel(uchar channelNumber)
{
    qCDebug(lcAnt) << "ANT: Closing channel" << channelNumber;
    // Response 0x4C and channel event 7 both emit channelClosed, so a receiver has to cope with
    // hearing it twice for one channel.
    m_sdk->ANT_CloseChannel(channelNumber);
}

void AntSdkWrapper::assignChannel(uchar channelNumber, uchar channelType)
{
    qCDebug(lcAnt) << "ANT: Assigning channel" << channelNumber << "channel type" << channelType;
    // As in the other channel calls, the return value is dropped and the answer arrives later as a
    // signal, here channelAssigned.
    m_sdk->ANT_AssignChannel(channelNumber, channelType, NETWORK_NUMBER);
}

void AntSdkWrapper::setChannelId(uchar channelNumber, ChannelId channelId)
{
    qCDebug(lcAnt) << "ANT: Setting channel id" << channelNumber << channelId.toString();
    m_sdk->ANT_SetChannelId(channelNumber, channelId.deviceNumber(), static_cast<quint8>(channelId.antSensorType()),
                            channelId.transmissionType());
}

void AntSdkWrapper::setChannelFrequency(uchar channelNumber)
{
    qCDebug(lcAnt) << "ANT: Setting channel frequency for channel" << channelNumber;
    m_sdk->ANT_SetChannelRFFreq(channelNumber, ANT_PLUS_FREQUENCY);
}

void AntSdkWrapper::setExtendedMessagesEnabled()
{
    qCDebug(lcAnt) << "ANT: Enabling extended messages";
    // Extended messages carry the channel id that dataToBroadcastMessage reads to tell the sensors
    // apart.
    m_sdk->ANT_RxExtMesgsEnable(1);
}

void AntSdkWrapper::openRxScanMode()
{
    qCDebug(lcAnt) << "ANT: Opening continuous scanning channel";
    m_sdk->ANT_OpenRxScanMode();
}

void AntSdkWrapper::sendAcknowledgedMessage(uchar channelNumber, ChannelId channelId, QByteArray data)
{
    QByteArray frame;
    frame.append(static_cast<char>(channelId.deviceNumber() & 0xFF));
    frame.append(static_cast<char>(channelId.deviceNumber() >> 8));
    frame.append(static_cast<char>(channelId.antSensorType()));
    frame.append(static_cast<char>(channelId.transmissionType()));
    // Logged before trimming and padding, so the log shows the payload as it was passed in.
    sensorlog::logAnt(sensorlog::Direction::Out, channelNumber, sensorlog::FrameKind::Command, frame + data);

    // The SDK reads exactly twelve bytes; a short payload is padded rather than
    // letting it read past the end.
    frame.append(data.left(8));
    // A five-byte payload makes nine bytes, and three zeros follow.
    frame.resize(12, '\0');
    m_sdk->ANT_SendExtAcknowledgedData(channelNumber, reinterpret_cast<unsigned char*>(frame.data()));
}

void AntSdkWrapper::onNetworkKeySetTimeout()
{
    qCDebug(lcAnt) << "ANT: No response received from setting network key. Resetting ANT.";
    closeAndReinitialize();
}

void AntSdkWrapper::refreshDongleInformation()
{
    if (getDongleInformation().isNull()) {
        qCWarning(lcAnt) << "ANT Dongle disconnected";
        closeAndReinitialize();
    }
}

void AntSdkWrapper::setState(State state)
{
    // Stored before the signal, so directly connected slots already see the new value in state().
    m_state = state;
    emit stateChanged(state);
}

void AntSdkWrapper::startDongleCheck()
{
    // Calling start() on a running timer would begin its interval anew and delay the next check.
    if (!m_dongleCheck.isActive())
        m_dongleCheck.start();
}

} // namespace velomira::ant
