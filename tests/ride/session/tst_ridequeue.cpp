/*
 * Builds ride queues from small synthetic rides and checks how a queue moves through its segments,
 * what it reports on the way, and how neighbouring segments are grouped into runs. The helpers
 * make a ride with known length and climb, and cut courses out of it by start and end distance, so
 * each expected total can be worked out by hand. The queue tests drive advance(), skip() and end()
 * and watch the signals that come out. The grouping tests call contiguousRuns() directly on a list
 * of segments, with no queue involved.
 */
#include "ride/session/ridequeue.h"

#include <QSignalSpy>
#include <QTest>

using velomira::model::DistanceMappingEntry;
using velomira::model::GeoPosition;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::VideoInformation;

using velomira::model::Course;
using velomira::ride::QueueSegment;
using velomira::ride::RideQueue;

namespace {

// A straight ride due north along a meridian, 1 km long, climbing 5 % all the way.
RealLifeVideo northRide(const QString& name)
{
    const RealLifeVideoDetails details("ride.gpx", name, "", RealLifeVideoFileType::GPX);
    const QGeoCoordinate start(45.0, 6.0);
    std::vector<GeoPosition> positions;
    std::vector<ProfileEntry> entries;
    // Gives 21 points 50 m apart. The last, i = 20, lies at 20 * 50 = 1000 m and 100 + 1000 * 0.05
    // = 150 m altitude, so the whole ride climbs 50 m and any part of it climbs 5 % of its length.
    for (int i = 0; i <= 20; ++i) {
        const double distance = i * 50.0;
        positions.emplace_back(distance, 0.0, start.atDistanceAndAzimuth(distance, 0.0));
        entries.emplace_back(distance, 5.0, 100.0 + distance * 0.05);
    }
    const Profile profile(ProfileType::SLOPE, entries);
    return RealLifeVideo(details, {VideoInformation::createPartialVideoInformation(QUrl("file:///v.mp4"))}, {},
                         {DistanceMappingEntry(0.0, 0, 1.0)}, profile, {}, positions, {});
}

QueueSegment segment(const RealLifeVideo& ride, Course::Type type, const QString& courseName, double start, double end)
{
    return {ride, Course::createCustomCourseWithNameAndType(courseName, type, start, end)};
}

} // namespace

class TestRideQueue : public QObject
{
    Q_OBJECT

private slots:
    void emptyQueueIsComplete()
    {
        RideQueue queue({});
        QSignalSpy changed(&queue, &RideQueue::currentIndexChanged);
        QSignalSpy completed(&queue, &RideQueue::queueCompleted);
        QVERIFY(queue.complete());
        // With no segment to count, the position is 0 here, while a queue with segments counts
        // from 1.
        QCOMPARE(queue.humanCurrentPosition(), 0);
        QVERIFY(!queue.hasNext());
        QVERIFY(queue.currentRideName().isEmpty());
        QVERIFY(!queue.currentSegment().ride.isValid());
        QCOMPARE(queue.currentSegment().course.id(), -1);
        // A finished queue must ignore further moves: neither call may emit a signal, since
        // listeners would see a second completion.
        queue.advance();
        queue.end();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(completed.count(), 0);
    }

    void singleSegmentCompletesWithoutBoundary()
    {
        RideQueue queue({segment(northRide("A"), Course::LOCAL, "", 0, 1000)});
        QSignalSpy order(&queue, &RideQueue::currentIndexChanged);
        QStringList events;
        connect(&queue, &RideQueue::currentIndexChanged, [&] { events << "changed"; });
        connect(&queue, &RideQueue::segmentBoundaryReached, [&](int) { events << "boundary"; });
        connect(&queue, &RideQueue::queueCompleted, [&] { events << "completed"; });
        QVERIFY(!queue.hasNext());
        QCOMPARE(queue.nextRideName(), QString());
        QCOMPARE(queue.distanceAfterCurrentMeters(), 0.0);
        QCOMPARE(queue.elevationAfterCurrentMeters(), 0.0);
        queue.advance();
        // The order matters to listeners: the index has already changed when completion is
        // announced. No boundary is reported, because no segment follows.
        QCOMPARE(events, QStringList({"changed", "completed"}));
        QCOMPARE(queue.currentIndex(), 1);
        // The index now points one past the end (1 of 1), but the position shown to people stays
        // at the last segment instead of reading 2 of 1.
        QCOMPARE(queue.humanCurrentPosition(), 1);
        queue.end();
        QCOMPARE(events.size(), 2);
    }

    void advanceSkipAndTotals()
    {
        const RealLifeVideo a = northRide("A");
        RideQueue queue({segment(a, Course::LOCAL, "first", 0, 400), segment(a, Course::LOCAL, "second", 400, 1000),
                         segment(northRide("B"), Course::COMPLETE_DISTANCE, "whole", 0, 1000)});
        // The lengths are 400 + 600 + 1000 = 2000 m, and 5 % of that is 100 m of climbing.
        QCOMPARE(queue.totalDistanceMeters(), 2000.0);
        QCOMPARE(queue.totalElevationMeters(), 100.0);
        QCOMPARE(queue.currentRideName(), QString("A — first"));
        QCOMPARE(queue.nextRideName(), QString("A — second"));
        // What is left excludes the current segment: 2000 - 400 = 1600 m, with 80 m of climbing.
        QCOMPARE(queue.distanceAfterCurrentMeters(), 1600.0);
        QCOMPARE(queue.elevationAfterCurrentMeters(), 80.0);

        QSignalSpy boundary(&queue, &RideQueue::segmentBoundaryReached);
        queue.advance();
        queue.skip(); // the rider asked to pass over the upcoming segment
        // Both ways of moving on report a boundary. The second one carries 2, the zero-based index
        // of the segment just entered, which people see as position 3.
        QCOMPARE(boundary.count(), 2);
        QCOMPARE(boundary.at(1).at(0).toInt(), 2);
        QCOMPARE(queue.currentRideName(), QString("B"));
        QCOMPARE(queue.humanCurrentPosition(), 3);
        QSignalSpy completed(&queue, &RideQueue::queueCompleted);
        queue.end();
        QCOMPARE(completed.count(), 1);
        QVERIFY(queue.complete());
        QCOMPARE(queue.humanCurrentPosition(), 3);
        // Ending twice must not complete twice, so the count below stays at 1.
        queue.end();
        QCOMPARE(completed.count(), 1);
    }

    void displayName_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("courseName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("complete distance keeps the ride name") << int(Course::COMPLETE_DISTANCE) << "Top"
                                                               << "Climb";
        QTest::newRow("course named like the ride") << int(Course::LOCAL) << "Climb"
                                                    << "Climb";
        QTest::newRow("unnamed course") << int(Course::CUSTOM_WEB) << ""
                                        << "Climb";
        QTest::newRow("named course") << int(Course::CUSTOM_LOCAL) << "Top"
                                      << "Climb — Top";
    }

    void displayName()
    {
        QFETCH(int, type);
        QFETCH(QString, courseName);
        QFETCH(QString, expected);
        QCOMPARE(segment(northRide("Climb"), Course::Type(type), courseName, 0, 500).displayName(), expected);
        // A default segment has no valid ride to take a name from and must give a null-safe empty
        // string.
        QCOMPARE(QueueSegment().displayName(), QString());
    }

    void contiguity_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<int>("runs");
        // The second course starts at 300 + gap, where the first one ends at 300 m. With a limit
        // of 50 m, a start at 349.9 m still joins and one at 350.1 m opens a new run.
        QTest::newRow("touching") << 0.0 << 1;
        QTest::newRow("49.9 m joins") << 49.9 << 1;
        QTest::newRow("50.1 m splits") << 50.1 << 2;
    }

    void contiguity()
    {
        QFETCH(double, gap);
        QFETCH(int, runs);
        const RealLifeVideo ride = northRide("A");
        const QList<QueueSegment> segments{segment(ride, Course::LOCAL, "a", 0, 300),
                                           segment(ride, Course::LOCAL, "b", 300 + gap, 900)};
        QCOMPARE(int(velomira::ride::contiguousRuns(segments, 50.0).size()), runs);
    }

    void brokenSegmentSplitsRun()
    {
        const RealLifeVideo ride = northRide("A");
        const QList<QueueSegment> segments{segment(ride, Course::LOCAL, "a", 0, 300),
                                           {ride, Course()}, // no course type
                                           segment(ride, Course::LOCAL, "c", 300, 600),
                                           segment(ride, Course::LOCAL, "d", 600, 900),
                                           {RealLifeVideo(), Course::createLocalCourse("x", 900, 1000)}};
        // Segment 1 has no usable course and segment 4 no valid ride, so each stands alone.
        // Segment 0 ends at 300 m just where segment 2 starts, yet they stay apart, because the
        // broken one lies between them in the list. Segments 2 and 3 touch at 600 m and are
        // adjacent, so they join.
        const std::vector<std::vector<int>> expected{{0}, {1}, {2, 3}, {4}};
        QCOMPARE(velomira::ride::contiguousRuns(segments, 50.0), expected);
        // No segments give no runs, not one empty run.
        QVERIFY(velomira::ride::contiguousRuns({}, 50.0).empty());
    }
};

QTEST_GUILESS_MAIN(TestRideQueue)
#include "tst_ridequeue.moc"
