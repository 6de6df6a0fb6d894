#pragma once

#include "sensor/isensorhub.h"

namespace velomira::test {

// Stands in for the ANT or the Bluetooth hub: each call emits the matching
// hub signal at once, on the caller's thread.
class FakeSensorHub : public velomira::sensor::ISensorHub
{
    Q_OBJECT
public:
    using ISensorHub::ISensorHub;

    void sendHeartRate(int deviceNumber, velomira::ant::AntSensorType type, int bpm);
    void sendPower(int deviceNumber, velomira::ant::AntSensorType type, int watts);
    void sendCadence(int deviceNumber, velomira::ant::AntSensorType type, int rpm);
    void sendPedalBalance(int deviceNumber, velomira::ant::AntSensorType type, int leftPercent);
    void sendWheelSpeed(int deviceNumber, velomira::ant::AntSensorType type, int rpm);
    void sendRrInterval(int deviceNumber, velomira::ant::AntSensorType type, int rrMs);
};

} // namespace velomira::test
