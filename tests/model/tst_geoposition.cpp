/*
 * Checks GeoPosition, which joins a distance, a bearing and a coordinate, with most of the effort
 * on interpolation between two positions. Where it overlaps with QGeoCoordinate, in storing,
 * comparing and azimuths, the expected answer is taken from QGeoCoordinate at run time instead of
 * being written down. The data tables therefore concentrate on awkward input: poles, the date
 * line, missing values, infinity and places off the globe. Bearings passed as -1 mean unknown.
 */
#include "model/geoposition.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using velomira::model::GeoPosition;

namespace {

constexpr double noValue = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

// The setters store any value, unlike the constructors, which drop a place
// off the globe.
QGeoCoordinate raw(double latitude, double longitude, double altitude = noValue)
{
    QGeoCoordinate c;
    c.setLatitude(latitude);
    c.setLongitude(longitude);
    c.setAltitude(altitude);
    return c;
}

bool sameBits(double x, double y)
{
    // Comparing bytes tells -0.0 from 0.0, which == would not. NaN needs the second test, since
    // two NaNs may differ in their bits and still both mean no value.
    return std::memcmp(&x, &y, sizeof x) == 0 || (std::isnan(x) && std::isnan(y));
}

} // namespace

class TestGeoPosition : public QObject
{
    Q_OBJECT

private slots:
    void interpolatesHalfWayWithAzimuth()
    {
        // Both ends have an altitude, so the NaN expected below shows that interpolation drops it
        // and does not average 300 and 310.
        const GeoPosition a(0, -1, QGeoCoordinate(45.0, 7.0, 300));
        const GeoPosition b(100, -1, QGeoCoordinate(45.001, 7.002, 310));
        const GeoPosition p = GeoPosition::interpolateBetween(a, b, 50, -1, -1);
        QCOMPARE(p.distance(), 50.0);
        QVERIFY(qAbs(p.coordinate().latitude() - 45.0005) < 1e-12);
        QVERIFY(qAbs(p.coordinate().longitude() - 7.001) < 1e-12);
        QVERIFY(std::isnan(p.altitude()));
        // With both bearings unknown, the direction from the first coordinate to the second stands
        // in for them.
        QCOMPARE(p.bearing(), a.coordinate().azimuthTo(b.coordinate()));
    }

    void blendsBearings_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("startBearing");
        QTest::addColumn<double>("endBearing");
        QTest::addColumn<double>("expected");
        // The blend takes the short way round: from 350 to 10 is +20, so a quarter of the way is
        // 350 + 5 = 355. Averaging the plain numbers would swing through south.
        QTest::newRow("quarter across north") << 0.25 << 350.0 << 10.0 << 355.0;
        // 350 + 0.75 * 20 = 365, which has to be folded back to 5.
        QTest::newRow("three quarters wraps") << 0.75 << 350.0 << 10.0 << 5.0;
        QTest::newRow("at start keeps start") << 0.0 << 350.0 << 10.0 << 350.0;
        QTest::newRow("unknown end keeps start") << 0.75 << 120.0 << -1.0 << 120.0;
        // Carrying the blend on backwards would give 350 - 10 = 340; before the start the start
        // bearing is kept instead.
        QTest::newRow("before start not blended") << -0.5 << 350.0 << 10.0 << 350.0;
        // The short way is now -20, so 10 - 15 = -5, which is folded up to 355.
        QTest::newRow("backwards across north") << 0.75 << 10.0 << 350.0 << 355.0;
    }
    void blendsBearings()
    {
        QFETCH(double, fraction);
        QFETCH(double, startBearing);
        QFETCH(double, endBearing);
        QFETCH(double, expected);
        // Both positions hold bearing 0 and the second lies due north of the first. A bearing
        // taken from them instead of from the arguments would be 0, which no row expects.
        const GeoPosition a(0, 0, QGeoCoordinate(45.0, 7.0));
        const GeoPosition b(100, 0, QGeoCoordinate(45.001, 7.0));
        const GeoPosition p =
            GeoPosition::interpolateBetween(a, b, fraction * 100, startBearing, endBearing);
        QVERIFY2(qAbs(p.bearing() - expected) < 1e-9, qPrintable(QString::number(p.bearing())));
    }

    void unknownEndBearingUsesAzimuthWhateverTheFraction()
    {
        const GeoPosition a(0, -1, QGeoCoordinate(45.0, 7.0));
        const GeoPosition b(100, -1, QGeoCoordinate(45.0, 7.001));
        // The fractions are -0.5, 0, 0.3 and 1.7, so the azimuth has to hold before the start and
        // beyond the end as well as in between.
        for (double d : {-50.0, 0.0, 30.0, 170.0})
            QCOMPARE(GeoPosition::interpolateBetween(a, b, d, -1, -1).bearing(),
                     a.coordinate().azimuthTo(b.coordinate()));
    }

    void extrapolatesBackwards()
    {
        const GeoPosition a(100, 0, QGeoCoordinate(45.0, 7.0));
        const GeoPosition b(200, 0, QGeoCoordinate(45.001, 7.0));
        // The fraction is (50 - 100) / 100 = -0.5, so the latitude moves back by 0.0005 to
        // 44.9995. Unlike the place, the bearing is not carried backwards and stays 90.
        const GeoPosition p = GeoPosition::interpolateBetween(a, b, 50, 90, 180);
        QVERIFY(qAbs(p.coordinate().latitude() - 44.9995) < 1e-12);
        QCOMPARE(p.bearing(), 90.0);
        QCOMPARE(p.distance(), 50.0);
    }

    void sameCoordinateAnswersFirst()
    {
        const GeoPosition a(10, 45, QGeoCoordinate(45.0, 7.0));
        const GeoPosition b(20, 90, QGeoCoordinate(45.0, 7.0));
        // With no way to go between the two, the first position comes back whole: its own bearing
        // 45, and distance 10 rather than the 15 asked for.
        const GeoPosition p = GeoPosition::interpolateBetween(a, b, 15, -1, -1);
        QCOMPARE(p, a);
        QCOMPARE(p.distance(), 10.0);
    }

    // A duplicated distance with a moved coordinate must not divide by zero.
    void sameDistanceAnswersFirstNotNaN()
    {
        const GeoPosition a(10, 45, QGeoCoordinate(45.0, 7.0));
        const GeoPosition b(10, 90, QGeoCoordinate(45.001, 7.001));
        // Dividing by the zero gap would give NaN at 10 and an infinity of either sign at 5 and
        // 15, so each way of going wrong is tried.
        for (double d : {10.0, 5.0, 15.0}) {
            // The end bearing is known here, yet the answer must keep the 45 stored in the first
            // position.
            const GeoPosition p = GeoPosition::interpolateBetween(a, b, d, -1, 100);
            QCOMPARE(p, a);
            QVERIFY(p.coordinate().isValid());
            QVERIFY(!std::isnan(p.bearing()));
        }
    }

    void nullPosition()
    {
        QVERIFY(!GeoPosition::NULL_POSITION.isValid());
        QCOMPARE(GeoPosition::NULL_POSITION, GeoPosition(0, 0, QGeoCoordinate()));
        // The coordinates are equally empty, so the bearing alone decides, and against 0 even
        // 1e-15 is a difference.
        QVERIFY(GeoPosition::NULL_POSITION != GeoPosition(0, 1e-15, QGeoCoordinate()));
    }

    void withAltitudeKeepsDistanceAndBearing()
    {
        const GeoPosition a(123, 45, QGeoCoordinate(45.0, 7.0));
        const GeoPosition b = a.withAltitude(300);
        QCOMPARE(b.altitude(), 300.0);
        QCOMPARE(b.distance(), 123.0);
        QCOMPARE(b.bearing(), 45.0);
        // The source must still lack an altitude: withAltitude() answers a new position and leaves
        // the old one alone.
        QVERIFY(std::isnan(a.altitude()));
    }

    void travelsInVariants()
    {
        const GeoPosition a(1, 2, QGeoCoordinate(45.0, 7.0));
        const QVariant v = QVariant::fromValue(a);
        QCOMPARE(v.value<GeoPosition>(), a);
        // The two variants are built separately, so they can be equal only if the positions inside
        // are compared by value.
        QCOMPARE(v, QVariant::fromValue(GeoPosition(1, 2, QGeoCoordinate(45.0, 7.0))));
    }

    // The position keeps plain numbers; whatever went in as a coordinate,
    // even one that is not valid, must come out the same.
    void coordinateComesBackAsGiven_data()
    {
        QTest::addColumn<QGeoCoordinate>("coordinate");
        QTest::newRow("2d") << QGeoCoordinate(45.0, 7.0);
        QTest::newRow("3d") << QGeoCoordinate(45.0, 7.0, 312.5);
        QTest::newRow("none") << QGeoCoordinate();
        // Latitude 95 makes the constructor drop all three numbers, altitude included, so this row
        // hands over an empty coordinate. The raw() rows below keep such values.
        QTest::newRow("dropped by constructor") << QGeoCoordinate(95.0, 7.0, 10.0);
        QTest::newRow("altitude only") << raw(noValue, noValue, 100.0);
        QTest::newRow("latitude off the globe") << raw(91.0, 7.0, 5.0);
        QTest::newRow("longitude off the globe") << raw(45.0, 180.5);
        // Both limits are still valid places, and the altitude of -0.0 checks that the sign of
        // zero survives.
        QTest::newRow("edges") << raw(-90.0, 180.0, -0.0);
        QTest::newRow("infinite") << raw(infinite, 0.0);
    }
    void coordinateComesBackAsGiven()
    {
        QFETCH(QGeoCoordinate, coordinate);
        const GeoPosition p(5, 10, coordinate);
        const QGeoCoordinate back = p.coordinate();
        // Bits are compared because QCOMPARE on coordinates would allow small differences, and the
        // aim is an exact round trip. The direct getters are held to the same standard as the
        // rebuilt coordinate.
        QVERIFY(sameBits(back.latitude(), coordinate.latitude()));
        QVERIFY(sameBits(back.longitude(), coordinate.longitude()));
        QVERIFY(sameBits(back.altitude(), coordinate.altitude()));
        QVERIFY(sameBits(p.latitude(), coordinate.latitude()));
        QVERIFY(sameBits(p.longitude(), coordinate.longitude()));
        QVERIFY(sameBits(p.altitude(), coordinate.altitude()));
        QCOMPARE(p.isValid(), coordinate.isValid());
        // The type tells 2D, 3D and invalid apart, so a missing altitude must not come back as 0.
        QCOMPARE(back.type(), coordinate.type());
    }

    // Positions that differ only in their coordinates are equal exactly when
    // QGeoCoordinate says so, in both orders (it is not symmetric at a pole).
    void coordinateEqualityAsQGeoCoordinate_data()
    {
        QTest::addColumn<QGeoCoordinate>("a");
        QTest::addColumn<QGeoCoordinate>("b");
        QTest::newRow("same") << QGeoCoordinate(45.0, 7.0, 10.0) << QGeoCoordinate(45.0, 7.0, 10.0);
        // Together with the next row this brackets the tolerance: at latitude 45 a difference of
        // 1e-12 is below it and 1e-10 above.
        QTest::newRow("within a millionth of a millionth")
            << QGeoCoordinate(45.0, 7.0) << QGeoCoordinate(45.0 + 1e-12, 7.0);
        QTest::newRow("just apart") << QGeoCoordinate(45.0, 7.0) << QGeoCoordinate(45.0 + 1e-10, 7.0);
        QTest::newRow("longitude apart") << QGeoCoordinate(45.0, 7.0) << QGeoCoordinate(45.0, 7.0001);
        QTest::newRow("zero and tiny") << QGeoCoordinate(0.0, 0.0) << QGeoCoordinate(0.0, 1e-300);
        QTest::newRow("both none") << QGeoCoordinate() << QGeoCoordinate();
        QTest::newRow("none and a place") << QGeoCoordinate() << QGeoCoordinate(45.0, 7.0);
        QTest::newRow("no altitude and zero") << QGeoCoordinate(45.0, 7.0) << QGeoCoordinate(45.0, 7.0, 0.0);
        QTest::newRow("altitudes apart") << QGeoCoordinate(45.0, 7.0, 10.0) << QGeoCoordinate(45.0, 7.0, 11.0);
        // At a pole all meridians meet, so the longitudes 10 and -50 name the same point.
        QTest::newRow("north pole") << QGeoCoordinate(90.0, 10.0) << QGeoCoordinate(90.0, -50.0);
        QTest::newRow("south pole") << QGeoCoordinate(-90.0, 10.0) << QGeoCoordinate(-90.0, 170.0);
        QTest::newRow("pole without longitude") << raw(90.0, noValue) << QGeoCoordinate(90.0, 3.0);
        // Only one side sits exactly on the pole, which is where the answer can depend on the
        // order of the operands.
        QTest::newRow("almost the pole") << QGeoCoordinate(90.0 - 1e-13, 10.0) << QGeoCoordinate(90.0, -50.0);
        QTest::newRow("off the globe") << raw(91.0, 3.0) << raw(91.0, 4.0);
        // Infinity minus infinity is NaN, so a comparison by difference can find infinity unequal
        // to itself. The test accepts whatever QGeoCoordinate answers.
        QTest::newRow("infinite") << raw(infinite, 0.0) << raw(infinite, 0.0);
        QTest::newRow("negative zero") << QGeoCoordinate(-0.0, 7.0) << QGeoCoordinate(0.0, 7.0);
    }
    void coordinateEqualityAsQGeoCoordinate()
    {
        QFETCH(QGeoCoordinate, a);
        QFETCH(QGeoCoordinate, b);
        // Distance 1 and bearing 2 are the same on both sides, which leaves the coordinates to
        // decide.
        QCOMPARE(GeoPosition(1, 2, a) == GeoPosition(1, 2, b), a == b);
        QCOMPARE(GeoPosition(1, 2, b) == GeoPosition(1, 2, a), b == a);
        QCOMPARE(GeoPosition(1, 2, a) != GeoPosition(1, 2, b), a != b);
    }

    void azimuthAsQGeoCoordinate_data()
    {
        QTest::addColumn<QGeoCoordinate>("from");
        QTest::addColumn<QGeoCoordinate>("to");
        QTest::newRow("north") << QGeoCoordinate(45.0, 7.0) << QGeoCoordinate(46.0, 7.0);
        QTest::newRow("south") << QGeoCoordinate(45.0, 7.0) << QGeoCoordinate(44.0, 7.0);
        QTest::newRow("west") << QGeoCoordinate(45.0, 7.0) << QGeoCoordinate(45.0, 6.0);
        // There is no direction from a point to itself, nor a single one between antipodes, so
        // these rows only ask for the same convention as QGeoCoordinate.
        QTest::newRow("same point") << QGeoCoordinate(45.0, 7.0) << QGeoCoordinate(45.0, 7.0);
        QTest::newRow("a metre apart") << QGeoCoordinate(45.0, 7.0) << QGeoCoordinate(45.000009, 7.0000001);
        QTest::newRow("across the date line") << QGeoCoordinate(10.0, 179.9) << QGeoCoordinate(10.1, -179.9);
        QTest::newRow("from the pole") << QGeoCoordinate(90.0, 0.0) << QGeoCoordinate(45.0, 7.0);
        QTest::newRow("to the pole") << QGeoCoordinate(-45.0, 7.0) << QGeoCoordinate(-90.0, 0.0);
        QTest::newRow("antipodes") << QGeoCoordinate(0.0, 0.0) << QGeoCoordinate(0.0, 180.0);
        QTest::newRow("with altitudes") << QGeoCoordinate(45.0, 7.0, 100.0) << QGeoCoordinate(45.1, 7.1, 900.0);
        QTest::newRow("from none") << QGeoCoordinate() << QGeoCoordinate(45.0, 7.0);
        QTest::newRow("to none") << QGeoCoordinate(45.0, 7.0) << QGeoCoordinate();
        QTest::newRow("to off the globe") << QGeoCoordinate(45.0, 7.0) << raw(91.0, 7.0);
    }
    void azimuthAsQGeoCoordinate()
    {
        QFETCH(QGeoCoordinate, from);
        QFETCH(QGeoCoordinate, to);
        const double azimuth = GeoPosition(0, -1, from).azimuthTo(GeoPosition(10, -1, to));
        // Written as "at most" so that a NaN azimuth fails too, since a comparison with NaN is
        // false.
        QVERIFY2(qAbs(azimuth - from.azimuthTo(to)) <= 1e-9,
                 qPrintable(QStringLiteral("%1 against %2").arg(azimuth, 0, 'g', 17).arg(from.azimuthTo(to), 0, 'g', 17)));
    }

    // Pairs spread over the globe, from neighbours a few metres apart, as on
    // a route, to points on the far side of the earth.
    void azimuthAsQGeoCoordinateOverTheGlobe()
    {
        int pairs = 0;
        for (double latitude = -89.5; latitude < 90.0; latitude += 7.3) {
            for (double longitude = -179.5; longitude < 180.0; longitude += 11.9) {
                const QGeoCoordinate from(latitude, longitude);
                // Steps are in degrees: 1e-5 of latitude is roughly a metre on the ground, 40 a
                // good part of the globe.
                for (double step : {1e-5, 3e-3, 0.7, 40.0}) {
                    for (int direction = 0; direction < 8; ++direction) {
                        // 0.785398 is about a quarter of pi, so the eight directions lie 45
                        // degrees apart.
                        const double dLat = step * std::cos(direction * 0.785398);
                        const double dLon = step * std::sin(direction * 0.785398);
                        // Keeps the target a valid place, as the constructor would otherwise drop
                        // it. Latitude stops at the pole, and longitude wraps: 177.5 + 40 = 217.5
                        // becomes -142.5.
                        const QGeoCoordinate to(std::clamp(latitude + dLat, -90.0, 90.0),
                                                std::remainder(longitude + dLon, 360.0));
                        const double azimuth = GeoPosition(0, -1, from).azimuthTo(GeoPosition(1, -1, to));
                        if (qAbs(azimuth - from.azimuthTo(to)) > 1e-9)
                            QFAIL(qPrintable(QStringLiteral("%1,%2 to %3,%4: %5 against %6")
                                                 .arg(from.latitude()).arg(from.longitude())
                                                 .arg(to.latitude()).arg(to.longitude())
                                                 .arg(azimuth, 0, 'g', 17)
                                                 .arg(from.azimuthTo(to), 0, 'g', 17)));
                        ++pairs;
                    }
                }
            }
        }
        // Guards against loops that end early or never run. As written they make 25 latitudes * 31
        // longitudes * 4 steps * 8 directions = 24800 pairs.
        QVERIFY(pairs > 5000);
    }

    // The interpolated place is what QGeoCoordinate(latitude, longitude) made
    // of the same arithmetic: no altitude, and nothing when it falls off the
    // globe.
    void interpolatedCoordinateAsQGeoCoordinate_data()
    {
        QTest::addColumn<QGeoCoordinate>("start");
        QTest::addColumn<QGeoCoordinate>("end");
        QTest::addColumn<double>("distance");
        QTest::newRow("between") << QGeoCoordinate(45.0, 7.0, 300.0) << QGeoCoordinate(45.001, 7.002, 310.0) << 37.0;
        // Fraction 2.5 runs past the end to latitude 45.0025 and longitude 7.005, which is still a
        // valid place.
        QTest::newRow("beyond the end") << QGeoCoordinate(45.0, 7.0) << QGeoCoordinate(45.001, 7.002) << 250.0;
        // 89 + 1 * 2 = 91 lies off the globe, so the result must be invalid rather than folded
        // over the pole.
        QTest::newRow("past the pole") << QGeoCoordinate(89.0, 7.0) << QGeoCoordinate(90.0, 7.0) << 200.0;
        // 179 + 1 * 1.5 = 180.5 is not wrapped to -179.5 either; the place is dropped.
        QTest::newRow("past the date line") << QGeoCoordinate(0.0, 179.0) << QGeoCoordinate(0.0, 180.0) << 150.0;
        QTest::newRow("from none") << QGeoCoordinate() << QGeoCoordinate(45.0, 7.0) << 50.0;
    }
    void interpolatedCoordinateAsQGeoCoordinate()
    {
        QFETCH(QGeoCoordinate, start);
        QFETCH(QGeoCoordinate, end);
        QFETCH(double, distance);
        const GeoPosition p =
            GeoPosition::interpolateBetween(GeoPosition(0, 10, start), GeoPosition(100, 20, end), distance, -1, -1);
        const double f = distance / 100.0;
        // The results are compared bit by bit, so the order of operations matters. An equal
        // formula on paper, such as start * (1 - f) + end * f, may round differently.
        const QGeoCoordinate expected(start.latitude() + (end.latitude() - start.latitude()) * f,
                                      start.longitude() + (end.longitude() - start.longitude()) * f);
        QVERIFY(sameBits(p.coordinate().latitude(), expected.latitude()));
        QVERIFY(sameBits(p.coordinate().longitude(), expected.longitude()));
        QVERIFY(std::isnan(p.altitude()));
        QCOMPARE(p.isValid(), expected.isValid());
        // The bearings 10 and 20 stored in the two positions must not be used: with -1 passed for
        // both, the azimuth decides, even when the start is empty.
        QCOMPARE(p.bearing(), start.azimuthTo(end));
    }
};

QTEST_GUILESS_MAIN(TestGeoPosition)
#include "tst_geoposition.moc"
