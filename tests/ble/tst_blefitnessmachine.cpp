/*
 * Tests BleFitnessMachineSensor over a simulated trainer: decoding of ride data, the control point
 * commands it writes, and how it reacts to refusals, silence and lost links. Each test starts
 * unconnected; connectLink() brings the link up, and takeControl() also obtains control and
 * empties the write log. The trainer's tables of op codes decide how it answers a command,
 * settle() lets the answers arrive, and the clock drives time-outs and the ten-second refusal
 * rule.
 */
#include "ble/blefitnessmachinesensor.h"
#include "ble/blesensorlog.h"
#include "ble/gattuuids.h"
#include "tests/support/ble/trainerlinkfixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace velomira::ble;
using namespace velomira::ble::test;

namespace {

const QString TRAINER_ADDRESS = QStringLiteral("C0:FF:EE:00:00:17");

} // namespace

class TestBleFitnessMachine : public QObject, public TrainerLinkFixture<BleFitnessMachineSensor>
{
    Q_OBJECT

public:
    TestBleFitnessMachine() : TrainerLinkFixture(TRAINER_ADDRESS, QStringLiteral("Trainer")) {}

private:

    // Covers the control point writes since trainer->writes was last cleared, oldest first, as
    // lower-case hex with spaces between the bytes.
    QStringList controlPointWrites() const
    {
        return hexList(trainer->writtenValues(gatt::FITNESS_MACHINE_CONTROL_POINT));
    }

    // Clears the log at the end so that the request's own 00 does not appear in later comparisons.
    // A failed QVERIFY leaves only this helper, and the calling test goes on.
    void takeControl()
    {
        connectLink();
        link->requestControl();
        settle();
        QVERIFY(link->isInControl());
        trainer->writes.clear();
    }

    // Sends a control point answer by hand, in hex: 80, the op code being answered, then the
    // result. 800001 thus grants the control request 00 with result 01.
    void answer(const char* hex)
    {
        trainer->notifyAlways(gatt::FITNESS_MACHINE_SERVICE, gatt::FITNESS_MACHINE_CONTROL_POINT,
                              QByteArray::fromHex(hex));
    }

private slots:
    void init()
    {
        setUpLink([](FakePeripheral& trainer) { trainer.addFitnessMachineService(); });
    }

    void cleanup() { tearDown(); }

    void setUpEnablesDataAndIndications()
    {
        QSignalSpy connected(link.get(), &BleFitnessMachineSensor::connected);
        connectLink();
        QCOMPARE(connected.count(), 1);
        QVERIFY(trainer->notificationsEnabled(gatt::INDOOR_BIKE_DATA));
        // Keeps the last value written per characteristic. The values are little-endian: 0100 is
        // 1, notifications, and 0200 is 2, indications.
        QMap<QBluetoothUuid, QByteArray> cccd;
        for (const auto& write : trainer->descriptorWrites)
            cccd[write.characteristic] = write.value;
        QCOMPARE(cccd.value(gatt::INDOOR_BIKE_DATA), QByteArray::fromHex("0100"));
        QCOMPARE(cccd.value(gatt::FITNESS_MACHINE_STATUS), QByteArray::fromHex("0200"));
        QCOMPARE(cccd.value(gatt::FITNESS_MACHINE_CONTROL_POINT), QByteArray::fromHex("0200"));
    }

    void indoorBikeDataReadings()
    {
        connectLink();
        QSignalSpy speed(link.get(), &BleFitnessMachineSensor::speedKmhUpdated);
        QSignalSpy cadence(link.get(), &BleFitnessMachineSensor::cadenceRpmUpdated);
        QSignalSpy power(link.get(), &BleFitnessMachineSensor::instantaneousPowerUpdated);
        // Flags 0x0044 announce cadence and power; speed is present because bit 0 is clear. Speed
        // e803 is 1000 hundredths, so 10.0 km/h; cadence b400 is 180 half turns, so 90 rpm; power
        // 6400 is 100 W.
        trainer->notify(gatt::FITNESS_MACHINE_SERVICE, gatt::INDOOR_BIKE_DATA, QByteArray::fromHex("4400e803b4006400"));
        QCOMPARE(speed.count(), 1);
        QCOMPARE(speed.first().at(0).toDouble(), 10.0);
        QCOMPARE(cadence.first().at(0).toInt(), 90);
        QCOMPARE(power.first().at(0).toInt(), 100);
    }

    void ergAndSimulationCommands()
    {
        QSignalSpy granted(link.get(), &BleFitnessMachineSensor::controlGranted);
        QList<QBluetoothUuid> logged;
        sensorlog::setSink([&](sensorlog::Direction direction, const QBluetoothUuid&, const QBluetoothUuid& c,
                               sensorlog::FrameKind kind, const QByteArray&) {
            if (direction == sensorlog::Direction::Out && kind == sensorlog::FrameKind::Command)
                logged << c;
        });
        connectLink();
        link->requestControl();
        settle();
        QCOMPARE(granted.count(), 1);
        QVERIFY(link->isInControl());
        link->setTargetPower(250);
        // Each command is settled before the next, since a newer resistance command would
        // otherwise replace one still waiting.
        settle();
        link->setTargetPower(1000);
        settle();
        link->setSimulationParameters(5.0);
        settle();
        link->setSimulationParameters(-2.5);
        settle();
        link->stopOrPause();
        settle();
        // Numbers are little-endian: 250 W is 0x00fa and becomes fa 00. A grade is sent in
        // hundredths of a percent: 5.0 gives 500, f4 01, and -2.5 gives -250, which in two's
        // complement is 06 ff.
        QCOMPARE(controlPointWrites(),
                 (QStringList {"00", "05 fa 00", "05 e8 03", "11 00 00 f4 01 32 33", "11 00 00 06 ff 32 33", "08 01"}));
        for (const auto& write : trainer->writes)
            QCOMPARE(write.mode, QLowEnergyService::WriteWithResponse);
        QCOMPARE(logged.size(), 6);
        QCOMPARE(logged.count(gatt::FITNESS_MACHINE_CONTROL_POINT), 6);
    }

    void stopIsWrittenWithoutControl()
    {
        // No requestControl() here: the stop command has to go out even when control was not
        // granted.
        connectLink();
        link->stopOrPause();
        QCOMPARE(controlPointWrites(), QStringList {"08 01"});
    }

    void deniedControlIsAProblemAtOnce()
    {
        // Makes the trainer answer op code 0x00, the control request, with result 0x05. This
        // denial raises the problem right away, without the ten seconds that refused resistance
        // commands need.
        trainer->controlPointResults[0x00] = 0x05;
        QSignalSpy denied(link.get(), &BleFitnessMachineSensor::controlDenied);
        QSignalSpy problem(link.get(), &BleFitnessMachineSensor::controlProblemChanged);
        connectLink();
        QTest::ignoreMessage(QtWarningMsg, "BLE-FTMS: trainer DENIED control ( control not permitted ) -> rider warned: "
                                           "resistance is not being applied");
        link->requestControl();
        settle();
        QCOMPARE(denied.count(), 1);
        QCOMPARE(denied.first().at(0).toString(), QStringLiteral("control not permitted"));
        QCOMPARE(problem.count(), 1);
        QCOMPARE(problem.first().at(0).toBool(), true);
        QVERIFY(!link->isInControl());

        // An accepted resistance command clears the problem.
        link->setTargetPower(150);
        settle();
        QCOMPARE(problem.count(), 2);
        QCOMPARE(problem.last().at(0).toBool(), false);
    }

    void refusalsRaiseTheProblemAfterTenSeconds()
    {
        takeControl();
        trainer->controlPointResults[0x05] = 0x04;
        QSignalSpy problem(link.get(), &BleFitnessMachineSensor::controlProblemChanged);
        // Refusals fall at 0, 1000, up to 9000 ms, ten in all, and none of them may raise the
        // problem. The next one comes at 10000 ms.
        for (int second = 0; second < 10; ++second) {
            link->setTargetPower(200);
            settle();
            QCOMPARE(problem.count(), 0);
            env->clock.advance(1000);
        }
        link->setTargetPower(200); // the eleventh refusal, 10 s after the first
        settle();
        QCOMPARE(problem.count(), 1);
        QCOMPARE(problem.first().at(0).toBool(), true);
    }

    void anAcceptedCommandBreaksTheRun()
    {
        takeControl();
        QSignalSpy problem(link.get(), &BleFitnessMachineSensor::controlProblemChanged);
        trainer->controlPointResults[0x05] = 0x04;
        link->setTargetPower(200);
        settle();
        env->clock.advance(6000);
        link->setTargetPower(200);
        settle();
        // Without an entry for 0x05 the trainer accepts the command. The refusals at 0 and 6000 ms
        // then no longer count, and the one at 12000 ms starts a new run; without the break it
        // would be 12 s into the old one and raise the problem.
        trainer->controlPointResults.erase(0x05);
        env->clock.advance(6000);
        link->setTargetPower(200);
        settle();
        trainer->controlPointResults[0x05] = 0x04;
        link->setTargetPower(200);
        settle();
        QCOMPARE(problem.count(), 0);
    }

    void strayAnswersAreIgnored()
    {
        takeControl();
        QSignalSpy problem(link.get(), &BleFitnessMachineSensor::controlProblemChanged);
        QSignalSpy granted(link.get(), &BleFitnessMachineSensor::controlGranted);
        // First an answer to a stop that was not sent, then one too short to hold a result, then
        // one whose first byte is not 80. None may grant, refuse or revoke anything.
        answer("800801");
        answer("8000");
        answer("000005");
        QCOMPARE(problem.count(), 0);
        QCOMPARE(granted.count(), 0);
        QVERIFY(link->isInControl());
    }

    void oneProcedureAtATimeNewestResistanceWins()
    {
        connectLink();
        link->requestControl();
        link->setTargetPower(100);
        link->setTargetPower(200);
        link->stopOrPause();
        link->setSimulationParameters(3.0);
        // The control request is unanswered, so the rest waits. 200 W replaces 100 W and the grade
        // replaces 200 W, while the stop is kept and goes out ahead of the resistance; 3.0 becomes
        // 300, 2c 01.
        QCOMPARE(controlPointWrites(), QStringList {"00"});
        settle();
        QCOMPARE(controlPointWrites(), (QStringList {"00", "08 01", "11 00 00 2c 01 32 33"}));
    }

    void unansweredProcedureTimesOutWithoutCountingAsRefusal()
    {
        takeControl();
        trainer->silentOpCodes.insert(0x05);
        QSignalSpy problem(link.get(), &BleFitnessMachineSensor::controlProblemChanged);
        for (int i = 0; i < 5; ++i) {
            trainer->writes.clear();
            link->setTargetPower(200 + i);
            link->setSimulationParameters(1.0);
            QCOMPARE(trainer->writes.size(), 1);
            // One millisecond short of the limit the grade must still wait behind the unanswered
            // power command.
            env->clock.advance(BleFitnessMachineSensor::CONTROL_POINT_TIMEOUT_MS - 1);
            QCOMPARE(trainer->writes.size(), 1);
            QTest::ignoreMessage(QtWarningMsg, "BLE-FTMS: no answer to control point opcode 0x05 within 3000 ms -- "
                                               "not counted as a refusal");
            env->clock.advance(1);
            // The waiting grade goes out once the silent power command is given up.
            QCOMPARE(controlPointWrites(), (QStringList {QString::fromLatin1(ftms::targetPowerCommand(200 + i).toHex(' ')),
                                                         "11 00 00 64 00 32 33"}));
        }
        QCOMPARE(problem.count(), 0);
    }

    void refusedWritesCountAsRefusals()
    {
        takeControl();
        // Here the write itself fails. Refusals at 0, 5000 and 10000 ms show that the length of
        // the run counts and not the number of refusals: three are enough, and time passing alone
        // raises nothing.
        trainer->refuseWrites = true;
        QSignalSpy problem(link.get(), &BleFitnessMachineSensor::controlProblemChanged);
        link->setTargetPower(200);
        settle();
        env->clock.advance(5000);
        link->setTargetPower(200);
        settle();
        env->clock.advance(5000);
        QCOMPARE(problem.count(), 0);
        link->setTargetPower(200);
        settle();
        QCOMPARE(problem.count(), 1);
    }

    void reconnectRequestsControlAgain()
    {
        takeControl();
        QSignalSpy granted(link.get(), &BleFitnessMachineSensor::controlGranted);
        trainer->dropLink();
        settle();
        QVERIFY(!link->isInControl());
        // Set before the clock moves, so the request sent on reconnecting stays unanswered and the
        // state between request and answer can be checked.
        trainer->silentOpCodes.insert(0x00);
        env->clock.advance(2000);
        QVERIFY(link->isConnected());
        QCOMPARE(controlPointWrites(), QStringList {"00"});
        QVERIFY2(!link->isInControl(), "control waits for the trainer's answer");
        trainer->silentOpCodes.clear();
        answer("800001");
        QVERIFY(link->isInControl());
        QCOMPARE(granted.count(), 1);
    }

    void withoutControlPointCommandsOnlyWarn()
    {
        // Such a trainer still connects, but it has no control point; a command then logs a
        // warning and writes nothing.
        replaceTrainer([](FakePeripheral& trainer) { trainer.addFitnessMachineService(false, false); });
        QSignalSpy connected(link.get(), &BleFitnessMachineSensor::connected);
        connectLink();
        QCOMPARE(connected.count(), 1);
        QTest::ignoreMessage(QtWarningMsg,
                             "BLE-FTMS: writeControlPoint but Control Point characteristic not available");
        link->requestControl();
        QVERIFY(trainer->writes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBleFitnessMachine)
#include "tst_blefitnessmachine.moc"
