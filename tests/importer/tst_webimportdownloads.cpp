/*
 * Checks the two ways control files reach the disk: ControlFileDownloader fetches one file through
 * its cache, and BulkControlFilesDownloader fills a whole folder from one archive. Both are given
 * a folder, a shared network manager and a download root whose query carries the access grant, and
 * they talk to a local fake server that counts requests. The single downloader answers with a
 * future, the bulk one with its ready signal, which also comes when the archive could not be had.
 * The tests look at the result, the files left on disk, the number of requests and the log.
 */
#include "importer/bulkcontrolfilesdownloader.h"
#include "importer/controlfiledownloader.h"

#include "webimportfixtures.h"

#include "network/networkaccessmanager.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/fakeridecatalogue.h"
#include "util/zip/fileunziputil.h"

#include <QBuffer>
#include <QDir>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using velomira::importer::BulkControlFilesDownloader;
using velomira::importer::ControlFileDownloader;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;
using velomira::test::FakeRideCatalogue;

namespace {

// The replies are handled by the event loop of this same thread, so calling result() at once would
// block the loop it depends on. The spy is attached before setFuture so that the finished signal
// cannot be missed.
ControlFileDownloader::Result await(QFuture<ControlFileDownloader::Result> future)
{
    QFutureWatcher<ControlFileDownloader::Result> watcher;
    QSignalSpy done(&watcher, &QFutureWatcher<ControlFileDownloader::Result>::finished);
    watcher.setFuture(future);
    if (!future.isFinished())
        done.wait(10000);
    return future.result();
}

// Every message logged while it lives.
class LogCapture
{
public:
    // Replaces the handler of QtTest as well, so ignoreMessage sees nothing while a capture lives.
    // Use one at a time, since a new capture clears the shared lines.
    LogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) { s_lines.append(text); }
    // Static because Qt takes a plain function as handler, which has no object to write to.
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// A missing file reads the same as an empty one, so a comparison with non-empty content also
// proves that the file exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestWebImportDownloads : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_env;
    // Shared by all tests, while the server is new for each one, so request counts start at zero.
    std::unique_ptr<velomira::network::NetworkAccessManager> m_network;
    std::unique_ptr<FakeHttpServer> m_server;
    // Named after the test function, so the rows of a data-driven test share one folder.
    QString m_folder;

    // The grant sits in the query, so the downloaders have to extend the path and leave the query
    // in place.
    QUrl root() const
    {
        QUrl url = m_server->url("/container");
        url.setQuery("sig=secret-grant");
        return url;
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<velomira::test::TestEnvironment>();
        m_network = std::make_unique<velomira::network::NetworkAccessManager>();
    }

    void init()
    {
        m_folder = m_env->filePath(QTest::currentTestFunction());
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->listen());
    }

    // The file is stored for x/abc.rlv and asked for as y/abc.vmrt: the cache goes by the base
    // name, not by directory or extension. The sequence number is handed back unchanged so that a
    // caller can match answers to requests.
    void cachedFilesNeedNoRequest()
    {
        ControlFileDownloader downloader(m_folder, *m_network);
        downloader.setControlFilesDownloadRoot(root());
        QVERIFY(fixtures::writeFile(downloader.cacheFilePathFor("x/abc.rlv"), "sealed"));
        const auto result = await(downloader.requestControlFile("Abc", "y/abc.vmrt", 7));
        QCOMPARE(result.data, QByteArray("sealed"));
        QVERIFY(result.fromCache);
        QCOMPARE(result.sequenceNumber, 7);
        QCOMPARE(m_server->requestCount(), 0);
    }

    // A cached file of zero bytes counts as missing. Otherwise one bad save would hide the ride's
    // control file for good.
    void downloadsReplaceEmptyFilesAndKeepTheGrantOutOfTheLog()
    {
        m_server->route("GET", "/container/abc.vmrt", FakeHttpResponse::ok("fresh"));
        ControlFileDownloader downloader(m_folder, *m_network);
        downloader.setControlFilesDownloadRoot(root());
        QVERIFY(fixtures::writeFile(downloader.cacheFilePathFor("abc.vmrt"), QByteArray()));
        // The lookahead refuses a line that contains the grant. Such a line would leave this
        // expected message unmatched, which fails the test.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^(?!.*secret-grant).*Downloading control file.*"));
        const auto result = await(downloader.requestControlFile("Abc", "abc.vmrt", 3));
        QCOMPARE(result.data, QByteArray("fresh"));
        QVERIFY(!result.fromCache);
        QCOMPARE(m_server->requests().first().query.toString(), "sig=secret-grant");
        // Polled rather than compared at once, because the file may be written after the future
        // has its result.
        QTRY_COMPARE(readAll(downloader.cacheFilePathFor("abc.vmrt")), QByteArray("fresh"));
    }

    // The first row asks the server for a path it has no route for, the second never sets a root
    // and so has no address to ask.
    void failedDownloadsGiveEmptyResults_data()
    {
        QTest::addColumn<bool>("withRoot");
        QTest::newRow("not found") << true;
        QTest::newRow("no root yet") << false;
    }

    void failedDownloadsGiveEmptyResults()
    {
        QFETCH(bool, withRoot);
        ControlFileDownloader downloader(m_folder, *m_network);
        if (withRoot)
            downloader.setControlFilesDownloadRoot(root());
        QTest::ignoreMessage(QtWarningMsg, "Empty response for control file gone.vmrt, not saving");
        // The future must finish in both cases, with empty data and its sequence number. One that
        // stayed open would leave its caller waiting.
        const auto result = await(downloader.requestControlFile("Gone", "gone.vmrt", 4));
        QVERIFY(result.data.isEmpty());
        QVERIFY(!result.fromCache);
        QCOMPARE(result.sequenceNumber, 4);
        QVERIFY(!QFile::exists(downloader.cacheFilePathFor("gone.vmrt")));
    }

    // The directory r/ is dropped and the extension becomes .vmrt, while %2B has to stay encoded:
    // a bare plus in a query is commonly read as a space, which would change the grant.
    void addressesKeepTheGrant()
    {
        ControlFileDownloader downloader(m_folder, *m_network);
        downloader.setControlFilesDownloadRoot(QUrl("https://h.example/controlfiles?sig=a%2Bb"));
        QCOMPARE(downloader.createControlFileUrl("r/abc.rlv").toString(),
                 "https://h.example/controlfiles/abc.vmrt?sig=a%2Bb");
    }

    // The clean-up runs in the constructor and goes by extension, so current .vmrt files beside
    // the old ones must survive it.
    void legacyFilesGo()
    {
        QDir().mkpath(m_folder + "/controlfiles");
        QVERIFY(fixtures::writeFile(m_folder + "/controlfiles/old.vmra", "x"));
        QVERIFY(fixtures::writeFile(m_folder + "/controlfiles/new.vmrt", "x"));
        ControlFileDownloader downloader(m_folder, *m_network);
        QVERIFY(!QFile::exists(m_folder + "/controlfiles/old.vmra"));
        QVERIFY(QFile::exists(m_folder + "/controlfiles/new.vmrt"));
    }

    // One control file in the folder is enough to do without the archive. The order matters here:
    // kickOff before the root is remembered, and setDownloadRoot then carries it out.
    void aFilledFolderIsReadyAtOnce()
    {
        QDir().mkpath(m_folder);
        QVERIFY(fixtures::writeFile(m_folder + "/one.vmrt", "x"));
        BulkControlFilesDownloader bulk(m_folder, *m_network);
        QSignalSpy ready(&bulk, &BulkControlFilesDownloader::ready);
        bulk.kickOff();
        QCOMPARE(ready.size(), 0); // deferred: no root yet
        bulk.setDownloadRoot(root());
        QCOMPARE(ready.size(), 1);
        // Once finished, a further kickOff still answers, but from the event loop. The count is
        // therefore unchanged right after the call and grows during the wait.
        bulk.kickOff();
        QCOMPARE(ready.size(), 1);
        QVERIFY(ready.wait(1000));
        QCOMPARE(m_server->requestCount(), 0);
    }

    // Directories inside the archive are flattened, so both abc.vmrt entries land in one file and
    // "Z" is what remains. readme.txt is filtered out without being counted, and .vmrt has no base
    // name and is the one skipped entry.
    void theArchiveFillsAnEmptyFolder()
    {
        const QByteArray archive = FakeRideCatalogue::zip(
            {{"dir/abc.vmrt", "A"}, {"dir/readme.txt", "T"}, {"dir/.vmrt", "E"}, {"z/abc.vmrt", "Z"}});
        m_server->route("GET", "/container/all_controlfiles_vmrt.zip", FakeHttpResponse::ok(archive));
        BulkControlFilesDownloader bulk(m_folder + "/missing", *m_network);
        QSignalSpy ready(&bulk, &BulkControlFilesDownloader::ready);
        bulk.setDownloadRoot(root());
        QTest::ignoreMessage(QtWarningMsg,
                             "BulkControlFilesDownloader: skipped 1 entries due to write errors or empty names");
        bulk.kickOff();
        // A second call while the download is running joins it: one ready is expected for both,
        // and the short wait below gives a surplus one time to show up.
        bulk.kickOff();
        QVERIFY(ready.wait(10000));
        QCOMPARE(QDir(m_folder + "/missing").entryList(QDir::Files), QStringList({"abc.vmrt"}));
        QCOMPARE(readAll(m_folder + "/missing/abc.vmrt"), QByteArray("Z"));
        QCOMPARE(m_server->requests().first().query.toString(), "sig=secret-grant");
        QTest::qWait(50);
        QCOMPARE(ready.size(), 1);
    }

    // A name from the archive becomes a control file only as it stands; the
    // others are skipped and the rest of the archive is written.
    void onlyPlainNamesBecomeControlFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("plain") << "dir/Alpe one.vmrt" << QStringList{"Alpe one.vmrt", "other.vmrt"};
        // Put together from pieces because a plain C string would end at the NUL.
        QTest::newRow("NUL inside") << QStringLiteral("Alpe") + QChar(0) + QStringLiteral("one.vmrt")
                                    << QStringList{"other.vmrt"};
        QTest::newRow("line feed inside") << "Alpe\none.vmrt" << QStringList{"other.vmrt"};
        QTest::newRow("backslash inside") << "dir\\Alpe.vmrt" << QStringList{"other.vmrt"};
    }

    void onlyPlainNamesBecomeControlFiles()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, files);
        QBuffer archive;
        archive.setData(FakeRideCatalogue::zip({{name, "A"}, {"other.vmrt", "O"}}));
        archive.open(QIODevice::ReadOnly);
        const auto entries = velomira::util::FileUnzipUtil::unzipFile(&archive, ".vmrt");
        QCOMPARE(entries.size(), std::size_t(2));
        // Unpacking must hand on the odd name untouched. This pins the refusal to
        // writeEntriesToDisk, the step that turns names into paths.
        QVERIFY(entries.count(name));
        const bool plain = files.size() == 2;
        if (!plain) {
            // The dot does not match a line feed, so for that row the message has to show the name
            // in an escaped form and stay on one line.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^BulkControlFilesDownloader: skipping .* -- its name "
                                                    "is not a plain file name$"));
            QTest::ignoreMessage(QtWarningMsg,
                                 "BulkControlFilesDownloader: skipped 1 entries due to write errors or empty names");
        }
        // A directory per row, because m_folder would carry files from one row to the next.
        const QTemporaryDir folder;
        QCOMPARE(BulkControlFilesDownloader::writeEntriesToDisk(folder.path(), entries), files.size());
        // Hidden files are listed too, so a name written in some altered form would not go
        // unnoticed.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    }

    // Three tries answered with 503 end the attempts. Ready is still emitted, because whoever
    // waits for it has to go on to single downloads.
    void threeFailuresEndInOneReady()
    {
        m_server->route("GET", "/container/all_controlfiles_vmrt.zip", FakeHttpResponse::withStatus(503));
        BulkControlFilesDownloader bulk(m_folder, *m_network);
        QSignalSpy ready(&bulk, &BulkControlFilesDownloader::ready);
        bulk.setDownloadRoot(root());
        {
            LogCapture log;
            bulk.kickOff();
            QVERIFY(ready.wait(10000));
            // Checked first: without a logged network error the search for the grant below would
            // pass on an empty log.
            QVERIFY(!log.lines().filter("network error").isEmpty());
            // The access grant is a secret: the network errors quote the address without it.
            QCOMPARE(log.lines().filter("secret-grant"), QStringList());
        }
        QCOMPARE(m_server->requestCount(), 3);
        // Giving up is remembered by the object: the later kickOff answers with ready but sends no
        // fourth request.
        bulk.kickOff();
        QCOMPARE(ready.size(), 1);
        QVERIFY(ready.wait(1000));
        QCOMPARE(m_server->requestCount(), 3);
    }

    // A catalogue's archive that cannot be read is told with its reason,
    // once, and the control files are then fetched one by one.
    void aRefusedArchiveIsToldWithItsReason_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("why");
        const QByteArray sound = FakeRideCatalogue::zip({{"dir/abc.vmrt", "A"}, {"dir/def.vmrt", "D"}});
        // A zip without a comment ends in a 22-byte record, so dropping 30 bytes removes it and a
        // piece of the index before it.
        QTest::newRow("cut short") << sound.left(sound.size() - 30)
                                   << "it is cut short: the end of its index is missing";
        // An error page sent with status 200 looks like a successful download, so the refusal has
        // to come from the content.
        QTest::newRow("not an archive") << QByteArray("<Error>Not found</Error>") << "it is not a zip archive";
    }

    void aRefusedArchiveIsToldWithItsReason()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, why);
        m_server->route("GET", "/container/all_controlfiles_vmrt.zip", FakeHttpResponse::ok(archive));
        BulkControlFilesDownloader bulk(m_folder + "/missing", *m_network);
        QSignalSpy ready(&bulk, &BulkControlFilesDownloader::ready);
        bulk.setDownloadRoot(root());
        LogCapture log;
        bulk.kickOff();
        QVERIFY(ready.wait(10000));
        // Comparing the whole filtered list demands exactly one such line, with the reason and
        // what happens next.
        QCOMPARE(log.lines().filter(why), QStringList{"BulkControlFilesDownloader: the archive is refused -- " + why
                                                      + " -- per-ride downloads will run as fallback"});
        // Nothing may be written, not even from the cut archive, whose entries still stand
        // complete at its start.
        QCOMPARE(QDir(m_folder + "/missing").entryList(QDir::Files), QStringList());
    }

    // The root ends in a slash here and not in the other tests. Both forms must give one slash
    // before the file name.
    void archiveAddress()
    {
        BulkControlFilesDownloader bulk(m_folder, *m_network);
        bulk.setDownloadRoot(QUrl("https://h.example/c/?sig=1"));
        QCOMPARE(bulk.bulkZipUrl().toString(), "https://h.example/c/all_controlfiles_vmrt.zip?sig=1");
    }
};

QTEST_GUILESS_MAIN(TestWebImportDownloads)
#include "tst_webimportdownloads.moc"
