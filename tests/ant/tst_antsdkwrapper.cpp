/*
 * Drives an AntSdkWrapper against a FakeAntStick, which records SDK calls as text and can refuse,
 * delay or drop its answers. Commands go from the wrapper into the stick; answers, events and
 * broadcasts come back as Qt signals that the tests count with spies, while a log sink gathers
 * frames in a shared list. A fresh stick and wrapper are built for each test function and data
 * row. The wrapper's init() only starts the opening, so tests that need an accepted network key
 * wait on the event loop for READY.
 */
#include "ant/antnetworkkey.h"
#include "ant/antsdkwrapper.h"
#include "ant/libantsdk.h"
#include "ant/antsensorlog.h"
#include "tests/support/ant/fakeantstick.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

using namespace velomira::ant;
using velomira::ant::test::FakeAntStick;

namespace {

// The eight bytes all differ, so the key can be recognised in a log line or a frame.
const QByteArray KEY = QByteArray::fromHex("0102030405060708");

struct LoggedFrame
{
    sensorlog::Direction direction;
    quint8 channel;
    sensorlog::FrameKind kind;
    QByteArray frame;
};

// Qt's message handler is a plain function pointer and cannot capture the test object, so messages
// land in this file-wide list. Tests clear it before they install the handler.
QStringList capturedMessages;
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedMessages.append(message);
}

} // namespace

class TestAntSdkWrapper : public QObject
{
    Q_OBJECT

    std::shared_ptr<FakeAntStick> stick;
    std::unique_ptr<AntSdkWrapper> wrapper;
    QList<LoggedFrame> frames;

    // Spins the event loop until the key has been answered, because the state is only INITIALIZED
    // when init() returns.
    void openStick()
    {
        QVERIFY(wrapper->init());
        QTRY_COMPARE_WITH_TIMEOUT(wrapper->state(), AntSdkWrapper::READY, 5000);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<AntBroadcastMessage>();
        // Debug output of this category is switched on so that networkKeyIsNeverLogged has those
        // messages to search as well.
        QLoggingCategory::setFilterRules(QStringLiteral("velomira.ant.debug=true"));
    }

    void init()
    {
        // Qt Test runs all test functions on one object, so frames of the previous test would
        // otherwise still be here.
        frames.clear();
        // The sink holds this object's address, which is why cleanup() has to replace it.
        sensorlog::setSink([this](sensorlog::Direction d, quint8 ch, sensorlog::FrameKind k, const QByteArray& f) {
            frames.append({d, ch, k, f});
        });
        stick = std::make_shared<FakeAntStick>();
        wrapper = std::make_unique<AntSdkWrapper>(stick, KEY);
    }

    void cleanup()
    {
        // The wrapper goes first, because its destructor still calls ANT_Close on the stick. The
        // sink is removed last, so that it outlives whatever the wrapper might log while closing.
        wrapper.reset();
        stick.reset();
        sensorlog::setSink({});
    }

    void opensResetsAndSetsTheNetworkKey()
    {
        // The spy has to exist before init(), which emits the first state change itself.
        QSignalSpy states(wrapper.get(), &AntSdkWrapper::stateChanged);
        QVERIFY(wrapper->init());
        QCOMPARE(wrapper->state(), AntSdkWrapper::INITIALIZED);
        QVERIFY(!wrapper->closed());
        // Taken before the event loop has run, so this list holds just the synchronous part of the
        // opening: close, init, callback registration and, at the end, the reset. The key is not
        // set until later.
        const QStringList opening = stick->calls();
        QCOMPARE(opening.mid(0, 2), (QStringList {"ANT_Close()", "ANT_Init(0,57600)"}));
        QCOMPARE(opening.last(), QStringLiteral("ANT_ResetSystem()"));
        QCOMPARE(stick->callCount("ANT_AssignResponseFunction"), 1);
        QCOMPARE(stick->callCount("ANT_AssignChannelEventFunction"), 8);
        QCOMPARE(stick->callCount("ANT_SetNetworkKey"), 0);

        QTRY_COMPARE_WITH_TIMEOUT(states.count(), 2, 5000);
        QCOMPARE(states.at(0).at(0).value<AntSdkWrapper::State>(), AntSdkWrapper::INITIALIZED);
        QCOMPARE(states.at(1).at(0).value<AntSdkWrapper::State>(), AntSdkWrapper::READY);
        QVERIFY(stick->calls().contains("ANT_SetNetworkKey(1)"));
        QCOMPARE(stick->lastNetworkKey(), KEY);
    }

    // A failed opening returns false and leaves the state at CLOSED, so there is no change to
    // announce.
    void noStickLeavesItClosed()
    {
        stick->setPlugged(false);
        QSignalSpy states(wrapper.get(), &AntSdkWrapper::stateChanged);
        QVERIFY(!wrapper->init());
        QCOMPARE(wrapper->state(), AntSdkWrapper::CLOSED);
        QCOMPARE(states.count(), 0);
    }

    // With no library to load, NullAntSdk takes the place of the real one. The wrapper must then
    // behave as if no stick were plugged in, without a special case for its callers.
    void withoutLibantThereIsNoStick()
    {
        QVERIFY(!LibAntSdk::load(QStringLiteral("velomira-no-such-ant-library")));
        AntSdkWrapper nullWrapper(std::make_shared<NullAntSdk>(), KEY);
        QSignalSpy states(&nullWrapper, &AntSdkWrapper::stateChanged);
        QVERIFY(!nullWrapper.init());
        QVERIFY(nullWrapper.getDongleInformation().isNull());
        QCOMPARE(states.count(), 0);
    }

    void refusedKeyOpensAgain()
    {
        // Message 0x46 is the one that sets the network key; a code other than 0 refuses it. The
        // wrapper answers a refusal by opening the stick again, which shows as a second ANT_Init.
        stick->setResponseCode(0x46, 0x28);
        QVERIFY(wrapper->init());
        QTRY_COMPARE_WITH_TIMEOUT(stick->callCount("ANT_Init"), 2, 5000);
        QCOMPARE(wrapper->state(), AntSdkWrapper::INITIALIZED);
        // From here on the key is accepted, so the next attempt has to end in READY.
        stick->setResponseCode(0x46, 0);
        QTRY_COMPARE_WITH_TIMEOUT(wrapper->state(), AntSdkWrapper::READY, 5000);
    }

    void unansweredKeyCloses()
    {
        stick->dropResponses(0x46);
        QSignalSpy states(wrapper.get(), &AntSdkWrapper::stateChanged);
        QVERIFY(wrapper->init());
        // INITIALIZED was already emitted inside init(), so this waits for the next change. The
        // limit must stay longer than the wrapper's own wait for the key answer.
        QVERIFY(states.wait(6000));
        QCOMPARE(states.last().at(0).value<AntSdkWrapper::State>(), AntSdkWrapper::CLOSED);
        // Unlike a refused key, a missing answer does not lead to another opening: the close is
        // the last call.
        QCOMPARE(stick->calls().last(), QStringLiteral("ANT_Close()"));
    }

    void unpluggedStickIsNoticed()
    {
        openStick();
        // Created after the stick is ready, so entry 0 is the change caused by unplugging.
        QSignalSpy states(wrapper.get(), &AntSdkWrapper::stateChanged);
        // This also demands the message: Qt Test fails the function if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, "ANT Dongle disconnected");
        stick->setPlugged(false);
        QVERIFY(states.wait(5000));
        QCOMPARE(states.at(0).at(0).value<AntSdkWrapper::State>(), AntSdkWrapper::CLOSED);
    }

    // An empty signal means that none of the six may fire. The rows with code 0x15 show that
    // assigning and closing are reported even when the stick answers with an error, and the last
    // two that another response id or an unlisted command is ignored.
    void answersBecomeSignals_data()
    {
        QTest::addColumn<int>("responseId");
        QTest::addColumn<int>("messageId");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("assigned") << 0x40 << 0x42 << 0 << QByteArray(SIGNAL(channelAssigned(int)));
        QTest::newRow("assigned with error") << 0x40 << 0x42 << 0x15 << QByteArray(SIGNAL(channelAssigned(int)));
        QTest::newRow("frequency") << 0x40 << 0x45 << 0 << QByteArray(SIGNAL(channelFrequencySet(int)));
        QTest::newRow("closed with error") << 0x40 << 0x4C << 0x15 << QByteArray(SIGNAL(channelClosed(int)));
        QTest::newRow("id set") << 0x40 << 0x51 << 0 << QByteArray(SIGNAL(channelIdSet(int)));
        QTest::newRow("scan mode") << 0x40 << 0x5B << 0 << QByteArray(SIGNAL(continuousScanningChannelOpened()));
        QTest::newRow("extended") << 0x40 << 0x66 << 0 << QByteArray(SIGNAL(extendedMessagesEnabled()));
        QTest::newRow("other response id") << 0x6F << 0x42 << 0 << QByteArray();
        QTest::newRow("unknown command") << 0x40 << 0x4B << 0 << QByteArray();
    }

    // Calls handleAntResponse directly, so the stick need not be opened. SIGNAL() yields a plain
    // string, which serves both to create a spy and to compare with the row.
    void answersBecomeSignals()
    {
        QFETCH(int, responseId);
        QFETCH(int, messageId);
        QFETCH(int, code);
        QFETCH(QByteArray, signal);
        const QList<QByteArray> all {SIGNAL(channelAssigned(int)), SIGNAL(channelFrequencySet(int)),
                                     SIGNAL(channelClosed(int)), SIGNAL(channelIdSet(int)),
                                     SIGNAL(continuousScanningChannelOpened()), SIGNAL(extendedMessagesEnabled())};
        // QSignalSpy can be neither copied nor moved, hence the pointers.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const auto& s : all)
            spies.push_back(std::make_unique<QSignalSpy>(wrapper.get(), s.constData()));

        // The answer starts with channel, command and result code. The row "assigned with error"
        // gives 03 42 15, followed by zeros.
        QByteArray data(41, '\0');
        data[0] = 3;
        data[1] = char(messageId);
        data[2] = char(code);
        wrapper->handleAntResponse(3, quint8(responseId), data);
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(spies[size_t(i)]->count(), all[i] == signal ? 1 : 0);
            // Two of the signals have no argument; the others must carry channel 3.
            if (all[i] == signal && spies[size_t(i)]->at(0).size() == 1)
                QCOMPARE(spies[size_t(i)]->at(0).at(0).toInt(), 3);
        }
    }

    void channelEventsBecomeSignals_data()
    {
        QTest::addColumn<int>("eventCode");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("transmitted") << 3 << QByteArray();
        QTest::newRow("other") << 4 << QByteArray();
        QTest::newRow("completed") << 5 << QByteArray(SIGNAL(transmissionCompleted(int)));
        QTest::newRow("failed") << 6 << QByteArray(SIGNAL(transmissionFailed(int)));
        QTest::newRow("closed") << 7 << QByteArray(SIGNAL(channelClosed(int)));
    }

    void channelEventsBecomeSignals()
    {
        QFETCH(int, eventCode);
        QFETCH(QByteArray, signal);
        // The event callbacks are registered during the opening, so an event sent before it would
        // have no receiver.
        QVERIFY(wrapper->init());
        QSignalSpy completed(wrapper.get(), &AntSdkWrapper::transmissionCompleted);
        QSignalSpy failed(wrapper.get(), &AntSdkWrapper::transmissionFailed);
        QSignalSpy closed(wrapper.get(), &AntSdkWrapper::channelClosed);
        QSignalSpy delivered(stick.get(), &FakeAntStick::delivered);
        stick->sendChannelEvent(2, quint8(eventCode));
        // Rows without a signal have nothing but the delivery to wait for; the others wait for
        // their signal too.
        QTRY_VERIFY(delivered.count() >= 1 && completed.count() + failed.count() + closed.count() >= (signal.isEmpty() ? 0 : 1));
        // Gives queued signals one more chance to arrive, so that an unwanted one is counted
        // below.
        QCoreApplication::processEvents();
        QCOMPARE(completed.count(), signal == SIGNAL(transmissionCompleted(int)) ? 1 : 0);
        QCOMPARE(failed.count(), signal == SIGNAL(transmissionFailed(int)) ? 1 : 0);
        QCOMPARE(closed.count(), signal == SIGNAL(channelClosed(int)) ? 1 : 0);
        if (!signal.isEmpty()) {
            const QSignalSpy& spy = completed.count() ? completed : failed.count() ? failed : closed;
            QCOMPARE(spy.at(0).at(0).toInt(), 2);
        }
    }

    void broadcastBufferGivesTheSender()
    {
        // Channel 00, eight content bytes, the byte 80, then the sender: 39 30 is little-endian
        // 0x3039 = 12345, 78 the heart rate type and 01 the transmission type.
        QByteArray data = QByteArray::fromHex("00" "1011121314151617" "80" "3930" "78" "01");
        const auto message = AntSdkWrapper::dataToBroadcastMessage(data);
        QCOMPARE(message.channelId(), ChannelId(12345, AntSensorType::HEART_RATE, 1));
        QCOMPARE(message.dataPage(), 0x10);
        QCOMPARE(message.contentByte(7), 0x17);
    }

    void broadcastsArriveAndAreLogged_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("kind");
        // The kind depends on the page number alone: 0x50 to 0x52 count as manufacturer
        // information, 0x10 as ordinary data.
        QTest::newRow("data") << 0x10 << int(sensorlog::FrameKind::SteadyStateData);
        QTest::newRow("manufacturer") << 0x50 << int(sensorlog::FrameKind::ManufacturerInformation);
        QTest::newRow("product") << 0x51 << int(sensorlog::FrameKind::ManufacturerInformation);
        QTest::newRow("battery") << 0x52 << int(sensorlog::FrameKind::ManufacturerInformation);
    }

    void broadcastsArriveAndAreLogged()
    {
        QFETCH(int, page);
        QFETCH(int, kind);
        QVERIFY(wrapper->init());
        QSignalSpy opened(wrapper.get(), &AntSdkWrapper::continuousScanningChannelOpened);
        wrapper->openRxScanMode();
        QVERIFY(opened.wait());
        // The wrapper's signal and the stick's own scanning state may come at different moments,
        // so both are awaited before the broadcast is sent.
        QTRY_VERIFY(stick->scanning());
        QSignalSpy broadcasts(wrapper.get(), &AntSdkWrapper::broadcastMessageReceived);
        stick->sendBroadcast(ChannelId(4711, AntSensorType::POWER, 5), {quint8(page), 1, 2, 3, 4, 5, 6, 7});
        QVERIFY(broadcasts.wait());
        const auto message = broadcasts.at(0).at(0).value<AntBroadcastMessage>();
        QCOMPARE(message.channelId(), ChannelId(4711, AntSensorType::POWER, 5));
        QCOMPARE(message.contentByte(0), page);
        // Opening the stick and starting the scan leave no frames in the log; the broadcast is the
        // only one.
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0].direction, sensorlog::Direction::In);
        QCOMPARE(int(frames[0].kind), kind);
        QCOMPARE(frames[0].frame.size(), 14);
        // The logged frame is the whole buffer: channel, page and seven content bytes, 80, then
        // 4711 = 0x1267 as 67 12, type 0b and transmission type 05, which makes 14 bytes.
        QCOMPARE(frames[0].frame.toHex(), QByteArray("00") + QByteArray::number(page, 16) + "010203040506078067120b05");
    }

    void acknowledgedDataCarriesTheExtendedId()
    {
        QVERIFY(wrapper->init());
        wrapper->sendAcknowledgedMessage(2, ChannelId(0x1234, AntSensorType::SMART_TRAINER, 5),
                                         QByteArray::fromHex("33ffffffff204e50"));
        // The sender id precedes the eight content bytes: 0x1234 as 34 12, type 11, transmission
        // type 05. The logged frame is the same 12 bytes; the channel is passed beside it, not
        // inside it.
        QCOMPARE(stick->acknowledgedData(2), QList<QByteArray> {QByteArray::fromHex("3412110533ffffffff204e50")});
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0].direction, sensorlog::Direction::Out);
        QCOMPARE(frames[0].kind, sensorlog::FrameKind::Command);
        QCOMPARE(frames[0].channel, 2);
        QCOMPARE(frames[0].frame, QByteArray::fromHex("3412110533ffffffff204e50"));
    }

    void closingTwiceDoesNothing()
    {
        QSignalSpy states(wrapper.get(), &AntSdkWrapper::stateChanged);
        // On a wrapper that was never opened, both ways of closing must leave the stick and the
        // state alone.
        wrapper->closeAndReinitialize();
        wrapper->closeAndFinish();
        QCOMPARE(states.count(), 0);
        QCOMPARE(stick->callCount("ANT_Close"), 0);

        QVERIFY(wrapper->init());
        wrapper->closeAndFinish();
        QCOMPARE(wrapper->state(), AntSdkWrapper::FINISHED);
        QVERIFY(wrapper->closed());
        // FINISHED is final: a later request to reinitialize must not bring the wrapper back.
        wrapper->closeAndReinitialize();
        QCOMPARE(wrapper->state(), AntSdkWrapper::FINISHED);
    }

    void lateCallbacksNeverReachADestroyedWrapper()
    {
        openStick();
        // Shows that the callback does reach a living wrapper; without this, the refusal after the
        // reset would prove nothing.
        QVERIFY(stick->callResponseFunctionNow(0, 0x42, 0));
        wrapper->openRxScanMode();
        QTRY_VERIFY(stick->scanning());
        // Keep the stick talking while the wrapper goes away.
        for (int i = 0; i < 500; ++i)
            stick->sendBroadcast(ChannelId(1, AntSensorType::HEART_RATE, 1), {0, 0, 0, 0, quint8(i), 0, quint8(i), 60});
        // Broadcasts may still be under way at this point. The destructor has to close the stick
        // and detach the static callbacks, which carry no object pointer of their own.
        wrapper.reset();
        QCOMPARE(stick->calls().last(), QStringLiteral("ANT_Close()"));
        QVERIFY(!stick->callResponseFunctionNow(0, 0x42, 0));
        QVERIFY(!AntSdkWrapper::antChannelEventFunction(0, 0xA3));
        // Events still queued for the destroyed wrapper must be harmless when they are processed.
        QCoreApplication::processEvents();
    }

    void delayedKeyAnswerWithinTheWatchdogIsTaken()
    {
        // An answer after 1.5 seconds is still in time. Had the watchdog closed the stick first,
        // the second state would be CLOSED instead of READY.
        stick->setResponseDelay(0x46, 1500);
        QSignalSpy states(wrapper.get(), &AntSdkWrapper::stateChanged);
        QVERIFY(wrapper->init());
        QTRY_COMPARE_WITH_TIMEOUT(states.count(), 2, 6000);
        QCOMPARE(states.last().at(0).value<AntSdkWrapper::State>(), AntSdkWrapper::READY);
    }

    void networkKeySetting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("hex digits") << "B1a2C3d4E5f60718" << QByteArray::fromHex("b1a2c3d4e5f60718");
        QTest::newRow("blanks around") << " b1a2c3d4e5f60718\n" << QByteArray::fromHex("b1a2c3d4e5f60718");
        QTest::newRow("empty") << "" << QByteArray(8, '\0');
        QTest::newRow("too short") << "b1a2c3d4e5f607" << QByteArray(8, '\0');
        // QByteArray::fromHex skips the z and still makes eight bytes of the other 15 digits, so
        // checking the decoded length would not catch this text.
        QTest::newRow("not hex") << "b1a2c3d4e5f6071z" << QByteArray(8, '\0');
    }

    void networkKeySetting()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, key);
        capturedMessages.clear();
        const auto previous = qInstallMessageHandler(captureMessages);
        const QByteArray result = antNetworkKeyFromText(text);
        // Restored before the checks, because a failing check returns at once and would leave the
        // handler installed.
        qInstallMessageHandler(previous);
        QCOMPARE(result, key);
        for (const QString& message : std::as_const(capturedMessages))
            QVERIFY2(text.trimmed().isEmpty() || !message.contains(text.trimmed()), qPrintable(message));
    }

    void networkKeyIsNeverLogged()
    {
        capturedMessages.clear();
        const auto previous = qInstallMessageHandler(captureMessages);
        openStick();
        qInstallMessageHandler(previous);
        // Proves that the capture covered the moment the key was set, so the searches below are
        // not run on an empty list.
        QVERIFY(capturedMessages.contains("ANT: Setting network key"));
        const QString hex = QString::fromLatin1(KEY.toHex());
        for (const QString& message : std::as_const(capturedMessages)) {
            QVERIFY2(!message.contains(hex, Qt::CaseInsensitive), qPrintable(message));
            // The other way the key could show up: its bytes as decimal numbers with blanks
            // between them.
            QVERIFY2(!message.contains("1 2 3 4 5 6 7 8"), qPrintable(message));
        }
        for (const auto& frame : std::as_const(frames))
            QVERIFY(!frame.frame.contains(KEY));
    }
};

QTEST_GUILESS_MAIN(TestAntSdkWrapper)
#include "tst_antsdkwrapper.moc"
