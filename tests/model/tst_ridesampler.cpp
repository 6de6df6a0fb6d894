/*
 * Steps a real Simulation with a hand-driven clock and checks what the RideSampler signals and
 * what it stores in its activity file. create() builds the objects, tick() moves the clock and
 * runs one step, startRiding() brings the simulation to RIDING, and sample() stands in for the
 * timer. Samples also arise from events such as an interval, a start/finish pass or the end of the
 * ride, so the tests tell both sources apart by when they call sample(). The last test alone waits
 * for the sampler's own timer in real time.
 */
#include "model/cyclist.h"
#include "model/ridesampler.h"
#include "model/simulation.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using velomira::model::ActivityFile;
using velomira::model::Cyclist;
using velomira::model::DistanceMappingEntry;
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
using Trigger = ActivityFile::Lap::TriggerMethod;

namespace {

// A level ride, with the same altitude of 50 at both ends; sampleCarriesTheRidersState() relies on
// that value.
RealLifeVideo makeRide(double length)
{
    const RealLifeVideoDetails details("loop.rlv", "Sampled ride", "flat", RealLifeVideoFileType::TACX);
    const std::vector<ProfileEntry> profile = {ProfileEntry(0.0, 0.0, 50.0), ProfileEntry(length, 0.0, 50.0)};
    return RealLifeVideo(details, {VideoInformation::createForLocalVideo(QUrl("file:///v.avi"), 30.0, 1000)},
                         {}, {DistanceMappingEntry(0.0, 0, 0.3)}, Profile(ProfileType::SLOPE, profile), {},
                         {}, {});
}

} // namespace

class TestRideSampler : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void sampleTypeFollowsState();
    void sampleCarriesTheRidersState();
    void intervalInWarmUpAddsNoLap();
    void intervalWhileRidingOpensManualLap();
    void firstRideLapTrigger_data();
    void firstRideLapTrigger();
    void rideFinishedClosesLap_data();
    void rideFinishedClosesLap();
    void twoEventsInOneMillisecondRecordOneSample();
    void startFinishPassOpensLocationLap();
    void rrIntervalsOnlyWhileActive();
    void timerSamplesOnceASecondUntilTheActivityEnds();

private:
    void create(double courseStart = 0.0, bool loop = false, double length = 2000.0);
    void tick(std::chrono::milliseconds elapsed = 20ms);
    void tickFor(std::chrono::milliseconds duration);
    void sample();
    void startRiding();

    // The simulation's clock. It moves only in tick() and is not set back between tests, so tests
    // compare ride times and not absolute times.
    Timestamp m_now{1'700'000'000s};
    std::unique_ptr<Cyclist> m_cyclist;
    std::unique_ptr<Simulation> m_sim;
    std::unique_ptr<RideSampler> m_sampler;
};

// Qt Test calls this slot after every test and data row. The order is the reverse of creation,
// because the simulation was given the cyclist and the sampler was given the simulation.
void TestRideSampler::cleanup()
{
    m_sampler.reset();
    m_sim.reset();
    m_cyclist.reset();
}

void TestRideSampler::create(double courseStart, bool loop, double length)
{
    // Clears an earlier set first; otherwise assigning the new cyclist would destroy the old one
    // while the old simulation still exists.
    cleanup();
    const RideStartModel startModel = RideStartModel::forSimModeRide(
        makeRide(length), Course::createLocalCourse("Course", courseStart, length), {}, false, 0, loop);
    m_cyclist = std::make_unique<Cyclist>(75.0, 8.0);
    // The simulation reads the time through this function, so without tick() no ride time passes,
    // however long the test takes.
    m_sim = std::make_unique<Simulation>(*m_cyclist, Simulation::SimulationConfig{}, startModel,
                                         [this] { return m_now; });
    m_sampler = std::make_unique<RideSampler>(startModel, *m_sim, true);
}

void TestRideSampler::tick(std::chrono::milliseconds elapsed)
{
    // The clock has to move first, so that the step sees the elapsed time.
    m_now += elapsed;
    m_sim->simulationStep();
}

// Sets the power to 220 before each step, replacing what a test set earlier. The duration is
// rounded up to whole steps of 20 ms.
void TestRideSampler::tickFor(std::chrono::milliseconds duration)
{
    for (auto done = 0ms; done < duration; done += 20ms) {
        m_sim->setPower(220);
        tick();
    }
}

// What the once-a-second timer does.
void TestRideSampler::sample()
{
    // Called by name, so a renamed slot is noticed only when the test runs. Both objects live in
    // the same thread, so the sample has been taken when the call returns.
    QVERIFY(QMetaObject::invokeMethod(m_sampler.get(), "takeSample"));
}

// Power comes last, since it is what starts the ride once the warm-up is over and the video is
// ready. No step is run, so the ride begins at time 0. A failed check leaves only this helper; the
// calling test carries on but is still reported as failed.
void TestRideSampler::startRiding()
{
    m_sim->markInterval();
    m_sim->setVideoReady();
    m_sim->setPower(220);
    QCOMPARE(m_sim->simulationState(), State::RIDING);
}

// Each sample is signalled, whatever its type, but only those of a recorded type reach the
// activity file: four signals here, one stored sample.
void TestRideSampler::sampleTypeFollowsState()
{
    create();
    QSignalSpy taken(m_sampler.get(), &RideSampler::sampleTaken);
    QCOMPARE(m_sampler->activityFile().rideName(), "Sampled ride");
    QCOMPARE(m_sampler->activityFile().courseName(), "Course");

    sample(); // INITIAL
    m_sim->setPower(220);
    tickFor(1s);
    sample(); // WARMING_UP
    m_sim->markInterval();
    m_sim->setVideoReady();
    // Uses tick() and not tickFor(), whose setPower() call would start the ride and end the
    // waiting state.
    for (int i = 0; i < 50; ++i)
        tick();
    sample(); // WAITING_FOR_START, not recorded
    sample();

    QCOMPARE(taken.count(), 4);
    QList<ActivitySample::Type> types;
    for (const auto& args : taken)
        types << args.at(0).value<ActivitySample>().type();
    QCOMPARE(types, (QList<ActivitySample::Type>{ActivitySample::NOT_RECORDED, ActivitySample::WARM_UP,
                                                 ActivitySample::NOT_RECORDED, ActivitySample::NOT_RECORDED}));
    QCOMPARE(m_sampler->activityFile().samples().size(), size_t(1));
    QCOMPARE(m_sampler->activityFile().samples().front().type(), ActivitySample::WARM_UP);
}

void TestRideSampler::sampleCarriesTheRidersState()
{
    create();
    QSignalSpy taken(m_sampler.get(), &RideSampler::sampleTaken);
    m_sim->setHeartRate(142);
    m_sim->setCadence(88);
    m_sim->setBalance(51);
    startRiding();
    // 2010 ms takes 101 steps of 20 ms, which is why the sample below reads 2020 ms.
    tickFor(2010ms);
    sample();

    // The last signal is the one from sample(); starting the ride has already taken a sample of
    // its own.
    const auto s = taken.last().at(0).value<ActivitySample>();
    QCOMPARE(s.type(), ActivitySample::RIDE);
    QCOMPARE(s.time(), std::chrono::milliseconds(m_sim->totalRideTime()));
    QCOMPARE(s.time(), 2020ms);
    QCOMPARE(s.power(), 220);
    QCOMPARE(s.heartRate(), 142);
    QCOMPARE(s.cadence(), 88);
    QCOMPARE(s.pedalBalance(), 51);
    QCOMPARE(s.speed(), m_cyclist->speed());
    QCOMPARE(s.distance(), m_cyclist->distanceTravelled());
    QCOMPARE(s.distanceOnTrack(), m_cyclist->distanceOnTrack());
    QCOMPARE(s.altitude(), 50.0);
    QCOMPARE(s.nrOfLapsCompleted(), 0);
}

// During the warm-up an interval moves the simulation on instead of marking a lap, so it adds
// neither a lap nor a sample.
void TestRideSampler::intervalInWarmUpAddsNoLap()
{
    create();
    QSignalSpy taken(m_sampler.get(), &RideSampler::sampleTaken);
    m_sim->setPower(220);
    tickFor(1s);
    sample();
    m_sim->markInterval(); // ends the warm-up instead
    QCOMPARE(m_sampler->activityFile().nrOfLaps(), 1);
    QCOMPARE(taken.count(), 1);
}

void TestRideSampler::intervalWhileRidingOpensManualLap()
{
    create();
    startRiding();
    tickFor(1s);
    sample();
    const int lapsBefore = m_sampler->activityFile().nrOfLaps();
    // There is no sample() call after this stretch, so the sample at 1500 ms can only come from
    // markInterval(). It closes the old lap, and the new one starts empty.
    tickFor(500ms);
    m_sim->markInterval();

    const ActivityFile& activity = m_sampler->activityFile();
    QCOMPARE(activity.nrOfLaps(), lapsBefore + 1);
    QCOMPARE(activity.laps().back().triggerMethod, Trigger::MANUAL);
    QVERIFY(activity.laps().back().samples.empty());
    const auto& closed = activity.laps()[activity.laps().size() - 2].samples;
    QCOMPARE(closed.back().time(), 1500ms);
    QCOMPARE(closed.back().type(), ActivitySample::RIDE);
}

// The trigger of the first ride lap depends on where the course starts: LOCATION from 0, MANUAL
// from further along. The warm-up makes no difference to it. Triggers are stored as int, which
// needs no meta type for the enum.
void TestRideSampler::firstRideLapTrigger_data()
{
    QTest::addColumn<double>("courseStart");
    QTest::addColumn<bool>("warmUpSamples");
    QTest::addColumn<int>("expected");
    QTest::newRow("from 0 after warm-up") << 0.0 << true << int(Trigger::LOCATION);
    QTest::newRow("from 1200 m after warm-up") << 1200.0 << true << int(Trigger::MANUAL);
    QTest::newRow("from 1200 m without warm-up") << 1200.0 << false << int(Trigger::MANUAL);
}

void TestRideSampler::firstRideLapTrigger()
{
    QFETCH(double, courseStart);
    QFETCH(bool, warmUpSamples);
    QFETCH(int, expected);
    create(courseStart);
    if (warmUpSamples) {
        m_sim->setPower(220);
        tickFor(1s);
        sample();
    }
    startRiding();

    const ActivityFile& activity = m_sampler->activityFile();
    // Warm-up samples stay in a lap of their own. Without them no empty lap is left in front of
    // the ride lap, so the count is 1.
    QCOMPARE(activity.nrOfLaps(), warmUpSamples ? 2 : 1);
    const auto& rideLap = activity.laps().back();
    QCOMPARE(int(rideLap.triggerMethod), expected);
    QCOMPARE(rideLap.samples.size(), size_t(1));
    QCOMPARE(rideLap.samples.front().type(), ActivitySample::RIDE);
    // The opening sample is taken before any step has moved the rider, so it lies exactly at the
    // course start.
    QCOMPARE(rideLap.samples.front().distanceOnTrack(), courseStart);
}

void TestRideSampler::rideFinishedClosesLap_data()
{
    QTest::addColumn<bool>("riddenToEnd");
    QTest::addColumn<int>("expected");
    QTest::newRow("ridden to the end") << true << int(Trigger::MANUAL);
    QTest::newRow("stopped early") << false << int(Trigger::LOCATION);
}

// finishRide() takes the closing sample itself: the test does not call sample(), yet the old lap
// ends with one at 1000 ms. That sample still has type RIDE, and a further lap is opened after it.
void TestRideSampler::rideFinishedClosesLap()
{
    QFETCH(bool, riddenToEnd);
    QFETCH(int, expected);
    create();
    QSignalSpy taken(m_sampler.get(), &RideSampler::sampleTaken);
    startRiding();
    tickFor(1s);
    m_sim->finishRide(riddenToEnd);

    const ActivityFile& activity = m_sampler->activityFile();
    QCOMPARE(int(activity.laps().back().triggerMethod), expected);
    QCOMPARE(activity.laps()[activity.laps().size() - 2].samples.back().time(), 1000ms);
    QCOMPARE(taken.last().at(0).value<ActivitySample>().type(), ActivitySample::RIDE);
}

// The clock stands still between sample() and markInterval(), so both samples carry the same time.
// Both are signalled, but only one is stored.
void TestRideSampler::twoEventsInOneMillisecondRecordOneSample()
{
    create();
    QSignalSpy taken(m_sampler.get(), &RideSampler::sampleTaken);
    startRiding();
    tickFor(1s);
    // Drops the sample taken at the start of the ride, so that the count covers the two events
    // alone.
    taken.clear();
    const size_t before = m_sampler->activityFile().samples().size();
    sample();
    m_sim->markInterval();
    QCOMPARE(taken.count(), 2);
    QCOMPARE(m_sampler->activityFile().samples().size(), before + 1);
}

void TestRideSampler::startFinishPassOpensLocationLap()
{
    create(0.0, true, 30.0);
    startRiding();
    // The spies are created after the start, so the opening sample is not counted and the single
    // one expected below belongs to the pass.
    QSignalSpy passes(m_sim.get(), &Simulation::startFinishPassed);
    QSignalSpy taken(m_sampler.get(), &RideSampler::sampleTaken);
    // Stops at the first pass of the 30 m loop; the bound of 3000 steps, or 60 s of ride time,
    // ends the test if none comes.
    for (int i = 0; i < 3000 && passes.isEmpty(); ++i) {
        m_sim->setPower(300);
        tick();
    }
    QCOMPARE(passes.count(), 1);
    QCOMPARE(taken.count(), 1);
    const ActivityFile& activity = m_sampler->activityFile();
    QCOMPARE(activity.laps().back().triggerMethod, Trigger::LOCATION);
    QVERIFY(activity.laps().back().samples.empty());
    // The closing sample is the last one of the old lap.
    const auto& closing = activity.laps()[activity.laps().size() - 2].samples.back();
    // The closing sample still shows the state before the pass: no lap completed and a position
    // near the end of the loop, not back at its start.
    QCOMPARE(closing.nrOfLapsCompleted(), 0);
    QVERIFY(closing.distanceOnTrack() > 25.0);
}

// Each call uses a different value, so the stored list shows which states accept intervals:
// WARMING_UP and RIDING do, INITIAL and WAITING_FOR_START do not. A value of 0 is dropped even
// while riding.
void TestRideSampler::rrIntervalsOnlyWhileActive()
{
    create();
    m_sampler->onRrIntervalMeasured(800); // INITIAL
    m_sim->setPower(220);
    m_sampler->onRrIntervalMeasured(810); // WARMING_UP
    m_sim->markInterval();
    m_sim->setVideoReady();
    m_sampler->onRrIntervalMeasured(820); // WAITING_FOR_START
    m_sim->setPower(220);
    m_sampler->onRrIntervalMeasured(830); // RIDING
    m_sampler->onRrIntervalMeasured(0);
    QCOMPARE(m_sampler->activityFile().rrIntervalsMs(), (std::vector<quint16>{810, 830}));
}

void TestRideSampler::timerSamplesOnceASecondUntilTheActivityEnds()
{
    create();
    QSignalSpy taken(m_sampler.get(), &RideSampler::sampleTaken);
    // wait() runs the event loop, which lets the real timer fire. This is real time and does not
    // move m_now.
    QVERIFY(taken.wait(1500));
    QCOMPARE(taken.count(), 1);

    startRiding();
    m_sim->finishRide(false);
    // After finishRide() the rider is still rolling. Setting the power to 0 lets the speed run
    // down until the simulation reports FINISHED, within at most 40 s of ride time.
    m_sim->setPower(100);
    m_sim->setPower(0);
    for (int i = 0; i < 2000 && m_sim->simulationState() != State::FINISHED; ++i)
        tick();
    QCOMPARE(m_sim->simulationState(), State::FINISHED);
    // No event loop has run since the wait, so this sample comes from the simulation ending and
    // not from the timer.
    QCOMPARE(taken.last().at(0).value<ActivitySample>().type(), ActivitySample::NOT_RECORDED);
    taken.clear();
    // 1300 ms is longer than the one-second period, so a timer still running would be caught here.
    QVERIFY(!taken.wait(1300));
}

// The QCoreApplication created here provides the event loop that the sampler's timer and
// QSignalSpy::wait() need.
QTEST_GUILESS_MAIN(TestRideSampler)
#include "tst_ridesampler.moc"
