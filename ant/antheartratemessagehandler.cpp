/*
 * Turns heart-rate broadcasts into heart-rate and beat-interval signals by comparing each message
 * with the one before, kept in m_previous.
 */
#include "ant/antheartratemessagehandler.h"

namespace velomira::ant {

HeartRateMessage::HeartRateMessage(const AntBroadcastMessage& message)
{
    // An invalid message leaves the fields at zero, which isNull() reports.
    if (!message.isValid())
        return;
    m_measurementTime = message.contentShort(4);
    m_heartBeatCount = message.contentByte(6);
    m_computedHeartRate = message.contentByte(7);
}

int rrIntervalMs(const HeartRateMessage& previous, const HeartRateMessage& current)
{
    if (previous.isNull() || current.measurementTime() == previous.measurementTime())
        return -1;
    // The cast keeps the count right across its wrap: 255 to 0 is still one beat.
    if (quint8(current.heartBeatCount() - previous.heartBeatCount()) != 1)
        return -1;
    const quint32 ticks = quint16(current.measurementTime() - previous.measurementTime());
    // Rounds to the nearest millisecond. Times 65000 and 488 give 1024 ticks after the wrap, so
    // 1000 ms.
    return int((ticks * 1000 + 512) >> 10);
}

AntHeartRateMessageHandler::AntHeartRateMessageHandler(const ChannelId& channelId, QObject* parent)
    : AntMessageHandler(channelId, parent)
{}

void AntHeartRateMessageHandler::handleBroadcastMessage(AntBroadcastMessage message, ReceiveTime)
{
    const HeartRateMessage current(message);
    // An unchanged measurement time means a repeat of the same beat, which is not reported again.
    if (m_previous.isNull() || current.measurementTime() != m_previous.measurementTime()) {
        emit heartRateReceived(deviceNumber(), AntSensorType::HEART_RATE, current.computedHeartRate());
        const int rr = rrIntervalMs(m_previous, current);
        if (rr >= 0)
            emit rrIntervalReceived(deviceNumber(), AntSensorType::HEART_RATE, rr);
    }
    m_previous = current;
    handleProfileProductPages(message);
}

} // namespace velomira::ant
