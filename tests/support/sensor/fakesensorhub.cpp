#include "fakesensorhub.h"

namespace velomira::test {

void FakeSensorHub::sendHeartRate(int deviceNumber, velomira::ant::AntSensorType type, int bpm)
{
    emit heartRateReceived(deviceNumber, type, bpm);
}

void FakeSensorHub::sendPower(int deviceNumber, velomira::ant::AntSensorType type, int watts)
{
    emit powerReceived(deviceNumber, type, watts);
}

void FakeSensorHub::sendCadence(int deviceNumber, velomira::ant::AntSensorType type, int rpm)
{
    emit cadenceReceived(deviceNumber, type, rpm);
}

void FakeSensorHub::sendPedalBalance(int deviceNumber, velomira::ant::AntSensorType type, int leftPercent)
{
    emit pedalBalanceReceived(deviceNumber, type, leftPercent);
}

void FakeSensorHub::sendWheelSpeed(int deviceNumber, velomira::ant::AntSensorType type, int rpm)
{
    emit wheelSpeedReceived(deviceNumber, type, rpm);
}

void FakeSensorHub::sendRrInterval(int deviceNumber, velomira::ant::AntSensorType type, int rrMs)
{
    emit rrIntervalReceived(deviceNumber, type, rrMs);
}

} // namespace velomira::test
