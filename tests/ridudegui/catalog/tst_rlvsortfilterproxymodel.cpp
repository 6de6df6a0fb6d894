/*
 * Checks which rides RlvSortFilterProxyModel lets through, and in what order, for its filters and
 * sort fields. A Fixture puts the proxy over a VideoListModel; a test sets filters or a sort field
 * and compares the displayed names from top to bottom. Ride times and finished downloads live
 * outside the source model, in the fixture's own tables, so after changing them under an active
 * filter a test tells the proxy through onRideTimesChanged() or onPreDownloadsChanged().
 */
#include "ridudegui/catalog/rlvsortfilterproxymodel.h"
#include "ridudegui/catalog/videolistmodel.h"

#include "catalogfixtures.h"

#include <QtTest>

#include <cmath>

using velomira::ridudegui::RlvSortFilterProxyModel;
using velomira::ridudegui::VideoListModel;

using catalogfixtures::make;
using catalogfixtures::Ride;
using velomira::model::RealLifeVideo;

namespace {

// Ride times by ride id; an id not in the table is still being estimated.
struct Fixture
{
    // The lambda looks the time up at the moment of the call, so a test may fill times after
    // construction. An id without an entry gives -1. Because it captures this, the fixture must
    // stay where it was built.
    explicit Fixture(std::vector<RealLifeVideo> rides)
        : proxy(preDownloads, [this](const RealLifeVideo& rlv) { return times.value(rlv.id(), -1); })
    {
        source.setVideos(rides);
        proxy.setSourceModel(&source);
    }

    // Reads the rows in proxy order, so one comparison covers both what was filtered out and how
    // the rest is sorted.
    QStringList names() const
    {
        QStringList result;
        for (int row = 0; row < proxy.rowCount(); ++row)
            result.append(proxy.index(row, 0).data(Qt::DisplayRole).toString());
        return result;
    }

    // The order of these members matters: the proxy's constructor takes preDownloads and a lambda
    // over times, so both must exist first. Destruction runs backwards, so the proxy goes before
    // its source.
    catalogfixtures::PreDownloads preDownloads;
    QHash<int, int> times;
    VideoListModel source;
    RlvSortFilterProxyModel proxy;
};

} // namespace

class TestRlvSortFilterProxyModel : public QObject
{
    Q_OBJECT

private slots:
    void searchTextMatchesFoldedNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"Côte de Blanc", "Cote Rotie", "Co te Bay", "L Alpe", "LAlpe", "Gravel Loop", "Dusty"};
        // The typed ô matches an o with or without a space after it, so Cote and Co te are both
        // found. The plain cote of the next row finds just the unbroken word.
        QTest::newRow("accent folds to optional space") << "Côte" << QStringList{"Cote Rotie", "Co te Bay"};
        QTest::newRow("case") << "cote" << QStringList{"Cote Rotie"};
        // The typed apostrophe stands for a space or for nothing at all.
        QTest::newRow("apostrophe") << "l'alpe" << QStringList{"L Alpe", "LAlpe"};
        // A bracket or plus has a meaning in regular expressions; typed alone it must neither
        // break the search nor empty the list.
        QTest::newRow("lone bracket hides nothing") << "(" << all;
        QTest::newRow("lone plus hides nothing") << "+" << all;
        // Dusty has no gravel in its name and is found through its ride type. With "Gravel road"
        // in the next row the type still matches, but Gravel Loop drops out because its name lacks
        // the whole text.
        QTest::newRow("gravel also matches the ride type") << "gravel" << QStringList{"Gravel Loop", "Dusty"};
        QTest::newRow("gravel in longer text") << "Gravel road" << QStringList{"Dusty"};
        QTest::newRow("empty") << "" << all;
    }
    void searchTextMatchesFoldedNames()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        std::vector<RealLifeVideo> rides;
        int id = 0;
        for (const char* name : {"Côte de Blanc", "Cote Rotie", "Co te Bay", "L Alpe", "LAlpe", "Gravel Loop"})
            rides.push_back(make({.id = ++id, .name = QString::fromUtf8(name)}));
        rides.push_back(make({.id = ++id, .name = QStringLiteral("Dusty"), .type = velomira::model::RideType(2)}));
        Fixture f(rides);
        // 99 is no known field, which sorts by name.
        f.proxy.setSortField(99);
        f.proxy.setNameFilter(text, false);
        QStringList expected = shown;
        // Sorted the way the proxy sorts names, so the data rows may list their rides in any
        // order.
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(f.names(), expected);
    }

    void rangesAndCountryAreInclusiveAndExact()
    {
        // The two gains lie on either side of the rounding point: with a top of 1000, 1000.4
        // counts as 1000 and passes, while 1000.5 counts as 1001 and does not.
        std::vector<RealLifeVideo> rides{make({.id = 1, .name = QStringLiteral("Low"), .gain = 1000.4}),
                                         make({.id = 2, .name = QStringLiteral("High"), .gain = 1000.5}),
                                         make({.id = 3, .name = QStringLiteral("Lower"), .country = QStringLiteral("france")})};
        // The test turns on a tenth of a metre, so first make sure the built profile really has
        // the gain that was asked for.
        QVERIFY(std::abs(rides[0].profile().elevationGain() - 1000.4) < 1e-6);
        Fixture f(rides);
        f.proxy.setSortField(RlvSortFilterProxyModel::Name);
        f.proxy.setElevationGainRange(0, 1000);
        QCOMPARE(f.names(), (QStringList{"Low", "Lower"}));
        // Widened so that all three rides pass again and the country alone decides. The country is
        // compared with its case: France does not find france.
        f.proxy.setElevationGainRange(0, 10000);
        f.proxy.setCountryFilter(QStringLiteral("France"));
        QCOMPARE(f.names(), QStringList());
        f.proxy.setCountryFilter(QStringLiteral("france"));
        QCOMPARE(f.names(), (QStringList{"Lower"}));
    }

    void rideTimeRangeIsInclusiveAndLetsUnknownTimesPass()
    {
        Fixture f({make({.id = 1, .name = QStringLiteral("A")}), make({.id = 2, .name = QStringLiteral("B")}),
                   make({.id = 3, .name = QStringLiteral("C")})});
        // 3600 is the top of the range and passes, 3601 is one second over, and ride 3 has no time
        // yet, so it passes as unknown.
        f.times = {{1, 3600}, {2, 3601}};
        f.proxy.setSortField(RlvSortFilterProxyModel::Name);
        f.proxy.setEstimatedRideTimeRange(0, 3600);
        QCOMPARE(f.names(), (QStringList{"A", "C"}));
        // Now 5000 is known to be over 3600 and C must go. The table sends no signal of its own,
        // hence the call that follows.
        f.times[3] = 5000;
        f.proxy.onRideTimesChanged();
        QCOMPARE(f.names(), (QStringList{"A"}));
    }

    void sortsByTheChosenField_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("release date newest first, invalid last") << 0 << QStringList{"b", "a", "C", "d"};
        QTest::newRow("name case-insensitive") << 1 << QStringList{"a", "b", "C", "d"};
        QTest::newRow("ride time, unknown last") << 3 << QStringList{"C", "a", "b", "d"};
        // C has 9, b and a have 5 each, d has 1. b comes before a because it was first in the
        // source, not by name.
        QTest::newRow("popularity, ties keep source order") << 6 << QStringList{"C", "b", "a", "d"};
        QTest::newRow("unknown field is name") << 99 << QStringList{"a", "b", "C", "d"};
    }
    void sortsByTheChosenField()
    {
        QFETCH(int, field);
        QFETCH(QStringList, order);
        Fixture f({make({.id = 1, .name = "b", .released = QDate(2025, 5, 1), .popularity = 5}),
                   make({.id = 2, .name = "a", .released = QDate(2024, 5, 1), .popularity = 5}),
                   make({.id = 3, .name = "C", .released = QDate(2023, 5, 1), .popularity = 9}),
                   make({.id = 4, .name = "d", .released = QDate(), .popularity = 1})});
        f.times = {{1, 300}, {2, 200}, {3, 100}};
        f.proxy.setSortField(field);
        QCOMPARE(f.names(), order);
    }

    void completedOptionPicksByFlag_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << 0 << QStringList{"done", "fav", "plan", "todo"};
        QTest::newRow("not completed") << 1 << QStringList{"plan", "todo"};
        QTest::newRow("completed") << 2 << QStringList{"done", "fav"};
        // The ride fav is both favourite and completed, so it shows that this option does not look
        // at the completed flag.
        QTest::newRow("favourites whatever completed") << 3 << QStringList{"fav"};
        QTest::newRow("scheduled") << 4 << QStringList{"plan"};
        QTest::newRow("unknown lets all pass") << 17 << QStringList{"done", "fav", "plan", "todo"};
    }
    void completedOptionPicksByFlag()
    {
        QFETCH(int, option);
        QFETCH(QStringList, shown);
        Fixture f({make({.id = 1, .name = "done", .completed = true}),
                   make({.id = 2, .name = "fav", .favorite = true, .completed = true}),
                   make({.id = 3, .name = "plan", .scheduled = true}), make({.id = 4, .name = "todo"})});
        f.proxy.setSortField(RlvSortFilterProxyModel::Name);
        f.proxy.setFilterCompleted(option);
        QCOMPARE(f.names(), shown);
    }

    void preDownloadsAndLiveRidersFilter()
    {
        Fixture f({make({.id = 1, .name = "a"}), make({.id = 2, .name = "b"})});
        f.proxy.setSortField(RlvSortFilterProxyModel::Name);
        f.proxy.setFilterOnlyPreDownloaded(true);
        QCOMPARE(f.names(), QStringList());
        // A download that finishes while the list shows appears at once.
        f.preDownloads.present.insert(2);
        f.proxy.onPreDownloadsChanged();
        QCOMPARE(f.names(), (QStringList{"b"}));
        f.proxy.setFilterOnlyPreDownloaded(false);
        f.proxy.setFilterOnlyRidesWithOtherRiders(true);
        // Unlike the download set, this count belongs to the source model, which announces the
        // change itself; the proxy needs no extra call.
        f.source.updateNrOfSessionsPerRideMap(1, 2);
        QCOMPARE(f.names(), (QStringList{"a"}));
    }
};

QTEST_MAIN(TestRlvSortFilterProxyModel)
#include "tst_rlvsortfilterproxymodel.moc"
