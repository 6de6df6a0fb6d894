/*
 * Exercises the two routes of LogUploader: packing the logs into a zip on the desktop, and sending
 * them one by one to addresses a provider hands out. If the links or a transfer fail, the second
 * route falls back on the first. init builds a new environment, data folder and TLS server for
 * each test; the test writes its files there and reads the outcome from the finished signal, a
 * success flag and a summary. The server's requests, the notifier's arguments and the captured log
 * lines show what was sent and what was told to whom.
 */
#include "util/errorreport.h"
#include "util/net/loguploader.h"
#include "util/zip/zipreader.h"

#include "tests/support/fakehttpserver.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/setuprequirement.h"
#include "tests/support/testenvironment.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

using namespace velomira::util;
using namespace velomira::test;

// Takes the place of the desktop's file manager. QDesktopServices calls the slot by its name, so
// "open" here and in setUrlHandler must match.
class Revealed : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class TestLogUploader : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeHttpServer> m_server;
    // Made once in initTestCase and shared by the servers of all tests; stays empty if no identity
    // could be created.
    std::optional<FakeTlsIdentity> m_tls;
    QTemporaryDir m_tlsDir;
    Revealed m_revealed;
    QDir m_data;
    QList<QJsonObject> m_lines;

    // Writes a file into the data folder, back-dated if ageSeconds is not 0. The age matters for
    // crash dumps, of which only the newest is taken.
    void write(const QString& name, const QByteArray& content, int ageSeconds = 0)
    {
        QFile file(m_data.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // The time is set on the open file, so the content must be out first; a later write on
        // closing would make the file new again.
        file.flush();
        if (ageSeconds)
            file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    }
    // Six files of which four are taken: notes.txt is no log, and of the two dumps, 600 and 60
    // seconds old, only the second goes along. uploads and bundles in the tests below count on
    // this.
    void standardFiles()
    {
        write("velomira.log", "app log");
        write("sensor.log", "sensor log");
        write("rate-trim.csv", "a,b");
        write("notes.txt", "unrelated");
        write("velomira_crash_1.dmp", "old dump", 600);
        write("velomira_crash_2.dmp", "new dump", 60);
    }
    // If the file cannot be opened the reader gets no bytes, so the failure shows up in the
    // caller's comparison.
    static ZipReader bundle(const QString& path)
    {
        QFile file(path);
        return ZipReader(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    static QStringList bundleEntries(const QString& path)
    {
        QStringList names;
        const ZipReader reader = bundle(path);
        for (const ZipEntry& entry : reader.entries())
            names << entry.path;
        return names;
    }
    // The extra CA lets the uploader accept the test server's certificate; without it the
    // transfers over https would fail.
    std::unique_ptr<LogUploader> uploader()
    {
        auto result = std::make_unique<LogUploader>();
        result->setSupportEmail("help@example.invalid");
        if (m_tls)
            result->addCaCertificates({m_tls->caCertificate});
        return result;
    }
    // Answers the provider with the server's address for each file, using the
    // given path for the file at the index in bad (if any).
    static LogUploader::UploadUrlProvider provider(FakeHttpServer* server, QJsonArray* seen,
                                                   QHash<int, QString> overrides = {})
    {
        // server and seen are kept as plain pointers and must live until the provider has been
        // called; overrides is copied into the lambda.
        return [server, seen, overrides](const QString&, const QJsonArray& files, LogUploader::UrlReply reply) {
            *seen = files;
            QList<QString> urls;
            for (int i = 0; i < files.size(); ++i) {
                // The signature is part of the default only, so an override is used exactly as
                // given. With {{0, link}} the first file gets the link and the others the server's
                // addresses. The marker in the signature lets a test search summaries and log
                // lines for a leaked address.
                urls << overrides.value(
                    i, server->url("/put/" + files[i].toObject().value("name").toString()).toString()
                           + "?X-Amz-Signature=s3cr3t");
            }
            reply(urls, QString());
        };
    }

private slots:
    void initTestCase()
    {
        m_tls = FakeTlsIdentity::create(m_tlsDir.path());
        QDesktopServices::setUrlHandler("file", &m_revealed, "open");
    }
    // The handler points at a member of this object, so it is removed before the object goes.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("file"); }
    void init()
    {
        VELOMIRA_REQUIRE_SETUP(m_tls, "openssl is not available");
        // Comes before the folder is looked up, so that the documents location is the one of this
        // test's environment.
        m_env = std::make_unique<TestEnvironment>();
        m_data = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Velomira");
        m_data.mkpath(".");
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->listen(m_tls));
        // One route for each file standardFiles offers for upload. A test can register a path
        // again to change its answer, as oneFailsOthersGoOn does.
        m_server->route("PUT", "/put/velomira.log", FakeHttpResponse::withStatus(200));
        m_server->route("PUT", "/put/sensor.log", FakeHttpResponse::withStatus(200));
        m_server->route("PUT", "/put/rate-trim.csv", FakeHttpResponse::withStatus(200));
        m_server->route("PUT", "/put/velomira_crash_2.dmp", FakeHttpResponse::withStatus(200));
        m_revealed.urls.clear();
        m_lines.clear();
        testing::resetLogLines();
        registerLogger(Normal, [this](const QJsonObject& line) { m_lines << line; });
    }
    void cleanup()
    {
        testing::resetLogLines();
        // The server goes before the environment, the reverse of the order in init.
        m_server.reset();
        m_env.reset();
    }

    void bundleHoldsDescriptionAndLogs()
    {
        standardFiles();
        write("velomira_1.log.gz", "gz");
        auto logs = uploader();
        QSignalSpy finished(logs.get(), &LogUploader::finished);
        logs->saveLogsToFile(5, QString(), QString());
        // Saving is synchronous: the signal has already come when saveLogsToFile returns, so there
        // is no wait.
        QCOMPARE(finished.count(), 1);
        QVERIFY(finished.first().at(0).toBool());
        const QString summary = finished.first().at(1).toString();
        QVERIFY(summary.startsWith("Logs saved to:\n"));
        QVERIFY(summary.endsWith("\n\nPlease email that file to help@example.invalid."));
        const QString path = summary.section('\n', 1, 1);
        QVERIFY(QFileInfo(path).fileName().startsWith("Velomira-logs-"));
        // The desktop folder did not exist in the sandbox: it was made.
        QCOMPARE(QFileInfo(path).absolutePath(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        // The order counts too: the description first, then the files by name. A rotated, already
        // compressed log is included, while notes.txt and the older dump are left out.
        QCOMPARE(bundleEntries(path), QStringList({"description.txt", "rate-trim.csv", "sensor.log", "velomira.log",
                                                   "velomira_1.log.gz", "velomira_crash_2.dmp"}));
        const ZipReader reader = bundle(path);
        const QString description = QString::fromUtf8(reader.fileData("description.txt"));
        QVERIFY(description.startsWith("Velomira log bundle\nSaved: "));
        QVERIFY(description.contains("\nUser: (not logged in)\n"));
        QVERIFY(description.endsWith("Problem description:\n(none provided)\n"));
        QCOMPARE(reader.fileData("velomira_crash_2.dmp"), QByteArray("new dump"));
        // The folder is opened, not the zip itself.
        QCOMPARE(m_revealed.urls, QList<QUrl>({QUrl::fromLocalFile(QFileInfo(path).absolutePath())}));
    }

    // A disk that fills while the bundle is written, in a log or in the
    // index's last bytes that the file still buffers: the rider is told it
    // was not saved, and no part of it is left on the desktop.
    void aBundleTheDiskRefusesIsNotSaved_data()
    {
        QTest::addColumn<qint64>("shortBy"); // bytes fewer than the whole bundle
        // The random log below fills 102400 bytes and comes after the small ones, so a bundle cut
        // 60000 bytes short ends in the middle of it.
        QTest::newRow("full in a log") << qint64(60000);
        // The record that closes a zip is at least 22 bytes long, so 12 bytes short cuts through
        // it after all the logs have been written.
        QTest::newRow("full at the index's end") << qint64(12);
    }

    void aBundleTheDiskRefusesIsNotSaved()
    {
        QFETCH(qint64, shortBy);
        standardFiles();
        // Random bytes do not compress, so this log keeps about its full size in the zip and the
        // first limit falls inside it. The fixed seed gives the same bytes on each run.
        QByteArray packed(100 * 1024, Qt::Uninitialized);
        QRandomGenerator random(5);
        for (char& byte : packed)
            byte = char(random.bounded(256));
        write("velomira_1.log.gz", packed);
        auto logs = uploader();
        // The whole bundle's size, from one that is saved.
        QSignalSpy saved(logs.get(), &LogUploader::finished);
        logs->saveLogsToFile(0, QString(), QString());
        QVERIFY(saved.first().at(0).toBool());
        const QString whole = saved.first().at(1).toString().section('\n', 1, 1);
        const qint64 wholeBytes = QFileInfo(whole).size();
        QVERIFY(wholeBytes > 100 * 1024);
        // Removed so that the final look at the desktop can find only what the refused attempt
        // left behind.
        QVERIFY(QFile::remove(whole));

        // The first spy goes on recording as well; a new one makes the count and first() speak of
        // the second attempt alone.
        QSignalSpy finished(logs.get(), &LogUploader::finished);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^LogUploader: zip write failed"));
        {
            // The limit lives in its own block and ends with it, so it covers just the one save.
            FileSizeLimit limit(wholeBytes - shortBy);
            QVERIFY(limit.isActive());
            logs->saveLogsToFile(0, QString(), QString());
        }
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(finished.first().at(1).toString(),
                 QStringLiteral("Could not save the log bundle. Please check that your Velomira folder exists and "
                                "your Desktop is writable."));
        const QDir desktop(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        QCOMPARE(desktop.entryList({QStringLiteral("Velomira-logs-*")}, QDir::Files), QStringList());
    }

    // The folder exists but holds no log. Saving answers with its general message, uploading names
    // the folder, and neither produces a zip or any progress.
    void nothingToBundle()
    {
        write("notes.txt", "unrelated");
        auto logs = uploader();
        QSignalSpy finished(logs.get(), &LogUploader::finished);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("LogUploader: no log files to bundle in"));
        logs->saveLogsToFile(0, "rider", "x");
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(finished.first().at(1).toString(),
                 QStringLiteral("Could not save the log bundle. Please check that your Velomira folder exists and "
                                "your Desktop is writable."));
        // A new spy, so that first() is the upload's result and not the one of the save above.
        QSignalSpy uploadFinished(logs.get(), &LogUploader::finished);
        QSignalSpy progress(logs.get(), &LogUploader::progress);
        logs->uploadLogs(0, "rider", "x");
        QCOMPARE(uploadFinished.first().at(1).toString(), "No log files found in " + m_data.absolutePath());
        QCOMPARE(progress.count(), 0);
    }

    void missingDataFolder()
    {
        // init has created the folder, so it is removed again: a missing folder gets a different
        // message from one without logs.
        QVERIFY(m_data.removeRecursively());
        auto logs = uploader();
        QSignalSpy finished(logs.get(), &LogUploader::finished);
        QSignalSpy progress(logs.get(), &LogUploader::progress);
        logs->uploadLogs(0, "rider", "x");
        QCOMPARE(finished.first().at(1).toString(), "Log directory not found at " + m_data.absolutePath());
        QCOMPARE(progress.count(), 0);
    }

    void allUploaded()
    {
        standardFiles();
        auto logs = uploader();
        QJsonArray seen;
        logs->uploadUrlProvider = provider(m_server.get(), &seen);
        QList<QVariantList> notified;
        logs->supportNotifier = [&](int count, const QString& description, const QString& failure,
                                    const QString& bundle) { notified << QVariantList{count, description, failure, bundle}; };
        QSignalSpy finished(logs.get(), &LogUploader::finished);
        QSignalSpy progress(logs.get(), &LogUploader::progress);
        logs->uploadLogs(42, "rider@example.invalid", "video stutters");
        // The transfers need the event loop, unlike the failures found before anything is sent,
        // which the other tests read without waiting.
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(finished.first().at(1).toString(), QStringLiteral("Logs uploaded successfully. Support will be in touch."));
        QCOMPARE(seen.size(), 4);
        // Files are offered in order of name, and the size is in bytes: "a,b" is 3.
        QCOMPARE(seen[0].toObject(), QJsonObject({{"name", "rate-trim.csv"}, {"size", 3}}));
        QCOMPARE(m_server->requests().size(), 4);
        QCOMPARE(m_server->requests("/put/velomira.log").first().body, QByteArray("app log"));
        QCOMPARE(m_server->requests("/put/velomira.log").first().header("content-type"),
                 QByteArray("application/octet-stream"));
        // The address carries its own signature, so no credentials may go to the storage server.
        QVERIFY(m_server->requests("/put/velomira.log").first().header("authorization").isEmpty());
        // After a full success support gets neither a failure text nor a bundle path, and no copy
        // is put on the desktop.
        QCOMPARE(notified, QList<QVariantList>({QVariantList{4, "video stutters", QString(), QString()}}));
        QCOMPARE(m_lines.size(), 1);
        // An e-mail address used as the user name is masked in the log; a plain name such as
        // "rider" stays readable in oneFailsOthersGoOn.
        QCOMPARE(m_lines.first().value("logEntry").toString(),
                 QStringLiteral("User ***@*** uploaded logs to Wasabi"));
        QVERIFY(progress.count() >= 2);
        // Looks at all values but the last: 100 is kept for the end, so the rider does not see a
        // finished bar while files are still under way.
        for (int i = 0; i + 1 < progress.count(); ++i)
            QVERIFY(progress.at(i).first().toInt() <= 99);
        QCOMPARE(progress.last().first().toInt(), 100);
        QVERIFY(m_revealed.urls.isEmpty());
    }

    // One link for three files: the links can no longer be matched to the files, so the whole
    // upload is given up before a single request, even for the file that has a link. Compare a
    // single bad link, which costs only its own file.
    void tooFewLinks()
    {
        write("velomira.log", "a");
        write("sensor.log", "b");
        write("rate-trim.csv", "c");
        auto logs = uploader();
        logs->uploadUrlProvider = [this](const QString&, const QJsonArray&, LogUploader::UrlReply reply) {
            reply({m_server->url("/put/velomira.log").toString()}, QString());
        };
        QSignalSpy finished(logs.get(), &LogUploader::finished);
        logs->uploadLogs(0, QString(), QString());
        QCOMPARE(finished.count(), 1);
        const QString summary = finished.first().at(1).toString();
        QVERIFY2(summary.startsWith("Log upload failed: could not get upload links from Velomira (1 of 3)\n\nA copy of "
                                    "your logs was saved to:\n"),
                 qPrintable(summary));
        QCOMPARE(m_server->requestCount(), 0);
        // The fallback copy is shown to the rider just like a bundle he asked for.
        QCOMPARE(m_revealed.urls.size(), 1);
        QVERIFY(m_lines.isEmpty());
    }

    void noProvider()
    {
        write("velomira.log", "a");
        auto logs = uploader();
        QSignalSpy finished(logs.get(), &LogUploader::finished);
        // uploadUrlProvider was left unset, which must end in a reported failure and not in a call
        // of an empty function.
        logs->uploadLogs(0, QString(), QString());
        QVERIFY(finished.first().at(1).toString().startsWith("Log upload failed: no upload URL provider\n\n"));
    }

    void oneFailsOthersGoOn()
    {
        write("velomira.log", "a");
        write("sensor.log", "b");
        write("rate-trim.csv", "c");
        // In order of name sensor.log is the second of the three, so "2 of 3" and three requests
        // prove that the last file was still tried after the failure.
        m_server->route("PUT", "/put/sensor.log", FakeHttpResponse::withStatus(500));
        auto logs = uploader();
        QJsonArray seen;
        logs->uploadUrlProvider = provider(m_server.get(), &seen);
        QList<QVariantList> notified;
        logs->supportNotifier = [&](int count, const QString&, const QString& failure, const QString& bundle) {
            notified << QVariantList{count, failure, bundle};
        };
        QSignalSpy finished(logs.get(), &LogUploader::finished);
        logs->uploadLogs(0, "rider", "d");
        QVERIFY(finished.wait(20000));
        const QString summary = finished.first().at(1).toString();
        QVERIFY2(summary.startsWith("Log upload partially failed (2 of 3 succeeded): sensor.log: "), qPrintable(summary));
        // Network error texts often quote the full address. The signature in it would let its
        // reader use the link, so it must be absent from the summary, the log line and the note to
        // support.
        QVERIFY(!summary.contains("s3cr3t"));
        QVERIFY(!m_lines.first().value("logEntry").toString().contains("s3cr3t"));
        QVERIFY(summary.contains("\n\nA copy of your logs was saved to:\n"));
        QCOMPARE(m_server->requestCount(), 3);
        QCOMPARE(notified.size(), 1);
        // The count is of the files that arrived, not of those offered.
        QCOMPARE(notified.first().at(0).toInt(), 2);
        QVERIFY(notified.first().at(1).toString().startsWith("2 of 3 file(s) uploaded. sensor.log: "));
        QVERIFY(!notified.first().at(1).toString().contains("s3cr3t"));
        QVERIFY(QFile::exists(notified.first().at(2).toString()));
        QVERIFY(m_lines.first().value("logEntry").toString().startsWith("User rider log upload FAILED (2 of 3 succeeded): "));
    }

    void unsafeOrMalformedLinksCountAsNoLink_data()
    {
        QTest::addColumn<QString>("link");
        // Refused although it points at this machine; the exception for a local update feed does
        // not hold for logs.
        QTest::newRow("plain http") << "http://127.0.0.1:9/put/sensor.log";
        // "%zz" is no valid percent escape, which a lenient parse would repair and a strict one
        // rejects.
        QTest::newRow("strict parse fails") << "https://127.0.0.1/put/sensor.log?a=b c%zz";
        QTest::newRow("other scheme") << "file:///etc/passwd";
    }
    void unsafeOrMalformedLinksCountAsNoLink()
    {
        QFETCH(QString, link);
        write("velomira.log", "a");
        write("sensor.log", "b");
        auto logs = uploader();
        QJsonArray seen;
        // Index 0 is sensor.log, which sorts before velomira.log, so the second file keeps its
        // good address.
        logs->uploadUrlProvider = provider(m_server.get(), &seen, {{0, link}});
        QSignalSpy finished(logs.get(), &LogUploader::finished);
        logs->uploadLogs(0, QString(), QString());
        QVERIFY(finished.wait(20000));
        QVERIFY2(finished.first().at(1).toString().startsWith(
                     "Log upload partially failed (1 of 2 succeeded): sensor.log: no upload link"),
                 qPrintable(finished.first().at(1).toString()));
        // The bad link was not tried at all; the one request is for velomira.log.
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_server->requests().first().path, QStringLiteral("/put/velomira.log"));
    }

    void sanitizeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "velomira_1.log.gz" << "velomira_1.log.gz";
        // Characters are replaced one for one and runs are not joined: the blank and the bracket
        // before the 2 give two underscores, the closing bracket one.
        QTest::newRow("blanks and punctuation") << "Rider's Mac (2)" << "Rider_s_Mac__2_";
        QTest::newRow("letters kept") << QString::fromUtf8("Zoë-PC") << QString::fromUtf8("Zoë-PC");
        // Both kinds of slash are replaced, so a name cannot add a folder to the upload path.
        QTest::newRow("slash") << "a/b\\c" << "a_b_c";
    }
    void sanitizeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(LogUploader::sanitizeUploadName(name), expected);
    }
};

// QDesktopServices belongs to Qt's GUI module, so this test runs with more than the plain core
// application of a guiless main.
QTEST_MAIN(TestLogUploader)
#include "tst_loguploader.moc"
