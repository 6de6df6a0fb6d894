/*
 * Plays the trainer and the radio layer for a FeCTrainerMessageHandler without any stick.
 * Broadcast pages and reports of delivered or failed messages go in, and the pages the handler
 * wants sent are read from a spy on its signal as hex text. Elapsed time comes from a clock the
 * tests move by hand, while the handler's QTimers run in real time or are bypassed by invoking
 * their slots. The handler sends many pages only after the previous one is acknowledged, so the
 * order of the calls matters.
 */
#include "ant/fectrainermessagehandler.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace velomira::ant;
using namespace std::chrono_literals;
using velomira::model::crr;
using velomira::model::RoadSurface;

namespace {

const ChannelId TRAINER(4242, AntSensorType::SMART_TRAINER, 5);
const QByteArray CAPABILITIES_REQUEST = "46ffffffff033601";
// The defaults: 4c 1d is 0x1d4c = 7500, a rider of 75 kg in steps of 0.01 kg.
const QByteArray USER_CONFIGURATION = "374c1dff0f0a4600";
const QByteArray WIND = "32ffffffff337f64";
// The slope is sent as 20000 plus 100 per percent, low byte first: 0 % is 0x4e20, hence 20 4e. The
// last byte, 0x50 = 80, stands for a rolling resistance of 0.004.
const QByteArray FLAT = "33ffffffff204e50";
const QByteArray ASPHALT = "fc0000000000ff00";

AntBroadcastMessage trainerPage(const QByteArray& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    AntBroadcastMessage::Content content {};
    for (int i = 0; i < 8; ++i)
        content[size_t(i)] = quint8(bytes[i]);
    return AntBroadcastMessage(TRAINER, content);
}

} // namespace

class TestFeCTrainer : public QObject
{
    Q_OBJECT

    std::chrono::steady_clock::time_point clock;
    std::unique_ptr<FeCTrainerMessageHandler> handler;
    std::unique_ptr<QSignalSpy> sent;

    // Empties the spy as it reads, so each call returns just the pages sent since the one before.
    // Some tests call it merely to discard what came so far.
    QList<QByteArray> sentPages()
    {
        QList<QByteArray> pages;
        for (const auto& args : *sent)
            pages << args.at(1).toByteArray().toHex();
        sent->clear();
        return pages;
    }

    // Reports a delivery as the radio layer would. The handler goes by the page in the report to
    // choose what to send next.
    void acknowledge(const QByteArray& hex) { handler->onAcknowledgedMessageTransmitted({TRAINER, QByteArray::fromHex(hex)}); }
    void fail(const QByteArray& hex) { handler->onAcknowledgedMessageFailed({TRAINER, QByteArray::fromHex(hex)}); }
    void receive(const QByteArray& hex) { handler->handleBroadcastMessage(trainerPage(hex)); }
    // Finds a timer by its object name, so renaming one in the handler breaks the tests that ask
    // for it.
    QTimer* timer(const char* name) { return handler->findChild<QTimer*>(name); }
    // Calls a slot by name at once, as the handler lives in this thread. Tests use it to skip a
    // real timer wait.
    void invoke(const char* slot) { QVERIFY(QMetaObject::invokeMethod(handler.get(), slot)); }

    // Paired; the request for the manufacturer page is out of the way.
    void pairAndConfigure(const QByteArray& manufacturerPage = {})
    {
        // The first page received makes the handler ask for page 0x50; that request is
        // acknowledged before pairing starts.
        receive("1019000000000000");
        acknowledge("46ffffffff035001");
        if (!manufacturerPage.isEmpty())
            receive(manufacturerPage);
        handler->startPairing();
        // The capabilities page ends the wait and marks the handler as configured.
        receive("36ffffffffd00707");
        sentPages();
    }

private slots:
    void init()
    {
        clock = std::chrono::steady_clock::time_point(1h);
        handler = std::make_unique<FeCTrainerMessageHandler>(TRAINER);
        // The lambda reads the member at each call, so moving the clock takes effect immediately.
        handler->setClock([this] { return clock; });
        sent = std::make_unique<QSignalSpy>(handler.get(), &AntMessageHandler::sendAcknowledgedMessage);
    }

    void cleanup()
    {
        sent.reset();
        handler.reset();
    }

    void trainerDataBecomesReadings()
    {
        QSignalSpy power(handler.get(), &FeCTrainerMessageHandler::powerReceived);
        QSignalSpy cadence(handler.get(), &FeCTrainerMessageHandler::cadenceReceived);
        receive("19105a0000c80000");
        receive("1910ff0000d20000");
        receive("19105a0000ff0f00"); // no valid power
        // Three pages give two readings of each kind: the third has power 0xFFF, which means none,
        // and the second has cadence ff. One missing value does not suppress the other.
        QCOMPARE(power.count(), 2);
        QCOMPARE(power.at(0).at(0).toInt(), 4242);
        QCOMPARE(power.at(0).at(1).value<AntSensorType>(), AntSensorType::SMART_TRAINER);
        QCOMPARE(power.at(1).at(2).toInt(), 210);
        QCOMPARE(cadence.count(), 2);
        QCOMPARE(sentPages(), QList<QByteArray> {"46ffffffff035001"});
        receive("19105a0000c84000");
        receive("19105a0000c84000");
        // Each page with the configuration flag is answered, even if the same answer has just been
        // sent.
        QCOMPARE(sentPages(), (QList<QByteArray> {USER_CONFIGURATION, USER_CONFIGURATION}));
    }

    void pairingWithoutCapabilitiesFallsBackAfterTheWait()
    {
        receive("1019000000000000");
        sentPages();
        handler->startPairing();
        QCOMPARE(sentPages(), QList<QByteArray> {CAPABILITIES_REQUEST});
        QVERIFY(timer("capabilitiesTimer")->isActive());
        QVERIFY(!handler->configured());
        QSignalSpy waited(timer("capabilitiesTimer"), &QTimer::timeout);
        // Here the real timer has to run out. Without a capabilities page the handler then
        // configures the trainer anyway.
        QVERIFY(waited.wait(4000));
        QVERIFY(handler->configured());
        QCOMPARE(sentPages(), QList<QByteArray> {USER_CONFIGURATION});
        QVERIFY(timer("resendTimer")->isActive());
    }

    void simulationConfigurationChainsOnAcknowledgements()
    {
        // Set before pairing, the slope is only remembered and goes out at the end of the chain.
        handler->setSlope(5, crr(0.004), 0.58);
        handler->startPairing();
        receive("36ffffffffd00707");
        QVERIFY(!timer("capabilitiesTimer")->isActive());
        QCOMPARE(sentPages(), (QList<QByteArray> {CAPABILITIES_REQUEST, "46ffffffff035001", USER_CONFIGURATION}));
        acknowledge(USER_CONFIGURATION);
        QCOMPARE(sentPages(), QList<QByteArray> {WIND});
        acknowledge(WIND);
        // 5 % is 20000 + 500 = 0x5014, sent as 14 50.
        QCOMPARE(sentPages(), QList<QByteArray> {"33ffffffff145050"});
        acknowledge("33ffffffff145050");
        QCOMPARE(sentPages(), QList<QByteArray> {});
    }

    void secondCapabilitiesPageWithinTenSecondsOnlyStopsTheWait()
    {
        pairAndConfigure();
        clock += 3s;
        handler->startPairing();
        sentPages();
        receive("36ffffffffd00707");
        QVERIFY(!timer("capabilitiesTimer")->isActive());
        QCOMPARE(sentPages(), QList<QByteArray> {});
        clock += 4s;
        // Keeps the silence below the limit that would renew the pairing by itself. The next
        // capabilities page then comes 11 seconds after the first and configures the trainer
        // again.
        receive("19105a0000c80000");
        clock += 4s;
        sentPages();
        handler->startPairing();
        receive("36ffffffffd00707");
        QCOMPARE(sentPages(), (QList<QByteArray> {CAPABILITIES_REQUEST, USER_CONFIGURATION}));
    }

    void targetPowerWaitsForConfiguration()
    {
        handler->setTargetPower(200);
        QCOMPARE(sentPages(), QList<QByteArray> {});
        handler->startPairing();
        invoke("onCapabilitiesRequestTimeout");
        // In target power mode the wait ends with the power page rather than the user
        // configuration. Power is sent in quarter watts: 200 W is 800 = 0x0320, hence 20 03.
        QCOMPARE(sentPages(), (QList<QByteArray> {CAPABILITIES_REQUEST, "31ffffffffff2003"}));
        handler->setTargetPower(62.5);
        QCOMPARE(sentPages(), QList<QByteArray> {"31fffffffffffa00"});
        // A negative target is raised to 0.
        handler->setTargetPower(-5);
        QCOMPARE(sentPages(), QList<QByteArray> {"31ffffffffff0000"});
    }

    void slopeAfterTargetPowerStartsANewExchange()
    {
        pairAndConfigure();
        handler->setTargetPower(200);
        sentPages();
        handler->setSlope(3, crr(0.004), 0.58);
        QCOMPARE(handler->controlMode(), FeCTrainerMessageHandler::SIMULATION);
        // Leaving target power mode asks for the capabilities again, but the new slope does not
        // wait for the reply.
        QCOMPARE(sentPages(), (QList<QByteArray> {CAPABILITIES_REQUEST, "33ffffffff4c4f50"}));
        QVERIFY(timer("capabilitiesTimer")->isActive());
    }

    void windResistanceOnlyWhenTheFrontalAreaChanges()
    {
        handler->setSlope(2, crr(0.004), 0.58);
        QCOMPARE(sentPages(), QList<QByteArray> {});
        // The handler is not configured yet, so the slope stays unsent; the wind page goes out
        // regardless. The previous call sent none, because 0.58 is already the default area.
        handler->setSlope(2, crr(0.004), 0.609);
        QCOMPARE(sentPages(), QList<QByteArray> {"32ffffffff357f64"});
        handler->setSlope(2, crr(0.004), 0.609);
        QCOMPARE(sentPages(), QList<QByteArray> {});
    }

    void resendKeepsTheCommandAlive()
    {
        pairAndConfigure();
        handler->setSlope(1, crr(0.004), 0.58);
        sentPages();
        clock += 9s;
        invoke("onResendResistanceTimeout");
        QCOMPARE(sentPages(), QList<QByteArray> {});
        // Nine seconds after the command nothing is repeated, after ten it is. The repeated page
        // follows the current mode, so after setTargetPower it is the power page.
        clock += 1s;
        invoke("onResendResistanceTimeout");
        QCOMPARE(sentPages(), QList<QByteArray> {"33ffffffff844e50"});
        handler->setTargetPower(100);
        sentPages();
        clock += 10s;
        invoke("onResendResistanceTimeout");
        QCOMPARE(sentPages(), QList<QByteArray> {"31ffffffffff9001"});
    }

    void roadSurfaceOnlyForTacxAndGarmin_data()
    {
        QTest::addColumn<QByteArray>("manufacturerPage");
        QTest::addColumn<bool>("getsRoadSurface");
        // The manufacturer id is in bytes 4 and 5, low byte first. Ids 0x0059 and 0x0001 get road
        // surface pages, 0x0020 does not.
        QTest::newRow("tacx") << QByteArray("50ffff0159003900") << true;
        QTest::newRow("garmin") << QByteArray("50ffff0101003900") << true;
        QTest::newRow("other") << QByteArray("50ffff0120003900") << false;
    }

    void roadSurfaceOnlyForTacxAndGarmin()
    {
        QFETCH(QByteArray, manufacturerPage);
        QFETCH(bool, getsRoadSurface);
        receive("1019000000000000");
        acknowledge("46ffffffff035001");
        handler->startPairing();
        sentPages();
        receive(manufacturerPage); // while paired
        QCOMPARE(sentPages(), getsRoadSurface ? QList<QByteArray> {ASPHALT} : QList<QByteArray> {});
        handler->setRoadSurface(RoadSurface::COBBLESTONES_HARD);
        QCOMPARE(sentPages(), getsRoadSurface ? QList<QByteArray> {"fc00000000036300"} : QList<QByteArray> {});
        invoke("onCapabilitiesRequestTimeout");
        acknowledge(USER_CONFIGURATION);
        acknowledge(WIND);
        sentPages();
        // A slope command takes the road surface along again when the last one is long enough ago:
        // after 31 seconds it does, after another 10 it does not.
        clock += 31s;
        handler->setSlope(0, crr(0.004), 0.58);
        QCOMPARE(sentPages(), getsRoadSurface ? (QList<QByteArray> {FLAT, "fc00000000036300"}) : QList<QByteArray> {FLAT});
        clock += 10s;
        handler->setSlope(0, crr(0.004), 0.58);
        QCOMPARE(sentPages(), QList<QByteArray> {FLAT});
    }

    void silenceRenewsThePairing()
    {
        pairAndConfigure();
        clock += 5s;
        receive("19105a0000c80000");
        QCOMPARE(sentPages(), QList<QByteArray> {});
        // A gap of 5 seconds is tolerated; 6 seconds count as a lost trainer, and the next page
        // restarts the capabilities exchange. Once unpaired, the same gap has no effect.
        clock += 6s;
        receive("19105a0000c80000");
        QCOMPARE(sentPages(), QList<QByteArray> {CAPABILITIES_REQUEST});
        QVERIFY(timer("capabilitiesTimer")->isActive());

        handler->unpair();
        sentPages();
        clock += 6s;
        receive("19105a0000c80000");
        QCOMPARE(sentPages(), QList<QByteArray> {});
    }

    void unknownPagesAreLoggedOnce()
    {
        // Qt Test fails the function if this exact text is not logged.
        QTest::ignoreMessage(QtDebugMsg,
                             "ANT+ FE-C (ChanneldId{ deviceNumber: 4242, deviceType: ANT+ Smart Trainer }): "
                             "Unhandled data page 0x47");
        receive("47ffffffffffffff");
        receive("47ffffffffffffff");
        receive("50ffff0120003900");
        receive("51ffff0120003900");
        receive("11ffff0120003900");
    }

    void failedPagesAreRepeated_data()
    {
        QTest::addColumn<QByteArray>("failed");
        QTest::addColumn<QByteArray>("repeated");
        QTest::newRow("wind, byte for byte") << QByteArray("32ffffffff357f64") << QByteArray("32ffffffff357f64");
        // The failed page holds 80.5 kg although the handler still has 75 kg, which shows that the
        // page itself is repeated and not built anew.
        QTest::newRow("user configuration, byte for byte") << QByteArray("37721fff0f0a4600")
                                                          << QByteArray("37721fff0f0a4600");
        // The failed page was for 5 %. A slope can be outdated by the time it fails, so the page
        // is rebuilt from the current -10 %: 20000 - 1000 = 0x4a38, sent as 38 4a.
        QTest::newRow("track resistance, from the current slope") << QByteArray("33ffffffff145050")
                                                                 << QByteArray("33ffffffff384a50");
    }

    void failedPagesAreRepeated()
    {
        QFETCH(QByteArray, failed);
        QFETCH(QByteArray, repeated);
        pairAndConfigure();
        handler->setSlope(-10, crr(0.004), 0.58);
        sentPages();
        fail(failed);
        QCOMPARE(sentPages(), QList<QByteArray> {repeated});
        fail(failed);
        QCOMPARE(sentPages(), QList<QByteArray> {repeated});
    }

    void failedTargetPowerOutsideItsModeSendsNothing()
    {
        pairAndConfigure();
        // The handler is in simulation mode, so repeating a power page would pull the trainer out
        // of it.
        fail("31ffffffffff2003");
        QCOMPARE(sentPages(), QList<QByteArray> {});
    }

    void failedCapabilitiesRequestFallsToTheBase()
    {
        handler->startPairing();
        sentPages();
        fail(CAPABILITIES_REQUEST);
        // The capabilities request itself is not repeated; a request for page 0x51 follows
        // instead.
        QCOMPARE(sentPages(), QList<QByteArray> {"46ffffffff035101"});
    }

    void weightChangeWalksTheChain()
    {
        pairAndConfigure();
        handler->setWeight(80.5, 8);
        // 80.5 kg is 8050 = 0x1f72, sent as 72 1f. The bike's 8 kg is 160 = 0x0a0 in steps of 0.05
        // kg. Acknowledging this page then leads through wind to slope, as after pairing.
        QCOMPARE(sentPages(), QList<QByteArray> {"37721fff0f0a4600"});
        acknowledge("37721fff0f0a4600");
        QCOMPARE(sentPages(), QList<QByteArray> {WIND});
        acknowledge(WIND);
        QCOMPARE(sentPages(), QList<QByteArray> {FLAT});
    }

    void unpairResetsTheTrainer()
    {
        pairAndConfigure("50ffff0159003900");
        handler->setSlope(8, crr(0.005), 0.58);
        handler->setRoadSurface(RoadSurface::GRAVEL);
        sentPages();
        handler->unpair();
        // Slope, rolling resistance and surface all return to their defaults, so the trainer is
        // not left on the last climb.
        QCOMPARE(sentPages(), (QList<QByteArray> {FLAT, ASPHALT}));
        QVERIFY(!timer("resendTimer")->isActive());
        QVERIFY(!handler->paired());
        // Unpairing keeps the configured state, which is why the slope below is still sent, and
        // with it the default surface.
        QVERIFY(handler->configured());
        handler->setSlope(1, crr(0.004), 0.58);
        QCOMPARE(sentPages(), (QList<QByteArray> {"33ffffffff844e50", ASPHALT}));
    }
};

QTEST_GUILESS_MAIN(TestFeCTrainer)
#include "tst_fectrainer.moc"
