/*
 * Checks the competitor side of the ride details backend: loading earlier rides from the service,
 * picking who is raced, sorting, the filter for the rider's own rides, and the time estimates. The
 * table is reached through a QSortFilterProxyModel: fillTable writes to its source and shownRiders
 * reads what the proxy shows. Picks are made by proxy row and end up in
 * rideStartModel().competitors(). A fresh rider and estimator are made for each test, while the
 * web service is shared by all of them. Loads and estimates finish later through the event loop,
 * so their tests wait for them.
 */
#include "ridudegui/ridestart/ridedetailsbackend.h"

#include "competitorfixtures.h"
#include "importer/rideetaestimator.h"
#include "ridestartfixtures.h"
#include "ridudegui/ridestart/previousactivitiestablemodel.h"
#include "settings/riderfixture.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/webclientfixture.h"

#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

using velomira::model::ActivitySummary;
using velomira::ridudegui::PreviousActivitiesTableModel;
using velomira::ridudegui::RideDetailsBackend;
using velomira::test::earlierRide;
using velomira::test::startableRide;

namespace {

const QDate kStartDay(2024, 3, 1);

// The rows the recorded-competitors loaders would have put in the table.
void fillTable(RideDetailsBackend& backend, const std::vector<ActivitySummary>& activities)
{
    // Goes past the proxy to the source model, since rows can be added only there. Both casts
    // depend on the exact model types; with another type they give null and the next use crashes.
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(backend.recordedCompetitorsModel());
    auto* model = qobject_cast<PreviousActivitiesTableModel*>(proxy->sourceModel());
    model->addActivities(activities);
    // Brings the rows into the default order, which the tests count on when they address rows by
    // number: the fastest ride is row 0.
    model->sort(model->defaultSortingColumn(), Qt::AscendingOrder);
}

QStringList riders(const std::vector<ActivitySummary>& activities)
{
    QStringList names;
    for (const ActivitySummary& activity : activities)
        names << activity.riderName();
    return names;
}

// Reads through the proxy, so filtered rows are missing and the order is the one on view. Compare
// riders(), which lists the competitors handed to the start, hidden or not.
QStringList shownRiders(RideDetailsBackend& backend)
{
    const QAbstractItemModel* proxy = backend.recordedCompetitorsModel();
    QStringList names;
    for (int row = 0; row < proxy->rowCount(); ++row)
        names << proxy->index(row, 0).data(PreviousActivitiesTableModel::riderRole).toString();
    return names;
}

} // namespace

class TestRideStartCompetitors : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    velomira::test::WebClientFixture m_web;
    // The estimator's callback reaches into m_rider, so the rider is declared first and is
    // destroyed last.
    std::unique_ptr<velomira::test::RiderFixture> m_rider;
    std::unique_ptr<velomira::util::RideEtaEstimator> m_estimator;

    // Leaves apiClient at its default; the test of the web load sets it on its own copy. The
    // pointers belong to the fixtures, so a backend must not outlive the test that made it.
    velomira::ridudegui::RideDetailsServices services()
    {
        velomira::ridudegui::RideDetailsServices services;
        services.settings = m_rider->settings.get();
        services.accountHandler = m_rider->handler.get();
        services.etaEstimator = m_estimator.get();
        return services;
    }

    // A rider whose name is full of characters special to regular expressions.
    void signIn(const QString& name)
    {
        // The name goes into this record alone, while the saved profile below keeps the fixture's
        // RIDER. The filter for own rides therefore has to use the record's name.
        velomira::config::ApiUserProfile record = velomira::config::ApiUserProfile::fromJson(
            QJsonObject{{"userID", 1234}, {"userName", name}, {"jwt_token", QString()}, {"FTP", 250}, {"accessLevel", 1}});
        const velomira::config::SavedUserProfile saved(QString::fromLatin1(velomira::test::RiderFixture::RIDER), "sub-1",
                                                       QString(), QImage(), {});
        m_rider->handler->replaceUserProfile(velomira::config::FullUserProfile(record, saved));
    }

private slots:
    void initTestCase()
    {
        // The service must be up before a client is made for it. If this check fails, Qt Test runs
        // none of the test slots.
        QVERIFY(m_web.startService());
        m_web.makeClient();
    }

    void init()
    {
        m_rider = std::make_unique<velomira::test::RiderFixture>();
        // The estimator gets a callback, not a profile, so it can pick up the one that signIn puts
        // in place afterwards.
        m_estimator = std::make_unique<velomira::util::RideEtaEstimator>(
            [this] { return m_rider->handler->userProfile(); });
        signIn("J. (Rider)");
    }

    // A web ride's earlier rides come from the service: the table shows them
    // loading, then failed with a way to ask again, then the rows.
    void aFailedLoadOfEarlierRidesIsOfferedAgain_data()
    {
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("the service answers with an error") << false;
        // Here the connection is reset and no HTTP answer comes at all, unlike the status 500
        // above. Both must end in the same failed state.
        QTest::newRow("the service cannot be reached") << true;
    }

    void aFailedLoadOfEarlierRidesIsOfferedAgain()
    {
        QFETCH(bool, unreachable);
        // The service outlives each data row, so the answers set by the row before have to be
        // undone first.
        m_web.service().restoreAnswers();
        if (unreachable)
            m_web.service().setReset("retrieveActivitiesForRide");
        else
            m_web.service().setStatus("retrieveActivitiesForRide", 500);
        velomira::ridudegui::RideDetailsServices withService = services();
        withService.apiClient = &m_web.client();
        RideDetailsBackend backend(withService);
        QVERIFY(!backend.recordedCompetitorsLoading());
        const velomira::model::RealLifeVideo ride = startableRide("Climb", false);
        backend.setRlv(ride);
        backend.setCourse(ride.courses().front());
        // The flag is up before the event loop has run, so a view can show the loading state from
        // the start.
        QVERIFY(backend.recordedCompetitorsLoading());
        QVERIFY(!backend.recordedCompetitorsFailed());

        // The spy is made after the load has begun, so the signal it waits for is the one that
        // ends the load.
        QSignalSpy state(&backend, &RideDetailsBackend::recordedStateChanged);
        QVERIFY(state.wait(10000));
        QVERIFY(!backend.recordedCompetitorsLoading());
        QVERIFY(backend.recordedCompetitorsFailed());
        QCOMPARE(backend.recordedCompetitorsModel()->rowCount(), 0);

        // Replaces the failing answer, so that asking again succeeds with one ride.
        m_web.service().setBody("retrieveActivitiesForRide",
                                R"({"Activities": [{"ActivityID": 901, "userName": "Rival", "userID": 77,
                                    "activityLocalTime": "2025-05-01T10:00:00Z", "rideTimeSec": 300,
                                    "startDistance": 0, "rideDistance": 1000, "avgPwr": 199, "weight": 70}]})");
        backend.reloadRecordedCompetitors();
        // Asking again returns to loading at once and clears the failure, so the two states do not
        // show together.
        QVERIFY(backend.recordedCompetitorsLoading());
        QVERIFY(!backend.recordedCompetitorsFailed());
        QTRY_VERIFY_WITH_TIMEOUT(!backend.recordedCompetitorsLoading(), 10000);
        QVERIFY(!backend.recordedCompetitorsFailed());
        QCOMPARE(shownRiders(backend), QStringList{"Rival"});

        // Another ride drops what was on its way.
        backend.reloadRecordedCompetitors();
        // The load started just above is still pending. setRlv has to end the loading state
        // itself, without waiting for the answer.
        backend.setRlv(startableRide("Descent", false));
        QVERIFY(!backend.recordedCompetitorsLoading());
    }

    void cleanup()
    {
        // The estimator goes first, because its callback uses the rider.
        m_estimator.reset();
        m_rider.reset();
    }

    // At most 15 are raced; the selection is kept by row of the table, so
    // sorting the view moves it along with the rows.
    void selectionIsCappedAndFollowsTheRows()
    {
        RideDetailsBackend backend(services());
        backend.setRlv(startableRide("Climb", false));
        std::vector<ActivitySummary> activities;
        // Rider i takes 600 + i seconds at 300 - i watts, so row i holds Rider i and sorting by
        // power turns the table exactly around. Sixteen rides are one more than can be picked.
        for (int i = 0; i < 16; ++i)
            activities.push_back(
                earlierRide(QStringLiteral("Rider %1").arg(i, 2, 10, QChar('0')), kStartDay, 600 + i, 300 - i));
        fillTable(backend, activities);

        for (int row = 0; row < 15; ++row)
            backend.toggleCompetitorSelection(row);
        QCOMPARE(backend.selectedCompetitorCount(), 15);
        QSignalSpy changes(&backend, &RideDetailsBackend::competitorSelectionChanged);
        // With 15 picked, the sixteenth is refused silently: no signal and no change.
        backend.toggleCompetitorSelection(15);
        QCOMPARE(changes.count(), 0);
        QVERIFY(!backend.isCompetitorSelectedAtProxyRow(15));
        // Unpicking row 3 brings the count to 14 and makes room for row 15.
        backend.toggleCompetitorSelection(3);
        backend.toggleCompetitorSelection(15);
        QVERIFY(backend.isCompetitorSelectedAtProxyRow(15));
        QVERIFY(!backend.isCompetitorSelectedAtProxyRow(3));
        // Row 99 does not exist and is ignored, so the two toggles before it account for both
        // signals.
        backend.toggleCompetitorSelection(99);
        QCOMPARE(changes.count(), 2);

        // Power ascending turns the rows around; Rider 03 (now row 12) stays unselected.
        const int revision = backend.selectionRevision();
        // Column 4 is power. Rider i moves to row 15 - i: Rider 03 from row 3 to row 12, and Rider
        // 15, picked last, to row 0.
        backend.toggleRecordedSort(4);
        // The same rides are still picked, but the answer for a given row number has changed. The
        // revision has to rise so that a view can tell it must ask again.
        QVERIFY(backend.selectionRevision() > revision);
        QCOMPARE(shownRiders(backend).at(12), "Rider 03");
        QVERIFY(!backend.isCompetitorSelectedAtProxyRow(12));
        QVERIFY(backend.isCompetitorSelectedAtProxyRow(0));
        const std::vector<ActivitySummary> raced = backend.rideStartModel().competitors();
        QCOMPARE(int(raced.size()), 15);
        QVERIFY(!riders(raced).contains("Rider 03"));
        QVERIFY(riders(raced).contains("Rider 15"));
    }

    void sortTogglesItsDirection_data()
    {
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("date once") << QList<int>{2} << 2 << true << QStringList{"Bob", "Ann", "Cy"};
        QTest::newRow("date twice") << QList<int>{2, 2} << 2 << false << QStringList{"Cy", "Ann", "Bob"};
        // A column tapped for the first time starts ascending and does not take over the
        // descending order of the date: 100, 200, 300 W.
        QTest::newRow("date twice, then power") << QList<int>{2, 2, 4} << 4 << true << QStringList{"Cy", "Bob", "Ann"};
        // A negative column falls back to column 0, the rank, which puts the finish times in the
        // order 500, 600, 900 s.
        QTest::newRow("negative column") << QList<int>{-1} << 0 << true << QStringList{"Ann", "Cy", "Bob"};
    }

    void sortTogglesItsDirection()
    {
        QFETCH(QList<int>, taps);
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(QStringList, shown);
        RideDetailsBackend backend(services());
        backend.setRlv(startableRide("Climb", false));
        fillTable(backend, {earlierRide("Ann", kStartDay.addDays(1), 500, 300), earlierRide("Bob", kStartDay, 900, 200),
                            earlierRide("Cy", kStartDay.addDays(2), 600, 100)});
        for (int tap : taps)
            backend.toggleRecordedSort(tap);
        QCOMPARE(backend.recordedSortColumn(), column);
        QCOMPARE(backend.recordedSortAscending(), ascending);
        QCOMPARE(shownRiders(backend), shown);
    }

    // The filter hides the others' rows but they stay picked and raced.
    void ownActivitiesFilterMatchesTheNameLiterally()
    {
        RideDetailsBackend backend(services());
        backend.setRlv(startableRide("Climb", false));
        // The filter is on offer while the table holds a ride of the rider's own; an empty table
        // has none.
        QVERIFY(!backend.showOnlyMyActivitiesEnabled());
        // Taken as a regular expression, "J. (Rider)" would match "JX Rider", because the dot
        // accepts any character and the parentheses only group. It would also miss the rider's own
        // name, which contains real parentheses.
        fillTable(backend, {earlierRide("J. (Rider)", kStartDay, 600), earlierRide("JX Rider", kStartDay, 700),
                            earlierRide("Bob", kStartDay, 800)});
        QVERIFY(backend.showOnlyMyActivitiesEnabled());

        // Row 2 is Bob with 800 s, whom the filter hides in the next step.
        backend.toggleCompetitorSelection(2);
        backend.setShowOnlyMyActivities(true);
        QCOMPARE(shownRiders(backend), QStringList{"J. (Rider)"});
        QCOMPARE(backend.selectedCompetitorCount(), 1);
        QCOMPARE(riders(backend.rideStartModel().competitors()), QStringList{"Bob"});
        backend.setShowOnlyMyActivities(false);
        QCOMPARE(shownRiders(backend).size(), 3);

        // Without a row of the rider's own the filter cannot stay on.
        backend.setShowOnlyMyActivities(true);
        // No web client is set, so reloading leaves the table empty. With the rider's own row
        // gone, the filter switches itself off as well as becoming unavailable.
        backend.reloadRecordedCompetitors();
        QVERIFY(!backend.showOnlyMyActivitiesEnabled());
        QVERIFY(!backend.showOnlyMyActivities());
    }

    // Neither a new ride nor the load-competitor window keeps a selection
    // made on what was shown before.
    void aNewListDropsTheSelection_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("another ride prepared") << "ride";
        QTest::newRow("load window cancelled") << "load";
        QTest::newRow("reload") << "reload";
    }

    void aNewListDropsTheSelection()
    {
        QFETCH(QString, step);
        RideDetailsBackend backend(services());
        int loadWindows = 0;
        // Takes the place of the load window and only counts its calls. Since it loads nothing,
        // the backend is left as after a cancel.
        backend.setLoadCompetitorRunner([&loadWindows] { ++loadWindows; });
        // The third argument makes the ride a local one, the kind for which loading a competitor
        // is offered.
        backend.setRlv(startableRide("Climb", false, true));
        fillTable(backend, {earlierRide("Ann", kStartDay, 600), earlierRide("Bob", kStartDay, 700)});
        backend.toggleCompetitorSelection(0);
        QCOMPARE(backend.rideStartModel().competitors().size(), size_t(1));

        if (step == "ride")
            backend.setRlv(startableRide("Descent", false, true));
        else if (step == "load")
            backend.requestLoadCompetitorFromTcx();
        else
            backend.reloadRecordedCompetitors();
        // The window opens once for the load step and not at all for the other two.
        QCOMPARE(loadWindows, step == "load" ? 1 : 0);
        QCOMPARE(backend.selectedCompetitorCount(), 0);
        QVERIFY(backend.rideStartModel().competitors().empty());
        QCOMPARE(backend.recordedCompetitorsModel()->rowCount(), 0);
    }

    void loadButtonOnlyForLocalRides()
    {
        RideDetailsBackend backend(services());
        // Without a ride there is no button. After that the two rides share a name, so being local
        // is what decides.
        QVERIFY(!backend.tcxButtonVisible());
        backend.setRlv(startableRide("Climb", false, true));
        QVERIFY(backend.tcxButtonVisible());
        backend.setRlv(startableRide("Climb", false));
        QVERIFY(!backend.tcxButtonVisible());
    }

    void estimatesFollowTheCourse()
    {
        RideDetailsBackend backend(services());
        backend.setRlv(startableRide("Climb", false));
        // The estimate arrives after setRlv has returned, so the text is polled until it appears.
        QTRY_VERIFY(!backend.estimatedRideTimeText().isEmpty());
        const QString full = backend.estimatedRideTimeText();
        // The same form as everywhere else a ride's expected time shows.
        QVERIFY2(QRegularExpression("^~\\d+ min$").match(full).hasMatch(), qPrintable(full));

        QSignalSpy changes(&backend, &RideDetailsBackend::estimatedRideTimeChanged);
        backend.setCourse(startableRide("Climb", false).courses().back());
        // The old estimate is cleared within setCourse, so the previous course's time is not shown
        // while the new one is worked out.
        QCOMPARE(backend.estimatedRideTimeText(), QString());
        QTRY_VERIFY(!backend.estimatedRideTimeText().isEmpty());
        QVERIFY(backend.estimatedRideTimeText() != full);
        // One signal for clearing the text and one for the new estimate.
        QCOMPARE(changes.count(), 2);
    }

    // Only answers asked at the power now set count.
    void pacerEstimateDropsAnswersForAnotherPower()
    {
        // A separate backend finds out the text for 400 W, which must not turn up in the other one
        // later.
        RideDetailsBackend atHigh(services());
        atHigh.setRlv(startableRide("Climb", false));
        atHigh.setPacerPower(400);
        QTRY_VERIFY(!atHigh.pacerEstimatedRideTimeText().isEmpty());

        RideDetailsBackend backend(services());
        backend.setRlv(startableRide("Climb", false));
        backend.setPacerPower(100);
        QStringList shown;
        // Records the text at each change, so that a wrong estimate shown for a moment is caught
        // even if a right one replaces it.
        connect(&backend, &RideDetailsBackend::pacerEstimatedRideTimeChanged, this,
                [&] { shown << backend.pacerEstimatedRideTimeText(); });
        // Going to 400 W and straight back leaves an answer for 400 W possibly still to come while
        // 100 W is set.
        backend.setPacerPower(400);
        backend.setPacerPower(100);
        QTRY_VERIFY(!backend.pacerEstimatedRideTimeText().isEmpty());
        // An outdated answer could arrive after the first text has appeared, so this gives it time
        // before the recorded texts are checked.
        QTest::qWait(200);
        QVERIFY2(!shown.contains(atHigh.pacerEstimatedRideTimeText()), qPrintable(shown.join("|")));
        QVERIFY(backend.pacerEstimatedRideTimeText() != atHigh.pacerEstimatedRideTimeText());
    }
};

QTEST_MAIN(TestRideStartCompetitors)
#include "tst_ridestartcompetitors.moc"
