// The start-up check of the settings file. The first byte picks the case:
//  bit 2 set: the rest is a settings file as anything may have left it; the
//             check names what a damage cost (unless nothing was kept) and
//             leaves a file that a second check finds sound.
//  bit 2 clear: the rest is lines of keys and values, written by the settings
//             writer; bit 0 puts a byte order mark before the file, bit 1 cuts
//             its last line in its value. A whole file is sound and stays as
//             it is; in a cut one the cut key alone goes back, named as the
//             reader names it (or by its line), and every other key is kept.
#include "fuzzsupport.h"

#include "config/settingsfilecheck.h"

#include <QSettings>

#include <cstdlib>

VELOMIRA_FUZZ_INITIALISE

namespace {

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeContent(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// A file name used once: the settings reader keeps what it read of a file by
// its name, and two inputs in a row can leave files of one size and time.
QString freshPath(const char* kind)
{
    static quint64 made = 0;
    return velomira::fuzz::scratchFolder().filePath(QStringLiteral("%1-%2.conf").arg(QLatin1String(kind)).arg(++made));
}

// Every key of the content and its value, as the reader reads them.
QMap<QString, QVariant> keysOf(const QByteArray& content)
{
    const QString path = freshPath("read");
    QMap<QString, QVariant> keys;
    if (writeContent(path, content)) {
        QSettings settings(path, QSettings::IniFormat);
        for (const QString& key : settings.allKeys())
            keys.insert(key, settings.value(key));
    }
    QFile::remove(path);
    return keys;
}

// Removes the file and the copy the check kept of it when it goes.
struct Tidy
{
    QString path;
    QString copy;
    ~Tidy()
    {
        QFile::remove(path);
        if (!copy.isEmpty())
            QFile::remove(copy);
    }
};

// The rider's figures are also checked against their ranges: a name of one
// would make a sound file of any other value damaged.
bool namesAFigure(const QString& name)
{
    for (const char* figure :
         {"user.weight", "bike.weight", "gravelbike.weight", "mountainbike.weight", "difficultySetting", "overrideFtp",
          "overrideDefaultTargetPower", "powerAveragingMilliseconds"}) {
        if (name.endsWith(QLatin1String(figure)))
            return true;
    }
    return false;
}

// Where the writer puts a key: by its first name, then by the rest.
bool writtenBefore(const QString& a, const QString& b)
{
    const qsizetype slashA = a.indexOf(QLatin1Char('/'));
    const qsizetype slashB = b.indexOf(QLatin1Char('/'));
    const QString sectionA = slashA < 0 ? QString() : a.left(slashA);
    const QString sectionB = slashB < 0 ? QString() : b.left(slashB);
    if (sectionA != sectionB)
        return sectionA < sectionB;
    return a.mid(slashA + 1) < b.mid(slashB + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using velomira::config::checkSettingsFile;
    using velomira::config::SettingsFileReport;
    if (size < 1)
        return 0;
    const quint8 mode = data[0];
    Tidy tidy{freshPath("settings"), QString()};
    const QString& path = tidy.path;
    const QByteArray rest = velomira::fuzz::bytes(data + 1, size - 1);
    if (mode & 4) {
        if (!writeContent(path, rest))
            return 0;
        const SettingsFileReport first = checkSettingsFile(path);
        tidy.copy = first.copy;
        // A damage is named, unless nothing of the file was kept.
        if (first.damaged() && !first.allReset && first.reset.isEmpty())
            abort();
        const SettingsFileReport again = checkSettingsFile(path);
        if (again.damaged()) {
            QFile::remove(again.copy);
            abort();
        }
        return 0;
    }

    {
        QSettings writer(path, QSettings::IniFormat);
        const QList<QByteArray> lines = rest.split('\n');
        // The reader drops a U+FEFF that follows an escape in a value, so such a
        // value does not come back whole from the writer either: none is written.
        const auto text = [](const QByteArray& bytes) { return QString::fromUtf8(bytes).remove(QChar(0xFEFF)); };
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
            QString name = text(lines.at(i));
            name.remove(QLatin1Char('/'));
            name.remove(QLatin1Char('\\'));
            if (name.trimmed().isEmpty() || namesAFigure(name))
                continue;
            writer.setValue((mode & 8 ? QString() : QStringLiteral("f/")) + name, text(lines.at(i + 1)));
        }
    }
    QByteArray content = fileContent(path);
    const QMap<QString, QVariant> whole = keysOf(content);
    if (whole.isEmpty())
        return 0;
    QString last = whole.firstKey();
    for (auto it = whole.begin(); it != whole.end(); ++it) {
        if (writtenBefore(last, it.key()))
            last = it.key();
    }
    if (mode & 1)
        content.prepend("\xEF\xBB\xBF");
    const bool cut = mode & 2;
    if (cut)
        content.chop(2);
    if (!writeContent(path, content))
        return 0;

    const SettingsFileReport report = checkSettingsFile(path);
    tidy.copy = report.copy;
    if (!cut) {
        if (report.damaged() || fileContent(path) != content)
            abort();
        return 0;
    }
    if (!report.damaged())
        abort();
    // Nothing else was left to keep.
    if (report.allReset)
        return 0;
    if (report.reset.isEmpty())
        abort();
    for (const QString& name : report.reset) {
        if (name != velomira::config::settingInWords(last)
            && !name.startsWith(QLatin1String("the setting on line ")))
            abort();
    }
    const QMap<QString, QVariant> kept = keysOf(fileContent(path));
    if (kept.contains(last) || kept.size() != whole.size() - 1)
        abort();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (whole.value(it.key()) != it.value())
            abort();
    }
    return 0;
}
