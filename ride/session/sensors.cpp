/*
 * Merges the readings of up to two sensor hubs into one set of rider values, sent out as signals.
 * A reading must match the configured device and lie in range; measured power and cadence must
 * then also come from the sensor type that currently holds the source for that value. Arrival
 * times drive two separate checks: a rival reading can take over a source that has gone silent,
 * and a one-second timer sends zeros for sensors that are lost. Under the fixed power setting a
 * second timer makes up the values instead. Hub signals are connected on construction, but both
 * timers start only in initialize().
 */
#include "ride/session/sensors.h"

#include "model/sensortypes.h"
#include "model/virtualpower.h"
#include "sensor/isensorhub.h"
#include "util/logging.h"

#include <QTimer>

namespace velomira::ride {

using velomira::ant::AntSensorType;
using velomira::config::SimulationSetting;

namespace {
constexpr int MAX_HEART_RATE = 256;
constexpr int MAX_POWER = 2048;
constexpr int MAX_CADENCE = 256;
constexpr int MAX_PEDAL_BALANCE = 100;
// Beat intervals from 250 to 2000 ms correspond to 240 down to 30 beats per minute.
constexpr int MIN_RR_MS = 250;
constexpr int MAX_RR_MS = 2000;
// Silence lets a rival reading take over a source; the loss limit below decides when zeros are
// sent. The two are tested independently.
constexpr int SOURCE_SILENCE_SECONDS = 10;
constexpr qint64 LOST_SENSOR_MS = 10000;
constexpr int FIXED_POWER_STEP = 5;

QString sensorName(AntSensorType type)
{
    return SENSOR_TYPE_NAMES.value(type, QString::number(int(type)));
}
} // namespace

Sensors::Sensors(velomira::sensor::ISensorHub* antHub, velomira::sensor::ISensorHub* bleHub,
                 velomira::config::NamedSensorConfigurationGroup group, QObject* parent)
    : QObject(parent)
    , m_group(std::move(group))
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    const SimulationSetting setting = m_group.simulationSetting();
    // initialize() starts this timer without a null check, so the fixed power setting must stay
    // among the cases that create it.
    if (setting == SimulationSetting::FIXED_POWER || setting == SimulationSetting::VIRTUAL_POWER) {
        m_virtualPowerFunction = velomira::model::virtualPowerFunctionForTrainer(m_group.trainer());
        m_powerUpdateTimer = new QTimer(this);
        m_powerUpdateTimer->setInterval(250);
        connect(m_powerUpdateTimer, &QTimer::timeout, this, &Sensors::sendPowerUpdate);
    }
    if (setting == SimulationSetting::FIXED_POWER)
        m_fixedPowerWatts = m_group.fixedPower();

    connectHub(antHub);
    connectHub(bleHub);
    printSensorConfiguration();
}

// Both hubs feed the same handlers, so from here on a reading is identified only by device number
// and sensor type, not by the hub it came from.
void Sensors::connectHub(velomira::sensor::ISensorHub* hub)
{
    if (!hub)
        return;
    using Hub = velomira::sensor::ISensorHub;
    connect(hub, &Hub::heartRateReceived, this, &Sensors::onHeartRateReceived);
    connect(hub, &Hub::powerReceived, this, &Sensors::onPowerReceived);
    connect(hub, &Hub::cadenceReceived, this, &Sensors::onCadenceReceived);
    connect(hub, &Hub::wheelSpeedReceived, this, &Sensors::onWheelSpeedReceived);
    connect(hub, &Hub::rrIntervalReceived, this, &Sensors::onRrIntervalReceived);
    connect(hub, &Hub::pedalBalanceReceived, this, &Sensors::onPedalBalanceReceived);
}

// Replaces the time source for arrival stamps and for the silence and loss checks. Stamps already
// stored are not converted, so set it before readings arrive. The QTimer intervals do not follow
// this clock.
void Sensors::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime Sensors::now() const
{
    return m_clock();
}

// The number must match the configuration for this very type: a device set up only as a power
// meter has its cadence-type readings dropped.
bool Sensors::isSensorConfigured(int deviceNumber, AntSensorType sensorType) const
{
    const auto configuration = m_group.sensorConfigurationForSensorType(sensorType);
    return configuration.isValid() && configuration.deviceNumber() == deviceNumber;
}

int Sensors::pairedSmartTrainerDeviceNumber() const
{
    return m_group.sensorConfigurationForSensorType(AntSensorType::SMART_TRAINER).deviceNumber();
}

// Call once: another call would add a second lost-sensor timer while the first keeps running.
void Sensors::initialize()
{
    if (m_group.simulationSetting() == SimulationSetting::FIXED_POWER) {
        m_fixedPowerActive = true;
        m_powerUpdateTimer->start();
        // Sends the first values on the next pass of the event loop instead of after the first 250
        // ms interval.
        QTimer::singleShot(0, this, &Sensors::sendPowerUpdate);
    }
    setUpLostSensorChecking();
}

void Sensors::setUpLostSensorChecking()
{
    m_lostSensorTimer = new QTimer(this);
    m_lostSensorTimer->setInterval(1000);
    m_lostSensorTimer->setTimerType(Qt::CoarseTimer);
    connect(m_lostSensorTimer, &QTimer::timeout, this, &Sensors::checkForLostSensors);
    m_lostSensorTimer->start();
}

void Sensors::onHeartRateReceived(int deviceNumber, AntSensorType sensorType, int heartRateBpm)
{
    if (!isSensorConfigured(deviceNumber, sensorType))
        return;
    // Both limits are accepted: 256 passes, 257 is dropped. The return comes before the time
    // stamp, so a sensor sending nothing but illegal values counts as lost once its last good
    // reading is too old.
    if (heartRateBpm < 0 || heartRateBpm > MAX_HEART_RATE) {
        qCDebug(lcRide, "Illegal heart rate value [%d] received, ignoring..", heartRateBpm);
        return;
    }
    m_lastReadingTimes[sensorType] = now();
    emit heartRateBpmMeasured(heartRateBpm);
}

void Sensors::onPowerReceived(int deviceNumber, AntSensorType sensorType, int powerWatts)
{
    if (!isSensorConfigured(deviceNumber, sensorType))
        return;
    if (powerWatts < 0 || powerWatts > MAX_POWER) {
        qCDebug(lcRide, "Illegal power value [%d] received, ignoring..", powerWatts);
        return;
    }
    const QDateTime time = now();
    m_lastReadingTimes[sensorType] = time;
    m_powerSourceTimes[sensorType] = time;

    // Decides who supplies power. The holder's readings pass; a rival takes over a holder that has
    // gone silent, or at once if the holder is not a POWER sensor. With a POWER sensor that
    // reported 3 s ago, a trainer's reading is stamped but not sent.
    if (sensorType == m_powerSource) {
        emit powerWattsMeasured(powerWatts);
    } else if (m_powerSource != AntSensorType::NONE && sourceHasGoneSilent(m_powerSourceTimes, m_powerSource)) {
        qCDebug(lcRide).nospace() << "Power source " << int(m_powerSource) << " silent for "
                                  << SOURCE_SILENCE_SECONDS << "s -- releasing it to " << int(sensorType);
        m_powerSource = sensorType;
        emit powerWattsMeasured(powerWatts);
    } else if (m_powerSource != AntSensorType::POWER) {
        // A power meter is the most direct measurement, so only it keeps the
        // source against other kinds.
        m_powerSource = sensorType;
        emit powerWattsMeasured(powerWatts);
    }
}

// A type without a stored time is not silent, so NONE or a type that has never reported cannot
// trigger a takeover.
bool Sensors::sourceHasGoneSilent(const TimeMap& times, AntSensorType sensorType) const
{
    if (sensorType == AntSensorType::NONE)
        return false;
    const auto it = times.find(sensorType);
    if (it == times.end() || !it->second.isValid())
        return false;
    // Whole seconds are compared: 9999 ms gives 9 and is not silent, 10000 ms gives 10 and is.
    return it->second.msecsTo(now()) / 1000 >= SOURCE_SILENCE_SECONDS;
}

void Sensors::onCadenceReceived(int deviceNumber, AntSensorType sensorType, int cadenceRpm)
{
    if (!isSensorConfigured(deviceNumber, sensorType))
        return;
    if (cadenceRpm < 0 || cadenceRpm > MAX_CADENCE) {
        qCDebug(lcRide, "Illegal cadence value [%d] received, ignoring..", cadenceRpm);
        return;
    }
    const QDateTime time = now();
    m_lastReadingTimes[sensorType] = time;
    m_cadenceSourceTimes[sensorType] = time;

    // The source is freed before the zero check below, so a silent holder loses it even when the
    // reading that reveals this is itself discarded.
    if (sensorType != m_cadenceSource && sourceHasGoneSilent(m_cadenceSourceTimes, m_cadenceSource)) {
        qCDebug(lcRide).nospace() << "Cadence source " << int(m_cadenceSource) << " silent for "
                                  << SOURCE_SILENCE_SECONDS << "s -- releasing it to " << int(sensorType);
        m_cadenceSource = AntSensorType::NONE;
    }

    // Trainers report a zero cadence on their power and cadence profiles
    // while their own cadence is right; such a zero must not steal the source.
    if (cadenceRpm == 0 && (sensorType == AntSensorType::CADENCE || sensorType == AntSensorType::POWER)
        && deviceNumber == pairedSmartTrainerDeviceNumber()) {
        if (m_cadenceSource == sensorType)
            emit cadenceRpmMeasured(cadenceRpm);
        return;
    }

    // CADENCE takes the source from any holder, POWER from any but CADENCE, and SMART_TRAINER only
    // when it is free. If a trainer holds it and a power meter reports 90, the meter becomes the
    // source and 90 is sent.
    switch (sensorType) {
    case AntSensorType::CADENCE:
        m_cadenceSource = sensorType;
        break;
    case AntSensorType::SMART_TRAINER:
        if (m_cadenceSource == AntSensorType::NONE)
            m_cadenceSource = sensorType;
        break;
    case AntSensorType::POWER:
        if (m_cadenceSource != AntSensorType::CADENCE)
            m_cadenceSource = sensorType;
        break;
    default:
        break;
    }
    if (m_cadenceSource == sensorType)
        emit cadenceRpmMeasured(cadenceRpm);
}

void Sensors::onWheelSpeedReceived(int deviceNumber, AntSensorType sensorType, int wheelSpeedRpm)
{
    if (!isSensorConfigured(deviceNumber, sensorType))
        return;
    // Stamped before the setting is checked and before the power is calculated, so a speed sensor
    // counts as alive even when its reading yields no power.
    m_lastReadingTimes[sensorType] = now();
    if (m_group.simulationSetting() != SimulationSetting::VIRTUAL_POWER)
        return;
    // Millimetres per turn times turns per minute, converted to metres per second: 2100 mm at 300
    // rpm gives 2.1 * 300 / 60 = 10.5.
    const double metresPerSecond = m_group.wheelCircumferenceInMM() * 0.001 * wheelSpeedRpm / 60.0;
    const int watts = static_cast<int>(m_virtualPowerFunction(metresPerSecond));
    if (watts < 0 || watts > MAX_POWER) {
        qCDebug(lcRide, "Illegal power value [%d] after virtual power calculation, ignoring..", watts);
        return;
    }
    // Virtual power goes out directly, without consulting or changing m_powerSource.
    emit powerWattsMeasured(watts);
}

void Sensors::onRrIntervalReceived(int deviceNumber, AntSensorType sensorType, int rrMs)
{
    if (!isSensorConfigured(deviceNumber, sensorType))
        return;
    if (rrMs >= MIN_RR_MS && rrMs <= MAX_RR_MS)
        emit rrIntervalMeasured(rrMs);
}

void Sensors::onPedalBalanceReceived(int deviceNumber, AntSensorType sensorType, int leftPercent)
{
    if (!isSensorConfigured(deviceNumber, sensorType))
        return;
    if (leftPercent < 0 || leftPercent > MAX_PEDAL_BALANCE) {
        qCDebug(lcRide, "Illegal pedal balance value [%d] received, ignoring..", leftPercent);
        return;
    }
    // Balance follows the power source, so it describes the same sensor as the power being sent.
    // It stores no arrival time and therefore does not keep a sensor from counting as lost.
    if (m_powerSource == AntSensorType::NONE || m_powerSource == sensorType)
        emit pedalBalanceMeasured(leftPercent);
}

void Sensors::emitFixedPowerValues()
{
    emit powerWattsMeasured(m_fixedPowerWatts);
    // Cadence and heart rate are derived by integer division: 200 W gives 66 rpm and 100 bpm.
    emit cadenceRpmMeasured(m_fixedPowerWatts / 3);
    emit heartRateBpmMeasured(m_fixedPowerWatts / 2);
}

void Sensors::sendPowerUpdate()
{
    if (m_group.simulationSetting() == SimulationSetting::FIXED_POWER && m_fixedPowerActive)
        emitFixedPowerValues();
}

void Sensors::increaseFixedPower()
{
    if (m_group.simulationSetting() != SimulationSetting::FIXED_POWER || !m_fixedPowerActive)
        return;
    m_fixedPowerWatts = m_fixedPowerWatts < -4 ? 0 : m_fixedPowerWatts + FIXED_POWER_STEP;
    emitFixedPowerValues();
}

void Sensors::decreaseFixedPower()
{
    if (m_group.simulationSetting() != SimulationSetting::FIXED_POWER || !m_fixedPowerActive)
        return;
    // Stops at zero: 5 W becomes 0, while 6 W becomes 1.
    m_fixedPowerWatts = m_fixedPowerWatts < 6 ? 0 : m_fixedPowerWatts - FIXED_POWER_STEP;
    emitFixedPowerValues();
}

void Sensors::checkForLostSensors()
{
    const QDateTime time = now();
    // Only types that have delivered an accepted reading have an entry, so a configured sensor
    // that never reported is not announced as lost.
    for (const auto& [sensorType, lastReading] : m_lastReadingTimes) {
        if (lastReading.msecsTo(time) > LOST_SENSOR_MS) {
            // The set limits the log to one line per loss, whereas the zeros are repeated on each
            // check until a new reading arrives.
            if (m_lostSensors.insert(sensorType).second)
                qCDebug(lcRide).noquote() << "Lost sensor" << sensorName(sensorType);
            handeLostSensor(sensorType);
        } else if (m_lostSensors.erase(sensorType) > 0) {
            qCDebug(lcRide).noquote() << "Sensor back" << sensorName(sensorType);
        }
    }
}

// Leaves m_powerSource and m_cadenceSource unchanged; they move only when another sensor's reading
// arrives.
void Sensors::handeLostSensor(AntSensorType sensorType)
{
    // Zeros go out only for the value the lost device was supplying: while
    // another device holds the source, a zero would be a false drop in the
    // simulation and the recording.
    switch (sensorType) {
    case AntSensorType::POWER:
        if (m_powerSource == AntSensorType::POWER)
            emit powerWattsMeasured(0);
        if (m_cadenceSource == AntSensorType::NONE || m_cadenceSource == AntSensorType::POWER)
            emit cadenceRpmMeasured(0);
        break;
    case AntSensorType::CADENCE:
        emit cadenceRpmMeasured(0);
        break;
    case AntSensorType::SMART_TRAINER:
        if (m_powerSource == AntSensorType::SMART_TRAINER)
            emit powerWattsMeasured(0);
        if (m_cadenceSource == AntSensorType::SMART_TRAINER)
            emit cadenceRpmMeasured(0);
        break;
    case AntSensorType::HEART_RATE:
        emit heartRateBpmMeasured(0);
        break;
    case AntSensorType::SPEED:
        // Wheel speed supplies power only under this setting, so elsewhere its loss must not zero
        // the power.
        if (m_group.simulationSetting() == SimulationSetting::VIRTUAL_POWER)
            emit powerWattsMeasured(0);
        break;
    default:
        break;
    }
}

void Sensors::printSensorConfiguration() const
{
    qCDebug(lcRide) << "----- BEGIN Sensor configuration -----";
    for (const auto& [sensorType, configuration] : m_group.sensorConfigurations()) {
        qCDebug(lcRide).noquote() << "Using sensor with device number" << configuration.deviceNumber() << "as"
                                  << sensorName(sensorType);
    }
    if (m_group.simulationSetting() == SimulationSetting::VIRTUAL_POWER) {
        qCDebug(lcRide).noquote() << "Using Virtual Power, with power curve from"
                                  << TRAINER_MODEL_NAMES.value(m_group.trainer()) << "and wheel size"
                                  << m_group.wheelCircumferenceInMM() << "mm";
    }
    qCDebug(lcRide) << "----- END Sensor configuration -----";
}

} // namespace velomira::ride
