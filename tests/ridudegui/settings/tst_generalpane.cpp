/*
 * Checks GeneralPaneBackend: units, theme, language, start screen and ride-file settings, then
 * uploading and saving logs. The settings tests write through the pane and read VelomiraSettings
 * directly, or the other way round, and count signals to tell a real change from an ignored one.
 * In the upload test the web service hands out a link, the log goes by PUT to a separate TLS
 * storage server, and a support mail comes back to the web service. The servers' shared parts last
 * for the whole class, while settings and pane are rebuilt for each test row.
 */
#include "config/themes.h"
#include "config/velomirasettings.h"
#include "ridudegui/settings/generalpanebackend.h"
#include "tests/ridudegui/settings/riderfixture.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/setuprequirement.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/fakewebservice.h"
#include "util/net/loguploader.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using velomira::ridudegui::GeneralPaneBackend;

using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;
using velomira::test::FakeTlsIdentity;
using velomira::test::FakeWebService;

// Takes the file manager's part when a log bundle is shown.
class Revealed : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this slot by the string "open", so a rename here must be matched in
    // initTestCase(), where the compiler would not notice the difference.
    void open(const QUrl& url) { urls.append(url); }
};

class TestGeneralPane : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_env;
    std::unique_ptr<FakeWebService> m_web;
    QTemporaryDir m_tlsDir;
    // Empty when no identity could be made. The upload test checks this before it uses the
    // certificate; the other tests do not need it.
    std::optional<FakeTlsIdentity> m_tls;
    Revealed m_revealed;
    std::unique_ptr<velomira::config::VelomiraSettings> m_settings;
    std::unique_ptr<GeneralPaneBackend> m_pane;

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<velomira::test::TestEnvironment>();
        m_web = std::make_unique<FakeWebService>();
        QVERIFY(m_web->listen());
        qputenv("VELOMIRA_API_URL", m_web->rootUrl().toUtf8());
        m_tls = FakeTlsIdentity::create(m_tlsDir.path());
        // From here on, file URLs opened through QDesktopServices go to m_revealed and do not
        // start a real file manager.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_revealed, "open");
    }

    // The handler is a member of this object, so it is unregistered before the object is
    // destroyed.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void init()
    {
        m_settings = std::make_unique<velomira::config::VelomiraSettings>();
        // A new settings object can read back what an earlier row stored. The keys are removed
        // before the pane is built, so that each row starts from the defaults.
        for (const char* key : {"units", "ui/theme", "ui/language", "ui/startScreen", "tcxSaveFolder", "ride"})
            m_settings->remove(QString::fromLatin1(key));
        m_pane = std::make_unique<GeneralPaneBackend>(*m_settings);
    }

    void cleanup()
    {
        // The pane was built on *m_settings, so it goes first.
        m_pane.reset();
        m_settings.reset();
    }

    void unitSystemAcceptsTwoExactNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reads");
        QTest::addColumn<QString>("set");
        QTest::addColumn<bool>("written");
        // A null string means that the key is left unset, which must read as "Metric".
        QTest::newRow("nothing stored, imperial") << QString() << "Metric" << "Imperial" << true;
        // Names match by exact case: the stored "imperial" is not recognised and reads as
        // "Metric". Setting "Imperial" is therefore a change and gets written.
        QTest::newRow("lower case stored, imperial") << "imperial" << "Metric" << "Imperial" << true;
        // "metric" is not one of the two names, so the call is ignored and "Imperial" stays
        // stored.
        QTest::newRow("lower case asked") << "Imperial" << "Imperial" << "metric" << false;
        QTest::newRow("the same") << "Metric" << "Metric" << "Metric" << false;
    }

    void unitSystemAcceptsTwoExactNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, reads);
        QFETCH(QString, set);
        QFETCH(bool, written);
        if (!stored.isNull())
            m_settings->setValue(QStringLiteral("units"), stored);
        QCOMPARE(m_pane->unitSystem(), reads);
        QSignalSpy changed(m_pane.get(), &GeneralPaneBackend::unitSystemChanged);
        m_pane->setUnitSystem(set);
        QCOMPARE(changed.size(), written ? 1 : 0);
        // In rows where nothing is written, the stored text must be left exactly as it was.
        QCOMPARE(m_settings->value(QStringLiteral("units")).toString(), written ? set : stored);
    }

    void themeDefaultIsStoredWhenChosen()
    {
        const QString fallback = QString::fromLatin1(velomira::config::defaultThemeId());
        QCOMPARE(m_pane->currentThemeId(), fallback);
        QSignalSpy changed(m_pane.get(), &GeneralPaneBackend::currentThemeIdChanged);
        // An empty id is ignored; it does not select the default.
        m_pane->setCurrentThemeId(QString());
        QCOMPARE(changed.size(), 0);
        // The pane already shows this id, but only as a fallback. Storing it for the first time
        // counts as a change, so one signal is due; the same call again is silent.
        m_pane->setCurrentThemeId(fallback);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_settings->themeId(), fallback.toLatin1());
        m_pane->setCurrentThemeId(fallback);
        QCOMPARE(changed.size(), 1);

        const QVariantList themes = m_pane->availableThemes();
        QCOMPARE(themes.size(), qsizetype(velomira::config::availableThemes().size()));
        const QString swatch = themes.first().toMap().value(QStringLiteral("swatch")).toString();
        // Expects eight lower-case hex digits after the hash. A six-digit colour such as #ff0000
        // would fail.
        QVERIFY(QRegularExpression(QStringLiteral("^#[0-9a-f]{8}$")).match(swatch).hasMatch());
    }

    void themeIdIsTheAppliedTheme_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        const QString fallback = QString::fromLatin1(velomira::config::defaultThemeId());
        QTest::newRow("nothing stored") << QByteArray() << fallback;
        QTest::newRow("a theme") << QByteArray("alpine") << QStringLiteral("alpine");
        // This old id is translated to a present theme, whereas the unknown id in the next row
        // falls back to the default.
        QTest::newRow("legacy dark") << QByteArray("dark") << QStringLiteral("dark_slate");
        QTest::newRow("unknown id") << QByteArray("neon_2019") << fallback;
    }

    // The theme box selects the entry whose id this returns.
    void themeIdIsTheAppliedTheme()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        m_settings->setThemeId(stored);
        QCOMPARE(m_pane->currentThemeId(), shown);
        // Guards the expected value as well: an id that no theme has would leave the box without
        // an entry to select.
        QVERIFY(velomira::config::findThemeById(shown.toLatin1()));
    }

    void languagesComeFromTheTranslationFiles()
    {
        QTemporaryDir folder;
        m_pane->setTranslationFolder(folder.path());
        // English is offered even when the folder holds no translation file.
        QCOMPARE(m_pane->availableLanguages().size(), 1);
        QCOMPARE(m_pane->availableLanguages().first().toMap().value(QStringLiteral("displayName")).toString(),
                 QStringLiteral("English"));

        // Empty files are enough, because the list is expected to follow from the file names.
        // velomira_en.qm must not add a second English entry, and other_it.qm lacks the prefix and
        // is skipped.
        for (const char* name : {"velomira_fr.qm", "velomira_en.qm", "velomira_de.qm", "other_it.qm"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QVariantList languages = m_pane->availableLanguages();
        QStringList codes;
        for (const QVariant& entry : languages)
            codes << entry.toMap().value(QStringLiteral("code")).toString();
        // The files were created as fr, en, de, so this also checks that the list is sorted.
        QCOMPARE(codes, (QStringList{"de", "en", "fr"}));
        QString german = QLocale(QStringLiteral("de")).nativeLanguageName();
        // Some languages write their own name in lower case; the pane is expected to show a
        // capital first letter.
        german[0] = german.at(0).toUpper();
        QCOMPARE(languages.first().toMap().value(QStringLiteral("displayName")).toString(), german);
    }

    void languageChangeAsksForARestartAfterItsSignal()
    {
        QStringList order;
        // Both signals append to one list, because two separate spies would give counts but not
        // the order between them.
        connect(m_pane.get(), &GeneralPaneBackend::currentLanguageCodeChanged, this, [&] { order << "changed"; });
        connect(m_pane.get(), &GeneralPaneBackend::languageChangeRequiresRestart, this, [&] { order << "restart"; });
        // With no language stored, English is already in effect, and an empty code is no choice.
        // Neither call may signal or ask for a restart.
        m_pane->setCurrentLanguageCode(QStringLiteral("en"));
        m_pane->setCurrentLanguageCode(QString());
        QVERIFY(order.isEmpty());
        m_pane->setCurrentLanguageCode(QStringLiteral("de"));
        QCOMPARE(order, (QStringList{"changed", "restart"}));
        QCOMPARE(m_settings->language(), QStringLiteral("de"));
    }

    void startScreenAndRideFilesWriteThrough()
    {
        // Set before the spy exists, so that the next call repeats a known value whatever the
        // default is.
        m_pane->setStartScreen(QStringLiteral("rides"));
        QSignalSpy screen(m_pane.get(), &GeneralPaneBackend::startScreenChanged);
        m_pane->setStartScreen(QStringLiteral("rides"));
        QCOMPARE(screen.size(), 0);
        // An unknown name is stored as "rides": no change from "rides", so nothing to announce.
        m_pane->setStartScreen(QStringLiteral("nowhere"));
        QCOMPARE(screen.size(), 0);
        QCOMPARE(m_pane->startScreen(), QStringLiteral("rides"));
        m_pane->setStartScreen(QStringLiteral("training"));
        QCOMPARE(screen.size(), 1);
        QCOMPARE(m_settings->startScreen(), QStringLiteral("training"));
        // The same unknown name as before, but now the stored value moves from "training" to
        // "rides", so this time it is announced.
        m_pane->setStartScreen(QStringLiteral("nowhere"));
        QCOMPARE(screen.size(), 2);
        QCOMPARE(m_settings->startScreen(), QStringLiteral("rides"));

        QTemporaryDir rides;
        QSignalSpy folder(m_pane.get(), &GeneralPaneBackend::tcxFolderChanged);
        // Three calls, one signal: the empty path is ignored, the first real path is a change, and
        // its repetition is not.
        m_pane->setTcxFolder(QString());
        m_pane->setTcxFolder(rides.path());
        m_pane->setTcxFolder(rides.path());
        QCOMPARE(folder.size(), 1);
        QCOMPARE(m_settings->tcxFolder(), rides.path());

        QSignalSpy tcx(m_pane.get(), &GeneralPaneBackend::saveTcxAlongsideFitChanged);
        m_pane->setSaveTcxAlongsideFit(true);
        m_pane->setSaveTcxAlongsideFit(true);
        QCOMPARE(tcx.size(), 1);
        QVERIFY(m_settings->saveTcxAlongsideFit());
    }

    void logUploadSaysUploadedOnlyWhenTheStorageKeptTheLogs_data()
    {
        QTest::addColumn<int>("storageStatus");
        QTest::addColumn<bool>("plainLink");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("success");
        // Compared as a prefix of the status text, so "Log upload failed: " leaves the reason
        // after it open.
        QTest::addColumn<QString>("status");
        const QString described = QStringLiteral("Logs uploaded — your problem description was sent with them.\n"
                                                 "Logs uploaded successfully.");
        // The line break and the run of spaces are there to tell the mail's subject, where they
        // collapse, from its body, where they stay.
        QTest::newRow("kept, described") << 200 << false << "HR dropped\n after   10 min" << true << described;
        QTest::newRow("kept, blank description") << 201 << false << " \n " << true
                                                 << "Logs uploaded successfully. Support will be in touch.";
        QTest::newRow("refused") << 500 << false << "HR dropped" << false << "Log upload failed: ";
        // 300 is not an error status, yet it does not confirm that the logs were kept, so it must
        // count as a failure. 200 and 201 both count as success.
        QTest::newRow("answer without confirmation") << 300 << false << "HR dropped" << false
                                                     << "Log upload failed: velomira.log: HTTP status 300";
        QTest::newRow("link in the clear") << 200 << true << "HR dropped" << false
                                           << "Log upload failed: velomira.log: no upload link";
    }

    void logUploadSaysUploadedOnlyWhenTheStorageKeptTheLogs()
    {
        QFETCH(int, storageStatus);
        QFETCH(bool, plainLink);
        QFETCH(QString, description);
        QFETCH(bool, success);
        QFETCH(QString, status);
        // Has to come before m_tls is dereferenced below.
        VELOMIRA_REQUIRE_SETUP(m_tls, "openssl is not available");
        // The pane is given no path; it has to find velomira.log in the Velomira folder under
        // Documents by itself.
        QDir data(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velomira"));
        QVERIFY(data.mkpath(QStringLiteral(".")));
        QFile log(data.filePath(QStringLiteral("velomira.log")));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("ride log");
        log.close();

        FakeHttpServer storage;
        QVERIFY(storage.listen(m_tls));
        storage.route("PUT", "/put/velomira.log", FakeHttpResponse::withStatus(storageStatus));
        QString link = storage.url(QStringLiteral("/put/velomira.log")).toString() + QStringLiteral("?sig=1");
        // Only the scheme changes; host, port, path and query still point at the storage server. A
        // refusal is therefore due to the missing encryption.
        if (plainLink)
            link.replace(QStringLiteral("https:"), QStringLiteral("http:"));
        // The service's answer has the form {"urls":[{"url": link}]}, here with a link for the one
        // log file.
        m_web->setBody(QStringLiteral("logUploadUrls"),
                       QJsonDocument(QJsonObject{{"urls", QJsonArray{QJsonObject{{"url", link}}}}}).toJson());
        m_web->clearRequests();

        velomira::test::RiderFixture rider;
        rider.signIn(230);
        m_pane->setLogServices(rider.api.get(), rider.handler.get());
        const QSslCertificate ca = m_tls->caCertificate;
        // The storage server's certificate comes from a test authority that the system does not
        // know. Without adding it to the uploader, the TLS handshake would fail and no row could
        // succeed.
        m_pane->setUploaderSetup([ca](velomira::util::LogUploader& uploader) { uploader.addCaCertificates({ca}); });
        QSignalSpy finished(m_pane.get(), &GeneralPaneBackend::uploadFinished);

        m_pane->uploadLogs(description);
        QVERIFY(m_pane->uploadInProgress());
        QCOMPARE(m_pane->uploadStatusText(), QStringLiteral("Uploading logs…"));
        // Both calls arrive while the first upload is running and must be ignored. The single
        // finished signal, the single PUT and the single mail checked below depend on that.
        m_pane->saveLogsToFile(QString());
        m_pane->uploadLogs(description);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toBool(), success);
        const QString summary = finished.first().at(1).toString();
        // The sentence about the description belongs in the status text alone, not in the summary
        // that the signal carries.
        QVERIFY(!summary.contains(QLatin1String("description was sent")));
        QVERIFY(!m_pane->uploadInProgress());
        QVERIFY2(m_pane->uploadStatusText().startsWith(status), qPrintable(m_pane->uploadStatusText()));
        // The clear-text link must be rejected before a connection is made, so the storage sees no
        // request at all.
        QCOMPARE(storage.requests().size(), plainLink ? 0 : 1);

        // Support hears of every upload, a failed one as failed; the subject
        // carries the description on one line.
        QTRY_COMPARE(m_web->requests(QStringLiteral("sendSupportEmail")).size(), 1);
        const QJsonObject mail =
            QJsonDocument::fromJson(m_web->requests(QStringLiteral("sendSupportEmail")).first().body).object();
        const QString subject = mail.value("subject").toString();
        QCOMPARE(subject.startsWith(QLatin1String("log upload FAILED")), !success);
        // simplified() turns "HR dropped\n after   10 min" into "HR dropped after 10 min", which
        // must end the subject.
        if (!description.trimmed().isEmpty())
            QVERIFY2(subject.endsWith(description.simplified()), qPrintable(subject));
        // The body keeps the inner line break and spaces and loses just the outer ones. The blank
        // description " \n " trims to nothing and gets the placeholder.
        QVERIFY(mail.value("body").toString().contains(
            description.trimmed().isEmpty() ? QStringLiteral("(the user did not provide a description)")
                                            : description.trimmed()));
        // Leaves no log file behind for the next row or test.
        QFile::remove(log.fileName());
    }

    void savingLogsWithoutLogFilesSaysSo()
    {
        // Removes the whole folder, so that there is nothing to bundle.
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velomira"))
            .removeRecursively();
        QSignalSpy finished(m_pane.get(), &GeneralPaneBackend::uploadFinished);
        QSignalSpy busy(m_pane.get(), &GeneralPaneBackend::uploadInProgressChanged);
        m_pane->saveLogsToFile(QStringLiteral("anything"));
        // No wait comes before this, so the failure has to be reported before saveLogsToFile()
        // returns.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(m_pane->uploadStatusText(),
                 QStringLiteral("Could not save the log bundle. Please check that your Velomira folder exists and "
                                "your Desktop is writable."));
        // The busy flag goes up and down again even when there is nothing to save: two changes.
        QCOMPARE(busy.size(), 2);
        QVERIFY(!m_pane->uploadInProgress());
    }
};

QTEST_MAIN(TestGeneralPane)
#include "tst_generalpane.moc"
