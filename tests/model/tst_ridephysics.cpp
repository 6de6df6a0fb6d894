/*
 * Checks the ride physics functions one call at a time: the speed step, the resistance and speed
 * tables, the surface names and the section lookup. The tests share no state, so each can run
 * alone or in a different order. Where a test has a slot of the same name ending in _data, Qt Test
 * runs that slot first and then repeats the test for every row, with QFETCH reading the columns by
 * name. Expected speeds are worked out in the tests from the same balance of forces, so a changed
 * constant in the model shows up as a failed comparison.
 */
#include "model/ridephysics.h"

#include <QtTest>

using namespace velomira::model;
using namespace std::chrono_literals;

// Registers the enum as a meta type so that it can be the type of a test table column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(RoadSurface)
Q_DECLARE_METATYPE(RideType)

namespace {
// 64 km/h in metres per second, about 17.78.
constexpr double cap64 = 64.0 / 3.6;

// Tests name only the values they care about; the defaults describe plain asphalt with a
// coefficient of 0.004 and the 64 km/h maximum.
SectionEntry section(double start, RoadSurface surface = RoadSurface::ASPHALT, double c = 0.004,
                     double maxSpeed = cap64)
{
    return SectionEntry(start, surface, crr(c), speed(maxSpeed));
}
} // namespace

class TestRidePhysics : public QObject
{
    Q_OBJECT

private slots:
    void stops_data()
    {
        QTest::addColumn<double>("startSpeed");
        QTest::addColumn<double>("power");
        QTest::newRow("standing still") << 0.0 << 0.0;
        // Both values have to be low for a standstill: pullsOffAtTheFloorSpeed() starts at 0 m/s
        // too, but with 1 W, and moves.
        QTest::newRow("just below both") << 0.49 << 0.99;
    }
    void stops()
    {
        QFETCH(double, startSpeed);
        QFETCH(double, power);
        const SpeedStepResult r =
            calculateSpeed(10ms, startSpeed, 85, power, 0, crr(0.004), RideType::ROAD, cap64);
        // The start speed is dropped, not carried over: from 0.49 m/s the result is exactly 0
        // after a single 10 ms step.
        QCOMPARE(r.moving, false);
        QCOMPARE(r.speed, 0.0);
        QCOMPARE(r.distance, 0.0);
    }

    // From a standstill the force is 85 N. Less 3.34 N of rolling resistance, it would give only
    // about 0.01 m/s after 10 ms, so the floor lifts the speed to 0.4. The distance is taken from
    // the new speed: 0.4 m/s * 0.01 s = 0.004 m.
    void pullsOffAtTheFloorSpeed()
    {
        const SpeedStepResult r =
            calculateSpeed(10ms, 0, 85, 1, 0, crr(0.004), RideType::ROAD, cap64);
        QVERIFY(r.moving);
        QCOMPARE(r.speed, 0.4);
        QCOMPARE(r.distance, 0.004);
    }

    // Below 0.3 m/s the force is the mass in newtons, whatever the power.
    void drivingForce_data()
    {
        QTest::addColumn<double>("startSpeed");
        QTest::addColumn<double>("force");
        // The limit itself belongs to the low range: at exactly 0.3 the force is 85 N, where power
        // over speed would give about 1667 N.
        QTest::newRow("0.3 uses the mass") << 0.3 << 85.0;
        QTest::newRow("0.31 uses power over speed") << 0.31 << 500.0 / 0.31;
        QTest::newRow("10 uses power over speed") << 10.0 << 50.0;
    }
    void drivingForce()
    {
        QFETCH(double, startSpeed);
        QFETCH(double, force);
        const double m = 85, c = 0.004, k = 0.4479804, dt = 1.0;
        // Rolling resistance plus air drag on a level road. At 10 m/s that is 3.34 + 22.40 = 25.73
        // N against 50 N of drive, so one second takes the speed to about 10.29 m/s.
        const double resistance = 9.81 * m * c + k * startSpeed * startSpeed * 0.5;
        const double expected = std::max(0.4, (force - resistance) / m * dt + startSpeed);
        // The maximum of 100 keeps the cap out of the way. The 0.31 row ends at about 19.2 m/s,
        // which the 64 km/h cap would otherwise cut off.
        const SpeedStepResult r =
            calculateSpeed(1000ms, startSpeed, m, 500, 0, crr(c), RideType::ROAD, 100);
        QCOMPARE(r.speed, expected);
    }

    // The cap is the larger of 64 km/h and the section maximum.
    void speedCap_data()
    {
        QTest::addColumn<double>("maxSpeed");
        QTest::addColumn<double>("expected");
        QTest::newRow("lower section maximum leaves 64 km/h") << 10.0 << cap64;
        QTest::newRow("higher section maximum raises the cap") << 25.0 << 25.0;
    }
    void speedCap()
    {
        QFETCH(double, maxSpeed);
        QFETCH(double, expected);
        // The power alone adds about 0.47 m/s in 10 ms (100000 / 24.9 / 85 * 0.01), so 24.9 passes
        // both caps within this one step. The distance must follow the capped speed, not the
        // uncapped one.
        const SpeedStepResult r =
            calculateSpeed(10ms, 24.9, 85, 100000, -20, crr(0.004), RideType::ROAD, maxSpeed);
        QCOMPARE(r.speed, expected);
        QCOMPARE(r.distance, expected * 0.01);
    }

    // 50 W at 0.4 m/s give 125 N, too little for this slope, so the speed would fall. The floor
    // holds it at 0.4 and the rider still counts as moving, because the power is above the
    // standstill limit.
    void tooSteepHoldsTheFloor()
    {
        const SpeedStepResult r =
            calculateSpeed(10ms, 0.4, 85, 50, 30, crr(0.004), RideType::ROAD, cap64);
        QVERIFY(r.moving);
        QCOMPARE(r.speed, 0.4);
    }

    // With no power the slope slows the rider step by step until the standstill rule checked in
    // stops() applies.
    void coastingStopsAfterTheFloor()
    {
        double v = 0.6;
        // Bounds the loop to 10 s of simulated time, so a rider who does not stop fails the test
        // instead of hanging it.
        int steps = 0;
        SpeedStepResult r;
        do {
            r = calculateSpeed(10ms, v, 85, 0, 5, crr(0.004), RideType::ROAD, cap64);
            v = r.speed;
        } while (r.moving && ++steps < 1000);
        QVERIFY(!r.moving);
        QVERIFY(steps < 1000);
    }

    // The ride type is a plain int here, which lets a row pass a number that has no enum value.
    // Such a type gets the road drag.
    void airDragByRideType_data()
    {
        QTest::addColumn<int>("rideType");
        QTest::addColumn<double>("k");
        QTest::newRow("road") << 0 << 0.4479804;
        QTest::newRow("mountain bike") << 1 << 0.51517746;
        QTest::newRow("gravel") << 2 << 0.47037942;
        QTest::newRow("type 3") << 3 << 0.43454098799999996;
        QTest::newRow("unknown rides as road") << 7 << 0.4479804;
    }
    void airDragByRideType()
    {
        QFETCH(int, rideType);
        QFETCH(double, k);
        const double v = 10, m = 80, c = 0.005;
        // For road: 25 N of drive less 3.92 N rolling and 22.40 N drag leaves -1.32 N, so 10 m/s
        // drops to about 9.983. No floor or cap is needed in the formula, as the result stays near
        // 10.
        const double expected = (250.0 / v - (9.81 * m * c + k * v * v * 0.5)) / m + v;
        const SpeedStepResult r = calculateSpeed(1000ms, v, m, 250, 0, crr(c),
                                                 static_cast<RideType>(rideType), cap64);
        QCOMPARE(r.speed, expected);
    }

    void rollingResistance_data()
    {
        QTest::addColumn<int>("rideType");
        QTest::addColumn<RoadSurface>("surface");
        QTest::addColumn<double>("expected");
        QTest::newRow("road asphalt") << 0 << RoadSurface::ASPHALT << 0.004;
        QTest::newRow("road gravel") << 0 << RoadSurface::GRAVEL << 0.025;
        QTest::newRow("road brick") << 0 << RoadSurface::BRICK_ROAD << 0.0055;
        QTest::newRow("road ice") << 0 << RoadSurface::ICE << 0.0075;
        QTest::newRow("road wood") << 0 << RoadSurface::WOODEN_BOARDS << 0.0065;
        QTest::newRow("type 3 uses the road table") << 3 << RoadSurface::COBBLESTONES_SOFT << 0.0065;
        QTest::newRow("gravel bike on brick") << 2 << RoadSurface::BRICK_ROAD << 0.0008;
        QTest::newRow("gravel bike on gravel") << 2 << RoadSurface::GRAVEL << 0.018;
        QTest::newRow("gravel bike on asphalt") << 2 << RoadSurface::ASPHALT << 0.008;
        QTest::newRow("mountain bike on ice") << 1 << RoadSurface::ICE << 0.014;
        QTest::newRow("mountain bike on brick") << 1 << RoadSurface::BRICK_ROAD << 0.01;
        // The fallback differs from the one for air drag: an unknown type gets the mountain bike
        // coefficient here, not the road one.
        QTest::newRow("unknown type rides as mountain bike") << 9 << RoadSurface::GRAVEL << 0.014;
        // An unknown surface counts as asphalt for the given ride type, hence 0.004 for road and
        // 0.008 for the gravel bike.
        QTest::newRow("unknown surface, road") << 0 << static_cast<RoadSurface>(42) << 0.004;
        QTest::newRow("unknown surface, gravel bike") << 2 << static_cast<RoadSurface>(42) << 0.008;
    }
    void rollingResistance()
    {
        QFETCH(int, rideType);
        QFETCH(RoadSurface, surface);
        QFETCH(double, expected);
        QCOMPARE(crrForRideAndRoadSurface(static_cast<RideType>(rideType), surface).value(),
                 expected);
    }

    // The limit depends on the surface alone. 15 m/s is 54 km/h.
    void maximumSpeed_data()
    {
        QTest::addColumn<RoadSurface>("surface");
        QTest::addColumn<double>("expected");
        QTest::newRow("hard cobbles") << RoadSurface::COBBLESTONES_HARD << 15.0;
        QTest::newRow("soft cobbles") << RoadSurface::COBBLESTONES_SOFT << 15.0;
        QTest::newRow("gravel") << RoadSurface::GRAVEL << 15.0;
        QTest::newRow("brick") << RoadSurface::BRICK_ROAD << cap64;
        QTest::newRow("trails") << RoadSurface::OFF_ROAD_TRAILS << cap64;
    }
    void maximumSpeed()
    {
        QFETCH(RoadSurface, surface);
        QFETCH(double, expected);
        QCOMPARE(static_cast<double>(maxSpeedForRideAndRoadSurface(surface)), expected);
    }

    // Case is ignored, but the whole name has to match: blanks are not trimmed and a longer word
    // is not cut to a known one. Everything else falls back to asphalt.
    void surfaceNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<RoadSurface>("surface");
        QTest::newRow("lower case") << "gravel" << RoadSurface::GRAVEL;
        QTest::newRow("mixed case") << "Wooden_Boards" << RoadSurface::WOODEN_BOARDS;
        QTest::newRow("leading blank") << " gravel" << RoadSurface::ASPHALT;
        QTest::newRow("UNKNOWN") << "UNKNOWN" << RoadSurface::ASPHALT;
        QTest::newRow("empty") << "" << RoadSurface::ASPHALT;
        QTest::newRow("prefix only") << "ICEE" << RoadSurface::ASPHALT;
    }
    void surfaceNames()
    {
        QFETCH(QString, name);
        QFETCH(RoadSurface, surface);
        QCOMPARE(roadSurfaceForName(name), surface);
    }

    void surfaceNamesRoundTrip()
    {
        // Values 0 to 9 each need a name that reads back to the same value. A new surface with
        // value 10 has to extend this range and move the UNKNOWN check below.
        for (int i = 0; i <= 9; ++i) {
            const auto surface = static_cast<RoadSurface>(i);
            QCOMPARE(roadSurfaceForName(roadSurfaceName(surface)), surface);
        }
        QCOMPARE(roadSurfaceName(RoadSurface::CATTLE_GRID), QStringLiteral("CATTLE_GRID"));
        QCOMPARE(roadSurfaceName(static_cast<RoadSurface>(10)), QStringLiteral("UNKNOWN"));
        QCOMPARE(crrDefault().value(), 0.004);
    }

    void sectionDifference()
    {
        // The maximum speed takes no part in the comparison: 10 and 20 still count as equal.
        QVERIFY(!(section(100, RoadSurface::ICE, 0.01, 10) != section(100, RoadSurface::ICE, 0.01, 20)));
        QVERIFY(section(100) != section(100, RoadSurface::ICE));
        // Start distances are compared exactly, without a tolerance.
        QVERIFY(section(0) != section(1e-20));
        QVERIFY(section(100, RoadSurface::ASPHALT, 0.004) != section(100, RoadSurface::ASPHALT, 0.0041));
    }

    void sectionLookup()
    {
        const RoadSectionLookup lookup({section(0, RoadSurface::ASPHALT), section(100, RoadSurface::ICE),
                                        section(200, RoadSurface::GRAVEL)});
        QCOMPARE(lookup.sectionForDistance(-5).roadSurface(), RoadSurface::ASPHALT);
        // A boundary still belongs to the section that ends there, so 100 gives asphalt and ice
        // begins just after it. Distances before the first section get the first one.
        QCOMPARE(lookup.sectionForDistance(100).roadSurface(), RoadSurface::ASPHALT);
        QCOMPARE(lookup.sectionForDistance(150).roadSurface(), RoadSurface::ICE);
        QCOMPARE(lookup.sectionForDistance(250).roadSurface(), RoadSurface::GRAVEL);
        // Going back after 250 shows that the answer does not depend on the distances asked for
        // earlier.
        QCOMPARE(lookup.sectionForDistance(50).roadSurface(), RoadSurface::ASPHALT);
    }

    // Without sections the lookup still returns a usable entry for any of these distances, so
    // callers get the asphalt defaults rather than an error.
    void emptySectionListRidesOnAsphalt()
    {
        const RoadSectionLookup lookup(std::vector<SectionEntry>{});
        for (double d : {-1.0, 0.0, 1e6}) {
            const SectionEntry& s = lookup.sectionForDistance(d);
            QCOMPARE(s.roadSurface(), RoadSurface::ASPHALT);
            QCOMPARE(s.crr().value(), 0.004);
            QCOMPARE(s.maxSpeed().value(), cap64);
            QCOMPARE(s.distance(), 0.0);
        }
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include that follows supplies the
// meta-object code of the class, which has to be compiled here because the class is defined in
// this source file.
QTEST_GUILESS_MAIN(TestRidePhysics)
#include "tst_ridephysics.moc"
