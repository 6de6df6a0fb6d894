/*
 * Checks the item that draws a workout as coloured blocks, with time running across and power
 * going up. The tests call createPoints directly and read the vertices, so no window or render
 * pass is needed. Size, edge width, player and current interval together decide the geometry and
 * colours, while a revision counter tells when the profile itself has changed.
 */
#include "ride/session/workoutplayer.h"
#include "ridudegui/hud/workoutprofilequickitem.h"
#include "tests/support/testenvironment.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using velomira::model::Interval;
using velomira::model::Workout;
using velomira::ride::WorkoutPlayer;
using velomira::ridudegui::WorkoutProfileQuickItem;

namespace {
Workout profileWorkout(const std::vector<Interval>& intervals)
{
    return Workout::createLocalWorkout("Test", "", "", {}, intervals, {});
}
Interval steadyStep(std::chrono::seconds duration, double watts)
{
    return Interval::createSteadyStateInterval(duration, watts, Interval::ABSOLUTE, 0, {});
}
Interval rampStep(std::chrono::seconds duration, double from, double to)
{
    return Interval::createRampInterval(duration, from, to, Interval::ABSOLUTE, 0, {});
}
// Takes the four vertex bytes as they stand, without undoing any multiplication by alpha.
QColor colourOf(const QSGGeometry::ColoredPoint2D& point)
{
    return QColor(point.r, point.g, point.b, point.a);
}
} // namespace

class TestWorkoutProfileItem : public QObject
{
    Q_OBJECT

private slots:
    void withoutPlayerNothingIsDrawn()
    {
        WorkoutProfileQuickItem item;
        item.setSize({400, 100});
        QVERIFY(item.createPoints().empty());
        QCOMPARE(item.intervalCount(), 0);
        QCOMPARE(item.totalSeconds(), 0.0);
        QCOMPARE(item.yForFtp(), 0.0);
        // y grows downwards, so without a workout any power lies on the bottom edge, at the item's
        // height of 100.
        QCOMPARE(item.yForWatts(200), 100.0);
        QCOMPARE(item.intervalWatts(0, false), 0.0);
    }

    void verticesPerInterval_data()
    {
        QTest::addColumn<int>("kind"); // 0 steady, 1 flat ramp, 2 ramp, 3 free ride
        QTest::addColumn<double>("edge");
        QTest::addColumn<int>("vertices");
        // A rectangle is two triangles, so 6 vertices. A band along the edge adds 6 more, and a
        // rising ramp is cut into 24 slices of 12, which makes 288. An edge width of 0 drops the
        // band.
        QTest::newRow("steady with band") << 0 << 3.0 << 12;
        QTest::newRow("steady flat") << 0 << 0.0 << 6;
        QTest::newRow("ramp of one power is one slice") << 1 << 3.0 << 12;
        QTest::newRow("ramp in 24 slices") << 2 << 3.0 << 24 * 12;
        QTest::newRow("free ride has no band") << 3 << 3.0 << 6;
    }

    void verticesPerInterval()
    {
        QFETCH(int, kind);
        QFETCH(double, edge);
        QFETCH(int, vertices);
        const std::vector<Interval> intervals = {steadyStep(60s, 200), rampStep(60s, 100, 100), rampStep(60s, 150, 300),
                                                 Interval::createFreeRide(60s, 1.0, 0, {})};
        WorkoutPlayer player(profileWorkout({intervals[std::size_t(kind)]}), 200);
        WorkoutProfileQuickItem item;
        item.setSize({400, 100});
        item.setEdgeWidth(edge);
        item.setWorkoutPlayer(&player);
        QCOMPARE(int(item.createPoints().size()), vertices);
    }

    void blocksStandByTimeAndPower()
    {
        // FTP 200, highest target 300: the scale is 330 W over the height.
        WorkoutPlayer player(profileWorkout({steadyStep(60s, 150), steadyStep(30s, 300)}), 200);
        WorkoutProfileQuickItem item;
        item.setSize({900, 330});
        item.setWorkoutPlayer(&player);
        const auto points = item.createPoints();
        // No edge width is set, so each of the two blocks has just its 6 body vertices and the
        // second one starts at index 6.
        QCOMPARE(points.size(), std::size_t(12));
        // The second block starts two thirds across and reaches 300 W.
        QCOMPARE(points[6].x, 600.0f);
        QCOMPARE(points[7].y, 30.0f);
        // With 330 W over 330 pixels one watt is one pixel, so the FTP line lies at 330 - 200 =
        // 130 and the 300 W block tops out at 30.
        QCOMPARE(item.yForFtp(), 130.0);
        QCOMPARE(item.intervalStartSeconds(1), 60.0);
        QCOMPARE(item.intervalSeconds(1), 30.0);
        QCOMPARE(item.totalSeconds(), 90.0);
        // Negative power is held at the bottom edge. Very high power is held at 1.05 times the
        // height, so 1000 W ends at -16.5, just above the item.
        QCOMPARE(item.yForWatts(-10), 330.0);
        QCOMPARE(item.yForWatts(1000), 330.0 - 1.05 * 330.0);
        QCOMPARE(item.intervalWatts(2, false), 0.0);
    }

    void doneIntervalsAreFaded()
    {
        WorkoutPlayer player(profileWorkout({steadyStep(60s, 100), steadyStep(60s, 100)}), 200);
        WorkoutProfileQuickItem item;
        item.setSize({400, 100});
        item.setEdgeWidth(3);
        item.setWorkoutPlayer(&player);
        // With a band each block takes 12 vertices: 0 to 5 are the first body, 6 to 11 its band,
        // and 12 starts the second block. Interval 0 now counts as done.
        item.setCurrentInterval(1);
        const auto points = item.createPoints();
        QCOMPARE(points[1].a, uchar(std::lround(0.4 * 255)));  // body of the ridden block
        QCOMPARE(points[6].a, uchar(std::lround(0.55 * 255))); // its band
        QCOMPARE(points[13].a, uchar(255));                    // the current block
        // An index equal to the interval count means that all are done, so the second block fades
        // as well, to an alpha of 102.
        item.setCurrentInterval(2);
        QCOMPARE(item.createPoints()[13].a, uchar(std::lround(0.4 * 255)));
    }

    void bottomIsShadedOnlyWithABand()
    {
        WorkoutPlayer player(profileWorkout({steadyStep(60s, 100)}), 200);
        WorkoutProfileQuickItem item;
        item.setSize({400, 100});
        item.setWorkoutPlayer(&player);
        auto points = item.createPoints();
        // The first vertex lies at the bottom of the body and the next one at its top. They differ
        // in colour only when there is a band, where the bottom has 0.7 of the top's red.
        QCOMPARE(colourOf(points[0]), colourOf(points[1]));
        item.setEdgeWidth(3);
        points = item.createPoints();
        QCOMPARE(colourOf(points[0]).red(), int(std::lround(colourOf(points[1]).red() * 0.7)));
    }

    void multiplierRaisesBlocksAndRevision()
    {
        WorkoutPlayer player(profileWorkout({steadyStep(60s, 1.0)}), 200);
        WorkoutProfileQuickItem item;
        QSignalSpy revisions(&item, &WorkoutProfileQuickItem::revisionChanged);
        item.setWorkoutPlayer(&player);
        // Attaching the same player again still counts as a new revision, so the counter stands at
        // 2 before the multiplier moves.
        item.setWorkoutPlayer(&player);
        QCOMPARE(item.revision(), 2);
        player.increaseFtpMultiplier();
        QCOMPARE(item.ftpMultiplier(), 1.02);
        QCOMPARE(item.revision(), 3);
        QCOMPARE(revisions.count(), 3);
    }

    void unchangedValuesAreQuiet()
    {
        WorkoutProfileQuickItem item;
        QSignalSpy current(&item, &WorkoutProfileQuickItem::currentIntervalChanged);
        QSignalSpy edge(&item, &WorkoutProfileQuickItem::edgeWidthChanged);
        QSignalSpy ground(&item, &WorkoutProfileQuickItem::backgroundColorChanged);
        // These are the values the item starts with. The width of 1e-15 has to pass as equal to 0,
        // which an exact or purely relative comparison would not allow.
        item.setCurrentInterval(-1);
        item.setEdgeWidth(1e-15);
        item.setBackgroundColor(QColor(8, 11, 16));
        QCOMPARE(current.count() + edge.count() + ground.count(), 0);
    }

    void resizeMovesTheFtpLineWithoutRevision()
    {
        WorkoutPlayer player(profileWorkout({steadyStep(60s, 100)}), 200);
        WorkoutProfileQuickItem item;
        item.setWorkoutPlayer(&player);
        QSignalSpy ftpLine(&item, &WorkoutProfileQuickItem::yForFtpChanged);
        item.setSize({400, 220});
        QVERIFY(ftpLine.count() >= 1);
        QCOMPARE(item.revision(), 1);
        // FTP 200 is above the highest target of 100 and so sets the scale, with a tenth on top:
        // 220 W over 220 pixels puts the line at 20. The revision stays at 1, from the attachment
        // alone.
        QCOMPARE(item.yForFtp(), 20.0);
    }

    void zeroLengthWorkoutDrawsNothing()
    {
        // The interval exists but the total time is 0, so no horizontal position can be worked out
        // as a share of it, and the result must be empty.
        WorkoutPlayer player(profileWorkout({steadyStep(0s, 100)}), 200);
        WorkoutProfileQuickItem item;
        item.setSize({400, 100});
        item.setWorkoutPlayer(&player);
        QVERIFY(item.createPoints().empty());
    }

private:
    velomira::test::TestEnvironment m_env;
};

// A Qt Quick item is created here, so this test runs with a GUI application, unlike tests that
// touch only plain objects.
QTEST_MAIN(TestWorkoutProfileItem)
#include "tst_workoutprofileitem.moc"
