/*
 * Each link class pairs a link interface with a guarded pointer to the object that does the work,
 * so the ride can steer a trainer without knowing which radio or protocol carries the command. The
 * Bluetooth links also say whether their sensor still exists, which callers check before use.
 * HubTrainerLinks creates the links and hands them out as one set, which is valid only while it
 * lives.
 */
#pragma once

// The trainer links over the concrete ANT dispatch and Bluetooth hub, made by
// whoever owns the hubs and handed to the ride as its TrainerLinks.

#include "ride/session/trainerlinks.h"

#include <QObject>
#include <QPointer>

namespace velomira::ant {
// Named but not defined here, so that including this header does not pull in the ANT and Bluetooth
// headers. Code that calls into these classes belongs in the .cpp, which has their definitions.
class ContinuousScanningAntCentralDispatch;
}
namespace velomira::ble {
class BleFitnessMachineSensor;
class BleLiveSensorHub;
class BleTacxFecSensor;
} // namespace velomira::ble

namespace velomira::ride {

// Every command carries a device number because one dispatch can serve several devices; the
// Bluetooth links are each bound to a single sensor and need none.
class AntDispatchTrainerLink : public AntTrainerLink
{
    Q_OBJECT
public:
    AntDispatchTrainerLink(velomira::ant::ContinuousScanningAntCentralDispatch* dispatch, QObject* parent = nullptr);

    void pairWithDevice(int deviceNumber) override;
    void unpairFromDevice(int deviceNumber) override;
    void setWeight(int deviceNumber, double riderKg, double bikeKg) override;
    void setSlope(int deviceNumber, double slopeInPercent, velomira::model::crr rollingResistance,
                  double frontalArea) override;
    void setRoadSurface(int deviceNumber, velomira::model::RoadSurface roadSurface) override;
    void setTargetPower(int deviceNumber, double powerInWatts) override;
    bool hasSeenSmartTrainer(int deviceNumber) const override;

private:
    QPointer<velomira::ant::ContinuousScanningAntCentralDispatch> m_dispatch;
};

class FitnessMachineTrainerLink : public BleTrainerLink
{
    Q_OBJECT
public:
    FitnessMachineTrainerLink(velomira::ble::BleFitnessMachineSensor* sensor, QObject* parent = nullptr);

    // True while the sensor object exists. It does not tell whether the trainer is connected or
    // has granted control. The pointer is set only in the constructor, so once false it stays
    // false.
    bool isAvailable() const override { return !m_sensor.isNull(); }
    void requestControl() override;
    // Deliberately empty: the interface demands the method, but this link forwards no weights, so
    // callers may call it without effect.
    void setWeight(double, double) override {}
    void setTargetPower(int watts) override;
    void setSimulationParameters(double gradePercent) override;
    // Also without effect, so a road surface reaches a Bluetooth trainer only over the Tacx link.
    void setRoadSurface(velomira::model::RoadSurface) override {}
    void stopOrPause() override;

private:
    QPointer<velomira::ble::BleFitnessMachineSensor> m_sensor;
};

// Forwards the full set of commands, including the weights and road surface that the fitness
// machine link drops.
class TacxFecTrainerLink : public BleTrainerLink
{
    Q_OBJECT
public:
    TacxFecTrainerLink(velomira::ble::BleTacxFecSensor* sensor, QObject* parent = nullptr);

    bool isAvailable() const override { return !m_sensor.isNull(); }
    void requestControl() override;
    void setWeight(double riderKg, double bikeKg) override;
    void setTargetPower(int watts) override;
    void setSimulationParameters(double gradePercent) override;
    void setRoadSurface(velomira::model::RoadSurface roadSurface) override;
    void stopOrPause() override;

private:
    QPointer<velomira::ble::BleTacxFecSensor> m_sensor;
};

// Observes only: it passes on the hub's reports about its sensors and sends no commands.
class BleHubSensorWatch : public BleSensorWatch
{
    Q_OBJECT
public:
    BleHubSensorWatch(velomira::ble::BleLiveSensorHub* hub, QObject* parent = nullptr);

    QStringList notRespondingSensorNames() const override;
    QString powerDeviceTrainerName() const override;

private:
    QPointer<velomira::ble::BleLiveSensorHub> m_hub;
};

// Every link the two hubs offer, owned here. The Bluetooth trainer links
// follow the trainer the hub has at construction, so they are made for each ride.
class HubTrainerLinks : public QObject
{
    Q_OBJECT
public:
    HubTrainerLinks(velomira::ant::ContinuousScanningAntCentralDispatch* antDispatch,
                    velomira::ble::BleLiveSensorHub* bleHub, QObject* parent = nullptr);

    const TrainerLinks& links() const { return m_links; }

private:
    // Plain access to the links; their ownership lies in the QObject parent set at construction.
    TrainerLinks m_links;
};

} // namespace velomira::ride
