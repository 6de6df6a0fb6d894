#pragma once

#include "config/sensorconfiguration.h"
#include "config/usersimulationsettings.h"
#include "model/ridephysics.h"
#include "ride/session/trainerlinks.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>

namespace velomira::ride {

enum class ActuatorMode : int {
    SIM = 0,
    ERG = 1,
};

// Steers the rider's smart trainer during one ride: the road's grade,
// rolling resistance and surface in SIM mode, a target power in ERG mode.
// Commands go out only when a value really changes.
class Actuators : public QObject
{
    Q_OBJECT
    Q_PROPERTY(velomira::ride::ActuatorMode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(int targetPower READ targetPower WRITE setTargetPower NOTIFY targetPowerChanged)

public:
    // Over links made elsewhere (not owned).
    Actuators(const velomira::config::UserSimulationSettings& settings, const TrainerLinks& links,
              const velomira::config::NamedSensorConfigurationGroup& group, int targetPower,
              velomira::model::RideType rideType, QObject* parent = nullptr);

    ActuatorMode mode() const { return m_mode; }
    int targetPower() const { return m_targetPower; }
    bool trainerControlProblem() const;
    // The sensor group names a smart trainer (over ANT+ or Bluetooth) that
    // takes resistance commands; a group of fixed or measured power alone has none.
    bool hasControllableTrainer() const { return m_trainerConfiguration.isValid(); }

    static double frontalAreaForRideType(velomira::model::RideType rideType);

public slots:
    void initialize();
    void stop();
    void setSlope(double slopeInPercent);
    void setCrr(velomira::model::crr crr);
    void setRoadSurface(velomira::model::RoadSurface roadSurface);
    void setTargetPower(int powerWatts);
    void setPaused(bool paused);
    void setMode(velomira::ride::ActuatorMode mode);
    // The rider's ERG key: without a controllable trainer it stays in SIM mode
    // and says why with ergModeUnavailable().
    void toggleMode();
    // A workout's own change of mode. Its power intervals hold a target only
    // on a controllable trainer: without one the ride stays in SIM mode and
    // says why once, as the ERG key would.
    void setWorkoutMode(velomira::ride::ActuatorMode mode);

signals:
    void usingVirtualSpeed(bool usingVirtualSpeed);
    void modeChanged(velomira::ride::ActuatorMode mode);
    void ergModeUnavailable();
    void targetPowerChanged(int targetPower);
    void trainerControlProblemChanged(bool problem);

private slots:
    void onSensorFound(int deviceNumber, velomira::ant::AntSensorType sensorType);

private:
    void connectLinks();
    void onControlGranted(const char* trainerName);
    AntTrainerLink* antTrainer() const;
    BleTrainerLink* fitnessMachine() const;
    BleTrainerLink* tacxFec() const;
    int trainerDeviceNumber() const { return m_trainerConfiguration.deviceNumber(); }
    void sendSlopeToTrainer();
    void sendTargetPowerToTrainer();
    void sendRoadSurfaceToTrainer();
    void sendSmoothRoadToTrainer();

    QPointer<AntTrainerLink> m_antLink;
    QPointer<BleTrainerLink> m_fitnessMachineLink;
    QPointer<BleTrainerLink> m_tacxFecLink;
    velomira::config::UserSimulationSettings m_settings;
    velomira::config::SensorConfiguration m_trainerConfiguration;
    velomira::model::RideType m_rideType;
    ActuatorMode m_mode = ActuatorMode::SIM;
    double m_slopePercent = -1.0;
    velomira::model::RoadSurface m_roadSurface = velomira::model::RoadSurface::ASPHALT;
    velomira::model::crr m_crr;
    int m_targetPower;
    bool m_paused = false;
    bool m_workoutErgRefused = false;
};

} // namespace velomira::ride

Q_DECLARE_METATYPE(velomira::ride::ActuatorMode)
