/*
 * Decodes heart rate payloads and emits the rate, followed by the RR intervals the same payload
 * carries.
 */
#include "ble/bleheartratesensor.h"

#include "ble/gattdecoders.h"
#include "ble/gattuuids.h"

namespace velomira::ble {

BleHeartRateSensor::BleHeartRateSensor(QObject* parent, BleContext* context)
    : BleSensorBase(gatt::HEART_RATE_SERVICE, gatt::HEART_RATE_MEASUREMENT, parent, context)
{
}

void BleHeartRateSensor::onPayload(const QByteArray& payload)
{
    const auto measurement = decode::heartRate(payload);
    if (!measurement)
        return;
    emit heartRateUpdated(measurement->bpm);
    // One payload can hold several intervals; each gets its own signal, in decoded order.
    for (int rr : measurement->rrIntervalsMs)
        emit rrIntervalUpdated(rr);
}

} // namespace velomira::ble
