/*
 * Imitates an ANT USB stick for tests: it logs the ANT_ calls and sends its messages from a thread
 * of its own. A call usually goes through record() and answer(), which looks up the scripted code,
 * delay and drops and queues the reply with runOnStick(). The reply is then copied into the
 * registered buffer and the registered function is called. Tests can also inject broadcasts,
 * events and responses. One mutex guards the state shared between the threads, and it is released
 * before registered functions run.
 */
#include "tests/support/ant/fakeantstick.h"

#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <cstring>

namespace velomira::ant::test {


FakeAntStick::FakeAntStick()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("FakeAntStick"));
    m_stickContext = new QObject;
    // Work queued for this object runs on the stick thread. It has no parent, because an object
    // with a parent cannot be moved to another thread.
    m_stickContext->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_stickContext, &QObject::deleteLater);
    m_thread->start();
}

FakeAntStick::~FakeAntStick()
{
    // The thread must have ended before it is deleted, and before the members used by queued work
    // go away. For the same reason the stick must not be destroyed from one of its own callbacks:
    // the thread would wait for itself.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void FakeAntStick::record(const QString& call)
{
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append(call);
    }
    // Emitted after the lock is released, so a directly connected slot may call calls() or script
    // the next answer. It runs in the thread that made the ANT_ call.
    emit called(call);
}

// Never runs the work inside the call, even when called on the stick thread. Work without delay
// runs in the order it was queued, but delayed work can be overtaken: with 50 ms set for 0x42, the
// answer to a later 0x51 arrives first.
void FakeAntStick::runOnStick(int delayMs, std::function<void()> work)
{
    if (delayMs > 0) {
        // Hops to the stick thread first, so that its event loop counts the delay and the caller
        // needs none.
        QMetaObject::invokeMethod(
            m_stickContext,
            [this, delayMs, work = std::move(work)] { QTimer::singleShot(delayMs, m_stickContext, work); },
            Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(m_stickContext, std::move(work), Qt::QueuedConnection);
    }
}

void FakeAntStick::deliverResponse(quint8 channel, quint8 messageId, const QByteArray& content)
{
    ResponseFunction function = nullptr;
    unsigned char* buffer = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // Checked at delivery, not when the message was queued, so messages still under way when
        // the stick is closed or unplugged vanish.
        if (!m_open)
            return;
        function = m_responseFunction;
        buffer = m_responseBuffer;
    }
    if (!function || !buffer)
        return;
    // The registered buffer must hold at least MESSAGE_BUFFER_SIZE bytes. Clearing it removes the
    // rest of a longer earlier message, and longer content is cut off. The next delivery
    // overwrites it, so the receiver has to take what it needs during the callback.
    std::memset(buffer, 0, MESSAGE_BUFFER_SIZE);
    std::memcpy(buffer, content.constData(), static_cast<size_t>(qMin<qsizetype>(content.size(), MESSAGE_BUFFER_SIZE)));
    // Called without the lock, because the function may make further ANT_ calls that take it.
    function(channel, messageId);
    // Comes after the callback has returned; a message that was dropped does not emit it.
    emit delivered();
}

void FakeAntStick::deliverChannelEvent(quint8 channel, quint8 eventCode, const QByteArray& content)
{
    ChannelEventFunction function = nullptr;
    unsigned char* buffer = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_open)
            return;
        function = m_channelEventFunction;
        buffer = m_channelEventBuffer;
    }
    if (!function || !buffer)
        return;
    std::memset(buffer, 0, MESSAGE_BUFFER_SIZE);
    std::memcpy(buffer, content.constData(), static_cast<size_t>(qMin<qsizetype>(content.size(), MESSAGE_BUFFER_SIZE)));
    function(channel, eventCode);
    emit delivered();
}

// Queues the reply to a command, or stays silent if drops are scripted. In that case afterwards is
// not run either, so the command has no later effect.
void FakeAntStick::answer(quint8 channel, quint8 messageId, std::function<void()> afterwards)
{
    Answer answer;
    {
        QMutexLocker lock(&m_mutex);
        auto& scripted = m_answers[messageId];
        // Copied before the count goes down: with drops set to 2, two calls see 2 and 1 and stay
        // silent, and the third sees 0 and answers. A negative count is never lowered and silences
        // the message until it is changed.
        answer = scripted;
        if (scripted.drops > 0)
            --scripted.drops;
    }
    if (answer.drops != 0)
        return;
    QByteArray content;
    content.append(static_cast<char>(channel));
    content.append(static_cast<char>(messageId));
    content.append(static_cast<char>(answer.code));
    runOnStick(answer.delayMs, [this, channel, content, afterwards = std::move(afterwards)] {
        deliverResponse(channel, 0x40, content);
        if (afterwards)
            afterwards();
    });
}

bool FakeAntStick::ANT_Init(unsigned char usbDevice, unsigned long baudRate)
{
    // record() takes the mutex itself, so it has to come before the lock here.
    record(QStringLiteral("ANT_Init(%1,%2)").arg(usbDevice).arg(baudRate));
    QMutexLocker lock(&m_mutex);
    if (!m_plugged)
        return false;
    m_open = true;
    return true;
}

void FakeAntStick::ANT_Close()
{
    record(QStringLiteral("ANT_Close()"));
    QMutexLocker lock(&m_mutex);
    // The registered functions and buffers stay in place, so after another ANT_Init() messages
    // reach them without a new assignment.
    m_open = false;
    m_scanning = false;
    m_openChannels.clear();
}

bool FakeAntStick::ANT_ResetSystem()
{
    record(QStringLiteral("ANT_ResetSystem()"));
    {
        QMutexLocker lock(&m_mutex);
        if (!m_open)
            return false;
        m_scanning = false;
        m_openChannels.clear();
    }
    // The start-up message of a stick after a reset: message 0x6F, reason "command reset".
    runOnStick(0, [this] { deliverResponse(0, 0x6F, QByteArray(1, char(0x20))); });
    return true;
}

bool FakeAntStick::ANT_SetNetworkKey(unsigned char networkNumber, unsigned char* key)
{
    record(QStringLiteral("ANT_SetNetworkKey(%1)").arg(networkNumber));
    {
        QMutexLocker lock(&m_mutex);
        // Reads 8 bytes from key. The log entry above holds only the network number; the key is
        // available from lastNetworkKey().
        m_lastNetworkKey = QByteArray(reinterpret_cast<const char*>(key), 8);
    }
    answer(0, 0x46);
    return true;
}

void FakeAntStick::ANT_AssignResponseFunction(ResponseFunction function, unsigned char* responseBuffer)
{
    record(QStringLiteral("ANT_AssignResponseFunction()"));
    QMutexLocker lock(&m_mutex);
    m_responseFunction = function;
    m_responseBuffer = responseBuffer;
}

void FakeAntStick::ANT_AssignChannelEventFunction(unsigned char channel, ChannelEventFunction function,
                                                  unsigned char* eventBuffer)
{
    record(QStringLiteral("ANT_AssignChannelEventFunction(%1)").arg(channel));
    QMutexLocker lock(&m_mutex);
    // One function and buffer serve all channels, so the last assignment wins whatever channel it
    // names.
    m_channelEventFunction = function;
    m_channelEventBuffer = eventBuffer;
}

// As with the other setup commands, true says nothing about success: the result arrives later
// through the response function, and may be an error code or never come.
bool FakeAntStick::ANT_AssignChannel(unsigned char channel, unsigned char channelType, unsigned char networkNumber)
{
    record(QStringLiteral("ANT_AssignChannel(%1,%2,%3)").arg(channel).arg(channelType).arg(networkNumber));
    answer(channel, 0x42);
    return true;
}

bool FakeAntStick::ANT_SetChannelId(unsigned char channel, unsigned short deviceNumber, unsigned char deviceType,
                                    unsigned char transmissionType)
{
    record(QStringLiteral("ANT_SetChannelId(%1,%2,%3,%4)")
               .arg(channel)
               .arg(deviceNumber)
               .arg(deviceType)
               .arg(transmissionType));
    answer(channel, 0x51);
    return true;
}

bool FakeAntStick::ANT_SetChannelRFFreq(unsigned char channel, unsigned char rfFrequency)
{
    record(QStringLiteral("ANT_SetChannelRFFreq(%1,%2)").arg(channel).arg(rfFrequency));
    answer(channel, 0x45);
    return true;
}

bool FakeAntStick::ANT_RxExtMesgsEnable(unsigned char enable)
{
    record(QStringLiteral("ANT_RxExtMesgsEnable(%1)").arg(enable));
    answer(0, 0x66);
    return true;
}

bool FakeAntStick::ANT_OpenRxScanMode()
{
    record(QStringLiteral("ANT_OpenRxScanMode()"));
    // Scanning starts only after the answer has been delivered. The stick may have been closed or
    // unplugged in the meantime, hence the check of m_open.
    answer(0, 0x5B, [this] {
        QMutexLocker lock(&m_mutex);
        if (m_open) {
            m_scanning = true;
            m_openChannels.insert(0);
        }
    });
    return true;
}

bool FakeAntStick::ANT_CloseChannel(unsigned char channel)
{
    record(QStringLiteral("ANT_CloseChannel(%1)").arg(channel));
    bool wasOpen = false;
    {
        QMutexLocker lock(&m_mutex);
        // remove() tells whether the channel was open. Closing it a second time gives an answer
        // but no close event.
        wasOpen = m_openChannels.remove(channel);
        if (channel == 0)
            m_scanning = false;
    }
    // Queued before the event below, which keeps that order as long as no delay is scripted for
    // 0x4C. Dropping the answer does not hold back the event.
    answer(channel, 0x4C);
    // An open channel reports its close as an event after the answer.
    if (wasOpen)
        runOnStick(0, [this, channel] { deliverChannelEvent(channel, 7, QByteArray(1, char(channel))); });
    return true;
}

bool FakeAntStick::ANT_SendExtAcknowledgedData(unsigned char channel, unsigned char* data)
{
    // Reads 12 bytes, so data must point to at least that many.
    const QByteArray bytes(reinterpret_cast<const char*>(data), 12);
    record(QStringLiteral("ANT_SendExtAcknowledgedData(%1,%2)").arg(channel).arg(QString::fromLatin1(bytes.toHex())));
    Outcome outcome;
    {
        QMutexLocker lock(&m_mutex);
        m_acknowledgedData[channel].append(bytes);
        // Queued outcomes are used up one per transfer, then the default applies. NoAnswer also
        // uses up its place in the queue.
        outcome = m_outcomes.isEmpty() ? m_defaultOutcome : m_outcomes.takeFirst();
    }
    if (outcome == Outcome::NoAnswer)
        return true;
    const quint8 event = outcome == Outcome::Completed ? 5 : 6;
    runOnStick(0, [this, channel, event] { deliverChannelEvent(channel, event, QByteArray(1, char(channel))); });
    return true;
}

bool FakeAntStick::ANT_GetDeviceUSBInfo(unsigned char usbDevice, unsigned char* product, unsigned char* serial)
{
    record(QStringLiteral("ANT_GetDeviceUSBInfo(%1)").arg(usbDevice));
    QMutexLocker lock(&m_mutex);
    // Depends only on being plugged in, so it also works before ANT_Init().
    if (!m_plugged)
        return false;
    // The caller's buffers need room for 14 and 7 characters, counting the closing zero.
    std::strcpy(reinterpret_cast<char*>(product), "ANT USBStick2");
    std::strcpy(reinterpret_cast<char*>(serial), "123456");
    return true;
}

// Unplugging sends no event; the stick just falls silent. Plugging it in again does not reopen it:
// ANT_Init() and the scan have to be repeated.
void FakeAntStick::setPlugged(bool plugged)
{
    QMutexLocker lock(&m_mutex);
    m_plugged = plugged;
    if (!plugged) {
        m_open = false;
        m_scanning = false;
        m_openChannels.clear();
    }
}

// Code, delay and drops are kept separately for each message id. Code and delay hold for all later
// answers until they are changed.
void FakeAntStick::setResponseCode(quint8 messageId, quint8 code)
{
    QMutexLocker lock(&m_mutex);
    m_answers[messageId].code = code;
}

void FakeAntStick::setResponseDelay(quint8 messageId, int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_answers[messageId].delayMs = milliseconds;
}

void FakeAntStick::dropResponses(quint8 messageId, int count)
{
    QMutexLocker lock(&m_mutex);
    // Replaces what is left of an earlier count and does not add to it.
    m_answers[messageId].drops = count;
}

void FakeAntStick::queueTransferOutcomes(const QList<Outcome>& outcomes)
{
    QMutexLocker lock(&m_mutex);
    m_outcomes.append(outcomes);
}

void FakeAntStick::setDefaultTransferOutcome(Outcome outcome)
{
    QMutexLocker lock(&m_mutex);
    m_defaultOutcome = outcome;
}

void FakeAntStick::sendBroadcast(const ChannelId& from, const std::array<quint8, 8>& content)
{
    QByteArray frame;
    // The frame has 14 bytes: channel, 8 content bytes, flag, device number with the low byte
    // first, sensor type and transmission type. Device 0x1234 is written as 34 12.
    frame.append(char(0));
    for (quint8 byte : content)
        frame.append(static_cast<char>(byte));
    frame.append(char(0x80)); // flag: channel id follows
    frame.append(static_cast<char>(from.deviceNumber() & 0xFF));
    frame.append(static_cast<char>(from.deviceNumber() >> 8));
    frame.append(static_cast<char>(from.antSensorType()));
    frame.append(static_cast<char>(from.transmissionType()));
    runOnStick(0, [this, frame] {
        {
            // Looked up when the frame is due, so a broadcast queued right after
            // ANT_OpenRxScanMode() still gets through if that answer has no delay. The lock must
            // end before the delivery, which takes it again.
            QMutexLocker lock(&m_mutex);
            if (!m_scanning)
                return;
        }
        deliverChannelEvent(0, 0xA3, frame);
    });
}

namespace {
quint32 transmitterKey(const ChannelId& id)
{
    // Device 0x1234 with type 0x11 gives 0x123411. The transmission type is left out, so two ids
    // that differ only in it share one transmitter.
    return (quint32(id.deviceNumber()) << 8) | quint8(id.antSensorType());
}
} // namespace

void FakeAntStick::startTransmitting(const ChannelId& from, const QList<std::array<quint8, 8>>& pages, int periodMs)
{
    // Queued ahead of the new timer. Otherwise insert() would replace the old entry and its timer
    // would go on sending with nothing left to stop it.
    stopTransmitting(from);
    runOnStick(0, [this, from, pages, periodMs] {
        // The timer is created and started on the stick thread because a QTimer can only be
        // started in its own thread. m_transmitters is used only there, so it needs no lock.
        auto* timer = new QTimer(m_stickContext);
        auto next = std::make_shared<int>(0);
        connect(timer, &QTimer::timeout, timer, [this, from, pages, next] {
            // The pages repeat in a circle: three pages go out as 0, 1, 2, 0. The list must not be
            // empty, or the remainder would divide by zero. The first page follows after one
            // period, not at once.
            sendBroadcast(from, pages[*next % pages.size()]);
            ++*next;
        });
        m_transmitters.insert(transmitterKey(from), timer);
        timer->start(periodMs);
    });
}

void FakeAntStick::stopTransmitting(const ChannelId& from)
{
    // For an unknown id take() returns null and delete does nothing. A broadcast that the timer
    // has already queued can still arrive.
    runOnStick(0, [this, from] { delete m_transmitters.take(transmitterKey(from)); });
}

void FakeAntStick::sendChannelEvent(quint8 channel, quint8 eventCode)
{
    // Event 7 changes the state at once, before the event is delivered, so broadcasts due in
    // between are already held back.
    if (eventCode == 7) {
        // The stick closed the channel by itself, for example after an RF fault.
        QMutexLocker lock(&m_mutex);
        m_openChannels.remove(channel);
        if (channel == 0)
            m_scanning = false;
    }
    runOnStick(0, [this, channel, eventCode] { deliverChannelEvent(channel, eventCode, QByteArray(1, char(channel))); });
}

// Sends a response no command asked for, ignoring the scripted answers, which allows late,
// repeated or unexpected ones.
void FakeAntStick::sendResponse(quint8 channel, quint8 messageId, quint8 code)
{
    QByteArray content;
    content.append(static_cast<char>(channel));
    content.append(static_cast<char>(messageId));
    content.append(static_cast<char>(code));
    runOnStick(0, [this, channel, content] { deliverResponse(channel, 0x40, content); });
}

// Runs the response function in the caller's thread and returns its result, or false if nothing is
// registered. It does not ask whether the stick is open and emits no delivered(). Only three bytes
// are written, so no queued delivery should be using the buffer at the same time.
bool FakeAntStick::callResponseFunctionNow(quint8 channel, quint8 messageId, quint8 code)
{
    ResponseFunction function = nullptr;
    unsigned char* buffer = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        function = m_responseFunction;
        buffer = m_responseBuffer;
    }
    if (!function || !buffer)
        return false;
    buffer[0] = channel;
    buffer[1] = messageId;
    buffer[2] = code;
    return function(channel, 0x40);
}

QStringList FakeAntStick::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

int FakeAntStick::callCount(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    int count = 0;
    for (const auto& call : m_calls)
        if (call.startsWith(name + QLatin1Char('(')))
            ++count;
    return count;
}

void FakeAntStick::clearCalls()
{
    QMutexLocker lock(&m_mutex);
    // Clears only the log; the acknowledged data and the network key remain.
    m_calls.clear();
}

QByteArray FakeAntStick::lastNetworkKey() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastNetworkKey;
}

bool FakeAntStick::scanning() const
{
    QMutexLocker lock(&m_mutex);
    // Turns true only once the answer to ANT_OpenRxScanMode() has been delivered, so a test has to
    // wait for it.
    return m_scanning;
}

QList<QByteArray> FakeAntStick::acknowledgedData(quint8 channel) const
{
    QMutexLocker lock(&m_mutex);
    // A channel that has sent nothing gives an empty list, and no entry is created for it.
    return m_acknowledgedData.value(channel);
}

} // namespace velomira::ant::test
