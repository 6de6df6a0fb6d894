/*
 * Drives the sensor configuration dialog's backend without any window: fake ANT+ and Bluetooth
 * devices feed it, its setters stand in for the rider, and the result is read back from the saved
 * settings. ANT+ sensors appear when a test emits the dispatch's signals itself, while Bluetooth
 * ones come from a fake scan that needs settle() to run. Fixtures are rebuilt around each test, so
 * indices and saved groups don't carry over. Row numbers depend on discovery order: the Bluetooth
 * trainer is found while the dialog opens and so precedes ANT+ sensors announced afterwards.
 */
#include "ridudegui/setup/addsensorconfigdialogbackend.h"

#include "ant/channelid.h"
#include "ant/continuousscanningantcentraldispatch.h"
#include "config/apiuserprofile.h"
#include "config/velomirasettings.h"
#include "tests/support/ant/fakeantstick.h"
#include "tests/support/ble/fakeperipheral.h"
#include "tests/support/testenvironment.h"

#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using velomira::ant::AntSensorType;
using velomira::ant::ChannelId;
using velomira::ant::ContinuousScanningAntCentralDispatch;
using velomira::ant::ProductInformation;
using velomira::ble::test::FakeBleEnvironment;
using velomira::ble::test::FakePeripheral;
using velomira::ble::test::settle;
using velomira::ridudegui::AddSensorConfigDialogBackend;
using namespace velomira::config;

namespace {

// Both riders have the same fixed_power value of 0; only accessLevel differs, 0 for the one who
// may use fixed power and 5 for the one who may not.
FullUserProfile rider(bool fixedPower)
{
    const ApiUserProfile api = ApiUserProfile::fromJson(
        QJsonObject{{"accessLevel", fixedPower ? 0 : 5}, {"fixed_power", 0}});
    return FullUserProfile(api, SavedUserProfile());
}

// Keys come back relative to the group and include those of nested groups, so two configurations
// with different names can be compared directly. Values are not part of the result.
QStringList groupKeys(const QString& name)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Sensor_Configuration/configurations/") + name);
    return settings.allKeys();
}

} // namespace

// Holds the fixtures shared by the tests. The dispatch is built on a reference to the settings and
// the fake Bluetooth backend on raw pointers to the peripherals, so the order in init() and
// cleanup() matters.
class TestAddSensorConfigDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> environment;
    std::unique_ptr<VelomiraSettings> settings;
    std::shared_ptr<velomira::ant::test::FakeAntStick> stick;
    std::unique_ptr<ContinuousScanningAntCentralDispatch> dispatch;
    std::unique_ptr<FakeBleEnvironment> ble;
    std::unique_ptr<FakePeripheral> strap;
    std::unique_ptr<FakePeripheral> trainer;
    // The two profiles are built once with the test object and only passed on by const reference,
    // so init() doesn't rebuild them.
    FullUserProfile permitted = rider(true);
    FullUserProfile restricted = rider(false);

    // An empty name opens the dialog for a new configuration, a given one edits the group saved
    // under it. settle() runs before the return, so the Bluetooth devices are already listed when
    // the caller emits its first ANT+ signal. Tests that must see the state before that, or catch
    // a signal emitted during it, construct the backend directly.
    std::unique_ptr<AddSensorConfigDialogBackend> open(const FullUserProfile& profile, const QString& name = {})
    {
        auto backend = std::make_unique<AddSensorConfigDialogBackend>(dispatch.get(), profile, name, nullptr,
                                                                      ble->context());
        settle();
        return backend;
    }

    static int rowOf(const QStringList& options, const QString& start)
    {
        // Row 0 is the "Don't use" or "Searching…" entry and not a sensor, so the search begins at
        // 1. A missing sensor gives -1, which callers can tell from a real choice by checking that
        // the resulting index is above 0.
        for (int i = 1; i < options.size(); ++i)
            if (options.at(i).startsWith(start))
                return i;
        return -1;
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so every row starts
    // with fresh settings and an unused dispatch.
    void init()
    {
        // Comes first, ahead of the settings object and whatever the tests store through
        // QSettings; cleanup() accordingly drops it last.
        environment = std::make_unique<velomira::test::TestEnvironment>();
        settings = std::make_unique<VelomiraSettings>();
        stick = std::make_shared<velomira::ant::test::FakeAntStick>();
        dispatch = std::make_unique<ContinuousScanningAntCentralDispatch>(*settings, stick);
        ble = std::make_unique<FakeBleEnvironment>();
        // The markup in the name is deliberate input: the first test checks that it is stored
        // unchanged, neither stripped nor escaped.
        strap = std::make_unique<FakePeripheral>(QStringLiteral("C0:FF:EE:00:00:01"), QStringLiteral("Chest <b>Strap</b>"));
        strap->addHeartRateService();
        trainer = std::make_unique<FakePeripheral>(QStringLiteral("C0:FF:EE:00:00:02"), QStringLiteral("Garage Trainer"));
        // One device fills several rows. The fitness machine and Tacx services give two entries in
        // the trainer list, and the cycling power service adds one to the power meter list.
        trainer->addFitnessMachineService();
        trainer->addTacxFecService();
        trainer->addCyclingPowerService();
        ble->backend.advertising << strap.get() << trainer.get();
    }

    void cleanup()
    {
        // Lets pending work finish while the objects it may touch still exist. The dispatch then
        // goes before the settings it refers to.
        settle();
        dispatch.reset();
        strap.reset();
        trainer.reset();
        ble.reset();
        settings.reset();
        environment.reset();
    }

    // A rider pairs an ANT+ power meter, a Bluetooth belt and a Bluetooth
    // trainer, saves, and the saved group is the selected one.
    void pairsAndSavesTheSelectedConfiguration()
    {
        auto dialog = open(restricted);
        emit dispatch->sensorFound(4242, AntSensorType::POWER);
        // The repeated announcement must not add a second row; the count of 3 below would
        // otherwise be 4.
        emit dispatch->sensorFound(4242, AntSensorType::POWER);
        emit dispatch->productInformationReceived(ChannelId(4242, AntSensorType::POWER, 5), ProductInformation(32, 7));

        QCOMPARE(dialog->powerMeterOptions().size(), 3); // first entry, ANT meter, BLE trainer's power
        QCOMPARE(dialog->powerMeterOptions().first(), QStringLiteral("Don't use"));
        QCOMPARE(dialog->smartTrainerOptions(),
                 (QStringList{"Don't use", "[BLE] Garage Trainer  -  C0:FF:EE:00:00:02",
                              "[BLE] Garage Trainer  -  C0:FF:EE:00:00:02  (Tacx road feel)"}));
        // Neither fake peripheral offers speed and no ANT+ speed sensor was announced, so the list
        // holds just its placeholder.
        QCOMPARE(dialog->speedOptions(), QStringList{"Searching…"});

        // Row 1 is the Bluetooth trainer's power, found at opening, so the ANT+ meter is row 2.
        // Its label now begins with the maker's name because the product information arrived after
        // the sensor.
        QCOMPARE(dialog->powerMeterOptions().at(2), ProductInformation(32, 7).vendorName() + " - ANT+ Id: 4242");
        dialog->setPowerMeterIndex(2);
        // Rows 1 and 2 are the same trainer at the same address and differ only in protocol.
        // Picking row 2 is what makes the saved protocol TACX_FEC further down.
        dialog->setSmartTrainerIndex(2);
        dialog->setHeartRateIndex(rowOf(dialog->heartRateOptions(), "[BLE] Chest"));
        QCOMPARE(dialog->simulationMode(), QStringLiteral("direct"));

        QSignalSpy closed(dialog.get(), &AddSensorConfigDialogBackend::shouldClose);
        dialog->setConfigurationName(QStringLiteral("Garage"));
        QVERIFY(dialog->saveButtonEnabled());
        dialog->saveConfiguration();
        QCOMPARE(closed.count(), 1);

        const auto group = NamedSensorConfigurationGroup::selectedConfigurationGroup(false);
        QCOMPARE(group.name(), QStringLiteral("Garage"));
        // The dialog's "direct" mode is stored as MEASURED_POWER.
        QCOMPARE(group.simulationSetting(), MEASURED_POWER);
        QCOMPARE(group.sensorConfigurations().size(), size_t(3));
        const auto power = group.sensorConfigurationForSensorType(AntSensorType::POWER);
        QCOMPARE(power.deviceNumber(), 4242);
        QCOMPARE(power.productInformation().vendorId(), 32);
        const auto smart = group.sensorConfigurationForSensorType(AntSensorType::SMART_TRAINER);
        QCOMPARE(smart.bleAddress(), QStringLiteral("C0:FF:EE:00:00:02"));
        QCOMPARE(smart.bleTrainerProtocol(), TACX_FEC);
        QCOMPARE(group.sensorConfigurationForSensorType(AntSensorType::HEART_RATE).bleName(),
                 QStringLiteral("Chest <b>Strap</b>"));
    }

    // One device number carries a trainer of one maker and a belt of another:
    // each keeps its own maker.
    void productInformationIsKeptPerNumberAndType()
    {
        auto dialog = open(permitted);
        // The number 77 is announced under two types, so a lookup by number alone would let the
        // second maker replace the first.
        emit dispatch->sensorFound(77, AntSensorType::SMART_TRAINER);
        emit dispatch->sensorFound(77, AntSensorType::HEART_RATE);
        emit dispatch->productInformationReceived(ChannelId(77, AntSensorType::SMART_TRAINER, 5), ProductInformation(89, 1));
        emit dispatch->productInformationReceived(ChannelId(77, AntSensorType::HEART_RATE, 1), ProductInformation(1, 2));
        // The row is found by maker name, so a maker filed under the wrong type gives -1 here and
        // the index checks below fail.
        dialog->setSmartTrainerIndex(rowOf(dialog->smartTrainerOptions(), QString(ProductInformation(89, 1).vendorName())));
        dialog->setHeartRateIndex(rowOf(dialog->heartRateOptions(), QString(ProductInformation(1, 2).vendorName())));
        QVERIFY(dialog->smartTrainerIndex() > 0);
        QVERIFY(dialog->heartRateIndex() > 0);
        dialog->setConfigurationName(QStringLiteral("Shared number"));
        dialog->saveConfiguration();

        // Reads the vendor ids back as well, since correct labels in the lists don't prove that
        // the right maker was saved with each sensor.
        const auto group = NamedSensorConfigurationGroup::selectedConfigurationGroup(true);
        QCOMPARE(group.sensorConfigurationForSensorType(AntSensorType::SMART_TRAINER).productInformation().vendorId(), 89);
        QCOMPARE(group.sensorConfigurationForSensorType(AntSensorType::HEART_RATE).productInformation().vendorId(), 1);
    }

    // Covers a trainer whose power channel is heard before its trainer channel: the existing power
    // meter row is relabelled in place, and choosing it leads to a suggestion to use the trainer
    // instead.
    void trainerFoundAfterItsPowerChannelIsMarked()
    {
        auto dialog = open(permitted);
        emit dispatch->sensorFound(900, AntSensorType::POWER);
        emit dispatch->sensorFound(900, AntSensorType::SMART_TRAINER);
        // The Bluetooth trainer's power service came first, in the scan at opening.
        QCOMPARE(dialog->powerMeterOptions().at(2), QStringLiteral("[ANT+] 900 (Smart Trainer)"));
        // Only the power channel reports its maker. The label changes from "[ANT+] 900" to the
        // maker's name and must keep the trainer mark it already had.
        emit dispatch->productInformationReceived(ChannelId(900, AntSensorType::POWER, 5), ProductInformation(89, 1));
        QCOMPARE(dialog->powerMeterOptions().at(2),
                 ProductInformation(89, 1).vendorName() + QStringLiteral(" - ANT+ Id: 900 (Smart Trainer)"));

        // The suggestion follows the chosen row. Row 1 is the Bluetooth trainer's power, so that
        // trainer is named; row 2 shares number 900 with an ANT+ trainer, so the text is "This
        // device".
        dialog->setPowerMeterIndex(1);
        QCOMPARE(dialog->trainerSuggestionName(), QStringLiteral("Garage Trainer"));
        dialog->setPowerMeterIndex(2);
        QCOMPARE(dialog->trainerSuggestionName(), QStringLiteral("This device"));
        // Accepting moves the choice from one list to the other: the trainer is selected, the
        // power meter returns to "Don't use", and the suggestion disappears because nothing is
        // left to suggest.
        dialog->useSuggestedTrainer();
        QCOMPARE(dialog->smartTrainerIndex(), 3); // after the Bluetooth trainer's two entries
        QCOMPARE(dialog->powerMeterIndex(), 0);
        QCOMPARE(dialog->simulationMode(), QStringLiteral("direct"));
        QVERIFY(dialog->trainerSuggestionName().isEmpty());
    }

    // A rider without the right to fixed power cannot save a group that
    // would ride on it; a power or speed sensor lifts the block.
    void fixedModeNeedsTheRight_data()
    {
        QTest::addColumn<bool>("permission");
        QTest::addColumn<bool>("withSpeed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("permitted, no sensor") << true << false << true << "fixed" << QString();
        QTest::newRow("restricted, no sensor")
            << false << false << false << "fixed"
            << "Choose a power meter, smart trainer or speed sensor: fixed power is not available for your account";
        // The same restricted rider as in the row above; the speed sensor alone changes the mode
        // from fixed to virtual and so enables saving.
        QTest::newRow("restricted, speed sensor") << false << true << true << "virtual" << QString();
    }

    void fixedModeNeedsTheRight()
    {
        QFETCH(bool, permission);
        QFETCH(bool, withSpeed);
        QFETCH(bool, enabled);
        QFETCH(QString, mode);
        QFETCH(QString, reason);
        const FullUserProfile& profile = permission ? permitted : restricted;
        auto dialog = open(profile);
        // Without a name the name is what is missing, whatever else blocks.
        QVERIFY(!dialog->saveButtonEnabled());
        QCOMPARE(dialog->saveBlockedReason(), QStringLiteral("Set a name for the configuration"));
        // The signal has to cover the reason too. For the restricted rider without a sensor the
        // button stays disabled when the name is set, yet the reason changes from the missing name
        // to the missing right, and a listener must hear of it.
        QSignalSpy reasonChanged(dialog.get(), &AddSensorConfigDialogBackend::saveButtonEnabledChanged);
        dialog->setConfigurationName(QStringLiteral("Try"));
        QVERIFY(reasonChanged.count() >= 1);
        if (withSpeed) {
            emit dispatch->sensorFound(31, AntSensorType::SPEED);
            dialog->setSpeedIndex(1);
        }
        QCOMPARE(dialog->simulationMode(), mode);
        QCOMPARE(dialog->saveButtonEnabled(), enabled);
        QCOMPARE(dialog->saveBlockedReason(), reason);
        QSignalSpy closed(dialog.get(), &AddSensorConfigDialogBackend::shouldClose);
        // Called even when the button is disabled: the backend itself must refuse, neither closing
        // nor storing a group. The expected count of "Try" is therefore 0 or 1, taken from
        // enabled.
        dialog->saveConfiguration();
        QCOMPARE(closed.count(), enabled ? 1 : 0);
        QCOMPARE(NamedSensorConfigurationGroup::readFromSettings(true).count(QStringLiteral("Try")), size_t(enabled));
    }

    // Saving under another configuration's name asks first; once confirmed
    // the old group leaves nothing of its own behind.
    void overwritingAsksAndLeavesNoStaleKeys()
    {
        // Three sensors of types the new configuration won't use, plus a fixed power of 180, give
        // the old group keys that a plain write over it would leave behind.
        SensorMap three{{AntSensorType::POWER, SensorConfiguration(AntSensorType::POWER, 1, {})},
                        {AntSensorType::CADENCE, SensorConfiguration(AntSensorType::CADENCE, 2, {})},
                        {AntSensorType::HEART_RATE, SensorConfiguration(AntSensorType::HEART_RATE, 3, {})}};
        NamedSensorConfigurationGroup old(QStringLiteral("Home"), three, FIXED_POWER);
        old.setFixedPower(180);
        NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(old);

        // Opened without a name, so "Home" counts as another configuration and not as the one
        // being edited.
        auto dialog = open(permitted);
        emit dispatch->sensorFound(5, AntSensorType::SPEED);
        dialog->setSpeedIndex(1);
        dialog->setConfigurationName(QStringLiteral("Home"));
        QSignalSpy closed(dialog.get(), &AddSensorConfigDialogBackend::shouldClose);
        // The first save only raises the question. The stored fixed power of 180 shows that the
        // old group is untouched until the rider confirms.
        dialog->saveConfiguration();
        QCOMPARE(dialog->overwriteName(), QStringLiteral("Home"));
        QCOMPARE(closed.count(), 0);
        QCOMPARE(NamedSensorConfigurationGroup::readFromSettings(true).at("Home").fixedPower(), 180);

        dialog->cancelOverwrite();
        QVERIFY(dialog->overwriteName().isEmpty());
        // After a cancel the question must be raised again by another save before it can be
        // confirmed.
        dialog->saveConfiguration();
        dialog->confirmOverwrite();
        QCOMPARE(closed.count(), 1);

        // A group with the same single speed sensor, written under an unused name, serves as the
        // reference: any key left over from the old "Home" makes the two key lists differ.
        NamedSensorConfigurationGroup fresh(QStringLiteral("Fresh"), {{AntSensorType::SPEED,
                                            SensorConfiguration(AntSensorType::SPEED, 5, {})}}, VIRTUAL_POWER);
        NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(fresh);
        QCOMPARE(groupKeys(QStringLiteral("Home")), groupKeys(QStringLiteral("Fresh")));
        const auto saved = NamedSensorConfigurationGroup::readFromSettings(true).at("Home");
        QCOMPARE(saved.sensorConfigurations().size(), size_t(1));
        // No wheel size was set in this dialog, so the saved group reports the default, 2086 mm.
        QCOMPARE(saved.wheelCircumferenceInMM(), 2086);
    }

    // Opening a saved group must restore its choices, and saving it under its own name must not
    // ask about overwriting.
    void editingKeepsTheNameAndTheGroupWhenSavedUnchanged()
    {
        NamedSensorConfigurationGroup wheel(QStringLiteral("Road"), {{AntSensorType::SPEED,
                                            SensorConfiguration(AntSensorType::SPEED, 8, ProductInformation(1, 1))}},
                                            VIRTUAL_POWER);
        // Differs from the default of 2086 mm, so the dialog has to show it as an override and a
        // save that lost it would be noticed.
        wheel.setWheelCircumferenceInMM(2105);
        NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(wheel);
        // Emitted before the dialog exists, so none of the dialog's own slots can receive it; the
        // speed sensor must still be selected once the dialog has opened.
        emit dispatch->sensorFound(8, AntSensorType::SPEED);

        auto dialog = open(restricted, QStringLiteral("Road"));
        QCOMPARE(dialog->configurationName(), QStringLiteral("Road"));
        QCOMPARE(dialog->speedIndex(), 1);
        QCOMPARE(dialog->simulationMode(), QStringLiteral("virtual"));
        QVERIFY(dialog->wheelOverride());
        QCOMPARE(dialog->customWheelSize(), 2105);
        QSignalSpy closed(dialog.get(), &AddSensorConfigDialogBackend::shouldClose);
        dialog->saveConfiguration();
        QCOMPARE(closed.count(), 1);
        QVERIFY(dialog->overwriteName().isEmpty());
        QCOMPARE(NamedSensorConfigurationGroup::readFromSettings(false).at("Road").wheelCircumferenceInMM(), 2105);
    }

    // Without a stick the warning is for riders who have no other way to ride:
    // no fixed power and no Bluetooth adapter either.
    void noStickWarningOnceForRidersWithoutFixedPower_data()
    {
        QTest::addColumn<bool>("permission");
        QTest::addColumn<bool>("bluetooth");
        QTest::addColumn<int>("warnings");
        // Only this combination leaves no way to ride. Changing either flag, as the next two rows
        // do, brings the expected count to 0.
        QTest::newRow("restricted, no Bluetooth") << false << false << 1;
        QTest::newRow("restricted, Bluetooth") << false << true << 0;
        QTest::newRow("permitted, no Bluetooth") << true << false << 0;
    }

    void noStickWarningOnceForRidersWithoutFixedPower()
    {
        QFETCH(bool, permission);
        QFETCH(bool, bluetooth);
        QFETCH(int, warnings);
        // Must precede construction, so that the backend finds no adapter from the start.
        if (!bluetooth)
            ble->backend.adapters.clear();
        // Built directly instead of through open(), which settles before returning: the spy has to
        // be attached first or a warning emitted during settle() would be missed.
        AddSensorConfigDialogBackend dialog(dispatch.get(), permission ? permitted : restricted, {}, nullptr,
                                            ble->context());
        QSignalSpy warned(&dialog, &AddSensorConfigDialogBackend::noAntStickWarningRequested);
        settle();
        // A second occasion to warn. The count must stay at 1 for the restricted rider without
        // Bluetooth, and at 0 for the others.
        emit dispatch->antAdapterPresentChanged();
        QCOMPARE(warned.count(), warnings);
        QCOMPARE(dialog.antUsbStickStatusText(), QStringLiteral("Not Found"));
    }

    // Nothing to search with: every list says so from the start.
    void noAdapterAtAllIsSaidAtOnce_data()
    {
        QTest::addColumn<bool>("bluetooth");
        QTest::addColumn<QString>("firstEntry");
        QTest::newRow("Bluetooth") << true << "Searching…";
        QTest::newRow("nothing") << false << "No Bluetooth adapter or ANT+ stick found";
    }

    // There is deliberately no settle() here: the lists are read straight after construction, so
    // the text must be right before any event is processed.
    void noAdapterAtAllIsSaidAtOnce()
    {
        QFETCH(bool, bluetooth);
        QFETCH(QString, firstEntry);
        if (!bluetooth) {
            ble->backend.adapters.clear();
            ble->backend.advertising.clear();
        }
        AddSensorConfigDialogBackend dialog(dispatch.get(), permitted, {}, nullptr, ble->context());
        // Cadence and speed are lists that neither fake peripheral fills, so a single entry is
        // expected even where Bluetooth is present.
        for (const QStringList& options : {dialog.cadenceOptions(), dialog.speedOptions()})
            QCOMPARE(options, QStringList{firstEntry});
    }
};

// Provides main() and the application object, then runs the private slots. The .moc include that
// follows is needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestAddSensorConfigDialog)
#include "tst_addsensorconfigdialog.moc"
