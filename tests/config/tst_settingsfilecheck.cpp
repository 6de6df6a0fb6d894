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

// Every key of a file and its value, as the INI reader reads them.
QMap<QString, QVariant> readerKeys(const QByteArray& content)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("read.conf"));
    if (!writeFile(path, content))
        return {};
    QSettings settings(path, QSettings::IniFormat);
    QMap<QString, QVariant> keys;
    for (const QString& key : settings.allKeys())
        keys.insert(key, settings.value(key));
    return keys;
}

// A profile that never held the other bikes' weights.
const QByteArray kTwoFigures = "[display]\n"
                               "powerAveragingMilliseconds=3000\n"
                               "\n"
                               "[onboarding]\n"
                               "completed=true\n"
                               "riderName=Rene\n"
                               "\n"
                               "[userProfiles]\n"
                               "current=rider@example.com\n"
                               "rider%40example.com\\bike.weight=8\n"
                               "rider%40example.com\\email=rider@example.com\n"
                               "rider%40example.com\\user.weight=76\n";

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
            << QStringList{"your weight", "the setting on line 13 of the file"} << 0.0;
        QTest::newRow("weight out of range") << replaced(kSound, "user.weight=76", "user.weight=7600") << true << false
                                             << QStringList{"your weight"} << 0.0;
        QTest::newRow("weight not a number") << replaced(kSound, "user.weight=76", "user.weight=seventy-six") << true
                                             << false << QStringList{"your weight"} << 0.0;
        QTest::newRow("unreadable line among sound ones")
            << replaced(kSound, "[onboarding]\n", "[onboarding]\nthis line has no value\n") << true << false
            << QStringList{"the setting on line 5 of the file"} << 76.0;
        // A key without a name is read as one the writer cannot write back.
        QTest::newRow("nameless key before the first section")
            << "=x\n" + kSound << true << false << QStringList{"the setting on line 1 of the file"} << 76.0;
        QTest::newRow("nameless key in a section") << replaced(kSound, "[onboarding]\n", "[onboarding]\n=x\n") << true
                                                   << false << QStringList{"the setting on line 5 of the file"} << 76.0;
        QTest::newRow("nameless key in a section named as a figure")
            << kSound + "[bike.weight]\n=x\n"
            << true << false << QStringList{"the setting on line 16 of the file"} << 76.0;
        QTest::newRow("cut last line after a nameless key")
            << kSound + "[bike.weight]\n=x\nbike.weight=t=" << true << false
            << QStringList{"your road bike's weight", "the setting on line 16 of the file"} << 76.0;
        // What a power cut leaves: the end of the file never written, or a
        // byte of another encoding in a name; what is text is kept, line by line.
        QTest::newRow("NUL bytes after eight sound lines")
            << kSound.left(kSound.indexOf("rider%40")) + QByteArray(16, '\0') << true << false
            << QStringList{"the setting on line 9 of the file"} << 0.0;
        QTest::newRow("NUL bytes after the whole file") << kSound + QByteArray(16, '\0') << true << false
                                                        << QStringList{"the setting on line 15 of the file"} << 76.0;
        QTest::newRow("NUL bytes in the last line's value") << kSound.left(kSound.size() - 1) + QByteArray(16, '\0')
                                                            << true << false << QStringList{"your weight"} << 0.0;
        QTest::newRow("latin-1 byte in a value")
            << replaced(kSound, "[onboarding]\n", "[onboarding]\nriderName=Ren\xe9\n") << true << false
            << QStringList{"rider name (onboarding)"} << 76.0;
        // The bytes may have held a section's name: the keys after them have
        // none known until the next one.
        QTest::newRow("NUL bytes over a section's name")
            << replaced(kSound, "[display]\n", QByteArray(12, '\0') + "\n") << true << false
            << QStringList{"the setting on line 1 of the file", "the setting on line 2 of the file"} << 76.0;
        QTest::newRow("all NUL bytes") << QByteArray(4096, '\0') << true << true << QStringList() << 0.0;
        // The reader would take the keys after it into a section of that name.
        QTest::newRow("section header cut")
            << replaced(kSound, "[userProfiles]\n", "[userProf\n") << true << false
            << QStringList{"the setting on line 7 of the file",  "the setting on line 8 of the file",
                           "the setting on line 9 of the file",  "the setting on line 10 of the file",
                           "the setting on line 11 of the file", "the setting on line 12 of the file",
                           "the setting on line 13 of the file", "the setting on line 14 of the file"}
            << 0.0;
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

    // A sound key is kept wherever it stands, a lost one is named as the
    // reader names it, and nothing the file never held is named.
    void onlyWhatWasLostIsNamed_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The file as it was before the damage; empty: as it is, read as the reader reads it.
        QTest::addColumn<QByteArray>("sound");
        // The keys of that file, as the reader names them, that go back to their defaults.
        QTest::addColumn<QStringList>("lost");
        QTest::addColumn<QStringList>("reset");

        QTest::newRow("an accented key cut in its value")
            << kSound + "[zBikes]\nV%E9lo%20de%20route\\weight=8." << QByteArray()
            << QStringList{"zBikes/Vélo de route/weight"} << QStringList{"the bike \"Vélo de route\": its weight"};
        // The writer escapes every control character of a value but this one.
        QTest::newRow("DEL in a value") << kSound + "[notes]\nlast=Ren\x7f\n"
                                        << QByteArray() << QStringList() << QStringList();
        QTest::newRow("a byte order mark") << "\xEF\xBB\xBF" + kSound << QByteArray() << QStringList() << QStringList();
        QTest::newRow("a comment the reader cannot read")
            << replaced(kSound, "[onboarding]\n", "# kept by hand\n[onboarding]\n") << QByteArray() << QStringList()
            << QStringList();
        QTest::newRow("an unclosed section header")
            << kSound + "[broken\nrider2\\name=Bo\nrider2\\user.weight=70\n[zSection]\nkept=1\n"
            << QByteArray() << QStringList{"broken/rider2/name", "broken/rider2/user.weight"}
            << QStringList{"the setting on line 15 of the file", "the setting on line 16 of the file",
                           "the setting on line 17 of the file"};
        QTest::newRow("a section header a semicolon cuts")
            << replaced(kSound, "[onboarding]", "[onboard;ing]") << QByteArray() << QStringList{"onboard/completed"}
            << QStringList{"the setting on line 4 of the file", "the setting on line 5 of the file"};
        QTest::newRow("an unclosed section header, last")
            << kSound + "[broken\nrider2\\name=Bo\n"
            << QByteArray() << QStringList{"broken/rider2/name"}
            << QStringList{"the setting on line 15 of the file", "the setting on line 16 of the file"};
        // "\=" and a ";" end a key's name before its "=" for the reader.
        QTest::newRow("a key the reader cannot split")
            << replaced(kSound, "completed=true\n", "completed=true\nnote;x=1\nother\\=2\n") << QByteArray()
            << QStringList() << QStringList{"the setting on line 6 of the file", "the setting on line 7 of the file"};
        QTest::newRow("one bad value, a profile of two figures")
            << replaced(kTwoFigures, "riderName=Rene", "riderName=Ren\xe9") << QByteArray()
            << QStringList{"onboarding/riderName"} << QStringList{"rider name (onboarding)"};
        QTest::newRow("an unreadable line elsewhere, a profile of two figures")
            << replaced(kTwoFigures, "\n\n[onboarding]", "\n\x01\x02\n[onboarding]") << QByteArray() << QStringList()
            << QStringList{"the setting on line 3 of the file"};
        // The writer keeps a profile's keys in order: between these two stood none of its figures.
        QTest::newRow("an unreadable line inside a profile of two figures")
            << replaced(kTwoFigures, "rider%40example.com\\email", "garbled\nrider%40example.com\\email")
            << QByteArray() << QStringList() << QStringList{"the setting on line 11 of the file"};
        // What the reader would take into a value, or the line after a carriage return, is lost to it too.
        QTest::newRow("a carriage return inside a line")
            << replaced(kSound, "Milliseconds=3000\n", "Milliseconds=3000\rx\n") << kSound
            << QStringList{"display/powerAveragingMilliseconds"} << QStringList{"the power averaging"};
        QTest::newRow("an unclosed quote in a value")
            << replaced(kSound, "[onboarding]\n", "[notes]\nlast=\"Ren\n[onboarding]\n")
            << replaced(kSound, "[onboarding]\n", "[notes]\nlast=Ren\n[onboarding]\n") << QStringList{"notes/last"}
            << QStringList{"last (notes)"};
        QTest::newRow("a value ending in an escape")
            << replaced(kSound, "[onboarding]\n", "[notes]\nlast=Ren\\\n[onboarding]\n")
            << replaced(kSound, "[onboarding]\n", "[notes]\nlast=Ren\n[onboarding]\n") << QStringList{"notes/last"}
            << QStringList{"last (notes)"};
    }

    void onlyWhatWasLostIsNamed()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, sound);
        QFETCH(QStringList, lost);
        QFETCH(QStringList, reset);
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Velomira.conf"));
        QVERIFY(writeFile(path, content));

        const SettingsFileReport report = checkSettingsFile(path);
        QCOMPARE(report.reset, reset);
        QCOMPARE(report.damaged(), !reset.isEmpty());
        QVERIFY(!report.allReset);
        if (!report.damaged())
            QCOMPARE(readFile(path), content);

        const QMap<QString, QVariant> before = readerKeys(sound.isEmpty() ? content : sound);
        const QMap<QString, QVariant> after = readerKeys(readFile(path));
        for (const QString& key : lost)
            QVERIFY2(!after.contains(key), qPrintable(key));
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (!lost.contains(it.key()))
                QCOMPARE(after.value(it.key()), it.value());
        }
        QCOMPARE(after.size(), before.size() - lost.size());
    }

    // A key is told in the rider's words: a figure the check knows by its
    // name, any other by what it belongs to and what it is.
    void settingsInWords_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("words");
        QTest::newRow("a known figure") << "userProfiles/rider@example.com/user.weight"
                                        << "your weight";
        QTest::newRow("a known figure of the installation") << "simulation/overrideFtp"
                                                            << "your FTP";
        QTest::newRow("a thing of a group, by its name")
            << QString::fromUtf8("zBikes/V\u00e9lo de route/weight")
            << QString::fromUtf8("the bike \"V\u00e9lo de route\": its weight");
        QTest::newRow("a profile's own") << "userProfiles/rider@example.com/simulation/rideMode"
                                         << "the user profile \"rider@example.com\": its simulation ride mode";
        QTest::newRow("a setting of a group") << "onboarding/riderName"
                                              << "rider name (onboarding)";
        QTest::newRow("a setting of the root") << "lastSeenVersion"
                                               << "last seen version";
        QTest::newRow("a group named in one letter and a word") << "display/x.offset"
                                                                << "x offset (display)";
    }

    void settingsInWords()
    {
        QFETCH(QString, key);
        QFETCH(QString, words);
        QCOMPARE(velomira::config::settingInWords(key), words);
    }

    // A cut line's key is named as the reader names it, whatever its escapes.
    void cutKeysAreNamedAsTheReaderNamesThem_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("%XX is Latin-1") << QByteArray("V%E9lo%20de%20route\\weight");
        QTest::newRow("lower-case digits") << QByteArray("v%e9lo");
        QTest::newRow("%UXXXX is UTF-16") << QByteArray("%U03A9%20%DF%20%U20AC");
        QTest::newRow("a surrogate pair") << QByteArray("ride%UD83D%UDEB4");
        QTest::newRow("UTF-8 as it stands") << QByteArray("V\xc3\xa9lo");
        QTest::newRow("a lower-case u is no escape") << QByteArray("k%u00e9");
        QTest::newRow("too few digits") << QByteArray("k%U12");
        QTest::newRow("no digits") << QByteArray("k%G1");
        QTest::newRow("a sign and a space before the digits") << QByteArray("k%+Fx% Fy%U 0E9");
        QTest::newRow("a last %") << QByteArray("k%");
        QTest::newRow("an escaped slash") << QByteArray("a%2Fb");
        QTest::newRow("a section's name") << QByteArray("[%C9t%E9\\r%U00E9gl%E9s]\nk");
        QTest::newRow("the root's name") << QByteArray("[gEnErAl]\nk");
    }

    void cutKeysAreNamedAsTheReaderNamesThem()
    {
        QFETCH(QByteArray, name);
        const QByteArray line = name.contains('\n') ? name : "[zBikes]\n" + name;
        const QStringList named = readerKeys(line + "=8.25\n").keys();
        QCOMPARE(named.size(), 1);
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Velomira.conf"));
        QVERIFY(writeFile(path, kSound + line + "=8."));

        const SettingsFileReport report = checkSettingsFile(path);
        QCOMPARE(report.reset, QStringList{velomira::config::settingInWords(named.first())});
        QSettings settings(path, QSettings::IniFormat);
        QVERIFY(!settings.contains(named.first()));
        QCOMPARE(settings.value(kWeightKey).toDouble(), 76.0);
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
