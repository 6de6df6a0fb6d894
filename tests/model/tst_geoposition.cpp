#include "model/geoposition.h"

#include <QtTest>

#include <cmath>

class TestGeoPosition : public QObject
{
    Q_OBJECT

private slots:
    void interpolatesHalfWayWithAzimuth()
    {
        const GeoPosition a(0, -1, QGeoCoordinate(45.0, 7.0, 300));
        const GeoPosition b(100, -1, QGeoCoordinate(45.001, 7.002, 310));
        const GeoPosition p = GeoPosition::interpolateBetween(a, b, 50, -1, -1);
        QCOMPARE(p.distance(), 50.0);
        QVERIFY(qAbs(p.coordinate().latitude() - 45.0005) < 1e-12);
        QVERIFY(qAbs(p.coordinate().longitude() - 7.001) < 1e-12);
        QVERIFY(std::isnan(p.altitude()));
        QCOMPARE(p.bearing(), a.coordinate().azimuthTo(b.coordinate()));
    }

    void blendsBearings_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("startBearing");
        QTest::addColumn<double>("endBearing");
        QTest::addColumn<double>("expected");
        QTest::newRow("quarter across north") << 0.25 << 350.0 << 10.0 << 355.0;
        QTest::newRow("three quarters wraps") << 0.75 << 350.0 << 10.0 << 5.0;
        QTest::newRow("at start keeps start") << 0.0 << 350.0 << 10.0 << 350.0;
        QTest::newRow("unknown end keeps start") << 0.75 << 120.0 << -1.0 << 120.0;
        QTest::newRow("before start not blended") << -0.5 << 350.0 << 10.0 << 350.0;
        QTest::newRow("backwards across north") << 0.75 << 10.0 << 350.0 << 355.0;
    }
    void blendsBearings()
    {
        QFETCH(double, fraction);
        QFETCH(double, startBearing);
        QFETCH(double, endBearing);
        QFETCH(double, expected);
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
        for (double d : {-50.0, 0.0, 30.0, 170.0})
            QCOMPARE(GeoPosition::interpolateBetween(a, b, d, -1, -1).bearing(),
                     a.coordinate().azimuthTo(b.coordinate()));
    }

    void extrapolatesBackwards()
    {
        const GeoPosition a(100, 0, QGeoCoordinate(45.0, 7.0));
        const GeoPosition b(200, 0, QGeoCoordinate(45.001, 7.0));
        const GeoPosition p = GeoPosition::interpolateBetween(a, b, 50, 90, 180);
        QVERIFY(qAbs(p.coordinate().latitude() - 44.9995) < 1e-12);
        QCOMPARE(p.bearing(), 90.0);
        QCOMPARE(p.distance(), 50.0);
    }

    void sameCoordinateAnswersFirst()
    {
        const GeoPosition a(10, 45, QGeoCoordinate(45.0, 7.0));
        const GeoPosition b(20, 90, QGeoCoordinate(45.0, 7.0));
        const GeoPosition p = GeoPosition::interpolateBetween(a, b, 15, -1, -1);
        QCOMPARE(p, a);
        QCOMPARE(p.distance(), 10.0);
    }

    // A duplicated distance with a moved coordinate must not divide by zero.
    void sameDistanceAnswersFirstNotNaN()
    {
        const GeoPosition a(10, 45, QGeoCoordinate(45.0, 7.0));
        const GeoPosition b(10, 90, QGeoCoordinate(45.001, 7.001));
        for (double d : {10.0, 5.0, 15.0}) {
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
        QVERIFY(GeoPosition::NULL_POSITION != GeoPosition(0, 1e-15, QGeoCoordinate()));
    }

    void withAltitudeKeepsDistanceAndBearing()
    {
        const GeoPosition a(123, 45, QGeoCoordinate(45.0, 7.0));
        const GeoPosition b = a.withAltitude(300);
        QCOMPARE(b.altitude(), 300.0);
        QCOMPARE(b.distance(), 123.0);
        QCOMPARE(b.bearing(), 45.0);
        QVERIFY(std::isnan(a.altitude()));
    }

    void travelsInVariants()
    {
        const GeoPosition a(1, 2, QGeoCoordinate(45.0, 7.0));
        const QVariant v = QVariant::fromValue(a);
        QCOMPARE(v.value<GeoPosition>(), a);
        QCOMPARE(v, QVariant::fromValue(GeoPosition(1, 2, QGeoCoordinate(45.0, 7.0))));
    }
};

QTEST_GUILESS_MAIN(TestGeoPosition)
#include "tst_geoposition.moc"
