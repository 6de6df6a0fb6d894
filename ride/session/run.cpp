/*
 * Runs one ride: sensor readings feed the simulation, a sampler records it, the auto-save receives
 * the samples, and the trainer follows the road or the workout. The constructor wires these parts
 * in order, since later ones are built from earlier ones. A stop goes through handleStopRun(),
 * whose dialog answers later and leads by way of onEndRunAnswer() to stop();
 * saveActivityInBackground() saves without a dialog. The flags for an open dialog, an ended
 * recording, a pending save and a confirmed save are shared by these steps, and decide which
 * samples are written and whether the destructor keeps the auto-save file.
 */
#include "ride/session/run.h"

#include "config/velomirasettings.h"
#include "model/cyclist.h"
#include "model/ridesampler.h"
#include "ride/session/pointofinterestmanager.h"
#include "ride/session/sensors.h"
#include "ride/session/workoutplayer.h"
#include "ride/storage/activityautosavemanager.h"
#include "util/cutpoint.h"
#include "util/errorreport.h"
#include "util/logging.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <cmath>

using velomira::model::ActivityFile;
using velomira::model::Cyclist;
using velomira::config::FullUserProfile;
using velomira::model::RealLifeVideo;
using velomira::model::RideStartModel;
using velomira::model::VideoInformation;

using velomira::config::NamedSensorConfigurationGroup;
using velomira::model::Simulation;
using velomira::ride::ActuatorMode;
using velomira::ride::EndRunResult;

namespace velomira::ride {

namespace {

// A QTime holds less than a day, so this suits times under 24 hours; a negative time gives
// midnight.
QTime timeOfDay(int milliseconds)
{
    return QTime(0, 0).addMSecs(std::max(0, milliseconds));
}

// Parts of a second are cut off and hours are not padded: 3,725,900 ms is 3725 s and prints as
// 1:02:05.
QString hoursMinutesSeconds(int milliseconds)
{
    const int seconds = std::max(0, milliseconds) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

Run::Run(velomira::sensor::ISensorHub* antHub, velomira::sensor::ISensorHub* bleHub,
         const velomira::ride::TrainerLinks& trainerLinks, velomira::ride::RideServices& services,
         const RideStartModel& startModel, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_startModel(startModel)
{
    const RealLifeVideo ride = m_startModel.rlv();
    m_poiManager = new velomira::ride::PointOfInterestManager(ride, this);

    // Asked for once; the weights, the FTP and the simulation settings of this run come from this
    // answer, or from a default profile when there is no provider.
    m_profile = m_services.userProfile ? m_services.userProfile() : FullUserProfile();
    const velomira::config::UserSimulationSettings simulationSettings = m_profile.savedUserProfile().simulationSettings();

    auto* cyclist = new Cyclist(simulationSettings.userWeight(), simulationSettings.bikeWeight(ride.rideType()), this);

    if (m_services.settings && m_services.settings->poiEnabled()) {
        // Only the loading needs the client; the distance and the messages are connected either
        // way.
        if (m_services.poiApiClient)
            m_poiManager->loadPoi(*m_services.poiApiClient);
        connect(cyclist, &Cyclist::distanceOnTrackChanged, m_poiManager,
                &velomira::ride::PointOfInterestManager::setDistance);
        connect(m_poiManager, &velomira::ride::PointOfInterestManager::showPoiMessage, this, &Run::newPoiMessage);
    }

    m_group = NamedSensorConfigurationGroup::selectedConfigurationGroup(m_profile.hasFixedPowerPermission());

    // simulationConfig() reads m_profile and m_group, so both have to be set by now.
    const Simulation::SimulationConfig config = simulationConfig(m_startModel.hasWorkout());
    if (m_services.simulationClock)
        m_simulation = new Simulation(*cyclist, config, m_startModel, m_services.simulationClock, this);
    else
        m_simulation = Simulation::createSimulationWithTimer(*cyclist, config, m_startModel, this);

    m_sensors = new velomira::ride::Sensors(antHub, bleHub, m_group, this);
    connect(m_sensors, &velomira::ride::Sensors::heartRateBpmMeasured, m_simulation, &Simulation::setHeartRate);
    connect(m_sensors, &velomira::ride::Sensors::cadenceRpmMeasured, m_simulation, &Simulation::setCadence);
    connect(m_sensors, &velomira::ride::Sensors::powerWattsMeasured, m_simulation, &Simulation::setPower);
    connect(m_sensors, &velomira::ride::Sensors::pedalBalanceMeasured, m_simulation, &Simulation::setBalance);
    // Comes after the connections, so that a value measured during initialize() already reaches
    // the simulation.
    m_sensors->initialize();

    m_actuators = new velomira::ride::Actuators(simulationSettings, trainerLinks, m_group,
                                                m_profile.ergModeTargetPower(), ride.rideType(), this);
    connect(m_actuators, &velomira::ride::Actuators::usingVirtualSpeed, m_simulation,
            &Simulation::setUsingVirtualSpeed);
    m_actuators->initialize();
    // The change signals connected at the end of the constructor tell only of later changes, and
    // with a workout they are not connected at all, so the starting values are handed over
    // directly.
    m_actuators->setRoadSurface(m_simulation->currentRoadSurface());
    m_actuators->setCrr(m_simulation->currentCrr());

    m_sampler = new velomira::model::RideSampler(
        m_startModel, *m_simulation, m_group.simulationSetting() != velomira::config::FIXED_POWER, this);

    m_autoSave = velomira::ride::AutoSaveHandle(m_services.autoSaveManager, ride, m_startModel.course());
    if (m_services.autoSaveManager) {
        // The connection is kept so that saveActivityInBackground() can cut it before the file is
        // set aside.
        m_autoSaveSamples =
            connect(m_sampler, &velomira::model::RideSampler::sampleTaken, m_services.autoSaveManager,
                    [this, manager = m_services.autoSaveManager](const velomira::model::ActivitySample& sample) {
                        // Once the recording has ended nothing more is written. While the dialog
                        // is open the samples wait in m_samplesBehindDialog, because only the
                        // answer tells whether they belong to the ride.
                        if (m_recordingEnded)
                            return;
                        if (m_endRunDialogOpen)
                            m_samplesBehindDialog.push_back(sample);
                        else
                            manager->onSampleTaken(sample);
                    });
        connect(m_services.autoSaveManager, &velomira::ride::ActivityAutoSaveManager::crashProtectionLost, this,
                [this](const QString& reason) {
                    // The manager comes from the shared services, so its signals may concern
                    // another recording than this run's.
                    if (m_autoSave.isCurrent())
                        emit crashProtectionLost(reason);
                });
        connect(m_services.autoSaveManager, &velomira::ride::ActivityAutoSaveManager::crashProtectionRestored, this,
                [this] {
                    if (m_autoSave.isCurrent())
                        emit crashProtectionRestored();
                });
    }
    connect(m_sampler, &velomira::model::RideSampler::sampleTaken, this, &Run::activitySampleTaken);
    connect(m_sensors, &velomira::ride::Sensors::rrIntervalMeasured, m_sampler,
            &velomira::model::RideSampler::onRrIntervalMeasured);

    // Either the workout or the road steers the trainer. With both connected, each change of the
    // road's slope would overwrite the slope the workout has set.
    if (m_startModel.hasWorkout()) {
        m_workoutPlayer = setupWorkoutPlayer();
        connect(m_workoutPlayer, &velomira::ride::WorkoutPlayer::currentIntervalNrChanged, m_sampler,
                &velomira::model::RideSampler::onIntervalMarked);
    } else {
        connect(m_simulation, &Simulation::currentSlopeChanged, m_actuators, &velomira::ride::Actuators::setSlope);
        connect(m_simulation, &Simulation::currentCrrChanged, m_actuators, &velomira::ride::Actuators::setCrr);
        connect(m_simulation, &Simulation::currentRoadSurfaceChanged, m_actuators,
                &velomira::ride::Actuators::setRoadSurface);
    }
}

// Called again with hasWorkout false when the workout ends, so it builds a whole new configuration
// from the members instead of changing the old one.
Simulation::SimulationConfig Run::simulationConfig(bool hasWorkout) const
{
    const velomira::config::UserSimulationSettings simulationSettings = m_profile.savedUserProfile().simulationSettings();
    Simulation::SimulationConfig config;
    config.virtualPower = m_group.simulationSetting() == velomira::config::VIRTUAL_POWER;
    config.cadenceSensor = m_group.hasCadenceSensor();
    // A setting of 50 becomes 0.5.
    config.elevationCorrection = simulationSettings.powerForElevationCorrection() * 0.01;
    const bool warmingUp = m_services.settings && m_services.settings->warmingUpEnabled();
    // With warming up turned off, or without settings, it is skipped whatever the start model
    // says.
    config.skipWarmingUp = warmingUp ? m_startModel.skipWarmUp : true;
    config.hasWorkout = hasWorkout;
    return config;
}

velomira::ride::WorkoutPlayer* Run::setupWorkoutPlayer()
{
    auto* player = new velomira::ride::WorkoutPlayer(m_startModel.workout(), m_profile.ftp(), this);
    // The player repeats its effort every second; the mode is set only when
    // the effort changes kind, so a mode the rider chose with E holds until
    // E is pressed again or the workout moves between power and slope.
    using Effort = velomira::model::Interval::Effort;
    // Shared by two lambdas that outlive this function. It is empty until the first effort, which
    // therefore counts as a change of kind.
    auto lastEffort = std::make_shared<std::optional<Effort>>();
    connect(player, &velomira::ride::WorkoutPlayer::targetEffortChanged, this, [this, lastEffort](Effort effort) {
        // Has to be worked out before the assignment, which would make both kinds equal. For 200
        // W, 210 W and then a slope of 3, it is true for the first and the third.
        const bool kindChanged = !*lastEffort || (*lastEffort)->kind != effort.kind;
        *lastEffort = effort;
        if (effort.kind == Effort::POWER) {
            // The effort is stored by now, so if the mode change calls the modeChanged handler
            // below at once, that handler sends the new target and not the previous one.
            if (kindChanged)
                m_actuators->setWorkoutMode(ActuatorMode::ERG);
            m_actuators->setTargetPower(int(effort.value));
        } else {
            if (kindChanged)
                m_actuators->setWorkoutMode(ActuatorMode::SIM);
            m_actuators->setSlope(effort.value);
        }
    });
    // SIM ignores target powers: back in ERG the trainer gets the interval's own.
    connect(m_actuators, &velomira::ride::Actuators::modeChanged, this, [this, lastEffort](ActuatorMode mode) {
        // Before the first effort, or during a slope effort, there is no power to send and the
        // trainer keeps what it has.
        if (mode == ActuatorMode::ERG && *lastEffort && (*lastEffort)->kind == Effort::POWER)
            m_actuators->setTargetPower(int((*lastEffort)->value));
    });
    connect(player, &velomira::ride::WorkoutPlayer::finishedChanged, this,
            [this](bool) { m_simulation->setConfig(simulationConfig(false)); });
    // The player has its time pushed to it on each simulation tick, and that time is the ride
    // part's duration, not the total.
    connect(m_simulation, &Simulation::simulationTimeChanged, player, [this, player] {
        // A playing workout's figures move with every second of its own clock.
        if (!player->paused())
            m_simulation->keepTicking();
        player->setActivityDuration(std::chrono::duration_cast<std::chrono::microseconds>(
            m_simulation->onlyRidePartDuration()));
    });
    // Paused or skipped between two ticks of a resting clock, the workout
    // reads the ride's time as it is now.
    player->setActivityClock(
        [this] { return std::chrono::duration_cast<std::chrono::microseconds>(m_simulation->onlyRidePartDuration()); });
    connect(player, &velomira::ride::WorkoutPlayer::pausedChanged, m_simulation, [this](bool paused) {
        // The time handler above asks for further ticks only when a tick reaches it, so a resting
        // clock has to be woken here when the workout goes on.
        if (!paused)
            m_simulation->keepTicking();
    });
    auto* autoPause = new velomira::ride::WorkoutAutoPauseHandler(*player, std::chrono::seconds(10), this);
    // Time comes from the simulation, but power and cadence come straight from the sensors, beside
    // the simulation's own connections to them.
    connect(m_simulation, &Simulation::simulationTimeChanged, autoPause,
            &velomira::ride::WorkoutAutoPauseHandler::setSimulationTime);
    connect(m_sensors, &velomira::ride::Sensors::powerWattsMeasured, autoPause,
            &velomira::ride::WorkoutAutoPauseHandler::setPowerMeasured);
    connect(m_sensors, &velomira::ride::Sensors::cadenceRpmMeasured, autoPause,
            &velomira::ride::WorkoutAutoPauseHandler::setCadenceMeasured);
    return player;
}

Run::~Run()
{
    qCInfo(lcRide) << "RIDE TEARDOWN: ~Run -- flushing auto-save activity file";
    QElapsedTimer elapsed;
    elapsed.start();
    // A confirmed save outweighs the three reasons to keep the file. A ride answered with SAVE but
    // not yet stored is kept; once stored, it is finished in the other branch. The answer DISCARD
    // sets none of the three flags, so that file is finished as well.
    if ((m_savePending || m_endRunDialogOpen || m_keepForRecovery) && !m_saveCommitted) {
        // The rider saved, or may be saving from the dialog, but the stored
        // copy is not confirmed: keep the recording for the recovery at the
        // next start.
        const QString kept = m_autoSave.keep();
        qCWarning(lcRide) << "Saved ride not confirmed stored -- auto save file kept as" << kept;
    } else {
        if (m_saveCommitted)
            velomira::util::holdAtCutPoint("autosave");
        m_autoSave.finish();
    }
    qCInfo(lcRide) << "RIDE TEARDOWN: ~Run auto-save flush done in" << elapsed.elapsed() << "ms";
}

// Empty as well when the manager's current recording is not this run's, whose reason would not
// concern this ride.
QString Run::crashProtectionLostReason() const
{
    return m_services.autoSaveManager && m_autoSave.isCurrent() ? m_services.autoSaveManager->protectionLostReason()
                                                                : QString();
}

// Refers to the sampler's own recording, which goes on changing as the ride does. Copy it to hold
// on to one moment, and do not use the reference after the run is gone.
const ActivityFile& Run::activityFile() const
{
    return m_sampler->activityFile();
}

void Run::increaseFixedPower()
{
    m_sensors->increaseFixedPower();
}

void Run::decreaseFixedPower()
{
    m_sensors->decreaseFixedPower();
}

void Run::stop()
{
    qCInfo(lcRide) << "RIDE TEARDOWN: Run::stop begin -- stopping actuators (trainer)";
    QElapsedTimer elapsed;
    elapsed.start();
    m_actuators->stop();
    qCInfo(lcRide) << "RIDE TEARDOWN: actuators stopped in" << elapsed.elapsed() << "ms -- emitting stopped()";
    // Directly connected slots run inside this emit and may let go of the run, so the line after
    // it uses only the local timer and no members.
    emit stopped();
    qCInfo(lcRide) << "RIDE TEARDOWN: synchronous stop() handlers done in" << elapsed.elapsed()
                   << "ms (deferred destruction now queued)";
}

int Run::workoutSecondsDone() const
{
    if (!m_workoutPlayer)
        return 0;
    const qint64 total = m_startModel.workout().duration().count();
    // Microseconds become whole seconds, held to the planned length: with 1800 s planned and
    // 1,805,000,000 µs done, the result is 1800.
    const qint64 done = m_workoutPlayer->workoutDuration().count() / 1000000;
    return int(std::min(total, done));
}

// The recording is a parameter because the dialog gets the one taken at the stop key, while the
// background save passes the sampler's current one. The other values are read at the time of the
// call, and onSaveStarted is left empty for the caller to set.
velomira::ride::EndRunDialogArguments Run::dialogArguments(std::function<void()> onSaveCommitted, int secondsDone,
                                                           const ActivityFile& recording) const
{
    velomira::ride::EndRunDialogArguments arguments;
    arguments.startModel = m_startModel;
    arguments.activityFile = recording;
    arguments.videoInformation = m_videoInformation;
    arguments.rideTime = timeOfDay(m_simulation->totalRideTime());
    arguments.phase = m_simulation->activityPhase();
    arguments.group = m_group;
    arguments.onSaveCommitted = std::move(onSaveCommitted);
    arguments.workoutSecondsDone = secondsDone;
    arguments.ftp = m_profile.ftp();
    arguments.riderWeightKg = m_profile.savedUserProfile().simulationSettings().userWeight();
    return arguments;
}

// Returns as soon as the dialog has been asked for. The answer comes later through the request and
// ends in stopRunHandled(), which is true only when the ride is over.
void Run::handleStopRun(std::function<void()> onSaveCommitted)
{
    if (!m_services.dialogs) {
        qCWarning(lcRide) << "No end-of-ride dialog -- the ride goes on";
        emit stopRunHandled(false);
        return;
    }
    // The ride ends at the key: the dialog shows, and saves, the ride as it
    // stands at this moment, and what the rider does while reading it counts
    // with the cool-down when that is the answer.
    m_simulation->simulationStep();
    // The copy taken now can hold one sample more than the recording, which the auto-save has not
    // been given. With 600 recorded and 601 in the copy, the last is put by for onSaveStarted;
    // with 600 in both, nothing is missing.
    const std::size_t recorded = m_sampler->activityFile().samples().size();
    m_atStopKey = m_sampler->activityFileNow();
    m_stopKeySample.reset();
    if (m_atStopKey.samples().size() > recorded)
        m_stopKeySample = m_atStopKey.samples().back();
    // SKIP_TO_COOLING_DOWN ends the ride part at this duration, however long the dialog stays
    // open.
    m_stopKeyRideDuration = m_simulation->totalRideDuration();
    QPointer<Run> self(this);
    // The dialog may confirm the save after this run has been destroyed. The guarded pointer is
    // null then, and the caller's own callback still runs.
    auto committed = [self, onSaveCommitted = std::move(onSaveCommitted)] {
        if (self)
            self->m_saveCommitted = true;
        if (onSaveCommitted)
            onSaveCommitted();
    };
    auto* request = new velomira::ride::DialogRequest(this);
    connect(request, &velomira::ride::DialogRequest::answered, this, [this, request](int answer) {
        // Deleted later and not here, because the request is still emitting the signal that led to
        // this call.
        request->deleteLater();
        m_endRunDialogOpen = false;
        const EndRunResult result = EndRunResult(answer);
        if (result == EndRunResult::SAVE || result == EndRunResult::DISCARD)
            m_recordingEnded = true;
        // Riding on, the seconds the dialog was up belong to the ride.
        std::vector<velomira::model::ActivitySample> behind = std::exchange(m_samplesBehindDialog, {});
        // The waiting samples are written in their order and before any newer one, since no new
        // sample is handled until this slot returns to the event loop. After SAVE or DISCARD they
        // are dropped.
        if (!m_recordingEnded && m_services.autoSaveManager && m_autoSave.isCurrent())
            for (const velomira::model::ActivitySample& sample : behind)
                m_services.autoSaveManager->onSampleTaken(sample);
        onEndRunAnswer(result);
    });
    velomira::ride::EndRunDialogArguments arguments =
        dialogArguments(std::move(committed), workoutSecondsDone(), m_atStopKey);
    // The saved ride is the dialog's copy: its recording ends there, so that
    // a ride whose save waits is recovered as the ride that was saved.
    arguments.onSaveStarted = [self] {
        if (!self)
            return;
        // The saved ride ends with the key's own sample: so does what a
        // recovery would find.
        const std::optional<velomira::model::ActivitySample> atKey = std::exchange(self->m_stopKeySample, {});
        // The sample has been moved out of the member, so a repeated call cannot write it twice.
        if (atKey && self->m_services.autoSaveManager && self->m_autoSave.isCurrent())
            self->m_services.autoSaveManager->onSampleTaken(*atKey);
        if (self->m_services.autoSaveManager && self->m_autoSave.isCurrent())
            self->m_services.autoSaveManager->giveBackRoomAhead();
        // Set as the save begins, not only at the answer: a run destroyed in between then keeps
        // its file, and no later sample is added to it.
        self->m_savePending = true;
        self->m_recordingEnded = true;
        self->m_samplesBehindDialog.clear();
    };
    // Set before the call, because a host answering at once would clear the flag inside it, and
    // setting it afterwards would leave it on for good.
    m_endRunDialogOpen = true;
    m_services.dialogs->openEndRunDialog(arguments, request);
}

void Run::onEndRunAnswer(EndRunResult result)
{
    // Only SAVE and DISCARD end the run; a value outside the enum matches no case and lets the
    // ride go on.
    bool ended = false;
    switch (result) {
    case EndRunResult::SAVE:
        m_savePending = true;
        logRideEnded(true);
        ended = true;
        break;
    case EndRunResult::DISCARD:
        logRideEnded(false);
        ended = true;
        break;
    case EndRunResult::SKIP_TO_COOLING_DOWN:
        // The ride part ends at the key; one that reached its finish line while
        // the dialog was open is in its cool-down already and keeps its finish.
        if (m_simulation->simulationState() == velomira::model::SimulationState::RIDING) {
            // Recording and simulation are both ended at the moment of the key, so that they
            // agree. If the key came at 3600 s and the answer at 3640 s, the ride part ends at
            // 3600 s and the other 40 s count as cool-down.
            m_sampler->endRideAt(m_atStopKey);
            m_simulation->finishRideAt(m_stopKeyRideDuration);
        }
        break;
    case EndRunResult::CANCEL:
    case EndRunResult::CONTINUE:
        break;
    }
    QPointer<Run> self(this);
    if (ended)
        stop();
    // stopped() may have led the owner to let go of this run.
    if (self)
        emit stopRunHandled(ended);
}

// Saves the ride without asking the rider. Without a factory, or when it gives no saver, this
// returns before touching the auto-save, whose connection and file stay as they are.
void Run::saveActivityInBackground(QObject* saverOwner)
{
    if (!m_services.saverFactory) {
        qCWarning(lcRide) << "No activity saver -- the ride stays in its auto save file";
        return;
    }
    const velomira::ride::EndRunDialogArguments arguments =
        dialogArguments({}, workoutSecondsDone(), m_sampler->activityFile());
    const velomira::model::ActivityMetaData metaData = m_services.saverFactory->createActivityMetaData(arguments);

    velomira::ride::RideSaverInterface* saver = m_services.saverFactory->createActivitySaver();
    if (!saver) {
        qCWarning(lcRide) << "No activity saver created -- the ride stays in its auto save file";
        return;
    }
    // The saver belongs to the given owner and not to this run, so destroying the run does not
    // delete it in the middle of a save.
    saver->setParent(saverOwner);
    // A ride the database did not take stays with its saver, held until it is stored.
    connect(saver, &velomira::ride::RideSaverInterface::finished, saver, [saver] {
        if (!saver->heldUntilStored())
            saver->deleteLater();
    });
    if (m_services.pendingSaves)
        m_services.pendingSaves->track(saver);

    // The recording of this segment is kept apart until the saver confirms
    // the stored copy, so that quitting or a crash meanwhile loses nothing;
    // the next segment starts a file of its own.
    disconnect(m_autoSaveSamples);
    const QString kept = m_autoSave.keep();
    // An empty name means that no file was set aside, so there is none to remove or to report.
    if (!kept.isEmpty()) {
        // The saver may outlive the manager; the confirmed file is then removed directly.
        QPointer<velomira::ride::ActivityAutoSaveManager> manager(m_services.autoSaveManager);
        connect(saver, &velomira::ride::RideSaverInterface::localFileCommitted, saver, [manager, kept] {
            velomira::util::holdAtCutPoint("autosave");
            if (manager)
                manager->removePendingFile(kept);
            else
                QFile::remove(kept);
        });
        // A confirmed save has removed the file by then, so one that still exists was not
        // confirmed as stored, and it is left in place.
        connect(saver, &velomira::ride::RideSaverInterface::finished, saver, [kept] {
            if (QFileInfo::exists(kept))
                qCWarning(lcRide) << "Segment save finished without a stored copy -- kept for recovery:" << kept;
        });
    }

    emit activitySaverCreated(saver);
    // Comes last, so that the tracking and all connections are in place even if the saver finishes
    // within this call.
    saver->saveRide(m_sampler->activityFile(), m_startModel, metaData);
}

ActivityFile Run::activityFileRidePart() const
{
    return m_sampler->activityFile().onlyForRidePart();
}

void Run::logRideEnded(bool saved) const
{
    // The distance is given in kilometres with one decimal: 42,195 m is written as 42.2 km.
    const QString text = QStringLiteral("%1, %2 km, %3")
                             .arg(saved ? QStringLiteral("saved") : QStringLiteral("discarded"))
                             .arg(m_sampler->activityFile().totalDistance() / 1000.0, 0, 'f', 1)
                             .arg(hoursMinutesSeconds(m_simulation->totalRideTime()));
    const RealLifeVideo ride = m_startModel.rlv();
    // A web ride is named by its id, a local one by its name. The two-text arg() fills both places
    // in one pass, so a "%2" inside a ride's name is not replaced.
    if (ride.isWebRide())
        velomira::util::logLineToApi(QStringLiteral("Ride ended, id: %1, %2").arg(ride.id()).arg(text),
                                     velomira::util::Normal, ride.id());
    else
        velomira::util::logLineToApi(QStringLiteral("Local ride ended, %1, %2").arg(ride.name(), text),
                                     velomira::util::Normal, ride.id());
}

void Run::setVideoInformation(VideoInformation videoInformation)
{
    // Read when dialogArguments() is called, so it has to be set before the stop key to reach the
    // end-of-ride dialog.
    m_videoInformation = videoInformation;
}

} // namespace velomira::ride
