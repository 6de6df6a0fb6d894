/*
 * Plays short made-up workouts by hand and checks the interval, target, message, pause and finish
 * state that the player reports. No real time passes: each test builds its own WorkoutPlayer,
 * feeds it activity times in rising order and reads the getters and the recorded signals after
 * chosen steps. Spies are set up before the first time is fed, so the first signals are counted
 * too. The auto-pause tests add a handler on the same player, with a simulation time that is fed
 * separately from the activity time.
 */
#include "ride/session/workoutplayer.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using velomira::model::Interval;
using velomira::model::Workout;
using velomira::model::WorkoutMessage;
using velomira::ride::DurationType;
using velomira::ride::WorkoutAutoPauseHandler;
using velomira::ride::WorkoutPlayer;
using velomira::util::time::TimestampType;

namespace {

// The power is a fraction of the rider's FTP: 0.5 with an FTP of 200 gives a target of 100 W.
Interval steady(std::chrono::seconds duration, double relativePower)
{
    return Interval::createSteadyStateInterval(duration, relativePower, Interval::RELATIVE, 0, {});
}

Workout workout(const std::vector<Interval>& intervals, const std::vector<WorkoutMessage>& messages = {})
{
    return Workout::createLocalWorkout(QStringLiteral("Test"), QString(), QString(), {}, intervals, messages);
}

// Feeds the activity time in whole seconds from..to, as the simulation would.
void runSeconds(WorkoutPlayer& player, int from, int to)
{
    // Both ends are fed, so a following run starts at to + 1. The second that matters is often fed
    // on its own afterwards, to check the state just before and just after it.
    for (int s = from; s <= to; ++s)
        player.setActivityDuration(std::chrono::seconds(s));
}

// Takes the first argument of each recorded signal in order, so one comparison checks the number
// of signals, their order and their values.
QList<int> ints(const QSignalSpy& spy)
{
    QList<int> result;
    for (const auto& arguments : spy)
        result.append(arguments.at(0).toInt());
    return result;
}

QList<bool> bools(const QSignalSpy& spy)
{
    QList<bool> result;
    for (const auto& arguments : spy)
        result.append(arguments.at(0).toBool());
    return result;
}

} // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data only supplies the
// rows for the slot of the same name.
class TestWorkoutPlayer : public QObject
{
    Q_OBJECT

private slots:
    void intervalsFollowTheClock()
    {
        WorkoutPlayer player(workout({steady(60s, 0.5), steady(120s, 0.75)}), 200);
        QSignalSpy intervals(&player, &WorkoutPlayer::currentIntervalNrChanged);
        QSignalSpy finished(&player, &WorkoutPlayer::finishedChanged);
        QSignalSpy efforts(&player, &WorkoutPlayer::targetEffortChanged);

        runSeconds(player, 0, 59);
        // Ten milliseconds before the boundary still belongs to the first interval; rounding to
        // the nearest second would switch too early.
        player.setActivityDuration(59990ms);
        QCOMPARE(player.currentIntervalNr(), 0);
        QCOMPARE(player.targetEffort().value, 100.0);
        // The interval the workout starts in is not announced, only changes from it.
        QCOMPARE(intervals.count(), 0);

        player.setActivityDuration(60s);
        QCOMPARE(ints(intervals), QList<int>({1}));
        QCOMPARE(player.intervalListModel()->currentInterval(), 1);
        QCOMPARE(player.targetEffort().value, 150.0);
        // The last interval has begun, so what is left of it and what is left of the workout are
        // the same: 180 - 60 = 120 s.
        QCOMPARE(player.intervalDurationToGo(), DurationType(120s));
        QCOMPARE(player.totalDurationToGo(), DurationType(120s));

        runSeconds(player, 61, 179);
        QCOMPARE(finished.count(), 0);
        player.setActivityDuration(180s);
        // At the end the number moves one past the last interval: 2 for a workout with intervals 0
        // and 1.
        QCOMPARE(ints(intervals), QList<int>({1, 2}));
        QCOMPARE(bools(finished), QList<bool>({true}));
        QVERIFY(player.finished());
        // A finished workout leaves no power target behind; the last effort sent is a slope of 0.
        const auto effort = efforts.last().at(0).value<Interval::Effort>();
        QCOMPARE(effort.kind, Interval::Effort::SLOPE);
        QCOMPARE(effort.value, 0.0);
        QCOMPARE(player.totalDurationToGo(), DurationType(0s));
        QCOMPARE(player.intervalDurationToGo(), DurationType(0s));

        // The clock runs on past the end, but the finish is told only once.
        runSeconds(player, 181, 190);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(player.workoutDuration(), DurationType(190s));
    }

    void updatesAtMostOncePerSecond()
    {
        WorkoutPlayer player(workout({steady(60s, 0.5)}), 200);
        QSignalSpy times(&player, &WorkoutPlayer::currentTimeChanged);
        player.setActivityDuration(0ms);
        player.setActivityDuration(500ms);
        player.setActivityDuration(999ms);
        // The reading at 0 ms counts as the first update; 500 and 999 ms fall in the same second
        // and add none.
        QCOMPARE(times.count(), 1);
        player.setActivityDuration(1000ms);
        player.setActivityDuration(1020ms);
        QCOMPARE(times.count(), 2);
        // The reading at 1020 ms is dropped whole, so the duration stays at 1 s and not 1.02 s.
        QCOMPARE(player.workoutDuration(), DurationType(1s));
        QCOMPARE(player.ratioOfCurrentInterval(), 1.0 / 60.0);
        QCOMPARE(player.workoutProgress(), 1.0 / 60.0);
    }

    void intervalChangeImminent()
    {
        WorkoutPlayer player(workout({steady(60s, 0.5), steady(60s, 0.6)}), 200);
        QSignalSpy imminent(&player, &WorkoutPlayer::intervalChangeImminentChanged);
        // At 53 s there are 7 s to go and nothing is announced; at 54 s, with 6 s to go, the flag
        // rises. It falls again with the change at 60 s.
        runSeconds(player, 0, 53);
        QCOMPARE(imminent.count(), 0);
        player.setActivityDuration(54s);
        QCOMPARE(bools(imminent), QList<bool>({true}));
        runSeconds(player, 55, 60);
        QCOMPARE(bools(imminent), QList<bool>({true, false}));

        // The end of the last interval is announced like any other change: 120 - 114 = 6 s to go.
        // The flag falls at the finish and stays down while the clock runs on.
        runSeconds(player, 61, 114);
        QCOMPARE(bools(imminent), QList<bool>({true, false, true}));
        runSeconds(player, 115, 130);
        QCOMPARE(bools(imminent), QList<bool>({true, false, true, false}));
        QVERIFY(!player.intervalChangeImminent());
    }

    void messagesShowFromTheirTimeUntilTheirEnd()
    {
        WorkoutPlayer player(workout({steady(120s, 0.5)}, {WorkoutMessage(30s, 10s, QStringLiteral("Spin up"))}), 200);
        QSignalSpy messages(&player, &WorkoutPlayer::currentMessageChanged);
        runSeconds(player, 0, 29);
        QCOMPARE(messages.count(), 0);
        player.setActivityDuration(30s);
        QCOMPARE(player.currentMessage(), QStringLiteral("Spin up"));
        runSeconds(player, 31, 39);
        QCOMPARE(messages.count(), 1);
        // The end is exclusive: 30 s + 10 s = 40 s is the first second without the message, and
        // clearing it is the second signal.
        player.setActivityDuration(40s);
        QCOMPARE(player.currentMessage(), QString());
        QCOMPARE(messages.count(), 2);
    }

    void pauseTakesThePausedSpanOffTheClock()
    {
        WorkoutPlayer player(workout({steady(600s, 0.5)}), 200);
        runSeconds(player, 0, 100);
        player.setPaused(true);
        runSeconds(player, 101, 130);
        QCOMPARE(player.workoutDuration(), DurationType(100s));
        player.setPaused(false);
        // The pause spans the readings from 100 s to 130 s, so 30 s come off: 131 - 30 = 101 s.
        player.setActivityDuration(131s);
        QCOMPARE(player.workoutDuration(), DurationType(101s));
    }

    // Between two readings of the ride's time (a clock resting while the
    // rider stands), a pause or resume counts from the ride's time now.
    void pauseAndResumeReadTheRideTimeNow()
    {
        WorkoutPlayer player(workout({steady(600s, 0.5)}), 200);
        DurationType rideTime = 0s;
        // The clock reads rideTime by reference, so rideTime has to be set before each setPaused
        // call that should see it.
        player.setActivityClock([&rideTime] { return rideTime; });
        runSeconds(player, 0, 100);
        rideTime = 100'600ms;
        player.setPaused(true);
        runSeconds(player, 101, 130);
        rideTime = 130'400ms;
        player.setPaused(false);
        // The pause lasts 130.4 - 100.6 = 29.8 s, which leaves 131.4 - 29.8 = 101.6 s. Counted
        // from the whole-second readings it would be 30 s, and the result 101.4 s.
        player.setActivityDuration(131'400ms);
        // 100.6 s ridden before the pause, one more second after it.
        QCOMPARE(player.workoutDuration(), DurationType(101'600ms));
    }

    void skipMovesToTheNextInterval()
    {
        WorkoutPlayer player(workout({steady(60s, 0.5), steady(60s, 0.8)}), 200);
        QSignalSpy intervals(&player, &WorkoutPlayer::currentIntervalNrChanged);
        runSeconds(player, 0, 20);
        player.skipToNextInterval();
        QCOMPARE(ints(intervals), QList<int>({1}));
        QCOMPARE(player.workoutDuration(), DurationType(60s));
        // The skip at 20 s put the workout 40 s ahead of the activity time, and that lead stays:
        // 21 + 40 = 61 s.
        player.setActivityDuration(21s);
        QCOMPARE(player.workoutDuration(), DurationType(61s));
        QCOMPARE(player.targetEffort().value, 160.0);
    }

    void ftpMultiplier()
    {
        WorkoutPlayer player(workout({steady(60s, 0.75)}), 200);
        QSignalSpy multipliers(&player, &WorkoutPlayer::ftpMultiplierChanged);
        QSignalSpy efforts(&player, &WorkoutPlayer::targetEffortChanged);
        player.setActivityDuration(0s);
        QCOMPARE(player.targetEffort().value, 150.0);
        for (int i = 0; i < 3; ++i)
            player.increaseFtpMultiplier();
        // Each step is 0.02. The multiplier scales the FTP, 200 x 1.06 = 212, and the target
        // follows from it: 0.75 x 212 = 159 W.
        QCOMPARE(player.ftpMultiplier(), 1.06);
        QCOMPARE(player.targetEffort().value, 159.0);
        QCOMPARE(efforts.last().at(0).value<Interval::Effort>().value, 159.0);
        QCOMPARE(multipliers.count(), 3);
        QCOMPARE(player.intervalListModel()->referenceFtp(), 212);

        player.setFtpMultiplier(1.0);
        // Fifty steps of 0.02 bring 1.0 down to 0; the five further ones must not take it below.
        for (int i = 0; i < 55; ++i)
            player.decreaseFtpMultiplier();
        QCOMPARE(player.ftpMultiplier(), 0.0);
        QCOMPARE(player.targetEffort().value, 0.0);
    }

    // The targets and the interval list use the same rounded FTP, so the
    // dial and the cue sheet show one number.
    void targetsUseTheRoundedFtp_data()
    {
        QTest::addColumn<int>("ftp");
        QTest::addColumn<int>("increases");
        QTest::addColumn<int>("expected");
        // 249 x 1.02 = 253.98 and 199 x 1.06 = 210.94 tell rounding from cutting off, while 250 x
        // 1.02 = 255 needs neither. At a relative power of 1.0 the target is the rounded FTP
        // itself.
        QTest::newRow("249 x 1.02") << 249 << 1 << 254;
        QTest::newRow("250 x 1.02") << 250 << 1 << 255;
        QTest::newRow("199 x 1.06") << 199 << 3 << 211;
    }

    void targetsUseTheRoundedFtp()
    {
        QFETCH(int, ftp);
        QFETCH(int, increases);
        QFETCH(int, expected);
        WorkoutPlayer player(workout({steady(60s, 1.0)}), ftp);
        player.setActivityDuration(0s);
        for (int i = 0; i < increases; ++i)
            player.increaseFtpMultiplier();
        QCOMPARE(player.intervalListModel()->referenceFtp(), expected);
        QCOMPARE(player.targetEffort().value, double(expected));
        QCOMPARE(
            player.intervalListModel()->index(0).data(velomira::ride::WorkoutIntervalListModel::SummaryRole).toString(),
            QStringLiteral("1:00 %1 W").arg(expected));
    }

    void autoPause()
    {
        WorkoutPlayer player(workout({steady(600s, 0.5)}), 200);
        WorkoutAutoPauseHandler handler(player, 10s);
        const TimestampType start(std::chrono::hours(24 * 365 * 50));

        runSeconds(player, 0, 8);
        handler.setSimulationTime(start);
        QVERIFY(!player.paused());

        runSeconds(player, 9, 300);
        handler.setSimulationTime(start + 1s);
        handler.setPowerMeasured(180);
        // Nine seconds after the 180 W came in at start + 1s, which is short of the ten the
        // handler was given; start + 11s makes it ten.
        handler.setSimulationTime(start + 10s);
        QVERIFY(!player.paused());
        handler.setCadenceMeasured(0);
        handler.setPowerMeasured(0);
        handler.setSimulationTime(start + 11s);
        QVERIFY(player.paused());

        handler.setPowerMeasured(120);
        handler.setSimulationTime(start + 11020ms);
        QVERIFY(!player.paused());

        // The rider's own pause while pedalling holds.
        player.setPaused(true);
        // Pedalling lifted the handler's pause just before, but this one was set by the rider, so
        // the same sign of riding must leave it alone.
        handler.setCadenceMeasured(80);
        handler.setSimulationTime(start + 11040ms);
        QVERIFY(player.paused());
    }

    // The key I pauses and resumes the workout for good: neither pedalling
    // nor resting undoes it, and only the handler's own pause is lifted.
    void riderPauseAndResumeHold()
    {
        WorkoutPlayer player(workout({steady(600s, 0.5)}), 200);
        WorkoutAutoPauseHandler handler(player, 10s);
        const TimestampType start(std::chrono::hours(24 * 365 * 50));
        // The time is set before the power, so a power value belongs to its own tick and is still
        // in force when the next tick moves the time on.
        const auto tick = [&](std::chrono::milliseconds at, int power) {
            handler.setSimulationTime(start + at);
            handler.setPowerMeasured(power);
        };
        // Pedalling from the start.
        tick(0ms, 200);
        runSeconds(player, 0, 100);

        // Paused while riding: the countdown stands for as long as the rider rides.
        player.setPaused(true);
        for (int s = 1; s <= 30; ++s)
            tick(std::chrono::seconds(s), 200);
        runSeconds(player, 101, 130);
        QVERIFY(player.paused());
        QCOMPARE(player.workoutDuration(), DurationType(100s));
        // A rest does not change it, and resumed during the rest it keeps running.
        for (int s = 31; s <= 45; ++s)
            tick(std::chrono::seconds(s), 0);
        QVERIFY(player.paused());
        player.setPaused(false);
        // By now the rest has lasted well over 10 s, yet the handler does not pause again: after
        // the rider's resume it takes new riding and then a new rest.
        for (int s = 46; s <= 60; ++s)
            tick(std::chrono::seconds(s), 0);
        QVERIFY(!player.paused());

        // A rest that starts after riding pauses it, and riding lifts that pause.
        tick(61s, 200);
        tick(62s, 200);
        // The last power came at 62 s, so by 73 s the rest has outlasted the 10 s delay.
        for (int s = 63; s <= 73; ++s)
            tick(std::chrono::seconds(s), 0);
        QVERIFY(player.paused());
        tick(74s, 200);
        tick(75s, 200);
        QVERIFY(!player.paused());
    }

    void autoPauseLeavesAFinishedWorkoutAlone()
    {
        WorkoutPlayer player(workout({steady(20s, 0.5)}), 200);
        WorkoutAutoPauseHandler handler(player, 10s);
        runSeconds(player, 0, 20);
        QVERIFY(player.finished());
        // A single leap of 1000 hours without any power is far beyond the delay, so only the
        // finished state keeps the player from being paused.
        handler.setSimulationTime(TimestampType(std::chrono::hours(1000)));
        QVERIFY(!player.paused());
    }
};

// Runs the tests without a display. The moc output is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWorkoutPlayer)
#include "tst_workoutplayer.moc"
