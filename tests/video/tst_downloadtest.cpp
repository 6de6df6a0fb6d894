/*
 * Checks the download speed measurement in two ways. The arithmetic and the progress rules are
 * tested by calling the static speed function or handleProgress() with made-up byte counts and
 * times, with no request sent. The tests that call startTest() fetch from a local TLS server,
 * which is trusted through the certificate that initTestCase() installs. In both cases the outcome
 * is read from the finished signal, which carries the region and then the speed, and must come
 * exactly once per run.
 */
#include "tests/support/fakehttpserver.h"
#include "video/downloadtest.h"

#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

using velomira::video::DownloadServer;
using velomira::video::DownloadTest;

using velomira::model::DownloadRegion;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;
using velomira::test::FakeTlsIdentity;

class TestDownloadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void serverKeepsSchemeHostAndPort_data();
    void serverKeepsSchemeHostAndPort();
    void speed_data();
    void speed();
    void progressMixesTimeAndBytes();
    void progressThatRepeatsOrGoesBackIsIgnored();
    void endsAfterFifteenSecondsWithoutProgress();
    void completeDownloadIsMeasured();
    void errorEndsWithZero();
    void endAfterEndIsIgnored();

private:
    // Holds the certificate files and is deleted together with the test object.
    QTemporaryDir m_dir;
    std::optional<FakeTlsIdentity> m_tls;
};

void TestDownloadTest::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant, so the region's type has to be registered
    // before a spy records it.
    qRegisterMetaType<DownloadRegion>();
    m_tls = FakeTlsIdentity::create(m_dir.path());
    QVERIFY(m_tls);
    // Has to be set before the first request, since connections take their trusted certificates
    // from the default configuration.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(m_tls->caCertificate);
    QSslConfiguration::setDefaultConfiguration(config);
}

// Only scheme, host and port of the given address survive; path, query, fragment and user
// information are replaced by the path asked for. An address that is refused shows up as an empty
// QUrl.
void TestDownloadTest::serverKeepsSchemeHostAndPort_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QUrl>("expected");
    QTest::newRow("port, path and query") << QStringLiteral("https://eu.example.org:8443/some/path?x=1#f")
                                          << QUrl(QStringLiteral("https://eu.example.org:8443/downloadvideotest/100MB.bin"));
    QTest::newRow("user information dropped") << QStringLiteral("https://user:pw@eu.example.org/")
                                              << QUrl(QStringLiteral("https://eu.example.org/downloadvideotest/100MB.bin"));
    QTest::newRow("plain http refused") << QStringLiteral("http://eu.example.org") << QUrl();
    QTest::newRow("file refused") << QStringLiteral("file:///etc") << QUrl();
    QTest::newRow("no host refused") << QStringLiteral("https:///x") << QUrl();
}

void TestDownloadTest::serverKeepsSchemeHostAndPort()
{
    QFETCH(QString, given);
    QFETCH(QUrl, expected);
    const DownloadServer server(DownloadRegion::EUROPE, QStringLiteral("EU"), given);
    QCOMPARE(server.urlWithPath(QStringLiteral("/downloadvideotest/100MB.bin")), expected);
    QCOMPARE(server.region(), DownloadRegion::EUROPE);
}

// A kilobit is 1024 bits here, that is 128 bytes: 12800000 bytes are 100000 kilobits, which over
// 10 s gives 10000 per second.
void TestDownloadTest::speed_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("kbps");
    QTest::newRow("12.8 MB in 10 s") << qint64(12800000) << qint64(10000) << 10000;
    // A time of 0 is raised to 1 ms, which avoids dividing by zero; 1280 bytes are 10 kilobits,
    // and in 1 ms that is 10000 per second.
    QTest::newRow("0 ms counts as 1") << qint64(1280) << qint64(0) << 10000;
    QTest::newRow("1 ms") << qint64(1280) << qint64(1) << 10000;
    // 127 bytes are just short of one kilobit, so the whole-number result is 0.
    QTest::newRow("bytes below 128") << qint64(127) << qint64(1000) << 0;
}

void TestDownloadTest::speed()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, ms);
    QFETCH(int, kbps);
    QCOMPARE(DownloadTest::speedInKbPerSecond(bytes, ms), kbps);
}

void TestDownloadTest::progressMixesTimeAndBytes()
{
    DownloadTest test(DownloadServer(DownloadRegion::EUROPE, QStringLiteral("EU"), QStringLiteral("https://eu.example.org")));
    QSignalSpy progress(&test, &DownloadTest::progress);
    test.handleProgress(12800000, 104857600, 10000);
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.at(0).at(1).toInt(), 10000);
    // The expected percentages match the larger of two shares, rounded down: time out of 15 s and
    // bytes out of the total. Here 10 of 15 s is 66 while the bytes have only reached 12.
    QCOMPARE(progress.at(0).at(2).toInt(), 66);
    test.handleProgress(94371840, 104857600, 11000);
    // Now the bytes lead: 94371840 of 104857600 is 90 percent, against 73 for the time.
    QCOMPARE(progress.at(1).at(2).toInt(), 90);
    test.handleProgress(95000000, 0, 11500); // no length announced: time alone
    // 11.5 of 15 s is 76 percent; a total of 0 must not be divided by.
    QCOMPARE(progress.at(2).at(2).toInt(), 76);
}

// Progress is judged by the byte count alone: the second call has the same 1000 bytes at a later
// time and the third has fewer, so neither emits a signal.
void TestDownloadTest::progressThatRepeatsOrGoesBackIsIgnored()
{
    DownloadTest test(DownloadServer(DownloadRegion::EUROPE, QStringLiteral("EU"), QStringLiteral("https://eu.example.org")));
    QSignalSpy progress(&test, &DownloadTest::progress);
    test.handleProgress(1000, 10000, 100);
    test.handleProgress(1000, 10000, 200);
    test.handleProgress(900, 10000, 300);
    QCOMPARE(progress.count(), 1);
}

void TestDownloadTest::endsAfterFifteenSecondsWithoutProgress()
{
    DownloadTest test(DownloadServer(DownloadRegion::NORTH_AMERICA, QStringLiteral("NA"), QStringLiteral("https://na.example.org")));
    QSignalSpy progress(&test, &DownloadTest::progress);
    QSignalSpy finished(&test, &DownloadTest::finished);
    // Just past the 15 s limit with about 1 percent of the bytes. The call ends the test instead
    // of reporting progress, and does so although startTest() was never called and there is no
    // reply to abort.
    test.handleProgress(1280000, 104857600, 15001);
    QCOMPARE(progress.count(), 0);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<DownloadRegion>(), DownloadRegion::NORTH_AMERICA);
    // The speed comes from the bytes received so far and the actual 15001 ms, about 666 here.
    QCOMPARE(finished.at(0).at(1).toInt(), DownloadTest::speedInKbPerSecond(1280000, 15001));
}

void TestDownloadTest::completeDownloadIsMeasured()
{
    FakeHttpServer server;
    QVERIFY(server.listen(m_tls));
    server.route("GET", QStringLiteral("/downloadvideotest/100MB.bin"), FakeHttpResponse::ok(QByteArray(2 * 1024 * 1024, 'x')));
    // The path and query given here must be dropped; the request target checked at the end shows
    // that they were.
    const QString base = server.url(QStringLiteral("/ignored?q=1")).toString();
    DownloadTest test(DownloadServer(DownloadRegion::AUSTRALIA_NZ, QStringLiteral("AU"), base));
    QSignalSpy finished(&test, &DownloadTest::finished);
    test.startTest();
    QVERIFY(finished.wait(20000));
    // The reply's deferred delete and destroyed() must not add a second end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deferred deletes are delivered by the explicit call before this one, since processEvents()
    // alone may leave them pending; this then runs whatever the deletion has queued.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 1);
    QVERIFY(finished.at(0).at(1).toInt() > 0);
    QCOMPARE(server.requests().first().target, QByteArray("/downloadvideotest/100MB.bin"));
}

void TestDownloadTest::errorEndsWithZero()
{
    FakeHttpServer server;
    QVERIFY(server.listen(m_tls));
    server.route("GET", QStringLiteral("/downloadvideotest/100MB.bin"), FakeHttpResponse::withStatus(404, "gone"));
    DownloadTest test(DownloadServer(DownloadRegion::EUROPE, QStringLiteral("EU"), server.url().toString()));
    QSignalSpy finished(&test, &DownloadTest::finished);
    test.startTest();
    QVERIFY(finished.wait(20000));
    // An HTTP error yields 0 and not a speed worked out from the error reply.
    QCOMPARE(finished.at(0).at(1).toInt(), 0);
}

void TestDownloadTest::endAfterEndIsIgnored()
{
    FakeHttpServer server;
    QVERIFY(server.listen(m_tls));
    server.route("GET", QStringLiteral("/downloadvideotest/100MB.bin"), [](const velomira::test::FakeHttpRequest&) {
        FakeHttpResponse r = FakeHttpResponse::ok(QByteArray(4 * 1024 * 1024, 'x'));
        // The server stops after 1 MiB of 4, so the reply is still unfinished when the test is
        // ended by hand.
        r.stallAfterBytes = 1024 * 1024;
        return r;
    });
    DownloadTest test(DownloadServer(DownloadRegion::EUROPE, QStringLiteral("EU"), server.url().toString()));
    QSignalSpy finished(&test, &DownloadTest::finished);
    QSignalSpy asked(&server, &FakeHttpServer::requestReceived);
    test.startTest();
    // Waits until the request has reached the server, so that there is a running reply to abort.
    QVERIFY(asked.wait(10000));
    // The 15-second mark ends the test and aborts the reply; the abort's own
    // completion must not end it again.
    test.handleProgress(4 * 1024 * 1024, 4 * 1024 * 1024, 15001);
    // finished is emitted inside handleProgress(), so it is counted before any event runs. The 4
    // MiB passed in is more than the server sends, so the call can't be taken for repeated
    // progress.
    QCOMPARE(finished.count(), 1);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Counted again once queued events and the reply's deletion have been processed, which is when
    // a second end would show up.
    QCOMPARE(finished.count(), 1);
}

QTEST_GUILESS_MAIN(TestDownloadTest)
#include "tst_downloadtest.moc"
