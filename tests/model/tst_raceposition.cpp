/*
 * Checks RacePosition as a value type, and the functions that find or interpolate positions by
 * time or by distance. Positions are built relative to one fixed start time, so table rows can
 * hold plain millisecond offsets. The first group interpolates between two given positions, the
 * second searches ordered lists. In both, requests outside the covered stretch are answered with
 * the nearest end, and an invalid neighbour is not blended in.
 */
#include "model/raceposition.h"

#include <QTest>

using velomira::model::GeoPosition;

using namespace velomira::model;
using namespace std::chrono_literals;
using Timestamp = velomira::util::time::TimestampType;

namespace {

// A fixed, non-zero start keeps results repeatable and differs from the zero timestamp of the
// invalid position.
const Timestamp t0 = Timestamp(1'700'000'000'000'000us);

// The defaults let a test name just the values it compares. The offset may be given in any coarser
// chrono unit, since those convert to microseconds without loss.
RacePosition at(std::chrono::microseconds offset, double distance, double altitude = 0.0,
                int power = 0, double speed = 0.0, const GeoPosition& geo = GeoPosition())
{
    return RacePosition(t0 + offset, distance, altitude, power, speed, geo);
}

} // namespace

class TestRacePosition : public QObject
{
    Q_OBJECT

private slots:
    void invalidPosition();
    void equality_data();
    void equality();
    void withTimeAndDistance();

    void interpolateByTime_data();
    void interpolateByTime();
    void interpolateByTimeMovesOnTheMap();
    void interpolateSameTime();
    void interpolateByDistance_data();
    void interpolateByDistance();
    void interpolateSameDistance();

    void findForTime_data();
    void findForTime();
    void findForTimeInEmptyList();
    void positionForDistance_data();
    void positionForDistance();
    void positionForDistanceOfEmptyList();
    void positionForDistanceBeforeInvalidNext();
};

void TestRacePosition::invalidPosition()
{
    const RacePosition& invalid = RacePosition::INVALID_RACE_POSTION;
    QVERIFY(!invalid.isValid());
    QCOMPARE(invalid.timestamp().time_since_epoch().count(), 0);
    QCOMPARE(invalid.distance(), 0.0);
    QCOMPARE(invalid.power(), 0);
    QVERIFY(!invalid.geoPosition().isValid());
    // A position with zero distance, altitude, power and speed and a default geo position is still
    // valid, so none of these may be used as a sign of invalidity.
    QVERIFY(at(0us, 0).isValid());
}

void TestRacePosition::equality_data()
{
    QTest::addColumn<RacePosition>("other");
    QTest::addColumn<bool>("equal");
    const GeoPosition geo(10, 90, QGeoCoordinate(45, 7));
    QTest::newRow("same") << at(1s, 100, 5, 200, 8, geo) << true;
    QTest::newRow("time") << at(2s, 100, 5, 200, 8, geo) << false;
    QTest::newRow("distance") << at(1s, 100.001, 5, 200, 8, geo) << false;
    // Near 100, neighbouring doubles lie about 1.4e-14 apart, so this sum rounds to the next
    // double above 100. It must still compare equal, while the 0.001 in the row above must not:
    // distances are compared with a small tolerance.
    QTest::newRow("tiny distance noise") << at(1s, 100.0 + 1e-14, 5, 200, 8, geo) << true;
    QTest::newRow("altitude") << at(1s, 100, 6, 200, 8, geo) << false;
    QTest::newRow("power") << at(1s, 100, 5, 201, 8, geo) << false;
    QTest::newRow("speed") << at(1s, 100, 5, 200, 8.5, geo) << false;
    QTest::newRow("geo") << at(1s, 100, 5, 200, 8, GeoPosition(10, 90, QGeoCoordinate(45, 8)))
                         << false;
}

void TestRacePosition::equality()
{
    QFETCH(RacePosition, other);
    QFETCH(bool, equal);
    const RacePosition base = at(1s, 100, 5, 200, 8, GeoPosition(10, 90, QGeoCoordinate(45, 7)));
    QCOMPARE(base == other, equal);
    // Both operators are checked, so they cannot drift apart.
    QCOMPARE(base != other, !equal);
}

void TestRacePosition::withTimeAndDistance()
{
    const RacePosition p = at(1s, 100, 5, 200, 8);
    // Both calls return changed copies, so they can be chained. Fields that are not named, such as
    // the power, are carried along, and p keeps its distance of 100.
    const RacePosition moved = p.withTime(t0 + 5s).withDistance(300);
    QCOMPARE(moved.timestamp(), t0 + 5s);
    QCOMPARE(moved.distance(), 300.0);
    QCOMPARE(moved.power(), 200);
    QVERIFY(moved.isValid());
    QCOMPARE(p.distance(), 100.0);
}

void TestRacePosition::interpolateByTime_data()
{
    // Times are stored as int milliseconds, a type Qt Test already knows, and converted to
    // microseconds in the test.
    QTest::addColumn<int>("timeMs");
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("expectedTimeMs");

    QTest::newRow("halfway") << 5000 << 1050.0 << 5000;
    // 2.5 s of 10 s is a quarter, and a quarter of the 100 m between the positions is 25 m.
    QTest::newRow("quarter") << 2500 << 1025.0 << 2500;
    QTest::newRow("at a") << 0 << 1000.0 << 0;
    QTest::newRow("at b") << 10000 << 1100.0 << 10000;
    // Outside the two positions the timestamp is held at the end as well: asking for -1 s returns
    // time 0, not the requested time.
    QTest::newRow("before a") << -1000 << 1000.0 << 0;
    QTest::newRow("after b") << 11000 << 1100.0 << 10000;
}

void TestRacePosition::interpolateByTime()
{
    QFETCH(int, timeMs);
    const std::chrono::microseconds time = std::chrono::milliseconds(timeMs);
    QFETCH(double, distance);
    QFETCH(int, expectedTimeMs);
    const std::chrono::microseconds expectedTime = std::chrono::milliseconds(expectedTimeMs);
    const RacePosition a = at(0s, 1000, 10, 200, 8);
    const RacePosition b = at(10s, 1100, 20, 300, 12);

    const RacePosition p = RacePosition::interpolate(a, b, t0 + time);
    QCOMPARE(p.distance(), distance);
    QCOMPARE(p.timestamp(), t0 + expectedTime);
    QVERIFY(p.isValid());
    // Strictly between the ends, power and speed are taken from a and not blended, while altitude
    // follows the distance: 1050 m is halfway, so 10 m and 20 m give 15 m. The end rows are left
    // out because there the result can be b, with its own power and speed.
    if (time > 0s && time < 10s) {
        QCOMPARE(p.power(), 200);
        QCOMPARE(p.speed(), 8.0);
        QCOMPARE(p.altitude(), 10.0 + (distance - 1000.0) / 10.0);
    }
}

void TestRacePosition::interpolateByTimeMovesOnTheMap()
{
    const RacePosition a = at(0s, 0, 0, 100, 5, GeoPosition(0, 0, QGeoCoordinate(45.0, 7.0)));
    const RacePosition b = at(10s, 100, 0, 100, 5, GeoPosition(100, 0, QGeoCoordinate(45.001, 7.002)));
    const RacePosition p = RacePosition::interpolate(a, b, t0 + 5s);
    // Latitude and longitude are each taken halfway between the two ends.
    QCOMPARE(p.geoPosition().coordinate().latitude(), 45.0005);
    QCOMPARE(p.geoPosition().coordinate().longitude(), 7.001);
    // Both inputs carry bearing 0, yet the result has the direction from a to b, so the bearing is
    // worked out from the coordinates.
    QCOMPARE(p.geoPosition().bearing(), QGeoCoordinate(45.0, 7.0).azimuthTo(QGeoCoordinate(45.001, 7.002)));

    // An invalid second position must not pull the rider towards its zero values, so a comes back
    // unchanged, with its own time rather than the requested one.
    const RacePosition behindInvalid = RacePosition::interpolate(a, RacePosition::INVALID_RACE_POSTION, t0 + 5s);
    QCOMPARE(behindInvalid, a);
}

void TestRacePosition::interpolateSameTime()
{
    // Equal timestamps leave a time span of zero, which must not be divided by. The first position
    // wins: 1000 m, not 1010 m.
    const RacePosition a = at(3s, 1000);
    const RacePosition b = at(3s, 1010);
    const RacePosition p = RacePosition::interpolate(a, b, t0 + 3s);
    QCOMPARE(p.distance(), 1000.0);
    QCOMPARE(p.timestamp(), t0 + 3s);
}

void TestRacePosition::interpolateByDistance_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("expectedDistance");
    QTest::addColumn<int>("expectedTimeMs");
    QTest::newRow("quarter") << 1025.0 << 1025.0 << 2500;
    // 0.015 m of 100 m takes 1.5 ms of the 10 s. The time is cut to 1 ms although timestamps hold
    // microseconds, while the distance keeps its full precision.
    QTest::newRow("truncated to ms") << 1000.015 << 1000.015 << 1;
    QTest::newRow("before a") << 999.0 << 1000.0 << 0;
    QTest::newRow("after b") << 1200.0 << 1100.0 << 10000;
}

void TestRacePosition::interpolateByDistance()
{
    QFETCH(double, distance);
    QFETCH(double, expectedDistance);
    QFETCH(int, expectedTimeMs);
    const std::chrono::microseconds expectedTime = std::chrono::milliseconds(expectedTimeMs);
    const RacePosition a = at(0s, 1000, 10, 200, 8);
    const RacePosition b = at(10s, 1100, 20, 300, 12);
    const RacePosition p = RacePosition::interpolateBasedOnDistance(a, b, distance);
    QCOMPARE(p.distance(), expectedDistance);
    QCOMPARE(p.timestamp(), t0 + expectedTime);
}

void TestRacePosition::interpolateSameDistance()
{
    // The same zero span, now in distance: the rider stood still for 3 s, and the earlier time is
    // returned.
    const RacePosition a = at(1s, 500, 0, 0, 0);
    const RacePosition b = at(4s, 500, 0, 0, 0);
    const RacePosition p = RacePosition::interpolateBasedOnDistance(a, b, 500);
    QCOMPARE(p.distance(), 500.0);
    QCOMPARE(p.timestamp(), t0 + 1s);
}

void TestRacePosition::findForTime_data()
{
    QTest::addColumn<int>("timeMs");
    QTest::addColumn<int>("expectedIndex");
    // A time before the first entry finds the first one, not end().
    QTest::newRow("before all") << -5000 << 0;
    QTest::newRow("at first") << 0 << 0;
    // The last position at or before the time is found, so 1.5 s gives the one at 1 s.
    QTest::newRow("between") << 1500 << 1;
    QTest::newRow("exactly on one") << 2000 << 2;
    // A time after the last entry finds the last one, index 3, which can be dereferenced.
    QTest::newRow("after all") << 100000 << 3;
}

void TestRacePosition::findForTime()
{
    QFETCH(int, timeMs);
    const std::chrono::microseconds time = std::chrono::milliseconds(timeMs);
    QFETCH(int, expectedIndex);
    const RacePositions positions = {at(0s, 0), at(1s, 10), at(2s, 20), at(3s, 30)};
    const auto found = findRacePositionForTime(positions, t0 + time);
    QCOMPARE(int(found - positions.begin()), expectedIndex);
}

void TestRacePosition::findForTimeInEmptyList()
{
    const RacePositions positions;
    // An empty list does give end(), so callers must check for it before dereferencing.
    QVERIFY(findRacePositionForTime(positions, t0) == positions.end());
}

void TestRacePosition::positionForDistance_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("expectedDistance");
    QTest::addColumn<int>("expectedTimeMs");
    QTest::newRow("before first") << -10.0 << 0.0 << 0;
    // 15 m lies halfway between 10 m at 1 s and 20 m at 2 s, hence 1500 ms.
    QTest::newRow("interpolated") << 15.0 << 15.0 << 1500;
    QTest::newRow("on a position") << 20.0 << 20.0 << 2000;
    QTest::newRow("beyond last") << 500.0 << 30.0 << 3000;
}

void TestRacePosition::positionForDistance()
{
    QFETCH(double, distance);
    QFETCH(double, expectedDistance);
    QFETCH(int, expectedTimeMs);
    const std::chrono::microseconds expectedTime = std::chrono::milliseconds(expectedTimeMs);
    // The last position has a power of its own, so the comparison below can tell it from a blend.
    const RacePositions positions = {at(0s, 0), at(1s, 10, 0, 150), at(2s, 20), at(3s, 30, 0, 300)};
    const RacePosition p = calculateRacePositionForDistance(positions, distance);
    QVERIFY(p.isValid());
    QCOMPARE(p.distance(), expectedDistance);
    QCOMPARE(p.timestamp(), t0 + expectedTime);
    // Past the end the whole last position is returned, power included; its distance stays at 30
    // and is not extrapolated.
    if (distance > 30)
        QCOMPARE(p, positions.back());
}

void TestRacePosition::positionForDistanceOfEmptyList()
{
    // With nothing to choose from, the answer is an invalid position, which callers can test for.
    QVERIFY(!calculateRacePositionForDistance(RacePositions(), 10).isValid());
}

void TestRacePosition::positionForDistanceBeforeInvalidNext()
{
    // The given distance puts the invalid position in order after 10 m, so a search for 15 m lands
    // just before it.
    const RacePositions positions = {at(0s, 0), at(1s, 10), RacePosition::INVALID_RACE_POSTION.withDistance(20)};
    // Without a usable neighbour the position at 10 m is returned as it is, not moved to 15 m.
    QCOMPARE(calculateRacePositionForDistance(positions, 15), positions[1]);
    // The iterator form takes a half-open range. Ending at begin() + 2 leaves out the invalid
    // entry, so 5 m is interpolated between the first two.
    QCOMPARE(calculateRacePositionForDistance(positions.begin(), positions.begin() + 2, 5).distance(), 5.0);
}

QTEST_GUILESS_MAIN(TestRacePosition)
#include "tst_raceposition.moc"
