/*
 * Checks the texts and row changes RankingListModel produces from a Ranking. The tests build
 * rankings from a few helper lines, hand them to the model or straight to its formatting methods,
 * and compare names, gaps, speeds and power per weight. Units come from the settings through a
 * cache, so they are set back to metric before every test and data row. Row signals are spied on
 * to tell an update in place from a full replacement.
 */
#include "ridudegui/panels/rankinglistmodel.h"

#include "model/unitconverter.h"
#include "tests/support/testenvironment.h"

#include <QLocale>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using velomira::model::Competitor;
using velomira::model::Ranking;
using velomira::model::RankingLine;
using velomira::ridudegui::RankingListModel;
using std::chrono::microseconds;

namespace {

// Shared by the rider and all others, so one date text serves every expected name.
const QDate rideDate(2024, 5, 17);

Competitor rider(const QString& name = QStringLiteral("Anna Maria Berg"))
{
    return Competitor(1, name, 60, rideDate, Qt::black, Competitor::THIS_RIDER);
}

Competitor other(int id, const QString& name, double weight = 70, Competitor::Type type = Competitor::RECORDED)
{
    return Competitor(id, name, weight, rideDate, Qt::red, type);
}

// A positive gap means behind the rider. The rank is always 2, whatever place the line takes in
// the ranking.
RankingLine gapLine(const Competitor& c, double seconds, double metres)
{
    return RankingLine::createWithTimeDifferenceAndRankingNr(
        2, c, microseconds(qint64(seconds * 1e6)), metres, 1000, 9, 210);
}

// The rider's line always comes first, so even 0 gives one line. ranking(3) adds riders 1 s and 10
// m, then 2 s and 20 m behind.
Ranking ranking(int lines)
{
    std::vector<RankingLine> all;
    all.push_back(RankingLine::createWithTimeDifferenceAndRankingNr(1, rider(), microseconds(0), 0, 1000, 9, 200));
    for (int i = 1; i < lines; ++i)
        all.push_back(gapLine(other(10 + i, QStringLiteral("Rider %1").arg(i)), i, i * 10.0));
    return Ranking(rider(), all);
}

// Finds the role by the name QML uses. A name the model does not know gives key 0, which is
// Qt::DisplayRole, so a misspelling shows up as a wrong text and not as an error.
QString roleText(const RankingListModel& model, int row, const char* role)
{
    return model.data(model.index(row), model.roleNames().key(role)).toString();
}

} // namespace

class TestRankingListModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_env;

    // The converter remembers the unit system, so writing the setting alone would leave the old
    // units in use; the cache has to be dropped afterwards.
    void useUnits(bool imperial)
    {
        QSettings().setValue("units", imperial ? "Imperial" : "Metric");
        velomira::model::UnitConverter::invalidateSystemCache();
    }

private slots:
    void initTestCase() { m_env = std::make_unique<velomira::test::TestEnvironment>(); }
    // Qt Test runs this before each data row too, so an imperial row cannot affect the next one.
    // The environment is already there, as initTestCase runs first.
    void init() { useUnits(false); }

    // A ranking of the same length updates every row in place; another
    // length removes all rows and inserts the new ones.
    void sameLengthUpdatesInPlaceOtherwiseResets()
    {
        RankingListModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setRanking(ranking(3));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(inserted.count(), 1);

        model.setRanking(ranking(3));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(removed.count(), 0);
        // One signal covers rows 0 to 2, and its empty role list means every role may have
        // changed.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 0);
        QCOMPARE(changed[0][1].toModelIndex().row(), 2);
        QVERIFY(changed[0][2].value<QList<int>>().isEmpty());

        model.setRanking(ranking(4));
        QCOMPARE(removed.count(), 1);
        // From three to four lines, rows 0 to 2 go and rows 0 to 3 come; the three rows are not
        // kept with one appended.
        QCOMPARE(removed[0][2].toInt(), 2);
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(inserted[1][2].toInt(), 3);

        // Built by hand because ranking() gives at least one line. Without rows the longest name
        // is an empty string.
        model.setRanking(Ranking(rider(), {}));
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.longestName(), QString());
        QVERIFY(!model.data(model.index(0), RankingListModel::NameRole).isValid());
    }

    // The rider's earlier rides carry the rider's name: the date tells them apart.
    void namesGetTheDateWhenTheyCouldBeMistaken_data()
    {
        QTest::addColumn<Competitor>("competitor");
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<QString>("shortName");
        // All words but the last shrink to their first letter, with its case kept: "Jan van Dijk"
        // becomes "Jv Dijk".
        QTest::newRow("another rider") << other(5, QStringLiteral("Jan van Dijk")) << false << QStringLiteral("Jv Dijk");
        QTest::newRow("rider's earlier ride") << other(6, QStringLiteral("Anna Maria Berg")) << true << QStringLiteral("AM Berg");
        QTest::newRow("no name") << other(7, QString()) << true << QString();
        // The rider has the same name as the earlier ride above but gets no date: the kind of
        // competitor counts, not just the name.
        QTest::newRow("the rider") << rider() << false << QStringLiteral("AM Berg");
    }
    void namesGetTheDateWhenTheyCouldBeMistaken()
    {
        QFETCH(Competitor, competitor);
        QFETCH(bool, withDate);
        QFETCH(QString, shortName);
        RankingListModel model;
        model.setRanking(Ranking(rider(), {gapLine(competitor, 1, 1), gapLine(other(9, "X"), 1, 1)}));
        // Formatted with the system locale's short format, so the expectation holds whatever
        // locale the tests run under.
        const QString date = QLocale::system().toString(rideDate, QLocale::system().dateFormat(QLocale::ShortFormat));
        // With an empty name the pattern would leave a leading blank, which simplified() takes
        // away.
        const QString expected = withDate ? QStringLiteral("%1 %2").arg(shortName, date).simplified() : shortName;
        QCOMPARE(roleText(model, 0, "name"), expected);
    }

    void timeAndDistanceGaps_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("distance");
        // Seconds are cut, not rounded: 5.7 shows as 05.
        QTest::newRow("behind") << 5.7 << 25.3 << "+ 0m05s" << "+ 25 m";
        QTest::newRow("ahead") << -75.0 << -1200.0 << "- 1m15s" << "- 1.20 km";
        // 3725 s is 3600 + 2 * 60 + 5. The 0.3 m round to 0, and a zero distance carries no sign.
        QTest::newRow("an hour behind") << 3725.0 << 0.3 << "+ 1h02m05s" << "0 m";
        // A time gap that cuts to zero keeps a blank where the sign would be; the distance has no
        // such blank.
        QTest::newRow("under a second") << -0.4 << -0.49 << " 0m00s" << "0 m";
    }
    void timeAndDistanceGaps()
    {
        QFETCH(double, seconds);
        QFETCH(double, metres);
        QFETCH(QString, time);
        QFETCH(QString, distance);
        RankingListModel model;
        const RankingLine line = gapLine(other(3, "A B"), seconds, metres);
        // The model holds no ranking here: both texts depend only on the line passed in and the
        // units.
        QCOMPARE(model.timeDifferenceToText(line), time);
        QCOMPARE(model.distanceDifferenceToText(line), distance);
    }

    // Without a time gap the distance ridden takes the gap's place.
    void linesWithoutATimeGap_data()
    {
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<double>("distance");
        QTest::addColumn<QString>("time");
        QTest::newRow("km") << false << 1250.0 << "1.25 km";
        QTest::newRow("metres") << false << 523.0 << "523 m";
        // 523 / 0.9144 is about 571.96, shown as 572.
        QTest::newRow("yards") << true << 523.0 << "572 y";
        // 1690 / 1609.344 is about 1.05.
        QTest::newRow("miles") << true << 1690.0 << "1.05 mi";
        QTest::newRow("nothing ridden") << false << 0.0 << "";
    }
    void linesWithoutATimeGap()
    {
        QFETCH(bool, imperial);
        QFETCH(double, distance);
        QFETCH(QString, time);
        useUnits(imperial);
        RankingListModel model;
        const RankingLine line =
            RankingLine::createWithoutTimeDifferenceWithoutRankingNr(other(3, "A"), distance, 9, 200);
        QCOMPARE(model.timeDifferenceToText(line), time);
        QCOMPARE(model.distanceDifferenceToText(line), QString());
        // A line with a default-made competitor gives no text, even where there is a distance to
        // show.
        const RankingLine invalid =
            RankingLine::createWithoutTimeDifferenceWithoutRankingNr(Competitor(), distance, 9, 200);
        QCOMPARE(model.timeDifferenceToText(invalid), QString());
    }

    void speedsAndWeights_data()
    {
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("weight");
        QTest::addColumn<QString>("speedText");
        QTest::addColumn<QString>("wpkg");
        // 9 m/s * 3.6 is 32.4 km/h, and 210 W / 70 kg is 3.0.
        QTest::newRow("metric") << false << 9.0 << 70.0 << "32.4 km/h" << "3.0";
        // Only the speed changes with the units; power stays per kilogram.
        QTest::newRow("imperial") << true << 9.0 << 70.0 << "20.1 mph" << "3.0";
        // 0.5 kg counts as no weight: the result is -1.0 and not 210 / 0.5 = 420. Standing still
        // leaves the speed blank.
        QTest::newRow("standing, no weight") << false << 0.0 << 0.5 << "" << "-1.0";
    }
    void speedsAndWeights()
    {
        QFETCH(bool, imperial);
        QFETCH(double, speed);
        QFETCH(double, weight);
        QFETCH(QString, speedText);
        QFETCH(QString, wpkg);
        useUnits(imperial);
        RankingListModel model;
        const RankingLine line =
            RankingLine::createWithoutTimeDifferenceWithRankingNr(4, other(3, "A", weight), 100, speed, 210);
        model.setRanking(Ranking(rider(), {line, line}));
        QCOMPARE(roleText(model, 0, "speed"), speedText);
        QCOMPARE(roleText(model, 0, "wpkg"), wpkg);
        // The rank is the line's own number, 4, not derived from row 0.
        QCOMPARE(model.data(model.index(0), RankingListModel::RankRole).toInt(), 4);
        QCOMPARE(model.data(model.index(0), RankingListModel::ThisRiderRole).toBool(), false);
    }

    // The widest name, measured in the panel's font.
    void longestNameIsTheWidest()
    {
        RankingListModel model;
        // The widest name stands in the middle, so taking the first or the last would fail. Widths
        // are compared and returned in the short form, hence "V Longname".
        model.setRanking(Ranking(rider(), {gapLine(other(3, "Short"), 1, 1), gapLine(other(4, "Very Longname"), 1, 1),
                                           gapLine(other(5, "Olaf"), 2, 1)}));
        QCOMPARE(model.longestName(), QStringLiteral("V Longname"));
    }
};

// Supplies the GUI application object that measuring text in a font needs.
QTEST_MAIN(TestRankingListModel)
#include "tst_rankinglistmodel.moc"
