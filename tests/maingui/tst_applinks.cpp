/*
 * Checks two lookups on plain strings: which settings pane an in-app link names, and which cloud
 * service a folder path belongs to. Both are table tests in which an empty expected string means
 * that the lookup finds nothing. Two further tests go past the tables: one ties the anchor text
 * made by settingsPaneLink to the link that settingsPaneForLink reads back, the other builds real
 * folders and a symbolic link on disk.
 */
#include "maingui/applinks.h"
#include "generalgui/settingspanelink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velomira::maingui;

class TestAppLinks : public QObject
{
    Q_OBJECT

private slots:
    void settingsPaneOfLink_data();
    void settingsPaneOfLink();
    void anchorRoundTrips();
    void cloudProviderOfPath_data();
    void cloudProviderOfPath();
    void cloudProviderThroughSymbolicLink();
};

void TestAppLinks::settingsPaneOfLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("pane");
    QTest::newRow("no key opens General") << "velomira:settings" << "general";
    QTest::newRow("sensors") << "velomira:settings/sensors" << "sensors";
    QTest::newRow("further parts ignored") << "velomira:settings/sensors/extra" << "sensors";
    // Only the first part "settings" counts as a settings link; this row has the right scheme and
    // still gives no pane.
    QTest::newRow("other first part") << "velomira:other" << QString();
    QTest::newRow("case matters") << "velomira:Settings/sensors" << QString();
    QTest::newRow("another scheme") << "https://example.org/settings/sensors" << QString();
    QTest::newRow("file link") << "file:///settings/sensors" << QString();
}

void TestAppLinks::settingsPaneOfLink()
{
    QFETCH(QString, link);
    QFETCH(QString, pane);
    const auto key = settingsPaneForLink(QUrl(link));
    // The lookup returns an optional, so an empty pane in the table stands for no value. For
    // velomira:other both sides are false, and the guard below keeps the empty optional from being
    // read.
    QCOMPARE(key.has_value(), !pane.isEmpty());
    if (key)
        QCOMPARE(*key, pane);
}

void TestAppLinks::anchorRoundTrips()
{
    const QString anchor = velomira::generalgui::settingsPaneLink("integrations", "Settings → Integrations");
    // The whole anchor is compared, because the link in the next check is typed by hand: the round
    // trip holds only while this href stays the same.
    QCOMPARE(anchor, QStringLiteral("<a href=\"velomira:settings/integrations\">Settings → Integrations</a>"));
    QCOMPARE(settingsPaneForLink(QUrl("velomira:settings/integrations")).value(), QStringLiteral("integrations"));
}

void TestAppLinks::cloudProviderOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("provider");
    QTest::newRow("cloud storage") << "/Users/r/Library/CloudStorage/Something/Velomira" << "a cloud service";
    QTest::newRow("dropbox lower case") << "/home/r/dropbox/rides" << "Dropbox";
    QTest::newRow("iCloud") << "/Users/r/Library/Mobile Documents/com~apple~CloudDocs/V" << "iCloud";
    // Both names are in this path, and the outer folder is the answer although Dropbox is nearer
    // to the end.
    QTest::newRow("first in table wins") << "/OneDrive/Dropbox" << "OneDrive";
    QTest::newRow("plain folder") << "/home/r/Velomira" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestAppLinks::cloudProviderOfPath()
{
    QFETCH(QString, path);
    QFETCH(QString, provider);
    QCOMPARE(cloudSyncProviderForPath(path), provider);
}

void TestAppLinks::cloudProviderThroughSymbolicLink()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("Google Drive/rides"));
    // The link is called videos, which names no service, so the expected answer can come only from
    // the folder it points to.
    QVERIFY(QFile::link(dir.filePath("Google Drive/rides"), dir.filePath("videos")));
    QCOMPARE(cloudSyncProviderForPath(dir.filePath("videos")), QStringLiteral("Google Drive"));
    // A folder not made yet is judged by its nearest existing parent.
    QCOMPARE(cloudSyncProviderForPath(dir.filePath("videos/not/yet")), QStringLiteral("Google Drive"));
    // Nothing called elsewhere exists, so the temporary folder itself decides. This needs a
    // temporary folder that does not lie under a cloud service's folder.
    QCOMPARE(cloudSyncProviderForPath(dir.filePath("elsewhere/not/yet")), QString());
}

QTEST_MAIN(TestAppLinks)
#include "tst_applinks.moc"
