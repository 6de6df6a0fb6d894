/*
 * Puts riders at known places in a LinearRaceState or LoopRaceState and checks the standings that
 * determineRanking returns for one moment. On a linear course the lines are sorted by progress,
 * numbered from 1 and cut to a window around this rider; on a loop the order is circular and
 * carries no rank. Gaps are measured from this rider: negative for those ahead, positive for those
 * behind.
 */
#include "ride/race/linearracestate.h"
#include "ride/race/loopracestate.h"

#include "tests/ride/racetesthelpers.h"

#include <QTest>

using velomira::model::Competitor;
using velomira::model::Ranking;
using velomira::model::RankingLine;
using velomira::model::RealLifeVideo;

using namespace velomira::test::race;
using namespace std::chrono_literals;
using velomira::model::RacePosition;
using velomira::ride::LinearRaceState;
using velomira::ride::LoopRaceState;

class TestRaceRanking : public QObject
{
    Q_OBJECT

private slots:
    // riderIndex counts from 0, so index 10 is rank 11. The window is 11 lines with five on each
    // side, here ranks 6 to 16. Near an end it is shifted, not shortened: rank 18 of 20 gives 10
    // to 20, and rank 5 gives 1 to 11.
    void linearWindowAroundThisRider_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("riderIndex");
        QTest::addColumn<int>("firstRank");
        QTest::addColumn<int>("lines");
        QTest::newRow("12, rider 3rd from top") << 12 << 3 << 1 << 11;
        QTest::newRow("20, rider at 10") << 20 << 10 << 6 << 11;
        QTest::newRow("20, rider at 17") << 20 << 17 << 10 << 11;
        QTest::newRow("20, rider at 4") << 20 << 4 << 1 << 11;
        QTest::newRow("11") << 11 << 5 << 1 << 11;
    }

    void linearWindowAroundThisRider()
    {
        QFETCH(int, count);
        QFETCH(int, riderIndex);
        QFETCH(int, firstRank);
        QFETCH(int, lines);
        LinearRaceState state(m_ride, m_course);
        // Entry i rides at 1000 - 10 i m; everyone's track starts at 0.
        for (int i = 0; i < count; ++i) {
            const double d = 1000.0 - 10.0 * i;
            const std::vector<RacePosition> positions{pos(0, 0), pos(100, d)};
            // This rider's track grows by single positions while the others get theirs whole; the
            // ranking has to treat both alike.
            if (i == riderIndex) {
                for (const RacePosition& p : positions)
                    state.addPositionForCompetitor(thisRider(), p);
            } else {
                state.setPositionsForCompetitor(competitor(i + 1, Competitor::RECORDED), positions);
            }
        }
        const Ranking ranking = state.determineRanking(thisRider(), at(100));
        const auto& result = ranking.competitorRanking();
        QCOMPARE(int(result.size()), lines);
        QCOMPARE(result.front().rankingNr(), firstRank);
        QCOMPARE(result.back().rankingNr(), firstRank + lines - 1);
        QCOMPARE(result[riderIndex - (firstRank - 1)].competitor(), thisRider());
    }

    // Time gaps are derived from when the leader passed a place, not from distance divided by
    // speed. The last rider's 5 s is the difference between being 35 s and 30 s behind the leader.
    void linearGapsRelativeToThisRider()
    {
        LinearRaceState state(m_ride, m_course);
        // The leader rides 10 m/s from 100 m and stops at 600 m at 50 s: it
        // passed 500 m at 40 s and 450 m at 35 s. At 70 s this rider is at
        // 500 m (30 s behind the leader), the other one at 450 m (35 s behind).
        const Competitor leader = competitor(1, Competitor::RECORDED);
        const Competitor behind = competitor(2, Competitor::RECORDED);
        state.setPositionsForCompetitor(leader, {pos(0, 100), pos(50, 600)});
        state.setPositionsForCompetitor(behind, {pos(0, 100), pos(70, 450)});
        state.addPositionForCompetitor(thisRider(), pos(0, 100));
        state.addPositionForCompetitor(thisRider(), pos(70, 500));
        const Ranking ranking = state.determineRanking(thisRider(), at(70));
        const auto& lines = ranking.competitorRanking();
        QCOMPARE(lines.size(), std::size_t(3));
        QCOMPARE(lines[0].competitor(), leader);
        QCOMPARE(*lines[0].timeDifference(), -(30s));
        QCOMPARE(*lines[0].distanceDifference(), -100.0);
        QCOMPARE(lines[1].competitor(), thisRider());
        QCOMPARE(*lines[1].timeDifference(), 0s);
        QCOMPARE(*lines[1].distanceDifference(), 0.0);
        QCOMPARE(lines[2].competitor(), behind);
        QCOMPARE(*lines[2].timeDifference(), 5s);
        QCOMPARE(*lines[2].distanceDifference(), 50.0);
    }

    // Both finishers stand at 1000 m when the ranking is made, so distance cannot separate them
    // and the earlier arrival, 80 s against 100 s, decides. The later one is added to the state
    // first, which shows that the order of adding does not matter. A competitor with an empty
    // track is still listed, but last and without a time gap.
    void linearFinishedFirstAndEmptyTracksWithoutGaps()
    {
        LinearRaceState state(m_ride, m_course);
        const Competitor early = competitor(1, Competitor::RECORDED);
        const Competitor late = competitor(2, Competitor::RECORDED);
        const Competitor notLoaded = competitor(3, Competitor::RECORDED);
        state.setPositionsForCompetitor(late, {pos(0, 0), pos(100, 1000)});
        state.setPositionsForCompetitor(early, {pos(0, 0), pos(80, 1000)});
        state.setPositionsForCompetitor(notLoaded, {});
        state.addPositionForCompetitor(thisRider(), pos(0, 0));
        state.addPositionForCompetitor(thisRider(), pos(120, 900));
        const auto lines = state.determineRanking(thisRider(), at(120)).competitorRanking();
        QCOMPARE(lines.size(), std::size_t(4));
        QCOMPARE(lines[0].competitor(), early);
        QCOMPARE(lines[1].competitor(), late);
        // Each gap is relative to this rider, so subtracting them leaves the 20 s between the two
        // arrivals.
        QCOMPARE(*lines[1].timeDifference() - *lines[0].timeDifference(), 20s);
        QCOMPARE(lines[3].competitor(), notLoaded);
        QVERIFY(!lines[3].hasTimeDifference());
    }

    // Before this rider has a position the ranking has no lines at all. A single position is
    // enough for one line with rank 1 and gaps of zero, not absent ones.
    void linearAloneAndEmpty()
    {
        LinearRaceState state(m_ride, m_course);
        QVERIFY(state.determineRanking(thisRider(), at(1)).competitorRanking().empty());
        state.addPositionForCompetitor(thisRider(), pos(0, 0));
        const auto lines = state.determineRanking(thisRider(), at(0)).competitorRanking();
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(lines[0].rankingNr(), 1);
        QCOMPARE(*lines[0].timeDifference(), 0s);
        QCOMPARE(*lines[0].distanceDifference(), 0.0);
    }

    // Riders count as ahead or behind by the shorter way round the 5000 m loop. From 1000 m, a is
    // 2000 m ahead; b is 3000 m ahead but only 2000 m behind, so it goes behind; c is 500 m
    // behind. That gives a, this rider, c, b, although b has the largest distance.
    void loopOrderIsCircular()
    {
        const RealLifeVideo loop = ride(5000, 0, true);
        LoopRaceState state(loop, competitor(99998, Competitor::FASTEST_LAP_GHOST));
        state.setRaceStarted(at(0));
        const Competitor a = competitor(1, Competitor::LIVE);
        const Competitor b = competitor(2, Competitor::LIVE);
        const Competitor c = competitor(3, Competitor::LIVE);
        state.addPositionForCompetitor(thisRider(), pos(100, 1000));
        state.addPositionForCompetitor(a, pos(100, 3000));
        state.addPositionForCompetitor(b, pos(100, 4000));
        state.addPositionForCompetitor(c, pos(100, 500));
        const auto lines = state.determineRanking(thisRider(), at(100)).competitorRanking();
        QCOMPARE(lines.size(), std::size_t(4));
        QCOMPARE(lines[0].competitor(), a);
        QCOMPARE(lines[1].competitor(), thisRider());
        QCOMPARE(lines[2].competitor(), c);
        QCOMPARE(lines[3].competitor(), b);
        for (const RankingLine& line : lines)
            QCOMPARE(line.rankingNr(), -1);
    }

    // The gap follows the same shorter way as the order: b at 4000 m is not 3000 m ahead of 1000 m
    // but 2000 m behind, hence +2000, while a at 3000 m gets -2000.
    void loopDistanceGapsAlongTheLoop()
    {
        const RealLifeVideo loop = ride(5000, 0, true);
        LoopRaceState state(loop, competitor(99998, Competitor::FASTEST_LAP_GHOST));
        state.setRaceStarted(at(0));
        // Recorded riders at 10 m/s replay a 500 s lap; all three are shown
        // with gaps because the first one's track covers every distance.
        const Competitor a = competitor(1, Competitor::RECORDED);
        const Competitor b = competitor(2, Competitor::RECORDED);
        const Competitor c = competitor(3, Competitor::RECORDED);
        state.setPositionsForCompetitor(a, {pos(0, 2000), pos(300, 5000)}); // 3000 m at 100 s
        state.setPositionsForCompetitor(b, {pos(0, 3000), pos(200, 5000)}); // 4000 m at 100 s
        // The negative first distance places this rider at 500 m after 100 s at 10 m/s, behind the
        // 1000 m of this rider's own track.
        state.setPositionsForCompetitor(c, {pos(0, -500), pos(500, 4500)}); // 500 m at 100 s
        state.addPositionForCompetitor(thisRider(), pos(0, 0));
        state.addPositionForCompetitor(thisRider(), pos(100, 1000));
        const auto lines = state.determineRanking(thisRider(), at(100)).competitorRanking();
        QCOMPARE(lines.size(), std::size_t(4));
        QCOMPARE(lines[1].competitor(), thisRider());
        QCOMPARE(*lines[1].distanceDifference(), 0.0);
        // The gaps are matched by competitor and not by line number, so this test fixes only the
        // place of this rider and leaves the rest of the order to loopOrderIsCircular.
        for (const RankingLine& line : lines) {
            QVERIFY(line.hasTimeDifference());
            if (line.competitor() == a)
                QCOMPARE(*line.distanceDifference(), -2000.0);
            if (line.competitor() == c)
                QCOMPARE(*line.distanceDifference(), 500.0);
            if (line.competitor() == b)
                QCOMPARE(*line.distanceDifference(), 2000.0);
        }
    }

private:
    // Used by the linear tests only; the loop tests build their own ride of 5000 m.
    RealLifeVideo m_ride = ride(2000);
    // The course ends at 1000 m, halfway along the ride, so tracks that reach 1000 m have finished
    // even though the ride goes on.
    velomira::model::Course m_course = velomira::model::Course::createLocalCourse("c", 0, 1000);
};

QTEST_GUILESS_MAIN(TestRaceRanking)
#include "tst_raceranking.moc"
