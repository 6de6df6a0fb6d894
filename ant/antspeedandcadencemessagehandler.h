#pragma once

#include "ant/antmessagehandler.h"

#include <optional>

namespace velomira::ant {

// The combined sensor's message; it has no page byte. Times in 1/1024 s.
class SpeedAndCadenceMessage
{
public:
    explicit SpeedAndCadenceMessage(const AntBroadcastMessage& message) : m_message(message) {}
    quint16 cadenceEventTime() const { return m_message.contentShort(0); }
    quint16 pedalRevolutions() const { return m_message.contentShort(2); }
    quint16 speedEventTime() const { return m_message.contentShort(4); }
    quint16 wheelRevolutions() const { return m_message.contentShort(6); }

private:
    AntBroadcastMessage m_message;
};

// Speed sensor pages: every page carries the wheel event in bytes 4 to 7.
class SpeedMessage
{
public:
    explicit SpeedMessage(const AntBroadcastMessage& message) : m_message(message) {}
    quint16 speedEventTime() const { return m_message.contentShort(4); }
    quint16 wheelRevolutions() const { return m_message.contentShort(6); }

private:
    AntBroadcastMessage m_message;
};

// Cadence sensor pages: every page carries the crank event in bytes 4 to 7.
class CadenceMessage
{
public:
    explicit CadenceMessage(const AntBroadcastMessage& message) : m_message(message) {}
    quint16 cadenceEventTime() const { return m_message.contentShort(4); }
    quint16 pedalRevolutions() const { return m_message.contentShort(6); }

private:
    AntBroadcastMessage m_message;
};

// Rates at or above these are no reading: a cadence of 256 rpm, a wheel
// turning 3000 times a minute (some 380 km/h).
inline constexpr float MAXIMUM_CADENCE_RPM = 256.0f;
inline constexpr float MAXIMUM_WHEEL_RPM = 3000.0f;

// Revolutions per minute between two events (times in 1/1024 s, both fields
// rolling over at 65536), truncated. Nothing when no new event happened, when
// the count stepped back (a sensor reset or a new battery) or when the rate
// reaches maximumRpm.
std::optional<int> revolutionsPerMinute(quint16 previousTime, quint16 previousCount, quint16 currentTime,
                                        quint16 currentCount, float maximumRpm);

// One ANT+ speed, cadence or combined speed and cadence sensor. Its values
// always carry CADENCE or SPEED, also those of a combined sensor.
class AntSpeedAndCadenceMessageHandler : public AntMessageHandler
{
    Q_OBJECT
public:
    AntSpeedAndCadenceMessageHandler(const ChannelId& channelId, QObject* parent = nullptr);

signals:
    void cadenceReceived(int deviceNumber, velomira::ant::AntSensorType antSensorType, int cadenceRpm);
    void wheelSpeedReceived(int deviceNumber, velomira::ant::AntSensorType antSensorType, int wheelSpeedRpm);

public slots:
    void handleBroadcastMessage(velomira::ant::AntBroadcastMessage message,
                                velomira::ant::ReceiveTime receiveTime = receiveTimeNow()) override;

private:
    void emitCadence(quint16 previousTime, quint16 previousCount, quint16 currentTime, quint16 currentCount);
    void emitWheelSpeed(quint16 previousTime, quint16 previousCount, quint16 currentTime, quint16 currentCount);

    ReceiveTime m_previousReceiveTime {};
    AntBroadcastMessage m_previous;
};

} // namespace velomira::ant
