#include "video/framepacer.h"

#include <QtTest>

#include <deque>

using velomira::video::FramePacer;

namespace {

using Micros = std::chrono::microseconds;
using Millis = std::chrono::milliseconds;

constexpr qint64 kPacerFrameUs = 33'333;
constexpr Millis kTick{5};

// A decoder that hands its pictures over on a made-up clock and a pacer that
// shows them: until the stall it keeps a few pictures ahead of their time;
// then it delivers nothing for a while, and afterwards goes on from the
// picture where it stopped at the film's own pace, in bursts of a few, so
// that every picture comes late by the length of the stall.
struct Ride
{
    struct Shown
    {
        FramePacer::TimePoint at;
        int frame;
    };

    FramePacer pacer;
    FramePacer::TimePoint now = FramePacer::TimePoint() + std::chrono::hours(1);
    const FramePacer::TimePoint startedAt = now;
    std::deque<int> queue;
    QList<Shown> shown;
    int nextFrame = 0;

    qint64 ptsOf(int frame) const { return frame * kPacerFrameUs; }

    void start()
    {
        pacer.setRate(now, 1.0, false);
        pacer.anchor(now, 0);
    }

    // The pacer's thread: drops and shows until it has to wait.
    void pace()
    {
        while (!queue.empty()) {
            const std::optional<qint64> after =
                queue.size() > 1 ? std::optional<qint64>(ptsOf(queue[1])) : std::nullopt;
            const FramePacer::Step step = pacer.next(now, ptsOf(queue.front()), after);
            if (step == FramePacer::Step::Wait)
                return;
            if (step == FramePacer::Step::Present) {
                pacer.presented(now);
                shown.append({now, queue.front()});
            }
            queue.pop_front();
        }
    }

    // Rides for the time with the decoder a few pictures ahead of the clock.
    void runSmoothly(Millis time)
    {
        for (const auto end = now + time; now < end; now += kTick) {
            while (ptsOf(nextFrame) < pacer.clockUs(now) + 4 * kPacerFrameUs)
                queue.push_back(nextFrame++);
            pace();
        }
    }

    // Nothing comes from the decoder for the time.
    void stall(Millis time)
    {
        for (const auto end = now + time; now < end; now += kTick)
            pace();
    }

    // The decoder goes on at the film's pace from where it stopped, a burst
    // of pictures at a time, as a decoder with several frame threads does.
    void deliverLate(int pictures, int burst)
    {
        const auto start = now;
        int delivered = 0;
        while (delivered < pictures) {
            const auto due = start + Micros(qint64(delivered) * kPacerFrameUs);
            if (now >= due)
                for (int i = 0; i < burst && delivered < pictures; ++i, ++delivered)
                    queue.push_back(nextFrame++);
            pace();
            now += kTick;
        }
        stall(Millis(200)); // the last burst's pictures reach their time
    }

    int shownFrom(int frame) const
    {
        return int(std::count_if(shown.begin(), shown.end(), [frame](const Shown& s) { return s.frame >= frame; }));
    }
    bool wasShown(int frame) const
    {
        return std::any_of(shown.begin(), shown.end(), [frame](const Shown& s) { return s.frame == frame; });
    }
};

} // namespace

class TestFramePacer : public QObject
{
    Q_OBJECT

private slots:
    void smoothPicturesAreAllShownInTime()
    {
        Ride ride;
        ride.start();
        ride.runSmoothly(Millis(3000));
        QVERIFY(ride.shown.size() >= 89);
        for (const Ride::Shown& s : ride.shown) {
            const auto late = s.at - ride.pacer.deadlineOf(ride.ptsOf(s.frame));
            QVERIFY(late >= Micros(0) && late <= kTick);
        }
    }

    // After a stall of the decoder the pictures come again: the first one
    // delivered is shown, not dropped as late, and after a long stall the
    // clock starts again from it, so that what follows is shown at its pace
    // instead of being judged late for good.
    void afterAStallThePicturesAreShownAgain_data()
    {
        QTest::addColumn<int>("stallMs");
        QTest::addColumn<int>("burst");
        QTest::addColumn<bool>("clockStartsAgain");
        QTest::newRow("short stall") << 500 << 3 << false;
        QTest::newRow("stall of 1.5 s") << 1500 << 3 << true;
        QTest::newRow("stall of 4 s, large bursts") << 4000 << 8 << true;
    }

    void afterAStallThePicturesAreShownAgain()
    {
        QFETCH(int, stallMs);
        QFETCH(int, burst);
        QFETCH(bool, clockStartsAgain);
        Ride ride;
        ride.start();
        ride.runSmoothly(Millis(1000));
        ride.queue.clear(); // the decoder's pictures ahead are used up in the stall
        const int resumeAt = ride.nextFrame = ride.shown.last().frame + 1;
        const auto clockBefore = ride.pacer.clockUs(ride.now);
        ride.stall(Millis(stallMs));
        QCOMPARE(ride.pacer.clockUs(ride.now) - clockBefore, qint64(stallMs) * 1000);

        ride.deliverLate(60, burst);
        QVERIFY2(ride.wasShown(resumeAt), "the first picture after the stall was dropped");
        // How late the last picture was shown by the clock.
        const qint64 clockToPicture = ride.pacer.clockUs(ride.shown.last().at) - ride.ptsOf(ride.shown.last().frame);
        if (clockStartsAgain) {
            // Shown at their pace from the clock's new place, none late.
            QVERIFY2(ride.shownFrom(resumeAt) >= 58, qPrintable(QString::number(ride.shownFrom(resumeAt))));
            QVERIFY2(clockToPicture < 2 * kPacerFrameUs, qPrintable(QString::number(clockToPicture)));
        } else {
            // A short stall keeps the clock where the rider is; the decoder
            // catches up by skipping.
            QVERIFY2(clockToPicture > 0, qPrintable(QString::number(clockToPicture)));
            QCOMPARE(ride.pacer.clockUs(ride.now),
                     std::chrono::duration_cast<Micros>(ride.now - ride.startedAt).count());
        }
    }

    // A starved decoder skips ahead to catch up with the clock; when its
    // pictures come far ahead of a clock that started again from a late one,
    // the clock follows them instead of holding the picture still.
    void picturesFarAheadAfterAStallAreFollowed()
    {
        Ride ride;
        ride.start();
        ride.runSmoothly(Millis(1000));
        ride.queue.clear();
        ride.stall(Millis(500));
        const int jumpTo = ride.nextFrame = ride.shown.last().frame + 150; // five seconds on
        const auto deliveredAt = ride.now;
        ride.deliverLate(30, 3);
        QVERIFY(ride.wasShown(jumpTo));
        const auto firstShown = std::find_if(ride.shown.begin(), ride.shown.end(),
                                             [jumpTo](const Ride::Shown& s) { return s.frame == jumpTo; });
        QVERIFY(firstShown->at - deliveredAt <= kTick);
        QVERIFY2(ride.shownFrom(jumpTo) >= 29, qPrintable(QString::number(ride.shownFrom(jumpTo))));
    }
};

QTEST_GUILESS_MAIN(TestFramePacer)
#include "tst_framepacer.moc"
