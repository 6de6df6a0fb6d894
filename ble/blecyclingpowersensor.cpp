#include "ble/blecyclingpowersensor.h"

#include "ble/gattuuids.h"
#include "util/logging.h"

namespace velomira::ble {

BleCyclingPowerSensor::BleCyclingPowerSensor(QObject* parent, BleContext* context)
    : BleSensorBase(gatt::CYCLING_POWER_SERVICE, gatt::CYCLING_POWER_MEASUREMENT, parent, context)
    , m_coastingTimer(&this->context().clock())
{
}

void BleCyclingPowerSensor::resetDecoder()
{
    m_crankSampleValid = false;
    m_coastingReported = false;
    m_coastingTimer.invalidate();
}

void BleCyclingPowerSensor::onPayload(const QByteArray& payload)
{
    const auto measurement = decode::cyclingPower(payload);
    if (!measurement)
        return;
    emit powerWattsUpdated(measurement->watts);
    if (measurement->pedalBalance)
        emit pedalBalanceUpdated(*measurement->pedalBalance);
    if (!measurement->crank)
        return;
    const auto& crank = *measurement->crank;
    if (m_crankSampleValid) {
        if (const auto rpm = decode::crankRate(m_previousCrank, crank))
            emit cadenceRpmUpdated(*rpm);
        if (crank.revolutions != m_previousCrank.revolutions || !m_coastingTimer.isValid()) {
            m_coastingTimer.start();
            m_coastingReported = false;
        } else if (!m_coastingReported && m_coastingTimer.elapsed() >= COASTING_MS) {
            m_coastingReported = true;
            qCInfo(lcBle).noquote() << "BLE-Power: crank unchanged for" << COASTING_MS << "ms -> cadence 0 (coasting)";
            emit cadenceRpmUpdated(0);
        }
    }
    m_previousCrank = crank;
    m_crankSampleValid = true;
}

} // namespace velomira::ble
