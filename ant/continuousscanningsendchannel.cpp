/*
 * Sends acknowledged messages one at a time over a single ANT channel, pointing it at a new device
 * whenever the next message needs one. Messages wait in a queue; the first one assigns the channel
 * and sets its id, each step completed by a reply from the wrapper. Once ready, a received
 * broadcast triggers the next transmission, and the message stays at the head until it succeeds,
 * fails or times out. The state decides which replies and triggers count, so changes to it must
 * keep to that order.
 */
#include "ant/continuousscanningsendchannel.h"

#include "ant/antsdkwrapper.h"
#include "util/logging.h"

namespace velomira::ant {

namespace {
constexpr int SEND_TIMEOUT_MS = 1000;
// Passing this length only logs a warning; no message is refused.
constexpr std::size_t QUEUE_WARNING_SIZE = 10;
} // namespace

ContinuousScanningSendChannel::ContinuousScanningSendChannel(quint8 channelNumber, qint64 maximumWaitingTimeMs,
                                                             AntSdkWrapper* wrapper, QObject* parent)
    : QObject(parent), m_channelNumber(channelNumber), m_wrapper(wrapper), m_maximumWaitingTimeMs(maximumWaitingTimeMs)
{
    m_sendTimer.setSingleShot(true);
    m_sendTimer.setInterval(SEND_TIMEOUT_MS);
    connect(&m_sendTimer, &QTimer::timeout, this, &ContinuousScanningSendChannel::onSendTimeout);
    // The wrapper's signals cover all channels, and several send channels share one wrapper, so
    // each handler compares the channel number first.
    connect(wrapper, &AntSdkWrapper::channelAssigned, this, &ContinuousScanningSendChannel::onChannelAssigned);
    connect(wrapper, &AntSdkWrapper::channelIdSet, this, &ContinuousScanningSendChannel::onChannelIdSet);
    connect(wrapper, &AntSdkWrapper::transmissionCompleted, this, &ContinuousScanningSendChannel::onMessageSendSucces);
    connect(wrapper, &AntSdkWrapper::transmissionFailed, this, &ContinuousScanningSendChannel::onMessageSendFailure);
}

ContinuousScanningSendChannel::ContinuousScanningSendChannel(quint8 channelNumber, AntSdkWrapper* wrapper,
                                                             QObject* parent)
    : ContinuousScanningSendChannel(channelNumber, DEFAULT_MAXIMUM_WAITING_TIME_MS, wrapper, parent)
{}

void ContinuousScanningSendChannel::sendAcknowledgedMessage(ChannelId channelId, QByteArray byteArray)
{
    m_queue.push_back({now(), channelId, byteArray});
    if (m_queue.size() > QUEUE_WARNING_SIZE)
        qCWarning(lcAnt, "ANT: ContinuousScanningSendChannel, size of queue is %d", static_cast<int>(m_queue.size()));
    // Only a message that finds the channel untouched starts the setup. Later ones just queue and
    // go out on a broadcast.
    if (!m_currentChannelId.isValid() && m_state == NOT_ASSIGNED) {
        m_currentChannelId = channelId;
        initialize();
    }
}

void ContinuousScanningSendChannel::initialize()
{
    qCDebug(lcAnt) << QStringLiteral("initializing ContinuousScanningSendChannel (channel #%1)").arg(m_channelNumber);
    m_wrapper->assignChannel(m_channelNumber, 0);
    m_state = ASSIGNING;
}

void ContinuousScanningSendChannel::onChannelAssigned(int channelNumber)
{
    if (channelNumber == m_channelNumber)
        advanceState();
}

void ContinuousScanningSendChannel::onChannelIdSet(int channelNumber)
{
    if (channelNumber == m_channelNumber)
        advanceState();
}

void ContinuousScanningSendChannel::advanceState()
{
    // Both replies of the wrapper end up here; the state tells which step has just finished. A
    // stray reply in READY_TO_SEND changes nothing.
    switch (m_state) {
    case ASSIGNING:
        changeChannelId(m_currentChannelId);
        break;
    case SETTING_CHANNEL_ID:
        qCDebug(lcAnt) << "Sending channel" << m_channelNumber << "ready to send to channel id"
                       << m_currentChannelId.toString();
        m_state = READY_TO_SEND;
        break;
    case READY_TO_SEND:
        break;
    case CHANNEL_CLOSED:
        qCDebug(lcAnt) << "Channel closed and finished";
        break;
    default:
        qCDebug(lcAnt) << "State = " << int(m_state);
        break;
    }
}

void ContinuousScanningSendChannel::changeChannelId(const ChannelId& channelId)
{
    // The id must not change while a message is in flight, as its outcome is reported under
    // m_currentChannelId.
    if (m_state != ASSIGNING && m_state != READY_TO_SEND)
        return;
    qCDebug(lcAnt) << "Changing channel id to" << channelId.toString();
    m_currentChannelId = channelId;
    m_wrapper->setChannelId(m_channelNumber, channelId);
    m_state = SETTING_CHANNEL_ID;
}

void ContinuousScanningSendChannel::onBroadcastMessageReceived(AntBroadcastMessage)
{
    if (m_state != READY_TO_SEND)
        return;
    // Runs only in READY_TO_SEND, so it cannot remove a message whose acknowledgement is still
    // awaited.
    purgeMessagesThatHaveBeenWaitingTooLong();
    if (m_queue.empty())
        return;
    // A head for another device costs this broadcast: the id is changed now, and the message
    // leaves on a broadcast after the wrapper has confirmed it.
    if (m_queue.front().channelId == m_currentChannelId)
        sendNextMessage();
    else
        changeChannelId(m_queue.front().channelId);
}

void ContinuousScanningSendChannel::purgeMessagesThatHaveBeenWaitingTooLong()
{
    const QDateTime current = now();
    // New messages join at the back, so the head is the oldest and the loop can stop at the first
    // one young enough. A wait of exactly the maximum is still allowed.
    while (!m_queue.empty() && m_queue.front().queuedAt.msecsTo(current) > m_maximumWaitingTimeMs) {
        qCDebug(lcAnt) << "Remove head of send queue for send channel" << m_channelNumber
                       << "after timeout, channel id for message was" << m_queue.front().channelId.toString();
        m_queue.pop_front();
    }
}

void ContinuousScanningSendChannel::sendNextMessage()
{
    // The message is not taken off the queue yet; the outcome handlers read its payload from the
    // head.
    m_wrapper->sendAcknowledgedMessage(m_channelNumber, m_currentChannelId, m_queue.front().payload);
    m_state = AWAITING_ACKNOWLEDGEMENT;
    m_sendTimer.start();
}

void ContinuousScanningSendChannel::popFrontMessage()
{
    if (!m_queue.empty())
        m_queue.pop_front();
}

void ContinuousScanningSendChannel::onMessageSendSucces(int channelNumber)
{
    if (channelNumber != m_channelNumber)
        return;
    m_sendTimer.stop();
    if (m_queue.empty())
        return;
    // Must precede popFrontMessage(), which discards the payload reported here.
    emit acknowledgedMessageTransmitted(m_currentChannelId,
                                        ExtendedAcknowledgedMessage(m_currentChannelId, m_queue.front().payload));
    m_state = READY_TO_SEND;
    popFrontMessage();
    // Switching at once, not at the next broadcast, saves a round. A message for the same device
    // simply waits for that broadcast.
    if (!m_queue.empty() && m_queue.front().channelId != m_currentChannelId)
        changeChannelId(m_queue.front().channelId);
}

void ContinuousScanningSendChannel::onMessageSendFailure(int channelNumber)
{
    if (channelNumber != m_channelNumber)
        return;
    failHead();
}

void ContinuousScanningSendChannel::onSendTimeout()
{
    // Covers a transmission for which the wrapper reports neither success nor failure within
    // SEND_TIMEOUT_MS.
    qCDebug(lcAnt) << "sending message to channel" << m_currentChannelId.toString() << "failed with timeout.";
    failHead();
}

void ContinuousScanningSendChannel::failHead()
{
    if (m_queue.empty())
        return;
    // Copied, because changeChannelId() below may already point the channel at the next device.
    const ChannelId sentTo = m_currentChannelId;
    qCDebug(lcAnt) << "Message to" << sentTo.toString() << "was not acknowledged.";
    m_sendTimer.stop();
    m_state = READY_TO_SEND;
    const QByteArray payload = m_queue.front().payload;
    popFrontMessage();
    if (!m_queue.empty() && m_queue.front().channelId != m_currentChannelId)
        changeChannelId(m_queue.front().channelId);
    // Emitted last, when the queue and state are settled, so a slot may queue the message again;
    // it then joins at the back.
    emit acknowledgedMessageFailed(sentTo, ExtendedAcknowledgedMessage(sentTo, payload));
}

void ContinuousScanningSendChannel::close()
{
    qCDebug(lcAnt) << QStringLiteral("Closing send channel (channel #%1)").arg(m_channelNumber);
    // From here neither a broadcast nor a new message sets the channel going, and restart() leaves
    // it closed.
    m_state = CHANNEL_CLOSED;
    m_wrapper->closeChannel(m_channelNumber);
}

void ContinuousScanningSendChannel::reset()
{
    qCDebug(lcAnt) << QStringLiteral("Resetting ContinuousScanningSendChannel (channel #%1)").arg(m_channelNumber);
    m_state = NOT_ASSIGNED;
    m_sendTimer.stop();
    // The invalid id together with NOT_ASSIGNED is what sendAcknowledgedMessage() looks for to set
    // the channel up anew. The queue is dropped without failure signals.
    m_currentChannelId = ChannelId::createInvalidChannelId();
    m_queue.clear();
}

void ContinuousScanningSendChannel::restart()
{
    if (m_state == CHANNEL_CLOSED)
        return;
    qCDebug(lcAnt) << QStringLiteral("Setting up send channel #%1 again").arg(m_channelNumber);
    // A message in flight when the stick went away is sent again: it waits at
    // the head, and a repeated acknowledged page is harmless.
    m_sendTimer.stop();
    m_state = NOT_ASSIGNED;
    m_currentChannelId = ChannelId::createInvalidChannelId();
    // With nothing waiting, the setup is left to the next sendAcknowledgedMessage().
    if (!m_queue.empty()) {
        m_currentChannelId = m_queue.front().channelId;
        initialize();
    }
}

} // namespace velomira::ant
