/*
 * Checks ActivityFile, a recording made of laps that hold samples, together with the merging of
 * several recordings. Helpers build small recordings with chosen times, distances and figures, and
 * the tests compare laps, averages, distances and copies with values worked out by hand. Samples
 * always go into the last lap and markLap() opens the next, so the order of these calls decides
 * the lap structure. Much of the coverage is for edges: no laps, empty laps, indexes out of range,
 * and parts handed over out of order.
 */
#include "model/activityfile.h"
#include "model/course.h"

#include <QTest>

using velomira::model::ActivityFile;

using namespace std::chrono_literals;
using velomira::model::ActivitySample;
using velomira::model::Course;

namespace {

using Lap = ActivityFile::Lap;

// The time is counted from the start of the recording. Distance is the way ridden, onTrack the
// position on the track; the two differ when a ride does not begin at the track's zero.
ActivitySample sampleAt(qint64 timeMs, double distance = 0.0, double onTrack = 0.0,
                        ActivitySample::Type type = ActivitySample::RIDE)
{
    return ActivitySample::builder(std::chrono::milliseconds(timeMs))
        .distance(distance)
        .distanceOnTrack(onTrack)
        .type(type)
        .build();
}

// Fixed and in UTC, so expected start times do not depend on the clock or time zone of the
// machine.
QDateTime start()
{
    return QDateTime(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC);
}

// A recording whose samples carry power, cadence and heart rate from the given values.
ActivityFile withFigures(const QList<int>& values)
{
    // The first sample comes at 1000 ms, the next ones a second apart. Cadence is half the value
    // in integer division and heart rate is the value plus one, so a value of 0 still gives a
    // heart rate of 1.
    ActivityFile activity("ride", "course", start(), true);
    qint64 time = 0;
    for (int value : values) {
        activity.addSample(ActivitySample::builder(std::chrono::milliseconds(time += 1000))
                               .power(value)
                               .cadence(value / 2)
                               .heartRate(value + 1)
                               .build());
    }
    return activity;
}

// A recording on track positions first..last, one sample per metre step given.
ActivityFile rideOnTrack(double first, double last, int laps = 0)
{
    // Two samples are enough, one at each end. The count of completed laps is set only on the last
    // one.
    ActivityFile activity("ride", "course", start(), true);
    activity.addSample(sampleAt(0, 0, first));
    activity.addSample(ActivitySample::builder(1000ms).distanceOnTrack(last).nrOfLapsCompleted(laps).build());
    return activity;
}

std::vector<qint64> rideTimes(const ActivityFile& activity)
{
    std::vector<qint64> times;
    for (const ActivitySample& sample : activity.samples()) {
        times.push_back(sample.time().count());
    }
    return times;
}

} // namespace

class TestActivityFile : public QObject {
    Q_OBJECT

private slots:
    void newRecordingHasOneEmptyLocationLap();
    void emptySampleViewGivesDefaultSample();
    void sameTimeSampleIsDroppedOnlyInItsLap();
    void markLapOnEmptyLastLapOnlyRetriggers();
    void recordingIntoActivityWithoutLaps();
    void emptyActivityGivesADefaultSample();
    void rrIntervals_data();
    void rrIntervals();
    void averagesAndMaxima_data();
    void averagesAndMaxima();
    void averagesAreRoundedOneWay_data();
    void averagesAreRoundedOneWay();
    void elevation();
    void distancesAndDuration();
    void firstSampleOnlyFromFirstLap();
    void lapFigures();
    void lapOutsideRange();
    void fullRide_data();
    void fullRide();
    void fullRideLogsMultiTrackLaps();
    void ridePartDropsWarmUpAndCoolDown();
    void ridePartWithoutRideSamples();
    void mergeShiftsTimesAndDistances();
    void mergeOutOfOrderWarnsAndKeepsTimesRising();
    void mergeTrivialCases();
    void builderReplacesHeader();
};

void TestActivityFile::newRecordingHasOneEmptyLocationLap()
{
    // Taken before the recording is created, so the default start time can be checked against the
    // clock without an exact value.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const ActivityFile activity;
    QCOMPARE(activity.nrOfLaps(), 1);
    QCOMPARE(activity.lap(0).triggerMethod, Lap::LOCATION);
    QVERIFY(activity.isEmpty());
    QVERIFY(activity.realActivity());
    QVERIFY(activity.startTime() >= before);
    QCOMPARE(activity.startTime().timeSpec(), Qt::UTC);
    QVERIFY(!ActivityFile("r", "c", false).realActivity());
}

void TestActivityFile::emptySampleViewGivesDefaultSample()
{
    // Laps without samples, before and after one that has some.
    const ActivityFile empty = ActivityFile::builder().laps({Lap{}, Lap{{}, Lap::MANUAL}}).build();
    // front() and back() may be called on an empty view here, unlike on a standard container; they
    // give a default sample at 0 ms.
    QVERIFY(empty.samples().empty());
    QCOMPARE(empty.samples().front().time(), 0ms);
    QCOMPARE(empty.samples().back().distance(), 0.0);

    const ActivityFile some =
        ActivityFile::builder().laps({Lap{}, Lap{{sampleAt(5000, 10, 300)}, Lap::MANUAL}, Lap{}}).build();
    // Both ends skip the empty laps around the one that holds the sample.
    QCOMPARE(some.samples().front().time(), 5000ms);
    QCOMPARE(some.samples().back().time(), 5000ms);
}

// The first sample at a given time wins, so power stays 100 and the 300 is dropped. The comparison
// stops at the lap border: after markLap() the same 5000 ms is stored again.
void TestActivityFile::sameTimeSampleIsDroppedOnlyInItsLap()
{
    ActivityFile activity;
    activity.addSample(ActivitySample::builder(5000ms).power(100).build());
    activity.addSample(ActivitySample::builder(5000ms).power(300).build());
    QCOMPARE(activity.lap(0).samples.size(), 1u);
    QCOMPARE(activity.lap(0).samples[0].power(), 100);

    activity.markLap(Lap::MANUAL);
    activity.addSample(ActivitySample::builder(5000ms).power(300).build());
    QCOMPARE(activity.nrOfLaps(), 2);
    QCOMPARE(activity.lap(1).samples.size(), 1u);
    QCOMPARE(activity.lap(1).triggerMethod, Lap::MANUAL);
}

// A lap mark on an empty last lap replaces its trigger instead of adding a lap. The first two
// marks therefore leave one lap, and after a sample the next two marks leave two.
void TestActivityFile::markLapOnEmptyLastLapOnlyRetriggers()
{
    ActivityFile activity;
    activity.markLap(Lap::MANUAL);
    activity.markLap(Lap::LOCATION);
    QCOMPARE(activity.nrOfLaps(), 1);
    QCOMPARE(activity.lap(0).triggerMethod, Lap::LOCATION);
    activity.addSample(sampleAt(1000));
    activity.markLap(Lap::MANUAL);
    activity.markLap(Lap::MANUAL);
    QCOMPARE(activity.nrOfLaps(), 2);
}

void TestActivityFile::recordingIntoActivityWithoutLaps()
{
    // The builder can give an activity with no laps at all, unlike the constructor, which starts
    // with one. Both addSample() and markLap() must then create the first lap.
    ActivityFile activity = ActivityFile::builder().laps({}).build();
    QCOMPARE(activity.nrOfLaps(), 0);
    QVERIFY(activity.isEmpty());
    QCOMPARE(activity.totalDuration(), 0);
    activity.addSample(sampleAt(1000));
    QCOMPARE(activity.nrOfLaps(), 1);
    QCOMPARE(activity.samples().size(), 1u);

    ActivityFile marked = ActivityFile::builder().laps({}).build();
    marked.markLap(Lap::MANUAL);
    QCOMPARE(marked.nrOfLaps(), 1);
    QCOMPARE(marked.lap(0).triggerMethod, Lap::MANUAL);
}

void TestActivityFile::emptyActivityGivesADefaultSample()
{
    // Without laps, and with laps that hold no sample.
    ActivityFile withEmptyLap("ride", "course", start(), true);
    for (const ActivityFile& activity : {ActivityFile(), withEmptyLap}) {
        QVERIFY(activity.samples().empty());
        QVERIFY(activity.samples().front() == ActivitySample());
        QVERIFY(activity.samples().back() == ActivitySample());
        // Equal addresses show that both ends refer to one shared default sample.
        QCOMPARE(&activity.samples().front(), &activity.samples().back());
    }
}

// Accepted values run from 1 to 65534. They are stored as quint16, where 70000 would wrap to 4464;
// 65535 would fit but is refused as well.
void TestActivityFile::rrIntervals_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("stored");
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("negative") << -3 << false;
    QTest::newRow("65535") << 65535 << false;
    QTest::newRow("70000") << 70000 << false;
    QTest::newRow("one") << 1 << true;
    QTest::newRow("65534") << 65534 << true;
}

void TestActivityFile::rrIntervals()
{
    QFETCH(int, interval);
    QFETCH(bool, stored);
    ActivityFile activity;
    activity.addRrInterval(interval);
    QCOMPARE(activity.rrIntervalsMs().size(), stored ? 1u : 0u);
    if (stored) {
        QCOMPARE(int(activity.rrIntervalsMs()[0]), interval);
    }
}

void TestActivityFile::averagesAndMaxima_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("average");
    QTest::addColumn<int>("maximum");
    // Zero power counts in the mean: 401 / 3 is 133.67, so 134. The heart rates are 1, 201 and
    // 202, whose mean 134.67 rounds to 135, one above the power as the test expects.
    QTest::newRow("rounded up") << QList<int>{0, 200, 201} << 134 << 201;
    QTest::newRow("none") << QList<int>{} << 0 << 0;
    QTest::newRow("one") << QList<int>{250} << 250 << 250;
}

void TestActivityFile::averagesAndMaxima()
{
    QFETCH(QList<int>, values);
    QFETCH(int, average);
    QFETCH(int, maximum);
    const ActivityFile activity = withFigures(values);
    QCOMPARE(activity.averagePower(), average);
    QCOMPARE(activity.maximumPower(), maximum);
    // Integer division on both sides: the largest cadence is 201 / 2 = 100, and so is maximum / 2.
    QCOMPARE(activity.maximumCadence(), maximum / 2);
    if (!values.isEmpty()) {
        QCOMPARE(activity.averageHeartRate(), average + 1);
        QCOMPARE(activity.maximumHeartRate(), maximum + 1);
    } else {
        // An empty recording gives 0 for each figure instead of dividing by a count of zero.
        QCOMPARE(activity.averageHeartRate(), 0);
        QCOMPARE(activity.maximumHeartRate(), 0);
        QCOMPARE(activity.averageCadence(), 0);
    }
}

void TestActivityFile::averagesAreRoundedOneWay_data()
{
    QTest::addColumn<QList<int>>("powers");
    QTest::addColumn<QList<int>>("heartRates");
    QTest::addColumn<int>("power");
    QTest::addColumn<int>("heartRate");
    // A mean of 159.54 W and 79.77 bpm, as the live figures and the FIT file round it.
    QTest::newRow("159.54 W, 79.77 bpm") << QList<int>{159, 160, 160, 159, 160, 159, 160, 160, 159, 160, 159, 160, 159}
                                         << QList<int>{80, 80, 79, 80, 80, 80, 79, 80, 80, 80, 79, 80, 80} << 160 << 80;
    // 301 / 3 is 100.33 and 211 / 3 is 70.33, so both go down. In the next row 100.5 and 70.5 go
    // up to 101 and 71.
    QTest::newRow("just below a half") << QList<int>{100, 101, 100} << QList<int>{70, 71, 70} << 100 << 70;
    QTest::newRow("a half goes up") << QList<int>{100, 101} << QList<int>{70, 71} << 101 << 71;
    // A strap that lost contact gives no heart rate: those seconds stay out of its mean.
    QTest::newRow("heart rate lost for a while")
        << QList<int>{200, 200, 200, 200} << QList<int>{0, 0, 150, 151} << 200 << 151;
    // With each heart rate left out there is nothing to divide by, and the mean must be 0.
    QTest::newRow("no heart rate") << QList<int>{150, 151} << QList<int>{0, 0} << 151 << 0;
}

void TestActivityFile::averagesAreRoundedOneWay()
{
    QFETCH(QList<int>, powers);
    QFETCH(QList<int>, heartRates);
    QFETCH(int, power);
    QFETCH(int, heartRate);
    ActivityFile activity("ride", "course", start(), true);
    for (int i = 0; i < powers.size(); ++i)
        activity.addSample(ActivitySample::builder(std::chrono::milliseconds((i + 1) * 1000))
                               .power(powers[i])
                               .cadence(powers[i] / 2)
                               .heartRate(heartRates[i])
                               .build());
    QCOMPARE(activity.averagePower(), power);
    QCOMPARE(activity.averageHeartRate(), heartRate);
}

void TestActivityFile::elevation()
{
    ActivityFile activity;
    qint64 time = 0;
    for (double altitude : {10.0, 12.0}) {
        activity.addSample(ActivitySample::builder(std::chrono::milliseconds(time += 1000)).altitude(altitude).build());
    }
    activity.markLap(Lap::MANUAL);
    for (double altitude : {11.0, 15.0}) {
        activity.addSample(ActivitySample::builder(std::chrono::milliseconds(time += 1000)).altitude(altitude).build());
    }
    // The steps are +2, -1 and +4. The drop from 12 to 11 lies between the two laps, so the loss
    // of 1 appears only if climbing is followed across the lap border.
    QCOMPARE(activity.elevationGain(), 6.0);
    QCOMPARE(activity.elevationLoss(), 1.0);
    QCOMPARE(ActivityFile().elevationGain(), 0.0);
    // Samples without an altitude give no loss.
    QCOMPARE(withFigures({1}).elevationLoss(), 0.0);
}

void TestActivityFile::distancesAndDuration()
{
    ActivityFile activity;
    activity.addSample(sampleAt(0, 0, 500));
    activity.addSample(sampleAt(1000, 8, 508));
    activity.markLap(Lap::LOCATION);
    activity.addSample(sampleAt(2000, 16, 516));
    activity.markLap(Lap::MANUAL); // an empty last lap does not hide the last sample
    // Start and end are track positions, 500 and 516, while the total comes from the distance
    // ridden. The duration is in milliseconds.
    QCOMPARE(activity.startDistance(), 500.0);
    QCOMPARE(activity.endDistance(), 516.0);
    QCOMPARE(activity.totalDistance(), 16.0);
    QCOMPARE(activity.totalDuration(), 2000);
    QCOMPARE(activity.samples().size(), 3u);
    QVERIFY(!activity.isEmpty());
}

// The start distance looks only into the first lap, which is empty here, and so gives 0. The end
// distance searches for the last sample in any lap and finds 300.
void TestActivityFile::firstSampleOnlyFromFirstLap()
{
    const ActivityFile activity = ActivityFile::builder().laps({Lap{}, Lap{{sampleAt(0, 0, 300)}, Lap::MANUAL}}).build();
    QCOMPARE(activity.startDistance(), 0.0);
    QCOMPARE(activity.endDistance(), 300.0);
}

// Lap figures run from a lap's own first sample to its own last: 50000 - 20000 = 30000 ms and 400
// - 150 = 250 m. The 10 seconds between the laps belong to neither, and a lap with one sample
// lasts 0 ms.
void TestActivityFile::lapFigures()
{
    ActivityFile activity("ride", "course", start(), true);
    activity.addSample(ActivitySample::builder(10000ms).distance(100).speed(5).heartRate(120).build());
    activity.markLap(Lap::MANUAL);
    activity.addSample(ActivitySample::builder(20000ms).distance(150).speed(9).heartRate(150).build());
    activity.addSample(ActivitySample::builder(50000ms).distance(400).speed(7).heartRate(140).build());
    QCOMPARE(activity.lapDurationInMilliSeconds(1), 30000);
    QCOMPARE(activity.lapDistance(1), 250.0);
    // A lap starts at its first sample, 20 seconds into the recording, not where the lap before it
    // ended.
    QCOMPARE(activity.lapStartTime(1), start().addSecs(20));
    QCOMPARE(activity.maximumSpeedInMps(1), 9.0);
    QCOMPARE(activity.maximumHeartRate(1), 150);
    QCOMPARE(activity.lapDurationInMilliSeconds(0), 0);
    QCOMPARE(activity.lapStartTime(0), start().addSecs(10));
}

// An index outside the laps is allowed and gives the shared EMPTY_LAP, so callers need no check of
// their own. The figures then are 0, and the lap's start time falls back to the start of the
// recording.
void TestActivityFile::lapOutsideRange()
{
    const ActivityFile activity = withFigures({100, 200});
    QCOMPARE(activity.lap(-1).samples.size(), 0u);
    QCOMPARE(activity.lap(-1).triggerMethod, Lap::LOCATION);
    // The number of laps is itself one past the last index. Comparing addresses shows that no copy
    // is made.
    QCOMPARE(&activity.lap(activity.nrOfLaps()), &ActivityFile::EMPTY_LAP);
    QCOMPARE(activity.lapStartTime(99), start());
    QCOMPARE(activity.lapDistance(99), 0.0);
    QCOMPARE(activity.maximumSpeedInMps(-1), 0.0);
    QCOMPARE(activity.maximumHeartRate(5), 0);
    QCOMPARE(activity.lapDurationInMilliSeconds(5), 0);
}

// A full ride must end less than 50 m short of the course's end: 40 passes, exactly 50 does not,
// and riding beyond is fine. The start is judged much more tightly, as half a metre late already
// fails.
void TestActivityFile::fullRide_data()
{
    QTest::addColumn<ActivityFile>("activity");
    QTest::addColumn<Course>("course");
    QTest::addColumn<bool>("full");
    const Course course = Course::createLocalCourse("c", 0, 10000);
    QTest::newRow("shortfall 40") << rideOnTrack(0, 9960) << course << true;
    QTest::newRow("shortfall exactly 50") << rideOnTrack(0, 9950) << course << false;
    QTest::newRow("beyond the end") << rideOnTrack(0, 10100) << course << true;
    QTest::newRow("start half a metre late") << rideOnTrack(0.5, 10000) << course << false;
    // The start is compared with the course's own start at 2000, not with zero, and the end is 10
    // m short.
    QTest::newRow("later start matches") << rideOnTrack(2000, 9990)
                                         << Course::createCustomLocalCourse("c", 2000, 10000) << true;
    // Covers the whole distance and is still refused, because the course is a resumable ride.
    QTest::newRow("resumable") << rideOnTrack(0, 10000) << Course::createResumableRide(0, 10000) << false;
    QTest::newRow("empty recording") << ActivityFile() << Course() << true;
}

void TestActivityFile::fullRide()
{
    QFETCH(ActivityFile, activity);
    QFETCH(Course, course);
    QFETCH(bool, full);
    // Must be set before the call. Qt Test fails the test if the announced message does not come,
    // so this also checks that the decision is logged.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^isFullRide= %1 ").arg(full ? "true" : "false")));
    QCOMPARE(activity.isFullRide(course), full);
}

// One completed track lap is enough to refuse a full ride, even though the positions run from 0 to
// 10000 like the course. The spaces around the number in the message come from Qt's debug stream.
void TestActivityFile::fullRideLogsMultiTrackLaps()
{
    const ActivityFile activity = rideOnTrack(0, 10000, 1);
    QVERIFY(activity.isMultiTrackLapActivity());
    QTest::ignoreMessage(QtInfoMsg, "isFullRide=false (multi-track-lap activity, laps= 1 )");
    QVERIFY(!activity.isFullRide(Course::createLocalCourse("c", 0, 10000)));
    QVERIFY(!rideOnTrack(0, 10000, 0).isMultiTrackLapActivity());
    QVERIFY(!ActivityFile().isMultiTrackLapActivity());
}

void TestActivityFile::ridePartDropsWarmUpAndCoolDown()
{
    // Builds four laps: 60 warm-up samples, two ride laps of 50, and 30 cool-down samples. The
    // ride begins at 60000 ms, distance 412 and track position 1000, so each shift shows up as a
    // different number.
    ActivityFile activity("ride", "course", start(), false);
    activity.addRrInterval(800);
    for (int i = 0; i < 60; ++i) {
        activity.addSample(sampleAt(i * 1000, i * 7.0, i * 7.0, ActivitySample::WARM_UP));
    }
    activity.markLap(Lap::LOCATION);
    for (int i = 0; i < 100; ++i) {
        activity.addSample(sampleAt(60000 + i * 1000, 412 + i * 8.0, 1000 + i * 8.0));
        // Splits the ride after its 50th sample, so that the cut has to keep a lap border inside
        // the ride.
        if (i == 49) {
            activity.markLap(Lap::MANUAL);
        }
    }
    activity.markLap(Lap::LOCATION);
    for (int i = 0; i < 30; ++i) {
        activity.addSample(sampleAt(160000 + i * 1000, 1300 + i, 1900 + i, ActivitySample::COOL_DOWN));
    }

    const ActivityFile ridePart = activity.onlyForRidePart();
    QCOMPARE(ridePart.nrOfLaps(), 2);
    QCOMPARE(ridePart.lap(0).triggerMethod, Lap::LOCATION);
    QCOMPARE(ridePart.lap(1).triggerMethod, Lap::MANUAL);
    const std::vector<ActivitySample> samples = ridePart.samples();
    QCOMPARE(samples.size(), 100u);
    // Time and distance are counted anew from the first ride sample, while the position on the
    // track and the timestamp stay as recorded. The last sample moves from 159000 to 99000 ms and
    // from 1204 to 792 m.
    QCOMPARE(samples.front().time(), 0ms);
    QCOMPARE(samples.front().distance(), 0.0);
    QCOMPARE(samples.front().distanceOnTrack(), 1000.0);
    QCOMPARE(samples.front().timestamp(), activity.lap(1).samples.front().timestamp());
    QCOMPARE(samples.back().time(), 99000ms);
    QCOMPARE(samples.back().distance(), 99 * 8.0);
    // The start moves by the 60 seconds cut away, so start time plus sample time still names the
    // same moment.
    QCOMPARE(ridePart.startTime(), start().addSecs(60));
    QCOMPARE(ridePart.rideName(), QStringLiteral("ride"));
    QVERIFY(!ridePart.realActivity());
    // The intervals between heartbeats are carried over although the warm-up is cut.
    QCOMPARE(ridePart.rrIntervalsMs().size(), 1u);
    // The source is untouched.
    QCOMPARE(activity.samples().size(), 190u);
}

// Without ride samples no lap remains, not even an empty one, and the start time is left as it
// was.
void TestActivityFile::ridePartWithoutRideSamples()
{
    ActivityFile activity("ride", "course", start(), true);
    activity.addSample(sampleAt(0, 0, 0, ActivitySample::WARM_UP));
    const ActivityFile ridePart = activity.onlyForRidePart();
    QCOMPARE(ridePart.nrOfLaps(), 0);
    QCOMPARE(ridePart.startTime(), start());
    QVERIFY(ridePart.isEmpty());
}

void TestActivityFile::mergeShiftsTimesAndDistances()
{
    ActivityFile first("one", "c1", start(), true);
    first.addRrInterval(700);
    first.addSample(sampleAt(0, 0, 100));
    first.addSample(sampleAt(500000, 5000, 5100));
    // Starts 600 seconds after the first part, which itself ends at 500 seconds. The pause must
    // survive in the merged times.
    ActivityFile second("two", "c2", start().addMSecs(600000), false);
    second.addRrInterval(650);
    // Refused by addRrInterval(), so only 650 from this part reaches the merged list.
    second.addRrInterval(0);
    second.addSample(sampleAt(0, 0, 20));
    second.markLap(Lap::MANUAL);
    second.addSample(sampleAt(1000, 8, 28));

    const ActivityFile merged = velomira::model::mergeContiguousActivities({first, second});
    // Name, start time and the real flag come from the first part, although the second one differs
    // in each of them.
    QCOMPARE(merged.rideName(), QStringLiteral("one"));
    QCOMPARE(merged.startTime(), start());
    QVERIFY(merged.realActivity());
    QCOMPARE(merged.nrOfLaps(), 3);
    QCOMPARE(merged.lap(2).triggerMethod, Lap::MANUAL);
    // The second part is shifted by the difference of the start times, so its 0 and 1000 become
    // 600000 and 601000.
    QCOMPARE(rideTimes(merged), (std::vector<qint64>{0, 500000, 600000, 601000}));
    const std::vector<ActivitySample> samples = merged.samples();
    // Distances continue from the 5000 already ridden, so 8 becomes 5008. Track positions are not
    // shifted.
    QCOMPARE(samples[2].distance(), 5000.0);
    QCOMPARE(samples[3].distance(), 5008.0);
    QCOMPARE(samples[3].distanceOnTrack(), 28.0);
    QCOMPARE(merged.rrIntervalsMs(), (std::vector<quint16>{700, 650}));
}

// The first part handed over sets the origin, whatever the start times say. The second part would
// be shifted by -600000 ms, which is clamped to no shift, and its samples are then kept behind
// those already there.
void TestActivityFile::mergeOutOfOrderWarnsAndKeepsTimesRising()
{
    ActivityFile later("later", "c", start().addMSecs(600000), true);
    later.addSample(sampleAt(0, 0));
    later.addSample(sampleAt(1000, 10));
    ActivityFile earlier("earlier", "c", start(), true);
    earlier.addSample(sampleAt(0, 0));
    earlier.addSample(sampleAt(1000, 10));
    earlier.addSample(sampleAt(2000, 20));

    // Has to match the logged text exactly, including the double spaces that Qt's debug stream
    // puts between its items.
    QTest::ignoreMessage(QtWarningMsg,
                         "mergeContiguousActivities: part  \"earlier\"  starts BEFORE the merged origin ( -600000  ms); "
                         "clamping. The parts were not handed over in ride order.");
    const ActivityFile merged = velomira::model::mergeContiguousActivities({later, earlier});
    // The first part ends at 1000. The second part's 0 and 1000 are not later than the sample
    // before them, so each becomes that time plus one: 1001 and 1002. Its 2000 is already later
    // and stays.
    QCOMPARE(rideTimes(merged), (std::vector<qint64>{0, 1000, 1001, 1002, 2000}));
    // The 20 m of the second part are added to the 10 m of the first, even with the times clamped.
    QCOMPARE(merged.totalDistance(), 30.0);
}

void TestActivityFile::mergeTrivialCases()
{
    // Nothing to merge gives a fresh recording with its one empty lap, whereas two empty
    // recordings below give no laps at all, because a merge leaves out empty laps.
    const ActivityFile none = velomira::model::mergeContiguousActivities({});
    QCOMPARE(none.nrOfLaps(), 1);
    QVERIFY(none.isEmpty());

    ActivityFile single("one", "c", start(), true);
    single.addSample(sampleAt(5000, 10));
    const ActivityFile copy = velomira::model::mergeContiguousActivities({single});
    // A single part comes back as it is: its first sample stays at 5000 ms and is not moved to
    // zero.
    QCOMPARE(rideTimes(copy), std::vector<qint64>{5000});
    QCOMPARE(copy.startTime(), start());

    const ActivityFile empties =
        velomira::model::mergeContiguousActivities({ActivityFile("a", "c", start(), true), ActivityFile()});
    QCOMPARE(empties.nrOfLaps(), 0);
}

void TestActivityFile::builderReplacesHeader()
{
    ActivityFile source("ride", "course", start(), true);
    source.addRrInterval(900);
    // toBuilder() starts from the source, so what is not set again, here the heartbeat intervals,
    // is carried over. A plain builder() starts without any.
    const ActivityFile rebuilt = source.toBuilder()
                                     .rideName("other")
                                     .courseName("c2")
                                     .startTime(start().addDays(1))
                                     .realActivity(false)
                                     .laps({Lap{{sampleAt(1000)}, Lap::MANUAL}})
                                     .build();
    QCOMPARE(rebuilt.rideName(), QStringLiteral("other"));
    QCOMPARE(rebuilt.courseName(), QStringLiteral("c2"));
    QCOMPARE(rebuilt.startTime(), start().addDays(1));
    QVERIFY(!rebuilt.realActivity());
    QCOMPARE(rebuilt.nrOfLaps(), 1);
    QCOMPARE(rebuilt.rrIntervalsMs().size(), 1u);
    QVERIFY(ActivityFile::builder().build().rrIntervalsMs().empty());
}

// Runs with a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(TestActivityFile)
#include "tst_activityfile.moc"
