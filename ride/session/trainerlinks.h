#pragma once

#include "sensor/antsensortype.h"
#include "model/ridephysics.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace velomira::ride {

// The trainer operations of the ANT dispatch that the trainer control uses.
class AntTrainerLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void pairWithDevice(int deviceNumber) = 0;
    virtual void unpairFromDevice(int deviceNumber) = 0;
    virtual void setWeight(int deviceNumber, double riderKg, double bikeKg) = 0;
    virtual void setSlope(int deviceNumber, double slopeInPercent, velomira::model::crr rollingResistance,
                          double frontalArea) = 0;
    virtual void setRoadSurface(int deviceNumber, velomira::model::RoadSurface roadSurface) = 0;
    virtual void setTargetPower(int deviceNumber, double powerInWatts) = 0;
    // The device has shown itself as a smart trainer since the dispatch started.
    virtual bool hasSeenSmartTrainer(int deviceNumber) const = 0;

signals:
    void sensorFound(int deviceNumber, velomira::ant::AntSensorType sensorType);
};

// One Bluetooth trainer link. A fitness machine takes no weight and no road
// surface; those calls are not made to it.
class BleTrainerLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // False once the Bluetooth hub has deleted the link behind this one.
    virtual bool isAvailable() const = 0;
    virtual void requestControl() = 0;
    virtual void setWeight(double riderKg, double bikeKg) = 0;
    virtual void setTargetPower(int watts) = 0;
    virtual void setSimulationParameters(double gradePercent) = 0;
    virtual void setRoadSurface(velomira::model::RoadSurface roadSurface) = 0;
    virtual void stopOrPause() = 0;

    // The last state the trainer reported through controlProblemChanged.
    bool controlProblem() const { return m_controlProblem; }

signals:
    void controlGranted();
    void controlDenied(QString reason);
    void controlProblemChanged(bool problem);

protected:
    void reportControlProblem(bool problem);

private:
    bool m_controlProblem = false;
};

// What the Bluetooth hub tells a ride about its devices besides readings:
// sensors that went silent, and a power meter that is really a trainer.
class BleSensorWatch : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QStringList notRespondingSensorNames() const = 0;
    // Empty unless the configured power meter is a trainer.
    virtual QString powerDeviceTrainerName() const = 0;

signals:
    void sensorNotResponding(QString sensorName);
    void powerDeviceIsTrainer(QString deviceName);
};

// The links a ride reaches its trainer and the hubs' warnings through; each
// may be null and none is owned.
struct TrainerLinks
{
    AntTrainerLink* ant = nullptr;
    BleTrainerLink* fitnessMachine = nullptr;
    BleTrainerLink* tacxFec = nullptr;
    BleSensorWatch* bleWatch = nullptr;
};

} // namespace velomira::ride
