/*
 * Checks how ride descriptions are downloaded, saved and checked again for changes, against a fake
 * web service. The environment, network manager and service are made once for all tests, while
 * init() resets the catalogue, the request log and the stored time of the last check. loaded()
 * makes an importer and waits until it is ready, so two calls in one test act like two program
 * starts on the same cache folder.
 */
#include "importer/ridedescriptionimporter.h"

#include "ridefixtures.h"

#include "network/networkaccessmanager.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/fakeridecatalogue.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using velomira::importer::RideDescriptionImporter;
using velomira::test::FakeCatalogueRide;
using velomira::test::FakeRideCatalogue;
using velomira::test::FakeWebService;

class TestRideDescriptionImporter : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_env;
    std::unique_ptr<velomira::network::NetworkAccessManager> m_network;
    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<FakeRideCatalogue> m_catalogue;
    QString m_folder;

    // Constructing the importer is enough to start the load. The spy is attached only afterwards,
    // so readiness has to be signalled from the event loop. Returns null after 20 seconds without
    // the signal, which is why callers check the pointer first.
    std::unique_ptr<RideDescriptionImporter> loaded()
    {
        auto importer = std::make_unique<RideDescriptionImporter>(*m_network, m_folder,
                                                                  QUrl(m_catalogue->staticFileHostUrl()));
        QSignalSpy ready(importer.get(), &RideDescriptionImporter::descriptionsReadyChanged);
        if (!ready.wait(20000))
            return nullptr;
        return importer;
    }

    int requests() const { return m_catalogue->descriptionRequests(); }

    // Sets the stored time directly instead of letting time pass. A negative argument gives a time
    // in the future: -600 becomes ten minutes from now.
    void setLastCheck(qint64 secondsAgo)
    {
        QSettings().setValue("RideDescriptionImporter/lastValidatedUtc",
                             QDateTime::currentDateTimeUtc().addSecs(-secondsAgo));
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<velomira::test::TestEnvironment>();
        m_network = std::make_unique<velomira::network::NetworkAccessManager>();
        m_service = std::make_unique<FakeWebService>();
        QVERIFY(m_service->listen());
        m_catalogue = std::make_unique<FakeRideCatalogue>(*m_service);
    }

    void init()
    {
        // The folder is named after the test function, so tests do not share saved files, but the
        // rows of one data-driven test do.
        m_folder = m_env->filePath(QTest::currentTestFunction());
        QDir().mkpath(m_folder);
        m_catalogue->setRides({{1, "One", "x", "First"}, {2, "Two", "x", "Second"}});
        // Undoes the status 500 that threeFailuresStillEndReady() sets on the shared catalogue.
        m_catalogue->setDescriptionsStatus(200);
        m_service->clearRequests();
        // A recent time left by an earlier test would let the importer skip its request.
        QSettings().remove("RideDescriptionImporter/lastValidatedUtc");
    }

    void aFirstLoadKeepsTheArchiveAndItsHeaders()
    {
        auto importer = loaded();
        QVERIFY(importer);
        QCOMPARE(importer->descriptionForRide(2), "Second");
        QCOMPARE(importer->descriptionForRide(3), QString());
        QFile file(m_folder + "/rideDescriptions.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
        // The headers are saved beside the descriptions because a later conditional request is
        // built from them.
        QCOMPARE(saved.value("etag").toString().toLatin1(), m_catalogue->descriptionsEtag());
        QVERIFY(!saved.value("lastModified").toString().isEmpty());
        QCOMPARE(saved.value("descriptions").toArray().size(), 2);
    }

    void checksDependOnTheLastCheck_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<int>("requestCount");
        QTest::newRow("twenty minutes ago: no request") << qint64(1200) << 0;
        QTest::newRow("two hours ago: a conditional request") << qint64(7200) << 1;
        QTest::newRow("in the future: a conditional request") << qint64(-600) << 1;
    }

    void checksDependOnTheLastCheck()
    {
        QFETCH(qint64, secondsAgo);
        // This load only fills the cache. Its request is then cleared from the log and its check
        // time overwritten, so the second load alone is measured.
        QVERIFY(loaded());
        m_service->clearRequests();
        setLastCheck(secondsAgo);
        auto importer = loaded();
        QVERIFY(importer);
        QTEST(requests(), "requestCount");
        // The text comes from the saved file in each row, since neither a skipped request nor a
        // 304 brings a new archive.
        QCOMPARE(importer->descriptionForRide(1), "First");
        if (requests() > 0) {
            const auto request = m_service->requests("rideDescriptionsArchive").first();
            QCOMPARE(request.header("if-none-match"), m_catalogue->descriptionsEtag());
            QVERIFY(!request.header("if-modified-since").isEmpty());
            // The 304 counts as a check.
            QVERIFY(QSettings().value("RideDescriptionImporter/lastValidatedUtc").toDateTime().secsTo(
                        QDateTime::currentDateTimeUtc()) < 60);
        }
    }

    void anEmptyCacheAsksUnconditionally()
    {
        // A check one minute ago would normally mean no request, but the saved file cannot be
        // parsed. The request has to go out without an ETag, as a 304 would leave the importer
        // with no descriptions at all.
        setLastCheck(60);
        QVERIFY(fixtures::writeFile(m_folder + "/rideDescriptions.json", "{broken"));
        QVERIFY(loaded());
        QCOMPARE(requests(), 1);
        QVERIFY(m_service->requests("rideDescriptionsArchive").first().header("if-none-match").isEmpty());
    }

    void threeFailuresStillEndReady()
    {
        m_catalogue->setDescriptionsStatus(500);
        QTest::ignoreMessage(QtWarningMsg, "Unable to get ride descriptions in 3 attempts");
        auto importer = loaded();
        QVERIFY(importer);
        QVERIFY(importer->descriptionsReady());
        QCOMPARE(requests(), 3);
        // A failed load must not count as a check, or the stored time would hold back the request
        // at the next start.
        QVERIFY(!QSettings().contains("RideDescriptionImporter/lastValidatedUtc"));
    }

    void readingTheArray()
    {
        // Two of the five entries remain: the later text wins for id 4, id 0 and the bare number 7
        // are skipped, and ride 5 is kept with an empty description.
        const auto map = RideDescriptionImporter::loadDescriptionFromJsonArray(QJsonDocument::fromJson(
            R"([{"rideID": 4, "rideDescription": "old"}, {"rideID": 4, "rideDescription": "new"},
                {"rideID": 0, "rideDescription": "none"}, {"rideID": 5}, 7])").array());
        QCOMPARE(map.size(), size_t(2));
        QCOMPARE(map.at(4), "new");
        QCOMPARE(map.at(5), QString());
    }
};

QTEST_GUILESS_MAIN(TestRideDescriptionImporter)
#include "tst_ridedescriptionimporter.moc"
