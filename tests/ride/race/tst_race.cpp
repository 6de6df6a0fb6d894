/*
 * Drives a Race step by step and checks what it does with recorded, live and pacer competitors,
 * then runs one on its real thread. Except in that last test, createRace stops the timers, flush
 * delivers the calls queued for the race and tick runs one round of determinePositions. The usual
 * order is to set the simulation time, flush, then tick, so that the round sees the new time.
 * Results are read from raceState() or from signal spies.
 */
#include "ride/race/race.h"

#include "ride/storage/fitfilewriter.h"
#include "ride/storage/ridefilewriter.h"
#include "tests/ride/racetesthelpers.h"
#include "tests/ride/ridetesthelpers.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

using velomira::model::ActivityFile;
using velomira::model::Competitor;
using velomira::model::Ranking;
using velomira::model::RankingLine;
using velomira::model::RealLifeVideo;
using velomira::model::RideStartModel;

using namespace velomira::test::race;
using namespace std::chrono_literals;
using velomira::model::ActivitySample;
using velomira::model::LiveServerSample;
using velomira::model::RacePosition;
using velomira::ride::FitFileWriter;
using velomira::ride::Race;
using velomira::ride::RideFileWriter;

namespace {

// The course runs from courseStart to the end of the ride, so a courseStart of 100 on a 2000 m
// ride gives a start line at 100 m.
RideStartModel startModel(const RealLifeVideo& ride, bool loop, double courseStart = 0.0)
{
    return RideStartModel::forSimModeRide(
        ride, velomira::model::Course::createLocalCourse("c", courseStart, ride.totalDistance()), {}, false, 0, loop);
}

// Distance follows from time at a constant 10 m/s: 12000 ms becomes 120 m.
std::vector<ActivitySample> samples(std::initializer_list<int> milliseconds)
{
    std::vector<ActivitySample> result;
    for (const int ms : milliseconds)
        result.push_back(ActivitySample::builder(std::chrono::milliseconds(ms)).distanceOnTrack(ms / 100.0).build());
    return result;
}

} // namespace

class TestRace : public QObject
{
    Q_OBJECT

private slots:
    // Samples that arrive before the start make the competitor known but leave its track empty,
    // since the offset for their times is not settled yet. The start at 1000 s then shifts them:
    // the sample at 12 s is stamped 1012 s. The positions are there as soon as setRaceStarted
    // returns, with no flush in between.
    void recordedCompetitorWaitsForTheStart()
    {
        auto race = createRace(ride(2000));
        const Competitor c = competitor(1, Competitor::RECORDED);
        race->addCompetitorSamples(c, samples({0, 12000}));
        race->setSimulationTime(at(1000));
        flush(*race);
        QVERIFY(race->raceState().hasCompetitor(c));
        QVERIFY(race->raceState().positionsForCompetitor(c).empty());

        race->setRaceStarted();
        const auto& positions = race->raceState().positionsForCompetitor(c);
        QCOMPARE(positions.size(), std::size_t(2));
        QCOMPARE(positions[1].timestamp(), at(1012));
        QCOMPARE(positions[1].distance(), 120.0);
    }

    // "written" is the file on disk and "given" the path handed to the race. A missing tcx falls
    // back to a fit of the same base name and the other way round, whatever the case of the
    // extension; a missing gpx has no such fallback, so its competitor is not added.
    void competitorFileReadByItsFormat_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("read");
        QTest::newRow("tcx") << "a.tcx"
                             << "a.tcx" << true;
        QTest::newRow("fit read as fit") << "b.fit"
                                         << "b.fit" << true;
        QTest::newRow("missing tcx, fit beside it") << "c.fit"
                                                    << "c.tcx" << true;
        QTest::newRow("missing upper-case TCX") << "d.fit"
                                                << "d.TCX" << true;
        QTest::newRow("missing fit, tcx beside it") << "e.tcx"
                                                    << "e.fit" << true;
        QTest::newRow("missing gpx") << "f.fit"
                                     << "f.gpx" << false;
    }

    // The file is added after the start at 100 s, so its times are shifted at once. Two laps of 30
    // s give 60 positions, one a second, and index 12 falls on 112 s.
    void competitorFileReadByItsFormat()
    {
        QFETCH(QString, written);
        QFETCH(QString, given);
        QFETCH(bool, read);
        velomira::test::TestEnvironment environment;
        writeActivity(environment.filePath(written));

        auto race = createRace(ride(20000));
        race->setSimulationTime(at(100));
        flush(*race);
        race->setRaceStarted();
        const Competitor c = competitor(1, Competitor::RECORDED);
        race->addCompetitorUsingActivityFile(c, environment.filePath(given));
        flush(*race);
        QCOMPARE(race->raceState().hasCompetitor(c), read);
        if (read) {
            const auto& positions = race->raceState().positionsForCompetitor(c);
            QCOMPARE(positions.size(), std::size_t(60));
            QCOMPARE(positions[12].timestamp(), at(112));
        }
    }

    // Until the start the pacer stands on the course start at 100 m while its timestamp follows
    // the clock from 10 s to 11 s. Keeping the timestamp current means the waiting time is not
    // ridden afterwards in one jump.
    void pacerWaitsAtTheStartUntilTheRaceStarts()
    {
        auto race = createRace(ride(2000), false, 0.0, 100.0);
        QSignalSpy updated(race.get(), &Race::competitorUpdated);
        race->setSimulationTime(at(10));
        race->addPacer(200);
        flush(*race);
        tick(*race);
        QCOMPARE(pacerPosition(*race).distance(), 100.0);
        QCOMPARE(pacerPosition(*race).timestamp(), at(10));
        QVERIFY(pacerUpdates(updated) >= 1);

        race->setSimulationTime(at(11));
        flush(*race);
        tick(*race);
        QCOMPARE(pacerPosition(*race).distance(), 100.0);
        QCOMPARE(pacerPosition(*race).timestamp(), at(11));

        race->setRaceStarted();
        race->setSimulationTime(at(12));
        flush(*race);
        tick(*race);
        QVERIFY(pacerPosition(*race).distance() > 100.0);
        QCOMPARE(race->pacer().name(), QStringLiteral("Coach 200W"));
    }

    // The rider has six positions, from 0 m to 40 m, when the pacer joins. The pacer takes over
    // that track whole and so starts level with the rider instead of at the start line. No tick
    // runs before the comparison, so the pacer has not yet moved on.
    void pacerJoiningLateTakesTheRidersTrack()
    {
        auto race = createRace(ride(2000));
        race->setSimulationTime(at(0));
        flush(*race);
        race->setRaceStarted();
        for (int s = 0; s <= 5; ++s)
            race->setRiderUpdate(pos(s, s * 8.0, 8.0));
        race->addPacer(250);
        flush(*race);
        const auto& rider = race->raceState().positionsForCompetitor(race->thisRider());
        const auto& pacer = race->raceState().positionsForCompetitor(race->pacer());
        QCOMPARE(pacer.size(), rider.size());
        QCOMPARE(pacer.back(), rider.back());
    }

    // With the factor 5.0 passed to createRace, a slope of 4 % changes the power by 5 x 4 = 20 %,
    // which is 40 W of the pacer's 200 W, up or down with the sign of the slope.
    void pacerPowerFollowsTheSlope_data()
    {
        QTest::addColumn<double>("slope");
        QTest::addColumn<int>("watts");
        QTest::newRow("4 % up") << 4.0 << 240;
        QTest::newRow("flat") << 0.0 << 200;
        QTest::newRow("4 % down") << -4.0 << 160;
    }

    void pacerPowerFollowsTheSlope()
    {
        QFETCH(double, slope);
        QFETCH(int, watts);
        auto race = createRace(ride(2000, slope), false, 5.0);
        race->setSimulationTime(at(0));
        race->addPacer(200);
        flush(*race);
        race->setRaceStarted();
        race->setSimulationTime(at(1));
        flush(*race);
        tick(*race);
        // The adjusted power has to agree in three places: the race's own pacer, the competitor
        // held by the state and the position just written.
        QCOMPARE(race->pacer().pacerDynamicWatts(), watts);
        QCOMPARE(race->raceState().competitors().front().pacerDynamicWatts(), watts);
        QCOMPARE(pacerPosition(*race).power(), watts);
    }

    // The pacer joins on the rider's track at 4995 m with 10 m/s, so one second takes it across
    // the line to about 5 m. The check allows a range because the exact speed comes from the
    // pacer's own riding.
    void pacerWrapsOnALoop()
    {
        auto race = createRace(ride(5000, 0, true), true);
        race->setSimulationTime(at(0));
        flush(*race);
        race->setRaceStarted();
        race->setRiderUpdate(pos(0, 4995, 10.0));
        race->addPacer(200);
        race->setSimulationTime(at(1));
        flush(*race);
        tick(*race);
        const double distance = pacerPosition(*race).distance();
        QVERIFY2(distance > 0.0 && distance < 10.0, qPrintable(QString::number(distance)));
    }

    // The second from 1995 m carries the pacer a little past 2000 m, and that overshoot is kept
    // rather than cut back to the ride's length. The next tick must then leave the distance as it
    // is.
    void pacerStopsAtTheEndOfALinearRide()
    {
        auto race = createRace(ride(2000));
        race->setSimulationTime(at(0));
        flush(*race);
        race->setRaceStarted();
        race->setRiderUpdate(pos(0, 1995, 10.0));
        race->addPacer(200);
        race->setSimulationTime(at(1));
        flush(*race);
        tick(*race);
        const double end = pacerPosition(*race).distance();
        QVERIFY(end > 2000.0);
        race->setSimulationTime(at(2));
        flush(*race);
        tick(*race);
        QCOMPARE(pacerPosition(*race).distance(), end);
    }

    // The pacer advances in whole 50 ms steps, and what is left of a tick has to carry over to the
    // next. The first three ticks end at 270, 540 and 810 ms and give stamps of 250, 500 and 800
    // ms; dropping the rests would leave the third at 750 ms.
    void pacerNeverRunsAheadOfTheClock()
    {
        auto race = createRace(ride(20000));
        race->setSimulationTime(at(0));
        race->addPacer(200);
        flush(*race);
        race->setRaceStarted();
        // Ticks that do not fall on whole 50 ms steps leave a rest each time.
        for (int i = 1; i <= 20; ++i) {
            const auto now = at(0) + i * 270ms;
            race->setSimulationTime(now);
            flush(*race);
            tick(*race);
            const auto stamped = pacerPosition(*race).timestamp();
            QVERIFY(stamped <= now);
            // Dividing two durations gives a whole count rounded down, so this is the latest step
            // boundary not after now.
            QCOMPARE(stamped, at(0) + ((i * 270ms) / 50ms) * 50ms);
        }
    }

    // After a jump of an hour one tick may simulate no more than MAX_PACER_TIME_PER_TICK. The
    // second tick continues from there although the clock was not moved again. The ride is 200 km
    // long so that its end does not stop the pacer first.
    void pacerCatchesUpInBoundedSteps()
    {
        auto race = createRace(ride(200000));
        race->setSimulationTime(at(0));
        race->addPacer(200);
        flush(*race);
        race->setRaceStarted();
        race->setSimulationTime(at(3600));
        flush(*race);
        tick(*race);
        QCOMPARE(pacerPosition(*race).timestamp(), at(0) + Race::MAX_PACER_TIME_PER_TICK);
        tick(*race);
        QCOMPARE(pacerPosition(*race).timestamp(), at(0) + 2 * Race::MAX_PACER_TIME_PER_TICK);
    }

    void removingPacerAndLiveRider()
    {
        auto race = createRace(ride(2000));
        QSignalSpy removed(race.get(), &Race::competitorRemoved);
        QSignalSpy ranking(race.get(), &Race::rankingUpdated);
        race->setSimulationTime(at(5));
        race->setRiderUpdate(pos(5, 50));
        flush(*race);
        const Competitor live = competitor(10025, Competitor::LIVE);
        race->addLiveCompetitor(live, {LiveServerSample::create(at(4), 25, 40, 10, 200)});
        QVERIFY(race->raceState().hasCompetitor(live));
        race->removeLiveCompetitor(live);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().first().value<Competitor>(), live);
        // The ranking timer is stopped, so this call alone accounts for the single rankingUpdated
        // signal. Invoked on the race's own thread, it has finished when it returns.
        QMetaObject::invokeMethod(race.get(), "determineRanking");
        QCOMPARE(ranking.size(), 1);
        const Ranking standings = ranking.first().first().value<Ranking>();
        QVERIFY(!standings.competitorRanking().empty());
        for (const RankingLine& line : standings.competitorRanking())
            QVERIFY(line.competitor() != live);

        // Both calls are made before the flush, so the pacer is added and removed within one
        // delivery of queued events. Its removal is still announced, which makes two signals with
        // the live rider's, and only this rider is left in the state.
        race->addPacer(200);
        race->removePacer();
        flush(*race);
        QCOMPARE(removed.size(), 2);
        QVERIFY(race->raceState().competitors().size() == 1);
        QVERIFY(!race->pacer().isValid());
    }

    // No addLiveCompetitor comes first: the sample alone is enough to create the rider's track.
    void liveSamplesGoToTheirCompetitor()
    {
        auto race = createRace(ride(2000));
        const Competitor live = competitor(10025, Competitor::LIVE);
        race->setLiveSamplesReceived(
            {velomira::model::LiveCompetitorServerSample(live, LiveServerSample::create(at(3), 25, 30, 8, 180))});
        flush(*race);
        QCOMPARE(race->raceState().positionsForCompetitor(live).size(), std::size_t(1));
        QCOMPARE(race->raceState().positionsForCompetitor(live).front().power(), 180);
    }

    void runsOnItsOwnThread()
    {
        // Built directly and not through createRace, so its timers keep running and produce the
        // ranking the test waits for.
        auto* race = new Race("Me", startModel(ride(2000), false), velomira::config::UserSimulationSettings());
        QThread* thread = Race::startRaceThread(race);
        QCOMPARE(thread->objectName(), QStringLiteral("RaceRankingThread"));
        QSignalSpy ranking(race, &Race::rankingUpdated);
        QSignalSpy updated(race, &Race::competitorUpdated);
        race->setRiderUpdate(pos(0, 10));
        QVERIFY(ranking.wait(3000));
        QVERIFY(updated.size() >= 1);
        // The test does not delete the race. It must be deleted as a result of the thread ending,
        // and the QPointer turns null when that happens.
        QPointer<Race> watch(race);
        thread->quit();
        QVERIFY(thread->wait(2000));
        QTRY_VERIFY(watch.isNull());
    }

private:
    // The race stays on the test's thread, which makes it possible to stop its timers from here
    // and to run its slots directly. A slopeFactor of 0 keeps the pacer's power independent of the
    // slope.
    std::unique_ptr<Race> createRace(const RealLifeVideo& ride, bool loop = false, double slopeFactor = 0.0,
                                     double courseStart = 0.0)
    {
        auto race =
            std::make_unique<Race>("Me", startModel(ride, loop, courseStart),
                                   velomira::config::UserSimulationSettings().withPacerSlopePowerFactor(slopeFactor));
        // The tests drive the ticks themselves.
        for (QTimer* timer : race->findChildren<QTimer*>())
            timer->stop();
        return race;
    }

    // No event loop runs between the steps of a test, so calls queued for the race stay pending
    // until this delivers them. Events for other objects are not touched.
    static void flush(Race& race) { QCoreApplication::sendPostedEvents(&race); }

    // Calling by name goes through the meta-object system; with the race on the calling thread the
    // slot runs at once, and its results can be read on the next line.
    static void tick(Race& race) { QMetaObject::invokeMethod(&race, "determinePositions"); }

    // Needs a pacer with at least one position, since back() on an empty track is undefined. The
    // position is returned by value and so does not change with later ticks.
    static RacePosition pacerPosition(const Race& race)
    {
        return race.raceState().positionsForCompetitor(race.pacer()).back();
    }

    // competitorUpdated is emitted for other competitors too, so the pacer's share is counted by
    // looking at the first argument.
    static int pacerUpdates(const QSignalSpy& spy)
    {
        int count = 0;
        for (const auto& arguments : spy)
            count += arguments.first().value<Competitor>().isPacer() ? 1 : 0;
        return count;
    }

    // Returns void because QVERIFY leaves the function with a plain return on failure. The file is
    // closed when it goes out of scope, before the caller hands its path to the race.
    static void writeActivity(const QString& path)
    {
        const ActivityFile activity = velomira::test::activityWithLaps({30, 30});
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (path.endsWith(".fit", Qt::CaseInsensitive))
            QVERIFY(FitFileWriter::writeFit(activity, &file));
        else
            QVERIFY(RideFileWriter().writeTcx(activity, &file));
    }
};

// The application object created here has no GUI, but flush and the signal waits depend on its
// event handling.
QTEST_GUILESS_MAIN(TestRace)
#include "tst_race.moc"
