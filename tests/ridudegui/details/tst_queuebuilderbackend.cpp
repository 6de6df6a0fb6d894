/*
 * Drives a ride queue model through adding, removing, moving and starting, and checks its rows,
 * its totals and the signals it sends. A test-supplied request function replaces real time
 * estimation: it records a pending reply for each request, and a test finishes these by index
 * through answer(), so it decides when and in what order times arrive. A fresh estimator and queue
 * are built before each test function or data row, and the queue is torn down before the
 * estimator. Tests that care about joining place rides by latitude; others pass empty coordinates.
 */
#include "ridudegui/details/queuebuilderbackend.h"

#include "importer/rideetaestimator.h"
#include "tests/ridudegui/details/detailsfixtures.h"
#include "tests/support/testenvironment.h"
#include "util/errorreport.h"

#include <QSignalSpy>
#include <QTest>

using detailsfixtures::Ride;
using velomira::model::Course;
using velomira::model::RealLifeVideo;
using velomira::ridudegui::QueueBuilderBackend;
using velomira::util::RideEtaEstimationReply;

namespace {

// Rides laid end to end on the ground: each ends where the next of the same
// chain starts.
RealLifeVideo rideAt(int id, QGeoCoordinate start, QGeoCoordinate end, double length = 5000.0)
{
    Ride r;
    r.id = id;
    r.name = QStringLiteral("Ride %1").arg(id);
    r.length = length;
    r.start = start;
    r.end = end;
    return detailsfixtures::make(r);
}

// Longitude is fixed, so two rides meet exactly when the latitudes given for one's end and the
// other's start are equal.
QGeoCoordinate at(double latitude) { return QGeoCoordinate(latitude, 10.0); }

} // namespace

class TestQueueBuilderBackend : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    // Declared before the queue, which is constructed from a reference to it, so member
    // destruction also takes the queue down first.
    std::unique_ptr<velomira::util::RideEtaEstimator> m_estimator;
    std::unique_ptr<QueueBuilderBackend> m_queue;
    // Requests in the order made; the test answers them.
    QList<std::pair<QString, QPointer<RideEtaEstimationReply>>> m_asked;

    // Finishes the request at position i with a time in seconds. The index counts requests, not
    // queue rows, and the reply must still be alive, because the QPointer turns null once its
    // reply is deleted.
    void answer(int i, int seconds) { emit m_asked.at(i).second->finished(std::chrono::seconds(seconds)); }

private slots:
    void init()
    {
        m_estimator = std::make_unique<velomira::util::RideEtaEstimator>(
            [] { return velomira::config::FullUserProfile(); });
        m_queue = std::make_unique<QueueBuilderBackend>(*m_estimator);
        m_asked.clear();
        // Has to be installed before the first addRide(), since adding a ride is what triggers a
        // request. Replies are children of the estimator and are deleted with it in cleanup().
        m_queue->setEstimateRequest([this](const RealLifeVideo& rlv, const Course&) {
            auto* reply = new RideEtaEstimationReply(m_estimator.get());
            m_asked.append({rlv.name(), reply});
            return reply;
        });
    }

    void cleanup()
    {
        // The queue was built on the estimator, so it goes first; the other order would leave it
        // referring to a destroyed object.
        m_queue.reset();
        m_estimator.reset();
    }

    // The ride has two courses, so 0 and 1 are the valid numbers. Course 1 adds its own name to
    // the ride's; -1 and 2, one step outside at either end, are still accepted and show the plain
    // ride name.
    void addingPicksTheCourse_data()
    {
        QTest::addColumn<int>("courseNr");
        QTest::addColumn<QString>("name");
        QTest::newRow("second") << 1 << "Ride 1 — Climb";
        QTest::newRow("negative") << -1 << "Ride 1";
        QTest::newRow("past the end") << 2 << "Ride 1";
    }

    void addingPicksTheCourse()
    {
        QFETCH(int, courseNr);
        Ride r;
        r.name = QStringLiteral("Ride 1");
        r.courses = {Course::createCompleteDistanceCourse(r.name, 5000), Course::createLocalCourse("Climb", 1000, 2000)};
        QSignalSpy added(m_queue.get(), &QueueBuilderBackend::rideAdded);
        m_queue->addRide(detailsfixtures::make(r), courseNr);
        QTEST(m_queue->data(m_queue->index(0), QueueBuilderBackend::DisplayNameRole).toString(), "name");
        QCOMPARE(added.size(), 1);
        QTEST(added.at(0).at(0).toString(), "name");
    }

    // With no course to choose, the queue makes a complete-distance course that ends at the ride's
    // length: 12300 m gives an end of 12300.0 and the text "12.30 km". The test sets no climb, so
    // the 100 m comes from the fixture.
    void rideWithoutCoursesTakesTheWholeRide()
    {
        Ride r;
        r.length = 12300;
        m_queue->addRide(detailsfixtures::make(r));
        const auto& segment = m_queue->segments().at(0);
        QCOMPARE(segment.course.type(), Course::COMPLETE_DISTANCE);
        QCOMPARE(segment.course.end(), 12300.0);
        QCOMPARE(m_queue->data(m_queue->index(0), QueueBuilderBackend::DistanceTextRole).toString(),
                 QStringLiteral("12.30 km"));
        QCOMPARE(m_queue->data(m_queue->index(0), QueueBuilderBackend::ElevationTextRole).toString(),
                 QStringLiteral("100 m"));
    }

    // Covers calls that must stay silent: an invalid ride is not added, and clearing an already
    // empty queue sends neither countChanged nor a model reset. With one ride queued, 1 is the
    // first index past the end.
    void invalidRideAndBadIndicesChangeNothing()
    {
        QSignalSpy count(m_queue.get(), &QueueBuilderBackend::countChanged);
        QSignalSpy reset(m_queue.get(), &QAbstractItemModel::modelReset);
        m_queue->addRide(RealLifeVideo());
        m_queue->clear();
        QCOMPARE(count.size(), 0);
        QCOMPARE(reset.size(), 0);
        m_queue->addRide(rideAt(1, {}, {}));
        m_queue->removeAt(1);
        m_queue->removeAt(-1);
        QCOMPARE(m_queue->count(), 1);
        // The ride's request has not been answered, so the total is a dash rather than a partial
        // sum.
        QCOMPARE(m_queue->totalTimeText(), QStringLiteral("—"));
    }

    // A ride that joins no neighbour has parity -1. Runs of joined rides take 0 and 1 in turn, and
    // a lone ride does not use up a turn: run, lone, run gives 0, -1, 1. In the first row, ride 2
    // ends at 20 where ride 3 starts, so those two form run 0.
    void joinedRunsAlternate_data()
    {
        QTest::addColumn<QList<double>>("starts");
        QTest::addColumn<QList<double>>("ends");
        QTest::addColumn<QList<int>>("parity");
        QTest::addColumn<QList<bool>>("previous");
        QTest::addColumn<QList<bool>>("next");
        // One degree of latitude is far; equal numbers meet.
        QTest::newRow("only the last two join") << QList<double>{0, 10, 20} << QList<double>{1, 20, 30}
                                                << QList<int>{-1, 0, 0} << QList<bool>{false, false, true}
                                                << QList<bool>{false, true, false};
        QTest::newRow("run, lone, run") << QList<double>{0, 1, 10, 20, 21} << QList<double>{1, 5, 11, 21, 22}
                                        << QList<int>{0, 0, -1, 1, 1}
                                        << QList<bool>{false, true, false, false, true}
                                        << QList<bool>{true, false, false, true, false};
        // Ride 2 ends at 5 and ride 3 starts at 10, so the run breaks there and the parity flips
        // with no lone ride between.
        QTest::newRow("two runs side by side") << QList<double>{0, 1, 10, 11} << QList<double>{1, 5, 11, 12}
                                               << QList<int>{0, 0, 1, 1} << QList<bool>{false, true, false, true}
                                               << QList<bool>{true, false, true, false};
    }

    void joinedRunsAlternate()
    {
        QFETCH(QList<double>, starts);
        QFETCH(QList<double>, ends);
        QFETCH(QList<int>, parity);
        QFETCH(QList<bool>, previous);
        QFETCH(QList<bool>, next);
        for (int i = 0; i < starts.size(); ++i)
            m_queue->addRide(rideAt(i + 1, at(starts[i]), at(ends[i])));
        // Checked after all rides are in, because a ride's link to the next one is unknown until
        // that one is added.
        for (int i = 0; i < starts.size(); ++i) {
            const QModelIndex row = m_queue->index(i);
            QCOMPARE(row.data(QueueBuilderBackend::RunParityRole).toInt(), parity[i]);
            QCOMPARE(row.data(QueueBuilderBackend::JoinsPreviousRole).toBool(), previous[i]);
            QCOMPARE(row.data(QueueBuilderBackend::JoinsNextRole).toBool(), next[i]);
        }
    }

    // The destination follows Qt's move convention: the row, counted before the move, in front of
    // which the item lands. Moving 0 to 2 in a list of three therefore announces 3, while moving 2
    // to 0 announces 0. Here -1 means that no move may be announced and the order stays as it was.
    void movingAnnouncesTheDestination_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("down") << 0 << 2 << 3 << QStringList{"Ride 2", "Ride 3", "Ride 1"};
        QTest::newRow("up") << 2 << 0 << 0 << QStringList{"Ride 3", "Ride 1", "Ride 2"};
        QTest::newRow("same place") << 1 << 1 << -1 << QStringList{"Ride 1", "Ride 2", "Ride 3"};
        QTest::newRow("out of range") << 0 << 3 << -1 << QStringList{"Ride 1", "Ride 2", "Ride 3"};
    }

    void movingAnnouncesTheDestination()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, destination);
        for (int id = 1; id <= 3; ++id)
            m_queue->addRide(rideAt(id, {}, {}));
        QSignalSpy moved(m_queue.get(), &QAbstractItemModel::rowsMoved);
        QSignalSpy count(m_queue.get(), &QueueBuilderBackend::countChanged);
        m_queue->moveSegment(from, to);
        QCOMPARE(moved.size(), destination < 0 ? 0 : 1);
        // Argument 4 of rowsMoved is the destination row.
        if (destination >= 0)
            QCOMPARE(moved.at(0).at(4).toInt(), destination);
        QStringList order;
        for (const auto& segment : m_queue->segments())
            order.append(segment.ride.name());
        QTEST(order, "order");
        // Moving changes the order but not the number of rides, so countChanged must stay quiet.
        QCOMPARE(count.size(), 0);
    }

    // The sum is rounded to the nearest minute before it is split into hours: 1800 + 1769 = 3569 s
    // is 59 min 29 s and gives "59m", while one second more reaches 59 min 30 s and becomes "1h
    // 0m". An answer of zero counts as a known time, not as a missing one.
    void totalTime_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("text");
        QTest::newRow("just under an hour") << QList<int>{1800, 1769} << "59m";
        QTest::newRow("rounds up to an hour") << QList<int>{1800, 1770} << "1h 0m";
        QTest::newRow("three") << QList<int>{1200, 1200, 1200} << "1h 0m";
        QTest::newRow("zero") << QList<int>{0} << "0m";
    }

    void totalTime()
    {
        QFETCH(QList<int>, answers);
        for (int i = 0; i < answers.size(); ++i)
            m_queue->addRide(rideAt(i + 1, {}, {}));
        // Leaves the last request open, so the total must still be a dash.
        for (int i = 0; i < answers.size() - 1; ++i)
            answer(i, answers[i]);
        QCOMPARE(m_queue->totalTimeText(), QStringLiteral("—"));
        // Created after the earlier answers so that it sees the last one alone. No ride is added
        // here, so countChanged also serves to announce a new total time.
        QSignalSpy count(m_queue.get(), &QueueBuilderBackend::countChanged);
        answer(int(answers.size()) - 1, answers.last());
        QCOMPARE(count.size(), 1);
        QTEST(m_queue->totalTimeText(), "text");
    }

    // An empty queue waits for nothing, so its time is "0m" and not the dash. The leading space in
    // the distance pads the number to five characters.
    void emptyQueueTotals()
    {
        QCOMPARE(m_queue->totalDistanceText(), QStringLiteral(" 0.00 km"));
        QCOMPARE(m_queue->totalElevationText(), QStringLiteral("0 m"));
        QCOMPARE(m_queue->totalTimeText(), QStringLiteral("0m"));
    }

    // Two web rides may carry the same name; their times are their own.
    void estimatesAreKeptPerRide()
    {
        Ride a;
        a.id = 1;
        a.name = QStringLiteral("Twin");
        Ride b = a;
        b.id = 2;
        m_queue->addRide(detailsfixtures::make(a));
        m_queue->addRide(detailsfixtures::make(b));
        QCOMPARE(m_asked.size(), 2);
        answer(0, 600);
        // The dash shows that the first twin's answer was not applied to the second, which has the
        // same name but another id.
        QCOMPARE(m_queue->totalTimeText(), QStringLiteral("—"));

        // Removing and adding the same ride again asks nothing new.
        m_queue->removeAt(0);
        m_queue->addRide(detailsfixtures::make(a));
        QCOMPARE(m_asked.size(), 2);
    }

    void answersFromBeforeAClearAreDropped()
    {
        m_queue->addRide(rideAt(1, {}, {}));
        m_estimator->clear();
        // Clearing the estimator makes the queue ask again for the ride it holds. The check polls
        // while running the event loop, so the new request need not be made inside clear().
        QTRY_COMPARE(m_asked.size(), 2);
        QCOMPARE(m_queue->totalTimeText(), QStringLiteral("—"));
        // The first answer was made with the rider's old figures.
        answer(0, 600);
        QCOMPARE(m_queue->totalTimeText(), QStringLiteral("—"));
        answer(1, 1200);
        // 1200 s gives 20 minutes, from the second answer alone.
        QCOMPARE(m_queue->totalTimeText(), QStringLiteral("20m"));
    }

    void startingNeedsTwoRidesAndLogsThem()
    {
        // The sink stays registered for the program's life.
        static QStringList lines;
        // The lambda outlives this function, so it writes to a static list and captures nothing
        // local.
        velomira::util::registerLogger(velomira::util::LogLevel(0), [](const QJsonObject& line) {
            lines.append(line.value(QStringLiteral("logEntry")).toString());
        });
        QSignalSpy start(m_queue.get(), &QueueBuilderBackend::startQueueRequested);
        m_queue->addRide(rideAt(17, {}, {}));
        QVERIFY(!m_queue->canStart());
        m_queue->startQueue();
        QCOMPARE(start.size(), 0);
        m_queue->addRide(rideAt(42, {}, {}));
        QVERIFY(m_queue->canStart());
        m_queue->startQueue();
        QCOMPARE(start.size(), 1);
        // The line lists the ride ids in queue order. Other messages may reach the same sink,
        // hence a search and not an exact match.
        QVERIFY(lines.contains(QStringLiteral("User started Q: 17, 42")));
        // Starting does not empty the queue.
        QCOMPARE(m_queue->count(), 2);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below it for the
// build to link.
QTEST_MAIN(TestQueueBuilderBackend)
#include "tst_queuebuilderbackend.moc"
