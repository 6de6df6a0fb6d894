/*
 * Drives the Bluetooth scan dialog back-end against in-memory peripherals, so scanning,
 * connecting, control and refusals are checked without radio hardware. Before each test a fresh
 * environment, a fake Bluetooth stack, three advertising peripherals and a dialog are built, and
 * afterwards they are torn down dialog first. A typical test starts a scan, lets pending events
 * run with settle(), picks a row by its display text, connects, then reads the dialog's
 * properties. A check placed before settle() covers what must change at once, and one placed after
 * it covers the outcome of asynchronous work.
 */
#include "ridudegui/setup/blescandialogbackend.h"

#include "ble/blefitnessmachinesensor.h"
#include "ble/gattuuids.h"
#include "config/sensorconfiguration.h"
#include "model/unitconverter.h"
#include "tests/support/ble/fakeperipheral.h"
#include "tests/support/testenvironment.h"

#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using velomira::ble::BleFitnessMachineSensor;
using velomira::ble::test::FakeBleEnvironment;
using velomira::ble::test::FakePeripheral;
using velomira::ble::test::settle;
using velomira::ridudegui::BleScanDialogBackend;
using namespace velomira::config;

namespace {

// Status expected when a grade is set before control was granted. It is compared as a whole
// string, so a change of wording in the back-end must be repeated here.
const QString kControlRequired = QStringLiteral(
    "Press “Request Control” first — the trainer must grant control before SIM grade takes effect.");

// Reduces the device list to its visible lines, so that one comparison covers content, order and
// duplicates together.
QStringList texts(const QVariantList& devices)
{
    QStringList list;
    for (const auto& device : devices)
        list << device.toMap().value("displayText").toString();
    return list;
}

} // namespace

class TestBleScanDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> environment;
    // The dialog is built on this object's context and the fake back-end receives raw pointers to
    // the peripherals, so the order of destruction matters; cleanup() sets it explicitly.
    std::unique_ptr<FakeBleEnvironment> ble;
    std::unique_ptr<FakePeripheral> trainer;
    std::unique_ptr<FakePeripheral> strap;
    std::unique_ptr<FakePeripheral> nameless;
    std::unique_ptr<BleScanDialogBackend> dialog;

    // The slot keeps ownership while the fake back-end gets only the raw pointer, so the slot must
    // stay filled as long as the device is in use. Registering makes the device known to the
    // back-end, and the advertising list is what a scan can find. Filling a slot that is already
    // in use destroys the peripheral it held.
    FakePeripheral* add(std::unique_ptr<FakePeripheral>& slot, const QString& address, const QString& name)
    {
        slot = std::make_unique<FakePeripheral>(address, name);
        ble->backend.add(slot.get());
        ble->backend.advertising << slot.get();
        return slot.get();
    }

    // Finds a row by the start of its text, because the address follows the name in each line. The
    // result is valid only for the list as it stands, so call it after the scan has settled; with
    // no match it is -1.
    int indexOf(const QString& start) const
    {
        const QStringList list = texts(dialog->devices());
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i).startsWith(start))
                return i;
        return -1;
    }

private slots:
    void init()
    {
        environment = std::make_unique<velomira::test::TestEnvironment>();
        ble = std::make_unique<FakeBleEnvironment>();
        // The trainer offers two services on purpose: the dialog has to choose between cycling
        // power and fitness machine when it connects.
        add(trainer, QStringLiteral("C0:FF:EE:00:00:02"), QStringLiteral("Garage Trainer"));
        trainer->addCyclingPowerService();
        trainer->addFitnessMachineService();
        add(strap, QStringLiteral("C0:FF:EE:00:00:01"), QStringLiteral("Strap"));
        strap->addHeartRateService();
        // An empty name exercises the "(unnamed)" placeholder in the list.
        add(nameless, QStringLiteral("C0:FF:EE:00:00:03"), QString());
        nameless->addCscService();
        dialog = std::make_unique<BleScanDialogBackend>(nullptr, ble->context());
    }

    void cleanup()
    {
        // The dialog goes first because it uses the fake Bluetooth objects. Settling next lets
        // deferred work from its destruction run while the peripherals and the fake stack still
        // exist.
        dialog.reset();
        settle();
        trainer.reset();
        strap.reset();
        nameless.reset();
        ble.reset();
        environment.reset();
    }

    void scanListsEachDeviceOnceAndEndsWithACount()
    {
        QCOMPARE(dialog->statusText(), QStringLiteral("Idle."));
        dialog->startScan();
        QVERIFY(!dialog->scanButtonEnabled());
        settle();
        // Rows follow the order in which init() added the devices, not the order of addresses: 02,
        // 01, 03.
        QCOMPARE(texts(dialog->devices()),
                 (QStringList{"Garage Trainer  —  C0:FF:EE:00:00:02", "Strap  —  C0:FF:EE:00:00:01",
                              "(unnamed)  —  C0:FF:EE:00:00:03"}));
        // The end of the scan hangs on the fake clock, so moving it 15000 ms forward finishes the
        // scan without a real wait.
        ble->clock.advance(15000);
        QCOMPARE(dialog->statusText(), QStringLiteral("Scan finished — 3 device(s)."));
        QVERIFY(dialog->scanButtonEnabled());

        // The second scan must start from an empty list: only the strap offers heart rate, so the
        // trainer and the nameless device from the first scan have to be gone.
        dialog->setMode(BleScanDialogBackend::HeartRate);
        dialog->startScan();
        settle();
        QCOMPARE(texts(dialog->devices()), QStringList{"Strap  —  C0:FF:EE:00:00:01"});
    }

    // A computer without a Bluetooth adapter: the test says so from the start
    // and offers no scan and no save that could not act.
    void withoutAnAdapterNothingIsOffered()
    {
        QVERIFY(dialog->hasAdapter());
        QVERIFY(dialog->scanButtonEnabled());
        dialog.reset();
        // The adapter list is emptied between two dialogs, so the new one meets the missing
        // adapter while it is being constructed.
        ble->backend.adapters.clear();
        dialog = std::make_unique<BleScanDialogBackend>(nullptr, ble->context());
        QVERIFY(!dialog->hasAdapter());
        QVERIFY(!dialog->scanButtonEnabled());
        QCOMPARE(dialog->statusText(), BleScanDialogBackend::noAdapterText());
        QVERIFY(dialog->statusText().contains(QStringLiteral("No Bluetooth adapter")));

        QSignalSpy saves(dialog.get(), &BleScanDialogBackend::saveToConfigurationRequested);
        // Both calls could start a scan or alter the status; the list must stay empty and the
        // adapter message must remain.
        dialog->startScan();
        dialog->setShowAll(true);
        settle();
        QVERIFY(dialog->devices().isEmpty());
        QCOMPARE(dialog->statusText(), BleScanDialogBackend::noAdapterText());
        QVERIFY(!dialog->scanButtonEnabled());
        dialog->saveToConfiguration();
        QCOMPARE(saves.count(), 0);
    }

    // The trainer's speed and distance read in the rider's units, captions and all.
    void liveFiguresFollowTheRidersUnits_data()
    {
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<QString>("speedCaption");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("distanceCaption");
        QTest::addColumn<QString>("distance");
        // Both rows feed the same figures, 27.46 km/h and 12650 m. Metric rounds the speed to
        // 27.5; imperial gives 27.46 / 1.609344 = 17.06, shown as 17.1, and 12650 x 1.09361 =
        // 13834.2, shown as 13834.
        QTest::newRow("metric") << false << "Speed (km/h)"
                                << "27.5"
                                << "Distance (m)"
                                << "12650";
        QTest::newRow("imperial") << true << "Speed (mph)"
                                  << "17.1"
                                  << "Distance (y)"
                                  << "13834";
    }
    void liveFiguresFollowTheRidersUnits()
    {
        QFETCH(bool, imperial);
        QSettings().setValue("units", imperial ? "Imperial" : "Metric");
        // The converter caches the unit system, so writing the setting alone would not reach the
        // dialog; the cache has to be dropped after the write.
        velomira::model::UnitConverter::invalidateSystemCache();
        // A failing check returns from the function early. The guard restores metric units on that
        // path too, so that an imperial row cannot affect later tests.
        const auto metric = qScopeGuard([] {
            QSettings().setValue("units", "Metric");
            velomira::model::UnitConverter::invalidateSystemCache();
        });
        QTEST(dialog->speedCaption(), "speedCaption");
        QTEST(dialog->distanceCaption(), "distanceCaption");
        dialog->startScan();
        settle();
        dialog->setCurrentDeviceIndex(indexOf("Garage Trainer"));
        dialog->connectToCurrent();
        settle();
        // The sensor client is a child object of the dialog and is looked up after connecting.
        // Emitting its signals directly feeds in exact figures without building Bluetooth packets.
        auto* client = dialog->findChild<BleFitnessMachineSensor*>();
        QVERIFY(client);
        emit client->speedKmhUpdated(27.46);
        emit client->totalDistanceMetresUpdated(12650u);
        QTEST(dialog->speedValue(), "speed");
        QTEST(dialog->distanceValue(), "distance");
    }

    // A trainer offering fitness machine and cycling power is tested as a
    // fitness machine; commands wait for control, and grades are rounded.
    void fitnessMachineTestNeedsControlFirst()
    {
        dialog->startScan();
        settle();
        dialog->setCurrentDeviceIndex(indexOf("Garage Trainer"));
        QVERIFY(dialog->connectButtonEnabled());
        dialog->connectToCurrent();
        // Connecting is asynchronous, so this text can be seen only before settle(). The control
        // panel is already visible at this stage.
        QCOMPARE(dialog->statusText(), QStringLiteral("Connecting to Garage Trainer…"));
        QVERIFY(dialog->ftmsControlVisible());
        settle();
        QCOMPARE(dialog->statusText(), QStringLiteral("Connected — subscribed to FTMS characteristics."));
        // Testing the trainer as a fitness machine must leave the selected mode at 0 rather than
        // switch it.
        QCOMPARE(dialog->currentMode(), 0);
        QVERIFY(dialog->disconnectButtonEnabled());
        QVERIFY(dialog->ftmsControlEnabled());

        auto* client = dialog->findChild<BleFitnessMachineSensor*>();
        QVERIFY(client);
        emit client->speedKmhUpdated(27.46);
        // 3000000000 lies above the signed 32-bit limit of 2147483647, so a signed conversion on
        // the way to the text would show a wrong distance.
        emit client->totalDistanceMetresUpdated(3000000000u);
        QCOMPARE(dialog->speedValue(), QStringLiteral("27.5"));
        QCOMPARE(dialog->distanceValue(), QStringLiteral("3000000000"));

        // Counting from here disregards what connecting wrote, so the later comparison proves that
        // the refused grade sent nothing to the trainer.
        const int before = int(trainer->writes.size());
        dialog->setGrade(0.29);
        QCOMPARE(dialog->statusText(), kControlRequired);
        QCOMPARE(int(trainer->writes.size()), before);

        dialog->requestControl();
        settle();
        QCOMPARE(dialog->statusText(),
                 QStringLiteral("Trainer control granted — ERG / SIM commands will now take effect."));
        dialog->setGrade(0.29);
        settle();
        // The grade travels in hundredths of a percent, low byte first: 0.29 becomes 29, hex 1d
        // 00, after the opcode 11 and a zero wind speed. In floating point 0.29 x 100 falls just
        // below 29, so truncating instead of rounding would send 1c.
        QCOMPARE(trainer->writes.last().value.toHex(), QByteArray("1100001d003233"));

        dialog->disconnectFromCurrent();
        // No settle() comes before these checks: disconnecting must clear the figures and switch
        // the buttons at once.
        QCOMPARE(dialog->speedValue(), QStringLiteral("\u2014"));
        QVERIFY(!dialog->ftmsControlEnabled());
        QVERIFY(dialog->connectButtonEnabled());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("status");
        // The stored address is in lower case while the strap advertises in upper case, so this
        // row passes only if addresses are compared without regard to case.
        QTest::newRow("in the active configuration, other case")
            << "Strap" << "c0:ff:ee:00:00:01"
            << "“Strap” is already connected through your active Sensor Configuration, and Bluetooth LE allows only "
               "one connection per device. To test it here, switch to a configuration without it in Settings → "
               "Sensors, then reopen this dialog.";
        QTest::newRow("kind not known in mode 0")
            << "Strap" << "" << "Cannot determine sensor type for selected device. Pick a specific Type instead.";
    }

    void refusals()
    {
        QFETCH(QString, device);
        QFETCH(QString, stored);
        QFETCH(QString, status);
        // An empty stored address selects the second scenario. The dialog already exists when the
        // configuration is saved, so it must look the active one up later than in its constructor.
        if (!stored.isEmpty()) {
            NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(NamedSensorConfigurationGroup(
                "Home",
                {{velomira::ant::AntSensorType::HEART_RATE,
                  SensorConfiguration(velomira::ant::AntSensorType::HEART_RATE, stored, "Strap", FTMS)}},
                MEASURED_POWER));
            NamedSensorConfigurationGroup::saveSelectedConfigurationGroup("Home");
        } else {
            // Replaces the strap with one that has no services, which leaves nothing to tell its
            // kind by. Showing all devices keeps it selectable in the list.
            strap.reset();
            add(strap, QStringLiteral("C0:FF:EE:00:00:01"), QStringLiteral("Strap"));
            dialog->setShowAll(true);
        }
        dialog->startScan();
        settle();
        dialog->setCurrentDeviceIndex(indexOf(device));
        dialog->connectToCurrent();
        // The refusal is expected immediately, without settle(), and must leave the dialog ready
        // for another attempt.
        QCOMPARE(dialog->statusText(), status);
        QVERIFY(dialog->connectButtonEnabled());
        QVERIFY(!dialog->disconnectButtonEnabled());
    }
};

QTEST_MAIN(TestBleScanDialog)
#include "tst_blescandialog.moc"
