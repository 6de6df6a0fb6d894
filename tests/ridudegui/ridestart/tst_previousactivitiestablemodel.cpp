/*
 * Checks the table model behind a list of earlier rides: merging of repeated rides, ranks,
 * sorting, the text of each column and the marking of the rider's own rows. Each test builds a
 * model for rider "Ann", fills it through addActivities and reads it back through data, by column
 * or by custom role. Slots ending in _data supply the rows for the slot of the same name. Locale
 * and units are state outside the model that the expected texts depend on, so both are set before
 * a test runs.
 */
#include "ridudegui/ridestart/previousactivitiestablemodel.h"

#include "competitorfixtures.h"
#include "tests/support/testenvironment.h"

#include <QFont>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using velomira::model::ActivitySummary;
using velomira::ridudegui::PreviousActivitiesTableModel;
using velomira::test::earlierRide;
using velomira::test::setUnits;
using Model = PreviousActivitiesTableModel;

namespace {

const QDate kDay(2021, 12, 30);

// Collects one role's text from each row in the model's current order. Column 0 will do for each
// custom role, because the role and not the column picks the value.
QStringList roleColumn(const Model& model, int role)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row, 0), role).toString();
    return texts;
}

} // namespace

class TestPreviousActivitiesTableModel : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    // Runs before each data row as well, so the "Imperial" row of displayTexts cannot leave its
    // units to a later test.
    void init() { setUnits("Metric"); }

    // Rows are one per distinct ride; the last one given wins.
    void sameRidesAreMerged_data()
    {
        QTest::addColumn<bool>("oneCall");
        QTest::addColumn<QList<int>>("secondsOfSecond");
        QTest::addColumn<QList<QDate>>("daysOfSecond");
        QTest::addColumn<int>("rows");
        QTest::newRow("same ride in one list") << true << QList<int>{600} << QList<QDate>{kDay} << 1;
        QTest::newRow("same ride in two calls") << false << QList<int>{600} << QList<QDate>{kDay} << 1;
        QTest::newRow("one second apart") << true << QList<int>{601} << QList<QDate>{kDay} << 2;
        QTest::newRow("another day") << true << QList<int>{600} << QList<QDate>{kDay.addDays(1)} << 2;
    }

    void sameRidesAreMerged()
    {
        QFETCH(bool, oneCall);
        QFETCH(QList<int>, secondsOfSecond);
        QFETCH(QList<QDate>, daysOfSecond);
        QFETCH(int, rows);
        Model model("Ann");
        // The rides differ in power, 180 W against 250 W, but power plays no part in telling rides
        // apart: with rider, day and seconds equal they collapse into one row. Finding "250 W" in
        // it shows that the later ride replaced the earlier.
        const ActivitySummary first = earlierRide("Bob", kDay, 600, 180);
        const ActivitySummary second = earlierRide("Bob", daysOfSecond.first(), secondsOfSecond.first(), 250, 10000, 18);
        if (oneCall) {
            model.addActivities({first, second});
        } else {
            model.addActivities({first});
            model.addActivities({second});
        }
        QCOMPARE(model.rowCount(), rows);
        if (rows == 1)
            QCOMPARE(model.data(model.index(0, 4)).toString(), "250 W");
    }

    void ranksFollowFinishTimeWhateverTheOrder()
    {
        Model model("Ann");
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        model.addActivities({earlierRide("Cy", kDay, 900, 150), earlierRide("Ann", kDay, 700, 300),
                             earlierRide("Bob", kDay, 700, 200), earlierRide("Dee", kDay, 800, 400)});
        // Ann and Bob tie at 700 s, which leaves their order open, so the first two names are
        // skipped. Dee (800 s) and Cy (900 s) must follow, sorted by finish time even before a
        // call to sort.
        QCOMPARE(roleColumn(model, Model::riderRole).mid(2), QStringList({"Dee", "Cy"}));
        QCOMPARE(roleColumn(model, Model::rankRole), QStringList({"1", "2", "3", "4"}));

        model.sort(4, Qt::DescendingOrder);
        QCOMPARE(roleColumn(model, Model::riderRole), QStringList({"Dee", "Ann", "Bob", "Cy"}));
        // Rank goes with finish time, not with the row: sorted by power from 400 W down to 150 W,
        // Dee leads the table with rank 3 and Cy ends it with rank 4.
        const QStringList ranks = roleColumn(model, Model::rankRole);
        QCOMPARE(ranks.first(), "3");
        QCOMPARE(ranks.last(), "4");
        // Equal finish times get two different, consecutive ranks.
        QCOMPARE(QSet<QString>({ranks.at(1), ranks.at(2)}), QSet<QString>({"1", "2"}));
        QCOMPARE(model.data(model.index(0, 0)).toInt(), 3);

        // Out-of-range columns reset without reordering.
        const QStringList before = roleColumn(model, Model::riderRole);
        model.sort(7, Qt::AscendingOrder);
        model.sort(-1, Qt::AscendingOrder);
        QCOMPARE(roleColumn(model, Model::riderRole), before);
        // One reset for addActivities and one for each of the three sort calls make four, the two
        // with a bad column included. New rows are announced by the reset too, not by
        // rowsInserted.
        QCOMPARE(resets.count(), 4);
        QCOMPARE(inserts.count(), 0);

        model.reset();
        QCOMPARE(model.rowCount(), 0);
        model.sort(2, Qt::AscendingOrder);
        model.addActivities({});
        QCOMPARE(model.rowCount(), 0);
    }

    void sortingUsesRawValues_data()
    {
        QTest::addColumn<int>("column");
        // Carried as int, since QFETCH must name exactly the type of the column, and cast back to
        // Qt::SortOrder for the call.
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("riders");
        // Ann: 700 s, 300 W, 9000 m on day 3; Bob: 1000 s, 90 W, 20000 m on day 1; cy: 650 s, 1000 W, 5000 m on day 2.
        QTest::newRow("rider ascending, case-sensitive") << 1 << int(Qt::AscendingOrder) << QStringList{"Ann", "Bob", "cy"};
        // The days run across the year end, from 30 December 2021 to Ann's 1 January 2022.
        // Compared as text, her date would come last here instead of first.
        QTest::newRow("date descending") << 2 << int(Qt::DescendingOrder) << QStringList{"Ann", "cy", "Bob"};
        QTest::newRow("finish time") << 3 << int(Qt::AscendingOrder) << QStringList{"cy", "Ann", "Bob"};
        // As text, "1000 W" sorts before "300 W" and "90 W", which would reverse this order.
        QTest::newRow("power, not its text") << 4 << int(Qt::AscendingOrder) << QStringList{"Bob", "Ann", "cy"};
        // Speed is derived from distance and time: Bob has 20000 m / 1000 s = 20 m/s, Ann about
        // 12.9 and cy about 7.7.
        QTest::newRow("speed descending") << 6 << int(Qt::DescendingOrder) << QStringList{"Bob", "Ann", "cy"};
    }

    void sortingUsesRawValues()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QStringList, riders);
        Model model("Ann");
        model.addActivities({earlierRide("Ann", kDay.addDays(2), 700, 300, 9000), earlierRide("Bob", kDay, 1000, 90, 20000),
                             earlierRide("cy", kDay.addDays(1), 650, 1000, 5000)});
        model.sort(column, Qt::SortOrder(order));
        QCOMPARE(::roleColumn(model, Model::riderRole), riders);
    }

    void displayTexts_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("watts");
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QStringList>("texts");
        // 3725 s is 3600 + 2 * 60 + 5. 36000 m in that time is 9.66 m/s, or 34.8 km/h, and 240 W
        // shown as 3.0 W/Kg means a weight of 80 kg.
        QTest::newRow("over an hour") << 3725 << 240 << 36000.0 << "Metric"
                                      << QStringList{"1", "Bob", "30 Dec 2021", "1:02:05", "240 W", "3.0 W/Kg", "34.8 km/h"};
        // Times under ten minutes get a leading space, as wide as "12:34". Zero power reads "-" in
        // both power columns, while zero distance still gives a speed.
        QTest::newRow("under ten minutes") << 307 << 0 << 0.0 << "Metric"
                                           << QStringList{"1", "Bob", "30 Dec 2021", " 5:07", "-", "-", "0.0 km/h"};
        QTest::newRow("imperial") << 754 << 80 << 10000.0 << "Imperial"
                                  << QStringList{"1", "Bob", "30 Dec 2021", "12:34", "80 W", "1.0 W/Kg", "29.7 mph"};
    }

    void displayTexts()
    {
        QFETCH(int, seconds);
        QFETCH(int, watts);
        QFETCH(double, metres);
        QFETCH(QString, units);
        QFETCH(QStringList, texts);
        setUnits(units);
        Model model("Ann");
        model.addActivities({earlierRide("Bob", kDay, seconds, watts, metres)});
        QStringList shown;
        for (int c = 0; c < model.columnCount(); ++c)
            shown << model.data(model.index(0, c)).toString();
        QCOMPARE(shown, texts);
        // Relies on the roles being numbered in column order, so that role - rankRole indexes the
        // texts; a role inserted between them breaks this. Column 5 is asked throughout to show
        // that the role decides.
        for (int role = Model::rankRole; role <= Model::speedRole; ++role)
            QCOMPARE(model.data(model.index(0, 5), role).toString(), texts.at(role - Model::rankRole));
        // Column 7 and row 1 each lie one past the end and must give an invalid QVariant.
        QVERIFY(!model.data(model.index(0, 7)).isValid());
        QVERIFY(!model.data(model.index(1, 0), Model::riderRole).isValid());
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), "Finish Time");
    }

    void ownRowsAreMarkedByExactName()
    {
        Model model("Ann");
        model.addActivities({earlierRide("Ann", kDay, 600), earlierRide("ann", kDay, 700)});
        QCOMPARE(model.data(model.index(0, 0), Model::isOwnRiderRole).toBool(), true);
        QCOMPARE(model.data(model.index(1, 0), Model::isOwnRiderRole).toBool(), false);
        // Checked at column 2, not at the rider's name, because the marking covers other cells of
        // the row too.
        QCOMPARE(model.data(model.index(0, 2), Qt::FontRole).value<QFont>().weight(), QFont::Bold);
        QCOMPARE(model.data(model.index(1, 2), Qt::FontRole).value<QFont>().weight(), QFont::Normal);
        QVERIFY(model.data(model.index(0, 2), Qt::BackgroundRole).isValid());
        QVERIFY(!model.data(model.index(1, 2), Qt::BackgroundRole).isValid());
        const QHash<int, QByteArray> names = model.roleNames();
        QCOMPARE(names.size(), 8);
        QVERIFY(!names.values().contains("display"));
    }
};

QTEST_MAIN(TestPreviousActivitiesTableModel)
#include "tst_previousactivitiestablemodel.moc"
