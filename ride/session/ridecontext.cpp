/*
 * Sets up one ride, keeps its parts connected while it is ridden, and ends it. start() checks the
 * preconditions, then builds the run, the figures, the race and the screen in that order, since
 * later parts are handed earlier ones. From then on the simulation's signals drive things: time
 * changes feed the race, and the finish signals lead to the stop dialog or, in queue mode, to the
 * card between segments. A single ride ends through Run's own stop handling, a queue segment
 * through endSegment(). The flags for an open dialog, a visible card and an ended segment decide
 * which of the competing events may act.
 */
#include "ride/session/ridecontext.h"

#include "config/sensorconfiguration.h"
#include "config/velomirasettings.h"
#include "model/cyclist.h"
#include "model/livesession.h"
#include "model/raceposition.h"
#include "model/ranking.h"
#include "model/simulation.h"
#include "network/livesessionmanager.h"
#include "ride/race/race.h"
#include "ride/session/ridequantityprinter.h"
#include "ride/session/ridescreen.h"
#include "ride/session/run.h"
#include "ride/session/workoutplayer.h"
#include "util/errorreport.h"
#include "util/logging.h"

#include <QThread>
#include <QTimer>

#include <algorithm>

using velomira::model::ActivityFile;
using velomira::config::ActivityMetrics;
using velomira::model::ActivitySummary;
using velomira::model::Competitor;
using velomira::model::Cyclist;
using velomira::config::FullUserProfile;
using velomira::model::Ranking;
using velomira::model::RealLifeVideo;
using velomira::model::RideStartModel;
using velomira::model::VideoInformation;
using velomira::model::colorForCompetitor;

using velomira::ant::AntSensorType;
using velomira::config::NamedSensorConfigurationGroup;
using velomira::model::Simulation;

namespace velomira::ride {

namespace {

// Watts. Both buttons clamp the old value first and then add or take one step, so a press lands
// within 25 to 1000 even from a start value outside that range.
constexpr int PACER_POWER_MAXIMUM = 1000;
constexpr int PACER_POWER_MINIMUM = 25;
constexpr int PACER_POWER_STEP = 5;
// Seconds the card between two segments stays up before the next segment follows without a press.
constexpr int BOUNDARY_SECONDS = 5;

} // namespace

// The session manager and the services are kept as references and must outlive this object, while
// the start model and the profile are copied. No run, race or screen exists until start().
RideContext::RideContext(const RideStartModel& startModel, velomira::sensor::ISensorHub* antHub,
                         velomira::sensor::ISensorHub* bleHub, const TrainerLinks& trainerLinks,
                         velomira::network::LiveSessionManager& liveSessionManager, RideServices& services,
                         const FullUserProfile& profile, QObject* parent, bool externalHost)
    : QObject(parent)
    , m_antHub(antHub)
    , m_bleHub(bleHub)
    , m_trainerLinks(trainerLinks)
    , m_liveSessionManager(liveSessionManager)
    , m_services(services)
    , m_profile(profile)
    , m_externalHost(externalHost)
    , m_startModel(startModel)
    , m_pacerPower(startModel.pacerPower())
{
    // Signals that cross to or from the race thread are queued, and Qt can queue only arguments
    // whose types it knows.
    qRegisterMetaType<velomira::model::RacePosition>("model::RacePosition");
    qRegisterMetaType<velomira::model::LiveServerSample>("model::LiveServerSample");
    qRegisterMetaType<std::vector<velomira::model::LiveServerSample>>("std::vector<model::LiveServerSample>");
    qRegisterMetaType<Competitor>("Competitor");
    qRegisterMetaType<Ranking>("Ranking");

    // The session is told here and not in start(), so it has been told even if start() later
    // refuses. The destructor ends it under the same condition, which keeps the two calls paired.
    const RealLifeVideo ride = m_startModel.rlv();
    if (ride.isWebRide())
        m_liveSessionManager.setActivityStarted(ride.id(),
                                                m_profile.savedUserProfile().simulationSettings().userWeight());
}

// The race thread is stopped first, while the objects its work may touch still exist. The run, the
// metrics and the timers are children of this object and go afterwards, in QObject's own
// destructor.
RideContext::~RideContext()
{
    qCDebug(lcGui) << "destroying ride context";
    // Null when start() was not called or refused the ride before the race was built.
    if (m_raceThread) {
        m_raceThread->quit();
        if (!m_raceThread->wait(2000)) {
            qCWarning(lcGui)
                << "ride context: race thread did not stop within 2 s -- leaving it running rather than freeing data under it";
        }
    }
    if (m_startModel.rlv().isWebRide())
        m_liveSessionManager.setCurrentActivityEnded();
    // The screen is a child of parent(), not of this object, so it has to be deleted by hand. If
    // the parent has already deleted it, the QPointer gives null and the delete does nothing.
    delete m_rideScreen.data();
}

// Returns null when the ride is refused: no settings, a web ride without a valid profile, or no
// sensor configuration. It also returns null when no screen could be created, but then the run and
// the race are set up all the same. The queue fields must be filled in before the call, because
// the figures take their base here.
RideScreen* RideContext::start()
{
    if (!m_services.settings) {
        qCWarning(lcRide) << "Ride context without settings -- the ride cannot start";
        return nullptr;
    }
    const RealLifeVideo ride = m_startModel.rlv();
    if (ride.isWebRide() && !m_profile.isValid()) {
        showNotAuthenticatedUser();
        return nullptr;
    }
    if (isNoSensorProfileConfigured()) {
        showNoSensorProfileConfigured();
        return nullptr;
    }

    // From here on run() is no longer null. The setup steps below read the simulation, the workout
    // player and the actuators from it.
    m_run = new Run(m_antHub, m_bleHub, m_trainerLinks, m_services, m_startModel, this);
    connect(m_run, &Run::activitySaverCreated, this, &RideContext::activitySaverCreated);
    connect(m_run, &Run::stopRunHandled, this, &RideContext::onStopRunHandled);
    // Samples of local rides are not passed to the live session.
    if (ride.isWebRide())
        connect(m_run, &Run::activitySampleTaken, &m_liveSessionManager,
                &velomira::network::LiveSessionManager::setUpdatedSample);

    m_metrics = new ActivityMetrics(m_startModel, m_run->simulation(), *m_services.settings, double(m_profile.ftp()),
                                    this);
    // Both are needed: a base left on a single ride is ignored.
    if (queueMode && queueBase)
        m_metrics->setQueueBase(*queueBase);
    // Without a workout player there are no interval changes to mark as laps.
    if (m_run->workoutPlayer())
        connect(m_run->workoutPlayer(), &WorkoutPlayer::currentIntervalNrChanged, m_metrics,
                &ActivityMetrics::onLapMarked);
    // The setting's value 0 stands for elevation gain; with another value the figure is switched
    // off.
    m_metrics->setShowElevationGain(m_services.settings->elevationDisplay() == 0);

    // The order matters: the screen is created with the metrics and the run's parts, and the last
    // step connects the race, the run and the screen with each other, so these must exist by then.
    setUpRace();
    setUpVideoWidget();
    setUpSignalsAndSlots();

    logRideLoading();
    return m_rideScreen;
}

void RideContext::showNotAuthenticatedUser()
{
    if (m_services.dialogs)
        m_services.dialogs->showInformation(tr("Not authenticated"),
                                            tr("Velomira is in offline mode. Please restart and authenticate."));
}

bool RideContext::isNoSensorProfileConfigured() const
{
    return NamedSensorConfigurationGroup::readFromSettings(m_profile.hasFixedPowerPermission()).empty();
}

void RideContext::showNoSensorProfileConfigured()
{
    const QString linkText = tr("Settings → Sensors");
    if (!m_services.dialogs)
        return;
    const QString link = m_services.dialogs->settingsPaneLink(QStringLiteral("sensors"), linkText);
    m_services.dialogs->showInformation(
        tr("No sensors configured"),
        tr("Open %1 and click <b>Create New Configuration (ANT+ / BLE)…</b> to set up your trainer and sensors.")
            .arg(link));
}

// Creates the race, connects it and fills it before its thread starts, so the recorded competitors
// and a coach present at the start are added while no other thread is working on it.
void RideContext::setUpRace()
{
    m_race = new Race(m_profile.name(), m_startModel, m_profile.savedUserProfile().simulationSettings());

    Simulation* simulation = m_run->simulation();
    Race* race = m_race;
    // With this object as the context, the lambda runs on this object's thread and stops being
    // called once the context is gone. The order to keep ticking is renewed at each time change,
    // so the clock can rest again once nobody else is in the race.
    connect(simulation, &Simulation::simulationTimeChanged, this,
            [this, race, simulation](velomira::util::time::TimestampType time) {
                // Competitors ride on while the rider stands: the clock keeps its pace for them.
                if (raceMovesWithTime())
                    simulation->keepTicking();
                // The rider's position is stamped with the same time that was just set, so the
                // race compares the rider and the competitors at one moment.
                race->setSimulationTime(time);
                const Cyclist& cyclist = simulation->cyclist();
                race->setRiderUpdate(velomira::model::RacePosition(time, cyclist.distanceOnTrack(), cyclist.altitude(),
                                                                   cyclist.power(), cyclist.speed(),
                                                                   cyclist.geoPosition()));
            });
    connect(simulation, &Simulation::activityFinished, this, [this] { onActivityFinished(); });

    connect(simulation, &Simulation::rideStarted, m_race, &Race::setRaceStarted);
    // The receiver is this object, so the call to the race is made from the context's thread. The
    // connections that name m_race as the receiver are delivered on the thread the race lives in.
    connect(&m_liveSessionManager, &velomira::network::LiveSessionManager::samplesReceived, this,
            [race](std::vector<velomira::model::LiveCompetitorServerSample> samples) {
                race->setLiveSamplesReceived(samples);
            });
    connect(&m_liveSessionManager, &velomira::network::LiveSessionManager::competitorAdded, m_race,
            &Race::addLiveCompetitor);
    connect(&m_liveSessionManager, &velomira::network::LiveSessionManager::competitorRemoved, m_race,
            &Race::removeLiveCompetitor);
    // A second receiver for the same signal: the race gets the competitor itself, while this side
    // keeps a count for raceMovesWithTime() and wakes the clock in case the rider is standing
    // still.
    connect(&m_liveSessionManager, &velomira::network::LiveSessionManager::competitorAdded, this, [this] {
        ++m_liveCompetitors;
        keepRaceMoving();
    });
    // A removal without a matching arrival leaves the count at 0. At -1 the next arrival would
    // bring it only to 0, and the race would not move for that rider.
    connect(&m_liveSessionManager, &velomira::network::LiveSessionManager::competitorRemoved, this,
            [this] { m_liveCompetitors = std::max(0, m_liveCompetitors - 1); });
    connect(simulation, &Simulation::rideFinished, m_race, &Race::setRaceFinished);

    loadCompetitors();

    // The coach can be in the race before the first pedal stroke, so the flag is set and the clock
    // is pushed here just as when the rider switches the coach on.
    if (m_startModel.hasPacerAtStart()) {
        m_race->addPacer(m_pacerPower);
        m_pacerActive = true;
        keepRaceMoving();
        emit pacerActivated(m_pacerPower);
        velomira::util::logLineToApi("Coach activated");
    }

    // Comes last, so that the setup above is complete when the thread begins its work.
    m_raceThread = Race::startRaceThread(m_race);
    connect(this, &QObject::destroyed, m_raceThread, &QThread::quit);
}

// Rider name, underscore and start time in ISO form, to the whole second, so that several rides by
// one rider stay apart. The same key is built when the request is made and when the samples
// arrive; a change here affects both alike.
QString RideContext::competitorKey(const ActivitySummary& summary)
{
    return summary.riderName() + QStringLiteral("_") + summary.startTime().toString(Qt::ISODate);
}

// Local rides are read from their file. The others are downloaded, and join the race when their
// samples arrive, which may be well after the start.
void RideContext::loadCompetitors()
{
    for (const ActivitySummary& summary : m_startModel.competitors()) {
        // Numbers start at 1 and colours at index 0. A competitor that is skipped below still uses
        // up its number: if the second of three is not allowed, the third keeps number 3 and
        // colour index 2.
        const int n = ++m_competitorCount;
        const Competitor competitor(n, summary.riderName(), summary.metrics().riderWeight(), summary.startTime().date(),
                                    colorForCompetitor(n - 1), Competitor::RECORDED);
        if (summary.type() == ActivitySummary::LOCAL_RIDE) {
            m_race->addCompetitorUsingActivityFile(competitor, summary.rideFilePath());
            continue;
        }
        // The rider's own rides may be fetched in any case, those of others only while the rider
        // shares activities too.
        const bool allowed =
            summary.riderId() == m_profile.id() || m_profile.apiUserProfile().activitySharingEnabled();
        if (!allowed || !m_services.competitorTraces)
            continue;
        // Entered before the request goes out, because onActivityReceived() drops samples whose
        // key it cannot find here.
        m_competitorsAwaitingDownload[competitorKey(summary)] = competitor;
        requestCompetitorActivity(summary, 1);
    }
}

// Fetches one trace, with attempt counting from 1. A failed first attempt calls this method again
// with 2, and a failed second one is logged and given up. If no reply object comes back, nothing
// is tried again.
void RideContext::requestCompetitorActivity(const ActivitySummary& summary, int attempt)
{
    CompetitorTraceReply* reply = m_services.competitorTraces->retrieveActivity(summary);
    if (!reply)
        return;
    QPointer<RideContext> self(this);
    connect(reply, &CompetitorTraceReply::finished, this, [self, reply, summary, attempt] {
        // Released first, so that each way out below is covered. The object lives on until control
        // returns to the event loop, so its status and samples can still be read here.
        reply->deleteLater();
        if (!self)
            return;
        // Status 0 is the one value treated as a failed transfer. With another status the reply's
        // samples are passed on and there is no retry.
        if (reply->statusCode() != 0) {
            self->onActivityReceived(summary, reply->samples());
        } else if (attempt == 1) {
            qCWarning(lcRide).noquote() << "Competitor trace failed for" << summary.riderName() << "("
                                        << reply->timingSummary() << ") -- retrying";
            self->requestCompetitorActivity(summary, 2);
        } else {
            velomira::util::logLineToApi(
                QStringLiteral("Unable to download competitor ride (%1)").arg(reply->timingSummary()));
            qCWarning(lcRide).noquote() << "Competitor trace GAVE UP for" << summary.riderName() << "("
                                        << reply->timingSummary() << ")";
        }
    });
}

// Adds downloaded samples to the race if they belong to the ride and the start point of this
// session and the competitor was asked for. Otherwise they are dropped without a message.
void RideContext::onActivityReceived(ActivitySummary rideSummary, std::vector<velomira::model::ActivitySample> samples)
{
    if (!m_race)
        return;
    // qFuzzyCompare works relative to the smaller value, so next to 0 it would reject even the
    // tiniest rounding difference. Adding 1.0 to both sides avoids that: 0 and 0.00000000000001
    // count as equal, while 5000 and 5000.001 remain different starts.
    const bool sameRide = rideSummary.rlvName() == m_startModel.rlv().name()
        && qFuzzyCompare(1.0 + m_startModel.course().start(), 1.0 + rideSummary.startDistance());
    if (!sameRide)
        return;
    const auto it = m_competitorsAwaitingDownload.find(competitorKey(rideSummary));
    if (it == m_competitorsAwaitingDownload.end())
        return;
    m_race->addCompetitorSamples(it->second, samples);
}

// Asks the factory for the screen and hands it the parts built so far. Without a factory, or if it
// returns null, m_rideScreen stays null and the ride goes on without a display, which is why later
// uses check it.
void RideContext::setUpVideoWidget()
{
    RideScreen* screen = nullptr;
    if (m_services.createRideScreen) {
        RideScreenArguments arguments;
        arguments.actuators = m_run->actuators();
        arguments.metrics = m_metrics;
        arguments.startModel = m_startModel;
        arguments.profile = m_profile;
        arguments.workoutPlayer = m_run->workoutPlayer();
        arguments.externalHost = m_externalHost;
        screen = m_services.createRideScreen(arguments);
    }
    delete m_rideScreen.data();
    m_rideScreen = screen;
    if (!screen)
        return;
    // Given to the context's parent, so the screen sits beside this object in the ownership tree
    // and either of them can go first.
    screen->setParent(parent());
    screen->setSimulation(*m_run->simulation());
}

// Connects the parts with each other. Whatever needs the screen is skipped when there is none; the
// run's end, the finish line and the trainer check are connected regardless.
void RideContext::setUpSignalsAndSlots()
{
    Simulation* simulation = m_run->simulation();
    RideScreen* screen = m_rideScreen;
    if (screen) {
        // The race emits from its own thread, so these updates reach the screen as queued calls.
        connect(m_race, &Race::competitorUpdated, screen, &RideScreen::setPositionForCompetitor);
        connect(m_race, &Race::competitorRemoved, screen, &RideScreen::setCompetitorRemoved);
        connect(m_race, &Race::rankingUpdated, screen, &RideScreen::setRanking);
        // Without the permission the screen's fixed power buttons are connected to nothing.
        if (m_profile.hasFixedPowerPermission()) {
            connect(screen, &RideScreen::increaseFixedPower, m_run, &Run::increaseFixedPower);
            connect(screen, &RideScreen::decreaseFixedPower, m_run, &Run::decreaseFixedPower);
        }
        connect(this, &RideContext::pacerActivated, screen, &RideScreen::showPacerActivated);
        connect(this, &RideContext::pacerDeactivated, screen, &RideScreen::showPacerDeactivated);
        connect(this, &RideContext::pacerPowerChanged, screen, &RideScreen::showPacerPowerChanged);
        connect(screen, &RideScreen::coachToggled, this, &RideContext::onPacerToggled);
        connect(screen, &RideScreen::increasePacerPower, this, &RideContext::increasePacerPower);
        connect(screen, &RideScreen::decreasePacerPower, this, &RideContext::decreasePacerPower);
        connect(screen, &RideScreen::openingVideo, this, &RideContext::onCompleteVideoInformationReceived);
        connect(screen, &RideScreen::activityStopRequested, this, &RideContext::onStopRequested);
        connect(screen, &RideScreen::queueBoundaryContinue, this, &RideContext::onBoundaryContinue);
        connect(screen, &RideScreen::queueBoundaryEnd, this, &RideContext::onBoundaryEnd);
        connect(screen, &RideScreen::queueBoundarySkip, this, &RideContext::onBoundarySkip);
        connect(m_run, &Run::newPoiMessage, screen, &RideScreen::displayPointOfInterest);
        connect(m_run, &Run::crashProtectionLost, screen, &RideScreen::showCrashProtectionLost);
        connect(m_run, &Run::crashProtectionRestored, screen, &RideScreen::showCrashProtectionRestored);
        // Protection may have been lost before the signal was connected, so the present state is
        // asked for once. An empty reason means there is nothing to show.
        const QString unprotected = m_run->crashProtectionLostReason();
        if (!unprotected.isEmpty())
            screen->showCrashProtectionLost(unprotected);
    }
    // The view settings are saved before rideStopped() goes out, because the owner may delete this
    // context, and the screen with it, in response.
    connect(m_run, &Run::stopped, this, [this] {
        if (m_rideScreen)
            m_rideScreen->checkSaveRideViewSettings();
        emit rideStopped();
    });
    connect(simulation, &Simulation::rideStarted, this, [this] { logRideStarted(); });
    connect(simulation, &Simulation::rideFinished, this, &RideContext::onSegmentFinishLine);
    if (screen) {
        connect(simulation, &Simulation::currentRoadSurfaceChanged, screen, &RideScreen::setRoadSurface);
        // The signal reports changes only, so the surface at the start has to be set by hand.
        screen->setRoadSurface(simulation->currentRoadSurface());
    }
    if (BleSensorWatch* watch = m_trainerLinks.bleWatch) {
        if (screen)
            connect(watch, &BleSensorWatch::sensorNotResponding, screen, &RideScreen::showSensorNotResponding);
        // Sensors that were already silent before the connection above existed. Their names are
        // collected now and shown together after 8 seconds; the screen may be gone by then, hence
        // the guard.
        const QStringList silent = watch->notRespondingSensorNames();
        if (!silent.isEmpty()) {
            QPointer<RideScreen> guard(m_rideScreen);
            startWarningTimer(QStringLiteral("sensorWarningTimer"), 8000, [guard, silent] {
                if (guard)
                    guard->showSensorNotResponding(silent.join(QStringLiteral(", ")));
            });
        }
    }
    watchTrainerSetup();
}

// Runs the action once after the delay. The timer is a child of this context, so a warning still
// pending when the ride is torn down is never shown. The name becomes the timer's object name.
void RideContext::startWarningTimer(const QString& name, int milliseconds, std::function<void()> action)
{
    auto* timer = new QTimer(this);
    timer->setObjectName(name);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::CoarseTimer);
    timer->setInterval(milliseconds);
    connect(timer, &QTimer::timeout, this, [timer, action = std::move(action)] {
        // deleteLater() leaves the timer, and with it this lambda and its stored action, alive
        // until the event loop runs again, so the action can still be called on the next line.
        timer->deleteLater();
        action();
    });
    timer->start();
}

// Looks for a smart trainer that is set up merely as a power meter, in which case its resistance
// is not controlled. The check applies to a configuration with a valid power sensor and no valid
// smart trainer, and is installed once per context.
void RideContext::watchTrainerSetup()
{
    if (m_trainerWatchInstalled)
        return;
    m_trainerWatchInstalled = true;
    const NamedSensorConfigurationGroup group =
        NamedSensorConfigurationGroup::selectedConfigurationGroup(m_profile.hasFixedPowerPermission());
    if (group.sensorConfigurationForSensorType(AntSensorType::SMART_TRAINER).isValid())
        return;
    const velomira::config::SensorConfiguration power = group.sensorConfigurationForSensorType(AntSensorType::POWER);
    if (!power.isValid())
        return;
    if (power.source() == velomira::config::BLE && m_trainerLinks.bleWatch) {
        BleSensorWatch* watch = m_trainerLinks.bleWatch;
        // The signal covers a trainer recognised later, the query below one recognised already.
        // Both may report the same device; showTrainerNotSetUp() lets only the first through.
        connect(watch, &BleSensorWatch::powerDeviceIsTrainer, this, [this](QString name) { showTrainerNotSetUp(name); });
        const QString name = watch->powerDeviceTrainerName();
        if (!name.isEmpty())
            showTrainerNotSetUp(name);
    } else if (power.source() == velomira::config::ANT && m_trainerLinks.ant) {
        AntTrainerLink* ant = m_trainerLinks.ant;
        const int deviceNumber = power.deviceNumber();
        const QString name = tr("Your trainer (ANT+ %1)").arg(deviceNumber);
        // The signal arrives for other sensors too. What counts is a smart trainer with the very
        // device number that is configured as the power meter.
        connect(ant, &AntTrainerLink::sensorFound, this, [this, deviceNumber, name](int foundDevice, AntSensorType type) {
            if (type == AntSensorType::SMART_TRAINER && foundDevice == deviceNumber)
                showTrainerNotSetUp(name);
        });
        if (ant->hasSeenSmartTrainer(deviceNumber))
            showTrainerNotSetUp(name);
    }
}

// Logs the finding at once but shows it on the screen only after 10 seconds. The flag is set
// before anything else, so repeated reports neither log again nor start a second timer.
void RideContext::showTrainerNotSetUp(const QString& trainerName)
{
    if (m_trainerWarningGiven)
        return;
    m_trainerWarningGiven = true;
    qCInfo(lcRide).noquote() << "Trainer set up as power meter only:" << trainerName
                             << "-- warning the rider (resistance not controlled)";
    velomira::util::logLineToApi(
        QStringLiteral("Smart trainer set up as power meter only (%1): resistance not controlled").arg(trainerName),
        velomira::util::Normal, m_startModel.rlv().id());
    QPointer<RideScreen> guard(m_rideScreen);
    startWarningTimer(QStringLiteral("trainerWarningTimer"), 10000, [guard, trainerName] {
        if (guard)
            guard->showTrainerNotSetUp(trainerName);
    });
}

// Switches the coach on or off. The power is kept while the coach is away: one sent off at 180 W
// comes back at 180 W.
void RideContext::onPacerToggled()
{
    if (!m_race)
        return;
    if (m_pacerActive) {
        m_race->removePacer();
        m_pacerActive = false;
        emit pacerDeactivated();
        velomira::util::logLineToApi("Coach deactivated");
    } else {
        m_race->addPacer(m_pacerPower);
        m_pacerActive = true;
        keepRaceMoving();
        emit pacerActivated(m_pacerPower);
        velomira::util::logLineToApi("Coach activated");
    }
}

// Anyone but the rider in the race moves with the ride's clock: recorded
// rides, live riders, the coach and, on a loop, the fastest lap's ghost.
bool RideContext::raceMovesWithTime() const
{
    // Looks at the competitors chosen for the ride, not at those already loaded, so the clock
    // keeps going while their traces are still being downloaded.
    return m_startModel.loopRide() || !m_startModel.competitors().empty() || m_pacerActive || m_liveCompetitors > 0;
}

// Gives the first push when someone joins. The renewal sits in the handler for time changes, which
// is not called while the clock stands, so it could not start the clock by itself.
void RideContext::keepRaceMoving()
{
    if (m_run && m_run->simulation())
        m_run->simulation()->keepTicking();
}

// Expects the race to exist. The two callers make sure of that by checking m_pacerActive, which is
// set only after the race has been created.
void RideContext::setPacerPower(int powerWatts)
{
    m_pacerPower = powerWatts;
    m_race->updatePacerPower(powerWatts);
    emit pacerPowerChanged(powerWatts);
}

void RideContext::increasePacerPower()
{
    if (!m_pacerActive)
        return;
    // At 998 W the value is first cut to 995 and ends at exactly 1000; at 1000 W it stays there.
    // The change signal is sent even when the number is the same.
    setPacerPower(std::min(m_pacerPower, PACER_POWER_MAXIMUM - PACER_POWER_STEP) + PACER_POWER_STEP);
}

void RideContext::decreasePacerPower()
{
    if (!m_pacerActive)
        return;
    // The mirror image: 27 W is first raised to 30 and ends at 25, and 25 W stays 25.
    setPacerPower(std::max(m_pacerPower, PACER_POWER_MINIMUM + PACER_POWER_STEP) - PACER_POWER_STEP);
}

// The way to stop a single ride. The flag keeps a second request from opening another dialog and
// is cleared in onStopRunHandled(), whichever way the rider decides.
void RideContext::handleStopRideRequest()
{
    if (m_stopDialogOpen || !m_run)
        return;
    m_stopDialogOpen = true;
    emit rideInterrupted();
    // The callback is handed to the run and may be called later, so it holds a guarded pointer
    // instead of relying on the screen still being there.
    QPointer<RideScreen> screen(m_rideScreen);
    m_run->handleStopRun([screen] {
        if (screen)
            screen->pauseVideo();
    });
}

// The run's answer to handleStopRun(). If the rider chose to go on, the owner is told and the
// scene gets back the keyboard focus.
void RideContext::onStopRunHandled(bool ended)
{
    if (!ended) {
        emit rideResumed();
        if (m_rideScreen)
            m_rideScreen->restoreSceneKeyboardFocus();
    }
    m_stopDialogOpen = false;
}

// A stop request from the screen. A single ride takes the run's own dialog; a queue segment gets a
// question with its own choices, depending on whether another segment follows.
void RideContext::onStopRequested()
{
    if (!queueMode) {
        handleStopRideRequest();
        return;
    }
    // With the card up the segment has already been ridden to its end, so there is nothing to ask:
    // it is saved and the queue stops.
    if (m_boundaryShowing) {
        if (m_rideScreen)
            m_rideScreen->hideQueueBoundary();
        endSegment(true, true);
        return;
    }
    if (m_segmentEnded || m_stopDialogOpen || !m_services.dialogs)
        return;
    m_stopDialogOpen = true;
    // The number beside each text is the answer that onQueueStopAnswered() receives, so the two
    // places must agree. Answer 1, which leads on to the next segment, is offered only if there is
    // one.
    QList<MessageButton> buttons;
    QString informative;
    if (hasNextSegment) {
        buttons = {{tr("Save and continue"), 1}, {tr("Save and end queue"), 2}, {tr("Discard and end queue"), 3},
                   {tr("Cancel"), 0}};
        informative = tr("Save this segment and ride the next one, save it and stop the queue, or discard this segment.");
    } else {
        buttons = {{tr("Save and finish"), 2}, {tr("Discard and finish"), 3}, {tr("Cancel"), 0}};
        informative = tr("This is the last segment in the queue.");
    }
    auto* request = new DialogRequest(this);
    connect(request, &DialogRequest::answered, this, [this, request](int answer) {
        request->deleteLater();
        onQueueStopAnswered(answer);
    });
    m_services.dialogs->askQuestion({tr("Stop the queue?"), tr("You're partway through this segment."), buttons, 0, 0,
                                     informative},
                                    request);
}

// Answers 1 to 3 end the segment. The rest, cancel among them, resume the ride and catch up on
// what happened while the question was open.
void RideContext::onQueueStopAnswered(int answer)
{
    QPointer<RideContext> self(this);
    switch (answer) {
    case 1:
        endSegment(false, true);
        break;
    case 2:
        endSegment(true, true);
        break;
    case 3:
        endSegment(true, false);
        break;
    default:
        // Cleared before the replay, since the handlers look at this flag and would otherwise put
        // the same events off again.
        m_stopDialogOpen = false;
        emit rideResumed();
        if (m_rideScreen)
            m_rideScreen->restoreSceneKeyboardFocus();
        // The replay can end the segment and with it this context, so no member is touched after
        // it.
        replayDeferredEvents();
        return;
    }
    // The owner may have let go of this context on rideStopped().
    if (self)
        m_stopDialogOpen = false;
}

// Handles the finish line and the end of the activity if they came while the question was open.
// The line goes first, as in a ride without a dialog. Each flag is cleared before its handler
// runs, so the handler is free to set it anew.
void RideContext::replayDeferredEvents()
{
    QPointer<RideContext> self(this);
    if (m_finishLineDeferred) {
        m_finishLineDeferred = false;
        onSegmentFinishLine(true);
    }
    if (self && m_activityFinishedDeferred) {
        m_activityFinishedDeferred = false;
        onActivityFinished();
    }
}

// The simulation has reached the end of the ride. A single ride gets the same dialog as a stop by
// hand. In a queue this ends only the last segment; with another to come, the finish line has put
// up the card and that leads on.
void RideContext::onActivityFinished()
{
    if (!queueMode) {
        handleStopRideRequest();
        return;
    }
    if (hasNextSegment)
        return;
    if (m_stopDialogOpen) {
        m_activityFinishedDeferred = true;
        return;
    }
    endSegment(false, true);
}

// Opens the card between two segments and starts its countdown. The timer is kept after it stops,
// so its mere existence also tells that the card has been opened, and a second crossing does
// nothing. On the last segment no card appears and onActivityFinished() takes over.
void RideContext::onSegmentFinishLine(bool)
{
    if (!queueMode || m_segmentEnded || m_boundaryTimer)
        return;
    if (m_stopDialogOpen) {
        m_finishLineDeferred = true;
        return;
    }
    if (!hasNextSegment)
        return;
    m_boundaryShowing = true;
    m_boundaryCountdown = BOUNDARY_SECONDS;
    // For example "Segment 2 of 4 complete". With a count of 0 the numbers are left out.
    const QString title = queueSegmentCount > 0
        ? tr("Segment %1 of %2 complete").arg(queueSegmentNumber).arg(queueSegmentCount)
        : tr("Segment complete");
    const QString nextText = queueNextRideName.isEmpty() ? QString() : tr("Next up: %1").arg(queueNextRideName);
    if (m_rideScreen)
        m_rideScreen->showQueueBoundary(title, buildSegmentSummary(), nextText, BOUNDARY_SECONDS, hasNextSegment);
    // Started even without a screen, so the queue still moves on when no card can be shown.
    m_boundaryTimer = new QTimer(this);
    m_boundaryTimer->setObjectName(QStringLiteral("boundaryTimer"));
    m_boundaryTimer->setInterval(1000);
    connect(m_boundaryTimer, &QTimer::timeout, this, &RideContext::onBoundaryTick);
    m_boundaryTimer->start();
}

// Called once a second. From 5 the card counts 4, 3, 2, 1, and the fifth tick ends the segment
// with saving and lets the queue continue.
void RideContext::onBoundaryTick()
{
    // endSegment() clears this flag, so a tick that still arrives afterwards has no effect.
    if (!m_boundaryShowing)
        return;
    --m_boundaryCountdown;
    if (m_boundaryCountdown <= 0) {
        if (m_rideScreen)
            m_rideScreen->hideQueueBoundary();
        endSegment(false, true);
    } else if (m_rideScreen) {
        m_rideScreen->setQueueBoundaryCountdown(m_boundaryCountdown);
    }
}

// Does at once what the countdown does when it runs out.
void RideContext::onBoundaryContinue()
{
    if (m_rideScreen)
        m_rideScreen->hideQueueBoundary();
    endSegment(false, true);
}

void RideContext::onBoundaryEnd()
{
    if (m_rideScreen)
        m_rideScreen->hideQueueBoundary();
    endSegment(true, true);
}

void RideContext::onBoundarySkip()
{
    if (m_rideScreen)
        m_rideScreen->hideQueueBoundary();
    // Sent before the segment ends, so the owner already knows about the skip when segmentEnded()
    // asks it to move on.
    emit skipNextRequested();
    endSegment(false, true);
}

// The line of figures on the card: distance, time and average power of the ridden part. Empty
// before there is a run.
QString RideContext::buildSegmentSummary() const
{
    if (!m_run)
        return {};
    const ActivityFile ridePart = m_run->activityFileRidePart();
    const RideQuantityPrinter printer;
    // Each figure keeps its unit on its line when the card wraps the summary.
    const QChar together(0x00A0);
    const QString distance =
        printer.printDistance(ridePart.totalDistance(), 5).trimmed() + together + printer.unitForDistance();
    // Milliseconds to whole seconds, with the rest cut off. 3725000 ms become 3725 s and print as
    // 62:05: the minutes run on past 60 and the seconds are padded to two digits.
    const qint64 seconds = ridePart.totalDuration() / 1000;
    const QString time = QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // The space is exchanged in the translated text before the number goes in, so that 215 and W
    // stay together while the line may still break before "avg".
    const QString power =
        tr("%1 W avg").replace(QStringLiteral("%1 "), QStringLiteral("%1") + together).arg(ridePart.averagePower());
    return QStringLiteral("%1  ·  %2  ·  %3").arg(distance, time, power);
}

// Ends a queue segment, with or without saving it. Buttons, countdown and dialog all come here,
// and the first call wins. The order of the signals is part of the contract: the saved figures
// first, then segmentEnded(), and the run is stopped at the very end.
void RideContext::endSegment(bool endQueue, bool save)
{
    if (m_segmentEnded || !m_run)
        return;
    // Set before the first signal goes out, so that a slot which leads back here finds the segment
    // already ended.
    m_segmentEnded = true;
    m_boundaryShowing = false;
    if (m_boundaryTimer)
        m_boundaryTimer->stop();
    emit rideInterrupted();
    if (m_rideScreen)
        m_rideScreen->pauseVideo();
    m_run->logRideEnded(save);
    if (save) {
        // The saver gets the context's parent, not the context, so that saving in the background
        // can carry on after this object is deleted.
        m_run->saveActivityInBackground(parent());
        const ActivityFile ridePart = m_run->activityFileRidePart();
        // The duration is held in milliseconds and reported in seconds.
        emit segmentTotals(ridePart.totalDistance(), ridePart.elevationGain(), ridePart.totalDuration() / 1000,
                           ridePart.averagePower());
        const RealLifeVideo ride = m_startModel.rlv();
        emit segmentRide(ride.id(), ride.name(), ride.isWebRide());
        if (m_metrics)
            emit segmentFigures(m_metrics->segmentFigures());
    }
    emit segmentEnded(endQueue);
    // Must stay last. The run's stopped signal is passed on as rideStopped(), and the owner may
    // delete this object in answer to it.
    m_run->stop();
}

// Logs where the video comes from and hands its details to the run. Downloaded and streamed videos
// are logged with ride and video id, a local file with its name and size, without the folder.
void RideContext::onCompleteVideoInformationReceived(VideoInformation videoInformation)
{
    const int rideId = m_startModel.rlv().id();
    switch (videoInformation.source()) {
    case VideoInformation::PRE_DOWNLOADED:
        velomira::util::logLineToApi(
            QStringLiteral("Playing pre-downloaded video, %1/%2").arg(rideId).arg(videoInformation.videoId()),
            velomira::util::Normal, rideId, videoInformation.videoId());
        break;
    case VideoInformation::STREAMING:
        velomira::util::logLineToApi(
            QStringLiteral("Playing streaming video, %1/%2").arg(rideId).arg(videoInformation.videoId()),
            velomira::util::Normal, rideId, videoInformation.videoId());
        break;
    case VideoInformation::LOCAL_FILE:
        velomira::util::logLineToApi(QStringLiteral("Playing local video, %1. Size %2")
                                         .arg(videoInformation.videoUrl().fileName())
                                         .arg(videoInformation.fileSize()));
        break;
    }
    if (m_run)
        m_run->setVideoInformation(videoInformation);
}

void RideContext::logRideLoading()
{
    const RealLifeVideo ride = m_startModel.rlv();
    if (ride.isWebRide())
        velomira::util::logLineToApi(QStringLiteral("Ride loading, id: %1").arg(ride.id()), velomira::util::Normal,
                                     ride.id());
    else
        velomira::util::logLineToApi(QStringLiteral("Local ride loading, %1").arg(ride.name()),
                                     velomira::util::Normal, ride.id());
}

// Logs the start together with the workout, if any, and the kind of trainer in the selected sensor
// configuration. This tells what is set up, not whether the trainer is connected.
void RideContext::logRideStarted()
{
    const RealLifeVideo ride = m_startModel.rlv();
    const QString workout =
        m_startModel.hasWorkout() ? QStringLiteral(", workout: %1").arg(m_startModel.workout().name()) : QString();
    const velomira::config::SensorConfiguration trainer =
        NamedSensorConfigurationGroup::selectedConfigurationGroup(m_profile.hasFixedPowerPermission())
            .sensorConfigurationForSensorType(AntSensorType::SMART_TRAINER);
    QString trainerText = QStringLiteral(", no trainer");
    if (trainer.isValid()) {
        if (trainer.source() == velomira::config::BLE)
            trainerText = trainer.bleTrainerProtocol() == velomira::config::TACX_FEC ? QStringLiteral(", BLE FE-C")
                                                                                     : QStringLiteral(", BLE FTMS");
        else
            trainerText = QStringLiteral(", ANT+");
    }
    // Workout and trainer are filled in by a single call, so a percent sign with a digit in a
    // workout's name is not taken for a place to fill.
    if (ride.isWebRide())
        velomira::util::logLineToApi(QStringLiteral("Ride started, id: %1%2%3").arg(ride.id()).arg(workout, trainerText),
                                     velomira::util::Normal, ride.id());
    else
        velomira::util::logLineToApi(QStringLiteral("Local ride started, %1%2%3").arg(ride.name(), workout, trainerText),
                                     velomira::util::Normal, ride.id());
}

} // namespace velomira::ride
