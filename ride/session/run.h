#pragma once

#include "config/sensorconfiguration.h"
#include "model/activityfile.h"
#include "model/pointofinterest.h"
#include "model/activitysample.h"
#include "model/ridestartmodel.h"
#include "model/simulation.h"
#include "model/videoinformation.h"
#include "ride/session/actuators.h"
#include "ride/storage/autosavehandle.h"
#include "ride/session/ridesessionservices.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace velomira::sensor {
class ISensorHub;
}
namespace velomira::model {
class RideSampler;
}

namespace velomira::ride {

class Sensors;
class PointOfInterestManager;
class WorkoutPlayer;

// One ride session: the rider model, the simulation, the merged sensors, the
// trainer control, the recording, the points of interest and the workout,
// built together and kept for the length of the ride.
class Run : public QObject
{
    Q_OBJECT

public:
    // The hubs and the trainer links belong to the caller; any may be null.
    Run(velomira::sensor::ISensorHub* antHub, velomira::sensor::ISensorHub* bleHub,
        const velomira::ride::TrainerLinks& trainerLinks, velomira::ride::RideServices& services,
        const velomira::model::RideStartModel& startModel, QObject* parent = nullptr);
    ~Run() override;

    velomira::model::Simulation* simulation() const { return m_simulation; }
    velomira::ride::WorkoutPlayer* workoutPlayer() const { return m_workoutPlayer; }
    velomira::ride::Actuators* actuators() const { return m_actuators; }
    velomira::ride::Sensors* sensors() const { return m_sensors; }
    const velomira::model::ActivityFile& activityFile() const;

public slots:
    void increaseFixedPower();
    void decreaseFixedPower();
    void stop();
    // Asks for the end-of-ride dialog; its answer arrives as stopRunHandled().
    void handleStopRun(std::function<void()> onSaveCommitted = {});
    void saveActivityInBackground(QObject* saverOwner);
    velomira::model::ActivityFile activityFileRidePart() const;
    void logRideEnded(bool saved) const;
    void setVideoInformation(velomira::model::VideoInformation videoInformation);
    // Why this ride's recording is not protected against a crash; empty while it is.
    QString crashProtectionLostReason() const;
    // The program ends with nobody to answer the end-of-ride dialog: unless a
    // save has stored the ride, its recording stays for the recovery at the next start.
    void keepRecordingForRecovery() { m_keepForRecovery = true; }

signals:
    void stopped();
    // The end-of-ride dialog was answered; ended when the rider saved or discarded.
    void stopRunHandled(bool ended);
    void activitySaverCreated(velomira::ride::RideSaverInterface* saver);
    void newPoiMessage(velomira::model::PointOfInterest poi);
    void activitySampleTaken(velomira::model::ActivitySample sample);
    // When the auto-save of this ride stops being written.
    void crashProtectionLost(QString reason);
    // After crashProtectionLost(): the auto-save holds the whole ride again.
    void crashProtectionRestored();

private:
    void onEndRunAnswer(velomira::ride::EndRunResult result);
    velomira::ride::WorkoutPlayer* setupWorkoutPlayer();
    velomira::model::Simulation::SimulationConfig simulationConfig(bool hasWorkout) const;
    velomira::ride::EndRunDialogArguments dialogArguments(std::function<void()> onSaveCommitted, int workoutSecondsDone,
                                                          const velomira::model::ActivityFile& recording) const;
    int workoutSecondsDone() const;

    velomira::ride::RideServices& m_services;
    velomira::model::RideStartModel m_startModel;
    velomira::model::VideoInformation m_videoInformation;
    velomira::model::Simulation* m_simulation = nullptr;
    velomira::ride::Actuators* m_actuators = nullptr;
    velomira::ride::Sensors* m_sensors = nullptr;
    velomira::model::RideSampler* m_sampler = nullptr;
    velomira::config::NamedSensorConfigurationGroup m_group;
    velomira::ride::PointOfInterestManager* m_poiManager = nullptr;
    velomira::ride::WorkoutPlayer* m_workoutPlayer = nullptr;
    velomira::config::FullUserProfile m_profile;
    velomira::ride::AutoSaveHandle m_autoSave;
    QMetaObject::Connection m_autoSaveSamples;
    // The recording and the ride time when the rider asked to end the ride.
    velomira::model::ActivityFile m_atStopKey;
    std::chrono::microseconds m_stopKeyRideDuration{0};
    // The rider's state at the stop key, where it is no sample of the recording yet.
    std::optional<velomira::model::ActivitySample> m_stopKeySample;
    // A save the rider chose whose local copy is not yet confirmed: the
    // auto-save file is kept for it.
    bool m_savePending = false;
    // The end-of-ride dialog may be saving the ride while it is up.
    bool m_endRunDialogOpen = false;
    bool m_saveCommitted = false;
    bool m_keepForRecovery = false;
    // The ride ended where the end-of-ride dialog took its copy: what is
    // taken while the dialog is up reaches the auto-save only once the
    // rider rides on, and nothing after the rider saved or discarded.
    std::vector<velomira::model::ActivitySample> m_samplesBehindDialog;
    bool m_recordingEnded = false;
};

} // namespace velomira::ride
