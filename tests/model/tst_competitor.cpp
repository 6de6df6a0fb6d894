/*
 * Checks the types behind the standings: Competitor with its type queries, short name and ordering
 * by id, the colour palette, RankingLine with its four factories, and Ranking, which joins this
 * rider to a list of lines. Competitors are equal when their ids are, so comparing a line's
 * competitor with the original proves only the id. In these types -1 marks an unknown weight, a
 * missing rank or a power to weight ratio that cannot be computed, while missing differences are
 * empty optionals.
 */
#include "model/competitor.h"
#include "model/ranking.h"

#include <QTest>

using velomira::model::Competitor;
using velomira::model::Ranking;
using velomira::model::RankingLine;
using velomira::model::colorForCompetitor;

using namespace std::chrono_literals;

class TestCompetitor : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void typeQuestions_data();
    void typeQuestions();
    void shortName_data();
    void shortName();
    void equalityAndOrderById();
    void colorForCompetitor_data();
    // Inside this class the slot's name hides the free function of the same name, so the function
    // has to be called with its full namespace.
    void colorForCompetitor();

    void rankingLineFactories();
    void wattPerKg_data();
    void wattPerKg();
    void defaultRanking();
};

void TestCompetitor::defaults()
{
    const Competitor competitor;
    QCOMPARE(competitor.id(), 0);
    QVERIFY(competitor.name().isEmpty());
    // -1 means that the weight is unknown; wattPerKg() below depends on telling this apart from a
    // real weight.
    QCOMPARE(competitor.weightInKg(), -1.0);
    QCOMPARE(competitor.rideDate(), QDate::currentDate());
    QCOMPARE(competitor.color(), QColor(Qt::black));
    QCOMPARE(competitor.type(), Competitor::NONE);
    QCOMPARE(competitor.pacerDynamicWatts(), 0);
    QVERIFY(!competitor.isValid());
}

void TestCompetitor::typeQuestions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("question");
    // The numbers are cast to Competitor::Type, so the rows also fix the order of the enumerators
    // from 0 to 4.
    QTest::newRow("this rider") << 0 << "isThisRider";
    QTest::newRow("recorded") << 1 << "isRecordedCompetitor";
    QTest::newRow("live") << 2 << "isLiveCompetitor";
    QTest::newRow("pacer") << 3 << "isPacer";
    QTest::newRow("ghost") << 4 << "isFastestLapGhost";
}

void TestCompetitor::typeQuestions()
{
    QFETCH(int, type);
    QFETCH(QString, question);
    const Competitor c(1, "A", 70, QDate(2024, 1, 1), Qt::red, Competitor::Type(type));
    const QMap<QString, bool> answers = {
        {"isThisRider", c.isThisRider()},       {"isRecordedCompetitor", c.isRecordedCompetitor()},
        {"isLiveCompetitor", c.isLiveCompetitor()}, {"isPacer", c.isPacer()},
        {"isFastestLapGhost", c.isFastestLapGhost()},
    };
    // All five answers are checked for each type: the one named by the row must be true and the
    // other four false, so no two queries can overlap.
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        QCOMPARE(it.value(), it.key() == question);
    QVERIFY(c.isValid());
}

void TestCompetitor::shortName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("pacerWatts");
    QTest::addColumn<QString>("expected");

    // The column holds int, so the enumerator is converted once here and reused in the rows.
    const int recorded = Competitor::RECORDED;
    // Every word but the last is cut to its first letter, and the letters are joined: Anna Maria
    // Jansen gives A and M, then the full last word.
    QTest::newRow("three words") << "Anna Maria Jansen" << recorded << 0 << "AM Jansen";
    QTest::newRow("two words") << "Piet Jansen" << recorded << 0 << "P Jansen";
    // A hyphen separates words just as a blank does, so Anne-Marie gives two letters.
    QTest::newRow("hyphen") << "Anne-Marie Jansen" << recorded << 0 << "AM Jansen";
    QTest::newRow("one word") << "Jansen" << recorded << 0 << "Jansen";
    // Two blanks in a row must not produce an empty word or an extra blank in the result.
    QTest::newRow("two blanks") << "Piet  Jansen" << recorded << 0 << "P Jansen";
    QTest::newRow("one-letter word") << "J Jansen" << recorded << 0 << "J Jansen";
    // The accented literals reach QString as UTF-8, so this source has to stay saved in that
    // encoding.
    QTest::newRow("accented letters") << "Zoë Müller" << recorded << 0 << "Z Müller";
    QTest::newRow("empty") << "" << recorded << 0 << "";
    // A pacer gets its current wattage appended as W and the number, here 200.
    QTest::newRow("pacer") << "Coach" << int(Competitor::PACER) << 200 << "Coach W200";
    // The ghost's name is a phrase, so the shortening applied to recorded riders must not touch
    // it.
    QTest::newRow("ghost keeps full name") << "Fastest lap so far" << int(Competitor::FASTEST_LAP_GHOST)
                                           << 0 << "Fastest lap so far";
}

void TestCompetitor::shortName()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(int, pacerWatts);
    QFETCH(QString, expected);
    // Not const, because the wattage is not a constructor argument and has to be set afterwards.
    Competitor competitor(3, name, 70, QDate(2024, 1, 1), Qt::red, Competitor::Type(type));
    competitor.setPacerDynamicWatts(pacerWatts);
    QCOMPARE(competitor.shortName(), expected);
}

void TestCompetitor::equalityAndOrderById()
{
    const Competitor a(5, "A", 70, QDate(2024, 1, 1), Qt::red, Competitor::RECORDED);
    // Everything except the id differs from the first competitor, so equality can rest on nothing
    // else.
    const Competitor sameId(5, "B", 90, QDate(2023, 1, 1), Qt::blue, Competitor::LIVE);
    const Competitor other(6, "A", 70, QDate(2024, 1, 1), Qt::red, Competitor::RECORDED);
    QVERIFY(a == sameId);
    QVERIFY(!(a != sameId));
    QVERIFY(a != other);
    QVERIFY(a < other);
    QVERIFY(!(other < a));
    // Equal competitors must not order before one another, or sorted containers and sorting would
    // misbehave.
    QVERIFY(!(a < sameId));
}

void TestCompetitor::colorForCompetitor_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("first") << 0 << QColor(Qt::red);
    QTest::newRow("last of palette") << 11 << QColor(Qt::darkYellow);
    // The palette has 12 colours, so 12 starts again at index 0 and 13 lands on index 1.
    QTest::newRow("wraps") << 12 << QColor(Qt::red);
    QTest::newRow("thirteenth") << 13 << QColor(Qt::green);
    // Negative numbers wrap from the end: -1 maps to index 11. In C++ -1 % 12 is -1, so a bare
    // remainder would index before the palette.
    QTest::newRow("negative") << -1 << QColor(Qt::darkYellow);
}

void TestCompetitor::colorForCompetitor()
{
    QFETCH(int, n);
    QFETCH(QColor, expected);
    QCOMPARE(velomira::model::colorForCompetitor(n), expected);
}

void TestCompetitor::rankingLineFactories()
{
    const Competitor c(2, "Rider", 75, QDate(2024, 1, 1), Qt::red, Competitor::RECORDED);

    const auto full = RankingLine::createWithTimeDifferenceAndRankingNr(3, c, 4s, 12.5, 1000, 8.5, 250);
    QCOMPARE(full.rankingNr(), 3);
    QCOMPARE(full.competitor(), c);
    QVERIFY(full.hasTimeDifference());
    // The difference is held in microseconds, and the 4 s passed in convert without loss. The
    // optional is dereferenced only after the check above, since a failed QVERIFY leaves the test.
    QCOMPARE(*full.timeDifference(), std::chrono::microseconds(4s));
    QCOMPARE(*full.distanceDifference(), 12.5);
    QCOMPARE(full.distance(), 1000.0);
    QCOMPARE(full.speed(), 8.5);
    QCOMPARE(full.power(), 250);

    const auto unranked = RankingLine::createWithTimeDifferenceWithoutRankingNr(c, -2s, -3.0, 900, 8, 200);
    QCOMPARE(unranked.rankingNr(), -1);
    // Negative differences are kept with their sign, so they can't serve as a marker for a missing
    // one.
    QCOMPARE(*unranked.timeDifference(), std::chrono::microseconds(-2s));
    QCOMPARE(*unranked.distanceDifference(), -3.0);

    const auto rankedOnly = RankingLine::createWithoutTimeDifferenceWithRankingNr(1, c, 800, 7, 150);
    QCOMPARE(rankedOnly.rankingNr(), 1);
    QVERIFY(!rankedOnly.hasTimeDifference());
    // Both differences are left out together: a line without a time difference has no distance
    // difference either.
    QVERIFY(!rankedOnly.distanceDifference().has_value());
    QCOMPARE(rankedOnly.power(), 150);

    const auto bare = RankingLine::createWithoutTimeDifferenceWithoutRankingNr(c, 700, 6, 100);
    QCOMPARE(bare.rankingNr(), -1);
    QVERIFY(!bare.hasTimeDifference());
    QVERIFY(!bare.distanceDifference().has_value());
    QCOMPARE(bare.distance(), 700.0);
    // Neither a rank nor a difference is needed for a line to be valid, but a default constructed
    // line is not.
    QVERIFY(bare.isValid());
    QVERIFY(!RankingLine().isValid());
}

void TestCompetitor::wattPerKg_data()
{
    QTest::addColumn<double>("weight");
    QTest::addColumn<int>("power");
    QTest::addColumn<double>("expected");
    QTest::newRow("75 kg") << 75.0 << 300 << 4.0;
    QTest::newRow("unknown weight") << -1.0 << 300 << -1.0;
    // Weights under 1 kg are treated as unknown and give -1. Exactly 1 kg is accepted, so 300 W
    // come out as 300.
    QTest::newRow("below a kilogram") << 0.5 << 300 << -1.0;
    QTest::newRow("one kilogram") << 1.0 << 300 << 300.0;
}

void TestCompetitor::wattPerKg()
{
    QFETCH(double, weight);
    QFETCH(int, power);
    QFETCH(double, expected);
    const Competitor c(2, "Rider", weight, QDate(2024, 1, 1), Qt::red, Competitor::RECORDED);
    QCOMPARE(RankingLine::createWithoutTimeDifferenceWithoutRankingNr(c, 0, 0, power).wattPerKg(),
             expected);
}

void TestCompetitor::defaultRanking()
{
    const Ranking ranking;
    QVERIFY(!ranking.thisRider().isValid());
    QVERIFY(ranking.competitorRanking().empty());

    const Competitor me(1, "Me", 70, QDate(2024, 1, 1), Qt::red, Competitor::THIS_RIDER);
    const Competitor other(2, "Other", 70, QDate(2024, 1, 1), Qt::red, Competitor::RECORDED);
    // This rider is passed separately and also appears as a line of the list. The lines keep the
    // order in which they were given.
    const Ranking standings(me, {RankingLine::createWithoutTimeDifferenceWithRankingNr(1, other, 10, 1, 1),
                                 RankingLine::createWithoutTimeDifferenceWithRankingNr(2, me, 5, 1, 1)});
    QCOMPARE(standings.thisRider(), me);
    QCOMPARE(standings.competitorRanking().size(), size_t(2));
    QCOMPARE(standings.competitorRanking()[0].competitor(), other);
}

QTEST_GUILESS_MAIN(TestCompetitor)
#include "tst_competitor.moc"
