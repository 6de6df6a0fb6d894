/*
 * Drives the unit converter through the stored "units" setting and compares its answers with fixed
 * figures. Most tests are pairs: a _data() slot fills a table of rows and the slot of the same
 * name runs once per row. The setting and the cached unit system are shared by all tests, so
 * init() clears both before each row. A test that wants another system writes the setting first
 * and then asks, dropping the cache in between if something has already read it.
 */
#include "model/quantities.h"
#include "model/unitconverter.h"
#include "tests/support/testenvironment.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using velomira::model::UnitConverter;

using velomira::model::UploadTarget;

class TestUnitConverter : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void systemFromSetting_data();
    void systemFromSetting();
    void systemIsCachedUntilInvalidated();
    void watchTellsOfAChange_data();
    void watchTellsOfAChange();
    void systemConversions_data();
    void systemConversions();

    void convertDistanceTo_data();
    void convertDistanceTo();
    void convertDistanceRoundTrip_data();
    void convertDistanceRoundTrip();
    void convertSpeedTo_data();
    void convertSpeedTo();

    void durationString_data();
    void durationString();

    void uploadTargetName_data();
    void uploadTargetName();

private:
    // An invalid QVariant removes the key, which is how a row stands for "never set". This changes
    // only the stored value: a system that is already cached stays in force until
    // invalidateSystemCache() is called.
    void setUnits(const QVariant& value);

    // Being a member, it exists before the first init() writes a setting and lasts until the test
    // object is destroyed.
    velomira::test::TestEnvironment m_env;
};

void TestUnitConverter::setUnits(const QVariant& value)
{
    QSettings settings;
    if (value.isValid())
        settings.setValue("units", value);
    else
        settings.remove("units");
}

// Qt Test calls this before each test function and again before each data row. The key is removed
// before the cache is dropped, so the next reader starts from a missing setting and not from what
// the previous row left behind.
void TestUnitConverter::init()
{
    setUnits({});
    UnitConverter::invalidateSystemCache();
}

// Only the exact text "Imperial" selects imperial. A missing key, other case, a trailing blank or
// a number falls back to metric.
void TestUnitConverter::systemFromSetting_data()
{
    QTest::addColumn<QVariant>("units");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing") << QVariant() << int(UnitConverter::Metric);
    QTest::newRow("Metric") << QVariant("Metric") << int(UnitConverter::Metric);
    QTest::newRow("Imperial") << QVariant("Imperial") << int(UnitConverter::Imperial);
    QTest::newRow("lower case") << QVariant("imperial") << int(UnitConverter::Metric);
    QTest::newRow("trailing blank") << QVariant("Imperial ") << int(UnitConverter::Metric);
    QTest::newRow("number") << QVariant(1) << int(UnitConverter::Metric);
}

void TestUnitConverter::systemFromSetting()
{
    QFETCH(QVariant, units);
    QFETCH(int, expected);
    setUnits(units);
    // The enum is compared as int because the data column holds an int. No invalidation is needed
    // after setUnits(), since init() has just emptied the cache and nothing has read it since.
    QCOMPARE(int(UnitConverter().system()), expected);
}

void TestUnitConverter::systemIsCachedUntilInvalidated()
{
    setUnits("Imperial");
    UnitConverter first;
    QCOMPARE(first.system(), UnitConverter::Imperial);

    setUnits("Metric");
    // A newly built converter still answers Imperial although the setting now says Metric, so the
    // cache is shared between objects and not filled by each constructor.
    QCOMPARE(UnitConverter().system(), UnitConverter::Imperial);

    UnitConverter::invalidateSystemCache();
    // The older object follows the change too: it asks the shared cache on each call and keeps no
    // system of its own.
    QCOMPARE(first.system(), UnitConverter::Metric);
}

// What shows figures hears of a new unit system at once, and only of a new one.
void TestUnitConverter::watchTellsOfAChange_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("told");
    QTest::newRow("metric to imperial") << "Metric" << true << "Imperial" << 1;
    QTest::newRow("imperial to metric") << "Imperial" << true << "Metric" << 1;
    QTest::newRow("the same again") << "Imperial" << true << "Imperial" << 0;
    QTest::newRow("another spelling of metric") << "Metric" << true << "metric" << 0;
    // Nothing reads the system between the two invalidations, so the second one is announced even
    // though the setting is Imperial both times. With a read in between, as in "the same again",
    // the count is 0.
    QTest::newRow("not read since the last change") << "Imperial" << false << "Imperial" << 1;
}

void TestUnitConverter::watchTellsOfAChange()
{
    QFETCH(QString, before);
    QFETCH(bool, read);
    QFETCH(QString, after);
    QFETCH(int, told);
    setUnits(before);
    UnitConverter::invalidateSystemCache();
    // Reading fills the cache with the "before" system, which gives the later invalidation
    // something to compare with.
    if (read)
        UnitConverter().system();
    // The spy is created after the first invalidation, so a signal sent by that one is not
    // counted.
    QSignalSpy changes(&velomira::model::UnitSystemWatch::instance(), &velomira::model::UnitSystemWatch::systemChanged);
    setUnits(after);
    UnitConverter::invalidateSystemCache();
    // No event loop runs between the invalidation and this check, so the signal has to be emitted
    // from within invalidateSystemCache() itself.
    QCOMPARE(changes.size(), told);
    // The next question reads the setting again, as before.
    QCOMPARE(UnitConverter().system(),
             after == QLatin1String("Imperial") ? UnitConverter::Imperial : UnitConverter::Metric);
}

void TestUnitConverter::systemConversions_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<double>("distanceFrom1");
    QTest::addColumn<double>("speedOf10");
    QTest::addColumn<double>("altitudeOf100");
    QTest::addColumn<double>("weightOf80");

    QTest::newRow("metric") << "Metric" << 1000.0 << 36.0 << 100.0 << 80.0;
    // One mile is 1609.344 m, and 10 m/s divided by 0.44704 gives 22.369 mph. QCOMPARE allows
    // doubles a relative difference of only about 1e-12, so these figures need all their digits.
    QTest::newRow("imperial") << "Imperial" << 1609.344 << 22.36936292054402 << 328.08399
                              << 176.3698096;
}

void TestUnitConverter::systemConversions()
{
    QFETCH(QString, units);
    QFETCH(double, distanceFrom1);
    QFETCH(double, speedOf10);
    QFETCH(double, altitudeOf100);
    QFETCH(double, weightOf80);
    setUnits(units);
    const UnitConverter converter;

    QCOMPARE(converter.convertDistanceFromSystemUnit(1.0), distanceFrom1);
    QCOMPARE(converter.convertSpeedToSystemUnit(10.0), speedOf10);
    QCOMPARE(converter.convertAltitudeToSystemUnit(100.0), altitudeOf100);
    // Altitude and weight are also converted back from the expected figure, so both directions
    // must use the same factor: 328.08399 ft has to return to 100 m.
    QCOMPARE(converter.convertAltitudeFromSystemUnit(altitudeOf100), 100.0);
    QCOMPARE(converter.convertWeightToSystemUnit(80.0), weightOf80);
    QCOMPARE(converter.convertWeightFromSystemUnit(weightOf80), 80.0);
}

void TestUnitConverter::convertDistanceTo_data()
{
    QTest::addColumn<double>("metres");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("expected");
    QTest::newRow("miles") << 1609.344 << int(UnitConverter::Miles) << 1.0;
    // The expected 1093.6 fixes the factor at 1.0936. A factor with more digits, such as
    // 1.0936133, would give 1093.6133 and fail.
    QTest::newRow("yards") << 1000.0 << int(UnitConverter::Yards) << 1093.6;
    QTest::newRow("kilometres") << 2500.0 << int(UnitConverter::Kilometers) << 2.5;
    QTest::newRow("feet") << 10.0 << int(UnitConverter::Feet) << 32.808399;
    QTest::newRow("metres") << 5.0 << int(UnitConverter::Meters) << 5.0;
    // The unit column is an int so that a value outside the enum can be passed. Such a unit leaves
    // the metres unchanged.
    QTest::newRow("unknown unit") << 5.0 << 7 << 5.0;
}

void TestUnitConverter::convertDistanceTo()
{
    QFETCH(double, metres);
    QFETCH(int, unit);
    QFETCH(double, expected);
    QCOMPARE(UnitConverter::convertDistanceTo(metres, UnitConverter::DistanceUnit(unit)), expected);
}

void TestUnitConverter::convertDistanceRoundTrip_data()
{
    QTest::addColumn<int>("unit");
    // The rows run over plain numbers, so each value from 0 to 5 must convert there and back to
    // 1234.5 whatever its factor is. A rounded factor does no harm here, because it cancels out.
    for (int unit = 0; unit <= 5; ++unit)
        QTest::addRow("unit %d", unit) << unit;
}

void TestUnitConverter::convertDistanceRoundTrip()
{
    QFETCH(int, unit);
    const auto u = UnitConverter::DistanceUnit(unit);
    QCOMPARE(UnitConverter::convertDistanceFrom(UnitConverter::convertDistanceTo(1234.5, u), u), 1234.5);
}

void TestUnitConverter::convertSpeedTo_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("expected");
    QTest::newRow("mph") << int(UnitConverter::MilesPerHour) << 22.36936292054402;
    QTest::newRow("km/h") << int(UnitConverter::KilometersPerHour) << 36.0;
    QTest::newRow("m/s") << int(UnitConverter::MetersPerSecond) << 10.0;
    // As with distances, an unknown unit hands the value back unchanged, here in m/s.
    QTest::newRow("unknown unit") << 9 << 10.0;
}

void TestUnitConverter::convertSpeedTo()
{
    QFETCH(int, unit);
    QFETCH(double, expected);
    QCOMPARE(UnitConverter::convertSpeedTo(10.0, UnitConverter::SpeedUnit(unit)), expected);
}

// Below one hour the text is minutes and seconds. From 01:00:00 on, or when alwaysLong is set, the
// hours are put in front. Milliseconds are cut off and not rounded, so 9.999 s reads "00:09".
void TestUnitConverter::durationString_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("alwaysLong");
    QTest::addColumn<QString>("expected");
    QTest::newRow("under an hour") << QTime(0, 59, 59) << false << "59:59";
    QTest::newRow("one hour") << QTime(1, 0, 0) << false << "01:00:00";
    QTest::newRow("always long") << QTime(0, 5, 7) << true << "00:05:07";
    QTest::newRow("zero") << QTime(0, 0, 0) << false << "00:00";
    QTest::newRow("milliseconds dropped") << QTime(0, 0, 9, 999) << false << "00:09";
}

void TestUnitConverter::durationString()
{
    QFETCH(QTime, time);
    QFETCH(bool, alwaysLong);
    QFETCH(QString, expected);
    QCOMPARE(UnitConverter().durationString(time, alwaysLong), expected);
}

void TestUnitConverter::uploadTargetName_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("expected");
    QTest::newRow("service") << 0 << "Velomira";
    QTest::newRow("strava") << 1 << "Strava";
    QTest::newRow("trainingpeaks") << 2 << "TrainingPeaks";
    QTest::newRow("intervals") << 3 << "Intervals.icu";
    QTest::newRow("unknown") << 4 << QString();
    QTest::newRow("negative") << -1 << QString();
}

void TestUnitConverter::uploadTargetName()
{
    QFETCH(int, target);
    QFETCH(QString, expected);
    const QString name = velomira::model::uploadTargetName(UploadTarget(target));
    QCOMPARE(name, expected);
    // QCOMPARE treats a null and an empty QString as equal, so this second check is what demands a
    // null name for targets outside 0 to 3.
    QCOMPARE(name.isNull(), expected.isNull());
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestUnitConverter)
#include "tst_unitconverter.moc"
