/*
 * Declares the meeting point of a ride's sensor readings: they enter through slots that carry
 * device number and sensor type, and leave through signals that carry just the value. Between the
 * two lie the state of which source is in use, when it was last heard and which types are lost.
 * Timer slots stand beside the reading slots, so this state can also change when no reading
 * arrives.
 */
#pragma once

#include "config/sensorconfiguration.h"
#include "sensor/antsensortype.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <set>

// Forward declarations suffice for the pointers below; code that calls into these classes must
// include their headers.
class QTimer;

namespace velomira::sensor {
class ISensorHub;
}
namespace velomira::ant {
class AbstractAntCentralDispatch;
}
namespace velomira::ble {
class BleLiveSensorHub;
class BleFitnessMachineSensor;
class BleTacxFecSensor;
} // namespace velomira::ble

namespace velomira::ride {

// Merges the readings of both sensor hubs into one heart-rate, power,
// cadence, pedal-balance and RR stream for one ride, accepting only the
// devices of the rider's sensor group.
class Sensors : public QObject
{
    Q_OBJECT

public:
    // The wall clock; only differences between its readings matter.
    using Clock = std::function<QDateTime()>;

    // A literal nullptr for both hubs fits both constructors equally and does not compile; a typed
    // pointer decides which one is meant.
    Sensors(velomira::ant::AbstractAntCentralDispatch* antHub, velomira::ble::BleLiveSensorHub* bleHub,
            velomira::config::NamedSensorConfigurationGroup group, QObject* parent = nullptr);
    // Any pair of hubs; without the Bluetooth hub there are no Bluetooth trainer links.
    Sensors(velomira::sensor::ISensorHub* antHub, velomira::sensor::ISensorHub* bleHub,
            velomira::config::NamedSensorConfigurationGroup group, QObject* parent = nullptr);

    void setClock(Clock clock);

    velomira::ble::BleFitnessMachineSensor* bleTrainer() const;
    velomira::ble::BleTacxFecSensor* bleFecTrainer() const;

    bool isSensorConfigured(int deviceNumber, velomira::ant::AntSensorType sensorType) const;
    int pairedSmartTrainerDeviceNumber() const;

public slots:
    // A signal reaches only the receivers connected when it is emitted, so connect to the measured
    // signals before calling this to miss no value.
    void initialize();
    void increaseFixedPower();
    void decreaseFixedPower();

signals:
    void heartRateBpmMeasured(int heartRate);
    void powerWattsMeasured(int power);
    void cadenceRpmMeasured(int cadence);
    void pedalBalanceMeasured(int leftPercent);
    void rrIntervalMeasured(int rrMs);

private slots:
    void onHeartRateReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int heartRateBpm);
    void onPowerReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int powerWatts);
    void onCadenceReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int cadenceRpm);
    void onPedalBalanceReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int leftPercent);
    void onRrIntervalReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int rrMs);
    // Wheel speed is the one reading here without a signal of its own.
    void onWheelSpeedReceived(int deviceNumber, velomira::ant::AntSensorType sensorType, int wheelSpeedRpm);
    void sendPowerUpdate();
    void checkForLostSensors();

private:
    using TimeMap = std::map<velomira::ant::AntSensorType, QDateTime>;

    void connectHub(velomira::sensor::ISensorHub* hub);
    // Takes the map as an argument, so one check can serve both the power and the cadence sources;
    // being const, it cannot switch a source itself.
    bool sourceHasGoneSilent(const TimeMap& times, velomira::ant::AntSensorType sensorType) const;
    void handeLostSensor(velomira::ant::AntSensorType sensorType);
    void setUpLostSensorChecking();
    void printSensorConfiguration() const;
    void emitFixedPowerValues();
    QDateTime now() const;

    // Does not own the hub. It turns null by itself when the hub is destroyed, so test it before
    // each use.
    QPointer<velomira::ble::BleLiveSensorHub> m_bleHub;
    velomira::config::NamedSensorConfigurationGroup m_group;
    Clock m_clock;
    // Keyed by sensor type, not by device number: two devices of the same type share one entry,
    // and the later reading overwrites the earlier.
    TimeMap m_lastReadingTimes;
    std::set<velomira::ant::AntSensorType> m_lostSensors;
    TimeMap m_powerSourceTimes;
    TimeMap m_cadenceSourceTimes;
    // NONE stands for no source chosen, which is the state at the start.
    velomira::ant::AntSensorType m_powerSource = velomira::ant::AntSensorType::NONE;
    velomira::ant::AntSensorType m_cadenceSource = velomira::ant::AntSensorType::NONE;
    int m_fixedPowerWatts = 0;
    // Kept apart from the watts, so that a fixed power of 0 differs from having none.
    bool m_fixedPowerActive = false;
    // Empty until assigned, and calling an empty std::function throws, so test it first.
    std::function<double(double)> m_virtualPowerFunction;
    // Both timers are null until they are created, so code that may run earlier has to check.
    QTimer* m_powerUpdateTimer = nullptr;
    QTimer* m_lostSensorTimer = nullptr;
};

} // namespace velomira::ride
