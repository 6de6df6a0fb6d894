/*
 * Checks how sensor configurations and named groups of them are built, stored in QSettings and
 * read back. Most tests build a group in memory, write it through addGroup, then read it again
 * with readFromSettings or selectedConfigurationGroup and compare; a few look at the raw keys to
 * pin the stored layout. The selection is stored apart from the groups as a name, so select
 * follows addGroup where a test needs a selected group. The tests share the QSettings store, which
 * is emptied before and after each one. The last tests add the failure counts of
 * SensorHealthSettings, which are matched to sensors by Bluetooth address.
 */
#include "config/sensorconfiguration.h"
#include "config/settingsgroups.h"
#include "tests/support/testenvironment.h"

#include <QtTest>

#include <memory>

using velomira::config::SensorHealthSettings;

using namespace velomira::config;
using velomira::ant::AntSensorType;
using velomira::ant::ProductInformation;

namespace {

SensorConfiguration antPower() { return SensorConfiguration(AntSensorType::POWER, 12345, ProductInformation(89, 2875)); }
SensorConfiguration bleHeartRate(const QString& address = "AA:BB:CC:DD:EE:01")
{
    // No product information is passed here: the maker is worked out from the name, which is why
    // writeAndReadBack can expect vendor 32 for this sensor.
    return SensorConfiguration(AntSensorType::HEART_RATE, address, "Wahoo TICKR", FTMS);
}

// One call covers exactly one info message, and QtTest fails the test if that message never comes.
// Call it once for each expected SENSORCFG line, before the code that logs it.
void ignoreConfigLogs()
{
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^SENSORCFG: "));
}

} // namespace

class TestSensorConfiguration : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_env;

    // Stands outside the private slots because QtTest would run a slot as a test. It expects the
    // write to log a single SENSORCFG line.
    void addGroup(const NamedSensorConfigurationGroup& group)
    {
        ignoreConfigLogs();
        NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(group);
    }
    void select(const QString& name)
    {
        ignoreConfigLogs();
        NamedSensorConfigurationGroup::saveSelectedConfigurationGroup(name);
    }

private slots:
    // Runs before every test function and every data row. The environment is created before
    // QSettings is first used, and cleanup clears the store while the environment still exists;
    // keep that order.
    void init() { m_env = std::make_unique<velomira::test::TestEnvironment>(); QSettings().clear(); }
    void cleanup() { QSettings().clear(); m_env.reset(); }

    // The maker is found from the advertised name, in capitals or mixed case as the devices write
    // it. A name that matches no maker, or an empty one, gives 0.
    void bleMaker_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("maker");
        QTest::newRow("kickr") << "KICKR CORE 1A2B" << 32;
        QTest::newRow("tacx") << "Tacx Neo 2T" << 89;
        QTest::newRow("unknown") << "PM 77" << 0;
        QTest::newRow("zwift") << "Zwift Hub" << 260;
        QTest::newRow("empty") << "" << 0;
    }
    void bleMaker()
    {
        QFETCH(QString, name);
        QFETCH(int, maker);
        // Building from an address instead of a number makes the source BLE and leaves the device
        // number at 0. The model stays 0 as well, since the name yields a maker only.
        const SensorConfiguration sensor(AntSensorType::SMART_TRAINER, "11:22", name, TACX_FEC);
        QCOMPARE(sensor.productInformation().vendorId(), maker);
        QCOMPARE(sensor.productInformation().modelId(), 0);
        QCOMPARE(sensor.source(), BLE);
        QCOMPARE(sensor.deviceNumber(), 0);
    }

    void validity()
    {
        QVERIFY(antPower().isValid());
        QVERIFY(bleHeartRate().isValid());
        QVERIFY(!SensorConfiguration().isValid());
        // A sensor needs something to be found by: device number 0 or an empty address makes it
        // invalid even though its type is set.
        QVERIFY(!SensorConfiguration(AntSensorType::POWER, 0, ProductInformation()).isValid());
        QVERIFY(!SensorConfiguration(AntSensorType::HEART_RATE, "", "x", FTMS).isValid());
        QVERIFY(!NamedSensorConfigurationGroup().isValid());
        QCOMPARE(NamedSensorConfigurationGroup().simulationSetting(), MEASURED_POWER);
    }

    void groupQueries()
    {
        const SensorConfiguration trainer(AntSensorType::SMART_TRAINER, 77, ProductInformation(89, 5));
        NamedSensorConfigurationGroup group("g", {{AntSensorType::SMART_TRAINER, trainer}}, MEASURED_POWER);
        // A smart trainer does not count as a cadence sensor, while a combined speed and cadence
        // sensor does. Asking for a type the group lacks gives an invalid configuration, and
        // product information with vendor 0 when there is no trainer.
        QVERIFY(!group.hasCadenceSensor());
        QCOMPARE(group.smartTrainerProductInformation().vendorId(), 89);
        QVERIFY(!group.sensorConfigurationForSensorType(AntSensorType::POWER).isValid());
        NamedSensorConfigurationGroup cadence(
            "c", {{AntSensorType::SPEED_AND_CADENCE, SensorConfiguration(AntSensorType::SPEED_AND_CADENCE, 3, {})}},
            MEASURED_POWER);
        QVERIFY(cadence.hasCadenceSensor());
        QCOMPARE(cadence.smartTrainerProductInformation().vendorId(), 0);
    }

    void writeAndReadBack()
    {
        addGroup(NamedSensorConfigurationGroup(
            "Home", {{AntSensorType::HEART_RATE, bleHeartRate()}, {AntSensorType::POWER, antPower()}}, MEASURED_POWER));
        QSettings store;
        store.beginGroup("Sensor_Configuration/configurations/Home");
        // The array counts from 1 and is ordered by type number, not by the order given above:
        // power (11) comes first and heart rate (120) second. Entry 1 is therefore the one without
        // an address, and entry 2 the one without a device number.
        QCOMPARE(store.value("sensors/size").toInt(), 2);
        QCOMPARE(store.value("sensors/1/sensorType").toInt(), 11);
        QCOMPARE(store.value("sensors/2/sensorType").toInt(), 120);
        QVERIFY(!store.contains("sensors/1/bleAddress"));
        QVERIFY(!store.contains("sensors/2/deviceNumber"));
        store.endGroup();

        const auto groups = NamedSensorConfigurationGroup::readFromSettings(false);
        QCOMPARE(groups.size(), std::size_t(1));
        const auto& home = groups.at("Home");
        QCOMPARE(home.name(), QStringLiteral("Home"));
        QCOMPARE(home.sensorConfigurationForSensorType(AntSensorType::POWER), antPower());
        QCOMPARE(home.sensorConfigurationForSensorType(AntSensorType::HEART_RATE), bleHeartRate());
        QCOMPARE(home.sensorConfigurationForSensorType(AntSensorType::HEART_RATE).productInformation().vendorId(), 32);
        QCOMPARE(home.simulationSetting(), MEASURED_POWER);
    }

    // Pins the exact text of both log lines, so a changed field, order or space fails here.
    // FIXED_POWER is logged as 0, its numeric value.
    void addLogsItsLine()
    {
        QTest::ignoreMessage(QtInfoMsg,
                             "SENSORCFG: addNamedSensorConfigurationGroup name= Home sensors= 1 simSetting= 0 fixedPower= 150 settingsStatus= NoError");
        NamedSensorConfigurationGroup group("Home", {{AntSensorType::POWER, antPower()}}, FIXED_POWER);
        group.setFixedPower(150);
        NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(group);
        QTest::ignoreMessage(QtInfoMsg, "SENSORCFG: saveSelectedConfigurationGroup name= Home settingsStatus= NoError");
        NamedSensorConfigurationGroup::saveSelectedConfigurationGroup("Home");
    }

    // Writing a group under an existing name replaces it whole. Were the keys merely overwritten,
    // the circumference of 2096 would survive in a group that no longer sets one.
    void rewritingAGroupClearsItsOldKeys()
    {
        NamedSensorConfigurationGroup virtualGroup("Trainer", {}, VIRTUAL_POWER);
        virtualGroup.setTrainer(velomira::model::VirtualPowerTrainer(100));
        virtualGroup.setWheelCircumferenceInMM(2096);
        addGroup(virtualGroup);
        QCOMPARE(NamedSensorConfigurationGroup::readFromSettings(false).at("Trainer").wheelCircumferenceInMM(), 2096);
        addGroup(NamedSensorConfigurationGroup("Trainer", {}, MEASURED_POWER));
        QVERIFY(!QSettings().contains("Sensor_Configuration/configurations/Trainer/wheelCircumference"));
        // Plain auto copies the group; a reference would dangle once the temporary map is gone.
        const auto read = NamedSensorConfigurationGroup::readFromSettings(false).at("Trainer");
        QCOMPARE(int(read.trainer()), 0);
        QCOMPARE(read.wheelCircumferenceInMM(), 0);
    }

    // The bool argument says whether fixed-power groups are allowed. Without it such a group is
    // missing from the list and cannot be had as the selection, yet it stays stored: the same
    // selection read with true still gives 180 watts.
    void fixedPowerNeedsPermission()
    {
        NamedSensorConfigurationGroup fixed("Fixed", {}, FIXED_POWER);
        fixed.setFixedPower(180);
        addGroup(fixed);
        select("Fixed");
        QVERIFY(NamedSensorConfigurationGroup::readFromSettings(false).empty());
        QVERIFY(!NamedSensorConfigurationGroup::selectedConfigurationGroup(false).isValid());
        const auto allowed = NamedSensorConfigurationGroup::selectedConfigurationGroup(true);
        QVERIFY(allowed.isValid());
        QCOMPARE(allowed.fixedPower(), 180);
    }

    void unusableGroupIsLeftOut()
    {
        // Written straight to the store to get a group holding this one key. It is dropped even
        // with fixed power allowed; an empty sensor list alone would not do that, as groups
        // without sensors are read back in other tests.
        QSettings().setValue("Sensor_Configuration/configurations/Old/simulationSetting", 3);
        QVERIFY(NamedSensorConfigurationGroup::readFromSettings(true).empty());
    }

    void selectionOfAMissingGroup()
    {
        addGroup(NamedSensorConfigurationGroup("A", {}, MEASURED_POWER));
        select("A");
        QVERIFY(NamedSensorConfigurationGroup::selectedConfigurationGroup(false).isValid());
        NamedSensorConfigurationGroup::removeConfigurationGroup("A");
        QVERIFY(!NamedSensorConfigurationGroup::selectedConfigurationGroup(false).isValid());
        // Removing a group leaves the selected name behind, so callers must check isValid on the
        // selected group rather than whether a name is stored.
        QCOMPARE(QSettings().value("Sensor_Configuration/selectedConfiguration").toString(), QStringLiteral("A"));
    }

    void groupsAreOrderedByName()
    {
        addGroup(NamedSensorConfigurationGroup("b", {}, MEASURED_POWER));
        addGroup(NamedSensorConfigurationGroup("B", {}, MEASURED_POWER));
        addGroup(NamedSensorConfigurationGroup("a", {}, MEASURED_POWER));
        QStringList names;
        for (const auto& [name, group] : NamedSensorConfigurationGroup::readFromSettings(false))
            names.append(name);
        // Names compare by character code, capitals first, so "B" precedes "a". It also shows that
        // "b" and "B" remain two groups.
        QCOMPARE(names, (QStringList{"B", "a", "b"}));
    }

    // A group's name is a key: "/" must not reach into another group or the selection.
    void namesWithSlashesStayInTheirGroup()
    {
        addGroup(NamedSensorConfigurationGroup("Home", {{AntSensorType::POWER, antPower()}}, MEASURED_POWER));
        // Taken as a path, this name would land in the array where "Home" keeps its sensors, and
        // removing it below would delete them. The count of one sensor in "Home" afterwards guards
        // against that.
        addGroup(NamedSensorConfigurationGroup("Home/sensors", {}, VIRTUAL_POWER));
        addGroup(NamedSensorConfigurationGroup("../x\\y", {}, MEASURED_POWER));
        const auto groups = NamedSensorConfigurationGroup::readFromSettings(false);
        QCOMPARE(groups.size(), std::size_t(3));
        QCOMPARE(groups.at("Home").sensorConfigurations().size(), std::size_t(1));
        QCOMPARE(groups.at("Home/sensors").simulationSetting(), VIRTUAL_POWER);
        QVERIFY(groups.count("../x\\y"));
        NamedSensorConfigurationGroup::removeConfigurationGroup("Home/sensors");
        QCOMPARE(NamedSensorConfigurationGroup::readFromSettings(false).size(), std::size_t(2));
        QCOMPARE(NamedSensorConfigurationGroup::readFromSettings(false).at("Home").sensorConfigurations().size(),
                 std::size_t(1));
    }

    void staleSensors()
    {
        // One sensor for each outcome: HR with 10 failed sessions is reported, PM with 9 is just
        // under the limit, CAD with 12 has its reminder suppressed, and the speed sensor has a
        // device number but no address to count failures under.
        addGroup(NamedSensorConfigurationGroup(
            "Home",
            {{AntSensorType::HEART_RATE, bleHeartRate("HR")},
             {AntSensorType::POWER, SensorConfiguration(AntSensorType::POWER, "PM", "Stages", FTMS)},
             {AntSensorType::CADENCE, SensorConfiguration(AntSensorType::CADENCE, "CAD", "x", FTMS)},
             {AntSensorType::SPEED, SensorConfiguration(AntSensorType::SPEED, 55, {})}},
            MEASURED_POWER));
        select("Home");
        SensorHealthSettings health;
        health.setFailedSessions("HR", 10);
        health.setFailedSessions("PM", 9);
        health.setFailedSessions("CAD", 12);
        health.setRemindSuppressed("CAD", true);
        const auto stale = staleSensorsInSelectedGroup();
        QCOMPARE(stale.size(), std::size_t(1));
        QCOMPARE(stale[0].sensorType, AntSensorType::HEART_RATE);
        QCOMPARE(stale[0].displayName, QStringLiteral("Heart rate monitor"));
        QCOMPARE(stale[0].bleName, QStringLiteral("Wahoo TICKR"));
        QCOMPARE(stale[0].bleAddress, QStringLiteral("HR"));
        QCOMPARE(stale[0].failedSessions, 10);
    }

    void removeStaleSensorKeepsTheGroup()
    {
        NamedSensorConfigurationGroup group(
            "Classic", {{AntSensorType::HEART_RATE, bleHeartRate("HR")}, {AntSensorType::SPEED, SensorConfiguration(AntSensorType::SPEED, 55, {})}},
            VIRTUAL_POWER);
        group.setTrainer(velomira::model::VirtualPowerTrainer(200));
        group.setWheelCircumferenceInMM(2100);
        addGroup(group);
        select("Classic");
        SensorHealthSettings().setFailedSessions("HR", 11);

        // Two messages are expected from the removal: the SENSORCFG line of the group being
        // written again, and the removal line itself.
        ignoreConfigLogs();
        QTest::ignoreMessage(QtInfoMsg, "Removed stale sensor from configuration group Classic : Heart rate monitor at HR");
        QVERIFY(removeSensorFromSelectedGroup(AntSensorType::HEART_RATE));
        const auto changed = NamedSensorConfigurationGroup::selectedConfigurationGroup(false);
        QCOMPARE(changed.sensorConfigurations().size(), std::size_t(1));
        // The group is rewritten without the sensor, so its other settings must be carried over.
        // The failure count is reset too, so the sensor would start from 0 if added again.
        QCOMPARE(int(changed.trainer()), 200);
        QCOMPARE(changed.wheelCircumferenceInMM(), 2100);
        QCOMPARE(SensorHealthSettings().failedSessions("HR"), 0);

        // Removing a type the group does not hold returns false and adds or drops no key. Only key
        // names are compared here, not their values.
        const QStringList before = QSettings().allKeys();
        QVERIFY(!removeSensorFromSelectedGroup(AntSensorType::POWER));
        QCOMPARE(QSettings().allKeys(), before);
    }

    void displayNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("11") << 11 << "Power meter";
        QTest::newRow("17") << 17 << "Smart trainer";
        QTest::newRow("121") << 121 << "Speed and cadence sensor";
        QTest::newRow("122") << 122 << "Cadence sensor";
        QTest::newRow("123") << 123 << "Speed sensor";
        // A type without a name of its own falls back to "Sensor". Heart rate (120) is not in this
        // table; staleSensors checks its name.
        QTest::newRow("other") << 5 << "Sensor";
    }
    void displayNames()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(staleSensorDisplayName(AntSensorType(type)), name);
    }
};

// Runs on QCoreApplication, so no display is needed. The moc include below is required because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSensorConfiguration)
#include "tst_sensorconfiguration.moc"
