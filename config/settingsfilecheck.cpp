#include "config/settingsfilecheck.h"

#include "util/logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velomira::config {

namespace {

// The rider's figures that a damaged file most often mangles, with a range
// wider than any the settings screens let the rider choose (a weight of up
// to 400 in either unit); a key is matched by its last names.
struct CheckedValue
{
    const char* key;
    double minimum;
    double maximum;
    const char* name;
};

constexpr CheckedValue kCheckedValues[] = {
    {"user.weight", 20, 500, QT_TRANSLATE_NOOP("SettingsFileCheck", "your weight")},
    {"bike.weight", 1, 150, QT_TRANSLATE_NOOP("SettingsFileCheck", "your road bike's weight")},
    {"gravelbike.weight", 1, 150, QT_TRANSLATE_NOOP("SettingsFileCheck", "your gravel bike's weight")},
    {"mountainbike.weight", 1, 150, QT_TRANSLATE_NOOP("SettingsFileCheck", "your mountain bike's weight")},
    {"simulation/difficultySetting", 0, 150, QT_TRANSLATE_NOOP("SettingsFileCheck", "the trainer difficulty")},
    {"simulation/overrideFtp", 0, 5000, QT_TRANSLATE_NOOP("SettingsFileCheck", "your FTP")},
    {"simulation/overrideDefaultTargetPower", 0, 5000,
     QT_TRANSLATE_NOOP("SettingsFileCheck", "your default target power")},
    {"display/powerAveragingMilliseconds", 0, 60000, QT_TRANSLATE_NOOP("SettingsFileCheck", "the power averaging")},
};

// A profile saves its figures together, so in a damaged file one that is
// missing beside the others was lost.
constexpr const char* kProfileFigures[] = {"user.weight", "bike.weight", "gravelbike.weight", "mountainbike.weight"};

const CheckedValue* checkedValueFor(const QString& key)
{
    for (const CheckedValue& value : kCheckedValues) {
        const QLatin1String name(value.key);
        if (key == name || key.endsWith(QLatin1Char('/') + name))
            return &value;
    }
    return nullptr;
}

QString riderName(const QString& key)
{
    if (const CheckedValue* value = checkedValueFor(key))
        return QCoreApplication::translate("SettingsFileCheck", value->name);
    return key;
}

bool inRange(const QVariant& stored, const CheckedValue& checked)
{
    bool number = false;
    const double value = stored.toString().trimmed().toDouble(&number);
    return number && std::isfinite(value) && value >= checked.minimum && value <= checked.maximum;
}

// Whether a line holds only what a settings file written as text holds.
bool isTextLine(const QByteArray& line)
{
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\r')
            return false;
        if (byte == 0x7f)
            return false;
    }
    // Stateless: a sequence cut by the line's end is an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = utf8(line);
    return !utf8.hasError();
}

// The settings key of an INI line, as the reader names it: a section and a
// key whose "\" stands for "/" and whose "%XX" escapes a byte.
QString keyOfLine(const QString& section, const QString& line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return {};
    const auto decoded = [](QString text) {
        text.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QString::fromUtf8(QByteArray::fromPercentEncoding(text.trimmed().toUtf8()));
    };
    const QString key = decoded(line.left(equals));
    if (section.isEmpty() || section == QLatin1String("General"))
        return key;
    return decoded(section) + QLatin1Char('/') + key;
}

struct LineFindings
{
    // Keys whose line was cut or could not be read.
    QStringList keys;
    // Lines that could be neither read nor named.
    QList<int> lines;
};

// A file's lines that are text, the others blanked so that the INI reader
// reads none of them and every line keeps its number.
struct ReadableText
{
    QByteArray content;
    // The lines blanked, by their key when the key itself could be read.
    LineFindings setAside;
};

ReadableText readableText(const QByteArray& content)
{
    ReadableText text;
    const QList<QByteArray> lines = content.split('\n');
    QString section;
    // After a line that may have been a section's name, no key's section is known
    // until the next sound section line.
    bool sectionKnown = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& raw = lines.at(i);
        if (i > 0)
            text.content += '\n';
        if (isTextLine(raw)) {
            const QString line = QString::fromUtf8(raw).trimmed();
            const bool header = line.startsWith(QLatin1Char('['));
            if (header && line.endsWith(QLatin1Char(']'))) {
                section = line.mid(1, line.size() - 2);
                sectionKnown = true;
            } else if (!sectionKnown && !header && !line.isEmpty() && !line.startsWith(QLatin1Char(';'))
                       && !line.startsWith(QLatin1Char('#'))) {
                text.setAside.lines.append(int(i + 1));
                continue;
            }
            text.content += raw;
            continue;
        }
        const qsizetype equals = raw.indexOf('=');
        const QByteArray name = equals > 0 ? raw.left(equals) : QByteArray();
        const bool named =
            sectionKnown && isTextLine(name) && !name.trimmed().isEmpty() && !name.trimmed().startsWith('[');
        const QString key = named ? keyOfLine(section, QString::fromUtf8(name) + QLatin1Char('=')) : QString();
        if (!key.isEmpty()) {
            text.setAside.keys.append(key);
        } else {
            text.setAside.lines.append(int(i + 1));
            sectionKnown = false;
        }
    }
    return text;
}

LineFindings checkLines(const QByteArray& content)
{
    LineFindings found;
    const QList<QByteArray> lines = content.split('\n');
    QString section;
    // The last part after the final newline is empty in a whole file.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i)).trimmed();
        const bool last = i == lines.size() - 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (line.endsWith(QLatin1Char(']')) && !last)
                section = line.mid(1, line.size() - 2);
            else
                found.lines.append(int(i + 1));
            continue;
        }
        const QString key = keyOfLine(section, line);
        // Every line QSettings writes ends with a newline: a last line
        // without one was cut, and its value may be cut with it.
        if (!key.isEmpty() && !last)
            continue;
        if (key.isEmpty())
            found.lines.append(int(i + 1));
        else
            found.keys.append(key);
    }
    return found;
}

QString copyAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString copy = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++n)
        copy = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (!QFile::copy(path, copy)) {
        qCWarning(lcConfig) << "Damaged settings file" << path << "cannot be copied to" << copy;
        return {};
    }
    return copy;
}

// Whether the settings can be saved: the reader replaces the file through a
// new file and a lock beside it, so the folder must take new files.
QString unwritablePlace(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return folder;
    QTemporaryFile probe(folder + QStringLiteral("/.velomira-write-check-XXXXXX"));
    if (!probe.open())
        return folder;
    probe.close();
    const QFileInfo file(path);
    if (file.exists() && !file.isWritable())
        return path;
    return {};
}

// What one reading of a settings file found wrong with it.
struct Inspection
{
    LineFindings lines;
    // Keys whose value cannot be right: cut, unreadable, or a figure out of its range.
    QStringList wrong;
    bool readError = false;

    bool sound() const { return !readError && lines.lines.isEmpty() && wrong.isEmpty(); }
};

// Inspects the readable part of a file, which `settings` reads; `setAside`
// is what was not text.
Inspection inspect(const QByteArray& readable, const LineFindings& setAside, QSettings& settings)
{
    Inspection found;
    found.lines = checkLines(readable);
    found.lines.keys += setAside.keys;
    found.lines.lines += setAside.lines;
    std::sort(found.lines.lines.begin(), found.lines.lines.end());
    found.wrong = found.lines.keys;
    for (const QString& key : settings.allKeys()) {
        const CheckedValue* checked = checkedValueFor(key);
        if (checked && !inRange(settings.value(key), *checked) && !found.wrong.contains(key))
            found.wrong.append(key);
    }
    found.readError = settings.status() != QSettings::NoError;
    return found;
}

// Writes the keys of `damaged` that can be trusted into a file of their own
// and checks that file as the damaged one was: a key without a name (from
// "=x") or without a value (a section's name read as a key) does not come
// back as the INI reader wrote it, so the mend is kept only when a second
// look at it finds nothing. Returns the mended file's bytes, or nothing when
// no sound file could be made.
std::optional<QByteArray> mendedContent(const QString& path, QSettings& damaged, const QStringList& wrong)
{
    QTemporaryFile scratch(path + QStringLiteral(".mend-XXXXXX"));
    if (!scratch.open())
        return std::nullopt;
    scratch.close();
    {
        QSettings mended(scratch.fileName(), QSettings::IniFormat);
        for (const QString& key : damaged.allKeys()) {
            if (key.isEmpty() || key.endsWith(QLatin1Char('/')) || wrong.contains(key))
                continue;
            const QVariant value = damaged.value(key);
            if (value.isValid())
                mended.setValue(key, value);
        }
        mended.sync();
        if (mended.status() != QSettings::NoError)
            return std::nullopt;
    }
    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = written.readAll();
    QSettings reread(scratch.fileName(), QSettings::IniFormat);
    const ReadableText text = readableText(content);
    if (text.content != content || !inspect(content, {}, reread).sound())
        return std::nullopt;
    return content;
}

bool replaceContent(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

} // namespace

SettingsFileReport checkSettingsFile(const QString& path)
{
    SettingsFileReport report;
    QFile file(path);
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        const QByteArray content = file.readAll();
        file.close();
        // What is not text is set aside line by line: the INI reader reads
        // the rest from a copy without it.
        const ReadableText text = readableText(content);
        QTemporaryFile readable(path + QStringLiteral(".text-XXXXXX"));
        const bool allText = text.content == content;
        const bool apart =
            !allText && readable.open() && readable.write(text.content) == text.content.size() && readable.flush();
        if (apart)
            readable.close();
        QSettings settings(apart ? readable.fileName() : path, QSettings::IniFormat);
        const Inspection found = inspect(text.content, text.setAside, settings);
        const LineFindings& lines = found.lines;
        const QStringList& wrong = found.wrong;
        if (!found.sound())
            report.copy = copyAside(path);
        // Nothing that is text holds a setting (a file of NUL bytes), or the
        // text cannot be read apart from the rest.
        if (report.damaged() && !allText && (!apart || settings.allKeys().isEmpty())) {
            report.allReset = QFile::remove(path);
            qCWarning(lcConfig) << "Settings file" << path << "is not text; kept as" << report.copy
                                << "and every setting is back at its default";
        } else if (report.damaged()) {
            QStringList lost;
            if (!lines.lines.isEmpty() || !lines.keys.isEmpty()) {
                // What a cut or garbled stretch took away from a profile.
                settings.beginGroup(QStringLiteral("userProfiles"));
                for (const QString& profile : settings.childGroups()) {
                    for (const char* figure : kProfileFigures) {
                        const QString key = profile + QLatin1Char('/') + QLatin1String(figure);
                        if (!settings.contains(key))
                            lost.append(QStringLiteral("userProfiles/") + key);
                    }
                }
                settings.endGroup();
            }
            // Written out again from what could be read, so that the next
            // start finds a sound file and says nothing more; when no sound
            // file can be made of it, nothing of it is kept.
            const std::optional<QByteArray> mended = mendedContent(path, settings, wrong);
            if (!mended || mended->isEmpty() || !replaceContent(path, *mended)) {
                report.allReset = QFile::remove(path);
                if (!report.allReset && mended)
                    qCWarning(lcConfig) << "Damaged settings file" << path << "cannot be replaced";
            }
            for (const QString& key : std::as_const(wrong) + lost)
                report.reset.append(riderName(key));
            for (const int line : std::as_const(lines.lines))
                report.reset.append(QCoreApplication::translate("SettingsFileCheck", "what line %1 held").arg(line));
            report.reset.removeDuplicates();
            // Names only: a value may be anything, a secret of an older version included.
            qCWarning(lcConfig).noquote()
                << "Settings file" << path << "was damaged; kept as" << report.copy
                << "and back at their defaults:" << (wrong + lost).join(QStringLiteral(", ")) << "lines" << lines.lines;
        }
    }
    report.unwritable = unwritablePlace(path);
    if (!report.unwritable.isEmpty())
        qCWarning(lcConfig) << "Settings cannot be saved:" << report.unwritable << "cannot be written";
    return report;
}

} // namespace velomira::config
