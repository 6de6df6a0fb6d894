/*
 * Exercises ActivitySample, a value built by a chained builder and compared by ride time alone.
 * Two different times run through the tests: time() is the offset into the ride, given by the
 * caller, while timestamp() is a wall clock moment that the builder picks up itself. Because
 * equality looks only at the ride time, tests that care about other fields compare them one by one
 * instead of comparing whole samples.
 */
#include "model/activitysample.h"

#include <QTest>

using velomira::model::GeoPosition;

using namespace std::chrono_literals;
using velomira::model::ActivitySample;
using velomira::model::ActivitySampleBuilder;

class TestActivitySample : public QObject {
    Q_OBJECT

private slots:
    void defaults();
    void settersChain();
    void equalityIsByRideTime_data();
    void equalityIsByRideTime();
    void toBuilderKeepsEverythingElse();
    void builderFixesTimestampAtCreation();
    void qTime_data();
    void qTime();
    void travelsAsMetaType();
};

void TestActivitySample::defaults()
{
    // The clock is read before and after building, so the timestamp can be checked as lying
    // between two readings without knowing its exact value.
    const auto before = std::chrono::system_clock::now();
    const ActivitySample sample = ActivitySample::builderWithoutTime().build();
    QVERIFY(sample.timestamp() >= before);
    QVERIFY(sample.timestamp() <= std::chrono::system_clock::now());
    QCOMPARE(sample.time(), 0ms);
    QCOMPARE(sample.type(), ActivitySample::RIDE);
    QCOMPARE(sample.power(), 0);
    QCOMPARE(sample.cadence(), 0);
    QCOMPARE(sample.heartRate(), 0);
    // The unset balance is -1, unlike the other numeric defaults, which are 0, so a stored 0 can
    // be told from no value.
    QCOMPARE(sample.pedalBalance(), -1);
    QCOMPARE(sample.altitude(), 0.0);
    QCOMPARE(sample.distance(), 0.0);
    QCOMPARE(sample.distanceOnTrack(), 0.0);
    QCOMPARE(sample.speed(), 0.0);
    QCOMPARE(sample.nrOfLapsCompleted(), 0);
    QVERIFY(sample.geoPosition() == GeoPosition::NULL_POSITION);
    QCOMPARE(ActivitySample::builder(1234ms).build().time(), 1234ms);
}

void TestActivitySample::settersChain()
{
    // The position is kept in a variable because the same value is needed again for the comparison
    // below.
    const GeoPosition position(10, 90, QGeoCoordinate(45, 7));
    const ActivitySample sample = ActivitySampleBuilder::create()
                                      .time(3000ms)
                                      .type(ActivitySample::COOL_DOWN)
                                      .cadence(90)
                                      .heartRate(150)
                                      .power(250)
                                      .pedalBalance(120) // kept as given; consumers judge the range
                                      .altitude(312.5)
                                      .distance(1000.5)
                                      .distanceOnTrack(400.25)
                                      .speed(8.5)
                                      .geoPosition(position)
                                      .nrOfLapsCompleted(2)
                                      .build();
    QCOMPARE(sample.time(), 3000ms);
    QCOMPARE(sample.type(), ActivitySample::COOL_DOWN);
    QCOMPARE(sample.cadence(), 90);
    QCOMPARE(sample.heartRate(), 150);
    QCOMPARE(sample.power(), 250);
    QCOMPARE(sample.pedalBalance(), 120);
    QCOMPARE(sample.altitude(), 312.5);
    QCOMPARE(sample.distance(), 1000.5);
    QCOMPARE(sample.distanceOnTrack(), 400.25);
    QCOMPARE(sample.speed(), 8.5);
    QVERIFY(sample.geoPosition() == position);
    QCOMPARE(sample.nrOfLapsCompleted(), 2);
}

void TestActivitySample::equalityIsByRideTime_data()
{
    QTest::addColumn<ActivitySample>("a");
    QTest::addColumn<ActivitySample>("b");
    QTest::addColumn<bool>("equal");
    // The second sample of each row is derived from this one with toBuilder(), so the two differ
    // in just the field named by the row.
    const ActivitySample base = ActivitySample::builder(5000ms).power(100).build();
    QTest::newRow("other power") << base << base.toBuilder().power(300).build() << true;
    QTest::newRow("other type") << base << base.toBuilder().type(ActivitySample::WARM_UP).build() << true;
    QTest::newRow("other position")
        << base << base.toBuilder().geoPosition(GeoPosition(1, 2, QGeoCoordinate(1, 2))).build() << true;
    // A difference of one millisecond, 5001 against 5000, is enough to make samples unequal.
    QTest::newRow("other ride time") << base << base.toBuilder().time(5001ms).build() << false;
}

void TestActivitySample::equalityIsByRideTime()
{
    QFETCH(ActivitySample, a);
    QFETCH(ActivitySample, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    // Both operators are checked, so that != stays the exact opposite of == if either is changed.
    QCOMPARE(a != b, !equal);
}

void TestActivitySample::toBuilderKeepsEverythingElse()
{
    const ActivitySample source = ActivitySample::builder(1000ms)
                                      .power(222)
                                      .distance(50)
                                      .distanceOnTrack(70)
                                      .type(ActivitySample::WARM_UP)
                                      .pedalBalance(48)
                                      .build();
    // Only the ride time is replaced. The checks below go field by field, since == would say
    // nothing about the fields that were carried over.
    const ActivitySample moved = source.toBuilder().time(9000ms).build();
    QCOMPARE(moved.time(), 9000ms);
    // The copy keeps the source's wall clock moment; a builder that read the clock afresh in
    // toBuilder() would break this.
    QCOMPARE(moved.timestamp(), source.timestamp());
    QCOMPARE(moved.power(), 222);
    QCOMPARE(moved.distance(), 50.0);
    QCOMPARE(moved.distanceOnTrack(), 70.0);
    QCOMPARE(moved.type(), ActivitySample::WARM_UP);
    QCOMPARE(moved.pedalBalance(), 48);
}

void TestActivitySample::builderFixesTimestampAtCreation()
{
    // The builder is kept in a variable and built twice, which shows that build() leaves it usable
    // for further setters.
    auto builder = ActivitySample::builder(0ms);
    const ActivitySample first = builder.build();
    const ActivitySample second = builder.power(5).build();
    // Both samples come from one builder, so they share the moment at which it was created, not
    // the moments of the two build() calls.
    QCOMPARE(first.timestamp(), second.timestamp());
}

void TestActivitySample::qTime_data()
{
    QTest::addColumn<qint64>("rideTimeMs");
    QTest::addColumn<bool>("valid");
    QTest::newRow("start") << qint64(0) << true;
    QTest::newRow("an hour") << qint64(3600000) << true;
    // A day has 86400000 ms, so this is the last value that is still a valid time of day.
    QTest::newRow("just under a day") << qint64(86399999) << true;
    // 25 h is 90000000 ms, and 1 min 1 s adds 61000 ms, giving 90061000, which is past the end of
    // a day.
    QTest::newRow("25 h 1 min 1 s") << qint64(90061000) << false;
}

void TestActivitySample::qTime()
{
    QFETCH(qint64, rideTimeMs);
    QFETCH(bool, valid);
    const QTime time = ActivitySample::builder(std::chrono::milliseconds(rideTimeMs)).build().qTime();
    QCOMPARE(time.isValid(), valid);
    // The milliseconds must survive even when the time is not valid: the last row expects 90061000
    // back, not 0 and not a value wrapped to 1 h 1 min 1 s. The cast to int is needed to match the
    // return type, and all rows fit in it.
    QCOMPARE(time.msecsSinceStartOfDay(), int(rideTimeMs));
}

void TestActivitySample::travelsAsMetaType()
{
    const std::vector<ActivitySample> samples{ActivitySample::builder(1000ms).build()};
    const QVariant value = QVariant::fromValue(samples);
    QCOMPARE(value.value<std::vector<ActivitySample>>().size(), 1u);
    // Qt can compare variants holding samples only if operator== is visible where the meta type is
    // created.
    QVERIFY(QMetaType::fromType<ActivitySample>().isEqualityComparable());
}

QTEST_GUILESS_MAIN(TestActivitySample)
#include "tst_activitysample.moc"
