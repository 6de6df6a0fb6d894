/*
 * Exercises the segment hash checker and the stored-record reader with a fake HTTP server,
 * temporary folders and literal JSON. The network tests route an answer first, connect a spy to
 * segmentHashesDownloaded, then start the download and wait for the signal. Failure texts travel
 * through the reporter registered in init() into one list shared by the whole process, which is
 * why that list is emptied before each run. The remaining tests call the loading, reading and
 * storing functions directly.
 */
#include "network/networkaccessmanager.h"
#include "tests/support/fakehttpserver.h"
#include "util/errorreport.h"
#include "video/videosegmenthashchecker.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using velomira::network::NetworkAccessManager;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;
using velomira::video::VideoSegmentHashChecker;

namespace {

// The list is a function-local static, so the reporter lambda can append to it without capturing
// anything that might end before it.
QStringList& reports()
{
    static QStringList list;
    return list;
}

} // namespace

class TestVideoSegmentHashChecker : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so reports from
    // one row can't satisfy or spoil the next.
    void init()
    {
        velomira::util::testing::resetErrorReports();
        velomira::util::registerErrorReporter(
            [](const QJsonObject& report) { reports().append(QString::fromUtf8(QJsonDocument(report).toJson())); });
        reports().clear();
    }

    void aDocumentGivesTheDigestsAndIsStored()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // The 7 is not a string. Index 2 must then give an empty digest, while -1 and 3 lie
        // outside the list and must give a null one.
        const QByteArray document = R"({"hashes":["aa","bb",7]})";
        server.route("GET", "/v.sha1", FakeHttpResponse::json(document));
        NetworkAccessManager manager;
        VideoSegmentHashChecker checker(manager, nullptr);
        QTemporaryDir dir;
        QSignalSpy done(&checker, &VideoSegmentHashChecker::segmentHashesDownloaded);
        // The address has an encoded name and a query. The stored copy is named from the decoded
        // path alone: Tour%20de%20Alpe.mp4?sig=x becomes "Tour de Alpe.mp4" plus the suffix.
        const QUrl video(server.url("/").toString() + QStringLiteral("Tour%20de%20Alpe.mp4?sig=x"));
        checker.downloadSegmentHashes(video, server.url("/v.sha1"), dir.path());
        QVERIFY(done.wait(10000));
        QCOMPARE(checker.expectedHash(0), QStringLiteral("aa"));
        QCOMPARE(checker.expectedHash(1), QStringLiteral("bb"));
        QVERIFY(checker.expectedHash(2).isEmpty());
        QVERIFY(checker.expectedHash(-1).isNull());
        QVERIFY(checker.expectedHash(3).isNull());
        QFile stored(dir.filePath("Tour de Alpe.mp4.sha1.json"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), document);
        QCOMPARE(server.requestCount(), 1);
        QVERIFY(reports().isEmpty());
    }

    // Qt Test calls a function ending in _data once to fill the table, then runs the function of
    // the same name once per row.
    void failedFetchesAreRetriedThreeTimesThenReported_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("404") << 404 << QByteArray() << "HTTP 404";
        // The body is a usable hash list, yet the status alone makes the fetch fail: a partial
        // answer must not pass for the whole document.
        QTest::newRow("206") << 206 << QByteArray(R"({"hashes":["aa"]})") << "HTTP 206";
        // Here the JSON is a proper object that yields no digests, so the report has no HTTP or
        // parse reason to name.
        QTest::newRow("empty hashes") << 200 << QByteArray(R"({"hashes":[]})") << "no reason recorded";
        QTest::newRow("no hashes member") << 200 << QByteArray(R"({"other":1})") << "no reason recorded";
        // An array at the top level counts as a parse failure; the 6 is the length of ["aa"].
        QTest::newRow("array") << 200 << QByteArray(R"(["aa"])") << "the hash file did not parse (6 bytes)";
    }

    void failedFetchesAreRetriedThreeTimesThenReported()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.route("GET", "/v.sha1", FakeHttpResponse::json(body, status));
        NetworkAccessManager manager;
        VideoSegmentHashChecker checker(manager, nullptr);
        QSignalSpy done(&checker, &VideoSegmentHashChecker::segmentHashesDownloaded);
        checker.downloadSegmentHashes(server.url("/v.mp4"), server.url("/v.sha1"));
        QVERIFY(done.wait(10000));
        // Three requests but one signal: the retries stay inside the checker, and the listener
        // hears only the final outcome.
        QCOMPARE(done.size(), 1);
        QCOMPARE(server.requestCount(), 3);
        QVERIFY(checker.hashes().empty());
        const QString last = reports().join(QLatin1Char('\n'));
        QVERIFY2(last.contains(QStringLiteral("Segment hash fetch FAILED")), qPrintable(last));
        QVERIFY2(last.contains(QStringLiteral("(last: %1)").arg(reason)), qPrintable(last));
    }

    void backgroundCheckersReportNothing()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.route("GET", "/v.sha1", FakeHttpResponse::withStatus(500));
        NetworkAccessManager manager;
        VideoSegmentHashChecker checker(manager, nullptr);
        // Set before the download starts. The signal must still arrive, so only the report is
        // suppressed, not the notice that the fetch ended.
        checker.reportFailures = false;
        QSignalSpy done(&checker, &VideoSegmentHashChecker::segmentHashesDownloaded);
        checker.downloadSegmentHashes(server.url("/v.mp4"), server.url("/v.sha1"));
        QVERIFY(done.wait(10000));
        QVERIFY(reports().isEmpty());
    }

    void localDocumentsReplaceOnlyWithDigests()
    {
        NetworkAccessManager manager;
        VideoSegmentHashChecker checker(manager, nullptr);
        QVERIFY(checker.loadSegmentHashes(R"({"hashes":["aa"],"size":5})"));
        // A refused document leaves the earlier digests in place: after an empty list and after
        // text that is no JSON, index 0 still gives "aa". Only clear() removes it.
        QVERIFY(!checker.loadSegmentHashes(R"({"hashes":[]})"));
        QVERIFY(!checker.loadSegmentHashes("garbage"));
        QCOMPARE(checker.expectedHash(0), QStringLiteral("aa"));
        checker.clear();
        QVERIFY(checker.expectedHash(0).isNull());
    }

    // A stored size-and-hashes record is used only with one digest per segment
    // of a size whose segments can be numbered; never with a wrapped count.
    void storedRecordsAreChecked_data()
    {
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<int>("hashes");
        QTest::addColumn<qint64>("readSize");
        QTest::addColumn<bool>("usable");
        // 3145728 / 1048576 is exactly 3, so three hashes fit. One byte more, as in the next row,
        // needs a fourth.
        QTest::newRow("3 MiB, 3 hashes") << QByteArray("3145728") << 3 << qint64(3145728) << true;
        QTest::newRow("3 MiB and a byte, 3 hashes") << QByteArray("3145729") << 3 << qint64(3145729) << false;
        // A whole number in exponent form is still read as a size, but about 95 billion segments
        // are too many for an int.
        QTest::newRow("1e17") << QByteArray("1e17") << 1 << qint64(100000000000000000) << false;
        QTest::newRow("-5") << QByteArray("-5") << 1 << qint64(-5) << false;
        // Neither 1e300, which exceeds 64 bits, nor 1.5, which is not whole, can be a size; both
        // are read as 0.
        QTest::newRow("1e300") << QByteArray("1e300") << 1 << qint64(0) << false;
        QTest::newRow("1.5") << QByteArray("1.5") << 1 << qint64(0) << false;
        // Must come back to the last digit. A double can't hold this number and would round it up
        // to 2^63.
        QTest::newRow("near the 64-bit limit") << QByteArray("9223372036854775807") << 1
                                               << qint64(9223372036854775807) << false;
        // This is 2^52 + 1 bytes, so 2^32 + 1 segments. Cut to 32 bits that count is 1, which
        // would wrongly agree with the single hash.
        QTest::newRow("4.5 PB, one hash") << QByteArray("4503599627370497") << 1 << qint64(4503599627370497)
                                          << false;
        // No size and no hashes agree as 0 and 0, but such a record must still be unusable.
        QTest::newRow("no size") << QByteArray("null") << 0 << qint64(0) << false;
    }

    void storedRecordsAreChecked()
    {
        QFETCH(QByteArray, size);
        QFETCH(int, hashes);
        QFETCH(qint64, readSize);
        QFETCH(bool, usable);
        QByteArray list;
        for (int i = 0; i < hashes; ++i)
            list += QByteArray(i ? "," : "") + "\"h" + QByteArray::number(i) + "\"";
        // The size is inserted without quotes, so null, 1e17 and 1.5 reach the reader as bare JSON
        // tokens. With three hashes the list reads "h0","h1","h2".
        const auto stored = velomira::video::readStoredVideoMetadata(
            R"({"hashes":[)" + list + R"(],"size":)" + size + R"(,"etag":"v1"})", 1048576);
        QCOMPARE(stored.size, readSize);
        QCOMPARE(stored.hashes.size(), size_t(hashes));
        QCOMPARE(stored.entityTag, QStringLiteral("v1"));
        QCOMPARE(stored.usable, usable);
        QVERIFY(!velomira::video::readStoredVideoMetadata("[]", 1048576).usable);
    }

    void storedCopiesStayInsideTheirFolder_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "climb.mp4" << "climb.mp4.sha1.json";
        // The slashes and the leading dot become underscores, which turns ../../evil into
        // _._.._evil: one plain file name that no longer climbs out of the folder.
        QTest::newRow("parent") << "../../evil" << "_._.._evil.sha1.json";
        QTest::newRow("hidden") << ".profile" << "_profile.sha1.json";
        QTest::newRow("empty") << "" << "video.sha1.json";
    }

    void storedCopiesStayInsideTheirFolder()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        VideoSegmentHashChecker::storeJsonHashFile("{}", fileName, dir.path());
        // Hidden files are listed too, so a name that kept its leading dot would show up here as a
        // mismatch.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{stored});
        QTemporaryDir none;
        VideoSegmentHashChecker::storeJsonHashFile("{}", fileName, QString());
    }
};

// Runs the tests under a QCoreApplication, which gives the signal waits an event loop without
// needing a display. The .moc include below is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(TestVideoSegmentHashChecker)
#include "tst_videosegmenthashchecker.moc"
