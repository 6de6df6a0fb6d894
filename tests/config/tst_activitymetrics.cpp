/*
 * Tests the live figures of a ride: distance, climb, laps, averages, pacing and totals across a
 * queue of segments. Ride wires a Cyclist, a Simulation and an ActivityMetrics together; a test
 * sets values on the cyclist or emits the simulation's signals, then reads the metrics back or
 * counts their signals with QSignalSpy. Order matters in most tests: readings count towards the
 * averages once the simulation is active, and rideStarted discards what the warm-up gathered, so
 * startRiding comes before the readings under test. QTime(0, 10) is ten minutes, as its first two
 * arguments are hours and minutes.
 */
#include "config/activitymetrics.h"
#include "config/livemeasure.h"
#include "config/velomirasettings.h"
#include "model/averagespeed.h"
#include "model/cyclist.h"
#include "model/simulation.h"
#include "model/workout.h"
#include "tests/support/testenvironment.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

using velomira::config::ActivityMetrics;
using velomira::config::LiveMeasure;
using velomira::config::QueueFigures;
using velomira::config::VelomiraSettings;
using velomira::model::Cyclist;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::RideStartModel;

using velomira::model::Course;
using velomira::model::Simulation;

namespace {

// A 12 km ride climbing 120 m over its first 6 km, then flat.
RealLifeVideo testRide()
{
    const RealLifeVideoDetails details("ride.rlv", "Test ride", "", RealLifeVideoFileType::TACX);
    // Each entry holds a distance, a slope in percent and an altitude, and they must agree: 2 %
    // over 6000 m is 120 m, which takes 100 to 220. The elevation tests count on these 120 m.
    const Profile profile(ProfileType::SLOPE,
                          {ProfileEntry(0, 2, 100), ProfileEntry(6000, 0, 220), ProfileEntry(12000, 0, 220)});
    return RealLifeVideo(details, {}, {}, {}, profile, {}, {}, {});
}

} // namespace

// A ride whose simulation is driven by hand: the rider's values through the
// cyclist, the simulation's events as its signals.
class Ride
{
public:
    // The default course runs from 0 to 10000 m, so it ends before the 12 km profile does but
    // contains the whole climb. Distance to go is measured against it: at 600 m, 9400 m remain.
    explicit Ride(double ftp = 250, bool loop = false, const Course& course = Course::createLocalCourse("c", 0, 10000),
                  double startAltitude = 100)
        : startModel(testRide(), course, {}, false, 0, loop, velomira::model::Workout())
        , cyclist(75, 8)
        , simulation(cyclist, Simulation::SimulationConfig(), startModel, [] { return velomira::util::time::TimestampType{}; })
    {
        // Set before the metrics are built, so that they start from 100 m, the altitude of the
        // profile's first entry. The gains the tests expect are counted from there: a first rise
        // to 105 adds 5.
        cyclist.setAltitude(startAltitude);
        metricsObject = std::make_unique<ActivityMetrics>(startModel, &simulation, settings, ftp);
    }

    // Starts the warm-up and then the ride, which empties the averages.
    void startRiding()
    {
        // Power above zero is what makes the simulation active here, and the check below confirms
        // it. If that check fails, QVERIFY returns from this helper before rideStarted is emitted,
        // and the calling test runs on, already marked as failed.
        simulation.setPower(150);
        QVERIFY(simulation.isActive());
        emit simulation.rideStarted();
    }

    // The order of these members matters. They are built from top to bottom, and the simulation
    // takes the cyclist and the start model, so both must precede it. Destruction runs the other
    // way, so the metrics, which were given a pointer to the simulation, go first.
    VelomiraSettings settings;
    RideStartModel startModel;
    Cyclist cyclist;
    Simulation simulation;
    std::unique_ptr<ActivityMetrics> metricsObject;
    ActivityMetrics& metrics() { return *metricsObject; }
};

// Qt Test runs each private slot as a test, calling init before and cleanup after each one, and
// once per row where a slot has a matching _data slot. No setting or ride carries over from one
// row to the next.
class TestActivityMetrics : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_env;

private slots:
    void init()
    {
        // The environment is created before the first use of QSettings, and cleanup drops it after
        // the last one, so stored settings are touched only within its lifetime.
        m_env = std::make_unique<velomira::test::TestEnvironment>();
        QSettings().clear();
        // Must be stored before a Ride builds its settings. The tests expect a power reading to
        // show at once, such as 180 right after setPower(180), which a smoothing window would blur
        // with the 150 of the warm-up.
        QSettings().setValue("display/powerAveragingMilliseconds", 0);
    }
    void cleanup()
    {
        QSettings().clear();
        m_env.reset();
    }

    // Without a ride the object shows fixed sample figures. Its power is still at -1, the value
    // before any reading, and is divided by an FTP of 300.
    void previewElement()
    {
        ActivityMetrics preview;
        QCOMPARE(preview.distanceTravelled(), 10.0);
        QCOMPARE(preview.lapDistanceTravelled(), 5.0);
        QCOMPARE(preview.numberOfActiveDials(), 5);
        QCOMPARE(preview.relativePowerValue(), -1.0 / 300.0);
        QCOMPARE(preview.rideDurationString(), QStringLiteral("00:00:00"));
        QCOMPARE(preview.powerMeasure()->quantity(), velomira::model::quantities::Power);
        QVERIFY(!preview.queueActive());
    }

    void relativePower_data()
    {
        QTest::addColumn<double>("ftp");
        QTest::addColumn<int>("power");
        QTest::addColumn<double>("relative");
        // 600 / 250 would be 2.4, so this row pins the upper limit of 2.0, while 200 / 250 = 0.8
        // in the next row passes unchanged. An FTP of zero or below gives 0.
        QTest::newRow("ftp 250, 600 W") << 250.0 << 600 << 2.0;
        QTest::newRow("ftp 250, 200 W") << 250.0 << 200 << 0.8;
        QTest::newRow("ftp 0") << 0.0 << 200 << 0.0;
        QTest::newRow("negative ftp") << -10.0 << 200 << 0.0;
    }
    void relativePower()
    {
        QFETCH(double, ftp);
        QFETCH(int, power);
        QFETCH(double, relative);
        Ride ride(ftp);
        // Before the first reading power stands at -1 and is not raised to zero, so an FTP of 250
        // gives -0.004. The rows without a usable FTP skip this, as -1 / 0 has no finite value to
        // expect.
        if (ftp > 0)
            QCOMPARE(ride.metrics().relativePowerValue(), -1.0 / ftp);
        ride.startRiding();
        // Created after startRiding so that the warm-up's 150 W is not counted. The signal is
        // expected even in the rows where the result stays at 0.
        QSignalSpy changed(&ride.metrics(), &ActivityMetrics::relativePowerValueChanged);
        ride.cyclist.setPower(power);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(ride.metrics().relativePowerValue(), relative);
        QVERIFY(std::isfinite(ride.metrics().relativePowerValue()));
    }

    // The first reading arrives while the simulation is not yet active and must leave the measure
    // at -1. A rider's 0 W before the start would otherwise show as a real reading.
    void powerIsFedOnlyWhileActive()
    {
        Ride ride;
        ride.cyclist.setPower(0);
        QCOMPARE(ride.metrics().powerMeasure()->currentValue(), -1.0);
        ride.startRiding();
        ride.cyclist.setPower(180);
        QCOMPARE(ride.metrics().powerMeasure()->currentValue(), 180.0);
    }

    // A heart rate of 0 still means that a sensor is there, so the dial count goes from 5 to 6.
    // The later readings, 0 again among them, must neither add nor remove a dial, hence one signal
    // in all.
    void heartRateWithoutContactAddsADial()
    {
        Ride ride;
        QSignalSpy dials(&ride.metrics(), &ActivityMetrics::numberOfActiveDialsChanged);
        ride.cyclist.setHeartRate(0);
        QCOMPARE(ride.metrics().numberOfActiveDials(), 6);
        ride.cyclist.setHeartRate(120);
        ride.cyclist.setHeartRate(0);
        QCOMPARE(dials.count(), 1);
    }

    // A balance of -1 stands for no reading. Had it been averaged, the average would be -1;
    // staying at 0.0 shows that it was dropped.
    void noBalanceNeverReachesTheMeasure()
    {
        Ride ride;
        ride.startRiding();
        ride.cyclist.setBalance(-1);
        QCOMPARE(ride.metrics().balanceMeasure()->currentValue(), -1.0);
        QCOMPARE(ride.metrics().balanceMeasure()->averageValue(), 0.0);
    }

    // Passing the start line on a looped ride closes a lap. The signal carries the lap's number
    // and the ride time at that moment, so the time has to be set before the event. Lap distance
    // and lap average go back to 0, while the ride's own average keeps its 90.
    void lapOnTheStartLine()
    {
        Ride ride(250, true, Course::createCompleteDistanceCourse("whole", 12000));
        ride.startRiding();
        ride.metrics().setRideTime(QTime(0, 10));
        ride.cyclist.increaseDistanceTravelled(4000);
        ride.cyclist.setCadence(90);
        QSignalSpy laps(&ride.metrics(), &ActivityMetrics::lapMarked);
        emit ride.simulation.startFinishPassed();
        QCOMPARE(laps.count(), 1);
        QCOMPARE(laps.first().at(0).toInt(), 1);
        QCOMPARE(laps.first().at(1).toTime(), QTime(0, 10));
        QCOMPARE(ride.metrics().lapDistanceTravelled(), 0.0);
        QCOMPARE(ride.metrics().cadenceMeasure()->lapAverageValue(), 0.0);
        QCOMPARE(ride.metrics().cadenceMeasure()->averageValue(), 90.0);
        // Lap time is ride time less the time at the last mark: 15 minutes less 10 gives 5, while
        // the ride's duration runs on.
        ride.metrics().setRideTime(QTime(0, 15));
        QCOMPARE(ride.metrics().lapDurationString(), QStringLiteral("00:05:00"));
        QCOMPARE(ride.metrics().rideDurationString(), QStringLiteral("00:15:00"));
    }

    // Paced, the ride screen's figures change together when it publishes
    // (with its next picture), each at its latest value, and not in between.
    void pacedFiguresWaitForThePublish()
    {
        Ride ride;
        ride.startRiding();
        ActivityMetrics& metrics = ride.metrics();
        // Turned on after startRiding, so the 150 W of the warm-up has already been shown. The
        // spies come later still and start from zero.
        metrics.setPaced(true);
        QSignalSpy distance(&metrics, &ActivityMetrics::distanceOnTrackChanged);
        QSignalSpy elevation(&metrics, &ActivityMetrics::elevationChanged);
        QSignalSpy power(metrics.powerMeasure(), &velomira::config::Measure::currentValueChanged);
        QSignalSpy dials(&metrics, &ActivityMetrics::numberOfActiveDialsChanged);
        ride.cyclist.setDistanceOnTrack(500);
        ride.cyclist.setDistanceOnTrack(600);
        ride.cyclist.setAltitude(106);
        ride.cyclist.setPower(180);
        ride.cyclist.setHeartRate(120);
        QCOMPARE(distance.count() + elevation.count() + power.count() + dials.count(), 0);
        QCOMPARE(metrics.distanceOnTrack(), 0.0);
        QCOMPARE(metrics.powerMeasure()->currentValue(), 150.0); // the warm-up's, published unpaced

        // Two distances were held, 500 and 600, yet one signal goes out, with the later value. The
        // climb is 106 - 100 = 6, and the first heart rate raises the dials from 5 to 6.
        metrics.publish();
        QCOMPARE(distance.count(), 1);
        QCOMPARE(metrics.distanceOnTrack(), 600.0);
        QCOMPARE(metrics.distanceToGo(), 9400.0);
        QCOMPARE(elevation.count(), 1);
        QCOMPARE(metrics.elevationGain(), 6.0);
        QCOMPARE(power.count(), 1);
        QCOMPARE(metrics.powerMeasure()->currentValue(), 180.0);
        QCOMPARE(dials.count(), 1);
        QCOMPARE(metrics.numberOfActiveDials(), 6);

        // Nothing held: a publish changes nothing.
        metrics.publish();
        QCOMPARE(distance.count() + elevation.count() + power.count() + dials.count(), 4);

        // A lap counts from the ride's time as it is, held or not.
        QSignalSpy laps(&metrics, &ActivityMetrics::lapMarked);
        // The new time comes through the simulation's signal and is held back from display, but
        // the lap mark that follows has to use it. Taking the displayed time would put the lap at
        // the time of the last publish.
        emit ride.simulation.rideTimeChanged(QTime(0, 10));
        emit ride.simulation.intervalMarked();
        QCOMPARE(laps.count(), 1);
        QCOMPARE(laps.first().at(1).toTime(), QTime(0, 10));

        // The segment's figures at its end count what is held too.
        ride.cyclist.setAltitude(116);
        // 116 - 100 = 16, although the last publish covered only the rise to 106. Using the
        // published gain would lose the last 10 m from a segment's total.
        QCOMPARE(metrics.segmentFigures().elevationGain, 16.0);

        // Unpaced again, whatever is held is published at once.
        ride.cyclist.setDistanceOnTrack(700);
        metrics.setPaced(false);
        QCOMPARE(metrics.distanceOnTrack(), 700.0);
        ride.cyclist.setDistanceOnTrack(710);
        QCOMPARE(metrics.distanceOnTrack(), 710.0);
    }

    // The course ends at 10000 m. At 10050 m the position itself is not capped, but what remains
    // would be -50 and is held at 0.
    void distanceToGoStopsAtZero()
    {
        Ride ride;
        ride.cyclist.setDistanceOnTrack(9000);
        QCOMPARE(ride.metrics().distanceToGo(), 1000.0);
        ride.cyclist.setDistanceOnTrack(10050);
        QCOMPARE(ride.metrics().distanceOnTrack(), 10050.0);
        QCOMPARE(ride.metrics().distanceToGo(), 0.0);
    }

    // From 100, the rise to 105 adds 5, the drop to 103 adds nothing and the rise to 110 adds 7,
    // which makes 12. What is left is the ride's 120 m less that gain, 108, and not the 110 m
    // between the present altitude and the top at 220.
    void onlyRisesCount()
    {
        Ride ride;
        QCOMPARE(ride.metrics().elevationToGo(), 120.0);
        ride.metrics().setElevation(105);
        ride.metrics().setElevation(103);
        ride.metrics().setElevation(110);
        QCOMPARE(ride.metrics().elevationGain(), 12.0);
        QCOMPARE(ride.metrics().elevation(), 110.0);
        QCOMPARE(ride.metrics().elevationToGo(), 108.0);
    }

    // Calls the simulation's own endWarmUp rather than emitting a signal, so the path from there
    // to the metrics is tested too. Time, distance and averages must all be emptied, with a single
    // metricsReset, or the warm-up would count towards the ride.
    void warmUpEndRestartsTimeAndDistance()
    {
        Ride ride;
        ride.startRiding();
        ride.metrics().setRideTime(QTime(0, 5));
        ride.cyclist.increaseDistanceTravelled(1500);
        ride.cyclist.setCadence(85);
        QSignalSpy reset(&ride.metrics(), &ActivityMetrics::metricsReset);
        ride.simulation.endWarmUp();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(ride.metrics().rideTime(), QTime(0, 0));
        QCOMPARE(ride.metrics().distanceTravelled(), 0.0);
        QCOMPARE(ride.metrics().cadenceMeasure()->averageValue(), 0.0);
        QCOMPARE(ride.metrics().speedMeasure()->averageValue(), 0.0);
    }

    // Over the time to the millisecond, the summary's and the saved file's
    // figure too.
    void averageSpeedIsDistanceOverTime_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("average");
        // 1 min 40 s is 100 s, and 800 m over that gives 8 m/s. In the next row, cutting 48.994 s
        // down to 48 or rounding it to 49 would give a different speed and fail.
        QTest::newRow("whole seconds") << QTime(0, 1, 40) << 800.0 << 8.0;
        QTest::newRow("seconds not whole") << QTime(0, 0, 48, 994) << 291.41 << 291.41 / 48.994;
    }

    void averageSpeedIsDistanceOverTime()
    {
        QFETCH(QTime, time);
        QFETCH(double, metres);
        QFETCH(double, average);
        Ride ride;
        ride.metrics().setRideTime(time);
        ride.cyclist.increaseDistanceTravelled(metres);
        QCOMPARE(ride.metrics().speedMeasure()->averageValue(), average);
        // Compares with the shared function as well, which takes metres and milliseconds, so that
        // the live figure and the model's cannot drift apart.
        QCOMPARE(ride.metrics().speedMeasure()->averageValue(),
                 velomira::model::averageSpeed(metres, QTime(0, 0).msecsTo(time)));
    }

    void queueAveragePower()
    {
        Ride ride;
        ride.startRiding();
        ride.cyclist.setPower(260);
        // The warm-up's 150 W is gone from the average, as startRiding emptied it. With no queue
        // base set, the queue's average equals the ride's own.
        QCOMPARE(ride.metrics().powerMeasure()->averageValue(), 260.0);
        QCOMPARE(ride.metrics().queueAverage(LiveMeasure::Power), 260.0);

        // An hour at 200 W: sums are value times milliseconds, 200 x 3,600,000 = 720,000,000. Half
        // an hour at 260 W adds 468,000,000, and 1,188,000,000 over 5,400,000 ms gives 220. A
        // plain mean of 200 and 260 would give 230.
        QueueFigures base;
        base.durationMs = 3'600'000;
        base.sum(LiveMeasure::Power) = 720'000'000;
        base.sumDurationMs(LiveMeasure::Power) = 3'600'000;
        base.distance = 30000;
        QSignalSpy queue(&ride.metrics(), &ActivityMetrics::queueFiguresChanged);
        ride.metrics().setQueueBase(base);
        QCOMPARE(queue.count(), 1);
        QVERIFY(ride.metrics().queueActive());
        ride.metrics().setRideTime(QTime(0, 30));
        // One signal came from setting the base, and the change of ride time must bring at least
        // one more, since it shifts the weights and the total duration.
        QVERIFY(queue.count() >= 2);
        QCOMPARE(ride.metrics().queueAverage(LiveMeasure::Power), 220.0);
        QCOMPARE(ride.metrics().queueRideDurationString(), QStringLiteral("01:30:00"));
    }

    void segmentFiguresOfThisSegment()
    {
        Ride ride;
        ride.startRiding();
        ride.cyclist.setPower(200);
        ride.metrics().setRideTime(QTime(0, 10));
        ride.cyclist.increaseDistanceTravelled(5000);
        ride.metrics().setElevation(130);
        const QueueFigures figures = ride.metrics().segmentFigures();
        QCOMPARE(figures.distance, 5000.0);
        QCOMPARE(figures.elevationGain, 30.0);
        QCOMPARE(figures.durationMs, qint64(600'000));
        // The sum is the ride's average times its duration in milliseconds, the form that lets
        // segments be added up. Heart rate had no reading, so its duration stays 0 and it takes no
        // weight in a later average.
        QCOMPARE(figures.sums[indexOf(LiveMeasure::Power)], 200.0 * 600'000);
        QCOMPARE(figures.sumMs[indexOf(LiveMeasure::Power)], qint64(600'000));
        QCOMPARE(figures.sumMs[indexOf(LiveMeasure::HeartRate)], qint64(0));
        QCOMPARE(figures.distanceToGo, 0.0);
    }

    // Every measure of the table (config/livemeasure.h), one row each: found
    // by its name with its quantity and, where it keeps its averages itself,
    // its readings averaged over the ride and the lap, a lap emptying only the
    // lap's, the queue's average weighing the segments before, and the
    // warm-up's end emptying both. A measure this test has no row for fails.
    void everyMeasureAveraged_data()
    {
        QTest::addColumn<LiveMeasure>("id");
        // Rows come from the table itself, so a measure added there gets a test row without a
        // change here, and then fails until it is added to the expected list below.
        for (const velomira::config::LiveMeasureRow& row : velomira::config::kLiveMeasures)
            QTest::newRow(row.name) << row.id;
    }
    void everyMeasureAveraged()
    {
        QFETCH(LiveMeasure, id);
        using velomira::model::quantities::Quantity;
        // What this test expects of each measure, and the rider's value that feeds it.
        struct Expected
        {
            LiveMeasure id;
            const char* name;
            Quantity quantity;
            // A plain function pointer; the lambdas below capture nothing and so convert to it.
            void (*read)(Cyclist&, int);
        };
        static const Expected expected[] = {
            {LiveMeasure::HeartRate, "heartRate", velomira::model::quantities::HeartRate,
             [](Cyclist& c, int value) { c.setHeartRate(value); }},
            {LiveMeasure::Power, "power", velomira::model::quantities::Power,
             [](Cyclist& c, int value) { c.setPower(value); }},
            {LiveMeasure::Cadence, "cadence", velomira::model::quantities::Cadence,
             [](Cyclist& c, int value) { c.setCadence(value); }},
            {LiveMeasure::Speed, "speed", velomira::model::quantities::Speed,
             [](Cyclist& c, int value) { c.setSpeed(value); }},
            {LiveMeasure::Balance, "balance", velomira::model::quantities::None,
             [](Cyclist& c, int value) { c.setBalance(value); }},
        };
        const auto found =
            std::find_if(std::begin(expected), std::end(expected), [id](const Expected& e) { return e.id == id; });
        if (found == std::end(expected))
            QFAIL("a measure of the table without its row in this test");
        const velomira::config::LiveMeasureRow& row = velomira::config::kLiveMeasures[indexOf(id)];
        // The table is indexed by the measure's id, so its rows must stand in the order of the
        // ids. A row out of place would hand out another measure's name.
        QCOMPARE(row.id, id);

        Ride ride;
        velomira::config::Measure* measure = ride.metrics().measure(id);
        QCOMPARE(QString::fromLatin1(row.name), QString::fromLatin1(found->name));
        // The map of measures by name must hold the very same object as the lookup by id, not a
        // second one.
        QCOMPARE(ride.metrics().measures().value(found->name).value<QObject*>(), measure);
        QCOMPARE(measure->quantity(), found->quantity);
        const auto read = [&ride, found](int value) { found->read(ride.cyclist, value); };
        ride.startRiding();
        if (row.averagedOutside) {
            // Set from outside (the speed's is distance over time, see
            // averageSpeedIsDistanceOverTime): its readings leave it alone.
            read(40);
            read(60);
            QCOMPARE(measure->averageValue(), 0.0);
            return;
        }
        // Readings weigh the same here, as the ride time does not move between them: (40 + 60) / 2
        // = 50.
        read(40);
        read(60);
        QCOMPARE(measure->averageValue(), 50.0);
        emit ride.simulation.intervalMarked();
        QCOMPARE(measure->lapAverageValue(), 0.0);
        QCOMPARE(measure->averageValue(), 50.0);
        // The lap has just this reading since the mark, so its average is 70. The ride's covers
        // all three, (40 + 60 + 70) / 3, about 56.7.
        read(70);
        QCOMPARE(measure->lapAverageValue(), 70.0);

        // Ten minutes before at 20, then ten minutes at this segment's average.
        QueueFigures base;
        base.durationMs = 600'000;
        base.sum(id) = 20.0 * 600'000;
        base.sumDurationMs(id) = 600'000;
        ride.metrics().setQueueBase(base);
        ride.metrics().setRideTime(QTime(0, 10));
        const double average = measure->averageValue();
        // Both stretches last 600,000 ms, so the weighted average is the plain mean, (20 + 56.7) /
        // 2, about 38.3.
        QCOMPARE(ride.metrics().queueAverage(id), (20.0 + average) / 2);
        QCOMPARE(ride.metrics().queueAverages().value(found->name).toDouble(), (20.0 + average) / 2);
        QueueFigures sum = base;
        // Adding the segment to the base gives what the next segment would start from: 1,200,000
        // ms, and the two sums together.
        sum.add(ride.metrics().segmentFigures());
        QCOMPARE(sum.sumDurationMs(id), qint64(1'200'000));
        QCOMPARE(sum.sum(id), (20.0 + average) * 600'000);

        ride.simulation.endWarmUp();
        QCOMPARE(measure->averageValue(), 0.0);
        QCOMPARE(measure->lapAverageValue(), 0.0);
    }

    // Setting the same value a second time still emits, so the setter must not skip an unchanged
    // value.
    void showElevationGainAlwaysEmits()
    {
        ActivityMetrics preview;
        QSignalSpy spy(&preview, &ActivityMetrics::showElevationGainChanged);
        preview.setShowElevationGain(true);
        preview.setShowElevationGain(true);
        QCOMPARE(spy.count(), 2);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestActivityMetrics)
#include "tst_activitymetrics.moc"
