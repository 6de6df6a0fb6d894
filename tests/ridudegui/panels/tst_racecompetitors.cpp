/*
 * Checks how RaceCompetitors turns position reports, a ranking and the finished flag into what the
 * ride panels show. Reports are stored per competitor as an earlier and a next position; setting
 * the race time then works out where everyone but the rider is, announces the positions and brings
 * the position model up to date. The tests therefore feed reports first, step the time second and
 * read the model last. Signal spies check that views are told about changes no more often than
 * needed. Each test makes its own RaceCompetitors, so only the test environment is shared.
 */
#include "ridudegui/panels/racecompetitors.h"
#include "ridudegui/panels/rankinglistmodel.h"

#include "tests/support/testenvironment.h"

#include <QGeoCoordinate>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using velomira::model::Competitor;
using velomira::model::CompetitorRacePosition;
using velomira::model::GeoPosition;
using velomira::model::RacePosition;
using velomira::model::Ranking;
using velomira::model::RankingLine;
using velomira::ridudegui::CompetitorPositionModel;
using velomira::ridudegui::RaceCompetitors;
using Time = velomira::util::time::TimestampType;
using namespace std::chrono_literals;

// Lets the type travel in a QVariant, which the test table's column of competitor kinds needs. It
// has to stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(Competitor::Type)

namespace {

const Time t0 = Time(1'000'000'000s);

// The id alone says who is meant: tests build a new object with the same id to report on or remove
// a competitor added earlier.
Competitor competitor(int id, Competitor::Type type = Competitor::LIVE, QColor color = Qt::red,
                      const QString& name = QStringLiteral("Rider"))
{
    return Competitor(id, name, 70, QDate(2024, 1, 1), color, type);
}

// Height is a tenth of the distance and the longitude is fixed, so one interpolated distance also
// gives the expected height, and only the latitude has to be compared on the map.
RacePosition at(Time time, double distance, double lat, int power = 200, double speed = 8)
{
    return RacePosition(time, distance, distance / 10, power, speed,
                        GeoPosition(distance, -1, QGeoCoordinate(lat, 7.0)));
}

// Line i gets rank and id i + 1; with 0 lines the ranking is empty though it still knows its
// rider.
Ranking rankingOf(int lines)
{
    std::vector<RankingLine> all;
    for (int i = 0; i < lines; ++i)
        all.push_back(RankingLine::createWithoutTimeDifferenceWithRankingNr(i + 1, competitor(i + 1), 100, 8, 200));
    return Ranking(competitor(1, Competitor::THIS_RIDER), all);
}

QGeoCoordinate coordinateOf(const CompetitorPositionModel& model, int row)
{
    return model.data(model.index(row), CompetitorPositionModel::CoordinateRole).value<QGeoCoordinate>();
}

} // namespace

class TestRaceCompetitors : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<velomira::test::TestEnvironment>(); }

    // Between two reports a competitor glides: place and height by the
    // share of time passed, power and speed of the earlier report.
    void competitorsArePlacedBetweenTheirReports_data()
    {
        QTest::addColumn<Time>("raceTime");
        QTest::addColumn<bool>("nextValid");
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("latitude");
        // A race time outside the two reports is held to the nearer one, never extrapolated: here
        // the first report's 100 m, below the next one's 200 m.
        QTest::newRow("before the first report") << t0 - 1s << true << 100.0 << 46.0;
        // 125 of 250 ms is half the way: 100 + 0.5 * (200 - 100) = 150 m, height 15 m, latitude
        // 46.05.
        QTest::newRow("halfway") << t0 + 125ms << true << 150.0 << 46.05;
        QTest::newRow("after the next report") << t0 + 1s << true << 200.0 << 46.1;
        QTest::newRow("no next position") << t0 + 125ms << false << 100.0 << 46.0;
    }
    void competitorsArePlacedBetweenTheirReports()
    {
        QFETCH(Time, raceTime);
        QFETCH(bool, nextValid);
        QFETCH(double, distance);
        QFETCH(double, latitude);
        RaceCompetitors race;
        // The rider is reported like the others but must not turn up among the positions, which is
        // why one entry with id 2 is expected below.
        race.setPositionForCompetitor(competitor(1, Competitor::THIS_RIDER), at(t0, 0, 45), at(t0 + 250ms, 10, 45));
        race.setPositionForCompetitor(competitor(2), at(t0, 100, 46.0, 180, 7),
                                      nextValid ? at(t0 + 250ms, 200, 46.1, 300, 9) : RacePosition());
        // Before a race time is set only an upper bound is asked for; the exact number is checked
        // after the step.
        QVERIFY(race.currentCompetitorPositions().size() <= 1);
        race.setCurrentRaceTime(raceTime);
        const auto positions = race.currentCompetitorPositions();
        QCOMPARE(positions.size(), std::size_t(1));
        QCOMPARE(positions[0].competitor.id(), 2);
        QCOMPARE(positions[0].racePosition.distance(), distance);
        QCOMPARE(positions[0].racePosition.altitude(), distance / 10);
        const CompetitorPositionModel& model = *race.competitorPositionModel();
        QCOMPARE(model.rowCount(), 1);
        // Compared with a tolerance, since interpolating between 46.0 and 46.1 need not give
        // exactly the double written in the table.
        QVERIFY(std::abs(coordinateOf(model, 0).latitude() - latitude) < 1e-9);
        // Only the halfway row gets here. Power stays 180 and speed 7, where interpolation would
        // give 240 and 8, while the timestamp is the race time and not that of a report.
        if (raceTime == t0 + 125ms && nextValid) {
            QCOMPARE(positions[0].racePosition.power(), 180);
            QCOMPARE(positions[0].racePosition.speed(), 7.0);
            QCOMPARE(positions[0].racePosition.timestamp(), raceTime);
        }
    }

    // Nothing shows before the first step; only the rider gives an empty field.
    void anEmptyFieldStillAnnouncesItsPositions()
    {
        RaceCompetitors race;
        QSignalSpy updated(&race, &RaceCompetitors::currentCompetitorPositionsUpdated);
        race.setPositionForCompetitor(competitor(2), at(t0, 0, 46), at(t0 + 250ms, 10, 46));
        QCOMPARE(race.competitorPositionModel()->rowCount(), 0);
        race.setCurrentRaceTime(t0);
        QCOMPARE(race.competitorPositionModel()->rowCount(), 1);
        race.setCompetitorRemoved(competitor(2));
        // Removing an id that was never reported must do no harm.
        race.setCompetitorRemoved(competitor(42));
        race.setPositionForCompetitor(competitor(1, Competitor::THIS_RIDER), at(t0, 0, 45), RacePosition());
        race.setCurrentRaceTime(t0 + 20ms);
        QCOMPARE(race.competitorPositionModel()->rowCount(), 0);
        // One signal for each of the two time steps: reports and removals announce nothing by
        // themselves.
        QCOMPARE(updated.count(), 2);
        QVERIFY(updated.last()[0].value<std::vector<CompetitorRacePosition>>().empty());
    }

    // The record stored with an id's first report stays: colour and kind do not change.
    void theFirstRecordOfACompetitorStays()
    {
        RaceCompetitors race;
        race.setPositionForCompetitor(competitor(2, Competitor::RECORDED, Qt::blue, "Ann"), at(t0, 0, 46), RacePosition());
        // Same id, so only the position is taken over: the latitude becomes 47, while blue and the
        // 0.9 of a recorded ride stay in place of green and a pacer's 0.7.
        race.setPositionForCompetitor(competitor(2, Competitor::PACER, Qt::green, "Bob"), at(t0, 50, 47), RacePosition());
        race.setCurrentRaceTime(t0);
        const CompetitorPositionModel& model = *race.competitorPositionModel();
        QCOMPARE(model.data(model.index(0), CompetitorPositionModel::ColorRole).value<QColor>(), QColor(Qt::blue));
        QCOMPARE(model.data(model.index(0), CompetitorPositionModel::OpacityRole).toDouble(), 0.9);
        QCOMPARE(coordinateOf(model, 0).latitude(), 47.0);
    }

    void opacityFollowsTheKindOfCompetitor_data()
    {
        QTest::addColumn<Competitor::Type>("type");
        QTest::addColumn<double>("opacity");
        QTest::newRow("recorded") << Competitor::RECORDED << 0.9;
        QTest::newRow("pacer") << Competitor::PACER << 0.7;
        QTest::newRow("live") << Competitor::LIVE << 1.0;
        QTest::newRow("fastest lap") << Competitor::FASTEST_LAP_GHOST << 1.0;
    }
    void opacityFollowsTheKindOfCompetitor()
    {
        QFETCH(Competitor::Type, type);
        QFETCH(double, opacity);
        RaceCompetitors race;
        race.setPositionForCompetitor(competitor(3, type), at(t0, 0, 46), RacePosition());
        race.setCurrentRaceTime(t0);
        const CompetitorPositionModel& model = *race.competitorPositionModel();
        QCOMPARE(model.data(model.index(0), CompetitorPositionModel::OpacityRole).toDouble(), opacity);
        // There is one row, so index(1) is invalid and gives an empty QVariant, as does a role the
        // model does not serve.
        QVERIFY(!model.data(model.index(1), CompetitorPositionModel::OpacityRole).isValid());
        QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
    }

    // A steady field moves in place (coordinate role only); a new face in the
    // same row repaints it whole; a competitor leaving resets the list.
    void theFieldMovesInPlaceAndResetsWhenItChanges()
    {
        RaceCompetitors race;
        for (int id : {5, 9, 12})
            race.setPositionForCompetitor(competitor(id), at(t0, id, 46), RacePosition());
        race.setCurrentRaceTime(t0);
        auto* model = race.competitorPositionModel();
        // The spies start after the first step, so the insertion of the first three rows is not
        // counted.
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

        race.setCompetitorRemoved(competitor(12));
        race.setCurrentRaceTime(t0 + 20ms);
        QCOMPARE(removed.count(), 1);
        // Argument 2 is the last row of the range. Going from three competitors to two removes
        // rows 0 to 2 and inserts rows 0 to 1, instead of taking out the one row.
        QCOMPARE(removed[0][2].toInt(), 2);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted[0][2].toInt(), 1);

        race.setCompetitorRemoved(competitor(9));
        // One leaves and one joins before the next step, so the number stays at two and no reset
        // follows; id 7 takes the row that id 9 had.
        race.setPositionForCompetitor(competitor(7), at(t0, 7, 46), RacePosition());
        race.setCurrentRaceTime(t0 + 40ms);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed[0][2].value<QList<int>>(), QList<int>{CompetitorPositionModel::CoordinateRole});
        // An empty role list means all roles in Qt. Row 1 needs that, because colour and opacity
        // may differ with the new competitor.
        QVERIFY(changed[1][2].value<QList<int>>().isEmpty());
        QCOMPARE(changed[1][0].toModelIndex().row(), 1);
    }

    // The signal comes with every change of the number of lines, even when
    // the answer stays the same.
    void rankingAvailabilityFollowsTheNumberOfLines()
    {
        RaceCompetitors race;
        QSignalSpy available(&race, &RaceCompetitors::rankingAvailableChanged);
        // A ranking is available from two lines on. The steps 0 to 1, 1 to 2 and 2 to 3 signal
        // false, true and true; the first 0 and the repeated 2 signal nothing.
        const QList<int> lines{0, 1, 2, 2, 3};
        const QList<bool> readings{false, false, true, true, true};
        QList<QVariant> signalled;
        for (int i = 0; i < lines.size(); ++i) {
            race.setRanking(rankingOf(lines[i]));
            QCOMPARE(race.rankingAvailable(), readings[i]);
        }
        for (const auto& args : available)
            signalled.append(args[0]);
        // The extra parentheses keep the commas of the list from being read as separators of macro
        // arguments.
        QCOMPARE(signalled, (QList<QVariant>{false, true, true}));
    }

    void raceFinishedIsSignalledOnce()
    {
        RaceCompetitors race;
        QSignalSpy finished(&race, &RaceCompetitors::raceFinishedChanged);
        race.setRaceFinished(true);
        // Setting the value it already has must stay silent.
        race.setRaceFinished(true);
        QCOMPARE(finished.count(), 1);
        QVERIFY(race.raceFinished());
    }
};

// Makes the application object and runs the private slots. The moc output is included after it
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestRaceCompetitors)
#include "tst_racecompetitors.moc"
