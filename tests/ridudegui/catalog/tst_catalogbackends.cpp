/*
 * Drives the web catalogue back-end through real ride, settings and API client objects, with a
 * local fake HTTP server and an in-memory ride source at the edges. The environment, server,
 * settings and client last for the whole run, while build() makes new rides, estimates and
 * back-ends for each scenario. The tests look through the back-end at the ranges derived from the
 * rides, at a flag that shows at once but is cached only after the service accepts it, and at the
 * sync notice.
 */
#include "ridudegui/catalog/catalogbackends.h"

#include "config/velomirasettings.h"
#include "importer/ridemanager.h"
#include "network/velomiraapiclient.h"
#include "ridudegui/catalog/catalogbackend.h"
#include "ridudegui/controls/ridetimeestimates.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"

#include "catalogfixtures.h"

#include <QSignalSpy>
#include <QtTest>

using catalogfixtures::make;
using velomira::config::FullUserProfile;
using velomira::model::RealLifeVideo;
using velomira::ridudegui::CatalogBackend;
using velomira::ridudegui::CatalogBackends;
using velomira::ridudegui::RideTimeEstimates;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;

namespace {

class FakeWebRideSource : public velomira::importer::WebRideSource
{
public:
    void startImport() override {}
    void markRideCompletedInCache(int) const override {}
    void setRideFlagInCache(int rideId, const QString& field, bool on) const override
    {
        // Records one call as "id field on" with the flag as 1 or 0, so marking ride 7 as
        // favourite gives "7 favorite 1".
        written.append(QStringLiteral("%1 %2 %3").arg(rideId).arg(field).arg(on));
    }
    // Mutable because the interface's setter is const and still has to leave a trace here.
    mutable QStringList written;
};

} // namespace

class TestCatalogBackends : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_environment;
    FakeHttpServer m_server;
    std::unique_ptr<velomira::config::VelomiraSettings> m_settings;
    FullUserProfile m_profile;
    std::unique_ptr<velomira::network::VelomiraApiClient> m_client;
    std::unique_ptr<FakeWebRideSource> m_web;
    std::unique_ptr<velomira::util::RideManager> m_rides;
    std::unique_ptr<RideTimeEstimates> m_estimates;
    catalogfixtures::PreDownloads m_preDownloads;
    // Declared last so that it is destroyed first: it is built from raw pointers to the members
    // above.
    std::unique_ptr<CatalogBackends> m_backends;

    void build(const std::vector<RealLifeVideo>& webRides)
    {
        // A second build() in the same test replaces the rides and estimates, so the back-ends
        // pointing at them have to go first.
        m_backends.reset();
        m_web = std::make_unique<FakeWebRideSource>();
        m_rides = std::make_unique<velomira::util::RideManager>(
            m_environment->filePath("cache"), *m_web, *m_settings,
            [](const QUrl&) { return velomira::model::VideoInformation(); });
        // A signal reaches only receivers that are already connected, so this follows the ride
        // manager's construction. The back-ends come afterwards and start with the rides in place.
        emit m_web->allRlvsImported(webRides);
        m_estimates = std::make_unique<RideTimeEstimates>(
            [](const RealLifeVideo& rlv) { return RideTimeEstimates::Inputs{{80.0, 9.0, rlv.maximumSpeed()}, 200.0}; },
            QString());
        // The 31 returned here is the user id that the flag test expects in the request body.
        m_backends = std::make_unique<CatalogBackends>(
            CatalogBackends::Services{m_rides.get(), m_estimates.get(), &m_preDownloads, nullptr, m_settings.get(),
                                      m_client.get(), [] { return 31; }});
    }

private slots:
    void initTestCase()
    {
        // Order matters: the server has to listen before its URL can be read, and the variable is
        // set before the client that should talk to that server is made.
        m_environment = std::make_unique<velomira::test::TestEnvironment>();
        QVERIFY(m_server.listen());
        qputenv("VELOMIRA_API_URL", m_server.url(QString()).toString().toUtf8());
        m_settings = std::make_unique<velomira::config::VelomiraSettings>();
        m_client = std::make_unique<velomira::network::VelomiraApiClient>(
            false, *m_settings, [this]() -> const FullUserProfile& { return m_profile; });
    }

    void cleanup()
    {
        m_backends.reset();
        m_rides.reset();
    }

    void derivedDataFollowsTheRides()
    {
        build({});
        CatalogBackend* web = m_backends->webBackend();
        // Without rides the country list holds just "All", and the ranges fall back to fixed
        // limits instead of collapsing to zero.
        QCOMPARE(web->countries(), QStringList{"All"});
        QCOMPARE(web->difficultyMin(), 10);
        QCOMPARE(web->difficultyMax(), 1000);
        QCOMPARE(web->elevationGainMax(), 1000);

        build({make({.id = 1, .country = "Italy", .gain = 10.5}), make({.id = 2, .country = "Austria", .gain = 99.4}),
               make({.id = 3, .country = "Italy", .gain = 50})});
        web = m_backends->webBackend();
        QCOMPARE(web->countries(), (QStringList{"All", "Austria", "Italy"}));
        // Bounds are rounded to the nearest whole number, not widened: 10.5 becomes 11 and 99.4
        // becomes 99. Italy occurs twice in the rides but once in the sorted list.
        QCOMPARE(web->elevationGainMin(), 11);
        QCOMPARE(web->elevationGainMax(), 99);
        // The ride-time slider follows once the estimates are in.
        QSignalSpy bounds(web, &CatalogBackend::rideTimeBoundsChanged);
        m_estimates->waitForIdle();
        QVERIFY(bounds.count() >= 1);
        QVERIFY(web->rideTimeMin() > 0);
        QVERIFY(web->rideTimeMax() >= web->rideTimeMin());
    }

    void flagIsCachedOnlyOnceTheServiceTookIt_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QString>("notice");
        QTest::newRow("saved") << 200 << true << QString();
        QTest::newRow("not signed in") << 401 << false << "⚠ Sign in to save your rides";
        QTest::newRow("server error") << 500 << false << "⚠ Couldn't save -- please try again";
    }
    void flagIsCachedOnlyOnceTheServiceTookIt()
    {
        QFETCH(int, status);
        QFETCH(bool, stays);
        QFETCH(QString, notice);
        build({make({.id = 7, .name = "Seven"})});
        m_server.clearRoutes();
        m_server.route("POST", "/api/user/favorite/save", FakeHttpResponse{status, "{}", {}});
        m_server.route("POST", "/api/user/scheduled/save", FakeHttpResponse{200, "{}", {}});
        // The server is shared by all rows, so the later check counts from here and not from zero.
        const int favouritesBefore = int(m_server.requests("/api/user/favorite/save").size());
        CatalogBackend* web = m_backends->webBackend();
        // Has to be registered before the warning is logged; the test also fails if the announced
        // warning never comes.
        if (status != 200)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Ride flag: favorite for ride 7 failed -- %1").arg(status)));

        web->toggleFavoriteAt(0);
        // The second toggle arrives while the first save is still pending and is ignored. The flag
        // therefore stays on, one request goes out and no "7 favorite 0" is written.
        web->toggleFavoriteAt(0);
        // Shown at once, not written yet.
        QVERIFY(web->isFavoriteAt(0));
        QVERIFY(m_web->written.isEmpty());
        // A different flag of the same ride has its own save, which succeeds in every row, even
        // when the favourite is refused.
        web->toggleScheduledAt(0);

        QTRY_COMPARE(int(m_server.requests("/api/user/favorite/save").size()), favouritesBefore + 1);
        const QJsonObject body =
            QJsonDocument::fromJson(m_server.requests("/api/user/favorite/save").last().body).object();
        QCOMPARE(body, (QJsonObject{{"rideID", 7}, {"userID", 31}, {"favoriteFlag", 1}}));
        QTRY_VERIFY(m_web->written.contains("7 scheduled 1"));
        // After a 401 or 500 the flag shown in advance is taken back and the notice says why;
        // after a 200 it stays and the notice is empty.
        QTRY_COMPARE(web->isFavoriteAt(0), stays);
        QTRY_COMPARE(web->syncStatusText(), notice);
        QCOMPARE(m_web->written.contains("7 favorite 1"), stays);
        QVERIFY(!m_web->written.contains("7 favorite 0"));
    }

    void syncNotices()
    {
        build({make({.id = 1})});
        CatalogBackend* web = m_backends->webBackend();
        emit m_rides->webRidesSyncStarted();
        QCOMPARE(web->syncStatusText(), QStringLiteral("⟳ syncing…"));
        emit m_rides->webRidesSyncFinished(3);
        QCOMPARE(web->syncStatusText(), QStringLiteral("+3\u00a0new"));
        // Created after the "+3 new" text is up, so the change it waits for is the notice clearing
        // itself.
        QSignalSpy cleared(web, &CatalogBackend::syncStatusChanged);
        QVERIFY(cleared.wait(5000));
        QVERIFY(!web->syncStatusVisible());
        emit m_rides->webRidesSyncStarted();
        // A sync that brings nothing new removes the syncing text without leaving a notice.
        emit m_rides->webRidesSyncFinished(0);
        QVERIFY(!web->syncStatusVisible());
    }
};

QTEST_MAIN(TestCatalogBackends)
#include "tst_catalogbackends.moc"
