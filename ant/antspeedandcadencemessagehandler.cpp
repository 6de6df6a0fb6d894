#include "ant/antspeedandcadencemessagehandler.h"

#include "util/logging.h"

namespace velomira::ant {

namespace {
constexpr std::chrono::microseconds MAXIMUM_GAP {64'000'000};
constexpr float MAXIMUM_CADENCE = 256.0f;
} // namespace

std::optional<int> revolutionsPerMinute(quint16 previousTime, quint16 previousCount, quint16 currentTime,
                                        quint16 currentCount)
{
    if (currentTime == previousTime)
        return std::nullopt;
    const quint32 revolutions = quint16(currentCount - previousCount);
    const quint32 ticks = quint16(currentTime - previousTime);
    const float rate = static_cast<float>(revolutions * 61440u) / static_cast<float>(ticks);
    return static_cast<int>(rate);
}

AntSpeedAndCadenceMessageHandler::AntSpeedAndCadenceMessageHandler(const ChannelId& channelId, QObject* parent)
    : AntMessageHandler(channelId, parent)
{}

void AntSpeedAndCadenceMessageHandler::handleBroadcastMessage(AntBroadcastMessage message, ReceiveTime receiveTime)
{
    const auto type = static_cast<quint8>(antSensorType());
    const bool combined = antSensorType() == AntSensorType::SPEED_AND_CADENCE;
    if (!combined) {
        requestProductInformation(2);
        if (handleCommonPages(message))
            return;
    }

    if (m_previous.isValid() && m_previousReceiveTime + MAXIMUM_GAP >= receiveTime) {
        switch (type) {
        case quint8(AntSensorType::SPEED): {
            const SpeedMessage previous(m_previous), current(message);
            emitWheelSpeed(previous.speedEventTime(), previous.wheelRevolutions(), current.speedEventTime(),
                           current.wheelRevolutions());
            break;
        }
        case quint8(AntSensorType::CADENCE): {
            const CadenceMessage previous(m_previous), current(message);
            emitCadence(previous.cadenceEventTime(), previous.pedalRevolutions(), current.cadenceEventTime(),
                        current.pedalRevolutions());
            break;
        }
        case quint8(AntSensorType::SPEED_AND_CADENCE): {
            const SpeedAndCadenceMessage previous(m_previous), current(message);
            emitCadence(previous.cadenceEventTime(), previous.pedalRevolutions(), current.cadenceEventTime(),
                        current.pedalRevolutions());
            emitWheelSpeed(previous.speedEventTime(), previous.wheelRevolutions(), current.speedEventTime(),
                           current.wheelRevolutions());
            break;
        }
        default:
            qCWarning(lcAnt) << "Wrong sensor type. Only Speed&Cadence, Cadence or Speed is possible!";
            break;
        }
    }
    m_previous = message;
    m_previousReceiveTime = receiveTime;

    if (!combined)
        handleProfileProductPages(message);
}

void AntSpeedAndCadenceMessageHandler::emitCadence(quint16 previousTime, quint16 previousCount, quint16 currentTime,
                                                   quint16 currentCount)
{
    const auto rpm = revolutionsPerMinute(previousTime, previousCount, currentTime, currentCount);
    if (!rpm)
        return;
    if (static_cast<float>(*rpm) < MAXIMUM_CADENCE)
        emit cadenceReceived(deviceNumber(), AntSensorType::CADENCE, *rpm);
    else
        qCDebug(lcAnt) << "Cadence value is too high, ignoring. Received value:" << *rpm;
}

void AntSpeedAndCadenceMessageHandler::emitWheelSpeed(quint16 previousTime, quint16 previousCount,
                                                      quint16 currentTime, quint16 currentCount)
{
    if (const auto rpm = revolutionsPerMinute(previousTime, previousCount, currentTime, currentCount))
        emit wheelSpeedReceived(deviceNumber(), AntSensorType::SPEED, *rpm);
}

} // namespace velomira::ant
