/*
 * Drives a Cyclist through its setters and watches the outcome both in the getters and in the
 * signals, which QSignalSpy records. Each slot makes its own rider, so laps and distances start
 * afresh. A spy sees only what is emitted after it is attached, so the place where each one is
 * created decides which counts the test expects.
 */
#include "model/cyclist.h"

#include <QSignalSpy>
#include <QTest>

using velomira::model::Cyclist;
using velomira::model::GeoPosition;

class TestCyclist : public QObject {
    Q_OBJECT

private slots:
    void newRiderHasNoReadings();
    void settersAlwaysEmit();
    void backwardMoveCountsALap_data();
    void backwardMoveCountsALap();
    void distanceTravelledAndInRide();
    void geoPositionReachesListeners();
};

void TestCyclist::newRiderHasNoReadings()
{
    const Cyclist cyclist(75, 8);
    // Heart rate, cadence and balance use -1 for no reading, which keeps a real 0 distinct; power
    // starts at a plain 0.
    QCOMPARE(cyclist.heartRate(), -1);
    QCOMPARE(cyclist.cadence(), -1);
    QCOMPARE(cyclist.power(), 0);
    QCOMPARE(cyclist.pedalBalance(), -1);
    QCOMPARE(cyclist.speed(), 0.0);
    QCOMPARE(cyclist.nrOfLapsDone(), 0);
    QVERIFY(!cyclist.geoPosition().isValid());
    QCOMPARE(cyclist.totalWeight(), 83.0);
}

void TestCyclist::settersAlwaysEmit()
{
    Cyclist cyclist(75, 8);
    QSignalSpy power(&cyclist, &Cyclist::powerChanged);
    QSignalSpy heartRate(&cyclist, &Cyclist::heartRateChanged);
    QSignalSpy cadence(&cyclist, &Cyclist::cadenceChanged);
    QSignalSpy balance(&cyclist, &Cyclist::pedalBalanceChanged);
    QSignalSpy speed(&cyclist, &Cyclist::speedChanged);
    QSignalSpy altitude(&cyclist, &Cyclist::altitudeChanged);
    cyclist.setPower(200);
    // Repeating the same value is deliberate: the count of 2 below fails if the setter skips
    // unchanged values. Altitude is checked the same way.
    cyclist.setPower(200);
    cyclist.setHeartRate(140);
    cyclist.setCadence(90);
    cyclist.setBalance(51);
    cyclist.setSpeed(9.5);
    cyclist.setAltitude(120.0);
    cyclist.setAltitude(120.0);
    QCOMPARE(power.count(), 2);
    QCOMPARE(power.last().at(0).toInt(), 200);
    QCOMPARE(heartRate.last().at(0).toInt(), 140);
    QCOMPARE(cadence.last().at(0).toInt(), 90);
    QCOMPARE(balance.last().at(0).toInt(), 51);
    QCOMPARE(speed.last().at(0).toDouble(), 9.5);
    QCOMPARE(altitude.count(), 2);
    QCOMPARE(cyclist.power(), 200);
    QCOMPARE(cyclist.heartRate(), 140);
    QCOMPARE(cyclist.cadence(), 90);
    QCOMPARE(cyclist.pedalBalance(), 51);
    QCOMPARE(cyclist.speed(), 9.5);
    QCOMPARE(cyclist.altitude(), 120.0);
}

void TestCyclist::backwardMoveCountsALap_data()
{
    QTest::addColumn<QList<double>>("moves");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<int>("laps");
    // From 100 back to 5 is one backward step, hence one lap. The first move, from the new rider's
    // position to 100, must count none.
    QTest::newRow("wrap to start") << QList<double>{100, 5} << false << 1;
    QTest::newRow("reset to same place") << QList<double>{5, 5} << true << 0;
    // A reset is not exempt: going from 100 back to 20 counts a lap just as an ordinary move does.
    QTest::newRow("reset backwards") << QList<double>{100, 20} << true << 1;
    // Two backward steps, 500 to 10 and 400 to 0, give two laps; the climb from 10 to 400 between
    // them gives none.
    QTest::newRow("two loops") << QList<double>{500, 10, 400, 0} << false << 2;
    QTest::newRow("forward only") << QList<double>{1, 2, 3} << false << 0;
}

void TestCyclist::backwardMoveCountsALap()
{
    QFETCH(QList<double>, moves);
    QFETCH(bool, reset);
    QFETCH(int, laps);
    Cyclist cyclist(75, 8);
    QSignalSpy passed(&cyclist, &Cyclist::startFinishPassed);
    QSignalSpy distance(&cyclist, &Cyclist::distanceOnTrackChanged);
    for (qsizetype i = 0; i < moves.size(); ++i) {
        // Only the last move goes through the reset; the earlier ones merely put the rider in
        // place.
        if (reset && i == moves.size() - 1) {
            cyclist.resetDistanceOnTrack(moves[i]);
        } else {
            cyclist.setDistanceOnTrack(moves[i]);
        }
    }
    QCOMPARE(cyclist.nrOfLapsDone(), laps);
    QCOMPARE(passed.count(), laps);
    // Without a lap the spy is empty, and last() on an empty list is not allowed.
    if (laps > 0) {
        QCOMPARE(passed.last().at(0).toInt(), laps);
    }
    // One signal per move, even for the repeated 5 in "reset to same place".
    QCOMPARE(distance.count(), moves.size());
    QCOMPARE(cyclist.distanceOnTrack(), moves.last());
}

void TestCyclist::distanceTravelledAndInRide()
{
    Cyclist cyclist(75, 8);
    // These first 10 come before the ride is reset, so they must show up in the total but not in
    // the ride.
    cyclist.increaseDistanceTravelled(10);
    QSignalSpy travelled(&cyclist, &Cyclist::distanceTravelledChanged);
    QSignalSpy inRide(&cyclist, &Cyclist::distanceInRideChanged);
    cyclist.resetDistanceInRideToZero();
    cyclist.increaseDistanceTravelled(3);
    cyclist.increaseDistanceTravelled(3);
    QCOMPARE(cyclist.distanceTravelled(), 16.0);
    QCOMPARE(travelled.last().at(0).toDouble(), 16.0);
    // The reset itself emits 0, then the two increases emit 3 and 6, while the total goes on to 10
    // + 3 + 3 = 16.
    QCOMPARE(inRide.count(), 3);
    QCOMPARE(inRide.first().at(0).toDouble(), 0.0);
    QCOMPARE(inRide.last().at(0).toDouble(), 6.0);
}

void TestCyclist::geoPositionReachesListeners()
{
    Cyclist cyclist(75, 8);
    QSignalSpy spy(&cyclist, &Cyclist::geoPositionChanged);
    const GeoPosition position(12, 45, QGeoCoordinate(45, 7));
    cyclist.setGeoPosition(position);
    QCOMPARE(spy.count(), 1);
    QVERIFY(spy.first().at(0).value<GeoPosition>() == position);
    QVERIFY(cyclist.geoPosition() == position);
}

QTEST_GUILESS_MAIN(TestCyclist)
#include "tst_cyclist.moc"
