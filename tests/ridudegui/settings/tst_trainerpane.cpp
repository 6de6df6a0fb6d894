/*
 * Drives a TrainerPaneBackend over a rider fixture and checks that values written through the
 * pane's properties reach the rider's profile and read back, which writes announce a change, and
 * which power the pane shows. The fixture and the ride time estimator are made anew before a test
 * body runs; the body then calls makePane(), which signs the rider in first and builds the pane
 * over that state. Notifications are counted by emitted(), which finds the signal from the
 * property's name.
 */
#include "importer/rideetaestimator.h"
#include "ridudegui/settings/trainerpanebackend.h"
#include "tests/ridudegui/settings/panerows.h"
#include "tests/ridudegui/settings/riderfixture.h"

#include <QSignalSpy>
#include <QTest>

using velomira::ridudegui::TrainerPaneBackend;

using velomira::config::UserSimulationSettings;
using velomira::test::RiderFixture;

class TestTrainerPane : public QObject
{
    Q_OBJECT

    std::unique_ptr<RiderFixture> m_rider;
    std::unique_ptr<velomira::util::RideEtaEstimator> m_estimator;
    std::unique_ptr<TrainerPaneBackend> m_pane;

    // A test may call this twice. The new pane is complete before the assignment deletes the old
    // one, so both exist for a moment over the same handler and settings.
    void makePane(int ftp = 0, bool fixedPower = false, const UserSimulationSettings& simulation = {})
    {
        m_rider->signIn(ftp, fixedPower, simulation);
        m_pane = std::make_unique<TrainerPaneBackend>(*m_rider->handler, *m_rider->settings, m_estimator.get());
    }

    int emitted(const char* property, const std::function<void()>& action)
    {
        // The property has to exist and have a notify signal; otherwise the spy is invalid and the
        // count is 0 whatever the action does. Signals that arrive after the action has returned
        // are not counted.
        const QMetaProperty meta = m_pane->metaObject()->property(m_pane->metaObject()->indexOfProperty(property));
        QSignalSpy spy(m_pane.get(), meta.notifySignal());
        action();
        return int(spy.size());
    }

private slots:
    void init()
    {
        m_rider = std::make_unique<RiderFixture>();
        m_estimator = std::make_unique<velomira::util::RideEtaEstimator>(
            [this] { return m_rider->handler->userProfile(); });
    }

    void cleanup()
    {
        // The reverse of the order of construction: the pane was given the estimator's raw pointer
        // and references into the rider fixture, and the estimator's callback reads m_rider.
        m_pane.reset();
        m_estimator.reset();
        m_rider.reset();
    }

    // One row or more for each of the pane's rows in the settings' tables.
    void settersWriteThroughToTheRidersProfile_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("reads");
        QList<QByteArray> tested;
        const auto row = [&tested](const char* tag, const char* property, const QVariant& value,
                                   const QVariant& reads) {
            QTest::newRow(tag) << QByteArray(property) << value << reads;
            tested << property;
        };
        row("uphill", "maxUphill", 13, 13);
        row("downhill", "maxDownhill", -10, -10);
        row("difficulty", "difficultySetting", 80, 80);
        row("difficulty above the top", "difficultySetting", 200, 150);
        row("own target on", "useUserSuppliedTargetPower", true, true);
        row("own target", "userSuppliedTargetPower", 250, 250);
        row("road feel off", "tacxNeoRoadFeelEnabled", false, false);
        row("correction", "powerForElevationCorrection", 5, 5);
        row("wattbike", "wattbikeAirbrakeIndicator", true, true);
        // Rows of the pane's table whose property is not in the tested list get invalid values,
        // which the test body turns into a failure, so a new setting cannot go without a row here.
        velomira::test::addRowsWithoutTest(velomira::test::trainerPaneRows(), tested, [](const QByteArray& property) {
            QTest::newRow(property + ": no test row") << property << QVariant() << QVariant();
        });
    }

    void settersWriteThroughToTheRidersProfile()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QVariant, reads);
        QVERIFY2(value.isValid(), "a row of the pane's table without its row in this test");
        makePane();
        // One notification is due, so a row's value must differ from what a new pane holds:
        // writing the value already held emits nothing.
        QCOMPARE(emitted(property, [&] { m_pane->setProperty(property, value); }), 1);
        QCOMPARE(m_pane->property(property), reads);

        // A new pane over the stored profile reads the same.
        m_rider->handler->replaceSavedUserProfile(m_rider->storedProfile());
        TrainerPaneBackend fresh(*m_rider->handler, *m_rider->settings, nullptr);
        QCOMPARE(fresh.property(property), reads);

        // Writes back what was read, not what was written. In the row for 200 the pane holds 150,
        // and writing 150 is no change.
        QCOMPARE(emitted(property, [&] { m_pane->setProperty(property, reads); }), 0);
    }

    void slopeLimitsReadTruncated()
    {
        makePane(0, false, UserSimulationSettings().withMaximumUphillForSmartTrainer(12.7)
                                .withMaximumDownhillForSmartTrainer(-12.7));
        QCOMPARE(m_pane->maxUphill(), 12);
        QCOMPARE(m_pane->maxDownhill(), -12);
        // The pane cuts towards zero, so 12.7 reads 12 and -12.7 reads -12, not -13. Writing the
        // 12 it already shows is no change, and the stored 12.7 keeps its fraction.
        QCOMPARE(emitted("maxUphill", [&] { m_pane->setMaxUphill(12); }), 0);
        QCOMPARE(m_rider->handler->userProfile().savedUserProfile().simulationSettings().maximumUphillForSmartTrainer(),
                 12.7);
    }

    void onlyTheElevationCorrectionClearsRideTimes()
    {
        makePane();
        QSignalSpy cleared(m_estimator.get(), &velomira::util::RideEtaEstimator::cleared);
        m_pane->setMaxUphill(10);
        m_pane->setDifficultySetting(90);
        QCOMPARE(cleared.size(), 0);
        QTest::qWait(0);
        QCOMPARE(cleared.size(), 0);
        m_pane->setPowerForElevationCorrection(5);
        // wait() looks for a signal that arrives while it runs, so this also requires the clearing
        // to come after the setter has returned.
        QVERIFY(cleared.wait(1000));
        m_pane->setPowerForElevationCorrection(5);
        QTest::qWait(0);
        QCOMPARE(cleared.size(), 1);
    }

    void derivedTargetFollowsTheEffectiveFtp_data()
    {
        QTest::addColumn<int>("serviceFtp");
        QTest::addColumn<int>("ownFtp");
        QTest::addColumn<int>("derived");
        QTest::addColumn<bool>("valid");
        QTest::newRow("nobody at the service") << 0 << 0 << 0 << false;
        // The rows fit 80 % of the FTP taken to the nearest 5: 220 gives 176 and so 175, 254 gives
        // 203.2 and so 205, 300 gives 240. The last row has 220 at the service too, so 240 shows
        // that the rider's own FTP wins.
        QTest::newRow("service 220") << 220 << 0 << 175 << true;
        QTest::newRow("service 254") << 254 << 0 << 205 << true;
        QTest::newRow("own 300") << 220 << 300 << 240 << true;
    }

    void derivedTargetFollowsTheEffectiveFtp()
    {
        QFETCH(int, serviceFtp);
        QFETCH(int, ownFtp);
        QFETCH(int, derived);
        QFETCH(bool, valid);
        UserSimulationSettings simulation;
        if (ownFtp > 0)
            simulation = simulation.withUserSuppliedFtp(ownFtp).withUseUserSuppliedFtp(true);
        makePane(serviceFtp, false, simulation);
        QCOMPARE(m_pane->derivedErgTargetPower(), derived);
        QCOMPARE(m_pane->derivedErgTargetPowerValid(), valid);
        // The own target leaves the derived one alone.
        QCOMPARE(emitted("derivedErgTargetPower", [&] { m_pane->setUseUserSuppliedTargetPower(true); }), 0);
        QCOMPARE(m_pane->derivedErgTargetPower(), derived);
    }

    // The override field and the derived figure show one power while the
    // rider's own is off; with it on, the field shows the rider's.
    void overrideFieldShowsThePowerInForce_data()
    {
        QTest::addColumn<int>("serviceFtp");
        QTest::addColumn<bool>("useOwn");
        QTest::addColumn<int>("shown");
        QTest::newRow("derived from 220") << 220 << false << 175;
        QTest::newRow("derived from 254") << 254 << false << 205;
        QTest::newRow("own in use") << 220 << true << 250;
        QTest::newRow("nothing derived") << 0 << false << 250;
    }

    void overrideFieldShowsThePowerInForce()
    {
        QFETCH(int, serviceFtp);
        QFETCH(bool, useOwn);
        QFETCH(int, shown);
        makePane(serviceFtp, false,
                 UserSimulationSettings().withUserSuppliedDefaultTargetPower(250).withUseUserSuppliedTargetPower(useOwn));
        QCOMPARE(m_pane->targetPowerShown(), shown);
        if (!useOwn && serviceFtp > 0)
            QCOMPARE(m_pane->targetPowerShown(), m_pane->derivedErgTargetPower());
        // The power due once the switch is flipped. For 220 with the own target off, 175 becomes
        // 250 and one signal is due. With no service FTP nothing is derived, so 250 shows on both
        // sides and no signal may come.
        const int after = !useOwn || serviceFtp == 0 ? 250 : m_pane->derivedErgTargetPower();
        QCOMPARE(emitted("targetPowerShown", [&] { m_pane->setUseUserSuppliedTargetPower(!useOwn); }),
                 after != shown ? 1 : 0);
        QCOMPARE(m_pane->targetPowerShown(), after);
    }

    void wattbikeFlagIsStoredWithoutThePermission()
    {
        makePane(220, false);
        QVERIFY(!m_pane->vazeZuziduVisible());
        // The permission governs what is visible, not what is stored: the setter works while
        // vazeZuziduVisible() is false, and the flag is then read from the settings, not from the
        // pane.
        QCOMPARE(emitted("wattbikeAirbrakeIndicator", [&] { m_pane->setWattbikeAirbrakeIndicator(true); }), 1);
        QVERIFY(m_rider->settings->vazeZuziduSettings().showWattbikeIndicator());
        makePane(220, true);
        QVERIFY(m_pane->vazeZuziduVisible());
    }
};

QTEST_MAIN(TestTrainerPane)
#include "tst_trainerpane.moc"
