/*
 * Runs BleDeviceDiscovery against a fake Bluetooth backend, clock and permission gate, so scans,
 * time-outs and permission answers happen on command. Before each test init() builds a new
 * environment with two advertising peripherals, one with a heart-rate service and one without. The
 * usual order is to set up the fakes, attach the signal spies, call start() and then settle() or
 * clock.advance() before reading the spies. Checks placed directly after start() cover what
 * happens inside that call.
 */
#include "ble/bledevicediscovery.h"
#include "ble/gattuuids.h"
#include "tests/support/ble/fakeperipheral.h"

#include <QSignalSpy>
#include <QTest>

using namespace velomira::ble;
using namespace velomira::ble::test;
using Status = BluetoothPermissionGate::Status;

class TestBleDeviceDiscovery : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBleEnvironment> env;
    std::unique_ptr<FakePeripheral> strap;
    std::unique_ptr<FakePeripheral> bare;

    // Takes the device info from the first argument of each recorded signal, in emission order and
    // with repeats kept, so a comparison also catches a device reported twice or in the wrong
    // order.
    QStringList namesOf(const QSignalSpy& spy) const
    {
        QStringList names;
        for (const auto& call : spy)
            names << call.at(0).value<QBluetoothDeviceInfo>().name();
        return names;
    }

private slots:
    void init()
    {
        env = std::make_unique<FakeBleEnvironment>();
        strap = std::make_unique<FakePeripheral>(QStringLiteral("C0:FF:EE:00:00:01"), QStringLiteral("Strap"));
        strap->addHeartRateService();
        bare = std::make_unique<FakePeripheral>(QStringLiteral("C0:FF:EE:00:00:02"), QStringLiteral("Bare"));
        // The backend gets raw pointers; strap and bare own the objects, which must stay alive
        // while a scan can still report them.
        env->backend.advertising << strap.get() << bare.get();
    }

    void cleanup()
    {
        // Runs pending work while the peripherals and the environment it may refer to still exist.
        settle();
        strap.reset();
        bare.reset();
        env.reset();
    }

    void everyLowEnergyDeviceWithoutFilter()
    {
        BleDeviceDiscovery discovery(nullptr, env->context());
        QSignalSpy found(&discovery, &BleDeviceDiscovery::deviceDiscovered);
        QSignalSpy finished(&discovery, &BleDeviceDiscovery::scanFinished);
        discovery.start(12000);
        QVERIFY(discovery.isScanning());
        settle();
        QCOMPARE(namesOf(found), (QStringList {"Strap", "Bare"}));
        // Moves the clock by exactly the duration given to start(), which is enough to end the
        // scan; the last check shows the same 12000 handed on to the backend.
        env->clock.advance(12000);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!discovery.isScanning());
        QCOMPARE(env->backend.scanTimeouts, QList<int> {12000});
    }

    void filterMatchesFullUuids()
    {
        BleDeviceDiscovery discovery(nullptr, env->context());
        QSignalSpy found(&discovery, &BleDeviceDiscovery::deviceDiscovered);
        // The 128-bit form of the 16-bit Heart Rate service.
        discovery.setAcceptedServiceUuids({QBluetoothUuid(QStringLiteral("{0000180d-0000-1000-8000-00805f9b34fb}"))});
        discovery.start(15000);
        settle();
        QCOMPARE(namesOf(found), QStringList {"Strap"});
    }

    void classicDevicesAreNeverReported()
    {
        BleDeviceDiscovery discovery(nullptr, env->context());
        QSignalSpy found(&discovery, &BleDeviceDiscovery::deviceDiscovered);
        discovery.setAcceptedServiceUuids({gatt::HEART_RATE_SERVICE});
        // With no advertiser left, the signals emitted by hand below are the only reports that can
        // reach the filter.
        env->backend.advertising.clear();
        discovery.start(15000);
        settle();
        QBluetoothDeviceInfo classic(QBluetoothAddress(QStringLiteral("C0:FF:EE:00:00:09")), QStringLiteral("Classic"), 0);
        classic.setCoreConfigurations(QBluetoothDeviceInfo::BaseRateCoreConfiguration);
        // The classic device carries the accepted service, so its core configuration alone must
        // keep it out.
        classic.setServiceUuids({gatt::HEART_RATE_SERVICE});
        auto* scanner = discovery.findChild<GattScanner*>();
        QVERIFY(scanner);
        emit scanner->deviceDiscovered(classic);
        QCOMPARE(found.count(), 0);
        // A filter change applies to the devices reported after it.
        discovery.setAcceptedServiceUuids({});
        // This device has no heart-rate service: it would fail the earlier filter and passes
        // because an empty list accepts any low-energy device.
        emit scanner->deviceDiscovered(bare->advertisement());
        QCOMPARE(namesOf(found), QStringList {"Bare"});
    }

    void deniedPermissionFailsBeforeStartReturns()
    {
        env->gate.current = Status::Denied;
        BleDeviceDiscovery discovery(nullptr, env->context());
        QSignalSpy error(&discovery, &BleDeviceDiscovery::scanError);
        QSignalSpy finished(&discovery, &BleDeviceDiscovery::scanFinished);
        QTest::ignoreMessage(QtWarningMsg, "BLE-scan: Bluetooth permission denied at OS level");
        discovery.start(12000);
        // No settle() comes before this check, so the error has to be emitted inside start().
        QCOMPARE(error.count(), 1);
        const QString text = error.first().at(0).toString();
        QCOMPARE(text, BleDeviceDiscovery::permissionDeniedText());
        QVERIFY(!text.contains(QStringLiteral("System Settings > Privacy")));
        // Goes past the requested 12000 ms: a timer left running after the failure would show up
        // as a finished signal.
        env->clock.advance(20000);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(env->backend.scansStarted, 0);
    }

    void undeterminedPermissionAsksFirst_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }

    void undeterminedPermissionAsksFirst()
    {
        QFETCH(bool, granted);
        env->gate.current = Status::Undetermined;
        env->gate.answerToRequest = granted ? Status::Granted : Status::Denied;
        BleDeviceDiscovery discovery(nullptr, env->context());
        QSignalSpy error(&discovery, &BleDeviceDiscovery::scanError);
        discovery.start(12000);
        // start() has only asked by now; the gate's answer arrives during settle(), and the scan
        // waits for it.
        QCOMPARE(env->gate.requests, 1);
        QCOMPARE(env->backend.scansStarted, 0);
        // An expected message that does not appear fails the test, so only the refused row may
        // register it.
        if (!granted)
            QTest::ignoreMessage(QtWarningMsg, "BLE-scan: permission denied by user");
        settle();
        QCOMPARE(env->backend.scansStarted, granted ? 1 : 0);
        QCOMPARE(error.count(), granted ? 0 : 1);
    }

    void answerAfterDestructionIsDropped()
    {
        env->gate.current = Status::Undetermined;
        {
            BleDeviceDiscovery discovery(nullptr, env->context());
            discovery.start(12000);
        }
        settle();
        QCOMPARE(env->backend.scansStarted, 0);
    }

    void stopFinishesTheScan()
    {
        BleDeviceDiscovery discovery(nullptr, env->context());
        QSignalSpy finished(&discovery, &BleDeviceDiscovery::scanFinished);
        QSignalSpy error(&discovery, &BleDeviceDiscovery::scanError);
        discovery.start(12000);
        discovery.stop();
        settle();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(error.count(), 0);
    }

    void linuxGateGrantsAtOnce()
    {
        LinuxBluetoothPermissionGate gate;
        QCOMPARE(gate.status(), Status::Granted);
        QObject context;
        // Starts at a value the check rejects, so a callback that is not run fails the test.
        Status answer = Status::Undetermined;
        gate.request(&context, [&](Status status) { answer = status; });
        settle();
        QCOMPARE(answer, Status::Granted);
    }

    void agentErrorsAreReported()
    {
        env->backend.nextScanError = QBluetoothDeviceDiscoveryAgent::PoweredOffError;
        BleDeviceDiscovery discovery(nullptr, env->context());
        QSignalSpy error(&discovery, &BleDeviceDiscovery::scanError);
        // The log line joins the error's enum name and its text, while the signal carries the text
        // alone.
        QTest::ignoreMessage(QtWarningMsg, "BLE-scan: error PoweredOffError : The Bluetooth adapter is powered off.");
        discovery.start(12000);
        settle();
        QCOMPARE(error.count(), 1);
        QCOMPARE(error.first().at(0).toString(), QStringLiteral("The Bluetooth adapter is powered off."));
    }
};

QTEST_GUILESS_MAIN(TestBleDeviceDiscovery)
#include "tst_bledevicediscovery.moc"
