/*
 * Tests the back-end of one catalogue tab over the real list and sort/filter models, with made-up
 * rides and no page. Each test builds its own chain, in which rides go into the source model, pass
 * the proxy's filters and order, and are read back through the back-end by row. Changes are made
 * at either end, and signal spies count what the back-end reports, including that it stays silent
 * when nothing changed. The settings object is shared by all tests and made once before the first.
 */
#include "ridudegui/catalog/catalogbackend.h"

#include "config/velomirasettings.h"
#include "ridudegui/catalog/rlvsortfilterproxymodel.h"
#include "ridudegui/catalog/videolistmodel.h"
#include "ridudegui/controls/ridetimeestimates.h"
#include "tests/support/testenvironment.h"

#include "catalogfixtures.h"

#include <QSignalSpy>
#include <QtTest>

using velomira::ridudegui::RlvSortFilterProxyModel;
using velomira::ridudegui::VideoListModel;

using catalogfixtures::make;
using velomira::model::RealLifeVideo;
using velomira::ridudegui::CatalogBackend;
using velomira::ridudegui::RideTimeEstimates;

namespace {

// One tab with all it stands on. The proxy and the back-end are given members of this struct, and
// the time lookup captures this, so a Tab must stay where it was made.
struct Tab
{
    Tab(std::vector<RealLifeVideo> rides, bool web, velomira::config::VelomiraSettings& settings)
        : estimates([](const RealLifeVideo& rlv) { return RideTimeEstimates::Inputs{{80.0, 9.0, rlv.maximumSpeed()}, 200.0}; },
                    QString()),
          proxy(preDownloads, [this](const RealLifeVideo& rlv) { return times.value(rlv.id(), -1); })
    {
        // Rides passed to the constructor are in place before the back-end exists. A test that
        // wants to see them arrive starts with an empty list and calls setVideos itself.
        source.setVideos(rides);
        proxy.setSourceModel(&source);
        backend = std::make_unique<CatalogBackend>(&proxy, estimates, settings, web);
    }

    catalogfixtures::PreDownloads preDownloads;
    // Ride times by ride id for the proxy; an id that is not in here reads as -1.
    QHash<int, int> times;
    RideTimeEstimates estimates;
    VideoListModel source;
    RlvSortFilterProxyModel proxy;
    // Declared last and so destroyed first, before the models and estimates it works on.
    std::unique_ptr<CatalogBackend> backend;
};

// Newest first and best rated first both give Bravo, Charlie, Alpha, the order in which the tests
// meet them by default; by name it is Alpha, Bravo, Charlie.
std::vector<RealLifeVideo> threeRides()
{
    return {make({.id = 1, .name = "Alpha", .released = QDate(2020, 1, 1), .rating = 3.0f}),
            make({.id = 2, .name = "Bravo", .released = QDate(2022, 1, 1), .rating = 5.0f}),
            make({.id = 3, .name = "Charlie", .released = QDate(2021, 1, 1), .rating = 4.0f})};
}

} // namespace

class TestCatalogBackend : public QObject
{
    Q_OBJECT

private:
    // Declared before the settings so that it outlives them.
    std::unique_ptr<velomira::test::TestEnvironment> m_environment;
    std::unique_ptr<velomira::config::VelomiraSettings> m_settings;

private slots:
    void initTestCase()
    {
        m_environment = std::make_unique<velomira::test::TestEnvironment>();
        m_settings = std::make_unique<velomira::config::VelomiraSettings>();
    }

    // Follows the selection through arriving rides, a new order and a filter without matches.
    void everyChangeOfTheRowsSelectsTheFirstRow()
    {
        Tab tab({}, true, *m_settings);
        CatalogBackend& b = *tab.backend;
        QSignalSpy selected(&b, &CatalogBackend::rowSelected);
        tab.source.setVideos(threeRides());
        QCOMPARE(b.currentRow(), 0);
        QCOMPARE(b.ridesFound(), 3);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.last().at(0).value<RealLifeVideo>().name(), QStringLiteral("Bravo"));

        // The same first ride, already selected: nothing new.
        b.applyNameFilter(QString());
        QCOMPARE(selected.count(), 1);

        // Row 2 is Alpha in the default order. Sorting by field 1 puts Alpha first, and the
        // selection goes back to row 0.
        b.selectRow(2);
        QCOMPARE(b.currentRow(), 2);
        b.applySortField(1);
        QCOMPARE(b.currentRow(), 0);
        QCOMPARE(selected.last().at(0).value<RealLifeVideo>().name(), QStringLiteral("Alpha"));

        const int before = selected.count();
        b.applyNameFilter(QStringLiteral("nothing like it"));
        // With no rows left there is no current row, and no ride is announced. Once rows return,
        // the first one is announced again, although Alpha was also the last ride reported.
        QCOMPARE(b.currentRow(), -1);
        QCOMPARE(selected.count(), before);
        b.applyNameFilter(QString());
        QCOMPARE(selected.count(), before + 1);
        QCOMPARE(selected.last().at(0).value<RealLifeVideo>().name(), QStringLiteral("Alpha"));
    }

    // Covers selection by row, which ignores rows outside the list, and by ride id, which reports
    // whether the ride is shown.
    void selectingChecksTheRow()
    {
        Tab tab(threeRides(), true, *m_settings);
        CatalogBackend& b = *tab.backend;
        QSignalSpy selected(&b, &CatalogBackend::rowSelected);
        QSignalSpy rowChanged(&b, &CatalogBackend::currentRowChanged);
        QSignalSpy revealed(&b, &CatalogBackend::rowRevealRequested);
        b.selectRow(-1);
        // The number of rides is the first row past the end: 3 for rows 0 to 2.
        b.selectRow(b.ridesFound());
        QCOMPARE(selected.count(), 0);
        // Selecting the current row again announces the ride once more, but the row itself has not
        // changed.
        b.selectRow(b.currentRow());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(rowChanged.count(), 0);

        QVERIFY(b.selectRide(1));
        // The argument of selectRide is an id and the signal carries a row: ride 1, Alpha, is in
        // row 2.
        QCOMPARE(revealed.last().at(0).toInt(), 2);
        b.applyNameFilter(QStringLiteral("Bravo"));
        const int before = selected.count();
        // Ride 3 is in the catalogue but hidden by the filter, so it cannot be selected.
        QVERIFY(!b.selectRide(3));
        QCOMPARE(selected.count(), before);
        // -1 stands for a row that does not exist, 0 for an existing row without live riders.
        QCOMPARE(b.liveRidersAt(-1), -1);
        QCOMPARE(b.liveRidersAt(0), 0);
    }

    void revisionsMoveOncePerTurn()
    {
        Tab tab(threeRides(), true, *m_settings);
        CatalogBackend& b = *tab.backend;
        // Lets revisions still due from building the tab happen first, so that the numbers read
        // next are settled.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        const int model = b.modelRevision();
        const int rows = b.rowsRevision();
        for (int i = 0; i < 10; ++i)
            tab.source.refreshRide(1);
        // The revision does not move within the call but in a later turn of the event loop, where
        // ten refreshes count as one.
        QCOMPARE(b.modelRevision(), model);
        QSignalSpy spy(&b, &CatalogBackend::modelRevisionChanged);
        QVERIFY(spy.wait(1000));
        // One more round of events, so that a second step, if there were one, would show in the
        // comparison.
        QCoreApplication::processEvents();
        QCOMPARE(b.modelRevision(), model + 1);
        // A refresh changes what a row shows, not which rows there are.
        QCOMPARE(b.rowsRevision(), rows);
    }

    void cardTexts()
    {
        Tab tab({}, true, *m_settings);
        CatalogBackend& b = *tab.backend;
        // The ride-time filter reads as the cards' estimates do, without their "~".
        QCOMPARE(b.rideTimeValueLabel(0), QStringLiteral("0 min"));
        // Times round to the nearest minute: 89 s is 1.48 min and gives 1, while 5430 s is 90.5
        // min and gives 1:31. From one hour on the form changes to hours and minutes.
        QCOMPARE(b.rideTimeValueLabel(89), QStringLiteral("1 min"));
        QCOMPARE(b.rideTimeValueLabel(540), QStringLiteral("9 min"));
        QCOMPARE(b.rideTimeValueLabel(3600), QStringLiteral("1:00"));
        QCOMPARE(b.rideTimeValueLabel(5430), QStringLiteral("1:31"));
        QCOMPARE(b.rideTimeValueLabel(7200), QStringLiteral("2:00"));
        QCOMPARE(b.difficultyValueLabel(734), QStringLiteral("734 (Hard)"));
        QCOMPARE(b.difficultyPillText(make({.difficulty = 734})), QStringLiteral("Hard 734"));
        QCOMPARE(b.difficultyColorForScore(1441), QColor::fromString("#7c3aed"));
        QCOMPARE(b.distanceTextFor(make({.length = 5200})), QStringLiteral(" 5.20 km"));
        // A time still being estimated shows as such; the estimate then lands.
        const RealLifeVideo ride = make({.length = 5200});
        // No ride was handed to this tab, so the first call finds no estimate and returns the
        // placeholder; after the wait the same call has a time.
        QCOMPARE(b.etaTextFor(ride), QStringLiteral("~…"));
        tab.estimates.waitForIdle();
        QVERIFY(b.etaTextFor(ride).endsWith(QStringLiteral(" min")));
    }

    void tabsOfferTheirOwnOptionsAndFlags()
    {
        Tab local(threeRides(), false, *m_settings);
        QCOMPARE(local.backend->completedOptions().size(), 0);
        QCOMPARE(local.backend->sortOptions().size(), 4);
        QSignalSpy toggled(local.backend.get(), &CatalogBackend::rideFlagToggleRequested);
        local.backend->toggleFavoriteAt(0);
        // A local ride has no flags to toggle, so the request is not sent.
        QCOMPARE(toggled.count(), 0);

        Tab web(threeRides(), true, *m_settings);
        QCOMPARE(web.backend->sortOptions().size(), 8);
        // An option's value is not its position: the fifth one carries 5, so the value must be
        // read from the option.
        QCOMPARE(web.backend->sortOptions().at(4).toMap().value("value").toInt(), 5);
        QSignalSpy webToggled(web.backend.get(), &CatalogBackend::rideFlagToggleRequested);
        web.backend->toggleScheduledAt(0);
        QCOMPARE(webToggled.count(), 1);
        // Row 0 is Bravo with id 2. It is not scheduled yet, so the request asks for true.
        QCOMPARE(webToggled.at(0).at(0).toInt(), 2);
        QCOMPARE(webToggled.at(0).at(1).toBool(), true);
    }

    void presetsResetFiltersButKeepTheSort()
    {
        Tab local(threeRides(), false, *m_settings);
        local.backend->setDifficultyBounds(0, 1500);
        local.backend->applyDifficultyRange(0, 10);
        local.backend->resetFilters();
        QCOMPARE(local.backend->ridesFound(), 0);

        Tab web(threeRides(), true, *m_settings);
        QSignalSpy preset(web.backend.get(), &CatalogBackend::presetApplied);
        web.backend->showTopRatedNotCompleted();
        QCOMPARE(preset.last(), (QList<QVariant>{1, 7}));
        QCOMPARE(web.backend->rlvAt(0).name(), QStringLiteral("Bravo"));
        web.backend->showScheduledRides();
        QCOMPARE(preset.last(), (QList<QVariant>{4, -1}));
        // None of the three rides is scheduled.
        QCOMPARE(web.backend->ridesFound(), 0);
    }

    // Only the web catalogue comes over the network: it is loading until its
    // rides arrive or its import gives up, and an empty local tab is just empty.
    void loadingLastsUntilTheRidesOrTheFailure()
    {
        Tab web({}, true, *m_settings);
        QVERIFY(web.backend->loading());
        QSignalSpy changed(web.backend.get(), &CatalogBackend::loadingChanged);
        web.source.setVideos(threeRides());
        QVERIFY(!web.backend->loading());
        // The count goes up only when the state flips: rides arrive (1), the list is cleared (2),
        // the import times out (3). Rides arriving after the time-out leave it at 3, as loading
        // had already ended.
        QCOMPARE(changed.size(), 1);
        web.source.clear();
        QVERIFY(web.backend->loading());
        web.backend->setImportTimedOut(true);
        QVERIFY(!web.backend->loading());
        QCOMPARE(changed.size(), 3);
        web.source.setVideos(threeRides());
        QCOMPARE(changed.size(), 3);

        Tab local({}, false, *m_settings);
        QVERIFY(!local.backend->loading());
    }

    // The name filter reads back as applied, from the bar, a preset or a reset,
    // so the search field can show what the list is filtered on.
    void nameFilterReadsBackAsApplied()
    {
        Tab tab(threeRides(), true, *m_settings);
        QSignalSpy changed(tab.backend.get(), &CatalogBackend::nameFilterChanged);
        tab.backend->applyNameFilter(QStringLiteral("zzz"));
        QCOMPARE(tab.backend->nameFilter(), QStringLiteral("zzz"));
        QCOMPARE(tab.backend->ridesFound(), 0);
        tab.backend->applyNameFilter(QStringLiteral("zzz"));
        // The same filter applied twice is reported once; "bra" and the preset's clearing of the
        // filter bring the count to 3.
        QCOMPARE(changed.size(), 1);
        tab.backend->applyNameFilter(QStringLiteral("bra"));
        QCOMPARE(tab.backend->nameFilter(), QStringLiteral("bra"));
        // Case does not matter: "bra" finds Bravo.
        QCOMPARE(tab.backend->ridesFound(), 1);
        tab.backend->showTopRatedNotCompleted();
        QCOMPARE(tab.backend->nameFilter(), QString());
        QCOMPARE(tab.backend->ridesFound(), 3);
        QCOMPARE(changed.size(), 3);
    }

    void mapPinsTakeTheFirstPlacedPosition()
    {
        Tab tab({make({.id = 1, .name = "placed", .difficulty = 100, .start = QGeoCoordinate(46.1, 7.2)}),
                 make({.id = 2, .name = "origin", .start = QGeoCoordinate(0.0, 0.0)}),
                 make({.id = 3, .name = "nowhere"})},
                true, *m_settings);
        const QVariantList pins = tab.backend->mapPins();
        // "nowhere" has no positions and gets no pin. The track of "origin" starts at 0, 0, which
        // counts as unplaced, so its pin takes the second point, 0.01 degrees further north.
        QCOMPARE(pins.size(), 2);
        QCOMPARE(pins.at(1).toMap().value("lat").toDouble(), 0.01);
        const QVariantMap pin = pins.first().toMap();
        QCOMPARE(pin.value("name").toString(), QStringLiteral("placed"));
        // The colour comes without a leading "#".
        QCOMPARE(pin.value("colorHex").toString(), QStringLiteral("2fb344"));
        QCOMPARE(pin.value("lat").toDouble(), 46.1);
    }

    // The selected ride's route on the map: its track without unplaced points.
    void routesAreTheTracksOfTheRows()
    {
        Tab tab({make({.id = 1, .name = "placed", .start = QGeoCoordinate(46.1, 7.2)}),
                 make({.id = 2, .name = "origin", .start = QGeoCoordinate(0.0, 0.0)}),
                 make({.id = 3, .name = "nowhere"})},
                true, *m_settings);
        // Keyed by name, so the checks do not depend on the order of the rows.
        QHash<QString, int> points;
        for (int row = 0; row < tab.backend->ridesFound(); ++row)
            points.insert(tab.backend->rlvAt(row).name(), int(tab.backend->routeAt(row).size()));
        QCOMPARE(points.value("placed"), 2);
        // Of the two points of "origin", the one at 0, 0 is left out.
        QCOMPARE(points.value("origin"), 1);
        QCOMPARE(points.value("nowhere"), 0);
        QVERIFY(tab.backend->routeAt(-1).isEmpty());
        // The three rides fill rows 0 to 2, so -1 and 3 are the nearest rows outside the list.
        QVERIFY(tab.backend->routeAt(3).isEmpty());
        QCOMPARE(tab.backend->routeAt(0).first().value<QGeoCoordinate>().isValid(), true);
    }
};

// Provides main and runs the private slots as tests. The test class is declared in a .cpp file, so
// its moc output has to be included below it.
QTEST_MAIN(TestCatalogBackend)
#include "tst_catalogbackend.moc"
