/*
 * Runs the video decoding test against a local TLS server and one fixed file under the home
 * directory. initTestCase() sets up the environment, certificate, server and sample video once;
 * init() then clears the file, the routes and the request log before each test. What a test puts
 * in those two places, a copy on disk or a route on the server, decides the path taken: decode
 * straight away, download first, or fail. Results arrive as signals, so spies are connected before
 * startTest() and wait() runs the event loop until the signal comes.
 */
#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"
#include "tests/support/video/mediafixtures.h"
#include "video/decodingtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>

using velomira::video::DecodingTest;
using velomira::video::DownloadServer;

using velomira::model::DownloadRegion;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;
using velomira::test::FakeTlsIdentity;
using velomira::test::MediaFixtures;
using velomira::video::DecodingTestVideoReader;

class TestDecodingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void framesPerSecond_data();
    void framesPerSecond();
    void fileOnDiskIsNotDownloaded();
    void missingFileIsDownloadedAndSaved();
    void failedDownloadFails();
    void cutOffDownloadIsNotSaved();
    void damagedFileOnDiskIsDownloadedAgain();
    void unreadableVideoGivesZero();

private:
    // init() deletes this file before every test, so homePath() must point to a place where it may
    // be lost. It has to be the same path DecodingTest looks in, or the tests that place a file
    // here would see a download instead.
    QString localPath() const
    {
        return QDir::homePath() + QStringLiteral("/Documents/Velomira/DecodingTest/decodingtest.mp4");
    }
    // Built anew on each call, so it takes the address the server has at that moment, which may
    // change when the server is closed and listens again.
    DownloadServer server() const { return DownloadServer(DownloadRegion::EUROPE, QStringLiteral("EU"), m_server->url().toString()); }

    std::unique_ptr<velomira::test::TestEnvironment> m_env;
    // Empty until initTestCase() has created the identity; kept so that cutOffDownloadIsNotSaved()
    // can listen again with the same certificate.
    std::optional<FakeTlsIdentity> m_tls;
    // Owned by the test object as its QObject parent and shared by all tests.
    FakeHttpServer* m_server = nullptr;
    QString m_video;
};

void TestDecodingTest::initTestCase()
{
    m_env = std::make_unique<velomira::test::TestEnvironment>();
    QDir().mkpath(m_env->filePath(QStringLiteral("tls")));
    m_tls = FakeTlsIdentity::create(m_env->filePath(QStringLiteral("tls")));
    QVERIFY(m_tls);
    // The test's own CA goes into the process-wide default configuration, because connections made
    // afterwards take their trusted certificates from there. Without it the TLS handshake with the
    // local server would fail.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(m_tls->caCertificate);
    QSslConfiguration::setDefaultConfiguration(config);
    m_server = new FakeHttpServer(this);
    QVERIFY(m_server->listen(m_tls));
    m_video = MediaFixtures::numberedVideo(4, 30, QSize(320, 240));
    QVERIFY(!m_video.isEmpty());
}

// Qt Test calls this before every test function and every data row. Removing a file that isn't
// there merely returns false, and clearing the requests makes requestCount() count from zero in
// each test.
void TestDecodingTest::init()
{
    QFile::remove(localPath());
    m_server->clearRoutes();
    m_server->clearRequests();
}

void TestDecodingTest::framesPerSecond_data()
{
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("fps");
    QTest::newRow("600 in 2000 ms") << qint64(600) << qint64(2000) << 300;
    QTest::newRow("no frames") << qint64(0) << qint64(2000) << 0;
    // No elapsed time must give 0 instead of a division by zero.
    QTest::newRow("no time") << qint64(10) << qint64(0) << 0;
    // 7 frames in 3000 ms are 2.33 per second, reported as 2.
    QTest::newRow("rounded down") << qint64(7) << qint64(3000) << 2;
}

void TestDecodingTest::framesPerSecond()
{
    QFETCH(qint64, frames);
    QFETCH(qint64, ms);
    QFETCH(int, fps);
    QCOMPARE(DecodingTestVideoReader::framesPerSecond(frames, ms), fps);
}

void TestDecodingTest::fileOnDiskIsNotDownloaded()
{
    // QFile::copy() neither creates directories nor overwrites an existing file, so the directory
    // is made here and init() has already removed any older copy.
    QDir().mkpath(QFileInfo(localPath()).absolutePath());
    QVERIFY(QFile::copy(m_video, localPath()));
    DecodingTest test(server());
    QSignalSpy downloading(&test, &DecodingTest::downloadingTestFile);
    QSignalSpy busy(&test, &DecodingTest::testBusy);
    QSignalSpy ready(&test, &DecodingTest::testReady);
    test.startTest();
    QVERIFY(ready.wait(30000));
    // A 30 fps video played at three times its speed: well above 30 unless the rate was lost.
    QVERIFY2(ready.at(0).at(0).toInt() > 40, qPrintable(QString::number(ready.at(0).at(0).toInt())));
    // Checked only after the result is in, when a download would already have been announced.
    QCOMPARE(downloading.count(), 0);
    QCOMPARE(m_server->requestCount(), 0);
    for (const auto& b : busy)
        QVERIFY(b.at(1).toInt() >= 0 && b.at(1).toInt() <= 100);
}

void TestDecodingTest::missingFileIsDownloadedAndSaved()
{
    QFile video(m_video);
    QVERIFY(video.open(QIODevice::ReadOnly));
    const QByteArray bytes = video.readAll();
    m_server->route("GET", QStringLiteral("/downloadvideotest/decodingtest.mp4"), FakeHttpResponse::ok(bytes, "video/mp4"));
    DecodingTest test(server());
    QSignalSpy downloading(&test, &DecodingTest::downloadingTestFile);
    QSignalSpy ready(&test, &DecodingTest::testReady);
    test.startTest();
    // No event loop has run since startTest(), so the announcement must be emitted inside that
    // call.
    QCOMPARE(downloading.count(), 1);
    QVERIFY(ready.wait(30000));
    QVERIFY(ready.at(0).at(0).toInt() > 0);
    // The saved file is compared by size only, which is enough to show that the whole body was
    // written.
    QCOMPARE(QFileInfo(localPath()).size(), bytes.size());
    QCOMPARE(m_server->requestCount(), 1);
}

void TestDecodingTest::failedDownloadFails()
{
    m_server->route("GET", QStringLiteral("/downloadvideotest/decodingtest.mp4"), FakeHttpResponse::withStatus(404));
    DecodingTest test(server());
    QSignalSpy failed(&test, &DecodingTest::testFailed);
    test.startTest();
    QVERIFY(failed.wait(10000));
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Unable to download test file"));
    QVERIFY(!QFile::exists(localPath()));

    // A plain http address is refused inside startTest() itself, so the signal is counted
    // directly; wait() would look for a further one and time out.
    DecodingTest noServer(DownloadServer(DownloadRegion::EUROPE, QStringLiteral("EU"), QStringLiteral("http://insecure")));
    QSignalSpy noServerFailed(&noServer, &DecodingTest::testFailed);
    noServer.startTest();
    QCOMPARE(noServerFailed.count(), 1);
}

void TestDecodingTest::cutOffDownloadIsNotSaved()
{
    m_server->route("GET", QStringLiteral("/downloadvideotest/decodingtest.mp4"), [](const velomira::test::FakeHttpRequest&) {
        FakeHttpResponse r = FakeHttpResponse::ok(QByteArray(100000, 'v'), "video/mp4");
        // Half of the 100000 announced bytes are sent and then nothing more, so the download is
        // still open when the server is closed.
        r.stallAfterBytes = 50000;
        return r;
    });
    DecodingTest test(server());
    QSignalSpy failed(&test, &DecodingTest::testFailed);
    QSignalSpy asked(m_server, &FakeHttpServer::requestReceived);
    test.startTest();
    QVERIFY(asked.wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(m_server->requestCount() == 1, 1000);
    m_server->close(); // the connection goes away after half the body
    QVERIFY(failed.wait(10000));
    QVERIFY(!QFile::exists(localPath()));
    // The server is shared, so it has to listen again for the tests that run after this one.
    QVERIFY(m_server->listen(m_tls));
}

// The garbage file is found on disk first, fails to decode, and is replaced by a download. From
// outside this looks like one download and one result.
void TestDecodingTest::damagedFileOnDiskIsDownloadedAgain()
{
    QDir().mkpath(QFileInfo(localPath()).absolutePath());
    QVERIFY(QFile::copy(MediaFixtures::garbageFile(), localPath()));
    QFile video(m_video);
    QVERIFY(video.open(QIODevice::ReadOnly));
    m_server->route("GET", QStringLiteral("/downloadvideotest/decodingtest.mp4"),
                    FakeHttpResponse::ok(video.readAll(), "video/mp4"));
    DecodingTest test(server());
    QSignalSpy downloading(&test, &DecodingTest::downloadingTestFile);
    QSignalSpy ready(&test, &DecodingTest::testReady);
    test.startTest();
    QVERIFY(ready.wait(30000));
    // The failed attempt at the garbage file must not be reported as a result of its own; only the
    // rate of the downloaded video counts.
    QCOMPARE(ready.count(), 1);
    QVERIFY(ready.at(0).at(0).toInt() > 0);
    QCOMPARE(downloading.count(), 1);
    QCOMPARE(QFileInfo(localPath()).size(), QFileInfo(m_video).size());
}

// Uses the reader without DecodingTest around it: an undecodable file ends with testReady and a
// rate of 0, exactly once, rather than with no signal at all.
void TestDecodingTest::unreadableVideoGivesZero()
{
    DecodingTestVideoReader reader;
    QSignalSpy ready(&reader, &DecodingTestVideoReader::testReady);
    reader.startTest(QUrl::fromLocalFile(MediaFixtures::garbageFile()));
    QVERIFY(ready.wait(15000));
    QCOMPARE(ready.at(0).at(0).toInt(), 0);
    QCOMPARE(ready.count(), 1);
}

QTEST_MAIN(TestDecodingTest)
#include "tst_decodingtest.moc"
