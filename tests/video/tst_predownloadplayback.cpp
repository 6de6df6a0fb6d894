/*
 * Downloads a ride from the fake service, closes that service's server, then loads the video into
 * a real VideoPlayer from the download folder. The test runs twice: with the segment files intact
 * it expects a valid picture and no fallback, and with three of them overwritten it expects the
 * fallback signal. Data goes from the fixture through PreDownloader to disk and on to the player,
 * so the download must have ended before the server is closed and the files are changed.
 */
#include "tests/support/video/fakevideoservice.h"
#include "tests/support/video/predownloadfixture.h"
#include "video/predownloader.h"
#include "video/predownloadlookup.h"
#include "video/videoplayer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVideoSink>
#include <QtTest>

using velomira::model::Course;
using velomira::model::PreDownload;
using velomira::model::RealLifeVideo;
using velomira::model::VideoInformation;
using velomira::test::NoPreDownloads;
using velomira::test::PreDownloadFixture;
using velomira::video::PreDownloader;
using velomira::video::VideoPlayer;

// A ride downloaded whole from the fake service plays from its download
// folder through the player's own source choice after the service is gone.
class TestPreDownloadPlayback : public QObject
{
    Q_OBJECT

    PreDownloadFixture f;

private slots:
    // A skip raised in initTestCase skips the whole class, so a machine that cannot run the fake
    // services reports no failures.
    void initTestCase()
    {
        if (!f.start())
            QSKIP("the fake services could not start (openssl missing?)");
    }

    void downloadedRidePlaysWithTheServiceStopped_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("intact") << false;
        QTest::newRow("middle segments damaged: streams instead") << true;
    }
    void downloadedRidePlaysWithTheServiceStopped()
    {
        QFETCH(bool, damaged);
        // Several segments, so reading and seeking cross segment files.
        QTemporaryDir folder;
        const QString video = velomira::test::makeConstantRateVideo(folder.path(), 12, QSize(640, 360), 3);
        QVERIFY(!video.isEmpty());
        QFile file(video);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.size() > 3 * 1048576);
        f.reset(file.readAll());
        NoPreDownloads lookup;
        PreDownloader downloader(f.ride(), f.web.client(), lookup, f.web.settings(), *f.network);
        QSignalSpy finished(&downloader, &PreDownloader::downloadFinished);
        downloader.startDownload();
        QVERIFY(finished.wait(60000));
        // The wait also ends for a download that failed; the signal's first argument tells whether
        // it succeeded.
        QVERIFY(finished.first().first().toBool());
        f.video->server.close();
        // The intact row leaves this loop at once because damaged is part of its condition. In the
        // other row 64 bytes at offset 100 are overwritten in segments 1 to 3, and segment 0 stays
        // as downloaded.
        for (int segment = 1; damaged && segment <= 3; ++segment) {
            QFile segmentFile(f.segmentPath(segment));
            QVERIFY(segmentFile.open(QIODevice::ReadWrite));
            segmentFile.seek(100);
            segmentFile.write(QByteArray(64, 'x'));
        }

        const VideoInformation info = f.video->info().toPreDownloaded();
        VideoPlayer player(false, nullptr);
        QVideoSink sink;
        player.setVideoOutput(&sink);
        QSignalSpy fellBack(&player, &VideoPlayer::preDownloadFellBackToStreaming);
        QSignalSpy failed(&player, &VideoPlayer::unableToOpenVideo);
        // The course starts 90 m in: the first picture needs a seek through the device.
        player.loadVideo(f.ride(), Course::createCustomLocalCourse(QStringLiteral("c"), 90.0, 300.0), info,
                         f.downloadFolder());
        // The server is closed, so streaming cannot deliver a picture; this row ends once the
        // fallback and its reason are seen.
        if (damaged) {
            QTRY_COMPARE_WITH_TIMEOUT(fellBack.count(), 1, 60000);
            QVERIFY(fellBack.first().first().toString().contains(QStringLiteral("returned no data")));
            player.stop();
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(player.readyToPlay(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(sink.videoFrame().isValid(), 60000);
        QCOMPARE(fellBack.count(), 0);
        QCOMPARE(failed.count(), 0);
        player.stop();
    }
};

QTEST_MAIN(TestPreDownloadPlayback)
#include "tst_predownloadplayback.moc"
