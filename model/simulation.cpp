/*
 * Moves one rider through warm-up, ride and cool-down, turning elapsed clock time into speed,
 * distance, altitude and slope. A timer tick enters at simulationStep(), where advance() books the
 * time passed and has updateCyclist() run the physics, after which settle() decides whether the
 * next tick may come later. Sensor input enters through setPower() and setCadence(), where
 * noteActivity() carries the state machine past the points that wait for the rider. Both paths
 * share the state, m_lastTick and the resting flags, so the setters that affect the motion call
 * wake() first, which books the rested time under the old values.
 */
#include "model/simulation.h"

#include "model/cyclist.h"
#include "util/logging.h"

#include <QMap>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velomira::model {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

// An on-time tick of 20 ms covers two of these steps.
constexpr microseconds physicsStep = milliseconds(10);
constexpr milliseconds simulationTickInterval(20);
// Just over 3 s, so the count-down shows only once the rider has really paused.
constexpr microseconds idleNoticeThreshold(3'000'999);
// Compared with the idle time of the previous tick, so the first tick after a pause still sends
// one fresh count-down figure.
constexpr milliseconds idleNoticeThresholdMs(3000);
constexpr milliseconds maximumIdle(20000);
// The count-down's second turns over 1 ms after each whole second of idling
// (the idle time is read in whole milliseconds).
constexpr microseconds idleSecondTurnsOver(1000);
// Has to match idleNoticeThreshold: the first figure goes out at 3.001 s of idling.
constexpr seconds firstIdleNotice(3);
// The same span as maximumIdle, in seconds; the two must change together.
constexpr seconds lastIdleSecond(20); // the count-down stays at zero after it
// Also the modulus with which nextRestingTick() finds the next whole second of ride time.
constexpr seconds longestRest(1);

// A state without a row here is logged as an empty text.
const QMap<SimulationState, QString> stateLogNames = {
    {SimulationState::INITIAL, QStringLiteral("INITIAL")},
    {SimulationState::WARMING_UP, QStringLiteral("WARMING_UP")},
    {SimulationState::WAITING_FOR_VIDEO, QStringLiteral("WAITING_FOR_VIDEO")},
    {SimulationState::WAITING_FOR_START, QStringLiteral("WAITING_FOR_START")},
    {SimulationState::RIDING, QStringLiteral("RIDING")},
    {SimulationState::WAITING_FOR_COOLING_DOWN, QStringLiteral("WAITING_FOR_COOLING_DOWN")},
    {SimulationState::COOLING_DOWN, QStringLiteral("COOLING_DOWN")},
    {SimulationState::FINISHED, QStringLiteral("FINISHED")},
};

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

Simulation::TimestampType systemClockNow()
{
    return std::chrono::time_point_cast<microseconds>(std::chrono::system_clock::now());
}

} // namespace

QString Simulation::SimulationConfig::toString() const
{
    // The multi-argument arg() fills the markers in ascending order, so their numbers may have
    // gaps: the third text goes to %4, the fourth to %5.
    return QStringLiteral("virtual power: %1, cadence sensor: %2, elevationCorrection: %4, skipWarmingUp: %5")
        .arg(yesNo(virtualPower), yesNo(cadenceSensor),
             QString::number(elevationCorrection, 'f', 1), yesNo(skipWarmingUp));
}

Simulation* Simulation::createSimulationWithTimer(Cyclist& cyclist, const SimulationConfig& config,
                                                  const RideStartModel& startModel, QObject* parent)
{
    // The timer is a child of the simulation, so deleting the simulation ends the ticks too.
    auto* simulation = new Simulation(cyclist, config, startModel, &systemClockNow, parent);
    auto* timer = new QTimer(simulation);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(simulationTickInterval);
    connect(timer, &QTimer::timeout, simulation, &Simulation::simulationStep);
    // Lets scheduleTimer() change the pace; while this pointer is null it leaves the timing to
    // whoever calls simulationStep().
    simulation->m_timer = timer;
    timer->start();
    return simulation;
}

// Members are initialised in the order the class declares them, so m_ride has to stay declared
// above m_rideValid and m_sections, which are built from it.
Simulation::Simulation(Cyclist& cyclist, const SimulationConfig& config,
                       const RideStartModel& startModel, Clock clock, QObject* parent)
    : QObject(parent), m_config(config),
      m_startOnCadence(config.virtualPower && config.cadenceSensor), m_cyclist(cyclist),
      m_startModel(startModel), m_clock(std::move(clock)), m_ride(startModel.rlv()),
      m_course(startModel.course()), m_rideValid(m_ride.isValid()),
      m_sections(m_ride.roadSections()), m_currentSection(RoadSectionLookup::defaultSection())
{
    qCDebug(lcUtil) << "Simulation started with config:" << m_config.toString();
    // The video cannot be ready yet, so this leads to WAITING_FOR_VIDEO. The reset in
    // onRideSelected() that follows leaves the state alone.
    if (m_config.skipWarmingUp)
        endWarmUp();
    onRideSelected();
}

// Ride time runs and the physics is calculated in these three states; in the others a tick moves
// just the clock.
bool Simulation::isActive() const
{
    return m_state == SimulationState::WARMING_UP || m_state == SimulationState::RIDING
        || m_state == SimulationState::COOLING_DOWN;
}

// Time that has passed but that no tick has booked yet, which can be up to about a second while
// resting. At the usual pace it is zero, and the getters then report the figures of the last tick.
microseconds Simulation::restedSinceLastTick() const
{
    if (!m_resting || !isActive())
        return microseconds::zero();
    return std::max(m_clock() - m_lastTick, microseconds::zero());
}

microseconds Simulation::totalRideDuration() const
{
    return m_totalRideDuration + restedSinceLastTick();
}

int Simulation::totalRideTime() const
{
    return static_cast<int>(duration_cast<milliseconds>(totalRideDuration()).count());
}

std::chrono::milliseconds Simulation::onlyRidePartDuration() const
{
    // Rest during the warm-up is in the total as well, so it has to be added here too; otherwise
    // the ride part would seem to grow before the ride begins.
    const microseconds warmUp =
        m_warmUpDuration + (m_state == SimulationState::WARMING_UP ? restedSinceLastTick() : microseconds::zero());
    return duration_cast<milliseconds>(totalRideDuration() - warmUp);
}

std::optional<Simulation::TimestampType> Simulation::restingUntil() const
{
    if (!m_resting)
        return std::nullopt;
    return m_restingUntil;
}

int Simulation::finishTime() const
{
    // A finish time of zero counts as not finished, so a ride ended within its warm-up time also
    // gives -1.
    if (m_finishTime <= microseconds::zero())
        return -1;
    return static_cast<int>(duration_cast<milliseconds>(m_finishTime).count());
}

ActivityPhase Simulation::activityPhase() const
{
    // Relies on the numeric order of SimulationState: a new state has to be placed on the correct
    // side of RIDING.
    if (m_state < SimulationState::RIDING)
        return ActivityPhase::WARM_UP;
    if (m_state == SimulationState::RIDING)
        return ActivityPhase::RIDE;
    return ActivityPhase::COOL_DOWN;
}

void Simulation::setConfig(const SimulationConfig& config)
{
    qCDebug(lcUtil) << "New simulation configuration set" << config.toString();
    // Rested time is calculated with the old power correction before the new one applies. What the
    // constructor derived from the configuration, such as m_startOnCadence, keeps its value.
    wake();
    m_config = config;
}

void Simulation::simulationStep()
{
    if (!m_rideValid)
        return;
    // Both flags are cleared before advance(), because listeners may call keepTicking() during its
    // signals. With m_resting false that call sets m_keepTicking, which settle() reads afterwards;
    // the request holds for one tick and must be repeated.
    m_resting = false;
    m_keepTicking = false;
    advance();
    settle(m_lastTick);
}

void Simulation::advance()
{
    const TimestampType now = m_clock();
    if (isActive()) {
        // A wall clock stepped backwards must not run the ride time backwards.
        const microseconds dt = std::max(now - m_lastTick, microseconds::zero());
        // Booked before the rider moves, so a ride that ends in this tick has the tick's time in
        // its finish time.
        m_totalRideDuration += dt;
        emit rideTimeChanged(QTime::fromMSecsSinceStartOfDay(totalRideTime()));
        if (m_state == SimulationState::WARMING_UP)
            m_warmUpDuration += dt;
        else
            m_lapTime += dt;
        emit currentLapTimeChanged(duration_cast<milliseconds>(m_lapTime));
        updateCyclist(dt, now);
    }
    m_lastTick = now;
    emit simulationTimeChanged(now);
}

// Rests while the steps to come can change nothing but the clock: in a state
// that waits for the rider, or with the rider stopped and no new input.
void Simulation::settle(TimestampType now)
{
    // A state that waits for the rider rests whatever m_standing says; an active one needs a
    // physics step that left the rider stopped.
    m_resting = !m_keepTicking && (!isActive() || m_standing);
    if (m_resting)
        m_restingUntil = nextRestingTick(now);
    scheduleTimer();
}

// The next moment a figure the simulation sends turns over: a whole second of
// ride time and, while warming up or cooling down, the idle count-down's next
// second; never more than a second away.
Simulation::TimestampType Simulation::nextRestingTick(TimestampType now) const
{
    if (!isActive())
        return now + longestRest;
    // With 12.34 s ridden the next whole second is 0.66 s away; exactly on a whole second, the
    // wait is a full one.
    TimestampType next = now + (longestRest - m_totalRideDuration % longestRest);
    if (m_state == SimulationState::WARMING_UP || m_state == SimulationState::COOLING_DOWN) {
        const microseconds idle = now - m_lastActivity;
        // Finds the number of the next turn. Idle for 5.2 s: 5.199 s divided by 1 s gives 5, plus
        // 1 makes 6, so the figure turns at 6.001 s, when the remaining 13.999 s are cut to 13.
        const auto passed = idle >= idleSecondTurnsOver ? (idle - idleSecondTurnsOver) / seconds(1) + 1 : 0;
        // Before the first notice there is nothing to count: idle for 1.5 s gives 2, raised to 3,
        // so the tick falls at 3.001 s.
        const seconds turn(std::max<std::int64_t>(passed, firstIdleNotice.count()));
        if (turn <= lastIdleSecond)
            next = std::min(next, m_lastActivity + turn + idleSecondTurnsOver);
    }
    return next;
}

void Simulation::scheduleTimer()
{
    if (!m_timer)
        return;
    // A moment already past gives a wait of zero, not a negative interval.
    if (m_resting) {
        const microseconds wait = std::max(m_restingUntil - m_clock(), microseconds::zero());
        // Rounded up, so the tick never comes before the figure turns over.
        m_timer->start(duration_cast<milliseconds>(wait + microseconds(999)));
    } else if (!m_timer->isActive() || m_timer->intervalAsDuration() != simulationTickInterval) {
        m_timer->start(simulationTickInterval);
    }
}

// Brings a resting simulation up to now, as the tick at the usual pace would
// have, before anything changes; the ticks then go on at the usual pace.
void Simulation::wake()
{
    if (!m_resting)
        return;
    // Cleared before advance(), whose signals may lead a listener back into wake(); that inner
    // call then returns at once.
    m_resting = false;
    m_standing = false;
    // Must come before the caller stores its new value. After 0.7 s of rest, 70 physics steps are
    // due, and they belong to the old power, not to the one just received.
    advance();
    scheduleTimer();
}

void Simulation::keepTicking()
{
    if (m_resting)
        wake();
    else
        m_keepTicking = true;
}

void Simulation::updateCyclist(microseconds dt, TimestampType now)
{
    const microseconds idleMicros = now - m_lastActivity;
    const milliseconds newIdleMs = duration_cast<milliseconds>(idleMicros);
    // Judged before m_idleMs is overwritten, as it needs the previous value. When a rider idle for
    // 5 s pedals again, the old 5000 ms lets one more figure through, about 19 s, and the
    // count-down is seen to start over.
    const bool announceIdle = idleMicros > idleNoticeThreshold || m_idleMs > idleNoticeThresholdMs;
    m_idleMs = newIdleMs;
    if (announceIdle
        && (m_state == SimulationState::WARMING_UP || m_state == SimulationState::COOLING_DOWN)) {
        const seconds remaining = std::max(seconds::zero(), duration_cast<seconds>(maximumIdle - newIdleMs));
        emit remainingIdleDurationSecondsChanged(remaining, m_state);
    }

    const FixedStepResult result = callSpeedCalculationWithFixedTimeStep(dt);
    // Less than one physics step has gathered, so speed and m_standing keep their values and the
    // time waits in the accumulator.
    if (!result.stepped)
        return;
    m_standing = !result.moving;

    const bool idleTooLong =
        (m_state == SimulationState::WARMING_UP || m_state == SimulationState::COOLING_DOWN)
        && m_idleMs > maximumIdle;
    // A stop ends the warm-up, and without a workout the cool-down, at once. The idle limit does
    // the same for a rider still rolling without input. While RIDING, a stop just sets the speed
    // to zero.
    if (!result.moving || idleTooLong) {
        m_cyclist.setSpeed(0.0);
        if (m_state == SimulationState::COOLING_DOWN && !m_config.hasWorkout) {
            setState(SimulationState::FINISHED);
            emit activityFinished();
        } else if (m_state == SimulationState::WARMING_UP) {
            endWarmUp();
        }
        return;
    }

    m_cyclist.setSpeed(result.speed);
    // Warm-up and cool-down add to the distance travelled but leave the position on the track
    // where it is.
    if (m_state == SimulationState::RIDING) {
        increaseDistanceOnTrackForCyclist(result.distance);
        const double distanceOnTrack = m_cyclist.distanceOnTrack();
        m_cyclist.setAltitude(m_ride.altitudeForDistance(distanceOnTrack));
        m_cyclist.setGeoPosition(m_ride.positionForDistance(distanceOnTrack));
    }
    m_cyclist.increaseDistanceTravelled(result.distance);

    // A looped ride has no end to reach, since its distance wraps to the start.
    if (m_state == SimulationState::RIDING && m_cyclist.distanceOnTrack() > m_course.end()
        && !m_startModel.loopRide()) {
        enterWaitingForCoolingDown();
        emit rideFinished(true);
        // Slope 0 and the default road section have already been sent; going on would send the
        // last slope of the ride after them.
        return;
    }
    emit currentSlopeChanged(result.slope);
    updateCurrentRoadSection();
}

// Spends the gathered time in whole physics steps, so the result does not depend on how the ticks
// fall. With 4 ms carried over and a dt of 27 ms, three steps run and 1 ms stays for the next
// call. The rider's position is not touched; the caller applies the distance returned.
Simulation::FixedStepResult Simulation::callSpeedCalculationWithFixedTimeStep(microseconds dt)
{
    FixedStepResult result;
    m_stepAccumulator += dt;
    if (m_stepAccumulator < physicsStep)
        return result;

    // A correction of 0.05 turns 200 W into 210 W.
    const double power = m_cyclist.power() * (1.0 + m_config.elevationCorrection);
    const double mass = m_cyclist.totalWeight();
    const double start = m_cyclist.distanceOnTrack();
    const RideType rideType = m_ride.rideType();
    const bool onTheRoad = m_state == SimulationState::RIDING || m_state == SimulationState::WAITING_FOR_START;
    double speed = m_cyclist.speed();

    result.stepped = true;
    while (m_stepAccumulator >= physicsStep) {
        m_stepAccumulator -= physicsStep;
        // Slope and road section are looked up anew for the place reached, so a long catch-up
        // still follows the road.
        const double distance = start + result.distance;
        const SectionEntry& section = m_sections.sectionForDistance(distance);
        const double slope = onTheRoad ? m_ride.slopeForDistance(distance) : 0.0;
        const SpeedStepResult step =
            calculateSpeed(duration_cast<milliseconds>(physicsStep), speed, mass, power, slope,
                           section.crr(), rideType, section.maxSpeed().value());
        speed = step.moving ? step.speed : 0.0;
        result.moving = step.moving;
        result.distance += step.distance;
        result.slope = slope;
        result.rollingResistance = section.crr();
    }
    result.speed = speed;
    return result;
}

void Simulation::increaseDistanceOnTrackForCyclist(double covered)
{
    const double old = m_cyclist.distanceOnTrack();
    double distance = old + covered;
    const double loopLength = m_ride.totalDistance();
    // A ride without length cannot be wrapped: fmod by 0 would give NaN.
    if (m_startModel.loopRide() && loopLength > 0.0) {
        // On a 1000 m loop, 995 m plus 8 m gives 1003, which wraps to 3. The new distance being
        // smaller than the old one is the sign that the line was passed.
        distance = std::fmod(distance, loopLength);
        if (old > distance) {
            m_lapTime = microseconds::zero();
            emit currentLapTimeChanged(milliseconds::zero());
            emit startFinishPassed();
        }
    }
    m_cyclist.setDistanceOnTrack(distance);
}

void Simulation::updateCurrentRoadSection()
{
    const SectionEntry& candidate = m_state == SimulationState::RIDING
        ? m_sections.sectionForDistance(m_cyclist.distanceOnTrack())
        : RoadSectionLookup::defaultSection();
    if (!(candidate != m_currentSection))
        return;
    qCDebug(lcUtil) << "Updating current road section" << candidate.crr().value()
                    << static_cast<int>(candidate.roadSurface());
    // Stored before the signals go out, so a listener that reads the properties gets the new
    // section.
    m_currentSection = candidate;
    emit currentCrrChanged(m_currentSection.crr());
    emit currentRoadSurfaceChanged(m_currentSection.roadSurface());
}

void Simulation::enterWaitingForCoolingDown()
{
    // The state has to change first: outside RIDING, updateCurrentRoadSection() picks the default
    // section.
    setState(SimulationState::WAITING_FOR_COOLING_DOWN);
    m_finishTime = m_totalRideDuration - m_warmUpDuration;
    updateCurrentRoadSection();
    emit currentSlopeChanged(0.0);
}

void Simulation::setVideoReady()
{
    qCDebug(lcUtil) << "Video ready. Ride can begin when warming up is complete.";
    wake();
    // Remembered because the video may be ready during the warm-up; endWarmUp() then skips
    // WAITING_FOR_VIDEO.
    m_videoReady = true;
    if (m_state == SimulationState::WAITING_FOR_VIDEO) {
        setState(SimulationState::WAITING_FOR_START);
        emit waitingForStart();
    }
}

void Simulation::finishRide(bool riddenToEnd)
{
    // Brings the ride time up to now, from which the finish time is taken.
    wake();
    enterWaitingForCoolingDown();
    emit rideFinished(riddenToEnd);
}

void Simulation::finishRideAt(microseconds totalRideDuration)
{
    wake();
    enterWaitingForCoolingDown();
    // With 610 s in total, 60 s of them warm-up, the finish time is first 550 s; a given moment of
    // 600 s makes it 540 s. The upper limit keeps the finish from lying later than now.
    m_finishTime = std::clamp(totalRideDuration - m_warmUpDuration, microseconds::zero(), m_finishTime);
    emit rideFinished(false);
}

// Called for pedalling input. It restarts the idle time in every state, but moves on just the
// three states that wait for the rider.
void Simulation::noteActivity()
{
    m_lastActivity = m_clock();
    switch (m_state) {
    case SimulationState::INITIAL:
        initiateWarmingUp();
        break;
    case SimulationState::WAITING_FOR_START:
        initiateRide();
        break;
    case SimulationState::WAITING_FOR_COOLING_DOWN:
        setState(SimulationState::COOLING_DOWN);
        // Time spent waiting must not count as cool-down, so the next tick measures from here.
        m_lastTick = m_clock();
        emit simulationTimeChanged(m_lastTick);
        emit coolingDownStarted();
        break;
    default:
        break;
    }
}

void Simulation::setPower(int power)
{
    // A stopped rider's sensors repeat their zeros several times a second:
    // only a new value or pedalling wakes the clock.
    if (power > 0 || power != m_cyclist.power())
        wake();
    m_receivedPowerData = true;
    // With virtual power and a cadence sensor, cadence is the sign of pedalling, and power neither
    // starts a phase nor resets the idle time.
    if (power > 0 && !m_startOnCadence)
        noteActivity();
    m_cyclist.setPower(power);
}

void Simulation::setCadence(int cadenceRpm)
{
    // Zero cadence need not wake the clock, as the speed calculation is not given the cadence.
    if (cadenceRpm > 0)
        wake();
    if (cadenceRpm > 0 && m_startOnCadence)
        noteActivity();
    m_cyclist.setCadence(cadenceRpm);
}

void Simulation::setHeartRate(int heartRate)
{
    // Heart rate and balance have no part in the motion, so a resting clock is left at rest.
    m_cyclist.setHeartRate(heartRate);
}

void Simulation::setBalance(int leftPercent)
{
    m_cyclist.setBalance(leftPercent);
}

void Simulation::setUsingVirtualSpeed(bool usingVirtualSpeed)
{
    emit usingVirtualSpeedChanged(usingVirtualSpeed);
}

void Simulation::markInterval()
{
    wake();
    // Before the ride the same action ends the warm-up; in the waiting, cool-down and finished
    // states it does nothing.
    if (m_state == SimulationState::INITIAL || m_state == SimulationState::WARMING_UP)
        endWarmUp();
    else if (m_state == SimulationState::RIDING)
        emit intervalMarked();
}

void Simulation::endWarmUp()
{
    qCDebug(lcUtil) << "Warming up finished";
    m_cyclist.setSpeed(0.0);
    m_cyclist.resetDistanceInRideToZero();
    // Sent before the state changes: a listener that asks for the state here still gets the old
    // one.
    emit warmUpFinished();
    if (m_videoReady) {
        setState(SimulationState::WAITING_FOR_START);
        emit waitingForStart();
    } else {
        setState(SimulationState::WAITING_FOR_VIDEO);
        emit waitingForVideo();
    }
}

void Simulation::onRideSelected()
{
    m_totalRideDuration = microseconds::zero();
    emit rideTimeChanged(QTime::fromMSecsSinceStartOfDay(0));
    m_stepAccumulator = microseconds::zero();
    m_warmUpDuration = microseconds::zero();
    m_lapTime = microseconds::zero();
    emit currentLapTimeChanged(milliseconds::zero());
    m_idleMs = milliseconds::zero();
    m_cyclist.setSpeed(0.0);
    m_cyclist.resetDistanceOnTrack(0.0);

    // Otherwise the rider stays at 0 m, with the default section.
    if (m_course.type() != 0 && m_rideValid) {
        const double start = m_course.start();
        m_cyclist.resetDistanceOnTrack(start);
        m_cyclist.setAltitude(m_ride.altitudeForDistance(start));
        m_cyclist.setGeoPosition(m_ride.positionForDistance(start));
        // Set without signals: this runs from the constructor, before anyone can have connected.
        m_currentSection = m_sections.sectionForDistance(start);
    }
}

void Simulation::initiateWarmingUp()
{
    qCDebug(lcUtil) << "Initiating warm up";
    setState(SimulationState::WARMING_UP);
    // Before the first tick m_lastTick still holds the clock's epoch, and the first dt would span
    // all the time since then.
    m_lastTick = m_clock();
    emit simulationTimeChanged(m_lastTick);
    emit warmUpStarted();
}

void Simulation::initiateRide()
{
    setState(SimulationState::RIDING);
    m_lastTick = m_clock();
    emit simulationTimeChanged(m_lastTick);
    // Gives listeners the slope at the starting place without waiting for the first physics step.
    emit currentSlopeChanged(m_ride.slopeForDistance(m_cyclist.distanceOnTrack()));
    emit rideStarted();
}

void Simulation::setState(SimulationState newState)
{
    if (newState == m_state)
        return;
    // A stop in the old state says nothing about the new one, which has to run a physics step of
    // its own before it may rest.
    m_standing = false;
    qCDebug(lcUtil) << "Simulation going to state" << stateLogNames.value(newState);
    // Set before the signal, so listeners that read the property find the new state.
    m_state = newState;
    emit simulationStateChanged(newState);
}

} // namespace velomira::model
