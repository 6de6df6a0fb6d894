/*
 * Turns successive broadcasts of a speed, cadence or combined sensor into rpm signals. A broadcast
 * carries running totals, not a rate, so the handler keeps the previous message and its receive
 * time and works on the difference between two messages. revolutionsPerMinute() does the
 * arithmetic on counters that roll over, while emitCadence() and emitWheelSpeed() apply their own
 * limit and send the signal. The first message, or one after too long a silence, merely becomes
 * the new starting point.
 */
#include "ant/antspeedandcadencemessagehandler.h"

#include "util/logging.h"

namespace velomira::ant {

namespace {
// The 16-bit event time rolls over every 65536 / 1024 = 64 s; across a longer silence the tick
// difference would be ambiguous.
constexpr std::chrono::microseconds MAXIMUM_GAP {64'000'000};
// A forward step of half the counter or more is the count going back.
constexpr quint32 MAXIMUM_REVOLUTION_STEP = 0x7fff;
} // namespace

std::optional<int> revolutionsPerMinute(quint16 previousTime, quint16 previousCount, quint16 currentTime,
                                        quint16 currentCount, float maximumRpm)
{
    // An unchanged time means the sensor repeated its last event; it would also make the divisor
    // below zero.
    if (currentTime == previousTime)
        return std::nullopt;
    // The cast back to 16 bits undoes the promotion to int and so absorbs a rollover: 2 - 65534
    // becomes 4.
    const quint32 revolutions = quint16(currentCount - previousCount);
    if (revolutions > MAXIMUM_REVOLUTION_STEP)
        return std::nullopt;
    const quint32 ticks = quint16(currentTime - previousTime);
    // 61440 is 60 s times 1024 ticks, so 1 revolution in 1024 ticks gives 60 rpm. The largest
    // product, 32767 * 61440, still fits 32 bits unsigned.
    const float rate = static_cast<float>(revolutions * 61440u) / static_cast<float>(ticks);
    // Checked before the conversion: an int cannot hold every quotient.
    if (!(rate < maximumRpm))
        return std::nullopt;
    return static_cast<int>(rate);
}

AntSpeedAndCadenceMessageHandler::AntSpeedAndCadenceMessageHandler(const ChannelId& channelId, QObject* parent)
    : AntMessageHandler(channelId, parent)
{}

void AntSpeedAndCadenceMessageHandler::handleBroadcastMessage(AntBroadcastMessage message, ReceiveTime receiveTime)
{
    const auto type = static_cast<quint8>(antSensorType());
    const bool combined = antSensorType() == AntSensorType::SPEED_AND_CADENCE;
    // The combined message has no page byte, so its data must not be read as a common page. A
    // common page returns here and leaves the stored event as it was.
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
    // Stored even when no rate came out: after a counter reset, the next message is measured from
    // the new count.
    m_previous = message;
    m_previousReceiveTime = receiveTime;

    if (!combined)
        handleProfileProductPages(message);
}

void AntSpeedAndCadenceMessageHandler::emitCadence(quint16 previousTime, quint16 previousCount, quint16 currentTime,
                                                   quint16 currentCount)
{
    // A repeated event passes silently, since sensors broadcast more often than they turn; a
    // rejected step with a new time is logged.
    if (const auto rpm = revolutionsPerMinute(previousTime, previousCount, currentTime, currentCount, MAXIMUM_CADENCE_RPM))
        emit cadenceReceived(deviceNumber(), AntSensorType::CADENCE, *rpm);
    else if (currentTime != previousTime)
        qCDebug(lcAnt) << "Crank count" << previousCount << "->" << currentCount << "in"
                       << quint16(currentTime - previousTime) << "ticks is no cadence, ignoring";
}

void AntSpeedAndCadenceMessageHandler::emitWheelSpeed(quint16 previousTime, quint16 previousCount,
                                                      quint16 currentTime, quint16 currentCount)
{
    if (const auto rpm = revolutionsPerMinute(previousTime, previousCount, currentTime, currentCount, MAXIMUM_WHEEL_RPM))
        emit wheelSpeedReceived(deviceNumber(), AntSensorType::SPEED, *rpm);
    else if (currentTime != previousTime)
        qCDebug(lcAnt) << "Wheel count" << previousCount << "->" << currentCount << "in"
                       << quint16(currentTime - previousTime) << "ticks is no wheel speed, ignoring";
}

} // namespace velomira::ant
