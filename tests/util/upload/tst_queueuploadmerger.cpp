/*
 * Drives the merger with fake upload clients and an activity store: neighbouring segments of a
 * queue that meet within 50 m go to each service as one activity, the others alone. ride() makes
 * and stores the segments, beginQueue names the runs, and add() hands the segments over one by
 * one. Uploads finish in the event loop, so the tests wait for the clients before they read the
 * statuses from the store.
 */
#include "network/upload/thirdpartyuploader.h"
#include "ride/storage/fitridereader.h"
#include "tests/ride/uploadfixtures.h"
#include "tests/support/testenvironment.h"
#include "util/upload/queueuploadmerger.h"

#include <QFile>
#include <QGeoCoordinate>
#include <QSignalSpy>
#include <QTest>

using velomira::model::ActivityFile;
using velomira::model::ActivitySample;
using velomira::model::ActivitySummary;
using velomira::model::GeoPosition;
using velomira::model::UploadTarget;
using velomira::network::ThirdPartyUploader;
using velomira::ride::ActivityDatabase;
using velomira::util::QueueUploadMerger;
using namespace velomira::test;

namespace {

const QGeoCoordinate kOrigin(45.0, 6.0);

// A segment ridden due north at 10 m/s from where it starts, begun that many seconds after the first.
ActivityFile segment(const QGeoCoordinate& start, int startOffset = 0, int seconds = 20)
{
    // Samples are one second and 10 m apart, beginning at zero, so 20 of them end at 19 s and 190
    // m.
    ActivityFile activity("Segment", "Full", startTime().addSecs(startOffset), true);
    for (int i = 0; i < seconds; ++i)
        activity.addSample(ActivitySample::builder(std::chrono::milliseconds(i * 1000))
                               .type(ActivitySample::RIDE)
                               .distance(i * 10.0)
                               .speed(10.0)
                               .power(200)
                               .geoPosition(GeoPosition(i * 10.0, 0.0, start.atDistanceAndAzimuth(i * 10.0, 0.0)))
                               .build());
    return activity;
}

// Has to agree with segment(): the last sample has index seconds - 1, so 20 seconds end 190 m
// north of the start, not 200 m.
QGeoCoordinate endOf(const QGeoCoordinate& start, int seconds = 20)
{
    return start.atDistanceAndAzimuth((seconds - 1) * 10.0, 0.0);
}

} // namespace

class TestQueueUploadMerger : public QObject
{
    Q_OBJECT

    TestEnvironment m_environment;
    // The uploaders are built from the clients and the store, and the merger from the uploaders,
    // so the members are declared in that order and torn down in reverse.
    std::unique_ptr<ActivityStore> m_store;
    std::unique_ptr<FakeUploadClients> m_clients;
    std::vector<std::unique_ptr<ThirdPartyUploader>> m_uploaders;
    std::unique_ptr<QueueUploadMerger> m_merger;
    // m_summaries and m_segments run in parallel: the same index gives the stored record and the
    // samples of one segment.
    std::vector<ActivitySummary> m_summaries;
    std::vector<ActivityFile> m_segments;

    // Segments 0..n-1 stored, each starting the given gaps (metres, eastwards) from where the one before ended.
    void ride(const QList<double>& gaps)
    {
        QGeoCoordinate start = kOrigin;
        // Runs once more than there are gaps: {10.0, 20.0} gives three segments. A gap is measured
        // eastwards from the end of the segment before, so it equals the distance across the seam.
        for (int i = 0; i <= gaps.size(); ++i) {
            if (i > 0)
                start = endOf(start).atDistanceAndAzimuth(gaps[i - 1], 90.0);
            m_segments.push_back(segment(start, i * 20));
            m_summaries.push_back(m_store->save(7, QStringLiteral("Segment %1").arg(i), 20, i * 60));
        }
    }

    // The index is the place in the queue, not the order of arrival, so tests may add segments out
    // of order.
    void add(int index)
    {
        m_merger->addSegment(index, m_summaries[index], QStringLiteral("Ride %1").arg(index), m_segments[index]);
    }

    // Waits until every client has seen this many uploads and they all ended.
    void waitForUploads(int perClient)
    {
        // The count is checked first because a client with no upload yet has no replies, and the
        // second loop would then pass at once.
        for (FakeUploadClient* client : m_clients->all())
            QTRY_COMPARE(client->bodies.size(), perClient);
        for (FakeUploadClient* client : m_clients->all())
            for (auto& reply : client->replies)
                QTRY_VERIFY(reply.isNull());
    }

    ActivityDatabase::UploadStatus status(int segmentIndex, UploadTarget target)
    {
        return m_store->db().activityUploadStatusForTarget(m_summaries[segmentIndex].id(), target);
    }

private slots:
    void init()
    {
        m_store = std::make_unique<ActivityStore>();
        m_clients = std::make_unique<FakeUploadClients>();
        // The order of all() decides which uploader lands in which of the merger's three places.
        for (FakeUploadClient* client : m_clients->all())
            m_uploaders.push_back(std::make_unique<ThirdPartyUploader>(*client, m_store->db()));
        m_merger = std::make_unique<QueueUploadMerger>(*m_uploaders[0], *m_uploaders[1], *m_uploaders[2]);
    }

    void cleanup()
    {
        // The merger goes before the uploaders it uses, those before their clients, and the store
        // last. The lists are emptied too, since one test object serves all slots and leftovers
        // would shift the indexes.
        m_merger.reset();
        m_uploaders.clear();
        m_clients.reset();
        m_summaries.clear();
        m_segments.clear();
        m_store.reset();
    }

    void onlyRunsOfTwoOrMoreAreHeldBack()
    {
        // Segments 0 and 4 stand alone in their runs and have nothing to be merged with, so they
        // need not wait.
        m_merger->beginQueue({{0}, {1, 2, 3}, {4}});
        const QList<bool> expected{false, true, true, true, false};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(m_merger->shouldDefer(i), expected[i]);
    }

    void seamsJoinWithinFiftyMetres_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("joined");
        // The two rows just beside 50 m pin the limit while leaving room for rounding in the
        // geographic calculation.
        QTest::newRow("same point") << 0.0 << true;
        QTest::newRow("49.99 m") << 49.99 << true;
        QTest::newRow("50.01 m") << 50.01 << false;
        QTest::newRow("60 m") << 60.0 << false;
    }

    void seamsJoinWithinFiftyMetres()
    {
        QFETCH(double, gap);
        QFETCH(bool, joined);
        const QueueUploadMerger::Part a{0, {}, {}, segment(kOrigin)};
        // The second part starts beside the end of the first, at 190 m north, so the gap alone
        // sets the distance. The two empty fields play no role in the decision.
        const QueueUploadMerger::Part b{1, {}, {}, segment(endOf(kOrigin).atDistanceAndAzimuth(gap, 90.0))};
        QCOMPARE(QueueUploadMerger::partsJoin(a, b), joined);
    }

    void segmentsWithoutPositionsNeverJoin()
    {
        ActivityFile noPositions("Segment", "Full", startTime(), true);
        // One activity has a sample without a position, the other has no samples at all; both must
        // give false, although there is no point to measure from.
        noPositions.addSample(ActivitySample::builder(std::chrono::milliseconds(0)).type(ActivitySample::RIDE).build());
        const QueueUploadMerger::Part a{0, {}, {}, segment(kOrigin)};
        QVERIFY(!QueueUploadMerger::partsJoin(a, {1, {}, {}, noPositions}));
        QVERIFY(!QueueUploadMerger::partsJoin(a, {1, {}, {}, ActivityFile()}));
    }

    // The run's last segment flushes; one activity under the first segment's
    // record reaches each service, and the others are then merged there.
    void joinedRunIsUploadedOnce()
    {
        ride({10.0, 20.0});
        m_merger->beginQueue({{0, 1, 2}});
        for (int i : {0, 1, 2})
            m_merger->expectSegment(i);
        // The second segment comes before the first to show that the merged activity follows the
        // queue order: it still carries the record and description of segment 0.
        add(1);
        add(0);
        QCOMPARE(m_clients->strava.summaries.size(), 0);
        add(2);
        waitForUploads(1);
        // The reader takes a file name, so the uploaded bytes go through a file. Three segments of
        // 20 samples must give 60, so none is lost or doubled at the seams.
        QFile merged(m_environment.filePath("merged.fit"));
        QVERIFY(merged.open(QIODevice::WriteOnly) && merged.write(m_clients->strava.bodies.first()) > 0);
        merged.close();
        QCOMPARE(velomira::ride::FitRideReader().readFitFile(merged.fileName(), 0, "r", "c").samples().size(),
                 size_t(60));
        for (FakeUploadClient* client : m_clients->all()) {
            QCOMPARE(client->summaries.first().id(), m_summaries[0].id());
            QCOMPARE(client->descriptions.first(), QStringLiteral("Ride 0"));
        }
        for (UploadTarget target : {UploadTarget::Strava, UploadTarget::TrainingPeaks, UploadTarget::IntervalsIcu}) {
            QCOMPARE(status(0, target), ActivityDatabase::OK);
            QCOMPARE(status(1, target), ActivityDatabase::MERGED);
            QCOMPARE(status(2, target), ActivityDatabase::MERGED);
        }
        // Merged segments count as finished too; otherwise they would turn up here as still to be
        // uploaded.
        QVERIFY(m_store->db().findUnfinishedUploads(7).empty());
    }

    void seamTooWideSplitsTheGroup()
    {
        // The 10 m seam joins 0 and 1, the 60 m seam cuts off 2. Each client therefore gets two
        // uploads, the pair under the record of 0 and then 2 alone.
        ride({10.0, 60.0});
        m_merger->beginQueue({{0, 1, 2}});
        add(0);
        add(1);
        add(2);
        waitForUploads(2);
        QCOMPARE(m_clients->strava.summaries.at(0).id(), m_summaries[0].id());
        QCOMPARE(m_clients->strava.summaries.at(1).id(), m_summaries[2].id());
        QCOMPARE(status(1, UploadTarget::Strava), ActivityDatabase::MERGED);
        QCOMPARE(status(2, UploadTarget::Strava), ActivityDatabase::OK);
    }

    // A late arrival of a flushed run waits for the end of the queue.
    void lateSegmentIsUploadedWhenTheQueueEnds()
    {
        ride({10.0, 10.0});
        m_merger->beginQueue({{0, 1, 2}});
        for (int i : {0, 1, 2})
            m_merger->expectSegment(i);
        add(0);
        // The last segment flushes the run although 1 is still expected. Without it, 0 ends about
        // 190 m from where 2 starts, far beyond the limit.
        add(2);
        waitForUploads(2); // 0 and 2 do not meet: each alone
        add(1);
        // Adding the late segment starts no upload by itself; the third one comes only after
        // endQueue.
        QCOMPARE(m_clients->strava.bodies.size(), 2);
        m_merger->endQueue();
        waitForUploads(3);
        QCOMPARE(m_clients->strava.summaries.at(2).id(), m_summaries[1].id());
    }

    void serviceNotConnectedMarksNothing()
    {
        m_clients->trainingPeaks.connected = false;
        ride({10.0});
        m_merger->beginQueue({{0, 1}});
        add(0);
        add(1);
        // waitForUploads would not do here, as it waits for every client and the unconnected one
        // never gets a body.
        QTRY_COMPARE(status(1, UploadTarget::IntervalsIcu), ActivityDatabase::MERGED);
        QTRY_COMPARE(status(1, UploadTarget::Strava), ActivityDatabase::MERGED);
        QCOMPARE(m_clients->trainingPeaks.bodies.size(), 0);
        // Neither segment may have a row for the unconnected service, not even a merged mark, as
        // nothing was uploaded there that it could be part of.
        QVERIFY(!m_store->hasRow(m_summaries[1].id(), UploadTarget::TrainingPeaks));
        QVERIFY(!m_store->hasRow(m_summaries[0].id(), UploadTarget::TrainingPeaks));
    }

    void endingAnEmptyQueueUploadsNothing()
    {
        // The run is announced but no segment arrives, so ending the queue has nothing to flush.
        m_merger->beginQueue({{0, 1}});
        m_merger->endQueue();
        for (FakeUploadClient* client : m_clients->all())
            QCOMPARE(client->bodies.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestQueueUploadMerger)
#include "tst_queueuploadmerger.moc"
