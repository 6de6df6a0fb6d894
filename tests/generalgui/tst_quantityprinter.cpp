/*
 * Checks the texts and units that QuantityPrinter gives for metric and imperial settings, mostly
 * through Qt Test tables. A slot ending in _data fills the rows, and the slot of the same name
 * runs once per row, fetches the columns and compares. The stored "units" setting is shared by the
 * whole run, so a slot whose result depends on it calls useUnits before it prints. Values go in as
 * metres, metres per second and kilograms under both systems; only the expected text changes.
 */
#include "generalgui/quantityprinter.h"

#include "tests/support/testenvironment.h"

#include <QSettings>
#include <QTest>

#include <memory>

using velomira::generalgui::QuantityPrinter;
using velomira::model::UnitConverter;
namespace q = velomira::model::quantities;

// Qt Test carries column values as QVariants, so these enums must be declared as metatypes before
// addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(QuantityPrinter::Precision)
Q_DECLARE_METATYPE(q::Quantity)

namespace {
// U+200A, the hair space expected on both sides of the slash in an altitude pair.
const QString hair(QChar(0x200A));
}

class TestQuantityPrinter : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_env;

    // Switches the unit system for the calls that follow. The cache is dropped after the setting
    // is written; otherwise a system remembered from an earlier row could decide the units of this
    // one.
    void useUnits(bool imperial)
    {
        QSettings settings;
        settings.setValue("units", imperial ? "Imperial" : "Metric");
        UnitConverter::invalidateSystemCache();
    }

private slots:
    // Runs once before the other slots. The member keeps the environment alive until the test
    // object goes, not just until this slot returns.
    void initTestCase() { m_env = std::make_unique<velomira::test::TestEnvironment>(); }

    void distances_data()
    {
        // Rows fill the columns by position and exact type, so a value for a double column is
        // written 1000.0, not 1000. A plain string literal is stored as a QString.
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<double>("metres");
        QTest::addColumn<QuantityPrinter::Precision>("precision");
        // A positive width pads on the left, a negative one on the right, and 0 adds nothing.
        QTest::addColumn<int>("fieldWidth");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::newRow("adaptive below a kilometre") << false << 999.4 << QuantityPrinter::AdaptivePrecision << 0
                                                   << "999" << "m";
        // The limit belongs to the larger unit: exactly 1000 m already reads as kilometres with
        // two decimals.
        QTest::newRow("adaptive at a kilometre") << false << 1000.0 << QuantityPrinter::AdaptivePrecision << 0
                                                << "1.00" << "km";
        QTest::newRow("adaptive negative") << false << -500.0 << QuantityPrinter::AdaptivePrecision << 0 << "-500"
                                          << "m";
        // 1609 / 0.9144 = 1759.6, which rounds to 1760 yards, a full mile. The unit still stays
        // yards, because the unrounded distance is below 1609.344 m.
        QTest::newRow("adaptive yards below a mile") << true << 1609.0 << QuantityPrinter::AdaptivePrecision << 0
                                                    << "1760" << "y";
        QTest::newRow("adaptive at a mile") << true << 1609.344 << QuantityPrinter::AdaptivePrecision << 0
                                           << "1.00" << "mi";
        // Low precision keeps kilometres even for 50 m, where adaptive precision would print
        // metres.
        QTest::newRow("low precision short") << false << 50.0 << QuantityPrinter::LowPrecision << 0 << "0.05"
                                            << "km";
        // 12.346 rounds to the five characters of 12.35, so three spaces fill the width of 8.
        QTest::newRow("low precision padded") << false << 12346.0 << QuantityPrinter::LowPrecision << 8
                                             << "   12.35" << "km";
        QTest::newRow("low precision padded right") << false << 12346.0 << QuantityPrinter::LowPrecision << -8
                                                   << "12.35   " << "km";
        // High precision stays in yards beyond a mile: 5000 / 0.9144 = 5468.07.
        QTest::newRow("high precision long") << true << 5000.0 << QuantityPrinter::HighPrecision << 0 << "5468"
                                            << "y";
    }

    // The unit lookups get the distance too, since under adaptive precision it decides the unit.
    // Both lookups are held to the same column, so they must agree with each other and with the
    // printed number.
    void distances()
    {
        QFETCH(bool, imperial);
        QFETCH(double, metres);
        QFETCH(QuantityPrinter::Precision, precision);
        QFETCH(int, fieldWidth);
        useUnits(imperial);
        QuantityPrinter printer;
        QTEST(printer.print(metres, q::Distance, precision, fieldWidth), "text");
        QTEST(printer.unitString(q::Distance, precision, metres), "unit");
        QTEST(printer.unitForDistance(precision, metres), "unit");
    }

    void values_data()
    {
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<double>("value");
        QTest::addColumn<q::Quantity>("quantity");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::newRow("speed metric") << false << 10.0 << q::Speed << "36.0" << "km/h";
        // 10 m/s is 22.37 mph, shown with one decimal; the metric row is 10 * 3.6.
        QTest::newRow("speed imperial") << true << 10.0 << q::Speed << "22.4" << "mph";
        // The general unit lookup answers "#" for weight in both systems; kg and lbs come from
        // unitForWeight.
        QTest::newRow("weight metric") << false << 75.0 << q::Weight << "75.0" << "#";
        QTest::newRow("weight imperial") << true << 75.0 << q::Weight << "165.3" << "#";
        // Weights are padded on the left to four characters without a width being passed, so 7.5
        // lines up with 75.0.
        QTest::newRow("light weight padded") << false << 7.5 << q::Weight << " 7.5" << "#";
        QTest::newRow("altitude imperial") << true << 100.0 << q::Altitude << "328" << "ft";
        // Halves round away from zero, so -2.5 becomes -3 and not -2.
        QTest::newRow("altitude half away from zero") << false << -2.5 << q::Altitude << "-3" << "m";
        QTest::newRow("grade") << false << 4.27 << q::Grade << "4.3" << "%";
        QTest::newRow("power half up") << false << 249.5 << q::Power << "250" << "W";
        QTest::newRow("heart rate") << true << 141.2 << q::HeartRate << "141" << "bpm";
        QTest::newRow("cadence") << false << 89.6 << q::Cadence << "90" << "rpm";
        QTest::newRow("frames per second") << false << 29.97 << q::FramesPerSecond << "30" << "FPS";
        QTest::newRow("float shortest") << false << 0.1 << q::Float << "0.1" << "#";
        QTest::newRow("none") << false << 12.0 << q::None << QString() << "#";
    }

    // Leaves out precision, width and distance, so the default arguments are what is tested here.
    void values()
    {
        QFETCH(bool, imperial);
        QFETCH(double, value);
        QFETCH(q::Quantity, quantity);
        useUnits(imperial);
        QuantityPrinter printer;
        QTEST(printer.print(value, quantity), "text");
        QTEST(printer.unitString(quantity), "unit");
    }

    // formatDistance keeps kilometres or miles with two decimals even for short distances: 500 m
    // is 0.50 km, or 500 / 1609.344 = 0.31 mi.
    void sharedTexts_data()
    {
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("distance");
        QTest::newRow("none") << false << 0.0 << "0.00_km";
        QTest::newRow("half a kilometre") << false << 500.0 << "0.50_km";
        QTest::newRow("9.7 km") << false << 9700.0 << "9.70_km";
        QTest::newRow("123 km") << false << 123000.0 << "123.00_km";
        QTest::newRow("half a kilometre in miles") << true << 500.0 << "0.31_mi";
        QTest::newRow("9.7 km in miles") << true << 9700.0 << "6.03_mi";
        QTest::newRow("123 km in miles") << true << 123000.0 << "76.43_mi";
    }
    void sharedTexts()
    {
        QFETCH(bool, imperial);
        QFETCH(double, metres);
        QFETCH(QString, distance);
        useUnits(imperial);
        // "_" stands for the non-breaking space that keeps a number with its unit.
        QCOMPARE(QuantityPrinter().formatDistance(metres), distance.replace('_', QChar(0x00A0)));
    }

    // One text per quantity, value and unit system, wherever a screen words
    // it itself: Home's recent rides and challenges, the end of a ride, the
    // profile's markers, the workout lists and the ride-start page.
    void textsOfEveryScreen_data()
    {
        // The word in this column picks the formatter in the test body; it is not a value of the
        // Quantity enum.
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<QString>("text");
        QTest::newRow("a ride's 2.36 km") << "distance" << 2360.0 << false << "2.36_km";
        QTest::newRow("a ride's 2.36 km in miles") << "distance" << 2360.0 << true << "1.47_mi";
        QTest::newRow("a rounding distance") << "distance" << 2395.0 << false << "2.40_km";
        QTest::newRow("no distance") << "distance" << 0.0 << true << "0.00_mi";
        QTest::newRow("a climb") << "climb" << 1533.4 << false << "1533_m";
        // 1533.4 / 0.3048 = 5030.8, rounded to whole feet.
        QTest::newRow("a climb in feet") << "climb" << 1533.4 << true << "5031_ft";
        QTest::newRow("no climb") << "climb" << 0.0 << true << "0_ft";
        QTest::newRow("a recent ride of 6:43") << "clock" << 403.0 << false << "6:43";
        // 3912 s = 3600 + 5 * 60 + 12. Minutes get a leading zero only once an hour stands before
        // them, as 6:43 above shows.
        QTest::newRow("a recent ride over an hour") << "clock" << 3912.0 << true << "1:05:12";
        QTest::newRow("a 10-minute workout") << "duration" << 600.0 << false << "10 min";
        // A part that is zero is dropped: no "0 min" after whole hours and no "0 h" before
        // minutes.
        QTest::newRow("a workout of whole hours") << "duration" << 7200.0 << true << "2 h";
        QTest::newRow("a workout of 1 h 10 min") << "duration" << 4200.0 << false << "1 h 10 min";
        QTest::newRow("half a minute rounds up") << "duration" << 30.0 << false << "1 min";
    }
    // Distances and climbs are printed twice, by the member that follows the setting and by the
    // static overload that takes the flag, and both must give the same text.
    void textsOfEveryScreen()
    {
        QFETCH(QString, quantity);
        QFETCH(double, value);
        QFETCH(bool, imperial);
        QFETCH(QString, text);
        useUnits(imperial);
        // "_" stands for the non-breaking space that keeps a number with its unit.
        text.replace('_', QChar(0x00A0));
        const QuantityPrinter printer;
        if (quantity == "distance") {
            QCOMPARE(printer.formatDistance(value), text);
            QCOMPARE(QuantityPrinter::formatDistance(value, imperial), text);
        } else if (quantity == "climb") {
            QCOMPARE(printer.formatAltitude(value), text);
            QCOMPARE(QuantityPrinter::formatAltitude(value, imperial), text);
        } else if (quantity == "clock") {
            QCOMPARE(QuantityPrinter::formatClock(qint64(value)), text);
        } else {
            // Takes whatever the branches above did not, so a new word in the quantity column
            // needs its own branch before this one.
            QCOMPARE(QuantityPrinter::formatDuration(qint64(value)), text);
        }
    }

    void energies_data()
    {
        QTest::addColumn<double>("kilojoules");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0.0 << "0_kJ";
        // Rounding half to even would give 644 here.
        QTest::newRow("half up") << 644.5 << "645_kJ";
        QTest::newRow("no grouping") << 1234.4 << "1234_kJ";
    }
    void energies()
    {
        QFETCH(double, kilojoules);
        QFETCH(QString, text);
        QCOMPARE(QuantityPrinter::formatEnergy(kilojoules), text.replace('_', QChar(0x00A0)));
    }

    // A power's figure and unit stay on one line where a text wraps.
    void powers_data()
    {
        QTest::addColumn<int>("watts");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "0_W";
        QTest::newRow("a ride's average") << 215 << "215_W";
        QTest::newRow("no grouping") << 1250 << "1250_W";
    }
    void powers()
    {
        QFETCH(int, watts);
        QFETCH(QString, text);
        QCOMPARE(QuantityPrinter::formatPower(watts), text.replace('_', QChar(0x00A0)));
    }

    // Only 1 takes the singular; 0 counts as plural.
    void rideCounts_data()
    {
        QTest::addColumn<int>("rides");
        QTest::addColumn<QString>("text");
        // "_" stands for the no-break space that keeps the count with its word.
        QTest::newRow("none") << 0 << "0_rides";
        QTest::newRow("one") << 1 << "1_ride";
        QTest::newRow("two") << 2 << "2_rides";
        QTest::newRow("five") << 5 << "5_rides";
        QTest::newRow("eight") << 8 << "8_rides";
    }
    void rideCounts()
    {
        QFETCH(int, rides);
        QFETCH(QString, text);
        QCOMPARE(QuantityPrinter::formatRideCount(rides), text.replace('_', QChar(0x00A0)));
    }

    // Comparing with QString() cannot tell a null text from an empty one, so the "none" row of
    // values needs this stricter check.
    void noneGivesNullText()
    {
        QuantityPrinter printer;
        QVERIFY(printer.print(3.0, q::None).isNull());
    }

    // One printer serves both systems, which shows that it follows a change of units made after it
    // was built.
    void altitudePairs()
    {
        useUnits(false);
        QuantityPrinter printer;
        QCOMPARE(printer.printPair(100, 250, q::Altitude), "100" + hair + "/" + hair + "250");
        // Speed has no pair form and gives an empty text.
        QCOMPARE(printer.printPair(100, 250, q::Speed), QString());
        useUnits(true);
        QCOMPARE(printer.printAltitudePair(100, 0), "328" + hair + "/" + hair + "0");
    }

    // Again a single printer has to follow the switch from imperial to metric.
    void unitsOfWeightAndAltitude()
    {
        useUnits(true);
        QuantityPrinter printer;
        QCOMPARE(printer.unitForWeight(), "lbs");
        QCOMPARE(printer.unitForAltitude(), "ft");
        useUnits(false);
        QCOMPARE(printer.unitForWeight(), "kg");
    }

    void labels_data()
    {
        QTest::addColumn<q::Quantity>("quantity");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("abbreviation");
        QTest::newRow("altitude") << q::Altitude << "Altitude" << "ALT";
        QTest::newRow("distance") << q::Distance << "Distance" << "DST";
        QTest::newRow("speed") << q::Speed << "Speed" << "SPD";
        QTest::newRow("power") << q::Power << "Power" << "PWR";
        QTest::newRow("heart rate") << q::HeartRate << "Heart rate" << "HR";
        QTest::newRow("cadence") << q::Cadence << "Cadence" << "CAD";
        // The labels say "Slope" and "SLP", although the enum value is Grade.
        QTest::newRow("grade") << q::Grade << "Slope" << "SLP";
        // Quantities without a label give empty texts for both name and abbreviation.
        QTest::newRow("weight") << q::Weight << "" << "";
        QTest::newRow("fps") << q::FramesPerSecond << "" << "";
    }

    void labels()
    {
        QFETCH(q::Quantity, quantity);
        QuantityPrinter printer;
        QTEST(printer.nameString(quantity), "name");
        QTEST(printer.abbreviationString(quantity), "abbreviation");
    }
};

// Runs the slots under a QCoreApplication, without a GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestQuantityPrinter)
#include "tst_quantityprinter.moc"
