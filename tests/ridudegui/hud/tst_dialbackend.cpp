/*
 * Drives a DialBackend through its setters and compares the names, units and value texts it gives
 * back, along with the signals it sends on the way. The measurement system is shared state: it
 * lives in QSettings and in the cache of UnitConverter, so it is reset before each test and a
 * table row may then store its own. A row's units are stored before its backend is made and given
 * a value.
 */
#include "model/unitconverter.h"
#include "ridudegui/hud/dialbackend.h"
#include "tests/support/testenvironment.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using velomira::model::UnitConverter;
using velomira::model::quantities::Quantity;
using velomira::ridudegui::DialBackend;

namespace {
// U+200A, the hair space that stands on both sides of the slash in an altitude pair.
const QString HAIR = QString(QChar(0x200A));

// Records the order in which a back-end announces its changes.
void recordSignals(DialBackend& backend, QStringList& log)
{
    // The slot holds the log by reference, so the log must live as long as the backend can still
    // signal. The name is kept as a bare pointer, which is enough for the literals passed below.
    const auto record = [&log](const char* name) { return [&log, name] { log << QString::fromLatin1(name); }; };
    QObject::connect(&backend, &DialBackend::primaryQuantityChanged, &backend, record("primaryQuantity"));
    QObject::connect(&backend, &DialBackend::primaryNameChanged, &backend, record("primaryName"));
    QObject::connect(&backend, &DialBackend::primaryValueChanged, &backend, record("primaryValue"));
    QObject::connect(&backend, &DialBackend::primaryUnitChanged, &backend, record("primaryUnit"));
    QObject::connect(&backend, &DialBackend::primaryValueStringChanged, &backend, record("primaryValueString"));
}
} // namespace

class TestDialBackend : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so a row that stored
    // Imperial does not colour the next one.
    void init() { setUnits({}); }

    // A tertiary value of -1 stands for no pair. A value without a quantity still gets texts: a #
    // padded to four characters and eight blanks.
    void freshBackendHasEmptyTextsAndNoPair()
    {
        DialBackend backend;
        QCOMPARE(backend.primaryName(), QString());
        QCOMPARE(backend.secondaryName(), QString());
        QCOMPARE(backend.primaryValueString(), QString());
        QCOMPARE(backend.tertiaryValue(), -1.0);
        backend.setPrimaryValue(3);
        QCOMPARE(backend.primaryUnit(), QStringLiteral("#   "));
        QCOMPARE(backend.primaryValueString(), QString(8, QChar(' ')));
    }

    void textsByQuantity_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        // Units are padded on the right to four characters and values on the left to eight, so the
        // blanks in the expected texts count.
        QTest::newRow("power") << "" << int(Quantity::Power) << 250.0 << "W   " << "     250";
        QTest::newRow("power half up") << "" << int(Quantity::Power) << 249.5 << "W   " << "     250";
        QTest::newRow("metres below 1 km") << "" << int(Quantity::Distance) << 999.0 << "m   " << "     999";
        QTest::newRow("kilometres from 1 km") << "" << int(Quantity::Distance) << 1000.0 << "km  " << "    1.00";
        // 12346 m is 12.346 km, rounded to two decimals as 12.35.
        QTest::newRow("kilometres") << "" << int(Quantity::Distance) << 12346.0 << "km  " << "   12.35";
        QTest::newRow("miles") << "Imperial" << int(Quantity::Distance) << 1609.344 << "mi  " << "    1.00";
        QTest::newRow("speed") << "" << int(Quantity::Speed) << 10.0 << "km/h" << "    36.0";
        QTest::newRow("speed imperial") << "Imperial" << int(Quantity::Speed) << 10.0 << "mph " << "    22.4";
        // 4.25 is exact in binary, so this row tells rounding half up from rounding half to even,
        // which would give 4.2.
        QTest::newRow("grade") << "" << int(Quantity::Grade) << 4.25 << "%   " << "     4.3";
        QTest::newRow("cadence") << "" << int(Quantity::Cadence) << 89.6 << "rpm " << "      90";
        QTest::newRow("altitude feet") << "Imperial" << int(Quantity::Altitude) << 100.0 << "ft  " << "     328";
    }

    void textsByQuantity()
    {
        QFETCH(QString, units);
        QFETCH(int, quantity);
        QFETCH(double, value);
        QFETCH(QString, unit);
        QFETCH(QString, text);
        setUnits(units);
        DialBackend backend(Quantity(quantity), Quantity::None, nullptr);
        backend.setPrimaryValue(value);
        QCOMPARE(backend.primaryUnit(), unit);
        QCOMPARE(backend.primaryValueString(), text);
    }

    // Both 250 and 250.2 read as 250, so the second call sends the value signal alone, with the
    // unrounded number.
    void valueSignalsAlwaysTextSignalsOnChange()
    {
        DialBackend backend(Quantity::Power, Quantity::None, nullptr);
        QStringList log;
        recordSignals(backend, log);
        QSignalSpy values(&backend, &DialBackend::primaryValueChanged);
        backend.setPrimaryValue(250);
        QCOMPARE(log, QStringList({"primaryValue", "primaryUnit", "primaryValueString"}));
        log.clear();
        backend.setPrimaryValue(250.2);
        QCOMPARE(log, QStringList({"primaryValue"}));
        QCOMPARE(values.at(1).at(0).toDouble(), 250.2);
    }

    // Setting an equal name signals again, and a quantity replaces even a name set by hand, after
    // its own signal.
    void quantityOverwritesPrimaryName()
    {
        DialBackend backend;
        QSignalSpy names(&backend, &DialBackend::primaryNameChanged);
        backend.setPrimaryName("PWR");
        backend.setPrimaryName("PWR");
        QCOMPARE(names.count(), 2);
        backend.setPrimaryName("TARGET");
        QStringList log;
        recordSignals(backend, log);
        backend.setPrimaryQuantity(Quantity::Power);
        QCOMPARE(backend.primaryName(), QStringLiteral("PWR"));
        QCOMPARE(log, QStringList({"primaryQuantity", "primaryName"}));
    }

    // Unlike the primary name, a secondary name set by hand outranks the quantity's. Clearing it
    // brings back ALT with one signal.
    void explicitSecondaryNameSurvivesQuantity()
    {
        DialBackend backend;
        backend.setSecondaryName("GAIN");
        QSignalSpy names(&backend, &DialBackend::secondaryNameChanged);
        backend.setSecondaryQuantity(Quantity::Altitude);
        QCOMPARE(backend.secondaryName(), QStringLiteral("GAIN"));
        QCOMPARE(names.count(), 0);
        backend.setSecondaryName(QString());
        QCOMPARE(backend.secondaryName(), QStringLiteral("ALT"));
        QCOMPARE(names.count(), 1);
    }

    // With 120 and 380 the text becomes a pair without padding. The same tertiary value again
    // sends no text signal, and -1 returns to the padded single value.
    void tertiaryValueMakesAnAltitudePair()
    {
        DialBackend backend(Quantity::Grade, Quantity::Altitude, nullptr);
        backend.setSecondaryValue(120);
        QSignalSpy texts(&backend, &DialBackend::secondaryValueStringChanged);
        backend.setTertiaryValue(380);
        QCOMPARE(backend.secondaryValueString(), "120" + HAIR + "/" + HAIR + "380");
        backend.setTertiaryValue(380);
        QCOMPARE(texts.count(), 1);
        backend.setTertiaryValue(-1);
        QCOMPARE(backend.secondaryValueString(), QStringLiteral("     120"));
    }

    // Only the altitude pair has a text here: a distance of 500 with a tertiary value gives eight
    // blanks, not the distance alone.
    void tertiaryValueOnOtherQuantityGivesBlanks()
    {
        DialBackend backend(Quantity::Speed, Quantity::Distance, nullptr);
        backend.setSecondaryValue(500);
        backend.setTertiaryValue(100);
        QCOMPARE(backend.secondaryValueString(), QString(8, QChar(' ')));
    }

    // Texts set by hand stand as given, without padding, until the next value forms both anew from
    // the quantity.
    void valueSetReplacesFixedTexts()
    {
        DialBackend backend(Quantity::None, Quantity::Cadence, nullptr);
        backend.setSecondaryUnit("RPM");
        backend.setSecondaryValueString("FREE");
        QCOMPARE(backend.secondaryUnit(), QStringLiteral("RPM"));
        backend.setSecondaryValue(90);
        QCOMPARE(backend.secondaryUnit(), QStringLiteral("rpm "));
        QCOMPARE(backend.secondaryValueString(), QStringLiteral("      90"));
    }

private:
    void setUnits(const QString& units)
    {
        QSettings settings;
        if (units.isEmpty())
            settings.remove("units");
        else
            settings.setValue("units", units);
        // Comes after the write, so that the next lookup finds the new setting and not the system
        // remembered from an earlier test.
        UnitConverter::invalidateSystemCache();
    }

    // As a member it is built before the first init and outlives the last test.
    velomira::test::TestEnvironment m_env;
};

QTEST_GUILESS_MAIN(TestDialBackend)
#include "tst_dialbackend.moc"
