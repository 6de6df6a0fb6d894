#pragma once

#include "sensor/antsensortype.h"
#include "sensor/productinformation.h"
#include "model/virtualpower.h"

#include <QSettings>
#include <QString>

#include <map>
#include <vector>

namespace velomira::config {

enum SensorSource : int {
    ANT = 0,
    BLE = 1,
};

enum BleTrainerProtocol : int {
    FTMS = 0,
    TACX_FEC = 1,
};

// How a sensor group obtains the rider's power.
enum SimulationSetting : int {
    FIXED_POWER = 0,
    MEASURED_POWER = 1,
    VIRTUAL_POWER = 2,
};

// One configured sensor, reached over ANT+ by device number or over
// Bluetooth LE by address.
class SensorConfiguration
{
public:
    SensorConfiguration() = default;
    SensorConfiguration(velomira::ant::AntSensorType sensorType, int deviceNumber,
                        const velomira::ant::ProductInformation& productInformation);
    // The maker follows from the advertised name.
    SensorConfiguration(velomira::ant::AntSensorType sensorType, const QString& bleAddress, const QString& bleName,
                        BleTrainerProtocol protocol);

    SensorSource source() const { return m_source; }
    velomira::ant::AntSensorType sensorType() const { return m_sensorType; }
    int deviceNumber() const { return m_deviceNumber; }
    QString bleAddress() const { return m_bleAddress; }
    QString bleName() const { return m_bleName; }
    BleTrainerProtocol bleTrainerProtocol() const { return m_bleTrainerProtocol; }
    velomira::ant::ProductInformation productInformation() const { return m_productInformation; }
    QString vendorName() const { return m_productInformation.vendorName(); }
    bool isValid() const;

    // The ANT+ manufacturer id of a Bluetooth device, from its name; 0 when unknown.
    static int manufacturerForBleName(const QString& name);

    friend bool operator==(const SensorConfiguration& a, const SensorConfiguration& b);

private:
    SensorSource m_source = ANT;
    velomira::ant::AntSensorType m_sensorType = velomira::ant::AntSensorType::NONE;
    int m_deviceNumber = 0;
    velomira::ant::ProductInformation m_productInformation;
    QString m_bleAddress;
    QString m_bleName;
    BleTrainerProtocol m_bleTrainerProtocol = FTMS;
};

using SensorMap = std::map<velomira::ant::AntSensorType, SensorConfiguration>;

// A named set of sensors, at most one per type, with its simulation setting.
// The groups live in the settings store under "Sensor_Configuration"; every
// read builds fresh values.
class NamedSensorConfigurationGroup
{
public:
    NamedSensorConfigurationGroup() = default;
    NamedSensorConfigurationGroup(const QString& name, const SensorMap& sensors, SimulationSetting setting);

    QString name() const { return m_name; }
    const SensorMap& sensorConfigurations() const { return m_sensors; }
    SimulationSetting simulationSetting() const { return m_simulationSetting; }
    int fixedPower() const { return m_fixedPower; }
    velomira::model::VirtualPowerTrainer trainer() const { return m_trainer; }
    int wheelCircumferenceInMM() const { return m_wheelCircumference; }
    bool isValid() const { return !m_name.isNull(); }

    void setFixedPower(int watts) { m_fixedPower = watts; }
    void setTrainer(velomira::model::VirtualPowerTrainer trainer) { m_trainer = trainer; }
    void setWheelCircumferenceInMM(int millimetres) { m_wheelCircumference = millimetres; }

    SensorConfiguration sensorConfigurationForSensorType(velomira::ant::AntSensorType type) const;
    bool hasCadenceSensor() const;
    velomira::ant::ProductInformation smartTrainerProductInformation() const;

    // fixedPowerAllowed is the rider's fixed-power permission.
    static std::map<QString, NamedSensorConfigurationGroup> readFromSettings(bool fixedPowerAllowed);
    // The settings object stands in the group "configurations" of "Sensor_Configuration".
    static NamedSensorConfigurationGroup readSingleGroupFromSettings(QSettings& settings, const QString& name,
                                                                     bool fixedPowerAllowed);
    static NamedSensorConfigurationGroup selectedConfigurationGroup(bool fixedPowerAllowed);
    static void saveSelectedConfigurationGroup(const QString& name);
    static void addNamedSensorConfigurationGroup(const NamedSensorConfigurationGroup& group);
    static void removeConfigurationGroup(const QString& name);

private:
    QString m_name;
    SensorMap m_sensors;
    SimulationSetting m_simulationSetting = MEASURED_POWER;
    int m_fixedPower = 0;
    velomira::model::VirtualPowerTrainer m_trainer = velomira::model::VirtualPowerTrainer(0);
    int m_wheelCircumference = 0;
};

struct StaleSensor
{
    velomira::ant::AntSensorType sensorType = velomira::ant::AntSensorType::NONE;
    QString displayName;
    QString bleName;
    QString bleAddress;
    int failedSessions = 0;
};

// The translated name of a sensor type for messages about stale sensors.
QString staleSensorDisplayName(velomira::ant::AntSensorType type);

// Bluetooth sensors of the selected group that failed in ten or more
// sessions in a row and whose reminders the rider has not switched off.
std::vector<StaleSensor> staleSensorsInSelectedGroup();

// Removes the sensor of that type from the selected group and forgets its
// health record; false when the group has no such sensor.
bool removeSensorFromSelectedGroup(velomira::ant::AntSensorType type);

} // namespace velomira::config
