/*
 * Runs the ride picture provider against a local fake HTTP server and checks which pictures it
 * fetches, scales, stores on disk and gives up on. The provider is one shared instance, so what it
 * learned in one test is still there in the next; each test therefore uses picture names of its
 * own. A picture is asked for with pixmapFor, which answers with a null pixmap while the picture
 * has yet to be fetched, and imageLoaded or fetchEnded tells when the network part is over.
 */
#include "tests/support/fakehttpserver.h"
#include "tests/support/imagefixtures.h"
#include "tests/support/testenvironment.h"
#include "tests/support/video/logrecorder.h"
#include "video/rideimageprovider.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;
using velomira::util::RideImageProvider;

class TestRideImageProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fetchesTheSmallVersionOnceAndStoresIt();
    void picturesAreAtMost320High_data();
    void picturesAreAtMost320High();
    void failedPictureIsNeverAskedAgain();
    void undecodableBodyFails();
    void corruptDiskEntryIsFetchedAgain();
    void unsafeFileNamesStayInTheCacheFolder();
    void burstSummary();
    void quickProviderOnItsOwnThreadDoesNotBlock();

private:
    QUrl address(const QString& path) const { return m_server->url(path); }
    QString cacheFolder() const
    {
        // Must match the folder the provider itself writes to, since the tests plant and look up
        // files here directly.
        return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/thumbnails/vmra-thumb");
    }
    QPixmap fetch(const QUrl& url);

    std::unique_ptr<velomira::test::TestEnvironment> m_env;
    FakeHttpServer* m_server = nullptr;
};

void TestRideImageProvider::initTestCase()
{
    m_env = std::make_unique<velomira::test::TestEnvironment>();
    m_server = new FakeHttpServer(this);
    QVERIFY(m_server->listen());
}

void TestRideImageProvider::init()
{
    m_server->clearRequests();
    // Writing the summary also sets the counters back to zero, which lets each test expect exact
    // values such as failed() == 1.
    RideImageProvider::instance()->logBurstSummary();
}

// Asks for a picture, waits for it and returns it, or returns a null pixmap after ten seconds
// without imageLoaded. The spy exists before the first request so that the signal cannot be
// missed. The second pixmapFor is answered from memory and so adds one memory hit to the counters.
QPixmap TestRideImageProvider::fetch(const QUrl& url)
{
    RideImageProvider* provider = RideImageProvider::instance();
    QSignalSpy loaded(provider, &RideImageProvider::imageLoaded);
    if (!provider->pixmapFor(url).isNull())
        qWarning("picture was there before its fetch");
    if (!loaded.wait(10000))
        return {};
    return provider->pixmapFor(url);
}

void TestRideImageProvider::fetchesTheSmallVersionOnceAndStoresIt()
{
    // Only the thumb address is served while the test asks for the lowres one, so a picture can
    // arrive only if the provider rewrites the path.
    m_server->route("GET", QStringLiteral("/Images/thumb/ride1.png"), FakeHttpResponse::ok(velomira::test::pngBytes(100, 50, Qt::darkGreen), "image/png"));
    const QUrl url = address(QStringLiteral("/Images/lowres/ride1.png"));
    RideImageProvider* provider = RideImageProvider::instance();
    QSignalSpy loaded(provider, &RideImageProvider::imageLoaded);
    QVERIFY(!provider->isFetching(url));
    QVERIFY(provider->pixmapFor(url).isNull());
    QVERIFY(provider->pixmapFor(url).isNull()); // in flight: no second fetch
    QVERIFY(provider->isFetching(url));
    QVERIFY(loaded.wait(10000));
    QVERIFY(!provider->isFetching(url));
    QCOMPARE(loaded.count(), 1);
    // The signal carries the address that was asked for, not the rewritten one, so a caller can
    // match it.
    QCOMPARE(loaded.at(0).at(0).toUrl(), url);
    QCOMPARE(m_server->requestCount(), 1);
    QCOMPARE(m_server->requests().first().path, QStringLiteral("/Images/thumb/ride1.png"));
    QCOMPARE(provider->pixmapFor(url).size(), QSize(100, 50));
    QVERIFY(QFile::exists(cacheFolder() + QStringLiteral("/ride1.png")));
    // The one hit is the size check above; the two null answers before the fetch did not count as
    // hits.
    QCOMPARE(provider->memoryHits(), 1);
    QCOMPARE(provider->fetched(), 1);
}

void TestRideImageProvider::picturesAreAtMost320High_data()
{
    QTest::addColumn<QSize>("given");
    QTest::addColumn<QSize>("stored");
    // Scaling 725 down to 320 gives a width of 1288 * 320 / 725, about 568.5, which may end up on
    // either side; hence the tolerance of one pixel in the test.
    QTest::newRow("taller") << QSize(1288, 725) << QSize(568, 320);
    QTest::newRow("small") << QSize(300, 200) << QSize(300, 200);
}

void TestRideImageProvider::picturesAreAtMost320High()
{
    QFETCH(QSize, given);
    QFETCH(QSize, stored);
    // The height in the name gives each row its own address and file, size725.png and size200.png,
    // so the second row cannot be answered with the first one's picture.
    const QString name = QStringLiteral("/Images/lowres/size%1.png").arg(given.height());
    m_server->route("GET", QStringLiteral("/Images/thumb/size%1.png").arg(given.height()),
                    FakeHttpResponse::ok(velomira::test::pngBytes(given.width(), given.height(), Qt::darkGreen), "image/png"));
    const QPixmap pixmap = fetch(address(name));
    QVERIFY(qAbs(pixmap.width() - stored.width()) <= 1);
    QCOMPARE(pixmap.height(), stored.height());
    // The file on disk must hold the scaled picture too, not the body as it was served.
    QCOMPARE(QImage(cacheFolder() + QStringLiteral("/size%1.png").arg(given.height())).height(), stored.height());
}

void TestRideImageProvider::failedPictureIsNeverAskedAgain()
{
    m_server->route("GET", QStringLiteral("/missing.png"), FakeHttpResponse::withStatus(404));
    const QUrl url = address(QStringLiteral("/missing.png"));
    RideImageProvider* provider = RideImageProvider::instance();
    QSignalSpy ended(provider, &RideImageProvider::fetchEnded);
    QVERIFY(provider->pixmapFor(url).isNull());
    QTRY_COMPARE_WITH_TIMEOUT(provider->failed(), 1, 10000);
    QCOMPARE(ended.count(), 1); // a failure ends the fetch too
    // A repeated fetch would show in isFetching straight after this call, without waiting for the
    // server to count a request.
    QVERIFY(provider->pixmapFor(url).isNull());
    // Nothing will be announced: the screens need not ask again.
    QVERIFY(!provider->isFetching(url));
    QCOMPARE(m_server->requestCount(), 1);
}

void TestRideImageProvider::undecodableBodyFails()
{
    // Status and content type both claim a picture, so only decoding the body can reveal the
    // failure.
    m_server->route("GET", QStringLiteral("/text.png"), FakeHttpResponse::ok("not a picture", "image/png"));
    RideImageProvider* provider = RideImageProvider::instance();
    QSignalSpy loaded(provider, &RideImageProvider::imageLoaded);
    QVERIFY(provider->pixmapFor(address(QStringLiteral("/text.png"))).isNull());
    QTRY_COMPARE_WITH_TIMEOUT(provider->failed(), 1, 10000);
    QCOMPARE(loaded.count(), 0);
}

void TestRideImageProvider::corruptDiskEntryIsFetchedAgain()
{
    QDir().mkpath(cacheFolder());
    QFile corrupt(cacheFolder() + QStringLiteral("/corrupt.png"));
    QVERIFY(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("garbage");
    // Closed so that the garbage is on disk before the provider looks there.
    corrupt.close();
    m_server->route("GET", QStringLiteral("/corrupt.png"), FakeHttpResponse::ok(velomira::test::pngBytes(40, 30, Qt::darkGreen), "image/png"));
    QCOMPARE(fetch(address(QStringLiteral("/corrupt.png"))).size(), QSize(40, 30));
    // The fetched picture has replaced the garbage on disk as well.
    QCOMPARE(QImage(cacheFolder() + QStringLiteral("/corrupt.png")).size(), QSize(40, 30));
}

void TestRideImageProvider::unsafeFileNamesStayInTheCacheFolder()
{
    // "%2F.." decodes to "/.." in the last path segment.
    const QUrl url(m_server->url().toString() + QStringLiteral("x/..%2F..%2Fescape.png"));
    m_server->route("GET", QStringLiteral("/x/../../escape.png"), FakeHttpResponse::ok(velomira::test::pngBytes(10, 10, Qt::darkGreen), "image/png"));
    // Earlier tests leave files in this folder, so only the difference counts.
    const int before = int(QDir(cacheFolder()).entryList(QDir::Files).size());
    RideImageProvider* provider = RideImageProvider::instance();
    QSignalSpy loaded(provider, &RideImageProvider::imageLoaded);
    provider->pixmapFor(url);
    // Two outcomes are accepted, failing the address or storing the picture under some other name;
    // what matters is where a file ends up.
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() == 1 || provider->failed() == 1, 10000);
    // Looks one folder above the cache, then two above, which is where ../../escape.png would
    // lead.
    QVERIFY(!QFile::exists(QFileInfo(cacheFolder()).absolutePath() + QStringLiteral("/escape.png")));
    QVERIFY(!QFile::exists(QFileInfo(cacheFolder() + QStringLiteral("/../..")).absoluteFilePath() + QStringLiteral("/escape.png")));
    if (loaded.count() == 1)
        QCOMPARE(int(QDir(cacheFolder()).entryList(QDir::Files).size()), before + 1);
}

void TestRideImageProvider::burstSummary()
{
    m_server->route("GET", QStringLiteral("/burst.png"), FakeHttpResponse::ok(velomira::test::pngBytes(20, 20, Qt::darkGreen), "image/png"));
    const QUrl url = address(QStringLiteral("/burst.png"));
    QVERIFY(!fetch(url).isNull()); // one memory hit while asking after the fetch
    RideImageProvider* provider = RideImageProvider::instance();
    // Clears the fetch and the memory hit made so far. The recorder starts only afterwards, so
    // this summary is not among the lines counted at the end.
    provider->logBurstSummary();
    velomira::test::LogRecorder log;
    for (int i = 0; i < 10; ++i)
        QVERIFY(!provider->pixmapFor(url).isNull());
    provider->logBurstSummary();
    QVERIFY(log.contains(QStringLiteral("RideImageProvider: 10 thumbnails -- 10 memory, 0 disk, 0 fetched, 0 failed")));

    m_server->route("GET", QStringLiteral("/burst-missing.png"), FakeHttpResponse::withStatus(404));
    provider->pixmapFor(url);
    provider->pixmapFor(address(QStringLiteral("/burst-missing.png")));
    // The failure is counted only once the reply is in, so the summary has to wait for it.
    QTRY_COMPARE_WITH_TIMEOUT(provider->failed(), 1, 10000);
    provider->logBurstSummary();
    // One picture from memory and one failure make 2; a failure count above zero is written in
    // capitals.
    QVERIFY(log.contains(QStringLiteral("RideImageProvider: 2 thumbnails -- 1 memory, 0 disk, 0 fetched, 1 FAILED")));
    provider->logBurstSummary();
    QCOMPARE(log.count(QStringLiteral("thumbnails --")), 2); // nothing counted, nothing written
}

void TestRideImageProvider::quickProviderOnItsOwnThreadDoesNotBlock()
{
    m_server->route("GET", QStringLiteral("/quick.png"), FakeHttpResponse::ok(velomira::test::pngBytes(30, 20, Qt::darkGreen), "image/png"));
    const QUrl url = address(QStringLiteral("/quick.png"));
    QVERIFY(!fetch(url).isNull());
    velomira::util::RideQuickImageProvider quick;
    QSize size;
    // The picture has been fetched already, so this direct call can answer without the network.
    // The empty requested size leaves the picture at its own 30 x 20.
    const QImage image = quick.requestImage(url.toString(), &size, QSize());
    QCOMPARE(size, QSize(30, 20));
    QCOMPARE(image.size(), QSize(30, 20));
}

// QPixmap needs a GUI application, which the guiless main would not create.
QTEST_MAIN(TestRideImageProvider)
#include "tst_rideimageprovider.moc"
