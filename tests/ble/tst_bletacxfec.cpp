/*
 * Checks which FE-C pages the Tacx link writes, to which characteristic and at what moment, and
 * how it handles power and cadence coming back. The fixture supplies the environment, the fake
 * trainer and the link; a test normally calls connectLink(), then requestControl(), and compares
 * the bytes the trainer received with pages it builds itself. Many tests clear trainer->writes
 * between steps so that a comparison covers one step. Time moves through env->clock, which makes
 * the one-second resend and the two-second reconnect exact.
 */
#include "ble/blesensorlog.h"
#include "ble/bletacxfecsensor.h"
#include "ble/gattuuids.h"
#include "sensor/fecpages.h"
#include "tests/support/ble/trainerlinkfixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace velomira::ble;
using namespace velomira::ble::test;
namespace pages = velomira::ant::fec;
using velomira::model::crrDefault;
using velomira::model::RoadSurface;

namespace {

const QString FEC_TRAINER_ADDRESS = QStringLiteral("C0:FF:EE:00:0F:EC");

// Gives a page with its ANT framing as spaced hex text, the form frames() returns, so a failed
// comparison shows readable bytes.
QString frame(const QByteArray& page)
{
    return QString::fromLatin1(fec::wrapAntMessage(page).toHex(' '));
}

} // namespace

// QObject has to stay the first base class, as moc requires. The fixture adds the trainer, link
// and env members used in the slots.
class TestBleTacxFec : public QObject, public TrainerLinkFixture<BleTacxFecSensor>
{
    Q_OBJECT

public:
    TestBleTacxFec()
        : TrainerLinkFixture(FEC_TRAINER_ADDRESS, QStringLiteral("Tacx Flux"))
    {
    }

private:
    // Returns a function that adds the services to whichever trainer it is given, for setUpLink()
    // and replaceTrainer() alike. It captures by value because it runs after this call has
    // returned.
    static auto tacxServices(QLowEnergyCharacteristic::PropertyTypes fec2,
                             QLowEnergyCharacteristic::PropertyTypes fec3, bool withPower = true)
    {
        return [=](FakePeripheral& trainer) {
            trainer.addTacxFecService(fec2, fec3);
            if (withPower)
                trainer.addCyclingPowerService();
        };
    }

    void makeTrainer(QLowEnergyCharacteristic::PropertyTypes fec2, QLowEnergyCharacteristic::PropertyTypes fec3,
                     bool withPower = true)
    {
        replaceTrainer(tacxServices(fec2, fec3, withPower));
    }

    // Looks at one characteristic at a time, so writes to the other one go unseen unless it is
    // asked for by name.
    QStringList frames(const QBluetoothUuid& characteristic = gatt::TACX_FEC2) const
    {
        return hexList(trainer->writtenValues(characteristic));
    }

private slots:
    void init()
    {
        setUpLink(tacxServices(QLowEnergyCharacteristic::Write, QLowEnergyCharacteristic::Notify));
    }

    void cleanup() { tearDown(); }

    void windResistanceFrame()
    {
        // Literal bytes pin the framing that the other tests build with frame(). After a4, length
        // 09, id 4f and channel 00 come eight page bytes; the last byte is the XOR of all twelve
        // before it, here f8.
        QCOMPARE(frame(pages::windResistancePage(0.58)), QStringLiteral("a4 09 4f 00 32 ff ff ff ff 33 7f 64 f8"));
    }

    void controlStartsWithConfigurationThenResendsEverySecond()
    {
        connectLink();
        QTest::ignoreMessage(QtWarningMsg, "BLE-Tacx-FEC: setTargetPower before control — call requestControl() first");
        // Before control the target is merely stored, with a warning. It goes out as the last page
        // once control is requested.
        link->setTargetPower(200);
        link->setWeight(75, 8);
        settle();
        QVERIFY(trainer->writes.isEmpty());

        QSignalSpy granted(link.get(), &BleTacxFecSensor::controlGranted);
        link->requestControl();
        // Control is granted inside the call, without settle() and without waiting for an answer
        // from the trainer.
        QCOMPARE(granted.count(), 1);
        const QString target = frame(pages::targetPowerPage(200));
        QCOMPARE(frames(), (QStringList {frame(pages::userConfigurationPage(75, 8)),
                                         QStringLiteral("a4 09 4f 00 32 ff ff ff ff 33 7f 64 f8"), target}));
        trainer->writes.clear();
        env->clock.advance(999);
        QVERIFY(trainer->writes.isEmpty());
        env->clock.advance(1);
        QCOMPARE(frames(), QStringList {target});
        // Three more seconds add three frames to the one already there. The configuration and wind
        // pages are not repeated, just the target.
        env->clock.advance(3000);
        QCOMPARE(frames(), (QStringList {target, target, target, target}));
        for (const auto& write : trainer->writes)
            QCOMPARE(write.mode, QLowEnergyService::WriteWithResponse);
    }

    // With no weight set the user configuration page is left out. With no target set either, a
    // flat track page with grade 0 takes the target's place.
    void noUserConfigurationWithoutRiderWeight()
    {
        connectLink();
        link->requestControl();
        QCOMPARE(frames(), (QStringList {frame(pages::windResistancePage(0.58)),
                                         frame(pages::trackResistancePage(0, crrDefault()))}));
    }

    void aNewTargetRestartsTheResendClock()
    {
        connectLink();
        link->requestControl();
        // The old resend would be due 400 ms after the new target. Seeing one frame at 999 ms and
        // the second at 1000 ms proves that the timer was restarted.
        env->clock.advance(600);
        trainer->writes.clear();
        link->setSimulationParameters(4.0);
        env->clock.advance(999);
        QCOMPARE(frames(), QStringList {frame(pages::trackResistancePage(4.0, crrDefault()))});
        env->clock.advance(1);
        QCOMPARE(frames().size(), 2);
    }

    // Stopping ends the resending but keeps control, so a later target is written at once and
    // resent again without a new request.
    void stopSendsOneFlatPageAndStopsResending()
    {
        connectLink();
        link->requestControl();
        link->setTargetPower(250);
        trainer->writes.clear();
        link->stopOrPause();
        env->clock.advance(5000);
        QCOMPARE(frames(), QStringList {frame(pages::trackResistancePage(0, crrDefault()))});
        QVERIFY(link->isInControl());

        trainer->writes.clear();
        link->setSimulationParameters(3.0);
        env->clock.advance(1000);
        const QString slope = frame(pages::trackResistancePage(3.0, crrDefault()));
        QCOMPARE(frames(), (QStringList {slope, slope}));
    }

    // Unlike a target, a surface set before control is not kept for later: requestControl() must
    // not send it. In control it is written immediately.
    void roadSurfaceOnlyInControl()
    {
        connectLink();
        link->setRoadSurface(RoadSurface::COBBLESTONES_HARD);
        link->requestControl();
        QVERIFY(!frames().contains(frame(pages::roadSurfacePage(RoadSurface::COBBLESTONES_HARD))));
        link->setRoadSurface(RoadSurface::GRAVEL);
        QCOMPARE(frames().last(), frame(pages::roadSurfacePage(RoadSurface::GRAVEL)));
    }

    void powerAndCadenceFromTheCyclingPowerService()
    {
        connectLink();
        QVERIFY(trainer->notificationsEnabled(gatt::CYCLING_POWER_MEASUREMENT));
        QVERIFY(trainer->notificationsEnabled(gatt::TACX_FEC3));
        QSignalSpy power(link.get(), &BleTacxFecSensor::instantaneousPowerUpdated);
        QSignalSpy cadence(link.get(), &BleTacxFecSensor::cadenceRpmUpdated);
        auto send = [&](quint16 watts, int revolutions, int time) {
            trainer->notify(gatt::CYCLING_POWER_SERVICE, gatt::CYCLING_POWER_MEASUREMENT,
                            powerMeasurement(watts, revolutions, time));
        };
        // 4000 W and 250 rpm are the highest values let through. 4001 W, 65535 (which is -1 as a
        // signed 16-bit number) and 251 rpm are dropped, not clamped, and a dropped power does not
        // hold back the cadence of the same sample.
        send(4000, 0, 0);
        send(4001, 250, 60 * 1024);        // 250 rpm
        send(65535, 501, 120 * 1024);      // 251 rpm
        send(0, 501, 121 * 1024);          // standing: 0 rpm
        QCOMPARE(ints(power), (QList<int> {4000, 0}));
        QCOMPARE(ints(cadence), (QList<int> {250, 0}));
    }

    void pagesGoToFec3WhenOnlyItIsWritable()
    {
        // The usual roles are swapped. The link must choose by the properties offered, writing to
        // fec3 and listening on fec2.
        makeTrainer(QLowEnergyCharacteristic::Notify, QLowEnergyCharacteristic::Write);
        QList<QBluetoothUuid> logged;
        sensorlog::setSink([&](sensorlog::Direction direction, const QBluetoothUuid& service,
                               const QBluetoothUuid& characteristic, sensorlog::FrameKind, const QByteArray&) {
            if (direction == sensorlog::Direction::Out) {
                QCOMPARE(service, gatt::TACX_FEC_SERVICE);
                logged << characteristic;
            }
        });
        connectLink();
        QVERIFY(trainer->notificationsEnabled(gatt::TACX_FEC2));
        link->requestControl();
        QVERIFY(frames(gatt::TACX_FEC2).isEmpty());
        QCOMPARE(frames(gatt::TACX_FEC3).size(), 2);
        // The sensor log names the characteristic the page was written to.
        QCOMPARE(logged, (QList<QBluetoothUuid> {gatt::TACX_FEC3, gatt::TACX_FEC3}));
    }

    void writeWithoutResponseWhenThatIsAllItOffers()
    {
        makeTrainer(QLowEnergyCharacteristic::WriteNoResponse, QLowEnergyCharacteristic::Notify);
        connectLink();
        link->requestControl();
        // Without this check the loop below would also pass if nothing had been written.
        QVERIFY(!trainer->writes.isEmpty());
        for (const auto& write : trainer->writes)
            QCOMPARE(write.mode, QLowEnergyService::WriteWithoutResponse);
    }

    void noWritableCharacteristicIsAnError()
    {
        makeTrainer(QLowEnergyCharacteristic::Notify, QLowEnergyCharacteristic::Notify);
        QSignalSpy error(link.get(), &BleTacxFecSensor::error);
        QSignalSpy connected(link.get(), &BleTacxFecSensor::connected);
        QTest::ignoreMessage(QtWarningMsg, "BLE-Tacx-FEC: No writable Tacx FE-C control characteristic (fec2/fec3).");
        // Connects directly because this link is meant to fail: one error, no connected signal,
        // and no further attempt counted as connecting.
        link->connectToDevice(trainerInfo());
        settle();
        QCOMPARE(error.count(), 1);
        QCOMPARE(connected.count(), 0);
        QVERIFY(!link->isConnecting());
    }

    void reconnectRestartsControl()
    {
        connectLink();
        // The target is set before control and has to survive the lost connection too.
        link->setTargetPower(180);
        link->requestControl();
        trainer->dropLink();
        settle();
        QVERIFY(!link->isInControl());
        trainer->writes.clear();
        env->clock.advance(1999);
        QVERIFY(trainer->writes.isEmpty());
        // The reconnect comes after 2000 ms and takes control back without another
        // requestControl(). The stored 180 W follows the wind page.
        env->clock.advance(1);
        QVERIFY(link->isInControl());
        QCOMPARE(frames(), (QStringList {frame(pages::windResistancePage(0.58)), frame(pages::targetPowerPage(180))}));
    }

    void refusedPagesRaiseTheProblemAfterTenSeconds()
    {
        connectLink();
        trainer->refuseWrites = true;
        QSignalSpy problem(link.get(), &BleTacxFecSensor::controlProblemChanged);
        link->requestControl(); // two refused pages at once
        // Two pages refused in the same instant do not shorten the wait: nothing is reported at 9
        // s, the problem is reported at 10 s.
        env->clock.advance(9000);
        QCOMPARE(problem.count(), 0);
        env->clock.advance(1000);
        QCOMPARE(problem.count(), 1);
        QCOMPARE(problem.first().at(0).toBool(), true);

        trainer->refuseWrites = false;
        // The next resend is accepted, and that one success is enough to withdraw the problem.
        env->clock.advance(1000);
        QCOMPARE(problem.count(), 2);
        QCOMPARE(problem.last().at(0).toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestBleTacxFec)
#include "tst_bletacxfec.moc"
