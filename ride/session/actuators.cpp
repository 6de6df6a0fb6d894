/*
 * Holds the wanted state of the trainer and turns it into commands for up to three links: ANT,
 * Bluetooth fitness machine and Tacx FE-C. The setters store a value and call a send method, which
 * checks the mode and skips links that are absent or unavailable. A grade set in ERG mode is only
 * stored and goes out on the return to SIM. The grade or target power is sent again when the ANT
 * trainer is found or a Bluetooth trainer grants control. initialize() pairs and asks for control
 * before the first values go out, and stop() smooths the surface before it unpairs.
 */
#include "ride/session/actuators.h"

#include "model/fuzzyequal.h"
#include "util/logging.h"

#include <algorithm>

namespace velomira::ride {

using velomira::ant::AntSensorType;
using velomira::model::RideType;
using velomira::model::RoadSurface;

// The rolling resistance starts as that of a road ride on asphalt whatever the ride type, and
// stays so until setCrr() brings a different value. The ride starts in SIM mode, so the target
// power given here first goes out on a change to ERG.
Actuators::Actuators(const velomira::config::UserSimulationSettings& settings, const TrainerLinks& links,
                     const velomira::config::NamedSensorConfigurationGroup& group, int targetPower,
                     RideType rideType, QObject* parent)
    : QObject(parent)
    , m_antLink(links.ant)
    , m_fitnessMachineLink(links.fitnessMachine)
    , m_tacxFecLink(links.tacxFec)
    , m_settings(settings)
    , m_trainerConfiguration(group.sensorConfigurationForSensorType(AntSensorType::SMART_TRAINER))
    , m_rideType(rideType)
    , m_crr(velomira::model::crrForRideAndRoadSurface(RideType::ROAD, RoadSurface::ASPHALT))
    , m_targetPower(targetPower)
{
    connectLinks();
}

void Actuators::connectLinks()
{
    if (m_antLink)
        connect(m_antLink, &AntTrainerLink::sensorFound, this, &Actuators::onSensorFound);
    if (m_fitnessMachineLink) {
        // Passing this as the context makes Qt drop the connection when this object dies, so the
        // lambda cannot run with a dangling pointer.
        connect(m_fitnessMachineLink, &BleTrainerLink::controlGranted, this,
                [this] { onControlGranted("BLE trainer"); });
        connect(m_fitnessMachineLink, &BleTrainerLink::controlDenied, this, [](const QString& reason) {
            qCWarning(lcRide).noquote() << "Actuators: BLE trainer control DENIED:" << reason;
        });
        connect(m_fitnessMachineLink, &BleTrainerLink::controlProblemChanged, this,
                &Actuators::trainerControlProblemChanged);
    }
    if (m_tacxFecLink) {
        connect(m_tacxFecLink, &BleTrainerLink::controlGranted, this,
                [this] { onControlGranted("Tacx FE-C trainer"); });
        connect(m_tacxFecLink, &BleTrainerLink::controlDenied, this, [](const QString& reason) {
            qCWarning(lcRide).noquote() << "Actuators: Tacx FE-C trainer control DENIED:" << reason;
        });
        connect(m_tacxFecLink, &BleTrainerLink::controlProblemChanged, this,
                &Actuators::trainerControlProblemChanged);
    }
}

// The grant arrives by signal, possibly after initialize() has sent its first values, so the
// current value for the mode is sent again.
void Actuators::onControlGranted(const char* trainerName)
{
    qCDebug(lcRide).noquote() << "Actuators:" << trainerName << "control granted";
    if (m_mode == ActuatorMode::ERG)
        sendTargetPowerToTrainer();
    else
        sendSlopeToTrainer();
}

// Null unless the configured trainer is an ANT one: with a Bluetooth trainer configured, the ANT
// link gets no trainer commands even though it exists.
AntTrainerLink* Actuators::antTrainer() const
{
    if (!m_antLink || !m_trainerConfiguration.isValid()
        || m_trainerConfiguration.source() != velomira::config::SensorSource::ANT)
        return nullptr;
    return m_antLink.data();
}

BleTrainerLink* Actuators::fitnessMachine() const
{
    // Asked anew at each use, because the sensor behind a link can disappear during the ride while
    // the link itself remains.
    return m_fitnessMachineLink && m_fitnessMachineLink->isAvailable() ? m_fitnessMachineLink.data() : nullptr;
}

BleTrainerLink* Actuators::tacxFec() const
{
    return m_tacxFecLink && m_tacxFecLink->isAvailable() ? m_tacxFecLink.data() : nullptr;
}

double Actuators::frontalAreaForRideType(RideType rideType)
{
    // The cases match the enumerator's number, so renumbering RideType would silently change the
    // areas. Only the ANT link receives this value; the Bluetooth links take the grade alone.
    switch (static_cast<int>(rideType)) {
    case 1:
        return 0.667;
    case 2:
        return 0.609;
    case 3:
        return 0.5626;
    default:
        return 0.58;
    }
}

bool Actuators::trainerControlProblem() const
{
    // The Tacx link is asked only when the fitness machine link is unavailable.
    if (auto* link = fitnessMachine())
        return link->controlProblem();
    if (auto* link = tacxFec())
        return link->controlProblem();
    return false;
}

void Actuators::initialize()
{
    const double riderKg = m_settings.userWeight();
    const double bikeKg = m_settings.bikeWeight(m_rideType);
    if (auto* ant = antTrainer()) {
        ant->pairWithDevice(trainerDeviceNumber());
        ant->setWeight(trainerDeviceNumber(), riderKg, bikeKg);
    }
    if (auto* link = fitnessMachine())
        link->requestControl();
    if (auto* link = tacxFec()) {
        link->setWeight(riderKg, bikeKg);
        link->requestControl();
    }
    // m_slopePercent starts at -1, so 0 counts as a change and the flat grade really goes out. If
    // it started at 0, setSlope() would return early.
    setSlope(0.0);
    // Sent directly, since the stored surface already is asphalt and setRoadSurface() would see no
    // change.
    sendRoadSurfaceToTrainer();
}

void Actuators::stop()
{
    // Must come before the unpairing below, while the ANT device can still be commanded.
    sendSmoothRoadToTrainer();
    if (auto* ant = antTrainer())
        ant->unpairFromDevice(trainerDeviceNumber());
    if (auto* link = fitnessMachine())
        link->stopOrPause();
    if (auto* link = tacxFec())
        link->stopOrPause();
}

void Actuators::setSlope(double slopeInPercent)
{
    if (velomira::model::fuzzyEqual(slopeInPercent, m_slopePercent))
        return;
    // Stored in ERG mode too, where the send returns at once; setMode() sends the latest grade on
    // the way back to SIM.
    m_slopePercent = slopeInPercent;
    sendSlopeToTrainer();
}

void Actuators::setCrr(velomira::model::crr crr)
{
    if (velomira::model::fuzzyEqual(crr.value(), m_crr.value()))
        return;
    m_crr = crr;
    sendSlopeToTrainer();
}

void Actuators::setRoadSurface(RoadSurface roadSurface)
{
    if (roadSurface == m_roadSurface)
        return;
    m_roadSurface = roadSurface;
    sendRoadSurfaceToTrainer();
}

void Actuators::setTargetPower(int powerWatts)
{
    // Outside ERG mode the value is dropped, not stored: 200 W set in SIM leaves the old target in
    // place for the next change to ERG.
    if (m_mode != ActuatorMode::ERG || powerWatts == m_targetPower)
        return;
    m_targetPower = std::max(powerWatts, 0);
    sendTargetPowerToTrainer();
    emit targetPowerChanged(m_targetPower);
    emit usingVirtualSpeed(false);
}

void Actuators::setPaused(bool paused)
{
    // The stored grade and target stay untouched. The send methods put 0 in their place while
    // paused, so resuming brings the real values back.
    m_paused = paused;
    if (m_mode == ActuatorMode::ERG)
        sendTargetPowerToTrainer();
    else
        sendSlopeToTrainer();
}

void Actuators::setMode(ActuatorMode mode)
{
    if (mode == m_mode)
        return;
    // Must be set before anything is sent: the send methods test m_mode, and with the old mode
    // still in place the new mode's value would be held back.
    m_mode = mode;
    if (mode == ActuatorMode::ERG) {
        qCDebug(lcRide) << "Setting trainer mode to ERG";
        sendTargetPowerToTrainer();
        sendSmoothRoadToTrainer();
    } else {
        qCDebug(lcRide) << "Setting trainer mode to SIM";
        sendSlopeToTrainer();
        sendRoadSurfaceToTrainer();
    }
    emit modeChanged(mode);
}

void Actuators::toggleMode()
{
    // Only the way into ERG is barred; a ride in ERG can go back to SIM without this test. It
    // looks at the configuration, not at whether a link is available right now.
    if (m_mode == ActuatorMode::SIM && !hasControllableTrainer()) {
        qCInfo(lcRide) << "ERG mode asked for without a controllable trainer; staying in SIM mode";
        emit ergModeUnavailable();
        return;
    }
    setMode(m_mode == ActuatorMode::ERG ? ActuatorMode::SIM : ActuatorMode::ERG);
}

void Actuators::setWorkoutMode(ActuatorMode mode)
{
    if (mode == ActuatorMode::ERG && !hasControllableTrainer()) {
        // The flag is not cleared again, so a workout with many power intervals gives the notice
        // once in this object's life, while the ERG key gives it at each refused press.
        if (!m_workoutErgRefused) {
            m_workoutErgRefused = true;
            qCInfo(lcRide) << "The workout's power intervals need a controllable trainer; staying in SIM mode";
            emit ergModeUnavailable();
        }
        return;
    }
    setMode(mode);
}

void Actuators::onSensorFound(int deviceNumber, AntSensorType sensorType)
{
    // Sightings of other sensors, or of another trainer nearby, must not trigger commands to the
    // rider's own device.
    if (sensorType != AntSensorType::SMART_TRAINER || !antTrainer() || deviceNumber != trainerDeviceNumber())
        return;
    if (m_mode == ActuatorMode::ERG) {
        sendTargetPowerToTrainer();
    } else {
        sendSlopeToTrainer();
        sendRoadSurfaceToTrainer();
    }
}

void Actuators::sendSlopeToTrainer()
{
    if (m_mode == ActuatorMode::ERG)
        return;
    // The difficulty is a percentage: at 50, an 8% road gives 50 * 8 * 0.01 = 4%. With an uphill
    // limit of 3 the grade becomes 3, which differs from 4, so virtual speed is switched on.
    const double scaled = m_settings.difficultySetting() * m_slopePercent * 0.01;
    double grade = std::min(scaled, m_settings.maximumUphillForSmartTrainer());
    grade = std::max(grade, m_settings.maximumDownhillForSmartTrainer());
    // The trainer cannot give the road's grade, so the simulation must not
    // take its speed from the trainer.
    emit usingVirtualSpeed(!velomira::model::fuzzyEqual(grade, scaled));
    // Comes after the signal, so that the zero grade of a pause is not taken for a limit of the
    // trainer.
    if (m_paused)
        grade = 0.0;

    if (auto* ant = antTrainer())
        ant->setSlope(trainerDeviceNumber(), grade, m_crr, frontalAreaForRideType(m_rideType));
    if (auto* link = fitnessMachine())
        link->setSimulationParameters(grade);
    if (auto* link = tacxFec())
        link->setSimulationParameters(grade);
}

void Actuators::sendTargetPowerToTrainer()
{
    if (m_mode == ActuatorMode::SIM)
        return;
    const int power = m_paused ? 0 : m_targetPower;
    if (auto* ant = antTrainer())
        ant->setTargetPower(trainerDeviceNumber(), power);
    if (auto* link = fitnessMachine())
        link->setTargetPower(power);
    if (auto* link = tacxFec())
        link->setTargetPower(power);
}

void Actuators::sendRoadSurfaceToTrainer()
{
    // Asphalt is sent here rather than nothing, so that a rougher surface sent earlier does not
    // stay on the trainer.
    if (m_mode == ActuatorMode::ERG || !m_settings.tacxNeoRoadFeelEnabled()) {
        sendSmoothRoadToTrainer();
        return;
    }
    if (auto* ant = antTrainer())
        ant->setRoadSurface(trainerDeviceNumber(), m_roadSurface);
    if (auto* link = tacxFec())
        link->setRoadSurface(m_roadSurface);
}

void Actuators::sendSmoothRoadToTrainer()
{
    if (auto* ant = antTrainer())
        ant->setRoadSurface(trainerDeviceNumber(), RoadSurface::ASPHALT);
    if (auto* link = tacxFec())
        link->setRoadSurface(RoadSurface::ASPHALT);
}

} // namespace velomira::ride
