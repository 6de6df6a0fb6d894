/*
 * Checks the sensors settings back-end directly, without QML: sensor groups are written to the
 * settings store through the configuration classes, and the back-end's lists, labels and signals
 * are then read. The back-end is built in init, before a test adds its groups, so it has to pick
 * up groups stored behind its back. Settings outlive a single test, so the stored groups are
 * removed before and after each one, and the ANT channel is reset afterwards.
 */
#include "config/sensorconfiguration.h"
#include "ridudegui/settings/sensorspanebackend.h"
#include "tests/ridudegui/settings/riderfixture.h"

#include <QSignalSpy>
#include <QTest>

using velomira::ridudegui::SensorsPaneBackend;

using velomira::ant::AntSensorType;
using velomira::config::NamedSensorConfigurationGroup;
using velomira::config::SensorConfiguration;
using velomira::config::SensorMap;
using velomira::test::RiderFixture;

class TestSensorsPane : public QObject
{
    Q_OBJECT

    std::unique_ptr<RiderFixture> m_rider;
    // Built on the handler that m_rider owns, so it is declared after m_rider and destroyed before
    // it.
    std::unique_ptr<SensorsPaneBackend> m_pane;

    // Writes straight to the store and tells the pane nothing. With the defaults a group has no
    // sensors and measured power.
    static void addGroup(const QString& name, const SensorMap& sensors = {},
                         velomira::config::SimulationSetting setting = velomira::config::MEASURED_POWER,
                         int fixedPower = 0)
    {
        NamedSensorConfigurationGroup group(name, sensors, setting);
        group.setFixedPower(fixedPower);
        NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(group);
    }

private slots:
    void init()
    {
        // Groups left by an aborted run would show up in the lists, so they go before the pane is
        // built.
        QSettings().remove(QStringLiteral("Sensor_Configuration"));
        m_rider = std::make_unique<RiderFixture>();
        m_rider->signIn(220);
        m_pane = std::make_unique<SensorsPaneBackend>(*m_rider->handler);
    }

    void cleanup()
    {
        // The pane refers to the rider's handler and must go first.
        m_pane.reset();
        m_rider.reset();
        QSettings().remove(QStringLiteral("Sensor_Configuration"));
        // channelGroupAsksForARestart stores "alt1"; left there, it would break the "default" that
        // test expects at its start.
        velomira::config::AntChannelSettings().setAntChannel(QString());
    }

    void nothingConfiguredShowsDashes()
    {
        QVERIFY(m_pane->availableConfigurations().isEmpty());
        QVERIFY(!m_pane->editDeleteEnabled());
        QVERIFY(m_pane->currentConfigurationName().isEmpty());
        QCOMPARE(m_pane->powerSensorLabel(), QStringLiteral("-"));
        QVERIFY(m_pane->simulationSettingLabel().startsWith(QLatin1String("Power measured")));
        QSignalSpy edit(m_pane.get(), &SensorsPaneBackend::editConfigurationRequested);
        QSignalSpy remove(m_pane.get(), &SensorsPaneBackend::deleteConfigurationConfirmRequested);
        m_pane->editConfiguration();
        m_pane->deleteConfiguration();
        // Sizes are never negative, so a sum of 0 means that neither signal was sent.
        QCOMPARE(edit.size() + remove.size(), 0);
    }

    void configurationsAreListedByCaseSensitiveName()
    {
        // Added in neither sorted nor reverse order. By character code "A" is 65, "a" 97 and "b"
        // 98, and two names that differ only in case stay two groups.
        for (const char* name : {"b", "A", "a"})
            addGroup(QString::fromLatin1(name));
        QCOMPARE(m_pane->availableConfigurations(), (QStringList{"A", "a", "b"}));
    }

    void selectingReloadsTheSensorsOnlyOnAChange()
    {
        addGroup(QStringLiteral("Road"));
        // The markup in the name must come back letter for letter from the getter, the signal and
        // the list.
        addGroup(QStringLiteral("<b>Gym</b>"));
        QSignalSpy reload(m_rider->handler.get(), &velomira::network::VelomiraAccountHandler::userAntProfileChanged);
        m_pane->setCurrentConfigurationName(QStringLiteral("<b>Gym</b>"));
        QCOMPARE(reload.size(), 1);
        QCOMPARE(m_pane->currentConfigurationName(), QStringLiteral("<b>Gym</b>"));
        // Choosing the current name again and choosing an empty name both leave the selection
        // alone, so the count stays at 1.
        m_pane->setCurrentConfigurationName(QStringLiteral("<b>Gym</b>"));
        m_pane->setCurrentConfigurationName(QString());
        QCOMPARE(reload.size(), 1);

        QSignalSpy remove(m_pane.get(), &SensorsPaneBackend::deleteConfigurationConfirmRequested);
        // This only asks for confirmation and passes the name along; the group is removed by
        // confirmDeleteConfiguration.
        m_pane->deleteConfiguration();
        QCOMPARE(remove.first().first().toString(), QStringLiteral("<b>Gym</b>"));
        m_pane->confirmDeleteConfiguration(QStringLiteral("<b>Gym</b>"));
        QVERIFY(m_pane->currentConfigurationName().isEmpty());
        QCOMPARE(m_pane->availableConfigurations(), QStringList{QStringLiteral("Road")});
        // Deleting the selected group changes the sensors in use, hence the second reload.
        QCOMPARE(reload.size(), 2);
    }

    void sensorLabelsNameTheDevice()
    {
        const velomira::ant::ProductInformation known(1, 0);
        SensorMap sensors;
        sensors[AntSensorType::POWER] = SensorConfiguration(AntSensorType::POWER, 12345, known);
        // Default product information yields no vendor, so the label is the bare "[ANT+] 777".
        sensors[AntSensorType::SMART_TRAINER] =
            SensorConfiguration(AntSensorType::SMART_TRAINER, 777, velomira::ant::ProductInformation());
        sensors[AntSensorType::HEART_RATE] =
            SensorConfiguration(AntSensorType::HEART_RATE, QStringLiteral("AA:BB"), QString(), velomira::config::FTMS);
        // A combined sensor fills neither the speed nor the cadence label; both keep their dash
        // below.
        sensors[AntSensorType::SPEED_AND_CADENCE] =
            SensorConfiguration(AntSensorType::SPEED_AND_CADENCE, 5, velomira::ant::ProductInformation());
        addGroup(QStringLiteral("Home"), sensors);
        m_pane->setCurrentConfigurationName(QStringLiteral("Home"));

        // The expected text follows whatever vendor name the library gives, including none, in
        // which case the comma goes too.
        const QString vendor = known.vendorName();
        QCOMPARE(m_pane->powerSensorLabel(),
                 vendor.isEmpty() ? QStringLiteral("[ANT+] 12345") : vendor + QStringLiteral(", [ANT+] 12345"));
        QCOMPARE(m_pane->smartTrainerSensorLabel(), QStringLiteral("[ANT+] 777"));
        QCOMPARE(m_pane->heartRateSensorLabel(), QStringLiteral("[BLE] AA:BB"));
        QCOMPARE(m_pane->cadenceSensorLabel(), QStringLiteral("-"));
        QCOMPARE(m_pane->speedSensorLabel(), QStringLiteral("-"));
    }

    void fixedPowerNeedsThePermission_data()
    {
        QTest::addColumn<bool>("permission");
        QTest::newRow("with") << true;
        QTest::newRow("without") << false;
    }

    void fixedPowerNeedsThePermission()
    {
        QFETCH(bool, permission);
        // Signs in again over the sign-in from init, this time with the row's permission.
        m_rider->signIn(220, permission);
        addGroup(QStringLiteral("Studio"), {}, velomira::config::FIXED_POWER, 150);
        // The selection is stored past the pane, so without the permission the pane must hide a
        // group that is already selected, not merely refuse to select it.
        velomira::config::NamedSensorConfigurationGroup::saveSelectedConfigurationGroup(QStringLiteral("Studio"));
        QCOMPARE(m_pane->availableConfigurations().contains(QStringLiteral("Studio")), permission);
        QCOMPARE(m_pane->currentConfigurationName(), permission ? QStringLiteral("Studio") : QString());
        if (permission)
            QCOMPARE(
                m_pane->simulationSettingLabel(),
                QStringLiteral("No power measurement. Power fixed to 150\u00a0watts.\nRoad Speed is calculated using "
                               "this power."));
    }

    void channelGroupAsksForARestart()
    {
        QCOMPARE(m_pane->antChannelGroup(), QStringLiteral("default"));
        QStringList order;
        // Both signals append to one list, which checks their order as well as their number. The
        // second, equal call to the setter must add nothing.
        connect(m_pane.get(), &SensorsPaneBackend::antChannelGroupChanged, this, [&] { order << "changed"; });
        connect(m_pane.get(), &SensorsPaneBackend::antChannelGroupRestartRequired, this, [&] { order << "restart"; });
        m_pane->setAntChannelGroup(QStringLiteral("alt1"));
        m_pane->setAntChannelGroup(QStringLiteral("alt1"));
        QCOMPARE(order, (QStringList{"changed", "restart"}));
        QCOMPARE(m_pane->antChannelGroup(), QStringLiteral("alt1"));
    }

    void visitingThePageDoesNotReloadTheSensors()
    {
        QSignalSpy reload(m_rider->handler.get(), &velomira::network::VelomiraAccountHandler::userAntProfileChanged);
        // Refreshing the display must stay silent, while refreshAll reloads the sensors exactly
        // once.
        m_pane->refreshDisplay();
        QCOMPARE(reload.size(), 0);
        m_pane->refreshAll();
        QCOMPARE(reload.size(), 1);
    }
};

QTEST_MAIN(TestSensorsPane)
#include "tst_sensorspane.moc"
