/*
 * Turns the broadcasts of one bicycle power meter into power, cadence and pedal balance signals.
 * Invalid messages are dropped and expired pages forgotten before a handler is chosen by page
 * number. Each reading comes from comparing a page with the stored one of its kind, so the first
 * page of a kind yields no reading, only a reference. Calibration pages set the zero offset that
 * later crank-torque-frequency pages are computed with.
 */
#include "ant/antpowermessagehandler.h"

#include "ant/antspeedandcadencemessagehandler.h"
#include "util/logging.h"

#include <cmath>
#include <numeric>

namespace velomira::ant {

namespace {
constexpr double PI_AS_USED = 3.14159;
constexpr std::chrono::microseconds CALIBRATION_GAP {3'000'000};
constexpr std::chrono::microseconds OFFSET_HOLD {10'000'000};
constexpr std::size_t OFFSET_SAMPLES = 5;

// Callers pass only values already bounded to the int range; halves round away from zero.
int roundToInt(double value)
{
    return static_cast<int>(std::round(value));
}
} // namespace

bool PowerMessage::hasPedalBalance() const
{
    // The top bit must be set and the low seven bits must be at most 100. 0xB7 passes with 55,
    // from which leftPedalBalance makes 45.
    const quint8 byte = m_message.contentByte(2);
    return isPowerOnlyPage() && byte >= 0x80 && byte <= 0xFE && (byte & 0x7F) <= 100;
}

std::optional<TorqueResult> torquePower(const PowerMessage& previous, const PowerMessage& current)
{
    // The casts to the counter's own width undo a wrap: a count going from 254 to 1 gives 3.
    const int events = quint8(current.eventCount() - previous.eventCount());
    const int period = quint16(current.period() - previous.period());
    const int torque = quint16(current.accumulatedTorque() - previous.accumulatedTorque());
    if (events == 0 || period == 0)
        return std::nullopt;
    TorqueResult result;
    // 122880 is 60 times 2048, so 2 events in a period of 4096 give 60 rpm. A torque difference of
    // 1280 is then 1280 / 64 = 20 Nm, and the power rounds to 126 W.
    result.rotationRateRpm = 122880.0 * events / period;
    const double maximumRpm = current.isCrankTorquePage() ? MAXIMUM_CADENCE_RPM : MAXIMUM_WHEEL_RPM;
    const double torqueNm = torque / (events * 32.0);
    const double watts = torqueNm * PI_AS_USED * result.rotationRateRpm / 30.0;
    // Checked before the conversion: an int cannot hold every quotient.
    if (!(result.rotationRateRpm < maximumRpm) || !(watts < MAXIMUM_POWER_WATTS))
        return std::nullopt;
    result.powerWatts = roundToInt(watts);
    return result;
}

std::optional<CrankTorqueFrequencyResult> crankTorqueFrequencyPower(const PowerMessage& previous,
                                                                    const PowerMessage& current, quint16 zeroOffset)
{
    const int events = quint8(current.eventCount() - previous.eventCount());
    const int timeTicks = quint16(current.timestamp() - previous.timestamp());
    const int torqueTicks = quint16(current.torqueTicksTimestamp() - previous.torqueTicksTimestamp());
    if (events == 0 || timeTicks == 0 || current.slope() == 0)
        return std::nullopt;
    // 1 event in 2000 ticks is 1 s and 60 rpm. With 700 torque ticks, an offset of 500 and a slope
    // of 100, the torque is 200 / 10 = 20 Nm, which makes 126 W.
    const double elapsed = timeTicks * 0.0005;
    const double cadence = 60.0 / (elapsed / events);
    // Checked before each conversion: an int cannot hold every quotient.
    if (!(cadence < MAXIMUM_CADENCE_RPM))
        return std::nullopt;
    CrankTorqueFrequencyResult result;
    result.cadenceRpm = roundToInt(cadence);
    const double torqueFrequency = 1.0 / (elapsed / torqueTicks);
    const double torque = (torqueFrequency - zeroOffset) / (current.slope() * 0.1);
    // A frequency below the zero offset gives a negative torque, which counts as 0 W. The cadence
    // used is the rounded one that is reported.
    const double watts = result.cadenceRpm * std::max(0.0, torque) * PI_AS_USED / 30.0;
    if (!(watts < MAXIMUM_POWER_WATTS))
        return std::nullopt;
    result.powerWatts = roundToInt(watts);
    return result;
}

AntPowerMessageHandler::AntPowerMessageHandler(const ChannelId& channelId, QObject* parent)
    : AntMessageHandler(channelId, parent)
{}

void AntPowerMessageHandler::handleBroadcastMessage(AntBroadcastMessage message, ReceiveTime receiveTime)
{
    requestProductInformation(0x50);
    const PowerMessage power(message, receiveTime);
    if (!power.isValid()) {
        qCDebug(lcAnt) << "Received an invalid power message with power" << power.instantaneousPower()
                       << "and cadence" << power.instantaneousCadence();
        return;
    }
    // Runs before the dispatch, so a page after a pause of over 15 s is not compared with counters
    // that may have wrapped meanwhile. It also lets power-only pages report again once torque
    // pages have stopped.
    for (PowerMessage* stored : {&m_powerOnly, &m_wheelTorque, &m_crankTorque, &m_crankTorqueFrequency})
        if (stored->isValid() && stored->isExpired(receiveTime))
            *stored = PowerMessage();

    if (power.isPowerOnlyPage())
        handlePowerOnlyPage(power);
    else if (power.isWheelTorquePage())
        handleTorquePage(m_wheelTorque, power, false);
    else if (power.isCrankTorquePage())
        handleTorquePage(m_crankTorque, power, true);
    else if (power.isCrankTorqueFrequencyPage())
        handleCrankTorqueFrequencyPage(power);
    else if (power.isCalibrationPage()) {
        if (power.isCTFCalibrationPage())
            handleCalibrationPage(power);
    } else
        handleCommonPages(message);
}

void AntPowerMessageHandler::handlePowerOnlyPage(const PowerMessage& message)
{
    // A repeated broadcast keeps its event count and is not reported again. Testing for a
    // difference lets the step from 255 to 0 count.
    const bool newEvent = m_powerOnly.isValid() && m_powerOnly.eventCount() != message.eventCount();
    if (newEvent && message.hasPedalBalance())
        emit pedalBalanceReceived(deviceNumber(), AntSensorType::POWER, message.leftPedalBalance());
    // A meter that also sends torque pages is measured by those.
    if (newEvent && !m_crankTorque.isValid() && !m_wheelTorque.isValid()) {
        if (message.hasCadence())
            emit cadenceReceived(deviceNumber(), AntSensorType::POWER, message.instantaneousCadence());
        emit powerReceived(deviceNumber(), AntSensorType::POWER, message.instantaneousPower());
    }
    // Stored even when torque pages supply the power, since a valid page here also silences
    // handleCrankTorqueFrequencyPage.
    m_powerOnly = message;
}

void AntPowerMessageHandler::handleTorquePage(PowerMessage& stored, const PowerMessage& message, bool crank)
{
    if (stored.isValid() && stored.eventCount() != message.eventCount()) {
        if (message.hasCadence())
            emit cadenceReceived(deviceNumber(), AntSensorType::POWER, message.instantaneousCadence());
        if (const auto result = torquePower(stored, message)) {
            // Only the rotation rate of a crank page is a cadence; a wheel page gives the wheel's.
            if (crank && !message.hasCadence())
                emit cadenceReceived(deviceNumber(), AntSensorType::POWER, roundToInt(result->rotationRateRpm));
            emit powerReceived(deviceNumber(), AntSensorType::POWER, result->powerWatts);
        }
    }
    // Replaced last, because torquePower needs the previous page. Repeats are stored too, which
    // renews the expiry time.
    stored = message;
}

void AntPowerMessageHandler::handleCrankTorqueFrequencyPage(const PowerMessage& message)
{
    if (m_crankTorqueFrequency.isValid() && !m_powerOnly.isValid()
        && m_crankTorqueFrequency.eventCount() != message.eventCount()) {
        if (const auto result = crankTorqueFrequencyPower(m_crankTorqueFrequency, message, m_zeroOffset)) {
            emit powerReceived(deviceNumber(), AntSensorType::POWER, result->powerWatts);
            emit cadenceReceived(deviceNumber(), AntSensorType::POWER, result->cadenceRpm);
        }
    }
    m_crankTorqueFrequency = message;
}

void AntPowerMessageHandler::handleCalibrationPage(const PowerMessage& message)
{
    const ReceiveTime now = message.receiveTime();
    // A gap of over 3 s starts a new series. Pages ignored during the hold below still count as
    // neighbours here.
    if (now - m_lastCalibrationTime > CALIBRATION_GAP)
        m_offsetSamples.clear();
    m_lastCalibrationTime = now;
    if (now - m_lastOffsetTime <= OFFSET_HOLD)
        return;

    m_offsetSamples.push_back(message.ctfOffset());
    if (m_offsetSamples.size() > OFFSET_SAMPLES)
        m_offsetSamples.pop_front();
    if (m_offsetSamples.size() != OFFSET_SAMPLES)
        return;

    const double mean = std::accumulate(m_offsetSamples.begin(), m_offsetSamples.end(), 0.0) / OFFSET_SAMPLES;
    double squares = 0.0;
    for (quint16 sample : m_offsetSamples)
        squares += (mean - sample) * (mean - sample);
    const double deviation = std::sqrt(squares / OFFSET_SAMPLES);
    // 498, 500, 502, 500, 500 deviate by sqrt(8 / 5) = 1.26 and set the offset to 500. 490, 500,
    // 510, 500, 500 deviate by 6.3, so the window slides on with the next page.
    if (deviation < 4.0) {
        m_zeroOffset = static_cast<quint16>(roundToInt(mean));
        m_offsetSamples.clear();
        m_lastOffsetTime = now;
        emit ctfOffsetChanged(m_zeroOffset);
    }
}

} // namespace velomira::ant
