#include "config/settingsfilecheck.h"
#include "config/velomirasettings.h"
#include "tests/support/testenvironment.h"
#include "tests/support/unwritablefolder.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using velomira::config::checkSettingsFile;
using velomira::config::SettingsFileReport;
using velomira::config::VelomiraSettings;
using velomira::test::UnwritableFolder;

namespace {

// A rider's settings as the INI writer lays them out.
const QByteArray kSound = "[display]\n"
                          "powerAveragingMilliseconds=3000\n"
                          "\n"
                          "[onboarding]\n"
                          "completed=true\n"
                          "\n"
                          "[userProfiles]\n"
                          "current=rider@example.com\n"
                          "rider%40example.com\\bike.weight=8\n"
                          "rider%40example.com\\email=rider@example.com\n"
                          "rider%40example.com\\gravelbike.weight=9\n"
                          "rider%40example.com\\mountainbike.weight=12\n"
                          "rider%40example.com\\simulation\\difficultySetting=100\n"
                          "rider%40example.com\\user.weight=76\n";

constexpr char kGarbage[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe=\x01\x02[x]\n";
constexpr char kGarbageLine[] = "\0\0\0garbage=\xff\n";

const QString kWeightKey = QStringLiteral("userProfiles/rider@example.com/user.weight");

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QStringList copiesBeside(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files | QDir::Hidden);
}

QByteArray replaced(QByteArray content, const QByteArray& before, const QByteArray& after)
{
    return content.replace(before, after);
}

} // namespace

class TestSettingsFileCheck : public QObject
{
    Q_OBJECT

private slots:
    // The INI reader skips what it cannot read without a word; the check
    // keeps a copy of a damaged file before anything writes it and names
    // what went back to its default.
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("allReset");
        QTest::addColumn<QStringList>("reset");
        // The weight read afterwards; 0 when it is back at its default (no key).
        QTest::addColumn<double>("weight");

        QTest::newRow("sound") << kSound << false << false << QStringList() << 76.0;
        QTest::newRow("garbage bytes") << QByteArray(kGarbage, sizeof kGarbage - 1) << true << true << QStringList()
                                       << 0.0;
        QTest::newRow("last line cut in its value")
            << kSound.left(kSound.size() - 2) << true << false << QStringList{"your weight"} << 0.0;
        QTest::newRow("cut in a line before the weight")
            << kSound.left(kSound.indexOf("difficultySetting") + 5) << true << false
            << QStringList{"your weight", "what line 13 held"} << 0.0;
        QTest::newRow("weight out of range") << replaced(kSound, "user.weight=76", "user.weight=7600") << true << false
                                             << QStringList{"your weight"} << 0.0;
        QTest::newRow("weight not a number") << replaced(kSound, "user.weight=76", "user.weight=seventy-six") << true
                                             << false << QStringList{"your weight"} << 0.0;
        QTest::newRow("unreadable line among sound ones")
            << replaced(kSound, "[onboarding]\n", "[onboarding]\nthis line has no value\n") << true << false
            << QStringList{"what line 5 held"} << 76.0;
        // A key without a name is read as one the writer cannot write back.
        QTest::newRow("nameless key before the first section")
            << "=x\n" + kSound << true << false << QStringList{"what line 1 held"} << 76.0;
        QTest::newRow("nameless key in a section") << replaced(kSound, "[onboarding]\n", "[onboarding]\n=x\n") << true
                                                   << false << QStringList{"what line 5 held"} << 76.0;
        QTest::newRow("nameless key in a section named as a figure")
            << kSound + "[bike.weight]\n=x\n"
            << true << false << QStringList{"what line 16 held"} << 76.0;
        QTest::newRow("cut last line after a nameless key")
            << kSound + "[bike.weight]\n=x\nbike.weight=t=" << true << false
            << QStringList{"your road bike's weight", "what line 16 held"} << 76.0;
        // What a power cut leaves: the end of the file never written, or a
        // byte of another encoding in a name; what is text is kept, line by line.
        QTest::newRow("NUL bytes after eight sound lines")
            << kSound.left(kSound.indexOf("rider%40")) + QByteArray(16, '\0') << true << false
            << QStringList{"what line 9 held"} << 0.0;
        QTest::newRow("NUL bytes after the whole file")
            << kSound + QByteArray(16, '\0') << true << false << QStringList{"what line 15 held"} << 76.0;
        QTest::newRow("NUL bytes in the last line's value") << kSound.left(kSound.size() - 1) + QByteArray(16, '\0')
                                                            << true << false << QStringList{"your weight"} << 0.0;
        QTest::newRow("latin-1 byte in a value")
            << replaced(kSound, "[onboarding]\n", "[onboarding]\nriderName=Ren\xe9\n") << true << false
            << QStringList{"onboarding/riderName"} << 76.0;
        // The bytes may have held a section's name: the keys after them have
        // none known until the next one.
        QTest::newRow("NUL bytes over a section's name")
            << replaced(kSound, "[display]\n", QByteArray(12, '\0') + "\n") << true << false
            << QStringList{"what line 1 held", "what line 2 held"} << 76.0;
        QTest::newRow("all NUL bytes") << QByteArray(4096, '\0') << true << true << QStringList() << 0.0;
        QTest::newRow("section header cut") << replaced(kSound, "[userProfiles]\n", "[userProf\n") << true << false
                                            << QStringList{"what line 7 held"} << 0.0;
    }

    void damagedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, damaged);
        QFETCH(bool, allReset);
        QFETCH(QStringList, reset);
        QFETCH(double, weight);
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Velomira.conf"));
        QVERIFY(writeFile(path, content));

        const SettingsFileReport report = checkSettingsFile(path);
        QCOMPARE(report.damaged(), damaged);
        QCOMPARE(report.allReset, allReset);
        for (const QString& name : reset)
            QVERIFY2(report.reset.contains(name), qPrintable(report.reset.join(" | ")));
        if (!allReset)
            QCOMPARE(report.reset.size(), reset.size());
        QVERIFY(report.unwritable.isEmpty());
        if (!damaged) {
            QVERIFY(copiesBeside(path).isEmpty());
            QCOMPARE(readFile(path), content);
        } else {
            // The copy holds the file as it was found.
            QCOMPARE(copiesBeside(path).size(), 1);
            QCOMPARE(report.copy, folder.filePath(copiesBeside(path).first()));
            QCOMPARE(readFile(report.copy), content);
        }

        QSettings settings(path, QSettings::IniFormat);
        QCOMPARE(settings.value(kWeightKey, 0.0).toDouble(), weight);
        // What could be read is kept.
        QCOMPARE(settings.value(QStringLiteral("onboarding/completed")).toBool(), !allReset);

        // Said once: a second start finds a sound file.
        const SettingsFileReport again = checkSettingsFile(path);
        QVERIFY(!again.damaged());
        QCOMPARE(copiesBeside(path).size(), damaged ? 1 : 0);
    }

    // Start-up checks the application's own file before anything writes a
    // key, and a file of garbage leaves a fresh installation that knows why.
    void startupChecksBeforeAnythingWrites()
    {
        velomira::test::TestEnvironment environment;
        const QString path = QSettings().fileName();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(writeFile(path, QByteArray(kGarbageLine, sizeof kGarbageLine - 1)));

        VelomiraSettings::noteStoreStateAtStartup();
        const SettingsFileReport report = VelomiraSettings::takeStartupReport();
        QVERIFY(report.allReset);
        QCOMPARE(readFile(report.copy), QByteArray(kGarbageLine, sizeof kGarbageLine - 1));
        VelomiraSettings settings;
        QVERIFY(!settings.onboardingCompleted());
        QVERIFY(settings.allKeys().isEmpty());
        QVERIFY(!VelomiraSettings::takeStartupReport().damaged());
    }

    // A folder the settings cannot be saved to is reported, not only logged.
    void unwritableFolderIsReported()
    {
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Velomira.conf"));
        QVERIFY(writeFile(path, kSound));
        const QString fresh = folder.filePath(QStringLiteral("fresh/Velomira.conf"));
        QVERIFY(QDir().mkpath(QFileInfo(fresh).absolutePath()));
        {
            const UnwritableFolder locked(folder.path());
            const UnwritableFolder lockedFresh(QFileInfo(fresh).absolutePath());
            if (!locked.holds() || !lockedFresh.holds())
                QSKIP("This file system lets this user write to any folder");
            const SettingsFileReport report = checkSettingsFile(path);
            QCOMPARE(report.unwritable, folder.path());
            QVERIFY(!report.damaged());
            // No file yet, as at a first start.
            QCOMPARE(checkSettingsFile(fresh).unwritable, QFileInfo(fresh).absolutePath());
        }
        QVERIFY(checkSettingsFile(path).unwritable.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettingsFileCheck)
#include "tst_settingsfilecheck.moc"
