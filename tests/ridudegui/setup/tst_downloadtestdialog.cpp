/*
 * Checks the download test back-end, which measures two regions, picks the faster, rates video
 * decoding and stores the proposal on acceptance. One test runs the whole chain over HTTPS against
 * a local server; most others call the back-end's handlers directly with chosen numbers, which
 * makes rounding, limits and ties exact. The sequence is download results for both regions, then
 * the choice of region, then the decoding result, then accept or cancel. Settings must change only
 * on accept.
 */
#include "ridudegui/setup/downloadtestdialogbackend.h"

#include "config/velomirasettings.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"

#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using velomira::config::VelomiraSettings;
using velomira::model::DownloadRegion;
using velomira::network::DownloadServer;
using velomira::ridudegui::DownloadServerSource;
using velomira::ridudegui::DownloadTestDialogBackend;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;
using velomira::test::FakeTlsIdentity;

namespace {

// Shown in place of the current speed when the server list cannot be loaded.
const QString kUnreachable =
    QStringLiteral("Unable to reach the Velomira server. Check your connection and try again.");

// A source whose list loads (or not) on the next turn of the event loop; every
// region is served by the one address given.
DownloadServerSource source(bool loads, const QString& address = QStringLiteral("https://127.0.0.1:1"))
{
    // Both callbacks capture by value because they are called after this function has returned.
    DownloadServerSource servers;
    servers.ensureLoaded = [loads](QObject* context, std::function<void(bool)> done) {
        // Answering through a zero timer keeps the load asynchronous, so a test can observe the
        // state between the start and the answer. With the context object given, Qt drops the call
        // if that object is destroyed first.
        QTimer::singleShot(0, context, [loads, done] { done(loads); });
    };
    servers.serverForRegion = [address](DownloadRegion region) {
        return DownloadServer(region, QStringLiteral("test"), address);
    };
    return servers;
}

} // namespace

// The environment belongs to the class and lasts for the whole run instead of being rebuilt per
// test. Tests that check stored settings therefore set their own starting values first.
class TestDownloadTestDialog : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment environment;
    // The folder in which the TLS identity is created; it is deleted with this object, so it has
    // to live as long as the tests.
    QTemporaryDir tlsFolder;
    std::optional<FakeTlsIdentity> tls;

    // Puts a back-end through a finished download phase with the given
    // speeds, without a network.
    static void downloadPhase(DownloadTestDialogBackend& dialog, int europe, int northAmerica)
    {
        dialog.onDownloadFinished(DownloadRegion::EUROPE, europe, {});
        dialog.onDownloadFinished(DownloadRegion::NORTH_AMERICA, northAmerica, {});
        // The choice compares the speeds of both regions, so it has to come after both results. A
        // speed of 0 stands for a region that could not be measured.
        dialog.chooseBestLocation();
    }

private slots:
    void initTestCase()
    {
        // Registers the type with Qt's meta-object system, which queued signals need in order to
        // carry it as an argument.
        qRegisterMetaType<DownloadRegion>();
        tls = FakeTlsIdentity::create(tlsFolder.path());
        // A failure here makes Qt Test skip the test functions, so none of them runs without the
        // identity; it also guards the dereference below.
        QVERIFY(tls);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificate(tls->caCertificate);
        // The default configuration applies to the whole process and to connections made
        // afterwards, so it is set before any test. With the added CA certificate the client
        // accepts the local server's certificate.
        QSslConfiguration::setDefaultConfiguration(config);
    }

    void startsIdle()
    {
        VelomiraSettings settings;
        DownloadTestDialogBackend dialog(settings, source(true));
        QVERIFY(dialog.startButtonEnabled());
        QVERIFY(!dialog.okButtonEnabled());
        QCOMPARE(dialog.currentSpeedText(), QStringLiteral("-"));
        QCOMPARE(dialog.bestDownloadRegionText(), QStringLiteral("-"));
        QCOMPARE(dialog.optimalVideoQualityText(), QStringLiteral("-"));
        QVERIFY(dialog.decodingStatusText().isEmpty());
    }

    // The whole chain against a local server: both regions download, the
    // test video is missing, and that failure stays a failure.
    void runsBothRegionsThenDecoding()
    {
        FakeHttpServer server;
        QVERIFY(server.listen(tls));
        // The body is only 256 KiB despite the path, which keeps the test short; the speeds depend
        // on the machine, so only their unit is checked later.
        server.route("GET", QStringLiteral("/downloadvideotest/100MB.bin"),
                     FakeHttpResponse::ok(QByteArray(256 * 1024, 'x')));
        server.route("GET", QStringLiteral("/downloadvideotest/decodingtest.mp4"),
                     FakeHttpResponse::withStatus(404, "gone"));
        VelomiraSettings settings;
        DownloadTestDialogBackend dialog(settings, source(true, server.url().toString()));
        dialog.startTest();
        QVERIFY(!dialog.startButtonEnabled());
        // The start button comes back when the chain has ended, here through the failed video
        // download, which makes it the signal to wait for.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.startButtonEnabled(), 30000);

        // Both regions point to the same server, so two requests show that each was downloaded
        // rather than one result being used twice.
        QCOMPARE(server.requests(QStringLiteral("/downloadvideotest/100MB.bin")).size(), 2);
        QVERIFY(dialog.europeSpeedText().endsWith(QStringLiteral(" kb/s")));
        QVERIFY(dialog.northAmericaSpeedText().endsWith(QStringLiteral(" kb/s")));
        QCOMPARE(dialog.currentDownloadRegionText(), QStringLiteral("North America"));
        // The bar covers the download phase and is full even though the video step failed.
        QCOMPARE(dialog.testProgressPercent(), 100);
        // The unit inside the bold text tells a measured region from the "Could not be measured"
        // line, which is bold as well.
        QVERIFY(dialog.bestDownloadRegionText().contains(QStringLiteral(" kb/s</b>")));
        QCOMPARE(dialog.decodingStatusText(), QStringLiteral("Unable to download test file"));
        QVERIFY(!dialog.okButtonEnabled());
        QCOMPARE(dialog.optimalVideoQualityText(), QStringLiteral("-"));
    }

    void bestRegion_data()
    {
        QTest::addColumn<int>("europe");
        QTest::addColumn<int>("northAmerica");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("storedRegion");
        // Equal speeds resolve to Europe, stored as 1; North America is stored as 2.
        QTest::newRow("tie goes to Europe") << 3000 << 3000 << "<b>Europe @ 3000 kb/s</b>" << 1;
        QTest::newRow("Europe unmeasured") << 0 << 5000 << "<b>North America @ 5000 kb/s</b>" << 2;
        QTest::newRow("Europe faster") << 9000 << 100 << "<b>Europe @ 9000 kb/s</b>" << 1;
        // With no usable speed there is nothing to store, so the expected 3 is simply the value
        // the test sets beforehand.
        QTest::newRow("nothing measured")
            << 0 << 0
            << "<b>Could not be measured</b> — check your internet connection and run the test again." << 3;
    }

    void bestRegion()
    {
        QFETCH(int, europe);
        QFETCH(int, northAmerica);
        QFETCH(QString, line);
        QFETCH(int, storedRegion);
        VelomiraSettings settings;
        // Starting from 3, which is neither region's number, shows whether accepting wrote a
        // region or left the setting alone.
        settings.setDownloadRegion(3);
        DownloadTestDialogBackend dialog(settings, source(true));
        downloadPhase(dialog, europe, northAmerica);
        QCOMPARE(dialog.bestDownloadRegionText(), line);
        QCOMPARE(dialog.europeSpeedText(), europe > 0 ? QStringLiteral("%1 kb/s").arg(europe) : QStringLiteral("-"));

        // A usable decoding result completes the run and enables OK, even in the row where no
        // region was measured.
        dialog.onDecodingReady(60);
        QVERIFY(dialog.okButtonEnabled());
        QSignalSpy applied(&dialog, &DownloadTestDialogBackend::settingsApplied);
        QSignalSpy closing(&dialog, &DownloadTestDialogBackend::shouldClose);
        dialog.acceptDialog();
        QCOMPARE(settings.downloadRegion(), storedRegion);
        QCOMPARE(applied.count(), 1);
        QCOMPARE(closing.count(), 1);
    }

    void videoQuality_data()
    {
        QTest::addColumn<int>("framesPerSecond");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<bool>("hd");
        QTest::addColumn<bool>("fourK");
        // The rows sit on both sides of each limit: 49 gives 720, 50 to 99 gives 1080, and 100
        // gives 4K. The 4K row expects the HD flag as well, so the two flags are not alternatives.
        QTest::newRow("49") << 49 << "720 HD" << false << false;
        QTest::newRow("50") << 50 << "1080 HD" << true << false;
        QTest::newRow("99") << 99 << "1080 HD" << true << false;
        QTest::newRow("100") << 100 << "4K UHD" << true << true;
    }

    void videoQuality()
    {
        QFETCH(int, framesPerSecond);
        QFETCH(QString, quality);
        QFETCH(bool, hd);
        QFETCH(bool, fourK);
        VelomiraSettings settings;
        // Both flags start as the opposite of the expected result, so accepting has to write each
        // one. In the row for 49 this means turning both off, not merely leaving them unset.
        settings.setHdVideoEnabled(!hd);
        settings.set4kVideoEnabled(!fourK);
        DownloadTestDialogBackend dialog(settings, source(true));
        dialog.onDecodingReady(framesPerSecond);
        QCOMPARE(dialog.decodingStatusText(), QStringLiteral("Ready"));
        QCOMPARE(dialog.decodingSpeedText(), QStringLiteral("%1 frames per second").arg(framesPerSecond));
        QCOMPARE(dialog.decodingProgressPercent(), 100);
        QCOMPARE(dialog.optimalVideoQualityText(), quality);
        dialog.acceptDialog();
        QCOMPARE(settings.hdVideoEnabled(), hd);
        QCOMPARE(settings.fourkVideoEnabled(), fourK);
    }

    // A video that gave no frame was not decoded at all: never "Ready" with
    // a proposed quality that OK would store.
    void noFramesIsAFailure()
    {
        VelomiraSettings settings;
        settings.setHdVideoEnabled(true);
        DownloadTestDialogBackend dialog(settings, source(true));
        // Puts the dialog in the state of a running test, so the last check proves that the
        // failure itself enables the button again.
        dialog.setStartButtonEnabled(false);
        dialog.onDecodingReady(0);
        // Only the meaning is fixed here: some message must appear, and it must not be "Ready".
        // The wording may change freely.
        QVERIFY(dialog.decodingStatusText() != QStringLiteral("Ready"));
        QVERIFY(!dialog.decodingStatusText().isEmpty());
        QCOMPARE(dialog.optimalVideoQualityText(), QStringLiteral("-"));
        QVERIFY(!dialog.okButtonEnabled());
        QVERIFY(dialog.startButtonEnabled());
    }

    void progressNeverMovesBack_data()
    {
        QTest::addColumn<QList<int>>("reports");
        QTest::addColumn<int>("shown");
        // The bar keeps the highest value reported, limited to 100: 60 then 40 stays at 60, 130
        // becomes 100, and 20 then -5 stays at 20.
        QTest::newRow("40 after 60") << QList<int>{60, 40} << 60;
        QTest::newRow("over 100") << QList<int>{130} << 100;
        QTest::newRow("negative") << QList<int>{20, -5} << 20;
    }

    void progressNeverMovesBack()
    {
        QFETCH(QList<int>, reports);
        QFETCH(int, shown);
        VelomiraSettings settings;
        DownloadTestDialogBackend dialog(settings, source(true));
        for (int percent : reports)
            dialog.onDownloadProgress(DownloadRegion::EUROPE, 800, percent);
        QCOMPARE(dialog.testProgressPercent(), shown);
        // The speed text follows the reports even when the percentage is rejected as a step back.
        QCOMPARE(dialog.currentSpeedText(), QStringLiteral("800 kb/s"));
    }

    void finishAtFullBarSignalsOnlyTheSpeed()
    {
        VelomiraSettings settings;
        DownloadTestDialogBackend dialog(settings, source(true));
        dialog.onDownloadProgress(DownloadRegion::EUROPE, 800, 100);
        // The spy is created after the bar has reached 100, so it counts only what finishing
        // emits. The new speed of 900 accounts for one signal; a second would mean that the
        // unmoved bar was announced too.
        QSignalSpy phase1(&dialog, &DownloadTestDialogBackend::phase1Changed);
        dialog.onDownloadFinished(DownloadRegion::EUROPE, 900, {});
        QCOMPARE(phase1.count(), 1);
    }

    // An earlier complete run can still be accepted when the list is then
    // unavailable.
    void unavailableServersKeepTheEarlierRun()
    {
        VelomiraSettings settings;
        DownloadTestDialogBackend dialog(settings, source(false));
        // Builds a complete earlier result: Europe at 4000 beats 1000, and 120 frames per second
        // proposes 4K.
        downloadPhase(dialog, 4000, 1000);
        dialog.onDecodingReady(120);
        QVERIFY(dialog.okButtonEnabled());

        dialog.startTest();
        // The button is disabled at once while the list is loading; the failed answer arrives on a
        // later turn of the event loop, hence the waiting check that follows.
        QVERIFY(!dialog.startButtonEnabled());
        QTRY_VERIFY(dialog.startButtonEnabled());
        QCOMPARE(dialog.currentSpeedText(), kUnreachable);
        // Earlier results may be discarded only once the servers are known, otherwise a failed
        // start would take away a proposal the user could still accept.
        QVERIFY(dialog.okButtonEnabled());
        QCOMPARE(dialog.optimalVideoQualityText(), QStringLiteral("4K UHD"));
    }

    void cancelWritesNothing()
    {
        VelomiraSettings settings;
        // These values differ from what accepting would store: 9000 against 0 selects Europe,
        // number 1, and 150 frames per second turns HD on. Any write made by cancelling would
        // therefore show.
        settings.setDownloadRegion(2);
        settings.setHdVideoEnabled(false);
        DownloadTestDialogBackend dialog(settings, source(true));
        downloadPhase(dialog, 9000, 0);
        dialog.onDecodingReady(150);
        QSignalSpy applied(&dialog, &DownloadTestDialogBackend::settingsApplied);
        QSignalSpy closing(&dialog, &DownloadTestDialogBackend::shouldClose);
        dialog.cancelDialog();
        QCOMPARE(closing.count(), 1);
        QCOMPARE(applied.count(), 0);
        QCOMPARE(settings.downloadRegion(), 2);
        QVERIFY(!settings.hdVideoEnabled());
    }
};

// The macro defines main(), so this test is built as a program of its own, apart from other files
// that use the same macro.
QTEST_MAIN(TestDownloadTestDialog)
#include "tst_downloadtestdialog.moc"
