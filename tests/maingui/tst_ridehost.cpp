/*
 * Drives RideHost through a fixture whose shell is checked by its properties and whose screen and
 * ride context emit the signals a ride would. Ending a ride has two stages: stopRide() changes the
 * shell at once, while turnEventLoop() lets the old ride be destroyed and the next queue segment
 * be mounted. Tests that look between the two calls pin down that order, so the calls can't be
 * merged or swapped.
 */
#include "maingui/ridehost.h"

#include "ridehostfixture.h"

#include <QSignalSpy>
#include <QTest>

using velomira::maingui::QueueRideToRate;
using velomira::maingui::QueueTotals;
using velomira::maingui::RideHost;
using velomira::model::RideStartModel;
using velomira::ride::QueueSegment;
using velomira::ride::RideContext;
using velomira::test::RideHostFixture;

class TestRideHost : public QObject
{
    Q_OBJECT

private slots:
    void singleRideReturnsToItsSection_data();
    void singleRideReturnsToItsSection();
    void secondStartIsIgnored();
    void noShellNoRide();
    void refusedRideLeavesTheWindowAlone();
    void sensorReloadWaitsForTheRideEnd();
    void fullScreenToggle();
    void queueRidesSegmentsInTurn();
    void queueSkipAndEnd_data();
    void queueSkipAndEnd();
    void queueTotalsAndRidesToRate();
    void saversHeldBackOnlyWithConsent_data();
    void saversHeldBackOnlyWithConsent();
};

void TestRideHost::singleRideReturnsToItsSection_data()
{
    QTest::addColumn<int>("origin");
    QTest::newRow("Rides") << 0;
    QTest::newRow("Home") << 3;
    QTest::newRow("Challenges") << 4;
}

void TestRideHost::singleRideReturnsToItsSection()
{
    QFETCH(int, origin);
    RideHostFixture f;
    f.shell.setProperty("originPage", origin);
    // Starts as false so that the true expected below can only come from the host.
    f.shell.setProperty("rideFullScreen", false);
    QVERIFY(f.host.startSingleRide(f.model()));
    QVERIFY(f.host.rideMounted());
    QCOMPARE(f.shell.property("rideActive").toBool(), true);
    QCOMPARE(f.shell.property("rideSceneSource").toString(), QStringLiteral("qrc:/scene/RideGuiMain.qml"));
    QCOMPARE(f.shell.property("rideSceneProperties").toMap().value(QStringLiteral("screen")).value<QObject*>(),
             f.screen.data());
    QCOMPARE(f.shell.property("rideFullScreen").toBool(), true);
    QCOMPARE(f.shell.property("queueAdvancing").toBool(), false);
    QCOMPARE(f.screen->badge, QString());

    // QPointer turns null when its object is destroyed, which shows the ride outliving stopRide()
    // and going on the next event loop turn.
    QPointer<RideContext> ride = f.host.rideContext();
    f.stopRide();
    // The scene is unloaded at once, the ride itself only on the next turn.
    QCOMPARE(f.shell.property("rideActive").toBool(), false);
    QCOMPARE(f.shell.property("rideSceneSource").toString(), QString());
    QVERIFY(f.shell.property("rideSceneProperties").toMap().isEmpty());
    QCOMPARE(f.shell.property("normalPage").toInt(), origin);
    QVERIFY(ride);
    f.turnEventLoop();
    QVERIFY(!ride);
    QVERIFY(!f.host.rideMounted());
    // One entry into ride mode and one exit, with no repeats.
    QCOMPARE(f.rideModes, (QList<bool>{true, false}));
    // The window can take the next ride.
    QVERIFY(f.host.startSingleRide(f.model()));
}

void TestRideHost::secondStartIsIgnored()
{
    RideHostFixture f;
    QVERIFY(f.host.startSingleRide(f.model()));
    RideContext* first = f.host.rideContext();
    // Both kinds of start are refused while a ride is mounted, and the running ride keeps its
    // context.
    QVERIFY(!f.host.startSingleRide(f.model()));
    QVERIFY(!f.host.startQueue(f.segments(2), false));
    QCOMPARE(f.host.rideContext(), first);
}

void TestRideHost::noShellNoRide()
{
    RideHostFixture f;
    f.host.setShellRoot(nullptr);
    QVERIFY(!f.host.startSingleRide(f.model()));
    QVERIFY(!f.host.rideMounted());
    // A queue needs two segments.
    f.host.setShellRoot(&f.shell);
    QVERIFY(!f.host.startQueue(f.segments(1), false));
    QVERIFY(!f.host.queueRunning());
}

void TestRideHost::refusedRideLeavesTheWindowAlone()
{
    // With false the fixture has rides refused, so both start calls below run into a ride that
    // can't begin.
    RideHostFixture f(false);
    QSignalSpy reloads(&f.host, &RideHost::sensorReloadDue);
    QVERIFY(!f.host.startSingleRide(f.model()));
    QVERIFY(!f.host.rideMounted());
    // An invalid value means the property was never set on the shell, which is stricter than
    // finding it false or empty.
    QVERIFY(!f.shell.property("rideActive").isValid());
    QVERIFY(!f.shell.property("rideSceneSource").isValid());
    QCOMPARE(f.rideModes, QList<bool>());

    // A refused first segment ends the queue at once, with nothing ridden.
    QSignalSpy completed(&f.host, &RideHost::queueCompleted);
    // The start still reports true, and queueCompleted arrives before it returns: the count is
    // checked without turning the event loop, so the spy has to exist beforehand.
    QVERIFY(f.host.startQueue(f.segments(2), false));
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completed.first().at(0).value<QueueTotals>().segmentsRidden, 0);
    QVERIFY(!f.host.queueRunning());
    QCOMPARE(f.shell.property("normalPage").toInt(), 0);
    QCOMPARE(reloads.count(), 0);
}

// With no ride the request is passed on immediately, giving 1. Two requests during a ride are
// merged into one and held past stopRide() until the event loop turns, giving 2 rather than 3.
void TestRideHost::sensorReloadWaitsForTheRideEnd()
{
    RideHostFixture f;
    QSignalSpy reloads(&f.host, &RideHost::sensorReloadDue);
    f.host.requestSensorReload();
    QCOMPARE(reloads.count(), 1);
    QVERIFY(f.host.startSingleRide(f.model()));
    f.host.requestSensorReload();
    f.host.requestSensorReload();
    QCOMPARE(reloads.count(), 1);
    f.stopRide();
    QCOMPARE(reloads.count(), 1);
    f.turnEventLoop();
    QCOMPARE(reloads.count(), 2);
}

void TestRideHost::fullScreenToggle()
{
    RideHostFixture f;
    QVERIFY(f.host.startQueue(f.segments(3), false));
    // The ride starts in full screen, so one toggle leaves it windowed; the second segment must
    // not switch it back.
    emit f.screen->toggleFullscreen();
    QCOMPARE(f.shell.property("rideFullScreen").toBool(), false);
    emit f.screen->queueTotalsShownChanged(true);
    f.stopRide();
    QCOMPARE(f.shell.property("queueAdvancing").toBool(), true);
    f.turnEventLoop();
    // The next segment keeps the rider's window mode and choice of totals.
    QVERIFY(f.host.rideMounted());
    QCOMPARE(f.shell.property("rideFullScreen").toBool(), false);
    QCOMPARE(f.screen->totalsShown, true);
    QCOMPARE(f.screen->progress, QStringLiteral("2/3"));
    QCOMPARE(f.screen->badge, QStringLiteral("Segment 2 of 3"));
}

void TestRideHost::queueRidesSegmentsInTurn()
{
    RideHostFixture f;
    // A queue ends on page 0 whatever page it came from, unlike a single ride, which returns to
    // its origin. Starting from 3 makes the difference visible.
    f.shell.setProperty("originPage", 3);
    QSignalSpy completed(&f.host, &RideHost::queueCompleted);
    QVERIFY(f.host.startQueue(f.segments(2), false));
    QCOMPARE(f.host.rideContext()->queueSegmentNumber, 1);
    QVERIFY(f.host.rideContext()->hasNextSegment);
    QVERIFY(f.host.rideContext()->queueBase.has_value());
    f.stopRide();
    QCOMPARE(f.shell.property("queueAdvancing").toBool(), true);
    // Still a single true: the window stays in ride mode between segments instead of leaving and
    // entering again.
    QCOMPARE(f.rideModes, QList<bool>{true});
    f.turnEventLoop();
    QCOMPARE(f.host.rideContext()->queueSegmentNumber, 2);
    QVERIFY(!f.host.rideContext()->hasNextSegment);
    QVERIFY(f.host.rideContext()->run() != nullptr);
    f.stopRide();
    // At the last segment the window leaves ride mode at once and shows Rides.
    QCOMPARE(f.shell.property("queueAdvancing").toBool(), false);
    QCOMPARE(f.rideModes.last(), false);
    QCOMPARE(f.shell.property("normalPage").toInt(), 0);
    f.turnEventLoop();
    QCOMPARE(completed.count(), 1);
    QVERIFY(!f.host.queueRunning());
    QVERIFY(!f.host.rideMounted());
}

void TestRideHost::queueSkipAndEnd_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("end");
    QTest::addColumn<int>("segmentsMounted");
    QTest::newRow("skip from the second-to-last completes") << 3 << false << 2;
    QTest::newRow("end after the first") << 3 << true << 1;
    QTest::newRow("skip on a long queue") << 4 << false << 3;
}

// Counts mounted segments. With 3 segments, the skip is asked for during segment 2 and drops
// segment 3, so 2 are mounted. With 4, it drops segment 3 and segment 4 follows, so 3 are mounted.
// Ending during the first leaves 1. In each case the queue completes exactly once.
void TestRideHost::queueSkipAndEnd()
{
    QFETCH(int, count);
    QFETCH(bool, end);
    QFETCH(int, segmentsMounted);
    RideHostFixture f;
    QSignalSpy completed(&f.host, &RideHost::queueCompleted);
    QVERIFY(f.host.startQueue(f.segments(count), false));
    int mounted = 1;
    if (end) {
        emit f.host.rideContext()->segmentEnded(true);
    } else {
        f.stopRide();
        f.turnEventLoop();
        ++mounted;
        // Only marks the next segment to be passed over; the current ride goes on until it is
        // stopped in the loop below.
        emit f.host.rideContext()->skipNextRequested();
    }
    // Stops whatever is mounted until nothing follows. The first segment is already counted, so
    // only a ride found after a stop adds to the total.
    while (f.host.rideMounted()) {
        f.stopRide();
        f.turnEventLoop();
        if (f.host.rideMounted())
            ++mounted;
    }
    QCOMPARE(mounted, segmentsMounted);
    QCOMPARE(completed.count(), 1);
}

void TestRideHost::queueTotalsAndRidesToRate()
{
    RideHostFixture f;
    QSignalSpy completed(&f.host, &RideHost::queueCompleted);
    QVERIFY(f.host.startQueue(f.segments(3), false));
    for (int segment = 0; segment < 3; ++segment) {
        RideContext* ride = f.host.rideContext();
        // Per segment 1000 m, 600 s and 200 W. Three segments give 3000 m and 1800 s, and 200 W
        // over 600 s is 120 kJ, so 360 kJ in all.
        emit ride->segmentTotals(1000.0, 10.0, 600, 200);
        // Only one ride is left to rate: 77 is reported twice but listed once, the id 0 of the
        // last segment is dropped, and 88 is left out because its flag is false.
        emit ride->segmentRide(segment == 2 ? 0 : 77, QStringLiteral("Col"), true);
        emit ride->segmentRide(88, QStringLiteral("Local"), false);
        f.stopRide();
        f.turnEventLoop();
    }
    QCOMPARE(completed.count(), 1);
    const auto totals = completed.first().at(0).value<QueueTotals>();
    QCOMPARE(totals.segmentsRidden, 3);
    QCOMPARE(totals.distanceMeters, 3000.0);
    QCOMPARE(totals.durationSeconds, qint64(1800));
    QCOMPARE(totals.energyKilojoules, 360.0);
    const auto rides = completed.first().at(1).value<QList<QueueRideToRate>>();
    QCOMPARE(rides.size(), 1);
    QCOMPARE(rides.first().rideId, 77);

    // The next queue starts from zero.
    QVERIFY(f.host.startQueue(f.segments(2), false));
    // Totals and rides are cleared by the start itself, before the new queue has reported
    // anything.
    QCOMPARE(f.host.queueTotals().segmentsRidden, 0);
    QVERIFY(f.host.ridesToRate().isEmpty());
}

void TestRideHost::saversHeldBackOnlyWithConsent_data()
{
    QTest::addColumn<bool>("consented");
    QTest::newRow("merge agreed") << true;
    QTest::newRow("each on its own") << false;
}

// Savers are announced through queueSegmentSaverCreated only if the rider agreed to merge;
// otherwise the signal stays silent for both segments.
void TestRideHost::saversHeldBackOnlyWithConsent()
{
    QFETCH(bool, consented);
    RideHostFixture f;
    // Lets the spy store the saver pointer, so that it can be read back from the recorded
    // arguments.
    qRegisterMetaType<velomira::ride::RideSaverInterface*>();
    QSignalSpy held(&f.host, &RideHost::queueSegmentSaverCreated);
    QVERIFY(f.host.startQueue(f.segments(2), consented));
    velomira::test::FakeSaver first;
    emit f.host.rideContext()->activitySaverCreated(&first);
    f.stopRide();
    f.turnEventLoop();
    velomira::test::FakeSaver second;
    emit f.host.rideContext()->activitySaverCreated(&second);
    QCOMPARE(held.count(), consented ? 2 : 0);
    if (consented) {
        // The index in the signal counts from 0, while queueSegmentNumber counts from 1.
        QCOMPARE(held.at(0).at(0).toInt(), 0);
        QCOMPARE(held.at(1).at(0).toInt(), 1);
        QCOMPARE(held.at(1).at(1).value<velomira::ride::RideSaverInterface*>(), &second);
    }
}

QTEST_MAIN(TestRideHost)
#include "tst_ridehost.moc"
