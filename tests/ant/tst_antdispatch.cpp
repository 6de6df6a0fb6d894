/*
 * Runs the central dispatch against a fake ANT stick that the tests and the dispatch share through
 * one shared_ptr. Sensor pages go in through sendBroadcast() or startTransmitting(); results come
 * back as signals, and as the frames and driver calls the stick has recorded. Opening the stick
 * and exchanging frames need the event loop, so checks mostly poll with QTRY macros or wait on a
 * spy. The order is create(), then initialize(), then traffic, since create() reads the channel
 * segment that init() left open. With the default segment, general requests leave on channel 1 and
 * trainer commands on channel 2.
 */
#include "ant/antnetworkkey.h"
#include "ant/continuousscanningantcentraldispatch.h"
#include "config/velomirasettings.h"
#include "tests/support/ant/fakeantstick.h"
#include "tests/support/testenvironment.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using velomira::config::VelomiraSettings;

using namespace velomira::ant;
using velomira::ant::test::FakeAntStick;
using Page = std::array<quint8, 8>;

namespace {

// The same bytes are stored as hex text in initTestCase() and compared in raw form with what the
// stick was given, so the test covers the decoding too.
const QByteArray DISPATCH_KEY = QByteArray::fromHex("a1b2c3d4e5f60718");
const ChannelId HEART_RATE(4711, AntSensorType::HEART_RATE, 1);
const ChannelId DISPATCH_COMBINED(23, AntSensorType::SPEED_AND_CADENCE, 1);
const ChannelId DISPATCH_POWER(300, AntSensorType::POWER, 5);
const ChannelId DISPATCH_TRAINER(4242, AntSensorType::SMART_TRAINER, 5);
// Byte 0 is the page number. The power sits in byte 5 and the low half of byte 6, least
// significant byte first: 0xC8 with 0x00 gives the 200 W expected later.
const Page TRAINER_DATA {0x19, 0x10, 90, 0, 0, 0xC8, 0x00, 0};
// Page 0x36 is the answer to the request "46ffffffff033601", whose seventh byte names the page
// wanted. Bytes 5 and 6 give a maximum resistance of 0x07D0 = 2000 N, and the low three bits of
// the last byte announce resistance, target power and simulation modes.
const Page CAPABILITIES {0x36, 0xFF, 0xFF, 0xFF, 0xFF, 0xD0, 0x07, 0x07};

// Recorded frames start with a four-byte channel id, which is cut off here so that tests compare
// only the eight data bytes. Tests that care about the addressee look at left(4) themselves.
QList<QByteArray> payloads(const QList<QByteArray>& frames)
{
    QList<QByteArray> result;
    for (const auto& frame : frames)
        result << frame.mid(4).toHex();
    return result;
}

} // namespace

class TestAntDispatch : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> environment;
    std::unique_ptr<VelomiraSettings> settings;
    std::shared_ptr<FakeAntStick> stick;
    std::unique_ptr<ContinuousScanningAntCentralDispatch> dispatch;

    void create(const QString& segment = QStringLiteral("default"))
    {
        // The segment has to be in the settings before the dispatch is constructed from them,
        // because the send channels follow from it.
        settings->antChannelSettings().setAntChannel(segment);
        dispatch = std::make_unique<ContinuousScanningAntCentralDispatch>(*settings, stick);
    }

    void startScanning()
    {
        // initialize() returns before the scan is running; the macro spins the event loop until
        // the stick reports scan mode.
        dispatch->initialize();
        QTRY_VERIFY_WITH_TIMEOUT(stick->scanning(), 5000);
    }

    // A trainer in range, paired and through its capabilities exchange.
    void pairedTrainer()
    {
        // The exchange is staged. The trainer first sends plain data so that it becomes known, and
        // the capabilities page joins the rotation only after it has been requested. The user
        // configuration frame then shows that the answer was taken in, and the trainer returns to
        // plain data. Wind and slope frames may still follow after this helper returns.
        stick->startTransmitting(DISPATCH_TRAINER, {TRAINER_DATA});
        QTRY_VERIFY(dispatch->hasSeenSmartTrainer(4242));
        dispatch->pairWithDevice(4242);
        QTRY_VERIFY(payloads(stick->acknowledgedData(2)).contains("46ffffffff033601"));
        stick->startTransmitting(DISPATCH_TRAINER, {TRAINER_DATA, CAPABILITIES});
        QTRY_VERIFY(payloads(stick->acknowledgedData(2)).contains("374c1dff0f0a4600"));
        stick->startTransmitting(DISPATCH_TRAINER, {TRAINER_DATA});
    }

private slots:
    void initTestCase()
    {
        // The environment is set up before the first QSettings access, and the key is written
        // before a dispatch exists that could read it.
        environment = std::make_unique<velomira::test::TestEnvironment>();
        QSettings().setValue(antNetworkKeySettingsKey(), QString::fromLatin1(DISPATCH_KEY.toHex()));
    }

    void init()
    {
        settings = std::make_unique<VelomiraSettings>();
        stick = std::make_shared<FakeAntStick>();
    }

    void cleanup()
    {
        // The dispatch was built from the settings and the stick, so it goes first, while both
        // still exist.
        dispatch.reset();
        stick.reset();
        settings.reset();
    }

    void opensTheStickAndScans()
    {
        create();
        QSignalSpy present(dispatch.get(), &ContinuousScanningAntCentralDispatch::antAdapterPresentChanged);
        QVERIFY(!dispatch->antAdapterPresent());
        dispatch->initialize();
        // The property is already true here, but the change signal has not been emitted and
        // searching is still refused. Both follow once the event loop has run and the scan is
        // open.
        QVERIFY(dispatch->antAdapterPresent());
        QVERIFY(!dispatch->searchForSensors());
        QCOMPARE(present.count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(stick->scanning(), 5000);
        QCOMPARE(present.count(), 1);
        QCOMPARE(stick->lastNetworkKey(), DISPATCH_KEY);
        const QStringList calls = stick->calls();
        const qsizetype key = calls.indexOf("ANT_SetNetworkKey(1)");
        // Everything after the network key is compared, so an extra or reordered call fails.
        // Channel 0 is closed before it is assigned to network 1, the id 0,0,0 is a wildcard that
        // matches any device, and extended messages are enabled before the scan opens, because
        // they carry the sender's id along with the data.
        QCOMPARE(calls.mid(key + 1), (QStringList {"ANT_CloseChannel(0)", "ANT_AssignChannel(0,0,1)",
                                                   "ANT_SetChannelId(0,0,0,0)", "ANT_SetChannelRFFreq(0,57)",
                                                   "ANT_RxExtMesgsEnable(1)", "ANT_OpenRxScanMode()"}));
        QVERIFY(dispatch->searchForSensors());

        dispatch->closeAllChannels();
        dispatch->close();
        QVERIFY(!dispatch->antAdapterPresent());
        QCOMPARE(present.count(), 2);
    }

    void retriesUntilAStickIsPluggedIn()
    {
        // Without a stick, initialize() must keep trying by itself. Three ANT_Init calls prove a
        // repeating retry, and plugging in later needs no second initialize().
        stick->setPlugged(false);
        create();
        dispatch->initialize();
        QTRY_VERIFY_WITH_TIMEOUT(stick->callCount("ANT_Init") >= 3, 5000);
        QVERIFY(!dispatch->antAdapterPresent());
        stick->setPlugged(true);
        QTRY_VERIFY_WITH_TIMEOUT(stick->scanning(), 5000);
    }

    void devicesAreFoundAndDecodedOnTheGuiThread()
    {
        create();
        startScanning();
        QSignalSpy found(dispatch.get(), &ContinuousScanningAntCentralDispatch::sensorFound);
        QList<QPair<AntSensorType, int>> readings;
        // QCOMPARE returns only from the lambda, so a call on the wrong thread also leaves its
        // reading out of the list.
        const auto record = [&readings, this](int, AntSensorType type, int value) {
            QCOMPARE(QThread::currentThread(), thread());
            readings << qMakePair(type, value);
        };
        connect(dispatch.get(), &velomira::sensor::ISensorHub::heartRateReceived, this, record);
        connect(dispatch.get(), &velomira::sensor::ISensorHub::cadenceReceived, this, record);
        connect(dispatch.get(), &velomira::sensor::ISensorHub::wheelSpeedReceived, this, record);
        connect(dispatch.get(), &velomira::sensor::ISensorHub::powerReceived, this, record);
        QSignalSpy rr(dispatch.get(), &velomira::sensor::ISensorHub::rrIntervalReceived);
        QSignalSpy balance(dispatch.get(), &velomira::sensor::ISensorHub::pedalBalanceReceived);

        // Heart rate comes from the last byte of the first page on, but an RR interval needs two
        // beats: the beat time moves from 0x0400 to 0x0800, which is 1024 ticks of 1/1024 s, or
        // 1000 ms.
        stick->sendBroadcast(HEART_RATE, {4, 0, 0, 0, 0x00, 0x04, 5, 60});
        stick->sendBroadcast(HEART_RATE, {4, 0, 0, 0, 0x00, 0x08, 6, 61});
        stick->sendBroadcast(DISPATCH_COMBINED, {0, 0, 0, 0, 0, 0, 0, 0});
        // The zero page before this one is only a baseline. In 1024 ticks, or one second, the
        // crank count rises by 1 and the wheel count by 2, giving 60 and 120 per minute.
        stick->sendBroadcast(DISPATCH_COMBINED, {0x00, 0x04, 1, 0, 0x00, 0x04, 2, 0});
        // The first power page yields no reading; the second gives cadence 91 and power 210, both
        // tagged POWER. In 0xA8 the top bit marks the right pedal and the rest is 40 %, so the
        // balance is reported as 60 for the left.
        stick->sendBroadcast(DISPATCH_POWER, {0x10, 1, 0xA8, 90, 0, 0, 200, 0});
        stick->sendBroadcast(DISPATCH_POWER, {0x10, 2, 0xA8, 91, 0, 0, 210, 0});
        QTRY_COMPARE(readings.size(), 6);
        QCOMPARE(readings, (QList<QPair<AntSensorType, int>> {
                               {AntSensorType::HEART_RATE, 60}, {AntSensorType::HEART_RATE, 61},
                               {AntSensorType::CADENCE, 60}, {AntSensorType::SPEED, 120},
                               {AntSensorType::POWER, 91}, {AntSensorType::POWER, 210}}));
        QCOMPARE(rr.count(), 1);
        QCOMPARE(rr.at(0).at(2).toInt(), 1000);
        QCOMPARE(balance.count(), 1);
        QCOMPARE(balance.at(0).at(2).toInt(), 60);
        // Three devices make four announcements, because the combined sensor is announced once for
        // speed and once for cadence.
        QCOMPARE(found.count(), 4);
        QCOMPARE(found.at(0).at(0).toInt(), 4711);
    }

    void productInformationIsAskedForAndNamed()
    {
        create();
        startScanning();
        QSignalSpy product(dispatch.get(), &ContinuousScanningAntCentralDispatch::productInformationReceived);
        stick->startTransmitting(DISPATCH_POWER, {{0x10, 1, 0xFF, 90, 0, 0, 200, 0}});
        // The request goes out on the general send channel, in step with the meter's broadcasts.
        QTRY_COMPARE(payloads(stick->acknowledgedData(1)), QList<QByteArray> {"46ffffffff035001"});
        // The header is the channel id, low byte first: 0x012C = 300, type 0x0B = 11, transmission
        // type 5.
        QCOMPARE(stick->acknowledgedData(1).at(0).left(4).toHex(), QByteArray("2c010b05"));
        // Page 0x50 holds the manufacturer in bytes 4 and 5 and the model in bytes 6 and 7, here
        // 89 and 57. The number 89 is turned into the vendor name checked below.
        stick->startTransmitting(DISPATCH_POWER,
                                 {{0x10, 1, 0xFF, 90, 0, 0, 200, 0}, {0x50, 0xFF, 0xFF, 1, 89, 0, 57, 0}});
        QVERIFY(product.wait());
        QCOMPARE(product.at(0).at(0).value<ChannelId>(), DISPATCH_POWER);
        const auto info = product.at(0).at(1).value<ProductInformation>();
        QCOMPARE(info.vendorName(), QStringLiteral("Tacx"));
        QCOMPARE(info.modelId(), 57);
        QCOMPARE(stick->acknowledgedData(2).size(), 0);
    }

    void trainerIsPairedConfiguredAndSteered()
    {
        create();
        startScanning();
        QSignalSpy power(dispatch.get(), &velomira::sensor::ISensorHub::powerReceived);
        stick->startTransmitting(DISPATCH_TRAINER, {TRAINER_DATA});
        QTRY_VERIFY(dispatch->hasSeenSmartTrainer(4242));
        QVERIFY(power.count() > 0 || power.wait());
        QCOMPARE(power.at(0).at(1).value<AntSensorType>(), AntSensorType::SMART_TRAINER);
        QCOMPARE(power.at(0).at(2).toInt(), 200);

        // A command without a paired trainer pairs first.
        dispatch->setSlope(4242, 5, velomira::model::crr(0.004), 0.58);
        // The slope is held back until the capabilities arrive, so the first trainer frame is the
        // request for page 0x36.
        QTRY_VERIFY(payloads(stick->acknowledgedData(2)).contains("46ffffffff033601"));
        stick->startTransmitting(DISPATCH_TRAINER, {TRAINER_DATA, CAPABILITIES});
        QTRY_VERIFY(payloads(stick->acknowledgedData(2)).contains("33ffffffff145050"));
        stick->startTransmitting(DISPATCH_TRAINER, {TRAINER_DATA});
        const auto sent = payloads(stick->acknowledgedData(2));
        const qsizetype user = sent.indexOf("374c1dff0f0a4600");
        QVERIFY(user >= 0);
        // The three frames must follow each other directly. The first holds the rider's weight,
        // 0x1D4C = 7500 hundredths, or 75 kg; the second the wind settings; the third the slope,
        // 0x5014 = 20500 hundredths less an offset of 200, or 5 %, with 0x50 = 80 steps of 0.00005
        // for a rolling resistance of 0.004.
        QCOMPARE(sent.mid(user, 3), (QList<QByteArray> {"374c1dff0f0a4600", "32ffffffff337f64", "33ffffffff145050"}));
        QCOMPARE(stick->acknowledgedData(2).at(0).left(4).toHex(), QByteArray("92101105"));

        dispatch->setTargetPower(4242, 200);
        // Target power is counted in quarter watts: 200 W is 800, or 0x0320, sent as 20 03.
        QTRY_VERIFY(payloads(stick->acknowledgedData(2)).contains("31ffffffffff2003"));
        QVERIFY(!payloads(stick->acknowledgedData(1)).contains("31ffffffffff2003"));
    }

    void resendsAFailedCommand()
    {
        create();
        startScanning();
        pairedTrainer();
        stick->queueTransferOutcomes({FakeAntStick::Outcome::Completed, FakeAntStick::Outcome::Failed,
                                      FakeAntStick::Outcome::NoAnswer});
        // Frames left from pairing are skipped. A slope of -10 % is encoded as 19000, or 0x4A38.
        // setSlope() is called once, so the further copies are resends.
        const qsizetype before = stick->acknowledgedData(2).size();
        dispatch->setSlope(4242, -10, velomira::model::crr(0.004), 0.58);
        // The unanswered send is given up after a second and the retry waits
        // another: a busy machine can stretch both, so the bound is generous.
        QTRY_VERIFY_WITH_TIMEOUT(payloads(stick->acknowledgedData(2)).mid(before).count("33ffffffff384a50") >= 3,
                                 20000);
    }

    void pairingAnUnknownTrainerFails()
    {
        create();
        startScanning();
        QSignalSpy failure(dispatch.get(), &ContinuousScanningAntCentralDispatch::feCDevicePairingFailure);
        dispatch->pairWithDevice(999);
        // The failure is signalled inside pairWithDevice() itself, with no need for the event
        // loop.
        QCOMPARE(failure.count(), 1);
        QCOMPARE(failure.at(0).at(0).toInt(), 999);
        dispatch->unpairFromDevice(999);
        QCOMPARE(stick->acknowledgedData(1).size() + stick->acknowledgedData(2).size(), 0);
    }

    void channelSegmentPicksTheSendChannels_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<int>("general");
        QTest::addColumn<int>("trainer");
        // The two rows differ only in the case of the first letter, so the segment must be matched
        // case-sensitively.
        QTest::newRow("alt1") << "alt1" << 3 << 4;
        QTest::newRow("Alt1") << "Alt1" << 5 << 6;
    }

    void channelSegmentPicksTheSendChannels()
    {
        QFETCH(QString, segment);
        QFETCH(int, general);
        QFETCH(int, trainer);
        create(segment);
        startScanning();
        stick->startTransmitting(DISPATCH_TRAINER, {TRAINER_DATA});
        QTRY_VERIFY(dispatch->hasSeenSmartTrainer(4242));
        dispatch->pairWithDevice(4242);
        QTRY_VERIFY(payloads(stick->acknowledgedData(quint8(trainer))).contains("46ffffffff033601"));
        // Before pairing, the trainer's own request for its manufacturer page took the general channel.
        QCOMPARE(payloads(stick->acknowledgedData(quint8(general))), QList<QByteArray> {"46ffffffff035001"});
    }

    void trainerCommandsFlowAfterTheStickIsPluggedInAgain()
    {
        create();
        startScanning();
        pairedTrainer();
        QSignalSpy present(dispatch.get(), &ContinuousScanningAntCentralDispatch::antAdapterPresentChanged);
        // The warning is part of the expected behaviour: the test fails if it is not logged.
        QTest::ignoreMessage(QtWarningMsg, "ANT Dongle disconnected");
        stick->setPlugged(false);
        QVERIFY(present.wait(5000));
        QVERIFY(!dispatch->antAdapterPresent());
        // Clearing the calls between unplugging and plugging in ensures that the assignment of
        // channel 2 checked at the end belongs to the new connection.
        stick->clearCalls();
        stick->setPlugged(true);
        QTRY_VERIFY_WITH_TIMEOUT(stick->scanning(), 6000);
        dispatch->setTargetPower(4242, 200);
        QTRY_VERIFY_WITH_TIMEOUT(payloads(stick->acknowledgedData(2)).contains("31ffffffffff2003"), 5000);
        QVERIFY(stick->calls().contains("ANT_AssignChannel(2,0,1)"));
    }

    void trainerHeardAgainAfterAPrematureCloseIsPairedBeforeItIsSteered()
    {
        create();
        startScanning();
        pairedTrainer();
        // The zero slope, encoded as 20000 or 0x4E20, ends the first configuration. Waiting for it
        // keeps late frames of that pairing out of the part examined after the close.
        QTRY_VERIFY(payloads(stick->acknowledgedData(2)).contains("33ffffffff204e50")); // configured
        QSignalSpy found(dispatch.get(), &ContinuousScanningAntCentralDispatch::sensorFound);

        QTest::ignoreMessage(QtWarningMsg,
                             "ANT: Continuous scanning channel closed prematurely. Will reinitialize the channel.");
        QTest::ignoreMessage(QtWarningMsg, "ANT: resetting all sensor info in MessageDemuxer since "
                                           "AntContinuousScanningChannelHandler reported 'closedPrematurely'");
        stick->sendChannelEvent(0, 7);
        QTRY_VERIFY(!dispatch->hasSeenSmartTrainer(4242));
        // The ride goes on while the trainer is not heard.
        dispatch->setWeight(4242, 80.5, 8);
        dispatch->setSlope(4242, 5, velomira::model::crr(0.004), 0.58);
        const qsizetype before = stick->acknowledgedData(2).size();

        QVERIFY(found.wait(5000));
        QCOMPARE(found.at(0).at(0).toInt(), 4242);
        stick->startTransmitting(DISPATCH_TRAINER, {TRAINER_DATA, CAPABILITIES});
        QTRY_VERIFY_WITH_TIMEOUT(payloads(stick->acknowledgedData(2)).mid(before).contains("33ffffffff145050"), 5000);
        const auto after = payloads(stick->acknowledgedData(2)).mid(before);
        QCOMPARE(after.first(), QByteArray("46ffffffff033601"));
        QVERIFY(after.contains("37721fff0f0a4600"));
        // Both commands were given while the trainer was unknown, yet neither is lost. After the
        // new pairing request, the weight of 80.5 kg (0x1F72 = 8050) must precede the slope.
        QVERIFY(after.indexOf("37721fff0f0a4600") < after.indexOf("33ffffffff145050"));
    }
};

// The tests run on a QCoreApplication, which supplies the event loop without a display. The moc
// include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAntDispatch)
#include "tst_antdispatch.moc"
