/*
 * Tests the set-up of a scanning channel and the queue of a sending channel against a fake ANT
 * stick. The tests start an operation, emit the wrapper's answers by hand and compare the
 * resulting commands, states and signals. During set-up both classes issue one command and wait
 * for the matching answer for their own channel number. The sending channel also needs a received
 * broadcast, here a beat, as the cue to transmit. Message age follows a clock the tests set, while
 * timeouts run in real time.
 */
#include "ant/antcontinuousscanningchannelhandler.h"
#include "ant/antsdkwrapper.h"
#include "ant/continuousscanningsendchannel.h"
#include "tests/support/ant/fakeantstick.h"

#include <QSignalSpy>
#include <QTest>

using namespace velomira::ant;
using velomira::ant::test::FakeAntStick;

namespace {
const ChannelId A(100, AntSensorType::SMART_TRAINER, 5);
const ChannelId B(200, AntSensorType::POWER, 1);
const QByteArray PAGE_1 = QByteArray::fromHex("4affffffff033601");
const QByteArray PAGE_2 = QByteArray::fromHex("31ffffffffff2003");
// Always comes from A, also where the message waiting to go out is for B: the broadcast serves as
// a cue, not as an address.
AntBroadcastMessage beat()
{
    return AntBroadcastMessage(A, {0x19, 0, 0, 0, 0, 0, 0, 0});
}
} // namespace

// The stick is never opened here: commands reach the fake and are recorded,
// and the tests give the stick's answers through the wrapper's signals.
class TestAntChannels : public QObject
{
    Q_OBJECT

    std::shared_ptr<FakeAntStick> stick;
    std::unique_ptr<AntSdkWrapper> wrapper;
    QDateTime clock;

    std::unique_ptr<ContinuousScanningSendChannel> makeSendChannel()
    {
        auto channel = std::make_unique<ContinuousScanningSendChannel>(2, wrapper.get());
        // The lambda reads the member on each call, so moving the clock later in a test also
        // affects a channel made earlier.
        channel->setClock([this] { return clock; });
        return channel;
    }

    // Queues for id and walks the channel to READY_TO_SEND.
    void bringUp(ContinuousScanningSendChannel& channel, const ChannelId& id, const QByteArray& page)
    {
        // Queuing comes first because the first message is what makes the channel ask for its
        // assignment.
        channel.sendAcknowledgedMessage(id, page);
        emit wrapper->channelAssigned(2);
        emit wrapper->channelIdSet(2);
        // A failed comparison returns from this helper only, so the calling test runs on with the
        // channel not ready.
        QCOMPARE(channel.state(), ContinuousScanningSendChannel::READY_TO_SEND);
    }

private slots:
    void init()
    {
        stick = std::make_shared<FakeAntStick>();
        wrapper = std::make_unique<AntSdkWrapper>(stick, QByteArray(8, '\0'));
        clock = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    }

    void cleanup()
    {
        wrapper.reset();
        stick.reset();
    }

    // Scanning channel

    void scanningSetUpWalksOneCommandPerAnswer()
    {
        // Set-up starts with a close even though nothing is open yet, and each answer releases
        // exactly one further command.
        AntContinuousScanningChannelHandler handler(0, wrapper.get());
        QSignalSpy started(&handler, &AntContinuousScanningChannelHandler::scanningStarted);
        handler.initialize();
        QCOMPARE(stick->calls(), QStringList {"ANT_CloseChannel(0)"});
        emit wrapper->channelClosed(0);
        emit wrapper->channelAssigned(0);
        emit wrapper->channelIdSet(0);
        emit wrapper->channelFrequencySet(0);
        emit wrapper->extendedMessagesEnabled();
        // Five answers are in and the open command is out, but scanning is reported only once the
        // opening is confirmed.
        QCOMPARE(started.count(), 0);
        emit wrapper->continuousScanningChannelOpened();
        QCOMPARE(stick->calls(), (QStringList {"ANT_CloseChannel(0)", "ANT_AssignChannel(0,0,1)",
                                               "ANT_SetChannelId(0,0,0,0)", "ANT_SetChannelRFFreq(0,57)",
                                               "ANT_RxExtMesgsEnable(1)", "ANT_OpenRxScanMode()"}));
        QCOMPARE(handler.state(), AntContinuousScanningChannelHandler::SCANNING);
        QCOMPARE(started.count(), 1);
    }

    void answersForOtherChannelsAreIgnored()
    {
        AntContinuousScanningChannelHandler handler(0, wrapper.get());
        handler.initialize();
        emit wrapper->channelClosed(0);
        emit wrapper->channelAssigned(3);
        QCOMPARE(handler.state(), AntContinuousScanningChannelHandler::ASSIGNING);
        QCOMPARE(stick->callCount("ANT_SetChannelId"), 0);
    }

    void prematureCloseSetsUpAgain()
    {
        AntContinuousScanningChannelHandler handler(0, wrapper.get());
        handler.initialize();
        for (auto signal : {&AntSdkWrapper::channelAssigned, &AntSdkWrapper::channelIdSet,
                            &AntSdkWrapper::channelFrequencySet}) {
            // The close has to be answered before the assignment, so it is slipped in ahead of the
            // loop's first signal.
            if (signal == &AntSdkWrapper::channelAssigned)
                emit wrapper->channelClosed(0);
            emit(wrapper.get()->*signal)(0);
        }
        emit wrapper->extendedMessagesEnabled();
        emit wrapper->continuousScanningChannelOpened();
        QCOMPARE(handler.state(), AntContinuousScanningChannelHandler::SCANNING);

        QSignalSpy premature(&handler, &AntContinuousScanningChannelHandler::closedPrematurely);
        QSignalSpy calls(stick.get(), &FakeAntStick::called);
        // Has to be announced before the signal below; the test fails if exactly this text is not
        // logged.
        QTest::ignoreMessage(QtWarningMsg,
                             "ANT: Continuous scanning channel closed prematurely. Will reinitialize the channel.");
        emit wrapper->channelClosed(0);
        QCOMPARE(premature.count(), 1);
        // The spy waits for calls made from now on, so this also shows that the new set-up starts
        // from the event loop and not inside the signal.
        QVERIFY(calls.wait(3000));
        QCOMPARE(calls.at(0).at(0).toString(), QStringLiteral("ANT_CloseChannel(0)"));
        QCOMPARE(handler.state(), AntContinuousScanningChannelHandler::CLOSING_FOR_SETUP);
    }

    void deliberateSetUpIsNotAPrematureClose()
    {
        // Closing the open channel to set it up again is confirmed twice:
        // by the answer to the close and by the channel-closed event.
        AntContinuousScanningChannelHandler handler(0, wrapper.get());
        handler.initialize();
        emit wrapper->channelClosed(0);
        emit wrapper->channelAssigned(0);
        emit wrapper->channelIdSet(0);
        emit wrapper->channelFrequencySet(0);
        emit wrapper->extendedMessagesEnabled();
        emit wrapper->continuousScanningChannelOpened();
        // Both spies start after the first set-up, so the single scanningStarted counted at the
        // end belongs to the second.
        QSignalSpy premature(&handler, &AntContinuousScanningChannelHandler::closedPrematurely);
        QSignalSpy started(&handler, &AntContinuousScanningChannelHandler::scanningStarted);

        handler.initialize();
        emit wrapper->channelClosed(0); // answer to the close
        // By now the handler is assigning the channel again, and a second close in that state must
        // not count as a loss.
        emit wrapper->channelClosed(0); // channel-closed event
        emit wrapper->channelAssigned(0);
        emit wrapper->channelIdSet(0);
        emit wrapper->channelFrequencySet(0);
        emit wrapper->extendedMessagesEnabled();
        emit wrapper->continuousScanningChannelOpened();
        QCOMPARE(premature.count(), 0);
        QCOMPARE(started.count(), 1);
        QCOMPARE(handler.state(), AntContinuousScanningChannelHandler::SCANNING);
    }

    void closeAtShutdownOnlyLogs()
    {
        AntContinuousScanningChannelHandler handler(0, wrapper.get());
        QSignalSpy premature(&handler, &AntContinuousScanningChannelHandler::closedPrematurely);
        // Closed without ever being set up; both confirmations then leave the state at CLOSING,
        // and neither is reported as premature.
        handler.close();
        QCOMPARE(stick->calls(), QStringList {"ANT_CloseChannel(0)"});
        emit wrapper->channelClosed(0);
        emit wrapper->channelClosed(0);
        QCOMPARE(handler.state(), AntContinuousScanningChannelHandler::CLOSING);
        QCOMPARE(premature.count(), 0);
    }

    // Send channel

    void firstMessageSetsTheChannelUpThenWaitsForABeat()
    {
        auto channel = makeSendChannel();
        channel->sendAcknowledgedMessage(A, PAGE_1);
        QCOMPARE(stick->calls(), QStringList {"ANT_AssignChannel(2,0,1)"});
        // Beats during the assignment and the id change find the channel not ready and send
        // nothing.
        channel->onBroadcastMessageReceived(beat());
        emit wrapper->channelAssigned(2);
        QCOMPARE(stick->calls().last(), QStringLiteral("ANT_SetChannelId(2,100,17,5)"));
        channel->onBroadcastMessageReceived(beat());
        QCOMPARE(stick->callCount("ANT_SendExtAcknowledgedData"), 0);
        emit wrapper->channelIdSet(2);
        // Being ready is not enough: the message leaves with the next beat.
        QCOMPARE(stick->callCount("ANT_SendExtAcknowledgedData"), 0);
        channel->onBroadcastMessageReceived(beat());
        // The page is preceded by the channel id: 100 as 64 00, low byte first, then type 17 as 11
        // and the last part as 05.
        QCOMPARE(stick->acknowledgedData(2), QList<QByteArray> {QByteArray::fromHex("64001105") + PAGE_1});
        QCOMPARE(channel->state(), ContinuousScanningSendChannel::AWAITING_ACKNOWLEDGEMENT);
        // The first message is still unanswered, so this beat must not send it again.
        channel->onBroadcastMessageReceived(beat());
        QCOMPARE(stick->callCount("ANT_SendExtAcknowledgedData"), 1);
    }

    void messagesForTwoDevicesChangeTheChannelId()
    {
        auto channel = makeSendChannel();
        QSignalSpy transmitted(channel.get(), &ContinuousScanningSendChannel::acknowledgedMessageTransmitted);
        bringUp(*channel, A, PAGE_1);
        channel->sendAcknowledgedMessage(B, PAGE_2);
        channel->onBroadcastMessageReceived(beat());
        // Completion takes the first message off the queue, and since the next one is for another
        // device the channel id is changed before anything is sent.
        emit wrapper->transmissionCompleted(2);
        QCOMPARE(transmitted.count(), 1);
        QCOMPARE(transmitted.at(0).at(0).value<ChannelId>(), A);
        QCOMPARE(transmitted.at(0).at(1).value<ExtendedAcknowledgedMessage>().content(), PAGE_1);
        QCOMPARE(stick->calls().last(), QStringLiteral("ANT_SetChannelId(2,200,11,1)"));
        channel->onBroadcastMessageReceived(beat());
        QCOMPARE(stick->callCount("ANT_SendExtAcknowledgedData"), 1);
        emit wrapper->channelIdSet(2);
        channel->onBroadcastMessageReceived(beat());
        QCOMPARE(stick->acknowledgedData(2).last().mid(4), PAGE_2);
        QCOMPARE(stick->acknowledgedData(2).last().left(4), QByteArray::fromHex("c8000b01"));
    }

    void messagesOlderThanTheLimitAreDropped_data()
    {
        QTest::addColumn<int>("waitedMs");
        QTest::addColumn<bool>("sent");
        // The limit itself still counts as fresh: 5000 ms is sent, 5001 ms is dropped.
        QTest::newRow("5000 ms") << 5000 << true;
        QTest::newRow("5001 ms") << 5001 << false;
    }

    void messagesOlderThanTheLimitAreDropped()
    {
        QFETCH(int, waitedMs);
        QFETCH(bool, sent);
        auto channel = makeSendChannel();
        bringUp(*channel, A, PAGE_1);
        clock = clock.addMSecs(waitedMs);
        channel->onBroadcastMessageReceived(beat());
        QCOMPARE(stick->callCount("ANT_SendExtAcknowledgedData"), sent ? 1 : 0);
        // A sent message stays in the queue until its outcome is known, hence 1; a dropped one
        // leaves it empty.
        QCOMPARE(channel->queueSize(), sent ? 1 : 0);
    }

    void longQueueWarns()
    {
        auto channel = makeSendChannel();
        // No answers are given, so nothing leaves the queue; the eleventh message must log the
        // warning.
        for (int i = 0; i < 10; ++i)
            channel->sendAcknowledgedMessage(A, PAGE_1);
        QTest::ignoreMessage(QtWarningMsg, "ANT: ContinuousScanningSendChannel, size of queue is 11");
        channel->sendAcknowledgedMessage(A, PAGE_1);
    }

    void outcomesOfOtherChannelsAreIgnored()
    {
        auto channel = makeSendChannel();
        QSignalSpy transmitted(channel.get(), &ContinuousScanningSendChannel::acknowledgedMessageTransmitted);
        bringUp(*channel, A, PAGE_1);
        channel->onBroadcastMessageReceived(beat());
        emit wrapper->transmissionCompleted(1);
        emit wrapper->transmissionFailed(1);
        QCOMPARE(transmitted.count(), 0);
        QCOMPARE(channel->state(), ContinuousScanningSendChannel::AWAITING_ACKNOWLEDGEMENT);
    }

    void failureNamesTheDeviceItWasSentTo_data()
    {
        QTest::addColumn<bool>("timeout");
        QTest::newRow("failed") << false;
        QTest::newRow("timed out") << true;
    }

    void failureNamesTheDeviceItWasSentTo()
    {
        QFETCH(bool, timeout);
        auto channel = makeSendChannel();
        QSignalSpy failed(channel.get(), &ContinuousScanningSendChannel::acknowledgedMessageFailed);
        bringUp(*channel, A, PAGE_1);
        channel->sendAcknowledgedMessage(B, PAGE_2);
        channel->onBroadcastMessageReceived(beat());
        // In the timeout row nobody answers, so the channel's own timer has to report the failure
        // within three real seconds.
        if (timeout)
            QVERIFY(failed.wait(3000));
        else
            emit wrapper->transmissionFailed(2);
        QCOMPARE(failed.count(), 1);
        // The channel has already moved on to B, so the failure must carry the id used when
        // sending and not the current one. The failed message is not queued again; only B's is
        // left.
        QCOMPARE(channel->currentChannelId(), B);
        QCOMPARE(failed.at(0).at(0).value<ChannelId>(), A);
        QCOMPARE(failed.at(0).at(1).value<ExtendedAcknowledgedMessage>().channelId(), A);
        QCOMPARE(failed.at(0).at(1).value<ExtendedAcknowledgedMessage>().content(), PAGE_1);
        QCOMPARE(channel->queueSize(), 1);
    }

    void beatsWhileBusySendAndPurgeNothing()
    {
        auto channel = makeSendChannel();
        bringUp(*channel, A, PAGE_1);
        channel->sendAcknowledgedMessage(B, PAGE_2);
        channel->onBroadcastMessageReceived(beat());
        // Both messages are now far past the 5000 ms limit, yet the beat leaves them alone because
        // one is still awaiting its outcome.
        clock = clock.addSecs(60);
        channel->onBroadcastMessageReceived(beat());
        QCOMPARE(channel->queueSize(), 2);
        emit wrapper->transmissionCompleted(2);
        QCOMPARE(channel->state(), ContinuousScanningSendChannel::SETTING_CHANNEL_ID);
        // The id change also counts as busy, so the stale message for B survives this beat too.
        channel->onBroadcastMessageReceived(beat());
        QCOMPARE(channel->queueSize(), 1);
        QCOMPARE(stick->callCount("ANT_SendExtAcknowledgedData"), 1);
    }

    void restartSetsUpAgainAndKeepsTheQueue()
    {
        // After the stick was reset or plugged in again it knows no channels.
        auto channel = makeSendChannel();
        bringUp(*channel, A, PAGE_1);
        // Puts the message in flight, so the restart hits it before any acknowledgement.
        channel->onBroadcastMessageReceived(beat());
        stick->clearCalls();
        channel->restart();
        QCOMPARE(stick->calls(), QStringList {"ANT_AssignChannel(2,0,1)"});
        emit wrapper->channelAssigned(2);
        emit wrapper->channelIdSet(2);
        channel->onBroadcastMessageReceived(beat());
        // clearCalls leaves the recorded data alone, so two entries mean the unacknowledged
        // message was sent once before the restart and once after.
        QCOMPARE(stick->acknowledgedData(2).size(), 2);
        QCOMPARE(stick->acknowledgedData(2).last().mid(4), PAGE_1);

        auto idle = makeSendChannel();
        stick->clearCalls();
        idle->restart();
        QVERIFY(stick->calls().isEmpty());
        idle->sendAcknowledgedMessage(B, PAGE_2);
        QCOMPARE(stick->calls(), QStringList {"ANT_AssignChannel(2,0,1)"});
    }

    void closeAndReset()
    {
        auto channel = makeSendChannel();
        bringUp(*channel, A, PAGE_1);
        channel->close();
        QCOMPARE(channel->state(), ContinuousScanningSendChannel::CHANNEL_CLOSED);
        QCOMPARE(stick->calls().last(), QStringLiteral("ANT_CloseChannel(2)"));
        // Unlike restart, reset also discards the queue and the current id.
        channel->reset();
        QCOMPARE(channel->state(), ContinuousScanningSendChannel::NOT_ASSIGNED);
        QCOMPARE(channel->queueSize(), 0);
        QVERIFY(!channel->currentChannelId().isValid());
    }
};

QTEST_GUILESS_MAIN(TestAntChannels)
#include "tst_antchannels.moc"
