/*
 * Drives a real WebRideImporter and RideManager against a fake web service and checks what the
 * catalogue's web tab reports while its list loads, fails, times out or waits for a sign-in.
 * init() resets the rider, the credentials and the service's answers; each test then calls
 * build(), which assembles importer, ride manager, estimates and backends in that order. An import
 * starts from importWebRides() or from the tab's retry(), and a loaded list arrives through the
 * event loop, so the tests wait on signals or poll.
 */
#include "ridudegui/catalog/catalogbackends.h"

#include "config/credentialstore.h"
#include "importer/ridemanager.h"
#include "importer/webrideimporter.h"
#include "network/networkaccessmanager.h"
#include "ridudegui/catalog/catalogbackend.h"
#include "ridudegui/controls/ridetimeestimates.h"
#include "tests/importer/webimportfixtures.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/fakeridecatalogue.h"
#include "tests/support/web/webclientfixture.h"

#include "catalogfixtures.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using velomira::importer::WebRideImporter;
using velomira::model::RealLifeVideo;
using velomira::ridudegui::CatalogBackend;
using velomira::ridudegui::CatalogBackends;
using velomira::ridudegui::RideTimeEstimates;
using velomira::test::FakeCatalogueRide;
using velomira::test::FakeRideCatalogue;

// The web tab's loading, failed and sign-in states as the real catalogue
// import reaches them over the fake service, and its way back to a list.
class TestCatalogWebImport : public QObject
{
    Q_OBJECT

    fixtures::WebImportService m_service;
    // The importer gets this by reference. init() replaces the store after cleanup() has destroyed
    // the importer that used it.
    std::unique_ptr<velomira::config::MemoryCredentialStore> m_store;
    // Read through the lambda that build() hands to the importer, so a test can sign the rider in
    // or out while the importer exists.
    WebRideImporter::Rider m_rider{true, 77};
    std::unique_ptr<WebRideImporter> m_importer;
    std::unique_ptr<velomira::util::RideManager> m_rides;
    std::unique_ptr<RideTimeEstimates> m_estimates;
    catalogfixtures::PreDownloads m_preDownloads;
    std::unique_ptr<CatalogBackends> m_backends;

    // The web tab over a fresh import, wired as the window wires it.
    CatalogBackend* build()
    {
        // The data rows of one test function share this folder name, so it is emptied first and no
        // row finds what the row before it cached.
        const QString cacheFolder =
            m_service.env->filePath(QStringLiteral("cache-%1").arg(QTest::currentTestFunction()));
        QDir(cacheFolder).removeRecursively();
        m_importer = std::make_unique<WebRideImporter>(
            m_service.web.client(), *m_service.network, m_service.web.settings(), *m_store, [this] { return m_rider; },
            cacheFolder);
        // Whatever URL is asked about gets an empty VideoInformation, so no video has to exist for
        // these rides.
        m_rides = std::make_unique<velomira::util::RideManager>(
            cacheFolder, *m_importer, m_service.web.settings(),
            [](const QUrl&) { return velomira::model::VideoInformation(); });
        m_estimates = std::make_unique<RideTimeEstimates>(
            [](const RealLifeVideo& rlv) {
                return RideTimeEstimates::Inputs{{80.0, 9.0, rlv.maximumSpeed()}, 200.0};
            },
            QString());
        // The backends take raw pointers to the ride manager and the estimates and own neither, so
        // both must live longer than the backends.
        m_backends = std::make_unique<CatalogBackends>(CatalogBackends::Services{
            m_rides.get(), m_estimates.get(), &m_preDownloads, nullptr, &m_service.web.settings(), nullptr, {}});
        // The importer's error shrinks to one flag: true for NoVerifiedAccount, which leads to the
        // sign-in state, and false for other errors, which lead to the failed state. With the
        // backends as context object the connection ends when they are destroyed.
        connect(m_importer.get(), &WebRideImporter::error, m_backends.get(), [this](WebRideImporter::Error error) {
            m_backends->onWebImportFailed(error == WebRideImporter::NoVerifiedAccount);
        });
        return m_backends->webBackend();
    }

private slots:
    void initTestCase() { QVERIFY(m_service.start()); }

    void init()
    {
        m_store = std::make_unique<velomira::config::MemoryCredentialStore>();
        m_rider = {true, 77};
        m_service.web.service().restoreAnswers();
        m_service.web.service().clearRequests();
        QList<FakeCatalogueRide> rides;
        // Three rides, the number the tests wait for in ridesFound().
        for (int id : {1, 2, 3})
            rides.append({id, QStringLiteral("Ride %1").arg(id), fixtures::sealedControlFile(), QString()});
        m_service.catalogue->setRides(rides);
    }

    void cleanup()
    {
        // Users go before what they use: the backends point to the ride manager, which in turn
        // refers to the importer.
        m_backends.reset();
        m_rides.reset();
        m_importer.reset();
    }

    void aFailedListIsOfferedAgainAndLoads_data()
    {
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("the service answers with an error") << false;
        QTest::newRow("the service cannot be reached") << true;
    }

    void aFailedListIsOfferedAgainAndLoads()
    {
        QFETCH(bool, unreachable);
        if (unreachable)
            m_service.web.service().setReset("requestWebRides");
        else
            m_service.web.service().setStatus("requestWebRides", 503);
        CatalogBackend* web = build();
        // A fresh tab already counts as loading, before any import has been asked for.
        QVERIFY(web->loading());
        // The spy is set up before the import starts, so the change to failed cannot slip past it.
        QSignalSpy failed(web, &CatalogBackend::failedChanged);
        m_rides->importWebRides();
        QVERIFY(web->loading());
        QVERIFY(!web->failed());

        // The importer asks twice before it gives up; the tab then stops loading and says so.
        QVERIFY(failed.wait(15000));
        QVERIFY(web->failed());
        QVERIFY(!web->loading());
        QVERIFY(!web->signInNeeded());
        QCOMPARE(web->ridesFound(), 0);

        // Try again: loading at once, then the list.
        m_service.web.service().restoreAnswers();
        const QList<FakeCatalogueRide> rides = m_service.catalogue->rides();
        m_service.catalogue->setRides(rides);
        // retry() alone has to lead to a new import; importWebRides() is not called a second time
        // here.
        web->retry();
        QVERIFY(!web->failed());
        QVERIFY(web->loading());
        QTRY_COMPARE_WITH_TIMEOUT(web->ridesFound(), 3, 20000);
        QVERIFY(!web->loading());
        QVERIFY(!web->failed());
    }

    void aTimedOutImportIsOfferedAgain()
    {
        CatalogBackend* web = build();
        // The timeout is reported by hand and no import was started before it, so the three rides
        // below can come from retry() alone.
        m_backends->onControlFilesImportTimedOut();
        QVERIFY(web->importTimedOut());
        QVERIFY(!web->loading());
        web->retry();
        QVERIFY(!web->importTimedOut());
        QVERIFY(web->loading());
        QTRY_COMPARE_WITH_TIMEOUT(web->ridesFound(), 3, 20000);
        QVERIFY(!web->loading());
    }

    void withoutARiderTheTabAsksForASignIn()
    {
        m_rider = {false, 0};
        CatalogBackend* web = build();
        m_rides->importWebRides();
        // No event loop runs since importWebRides(), so the sign-in state must be set within that
        // call, and it excludes both loading and failed.
        QVERIFY(web->signInNeeded());
        QVERIFY(!web->loading());
        QVERIFY(!web->failed());
        QCOMPARE(m_service.web.service().requests("requestWebRides").size(), 0);
        QSignalSpy signIn(web, &CatalogBackend::signInRequested);
        web->requestSignIn();
        QCOMPARE(signIn.size(), 1);

        // Signed in, the window imports again: the list comes.
        m_rider = {true, 77};
        m_rides->importWebRides();
        QVERIFY(!web->signInNeeded());
        QVERIFY(web->loading());
        QTRY_COMPARE_WITH_TIMEOUT(web->ridesFound(), 3, 20000);
    }

    void theLocalTabHasNothingToRetry()
    {
        build();
        CatalogBackend* local = m_backends->localBackend();
        QSignalSpy retries(local, &CatalogBackend::retryRequested);
        QSignalSpy signIn(local, &CatalogBackend::signInRequested);
        // On the local tab both calls must pass without a signal, and the tab does not start out
        // loading as the web tab does.
        local->retry();
        local->requestSignIn();
        QCOMPARE(retries.size(), 0);
        QCOMPARE(signIn.size(), 0);
        QVERIFY(!local->loading());
    }
};

QTEST_MAIN(TestCatalogWebImport)
#include "tst_catalogwebimport.moc"
