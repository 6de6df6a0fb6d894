/*
 * Drives the HUD backends for targets, overview and messages with a real WorkoutPlayer. The
 * player's clock is moved by hand through setActivityDuration, so what a dial should show follows
 * from the interval list and the second reached. Attaching a player fills a backend at once, and
 * later updates reach it through the player, so a spy made after the attachment counts only what
 * the ride causes. Beep flags drop on their own once the event loop runs, which is why some tests
 * wait before they go on.
 */
#include "ride/session/workoutplayer.h"
#include "ridudegui/hud/workoutmessageitembackend.h"
#include "ridudegui/hud/workoutoverviewdialitembackend.h"
#include "ridudegui/hud/workouttargetsdialitembackend.h"
#include "tests/support/testenvironment.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using velomira::model::Interval;
using velomira::model::Workout;
using velomira::model::quantities::Quantity;
using velomira::ride::WorkoutPlayer;
using velomira::ridudegui::WorkoutMessageItemBackend;
using velomira::ridudegui::WorkoutOverviewDialItemBackend;
using velomira::ridudegui::WorkoutTargetsDialItemBackend;

namespace {
// The watts are absolute, so the FTP given to the player does not scale them. A cadence of 0 means
// no cadence target, which the targets dial shows as "FREE".
Interval steady(std::chrono::seconds duration, double watts, int cadence = 0)
{
    return Interval::createSteadyStateInterval(duration, watts, Interval::ABSOLUTE, cadence, {});
}

Workout workout(const std::vector<Interval>& intervals,
                const std::vector<velomira::model::WorkoutMessage>& messages = {})
{
    return Workout::createLocalWorkout("Test", "", "", {}, intervals, messages);
}

// Notes each raised cue with the countdown it was raised at.
void recordCues(WorkoutMessageItemBackend& backend, QStringList& cues)
{
    // The signal also reports the flag falling back, so only a raised flag is noted. The countdown
    // is read inside the handler, so an entry such as "low 3" also proves that the text was
    // brought up to date before the beep was raised. The list is captured by reference and must be
    // alive whenever a cue sounds.
    QObject::connect(&backend, &WorkoutMessageItemBackend::playLowBeepChanged, &backend, [&] {
        if (backend.playLowBeep())
            cues << "low " + backend.intervalTimeToGo();
    });
    QObject::connect(&backend, &WorkoutMessageItemBackend::playHighBeepChanged, &backend, [&] {
        if (backend.playHighBeep())
            cues << "high " + backend.intervalTimeToGo();
    });
}

// Whole-second updates of the player from `from` up to and including `to`.
void run(WorkoutPlayer& player, int from, int to)
{
    // Single-second steps matter, because the countdown and its cues are tied to particular
    // seconds and a jump would pass over them. A test that continues a ride starts its next call
    // one second after the last `to`.
    for (int second = from; second <= to; ++second)
        player.setActivityDuration(std::chrono::seconds(second));
}
} // namespace

class TestWorkoutDials : public QObject
{
    Q_OBJECT

private slots:
    // --- targets dial ---

    void attachingFillsTheTargetAndAgainDoesNothing()
    {
        WorkoutPlayer player(workout({steady(60s, 250, 90)}), 250);
        WorkoutTargetsDialItemBackend backend;
        // Both spies exist before the attachment, because the attachment itself has to announce
        // the player and the first target, without any clock update.
        QSignalSpy attached(&backend, &WorkoutTargetsDialItemBackend::workoutPlayerChanged);
        QSignalSpy targets(&backend, &WorkoutTargetsDialItemBackend::targetWattsChanged);
        backend.setWorkoutPlayer(&player);
        QCOMPARE(backend.targetWatts(), 250.0);
        QCOMPARE(backend.targetCadence(), 90);
        QCOMPARE(backend.primaryName(), QStringLiteral("TARGET"));
        // Numbers are padded with spaces on the left to eight characters, so "250" gets five
        // spaces and "90" gets six.
        QCOMPARE(backend.primaryValueString(), QStringLiteral("     250"));
        QCOMPARE(backend.secondaryValueString(), QStringLiteral("      90"));
        QCOMPARE(attached.count(), 1);
        QCOMPARE(targets.count(), 1);
        backend.setWorkoutPlayer(&player);
        QCOMPARE(attached.count(), 1);
    }

    void sameTargetDoesNotAnnounce()
    {
        WorkoutPlayer player(workout({steady(60s, 200)}), 250);
        WorkoutTargetsDialItemBackend backend;
        backend.setWorkoutPlayer(&player);
        // Made after attaching, since that already announces 200 W. The four updates that follow
        // stay inside one interval and repeat the same target, so none of them may emit.
        QSignalSpy targets(&backend, &WorkoutTargetsDialItemBackend::targetWattsChanged);
        run(player, 0, 3);
        QCOMPARE(targets.count(), 0);
        QCOMPARE(backend.secondaryValueString(), QStringLiteral("FREE"));
        QCOMPARE(backend.secondaryUnit(), QString());
    }

    void freeRideAndTrailingEntryShowTheSlope()
    {
        WorkoutPlayer player(workout({steady(2s, 200, 85), Interval::createFreeRide(2s, 2.5, 85, {})}), 250);
        WorkoutTargetsDialItemBackend backend;
        backend.setWorkoutPlayer(&player);
        // At 2 s the steady interval is over and the free ride is current. The dial switches from
        // watts to grade and its watt target drops to 0, while the cadence target of 85 carries on
        // from the free ride's own value.
        run(player, 0, 2);
        QCOMPARE(backend.primaryName(), QStringLiteral("FREE RIDE"));
        QCOMPARE(backend.primaryQuantity(), Quantity::Grade);
        QCOMPARE(backend.targetWatts(), 0.0);
        QCOMPARE(backend.targetCadence(), 85);
        // At 4 s the whole workout has been ridden. The slope falls to 0.0 instead of staying at
        // 2.5, and the cadence target is gone, so no warning can arise from it.
        run(player, 3, 4);
        QCOMPARE(backend.primaryValueString(), QStringLiteral("     0.0"));
        QCOMPARE(backend.targetCadence(), 0);
        QCOMPARE(backend.cadenceWarning(), 0);
    }

    void cadenceWarningLevels_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<double>("cadence");
        QTest::addColumn<int>("level");
        // A value exactly on a limit belongs to the milder level. With a target of 90, 81 is 9
        // below, exactly 10%, and gives 0, while 80 is about 11% below and gives 1. With a target
        // of 100, 85 still gives 1 and 84 gives 2.
        QTest::newRow("10% under") << 90 << 81.0 << 0;
        QTest::newRow("10% over") << 90 << 99.0 << 0;
        QTest::newRow("past 10% under") << 90 << 80.0 << 1;
        QTest::newRow("past 10% over") << 90 << 100.0 << 1;
        QTest::newRow("15% under") << 100 << 85.0 << 1;
        QTest::newRow("15% over") << 100 << 115.0 << 1;
        QTest::newRow("past 15% under") << 100 << 84.0 << 2;
        QTest::newRow("past 15% over") << 100 << 116.0 << 2;
        // Zero and negative readings would count as far more than 15% under the target, yet they
        // must not warn, since the rider is not pedalling or no value has come in.
        QTest::newRow("stopped") << 100 << 0.0 << 0;
        QTest::newRow("no reading yet") << 100 << -1.0 << 0;
        QTest::newRow("no target") << 0 << 40.0 << 0;
    }

    void cadenceWarningLevels()
    {
        QFETCH(int, target);
        QFETCH(double, cadence);
        QFETCH(int, level);
        WorkoutPlayer player(workout({steady(60s, 200, target)}), 250);
        WorkoutTargetsDialItemBackend backend;
        backend.setWorkoutPlayer(&player);
        // No player update follows, so the new reading alone has to bring the warning level up to
        // date.
        backend.setCadence(cadence);
        QCOMPARE(backend.cadenceWarning(), level);
    }

    void replacedPlayerNoLongerDrivesTheDial()
    {
        WorkoutPlayer first(workout({steady(2s, 300), steady(60s, 100)}), 250);
        WorkoutPlayer second(workout({steady(60s, 180)}), 250);
        WorkoutTargetsDialItemBackend backend;
        backend.setWorkoutPlayer(&first);
        backend.setWorkoutPlayer(&second);
        // The first player passes its change from 300 W to 100 W at 2 s. If the backend still
        // listened to it, the dial would leave the 180 W of the second player.
        run(first, 0, 3);
        QCOMPARE(backend.targetWatts(), 180.0);
        QSignalSpy attached(&backend, &WorkoutTargetsDialItemBackend::workoutPlayerChanged);
        // Detaching is announced once but does not clear the dial: the last target of 180 W stays.
        backend.setWorkoutPlayer(nullptr);
        QCOMPARE(attached.count(), 1);
        QCOMPARE(backend.targetWatts(), 180.0);
    }

    void setCadenceAlwaysAnnounces()
    {
        WorkoutTargetsDialItemBackend backend;
        QSignalSpy cadence(&backend, &WorkoutTargetsDialItemBackend::cadenceChanged);
        // Unlike the target, a repeated equal reading is announced again, and this works without a
        // player.
        backend.setCadence(90);
        backend.setCadence(90);
        QCOMPARE(cadence.count(), 2);
    }

    // --- overview dial ---

    void timeToGoRoundsUpToWholeSeconds_data()
    {
        QTest::addColumn<qint64>("toGoUs");
        QTest::addColumn<QString>("text");
        QTest::newRow("55 s") << qint64(55000000) << QStringLiteral("55");
        // The time to go is cut to whole milliseconds and then rounded up to seconds: 55.000999 s
        // becomes 55.000 and shows 55, while 55.001 s shows 56. The cut has to apply to the time
        // to go, not to the time ridden. Here 3544.999001 s are ridden, and cutting that to
        // 3544.999 would leave 55.001 s and show 56.
        QTest::newRow("less than a ms past 55 s") << qint64(55000999) << QStringLiteral("55");
        QTest::newRow("a ms past 55 s") << qint64(55001000) << QStringLiteral("56");
        QTest::newRow("ten minutes") << qint64(600000000) << QStringLiteral("10:00");
        QTest::newRow("just under the hour") << qint64(3599000999) << QStringLiteral("59:59");
        QTest::newRow("rounded into the hour") << qint64(3599001000) << QStringLiteral("1:00:00");
    }

    void timeToGoRoundsUpToWholeSeconds()
    {
        QFETCH(qint64, toGoUs);
        QFETCH(QString, text);
        // One interval of a whole hour: its time to go is one hour less the time ridden.
        WorkoutPlayer player(workout({steady(3600s, 200), steady(3600s, 100)}), 250);
        WorkoutOverviewDialItemBackend backend;
        backend.setWorkoutPlayer(&player);
        player.setActivityDuration(std::chrono::microseconds(3600000000LL - toGoUs));
        // Rows under a minute give only the seconds. The dial pads the minutes with a space to two
        // characters, so "55" becomes " 0:55".
        if (text.size() == 2)
            text = QStringLiteral("%1:%2").arg(QStringLiteral(" 0"), text);
        QCOMPARE(backend.intervalTimeToGo(), text);
    }

    void overviewFollowsThePlayer()
    {
        WorkoutPlayer player(workout({steady(2s, 200), steady(2s, 150), steady(2s, 100), steady(2s, 100),
                                      steady(2s, 100)}),
                             250);
        WorkoutOverviewDialItemBackend backend;
        QSignalSpy numbers(&backend, &WorkoutOverviewDialItemBackend::intervalNrChanged);
        QSignalSpy totals(&backend, &WorkoutOverviewDialItemBackend::totalTimeToGoChanged);
        backend.setWorkoutPlayer(&player);
        QCOMPARE(backend.intervalNr(), 1);
        QCOMPARE(backend.intervalCount(), 5);
        QCOMPARE(backend.intervalTimeToGo(), QStringLiteral(" 0:02"));
        QCOMPARE(backend.totalTimeToGo(), QStringLiteral(" 0:10"));
        QCOMPARE(numbers.count(), 1);
        QCOMPARE(totals.count(), 1);
        // After 4 s two intervals of 2 s are over, so the dial, which counts from one, is at 3.
        // The signal carries the same number as its argument.
        run(player, 0, 4);
        QCOMPARE(numbers.last().at(0).toInt(), 3);
        QCOMPARE(backend.intervalNr(), 3);
    }

    void finishedWorkoutNeverCountsPastItsLastInterval()
    {
        WorkoutPlayer player(workout({steady(2s, 200), steady(2s, 150), steady(2s, 100), steady(2s, 100),
                                      steady(2s, 100)}),
                             250);
        WorkoutOverviewDialItemBackend backend;
        backend.setWorkoutPlayer(&player);
        QSignalSpy numbers(&backend, &WorkoutOverviewDialItemBackend::intervalNrChanged);
        // Runs two seconds past the end at 10 s. The dial has to stay at 5, its interval count,
        // and must not move on to 6 when the last interval ends.
        run(player, 0, 12);
        QCOMPARE(player.currentIntervalNr(), 5);
        QCOMPARE(backend.intervalNr(), 5);
        QCOMPARE(numbers.last().at(0).toInt(), 5);
        // No time left reads "00:00" with a leading zero, unlike running times such as " 0:02".
        // The same text appears without a player and for an empty workout.
        QCOMPARE(backend.intervalTimeToGo(), QStringLiteral("00:00"));
        QCOMPARE(backend.totalTimeToGo(), QStringLiteral("00:00"));
    }

    void overviewWithoutPlayerOrIntervals()
    {
        WorkoutOverviewDialItemBackend backend;
        QCOMPARE(backend.intervalNr(), 0);
        QCOMPARE(backend.intervalCount(), 0);
        QCOMPARE(backend.totalTimeToGo(), QStringLiteral("00:00"));
        WorkoutPlayer empty(Workout::createEmptyWorkout(), 250);
        // A player without intervals is a case of its own: there is a player to ask, but no
        // current interval whose number or time could be read.
        backend.setWorkoutPlayer(&empty);
        QCOMPARE(backend.intervalCount(), 0);
        QCOMPARE(backend.intervalTimeToGo(), QStringLiteral("00:00"));
    }

    void overviewLetsGoOfTheOldPlayer()
    {
        WorkoutPlayer first(workout({steady(2s, 200), steady(60s, 100)}), 250);
        WorkoutPlayer second(workout({steady(60s, 180)}), 250);
        WorkoutOverviewDialItemBackend backend;
        backend.setWorkoutPlayer(&first);
        QSignalSpy attached(&backend, &WorkoutOverviewDialItemBackend::workoutPlayerChanged);
        backend.setWorkoutPlayer(&first);
        QCOMPARE(attached.count(), 0);
        backend.setWorkoutPlayer(&second);
        // Made only after the second player is attached, because attaching announces an interval
        // number too. The first player then crosses its boundary at 2 s, which would emit here if
        // it were still connected.
        QSignalSpy numbers(&backend, &WorkoutOverviewDialItemBackend::intervalNrChanged);
        run(first, 0, 3);
        QCOMPARE(numbers.count(), 0);
        QCOMPARE(backend.intervalCount(), 1);
    }

    // --- messages ---

    // Two lines of one time (a long instruction) read as two lines, not one
    // run-on sentence; the text follows the player's message.
    void messagesOfOneTimeShowAsLines()
    {
        using velomira::model::WorkoutMessage;
        WorkoutPlayer player(workout({steady(120s, 200)}, {WorkoutMessage(10s, 10s, QStringLiteral("Hold it")),
                                                           WorkoutMessage(10s, 10s, QStringLiteral("Breathe"))}),
                             250);
        WorkoutMessageItemBackend backend;
        backend.setWorkoutPlayer(&player);
        QSignalSpy changed(&backend, &WorkoutMessageItemBackend::messageTextChanged);
        QCOMPARE(backend.messageText(), QString());
        run(player, 0, 10);
        QCOMPARE(backend.messageText(), QStringLiteral("Hold it<br>Breathe"));
        // Only a lower bound, because the two messages may come in one change or in two.
        QVERIFY(changed.count() >= 1);
        // The messages start at 10 s and last 10 s, so they show at 19 s and are gone at 20 s.
        run(player, 11, 20);
        QCOMPARE(backend.messageText(), QString());
    }

    // --- countdown and beep cues ---

    void countdownAndCuesAroundAnIntervalChange()
    {
        WorkoutPlayer player(workout({steady(10s, 200), steady(60s, 100)}), 250);
        WorkoutMessageItemBackend backend;
        backend.setWorkoutPlayer(&player);
        QStringList texts;
        QStringList cues;
        connect(&backend, &WorkoutMessageItemBackend::intervalTimeToGoChanged, this,
                [&](const QString& text) { texts << text; });
        recordCues(backend, cues);
        run(player, 0, 11);
        // The countdown begins with five seconds to go, at 5 s ridden, and reaches "1" at 9 s. At
        // 10 s the length of the next interval, "60", takes the place of a zero, and at 11 s the
        // text is emptied.
        QCOMPARE(texts, QStringList({"5", "4", "3", "2", "1", "60", ""}));
        // The loop in run does not turn the event loop, so no timer can drop the low beep between
        // seconds. Each of the last three seconds must still announce it anew.
        QCOMPARE(cues, QStringList({"low 3", "low 2", "low 1", "high 60"}));
    }

    void cuesFallBackWhenTheirSoundEnds()
    {
        WorkoutPlayer player(workout({steady(10s, 200), steady(60s, 100)}), 250);
        WorkoutMessageItemBackend backend;
        backend.setWorkoutPlayer(&player);
        run(player, 0, 7);
        QVERIFY(backend.playLowBeep());
        // The wait turns the event loop so that the flag can fall back. The timeouts are upper
        // limits, not the lengths of the sounds.
        QTRY_VERIFY_WITH_TIMEOUT(!backend.playLowBeep(), 1000);
        run(player, 8, 10);
        QVERIFY(backend.playHighBeep());
        QTRY_VERIFY_WITH_TIMEOUT(!backend.playHighBeep(), 2000);
    }

    void shortNextIntervalSuppressesItsFirstLowCue()
    {
        WorkoutPlayer player(workout({steady(10s, 200), steady(3s, 300), steady(60s, 100)}), 250);
        WorkoutMessageItemBackend backend;
        backend.setWorkoutPlayer(&player);
        QStringList cues;
        recordCues(backend, cues);
        run(player, 0, 10);
        // The first three entries are the low cues of the first interval and are skipped. At 10 s
        // the new interval has just 3 s to go, so a low and a high cue would fall on the same
        // update, and only the high one may sound.
        QCOMPARE(cues.mid(3), QStringList({"high 3"}));
        QTRY_VERIFY_WITH_TIMEOUT(!backend.playHighBeep(), 2000);
        run(player, 11, 12);
        QCOMPARE(cues.mid(3), QStringList({"high 3", "low 2", "low 1"}));
    }

    void endOfWorkoutShowsZeroWithoutCue()
    {
        WorkoutPlayer player(workout({steady(10s, 200)}), 250);
        WorkoutMessageItemBackend backend;
        backend.setWorkoutPlayer(&player);
        run(player, 0, 9);
        QSignalSpy high(&backend, &WorkoutMessageItemBackend::playHighBeepChanged);
        QSignalSpy low(&backend, &WorkoutMessageItemBackend::playLowBeepChanged);
        QSignalSpy texts(&backend, &WorkoutMessageItemBackend::intervalTimeToGoChanged);
        // With no interval to follow, the text goes from "1" to "0" and the high beep stays
        // silent. The low beep raised at 9 s must not be announced again either.
        player.setActivityDuration(10s);
        QCOMPARE(texts.count(), 1);
        QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("0"));
        QCOMPARE(high.count(), 0);
        QCOMPARE(low.count(), 0);
    }

    void attachingDuringACountdownSoundsNoHighBeep()
    {
        // The message item loads late: the player is already counting down.
        WorkoutPlayer player(workout({steady(10s, 200), steady(60s, 100)}), 250);
        // Six seconds are ridden before the backend exists, so it sees none of the earlier
        // updates. Attaching has to pick up the "4" from the player's state without taking that
        // first reading for an interval change.
        run(player, 0, 6);
        QVERIFY(player.intervalChangeImminent());
        WorkoutMessageItemBackend backend;
        QSignalSpy high(&backend, &WorkoutMessageItemBackend::playHighBeepChanged);
        backend.setWorkoutPlayer(&player);
        QCOMPARE(backend.intervalTimeToGo(), QStringLiteral("4"));
        QCOMPARE(high.count(), 0);
    }

    void removingThePlayerEmptiesTheText()
    {
        WorkoutPlayer player(workout({steady(10s, 200), steady(60s, 100)}), 250);
        WorkoutMessageItemBackend backend;
        backend.setWorkoutPlayer(&player);
        run(player, 0, 5);
        QCOMPARE(backend.intervalTimeToGo(), QStringLiteral("5"));
        QSignalSpy texts(&backend, &WorkoutMessageItemBackend::intervalTimeToGoChanged);
        QSignalSpy high(&backend, &WorkoutMessageItemBackend::playHighBeepChanged);
        // Detaching in mid-countdown empties the text with one signal, and the vanished countdown
        // must not pass for the start of a new interval.
        backend.setWorkoutPlayer(nullptr);
        QCOMPARE(texts.count(), 1);
        QCOMPARE(backend.intervalTimeToGo(), QString());
        QCOMPARE(high.count(), 0);
    }

private:
    // As a member, it is built with the test object before the first slot runs and lasts until the
    // last one has finished.
    velomira::test::TestEnvironment m_env;
};

// The backends need an event loop but no GUI application. The moc include after this line is
// needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestWorkoutDials)
#include "tst_workoutdials.moc"
