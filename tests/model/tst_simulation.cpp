/*
 * Drives a Simulation and its Cyclist through a ride and checks states, signals, times and
 * distances. Time comes from m_now, which the simulation reads through a callback, so minutes of
 * riding pass without waiting. A test calls create(), feeds power, cadence, video and interval
 * events, and moves the clock with tick(), tickFor() or runByItsOwnSchedule(). The first two step
 * every 20 ms by default, the last follows the simulation's own resting times. Signal spies are
 * attached at the point from which signals should count. One test uses a real timer and the event
 * loop instead.
 */
#include "model/cyclist.h"
#include "model/ridephysics.h"
#include "model/simulation.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using velomira::model::Cyclist;
using velomira::model::DistanceMappingEntry;
using velomira::model::GeoPosition;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::RideStartModel;
using velomira::model::VideoInformation;

using namespace velomira::model;
using namespace std::chrono_literals;
using Timestamp = velomira::util::time::TimestampType;
using State = SimulationState;

namespace {

// Both weights go to the Cyclist, and their sum, 83, goes to calculateSpeed in
// fixedTenMillisecondSteps. That test compares the two results, so both sides must use the same
// constants.
constexpr double riderWeight = 75.0;
constexpr double bikeWeight = 8.0;

// Tests fill this by position, as in {1000.0, 2.0} for length and slope, so the order of the
// fields matters.
struct RideShape
{
    double length = 1000.0; // 0 leaves the profile empty
    double slope = 0.0;
    std::vector<SectionEntry> sections;
    bool valid = true;
};

// Builds a ride of constant slope. The slope is in percent and the start altitude is 100, so a
// length of 1000 at slope 2 ends at 100 + 1000 * 2 * 0.01 = 120.
RealLifeVideo makeSimulatedRide(const RideShape& shape)
{
    // The valid flag has an effect only through this second argument; the rest of the ride is
    // built the same way either way.
    const RealLifeVideoDetails details("test.rlv", shape.valid ? QStringLiteral("Test ride") : QString(),
                                       QStringLiteral("flat"), RealLifeVideoFileType::TACX);
    std::vector<ProfileEntry> profile;
    if (shape.length > 0.0) {
        profile.emplace_back(0.0, shape.slope, 100.0);
        profile.emplace_back(shape.length, shape.slope, 100.0 + shape.length * shape.slope * 0.01);
    }
    // Latitude grows along the ride, so a latitude above 45.0 shows that the rider has moved. The
    // max keeps the second point ahead of the first when the length is 0.
    const std::vector<GeoPosition> positions = {
        GeoPosition(0.0, -1.0, QGeoCoordinate(45.0, 7.0)),
        GeoPosition(std::max(shape.length, 1.0), -1.0, QGeoCoordinate(45.01, 7.0)),
    };
    return RealLifeVideo(details, {VideoInformation::createForLocalVideo(QUrl("file:///v.avi"), 30.0, 1000)},
                         {}, {DistanceMappingEntry(0.0, 0, 0.3)}, Profile(ProfileType::SLOPE, profile), {},
                         positions, shape.sections);
}

RideStartModel makeStartModel(const RealLifeVideo& ride, const Course& course, bool loop = false)
{
    return RideStartModel::forSimModeRide(ride, course, {}, false, 0, loop);
}

} // namespace

// QTest runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows, with init() before and cleanup() after each run. No simulation exists until
// a test calls create(), because the rides and configurations differ.
class TestSimulation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fixedTenMillisecondSteps();
    void fullRideThroughAllPhases();
    void warmUpCountsRideTimeButNotLapTime();
    void waitingStatesDoNotAdvanceTheClock();
    void idleCountDownInWarmUp();
    void idleCountDownOnceMoreWhenPowerReturns();
    void idleOverTwentySecondsEndsWarmUpWhileRolling();
    void ridingWithoutPowerStopsButStaysRiding();
    void startOnCadence();
    void nonPositiveValuesNeverStartAPhase_data();
    void nonPositiveValuesNeverStartAPhase();
    void loopRideWrapsAndCountsLaps();
    void loopRideWithoutLengthNeverWraps();
    void markInterval_data();
    void markInterval();
    void videoReadyBeforeWarmUpEnds();
    void skipWarmingUp();
    void coolDownWithWorkoutDoesNotEnd();
    void roadSections();
    void courseStartPlacesTheRider();
    void elevationCorrectionAddsPower();
    void invalidRideFreezes();
    void clockSteppingBackDoesNotRewindRideTime();
    void configText();
    void createdWithItsOwnPreciseTimer();
    void restsWhileNothingMoves_data();
    void restsWhileNothingMoves();
    void wakesAtOnce_data();
    void wakesAtOnce();
    void idleEndsThePhaseAtTheSameMoment_data();
    void idleEndsThePhaseAtTheSameMoment();
    void restingTimesAreUpToNow();
    void aListenerKeepsItTicking();

private:
    void create(const RideShape& shape = {}, const Course& course = Course::createLocalCourse("c", 0, 1000),
                Simulation::SimulationConfig config = {}, bool loop = false);
    void tick(std::chrono::microseconds elapsed = 20ms);
    void tickFor(std::chrono::milliseconds duration, std::chrono::microseconds step = 20ms);
    void startRiding();
    void rollToAStop();
    int runByItsOwnSchedule(std::chrono::milliseconds duration);

    // The simulation's present time. Moving it does nothing by itself: a step, an event or a
    // getter has to read it, which the resting tests use to look at the time between two ticks.
    Timestamp m_now;
    // Declared before m_sim so that it is destroyed after it, since the simulation works on this
    // very cyclist.
    std::unique_ptr<Cyclist> m_cyclist;
    std::unique_ptr<Simulation> m_sim;
};

void TestSimulation::init()
{
    // A fixed start on a whole second, so each run sees the same timestamps.
    m_now = Timestamp(1'700'000'000s);
}

void TestSimulation::cleanup()
{
    // The simulation goes first because it was built on the cyclist.
    m_sim.reset();
    m_cyclist.reset();
}

// May be called more than once in a test. The old simulation is dropped before its cyclist is
// replaced, and spies attached to the old one do not follow to the new. The clock is not set back
// here.
void TestSimulation::create(const RideShape& shape, const Course& course,
                            Simulation::SimulationConfig config, bool loop)
{
    m_sim.reset();
    m_cyclist = std::make_unique<Cyclist>(riderWeight, bikeWeight);
    // The lambda returns m_now at the moment of the call, so later changes to m_now reach the
    // simulation without being passed on.
    m_sim = std::make_unique<Simulation>(*m_cyclist, config, makeStartModel(makeSimulatedRide(shape), course, loop),
                                         [this] { return m_now; });
}

void TestSimulation::tick(std::chrono::microseconds elapsed)
{
    // The clock has to move before the step; otherwise the step would see no elapsed time.
    m_now += elapsed;
    m_sim->simulationStep();
}

void TestSimulation::tickFor(std::chrono::milliseconds duration, std::chrono::microseconds step)
{
    // A duration that is no multiple of the step is overshot: 50 ms at 20 ms makes three ticks, 60
    // ms.
    for (std::chrono::microseconds done{0}; done < duration; done += step)
        tick(step);
}

// Walks from INITIAL to RIDING: power starts the warm-up, the interval mark ends it, the ready
// video leads to WAITING_FOR_START, and the second power reading starts the ride. It makes no
// tick, so the ride time and distance are still where create() left them.
void TestSimulation::startRiding()
{
    m_sim->setPower(200);
    m_sim->markInterval();
    m_sim->setVideoReady();
    m_sim->setPower(200);
    QCOMPARE(m_sim->simulationState(), State::RIDING);
}

void TestSimulation::rollToAStop()
{
    // The zero reading is given once; the rider then coasts. The loop's bound of 10000 ticks is
    // 200 s of simulated time, so a rider who never stops fails the comparison below instead of
    // hanging the test.
    m_sim->setPower(0);
    for (int i = 0; i < 10000 && m_cyclist->speed() > 0.0; ++i)
        tick();
    QCOMPARE(m_cyclist->speed(), 0.0);
}

// Ticks as the simulation's own timer would: at the usual 20 ms, or when
// the resting clock asks for its next tick. Returns the number of ticks.
int TestSimulation::runByItsOwnSchedule(std::chrono::milliseconds duration)
{
    const Timestamp end = m_now + duration;
    int ticks = 0;
    for (;;) {
        // No value means the simulation is not resting, so the usual 20 ms apply. It is asked
        // again after every step, because a step can begin or end a rest.
        const Timestamp next = m_sim->restingUntil().value_or(m_now + 20ms);
        // A tick due exactly at the end still runs: 2 s at 20 ms gives 100 ticks, not 99.
        if (next > end)
            break;
        m_now = next;
        m_sim->simulationStep();
        ++ticks;
    }
    // The clock is taken to the end without a step. What is left of a rest is then counted by the
    // getters, so the caller can expect the whole duration in the ride time.
    m_now = end;
    return ticks;
}

// Elapsed time is cut into steps of 10 ms and the remainder is carried to the next tick. The test
// repeats the same physics by hand and expects equal speed and distance, which a single step over
// the whole elapsed time would not give.
void TestSimulation::fixedTenMillisecondSteps()
{
    create();
    m_sim->setPower(200);
    // Attached after setPower so that it counts what the ticks send.
    QSignalSpy speedSpy(m_cyclist.get(), &Cyclist::speedChanged);

    double v = 0.0;
    double covered = 0.0;
    // Each step starts from the speed the previous one ended with, so v and covered must live
    // outside the lambda and carry on between ticks.
    auto expectSteps = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            const auto step = calculateSpeed(10ms, v, riderWeight + bikeWeight, 200, 0, crr(0.004),
                                             RideType::ROAD, 17.77777777777778);
            v = step.speed;
            covered += step.distance;
        }
    };

    tick(25ms); // two steps, 5 ms carried
    expectSteps(2);
    QCOMPARE(m_cyclist->speed(), v);
    tick(15ms); // 5 + 15 ms: two steps again
    expectSteps(2);
    QCOMPARE(m_cyclist->speed(), v);
    QCOMPARE(m_cyclist->distanceTravelled(), covered);
    // Four steps were made but the speed was sent twice: once per tick, not once per step.
    QCOMPARE(speedSpy.count(), 2);

    tick(5ms); // no step: the rider is not touched
    QCOMPARE(speedSpy.count(), 2);
    tick(5ms);
    expectSteps(1);
    QCOMPARE(m_cyclist->speed(), v);
}

// Follows one ride from INITIAL to FINISHED and compares the complete list of states at the end,
// so an extra, repeated or skipped state fails as well.
void TestSimulation::fullRideThroughAllPhases()
{
    // The course ends at 50 while the ride is 1000 long, so it is the course's end that finishes
    // the ride.
    create({}, Course::createLocalCourse("c", 0, 50));
    QSignalSpy states(m_sim.get(), &Simulation::simulationStateChanged);
    QSignalSpy finished(m_sim.get(), &Simulation::rideFinished);
    QSignalSpy activityDone(m_sim.get(), &Simulation::activityFinished);
    QSignalSpy started(m_sim.get(), &Simulation::rideStarted);

    QCOMPARE(m_sim->simulationState(), State::INITIAL);
    QCOMPARE(m_sim->activityPhase(), ActivityPhase::WARM_UP);
    m_sim->setPower(200);
    QCOMPARE(m_sim->simulationState(), State::WARMING_UP);
    tickFor(2s);
    QVERIFY(m_cyclist->distanceTravelled() > 0.0);
    QCOMPARE(m_cyclist->distanceOnTrack(), 0.0); // warm-up does not move the rider along the ride

    m_sim->markInterval();
    QCOMPARE(m_sim->simulationState(), State::WAITING_FOR_VIDEO);
    // The end of the warm-up stops the rider at once, without a tick in between.
    QCOMPARE(m_cyclist->speed(), 0.0);
    m_sim->setVideoReady();
    QCOMPARE(m_sim->simulationState(), State::WAITING_FOR_START);
    // The finish time stays at -1 until the ride part is finished.
    QCOMPARE(m_sim->finishTime(), -1);

    m_sim->setPower(250);
    QCOMPARE(m_sim->simulationState(), State::RIDING);
    QCOMPARE(m_sim->activityPhase(), ActivityPhase::RIDE);
    QCOMPARE(started.count(), 1);
    tickFor(3s);
    QVERIFY(m_cyclist->distanceOnTrack() > 0.0);
    QVERIFY(m_cyclist->geoPosition().coordinate().latitude() > 45.0);

    // At most 2000 ticks, 40 s, to reach the end. The loop leaves as soon as the state changes, so
    // the checks below see the tick on which the ride finished.
    for (int i = 0; i < 2000 && m_sim->simulationState() == State::RIDING; ++i) {
        m_sim->setPower(250);
        tick();
    }
    QCOMPARE(m_sim->simulationState(), State::WAITING_FOR_COOLING_DOWN);
    QCOMPARE(m_sim->activityPhase(), ActivityPhase::COOL_DOWN);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(m_cyclist->distanceOnTrack() > 50.0);
    QCOMPARE(m_sim->finishTime(), int(m_sim->onlyRidePartDuration().count()));
    // The finish time covers the ride part alone, while the total also holds the 2 s of warm-up,
    // hence the 2000 ms.
    QVERIFY(m_sim->totalRideTime() >= m_sim->finishTime() + 2000);

    m_sim->setPower(100);
    QCOMPARE(m_sim->simulationState(), State::COOLING_DOWN);
    tickFor(1s);
    // With no workout set, a cool-down without power ends by itself; 5000 ticks allow it 100 s.
    m_sim->setPower(0);
    for (int i = 0; i < 5000 && m_sim->simulationState() == State::COOLING_DOWN; ++i)
        tick();
    QCOMPARE(m_sim->simulationState(), State::FINISHED);
    QCOMPARE(activityDone.count(), 1);

    QList<State> visited;
    for (const auto& args : states)
        visited << args.at(0).value<State>();
    QCOMPARE(visited, (QList<State>{State::WARMING_UP, State::WAITING_FOR_VIDEO, State::WAITING_FOR_START,
                                    State::RIDING, State::WAITING_FOR_COOLING_DOWN, State::COOLING_DOWN,
                                    State::FINISHED}));
}

// The total ride time runs from the warm-up on, the lap time and the ride part from the start of
// the ride. After 1 s of warm-up and 500 ms of riding, the total is 1500 and the lap 500.
void TestSimulation::warmUpCountsRideTimeButNotLapTime()
{
    create();
    QSignalSpy lapTimes(m_sim.get(), &Simulation::currentLapTimeChanged);
    QSignalSpy rideTimes(m_sim.get(), &Simulation::rideTimeChanged);
    m_sim->setPower(200);
    tickFor(1s);
    QCOMPARE(m_sim->totalRideTime(), 1000);
    QCOMPARE(rideTimes.last().at(0).toTime(), QTime(0, 0, 1));
    QCOMPARE(lapTimes.last().at(0).value<std::chrono::milliseconds>(), 0ms);

    // These three calls make no tick, so changing from warm-up to ride adds nothing to the 1000
    // ms.
    m_sim->markInterval();
    m_sim->setVideoReady();
    m_sim->setPower(200);
    tickFor(500ms);
    QCOMPARE(m_sim->totalRideTime(), 1500);
    QCOMPARE(m_sim->onlyRidePartDuration(), 500ms);
    QCOMPARE(lapTimes.last().at(0).value<std::chrono::milliseconds>(), 500ms);
}

// Two times are told apart here: the ride time stands at 1000 ms during the 5 s of waiting, while
// the simulation time keeps following the clock.
void TestSimulation::waitingStatesDoNotAdvanceTheClock()
{
    create();
    QSignalSpy simTimes(m_sim.get(), &Simulation::simulationTimeChanged);
    m_sim->setPower(200);
    tickFor(1s);
    m_sim->markInterval();
    tickFor(5s);
    QCOMPARE(m_sim->simulationState(), State::WAITING_FOR_VIDEO);
    QCOMPARE(m_sim->totalRideTime(), 1000);
    QCOMPARE(m_sim->simulationTime(), m_now);
    QCOMPARE(simTimes.last().at(0).value<Timestamp>(), m_now);
}

// The count-down is silent for the first 3 s after the last reading. After 3.5 s, 16.5 s of the 20
// s limit are left, which is sent as 16.
void TestSimulation::idleCountDownInWarmUp()
{
    create();
    QSignalSpy countDown(m_sim.get(), &Simulation::remainingIdleDurationSecondsChanged);
    m_sim->setPower(200);
    tickFor(3s);
    QCOMPARE(countDown.count(), 0);
    tickFor(500ms);
    QVERIFY(!countDown.isEmpty());
    QCOMPARE(countDown.last().at(0).value<std::chrono::seconds>(), 16s);
    QCOMPARE(countDown.last().at(1).value<State>(), State::WARMING_UP);
    const auto sent = countDown.count();
    tick();
    QCOMPARE(countDown.count(), sent + 1); // on every tick while idle
}

// When power returns, one last value near the full 20 s is sent, so that a listener showing the
// count-down can see that it is over. Then it is silent again.
void TestSimulation::idleCountDownOnceMoreWhenPowerReturns()
{
    create();
    QSignalSpy countDown(m_sim.get(), &Simulation::remainingIdleDurationSecondsChanged);
    m_sim->setPower(200);
    tickFor(5s);
    QVERIFY(!countDown.isEmpty());
    countDown.clear();

    m_sim->setPower(200);
    tick();
    QCOMPARE(countDown.count(), 1);
    const auto remaining = countDown.at(0).at(0).value<std::chrono::seconds>();
    QVERIFY(remaining == 19s || remaining == 20s);
    tickFor(1s);
    QCOMPARE(countDown.count(), 1);
}

// Idle time counts from the last power reading, not from the speed, so the warm-up ends under a
// rider who still rolls. At exactly 20 s it goes on; the limit has to be exceeded.
void TestSimulation::idleOverTwentySecondsEndsWarmUpWhileRolling()
{
    create();
    QSignalSpy warmUpFinished(m_sim.get(), &Simulation::warmUpFinished);
    m_sim->setPower(200); // the rider keeps this power, but no new reading arrives
    tickFor(20s);
    QCOMPARE(m_sim->simulationState(), State::WARMING_UP);
    QVERIFY(m_cyclist->speed() > 0.5);
    tickFor(40ms);
    QCOMPARE(m_sim->simulationState(), State::WAITING_FOR_VIDEO);
    QCOMPARE(warmUpFinished.count(), 1);
    QCOMPARE(m_cyclist->speed(), 0.0);
}

// The idle limit belongs to the warm-up and cool-down. During the ride, 60 s without power stop
// the rider but neither change the state nor send a count-down.
void TestSimulation::ridingWithoutPowerStopsButStaysRiding()
{
    create();
    startRiding();
    tickFor(2s);
    QSignalSpy countDown(m_sim.get(), &Simulation::remainingIdleDurationSecondsChanged);
    m_sim->setPower(0);
    tickFor(60s);
    QCOMPARE(m_cyclist->speed(), 0.0);
    QCOMPARE(m_sim->simulationState(), State::RIDING);
    QCOMPARE(countDown.count(), 0);
}

// With virtual power and a cadence sensor, cadence decides whether the rider is active. The power
// reading is noted as received, yet the warm-up waits for a cadence above zero.
void TestSimulation::startOnCadence()
{
    Simulation::SimulationConfig config;
    config.virtualPower = true;
    config.cadenceSensor = true;
    create({}, Course::createLocalCourse("c", 0, 1000), config);
    QSignalSpy countDown(m_sim.get(), &Simulation::remainingIdleDurationSecondsChanged);

    m_sim->setPower(200);
    m_sim->setCadence(0);
    QCOMPARE(m_sim->simulationState(), State::INITIAL);
    QVERIFY(m_sim->hasReceivedPowerData());
    m_sim->setCadence(60);
    QCOMPARE(m_sim->simulationState(), State::WARMING_UP);
    QCOMPARE(m_cyclist->cadence(), 60);

    // Power keeps coming, but only cadence counts as activity.
    for (int i = 0; i < 175; ++i) {
        m_sim->setPower(200);
        tick();
    }
    QVERIFY(!countDown.isEmpty());
    // 175 ticks of 20 ms are 3.5 s since the only positive cadence, so 16 s are left although
    // power arrived on every tick.
    QCOMPARE(countDown.last().at(0).value<std::chrono::seconds>(), 16s);
}

void TestSimulation::nonPositiveValuesNeverStartAPhase_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -5;
}

// A zero or negative reading leaves the state at INITIAL, but it still counts as received data:
// hasReceivedPowerData() tells that a reading came, not that the rider pedals.
void TestSimulation::nonPositiveValuesNeverStartAPhase()
{
    QFETCH(int, value);
    create();
    QVERIFY(!m_sim->hasReceivedPowerData());
    m_sim->setPower(value);
    m_sim->setCadence(value);
    QCOMPARE(m_sim->simulationState(), State::INITIAL);
    QVERIFY(m_sim->hasReceivedPowerData());
}

void TestSimulation::loopRideWrapsAndCountsLaps()
{
    create({100.0}, Course::createLocalCourse("c", 0, 100), {}, true);
    QSignalSpy passes(m_sim.get(), &Simulation::startFinishPassed);
    QSignalSpy lapTimes(m_sim.get(), &Simulation::currentLapTimeChanged);
    startRiding();
    // Taken off below, so that the laps are worked out from the distance ridden from here on.
    double travelledBefore = m_cyclist->distanceTravelled();
    for (int i = 0; i < 6000; ++i) { // two minutes: well over two laps
        m_sim->setPower(300);
        tick();
        // Checked after every tick because the wrap has to happen within the tick that crosses the
        // line; a position of 100 or more must not be seen outside.
        QVERIFY(m_cyclist->distanceOnTrack() < 100.0);
    }
    const double laps = std::floor((m_cyclist->distanceTravelled() - travelledBefore) / 100.0);
    QVERIFY(laps >= 2);
    QCOMPARE(passes.count(), m_cyclist->nrOfLapsDone());
    // The floor of the distance and the count of passes may differ by one, as the two are separate
    // sums and can fall on different sides of a lap boundary.
    QVERIFY(std::abs(passes.count() - laps) <= 1);
    QCOMPARE(m_sim->simulationState(), State::RIDING);
    // Each pass restarts the lap time with a single 0 ms. A warm-up also reports a lap time of 0,
    // so the equality relies on startRiding() passing through the warm-up without a tick.
    QCOMPARE(std::count_if(lapTimes.cbegin(), lapTimes.cend(),
                           [](const QList<QVariant>& args) { return args.at(0).value<std::chrono::milliseconds>() == 0ms; }),
             qsizetype(passes.count()));
}

// A loop of length 0 gives nothing to wrap by. The position must stay finite and simply grow, with
// no laps counted, and the course end at 0 must not finish the ride.
void TestSimulation::loopRideWithoutLengthNeverWraps()
{
    create({0.0}, Course::createLocalCourse("c", 0, 0), {}, true);
    QSignalSpy passes(m_sim.get(), &Simulation::startFinishPassed);
    startRiding();
    for (int i = 0; i < 500; ++i) {
        m_sim->setPower(300);
        tick();
    }
    QVERIFY(std::isfinite(m_cyclist->distanceOnTrack()));
    QVERIFY(m_cyclist->distanceOnTrack() > 10.0);
    QCOMPARE(passes.count(), 0);
    QCOMPARE(m_sim->simulationState(), State::RIDING);
}

void TestSimulation::markInterval_data()
{
    QTest::addColumn<int>("phase"); // 0 initial, 1 warming up, 2 waiting for start, 3 riding
    QTest::addColumn<State>("expectedState");
    QTest::addColumn<int>("intervals");
    QTest::addColumn<int>("warmUpsFinished");
    QTest::newRow("initial") << 0 << State::WAITING_FOR_START << 0 << 1;
    QTest::newRow("warming up") << 1 << State::WAITING_FOR_START << 0 << 1;
    QTest::newRow("waiting for start") << 2 << State::WAITING_FOR_START << 0 << 0;
    QTest::newRow("riding") << 3 << State::RIDING << 1 << 0;
}

// The phases build on each other: phase 3 also runs the set-up of 1 and 2. The video is ready from
// the start, so the end of the warm-up goes straight to WAITING_FOR_START.
void TestSimulation::markInterval()
{
    QFETCH(int, phase);
    QFETCH(State, expectedState);
    QFETCH(int, intervals);
    QFETCH(int, warmUpsFinished);
    create();
    m_sim->setVideoReady();
    if (phase >= 1)
        m_sim->setPower(200);
    if (phase >= 2)
        m_sim->markInterval();
    if (phase >= 3)
        m_sim->setPower(200);

    // Attached after the set-up, so only the last markInterval() counts. That is why the rows from
    // waiting for start on expect no finished warm-up, although one was finished on the way there.
    QSignalSpy marked(m_sim.get(), &Simulation::intervalMarked);
    QSignalSpy warmUpFinished(m_sim.get(), &Simulation::warmUpFinished);
    m_sim->markInterval();
    QCOMPARE(m_sim->simulationState(), expectedState);
    QCOMPARE(marked.count(), intervals);
    QCOMPARE(warmUpFinished.count(), warmUpsFinished);
}

// A video that gets ready during the warm-up is remembered but not acted on until the warm-up
// ends. WAITING_FOR_VIDEO is then passed over, and its signal is not sent.
void TestSimulation::videoReadyBeforeWarmUpEnds()
{
    create();
    QSignalSpy waitingForVideo(m_sim.get(), &Simulation::waitingForVideo);
    QSignalSpy waitingForStart(m_sim.get(), &Simulation::waitingForStart);
    m_sim->setPower(200);
    m_sim->setVideoReady();
    QCOMPARE(waitingForStart.count(), 0);
    m_sim->markInterval();
    QCOMPARE(m_sim->simulationState(), State::WAITING_FOR_START);
    QCOMPARE(waitingForVideo.count(), 0);
    QCOMPARE(waitingForStart.count(), 1);
}

// The simulation already stands in WAITING_FOR_VIDEO after create(), so the first power reading
// once the video is ready starts the ride and not a warm-up.
void TestSimulation::skipWarmingUp()
{
    Simulation::SimulationConfig config;
    config.skipWarmingUp = true;
    create({}, Course::createLocalCourse("c", 0, 1000), config);
    QSignalSpy warmUpStarted(m_sim.get(), &Simulation::warmUpStarted);
    QSignalSpy rideStarted(m_sim.get(), &Simulation::rideStarted);
    QCOMPARE(m_sim->simulationState(), State::WAITING_FOR_VIDEO);
    m_sim->setVideoReady();
    m_sim->setPower(180);
    QCOMPARE(m_sim->simulationState(), State::RIDING);
    QCOMPARE(rideStarted.count(), 1);
    QCOMPARE(warmUpStarted.count(), 0);
}

// A workout keeps the cool-down open: 30 s without power, well past the 20 s idle limit, do not
// end it even though the rider has stopped.
void TestSimulation::coolDownWithWorkoutDoesNotEnd()
{
    Simulation::SimulationConfig config;
    config.hasWorkout = true;
    create({}, Course::createLocalCourse("c", 0, 1000), config);
    startRiding();
    tickFor(1s);
    m_sim->finishRide(false);
    m_sim->setPower(150);
    QCOMPARE(m_sim->simulationState(), State::COOLING_DOWN);
    m_sim->setPower(0);
    tickFor(30s);
    QCOMPARE(m_sim->simulationState(), State::COOLING_DOWN);
    QCOMPARE(m_cyclist->speed(), 0.0);

    // Once the workout is over, the cool-down can end by itself again.
    config.hasWorkout = false;
    // The configuration can change in the middle of a phase. The idle time gathered so far still
    // counts, so the cool-down ends within two ticks instead of after another 20 s.
    m_sim->setConfig(config);
    tickFor(40ms);
    QCOMPARE(m_sim->simulationState(), State::FINISHED);
}

// Surface and rolling resistance follow the section under the rider, and a signal is sent on a
// change only. The first section equals the initial values, so entering the gravel at 10 is the
// first signal.
void TestSimulation::roadSections()
{
    RideShape shape;
    shape.sections = {SectionEntry(0, RoadSurface::ASPHALT, crr(0.004), speed(17.77777777777778)),
                      SectionEntry(10, RoadSurface::GRAVEL, crr(0.025), speed(15.0))};
    create(shape);
    QSignalSpy surfaces(m_sim.get(), &Simulation::currentRoadSurfaceChanged);
    QSignalSpy crrs(m_sim.get(), &Simulation::currentCrrChanged);
    startRiding();
    for (int i = 0; i < 1000 && m_cyclist->distanceOnTrack() <= 12.0; ++i) {
        m_sim->setPower(200);
        tick();
    }
    QCOMPARE(m_sim->currentRoadSurface(), RoadSurface::GRAVEL);
    QCOMPARE(m_sim->currentCrr().value(), 0.025);
    QCOMPARE(surfaces.count(), 1);
    QCOMPARE(crrs.count(), 1);

    // Finishing the ride puts the defaults back, which is the second surface signal.
    m_sim->finishRide(false);
    QCOMPARE(m_sim->currentRoadSurface(), RoadSurface::ASPHALT);
    QCOMPARE(m_sim->currentCrr().value(), 0.004);
    QCOMPARE(surfaces.count(), 2);

    // A ride without sections keeps the same defaults, asphalt and 0.004, and so sends nothing.
    // The new spy is needed because create() replaces the simulation the others watched.
    create();
    QSignalSpy defaultSurfaces(m_sim.get(), &Simulation::currentRoadSurfaceChanged);
    startRiding();
    tickFor(2s);
    QCOMPARE(m_sim->currentRoadSurface(), RoadSurface::ASPHALT);
    QCOMPARE(m_sim->currentCrr().value(), 0.004);
    QCOMPARE(defaultSurfaces.count(), 0);
}

// The rider is placed by create(), before any tick. At 400 and a slope of 2 percent, the altitude
// is 100 + 400 * 2 * 0.01 = 108. The slope itself is sent once, when the ride starts.
void TestSimulation::courseStartPlacesTheRider()
{
    create({1000.0, 2.0}, Course::createLocalCourse("c", 400, 1000));
    QCOMPARE(m_cyclist->distanceOnTrack(), 400.0);
    QCOMPARE(m_cyclist->altitude(), 108.0);
    QSignalSpy slopes(m_sim.get(), &Simulation::currentSlopeChanged);
    startRiding();
    QCOMPARE(slopes.count(), 1);
    QCOMPARE(slopes.at(0).at(0).toDouble(), 2.0);
}

void TestSimulation::elevationCorrectionAddsPower()
{
    // Both runs get a new cyclist from create(), so they start from rest and differ in the
    // correction alone.
    auto speedAfterOneSecond = [this](double correction) {
        Simulation::SimulationConfig config;
        config.elevationCorrection = correction;
        create({}, Course::createLocalCourse("c", 0, 1000), config);
        m_sim->setPower(200);
        tickFor(1s);
        return m_cyclist->speed();
    };
    const double plain = speedAfterOneSecond(0.0);
    const double corrected = speedAfterOneSecond(0.1);
    QVERIFY(corrected > plain);
}

// With an invalid ride, power still starts the warm-up, but the ticks after it have no effect: no
// time is sent and neither ride time nor distance grows.
void TestSimulation::invalidRideFreezes()
{
    RideShape shape;
    shape.valid = false;
    create(shape);
    QSignalSpy simTimes(m_sim.get(), &Simulation::simulationTimeChanged);
    m_sim->setPower(200);
    QCOMPARE(simTimes.count(), 1); // from starting the warm-up only
    tickFor(1s);
    QCOMPARE(simTimes.count(), 1);
    QCOMPARE(m_sim->totalRideTime(), 0);
    QCOMPARE(m_cyclist->distanceTravelled(), 0.0);
}

// A backward jump adds nothing to the ride time, and the next tick is measured from the earlier
// clock value. So 20 ms later the total is 1020; the 500 ms need not be made up first.
void TestSimulation::clockSteppingBackDoesNotRewindRideTime()
{
    create();
    m_sim->setPower(200);
    tickFor(1s);
    tick(-500ms);
    QCOMPARE(m_sim->totalRideTime(), 1000);
    tick(20ms);
    QCOMPARE(m_sim->totalRideTime(), 1020);
}

// The correction is written with one decimal, so 0.05 appears as 0.1. The workout flag is set but
// is not part of the text.
void TestSimulation::configText()
{
    Simulation::SimulationConfig config;
    config.virtualPower = true;
    config.elevationCorrection = 0.05;
    config.hasWorkout = true;
    QCOMPARE(config.toString(),
             "virtual power: yes, cadence sensor: no, elevationCorrection: 0.1, skipWarmingUp: no");
}

void TestSimulation::createdWithItsOwnPreciseTimer()
{
    // Declared before the owner, so the owner goes first and takes its child, the simulation,
    // along while the cyclist still exists.
    Cyclist cyclist(riderWeight, bikeWeight);
    QObject owner;
    Simulation* sim = Simulation::createSimulationWithTimer(
        cyclist, {}, makeStartModel(makeSimulatedRide({}), Course::createLocalCourse("c", 0, 1000)), &owner);
    QCOMPARE(sim->parent(), &owner);
    const auto timers = sim->findChildren<QTimer*>();
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.first()->interval(), 20);
    QCOMPARE(timers.first()->timerType(), Qt::PreciseTimer);
    QVERIFY(timers.first()->isActive());

    QSignalSpy ticks(sim, &Simulation::simulationTimeChanged);
    // This test needs the event loop: wait() runs it until the real timer has ticked, for one
    // second at most.
    QVERIFY(ticks.wait(1000));
    // Read after the tick, so the time the simulation sent cannot be later. The cast brings the
    // system clock to microseconds for the comparison.
    const auto before = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    QVERIFY(ticks.last().at(0).value<Timestamp>() <= before);

    // Waiting for the rider, the timer rests until the next tick is due;
    // power takes it back to the usual pace.
    QTRY_VERIFY(sim->restingUntil().has_value());
    QVERIFY(timers.first()->interval() > 20);
    // The interval is back at 20 as soon as setPower() returns, without another turn of the event
    // loop.
    sim->setPower(200);
    QCOMPARE(timers.first()->interval(), 20);
    QVERIFY(timers.first()->isActive());
}

// The states where nothing moves: the clock ticks only when a figure it
// sends turns over, and each turns over on time, none skipped.
void TestSimulation::restsWhileNothingMoves_data()
{
    QTest::addColumn<int>("phase"); // 0 waiting for start, 1 riding, 2 cooling down with a workout
    QTest::addColumn<int>("mostTicks"); // in 20 s, against 1,000 at the usual pace
    QTest::newRow("waiting for start") << 0 << 20;
    QTest::newRow("riding, stopped") << 1 << 20;
    // The count-down's seconds turn over apart from the ride time's.
    QTest::newRow("cooling down with a workout, stopped") << 2 << 40;
}

// Brings the rider to a standstill in one of three states, lets the simulation choose its ticks
// for 20 s, and checks that they were few and that no second was skipped.
void TestSimulation::restsWhileNothingMoves()
{
    QFETCH(int, phase);
    QFETCH(int, mostTicks);
    Simulation::SimulationConfig config;
    // Without a workout, the cool-down would end by itself during the 20 s.
    config.hasWorkout = phase == 2;
    create({}, Course::createLocalCourse("c", 0, 1000), config);
    Timestamp lastActivity;
    if (phase == 0) {
        m_sim->setPower(200);
        tickFor(1s);
        m_sim->markInterval();
        m_sim->setVideoReady();
        tick();
        QCOMPARE(m_sim->simulationState(), State::WAITING_FOR_START);
    } else {
        startRiding();
        if (phase == 2) {
            // Barely rolling, so the rider stops before the count-down begins.
            tick();
            m_sim->finishRide(false);
            m_sim->setPower(150);
            // The last positive reading, from which the idle time runs. The zero given by
            // rollToAStop() is not activity and does not move it.
            lastActivity = m_now;
        } else {
            tickFor(2s);
        }
        rollToAStop();
    }
    tick(13ms); // off the whole seconds
    const State state = m_sim->simulationState();

    QSignalSpy simTimes(m_sim.get(), &Simulation::simulationTimeChanged);
    QSignalSpy rideTimes(m_sim.get(), &Simulation::rideTimeChanged);
    std::vector<std::pair<Timestamp, qint64>> countDown; // when each was sent, and the seconds left
    connect(m_sim.get(), &Simulation::remainingIdleDurationSecondsChanged, m_sim.get(),
            [&](std::chrono::seconds remaining, State sentIn) {
                QCOMPARE(sentIn, State::COOLING_DOWN);
                countDown.emplace_back(m_now, remaining.count());
            });
    const int rideMsBefore = m_sim->totalRideTime();
    const int ticks = runByItsOwnSchedule(20s);
    QVERIFY2(ticks <= mostTicks, qPrintable(QString::number(ticks)));
    QCOMPARE(m_sim->simulationState(), state);
    QCOMPARE(simTimes.count(), ticks);
    // With no more than 1 s between ticks, a display of the time of day in seconds never falls
    // behind by more than one.
    for (int i = 1; i < simTimes.count(); ++i) {
        const auto gap = simTimes.at(i).at(0).value<Timestamp>() - simTimes.at(i - 1).at(0).value<Timestamp>();
        QVERIFY(gap <= 1s);
    }

    // While waiting for the start, ride time neither grows nor is sent, and no count-down is
    // expected, so the remaining checks do not apply.
    if (phase == 0) {
        QCOMPARE(rideTimes.count(), 0);
        QCOMPARE(m_sim->totalRideTime(), rideMsBefore);
        return;
    }
    // Each second of ride time is sent within a millisecond of its turning over.
    QCOMPARE(m_sim->totalRideTime(), rideMsBefore + 20000);
    int shownSecond = rideMsBefore / 1000;
    // Repeats within a second are passed over; a new second must be the next one and come in its
    // first two milliseconds. After second 12, for example, 13.000 and 13.001 pass, while 13.002
    // or 14.000 fail.
    for (const auto& args : rideTimes) {
        const int ms = args.at(0).toTime().msecsSinceStartOfDay();
        if (ms / 1000 == shownSecond)
            continue;
        QCOMPARE(ms / 1000, shownSecond + 1);
        QVERIFY2(ms % 1000 <= 1, qPrintable(QString::number(ms)));
        shownSecond = ms / 1000;
    }
    QCOMPARE(shownSecond, (rideMsBefore + 20000) / 1000);

    if (phase != 2) {
        QVERIFY(countDown.empty());
        return;
    }
    // The count-down goes on to zero, each second on time: the value r
    // shows once the rider has been idle for (19 - r) s and 1 ms.
    QVERIFY(!countDown.empty());
    qint64 shown = countDown.front().second; // it may have shown before the rest
    // Here 16 must arrive 3.001 s after the last activity and 0 after 19.001 s. The run goes on
    // past the 20 s limit, so the count also has to stay at 0 and not go below.
    for (const auto& [at, remaining] : countDown) {
        if (remaining == shown)
            continue;
        QCOMPARE(remaining, shown - 1);
        shown = remaining;
        QCOMPARE(at - lastActivity, std::chrono::microseconds(std::chrono::seconds(19 - remaining) + 1ms));
    }
    QCOMPARE(shown, 0);
}

// Whatever can move the rider again brings the clock back to its usual pace
// at once, the time rested counted first; a stopped rider's repeated zeros do not.
void TestSimulation::wakesAtOnce_data()
{
    QTest::addColumn<int>("phase"); // 0 waiting for start, 1 riding
    QTest::addColumn<int>("power");
    QTest::addColumn<bool>("wakes");
    QTest::newRow("riding: power") << 1 << 200 << true;
    QTest::newRow("riding: the same zero again") << 1 << 0 << false;
    QTest::newRow("waiting for start: power") << 0 << 200 << true;
}

void TestSimulation::wakesAtOnce()
{
    QFETCH(int, phase);
    QFETCH(int, power);
    QFETCH(bool, wakes);
    create();
    // Marking an interval in INITIAL ends the warm-up phase too, and with the video ready this
    // leads straight to WAITING_FOR_START.
    if (phase == 0) {
        m_sim->setVideoReady();
        m_sim->markInterval();
    } else {
        startRiding();
        tickFor(2s);
        rollToAStop();
    }
    // Resting is decided in a step, so one more tick is made before asking for it.
    tick();
    QVERIFY(m_sim->restingUntil().has_value());
    const int rideMs = m_sim->totalRideTime();

    // The clock moves without a step, so the setPower() below has to account for these 437 ms
    // itself.
    m_now += 437ms; // in the middle of the rest
    QSignalSpy rideTimes(m_sim.get(), &Simulation::rideTimeChanged);
    m_sim->setPower(power);
    QCOMPARE(!m_sim->restingUntil().has_value(), wakes);
    if (!wakes)
        return;
    QCOMPARE(m_sim->simulationTime(), m_now);
    if (phase == 0) {
        QCOMPARE(m_sim->simulationState(), State::RIDING);
    } else {
        QCOMPARE(rideTimes.count(), 1); // the rest counted before the power
        QCOMPARE(m_sim->totalRideTime(), rideMs + 437);
        // Shows the order inside setPower(): the rested time is counted with the old power of 0.
        // Were the new power set first, the 437 ms would already have moved the rider.
        QCOMPARE(m_cyclist->speed(), 0.0);
    }
    // The first movement comes with the next tick at the usual pace.
    tick();
    QVERIFY(m_cyclist->speed() > 0.0);
    QVERIFY(!m_sim->restingUntil().has_value());
}

// A warm-up or cool-down ends while the rider still rolls, so the clock
// never rests before: driven by its own schedule it ends at the very tick the
// usual pace would.
void TestSimulation::idleEndsThePhaseAtTheSameMoment_data()
{
    QTest::addColumn<bool>("coolDown");
    QTest::addColumn<State>("endState");
    QTest::newRow("warm-up: power held, no new reading") << false << State::WAITING_FOR_VIDEO;
    QTest::newRow("cool-down: rolling to a stop") << true << State::FINISHED;
}

void TestSimulation::idleEndsThePhaseAtTheSameMoment()
{
    QFETCH(bool, coolDown);
    QFETCH(State, endState);
    // Runs the same scenario at the usual pace or by the simulation's own schedule, and returns
    // how long after the last input the phase ended.
    auto endAfter = [&](bool ownSchedule) {
        create();
        // create() leaves the clock alone, so it is set back here to give both runs identical
        // timestamps.
        m_now = Timestamp(1'700'000'000s);
        m_sim->setPower(200);
        if (coolDown) {
            m_sim->markInterval();
            m_sim->setVideoReady();
            m_sim->setPower(200);
            tickFor(5s);
            m_sim->finishRide(false);
            m_sim->setPower(150);
            tickFor(1s);
            m_sim->setPower(0);
        }
        const Timestamp from = m_now;
        std::optional<Timestamp> endedAt;
        connect(m_sim.get(), &Simulation::simulationStateChanged, m_sim.get(), [&](State state) {
            if (state == endState)
                endedAt = m_now;
        });
        if (ownSchedule)
            runByItsOwnSchedule(40s);
        else
            tickFor(40s);
        // A phase that never ends gives the largest duration, which fails the check against 40 s
        // below; two such runs would otherwise compare as equal.
        return endedAt ? *endedAt - from : std::chrono::microseconds::max();
    };
    const auto usualPace = endAfter(false);
    QVERIFY(usualPace < 40s);
    QCOMPARE(endAfter(true), usualPace);
}

// Read between the resting ticks, the ride's times, and the finish time of a
// ride ended then, are those of now.
void TestSimulation::restingTimesAreUpToNow()
{
    create();
    startRiding();
    tickFor(2s);
    rollToAStop();
    tick();
    QVERIFY(m_sim->restingUntil().has_value());
    const int rideMs = m_sim->totalRideTime();
    const auto ridePart = m_sim->onlyRidePartDuration();
    // No step follows, so the getters have to add the 700 ms of rest themselves. finishRide() must
    // do the same before it fixes the finish time.
    m_now += 700ms;
    QCOMPARE(m_sim->totalRideTime(), rideMs + 700);
    QCOMPARE(m_sim->onlyRidePartDuration(), ridePart + 700ms);
    m_sim->finishRide(false);
    QCOMPARE(m_sim->finishTime(), int((ridePart + 700ms).count()));
}

void TestSimulation::aListenerKeepsItTicking()
{
    create();
    startRiding();
    tickFor(2s);
    // Every tick sends the simulation time, so the request to keep ticking is renewed on each one.
    // The connection is made before the rider stops, so no rest can begin: 2 s at 20 ms stay 100
    // ticks.
    connect(m_sim.get(), &Simulation::simulationTimeChanged, m_sim.get(), [this] { m_sim->keepTicking(); });
    rollToAStop();
    QCOMPARE(runByItsOwnSchedule(2s), 100);
    QVERIFY(!m_sim->restingUntil().has_value());
}

// Supplies a main() with a core application and no GUI, which is enough for the timer test's event
// loop. The .moc include after it is needed because the Q_OBJECT class is declared in a source
// file.
QTEST_GUILESS_MAIN(TestSimulation)
#include "tst_simulation.moc"
