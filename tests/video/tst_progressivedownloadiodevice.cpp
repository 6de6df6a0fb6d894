/*
 * Drives ProgressiveDownloadIODevice against a fake video service and compares the bytes it
 * returns, the requests it makes and the messages it logs with what each case expects. Most reads
 * run on a second thread while the test thread polls with the QTRY macros, which keep its event
 * loop turning. The tests share the segment cache on disk and the list of remote log lines, and
 * init() empties both before each run. Cases about stored data use two devices in turn: the first
 * fills the cache and is destroyed, then the second opens on what it left.
 */
#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"
#include "tests/support/video/fakevideoservice.h"
#include "tests/support/video/logrecorder.h"
#include "tests/support/video/segmentdamage.h"
#include "tests/support/video/segmentsize.h"
#include "util/errorreport.h"
#include "video/progressivedownloadiodevice.h"
#include "video/videosegmentcache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <future>
#include <limits>
#include <memory>

using velomira::test::FakeHttpRequest;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;
using velomira::test::FakeVideoService;
using velomira::test::LogRecorder;
using velomira::test::SegmentDamage;
using velomira::video::ProgressiveDownloadIODevice;
using velomira::video::VideoSegmentCache;

namespace {

// Upper limit in milliseconds, not a delay: the waits that use it return as soon as their
// condition holds.
constexpr int kWaitMs = 20000;

// The bytes depend only on size and seed, so a test can rebuild or compare content exactly, and
// two seeds give two different videos.
QByteArray makeContent(qint64 size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (qint64 i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps by definition, which this generator relies on. The top byte is
        // taken because the low bits of such a generator repeat after short periods. Seed 0, for
        // example, starts at x = 1, the first step gives 1015568748, and its top byte is 60.
        x = x * 1664525u + 1013904223u;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

// Reads on a thread of its own, as the media player does.
std::future<QByteArray> readOnThread(ProgressiveDownloadIODevice& device, qint64 pos, qint64 length)
{
    // The device is captured by reference and must outlive the thread. The future from std::async
    // waits for its thread when destroyed, so a future declared after the device joins the thread
    // before the device goes away.
    return std::async(std::launch::async, [&device, pos, length] {
        QByteArray out;
        // The text stands in for the data, so a failed seek shows up as a mismatch and is not
        // mistaken for an empty read.
        if (!device.seek(pos))
            return QByteArray("seek failed");
        // One read may return less than asked, for instance at the end of a segment, so the loop
        // goes on until the length is reached. An empty part means end, failure or close, and the
        // caller then gets a shorter result.
        while (out.size() < length) {
            const QByteArray part = device.read(length - out.size());
            if (part.isEmpty())
                break;
            out += part;
        }
        return out;
    });
}

bool ready(const std::future<QByteArray>& future)
{
    // A zero timeout only polls. Blocking here would stop the test thread's event loop while the
    // reader may be waiting for it.
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Returns null if open() fails or sourceReady does not come in time. QSignalSpy::wait() counts
// only signals that arrive after it is called, so this helper relies on sourceReady coming from
// the event loop and not from inside open().
std::unique_ptr<ProgressiveDownloadIODevice> openedDevice(const VideoInformation& info)
{
    auto device = std::make_unique<ProgressiveDownloadIODevice>(info, nullptr);
    QSignalSpy sourceReady(device.get(), &ProgressiveDownloadIODevice::sourceReady);
    if (!device->open(QIODevice::ReadOnly) || !sourceReady.wait(kWaitMs))
        return nullptr;
    return device;
}

// Does not wait for sourceReady, for tests that read before the source is ready, whose service
// stalls, or whose open() must fail.
std::unique_ptr<ProgressiveDownloadIODevice> openOnly(const VideoInformation& info)
{
    auto device = std::make_unique<ProgressiveDownloadIODevice>(info, nullptr);
    return device->open(QIODevice::ReadOnly) ? std::move(device) : nullptr;
}

// The logger set up in initTestCase() appends here and the tests search the joined text. The
// static list is created on first use and lives until the program ends.
QStringList& remoteLinesOf()
{
    static QStringList lines;
    return lines;
}

} // namespace

class TestProgressiveDownloadIODevice : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_env;

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<velomira::test::TestEnvironment>();
        velomira::util::registerLogger(velomira::util::Normal, [](const QJsonObject& line) {
            remoteLinesOf().append(line.value(QStringLiteral("logEntry")).toString());
        });
    }

    // Runs before every data row as well. Segments left by an earlier run would be served from
    // disk and spoil the request counts, and old log lines could satisfy a later check.
    void init()
    {
        QDir(VideoSegmentCache::cacheDir()).removeRecursively();
        remoteLinesOf().clear();
    }

    void aVideoStreamsWholeAndASecondPlayComesFromTheCache()
    {
        // Twelve full segments and 100 bytes make 13 segments, numbered 0 to 12, which is why the
        // loop below ends at 12 and 13 cache files are expected.
        FakeVideoService service(makeContent(12 * kSeg + 100, 1));
        {
            auto device = openedDevice(service.info());
            QVERIFY(device);
            auto all = readOnThread(*device, 0, service.content.size());
            QTRY_VERIFY_WITH_TIMEOUT(ready(all), kWaitMs);
            QVERIFY(all.get() == service.content);
            for (int n = 0; n <= 12; ++n)
                QCOMPARE(service.segmentRequests.value(n), 1);
            // The record of size and hashes is stored for the next ride.
            QTRY_VERIFY_WITH_TIMEOUT(!VideoSegmentCache::readVideoMetadata(service.info().videoUrl()).isEmpty(),
                                     kWaitMs);
            // Segments are stored on the cache thread after admission; the
            // close below drops what is still queued.
            QTRY_COMPARE_WITH_TIMEOUT(
                QDir(VideoSegmentCache::cacheDir() + "/videoSegmentCache/rides").entryList({"*.cache"}, QDir::Files).size(), 13,
                kWaitMs);
        }
        // Taken after the first device is gone; the second play must leave this total unchanged,
        // so every byte came from disk.
        const int before = service.totalSegmentRequests();
        auto again = openedDevice(service.info());
        QVERIFY(again);
        auto all = readOnThread(*again, 0, service.content.size());
        QTRY_VERIFY_WITH_TIMEOUT(ready(all), kWaitMs);
        QVERIFY(all.get() == service.content);
        QCOMPARE(service.totalSegmentRequests(), before);
    }

    // A cached segment that is damaged or not this segment's is never
    // played: it is fetched again, with the video's digests or without them.
    void aBadCachedSegmentIsFetchedAgain_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<bool>("digests");
        // Each kind of damage is tried with digests. Without them only the kinds that can be
        // noticed without a digest get a row, since the others could not be told from good data.
        for (const auto& [damage, name] : velomira::test::allSegmentDamages()) {
            QTest::addRow("%s, with digests", name) << int(damage) << true;
            if (velomira::test::damageShowsWithoutDigest(damage))
                QTest::addRow("%s, without", name) << int(damage) << false;
        }
    }
    void aBadCachedSegmentIsFetchedAgain()
    {
        QFETCH(int, damage);
        QFETCH(bool, digests);
        FakeVideoService service(makeContent(4 * kSeg + 100, 5));
        const VideoInformation info = service.info(100, digests);
        const QUrl url = info.videoUrl();
        {
            auto device = openedDevice(info);
            QVERIFY(device);
            auto all = readOnThread(*device, 0, service.content.size());
            QTRY_VERIFY_WITH_TIMEOUT(ready(all), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(
                QDir(VideoSegmentCache::cacheDir() + "/videoSegmentCache/rides").entryList({"*.cache"}).size(), 5,
                kWaitMs);
        }
        // The first ride may have stored a record with hashes; removing it keeps the second ride
        // from checking against digests in the row meant to have none.
        if (!digests)
            QFile::remove(VideoSegmentCache::metadataFilePath(url));
        VideoSegmentCache cache;
        // Only segment 2 is damaged. The helper also gets the key, the segment's binding, its
        // plain bytes and the file of segment 3, from which the different kinds of damage can be
        // made.
        velomira::test::damageSegmentFile(SegmentDamage(damage), cache.cacheFilePath(url, 2), info.encryptionKey(),
                                          VideoSegmentCache::segmentBinding(url, 2), service.content.mid(2 * kSeg, kSeg),
                                          cache.cacheFilePath(url, 3));
        const int before = service.segmentRequests.value(2);
        auto again = openedDevice(info);
        QVERIFY(again);
        auto all = readOnThread(*again, 0, service.content.size());
        QTRY_VERIFY_WITH_TIMEOUT(ready(all), kWaitMs);
        QVERIFY(all.get() == service.content);
        // Exactly one more request: the damaged copy was rejected, and its replacement was
        // accepted the first time.
        QCOMPARE(service.segmentRequests.value(2), before + 1);
    }

    void aFarSeekFetchesOnlyTheSegmentsItNeeds()
    {
        FakeVideoService service(makeContent(40 * kSeg, 2));
        auto device = openedDevice(service.info());
        QVERIFY(device);
        const int window = device->readAheadWindowSegments();
        QCOMPARE(window, 3);
        auto far = readOnThread(*device, 30 * kSeg + 5, 1000);
        QTRY_VERIFY_WITH_TIMEOUT(ready(far), kWaitMs);
        QVERIFY(far.get() == service.content.mid(30 * kSeg + 5, 1000));
        // Gives read-ahead time to request a segment it should not, before the requests are
        // examined.
        QTest::qWait(300);
        // With a window of 3 the allowed segments are 0 to 3 from the start of the file and 30 to
        // 33 around the seek; a request for anything between, such as 4 or 29, fails the test.
        for (auto it = service.segmentRequests.cbegin(); it != service.segmentRequests.cend(); ++it)
            QVERIFY2(it.key() <= window || (it.key() >= 30 && it.key() <= 30 + window),
                     qPrintable(QStringLiteral("segment %1 was fetched").arg(it.key())));
    }

    void aSegmentWithTheWrongDigestIsFetchedAgain()
    {
        FakeVideoService service(makeContent(6 * kSeg, 3));
        // The hook gets the segment number and how many requests for it came before. The offset
        // counts from the start of the file, so the body still holds the whole content here.
        // Flipping every bit of one byte is sure to change it, and only the first answer is
        // spoiled, so the second request succeeds.
        service.fault = [](int segment, int earlier, FakeHttpResponse& response) {
            if (segment == 2 && earlier == 0)
                response.body[2 * kSeg + 10] = char(response.body[2 * kSeg + 10] ^ 0xff);
        };
        LogRecorder log;
        auto device = openedDevice(service.info());
        QVERIFY(device);
        auto all = readOnThread(*device, 0, service.content.size());
        QTRY_VERIFY_WITH_TIMEOUT(ready(all), kWaitMs);
        QVERIFY(all.get() == service.content);
        QCOMPARE(service.segmentRequests.value(2), 2);
        QVERIFY(log.contains(QStringLiteral("DIAG-SEG 2 cdn-BADHASH")));
    }

    void answersThatAreNotTheAskedRangeAreRefused()
    {
        FakeVideoService service(makeContent(3 * kSeg, 4));
        service.fault = [](int segment, int earlier, FakeHttpResponse& response) {
            if (segment == 1 && earlier == 0)
                response.acceptRanges = false; // the whole file with 200
        };
        LogRecorder log;
        // Opened without digests, so the refusal has to come from the answer's status and range
        // and not from a hash mismatch.
        auto device = openedDevice(service.info(100, false));
        QVERIFY(device);
        auto all = readOnThread(*device, 0, service.content.size());
        QTRY_VERIFY_WITH_TIMEOUT(ready(all), kWaitMs);
        QVERIFY(all.get() == service.content);
        QCOMPARE(service.segmentRequests.value(1), 2);
        QVERIFY(log.contains(QStringLiteral("DIAG-SEG 1 cdn-BADRANGE status=200")));
    }

    void aChangedVideoIsNoticed_data()
    {
        QTest::addColumn<bool>("newSize");
        QTest::addColumn<bool>("newTag");
        QTest::newRow("new size") << true << false;
        QTest::newRow("new entity tag") << false << true;
    }

    void aChangedVideoIsNoticed()
    {
        QFETCH(bool, newSize);
        QFETCH(bool, newTag);
        FakeVideoService service(makeContent(3 * kSeg, 5));
        const QUrl url = service.info().videoUrl();
        {
            auto device = openedDevice(service.info());
            QVERIFY(device);
            // Both the record and all three segments must be on disk before this scope ends, or
            // the second ride would have no complete old copy to stay on.
            QTRY_VERIFY_WITH_TIMEOUT(!VideoSegmentCache::readVideoMetadata(url).isEmpty(), kWaitMs);
            // The stored copy this ride stays on.
            QTRY_COMPARE_WITH_TIMEOUT(
                QDir(VideoSegmentCache::cacheDir() + "/videoSegmentCache/rides").entryList({"*.cache"}).size(), 3,
                kWaitMs);
        }
        // Each row changes one thing. A new size keeps the entity tag, and a new tag keeps the
        // content, so each sign of change must be noticed by itself.
        if (newSize)
            service.content = makeContent(4 * kSeg, 6);
        if (newTag)
            service.etag = "\"v2\"";
        LogRecorder log;
        auto device = openedDevice(service.info());
        QVERIFY(device);
        QCOMPARE(device->size(), 3 * kSeg); // this ride stays on the stored copy
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("Video changed since its size + hashes were stored")),
                                 kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(remoteLinesOf().join("\n").contains(QStringLiteral("Video changed")), kWaitMs);
        const QJsonObject record = QJsonDocument::fromJson(VideoSegmentCache::readVideoMetadata(url)).object();
        // The record is read from disk again at each poll, because it is replaced while the ride
        // goes on. Size and tag must both end up as the service now reports them.
        QTRY_COMPARE_WITH_TIMEOUT(
            QJsonDocument::fromJson(VideoSegmentCache::readVideoMetadata(url)).object().value("size").toInteger(),
            service.content.size(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(
            QJsonDocument::fromJson(VideoSegmentCache::readVideoMetadata(url)).object().value("etag").toString(),
            QString::fromLatin1(service.etag), kWaitMs);
    }

    // A stored record whose size is out of range, or whose hash list does not
    // match the size's segments, is ignored: the video comes from the CDN.
    void aStoredRecordOutOfRangeIsIgnored_data()
    {
        // The size is kept as raw text so that the JSON can hold numbers that a qint64 column
        // could not, such as 1e300 or 1.5.
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<int>("hashes");
        QTest::newRow("1e17") << QByteArray("1e17") << 1;
        QTest::newRow("-5") << QByteArray("-5") << 1;
        QTest::newRow("1e300") << QByteArray("1e300") << 1;
        QTest::newRow("1.5") << QByteArray("1.5") << 1;
        QTest::newRow("near the 64-bit limit") << QByteArray("9223372036854775807") << 1;
        QTest::newRow("4.5 PB, one hash") << QByteArray("4503599627370497") << 1;
        // Here the size is valid and only the count is wrong: three segments need three hashes and
        // the record has two.
        QTest::newRow("the right size, one hash short") << QByteArray::number(3 * kSeg) << 2;
    }

    void aStoredRecordOutOfRangeIsIgnored()
    {
        QFETCH(QByteArray, size);
        QFETCH(int, hashes);
        FakeVideoService service(makeContent(3 * kSeg, 7));
        const QUrl url = service.info().videoUrl();
        const QString path = VideoSegmentCache::metadataFilePath(url);
        // init() removed the cache directory, so the record's folder has to be created before the
        // file can be opened.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile record(path);
        QVERIFY(record.open(QIODevice::WriteOnly));
        QByteArray list;
        // Two hashes give two quoted strings of 40 letters joined by one comma. The size goes in
        // without quotes below, so it is parsed as a JSON number.
        for (int i = 0; i < hashes; ++i)
            list += QByteArray(i ? "," : "") + "\"" + QByteArray(40, 'a') + "\"";
        record.write(R"({"hashes":[)" + list + R"(],"size":)" + size + "}");
        record.close();

        LogRecorder log;
        auto device = openedDevice(service.info());
        QVERIFY(device);
        // Checked without a retry: the stored record must already have been judged by the time
        // sourceReady arrives.
        QVERIFY(log.contains(QStringLiteral("ignoring the stored size + hashes")));
        QCOMPARE(device->size(), 3 * kSeg);
        auto all = readOnThread(*device, 0, service.content.size());
        QTRY_VERIFY_WITH_TIMEOUT(ready(all), kWaitMs);
        QVERIFY(all.get() == service.content);
    }

    void aSizeWhoseSegmentsAnIntCannotNumberDoesNotOpen()
    {
        FakeVideoService service(makeContent(kSeg, 8));
        const VideoInformation i = service.info();
        // Copies every field of the served description except the file size, so the size alone can
        // make open() fail.
        const VideoInformation huge(i.videoUrl(), i.hashFileUrl(), i.serverId(), i.serverName(), i.frameRate(),
                                    i.codec(), i.videoId(), i.frameCount(), i.bitRate(),
                                    std::numeric_limits<qint64>::max(), i.saturation(), i.encryptionKey(),
                                    i.isPreDownloaded(), i.resolution());
        // Has to be registered before open(). QtTest also fails the test if the announced warning
        // never comes, so this checks the reason for the refusal too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("fileSize/segmentSize invalid"));
        QVERIFY(!openOnly(huge));
    }

    void stalledAndResetConnectionsAreRetried_data()
    {
        QTest::addColumn<bool>("stall");
        QTest::newRow("stalled") << true;
        QTest::newRow("reset") << false;
    }

    void stalledAndResetConnectionsAreRetried()
    {
        QFETCH(bool, stall);
        FakeVideoService service(makeContent(3 * kSeg, 7));
        // Only the first request for segment 1 is disturbed. One row sends 5000 bytes and then
        // goes silent, the other drops the connection; the retry gets a normal answer, hence two
        // requests in total.
        service.fault = [stall](int segment, int earlier, FakeHttpResponse& response) {
            if (segment != 1 || earlier > 0)
                return;
            if (stall)
                response.stallAfterBytes = 5000;
            else
                response.drop = true;
        };
        // Built by hand instead of through openedDevice(), because the shorter stall timeout is to
        // be set before open() starts any request.
        auto device = std::make_unique<ProgressiveDownloadIODevice>(service.info(), nullptr);
        device->setStallTimeoutForTesting(std::chrono::milliseconds(500));
        QSignalSpy sourceReady(device.get(), &ProgressiveDownloadIODevice::sourceReady);
        QVERIFY(device->open(QIODevice::ReadOnly));
        QVERIFY(sourceReady.wait(kWaitMs));
        auto part = readOnThread(*device, kSeg, kSeg);
        QTRY_VERIFY_WITH_TIMEOUT(ready(part), kWaitMs);
        QVERIFY(part.get() == service.content.mid(kSeg, kSeg));
        QCOMPARE(service.segmentRequests.value(1), 2);
    }

    void closingWakesABlockedReadAtOnce()
    {
        FakeVideoService service(makeContent(3 * kSeg, 8));
        // Every answer stalls, so no data ever arrives and only close() can end the read.
        service.fault = [](int, int, FakeHttpResponse& response) { response.stall = true; };
        auto device = openOnly(service.info());
        QVERIFY(device);
        auto blocked = readOnThread(*device, 0, 100);
        // The request having reached the service, and the read still pending 300 ms later, show
        // that the reader is really blocked before close() is called.
        QTRY_VERIFY_WITH_TIMEOUT(service.segmentRequests.value(0) > 0, kWaitMs);
        QTest::qWait(300);
        QVERIFY(!ready(blocked));
        QElapsedTimer clock;
        clock.start();
        device->close();
        // This wait blocks the test thread without running its event loop, so the wake-up must
        // come from close() itself and not from an event queued to this thread.
        QVERIFY(blocked.wait_for(std::chrono::milliseconds(1000)) == std::future_status::ready);
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(blocked.get().isEmpty());
    }

    void aRefusedSegmentFailsTheReadOnce()
    {
        FakeVideoService service(makeContent(3 * kSeg, 9));
        // Unlike the disturbed answers elsewhere, this one ignores the request count: a retry
        // would get 404 again. The device must treat the refusal as final, so the count for
        // segment 1 stays at one.
        service.fault = [](int segment, int, FakeHttpResponse& response) {
            if (segment == 1) {
                response = FakeHttpResponse::withStatus(404);
            }
        };
        auto device = openOnly(service.info());
        QVERIFY(device);
        QSignalSpy failed(device.get(), &ProgressiveDownloadIODevice::readFailed);
        auto part = readOnThread(*device, kSeg + 7, 10);
        QTRY_VERIFY_WITH_TIMEOUT(ready(part), kWaitMs);
        QVERIFY(part.get().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, kWaitMs);
        QTest::qWait(1200); // a tick meets the same gap
        // Checked again after the pause, as a failure reported on every tick would have raised the
        // count by now.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(service.segmentRequests.value(1), 1);
    }

    // The media back-end reads the container's header on the thread that
    // hands it the device; such a read must not wait for its own events.
    void aReadOnTheDevicesOwnThreadDoesNotDeadlock()
    {
        FakeVideoService service(makeContent(20 * kSeg, 13));
        // openOnly() leaves sourceReady unwaited, so the seek and read below run on this thread
        // while no event loop is turning. A read that depended on queued events would hang here.
        auto device = openOnly(service.info());
        QVERIFY(device);
        QVERIFY(device->seek(15 * kSeg + 3));
        QCOMPARE(device->read(100), service.content.mid(15 * kSeg + 3, 100));
    }

    void memoryStaysBoundedOnALongRide()
    {
        // The reader takes 50 of the 70 segments, far more than the limit checked at the end, so
        // the device has to release old ones to pass. With a window of 3 that limit is 24 + 1 + 3
        // + 1 = 29, and the segments fetched around number 60 count towards it.
        FakeVideoService service(makeContent(70 * kSeg, 10));
        auto device = openedDevice(service.info());
        QVERIFY(device);
        // A look far ahead that the reader does not follow up.
        auto far = readOnThread(*device, 60 * kSeg, 10);
        QTRY_VERIFY_WITH_TIMEOUT(ready(far), kWaitMs);
        auto all = readOnThread(*device, 0, 50 * kSeg);
        QTRY_VERIFY_WITH_TIMEOUT(ready(all), 60000);
        QVERIFY(all.get() == service.content.left(50 * kSeg));
        // The next tick moves the anchor: 24 behind, the window ahead.
        QTRY_VERIFY_WITH_TIMEOUT(device->segmentsInMemory() <= 24 + 1 + device->readAheadWindowSegments() + 1,
                                 5000);
    }

    void readEdges()
    {
        FakeVideoService service(makeContent(kSeg + kSeg / 2, 11));
        ProgressiveDownloadIODevice writer(service.info(), nullptr);
        QVERIFY(!writer.open(QIODevice::ReadWrite));
        QCOMPARE(writer.errorString(), QStringLiteral("ProgressiveDownloadIODevice is read-only"));
        VideoInformation unknown = service.info();
        // The tenth argument, the file size, is 0 here, and a device without a known size must not
        // open.
        unknown = VideoInformation(unknown.videoUrl(), unknown.hashFileUrl(), 1, {}, 30, {}, 1, 1, 100, 0, 100,
                                   unknown.encryptionKey(), false, 240);
        ProgressiveDownloadIODevice sizeless(unknown, nullptr);
        QVERIFY(!sizeless.open(QIODevice::ReadOnly));

        auto device = openedDevice(service.info());
        QVERIFY(device);
        QCOMPARE(device->size(), kSeg + kSeg / 2);
        // A read near the end of a segment stops at its end.
        auto tail = std::async(std::launch::async, [&] {
            // Calls read() once instead of using readOnThread(), whose loop would carry on into
            // the next segment. Of the 1000 bytes asked for, only the 100 before the boundary come
            // back.
            device->seek(kSeg - 100);
            return device->read(1000);
        });
        QTRY_VERIFY_WITH_TIMEOUT(ready(tail), kWaitMs);
        QVERIFY(tail.get() == service.content.mid(kSeg - 100, 100));
        // Seeking to exactly the file size is allowed and yields no data. A refused seek would
        // return the helper's error text, which is not empty, and fail the check.
        auto end = readOnThread(*device, kSeg + kSeg / 2, 10);
        QTRY_VERIFY_WITH_TIMEOUT(ready(end), kWaitMs);
        QVERIFY(end.get().isEmpty());
        QCOMPARE(device->write("x"), qint64(-1));
    }

    void theFilesOwnSizeWins_data()
    {
        QTest::addColumn<qint64>("catalogueOffset");
        QTest::addColumn<bool>("reported");
        // The offset is added to the true size of 2 * kSeg + 5000. The catalogue claims 400 bytes
        // too few in this row, which is corrected silently, and 600 too many in the next, which is
        // also reported. The device gives the true size in both.
        QTest::newRow("kilobyte truncation") << qint64(-400) << false;
        QTest::newRow("catalogue too large") << qint64(600) << true;
    }

    void theFilesOwnSizeWins()
    {
        QFETCH(qint64, catalogueOffset);
        QFETCH(bool, reported);
        FakeVideoService service(makeContent(2 * kSeg + 5000, 14));
        const VideoInformation served = service.info(100, false);
        const VideoInformation info(served.videoUrl(), QUrl(), 1, QStringLiteral("server"), 30.0,
                                    QStringLiteral("H264"), 4242, 600, 100, service.content.size() + catalogueOffset,
                                    100, served.encryptionKey(), false, 240);
        auto device = openedDevice(info);
        QVERIFY(device);
        QCOMPARE(device->size(), qint64(service.content.size()));
        // Compares for equality, so an unwanted report in the first row fails just as a missing
        // one does in the second.
        QCOMPARE(remoteLinesOf().join("\n").contains(QStringLiteral("Video size mismatch")), reported);
    }

    void concurrencyIsClamped()
    {
        FakeVideoService service(makeContent(kSeg, 12));
        ProgressiveDownloadIODevice device(service.info(), nullptr);
        LogRecorder log;
        // Two messages for three calls fit 0 being raised to 1: the call with 1 then changes
        // nothing and logs nothing, while 9 sets a new limit.
        device.setMaxConcurrentDownloads(0);
        device.setMaxConcurrentDownloads(1);
        device.setMaxConcurrentDownloads(9);
        QCOMPARE(log.count(QStringLiteral("concurrent downloads limited to")), 2);
    }
};

QTEST_MAIN(TestProgressiveDownloadIODevice)
#include "tst_progressivedownloadiodevice.moc"
