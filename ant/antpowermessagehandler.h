#pragma once

#include "ant/antmessagehandler.h"

#include <deque>
#include <optional>

namespace velomira::ant {

// One bicycle-power broadcast with its receive time.
class PowerMessage
{
public:
    PowerMessage() = default;
    PowerMessage(const AntBroadcastMessage& message, ReceiveTime receiveTime)
        : m_message(message), m_receiveTime(receiveTime)
    {}

    quint8 page() const { return m_message.dataPage(); }
    quint8 eventCount() const { return m_message.contentByte(1); }
    quint8 instantaneousCadence() const { return m_message.contentByte(3); }
    bool hasCadence() const { return instantaneousCadence() != 0xFF; }
    quint16 instantaneousPower() const { return m_message.contentShort(6); }
    quint16 period() const { return m_message.contentShort(4); }
    quint16 accumulatedTorque() const { return m_message.contentShort(6); }
    quint16 slope() const { return bigEndian(2); }
    quint16 timestamp() const { return bigEndian(4); }
    quint16 torqueTicksTimestamp() const { return bigEndian(6); }
    quint16 ctfOffset() const { return bigEndian(6); }
    bool hasPedalBalance() const;
    int leftPedalBalance() const { return 100 - (m_message.contentByte(2) & 0x7F); }

    bool isPowerOnlyPage() const { return page() == 0x10; }
    bool isWheelTorquePage() const { return page() == 0x11; }
    bool isCrankTorquePage() const { return page() == 0x12; }
    bool isCrankTorqueFrequencyPage() const { return page() == 0x20; }
    bool isCalibrationPage() const { return page() == 0x01; }
    bool isCTFCalibrationPage() const
    {
        return isCalibrationPage() && m_message.contentByte(1) == 0x10 && m_message.contentByte(2) == 0x01;
    }
    bool isValid() const { return m_message.isValid(); }
    bool isExpired(ReceiveTime now) const { return m_receiveTime + std::chrono::seconds(15) < now; }
    ReceiveTime receiveTime() const { return m_receiveTime; }

private:
    quint16 bigEndian(int index) const
    {
        return quint16((m_message.contentByte(index) << 8) | m_message.contentByte(index + 1));
    }

    AntBroadcastMessage m_message;
    ReceiveTime m_receiveTime {};
};

// A power at or above this is no reading: more than the power page itself can
// carry (the rates have their limits beside the speed and cadence pages).
inline constexpr double MAXIMUM_POWER_WATTS = 65536.0;

// Power and rotation rate from two torque pages (wheel 0x11 or crank 0x12).
struct TorqueResult
{
    double rotationRateRpm = 0.0;
    int powerWatts = 0;
};
// Nothing when the period did not move (no finite rate), or when the rate
// (a cadence for crank pages, a wheel rate for wheel pages) or the power is
// physically impossible, as many events in one tick give.
std::optional<TorqueResult> torquePower(const PowerMessage& previous, const PowerMessage& current);

// Cadence and power from two crank-torque-frequency pages and the zero offset
// in Hz; nothing when the time or the slope gives no finite value, or when
// the cadence or the power is physically impossible.
struct CrankTorqueFrequencyResult
{
    int cadenceRpm = 0;
    int powerWatts = 0;
};
std::optional<CrankTorqueFrequencyResult> crankTorqueFrequencyPower(const PowerMessage& previous,
                                                                    const PowerMessage& current, quint16 zeroOffset);

// One ANT+ bicycle power meter.
class AntPowerMessageHandler : public AntMessageHandler
{
    Q_OBJECT
public:
    AntPowerMessageHandler(const ChannelId& channelId, QObject* parent = nullptr);

    quint16 zeroOffset() const { return m_zeroOffset; }

signals:
    void powerReceived(int deviceNumber, velomira::ant::AntSensorType antSensorType, int powerWatts);
    void cadenceReceived(int deviceNumber, velomira::ant::AntSensorType antSensorType, int cadence);
    void pedalBalanceReceived(int deviceNumber, velomira::ant::AntSensorType antSensorType, int leftPercent);
    void ctfOffsetChanged(ushort offset);

public slots:
    void handleBroadcastMessage(velomira::ant::AntBroadcastMessage message,
                                velomira::ant::ReceiveTime receiveTime = receiveTimeNow()) override;

private:
    void handlePowerOnlyPage(const PowerMessage& message);
    void handleTorquePage(PowerMessage& stored, const PowerMessage& message, bool crank);
    void handleCrankTorqueFrequencyPage(const PowerMessage& message);
    void handleCalibrationPage(const PowerMessage& message);

    PowerMessage m_powerOnly;
    PowerMessage m_wheelTorque;
    PowerMessage m_crankTorque;
    PowerMessage m_crankTorqueFrequency;
    quint16 m_zeroOffset = 500;
    std::deque<quint16> m_offsetSamples;
    ReceiveTime m_lastCalibrationTime {};
    ReceiveTime m_lastOffsetTime {};
};

} // namespace velomira::ant
