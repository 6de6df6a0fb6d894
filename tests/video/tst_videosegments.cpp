/*
 * Tests the segment arithmetic, the range requests for single segments and the probe that learns a
 * remote file's size. The arithmetic and header parsing are called directly; the downloads run
 * against a fake server whose answers are routed before the request starts. A download returns a
 * reply at once, waitFor() runs the event loop until it finishes, and only then are its results
 * read. An answer can arrive without error and still not be the requested segment, so the two are
 * checked apart.
 */
#include "network/networkaccessmanager.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/video/segmentsize.h"
#include "video/videosegmentdownloader.h"
#include "video/videosegmentfunctions.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using velomira::network::NetworkAccessManager;
using velomira::test::FakeHttpRequest;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;
using velomira::video::RemoteVideoInformationReply;
using velomira::video::VideoSegmentDownloader;
using velomira::video::VideoSegmentDownloadReply;
namespace functions = velomira::video::functions;

namespace {


// Fills the body with bytes that depend on their position, so misplaced data shows. 7 * i alone
// would repeat every 256 bytes; i / 1000 shifts the sequence by one at each thousand. Byte 999 is
// 6993 & 255 = 81, and byte 1000 is 7001 & 255 = 89.
QByteArray pattern(qint64 size)
{
    // Leaving the memory unset is fine only because the loop below writes every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 1000) & 0xff);
    return bytes;
}

// Call this before control returns to the event loop after the request: the spy sees only signals
// emitted from here on, so a reply that had already finished would cost the full ten seconds and
// give false.
template<typename Reply>
bool waitFor(Reply* reply)
{
    QSignalSpy finished(reply, &velomira::network::NetworkReply::finished);
    return finished.wait(10000);
}

} // namespace

class TestVideoSegments : public QObject
{
    Q_OBJECT

private slots:
    void arithmetic_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("lastSize");
        // 117 full segments take 122683392 bytes, and the remaining 773397 form segment number
        // 117, the 118th.
        QTest::newRow("123456789 bytes") << qint64(123456789) << qint64(118) << qint64(773397);
        QTest::newRow("exactly 3 MiB") << 3 * kSeg << qint64(3) << kSeg;
        QTest::newRow("3 MiB and a byte") << 3 * kSeg + 1 << qint64(4) << qint64(1);
        QTest::newRow("1.5 MiB") << 3 * kSeg / 2 << qint64(2) << qint64(524288);
        // With no segments there is no last one, so lastSize is not compared in this row or the
        // next.
        QTest::newRow("empty") << qint64(0) << qint64(0) << kSeg;
        QTest::newRow("unknown") << qint64(-1) << qint64(0) << kSeg;
        // 2^52 bytes fill 2^32 segments and the extra byte opens another. A count held in 32 bits
        // would come out as 1.
        QTest::newRow("4.5 PB: 2^32 + 1 segments") << (qint64(1) << 52) + 1 << (qint64(1) << 32) + 1 << qint64(1);
        // 2^63 - 1 bytes are one short of 2^43 full segments. Rounding up by first adding kSeg - 1
        // to the total would overflow here.
        QTest::newRow("near the 64-bit limit") << std::numeric_limits<qint64>::max() << (qint64(1) << 43) << kSeg - 1;
    }

    void arithmetic()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, count);
        QFETCH(qint64, lastSize);
        QCOMPARE(functions::numberOfSegments(kSeg, total), count);
        // Segment numbers are ints, so the size of the last segment can be asked for only where
        // count - 1 fits one. The two largest totals check the count alone.
        if (count > 0 && count <= std::numeric_limits<int>::max()) {
            QCOMPARE(functions::segmentSize(int(count - 1), kSeg, total), lastSize);
            // In a file of one segment the first is also the last and may be short.
            QCOMPARE(functions::segmentSize(0, kSeg, total), count == 1 ? lastSize : kSeg);
        }
        // A segment size of 0 must give a count of 0 instead of a division by zero.
        QCOMPARE(functions::numberOfSegments(0, total), qint64(0));
        // Position 5 * kSeg + 3 splits into quotient 5 and remainder 3; the two functions must
        // agree on that split.
        QCOMPARE(functions::segmentNumberForPosition(5 * kSeg + 3, kSeg), qint64(5));
        QCOMPARE(functions::offsetInSegment(5 * kSeg + 3, kSeg), qint64(3));
    }

    // Segment numbers are ints; a size with more segments, or a hash list of
    // another length, is refused rather than counted with a wrapped number.
    void sizesAndHashListsAreChecked_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("hashes");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<bool>("matches");
        // Held as qint64 so that the products below are computed in 64 bits; 2147483647 * kSeg
        // would overflow an int.
        const qint64 mostSegments = std::numeric_limits<int>::max();
        QTest::newRow("3 MiB, 3 hashes") << 3 * kSeg << qint64(3) << true << true;
        QTest::newRow("3 MiB, 2 hashes") << 3 * kSeg << qint64(2) << true << false;
        QTest::newRow("3 MiB, 4 hashes") << 3 * kSeg << qint64(4) << true << false;
        QTest::newRow("most segments an int numbers") << mostSegments * kSeg << mostSegments << true << true;
        // The hash count equals the true segment count, 2^31, but that is one more than an int can
        // hold, so even a matching list is refused.
        QTest::newRow("one byte more") << mostSegments * kSeg + 1 << mostSegments + 1 << false << false;
        // The true count is 2^32 + 1, whose low 32 bits are 1. The single hash would match if the
        // count were narrowed before the comparison.
        QTest::newRow("4.5 PB with one hash") << (qint64(1) << 52) + 1 << qint64(1) << false << false;
        QTest::newRow("4.5 PB with its count") << (qint64(1) << 52) + 1 << (qint64(1) << 32) + 1 << false << false;
        QTest::newRow("near the 64-bit limit") << std::numeric_limits<qint64>::max() << qint64(1) << false << false;
        // A size of 0 fits, having no segments to number, but zero hashes for zero segments is
        // still no match. The negative size behaves the same way.
        QTest::newRow("size 0, no hashes") << qint64(0) << qint64(0) << true << false;
        QTest::newRow("size -5, no hashes") << qint64(-5) << qint64(0) << true << false;
    }

    void sizesAndHashListsAreChecked()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, hashes);
        QFETCH(bool, fits);
        QFETCH(bool, matches);
        QCOMPARE(functions::segmentCountFits(kSeg, total), fits);
        QCOMPARE(functions::hashCountMatches(hashes, kSeg, total), matches);
    }

    void segmentRequestsAskFor64BitRanges()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // A 404 is enough, since the test is mainly about the request that was sent. It also shows
        // that a failed reply hands out no bytes.
        server.route("GET", "/v.mp4", FakeHttpResponse::withStatus(404));
        NetworkAccessManager manager;
        VideoSegmentDownloader downloader(manager, nullptr);
        // Segment 2048 starts at 2048 * 1048576 = 2147483648, the first offset beyond a signed
        // 32-bit int. The 0 means that no probed size is known, so the range runs a full segment
        // to 2148532223.
        auto* reply = downloader.downloadSegment(server.url("/v.mp4"), 2048, 0);
        QVERIFY(waitFor(reply));
        QCOMPARE(server.requests().last().header("range"), QByteArray("bytes=2147483648-2148532223"));
        QCOMPARE(reply->segmentNumber(), 2048);
        QVERIFY(reply->errorOccured());
        QVERIFY(reply->readAllBytes().isEmpty());
    }

    // Only the asked bytes, in a 206 answer whose Content-Range says so, are
    // the segment; where the probe gave the file's size, the range ends where
    // the segment does in a file of that size, and names that size.
    void onlyTheRequestedRangeIsTheSegment_data()
    {
        QTest::addColumn<int>("segment");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<qint64>("bodySize");
        // The file's size as the probe gave it; 0: no probe.
        QTest::addColumn<qint64>("probed");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("matches");
        // Four full segments end at 4194304, leaving 748576 bytes. Segment 4 is therefore the last
        // one, and it ends at byte 4942879.
        const qint64 film = 4942880;
        QTest::newRow("206 full segment")
            << 1 << 206 << QByteArray("bytes 1048576-2097151/3000000") << kSeg << qint64(3000000) << false << true;
        // 2 * 1048576 = 2097152 is the start, and 3000000 - 2097152 = 902848 bytes are all that is
        // left. Being short is right here because the file ends there.
        QTest::newRow("206 last segment short") << 2 << 206 << QByteArray("bytes 2097152-2999999/3000000")
                                                << qint64(902848) << qint64(3000000) << false << true;
        // A 200 is no error, yet its bytes start at 0 and not at segment 1. This is why error and
        // matches are separate columns.
        QTest::newRow("200 whole file") << 1 << 200 << QByteArray() << kSeg << qint64(3000000) << false << false;
        QTest::newRow("206 other start") << 1 << 206 << QByteArray("bytes 0-1048575/3000000") << kSeg << qint64(3000000)
                                         << false << false;
        // The header promises the right range but only 1000 bytes follow, so the header alone must
        // not decide.
        QTest::newRow("206 length differs") << 1 << 206 << QByteArray("bytes 1048576-2097151/3000000") << qint64(1000)
                                            << qint64(3000000) << false << false;
        QTest::newRow("206 beyond the asked end")
            << 1 << 206 << QByteArray("bytes 1048576-2097152/3000000") << kSeg + 1 << qint64(3000000) << false << false;
        QTest::newRow("416") << 1 << 416 << QByteArray("bytes */3000000") << qint64(0) << qint64(3000000) << true
                             << false;
        QTest::newRow("403") << 1 << 403 << QByteArray() << qint64(0) << qint64(3000000) << true << false;
        QTest::newRow("whole") << 2 << 206 << QByteArray("bytes 2097152-3145727/4942880") << kSeg << film << false
                               << true;
        QTest::newRow("short, with the file's size")
            << 2 << 206 << QByteArray("bytes 2097152-2097851/4942880") << qint64(700) << film << false << false;
        // The answer agrees with itself: 700 bytes, ending exactly where it says the file ends.
        // Only the probed size, 4942880, shows that segment 2 should have gone on to byte 3145727.
        QTest::newRow("short, naming its own end as the file's")
            << 2 << 206 << QByteArray("bytes 2097152-2097851/2097852") << qint64(700) << film << false << false;
        QTest::newRow("1 byte naming a 1-byte file")
            << 0 << 206 << QByteArray("bytes 0-0/1") << qint64(1) << film << false << false;
        QTest::newRow("the last segment whole")
            << 4 << 206 << QByteArray("bytes 4194304-4942879/4942880") << qint64(748576) << film << false << true;
        // Bytes 4194304 to 4194999 are 696 and end the file as the answer names it, but the probed
        // file goes on to 4942879.
        QTest::newRow("the last segment short, naming its own end as the file's")
            << 4 << 206 << QByteArray("bytes 4194304-4194999/4195000") << qint64(696) << film << false << false;
        QTest::newRow("the last segment short, with the file's size")
            << 4 << 206 << QByteArray("bytes 4194304-4194999/4942880") << qint64(696) << film << false << false;
        // Range and length are both right; the differing total alone means that this is another
        // file than the one probed.
        QTest::newRow("whole, naming another size")
            << 2 << 206 << QByteArray("bytes 2097152-3145727/9999999") << kSeg << film << false << false;
        // With a probed size the answer has to name that size. Without one, the same header is
        // accepted below.
        QTest::newRow("whole, naming no size")
            << 2 << 206 << QByteArray("bytes 2097152-3145727/*") << kSeg << film << false << false;
        // Without a probe only the answer tells where the file ends.
        QTest::newRow("no probe, whole, naming no size")
            << 2 << 206 << QByteArray("bytes 2097152-3145727/*") << kSeg << qint64(0) << false << true;
        QTest::newRow("no probe, the last segment up to the end it names")
            << 4 << 206 << QByteArray("bytes 4194304-4942879/4942880") << qint64(748576) << qint64(0) << false << true;
        // Even without a probe the answer's own total gives it away: in a file of 4942880 bytes
        // segment 2 is full, so 700 bytes can't be all of it.
        QTest::newRow("no probe, short with the file's size")
            << 2 << 206 << QByteArray("bytes 2097152-2097851/4942880") << qint64(700) << qint64(0) << false << false;
    }

    void onlyTheRequestedRangeIsTheSegment()
    {
        QFETCH(int, segment);
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        QFETCH(qint64, bodySize);
        QFETCH(qint64, probed);
        QFETCH(bool, error);
        QFETCH(bool, matches);
        FakeHttpServer server;
        QVERIFY(server.listen());
        FakeHttpResponse response = FakeHttpResponse::withStatus(status, pattern(bodySize));
        // Rows without a range, such as the 200 and the 403, must send no Content-Range header at
        // all rather than an empty one.
        if (!contentRange.isEmpty())
            response.headers.append(std::pair<QByteArray, QByteArray>("Content-Range", contentRange));
        server.route("GET", "/v.mp4", response);
        NetworkAccessManager manager;
        VideoSegmentDownloader downloader(manager, nullptr);
        auto* reply = downloader.downloadSegment(server.url("/v.mp4"), segment, probed);
        QVERIFY(waitFor(reply));
        QCOMPARE(reply->errorOccured(), error);
        QCOMPARE(reply->answersRequestedRange(), matches);
        // The bytes are handed out even when the range doesn't match, so whoever uses a reply has
        // to ask answersRequestedRange() as well as errorOccured().
        if (!error) {
            QVERIFY(reply->kbPerSecond() >= 0);
            const QByteArray bytes = reply->readAllBytes();
            QCOMPARE(bytes, pattern(bodySize));
            // Kept for minutes in the read-ahead window: no room beyond its bytes.
            QCOMPARE(bytes.capacity(), bytes.size());
        }
    }

    void aStalledTransferIsGivenUpButASlowOneIsNot()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        FakeHttpResponse stalled = FakeHttpResponse::ok(pattern(kSeg));
        stalled.acceptRanges = true;
        // Stops well short of a full segment, so the transfer has begun and then falls silent. The
        // 300 ms set below has to end it long before waitFor() gives up.
        stalled.stallAfterBytes = 1000;
        server.route("GET", "/v.mp4", stalled);
        NetworkAccessManager manager;
        VideoSegmentDownloader downloader(manager, nullptr);
        downloader.setStallTimeout(std::chrono::milliseconds(300));
        auto* reply = downloader.downloadSegment(server.url("/v.mp4"), 0, kSeg);
        QVERIFY(waitFor(reply));
        QVERIFY(reply->errorOccured());

        // Answered after longer than the stall time-out, but moving: kept.
        FakeHttpResponse slow = FakeHttpResponse::ok(pattern(kSeg));
        slow.acceptRanges = true;
        slow.delayMs = 200;
        server.route("GET", "/slow.mp4", slow);
        downloader.setStallTimeout(std::chrono::milliseconds(1500));
        auto* second = downloader.downloadSegment(server.url("/slow.mp4"), 0, kSeg);
        QVERIFY(waitFor(second));
        QVERIFY(!second->errorOccured());
        QVERIFY(second->answersRequestedRange());
    }

    void contentRangeParsing_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<qint64>("size");
        QTest::newRow("plain") << "bytes 0-0/123456789" << qint64(123456789);
        // An asterisk is the standard's way of saying that the length is unknown; it gives 0, the
        // same as a header that can't be read.
        QTest::newRow("unknown length") << "bytes 0-0/*" << qint64(0);
        // The form is taken strictly: an extra space, or an equals sign as in a request header,
        // makes the whole header unreadable.
        QTest::newRow("two spaces") << "bytes  0-0/123456789" << qint64(0);
        QTest::newRow("equals sign") << "bytes=0-0/123456789" << qint64(0);
        QTest::newRow("missing") << "" << qint64(0);
        // Twenty digits exceed the largest qint64, 9223372036854775807. The result must be 0, not
        // a wrapped or clipped number.
        QTest::newRow("too large") << "bytes 0-0/99999999999999999999" << qint64(0);
    }

    void contentRangeParsing()
    {
        QFETCH(QString, header);
        QFETCH(qint64, size);
        RemoteVideoInformationReply reply(QUrl("https://a.b/v.mp4"), nullptr);
        QCOMPARE(reply.parseContentRangeHeader(header), size);
    }

    void theSizeProbeReadsSizeAndEntityTag()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // One byte over three segments, so the probe has to report four. The total must come from
        // the Content-Range header, because the probe asks for a single byte.
        FakeHttpResponse ranged = FakeHttpResponse::ok(pattern(3 * kSeg + 1));
        ranged.acceptRanges = true;
        ranged.headers.append(std::pair<QByteArray, QByteArray>("ETag", "\"v1\""));
        server.route("GET", "/v.mp4", ranged);
        server.route("GET", "/whole.mp4", FakeHttpResponse::ok(pattern(100)));
        NetworkAccessManager manager;
        VideoSegmentDownloader downloader(manager, nullptr);

        auto* probe = downloader.downloadRemoteVideoInformation(server.url("/v.mp4"));
        QVERIFY(waitFor(probe));
        QCOMPARE(server.requests().last().header("range"), QByteArray("bytes=0-0"));
        auto info = probe->remoteVideoInformation();
        QVERIFY(info.valid);
        QCOMPARE(info.size, 3 * kSeg + 1);
        QCOMPARE(info.numberOfSegments, 4);
        // The entity tag keeps its quotation marks, which are part of its value in HTTP.
        QCOMPARE(info.entityTag, QStringLiteral("\"v1\""));

        // This route ignores the range and answers 200 with all 100 bytes. There is then no
        // Content-Range to read, so the size is 0 and the information is not valid.
        auto* whole = downloader.downloadRemoteVideoInformation(server.url("/whole.mp4"));
        QVERIFY(waitFor(whole));
        info = whole->remoteVideoInformation();
        QVERIFY(!info.valid);
        QCOMPARE(info.size, 0);

        // A size with more segments than an int numbers is no size.
        FakeHttpResponse huge = FakeHttpResponse::ok(pattern(1));
        huge.status = 206;
        huge.headers.append(std::pair<QByteArray, QByteArray>("Content-Range", "bytes 0-0/9223372036854775807"));
        server.route("GET", "/huge.mp4", huge);
        auto* tooLarge = downloader.downloadRemoteVideoInformation(server.url("/huge.mp4"));
        // Has to be registered before the event loop runs, as the warning comes while the reply
        // finishes. Qt Test also fails the test if the expected message never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Remote video size could not be determined for "));
        QVERIFY(waitFor(tooLarge));
        info = tooLarge->remoteVideoInformation();
        QVERIFY(!info.valid);
        QCOMPARE(info.size, 0);
        QCOMPARE(info.numberOfSegments, 0);

        auto* missing = downloader.downloadRemoteVideoInformation(server.url("/missing.mp4"));
        QVERIFY(waitFor(missing));
        // No route exists for this path. A failed request gives -1, which keeps it apart from the
        // 0 of an answer that came but named no usable size.
        QCOMPARE(missing->remoteVideoInformation().size, -1);
    }
};

QTEST_GUILESS_MAIN(TestVideoSegments)
#include "tst_videosegments.moc"
