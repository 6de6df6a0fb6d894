#pragma once

#include "sensor/antsensortype.h"

#include <QObject>

namespace velomira::sensor {

// What a source of live readings offers the ride engine. The sensor type names
// the kind of device that measured the value, not the kind of value: a cadence
// from a power meter arrives as POWER. Bluetooth hubs send device number 0.
class ISensorHub : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void heartRateReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int bpm);
    void powerReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int watts);
    void cadenceReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int rpm);
    void pedalBalanceReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int leftPercent);
    void wheelSpeedReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int rpm);
    void rrIntervalReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int rrMs);
};

} // namespace velomira::sensor
