/*
 * Turns pairs of successive wheel and crank samples into revolutions per minute. The first sample
 * of each kind only sets the baseline, and a single-shot timer, restarted whenever the crank count
 * changes, reports cadence 0.
 */
#include "ble/blecyclingspeedcadencesensor.h"

#include "ble/gattuuids.h"
#include "util/logging.h"

namespace velomira::ble {

BleCyclingSpeedCadenceSensor::BleCyclingSpeedCadenceSensor(QObject* parent, BleContext* context)
    : BleSensorBase(gatt::CSC_SERVICE, gatt::CSC_MEASUREMENT, parent, context)
    , m_crankStandstillTimer(this->context().clock().createTimer(this))
{
    m_crankStandstillTimer->setSingleShot(true);
    m_crankStandstillTimer->setInterval(STANDSTILL_MS);
    connect(m_crankStandstillTimer, &BleTimer::timeout, this, [this] {
        qCDebug(lcBle).noquote() << "BLE-CSC: no crank revolution for" << STANDSTILL_MS << "ms -> cadence 0 (coasting)";
        emit cadenceRpmUpdated(0);
    });
}

// Dropping both baselines keeps a rate from being computed across a gap; stopping the timer
// prevents a late 0.
void BleCyclingSpeedCadenceSensor::resetDecoder()
{
    m_wheelSampleValid = false;
    m_crankSampleValid = false;
    m_crankStandstillTimer->stop();
}

void BleCyclingSpeedCadenceSensor::onPayload(const QByteArray& payload)
{
    const auto measurement = decode::csc(payload);
    if (!measurement)
        return;
    if (measurement->wheel) {
        if (m_wheelSampleValid) {
            if (const auto rpm = decode::wheelRate(m_previousWheel, *measurement->wheel))
                emit wheelRpmUpdated(*rpm);
        }
        m_previousWheel = *measurement->wheel;
        m_wheelSampleValid = true;
    }
    if (measurement->crank) {
        const auto& crank = *measurement->crank;
        if (m_crankSampleValid) {
            if (const auto rpm = decode::crankRate(m_previousCrank, crank))
                emit cadenceRpmUpdated(*rpm);
            // A repeated count leaves the timer running. If the count last changed at 10 s and
            // then stays the same, cadence 0 goes out at 13 s.
            if (crank.revolutions != m_previousCrank.revolutions)
                m_crankStandstillTimer->start();
        }
        m_previousCrank = crank;
        m_crankSampleValid = true;
    }
}

} // namespace velomira::ble
