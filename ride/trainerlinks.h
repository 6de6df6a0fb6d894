/*
 * Gives the trainer control abstract links to ANT and Bluetooth trainers, so that it can drive
 * them without knowing the dispatch or sensor classes. One ANT link serves many trainers and takes
 * a device number in its calls, while a Bluetooth link stands for a single trainer. Commands
 * return nothing; news from a trainer comes back as signals. The concrete links hold their
 * dispatch or sensor through a QPointer, which turns null when that object is deleted elsewhere.
 */
#pragma once

#include "sensor/antsensortype.h"
#include "model/ridephysics.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace velomira::ant {
class ContinuousScanningAntCentralDispatch;
}
namespace velomira::ble {
class BleFitnessMachineSensor;
class BleTacxFecSensor;
} // namespace velomira::ble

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
    // The slope is in percent: a rise of 5 m over 100 m is 5, not 0.05.
    virtual void setSlope(int deviceNumber, double slopeInPercent, velomira::model::crr rollingResistance,
                          double frontalArea) = 0;
    virtual void setRoadSurface(int deviceNumber, velomira::model::RoadSurface roadSurface) = 0;
    virtual void setTargetPower(int deviceNumber, double powerInWatts) = 0;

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
    // Returns before the outcome is known to the caller; the answer comes through controlGranted
    // or controlDenied, so connect to those first.
    virtual void requestControl() = 0;
    virtual void setWeight(double riderKg, double bikeKg) = 0;
    // Takes whole watts, unlike the ANT link, so a fractional target has to be converted by the
    // caller.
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
    // The only way for a subclass to change the state behind controlProblem(), as the field itself
    // is private.
    void reportControlProblem(bool problem);

private:
    bool m_controlProblem = false;
};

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

private:
    // Not owned. It can become null at any time between two calls, so test it before each use.
    QPointer<velomira::ant::ContinuousScanningAntCentralDispatch> m_dispatch;
};

class FitnessMachineTrainerLink : public BleTrainerLink
{
    Q_OBJECT
public:
    FitnessMachineTrainerLink(velomira::ble::BleFitnessMachineSensor* sensor, QObject* parent = nullptr);

    // Turns false by itself when the sensor is deleted. No signal of this interface tells of it,
    // so callers have to ask.
    bool isAvailable() const override { return !m_sensor.isNull(); }
    void requestControl() override;
    // Does nothing, so that code written against BleTrainerLink can treat both kinds of trainer
    // alike.
    void setWeight(double, double) override {}
    void setTargetPower(int watts) override;
    void setSimulationParameters(double gradePercent) override;
    void setRoadSurface(velomira::model::RoadSurface) override {}
    void stopOrPause() override;

private:
    QPointer<velomira::ble::BleFitnessMachineSensor> m_sensor;
};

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

} // namespace velomira::ride
