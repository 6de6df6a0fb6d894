/*
 * Checks how playback health is judged, first on a bare Judge and then through a monitor attached
 * to a real player. The Judge tests pass in every time as a millisecond argument, so they need no
 * clock or event loop: playback starts, frames and ticks follow, and the returned emissions or the
 * state are compared. An emission holds a recovery flag, a state and a duration in milliseconds.
 * The last two tests instead wait for a LibavPlayer to drive the monitor in real time.
 */
#include "video/playbackhealthmonitor.h"

#include "video/libavplayer.h"

#include "tests/support/video/mediafixtures.h"

#include <QVideoSink>
#include <QtTest>

using velomira::test::MediaFixtures;
using velomira::video::PlaybackHealthMonitor;
using Judge = PlaybackHealthMonitor::Judge;
using State = PlaybackHealthMonitor::State;

class TestPlaybackHealthMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<State>();
    }

    void expectedRateOfZeroIsThirty()
    {
        // Zero and negative rates take the fallback; otherwise the lag floor, half the expected
        // rate, would be zero or less and no frame rate could fall below it.
        QCOMPARE(Judge(0.0).expectedFps(), 30.0);
        QCOMPARE(Judge(-5.0).expectedFps(), 30.0);
        QCOMPARE(Judge(25.0).expectedFps(), 25.0);
    }

    void noFramesIsBadFromOneSecondAndDwellGrows()
    {
        Judge judge(30.0);
        judge.setStreamingSource(true);
        QCOMPARE(judge.playbackStarted(0, 1.0), (Judge::Emissions{{false, PlaybackHealthMonitor::Healthy, 0}}));
        QVERIFY(judge.tick(250, 1.0).isEmpty());
        QVERIFY(judge.tick(750, 1.0).isEmpty());
        // The duration counts from the tick that found the bad state, not from the start of
        // playback: 0 at 1000, then 250 at 1250. A lasting bad state is reported again on each
        // tick, while a lasting healthy one yields nothing.
        QCOMPARE(judge.tick(1000, 1.0), (Judge::Emissions{{false, PlaybackHealthMonitor::StreamingStall, 0}}));
        QCOMPARE(judge.tick(1250, 1.0), (Judge::Emissions{{false, PlaybackHealthMonitor::StreamingStall, 250}}));
        QCOMPARE(judge.tick(1500, 1.0), (Judge::Emissions{{false, PlaybackHealthMonitor::StreamingStall, 500}}));
    }

    void lagFloor_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<bool>("lagging");
        // Floor at rate 1.0 and 30 fps: 15 frames per second.
        QTest::newRow("16 fps at 1.0") << 1.0 << 62 << false;
        QTest::newRow("14 fps at 1.0") << 1.0 << 72 << true;
        // At 0.05 the rate counts as 0.1: floor 1.5 frames per second.
        QTest::newRow("2 fps at 0.05") << 0.05 << 500 << false;
        QTest::newRow("1.25 fps at 0.05") << 0.05 << 800 << true;
    }

    void lagFloor()
    {
        QFETCH(double, rate);
        QFETCH(int, intervalMs);
        QFETCH(bool, lagging);
        Judge judge(30.0);
        judge.setStreamingSource(false);
        judge.playbackStarted(0, rate);
        qint64 t = 0;
        // Frames up to the tick so staleness never decides.
        for (; t <= 4000; t += intervalMs)
            judge.frame(t);
        // The loop leaves t one interval past the last frame, so this steps back onto it. With 72
        // ms the last frame and the tick are both at 3960.
        const auto out = judge.tick(t - intervalMs, rate);
        QCOMPARE(judge.state(), lagging ? PlaybackHealthMonitor::DecodeLag : PlaybackHealthMonitor::Healthy);
        QCOMPARE(out.isEmpty(), !lagging);
    }

    void fewerThanThreeFramesOnlyStalenessCounts()
    {
        Judge judge(30.0);
        judge.playbackStarted(0, 1.0);
        judge.frame(100);
        judge.frame(900); // 1.25 fps over two frames
        // The newest frame is only 100 ms old, and two frames are too few for a rate, so 1.25 fps
        // is not held against the floor of 15.
        QVERIFY(judge.tick(1000, 1.0).isEmpty());
        QCOMPARE(judge.state(), PlaybackHealthMonitor::Healthy);
    }

    void recoveryNeedsTwoHealthyTicks()
    {
        Judge judge(30.0);
        judge.setStreamingSource(false);
        judge.playbackStarted(0, 1.0);
        judge.tick(1000, 1.0);
        QCOMPARE(judge.state(), PlaybackHealthMonitor::DecodeLag);
        for (qint64 t = 1200; t <= 1500; t += 33)
            judge.frame(t);
        // The first good tick still reports the bad state, with its duration running on; one burst
        // of frames does not end it.
        QCOMPARE(judge.tick(1500, 1.0), (Judge::Emissions{{false, PlaybackHealthMonitor::DecodeLag, 500}}));
        for (qint64 t = 1533; t <= 1750; t += 33)
            judge.frame(t);
        // The second good tick in a row emits the new state first, then the recovery, which names
        // the state left and its whole length: 1750 - 1000 = 750.
        QCOMPARE(judge.tick(1750, 1.0), (Judge::Emissions{{false, PlaybackHealthMonitor::Healthy, 0},
                                                          {true, PlaybackHealthMonitor::DecodeLag, 750}}));
    }

    void stoppingInABadStateIsIdleWithoutRecovery()
    {
        Judge judge(30.0);
        judge.playbackStarted(0, 1.0);
        judge.tick(1000, 1.0);
        // No source kind was set, so this also pins the default: a Judge assumes streaming.
        QCOMPARE(judge.state(), PlaybackHealthMonitor::StreamingStall);
        QCOMPARE(judge.playbackStopped(), (Judge::Emissions{{false, PlaybackHealthMonitor::Idle, 0}}));
        QVERIFY(judge.playbackStopped().isEmpty());
    }

    void sourceKindChoosesTheBadState()
    {
        Judge judge(30.0);
        judge.playbackStarted(0, 1.0);
        judge.tick(1000, 1.0);
        QCOMPARE(judge.state(), PlaybackHealthMonitor::StreamingStall);
        // The return value tells whether the setting changed, hence false for the repeated call.
        QVERIFY(judge.setStreamingSource(false));
        QVERIFY(!judge.setStreamingSource(false));
        const auto out = judge.tick(1250, 1.0);
        // The change of kind starts a new bad state at 0 rather than carrying on from 250, and
        // emits no recovery.
        QCOMPARE(out, (Judge::Emissions{{false, PlaybackHealthMonitor::DecodeLag, 0}}));
    }

    // The monitor on a real media player: healthy while frames flow, idle on pause.
    void followsARealPlayer()
    {
        const QString video = MediaFixtures::numberedVideo();
        QVERIFY(!video.isEmpty());
        velomira::video::LibavPlayer player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        // Declared after the player and the sink, so it is destroyed before them.
        PlaybackHealthMonitor monitor(&player, &sink, 30.0, nullptr);
        monitor.setStreamingSource(false);
        QSignalSpy changed(&monitor, &PlaybackHealthMonitor::stateChanged);
        player.setSource(QUrl::fromLocalFile(video));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 30000);
        QCOMPARE(changed.first().at(0).value<State>(), PlaybackHealthMonitor::Healthy);
        // Drops the Healthy entry, so that the next wait can end only on a change made after this
        // point.
        changed.clear();
        player.pause();
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 30000);
        QCOMPARE(changed.last().at(0).value<State>(), PlaybackHealthMonitor::Idle);
    }

    void aPlayerWithoutFramesStalls()
    {
        const QString video = MediaFixtures::numberedVideo();
        velomira::video::LibavPlayer player;
        QVideoSink playerSink;
        player.setVideoSink(&playerSink);
        QVideoSink silentSink; // the monitor watches a sink nothing reaches
        PlaybackHealthMonitor monitor(&player, &silentSink, 30.0, nullptr);
        QSignalSpy changed(&monitor, &PlaybackHealthMonitor::stateChanged);
        player.setSource(QUrl::fromLocalFile(video));
        player.play();
        // The source kind is left at its default, so missing frames show as StreamingStall even
        // though the file is local.
        QTRY_VERIFY_WITH_TIMEOUT(monitor.state() == PlaybackHealthMonitor::StreamingStall, 60000);
        player.stop();
    }
};

QTEST_MAIN(TestPlaybackHealthMonitor)
#include "tst_playbackhealthmonitor.moc"
