#pragma once

#include "ant/antmessagehandler.h"

namespace velomira::ant {

// The three fields every heart-rate page repeats in bytes 4 to 7.
class HeartRateMessage
{
public:
    HeartRateMessage() = default;
    explicit HeartRateMessage(const AntBroadcastMessage& message);

    quint16 measurementTime() const { return m_measurementTime; }
    quint8 heartBeatCount() const { return m_heartBeatCount; }
    quint8 computedHeartRate() const { return m_computedHeartRate; }
    bool isNull() const { return m_measurementTime == 0 && m_heartBeatCount == 0 && m_computedHeartRate == 0; }

private:
    quint16 m_measurementTime = 0; // 1/1024 s
    quint8 m_heartBeatCount = 0;
    quint8 m_computedHeartRate = 0;
};

// The beat-to-beat time in milliseconds between two messages one beat apart,
// or -1 when they are not exactly one beat apart.
int rrIntervalMs(const HeartRateMessage& previous, const HeartRateMessage& current);

// One ANT+ heart-rate monitor.
class AntHeartRateMessageHandler : public AntMessageHandler
{
    Q_OBJECT
public:
    AntHeartRateMessageHandler(const ChannelId& channelId, QObject* parent = nullptr);

signals:
    void heartRateReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int heartRate);
    void rrIntervalReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int rrMs);

public slots:
    void handleBroadcastMessage(velomira::ant::AntBroadcastMessage message,
                                velomira::ant::ReceiveTime receiveTime = receiveTimeNow()) override;

private:
    HeartRateMessage m_previous;
};

} // namespace velomira::ant
