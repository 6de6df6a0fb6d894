/*
 * Tests how LinearRaceState stores positions per competitor and works out where each of them is at
 * a given time. Positions go in one by one through addPositionForCompetitor or as a whole track
 * through setPositionsForCompetitor; the tests then check stored tracks, current positions, finish
 * times or the list of competitors. Live riders, this rider, pacers and recorded tracks follow
 * different rules, so the kind of competitor decides the expected value. The course runs from 0 to
 * 1000, which is why many distances lie just around 1000.
 */
#include "ride/race/linearracestate.h"

#include "tests/ride/racetesthelpers.h"

#include <QTest>

using velomira::model::Competitor;
using velomira::model::RealLifeVideo;

using namespace velomira::test::race;
using velomira::model::RacePosition;
using velomira::ride::AbstractRaceState;
using velomira::ride::LinearRaceState;

class TestLinearRaceState : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again for each data row, so no track
    // carries over from one to the next.
    void init()
    {
        m_state = std::make_unique<LinearRaceState>(m_ride, m_course);
        // Enters this rider with an empty track, so he already counts as a competitor before his
        // first position arrives.
        m_state->setPositionsForCompetitor(thisRider(), {});
    }

    void riderFedEvery20msKeepsAboutOnePositionASecond()
    {
        for (int ms = 0; ms <= 10000; ms += 20) {
            const RacePosition p = pos(ms / 1000.0, ms / 100.0);
            m_state->addPositionForCompetitor(thisRider(), p);
            // Thinning may drop older positions but not the newest: it is the last entry after
            // each call.
            QCOMPARE(m_state->positionsForCompetitor(thisRider()).back(), p);
        }
        std::vector<double> times;
        for (const RacePosition& p : m_state->positionsForCompetitor(thisRider()))
            times.push_back(seconds(p.timestamp()));
        // With 0 stored, the last entry is overwritten up to 0.98, as 1.00 would be more than 999
        // ms after 0. So 1.00 is appended and 0.98 stays for good; counting then starts again from
        // 0.98, which gives 1.96 and so on. The closing 10 is the newest position, only 0.2 s
        // after 9.8.
        const std::vector<double> expected{0, 0.98, 1.96, 2.94, 3.92, 4.9, 5.88, 6.86, 7.84, 8.82, 9.8, 10};
        // Stops the test on a different size, so the loop below cannot index past the end of
        // times.
        QCOMPARE(times.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            QVERIFY2(qAbs(times[i] - expected[i]) < 1e-9, qPrintable(QString::number(times[i])));
    }

    // A new position overwrites the last one if it comes at most 999 ms after the entry before the
    // last, or if its distance equals that of the last. The rows start from entries at 0 s and 0.5
    // s: 0.999 s still overwrites the second, one microsecond more makes a third.
    void thinningRule_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("distance");
        QTest::addColumn<int>("count");
        QTest::newRow("within 999 ms overwrites") << 0.999 << 30.0 << 2;
        QTest::newRow("later is appended") << 0.999001 << 30.0 << 3;
        // Two seconds would be late enough to append, but the distance is still 5, so a rider
        // standing still does not make the track grow.
        QTest::newRow("same distance overwrites") << 2.0 << 5.0 << 2;
    }

    void thinningRule()
    {
        QFETCH(double, time);
        QFETCH(double, distance);
        QFETCH(int, count);
        const Competitor c = competitor(1, Competitor::LIVE);
        m_state->addPositionForCompetitor(c, pos(0, 0));
        m_state->addPositionForCompetitor(c, pos(0.5, 5));
        m_state->addPositionForCompetitor(c, pos(time, distance));
        QCOMPARE(int(m_state->positionsForCompetitor(c).size()), count);
        QCOMPARE(m_state->positionsForCompetitor(c).back(), pos(time, distance));
    }

    void secondPositionWithSameTimestampReplaces()
    {
        const Competitor c = competitor(1, Competitor::LIVE);
        m_state->addPositionForCompetitor(c, pos(1, 0));
        m_state->addPositionForCompetitor(c, pos(1, 3));
        QCOMPARE(m_state->positionsForCompetitor(c).size(), std::size_t(1));
        // Appended although only 0.1 s later: with a single entry there is none before the last to
        // measure the gap from.
        m_state->addPositionForCompetitor(c, pos(1.1, 4));
        QCOMPARE(m_state->positionsForCompetitor(c).size(), std::size_t(2));
    }

    void liveRiderExtrapolatedOnlyOverShortGaps()
    {
        const Competitor c = competitor(1, Competitor::LIVE);
        m_state->addPositionForCompetitor(c, pos(10, 100, 5.0));
        // Two seconds at speed 5 add 10 to the distance of 100. The altitude is then looked up for
        // the new distance, not carried over from the stored position.
        const RacePosition twoLater = m_state->calculateCurrentPosition(c, at(12));
        QCOMPARE(twoLater.distance(), 110.0);
        QCOMPARE(twoLater.timestamp(), at(12));
        QCOMPARE(twoLater.altitude(), m_ride.altitudeForDistance(110.0));
        // After 3.5 s without news the stored position comes back unchanged, with its old
        // timestamp, so a rider whose data stopped does not ride on.
        const RacePosition stale = m_state->calculateCurrentPosition(c, at(13.5));
        QCOMPARE(stale.distance(), 100.0);
        QCOMPARE(stale.timestamp(), at(10));
    }

    void thisRiderIsNeverExtrapolated()
    {
        // Same numbers as for the live rider above, but the result stays at 100 and 10 s.
        m_state->addPositionForCompetitor(thisRider(), pos(10, 100, 5.0));
        const RacePosition p = m_state->calculateCurrentPosition(thisRider(), at(12));
        QCOMPARE(p.distance(), 100.0);
        QCOMPARE(p.timestamp(), at(10));
    }

    void recordedTrackIsInterpolatedAndClamped()
    {
        const Competitor c = competitor(1, Competitor::RECORDED);
        // Three positions, at 10, 11 and 12 s with distances 0, 10 and 20. Times outside that span
        // give the first or last distance; 10.5 s lies halfway and gives 5.
        m_state->setPositionsForCompetitor(c, track(10, 3, 0, 10));
        QCOMPARE(m_state->calculateCurrentPosition(c, at(5)).distance(), 0.0);
        QCOMPARE(m_state->calculateCurrentPosition(c, at(10.5)).distance(), 5.0);
        QCOMPARE(m_state->calculateCurrentPosition(c, at(50)).distance(), 20.0);
        QVERIFY(!m_state->determineCompetitorPositionAtTime(competitor(2, Competitor::RECORDED), at(1)));
        // For a competitor without a track the result is an invalid position, which callers have
        // to check for.
        QVERIFY(!m_state->calculateCurrentPosition(competitor(2, Competitor::RECORDED), at(1)).isValid());
    }

    // Look-ups walk on from the last one; whatever order the times come in,
    // each answer is the one of a fresh search of the whole track.
    void recordedTrackLookupsInAnyOrder_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::newRow("forward in quarters") << QList<double>{0, 0.25, 0.5, 0.75, 1, 1.25, 7.5, 7.75};
        QTest::newRow("back by less than a second") << QList<double>{5.75, 5, 5.5, 4.9, 6.75, 6};
        QTest::newRow("back onto a recorded time") << QList<double>{7.5, 6, 12.5, 11, 10};
        QTest::newRow("far jumps both ways") << QList<double>{1, 29.5, 2.5, 18, 0.5, 40, 3};
        QTest::newRow("before the start and past the end") << QList<double>{12, -3, 45, 31, 30, -0.5, 100};
        QTest::newRow("on repeated times") << QList<double>{10, 10.5, 11, 9.99, 10, 11, 11.2};
    }

    void recordedTrackLookupsInAnyOrder()
    {
        QFETCH(QList<double>, times);
        const Competitor c = competitor(1, Competitor::RECORDED);
        // Thirty seconds, with a second held twice as a recorded track can have it.
        std::vector<RacePosition> positions = track(0, 31, 0, 4);
        // Both 10 s and 11 s now occur twice, with distances 40, 41, 42 and 44 in that order. The
        // second insert takes begin() again, because the first may have moved the vector's
        // storage.
        positions.insert(positions.begin() + 11, pos(10, 41, 4));
        positions.insert(positions.begin() + 12, pos(11, 42, 4));
        m_state->setPositionsForCompetitor(c, positions);
        for (double t : times) {
            // The search over the local copy starts afresh each time and serves as the reference,
            // while m_state is kept through the whole loop so that earlier look-ups can influence
            // later ones.
            const auto q = velomira::model::findRacePositionForTime(positions, at(t));
            // At the last position there is no following one to interpolate towards, so it is used
            // as it stands.
            const RacePosition expected =
                q + 1 == positions.end() ? *q : RacePosition::interpolate(*q, *(q + 1), at(t));
            QCOMPARE(m_state->calculateCurrentPosition(c, at(t)).distance(), expected.distance());
            const auto shown = m_state->determinePositions(at(t)).at(c);
            // The first of the pair is the recorded position itself, not an interpolated one.
            // Comparing the distance as well tells apart the two entries that share a timestamp.
            QCOMPARE(shown.first.timestamp(), q->timestamp());
            QCOMPARE(shown.first.distance(), q->distance());
        }
        // A shorter track in its place after a look-up near the end of the old one.
        m_state->setPositionsForCompetitor(c, track(0, 3, 0, 4));
        QCOMPARE(m_state->calculateCurrentPosition(c, at(1.5)).distance(), 6.0);
        QCOMPARE(m_state->calculateCurrentPosition(c, at(29)).distance(), 8.0);
    }

    void finishTimes()
    {
        const Competitor live = competitor(1, Competitor::LIVE);
        m_state->addPositionForCompetitor(live, pos(0, 980));
        m_state->addPositionForCompetitor(live, pos(2, 1005));
        m_state->addPositionForCompetitor(live, pos(4, 1030));
        // A live rider finishes at the first stored position past the line, here 1005 at 2 s;
        // interpolating from 980 would give 1.6 s.
        QCOMPARE(m_state->finishTime(live), at(2));

        const Competitor recorded = competitor(2, Competitor::RECORDED);
        m_state->setPositionsForCompetitor(recorded, {pos(0, 990), pos(2, 1010)});
        // A recorded track is interpolated: 1000 lies halfway between 990 and 1010, so the finish
        // is at 1 s.
        QCOMPARE(m_state->finishTime(recorded), at(1));
        m_state->setPositionsForCompetitor(recorded, {pos(0, 900), pos(2, 950)});
        // The largest timestamp means not finished, so such a competitor sorts behind those with a
        // real time.
        QCOMPARE(m_state->finishTime(recorded), Timestamp::max());
    }

    void pacerPastTheEndIsNotShown()
    {
        m_state->addPositionForCompetitor(pacer(200), pos(0, 990));
        QCOMPARE(m_state->determinePositions(at(0)).count(pacer(200)), std::size_t(1));
        m_state->addPositionForCompetitor(pacer(200), pos(2, 1001));
        QCOMPARE(m_state->determinePositions(at(2)).count(pacer(200)), std::size_t(0));
    }

    void nextPositionOfRecordedTrack_data()
    {
        // A negative value stands for no next position, which is expected at the end of the track.
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("next");
        QTest::newRow("at 1 s") << 1.0 << 3.0;
        QTest::newRow("at 2 s") << 2.0 << 3.0;
        QTest::newRow("at 3 s") << 3.0 << -1.0;
    }

    void nextPositionOfRecordedTrack()
    {
        QFETCH(double, time);
        QFETCH(double, next);
        const Competitor c = competitor(1, Competitor::RECORDED);
        m_state->setPositionsForCompetitor(c, track(0, 4, 0, 10));
        const auto positions = m_state->determinePositions(at(time));
        const auto& pair = positions.at(c);
        QCOMPARE(pair.first.timestamp(), at(time));
        if (next < 0)
            QVERIFY(!pair.second.isValid());
        else
            QCOMPARE(pair.second.timestamp(), at(next));
    }

    void pacerWithNewPowerKeepsItsTrack()
    {
        m_state->addPositionForCompetitor(pacer(200), pos(0, 10));
        m_state->addPositionForCompetitor(pacer(200), pos(2, 1010));
        // A pacer with different watts is still the same competitor: the third position joins the
        // existing track and the held entry takes on 250 watts. The two competitors are this
        // rider, entered in init(), and the pacer.
        m_state->addPositionForCompetitor(pacer(250), pos(4, 1030));
        const auto competitors = m_state->competitors();
        QCOMPARE(competitors.size(), std::size_t(2));
        QCOMPARE(competitors.front().pacerDynamicWatts(), 250);
        QCOMPARE(m_state->positionsForCompetitor(pacer(250)).size(), std::size_t(3));
        // The finish was reached at 1010 while the pacer still had 200 watts, and it survives the
        // change of power.
        QCOMPARE(m_state->finishTime(pacer(250)), at(2));
    }

    void replacingOntoAnotherHeldIdDropsTheOldEntry()
    {
        const Competitor a = competitor(1, Competitor::LIVE);
        const Competitor b = competitor(2, Competitor::LIVE);
        m_state->addPositionForCompetitor(a, pos(0, 1));
        m_state->addPositionForCompetitor(b, pos(0, 2));
        // Both are already held. The entry of a goes away and b keeps its own track, which is why
        // the distance is 2 and not 1.
        m_state->replaceCompetitor(a, b);
        QVERIFY(!m_state->hasCompetitor(a));
        QCOMPARE(m_state->positionsForCompetitor(b).front().distance(), 2.0);
        // Replacing a competitor that is not held adds nothing, so a stays absent.
        m_state->replaceCompetitor(competitor(5, Competitor::LIVE), a);
        QVERIFY(!m_state->hasCompetitor(a));
    }

private:
    // Declared before m_state, so the ride and course exist before the state built from them and
    // are destroyed after it.
    RealLifeVideo m_ride = ride(2000);
    velomira::model::Course m_course = velomira::model::Course::createLocalCourse("c", 0, 1000);
    std::unique_ptr<LinearRaceState> m_state;
};

// Runs the tests with a QCoreApplication, without a GUI. The moc file is included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestLinearRaceState)
#include "tst_linearracestate.moc"
