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
        const QByteArray document = R"({"hashes":["aa","bb",7]})";
        server.route("GET", "/v.sha1", FakeHttpResponse::json(document));
        NetworkAccessManager manager;
        VideoSegmentHashChecker checker(manager, nullptr);
        QTemporaryDir dir;
        QSignalSpy done(&checker, &VideoSegmentHashChecker::segmentHashesDownloaded);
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

    void failedFetchesAreRetriedThreeTimesThenReported_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("404") << 404 << QByteArray() << "HTTP 404";
        QTest::newRow("206") << 206 << QByteArray(R"({"hashes":["aa"]})") << "HTTP 206";
        QTest::newRow("empty hashes") << 200 << QByteArray(R"({"hashes":[]})") << "no reason recorded";
        QTest::newRow("no hashes member") << 200 << QByteArray(R"({"other":1})") << "no reason recorded";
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
        QVERIFY(!checker.loadSegmentHashes(R"({"hashes":[]})"));
        QVERIFY(!checker.loadSegmentHashes("garbage"));
        QCOMPARE(checker.expectedHash(0), QStringLiteral("aa"));
        checker.clear();
        QVERIFY(checker.expectedHash(0).isNull());
    }

    void storedCopiesStayInsideTheirFolder_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "climb.mp4" << "climb.mp4.sha1.json";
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
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{stored});
        QTemporaryDir none;
        VideoSegmentHashChecker::storeJsonHashFile("{}", fileName, QString());
    }
};

QTEST_GUILESS_MAIN(TestVideoSegmentHashChecker)
#include "tst_videosegmenthashchecker.moc"
