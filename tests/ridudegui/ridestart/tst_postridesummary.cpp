/*
 * Builds short artificial rides and checks the texts, flags and rows that the summary after a ride
 * derives from them. Most tests describe a ride as a list of points, which summaryRideOf turns
 * into an activity; the summary then receives that activity with the rider's FTP and weight, and
 * its accessors are compared with figures worked out by hand. Units come from the application
 * settings through a cached converter, so the cache has to be dropped after the setting is
 * changed.
 */
#include "ridudegui/ridestart/postridesummary.h"

#include "generalgui/quantityprinter.h"
#include "model/averagespeed.h"
#include "model/unitconverter.h"
#include "tests/support/testenvironment.h"

#include <QScopeGuard>
#include <QSettings>
#include <QTest>

using velomira::model::ActivityFile;
using velomira::model::ActivitySample;
using velomira::ridudegui::PostRideSummary;

namespace {

// One point of a ride: time in seconds, distance, altitude, power, balance.
struct Point
{
    int second;
    double metres = 0;
    // Constant by default, so a ride that sets no altitude has no climbing in it.
    double altitude = 100;
    int watts = 0;
    // Outside 0 to 100, which means that no balance was measured.
    int balance = -1;
};

// Each sample carries the same speed of 8 m/s, whatever its distances and times say. Results that
// depend on pace must therefore come from distance and time.
ActivityFile summaryRideOf(const QList<Point>& points)
{
    ActivityFile activity("Col", "Full", QDateTime(QDate(2026, 5, 1), QTime(9, 0)), true);
    for (const Point& point : points)
        activity.addSample(ActivitySample::builder(std::chrono::milliseconds(qint64(point.second) * 1000))
                               .distance(point.metres)
                               .altitude(point.altitude)
                               .power(point.watts)
                               .pedalBalance(point.balance)
                               .speed(8.0)
                               .build());
    return activity;
}

// A steady effort: one sample a second.
ActivityFile steadyRide(int seconds, int watts)
{
    QList<Point> points;
    // Includes the last second, so the ride spans the full duration: 3600 seconds need 3601
    // samples.
    for (int s = 0; s <= seconds; ++s)
        points << Point{s, s * 8.0, 100, watts};
    return summaryRideOf(points);
}

// Collects one entry from each row map, in row order. A missing key gives an empty string, which
// then fails the comparison.
QStringList values(const QVariantList& rows, const char* key)
{
    QStringList texts;
    for (const QVariant& row : rows)
        texts << row.toMap().value(key).toString();
    return texts;
}

} // namespace

class TestPostRideSummary : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;

private slots:
    void initTestCase()
    {
        // Fixes the decimal point and the number format, which would otherwise follow the machine
        // the test runs on.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QSettings().setValue("units", "Metric");
        velomira::model::UnitConverter::invalidateSystemCache();
    }

    void ringsByDistanceClimbAndPace_data()
    {
        QTest::addColumn<QList<Point>>("points");
        QTest::addColumn<QString>("rings");
        QTest::addColumn<QString>("tier");
        QTest::addColumn<QString>("colour");
        QTest::newRow("40 km over 600 m in 1:30") << QList<Point>{{0, 0, 100}, {2700, 20000, 700}, {5400, 40000, 100}}
                                                  << "+60" << "Huge ride" << "orangered";
        // The same 40 km at 120 km/h instead of about 27 km/h: the ride earns nothing, and text,
        // tier and colour are all empty.
        QTest::newRow("same in 20 minutes is not believed")
            << QList<Point>{{0, 0, 100}, {600, 20000, 700}, {1200, 40000, 100}} << "" << "" << "";
        // Going downhill, 10 km score only 5, while the flat rides below score one for each
        // kilometre.
        QTest::newRow("10 km downhill") << QList<Point>{{0, 0, 300}, {3600, 10000, 100}} << "+5" << "Short ride"
                                        << "lightgreen";
        // The text shows the rounded 25, but the tier is chosen from the unrounded 24.6.
        QTest::newRow("score 24.6 rounds up, tier by the score") << QList<Point>{{0, 0, 100}, {3600, 24600, 100}}
                                                                 << "+25" << "Short ride" << "lightgreen";
        // A half goes to the even neighbour: 2.5 becomes 2, where rounding away from zero would
        // give 3.
        QTest::newRow("score 2.5 rounds to even") << QList<Point>{{0, 0, 100}, {3600, 2500, 100}} << "+2"
                                                  << "Short ride" << "lightgreen";
    }

    void ringsByDistanceClimbAndPace()
    {
        QFETCH(QList<Point>, points);
        QFETCH(QString, rings);
        QFETCH(QString, tier);
        QFETCH(QString, colour);
        const PostRideSummary summary(summaryRideOf(points), 250, 75);
        QCOMPARE(summary.hasRings(), !rings.isEmpty());
        QCOMPARE(summary.ringsText(), rings);
        QCOMPARE(summary.ringsTierText(), tier);
        QCOMPARE(summary.ringsColor(), colour);
    }

    // FTP 250, 200 W for an hour.
    void trainingLoadAndPeaks()
    {
        const PostRideSummary summary(steadyRide(3600, 200), 250, 80);
        QVERIFY(summary.hasTrainingLoad());
        // Steady power makes the figures easy to follow: 200 / 250 is an intensity of 0.80, one
        // hour at 0.80 squared times 100 is a load of 64, 200 W / 80 kg is 2.5 W/kg, and 200 W for
        // 3600 s is 720 kJ. The calories show the same number as the work.
        QCOMPARE(summary.normalizedPowerText(), "200 W");
        QCOMPARE(summary.intensityFactorText(), "0.80");
        QCOMPARE(summary.tssText(), "64");
        QCOMPARE(summary.durationText(), "1:00:00");
        QCOMPARE(summary.avgWkgText(), "2.5 W/kg");
        QCOMPARE(summary.percentFtpText(), "80 %");
        QCOMPARE(summary.workText(), "720 kJ");
        QCOMPARE(summary.caloriesText(), "720 kcal");
        QCOMPARE(values(summary.peakPowers(), "label"), QStringList({"5s", "30s", "1m", "5m", "20m"}));
        QCOMPARE(values(summary.peakPowers(), "valueText").first(), "200 W");
        QCOMPARE(summary.peakPowers().first().toMap().value("fraction").toDouble(), 1.0);
    }

    void shortRideHasOnlyShortPeaks()
    {
        const PostRideSummary summary(steadyRide(240, 150), 250, 80);
        // The ride lasts 240 seconds. Peaks over five and twenty minutes are left out rather than
        // worked out from less time.
        QCOMPARE(values(summary.peakPowers(), "label"), QStringList({"5s", "30s", "1m"}));
        QCOMPARE(summary.durationText(), "4:00");
    }

    // Pauses of ten seconds or more, and repeated times, count in no zone.
    void zonesCountOnlyRidingTime()
    {
        const PostRideSummary summary(
            summaryRideOf(
                {{0, 0, 100, 100}, {1, 8, 100, 100}, {2, 16, 100, 400}, {12, 20, 100, 400}, {13, 28, 100, 100}}),
            250, 80);
        const QVariantList zones = summary.powerZones();
        QCOMPARE(zones.size(), 6);
        QCOMPARE(values(zones, "label").first(), "Z1");
        // The steps 0 to 1, 1 to 2 and 12 to 13 count one second each; the ten seconds from 2 to
        // 12 are a pause. Of these three seconds, two fall in the first zone (67%) and one in the
        // last (33%).
        QCOMPARE(values(zones, "timeText"), QStringList({"0:02", "0:00", "0:00", "0:00", "0:00", "0:01"}));
        QCOMPARE(values(zones, "percentText"), QStringList({"67%", "0%", "0%", "0%", "0%", "33%"}));
        QCOMPARE(values(zones, "color").first(), "#328bff");
        // The fraction is relative to the fullest zone, not to the total: one second against two
        // gives 0.5.
        QCOMPARE(zones.last().toMap().value("fraction").toDouble(), 0.5);
    }

    void missingDataGivesNoRows_data()
    {
        QTest::addColumn<int>("watts");
        QTest::addColumn<int>("ftp");
        QTest::addColumn<double>("weight");
        QTest::addColumn<bool>("peaks");
        QTest::addColumn<bool>("zones");
        QTest::addColumn<bool>("load");
        QTest::newRow("no power") << 0 << 250 << 80.0 << false << false << false;
        // Peaks need only power, while zones and training load also need an FTP. The weight
        // matters for W/kg alone, as the next row shows.
        QTest::newRow("no FTP") << 200 << 0 << 80.0 << true << false << false;
        QTest::newRow("no weight") << 200 << 250 << 0.0 << true << true << true;
    }

    void missingDataGivesNoRows()
    {
        QFETCH(int, watts);
        QFETCH(int, ftp);
        QFETCH(double, weight);
        QFETCH(bool, peaks);
        QFETCH(bool, zones);
        QFETCH(bool, load);
        const PostRideSummary summary(steadyRide(120, watts), ftp, weight);
        QCOMPARE(summary.hasPower(), watts > 0);
        QCOMPARE(summary.hasPeakPower(), peaks);
        QCOMPARE(summary.hasPowerZones(), zones);
        QCOMPARE(summary.hasTrainingLoad(), load);
        QCOMPARE(summary.avgWkgText().isEmpty(), watts == 0 || weight == 0);
        QCOMPARE(summary.percentFtpText().isEmpty(), watts == 0 || ftp == 0);
        // Unlike the other power texts, the average is never empty; without power it reads "0 W".
        QCOMPARE(summary.avgPowerText(), QStringLiteral("%1 W").arg(watts));
    }

    void pedalBalance_data()
    {
        QTest::addColumn<QList<int>>("balances");
        QTest::addColumn<QString>("text");
        // The mean is 52.5, shown as 53. The other side is what remains to 100; rounding 47.5
        // separately would give 48 and a sum of 101.
        QTest::newRow("half rounds away") << QList<int>{52, 53} << "53%  /  47%";
        QTest::newRow("none measured") << QList<int>{101, -1} << "";
        // The value 200 is out of range and is left out of the mean, which is 40 from the single
        // valid sample.
        QTest::newRow("measured ones only") << QList<int>{40, 200} << "40%  /  60%";
    }

    void pedalBalance()
    {
        QFETCH(QList<int>, balances);
        QFETCH(QString, text);
        QList<Point> points;
        for (int i = 0; i < balances.size(); ++i)
            points << Point{i, i * 8.0, 100, 200, balances.at(i)};
        const PostRideSummary summary(summaryRideOf(points), 250, 80);
        QCOMPARE(summary.hasBalance(), !text.isEmpty());
        QCOMPARE(summary.avgBalanceText(), text);
    }

    // The average is the distance over the time ridden to the millisecond,
    // the ride screen's own figure (291.41 m in 48.994 s: 13.3 mph, where the
    // whole seconds alone made it 13.6).
    void averageSpeedIsTheRideScreens_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<double>("metres");
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<QString>("average");
        QTest::newRow("imperial, seconds not whole") << "Imperial" << 291.41 << 48994 << "13.3 mph";
        QTest::newRow("metric, seconds not whole") << "Metric" << 291.41 << 48994 << "21.4 km/h";
        QTest::newRow("metric, whole seconds") << "Metric" << 800.0 << 100000 << "28.8 km/h";
        QTest::newRow("a second ridden") << "Metric" << 10.0 << 1000 << "36.0 km/h";
    }

    void averageSpeedIsTheRideScreens()
    {
        QFETCH(QString, units);
        QFETCH(double, metres);
        QFETCH(int, milliseconds);
        QFETCH(QString, average);
        QSettings().setValue("units", units);
        velomira::model::UnitConverter::invalidateSystemCache();
        // A failing QCOMPARE returns from the function at once. The guard still puts the metric
        // units back, so the other tests keep their expected texts.
        const auto restore = qScopeGuard([] {
            QSettings().setValue("units", "Metric");
            velomira::model::UnitConverter::invalidateSystemCache();
        });
        ActivityFile activity("Col", "Full", QDateTime(QDate(2026, 5, 1), QTime(9, 0)), true);
        // The sample speed of 6.0 m/s is deliberately not the average: 291.41 m in 48.994 s is
        // 5.95 m/s, or 21.4 km/h, whereas averaging the samples would give 21.6. Steps longer than
        // ten seconds still count in full here, unlike in the power zones.
        for (const auto& [ms, at] :
             {std::pair<qint64, double>{0, 0.0}, {milliseconds / 2, metres / 2}, {milliseconds, metres}})
            activity.addSample(
                ActivitySample::builder(std::chrono::milliseconds(ms)).distance(at).altitude(100).speed(6.0).build());
        const PostRideSummary summary(activity, 250, 75);
        QCOMPARE(summary.avgSpeedText(), average);
        // The ride screen's figure, as its average speed measure holds it.
        velomira::generalgui::QuantityPrinter printer;
        // The row's text fixes the figure itself; this comparison ties it to averageSpeed and the
        // printer, so the two cannot drift apart.
        QCOMPARE(
            summary.avgSpeedText(),
            QStringLiteral("%1 %2").arg(printer.printSpeed(velomira::model::averageSpeed(metres, milliseconds), 1),
                                        printer.unitString(velomira::model::quantities::Speed,
                                                           velomira::generalgui::QuantityPrinter::LowPrecision, 0)));
    }

    void emptyActivity()
    {
        // Without any samples the accessors still return displayable zeros, the distance padded as
        // usual, and the optional parts report that they have nothing to show.
        const PostRideSummary summary(ActivityFile("Col", "Full", true), 250, 80);
        QCOMPARE(summary.durationText(), "0:00");
        QCOMPARE(summary.distanceText(), " 0.00 km");
        QVERIFY(!summary.hasTrainingLoad());
        QVERIFY(!summary.hasRings());
        QVERIFY(summary.peakPowers().isEmpty());
    }
};

QTEST_MAIN(TestPostRideSummary)
#include "tst_postridesummary.moc"
