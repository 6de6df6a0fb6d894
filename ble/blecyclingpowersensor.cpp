/*
 * Decodes each payload into signals: watts first, then pedal balance and cadence when the payload
 * carries them. Cadence needs the crank history in m_crankCadence, which resetDecoder clears.
 */
#include "ble/blecyclingpowersensor.h"

#include "ble/gattuuids.h"
#include "util/logging.h"

namespace velomira::ble {

// The clock comes from the base's context(), since the parameter of that name may be null.
BleCyclingPowerSensor::BleCyclingPowerSensor(QObject* parent, BleContext* context)
    : BleSensorBase(gatt::CYCLING_POWER_SERVICE, gatt::CYCLING_POWER_MEASUREMENT, parent, context)
    , m_crankCadence(this->context().clock())
{
}

void BleCyclingPowerSensor::resetDecoder()
{
    m_crankCadence.reset();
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
    const auto cadence = m_crankCadence.add(*measurement->crank);
    if (cadence.rpm)
        emit cadenceRpmUpdated(*cadence.rpm);
    // Without this explicit 0, listeners would go on showing the last cadence while the rider
    // coasts.
    if (cadence.coastingStarted) {
        qCInfo(lcBle).noquote() << "BLE-Power: crank unchanged for" << COASTING_MS << "ms -> cadence 0 (coasting)";
        emit cadenceRpmUpdated(0);
    }
}

} // namespace velomira::ble
