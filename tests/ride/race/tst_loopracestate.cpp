/*
 * Feeds LoopRaceState by hand with positions on a 5000 m loop and checks the lap tracks it builds.
 * Qt Test calls init before each test function, so a test begins with a fresh state whose race
 * started at second 0. Positions added one by one close a lap when the distance drops, and a
 * faster closed lap becomes the ghost's track. Tracks set in one go are replayed lap after lap,
 * which needs a known lap time.
 */
#include "ride/race/loopracestate.h"

#include "tests/ride/racetesthelpers.h"

#include <QTest>

using velomira::model::Competitor;
using velomira::model::RealLifeVideo;

using namespace velomira::test::race;
using namespace std::chrono_literals;
using velomira::model::RacePosition;
using velomira::ride::LoopRaceState;

class TestLoopRaceState : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_state = std::make_unique<LoopRaceState>(m_ride, ghost());
        m_state->setPositionsForCompetitor(thisRider(), {});
        m_state->setRaceStarted(at(0));
    }

    // The last two samples lie 10 m before the line at 100 s and 10 m after it at 102 s.
    // Interpolation puts the crossing at 101 s, so an extra position with distance 0 lands at
    // index 3, ahead of the sample that revealed it. That index is the lap start, and the next lap
    // is timed from 101 s.
    void passOfTheLineAddsStartFinishPosition()
    {
        m_state->addPositionForCompetitor(thisRider(), pos(0, 0));
        m_state->addPositionForCompetitor(thisRider(), pos(50, 2500));
        m_state->addPositionForCompetitor(thisRider(), pos(100, 4990));
        m_state->addPositionForCompetitor(thisRider(), pos(102, 10));
        const auto* lap = m_state->lapDataForCompetitor(thisRider());
        QVERIFY(lap);
        QCOMPARE(lap->positions.size(), std::size_t(5));
        const RacePosition& startFinish = lap->positions[3];
        QCOMPARE(startFinish.distance(), 0.0);
        QCOMPARE(startFinish.timestamp(), at(101));
        QCOMPARE(lap->lapStarts, std::vector<std::size_t>{3});
        QCOMPARE(lap->positions[4].distance(), 10.0);
        QCOMPARE(m_state->fastestLapTime(), std::chrono::microseconds(101s));
        QCOMPARE(m_state->riderLapStartTime(), at(101));
    }

    // The ghost's track is a lap with its times shifted to begin at 0: lap 2 ran from 100 s to 190
    // s, so the ghost ends at 90 s. Its last position has distance 0, not 5000, because it is the
    // crossing itself.
    void ghostKeepsTheFastestLap()
    {
        rideLap(0, 100); // lap 1: 100 s
        rideLap(100, 90); // lap 2: 90 s, the new fastest
        closeLap(190);
        const auto* ghostLap = m_state->lapDataForCompetitor(ghost());
        QVERIFY(ghostLap);
        QCOMPARE(ghostLap->positions.front().timestamp(), at(0));
        QCOMPARE(ghostLap->positions.back().distance(), 0.0);
        QCOMPARE(ghostLap->positions.back().timestamp(), at(90));
        QCOMPARE(m_state->fastestLapTime(), std::chrono::microseconds(90s));

        rideLap(190, 120); // lap 3: slower, the ghost stays
        closeLap(310);
        QCOMPARE(m_state->lapDataForCompetitor(ghost())->positions.back().timestamp(), at(90));

        // 30 s into the fourth lap the ghost is where this rider was 30 s into lap 2.
        const RacePosition ghostNow = m_state->calculateCurrentPosition(ghost(), at(310 + 30));
        // At 5000 / 90 m/s the ghost is near 1666.7 m after 30 s. The timestamp returned is the
        // requested one, not the ghost's own 30 s.
        QVERIFY(qAbs(ghostNow.distance() - 30.0 * 5000.0 / 90.0) < 1.0);
        QCOMPARE(ghostNow.timestamp(), at(340));
    }

    void recordedLapTime_data()
    {
        QTest::addColumn<std::vector<RacePosition>>("positions");
        QTest::addColumn<qint64>("lapTimeSeconds");
        QTest::newRow("reaches the line")
            << std::vector<RacePosition>{pos(0, 0), pos(300, 2500), pos(600, 5000)} << qint64(600);
        // The last pair gives 10 m/s, so the missing 1000 m add 100 s to 480 s. The average speed
        // of the whole track would give 600 s instead.
        QTest::newRow("extrapolated") << std::vector<RacePosition>{pos(0, 0), pos(479, 3990), pos(480, 4000)}
                                      << qint64(580);
        // One position gives no speed, and two at the same distance give zero. The -1 marks such
        // an unknown lap time, which is reported as microseconds::max().
        QTest::newRow("single position") << std::vector<RacePosition>{pos(0, 100)} << qint64(-1);
        QTest::newRow("standing still at the end") << std::vector<RacePosition>{pos(0, 100), pos(5, 100)} << qint64(-1);
    }

    void recordedLapTime()
    {
        QFETCH(std::vector<RacePosition>, positions);
        QFETCH(qint64, lapTimeSeconds);
        const auto lapTime = m_state->determineLapTimeForRecordedCompetitor(positions);
        if (lapTimeSeconds < 0)
            QCOMPARE(lapTime, std::chrono::microseconds::max());
        else
            QCOMPARE(lapTime, std::chrono::microseconds(std::chrono::seconds(lapTimeSeconds)));
    }

    // The lap takes 600 s, so 700 s is 100 s into the second round: a third of the way to 2500 m,
    // or 833.3 m.
    void recordedTrackReplaysEveryLap()
    {
        const Competitor c = competitor(1, Competitor::RECORDED);
        m_state->setPositionsForCompetitor(c, {pos(0, 0), pos(300, 2500), pos(600, 5000)});
        const RacePosition p = m_state->calculateCurrentPosition(c, at(700));
        QVERIFY(qAbs(p.distance() - 2500.0 / 3.0) < 1e-6);
        QCOMPARE(p.timestamp(), at(700));
    }

    // Index 1 itself becomes the lap start here; no position with distance 0 is inserted, so the
    // track keeps its two entries.
    void secondPositionBelowTheFirstStartsALap()
    {
        const Competitor c = competitor(1, Competitor::LIVE);
        m_state->addPositionForCompetitor(c, pos(0, 4900));
        m_state->addPositionForCompetitor(c, pos(10, 20));
        const auto* lap = m_state->lapDataForCompetitor(c);
        QCOMPARE(lap->lapStarts, std::vector<std::size_t>{1});
        QCOMPARE(lap->positions.size(), std::size_t(2));
    }

    // A live rider is not extrapolated: two seconds after the sample the distance is unchanged and
    // only the timestamp follows the request.
    void liveRiderStaysAtItsLastSample()
    {
        const Competitor c = competitor(1, Competitor::LIVE);
        m_state->addPositionForCompetitor(c, pos(10, 100));
        const RacePosition p = m_state->calculateCurrentPosition(c, at(12));
        QCOMPARE(p.distance(), 100.0);
        QCOMPARE(p.timestamp(), at(12));
    }

    // 150 m lies between the two samples and can be interpolated. 300 m lies beyond the last one
    // and, with no completed lap to go by, yields an invalid position.
    void liveRiderWithoutLapHasNoPassAhead()
    {
        const Competitor c = competitor(1, Competitor::LIVE);
        m_state->addPositionForCompetitor(c, pos(0, 100));
        m_state->addPositionForCompetitor(c, pos(10, 200));
        const velomira::model::CompetitorRacePosition entry{c, pos(10, 200)};
        QVERIFY(!m_state->calculatePositionForDistance(entry, 300, at(10)).isValid());
        QVERIFY(m_state->calculatePositionForDistance(entry, 150, at(10)).isValid());
    }

    void recordedWithUnknownLapTimeHasNoPassAhead()
    {
        const Competitor c = competitor(1, Competitor::RECORDED);
        m_state->setPositionsForCompetitor(c, {pos(0, 100)});
        const velomira::model::CompetitorRacePosition entry{c, pos(0, 100)};
        QVERIFY(!m_state->calculatePositionForDistance(entry, 300, at(10)).isValid());
    }

private:
    static Competitor ghost() { return competitor(99998, Competitor::FASTEST_LAP_GHOST, "Fastest lap"); }

    // One lap of this rider at constant speed, a position a second; the next
    // lap's first position (or closeLap) crosses the line.
    void rideLap(int startSecond, int seconds)
    {
        // With 100 seconds this is 50 m/s and the last sample is 4950 m at 99 s, so the lap stays
        // open until a later position drops below it.
        const double speed = 5000.0 / seconds;
        for (int i = 0; i < seconds; ++i)
            m_state->addPositionForCompetitor(thisRider(), pos(startSecond + i, i * speed, speed));
    }

    void closeLap(int second) { m_state->addPositionForCompetitor(thisRider(), pos(second, 0)); }

    // Declared before m_state, so it is destroyed after it and the ride outlives the state.
    RealLifeVideo m_ride = ride(5000, 0, true);
    std::unique_ptr<LoopRaceState> m_state;
};

QTEST_GUILESS_MAIN(TestLoopRaceState)
#include "tst_loopracestate.moc"
