/*
 * Drives a Sensors object through a fake hub and a hand-moved clock, and checks which readings
 * come out again as signals. A test builds a Fixture from a sensor group, sends readings through
 * the hub, moves the time and compares the values the signal spies recorded, in order. Which
 * reading passes depends on the sensor's type, its device number, the value's range and how long
 * the preferred source has been silent. Moving the clock triggers nothing by itself: an effect
 * shows at the next reading or the next explicit check for lost sensors. Messages are checked
 * through a process-wide handler that is swapped in for the length of a test.
 */
#include "ride/session/sensors.h"

#include "model/virtualpower.h"
#include "tests/support/sensor/fakesensorhub.h"

#include <QSignalSpy>
#include <QTest>

using velomira::ant::AntSensorType;
using velomira::config::NamedSensorConfigurationGroup;
using velomira::config::SensorConfiguration;
using velomira::config::SensorMap;
using velomira::config::SimulationSetting;
using velomira::ride::Sensors;
using velomira::test::FakeSensorHub;

namespace {

// The numbers differ so that a reading can be tied to one configured device. Tests that need two
// types on one device pass the same constant twice.
constexpr int SENSED_TRAINER = 4711;
constexpr int SENSED_POWER_METER = 5;
constexpr int CADENCE_SENSOR = 6;
constexpr int HEART_STRAP = 7;
constexpr int SPEED_SENSOR = 8;

SensorConfiguration ant(AntSensorType type, int deviceNumber)
{
    return SensorConfiguration(type, deviceNumber, velomira::ant::ProductInformation());
}

// The map is keyed by sensor type, so a group holds at most one sensor per type; a second one of
// the same type replaces the first.
NamedSensorConfigurationGroup group(const std::vector<SensorConfiguration>& sensors,
                                    SimulationSetting setting = SimulationSetting::MEASURED_POWER)
{
    SensorMap map;
    for (const auto& sensor : sensors)
        map[sensor.sensorType()] = sensor;
    return NamedSensorConfigurationGroup(QStringLiteral("test"), map, setting);
}

// Reads the first argument of each recorded emission, in the order of emission, so one comparison
// checks values, count and order together.
QList<int> values(const QSignalSpy& spy)
{
    QList<int> result;
    for (const auto& arguments : spy)
        result.append(arguments.at(0).toInt());
    return result;
}

// Collects the ride category's messages so a test can count them.
class LogCapture
{
public:
    LogCapture()
    {
        // The lines are static and outlive the object, so those of an earlier capture must go
        // first. For the same reason two captures must not overlap: the second would empty the
        // first one's lines.
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    // Counts whole lines that are equal to the given text, not lines that contain it.
    int count(const QString& line) const { return int(s_lines.count(line)); }
    bool containsStart(const QString& start) const
    {
        return std::any_of(s_lines.begin(), s_lines.end(), [&](const QString& l) { return l.startsWith(start); });
    }

private:
    // Static because Qt takes a plain function pointer as handler, which is also why the lines are
    // static. It stores messages of every type and category and doesn't hand them on to the
    // previous handler.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines.append(message); }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// A sensors object over one fake hub, on a clock the test moves.
struct Fixture
{
    // The second hub is null, so all readings come from the one fake. The spies are attached
    // during construction, before a test can send anything.
    explicit Fixture(const NamedSensorConfigurationGroup& group)
        : sensors(&hub, static_cast<velomira::sensor::ISensorHub*>(nullptr), group)
        , heartRate(&sensors, &Sensors::heartRateBpmMeasured)
        , power(&sensors, &Sensors::powerWattsMeasured)
        , cadence(&sensors, &Sensors::cadenceRpmMeasured)
        , balance(&sensors, &Sensors::pedalBalanceMeasured)
        , rr(&sensors, &Sensors::rrIntervalMeasured)
    {
        // The lambda reads the member through this, so a later advanceMs is seen at the next call
        // of the clock. It also ties the clock to this object's address.
        sensors.setClock([this] { return now; });
    }

    void advanceMs(qint64 ms) { now = now.addMSecs(ms); }
    // Calls the slot by name, which gives false and fails the check if the slot is renamed. A
    // failed QVERIFY leaves just this helper, so the calling test goes on.
    void checkLost() { QVERIFY(QMetaObject::invokeMethod(&sensors, "checkForLostSensors")); }
    void clearSpies()
    {
        heartRate.clear();
        power.clear();
        cadence.clear();
        balance.clear();
        rr.clear();
    }

    // A fixed start time makes runs repeatable; the tests depend on differences alone.
    QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(10, 0));
    // The order of these members matters: the hub must exist before the sensors that take its
    // address, and the sensors before the spies that watch them. Destruction runs the other way
    // round.
    FakeSensorHub hub;
    Sensors sensors;
    QSignalSpy heartRate;
    QSignalSpy power;
    QSignalSpy cadence;
    QSignalSpy balance;
    QSignalSpy rr;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. Every test builds its own Fixture, so no source or time carries over.
class TestSensors : public QObject
{
    Q_OBJECT

private slots:
    void powerMeterWinsOverTrainerUntilSilent()
    {
        LogCapture log;
        Fixture f(
            group({ant(AntSensorType::SMART_TRAINER, SENSED_TRAINER), ant(AntSensorType::POWER, SENSED_POWER_METER)}));
        // With no source yet, the trainer's 150 passes. The power meter's 200 then takes over, and
        // the trainer's 160 is dropped.
        f.hub.sendPower(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 150);
        f.hub.sendPower(SENSED_POWER_METER, AntSensorType::POWER, 200);
        f.hub.sendPower(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 160);
        // One millisecond short of the limit the meter still holds the source, so 165 is dropped
        // too.
        f.advanceMs(9999);
        f.hub.sendPower(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 165);
        QCOMPARE(values(f.power), QList<int>({150, 200}));

        // Now exactly 10000 ms have passed since the meter's 200. That is enough for a release,
        // and the trainer's 170 passes.
        f.advanceMs(1);
        f.hub.sendPower(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 170);
        QVERIFY(log.containsStart(QStringLiteral("Power source 11 silent for 10s -- releasing it to 17")));
        // The meter takes the source back with its first new reading, without waiting for the
        // trainer to fall silent, so 175 is dropped.
        f.hub.sendPower(SENSED_POWER_METER, AntSensorType::POWER, 210);
        f.hub.sendPower(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 175);
        QCOMPARE(values(f.power), QList<int>({150, 200, 170, 210}));
    }

    // Neither of these two types shuts the other out: a power reading under the cadence type
    // passes between two trainer readings with no time gone by.
    void otherKindsShareTheSource()
    {
        Fixture f(
            group({ant(AntSensorType::SMART_TRAINER, SENSED_TRAINER), ant(AntSensorType::CADENCE, CADENCE_SENSOR)}));
        f.hub.sendPower(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 100);
        f.hub.sendPower(CADENCE_SENSOR, AntSensorType::CADENCE, 101);
        f.hub.sendPower(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 102);
        QCOMPARE(values(f.power), QList<int>({100, 101, 102}));
    }

    void readingsOfOtherDevicesAreDropped()
    {
        Fixture f(group({ant(AntSensorType::POWER, SENSED_POWER_METER)}));
        // Three ways to miss the group: a wrong number under the right type, the right number
        // under a wrong type, and a type the group doesn't have.
        f.hub.sendPower(SENSED_POWER_METER + 1, AntSensorType::POWER, 100);
        f.hub.sendPower(SENSED_POWER_METER, AntSensorType::SMART_TRAINER, 100);
        f.hub.sendHeartRate(HEART_STRAP, AntSensorType::HEART_RATE, 120);
        QCOMPARE(f.power.count(), 0);
        QCOMPARE(f.heartRate.count(), 0);
    }

    void bluetoothReadingsMatchBluetoothEntries()
    {
        const SensorConfiguration strap(AntSensorType::HEART_RATE, QStringLiteral("AA:BB:CC:DD:EE:FF"),
                                        QStringLiteral("Strap"), velomira::config::FTMS);
        Fixture f(group({strap}));
        // The entry has an address instead of a device number. A reading with number 0 matches it,
        // while one with a real number is dropped although its type fits.
        f.hub.sendHeartRate(0, AntSensorType::HEART_RATE, 130);
        f.hub.sendHeartRate(HEART_STRAP, AntSensorType::HEART_RATE, 131);
        QCOMPARE(values(f.heartRate), QList<int>({130}));
    }

    // The rows sit on both sides of the limits, which are inclusive: 2048 passes and 2049 doesn't;
    // for rr, 250 and 2000 pass while 249 and 2001 don't.
    void rangeChecks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("passes");
        QTest::newRow("power 2048") << "power" << 2048 << true;
        QTest::newRow("power 2049") << "power" << 2049 << false;
        QTest::newRow("power -1") << "power" << -1 << false;
        QTest::newRow("power 0") << "power" << 0 << true;
        QTest::newRow("heart rate 256") << "heartRate" << 256 << true;
        QTest::newRow("heart rate 257") << "heartRate" << 257 << false;
        QTest::newRow("heart rate -1") << "heartRate" << -1 << false;
        QTest::newRow("cadence 256") << "cadence" << 256 << true;
        QTest::newRow("cadence 257") << "cadence" << 257 << false;
        QTest::newRow("balance 100") << "balance" << 100 << true;
        QTest::newRow("balance 101") << "balance" << 101 << false;
        QTest::newRow("balance -1") << "balance" << -1 << false;
        QTest::newRow("rr 249") << "rr" << 249 << false;
        QTest::newRow("rr 250") << "rr" << 250 << true;
        QTest::newRow("rr 2000") << "rr" << 2000 << true;
        QTest::newRow("rr 2001") << "rr" << 2001 << false;
    }

    void rangeChecks()
    {
        QFETCH(QString, kind);
        QFETCH(int, value);
        QFETCH(bool, passes);
        Fixture f(group({ant(AntSensorType::POWER, SENSED_POWER_METER), ant(AntSensorType::HEART_RATE, HEART_STRAP)}));
        QSignalSpy* spy = nullptr;
        if (kind == "power") {
            f.hub.sendPower(SENSED_POWER_METER, AntSensorType::POWER, value);
            spy = &f.power;
        } else if (kind == "heartRate") {
            f.hub.sendHeartRate(HEART_STRAP, AntSensorType::HEART_RATE, value);
            spy = &f.heartRate;
        } else if (kind == "cadence") {
            // Cadence and balance are sent as the power meter's, since the group has no cadence
            // sensor; a sender outside the group would be dropped whatever the value.
            f.hub.sendCadence(SENSED_POWER_METER, AntSensorType::POWER, value);
            spy = &f.cadence;
        } else if (kind == "balance") {
            f.hub.sendPedalBalance(SENSED_POWER_METER, AntSensorType::POWER, value);
            spy = &f.balance;
        } else {
            f.hub.sendRrInterval(HEART_STRAP, AntSensorType::HEART_RATE, value);
            spy = &f.rr;
        }
        // A value out of range gives no signal at all. It isn't clamped: power 2049 must leave an
        // empty list, not 2048.
        QCOMPARE(values(*spy), passes ? QList<int>({value}) : QList<int>());
    }

    void cadenceSensorWinsOverPowerMeter()
    {
        Fixture f(group({ant(AntSensorType::POWER, SENSED_POWER_METER), ant(AntSensorType::CADENCE, CADENCE_SENSOR)}));
        f.hub.sendCadence(SENSED_POWER_METER, AntSensorType::POWER, 80);
        f.hub.sendCadence(CADENCE_SENSOR, AntSensorType::CADENCE, 85);
        f.hub.sendCadence(SENSED_POWER_METER, AntSensorType::POWER, 81);
        // The reading at 9000 ms restarts the cadence sensor's silence. At 18000 ms it has been
        // quiet for 9000 ms, not 18000, so it keeps the source and the meter's 82 is dropped.
        f.advanceMs(9000);
        f.hub.sendCadence(CADENCE_SENSOR, AntSensorType::CADENCE, 86);
        f.advanceMs(9000);
        f.hub.sendCadence(SENSED_POWER_METER, AntSensorType::POWER, 82);
        QCOMPARE(values(f.cadence), QList<int>({80, 85, 86}));
    }

    void powerMeterWinsCadenceOverTrainer()
    {
        Fixture f(
            group({ant(AntSensorType::SMART_TRAINER, SENSED_TRAINER), ant(AntSensorType::POWER, SENSED_POWER_METER)}));
        f.hub.sendCadence(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 70);
        f.hub.sendCadence(SENSED_POWER_METER, AntSensorType::POWER, 80);
        f.hub.sendCadence(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 71);
        f.advanceMs(10000);
        // After the power meter's silence the source is free again for the trainer.
        f.hub.sendCadence(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 72);
        QCOMPARE(values(f.cadence), QList<int>({70, 80, 72}));
    }

    // Trainer and power meter share one device number here. The zero sent under the power type
    // must neither be passed on nor take the source; if it took it, the trainer's 91 would be
    // dropped as the lower-ranked source.
    void trainersZeroCadenceKeepsTheTrainerSource()
    {
        Fixture f(
            group({ant(AntSensorType::SMART_TRAINER, SENSED_TRAINER), ant(AntSensorType::POWER, SENSED_TRAINER)}));
        f.hub.sendCadence(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 90);
        f.hub.sendCadence(SENSED_TRAINER, AntSensorType::POWER, 0);
        f.hub.sendCadence(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 91);
        QCOMPARE(values(f.cadence), QList<int>({90, 91}));
    }

    void zeroCadenceOfBluetoothPowerMeterWithoutTrainerTakesNothing()
    {
        const SensorConfiguration meter(AntSensorType::POWER, QStringLiteral("AA:BB:CC:DD:EE:01"),
                                        QStringLiteral("Meter"), velomira::config::FTMS);
        Fixture f(group({meter}));
        // A zero is held back here even without a trainer in the group, but the meter isn't shut
        // out: its next reading, 75, passes.
        f.hub.sendCadence(0, AntSensorType::POWER, 0);
        QCOMPARE(f.cadence.count(), 0);
        f.hub.sendCadence(0, AntSensorType::POWER, 75);
        QCOMPARE(values(f.cadence), QList<int>({75}));
    }

    void combinedSensorCadenceIsNeverPassed()
    {
        // The sensor is in the group with this very number and type, so the drop comes from the
        // type and not from an unknown device.
        Fixture f(group({ant(AntSensorType::SPEED_AND_CADENCE, CADENCE_SENSOR)}));
        f.hub.sendCadence(CADENCE_SENSOR, AntSensorType::SPEED_AND_CADENCE, 85);
        QCOMPARE(f.cadence.count(), 0);
    }

    void pedalBalanceComesFromThePowerSource()
    {
        Fixture f(
            group({ant(AntSensorType::SMART_TRAINER, SENSED_TRAINER), ant(AntSensorType::POWER, SENSED_POWER_METER)}));
        // Balance follows the power source. The trainer's 48 passes while there is none; the
        // meter's power reading, not a balance reading, then makes it the source, so 49 is dropped
        // and 51 passes.
        f.hub.sendPedalBalance(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 48);
        f.hub.sendPower(SENSED_POWER_METER, AntSensorType::POWER, 200);
        f.hub.sendPedalBalance(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 49);
        f.hub.sendPedalBalance(SENSED_POWER_METER, AntSensorType::POWER, 51);
        QCOMPARE(values(f.balance), QList<int>({48, 51}));
    }

    void fixedPower()
    {
        auto fixed = group({}, SimulationSetting::FIXED_POWER);
        fixed.setFixedPower(200);
        Fixture f(fixed);
        // This early step must also leave the value alone: the first power after initialize is
        // 200, not 205.
        f.sensors.increaseFixedPower();
        QCOMPARE(f.power.count(), 0); // not active before initialize

        f.sensors.initialize();
        // This waits in real time on the event loop; the fixture's clock plays no part. Later
        // comparisons take the first value because more may have arrived by then.
        QVERIFY(f.power.wait(1000));
        QCOMPARE(values(f.power).first(), 200);
        // The expected cadence is a third of the power and the heart rate half of it, both cut to
        // whole numbers: 200 gives 66 and 100, and 205 gives 68 and 102.
        QCOMPARE(values(f.cadence).first(), 66);
        QCOMPARE(values(f.heartRate).first(), 100);

        // With the spies emptied, the full lists show that one step sends each value once and at
        // once, without waiting for the event loop.
        f.clearSpies();
        f.sensors.increaseFixedPower();
        QCOMPARE(values(f.power), QList<int>({205}));
        QCOMPARE(values(f.cadence), QList<int>({68}));
        QCOMPARE(values(f.heartRate), QList<int>({102}));
    }

    // A step is 5 watts and the result doesn't go below zero. A step down from 0 still sends its
    // 0, and 3005 shows that the 2048 limit on measured power doesn't apply here.
    void fixedPowerSteps_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("increase");
        QTest::addColumn<int>("expected");
        QTest::newRow("down from 5") << 5 << false << 0;
        QTest::newRow("down from 6") << 6 << false << 1;
        QTest::newRow("down from 0") << 0 << false << 0;
        QTest::newRow("up from -5") << -5 << true << 0;
        QTest::newRow("up from -4") << -4 << true << 1;
        QTest::newRow("up from 3000") << 3000 << true << 3005;
    }

    void fixedPowerSteps()
    {
        QFETCH(int, start);
        QFETCH(bool, increase);
        QFETCH(int, expected);
        auto fixed = group({}, SimulationSetting::FIXED_POWER);
        fixed.setFixedPower(start);
        Fixture f(fixed);
        f.sensors.initialize();
        // Drops whatever initialize sent, so that the list holds the result of the step alone.
        f.clearSpies();
        increase ? f.sensors.increaseFixedPower() : f.sensors.decreaseFixedPower();
        QCOMPARE(values(f.power), QList<int>({expected}));
    }

    void virtualPowerFromWheelSpeed()
    {
        auto virtualGroup = group({ant(AntSensorType::SPEED, SPEED_SENSOR)}, SimulationSetting::VIRTUAL_POWER);
        virtualGroup.setTrainer(velomira::model::GENERIC_FLUID_TRAINER);
        virtualGroup.setWheelCircumferenceInMM(2100);
        Fixture f(virtualGroup);
        f.hub.sendWheelSpeed(SPEED_SENSOR, AntSensorType::SPEED, 300);
        // Millimetres and turns per minute become metres per second: 2.1 m times 300 is 630 m a
        // minute, or 10.5 m/s. The expected power comes from the same trainer function, so the
        // test checks this conversion and the cut to a whole number, not the power curve.
        const double speed = 2100 * 0.001 * 300 / 60.0;
        const int expected =
            int(velomira::model::virtualPowerFunctionForTrainer(velomira::model::GENERIC_FLUID_TRAINER)(speed));
        QCOMPARE(values(f.power), QList<int>({expected}));
    }

    void wheelSpeedGivesNoPowerWhenMeasured()
    {
        // The same reading as in the virtual power test, but with the group's default setting,
        // which takes power from measurements alone.
        Fixture f(group({ant(AntSensorType::SPEED, SPEED_SENSOR)}));
        f.hub.sendWheelSpeed(SPEED_SENSOR, AntSensorType::SPEED, 300);
        QCOMPARE(f.power.count(), 0);
    }

    void lostAndReturningHeartRateStrap()
    {
        LogCapture log;
        Fixture f(group({ant(AntSensorType::HEART_RATE, HEART_STRAP)}));
        f.hub.sendHeartRate(HEART_STRAP, AntSensorType::HEART_RATE, 140);
        // At exactly 10000 ms the strap isn't lost yet, unlike a power source, which is released
        // at that moment. The check therefore logs nothing and sends no zero.
        f.advanceMs(10000);
        f.checkLost();
        QCOMPARE(log.count(QStringLiteral("Lost sensor HeartRate")), 0);
        // At 10500 ms the strap counts as lost. Both this check and the one at 11500 ms send a
        // zero, but the message is logged once.
        f.advanceMs(500);
        f.checkLost();
        f.advanceMs(1000);
        f.checkLost();
        QCOMPARE(log.count(QStringLiteral("Lost sensor HeartRate")), 1);
        QCOMPARE(values(f.heartRate), QList<int>({140, 0, 0}));

        f.hub.sendHeartRate(HEART_STRAP, AntSensorType::HEART_RATE, 138);
        // By this check the return must have been logged, and no further zero may follow the 138.
        f.checkLost();
        QCOMPARE(log.count(QStringLiteral("Sensor back HeartRate")), 1);
        QCOMPARE(values(f.heartRate), QList<int>({140, 0, 0, 138}));
    }

    // The setting travels as an int column and is cast back in the test. Two checks run after the
    // loss, so virtual power, which depends on the wheel speed, gets two zeros and measured power
    // none.
    void lostSpeedSensor_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("zeros");
        QTest::newRow("virtual") << int(SimulationSetting::VIRTUAL_POWER) << 2;
        QTest::newRow("measured") << int(SimulationSetting::MEASURED_POWER) << 0;
    }

    void lostSpeedSensor()
    {
        QFETCH(int, setting);
        QFETCH(int, zeros);
        Fixture f(group({ant(AntSensorType::SPEED, SPEED_SENSOR)}, SimulationSetting(setting)));
        // The sensor must have been heard once before it can fall silent. The spies are cleared
        // next, so a power value caused by this reading isn't counted.
        f.hub.sendWheelSpeed(SPEED_SENSOR, AntSensorType::SPEED, 0);
        f.clearSpies();
        f.advanceMs(10001);
        f.checkLost();
        f.advanceMs(1000);
        f.checkLost();
        // The round brackets matter: they make a list of as many zeros as the row asks for, while
        // braces would make a list of two elements.
        QCOMPARE(values(f.power), QList<int>(zeros, 0));
    }

    // The released trainer supplies the power now; zeros for the silent power
    // meter would be false drops in the ride.
    void lostPowerMeterSendsNoZerosWhileTrainerSuppliesPower()
    {
        Fixture f(
            group({ant(AntSensorType::SMART_TRAINER, SENSED_TRAINER), ant(AntSensorType::POWER, SENSED_POWER_METER)}));
        f.hub.sendPower(SENSED_POWER_METER, AntSensorType::POWER, 200);
        f.hub.sendCadence(SENSED_POWER_METER, AntSensorType::POWER, 85);
        // The meter's silence reaches the limit, so the trainer's next readings take over both
        // power and cadence before any check runs.
        f.advanceMs(10000);
        f.hub.sendPower(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 190);
        f.hub.sendCadence(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 84);
        f.advanceMs(1000);
        f.hub.sendPower(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 191);
        f.hub.sendCadence(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 83);
        // The meter has now been silent for 11000 ms and is overdue, but it no longer supplies
        // either value, so the check sends no zeros.
        f.checkLost();
        f.advanceMs(1000);
        // Cadence isn't repeated in this round. Its last trainer reading is just 1000 ms old, so
        // the check must not add a zero there either.
        f.hub.sendPower(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 192);
        f.checkLost();
        QCOMPARE(values(f.power), QList<int>({200, 190, 191, 192}));
        QCOMPARE(values(f.cadence), QList<int>({85, 84, 83}));
    }

    void lostPowerMeterThatSuppliesPowerSendsZeros()
    {
        Fixture f(
            group({ant(AntSensorType::SMART_TRAINER, SENSED_TRAINER), ant(AntSensorType::POWER, SENSED_POWER_METER)}));
        f.hub.sendPower(SENSED_POWER_METER, AntSensorType::POWER, 200);
        f.hub.sendCadence(SENSED_POWER_METER, AntSensorType::POWER, 85);
        // The trainer is in the group but has sent nothing, so the meter is still the source of
        // both values when it is lost, and each of the two checks sends a zero for both.
        f.advanceMs(10001);
        f.checkLost();
        f.advanceMs(1000);
        f.checkLost();
        QCOMPARE(values(f.power), QList<int>({200, 0, 0}));
        QCOMPARE(values(f.cadence), QList<int>({85, 0, 0}));
    }

    void lostPowerMeterKeepsCadenceSensorsCadence()
    {
        Fixture f(group({ant(AntSensorType::POWER, SENSED_POWER_METER), ant(AntSensorType::CADENCE, CADENCE_SENSOR)}));
        f.hub.sendPower(SENSED_POWER_METER, AntSensorType::POWER, 200);
        f.hub.sendCadence(CADENCE_SENSOR, AntSensorType::CADENCE, 88);
        f.advanceMs(10001);
        // Sent before the check, this keeps the cadence sensor from being overdue itself. The
        // meter's loss then brings a zero for power, while cadence stays at 89.
        f.hub.sendCadence(CADENCE_SENSOR, AntSensorType::CADENCE, 89);
        f.checkLost();
        QCOMPARE(values(f.power), QList<int>({200, 0}));
        QCOMPARE(values(f.cadence), QList<int>({88, 89}));
    }

    void lostTrainerSendsZerosOnlyForWhatItSupplies()
    {
        Fixture f(
            group({ant(AntSensorType::SMART_TRAINER, SENSED_TRAINER), ant(AntSensorType::CADENCE, CADENCE_SENSOR)}));
        f.hub.sendPower(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 180);
        f.hub.sendCadence(CADENCE_SENSOR, AntSensorType::CADENCE, 90);
        // Dropped, since the cadence sensor holds the source. When the trainer is lost later,
        // power gets a zero and cadence doesn't.
        f.hub.sendCadence(SENSED_TRAINER, AntSensorType::SMART_TRAINER, 91);
        f.advanceMs(10001);
        f.hub.sendCadence(CADENCE_SENSOR, AntSensorType::CADENCE, 92);
        f.checkLost();
        QCOMPARE(values(f.power), QList<int>({180, 0}));
        QCOMPARE(values(f.cadence), QList<int>({90, 92}));
    }
};

// Runs the tests with a QCoreApplication and no window system; its event loop is what the wait for
// fixed power relies on. The moc output has to be included below because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestSensors)
#include "tst_sensors.moc"
