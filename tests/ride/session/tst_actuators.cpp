/*
 * Checks which commands the trainer control sends, to which link and in which order. Three
 * recording links write each command as a line of text into one shared list, so a test acts on the
 * actuators, takes the list and compares it whole. Taking also empties the list, which is how a
 * test discards the commands of its setup before the step it is about. Signals for mode, target
 * power, virtual speed and control problems are watched with spies next to the list.
 */
#include "ride/session/actuators.h"

#include "tests/ride/faketrainerlinks.h"

#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>

using velomira::ant::AntSensorType;
using velomira::config::NamedSensorConfigurationGroup;
using velomira::config::SensorConfiguration;
using velomira::config::SensorMap;
using velomira::config::UserSimulationSettings;
using velomira::model::RideType;
using velomira::model::RoadSurface;
using velomira::ride::ActuatorMode;
using velomira::ride::Actuators;
using velomira::test::RecordingAntTrainerLink;
using velomira::test::RecordingBleTrainerLink;

namespace {

// The expected command strings spell this number out, so changing it here means changing them too.
constexpr int ACTUATED_TRAINER = 4711;

NamedSensorConfigurationGroup antTrainerGroup()
{
    SensorMap sensors;
    sensors[AntSensorType::SMART_TRAINER] =
        SensorConfiguration(AntSensorType::SMART_TRAINER, ACTUATED_TRAINER, velomira::ant::ProductInformation());
    return NamedSensorConfigurationGroup(QStringLiteral("ant"), sensors, velomira::config::MEASURED_POWER);
}

NamedSensorConfigurationGroup bleTrainerGroup()
{
    SensorMap sensors;
    // A Bluetooth trainer is known by an address and a protocol instead of a device number, so
    // this group gives the ANT link no trainer to drive.
    sensors[AntSensorType::SMART_TRAINER] =
        SensorConfiguration(AntSensorType::SMART_TRAINER, QStringLiteral("AA:BB:CC:DD:EE:FF"),
                            QStringLiteral("Trainer"), velomira::config::FTMS);
    return NamedSensorConfigurationGroup(QStringLiteral("ble"), sensors, velomira::config::MEASURED_POWER);
}

UserSimulationSettings settings()
{
    // The two bike weights differ so that the weight commands show which one was picked; a road
    // ride must send 8 and not 12.
    return UserSimulationSettings().withUserWeight(70).withRoadBikeWeight(8).withMountainBikeWeight(12);
}

// Trainer control over three recording links; only the ANT link is driven
// when the group names an ANT trainer.
struct ActuatorFixture
{
    // The defaults describe a road ride with an ANT trainer and a target of 250 W, the figure that
    // the ERG tests expect before any target is set.
    explicit ActuatorFixture(const UserSimulationSettings& simulationSettings = settings(),
                             const NamedSensorConfigurationGroup& group = antTrainerGroup(),
                             RideType rideType = RideType::ROAD)
        : ant(calls)
        , fitnessMachine(new RecordingBleTrainerLink(QStringLiteral("ftms"), calls))
        , tacxFec(new RecordingBleTrainerLink(QStringLiteral("fec"), calls))
        , actuators(simulationSettings, {&ant, fitnessMachine.get(), tacxFec.get()}, group, 250, rideType)
        , virtualSpeed(&actuators, &Actuators::usingVirtualSpeed)
    {
    }

    // Returns the commands since the last call and clears the list, so the next comparison sees
    // new commands only.
    QStringList take()
    {
        QStringList result = calls;
        calls.clear();
        return result;
    }

    // Members are built in this order and destroyed in reverse. The list must come before the
    // links that write to it, and the links before the actuators that hold pointers to them.
    QStringList calls;
    RecordingAntTrainerLink ant;
    std::unique_ptr<RecordingBleTrainerLink> fitnessMachine;
    std::unique_ptr<RecordingBleTrainerLink> tacxFec;
    Actuators actuators;
    // Declared after the actuators because it connects to them; it counts from construction on, so
    // tests clear it before they look at a later step.
    QSignalSpy virtualSpeed;
};

// Taken from the model and formatted the way the commands show it, so the expected strings follow
// if the model's value is changed.
const QString ASPHALT_CRR =
    QString::number(velomira::model::crrForRideAndRoadSurface(RideType::ROAD, RoadSurface::ASPHALT).value());

} // namespace

class TestActuators : public QObject
{
    Q_OBJECT

private slots:
    void initializeSetsUpEveryTrainerInOrder()
    {
        // Pairing, weights and control requests come before the first slope and surface, so a
        // trainer is set up before it is given a load. The Bluetooth link recorded as ftms gets
        // neither a weight nor a surface.
        ActuatorFixture f;
        f.actuators.initialize();
        QCOMPARE(f.take(), QStringList({
                               "ant pair 4711",
                               "ant weight 4711 70 8",
                               "ftms control",
                               "fec weight 70 8",
                               "fec control",
                               "ant slope 4711 0 " + ASPHALT_CRR + " 0.58",
                               "ftms slope 0",
                               "fec slope 0",
                               "ant surface 4711 0",
                               "fec surface 0",
                           }));
    }

    void gradeIsScaledAndLimited_data()
    {
        QTest::addColumn<int>("difficulty");
        QTest::addColumn<double>("road");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("virtualSpeed");
        // The grade sent is the road grade times the difficulty in percent: 10 * 50 / 100 = 5.
        QTest::newRow("half of 10") << 50 << 10.0 << "5" << false;
        // The result is held within -25 and 25. When that cuts the grade, the trainer no longer
        // feels the real road and virtual speed is reported as in use.
        QTest::newRow("uphill limit") << 100 << 30.0 << "25" << true;
        QTest::newRow("downhill limit") << 100 << -30.0 << "-25" << true;
        QTest::newRow("150 % of 4") << 150 << 4.0 << "6" << false;
    }

    void gradeIsScaledAndLimited()
    {
        QFETCH(int, difficulty);
        QFETCH(double, road);
        QFETCH(QString, sent);
        QFETCH(bool, virtualSpeed);
        ActuatorFixture f(settings().withDifficultySetting(difficulty));
        f.actuators.setSlope(road);
        // The order of the links is fixed: ANT, ftms, fec. Only the ANT command carries rolling
        // resistance and frontal area.
        QCOMPARE(f.take(), QStringList({"ant slope 4711 " + sent + " " + ASPHALT_CRR + " 0.58", "ftms slope " + sent,
                                        "fec slope " + sent}));
        QCOMPARE(f.virtualSpeed.count(), 1);
        QCOMPARE(f.virtualSpeed.first().at(0).toBool(), virtualSpeed);
    }

    void unchangedValuesSendNothing()
    {
        ActuatorFixture f;
        f.actuators.initialize();
        f.take();
        // These are the values initialize() has already sent, so repeating them must stay silent.
        f.actuators.setSlope(0.0);
        f.actuators.setCrr(velomira::model::crrForRideAndRoadSurface(RideType::ROAD, RoadSurface::ASPHALT));
        f.actuators.setRoadSurface(RoadSurface::ASPHALT);
        QVERIFY(f.take().isEmpty());

        f.actuators.setSlope(4.0);
        f.actuators.setSlope(4.0);
        // Three commands are one for each link: the first call sent them and the second added
        // nothing.
        QCOMPARE(f.take().size(), 3);

        // A new rolling resistance sends the whole slope command again, to the Bluetooth links as
        // well, although their recorded text does not show the value.
        f.actuators.setCrr(velomira::model::crr(0.01));
        QCOMPARE(f.take(), QStringList({"ant slope 4711 4 0.01 0.58", "ftms slope 4", "fec slope 4"}));
    }

    void roadSurfaceWithRoadFeel_data()
    {
        QTest::addColumn<bool>("roadFeel");
        QTest::addColumn<QStringList>("expected");
        // Hard cobblestones are sent as surface 3; with road feel off the surface goes out as 0
        // instead of being left out.
        QTest::newRow("road feel on") << true << QStringList({"ant surface 4711 3", "fec surface 3"});
        QTest::newRow("road feel off") << false << QStringList({"ant surface 4711 0", "fec surface 0"});
    }

    void roadSurfaceWithRoadFeel()
    {
        QFETCH(bool, roadFeel);
        QFETCH(QStringList, expected);
        ActuatorFixture f(settings().withTacxNeoRoadFeelEnabled(roadFeel));
        f.actuators.setRoadSurface(RoadSurface::COBBLESTONES_HARD);
        QCOMPARE(f.take(), expected);
    }

    void modeSwitchesSendTheirValues()
    {
        ActuatorFixture f;
        f.actuators.initialize();
        // Slope and surface are set to values other than the starting ones, so that the return to
        // SIM shows whether they were remembered.
        f.actuators.setSlope(3.0);
        f.actuators.setRoadSurface(RoadSurface::GRAVEL);
        f.take();
        QSignalSpy modes(&f.actuators, &Actuators::modeChanged);

        f.actuators.toggleMode();
        QCOMPARE(f.actuators.mode(), ActuatorMode::ERG);
        // ERG sends the target power to the three links and takes the surface back to 0, so that
        // no road feel is left over from the slope.
        QCOMPARE(f.take(), QStringList({"ant power 4711 250", "ftms power 250", "fec power 250", "ant surface 4711 0",
                                        "fec surface 0"}));
        // Setting the mode that is already active sends nothing and, as the count of 2 below
        // shows, emits no signal.
        f.actuators.setMode(ActuatorMode::ERG);
        QVERIFY(f.take().isEmpty());

        f.actuators.toggleMode();
        // Nobody sets the slope or surface again here: the actuators kept 3 % and gravel through
        // the ERG phase and send them on return.
        QCOMPARE(f.take(), QStringList({"ant slope 4711 3 " + ASPHALT_CRR + " 0.58", "ftms slope 3", "fec slope 3",
                                        "ant surface 4711 7", "fec surface 7"}));
        QCOMPARE(modes.count(), 2);
        QCOMPARE(modes.at(0).at(0).value<ActuatorMode>(), ActuatorMode::ERG);
    }

    // A group of fixed or measured power has no trainer to hold a target:
    // the ERG key leaves the mode alone, sends nothing and says so.
    void ergKeyNeedsAControllableTrainer_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("erg");
        QTest::newRow("fixed power") << "fixed" << false;
        QTest::newRow("a power meter alone") << "meter" << false;
        QTest::newRow("ANT+ trainer") << "ant" << true;
        QTest::newRow("Bluetooth trainer") << "ble" << true;
    }

    void ergKeyNeedsAControllableTrainer()
    {
        QFETCH(QString, group);
        QFETCH(bool, erg);
        // This group measures power but cannot control it, which separates having a sensor from
        // having a trainer.
        SensorMap powerMeterOnly;
        powerMeterOnly[AntSensorType::POWER] =
            SensorConfiguration(AntSensorType::POWER, 12, velomira::ant::ProductInformation());
        const std::map<QString, NamedSensorConfigurationGroup> groups{
            {"fixed", NamedSensorConfigurationGroup(QStringLiteral("fixed"), {}, velomira::config::FIXED_POWER)},
            {"meter",
             NamedSensorConfigurationGroup(QStringLiteral("meter"), powerMeterOnly, velomira::config::MEASURED_POWER)},
            {"ant", antTrainerGroup()},
            {"ble", bleTrainerGroup()}};
        // at() throws for a name that is not in the map, so a misspelt row cannot pass by testing
        // an empty group.
        ActuatorFixture f(settings(), groups.at(group));
        f.actuators.initialize();
        f.take();
        QSignalSpy modes(&f.actuators, &Actuators::modeChanged);
        QSignalSpy unavailable(&f.actuators, &Actuators::ergModeUnavailable);
        f.actuators.toggleMode();
        QCOMPARE(f.actuators.hasControllableTrainer(), erg);
        QCOMPARE(f.actuators.mode(), erg ? ActuatorMode::ERG : ActuatorMode::SIM);
        // Exactly one of the two signals is expected per key press: either the mode changed or ERG
        // was unavailable.
        QCOMPARE(modes.count(), erg ? 1 : 0);
        QCOMPARE(unavailable.count(), erg ? 0 : 1);
        // With a trainer the switch does send commands; their content is checked in
        // modeSwitchesSendTheirValues.
        if (!erg)
            QVERIFY(f.take().isEmpty());
        // A workout's ERG mode still ends with the key.
        f.actuators.setMode(ActuatorMode::ERG);
        // For the rows without a trainer, setMode() is what brought ERG about, as it does not ask
        // for one. For the others ERG was already on. In both cases the key leads back to SIM.
        f.actuators.toggleMode();
        QCOMPARE(f.actuators.mode(), ActuatorMode::SIM);
    }

    void targetPowerOnlyInErg()
    {
        ActuatorFixture f;
        QSignalSpy targetPower(&f.actuators, &Actuators::targetPowerChanged);
        // In SIM mode a target is dropped, not stored for later: the value stays 250 and no signal
        // or command follows.
        f.actuators.setTargetPower(300);
        QCOMPARE(targetPower.count(), 0);
        QCOMPARE(f.actuators.targetPower(), 250);
        QVERIFY(f.take().isEmpty());

        f.actuators.setMode(ActuatorMode::ERG);
        f.take();
        // Clears what construction and the mode switch may have recorded, so the count below
        // belongs to the new target alone.
        f.virtualSpeed.clear();
        f.actuators.setTargetPower(f.actuators.targetPower() + 5);
        QCOMPARE(f.actuators.targetPower(), 255);
        QCOMPARE(f.take(), QStringList({"ant power 4711 255", "ftms power 255", "fec power 255"}));
        QCOMPARE(f.virtualSpeed.count(), 1);
        QCOMPARE(f.virtualSpeed.first().at(0).toBool(), false);

        // A negative target is raised to 0 before it is stored and signalled.
        f.actuators.setTargetPower(-10);
        QCOMPARE(f.actuators.targetPower(), 0);
        QCOMPARE(targetPower.last().at(0).toInt(), 0);
        // The target is 0 already, so this is no change. The count stays at 2: one for 255 and one
        // for 0.
        f.actuators.setTargetPower(255 - 255);
        QCOMPARE(targetPower.count(), 2);
    }

    void frontalAreaByRideType_data()
    {
        QTest::addColumn<int>("rideType");
        QTest::addColumn<double>("area");
        QTest::newRow("road") << 0 << 0.58;
        QTest::newRow("mountain bike") << 1 << 0.667;
        QTest::newRow("gravel") << 2 << 0.609;
        // Ride types are given as numbers and cast in the test, because the row has to carry a
        // plain int.
        QTest::newRow("three") << 3 << 0.5626;
    }

    void frontalAreaByRideType()
    {
        QFETCH(int, rideType);
        QFETCH(double, area);
        ActuatorFixture f(settings(), antTrainerGroup(), RideType(rideType));
        f.actuators.setSlope(2.0);
        // The first command is the ANT one, the only one that shows the area. Rolling resistance
        // is the same in each row, as the ride type alone does not change it here.
        QCOMPARE(f.take().first(), "ant slope 4711 2 " + ASPHALT_CRR + " " + QString::number(area));
    }

    void pauseSendsZeroAndResumeRestores()
    {
        ActuatorFixture f;
        f.actuators.setSlope(5.0);
        f.take();
        // Pausing sends a zero load without forgetting the real one; index 1 below is the ftms
        // command, which shows 5 % again after the pause.
        f.actuators.setPaused(true);
        QCOMPARE(f.take(), QStringList({"ant slope 4711 0 " + ASPHALT_CRR + " 0.58", "ftms slope 0", "fec slope 0"}));
        f.actuators.setPaused(false);
        QCOMPARE(f.take().at(1), "ftms slope 5");

        f.actuators.setMode(ActuatorMode::ERG);
        f.take();
        // In ERG mode the pause sends 0 W in place of a slope, and the target of 250 W survives
        // it.
        f.actuators.setPaused(true);
        QCOMPARE(f.take(), QStringList({"ant power 4711 0", "ftms power 0", "fec power 0"}));
        f.actuators.setPaused(false);
        QCOMPARE(f.take().at(1), "ftms power 250");
    }

    void stopReleasesTheTrainers()
    {
        ActuatorFixture f;
        // The surface is reset while the trainer is still paired; after the unpairing it could no
        // longer be reached.
        f.actuators.stop();
        QCOMPARE(f.take(),
                 QStringList({"ant surface 4711 0", "fec surface 0", "ant unpair 4711", "ftms stop", "fec stop"}));
    }

    void reappearingAntTrainerGetsTheRoadAgain()
    {
        ActuatorFixture f;
        f.actuators.setSlope(6.0);
        f.actuators.setRoadSurface(RoadSurface::BRICK_ROAD);
        f.take();
        // A different device number, or the right number with another sensor type, is not our
        // trainer. Both must match.
        emit f.ant.sensorFound(ACTUATED_TRAINER + 1, AntSensorType::SMART_TRAINER);
        emit f.ant.sensorFound(ACTUATED_TRAINER, AntSensorType::POWER);
        QVERIFY(f.take().isEmpty());

        // Slope and surface have not changed since they were last sent, but they go out again, as
        // a trainer that comes back may have lost them. The Bluetooth links receive them too.
        emit f.ant.sensorFound(ACTUATED_TRAINER, AntSensorType::SMART_TRAINER);
        QCOMPARE(f.take(), QStringList({"ant slope 4711 6 " + ASPHALT_CRR + " 0.58", "ftms slope 6", "fec slope 6",
                                        "ant surface 4711 5", "fec surface 5"}));
    }

    void antLinkUnusedWithoutAntTrainer()
    {
        ActuatorFixture f(settings(), bleTrainerGroup());
        f.actuators.initialize();
        f.actuators.stop();
        // The first word of a recorded command names its link, so the prefix is enough to find a
        // command sent to the ANT link.
        for (const QString& call : f.take())
            QVERIFY2(!call.startsWith("ant"), qPrintable(call));
    }

    void deletedBluetoothLinkIsSkipped()
    {
        ActuatorFixture f;
        // Destroys the link while the actuators still exist. They must notice that it is gone and
        // carry on with the other two.
        f.fitnessMachine.reset();
        f.actuators.setSlope(1.0);
        QCOMPARE(f.take(), QStringList({"ant slope 4711 1 " + ASPHALT_CRR + " 0.58", "fec slope 1"}));
    }

    void controlGrantedResendsCurrentCommand()
    {
        ActuatorFixture f;
        f.actuators.setSlope(2.0);
        f.take();
        // Commands sent before control was granted may have been ignored by the trainer, so the
        // current one is repeated, to the other links as well.
        f.fitnessMachine->grantControl();
        QCOMPARE(f.take(), QStringList({"ant slope 4711 2 " + ASPHALT_CRR + " 0.58", "ftms slope 2", "fec slope 2"}));

        f.actuators.setMode(ActuatorMode::ERG);
        f.take();
        // A grant from the other Bluetooth link has the same effect, and in ERG mode the repeated
        // command is the target power.
        f.tacxFec->grantControl();
        QCOMPARE(f.take(), QStringList({"ant power 4711 250", "ftms power 250", "fec power 250"}));

        // Must be registered before the warning is logged; the test also fails if the warning does
        // not come.
        QTest::ignoreMessage(QtWarningMsg, "Actuators: BLE trainer control DENIED: busy");
        f.fitnessMachine->denyControl(QStringLiteral("busy"));
        QVERIFY(f.take().isEmpty());
    }

    void controlProblemIsForwarded()
    {
        ActuatorFixture f;
        QSignalSpy problems(&f.actuators, &Actuators::trainerControlProblemChanged);
        QVERIFY(!f.actuators.trainerControlProblem());
        f.fitnessMachine->setControlProblem(true);
        QVERIFY(f.actuators.trainerControlProblem());
        f.fitnessMachine->setControlProblem(false);
        // One signal for the problem appearing and one for it going away.
        QCOMPARE(problems.count(), 2);
        QCOMPARE(problems.last().at(0).toBool(), false);

        // Without the fitness machine, the FE-C link's flag counts.
        f.fitnessMachine.reset();
        f.tacxFec->setControlProblem(true);
        QVERIFY(f.actuators.trainerControlProblem());
    }
};

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestActuators)
#include "tst_actuators.moc"
