#include "tests/support/filesizelimit.h"
#include "tests/support/video/predownloadfixture.h"
#include "tests/support/video/segmentdamage.h"
#include "tests/support/video/segmentsize.h"
#include "util/diskspace.h"
#include "video/predownloader.h"
#include "video/predownloadiodevice.h"
#include "video/predownloadlookup.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using velomira::model::PreDownload;
using velomira::model::RealLifeVideo;
using velomira::test::FakeHttpResponse;
using velomira::test::NoPreDownloads;
using velomira::test::PreDownloadFixture;
using velomira::test::SegmentDamage;
using velomira::video::PreDownloader;
using velomira::video::PreDownloadIODevice;

class TestPreDownloader : public QObject
{
    Q_OBJECT

    PreDownloadFixture f;
    NoPreDownloads lookup;

    std::unique_ptr<PreDownloader> downloader()
    {
        return std::make_unique<PreDownloader>(f.ride(), f.web.client(), lookup, f.web.settings(), *f.network);
    }
    // Runs until downloadFinished; its one argument, or nothing when it did not come.
    static std::optional<bool> finish(PreDownloader& d, QSignalSpy& finished, int timeoutMs = 20000)
    {
        if (finished.isEmpty() && !finished.wait(timeoutMs))
            return std::nullopt;
        Q_UNUSED(d);
        return finished.first().first().toBool();
    }
    QByteArray onDisk(int segments)
    {
        QByteArray all;
        for (int n = 0; n < segments; ++n)
            all += f.readSegment(n);
        return all;
    }

private slots:
    void initTestCase()
    {
        if (!f.start())
            QSKIP("the fake services could not start (openssl missing?)");
    }

    void init() { f.reset(4 * kSeg + 777); }

    void downloadsTheWholeVideoEncryptedAndReadsItWithTheServiceGone()
    {
        auto d = downloader();
        QSignalSpy progress(d.get(), &PreDownloader::downloadProgress);
        QSignalSpy started(d.get(), &PreDownloader::downloadStarted);
        QSignalSpy finished(d.get(), &PreDownloader::downloadFinished);
        d->startDownload();
        QVERIFY(d->isBusy());
        QCOMPARE(finish(*d, finished), std::optional<bool>(true));
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(progress.count(), 5);
        QCOMPARE(progress.last().at(0).toInt(), 4);
        QCOMPARE(progress.last().at(1).toInt(), 5);
        QCOMPARE(d->totalNrOfSegments(), 5);
        QCOMPARE(f.segmentFilesOnDisk(), 5);
        QVERIFY(QFile::exists(QDir(f.videoFolder()).filePath("video.mp4.sha1.json")));
        // Stored encrypted, never in the clear.
        QFile raw(f.segmentPath(0));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.readAll().contains(f.video->content.left(64)));

        f.video->server.close();
        PreDownloadIODevice device(f.videoFolder(), QStringLiteral("video.mp4"), PreDownloadFixture::key(),
                                   f.video->content.size());
        QVERIFY(device.open(QIODevice::ReadOnly));
        QVERIFY(device.seek(3 * kSeg + 5));
        QCOMPARE(device.read(100), f.video->content.mid(3 * kSeg + 5, 100));
        QVERIFY(device.seek(0));
        QCOMPARE(device.readAll(), f.video->content);
    }

    void resumeScanTakesTheGivenStartAndTheFilesBeyondIt()
    {
        f.reset(20 * kSeg);
        for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15})
            f.writeSegment(n, f.video->content.mid(n * kSeg, kSeg));
        // Not of this video, or not a segment file: ignored.
        f.writeSegment(25, QByteArray("x"));
        QFile(QDir(f.videoFolder()).filePath("other.mp4_11.dat")).open(QIODevice::WriteOnly);
        QFile(QDir(f.videoFolder()).filePath("video.mp4_12.dat.part")).open(QIODevice::WriteOnly);

        auto d = downloader();
        d->setStartSegment(10);
        d->setResumeVideoFileId(PreDownloadFixture::kVideoFileId);
        d->setTotalNumberOfSegments(20);
        QSignalSpy finished(d.get(), &PreDownloader::downloadFinished);
        d->startDownload();
        QCOMPARE(finish(*d, finished), std::optional<bool>(true));
        // Four at a time, lowest first. They may reach the server in any
        // order, and a fifth sent on a quicker connection may overtake one of
        // the first four, but nothing further on comes first.
        QList<int> firstFour = f.video->segmentOrder.mid(0, 4);
        std::sort(firstFour.begin(), firstFour.end());
        QStringList seen;
        for (int n : firstFour)
            seen << QString::number(n);
        QVERIFY2(firstFour.first() >= 10 && firstFour.last() <= 14, qPrintable(seen.join(u',')));
        QVERIFY(!f.video->segmentOrder.contains(15));
        QVERIFY(!f.video->segmentOrder.contains(9));
        QCOMPARE(f.video->totalSegmentRequests(), 9);
        QCOMPARE(onDisk(20), f.video->content);
    }

    // A start segment counted for another file, or a file whose size
    // changed, must not splice old segments into the new video.
    void changedVideoStartsAgain_data()
    {
        QTest::addColumn<int>("resumeVideoFileId");
        QTest::addColumn<int>("expectedTotal");
        QTest::addColumn<int>("requests");
        QTest::newRow("same file, same size") << PreDownloadFixture::kVideoFileId << 5 << 3;
        QTest::newRow("another file id (its own files still count)") << 999 << 5 << 4;
        QTest::newRow("same id, size changed") << PreDownloadFixture::kVideoFileId << 9 << 5;
    }
    void changedVideoStartsAgain()
    {
        QFETCH(int, resumeVideoFileId);
        QFETCH(int, expectedTotal);
        QFETCH(int, requests);
        // Segment 0 is stale bytes of the file as it was; 1 is absent.
        f.writeSegment(0, f.video->content.mid(0, kSeg));
        auto d = downloader();
        d->setStartSegment(2);
        d->setResumeVideoFileId(resumeVideoFileId);
        d->setTotalNumberOfSegments(expectedTotal);
        QSignalSpy finished(d.get(), &PreDownloader::downloadFinished);
        d->startDownload();
        QCOMPARE(finish(*d, finished), std::optional<bool>(true));
        QCOMPARE(f.video->totalSegmentRequests(), requests);
    }

    void freeSpaceIsCheckedAgainstTheBytesStillMissingAndKeepsPartialDownloads_data()
    {
        QTest::addColumn<qint64>("free");
        QTest::addColumn<bool>("fits");
        const qint64 missing = kSeg + 777;
        QTest::newRow("rest fits, whole would not") << missing << true;
        QTest::newRow("rest does not fit") << missing - 1 << false;
        // The mount table does not name the disk: unknown is not none.
        QTest::newRow("free space cannot be read") << qint64(-1) << true;
    }
    void freeSpaceIsCheckedAgainstTheBytesStillMissingAndKeepsPartialDownloads()
    {
        QFETCH(qint64, free);
        QFETCH(bool, fits);
        for (int n : {0, 1, 2})
            f.writeSegment(n, f.video->content.mid(n * kSeg, kSeg));
        auto d = downloader();
        d->setFreeSpaceProvider([free](const QString&) { return free; });
        d->setStartSegment(3);
        d->setResumeVideoFileId(PreDownloadFixture::kVideoFileId);
        d->setTotalNumberOfSegments(5);
        QSignalSpy tooBig(d.get(), &PreDownloader::videoSizeTooBig);
        QSignalSpy finished(d.get(), &PreDownloader::downloadFinished);
        d->startDownload();
        QCOMPARE(finish(*d, finished), std::optional<bool>(fits));
        QCOMPARE(tooBig.count(), fits ? 0 : 1);
        if (!fits) {
            QCOMPARE(tooBig.first().at(0).toLongLong(), kSeg + 777);
            QCOMPARE(tooBig.first().at(1).toLongLong(), free);
            QCOMPARE(f.segmentFilesOnDisk(), 3);
            QCOMPARE(f.video->totalSegmentRequests(), 0);
        }
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
    }

    void expiredAddressIsRenewedAndTheDownloadGoesOn()
    {
        f.video->fault = [](int segment, int earlier, FakeHttpResponse& response) {
            if (segment == 2 && earlier == 0)
                response = FakeHttpResponse::withStatus(403, "expired");
        };
        auto d = downloader();
        QSignalSpy finished(d.get(), &PreDownloader::downloadFinished);
        QSignalSpy error(d.get(), &PreDownloader::error);
        d->startDownload();
        QCOMPARE(finish(*d, finished), std::optional<bool>(true));
        QCOMPARE(error.count(), 0);
        QCOMPARE(f.web.service().requests("retrieveVideoFilesForVideo").size(), 2);
        QCOMPARE(onDisk(5), f.video->content);
    }

    void refusalsBeyondThreeRenewalsCountAsFailures()
    {
        f.video->fault = [](int segment, int, FakeHttpResponse& response) {
            if (segment == 1)
                response = FakeHttpResponse::withStatus(401, "expired");
        };
        auto d = downloader();
        // One at a time, so no other segment is saved between the refusals.
        d->setMaxConcurrentSegments(1);
        QSignalSpy finished(d.get(), &PreDownloader::downloadFinished);
        QSignalSpy error(d.get(), &PreDownloader::error);
        d->startDownload();
        QCOMPARE(finish(*d, finished), std::optional<bool>(false));
        QCOMPARE(error.count(), 1);
        QCOMPARE(error.first().first().toString(),
                 QStringLiteral("Part 1 of the video could not be downloaded after 5 attempts."));
        // Three renewals, then five counted refusals.
        QCOMPARE(f.web.service().requests("retrieveVideoFilesForVideo").size(), 4);
        QCOMPARE(f.video->segmentRequests.value(1), 3 + 5);
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
    }

    void corruptSegmentIsNotWrittenAndFetchedAgain()
    {
        f.video->fault = [](int segment, int earlier, FakeHttpResponse& response) {
            if (segment == 3 && earlier == 0)
                response.body[int(3 * kSeg + 10)] = char(response.body[int(3 * kSeg + 10)] ^ 0x55);
        };
        auto d = downloader();
        QSignalSpy finished(d.get(), &PreDownloader::downloadFinished);
        d->startDownload();
        QCOMPARE(finish(*d, finished), std::optional<bool>(true));
        QCOMPARE(f.video->segmentRequests.value(3), 2);
        QCOMPARE(onDisk(5), f.video->content);
    }

    // A file on disk counts as done only when it reads back as its own
    // segment and, where a digest is known (from the video server or the
    // copy kept in the folder), matches it; otherwise it is fetched again.
    // A file of the first format counts only where its digest is known, and
    // is then written again in the current format. Damage beyond the start
    // segment (found by the scan) and below it (counted by the start
    // segment) is treated alike.
    void damagedFilesOnDiskAreFetchedAgain_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<int>("hashes"); // 0 served, 1 only the stored copy, 2 none
        QTest::addColumn<int>("startSegment");
        for (const auto& [damage, name] : velomira::test::allSegmentDamages()) {
            QTest::addRow("%s, digests served, fresh", name) << int(damage) << 0 << 0;
            QTest::addRow("%s, digests served, resumed", name) << int(damage) << 0 << 3;
            QTest::addRow("%s, no digests, resumed", name) << int(damage) << 2 << 3;
        }
        QTest::addRow("stale content, stored copy only, resumed") << int(SegmentDamage::StaleContent) << 1 << 3;
        QTest::addRow("swapped within the video, stored copy only, resumed")
            << int(SegmentDamage::SwappedWithinVideo) << 1 << 3;
        QTest::addRow("first format, stored copy only, resumed") << int(SegmentDamage::FirstFormat) << 1 << 3;
        QTest::addRow("first format, swapped within the video, stored copy only, resumed")
            << int(SegmentDamage::FirstFormatSwappedWithinVideo) << 1 << 3;
        QTest::addRow("flipped byte, no digests, fresh") << int(SegmentDamage::FlippedByte) << 2 << 0;
        QTest::addRow("swapped across videos, no digests, fresh") << int(SegmentDamage::SwappedAcrossVideos) << 2 << 0;
    }
    void damagedFilesOnDiskAreFetchedAgain()
    {
        QFETCH(int, damage);
        QFETCH(int, hashes);
        QFETCH(int, startSegment);
        const auto kind = SegmentDamage(damage);
        for (int n = 0; n < 5; ++n)
            f.writeSegment(n, f.video->content.mid(n * kSeg, kSeg));
        velomira::test::damageSegmentFile(kind, f.segmentPath(2), PreDownloadFixture::key(), f.binding(2),
                                          f.video->content.mid(2 * kSeg, kSeg), f.segmentPath(3));
        if (hashes != 0)
            f.video->server.route("GET", "/rides/video.sha1.json", FakeHttpResponse::withStatus(404));
        if (hashes == 1) {
            QFile stored(QDir(f.videoFolder()).filePath("video.mp4.sha1.json"));
            QVERIFY(stored.open(QIODevice::WriteOnly));
            stored.write(velomira::test::segmentHashDocument(f.video->content));
        }
        auto d = downloader();
        d->setStartSegment(startSegment);
        d->setResumeVideoFileId(PreDownloadFixture::kVideoFileId);
        d->setTotalNumberOfSegments(5);
        QSignalSpy finished(d.get(), &PreDownloader::downloadFinished);
        d->startDownload();
        QCOMPARE(finish(*d, finished, 30000), std::optional<bool>(true));
        if (velomira::test::preDownloadKeepsFile(kind, hashes != 2)) {
            QCOMPARE(f.video->totalSegmentRequests(), 0);
            // A file of the first format now reads in the current one; stale
            // content at its own place goes unnoticed without a digest.
            if (kind == SegmentDamage::FirstFormat)
                QCOMPARE(onDisk(5), f.video->content);
            return;
        }
        QCOMPARE(f.video->segmentRequests.value(2), 1);
        QCOMPARE(f.video->totalSegmentRequests(), 1);
        QCOMPARE(onDisk(5), f.video->content);
    }

    // A full disk is not a failing segment: the download stops at once and
    // says which disk is full and how much room it needs.
    void fullDiskStopsAndNamesTheDisk()
    {
        // Even the last segment is too large for the limit below.
        f.reset(4 * kSeg + 100000);
        f.writeSegment(0, f.video->content.mid(0, kSeg));
        auto d = downloader();
        // Room for the whole rest when the download starts; nearly none once
        // the writes fail (something else filled the disk meanwhile).
        int asked = 0;
        d->setFreeSpaceProvider([&asked](const QString&) { return asked++ == 0 ? qint64(1) << 40 : qint64(4096); });
        d->setStartSegment(1);
        d->setResumeVideoFileId(PreDownloadFixture::kVideoFileId);
        d->setTotalNumberOfSegments(5);
        QSignalSpy finished(d.get(), &PreDownloader::downloadFinished);
        QSignalSpy error(d.get(), &PreDownloader::error);
        std::optional<bool> result;
        {
            velomira::test::FileSizeLimit limit(64 * 1024);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be set here");
            d->startDownload();
            result = finish(*d, finished);
        }
        QCOMPARE(result, std::optional<bool>(false));
        QCOMPARE(error.count(), 1);
        const QString message = error.first().first().toString();
        const QString disk = velomira::util::diskOf(f.videoFolder());
        QVERIFY(!disk.isEmpty());
        QVERIFY2(message.startsWith(QStringLiteral("The disk %1 is full: saving to %2 needs ")
                                        .arg(disk, QDir::toNativeSeparators(f.videoFolder()))),
                 qPrintable(message));
        // The four missing segments, each size kept on one line with its unit.
        const auto size = [](qint64 bytes) {
            return QLocale().formattedDataSize(bytes).replace(QLatin1Char(' '), QChar(0x00A0));
        };
        QVERIFY2(message.contains(size(3 * kSeg + 100000)), qPrintable(message));
        QVERIFY2(message.contains(size(4096)), qPrintable(message));
        // Stopped at the first failed write instead of trying five times.
        QVERIFY(f.video->totalSegmentRequests() <= 4);
        QCOMPARE(f.segmentFilesOnDisk(), 1);
    }

    void pausedDownloadFetchesNothingUntilResumed()
    {
        bool hold = true;
        f.video->fault = [&hold](int segment, int, FakeHttpResponse& response) {
            if (segment >= 1 && hold)
                response.stall = true;
        };
        auto d = downloader();
        d->setMaxConcurrentSegments(1);
        QSignalSpy progress(d.get(), &PreDownloader::downloadProgress);
        QSignalSpy finished(d.get(), &PreDownloader::downloadFinished);
        d->startDownload();
        QVERIFY(progress.wait(10000));
        QTRY_COMPARE(f.video->segmentRequests.value(1), 1);
        d->pause();
        QVERIFY(d->isPaused());
        hold = false;
        QTest::qWait(200);
        QCOMPARE(f.video->totalSegmentRequests(), 2);
        d->startDownload();
        QVERIFY(d->isBusy());
        QCOMPARE(finish(*d, finished), std::optional<bool>(true));
        QCOMPARE(f.video->segmentRequests.value(1), 2);
        QCOMPARE(onDisk(5), f.video->content);
    }

    void downloadPausedBeforeItStartedStartsWhenResumed()
    {
        auto d = downloader();
        QSignalSpy finished(d.get(), &PreDownloader::downloadFinished);
        d->pause();
        QVERIFY(d->isPaused());
        d->startDownload();
        QCOMPARE(finish(*d, finished), std::optional<bool>(true));
        QCOMPARE(onDisk(5), f.video->content);
    }

    // Whatever comes after an abort, the owner hears of the end once.
    // A segment is the range asked, or the part of it up to the file's end:
    // an answer that names less of it is not stored, with the hash document
    // or without one, and the segment is fetched again.
    void partOfASegmentIsFetchedAgain_data()
    {
        QTest::addColumn<int>("segment");
        // The bytes the first answer holds, from the segment's start; -1: as asked.
        QTest::addColumn<qint64>("answered");
        // The size the answer names; empty: the file's; "end": its own end, as if the file ended there.
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<bool>("hashes");
        QTest::addColumn<int>("requests");
        for (const bool hashes : {true, false}) {
            const char* document = hashes ? "hash document" : "no hash document";
            QTest::addRow("whole, %s", document) << 2 << qint64(-1) << QByteArray() << hashes << 1;
            QTest::addRow("first half, %s", document) << 2 << kSeg / 2 << QByteArray() << hashes << 2;
            QTest::addRow("all but a byte, size unknown, %s", document)
                << 2 << kSeg - 1 << QByteArray("*") << hashes << 2;
            QTest::addRow("up to the file's end, %s", document) << 4 << qint64(-1) << QByteArray() << hashes << 1;
            QTest::addRow("short of the file's end, %s", document) << 4 << qint64(700) << QByteArray() << hashes << 2;
        }
        // An answer that ends at the size it names passes for the file's last
        // segment unless the probed size says otherwise; a hash document would
        // catch it too.
        QTest::newRow("short, naming its own end as the file's, no hash document")
            << 2 << qint64(700) << QByteArray("end") << false << 2;
        QTest::newRow("1 byte naming a 1-byte file, no hash document")
            << 0 << qint64(1) << QByteArray("end") << false << 2;
        QTest::newRow("the last segment short, naming its own end as the file's, no hash document")
            << 4 << qint64(700) << QByteArray("end") << false << 2;
    }
    void partOfASegmentIsFetchedAgain()
    {
        QFETCH(int, segment);
        QFETCH(qint64, answered);
        QFETCH(QByteArray, size);
        QFETCH(bool, hashes);
        QFETCH(int, requests);
        if (!hashes)
            f.video->server.route("GET", "/rides/video.sha1.json", FakeHttpResponse::withStatus(404));
        const QByteArray& content = f.video->content;
        f.video->fault = [&](int n, int earlier, FakeHttpResponse& response) {
            if (n != segment || earlier > 0 || answered < 0)
                return;
            const qint64 first = n * kSeg;
            response.acceptRanges = false;
            response.status = 206;
            response.body = content.mid(first, answered);
            response.headers.append(std::pair<QByteArray, QByteArray>(
                "Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(first + answered - 1)
                                     + '/'
                                     + (size.isEmpty()  ? QByteArray::number(content.size())
                                        : size == "end" ? QByteArray::number(first + answered)
                                                        : size)));
        };
        auto d = downloader();
        QSignalSpy finished(d.get(), &PreDownloader::downloadFinished);
        d->startDownload();
        QCOMPARE(finish(*d, finished, 30000), std::optional<bool>(true));
        f.video->fault = nullptr;
        QCOMPARE(f.video->segmentRequests.value(segment), requests);
        QCOMPARE(f.segmentFilesOnDisk(), 5);
        QCOMPARE(onDisk(5), content);
    }

    void abortEndsTheDownloadOnce_data()
    {
        QTest::addColumn<bool>("whileFetching");
        QTest::newRow("nothing in flight (answer still coming)") << false;
        QTest::newRow("segments in flight") << true;
    }
    void abortEndsTheDownloadOnce()
    {
        QFETCH(bool, whileFetching);
        f.video->fault = [](int segment, int, FakeHttpResponse& response) {
            if (segment >= 1)
                response.stall = true;
        };
        auto d = downloader();
        QSignalSpy progress(d.get(), &PreDownloader::downloadProgress);
        QSignalSpy finished(d.get(), &PreDownloader::downloadFinished);
        QSignalSpy error(d.get(), &PreDownloader::error);
        d->startDownload();
        if (whileFetching)
            QVERIFY(progress.wait(10000));
        d->abort();
        d->abort();
        QCOMPARE(finish(*d, finished), std::optional<bool>(false));
        // Late answers (the video file answer, the stalled segments) change nothing.
        QTest::qWait(300);
        f.video->server.close();
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(error.count(), 0);
        d->startDownload();
        QVERIFY(!d->isBusy());
    }

    void concurrencyIsClamped_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("set");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("9") << 9 << 4;
        QTest::newRow("2") << 2 << 2;
    }
    void concurrencyIsClamped()
    {
        QFETCH(int, asked);
        QFETCH(int, set);
        auto d = downloader();
        d->setMaxConcurrentSegments(asked);
        QCOMPARE(d->maxConcurrentSegments(), set);
    }

    void speed_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("spanMs");
        QTest::addColumn<int>("kbps");
        QTest::newRow("1 MiB in 2 s") << kSeg << qint64(2000) << 4096;
        QTest::newRow("no span") << qint64(128) << qint64(0) << 1000;
    }
    void speed()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, spanMs);
        QFETCH(int, kbps);
        QCOMPARE(PreDownloader::speedKbps(bytes, spanMs), kbps);
    }
};

QTEST_GUILESS_MAIN(TestPreDownloader)
#include "tst_predownloader.moc"
