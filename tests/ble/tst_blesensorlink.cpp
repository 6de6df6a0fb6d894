/*
 * Drives heart-rate, power and speed/cadence sensors against fake peripherals and checks
 * connecting, retrying, device adoption and the decoded signals. Before each test init() builds a
 * fresh environment and a heart-rate strap; the test then creates a sensor on env->context(),
 * connects it and watches it through signal spies. settle() finishes pending work and env->clock
 * moves time, so waits of many minutes can be checked to the millisecond without real waiting.
 * Tests for the other sensors register a peripheral of their own with the same backend.
 */
#include "ble/blecyclingpowersensor.h"
#include "ble/blecyclingspeedcadencesensor.h"
#include "ble/bleheartratesensor.h"
#include "ble/blesensorlog.h"
#include "ble/gattuuids.h"
#include "tests/support/ble/bletestdata.h"
#include "tests/support/ble/fakeperipheral.h"

#include <QSignalSpy>
#include <QTest>

using namespace velomira::ble;
using namespace velomira::ble::test;

namespace {

const QString HR_ADDRESS = QStringLiteral("C0:FF:EE:00:00:01");
const QString POWER_ADDRESS = QStringLiteral("C0:FF:EE:00:00:02");
const QString CSC_ADDRESS = QStringLiteral("C0:FF:EE:00:00:03");

QBluetoothDeviceInfo infoFor(const QString& address, const QString& name = QStringLiteral("Sensor"))
{
    return leDevice(address, name);
}

// Power stays fixed at 200 W, so tests vary nothing but the crank data.
QByteArray crank(int revolutions, int eventTime)
{
    return powerMeasurement(200, revolutions, eventTime);
}

// Builds a measurement with flag 0x02, crank data only, followed by both counters in little-endian
// order. cscCrank(12, 1024) gives 02 0c 00 00 04. Bits above the lowest 16 are lost.
QByteArray cscCrank(int revolutions, int eventTime)
{
    const char bytes[] = {0x02, char(revolutions & 0xFF), char(revolutions >> 8), char(eventTime & 0xFF),
                          char(eventTime >> 8)};
    // The explicit size is needed because the data holds zero bytes, which would end a C string
    // early. The constructor copies the bytes, so the local array may go out of scope.
    return QByteArray(bytes, sizeof bytes);
}

} // namespace

class TestBleSensorLink : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBleEnvironment> env;
    // Owned here; the backend gets a plain pointer. A test that replaces the peripheral must
    // register the new one with env->backend again.
    std::unique_ptr<FakePeripheral> peripheral;

    // The times, on the fake clock, of the peripheral's next connection attempts.
    QList<qint64> attemptGaps(int count)
    {
        QList<qint64> gaps;
        // Attempts made before the call are the baseline, so the first gap runs from the call to
        // the next new attempt.
        int seen = peripheral->connectAttempts();
        qint64 last = env->clock.nowMs();
        // Stepping from timer to timer lands exactly on each deadline. If no timer is left the
        // list comes back shorter than asked, and the caller's comparison fails instead of looping
        // forever.
        while (gaps.size() < count && env->clock.advanceToNextTimer()) {
            // A timer may fire without starting an attempt, as the watchdog does. Its time stays
            // in the running gap: 12000 ms of watchdog and 2000 ms of waiting give one gap of
            // 14000.
            if (peripheral->connectAttempts() != seen) {
                seen = peripheral->connectAttempts();
                gaps << env->clock.nowMs() - last;
                last = env->clock.nowMs();
            }
        }
        return gaps;
    }

private slots:
    void init()
    {
        env = std::make_unique<FakeBleEnvironment>();
        peripheral = std::make_unique<FakePeripheral>(HR_ADDRESS, QStringLiteral("Strap"));
        peripheral->addHeartRateService();
        env->backend.add(peripheral.get());
    }

    void cleanup()
    {
        // A sink set by a test captures that test's local variables by reference. They are gone by
        // now, so the sink must be removed before settle() can cause more logging.
        sensorlog::setSink({});
        // Work left over from the test has to finish while the peripheral and the environment
        // still exist.
        settle();
        peripheral.reset();
        env.reset();
    }

    void connectsAndDecodesHeartRate()
    {
        BleHeartRateSensor link(nullptr, env->context());
        QSignalSpy connected(&link, &BleSensorBase::connected);
        QSignalSpy bpm(&link, &BleHeartRateSensor::heartRateUpdated);
        QSignalSpy rr(&link, &BleHeartRateSensor::rrIntervalUpdated);
        link.connectToDevice(infoFor(HR_ADDRESS));
        // The state changes inside connectToDevice(), before any pending work has run.
        QVERIFY(link.isConnecting());
        settle();

        QCOMPARE(connected.count(), 1);
        QVERIFY(link.isConnected());
        QVERIFY2(link.isConnecting(), "a live link still counts as connecting");
        // The single descriptor write is 0x0001 in little-endian order, the standard value that
        // turns notifications on.
        QCOMPARE(peripheral->descriptorWrites.size(), 1);
        QCOMPARE(peripheral->descriptorWrites.first().characteristic, gatt::HEART_RATE_MEASUREMENT);
        QCOMPARE(peripheral->descriptorWrites.first().value, QByteArray::fromHex("0100"));

        // Flags 0x10 announce RR intervals, 0x3c is 60 bpm, and 0x0400 is 1024 units of 1/1024 s,
        // which makes 1000 ms.
        peripheral->notify(gatt::HEART_RATE_SERVICE, gatt::HEART_RATE_MEASUREMENT, QByteArray::fromHex("103c0004"));
        QCOMPARE(ints(bpm), QList<int> {60});
        QCOMPARE(ints(rr), QList<int> {1000});
    }

    void otherCharacteristicsAreLoggedNotDecoded()
    {
        // The old strap is destroyed first, so two peripherals with this address never exist side
        // by side.
        peripheral.reset();
        peripheral = std::make_unique<FakePeripheral>(HR_ADDRESS, QStringLiteral("Strap"));
        const QBluetoothUuid location = gatt::uuid16(0x2A38);
        peripheral->addService(gatt::HEART_RATE_SERVICE, {{gatt::HEART_RATE_MEASUREMENT, QLowEnergyCharacteristic::Notify},
                                                          {location, QLowEnergyCharacteristic::Notify}});
        env->backend.add(peripheral.get());
        QList<QBluetoothUuid> logged;
        sensorlog::setSink([&](sensorlog::Direction direction, const QBluetoothUuid& service,
                               const QBluetoothUuid& characteristic, sensorlog::FrameKind kind, const QByteArray&) {
            // A failed QCOMPARE leaves just this lambda, not the test slot. The characteristic is
            // then not added to the list, so the comparison at the end fails as well.
            QCOMPARE(direction, sensorlog::Direction::In);
            QCOMPARE(service, gatt::HEART_RATE_SERVICE);
            QCOMPARE(kind, sensorlog::FrameKind::SteadyStateData);
            logged << characteristic;
        });
        BleHeartRateSensor link(nullptr, env->context());
        QSignalSpy bpm(&link, &BleHeartRateSensor::heartRateUpdated);
        link.connectToDevice(infoFor(HR_ADDRESS));
        settle();

        // Read as a heart-rate measurement, 00 48 would be a valid 72 bpm. The empty bpm spy
        // therefore shows that the characteristic is checked before decoding.
        peripheral->notifyAlways(gatt::HEART_RATE_SERVICE, location, QByteArray::fromHex("0048"));
        peripheral->notifyAlways(gatt::HEART_RATE_SERVICE, gatt::HEART_RATE_MEASUREMENT, QByteArray());
        QCOMPARE(bpm.count(), 0);
        QCOMPARE(logged, (QList<QBluetoothUuid> {location, gatt::HEART_RATE_MEASUREMENT}));
    }

    void deviceThatNeverAnswersBacksOffThenReportsNotResponding()
    {
        peripheral->neverConnects = true;
        BleHeartRateSensor link(nullptr, env->context());
        QSignalSpy notResponding(&link, &BleSensorBase::notResponding);
        QSignalSpy disconnected(&link, &BleSensorBase::disconnected);
        link.connectToDevice(infoFor(HR_ADDRESS, QStringLiteral("Strap")));

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("BLE-HR: Strap has not connected once in 10 attempts -- not responding; "
                                                "retrying every 300 s"));
        // Each attempt ends at the 12 s watchdog, then the back-off delay.
        const QList<qint64> expected {14000, 16000, 20000, 28000, 42000, 42000, 42000, 42000, 42000, 42000, 312000};
        // Without the 12 s watchdog the waits are 2, 4, 8 and 16 s, then 30 s six times, then 300
        // s. The long wait first follows the eleventh attempt.
        QCOMPARE(attemptGaps(expected.size()), expected);
        QCOMPARE(notResponding.count(), 1);
        QVERIFY(link.isNotResponding());
        // One more round shows that the slow rate persists and that the signal is not repeated.
        QCOMPARE(attemptGaps(1), QList<qint64> {312000});
        QCOMPARE(notResponding.count(), 1);
        // There was no established link to lose, so failed attempts alone do not count as a
        // disconnect.
        QCOMPARE(disconnected.count(), 0);
    }

    // A device that was connected before gets a slow rate of 120 s instead of 300 s, since it is
    // known to work with this link.
    void vanishedDeviceRetriesEveryTwoMinutes()
    {
        BleHeartRateSensor link(nullptr, env->context());
        QSignalSpy notResponding(&link, &BleSensorBase::notResponding);
        QSignalSpy disconnected(&link, &BleSensorBase::disconnected);
        link.connectToDevice(infoFor(HR_ADDRESS, QStringLiteral("Strap")));
        settle();
        QVERIFY(link.isConnected());

        peripheral->neverConnects = true;
        peripheral->dropLink();
        settle();
        QCOMPARE(disconnected.count(), 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not reconnected since its last link in 10 attempts"));
        // The first gap is a bare 2000 ms because the dropped link starts the wait directly, with
        // no watchdog before it. From the second gap on each includes 12 s of watchdog, up to 12 +
        // 120 = 132 s.
        const QList<qint64> expected {2000, 16000, 20000, 28000, 42000, 42000, 42000, 42000, 42000, 42000, 132000};
        QCOMPARE(attemptGaps(expected.size()), expected);
        QCOMPARE(notResponding.count(), 1);

        // Once the strap answers again the link recovers and adoption works again.
        QVERIFY(!link.adoptDiscoveredDevice(infoFor(HR_ADDRESS)));
        peripheral->neverConnects = false;
        // attemptGaps() stopped at the start of an attempt, which is why adoption was refused. Its
        // 12 s and the following 120 s wait are covered here, so the next attempt is reached at
        // the latest.
        env->clock.advance(132000);
        QVERIFY(link.isConnected());
        QVERIFY(!link.isNotResponding());
    }

    // The rows sit on both sides of the 10 s limit. Two failures have used up the 2 s and 4 s
    // waits, so a short link goes on with 8 s and a long one starts again at 2 s.
    void longLinkResetsTheAttemptCount_data()
    {
        QTest::addColumn<int>("lastedMs");
        QTest::addColumn<qint64>("nextDelay");
        QTest::newRow("9999 ms keeps counting") << 9999 << qint64(8000);
        QTest::newRow("10000 ms starts again") << 10000 << qint64(2000);
    }

    void longLinkResetsTheAttemptCount()
    {
        QFETCH(int, lastedMs);
        QFETCH(qint64, nextDelay);
        peripheral->neverConnects = true;
        BleHeartRateSensor link(nullptr, env->context());
        link.connectToDevice(infoFor(HR_ADDRESS));
        env->clock.advance(12000 + 2000 + 12000); // two failed attempts, the third one waits 4000 ms
        // The peripheral starts answering during the wait, so the third attempt is the one that
        // succeeds and the link's age counts from that moment.
        peripheral->neverConnects = false;
        env->clock.advance(4000);
        QVERIFY(link.isConnected());

        env->clock.advance(lastedMs);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("auto-reconnect attempt \\d+ in %1 ms "
                                                                          "\\(link lasted %2 ms\\)")
                                                               .arg(nextDelay)
                                                               .arg(lastedMs)));
        peripheral->dropLink();
        settle();
        // Reading the next deadline checks the delay without starting another attempt.
        QCOMPARE(env->clock.nextDeadlineIn(), nextDelay);
    }

    void adoptionWaitsForARunningAttempt()
    {
        peripheral->neverConnects = true;
        BleHeartRateSensor link(nullptr, env->context());
        QVERIFY2(!link.adoptDiscoveredDevice(infoFor(HR_ADDRESS)), "an idle link adopts nothing");
        link.connectToDevice(infoFor(HR_ADDRESS, QStringLiteral("Old name")));
        // During a running attempt the call returns false and starts nothing, yet it does take
        // over the newly advertised device info.
        QVERIFY(!link.adoptDiscoveredDevice(infoFor(HR_ADDRESS, QStringLiteral("Advertised"))));
        QCOMPARE(link.deviceInfo().name(), QStringLiteral("Advertised"));
        QCOMPARE(peripheral->connectAttempts(), 1);

        env->clock.advance(12000); // the watchdog gives up, the back-off wait begins
        // During the back-off wait adoption starts the next attempt inside the call: the count
        // rises to 2 although the clock has not moved.
        QVERIFY(link.adoptDiscoveredDevice(infoFor(HR_ADDRESS, QStringLiteral("Advertised"))));
        QCOMPARE(peripheral->connectAttempts(), 2);
    }

    void deviceWithoutTheServiceStaysConnectedButNotConnecting()
    {
        peripheral.reset();
        peripheral = std::make_unique<FakePeripheral>(HR_ADDRESS, QStringLiteral("Not a strap"));
        peripheral->addCscService();
        env->backend.add(peripheral.get());
        BleHeartRateSensor link(nullptr, env->context());
        QSignalSpy error(&link, &BleSensorBase::error);
        QTest::ignoreMessage(QtWarningMsg, "BLE-HR: Device does not expose service {0000180d-0000-1000-8000-00805f9b34fb}.");
        link.connectToDevice(infoFor(HR_ADDRESS));
        settle();

        QCOMPARE(error.count(), 1);
        // The low-level connection stays up while the sensor reports itself as not connected,
        // because the service it needs is absent.
        QVERIFY(peripheral->isLinked());
        QVERIFY(!link.isConnected());
        // Counting it as connecting would hold back rescue scans for every other sensor.
        QVERIFY(!link.isConnecting());
        // No deadline is pending: neither the watchdog nor a retry may run, as another attempt
        // would find the same services.
        QCOMPARE(env->clock.nextDeadlineIn(), -1);
    }

    void trainerControlIsNoticedOncePerLink()
    {
        FakePeripheral meter(POWER_ADDRESS, QStringLiteral("Trainer as meter"));
        meter.addCyclingPowerService();
        meter.addFitnessMachineService();
        env->backend.add(&meter);
        BleCyclingPowerSensor link(nullptr, env->context());
        QSignalSpy seen(&link, &BleSensorBase::trainerControlServiceSeen);
        link.connectToDevice(infoFor(POWER_ADDRESS));
        settle();
        QVERIFY(link.isConnected());
        // "Once" applies to the sensor object, not to each connection. The second connection finds
        // the same service but the count stays at 1.
        meter.dropLink();
        env->clock.advance(2000);
        QVERIFY(link.isConnected());
        QCOMPARE(seen.count(), 1);
        QVERIFY(link.offersTrainerControl());
    }

    void adapterLossDropsTheLinkAndReconnects()
    {
        BleHeartRateSensor link(nullptr, env->context());
        QSignalSpy disconnected(&link, &BleSensorBase::disconnected);
        QSignalSpy error(&link, &BleSensorBase::error);
        link.connectToDevice(infoFor(HR_ADDRESS));
        settle();
        peripheral->loseAdapter();
        settle();
        QCOMPARE(error.count(), 1);
        QCOMPARE(disconnected.count(), 1);
        QVERIFY(!link.isConnected());
        // No attempt has failed yet, so the wait is the first back-off step.
        QCOMPARE(env->clock.nextDeadlineIn(), 2000);
        env->clock.advance(2000);
        QVERIFY(link.isConnected());
    }

    void disconnectDuringBackOffStopsTheAttempt()
    {
        peripheral->neverConnects = true;
        BleHeartRateSensor link(nullptr, env->context());
        QSignalSpy disconnected(&link, &BleSensorBase::disconnected);
        QSignalSpy error(&link, &BleSensorBase::error);
        link.connectToDevice(infoFor(HR_ADDRESS));
        env->clock.advance(12000);
        link.disconnectFromDevice();
        // Ten minutes is longer than the slowest retry wait of 300 s, so a retry that survived the
        // disconnect would show up here.
        env->clock.advance(600000);
        QCOMPARE(peripheral->connectAttempts(), 1);
        QCOMPARE(disconnected.count(), 0);
        QCOMPARE(error.count(), 0);
        QVERIFY(!link.isConnecting());
    }

    void powerCoastingGivesOneZeroCadence()
    {
        FakePeripheral meter(POWER_ADDRESS, QStringLiteral("Meter"));
        meter.addCyclingPowerService();
        env->backend.add(&meter);
        BleCyclingPowerSensor link(nullptr, env->context());
        QSignalSpy cadence(&link, &BleCyclingPowerSensor::cadenceRpmUpdated);
        QSignalSpy power(&link, &BleCyclingPowerSensor::powerWattsUpdated);
        link.connectToDevice(infoFor(POWER_ADDRESS));
        settle();

        auto send = [&](int revolutions, int time) {
            meter.notify(gatt::CYCLING_POWER_SERVICE, gatt::CYCLING_POWER_MEASUREMENT, crank(revolutions, time));
        };
        send(10, 0);
        QCOMPARE(cadence.count(), 0); // the first sample only stores
        // Two revolutions in 1024 ticks of 1/1024 s are 2 per second, or 120 rpm.
        send(12, 1024);
        QCOMPARE(ints(cadence), QList<int> {120});
        cadence.clear();
        // Same revolutions and the same event time: no rate; after 3 s one zero.
        for (int i = 0; i < 8; ++i) {
            env->clock.advance(1000);
            send(12, 1024);
        }
        QCOMPARE(ints(cadence), QList<int> {0});
        // Power is reported for each notification, repeated crank data or not: two samples above
        // and eight in the loop.
        QCOMPARE(power.count(), 10);

        // After a reconnect the first sample only stores again.
        meter.dropLink();
        env->clock.advance(2000);
        QVERIFY(link.isConnected());
        cadence.clear();
        // Compared with the old sample this would be 8 revolutions in 3 s, a plausible 160 rpm. No
        // signal means the old sample was dropped with the link.
        send(20, 4096);
        QCOMPARE(cadence.count(), 0);
    }

    void powerCrankCountSetBackGivesNoCadence()
    {
        FakePeripheral meter(POWER_ADDRESS, QStringLiteral("Meter"));
        meter.addCyclingPowerService();
        env->backend.add(&meter);
        BleCyclingPowerSensor link(nullptr, env->context());
        QSignalSpy cadence(&link, &BleCyclingPowerSensor::cadenceRpmUpdated);
        link.connectToDevice(infoFor(POWER_ADDRESS));
        settle();

        auto send = [&](int revolutions, int time) {
            meter.notify(gatt::CYCLING_POWER_SERVICE, gatt::CYCLING_POWER_MEASUREMENT, crank(revolutions, time));
        };
        send(1200, 0);
        send(1202, 1024);
        // The meter restarts counting after a battery change.
        send(0, 2048);
        // The backward step from 1202 to 0 gives no value, but the new count is stored. From 0 to
        // 2 in one second is 120 rpm again.
        send(2, 3072);
        QCOMPARE(ints(cadence), (QList<int> {120, 120}));
    }

    // Here the sensor falls silent after its second sample, so the zero can't be triggered by a
    // notification and has to come from a timer.
    void speedCadenceStandstillByItsOwnTimer()
    {
        FakePeripheral sensor(CSC_ADDRESS, QStringLiteral("CSC"));
        sensor.addCscService();
        env->backend.add(&sensor);
        BleCyclingSpeedCadenceSensor link(nullptr, env->context());
        QSignalSpy cadence(&link, &BleCyclingSpeedCadenceSensor::cadenceRpmUpdated);
        link.connectToDevice(infoFor(CSC_ADDRESS));
        settle();

        sensor.notify(gatt::CSC_SERVICE, gatt::CSC_MEASUREMENT, cscCrank(10, 0));
        env->clock.advance(1000);
        sensor.notify(gatt::CSC_SERVICE, gatt::CSC_MEASUREMENT, cscCrank(12, 1024));
        QCOMPARE(ints(cadence), QList<int> {120});
        // The zero is due exactly 3000 ms after the last cadence. One millisecond earlier nothing
        // may be sent, and the 10 s that follow must not bring a second zero.
        env->clock.advance(2999);
        QCOMPARE(cadence.count(), 1);
        env->clock.advance(1);
        QCOMPARE(ints(cadence), (QList<int> {120, 0}));
        env->clock.advance(10000);
        QCOMPARE(cadence.count(), 2);
    }
};

// Runs the slots with an event loop but without a GUI. The moc include below is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBleSensorLink)
#include "tst_blesensorlink.moc"
