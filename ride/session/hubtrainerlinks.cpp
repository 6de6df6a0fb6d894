/*
 * Adapts the ANT dispatch, the two Bluetooth trainer sensors and the Bluetooth hub to the link
 * interfaces that the ride works with. Commands go down through a link to its sensor or dispatch,
 * and signals come back up through connections made in the constructors. The links do not own what
 * they wrap: they hold it by QPointer, so a command after its destruction does nothing and a query
 * gives an empty or false answer. HubTrainerLinks builds the set once, from whatever the hubs
 * offer at that moment, and owns the links as their QObject parent.
 */
#include "ride/session/hubtrainerlinks.h"

#include "ant/continuousscanningantcentraldispatch.h"
#include "ble/blefitnessmachinesensor.h"
#include "ble/blelivesensorhub.h"
#include "ble/bletacxfecsensor.h"

namespace velomira::ride {

AntDispatchTrainerLink::AntDispatchTrainerLink(velomira::ant::ContinuousScanningAntCentralDispatch* dispatch,
                                               QObject* parent)
    : AntTrainerLink(parent)
    , m_dispatch(dispatch)
{
    // connect() needs a real sender. Without a dispatch the link still exists, but stays silent
    // and ignores commands.
    if (dispatch) {
        // Signal to signal: each sighting is passed on unfiltered, for other sensor types and
        // device numbers too, so the receiver has to pick out its own trainer.
        connect(dispatch, &velomira::ant::ContinuousScanningAntCentralDispatch::sensorFound, this,
                &AntTrainerLink::sensorFound);
    }
}

void AntDispatchTrainerLink::pairWithDevice(int deviceNumber)
{
    // The dispatch may be destroyed before this link. The QPointer is null from then on and the
    // command is dropped; the other commands here rely on the same test.
    if (m_dispatch)
        m_dispatch->pairWithDevice(deviceNumber);
}

void AntDispatchTrainerLink::unpairFromDevice(int deviceNumber)
{
    if (m_dispatch)
        m_dispatch->unpairFromDevice(deviceNumber);
}

void AntDispatchTrainerLink::setWeight(int deviceNumber, double riderKg, double bikeKg)
{
    if (m_dispatch)
        m_dispatch->setWeight(deviceNumber, riderKg, bikeKg);
}

void AntDispatchTrainerLink::setSlope(int deviceNumber, double slopeInPercent, velomira::model::crr rollingResistance,
                                      double frontalArea)
{
    if (m_dispatch)
        m_dispatch->setSlope(deviceNumber, slopeInPercent, rollingResistance, frontalArea);
}

void AntDispatchTrainerLink::setRoadSurface(int deviceNumber, velomira::model::RoadSurface roadSurface)
{
    if (m_dispatch)
        m_dispatch->setRoadSurface(deviceNumber, roadSurface);
}

void AntDispatchTrainerLink::setTargetPower(int deviceNumber, double powerInWatts)
{
    if (m_dispatch)
        m_dispatch->setTargetPower(deviceNumber, powerInWatts);
}

bool AntDispatchTrainerLink::hasSeenSmartTrainer(int deviceNumber) const
{
    // A dispatch that is gone counts as not having seen the trainer.
    return m_dispatch && m_dispatch->hasSeenSmartTrainer(deviceNumber);
}

FitnessMachineTrainerLink::FitnessMachineTrainerLink(velomira::ble::BleFitnessMachineSensor* sensor, QObject* parent)
    : BleTrainerLink(parent)
    , m_sensor(sensor)
{
    // A link without a sensor is allowed: it reports itself unavailable and its commands do
    // nothing.
    if (!sensor)
        return;
    using Sensor = velomira::ble::BleFitnessMachineSensor;
    connect(sensor, &Sensor::controlGranted, this, &BleTrainerLink::controlGranted);
    connect(sensor, &Sensor::controlDenied, this, &BleTrainerLink::controlDenied);
    // Unlike the two signals above, this one goes through a method of the link instead of straight
    // on to the link's own signal.
    connect(sensor, &Sensor::controlProblemChanged, this, &FitnessMachineTrainerLink::reportControlProblem);
}

void FitnessMachineTrainerLink::requestControl()
{
    if (m_sensor)
        m_sensor->requestControl();
}

void FitnessMachineTrainerLink::setTargetPower(int watts)
{
    if (m_sensor)
        m_sensor->setTargetPower(watts);
}

void FitnessMachineTrainerLink::setSimulationParameters(double gradePercent)
{
    if (m_sensor)
        m_sensor->setSimulationParameters(gradePercent);
}

void FitnessMachineTrainerLink::stopOrPause()
{
    if (m_sensor)
        m_sensor->stopOrPause();
}

TacxFecTrainerLink::TacxFecTrainerLink(velomira::ble::BleTacxFecSensor* sensor, QObject* parent)
    : BleTrainerLink(parent)
    , m_sensor(sensor)
{
    // The early return leaves m_sensor null, so isAvailable() is false from the start and stays
    // so.
    if (!sensor)
        return;
    using Sensor = velomira::ble::BleTacxFecSensor;
    connect(sensor, &Sensor::controlGranted, this, &BleTrainerLink::controlGranted);
    connect(sensor, &Sensor::controlDenied, this, &BleTrainerLink::controlDenied);
    connect(sensor, &Sensor::controlProblemChanged, this, &TacxFecTrainerLink::reportControlProblem);
}

void TacxFecTrainerLink::requestControl()
{
    if (m_sensor)
        m_sensor->requestControl();
}

void TacxFecTrainerLink::setWeight(double riderKg, double bikeKg)
{
    // This link passes the weights on to its sensor, whereas the fitness machine link ignores
    // them.
    if (m_sensor)
        m_sensor->setWeight(riderKg, bikeKg);
}

void TacxFecTrainerLink::setTargetPower(int watts)
{
    if (m_sensor)
        m_sensor->setTargetPower(watts);
}

void TacxFecTrainerLink::setSimulationParameters(double gradePercent)
{
    if (m_sensor)
        m_sensor->setSimulationParameters(gradePercent);
}

void TacxFecTrainerLink::setRoadSurface(velomira::model::RoadSurface roadSurface)
{
    if (m_sensor)
        m_sensor->setRoadSurface(roadSurface);
}

void TacxFecTrainerLink::stopOrPause()
{
    if (m_sensor)
        m_sensor->stopOrPause();
}

BleHubSensorWatch::BleHubSensorWatch(velomira::ble::BleLiveSensorHub* hub, QObject* parent)
    : BleSensorWatch(parent)
    , m_hub(hub)
{
    // Without a hub no signals come, and the two queries below answer with an empty list and an
    // empty string.
    if (!hub)
        return;
    using Hub = velomira::ble::BleLiveSensorHub;
    connect(hub, &Hub::sensorNotResponding, this, &BleSensorWatch::sensorNotResponding);
    connect(hub, &Hub::powerDeviceIsTrainer, this, &BleSensorWatch::powerDeviceIsTrainer);
}

QStringList BleHubSensorWatch::notRespondingSensorNames() const
{
    // The hub is asked at each call and nothing is cached here, so the answer is as current as the
    // hub's own.
    return m_hub ? m_hub->notRespondingSensorNames() : QStringList();
}

QString BleHubSensorWatch::powerDeviceTrainerName() const
{
    return m_hub ? m_hub->powerDeviceTrainerName() : QString();
}

HubTrainerLinks::HubTrainerLinks(velomira::ant::ContinuousScanningAntCentralDispatch* antDispatch,
                                 velomira::ble::BleLiveSensorHub* bleHub, QObject* parent)
    : QObject(parent)
{
    // Passing this as parent ties the link's life to this object; holders of a link pointer must
    // not delete it and need a guarded pointer if they can outlive it.
    if (antDispatch)
        m_links.ant = new AntDispatchTrainerLink(antDispatch, this);
    // With ANT alone the set ends here, without Bluetooth trainer links or a sensor watch.
    if (!bleHub)
        return;
    // The hub is asked for its trainer only now. One that appears later gets no link in this set;
    // a new HubTrainerLinks is needed.
    if (velomira::ble::BleFitnessMachineSensor* trainer = bleHub->fitnessMachineTrainer())
        m_links.fitnessMachine = new FitnessMachineTrainerLink(trainer, this);
    if (velomira::ble::BleTacxFecSensor* trainer = bleHub->tacxFecTrainer())
        m_links.tacxFec = new TacxFecTrainerLink(trainer, this);
    // Made whenever there is a hub, even without a trainer, since it reports on the hub's sensors
    // in general.
    m_links.bleWatch = new BleHubSensorWatch(bleHub, this);
}

} // namespace velomira::ride
