/*
 * Drives the wizard's back-end directly, with no QML, against a signed-in test rider. For a test
 * that needs a back-end, makeWizard() writes the unit key, signs the rider in and builds one on
 * the fixture's settings, account handler and estimator. The test then calls setters and compares
 * three views of the result: what the back-end reports, what QSettings holds and what the rider's
 * stored profile says. That split shows which values are merely held and which are written, and
 * when. Cleanup drops the back-end before the fixture ends the test, since it was built on objects
 * the fixture owns.
 */
#include "ridudegui/setup/firstrunwizardbackend.h"

#include "config/sensorconfiguration.h"
#include "config/usersimulationsettings.h"
#include "config/velomirasettings.h"
#include "importer/rideetaestimator.h"
#include "model/ridephysics.h"
#include "model/unitconverter.h"
#include "model/videoinformation.h"
#include "tests/ridudegui/setup/wizardfixture.h"
#include "util/errorreport.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using velomira::ridudegui::FirstRunWizardBackend;

using velomira::ant::AntSensorType;
using velomira::config::NamedSensorConfigurationGroup;
using velomira::config::SensorConfiguration;
using velomira::config::SensorMap;
using velomira::config::UserSimulationSettings;
using velomira::config::VelomiraSettings;
using velomira::model::RideType;
using velomira::test::RiderFixture;

namespace {

// An absolute tolerance, fit for weights up to a few hundred: a value that went through kilograms
// and back differs from the expected one by rounding alone.
bool near(double a, double b)
{
    return qAbs(a - b) < 1e-6;
}

// Saves through a static function, so a test can add configurations with or without a back-end.
// The power source is the same for all groups, leaving the name and the sensors as what differs.
void saveGroup(const QString& name, const SensorMap& sensors)
{
    NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(
        NamedSensorConfigurationGroup(name, sensors, velomira::config::MEASURED_POWER));
}

// Carries no name, which is why an ANT+ trainer appears as "unnamed" in the expected summaries.
SensorConfiguration antSensor(AntSensorType type, int deviceNumber)
{
    return SensorConfiguration(type, deviceNumber, velomira::ant::ProductInformation());
}

// The address ends in the last decimal digit of the type's number, so it keeps its length for a
// type of two digits: 12 would give a final 02.
SensorConfiguration bleSensor(AntSensorType type, const QString& name)
{
    return SensorConfiguration(type, QStringLiteral("C0:FF:EE:00:00:0%1").arg(int(type) % 10), name,
                               velomira::config::FTMS);
}

} // namespace

// QTest::addColumn and QFETCH pass values through the meta-type system, which has to know this
// list type.
Q_DECLARE_METATYPE(QList<velomira::config::SensorMap>)

class TestFirstRunWizard : public QObject
{
    Q_OBJECT

    velomira::test::WizardFixture m_fx;
    // Made anew by makeWizard() in each test that needs it. Tests of static functions leave it
    // null.
    std::unique_ptr<FirstRunWizardBackend> m_wizard;

    // A rider of 75 kg on an 8 kg road bike, with the other bikes set apart.
    UserSimulationSettings riderSimulation() const
    {
        return UserSimulationSettings().withUserWeight(75).withRoadBikeWeight(8);
    }

    // A null string leaves the key unset, which is not the same as storing an empty one. The key
    // is written before the back-end is made, so the back-end finds it there from the start.
    void makeWizard(const QString& units = QString())
    {
        if (!units.isNull())
            QSettings().setValue(QStringLiteral("units"), units);
        m_fx.rider->signIn(0, false, riderSimulation());
        m_wizard = std::make_unique<FirstRunWizardBackend>(*m_fx.rider->settings, *m_fx.rider->handler, *m_fx.estimator);
    }

    // Reads the stored profile anew on each call and never asks the wizard, so it tells a stored
    // weight from one that is merely held.
    UserSimulationSettings stored() const { return m_fx.rider->storedProfile().simulationSettings(); }

private slots:
    void initTestCase() { m_fx.startProgram(); }
    void init() { m_fx.startTest(); }

    void cleanup()
    {
        // The back-end goes first, while the rider and the estimator it was given still exist.
        m_wizard.reset();
        m_fx.endTest();
    }

    void unitSystemDecidesSuffixBoundsAndShownWeights_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("unitSystem");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QList<double>>("bounds");
        QTest::addColumn<double>("riderShown");
        // The Rider Profile pane's ranges (45 to 400 kg, and 6.8 to 60 kg for the road bike), converted.
        const double lbs = FirstRunWizardBackend::POUNDS_PER_KILOGRAM;
        // With no key at all the unit is Metric, and persisting then writes that word out, as the
        // test's last check expects.
        QTest::newRow("unset") << QString() << QStringLiteral("Metric") << QStringLiteral(" kg")
                               << QList<double>{45, 400, 6.8, 60} << 75.0;
        // The limits use the class's own constant, while the shown weight uses the number written
        // out: 75 * 2.20462262 = 165.35 lbs. A changed constant would therefore fail the weight
        // check instead of moving both sides together.
        QTest::newRow("imperial") << QStringLiteral("Imperial") << QStringLiteral("Imperial") << QStringLiteral(" lbs")
                                  << QList<double>{45 * lbs, 400 * lbs, 6.8 * lbs, 60 * lbs} << 75 * 2.20462262;
        // Only the exact text counts as imperial; any other is held as it is.
        QTest::newRow("lower case") << QStringLiteral("imperial") << QStringLiteral("imperial") << QStringLiteral(" kg")
                                    << QList<double>{45, 400, 6.8, 60} << 75.0;
    }

    void unitSystemDecidesSuffixBoundsAndShownWeights()
    {
        QFETCH(QString, stored);
        QFETCH(QString, unitSystem);
        QFETCH(QString, suffix);
        QFETCH(QList<double>, bounds);
        QFETCH(double, riderShown);
        makeWizard(stored);
        QCOMPARE(m_wizard->unitSystem(), unitSystem);
        QCOMPARE(m_wizard->weightSuffix(), suffix);
        // Compared without near(), so the rows have to build the very same doubles, 45 * lbs and
        // not a rounded 99.2.
        QCOMPARE((QList<double>{m_wizard->riderWeightMin(), m_wizard->riderWeightMax(), m_wizard->bikeWeightMin(),
                                m_wizard->bikeWeightMax()}),
                 bounds);
        QVERIFY(near(m_wizard->riderWeight(), riderShown));
        // Stored back unchanged, whatever it says.
        m_wizard->persistRiderProfile();
        QCOMPARE(QSettings().value(QStringLiteral("units")).toString(), unitSystem);
    }

    // Follows one weight through unit changes. The kilograms are what is kept, so changing the
    // unit alters the number shown and not the weight itself.
    void weightsAreHeldInKilogramsAndConvertedAtTheInterface()
    {
        makeWizard(QStringLiteral("Metric"));
        QSignalSpy weight(m_wizard.get(), &FirstRunWizardBackend::weightChanged);
        // Two separate spies would count the signals but not show which came first, so both
        // handlers append to one list: 0 for the unit, 1 for the weights.
        QList<int> seen;
        connect(m_wizard.get(), &FirstRunWizardBackend::unitSystemChanged, this, [&seen] { seen.append(0); });
        connect(m_wizard.get(), &FirstRunWizardBackend::weightChanged, this, [&seen] { seen.append(1); });

        m_wizard->setUnitSystem(QStringLiteral("Imperial"));
        QCOMPARE(seen, (QList<int>{0, 1})); // the unit first, then the weights shown in it
        // Choosing the unit already in use emits neither signal, so the list stays at two entries.
        m_wizard->setUnitSystem(QStringLiteral("Imperial"));
        QCOMPARE(seen.size(), 2);

        QVERIFY(near(m_wizard->riderWeight(), 165.346696));
        m_wizard->setRiderWeight(165.5);
        m_wizard->setUnitSystem(QStringLiteral("Metric"));
        // 165.5 lbs is held as about 75.0695 kg and comes back unrounded, not as 75.1.
        QVERIFY(near(m_wizard->riderWeight(), 165.5 / 2.20462262));
        // The spy has counted the changes above; it is emptied so that the next check sees just
        // the one call that follows.
        weight.clear();
        m_wizard->setRiderWeight(m_wizard->riderWeight());
        QCOMPARE(weight.size(), 0);
        // Nothing is clamped or stored before the page is left.
        m_wizard->setBikeWeight(2);
        // 2 kg lies below the road bike's minimum of 6.8 kg and is still handed back, while the
        // profile keeps its 8 kg.
        QVERIFY(near(m_wizard->bikeWeight(), 2));
        QVERIFY(near(stored().bikeWeight(RideType::ROAD), 8));
    }

    void persistingStoresUnitsAndTheTwoWeightsOnly()
    {
        // Built the same way as the profile makeWizard() signs in with, so it gives the gravel and
        // mountain bike weights that must come through untouched.
        const UserSimulationSettings before = riderSimulation();
        makeWizard(QStringLiteral("Metric"));
        QSignalSpy cleared(m_fx.estimator.get(), &velomira::util::RideEtaEstimator::cleared);
        m_wizard->setUnitSystem(QStringLiteral("Imperial"));
        // 176.37 lbs is 80.00009 kg, further from 80 than near() allows, so the check below
        // divides again instead of naming 80. The bike's 22.0462262 lbs is 10 kg.
        m_wizard->setRiderWeight(176.37);
        m_wizard->setBikeWeight(22.0462262);
        m_wizard->persistRiderProfile();
        QCOMPARE(QSettings().value(QStringLiteral("units")).toString(), QStringLiteral("Imperial"));
        // A converter made after the call already works in the new unit.
        QCOMPARE(velomira::model::UnitConverter().system(), velomira::model::UnitConverter::Imperial);
        QVERIFY(near(stored().userWeight(), 176.37 / 2.20462262));
        QVERIFY(near(stored().bikeWeight(RideType::ROAD), 10));
        QCOMPARE(stored().bikeWeight(RideType::GRAVEL), before.bikeWeight(RideType::GRAVEL));
        QCOMPARE(stored().bikeWeight(RideType::MOUNTAIN_BIKE), before.bikeWeight(RideType::MOUNTAIN_BIKE));
        // The signal may have come during the call or may need the event loop. The count is looked
        // at first, because wait() would sit out its second if the signal had already arrived.
        QVERIFY(cleared.size() == 1 || cleared.wait(1000));
    }

    void endingARunRecordsOnboardingLogsAndAsksToClose_data()
    {
        QTest::addColumn<bool>("finish");
        QTest::addColumn<QString>("units");
        QTest::addColumn<double>("riderKg");
        QTest::addColumn<QString>("logLine");
        // Both rows make the same edits, to pounds and to 80 kg. Finishing stores them; cancelling
        // leaves Metric and 75 kg, and the log line tells the two endings apart.
        QTest::newRow("finish stores the profile")
            << true << QStringLiteral("Imperial") << 80.0 << QStringLiteral("Setup wizard finished: no sensors set up");
        QTest::newRow("cancel keeps the stored profile")
            << false << QStringLiteral("Metric") << 75.0
            << QStringLiteral("Setup wizard closed early: no sensors set up");
    }

    void endingARunRecordsOnboardingLogsAndAsksToClose()
    {
        QFETCH(bool, finish);
        QFETCH(QString, units);
        QFETCH(double, riderKg);
        QFETCH(QString, logLine);
        makeWizard(QStringLiteral("Metric"));
        // Set to false first, so that the true found after the run must come from the run.
        m_fx.rider->settings->setOnboardingCompleted(false);
        QSignalSpy close(m_wizard.get(), &FirstRunWizardBackend::shouldClose);
        m_wizard->setUnitSystem(QStringLiteral("Imperial"));
        m_wizard->setRiderWeight(80 * 2.20462262);
        if (finish)
            m_wizard->finishWizard();
        else
            m_wizard->cancelWizard();
        QCOMPARE(close.size(), 1);
        QVERIFY(VelomiraSettings().onboardingCompleted());
        QCOMPARE(QSettings().value(QStringLiteral("units"), QStringLiteral("Metric")).toString(), units);
        QVERIFY(near(stored().userWeight(), riderKg));
        // The whole list is compared, so a second log line would fail the test as well as a wrong
        // one.
        QCOMPARE(m_fx.logLines, QStringList{logLine});
    }

    // The ride-screen choices are written the moment they change and only then.
    void rideScreenChoicesAreWrittenThroughOnChange()
    {
        makeWizard();
        QSignalSpy changed(m_wizard.get(), &FirstRunWizardBackend::rideDisplayChanged);
        // These four are the values in force at the start. Setting them again must neither signal
        // nor write, so the key for the points of interest stays absent.
        m_wizard->setPoiEnabled(true);
        m_wizard->setPowerZoneEnabled(true);
        m_wizard->setControlsBelowVideo(false);
        m_wizard->setMapModeIndex(0);
        QCOMPARE(changed.size(), 0);
        QVERIFY(!QSettings().contains(QStringLiteral("display/poiEnabled")));

        m_wizard->setPoiEnabled(false);
        m_wizard->setPowerZoneEnabled(false);
        m_wizard->setControlsBelowVideo(true);
        m_wizard->setMapModeIndex(2);
        QCOMPARE(changed.size(), 4);
        // Read through a new settings object, so the values come from the store and not from the
        // wizard.
        VelomiraSettings fresh;
        QVERIFY(!fresh.poiEnabled());
        QVERIFY(!fresh.powerZoneColorEnabled());
        QCOMPARE(QSettings().value(QStringLiteral("display/rideControlsPlacement")).toString(),
                 QStringLiteral("below_video"));
        QCOMPARE(QSettings().value(QStringLiteral("display/mapMode")).toString(), QStringLiteral("street"));
        // Index 2 was set, but it is stored as "street", and that reads back as index 1.
        QCOMPARE(m_wizard->mapModeIndex(), 1);
        QVERIFY(m_wizard->controlsBelowVideo());

        // A cancelled run keeps them.
        m_wizard->cancelWizard();
        QVERIFY(!VelomiraSettings().poiEnabled());
    }

    void sensorSummaryListsSavedConfigurationsByName()
    {
        makeWizard();
        QVERIFY(m_wizard->sensorSummaryHtml().startsWith(QStringLiteral("<i>No sensor configurations yet.")));
        const SensorMap strap{{AntSensorType::HEART_RATE, antSensor(AntSensorType::HEART_RATE, 7)}};
        // Saved out of order, and one name holds angle brackets. The summary has to sort them as
        // <Garage>, A, a, b and escape the brackets, since its text is HTML.
        for (const char* name : {"b", "A", "a", "<Garage>"})
            saveGroup(QString::fromLatin1(name), strap);
        QSignalSpy changed(m_wizard.get(), &FirstRunWizardBackend::sensorSummaryChanged);
        m_wizard->refreshSensorSummary();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_wizard->sensorSummaryHtml(),
                 QStringLiteral("<p><b>Saved configurations:</b></p>&bull; &lt;Garage&gt;<br/>&bull; A<br/>&bull; "
                                "a<br/>&bull; b<p>You can edit or add more from Settings → Sensors after the "
                                "wizard.</p>"));
    }

    void setupSummaryDescribesEachConfigurationsTrainer_data()
    {
        QTest::addColumn<QList<SensorMap>>("groups");
        QTest::addColumn<QString>("summary");
        QTest::newRow("none") << QList<SensorMap>{} << QStringLiteral("no sensors set up");
        // The count takes in the trainer itself: trainer, strap and cadence sensor make 3.
        QTest::newRow("bluetooth trainer and two sensors")
            << QList<SensorMap>{{{AntSensorType::SMART_TRAINER, bleSensor(AntSensorType::SMART_TRAINER, "T1")},
                                 {AntSensorType::HEART_RATE, bleSensor(AntSensorType::HEART_RATE, "Strap")},
                                 {AntSensorType::CADENCE, antSensor(AntSensorType::CADENCE, 5)}}}
            << QStringLiteral("trainer T1 (BLE), 3 sensor(s)");
        // Each configuration gets its own part with its own count, joined by "; ". One without a
        // trainer says so instead of being left out.
        QTest::newRow("heart-rate strap only; unnamed ANT+ trainer")
            << QList<SensorMap>{{{AntSensorType::HEART_RATE, antSensor(AntSensorType::HEART_RATE, 7)}},
                                {{AntSensorType::SMART_TRAINER, antSensor(AntSensorType::SMART_TRAINER, 9)}}}
            << QStringLiteral("no smart trainer, 1 sensor(s); trainer unnamed (ANT+), 1 sensor(s)");
        // A trainer name with a placeholder is taken literally.
        QTest::newRow("placeholder in a name")
            << QList<SensorMap>{{{AntSensorType::SMART_TRAINER, bleSensor(AntSensorType::SMART_TRAINER, "%2 X")}}}
            << QStringLiteral("trainer %2 X (BLE), 1 sensor(s)");
        // Twelve parts of 29 characters and eleven separators of 2 make 370. The cut at 200 keeps
        // six whole parts and ends inside the seventh.
        QList<SensorMap> many;
        for (int i = 0; i < 12; ++i)
            many.append({{AntSensorType::HEART_RATE, antSensor(AntSensorType::HEART_RATE, 10 + i)}});
        QTest::newRow("cut to 200 characters")
            << many << QStringList(12, QStringLiteral("no smart trainer, 1 sensor(s)")).join(QStringLiteral("; ")).left(200);
    }

    void setupSummaryDescribesEachConfigurationsTrainer()
    {
        QFETCH(QList<SensorMap>, groups);
        QFETCH(QString, summary);
        // The number is padded to two digits so that sorting by name keeps the row's order;
        // unpadded, "config 10" would sort before "config 2".
        for (int i = 0; i < groups.size(); ++i)
            saveGroup(QStringLiteral("config %1").arg(i, 2, 10, QLatin1Char('0')), groups.at(i));
        // Called on the class, with no wizard made: the summary is built from the saved
        // configurations alone.
        QCOMPARE(FirstRunWizardBackend::sensorSetupSummary(false), summary);
        QVERIFY(summary.size() <= 200);
    }

    void networkSummaryShowsRegionAndQuality_data()
    {
        QTest::addColumn<int>("region");
        QTest::addColumn<bool>("hd");
        QTest::addColumn<bool>("fourK");
        QTest::addColumn<QString>("regionText");
        QTest::addColumn<QString>("quality");
        QTest::newRow("4K") << 1 << true << true << QStringLiteral("Europe") << QStringLiteral("4K UHD");
        QTest::newRow("HD") << 2 << true << false << QStringLiteral("North America") << QStringLiteral("1080 HD");
        // 4K counts only together with HD; with HD off the quality is 720 whatever the 4K switch
        // says.
        QTest::newRow("4K without HD") << 3 << false << true << QStringLiteral("Australia/NZ") << QStringLiteral("720 HD");
        QTest::newRow("no region") << 0 << false << false << QStringLiteral("Unknown") << QStringLiteral("720 HD");
    }

    void networkSummaryShowsRegionAndQuality()
    {
        QFETCH(int, region);
        QFETCH(bool, hd);
        QFETCH(bool, fourK);
        QFETCH(QString, regionText);
        QFETCH(QString, quality);
        makeWizard();
        // Changed after the back-end was made, so the summary must read the settings when asked
        // and not keep what it found at the start.
        m_fx.rider->settings->setDownloadRegion(region);
        m_fx.rider->settings->setHdVideoEnabled(hd);
        m_fx.rider->settings->set4kVideoEnabled(fourK);
        QCOMPARE(m_wizard->networkSummaryHtml(),
                 QStringLiteral("<p><b>Current settings:</b><br/>Download region: %1<br/>Video quality: %2</p><p><i>"
                                "Click <b>Run Test</b> above to auto-detect optimal settings, or skip to keep these "
                                "values.</i></p>")
                     .arg(regionText, quality));
    }
};

QTEST_MAIN(TestFirstRunWizard)
#include "tst_firstrunwizard.moc"
