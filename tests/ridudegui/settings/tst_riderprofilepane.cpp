/*
 * Checks the rider profile pane: weights in the display unit, the slope slider of the pacer and
 * the rider's own FTP beside the derived one. makePane() fixes the unit, signs a rider in with the
 * given FTP and simulation settings and then builds the pane, so each test chooses its starting
 * profile in one call. The tests change values through the pane and compare its getters and
 * signals with stored(), which reads the profile from the rider fixture.
 */
#include "generalgui/quantityprinter.h"
#include "importer/rideetaestimator.h"
#include "model/unitconverter.h"
#include "ridudegui/settings/riderprofilepanebackend.h"
#include "tests/ridudegui/settings/riderfixture.h"

#include <QSignalSpy>
#include <QTest>

using velomira::ridudegui::RiderProfilePaneBackend;

using velomira::config::UserSimulationSettings;
using velomira::generalgui::QuantityPrinter;
using velomira::model::UnitConverter;
using velomira::test::RiderFixture;

class TestRiderProfilePane : public QObject
{
    Q_OBJECT

    std::unique_ptr<RiderFixture> m_rider;
    std::unique_ptr<velomira::util::RideEtaEstimator> m_estimator;
    // Shared by the tests and passed to the pane by reference. The unit it converts to comes from
    // the settings through a cache, which is why makePane() and cleanup() invalidate that cache.
    UnitConverter m_units;
    QuantityPrinter m_printer;
    std::unique_ptr<RiderProfilePaneBackend> m_pane;

    // The unit has to be written and the cache invalidated before anything is converted, or the
    // pane could still work in the unit of the previous test.
    void makePane(const QString& units, int ftp = 0, const UserSimulationSettings& simulation = {})
    {
        QSettings().setValue(QStringLiteral("units"), units);
        UnitConverter::invalidateSystemCache();
        m_rider->signIn(ftp, false, simulation);
        m_pane = std::make_unique<RiderProfilePaneBackend>(*m_rider->handler, *m_estimator, m_units, m_printer);
    }

    UserSimulationSettings stored() const { return m_rider->storedProfile().simulationSettings(); }

private slots:
    void init()
    {
        m_rider = std::make_unique<RiderFixture>();
        // The callback reads m_rider when called, so cleanup() drops the pane first, then the
        // estimator and only then the rider.
        m_estimator = std::make_unique<velomira::util::RideEtaEstimator>(
            [this] { return m_rider->handler->userProfile(); });
    }

    void cleanup()
    {
        m_pane.reset();
        m_estimator.reset();
        m_rider.reset();
        UnitConverter::invalidateSystemCache();
    }

    // Weights are stored in kilograms whatever the display unit. In the imperial row 165.3 lbs is
    // stored as about 74.98 kg, and the limits of 45 and 400 kg appear as about 99.2 and 881.8
    // lbs.
    void weightsAreShownAndTakenInTheDisplayUnit_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<double>("entered");
        QTest::addColumn<double>("kilograms");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("metric") << QStringLiteral("Metric") << 70.5 << 70.5 << 45.0 << 400.0 << QStringLiteral(" kg");
        QTest::newRow("imperial") << QStringLiteral("Imperial") << 165.3 << 165.3 / 2.20462262 << 45.0 * 2.20462262
                                  << 400.0 * 2.20462262 << QStringLiteral(" lbs");
    }

    void weightsAreShownAndTakenInTheDisplayUnit()
    {
        QFETCH(QString, units);
        QFETCH(double, entered);
        QFETCH(double, kilograms);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(QString, suffix);
        makePane(units);
        QSignalSpy changed(m_pane.get(), &RiderProfilePaneBackend::userWeightChanged);
        // A new weight makes earlier ride time estimates invalid, so the estimator has to clear
        // them.
        QSignalSpy cleared(m_estimator.get(), &velomira::util::RideEtaEstimator::cleared);
        m_pane->setUserWeight(entered);
        QCOMPARE(changed.size(), 1);
        // wait() counts only signals that arrive while it runs, so this also shows that the
        // clearing happens later, from the event loop, and not inside setUserWeight().
        QVERIFY(cleared.wait(1000));
        // An imperial weight is converted to kilograms and back, so the doubles go through the
        // pane's own comparison and are not required to match to the last bit.
        QVERIFY(RiderProfilePaneBackend::sameValue(stored().userWeight(), kilograms));
        QVERIFY(RiderProfilePaneBackend::sameValue(m_pane->userWeight(), entered));
        QVERIFY(qAbs(m_pane->userWeightMin() - minimum) < 1e-9);
        // The same kilograms at the top in either unit: 400 lbs would cut a heavier rider.
        QVERIFY(qAbs(m_pane->userWeightMax() - maximum) < 1e-9);
        QCOMPARE(m_pane->weightUnitSuffix(), suffix);

        // The value shown, given back, is no change.
        m_pane->setUserWeight(m_pane->userWeight());
        QCOMPARE(changed.size(), 1);

        // Each bike weight has its own field and signal.
        QSignalSpy road(m_pane.get(), &RiderProfilePaneBackend::roadBikeWeightChanged);
        QSignalSpy mountain(m_pane.get(), &RiderProfilePaneBackend::mountainBikeWeightChanged);
        // The setters take the display unit, so the kilograms are converted first and the same
        // check on the stored value serves both rows.
        m_pane->setRoadBikeWeight(m_units.convertWeightToSystemUnit(7.0));
        m_pane->setMountainBikeWeight(m_units.convertWeightToSystemUnit(13.0));
        QCOMPARE(road.size(), 1);
        QCOMPARE(mountain.size(), 1);
        QVERIFY(RiderProfilePaneBackend::sameValue(stored().roadBikeWeight(), 7.0));
        QVERIFY(RiderProfilePaneBackend::sameValue(stored().mountainBikeWeight(), 13.0));
        // The gravel bike was not set and still has its default, so the other setters did not
        // write into its field.
        QVERIFY(RiderProfilePaneBackend::sameValue(stored().gravelBikeWeight(), UserSimulationSettings().gravelBikeWeight()));
    }

    // Each step of the slider is half a multiplier, so 5 gives 2.5. Zero has a text of its own,
    // exactly 1 takes the singular, and a no-break space keeps the number and its word together; a
    // plain space would not match.
    void pacerLabelNamesTheMultiplier_data()
    {
        QTest::addColumn<int>("slider");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << QStringLiteral("no adjustment");
        QTest::newRow("1") << 1 << QStringLiteral("Slope multiplier: 0.5\u00a0times");
        QTest::newRow("2") << 2 << QStringLiteral("Slope multiplier: 1\u00a0time");
        QTest::newRow("5") << 5 << QStringLiteral("Slope multiplier: 2.5\u00a0times");
        QTest::newRow("10") << 10 << QStringLiteral("Slope multiplier: 5\u00a0times");
    }

    void pacerLabelNamesTheMultiplier()
    {
        QFETCH(int, slider);
        QFETCH(QString, label);
        // A factor of 7.0 lies above the 0 to 5 that the rows reach, so each row, 0 included, is a
        // real change that has to be written.
        makePane(QStringLiteral("Metric"), 0, UserSimulationSettings().withPacerSlopePowerFactor(7.0));
        m_pane->setPacerSlopeSliderValue(slider);
        QCOMPARE(m_pane->pacerSlopeSliderValue(), slider);
        QCOMPARE(m_pane->pacerSlopeLabel(), label);
        QCOMPARE(stored().pacerSlopePowerFactor(), slider * 0.5);
    }

    // A stored factor need not fall on a step of the slider. 1.3 divided by 0.5 is 2.6, which
    // reads as 2 and not as the nearer 3, and the label follows the slider with 1 and not the
    // stored 1.3.
    void storedFactorBetweenStepsReadsTruncated()
    {
        makePane(QStringLiteral("Metric"), 0, UserSimulationSettings().withPacerSlopePowerFactor(1.3));
        QCOMPARE(m_pane->pacerSlopeSliderValue(), 2);
        QCOMPARE(m_pane->pacerSlopeLabel(), QStringLiteral("Slope multiplier: 1\u00a0time"));
        QSignalSpy changed(m_pane.get(), &RiderProfilePaneBackend::pacerSlopeSliderValueChanged);
        // The slider already shows 2, but the step stands for 1.0 and 1.3 is stored, so setting it
        // counts as a change and replaces the factor.
        m_pane->setPacerSlopeSliderValue(2);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(stored().pacerSlopePowerFactor(), 1.0);
    }

    // An FTP of 0 from the service means there is none, and the pane then reports the derived
    // value as not valid.
    void ftpOverrideLeavesTheDerivedFtpAlone_data()
    {
        QTest::addColumn<int>("serviceFtp");
        QTest::addColumn<int>("derived");
        QTest::newRow("nobody at the service") << 0 << 0;
        QTest::newRow("service 254") << 254 << 254;
    }

    // The rider's own FTP is kept beside the derived one: switching it on and setting 300
    // announces those two fields and leaves the derived value unannounced.
    void ftpOverrideLeavesTheDerivedFtpAlone()
    {
        QFETCH(int, serviceFtp);
        QFETCH(int, derived);
        makePane(QStringLiteral("Metric"), serviceFtp);
        QCOMPARE(m_pane->derivedFtp(), derived);
        QCOMPARE(m_pane->derivedFtpValid(), serviceFtp > 0);
        QSignalSpy derivedSpy(m_pane.get(), &RiderProfilePaneBackend::derivedFtpChanged);
        QSignalSpy use(m_pane.get(), &RiderProfilePaneBackend::useUserSuppliedFtpChanged);
        QSignalSpy own(m_pane.get(), &RiderProfilePaneBackend::userSuppliedFtpChanged);
        m_pane->setUseUserSuppliedFtp(true);
        m_pane->setUserSuppliedFtp(300);
        // The same value again is no change, so the count below stays at one.
        m_pane->setUserSuppliedFtp(300);
        QCOMPARE(use.size(), 1);
        QCOMPARE(own.size(), 1);
        QCOMPARE(derivedSpy.size(), 0);
        QVERIFY(stored().useUserSuppliedFtp());
        QCOMPARE(stored().userSuppliedFtp(), 300);
    }

    // A change of unit alters how weights are shown but not the FTP or the slider, so
    // refreshUnitDependent() has to leave those two alone.
    void unitChangeReannouncesOnlyTheWeights()
    {
        makePane(QStringLiteral("Metric"));
        QSignalSpy weight(m_pane.get(), &RiderProfilePaneBackend::gravelBikeWeightChanged);
        QSignalSpy unit(m_pane.get(), &RiderProfilePaneBackend::unitChanged);
        QSignalSpy ftp(m_pane.get(), &RiderProfilePaneBackend::derivedFtpChanged);
        QSignalSpy pacer(m_pane.get(), &RiderProfilePaneBackend::pacerSlopeSliderValueChanged);
        m_pane->refreshUnitDependent();
        QCOMPARE(weight.size(), 1);
        QCOMPARE(unit.size(), 1);
        QCOMPARE(ftp.size() + pacer.size(), 0);
        m_pane->refreshAll();
        QCOMPARE(ftp.size(), 1);
        QCOMPARE(pacer.size(), 1);
        // One from the unit refresh and one from refreshAll(), which includes the fields that
        // depend on the unit.
        QCOMPARE(unit.size(), 2);
    }
};

QTEST_MAIN(TestRiderProfilePane)
#include "tst_riderprofilepane.moc"
