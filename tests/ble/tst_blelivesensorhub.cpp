/*
 * Tests BleLiveSensorHub against fake peripherals: a sensor group is saved as the selected one,
 * the hub loads it when constructed, links its Bluetooth sensors one after the other and passes
 * their decoded readings on with a sensor type attached. The group, the fake devices and their
 * services must therefore be in place before makeHub(). Tests of rescue scans and of giving up
 * move the clock, and those of session bookkeeping reload the configuration. The helpers at the
 * top build stored entries and raw notification bytes and turn a signal spy into comparable pairs.
 */
#include "ble/blefitnessmachinesensor.h"
#include "ble/blelivesensorhub.h"
#include "ble/bletacxfecsensor.h"
#include "ble/gattuuids.h"
#include "config/sensorconfiguration.h"
#include "config/settingsgroups.h"
#include "tests/support/ble/fakeperipheral.h"
#include "tests/support/testenvironment.h"

#include <QBluetoothLocalDevice>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace velomira::ble;
using namespace velomira::ble::test;
using velomira::ant::AntSensorType;
using namespace velomira::config;

namespace {

const QString TRAINER = QStringLiteral("C0:FF:EE:00:00:17");
const QString POWER = QStringLiteral("C0:FF:EE:00:00:0B");
const QString HR = QStringLiteral("C0:FF:EE:00:00:78");
const QString CSC = QStringLiteral("C0:FF:EE:00:00:7A");

SensorConfiguration ble(AntSensorType type, const QString& address, const QString& name = QStringLiteral("Device"),
                        BleTrainerProtocol protocol = FTMS)
{
    return SensorConfiguration(type, address, name, protocol);
}

void selectGroup(const std::vector<SensorConfiguration>& entries, SimulationSetting setting = MEASURED_POWER)
{
    // The map is keyed by sensor type, so a group holds one entry per type and a second entry of
    // the same type replaces the first.
    SensorMap sensors;
    for (const auto& entry : entries)
        sensors[entry.sensorType()] = entry;
    NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(
        NamedSensorConfigurationGroup(QStringLiteral("Test"), sensors, setting));
    NamedSensorConfigurationGroup::saveSelectedConfigurationGroup(QStringLiteral("Test"));
}

QByteArray heartRate(int bpm)
{
    // Flag bit 0 announces a 16-bit value, low byte first: 256 becomes 00 01. The explicit size
    // keeps zero bytes from cutting the array short.
    const char bytes[] = {0x01, char(bpm & 0xFF), char(bpm >> 8)};
    return QByteArray(bytes, sizeof bytes);
}

QByteArray bikeData(int watts, int cadenceRpm, int heartRateBpm)
{
    // flags: no speed, cadence, power, heart rate
    const int halfRpm = cadenceRpm * 2;
    // 0x45 and 0x02 form 0x0245. Bit 0 being set means that speed is absent; bits 2, 6 and 9
    // announce the other three fields. A cadence of 85 goes in as 170 half turns, aa 00. Heart
    // rate has one byte here, so 255 is its limit.
    const char bytes[] = {0x45, 0x02, char(halfRpm & 0xFF), char(halfRpm >> 8), char(watts & 0xFF), char(watts >> 8),
                          char(heartRateBpm)};
    return QByteArray(bytes, sizeof bytes);
}

QByteArray cyclingPower(int watts, int balanceByte)
{
    // Flag bit 0 announces the balance byte, which counts half percents: 100 stands for 50 %.
    // Watts take two bytes and are read back as signed, so 0xFFFB arrives as -5.
    const char bytes[] = {0x01, 0x00, char(watts & 0xFF), char(watts >> 8), char(balanceByte)};
    return QByteArray(bytes, sizeof bytes);
}

QByteArray csc(quint32 wheel, int wheelTime, int crank, int crankTime)
{
    // Flags 0x03 announce both wheel and crank data. The wheel count has 32 bits, the crank count
    // 16, and both times count 1/1024 s, so 1024 is one second.
    const char bytes[] = {0x03, char(wheel & 0xFF), char((wheel >> 8) & 0xFF), char((wheel >> 16) & 0xFF),
                          char(wheel >> 24), char(wheelTime & 0xFF), char(wheelTime >> 8), char(crank & 0xFF),
                          char(crank >> 8), char(crankTime & 0xFF), char(crankTime >> 8)};
    return QByteArray(bytes, sizeof bytes);
}

// One hub signal as (sensor type, value) pairs.
QList<QPair<int, int>> readings(const QSignalSpy& spy)
{
    // The type numbers in the expected pairs are 11 power, 17 smart trainer, 120 heart rate, 122
    // cadence and 123 speed.
    QList<QPair<int, int>> result;
    for (const auto& call : spy) {
        // The first argument is expected to be 0. Another value adds a (-1, -1) pair, which makes
        // the comparison fail without a separate check in the tests.
        if (call.at(0).toInt() != 0)
            result << qMakePair(-1, -1);
        result << qMakePair(int(call.at(1).value<AntSensorType>()), call.at(2).toInt());
    }
    return result;
}

} // namespace

class TestBleLiveSensorHub : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> sandbox;
    std::unique_ptr<FakeBleEnvironment> env;
    std::map<QString, std::unique_ptr<FakePeripheral>> devices;

    FakePeripheral* device(const QString& address, const QString& name = QStringLiteral("Device"))
    {
        // Creates and registers the peripheral on first use; later calls return the same object
        // and ignore the name. A test that needs a certain name has to pass it in its first call.
        auto& slot = devices[address];
        if (!slot) {
            slot = std::make_unique<FakePeripheral>(address, name);
            env->backend.add(slot.get());
        }
        return slot.get();
    }

    std::unique_ptr<BleLiveSensorHub> makeHub() { return std::make_unique<BleLiveSensorHub>(nullptr, env->context()); }

    // Clock times at which rescue scans started, up to a given time.
    QList<qint64> scanStartsUntil(qint64 end)
    {
        // Jumps from one timer deadline to the next, so a start is recorded at its exact time. The
        // clock stops at the last deadline within the limit, which can be before end.
        QList<qint64> starts;
        int seen = env->backend.scansStarted;
        while (env->clock.nowMs() < end) {
            const qint64 next = env->clock.nextDeadlineIn();
            if (next < 0 || env->clock.nowMs() + next > end)
                break;
            env->clock.advance(next);
            if (env->backend.scansStarted != seen) {
                seen = env->backend.scansStarted;
                starts << env->clock.nowMs();
            }
        }
        return starts;
    }

private slots:
    void init()
    {
        sandbox = std::make_unique<velomira::test::TestEnvironment>();
        env = std::make_unique<FakeBleEnvironment>();
    }

    void cleanup()
    {
        settle();
        devices.clear();
        env.reset();
        sandbox.reset();
    }

    void firstAttemptsRunOneAfterTheOther()
    {
        device(TRAINER)->addFitnessMachineService();
        // The trainer uses up its whole step, so the other two show whether they wait for it.
        device(TRAINER)->neverConnects = true;
        device(POWER)->addCyclingPowerService();
        device(HR)->addHeartRateService();
        selectGroup({ble(AntSensorType::SMART_TRAINER, TRAINER), ble(AntSensorType::POWER, POWER),
                     ble(AntSensorType::HEART_RATE, HR)});
        auto hub = makeHub();
        QVERIFY(hub->fitnessMachineTrainer());
        QVERIFY(!hub->tacxFecTrainer());
        QCOMPARE(device(TRAINER)->connectAttempts(), 1);
        QCOMPARE(device(POWER)->connectAttempts(), 0);
        env->clock.advance(BleLiveSensorHub::CONNECT_STEP_CAP_MS - 1);
        QCOMPARE(device(POWER)->connectAttempts(), 0);
        env->clock.advance(1);
        // The trainer's step hit its cap; the power meter connects, then the strap.
        QCOMPARE(device(POWER)->connectAttempts(), 1);
        QCOMPARE(device(HR)->connectAttempts(), 1);
        QVERIFY(device(POWER)->isLinked());
        QVERIFY(device(HR)->isLinked());
    }

    void readingsAreTaggedAndPassedOnAsDecoded()
    {
        device(HR)->addHeartRateService();
        device(POWER)->addCyclingPowerService();
        device(CSC)->addCscService();
        selectGroup({ble(AntSensorType::HEART_RATE, HR), ble(AntSensorType::POWER, POWER),
                     ble(AntSensorType::SPEED, CSC)});
        auto hub = makeHub();
        settle();
        QSignalSpy hr(hub.get(), &BleLiveSensorHub::heartRateReceived);
        QSignalSpy power(hub.get(), &BleLiveSensorHub::powerReceived);
        QSignalSpy balance(hub.get(), &BleLiveSensorHub::pedalBalanceReceived);
        QSignalSpy cadence(hub.get(), &BleLiveSensorHub::cadenceReceived);
        QSignalSpy wheel(hub.get(), &BleLiveSensorHub::wheelSpeedReceived);

        for (int bpm : {256, 257})
            device(HR)->notify(gatt::HEART_RATE_SERVICE, gatt::HEART_RATE_MEASUREMENT, heartRate(bpm));
        device(POWER)->notify(gatt::CYCLING_POWER_SERVICE, gatt::CYCLING_POWER_MEASUREMENT, cyclingPower(2048, 100));
        device(POWER)->notify(gatt::CYCLING_POWER_SERVICE, gatt::CYCLING_POWER_MEASUREMENT, cyclingPower(2049, 202));
        device(POWER)->notify(gatt::CYCLING_POWER_SERVICE, gatt::CYCLING_POWER_MEASUREMENT, cyclingPower(0xFFFB, 0));
        // Speed and cadence need two measurements; the first is only the baseline. From it to the
        // second, 10 wheel turns and 2 crank turns take 1024/1024 s, which gives 600 and 120 per
        // minute.
        device(CSC)->notify(gatt::CSC_SERVICE, gatt::CSC_MEASUREMENT, csc(0, 0, 0, 0));
        device(CSC)->notify(gatt::CSC_SERVICE, gatt::CSC_MEASUREMENT, csc(10, 1024, 2, 1024));

        // Out-of-range values pass: the fusion drops them, so the limits live there alone.
        QCOMPARE(readings(hr), (QList<QPair<int, int>> {{120, 256}, {120, 257}}));
        QCOMPARE(readings(power), (QList<QPair<int, int>> {{11, 2048}, {11, 2049}, {11, -5}}));
        // Three measurements give two balance readings: 100 is 50 % and 0 is 0 %, but 202 would be
        // 101 % and produces none, although its power reading does pass.
        QCOMPARE(readings(balance), (QList<QPair<int, int>> {{11, 50}, {11, 0}}));
        // Only a speed entry: its cadence is tagged as a cadence sensor, wheel revolutions as speed.
        QCOMPARE(readings(cadence), (QList<QPair<int, int>> {{122, 120}}));
        QCOMPARE(readings(wheel), (QList<QPair<int, int>> {{123, 600}}));
    }

    void powerMeterThatIsTheTrainerReadsThroughTheTrainer()
    {
        device(TRAINER)->addFitnessMachineService();
        // The power entry has the same address in lower case: addresses must match regardless of
        // case, or a second link to the trainer would be made.
        selectGroup({ble(AntSensorType::SMART_TRAINER, TRAINER), ble(AntSensorType::POWER, TRAINER.toLower()),
                     ble(AntSensorType::CADENCE, TRAINER)});
        auto hub = makeHub();
        settle();
        QCOMPARE(device(TRAINER)->connectAttempts(), 1);
        QSignalSpy power(hub.get(), &BleLiveSensorHub::powerReceived);
        QSignalSpy cadence(hub.get(), &BleLiveSensorHub::cadenceReceived);
        QSignalSpy hr(hub.get(), &BleLiveSensorHub::heartRateReceived);
        device(TRAINER)->notify(gatt::FITNESS_MACHINE_SERVICE, gatt::INDOOR_BIKE_DATA, bikeData(180, 85, 130));
        QCOMPARE(readings(power), (QList<QPair<int, int>> {{17, 180}, {11, 180}}));
        // Like power, cadence is reported twice from one notification. The second copy carries the
        // power type 11 and not the cadence type 122, even though the group has a cadence entry.
        QCOMPARE(readings(cadence), (QList<QPair<int, int>> {{17, 85}, {11, 85}}));
        // No heart-rate entry at all: the trainer's heart rate is used.
        QCOMPARE(readings(hr), (QList<QPair<int, int>> {{120, 130}}));
    }

    void cadenceSensorThatIsTheTrainer_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("attempts");
        // With measured power the cadence entry is served by the trainer's own link, so one
        // attempt is made. With virtual power the same device gets a second link for cadence.
        QTest::newRow("measured power: no second link") << int(MEASURED_POWER) << 1;
        QTest::newRow("virtual power: its own link") << int(VIRTUAL_POWER) << 2;
    }

    void cadenceSensorThatIsTheTrainer()
    {
        QFETCH(int, setting);
        QFETCH(int, attempts);
        device(TRAINER)->addFitnessMachineService();
        device(TRAINER)->addCscService();
        selectGroup({ble(AntSensorType::SMART_TRAINER, TRAINER), ble(AntSensorType::CADENCE, TRAINER)},
                    SimulationSetting(setting));
        auto hub = makeHub();
        settle();
        QCOMPARE(device(TRAINER)->connectAttempts(), attempts);
        QSignalSpy cadence(hub.get(), &BleLiveSensorHub::cadenceReceived);
        device(TRAINER)->notify(gatt::FITNESS_MACHINE_SERVICE, gatt::INDOOR_BIKE_DATA, bikeData(100, 90, 0));
        // One reading in both rows, tagged as the trainer's: a second link must not turn the same
        // bike data into another one.
        QCOMPARE(readings(cadence), (QList<QPair<int, int>> {{17, 90}}));
    }

    void antHeartRateEntrySuppressesTheTrainersHeartRate()
    {
        device(TRAINER)->addFitnessMachineService();
        // The heart-rate entry is an ANT one, with a number instead of an address. Its presence
        // alone keeps the trainer's 140 bpm back, whereas a group without a heart-rate entry would
        // use that value.
        selectGroup({ble(AntSensorType::SMART_TRAINER, TRAINER),
                     SensorConfiguration(AntSensorType::HEART_RATE, 4711, velomira::ant::ProductInformation())});
        auto hub = makeHub();
        settle();
        QSignalSpy hr(hub.get(), &BleLiveSensorHub::heartRateReceived);
        device(TRAINER)->notify(gatt::FITNESS_MACHINE_SERVICE, gatt::INDOOR_BIKE_DATA, bikeData(100, 90, 140));
        QCOMPARE(hr.count(), 0);
    }

    void trainerProtocolChoosesTheLink()
    {
        device(TRAINER)->addTacxFecService();
        device(TRAINER)->addCyclingPowerService();
        // The protocol of the stored entry selects the class of link. Power for this trainer
        // arrives through its cycling power service and is tagged 17, as the trainer's.
        selectGroup({ble(AntSensorType::SMART_TRAINER, TRAINER, QStringLiteral("Tacx Flux"), TACX_FEC)});
        auto hub = makeHub();
        settle();
        QVERIFY(hub->tacxFecTrainer());
        QVERIFY(!hub->fitnessMachineTrainer());
        QVERIFY(hub->tacxFecTrainer()->isConnected());
        QSignalSpy power(hub.get(), &BleLiveSensorHub::powerReceived);
        // Written by hand because cyclingPower() always adds a balance byte: flags 0, then 200 W
        // as c8 00.
        const char bytes[] = {0x00, 0x00, char(0xC8), 0x00};
        device(TRAINER)->notify(gatt::CYCLING_POWER_SERVICE, gatt::CYCLING_POWER_MEASUREMENT, QByteArray(bytes, 4));
        QCOMPARE(readings(power), (QList<QPair<int, int>> {{17, 200}}));
    }

    void reloadReplacesTheLinks()
    {
        device(TRAINER)->addFitnessMachineService();
        selectGroup({ble(AntSensorType::SMART_TRAINER, TRAINER)});
        auto hub = makeHub();
        settle();
        // The QPointer turns null once the old link object is deleted. That is checked only after
        // settle(), which leaves room for a deletion deferred past the reload.
        QPointer<BleFitnessMachineSensor> first = hub->fitnessMachineTrainer();
        QVERIFY(first);
        hub->reloadConfiguration();
        QVERIFY(hub->fitnessMachineTrainer() != first.data());
        settle();
        QVERIFY(!first);
        QVERIFY(hub->fitnessMachineTrainer()->isConnected());
        QCOMPARE(device(TRAINER)->connectAttempts(), 2);
    }

    void aLinkWithoutItsServiceDoesNotStarveRescueScans()
    {
        device(HR)->addCscService(); // connects, but offers no heart-rate service
        selectGroup({ble(AntSensorType::HEART_RATE, HR, QStringLiteral("Strap"))});
        auto hub = makeHub();
        settle();
        // The radio link is up although the sensor is unusable, so the hub must not take a link
        // alone as success.
        QVERIFY(device(HR)->isLinked());
        QTest::ignoreMessage(QtInfoMsg, "BleLiveSensorHub: rescue scan has found nothing in 10 tries; still looking, "
                                        "but every 120 s from now on");
        // The strap is not advertising, so no scan finds it. Counted from origin, the first eleven
        // scans start at 30000, 72000, up to 450000 ms, and the twelfth 132000 ms later, at
        // 582000, so a span of 600000 ms holds twelve.
        const QList<qint64> starts = scanStartsUntil(env->clock.nowMs() + 600000);
        QVERIFY(starts.size() >= 12);
        const qint64 origin = starts.first() - BleLiveSensorHub::FIRST_RESCUE_CHECK_MS;
        for (int i = 0; i < 11; ++i)
            QCOMPARE(starts.at(i) - origin, 30000 + i * 42000);
        // After eleven fruitless scans the checks slow down to every 120 s.
        QCOMPARE(starts.at(11) - starts.at(10), 12000 + 120000);
        QCOMPARE(env->backend.scanTimeouts.first(), BleLiveSensorHub::RESCUE_SCAN_TIMEOUT_MS);

        // A scan that finds the sensor resets the count: the next interval is 30 s again.
        env->backend.advertising << device(HR);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("rescue scan found HR at .* -- already connecting, took the "
                                                           "discovered info and left it alone"));
        // The first scan in this span finds the strap; the gap to the second shows the interval
        // after the reset.
        const QList<qint64> later = scanStartsUntil(env->clock.nowMs() + 400000);
        QVERIFY(later.size() >= 2);
        QCOMPARE(later.at(1) - later.at(0), 12000 + 30000);
    }

    void rescueScanAdoptsTheDiscoveredDevice()
    {
        // Stored by its system identifier, which connecting by address cannot reach.
        const QBluetoothUuid identifier(QStringLiteral("{4f1c2a3b-5d6e-4f70-8192-a3b4c5d6e7f8}"));
        device(HR, QStringLiteral("Strap"))->addHeartRateService();
        device(HR)->advertisedIdentifier = identifier;
        env->backend.advertising << device(HR);
        // The identifier is stored in upper case, so matching it with the advertised one must not
        // depend on case.
        selectGroup({ble(AntSensorType::HEART_RATE, identifier.toString().toUpper(), QStringLiteral("Strap"))});
        auto hub = makeHub();
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("rescue scan found HR at C0:FF:EE:00:00:78 -- reconnecting "
                                                           "with the DISCOVERED device info"));
        // Steps from timer to timer until the strap is linked; the bound of 200 ends the loop if
        // that does not happen.
        for (int i = 0; i < 200 && !device(HR)->isLinked(); ++i)
            env->clock.advanceToNextTimer();
        QVERIFY(device(HR)->isLinked());
        QCOMPARE(env->backend.scansStarted, 1);
        QSignalSpy hr(hub.get(), &BleLiveSensorHub::heartRateReceived);
        device(HR)->notify(gatt::HEART_RATE_SERVICE, gatt::HEART_RATE_MEASUREMENT, heartRate(99));
        QCOMPARE(readings(hr), (QList<QPair<int, int>> {{120, 99}}));

        // With every sensor connected the next check ends the rescue checks.
        env->clock.advance(3600000);
        QCOMPARE(env->backend.scansStarted, 1);
    }

    void notRespondingSensorsAreNamedAndLeftOut()
    {
        device(HR)->addHeartRateService();
        device(HR)->neverConnects = true;
        device(TRAINER)->addFitnessMachineService();
        device(TRAINER)->neverConnects = true;
        // The stored name is blank, so the hub has to fall back to a generic one, "Your heart-rate
        // strap".
        selectGroup({ble(AntSensorType::HEART_RATE, HR, QStringLiteral("  ")),
                     ble(AntSensorType::SMART_TRAINER, TRAINER)});
        auto hub = makeHub();
        QSignalSpy notResponding(hub.get(), &BleLiveSensorHub::sensorNotResponding);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("BLE-HR: .* not responding"));
        // Twenty minutes are long enough for the strap to be given up. The trainer does not
        // connect either, but it causes no signal and stays in the search.
        env->clock.advance(20 * 60 * 1000);
        QCOMPARE(notResponding.count(), 1);
        QCOMPARE(notResponding.first().at(0).toString(), QStringLiteral("Your heart-rate strap"));
        QCOMPARE(hub->notRespondingSensorNames(), QStringList {"Your heart-rate strap"});

        // The trainer is still looked for; the strap no longer.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("still missing FTMS trainer ;"));
        const int before = env->backend.scansStarted;
        env->clock.advance(5 * 60 * 1000);
        QVERIFY(env->backend.scansStarted > before);
    }

    void powerMeterThatOffersTrainerControl()
    {
        // The device is stored as a power meter but also offers the fitness machine service, which
        // makes the hub treat it as a trainer. It reports the name once by signal and keeps it for
        // later queries.
        device(POWER, QStringLiteral("KICKR"))->addCyclingPowerService();
        device(POWER)->addFitnessMachineService();
        selectGroup({ble(AntSensorType::POWER, POWER, QStringLiteral("KICKR"))});
        auto hub = makeHub();
        QSignalSpy isTrainer(hub.get(), &BleLiveSensorHub::powerDeviceIsTrainer);
        settle();
        QCOMPARE(isTrainer.count(), 1);
        QCOMPARE(isTrainer.first().at(0).toString(), QStringLiteral("KICKR"));
        QCOMPARE(hub->powerDeviceTrainerName(), QStringLiteral("KICKR"));
    }

    void sessionHealthIsCountedAtReload()
    {
        device(POWER)->addCyclingPowerService();
        device(HR)->addHeartRateService();
        device(HR)->neverConnects = true;
        SensorHealthSettings().setFailedSessions(POWER, 3);
        SensorHealthSettings().setFailedSessions(HR, 4);
        selectGroup({ble(AntSensorType::POWER, POWER), ble(AntSensorType::HEART_RATE, HR)});
        auto hub = makeHub();
        settle();
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("BleLiveSensorHub: HR at " + HR
                                                           + " did not connect in a session where other sensors did -- "
                                                             "5 session\\(s\\) in a row"));
        // The reload closes the session. The power meter connected, so its 3 goes to 0; the strap
        // failed while another sensor worked, so its 4 becomes 5.
        hub->reloadConfiguration();
        QCOMPARE(SensorHealthSettings().failedSessions(HR), 5);
        QCOMPARE(SensorHealthSettings().failedSessions(POWER), 0);
    }

    void aSessionWithoutAnyConnectionChargesNobody()
    {
        device(HR)->addHeartRateService();
        device(HR)->neverConnects = true;
        selectGroup({ble(AntSensorType::HEART_RATE, HR)});
        auto hub = makeHub();
        settle();
        hub->reloadConfiguration();
        // With no sensor connected, the failure says nothing about this one in particular, so its
        // count stays 0.
        QCOMPARE(SensorHealthSettings().failedSessions(HR), 0);
    }

    void staleSensorWarnings_data()
    {
        QTest::addColumn<int>("failedSessions");
        QTest::addColumn<bool>("neverRemind");
        QTest::addColumn<bool>("warned");
        // The rows sit on both sides of the threshold: 10 failed sessions warn, 9 do not, and a
        // suppressed reminder silences the warning even at 10.
        QTest::newRow("10 sessions") << 10 << false << true;
        QTest::newRow("10 sessions, reminders off") << 10 << true << false;
        QTest::newRow("9 sessions") << 9 << false << false;
    }

    void staleSensorWarnings()
    {
        QFETCH(int, failedSessions);
        QFETCH(bool, neverRemind);
        QFETCH(bool, warned);
        SensorHealthSettings().setFailedSessions(HR, failedSessions);
        SensorHealthSettings().setRemindSuppressed(HR, neverRemind);
        selectGroup({ble(AntSensorType::HEART_RATE, HR, QStringLiteral("Polar H10"))});
        // Either expectation has to be registered before the hub is built, or a warning from its
        // constructor would go unchecked.
        if (warned)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("BleLiveSensorHub: STALE SENSOR -- .* Polar H10 at " + HR
                                                                  + " has failed to connect in 10 consecutive sessions"));
        else
            QTest::failOnWarning(QRegularExpression("STALE SENSOR"));
        auto hub = makeHub();
        settle();
    }

    void withoutAnAdapterItSaysSoOnce()
    {
        // Removes the adapter but leaves a working strap, so the zero attempts at the end come
        // from the missing adapter.
        env->backend.adapters.clear();
        device(HR)->addHeartRateService();
        selectGroup({ble(AntSensorType::HEART_RATE, HR)});
        QTest::ignoreMessage(QtWarningMsg, "BleLiveSensorHub: no Bluetooth adapter found -- the Bluetooth sensors of "
                                           "this configuration stay unconnected");
        // The one warning is due here. failOnWarning() follows the construction, so a repeat
        // during the reload or the hour after it fails the test.
        auto hub = makeHub();
        QTest::failOnWarning(QRegularExpression("no Bluetooth adapter"));
        hub->reloadConfiguration();
        env->clock.advance(3600000);
        QCOMPARE(device(HR)->connectAttempts(), 0);
        QCOMPARE(env->backend.scansStarted, 0);
    }

    void systemBluetoothWithoutAdapterRunsOn()
    {
        // This test uses the machine's real Bluetooth stack instead of the fakes, so it can run
        // only where no adapter is present.
        if (!QBluetoothLocalDevice::allDevices().isEmpty())
            QSKIP("this machine has a Bluetooth adapter");
        selectGroup({ble(AntSensorType::HEART_RATE, HR)});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no Bluetooth adapter found"));
        BleLiveSensorHub hub;
        QVERIFY(hub.notRespondingSensorNames().isEmpty());
        QVERIFY(!hub.fitnessMachineTrainer());
    }
};

QTEST_GUILESS_MAIN(TestBleLiveSensorHub)
#include "tst_blelivesensorhub.moc"
