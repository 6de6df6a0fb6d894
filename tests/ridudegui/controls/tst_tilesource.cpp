/*
 * Runs a TileSource against an HTTP server on this machine and checks what it fetches, keeps on
 * disk, refuses and reports. A test routes a tile path to a prepared answer, asks the source for
 * that tile and then waits for tileReady or tileFailed. The server, the loopback switch and the
 * captured log lines outlive a single test, so init() resets routes, switch and lines before each
 * test row. Cache folders are temporary and belong to one test, so no tile on disk carries over to
 * the next.
 */
#include "ridudegui/controls/tilesource.h"

#include "tests/support/fakehttpserver.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using velomira::ridudegui::TileSource;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;

namespace {

const QString kKey = QStringLiteral("Ab3De5Gh7Jk9Mn1Pq3St");

// The shade sets both the red of the background and the number of noise pixels: png(10) scatters
// 10 of them, png(250) scatters 250. It has to stay within 0 to 255, the range QColor accepts.
QByteArray png(int shade)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(shade, 120, 60));
    // Noise keeps the files apart in size, as real tiles are.
    for (int i = 0; i < shade; ++i)
        image.setPixel((i * 37) % 256, (i * 91) % 256, qRgb(i % 256, (i * 3) % 256, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every message of the program while it lives.
struct LogCapture
{
    // Captured messages go to the list and are not passed on to the previous handler. The
    // destructor puts that handler back, so captures that overlap must end in reverse order.
    LogCapture() { previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous); }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) { lines().append(text); }
    // A message handler is a plain function without an object, so the lines live in a static list.
    // They stay there after a capture ends, until init() clears them.
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    QtMessageHandler previous;
};

} // namespace

class TestTileSource : public QObject
{
    Q_OBJECT

private:
    FakeHttpServer m_server;

private slots:
    void initTestCase() { QVERIFY(m_server.listen()); }
    void init()
    {
        m_server.clearRoutes();
        // The switch is static. A data row that turns it off would otherwise leave plain HTTP
        // refused for the tests after it.
        TileSource::setLoopbackHttpAllowedForTesting(true);
        LogCapture::lines().clear();
    }

    void tilesAreFetchedOnceAndKeptOnDisk()
    {
        QTemporaryDir folder;
        m_server.route("GET", "/maps/outdoor-v2/256/16/100/200.png",
                       FakeHttpResponse{200, png(10), {{"Content-Type", "image/png"}}});
        TileSource source(folder.path(), 1 << 20);
        source.setService(m_server.url(QString()).toString(), kKey);
        QSignalSpy ready(&source, &TileSource::tileReady);
        // The first call finds nothing and returns a null image while the fetch is under way. The
        // spy already exists by then, so the signal can't be missed.
        QVERIFY(source.tile({"outdoor-v2", 16, 100, 200}).isNull());
        QVERIFY(ready.wait(5000));
        const auto requests = m_server.requests("/maps/outdoor-v2/256/16/100/200.png");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(source.tile({"outdoor-v2", 16, 100, 200}).size(), QSize(256, 256));
        QCOMPARE(m_server.requests("/maps/outdoor-v2/256/16/100/200.png").size(), 1);
    }

    void keyNeverReachesALogOrAnError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("plainHttpAllowed");
        QTest::newRow("service error") << 500 << true;
        QTest::newRow("refused key") << 403 << true;
        QTest::newRow("plain http refused") << 200 << false;
    }
    void keyNeverReachesALogOrAnError()
    {
        QFETCH(int, status);
        QFETCH(bool, plainHttpAllowed);
        QTemporaryDir folder;
        TileSource::setLoopbackHttpAllowedForTesting(plainHttpAllowed);
        // The answer's body repeats the key, so an error text or log line that quotes the body
        // fails the test too.
        m_server.route("GET", "/maps/outdoor-v2/256/3/1/2.png",
                       FakeHttpResponse{status, "denied " + kKey.toUtf8(), {}});
        TileSource source(folder.path(), 1 << 20);
        source.setService(m_server.url(QString()).toString(), kKey);
        QSignalSpy failed(&source, &TileSource::tileFailed);
        // The rows share one path, so a request of this row shows only as growth over the count
        // taken here.
        const auto before = m_server.requests("/maps/outdoor-v2/256/3/1/2.png").size();
        LogCapture capture;
        source.tile({"outdoor-v2", 3, 1, 2});
        // A refused address may fail inside tile() itself. wait() sees only signals that come
        // after it starts, so the count is looked at first.
        QVERIFY(failed.count() == 1 || failed.wait(5000));
        QVERIFY(!source.lastError().isEmpty());
        QVERIFY(!source.lastError().contains(kKey));
        // Without at least one line the loop below would prove nothing.
        QVERIFY(!LogCapture::lines().isEmpty());
        for (const QString& line : LogCapture::lines())
            QVERIFY2(!line.contains(kKey), qPrintable(line));
        QCOMPARE(m_server.requests("/maps/outdoor-v2/256/3/1/2.png").size() > before, plainHttpAllowed);
    }

    void onlyHttpsLeavesTheMachine_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("testHook");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://tiles.example.org/maps/a/256/1/1/1.png" << false << true;
        QTest::newRow("http") << "http://tiles.example.org/maps/a/256/1/1/1.png" << false << false;
        // The hook opens plain HTTP for loopback addresses alone: another host stays refused with
        // it on, and so does a file address.
        QTest::newRow("http elsewhere with the hook") << "http://tiles.example.org/a.png" << true << false;
        QTest::newRow("loopback without the hook") << "http://127.0.0.1:8080/a.png" << false << false;
        QTest::newRow("loopback with the hook") << "http://127.0.0.1:8080/a.png" << true << true;
        QTest::newRow("file") << "file:///etc/passwd" << true << false;
    }
    void onlyHttpsLeavesTheMachine()
    {
        QFETCH(QString, address);
        QFETCH(bool, testHook);
        QFETCH(bool, allowed);
        TileSource::setLoopbackHttpAllowedForTesting(testHook);
        QCOMPARE(TileSource::isAllowedTileAddress(QUrl(address)), allowed);
    }

    void styleCannotLeaveTheCacheFolder()
    {
        QTemporaryDir folder;
        TileSource source(folder.path(), 1 << 20);
        source.setService(m_server.url(QString()).toString(), kKey);
        QSignalSpy failed(&source, &TileSource::tileFailed);
        // Must be set up before the call that warns. It also makes the test fail if the warning
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not a tile"));
        QVERIFY(source.tile({"../../outside", 1, 1, 1}).isNull());
        // No wait here: the bad style has to be turned down within tile() itself.
        QCOMPARE(failed.count(), 1);
        QVERIFY(m_server.requests().isEmpty() || m_server.requests("/maps/../../outside/256/1/1/1.png").isEmpty());
    }

    void diskCacheKeepsWithinItsBudget()
    {
        QTemporaryDir folder;
        const QByteArray first = png(10);
        const QByteArray second = png(200);
        const QByteArray third = png(250);
        m_server.route("GET", "/maps/s/256/1/0/0.png", FakeHttpResponse{200, first, {}});
        m_server.route("GET", "/maps/s/256/1/0/1.png", FakeHttpResponse{200, second, {}});
        m_server.route("GET", "/maps/s/256/1/1/0.png", FakeHttpResponse{200, third, {}});
        // Room for exactly the second and third tile. All three together exceed it by the size of
        // the first, so one has to go.
        const qint64 budget = second.size() + third.size();
        TileSource source(folder.path(), budget);
        source.setService(m_server.url(QString()).toString(), kKey);
        QSignalSpy ready(&source, &TileSource::tileReady);
        // Waiting for each tile before asking for the next fixes the order in which they arrive,
        // which makes 0/0 the oldest.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 0}}) {
            source.tile({"s", 1, x, y});
            QVERIFY(ready.wait(5000));
        }
        QVERIFY(source.cachedBytes() <= budget);
        QVERIFY(!QFileInfo::exists(folder.filePath("s/1/0/0.png")));
        QVERIFY(QFileInfo::exists(folder.filePath("s/1/1/0.png")));
    }
};

QTEST_MAIN(TestTileSource)
#include "tst_tilesource.moc"
