/*
 * Drives the in-step control with made-up frames and times, so no test waits on a real clock.
 * Tests of the running control build a FakeHost, call resetForLoad with a frame rate and then call
 * step with a target frame and an elapsed time E in milliseconds. The control reads position,
 * buffer and segment from the host and answers through host calls, which the fake counts or lists.
 * The fake's position does not advance by itself, so a test sets it before a step to choose the
 * drift: target time minus position, positive when the picture is behind.
 */
#include "video/instepcontrol.h"

#include <QtTest>

#include <cmath>
#include <functional>

using velomira::video::InStepControl;
using velomira::video::InStepHost;
using velomira::video::RateTrimRow;

namespace {

// The media player, streaming device and screen as the control sees them.
struct FakeHost : InStepHost
{
    // Changes through mediaSetPosition or when a test writes it, even while playing is true. A
    // test that wants playback to look alive has to advance it by hand.
    qint64 position = 0;
    bool playing = false;
    int plays = 0;
    int pauses = 0;
    QList<qint64> seeks;
    // Keeps each rate handed over, repeats included, so an empty or unchanged list proves that a
    // step left the rate alone.
    QList<double> rates;
    bool progressive = false;
    int segment = -1;
    int window = 0;
    // Starts full, so a streaming test sees no rebuffering until it lowers this value.
    int buffer = 100;
    std::function<double(double)> mpf = [](double) { return 0.0; };
    int holds = 0;
    int watchdogRestarts = 0;
    int playingEntered = 0;
    QString hostState;
    QList<RateTrimRow> rows;

    qint64 mediaPosition() const override { return position; }
    bool mediaIsPlaying() const override { return playing; }
    void mediaPlay() override { ++plays; playing = true; }
    void mediaPause() override { ++pauses; playing = false; }
    // The seek takes effect at once: the next read of the position returns the new place, with no
    // delay as in a real player.
    void mediaSetPosition(qint64 ms) override { seeks.append(ms); position = ms; }
    void mediaSetPlaybackRate(double rate) override { rates.append(rate); }
    bool progressiveActive() const override { return progressive; }
    // Without streaming the answer is -1, whatever segment holds. The threshold table below uses
    // the same value for a missing resume segment.
    int currentSegment() const override { return progressive ? segment : -1; }
    int readAheadWindowSegments() const override { return progressive ? window : 0; }
    int downloadBufferPct() const override { return buffer; }
    // Really empties the fake's buffer. After a reposition a test must therefore set buffer again
    // before the next step, or the control sees 0 %.
    void clearDownloadBufferPct() override { buffer = 0; }
    double metersPerFrameForDistance(double d) const override { return mpf(d); }
    void holdLastFrame() override { ++holds; }
    void restartStepWatchdog() override { ++watchdogRestarts; }
    void enterPlaying() override { ++playingEntered; }
    int measuredFps() const override { return 30; }
    QString hostRowState() const override { return hostState; }
    QString rowSource() const override { return QStringLiteral("local"); }
    void writeRateTrimRow(const RateTrimRow& row) override { rows.append(row); }
};

constexpr double kFps = 30.0;

// A rider at the filmed speed: frame 10 at E = 0, 30 frames per second.
qint64 filmedFrame(qint64 e)
{
    // Integer division gives whole frames: E = 20 is still frame 10 and E = 40 is frame 11. Steps
    // 20 ms apart therefore often repeat a target, and the control must not take that for a stop.
    return 10 + e * 30 / 1000;
}

} // namespace

class TestInStepControl : public QObject
{
    Q_OBJECT

private:
    // Feeds steps every 20 ms at the filmed speed, from E = 0, until playback starts.
    qint64 startAtFilmedSpeed(InStepControl& control, FakeHost& host)
    {
        qint64 e = 0;
        for (; e <= 2000 && !control.started(); e += 20) {
            // Puts the picture exactly on the target, so the drift is zero during the start and a
            // later test begins in step.
            host.position = control.targetMs(filmedFrame(e));
            control.step(filmedFrame(e), e);
        }
        // The loop adds 20 once more after the step that started playback, so this gives back the
        // E of that step. Callers go on from it with e += ..., which keeps E rising. If playback
        // never starts, the result is 2000.
        return e - 20;
    }

private slots:
    void warmUpWithoutMotionWritesOneRowPerSecond()
    {
        FakeHost host;
        InStepControl control(host);
        control.resetForLoad(kFps);
        // 31 steps cover E = 0 to 3000. The four rows expected below fit one at the first step and
        // one after each further second, not one per step.
        for (qint64 e = 0; e <= 3000; e += 100)
            control.step(0, e);
        QCOMPARE(host.plays, 0);
        QVERIFY(!control.started());
        QCOMPARE(host.rows.size(), 4);
        for (const auto& row : host.rows)
            QCOMPARE(row.state, QStringLiteral("WARMUP"));
    }

    void filmedSpeedStartsAfterTwoHundredMilliseconds()
    {
        FakeHost host;
        InStepControl control(host);
        control.resetForLoad(kFps);
        const qint64 startedAt = startAtFilmedSpeed(control, host);
        QCOMPARE(startedAt, 200);
        QCOMPARE(host.plays, 1);
        // Frame times are whole milliseconds, so the measured ratio may miss 1.0 slightly; 2 %
        // leaves room for that.
        QVERIFY(std::abs(control.baseRatio() - 1.0) < 0.02);
        QVERIFY(host.rates.isEmpty()); // the start does not touch the rate
        QVERIFY(host.playingEntered > 0);
    }

    void targetTimeStandingStillStartsWithZeroRatio()
    {
        FakeHost host;
        InStepControl control(host);
        // So many frames per second that the first hundred all lie at 0 ms.
        control.resetForLoad(100000.0);
        // The frame goes up by one each step, so the target does advance although its time in
        // milliseconds does not. At 100 frames per millisecond, frames 1 to 11 all fall within the
        // first millisecond.
        qint64 frame = 1;
        qint64 e = 0;
        for (; e <= 1000 && !control.started(); e += 100)
            control.step(frame++, e);
        QVERIFY(control.started());
        // The loop has already added 100 after the starting step, so 700 here means a start at E =
        // 600 at the latest.
        QVERIFY(e <= 700);
        QCOMPARE(control.baseRatio(), 0.0);
    }

    // The expected values follow base * (1 + drift / 2000), with the drift held to 6000 ms and the
    // result never below zero. Half speed and 1000 ms behind gives 0.5 * 1.5 = 0.75; 9000 ms
    // counts as 6000 and gives 0.5 * 4 = 2.0. A base that is not finite gives 1.0. The last column
    // is that result after limitRate, which keeps it between 0.05 and 2.0.
    void wantedRate_data()
    {
        QTest::addColumn<qint64>("drift");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("wanted");
        QTest::addColumn<double>("rate");
        QTest::newRow("in step") << qint64(0) << 1.0 << 1.0 << 1.0;
        QTest::newRow("2 s behind") << qint64(2000) << 1.0 << 2.0 << 2.0;
        QTest::newRow("3 s behind") << qint64(3000) << 1.0 << 2.5 << 2.0;
        QTest::newRow("2 s ahead") << qint64(-2000) << 1.0 << 0.0 << 0.05;
        QTest::newRow("5 s ahead") << qint64(-5000) << 1.0 << 0.0 << 0.05;
        // The base of 0.5 makes the cap visible: without it the wanted rate would be 0.5 * 5.5 =
        // 2.75.
        QTest::newRow("beyond 6 s counts as 6 s") << qint64(9000) << 0.5 << 2.0 << 2.0;
        QTest::newRow("half speed, 1 s behind") << qint64(1000) << 0.5 << 0.75 << 0.75;
        QTest::newRow("not finite") << qint64(0) << std::nan("") << 1.0 << 1.0;
        QTest::newRow("infinite") << qint64(0) << HUGE_VAL << 1.0 << 1.0;
    }

    void wantedRate()
    {
        QFETCH(qint64, drift);
        QFETCH(double, base);
        QFETCH(double, wanted);
        QFETCH(double, rate);
        const double w = InStepControl::wantedRate(drift, base);
        QCOMPARE(w, wanted);
        QCOMPARE(InStepControl::limitRate(w), rate);
    }

    // The new threshold is the larger of two values, at most 75: the current one plus 15 points,
    // and the segments moved since the resume plus four, as a percentage of the window. With
    // segment 7, resume segment 5 and a window of 10 that is 6 of 10, 60 %, which beats 30 + 15 =
    // 45. Segment 10 gives 90 %, cut to 75.
    void overshootThreshold_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("segment");
        QTest::addColumn<int>("resumeSegment");
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("threshold");
        QTest::newRow("15 points more") << 30 << 5 << 5 << 20 << 45;
        QTest::newRow("segments moved plus four") << 30 << 10 << 5 << 10 << 75;
        QTest::newRow("segments win below the cap") << 30 << 7 << 5 << 10 << 60;
        QTest::newRow("seek far back is ignored") << 30 << 0 << 5 << 10 << 45;
        // A window of 0 would be a division by zero in the percentage, so the plain 15 points have
        // to decide here.
        QTest::newRow("no window") << 30 << 9 << 5 << 0 << 45;
        QTest::newRow("no resume segment") << 30 << 9 << -1 << 10 << 45;
        QTest::newRow("never above 75") << 70 << 5 << 5 << 20 << 75;
    }

    void overshootThreshold()
    {
        QFETCH(int, current);
        QFETCH(int, segment);
        QFETCH(int, resumeSegment);
        QFETCH(int, window);
        QFETCH(int, threshold);
        QCOMPARE(InStepControl::overshootThreshold(current, segment, resumeSegment, window), threshold);
    }

    // The ratio is video time gained per elapsed time. An expected value of -1 stands for a
    // rejected measurement: playback does not start and baseRatio keeps its "none" value.
    void baseRatioFromTheWindow_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("event");
        QTest::newRow("filmed speed") << 1.0 << 1.0 << QString();
        QTest::newRow("four times is two") << 4.0 << 2.0 << QString();
        QTest::newRow("teleport") << 6.5 << -1.0 << QStringLiteral("TELEPORT_REJECT");
    }

    void baseRatioFromTheWindow()
    {
        QFETCH(double, ratio);
        QFETCH(double, expected);
        QFETCH(QString, event);
        FakeHost host;
        InStepControl control(host);
        control.resetForLoad(1000.0); // one frame per video millisecond
        // Warm-up only measures advancing targets, so go through the
        // controller's own ratio with a target that starts high.
        control.step(100000, 0);
        // At 1000 frames per second a frame number equals its time in milliseconds. A ratio of 4.0
        // moves the target 1000 ms within 250 ms and is cut to 2.0; 6.5 moves it 1625 ms and is
        // turned down as a jump.
        const qint64 frame = 100000 + qint64(ratio * 250);
        control.step(frame, 250);
        if (expected < 0) {
            QVERIFY(!control.started());
            QCOMPARE(control.baseRatio(), -1.0);
        } else {
            QVERIFY(control.started());
            QCOMPARE(control.baseRatio(), expected);
        }
        QCOMPARE(control.eventTag(), event);
    }

    void backwardTargetKeepsTheRatio()
    {
        FakeHost host;
        InStepControl control(host);
        control.resetForLoad(kFps);
        qint64 e = startAtFilmedSpeed(control, host);
        // Rides on for another 400 ms, so the ratio under test comes from normal running and not
        // just from the start.
        for (int i = 0; i < 20; ++i) {
            e += 20;
            control.step(filmedFrame(e), e);
        }
        const double ratio = control.baseRatio();
        e += 20;
        // 60 frames back is two seconds of film. Taken into the measurement, such a step would
        // spoil the ratio, so the control has to tag it and keep the old value.
        control.step(filmedFrame(e) - 60, e);
        QCOMPARE(control.eventTag(), QStringLiteral("BACKWARD_SPAN"));
        QCOMPARE(control.baseRatio(), ratio);
    }

    void saturationWarnsOnceUntilTheRateFallsBack()
    {
        FakeHost host;
        InStepControl control(host);
        control.resetForLoad(kFps);
        qint64 e = startAtFilmedSpeed(control, host);
        int warnings = 0;
        // Installing a null handler hands back the one in place, so that it can be restored after
        // the count.
        QtMessageHandler previous = qInstallMessageHandler(nullptr);
        // A message handler is a plain function pointer, so the lambda below cannot capture
        // anything. The static pointer is its way to the local count.
        static int* counter = nullptr;
        counter = &warnings;
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (m.contains(QLatin1String("rate saturated at MAX_RATE")))
                ++*counter;
        });
        for (int i = 0; i < 10; ++i) {
            e += 20;
            // 3000 ms behind at a ratio near 1 asks for about 2.5, above the top rate of 2.0, on
            // each of the ten steps. Just the first may warn.
            host.position = control.targetMs(filmedFrame(e)) - 3000;
            control.step(filmedFrame(e), e);
        }
        QCOMPARE(warnings, 1);
        QVERIFY(control.rateSaturated());
        QCOMPARE(host.rates.last(), 2.0);
        e += 20;
        // One step without drift brings the wanted rate back to about 1.0. That clears the
        // saturated state, so the next stretch at the limit warns a second time.
        host.position = control.targetMs(filmedFrame(e));
        control.step(filmedFrame(e), e);
        QVERIFY(!control.rateSaturated());
        for (int i = 0; i < 3; ++i) {
            e += 20;
            host.position = control.targetMs(filmedFrame(e)) - 3000;
            control.step(filmedFrame(e), e);
        }
        qInstallMessageHandler(previous);
        QCOMPARE(warnings, 2);
    }

    void theTopRateIsReachedFromJustBelowIt()
    {
        FakeHost host;
        InStepControl control(host);
        control.resetForLoad(kFps);
        qint64 e = startAtFilmedSpeed(control, host);
        // The rider at twice the filmed speed, three frames a 50 ms step, the
        // picture 3 ms ahead: the control settles just below the top rate.
        qint64 frame = filmedFrame(e);
        // Holds the drift constant while E and the frame move on. Both are captured by reference,
        // so a second call continues the same ride instead of starting over.
        auto ride = [&](int steps, qint64 driftMs) {
            for (int i = 0; i < steps; ++i) {
                e += 50;
                frame += 3;
                host.position = control.targetMs(frame) - driftMs;
                control.step(frame, e);
            }
        };
        // Two seconds of riding give a ratio of 2.0, and 3 ms ahead makes the wanted rate 2 * (1 -
        // 3 / 2000) = 1.997.
        ride(40, -3);
        QVERIFY2(host.rates.last() > 1.99 && host.rates.last() < 2.0, qPrintable(QString::number(host.rates.last())));
        // The picture falls behind: the top rate itself is handed over.
        ride(5, 500);
        // The change from about 1.997 to 2.0 is tiny. A control that skipped small rate changes
        // would stay just below the limit, and this comparison would fail.
        QCOMPARE(host.rates.last(), 2.0);
        QCOMPARE(control.appliedRate(), 2.0);
    }

    void videoAheadCrawlsWithoutPausing()
    {
        FakeHost host;
        InStepControl control(host);
        control.resetForLoad(kFps);
        qint64 e = startAtFilmedSpeed(control, host);
        const int pausesBefore = host.pauses;
        for (int i = 0; i < 100; ++i) {
            e += 20;
            // 2500 ms ahead takes the wanted rate below zero, where it is held at 0 and then
            // raised to the lowest rate, 0.05. The picture creeps on until the rider catches up,
            // and the pause count must not change.
            host.position = control.targetMs(filmedFrame(e)) + 2500;
            control.step(filmedFrame(e), e);
        }
        QCOMPARE(host.pauses, pausesBefore);
        QCOMPARE(host.rates.last(), 0.05);
    }

    void riderStopsThenResumes()
    {
        FakeHost host;
        InStepControl control(host);
        control.resetForLoad(kFps);
        qint64 e = startAtFilmedSpeed(control, host);
        for (int i = 0; i < 20; ++i) { // ride on a while for a good ratio
            e += 20;
            control.step(filmedFrame(e), e);
        }
        // From a start at E = 200 the ride ends at E = 600, exactly where the frame goes from 27
        // to 28. The last step is thus also the last advance, and the stop time counts from it.
        const qint64 lastAdvance = e;
        const qint64 frame = filmedFrame(e);
        // The watchdog feeds the same target every 150 ms.
        qint64 pausedAt = -1;
        while (e < lastAdvance + 2000 && pausedAt < 0) {
            e += 150;
            control.step(frame, e);
            if (control.stopPaused())
                pausedAt = e;
        }
        // With steps every 150 ms the first one at or past 701 ms comes at 750. The upper bound
        // allows for one step interval, since the control can pause only when it is called.
        QVERIFY(pausedAt - lastAdvance >= 701);
        QVERIFY(pausedAt - lastAdvance < 701 + 150);
        QCOMPARE(host.pauses, 1);
        // Once paused for a stop, the control no longer asks for watchdog steps.
        QVERIFY(!control.watchdogShouldStep());

        // More of the same target changes nothing.
        e += 150;
        control.step(frame, e);
        QCOMPARE(host.plays, 1);

        // The ratio from before the stop has to survive it. On resume it is used at once, because
        // one new frame after a long rest would give no useful measurement.
        const double good = control.lastGoodBaseRatio();
        QVERIFY(good > 0.5);
        e += 40;
        control.step(frame + 1, e);
        QCOMPARE(host.plays, 2);
        QVERIFY(!control.stopPaused());
        QCOMPARE(control.baseRatio(), std::min(good, 2.0));
    }

    void rowsCarryTheStopPausedState()
    {
        FakeHost host;
        InStepControl control(host);
        control.resetForLoad(kFps);
        qint64 e = startAtFilmedSpeed(control, host);
        const qint64 frame = filmedFrame(e);
        for (int i = 0; i < 20; ++i) {
            e += 150;
            control.step(frame, e);
        }
        QCOMPARE(host.rows.last().state, QStringLiteral("STOP_PAUSED"));
        // A state named by the host takes precedence over the control's own, even while the stop
        // pause still holds.
        host.hostState = QStringLiteral("HOST_PAUSED");
        // Rows come about once a second, so E moves on far enough for a new one to be due.
        e += 1000;
        control.step(frame, e);
        QCOMPARE(host.rows.last().state, QStringLiteral("HOST_PAUSED"));
    }

    void stepGapReAnchorsWithoutPausing()
    {
        FakeHost host;
        InStepControl control(host);
        control.resetForLoad(kFps);
        qint64 e = startAtFilmedSpeed(control, host);
        const int ratesBefore = int(host.rates.size());
        // The position stays where it was, so the target is now about a second ahead. An ordinary
        // step would ask for a rate near 1.5; after a gap this long the control just takes the new
        // target as its starting point, without a pause or a new rate, and notes the gap in a row.
        e += 1001;
        control.step(filmedFrame(e), e);
        QCOMPARE(host.pauses, 0);
        QCOMPARE(int(host.rates.size()), ratesBefore);
        QCOMPARE(control.lastTargetFrame(), filmedFrame(e));
        QCOMPARE(host.rows.last().event, QStringLiteral("STALL_REANCHOR"));
        QCOMPARE(host.rows.last().dtMs, 1001);
    }

    void retimeSeamScalesTheRatio()
    {
        FakeHost host;
        double seamAt = 1e9;
        // Reads seamAt by reference, so the test can move the seam while the control runs. It
        // starts far beyond the rider, which gives 0.5 metres a frame everywhere at first.
        host.mpf = [&seamAt](double d) { return d < seamAt ? 0.5 : 1.0; };
        InStepControl control(host);
        control.resetForLoad(kFps);
        qint64 e = startAtFilmedSpeed(control, host);
        control.setRiderTelemetry(100.0, 20.0, 0.0, 200, 90);
        e += 20;
        control.step(filmedFrame(e), e);
        const double before = control.baseRatio();
        // Puts the seam between the two distances, 100 and 101. A frame now covers 1.0 metre
        // instead of 0.5, so the same riding speed needs half as many frames and the ratio must
        // halve.
        seamAt = 100.5;
        control.setRiderTelemetry(101.0, 20.0, 0.0, 200, 90);
        e += 20;
        control.step(filmedFrame(e), e);
        // The narrow tolerance demands a scaled ratio; one measured anew over the window would
        // miss it.
        QVERIFY(std::abs(control.baseRatio() - before / 2.0) < 1e-9);
    }

    // Follows one rebuffer cycle and two more pauses: pause at 5 %, reposition at the first fill
    // of 6 %, resume at the threshold. Each step depends on the state left by the one before, so
    // the order of these blocks matters.
    void rebufferPauseRepositionAndResume()
    {
        FakeHost host;
        host.progressive = true;
        host.window = 10;
        host.segment = 3;
        InStepControl control(host);
        control.resetForLoad(kFps);
        qint64 e = startAtFilmedSpeed(control, host);

        host.buffer = 5;
        e += 20;
        control.step(filmedFrame(e), e);
        QVERIFY(control.rebufferPaused());
        QCOMPARE(host.holds, 1);
        QCOMPARE(host.pauses, 1);
        QCOMPARE(control.resumeThresholdPct(), 30);

        host.buffer = 6;
        e += 150;
        control.step(filmedFrame(e), e);
        QCOMPARE(host.seeks.size(), 1);
        QCOMPARE(host.seeks.last(), control.targetMs(filmedFrame(e)));
        QCOMPARE(host.buffer, 0); // shown fill starts again from the rider's place
        QVERIFY(control.rebufferPaused());

        // One point below the threshold: no second seek and no resume.
        host.buffer = 29;
        e += 150;
        control.step(filmedFrame(e), e);
        QVERIFY(control.rebufferPaused());
        QCOMPARE(host.seeks.size(), 1);

        host.buffer = 30;
        e += 150;
        const int playsBefore = host.plays;
        control.step(filmedFrame(e), e);
        QVERIFY(!control.rebufferPaused());
        // The rider went on during the wait, so the control seeks once more to the current target
        // before it plays.
        QCOMPARE(host.seeks.size(), 2);
        QCOMPARE(host.seeks.last(), control.targetMs(filmedFrame(e)));
        QCOMPARE(host.plays, playsBefore + 1);
        QVERIFY(control.probeActive());

        // Overshoot: the buffer runs dry again within 2 s of the resume.
        host.buffer = 4;
        e += 500;
        control.step(filmedFrame(e), e);
        QVERIFY(control.rebufferPaused());
        QCOMPARE(control.resumeThresholdPct(), 45);

        // The first fill of 6 % or more repositions; the next one at the
        // raised threshold resumes.
        host.buffer = 50;
        e += 150;
        control.step(filmedFrame(e), e);
        QVERIFY(control.rebufferPaused());
        // The reposition has just emptied the fake's buffer, so the fill has to be set again for
        // the resume.
        host.buffer = 50;
        e += 150;
        control.step(filmedFrame(e), e);
        QVERIFY(!control.rebufferPaused());
        // A pause long after that resume sets the threshold back to 30 %.
        for (int i = 0; i < 25; ++i) {
            e += 100;
            // Moves the picture along with E, so the resume probe sees playback advance. The 2500
            // ms in all go beyond the 2 s in which a dry buffer counts as overshoot.
            host.position += 100;
            control.step(filmedFrame(e), e);
        }
        QVERIFY(!control.rebufferPaused());
        host.buffer = 3;
        e += 100;
        control.step(filmedFrame(e), e);
        QVERIFY(control.rebufferPaused());
        QVERIFY(control.rebufferPaused());
        QCOMPARE(control.resumeThresholdPct(), 30);
    }

    void resumeProbeHandsOverWhenPlaybackDoesNotMove()
    {
        FakeHost host;
        host.progressive = true;
        host.window = 10;
        InStepControl control(host);
        control.resetForLoad(kFps);
        qint64 e = startAtFilmedSpeed(control, host);
        host.buffer = 5;
        e += 20;
        control.step(filmedFrame(e), e);
        host.buffer = 40;
        e += 20;
        control.step(filmedFrame(e), e); // reposition
        // Set a second time because the reposition in the step before cleared it.
        host.buffer = 40;
        e += 20;
        control.step(filmedFrame(e), e); // resume
        QVERIFY(control.probeActive());
        const qint64 resumedAt = e;
        const qint64 stuck = host.position;
        // Steps keep coming, the position never moves; the rider is moving
        // so the probe keeps its patience for up to 700 ms and then hands over.
        while (control.probeActive() && e < resumedAt + 3000) {
            e += 100;
            // Undoes a seek the control may have made, since in the fake a seek moves the position
            // and could pass for playback.
            host.position = stuck;
            control.step(filmedFrame(e), e);
        }
        QVERIFY(!control.probeActive());
        // 700 ms of patience plus one 100 ms step, as the probe can end only within a step.
        QVERIFY(e - resumedAt <= 800);
    }

    void resumeProbeAcceptsAdvancingPlayback()
    {
        FakeHost host;
        host.progressive = true;
        InStepControl control(host);
        control.resetForLoad(kFps);
        qint64 e = startAtFilmedSpeed(control, host);
        host.buffer = 5;
        e += 20;
        control.step(filmedFrame(e), e);
        host.buffer = 40;
        e += 20;
        control.step(filmedFrame(e), e);
        host.buffer = 40;
        e += 20;
        control.step(filmedFrame(e), e);
        QVERIFY(control.probeActive());
        for (int i = 0; i < 4 && control.probeActive(); ++i) {
            e += 100;
            // The picture gains 100 ms per 100 ms step, which is what the probe waits for. It has
            // four steps to accept this.
            host.position += 100;
            control.step(filmedFrame(e), e);
        }
        QVERIFY(!control.probeActive());
        QVERIFY(!control.rebufferPaused());
    }

    void rebufferStateClearedOnANonStreamingSource()
    {
        FakeHost host;
        host.progressive = true;
        InStepControl control(host);
        control.resetForLoad(kFps);
        qint64 e = startAtFilmedSpeed(control, host);
        host.buffer = 5;
        e += 20;
        control.step(filmedFrame(e), e);
        QVERIFY(control.rebufferPaused());
        // The source changes in the middle of a rebuffer pause. A fill of 0 % means nothing for a
        // source that does not stream, so the control must drop the pause and play once; otherwise
        // it would wait for a fill that never comes.
        host.progressive = false;
        host.buffer = 0;
        const int plays = host.plays;
        e += 20;
        control.step(filmedFrame(e), e);
        QVERIFY(!control.rebufferPaused());
        QCOMPARE(host.plays, plays + 1);
    }

    void fallbackKeepsTheRatioAndStartsAtOnce()
    {
        FakeHost host;
        InStepControl control(host);
        control.resetForLoad(kFps);
        qint64 e = startAtFilmedSpeed(control, host);
        const double ratio = control.baseRatio();
        // Passing true keeps the ratio. With it the very next step starts playback, whereas a
        // fresh load needs about 200 ms of measuring first.
        control.backToWarmUp(true);
        QVERIFY(!control.started());
        e += 100;
        control.step(filmedFrame(e), e);
        QVERIFY(control.started());
        QCOMPARE(control.baseRatio(), ratio);
    }
};

QTEST_GUILESS_MAIN(TestInStepControl)
#include "tst_instepcontrol.moc"
