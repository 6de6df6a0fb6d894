/*
 * Runs WebRideImporter against a local fake web service, from the search for rides to the finished
 * list. An import shows rides from a cached search answer and the disk when it can, then compares
 * them with the live answer and announces the differences; without a usable cache it builds the
 * list from the live answer. Tests that need a cache fill it with a first importer, destroy that,
 * and start a second on the same cache folder and credential store. Signal counts and the requests
 * seen by the service show which path was taken.
 */
#include "importer/webrideimporter.h"

#include "webimportfixtures.h"

#include "config/credentialstore.h"
#include "config/velomirasettings.h"
#include "importer/cataloguecachekey.h"
#include "importer/ridedescriptionimporter.h"
#include "importer/ridemanager.h"
#include "network/networkaccessmanager.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/fakeridecatalogue.h"
#include "tests/support/web/webclientfixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using velomira::importer::WebRideImporter;
using velomira::model::RealLifeVideo;
using velomira::test::FakeCatalogueRide;
using velomira::test::FakeRideCatalogue;
using velomira::util::RideManager;

namespace {

// The angle brackets in the description show whether it arrives as written, without being lost or
// escaped on the way.
QList<FakeCatalogueRide> catalogue(const QList<int>& ids)
{
    QList<FakeCatalogueRide> rides;
    for (int id : ids)
        rides.append({id, QStringLiteral("Ride %1").arg(id), fixtures::sealedControlFile(),
                      QStringLiteral("About ride <%1>").arg(id)});
    return rides;
}

// Sorted because the order of a list is not what these tests are about. Duplicates are kept, so a
// ride listed twice shows up in the comparison.
QList<int> idsOf(const std::vector<RealLifeVideo>& rides)
{
    QList<int> ids;
    for (const RealLifeVideo& rlv : rides)
        ids.append(rlv.id());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Gives the rides carried by the signal's emission number index. An index past the last emission
// is not allowed, so callers first wait for the signal.
std::vector<RealLifeVideo> listOf(const QSignalSpy& spy, int index)
{
    return spy.at(index).at(0).value<std::vector<RealLifeVideo>>();
}

} // namespace

// The service runs for the whole class, while store, cache folder and rider are renewed by init
// before each test. Importers are local to a test because they are handed the store, which init
// replaces.
class TestWebRideImporter : public QObject
{
    Q_OBJECT

    fixtures::WebImportService m_service;
    std::unique_ptr<velomira::config::MemoryCredentialStore> m_store;
    QString m_cacheFolder;
    // Read through a lambda whenever the importer asks, so a test can change the rider without
    // handing over a new one.
    WebRideImporter::Rider m_rider{true, 77};

    std::unique_ptr<WebRideImporter> makeImporter()
    {
        auto importer = std::make_unique<WebRideImporter>(
            m_service.web.client(), *m_service.network, m_service.web.settings(), *m_store, [this] { return m_rider; },
            m_cacheFolder);
        return importer;
    }

    // Waits for one list of an import.
    static std::vector<RealLifeVideo> importOnce(WebRideImporter& importer)
    {
        QSignalSpy lists(&importer, &WebRideImporter::allRlvsImported);
        importer.startImport();
        if (!lists.wait(20000))
            return {};
        return listOf(lists, 0);
    }

private slots:
    void initTestCase() { QVERIFY(m_service.start()); }

    // Undoes what a test may have changed in the shared service. Data rows use the same folder
    // name, so removing the folder here is also what separates one row from the next.
    void init()
    {
        m_cacheFolder = m_service.env->filePath(QStringLiteral("cache-%1").arg(QTest::currentTestFunction()));
        QDir(m_cacheFolder).removeRecursively();
        m_store = std::make_unique<velomira::config::MemoryCredentialStore>();
        m_rider = {true, 77};
        m_service.web.service().restoreAnswers();
        m_service.web.service().clearRequests();
        // This mark lies in the application settings, outside the cache folder, and would
        // otherwise carry over from one test to the next.
        QSettings().remove("RideDescriptionImporter/lastValidatedUtc");
        // Comes after restoreAnswers, and tests that restore the answers midway set their rides
        // again in the same order.
        m_service.catalogue->setRides(catalogue({1, 2, 3}));
    }

    // With nothing on disk the three rides take the longest path: search, one archive, opening
    // each control file and adding the descriptions.
    void coldStartDownloadsOpensCachesAndDescribes()
    {
        auto importer = makeImporter();
        QSignalSpy built(importer.get(), &WebRideImporter::rlvDownloaded);
        const std::vector<RealLifeVideo> rides = importOnce(*importer);

        QCOMPARE(idsOf(rides), QList<int>({1, 2, 3}));
        QCOMPARE(built.size(), 3);
        for (const RealLifeVideo& rlv : rides) {
            QVERIFY(rlv.isValid());
            QVERIFY(!rlv.positions().empty());
            QCOMPARE(rlv.description(), QStringLiteral("About ride <%1>").arg(rlv.id()));
        }
        // One archive filled the control-file folder, so no single file was fetched.
        QCOMPARE(m_service.catalogue->bulkArchiveRequests(), 1);
        QCOMPARE(m_service.catalogue->controlFileRequests(), 0);
        QVERIFY(QFile::exists(m_cacheFolder + "/controlfiles/ride-2.vmrt"));
        // The file name carries the rider's id, 77, so riders on one machine do not see each
        // other's cached answer.
        QVERIFY(QFile::exists(m_cacheFolder + "/rides_search_response_77.vmj"));
        // The access grant of the container reaches the server but not the folder names.
        QCOMPARE(m_service.web.service().requests("controlFilesArchive").first().query.toString(),
                 QString::fromLatin1(FakeRideCatalogue::accessGrant()));
    }

    // The archive is tried three times, and then each of the three rides fetches its own control
    // file. The list is complete all the same.
    void singleFilesWhenTheArchiveFails()
    {
        m_service.catalogue->setBulkArchiveStatus(500);
        auto importer = makeImporter();
        const std::vector<RealLifeVideo> rides = importOnce(*importer);
        // Put back before the comparisons, because a failing QCOMPARE leaves the function at once.
        m_service.catalogue->setBulkArchiveStatus(200);
        QCOMPARE(idsOf(rides), QList<int>({1, 2, 3}));
        QCOMPARE(m_service.catalogue->bulkArchiveRequests(), 3);
        QCOMPARE(m_service.catalogue->controlFileRequests(), 3);
    }

    // The scope below destroys the first importer, so the second has just the disk and the
    // credential store to start from.
    void secondStartShowsTheCacheThenRevalidates()
    {
        {
            auto first = makeImporter();
            QCOMPARE(importOnce(*first).size(), size_t(3));
        }
        // The live catalogue moves on: ride 1 became a favourite, 3 left, 4 is new.
        QList<FakeCatalogueRide> live = catalogue({1, 2, 4});
        live[0].favorite = true;
        m_service.catalogue->setRides(live);
        // The live search gets no answer for now, so a list that still arrives can have come only
        // from the cache.
        m_service.web.service().setStall("requestWebRides");
        m_service.web.service().clearRequests();

        auto second = makeImporter();
        QSignalSpy lists(second.get(), &WebRideImporter::allRlvsImported);
        QSignalSpy updated(second.get(), &WebRideImporter::rlvUpdated);
        QSignalSpy removed(second.get(), &WebRideImporter::rlvRemoved);
        QSignalSpy revalidated(second.get(), &WebRideImporter::webRidesRevalidated);
        second->startImport();
        QVERIFY(lists.wait(10000));
        // The list came from the sealed cache and the disk alone.
        QCOMPARE(idsOf(listOf(lists, 0)), QList<int>({1, 2, 3}));
        QCOMPARE(m_service.catalogue->controlFileRequests() + m_service.catalogue->bulkArchiveRequests(), 0);
        QVERIFY(revalidated.isEmpty());

        // Then the live answer arrives and the list follows it.
        m_service.web.service().restoreAnswers();
        m_service.catalogue->setRides(live);
        // Starts a second import on the same importer. The first one's search is still unanswered
        // at this point and must not disturb the new one.
        second->startImport();
        QVERIFY(lists.wait(10000));
        QVERIFY(revalidated.wait(20000));
        QCOMPARE(idsOf(listOf(revalidated, 0)), QList<int>({1, 2, 4}));
        // A changed favourite mark keeps the ride and is announced as an update. Ride 3, gone from
        // the live answer, is announced as removed and loses its control file as well.
        QCOMPARE(updated.size(), 1);
        QCOMPARE(updated.at(0).at(0).value<RealLifeVideo>().id(), 1);
        QVERIFY(updated.at(0).at(0).value<RealLifeVideo>().isFavorite());
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(0).toInt(), 3);
        QVERIFY(!QFile::exists(m_cacheFolder + "/controlfiles/ride-3.vmrt"));
        // One list per import, never a second one from the revalidation's downloads.
        QCOMPARE(lists.size(), 2);
        QCOMPARE(revalidated.size(), 1);
    }

    // Whatever the live answer says of a ride reaches the list the screens
    // read, announced once; an answer that changed nothing announces nothing.
    void revalidatedRidesShowTheLiveAnswer_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing") << "";
        QTest::newRow("picture address") << "picture";
        QTest::newRow("name") << "name";
        QTest::newRow("rating") << "rating";
        QTest::newRow("favourite") << "favourite";
    }

    // Goes through RideManager, because the point is what its list shows after the live answer,
    // not merely which signals the importer sends.
    void revalidatedRidesShowTheLiveAnswer()
    {
        QFETCH(QString, change);
        // Pictures of a service that ran on another port the time before.
        QList<FakeCatalogueRide> cached = catalogue({1, 2, 3});
        for (FakeCatalogueRide& ride : cached) {
            ride.imageUrl = QStringLiteral("http://127.0.0.1:41001/pictures/%1.jpg").arg(ride.rideId);
            ride.rating = 4.0;
        }
        m_service.catalogue->setRides(cached);
        {
            auto first = makeImporter();
            QCOMPARE(importOnce(*first).size(), size_t(3));
        }
        QList<FakeCatalogueRide> live = cached;
        // The list copy shares its data with cached until this non-const access detaches it, so
        // the change below reaches live alone.
        FakeCatalogueRide& ride = live[1];
        if (change == "picture")
            ride.imageUrl = QStringLiteral("http://127.0.0.1:41002/pictures/2.jpg");
        else if (change == "name")
            ride.name = QStringLiteral("Ride 2, renamed");
        else if (change == "rating")
            ride.rating = 4.5;
        else if (change == "favourite")
            ride.favorite = true;
        m_service.catalogue->setRides(live);

        auto second = makeImporter();
        RideManager manager(m_cacheFolder + "/manager", *second, m_service.web.settings(),
                            [](const QUrl&) { return velomira::model::VideoInformation(); });
        QSignalSpy revalidated(second.get(), &WebRideImporter::webRidesRevalidated);
        QSignalSpy changed(&manager, &RideManager::webRidesChanged);
        manager.importWebRides();
        QVERIFY(revalidated.wait(20000));

        // The import's start and its cached list, then the live answer's changes if any.
        QCOMPARE(changed.size(), change.isEmpty() ? 2 : 3);
        QCOMPARE(idsOf(manager.webRides()), QList<int>({1, 2, 3}));
        for (const FakeCatalogueRide& record : live) {
            const RealLifeVideo shown = manager.rideForId(record.rideId);
            QCOMPARE(shown.name(), record.name);
            QCOMPARE(shown.imageUrl().toString(), record.imageUrl);
            // The record's rating is narrowed to float because that is how the ride holds it; 4.0
            // and 4.5 are exact in both types.
            QCOMPARE(shown.rating(), float(record.rating));
            QCOMPARE(shown.isFavorite(), record.favorite);
        }
    }

    // Two cases in a row on one cache folder: a name that changed in the live answer, then a
    // cached answer whose rides are no longer on disk.
    void aRenamedRideIsRebuiltAndAnEmptyDiskDemotesTheCache()
    {
        {
            auto first = makeImporter();
            QCOMPARE(importOnce(*first).size(), size_t(3));
        }
        QList<FakeCatalogueRide> live = catalogue({1, 2, 3});
        live[1].name = QStringLiteral("Ride 2, new name");
        m_service.catalogue->setRides(live);

        auto second = makeImporter();
        QSignalSpy removed(second.get(), &WebRideImporter::rlvRemoved);
        QSignalSpy built(second.get(), &WebRideImporter::rlvDownloaded);
        QSignalSpy revalidated(second.get(), &WebRideImporter::webRidesRevalidated);
        second->startImport();
        QVERIFY(revalidated.wait(20000));
        // A new name is handled as removal and rebuilding, unlike the favourite mark, which is a
        // plain update.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(0).toInt(), 2);
        // Three from the cache, then the renamed one rebuilt from its control file.
        QCOMPARE(built.size(), 4);
        QCOMPARE(built.last().at(0).value<RealLifeVideo>().name(), QStringLiteral("Ride 2, new name"));
        QCOMPARE(idsOf(listOf(revalidated, 0)), QList<int>({1, 2, 3}));

        // Without the rides' files the cached answer yields nothing: the live answer is built instead.
        QDir(m_cacheFolder + "/rlv").removeRecursively();
        auto third = makeImporter();
        QSignalSpy abandoned(third.get(), &WebRideImporter::liveRevalidationAbandoned);
        QSignalSpy lists(third.get(), &WebRideImporter::allRlvsImported);
        QSignalSpy thirdRevalidated(third.get(), &WebRideImporter::webRidesRevalidated);
        third->startImport();
        QVERIFY(lists.wait(20000));
        // The comparison with the cache is given up, since there is no cached list to compare
        // with. The live answer arrives as the ordinary list, and no revalidation is announced.
        QCOMPARE(abandoned.size(), 1);
        QCOMPARE(idsOf(listOf(lists, 0)), QList<int>({1, 2, 3}));
        QVERIFY(thirdRevalidated.isEmpty());
    }

    // One file in the folder already keeps the archive from being fetched, so rides 2 and 3 come
    // as single files. Ride 1 is read from disk, fails to open and is fetched once: three requests
    // in all.
    void anUnreadableCachedControlFileIsFetchedOnceMore()
    {
        QDir().mkpath(m_cacheFolder + "/controlfiles");
        QVERIFY(fixtures::writeFile(m_cacheFolder + "/controlfiles/ride-1.vmrt", QByteArray(64, 'x')));
        auto importer = makeImporter();
        const std::vector<RealLifeVideo> rides = importOnce(*importer);
        QCOMPARE(idsOf(rides), QList<int>({1, 2, 3}));
        QCOMPARE(m_service.catalogue->bulkArchiveRequests(), 0);
        QCOMPARE(m_service.web.service().requests("controlFile").size(), 3);
        // Counted by path, because the total of three alone would not show which ride was asked
        // for again.
        int refetched = 0;
        for (const auto& request : m_service.web.service().requests("controlFile"))
            refetched += request.path == QStringLiteral("/controlfiles/ride-1.vmrt") ? 1 : 0;
        QCOMPARE(refetched, 1);
    }

    // While a cached list is on show, a failing search stays quiet: no error, no revalidation, and
    // the cached answer is kept for the next start.
    void aFailingSearchLeavesTheCachedListInPlace()
    {
        {
            auto first = makeImporter();
            QCOMPARE(importOnce(*first).size(), size_t(3));
        }
        m_service.web.service().setStatus("requestWebRides", 503);
        m_service.web.service().clearRequests();
        auto second = makeImporter();
        QSignalSpy errors(second.get(), &WebRideImporter::error);
        QSignalSpy started(second.get(), &WebRideImporter::liveRevalidationStarted);
        QSignalSpy revalidated(second.get(), &WebRideImporter::webRidesRevalidated);
        QCOMPARE(importOnce(*second).size(), size_t(3));
        QTRY_COMPARE_WITH_TIMEOUT(m_service.web.service().requests("requestWebRides").size(), 2, 10000);
        // Gives a late signal the time to arrive, since the checks below are mostly about things
        // that must not happen.
        QTest::qWait(200);
        // One start for each of the two attempts, the search and its single retry.
        QCOMPARE(started.size(), 2);
        QCOMPARE(errors.size(), 0);
        QCOMPARE(revalidated.size(), 0);
        QVERIFY(QFile::exists(m_cacheFolder + "/rides_search_response_77.vmj"));
    }

    // The error is emitted inside startImport, so no wait is needed, and the service is not asked
    // at all.
    void aSignedOutRiderIsToldOnce()
    {
        m_rider = {false, 0};
        auto importer = makeImporter();
        QSignalSpy errors(importer.get(), &WebRideImporter::error);
        importer->startImport();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).value<WebRideImporter::Error>(), WebRideImporter::NoVerifiedAccount);
        QCOMPARE(m_service.web.service().requests("requestWebRides").size(), 0);
    }

    // The same failure as with a cached list on show, but here there is nothing to show, so after
    // the retry the rider has to be told.
    void anUnavailableListIsReportedOnceAfterOneRetry()
    {
        m_service.web.service().setStatus("requestWebRides", 500);
        auto importer = makeImporter();
        QSignalSpy errors(importer.get(), &WebRideImporter::error);
        importer->startImport();
        QVERIFY(errors.wait(15000));
        QCOMPARE(errors.at(0).at(0).value<WebRideImporter::Error>(), WebRideImporter::RidesListUnavailable);
        QCOMPARE(m_service.web.service().requests("requestWebRides").size(), 2);
        // The state stays readable after the signal, for whoever connects too late to hear it. The
        // next import clears it.
        QVERIFY(importer->listUnavailable());
        QTest::qWait(100);
        QCOMPARE(errors.size(), 1);
        // A new import forgets it; its list coming in leaves it forgotten.
        m_service.web.service().restoreAnswers();
        m_service.catalogue->setRides(catalogue({1, 2, 3}));
        QVERIFY(!importOnce(*importer).empty());
        QVERIFY(!importer->listUnavailable());
    }

    // Two imports overlap on one importer, and the outcome of the older one must not reach the
    // newer one's listeners.
    void failuresOfAnEarlierImportStayInIt()
    {
        // The first import's search fails late, while a second import is running.
        m_service.web.service().setStatus("requestWebRides", 500);
        m_service.web.service().setDelay("requestWebRides", 300);
        auto importer = makeImporter();
        QSignalSpy errors(importer.get(), &WebRideImporter::error);
        QSignalSpy lists(importer.get(), &WebRideImporter::allRlvsImported);
        importer->startImport();
        // The second import may start only once the service has the first search. Restoring the
        // answers earlier would let the first one succeed too.
        QTRY_COMPARE_WITH_TIMEOUT(m_service.web.service().requests("requestWebRides").size(), 1, 5000);
        m_service.web.service().restoreAnswers();
        m_service.catalogue->setRides(catalogue({1, 2, 3}));
        importer->startImport();
        QVERIFY(lists.wait(20000));
        QCOMPARE(idsOf(listOf(lists, 0)), QList<int>({1, 2, 3}));
        QTest::qWait(2500); // past the retry delay of the first import
        QCOMPARE(errors.size(), 0);
        QCOMPARE(lists.size(), 1);
        // One search for each import: the first, once overtaken, does not use its retry.
        QCOMPARE(m_service.web.service().requests("requestWebRides").size(), 2);
    }

    // The answer names ride 5 twice, as 5, 6, 5. idsOf would give 5, 5, 6 if both were kept.
    void theListHoldsOneRidePerId()
    {
        QList<FakeCatalogueRide> doubled = catalogue({5, 6});
        doubled.append(doubled.first());
        m_service.catalogue->setRides(doubled);
        auto importer = makeImporter();
        QCOMPARE(idsOf(importOnce(*importer)), QList<int>({5, 6}));
    }

    // The cached answer is written only when the credential store can be used. Without it the
    // import still works and leaves no answer on disk, so the next start is a cold one.
    void withoutACredentialStoreNothingIsCached()
    {
        m_store->setAvailable(false);
        auto importer = makeImporter();
        QCOMPARE(importOnce(*importer).size(), size_t(3));
        QVERIFY(!QFile::exists(m_cacheFolder + "/rides_search_response_77.vmj"));
    }
};

QTEST_GUILESS_MAIN(TestWebRideImporter)
#include "tst_webrideimporter.moc"
