/*
 * Drives FlagProvider against a local HTTP server and checks what it returns, signals, stores on
 * disk and requests. The usual path is a first flagFor() that returns a null image and starts a
 * download, then a signal, then a second flagFor() that shows the settled result. The server's
 * request count is what proves that an answer came from memory or disk, or that a failed flag was
 * not asked for again. Each test gets its own environment, server and provider.
 */
#include "util/desktop/flagprovider.h"

#include "tests/support/fakehttpserver.h"
#include "tests/support/imagefixtures.h"
#include "tests/support/testenvironment.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QtTest>

using velomira::util::FlagProvider;
using namespace velomira::test;

class TestFlagProvider : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<FlagProvider> m_provider;

    // Mirrors the provider's cache layout, so it has to change together with it.
    QString cacheFile(const QString& name) const
    {
        return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/thumbnails/flags/" + name;
    }

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->listen());
        // A new provider for each test, so flags held or given up in one test do not affect the
        // next.
        m_provider = std::make_unique<FlagProvider>();
        m_provider->setStaticFileHost(m_server->url("/").toString());
    }
    void cleanup()
    {
        // Torn down in the reverse of the order in init(): the provider goes first, while the
        // server it talks to and the environment still exist.
        m_provider.reset();
        m_server.reset();
        m_env.reset();
    }

    void downloadedOnceThenFromMemoryAndDisk()
    {
        // The file name drops the apostrophe and turns the space into an underscore: "Cote
        // d'Ivoire" becomes "Cote_dIvoire".
        m_server->route("GET", "/Images/Flags/Cote_dIvoire.png", FakeHttpResponse::ok(pngBytes(4, 3), "image/png"));
        QSignalSpy loaded(m_provider.get(), &FlagProvider::flagLoaded);
        const QString country = QStringLiteral("Cote d'Ivoire");
        QVERIFY(m_provider->flagFor(country).isNull());
        // Asked again while the first download is still running; the request count of 1 below
        // shows that the two calls shared it.
        QVERIFY(m_provider->flagFor(country).isNull());
        QVERIFY(m_provider->isFetching(country));
        QVERIFY(loaded.wait(10000));
        QVERIFY(!m_provider->isFetching(country));
        QCOMPARE(loaded.count(), 1);
        // The signal carries the name as the caller gave it, not the file name made from it.
        QCOMPARE(loaded.first().first().toString(), country);
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_provider->flagFor(country).size(), QSize(4, 3));
        QFile file(cacheFile("Cote_dIvoire.png"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The downloaded bytes are stored as they came, not encoded again.
        QCOMPARE(file.readAll(), pngBytes(4, 3));

        // A new run finds it on disk and announces nothing.
        FlagProvider next;
        next.setStaticFileHost(m_server->url("/").toString());
        QSignalSpy nextLoaded(&next, &FlagProvider::flagLoaded);
        // This provider has nothing in memory, so an image on the very first call can only come
        // from disk, and the unchanged request count confirms it.
        QCOMPARE(next.flagFor(country).size(), QSize(4, 3));
        QCOMPARE(nextLoaded.count(), 0);
        QCOMPARE(m_server->requestCount(), 1);
    }

    void emptyNameAsksNothing()
    {
        QVERIFY(m_provider->flagFor(QString()).isNull());
        QCOMPARE(m_server->requestCount(), 0);
    }

    void notAnImageIsNotAskedAgain()
    {
        m_server->route("GET", "/Images/Flags/Atlantis.png", FakeHttpResponse::ok("<html>nope</html>", "text/html"));
        // No flagLoaded is expected for a bad image, so the test waits on the network manager,
        // found as a child of the provider.
        QSignalSpy done(m_provider->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
        QVERIFY(m_provider->flagFor("Atlantis").isNull());
        QVERIFY(done.wait(10000));
        QVERIFY(m_provider->flagFor("Atlantis").isNull());
        QCOMPARE(m_server->requestCount(), 1);
        // Had the answer been stored, a later run would find a file that is no image.
        QVERIFY(!QFile::exists(cacheFile("Atlantis.png")));
    }

    void httpErrorIsNotAskedAgain()
    {
        m_server->route("GET", "/Images/Flags/Nowhere.png", FakeHttpResponse::withStatus(404));
        QSignalSpy done(m_provider->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
        QSignalSpy ended(m_provider.get(), &FlagProvider::fetchEnded);
        QVERIFY(m_provider->flagFor("Nowhere").isNull());
        QVERIFY(done.wait(10000));
        QCOMPARE(ended.count(), 1); // a failure ends the fetch too
        QVERIFY(m_provider->flagFor("Nowhere").isNull());
        // Nothing will be announced: the screens need not ask again.
        QVERIFY(!m_provider->isFetching("Nowhere"));
        QCOMPARE(m_server->requestCount(), 1);
    }

    void corruptDiskFileIsReplaced()
    {
        QDir().mkpath(QFileInfo(cacheFile("Peru.png")).absolutePath());
        QFile corrupt(cacheFile("Peru.png"));
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        corrupt.write("garbage");
        corrupt.close();
        m_server->route("GET", "/Images/Flags/Peru.png", FakeHttpResponse::ok(pngBytes(4, 3), "image/png"));
        QSignalSpy loaded(m_provider.get(), &FlagProvider::flagLoaded);
        // The garbage must be neither returned nor taken for a final failure: the call gives null
        // and starts a download.
        QVERIFY(m_provider->flagFor("Peru").isNull());
        QVERIFY(loaded.wait(10000));
        // Opens the same path again, so this reads the file as the download left it.
        QVERIFY(corrupt.open(QIODevice::ReadOnly));
        QCOMPARE(corrupt.readAll(), pngBytes(4, 3));
    }

    // A download the network or the host broke off is tried again, and
    // whoever waits for the flag (the screens' image requests) goes on
    // waiting through the pause; an answer that there is no such flag is final.
    void brokenOffDownloadIsTriedAgain_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<int>("failing"); // how many answers fail before a good one
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<int>("asked");
        // The provider makes at most three attempts. One failure therefore means 2 requests, two
        // failures mean 3, and an endless run of failures stops at 3.
        QTest::newRow("service unavailable once") << "Chad" << 1 << 503 << false << true << 2;
        QTest::newRow("server error twice") << "Fiji" << 2 << 500 << false << true << 3;
        QTest::newRow("too many requests once") << "Oman" << 1 << 429 << false << true << 2;
        // The status is 200 in the drop rows, so the dropped connection alone makes the attempt
        // fail.
        QTest::newRow("connection dropped twice") << "Laos" << 2 << 200 << true << true << 3;
        QTest::newRow("server error every time") << "Mali" << 99 << 503 << false << false << 3;
        QTest::newRow("connection dropped every time") << "Cuba" << 99 << 200 << true << false << 3;
        // 99 is more than the provider ever tries, so it means every answer fails. For 404 and 403
        // the first answer is final, hence 1 request.
        QTest::newRow("no such flag") << "Iraq" << 99 << 404 << false << false << 1;
        QTest::newRow("refused") << "Togo" << 99 << 403 << false << false << 1;
    }
    void brokenOffDownloadIsTriedAgain()
    {
        QFETCH(QString, country);
        QFETCH(int, failing);
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(bool, loads);
        QFETCH(int, asked);
        int answered = 0;
        m_server->route("GET", QStringLiteral("/Images/Flags/%1.png").arg(country), [&](const FakeHttpRequest&) {
            // The old count is compared: with failing at 2, the answers numbered 0 and 1 fail and
            // the third request gets the image.
            if (answered++ >= failing)
                return FakeHttpResponse::ok(pngBytes(6, 4), "image/png");
            FakeHttpResponse failure = FakeHttpResponse::withStatus(status);
            failure.drop = drop;
            return failure;
        });
        QSignalSpy loaded(m_provider.get(), &FlagProvider::flagLoaded);
        QSignalSpy ended(m_provider.get(), &FlagProvider::fetchEnded);
        QVERIFY(m_provider->flagFor(country).isNull());
        // Waits for fetchEnded and not flagLoaded, because it also comes in the rows that never
        // load. The long limit leaves room for the pauses between attempts.
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
        QCOMPARE(ended.count(), 1); // one end, after the last attempt
        QVERIFY(!m_provider->isFetching(country));
        // The network layer itself sends a request again, once, when a kept
        // connection closes under it.
        const int requests = m_server->requestCount();
        // Each dropped attempt may reach the server twice, so 3 attempts give 3 to 6 requests.
        // Without drops the count has to be exact.
        QVERIFY2(drop ? requests >= asked && requests <= 2 * asked : requests == asked,
                 qPrintable(QString::number(requests)));
        QCOMPARE(loaded.count(), loads ? 1 : 0);
        // A null image has size 0 by 0. For the failing rows this call also asks again, and the
        // checks below show that it starts nothing.
        QCOMPARE(m_provider->flagFor(country).size(), loads ? QSize(6, 4) : QSize(0, 0));
        // Given up: the country is not asked for again in this run.
        QVERIFY(!m_provider->isFetching(country));
        QCOMPARE(m_server->requestCount(), requests);
    }

    // The address of each attempt is the one set by then: a flag asked for
    // before the host was known still comes.
    void laterAttemptGoesToTheHostSetSince()
    {
        FakeHttpServer closed;
        QVERIFY(closed.listen());
        // Taken while the server still listens; once it is closed, the address leads to a port
        // where nobody answers.
        const QString nobody = closed.url("/").toString();
        closed.close();
        m_provider->setStaticFileHost(nobody);
        m_server->route("GET", "/Images/Flags/Benin.png", FakeHttpResponse::ok(pngBytes(4, 3), "image/png"));
        QSignalSpy loaded(m_provider.get(), &FlagProvider::flagLoaded);
        QVERIFY(m_provider->flagFor("Benin").isNull());
        // Set after the first attempt was started and with no second flagFor(), so only the
        // provider's own retry can reach the working server.
        m_provider->setStaticFileHost(m_server->url("/").toString());
        QVERIFY(loaded.wait(20000));
        QCOMPARE(m_provider->flagFor("Benin").size(), QSize(4, 3));
    }

    void unsafeNames_data()
    {
        QTest::addColumn<QString>("country");
        QTest::newRow("parent folder") << "../../etc/passwd";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("dot") << "x.y";
        QTest::newRow("query") << "x?y=1";
        QTest::newRow("backslash") << "a\\b";
        // The apostrophe is dropped when the file name is made, which leaves nothing to ask for.
        QTest::newRow("only apostrophe") << "'";
        // A real place name, yet refused: the accented letter is not turned into a plain one.
        QTest::newRow("accent") << QString::fromUtf8("Réunion");
    }
    void unsafeNames()
    {
        QFETCH(QString, country);
        QVERIFY(m_provider->flagFor(country).isNull());
        QVERIFY(m_provider->urlForCountry(country).isEmpty());
        // Replies would be children somewhere below the provider, so finding none right after
        // flagFor() shows that no request was started.
        QVERIFY(m_provider->findChildren<QNetworkReply*>().isEmpty());
    }

    void oneInstance() { QCOMPARE(&FlagProvider::instance(), &FlagProvider::instance()); }

    void addresses()
    {
        // Spaces become underscores, while the hyphen in the next check stays as it is.
        QCOMPARE(m_provider->urlForCountry("United Kingdom"),
                 m_server->url("/Images/Flags/United_Kingdom.png").toString());
        QCOMPARE(FlagProvider::flagFileStem("Guinea-Bissau"), QStringLiteral("Guinea-Bissau"));
    }
};

QTEST_MAIN(TestFlagProvider)
#include "tst_flagprovider.moc"
