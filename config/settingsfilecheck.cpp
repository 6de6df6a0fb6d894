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

// A name of the file's own ("riderName", "zBikes", "bike.weight") as words:
// its camel-case humps, dots and underscores apart, in lower case. A group's
// lone lower-case lead only sorts it in the file ("zBikes") and is no word.
QString nameInWords(const QString& name, bool group)
{
    QString spaced;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('.') || c == QLatin1Char('_')) {
            spaced += QLatin1Char(' ');
            continue;
        }
        if (c.isUpper() && i > 0 && name.at(i - 1).isLower())
            spaced += QLatin1Char(' ');
        spaced += c;
    }
    QStringList words = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (group && words.size() > 1 && words.first().size() == 1 && words.first().at(0).isLower())
        words.removeFirst();
    return words.join(QLatin1Char(' ')).toLower();
}


bool inRange(const QVariant& stored, const CheckedValue& checked)
{
    bool number = false;
    const double value = stored.toString().trimmed().toDouble(&number);
    return number && std::isfinite(value) && value >= checked.minimum && value <= checked.maximum;
}

// Whether a line holds only what a settings file written as text holds: the
// writer escapes every control character of a value but keeps DEL (0x7f) as
// it is, and writes the rest as UTF-8. A carriage return ends a line for the
// reader, so one counts only where the line ends.
bool isTextLine(const QByteArray& line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line.at(i));
        if (byte < 0x20 && byte != '\t' && (byte != '\r' || i + 1 < line.size()))
            return false;
    }
    // Stateless: a sequence cut by the line's end is an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = utf8(line);
    return !utf8.hasError();
}

// A key or a section's name as the INI reader reads it: the bytes as UTF-8,
// "\" for "/", "%XX" one Latin-1 character and "%UXXXX" one UTF-16 unit, each
// field of digits read as QString reads a hexadecimal number (so " 9" and
// "+0x9" count too); any other "%" stands for itself. The writer escapes é as
// "%E9", so UTF-8 would name another key.
QString unescapedName(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes.trimmed());
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            name += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c != QLatin1Char('%') || i + 1 == text.size()) {
            name += c;
            ++i;
            continue;
        }
        const bool wide = text.at(i + 1) == QLatin1Char('U');
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        const ushort code = first + digits <= text.size() ? QStringView(text).mid(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            name += QLatin1Char('%');
            ++i;
            continue;
        }
        name += QChar(code);
        i = first + digits;
    }
    return name;
}

// What a section's header puts before the names of its keys: nothing for the
// root ("[General]", in any letter case), otherwise the section's name and "/".
QString sectionPrefix(const QByteArray& header)
{
    const QByteArray name = header.trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return {};
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
    return unescapedName(name) + QLatin1Char('/');
}

// How the INI reader splits a line (trimmed).
struct LineShape
{
    // Where the name of its key ends: at the first "=" outside quotes that no
    // "\" escapes; -1 when there is none, or when a ";" (which ends a line
    // outside quotes) comes first.
    qsizetype equals = -1;
    // Where the line ends for the reader: at a ";" outside quotes, which
    // starts a comment, or at its end.
    qsizetype end = 0;
    // It ends inside quotes or with an escaping "\": the reader would take the
    // lines after it into its value. The writer never writes such a line.
    bool runsOn = false;
};

LineShape shapeOf(const QByteArray& line)
{
    LineShape shape;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == '\\') {
            if (++i == line.size())
                shape.runsOn = true;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '=' && shape.equals < 0) {
            shape.equals = i;
        } else if (!quoted && c == ';') {
            shape.end = i;
            return shape;
        }
    }
    shape.end = line.size();
    shape.runsOn = shape.runsOn || quoted;
    return shape;
}

// Where a key stands in the order the INI writer keeps: by its first name
// (the section it is written under, the root first), then by the rest.
struct Place
{
    QString section;
    QString rest;

    static Place of(const QString& key)
    {
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        return slash < 0 ? Place{QString(), key} : Place{key.left(slash), key.mid(slash + 1)};
    }
    bool operator<(const Place& other) const
    {
        return section != other.section ? section < other.section : rest < other.rest;
    }
};

// A stretch of the writer's order between two keys the file still names
// (open where there is none), which lines lost without a name held.
struct Gap
{
    std::optional<Place> after;
    std::optional<Place> before;

    bool holds(const Place& place) const { return (!after || *after < place) && (!before || place < *before); }
};

struct LineFindings
{
    // Keys whose line was cut or could not be read.
    QStringList keys;
    // Lines that could be neither read nor named.
    QList<int> lines;
    // Where in the writer's order those lines, and a cut file's lost end, stood.
    QList<Gap> gaps;
};

// The file's lines as the INI reader is given them: the byte order mark, the
// comments it cannot read and the lines set aside blanked, so that it reads
// none of them and every line keeps its number.
struct ReadableText
{
    QByteArray content;
    LineFindings setAside;
    // Some line held bytes that are not text.
    bool notText = false;
};

ReadableText readableText(const QByteArray& file)
{
    static const QByteArray byteOrderMark("\xEF\xBB\xBF");
    const QByteArray content = file.startsWith(byteOrderMark) ? file.mid(byteOrderMark.size()) : file;
    ReadableText text;
    const QList<QByteArray> lines = content.split('\n');
    // The key each line still names, where it names one.
    std::vector<std::optional<Place>> places(std::size_t(lines.size()));
    std::vector<qsizetype> unnamed;
    QString prefix;
    // After a line that may have been a section's header, no key's section is
    // known until the next sound header.
    bool sectionKnown = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& raw = lines.at(i);
        // Every line the writer writes ends with a newline: a last line
        // without one was cut, and its value may be cut with it.
        const bool cut = i == lines.size() - 1 && !raw.isEmpty();
        if (i > 0)
            text.content += '\n';
        const auto loseKey = [&](const QString& key) {
            text.setAside.keys.append(key);
            places[std::size_t(i)] = Place::of(key);
        };
        const auto loseLine = [&] {
            text.setAside.lines.append(int(i + 1));
            unnamed.push_back(i);
        };
        if (!isTextLine(raw)) {
            text.notText = true;
            const qsizetype equals = raw.indexOf('=');
            const QByteArray name = equals > 0 ? raw.left(equals).trimmed() : QByteArray();
            if (sectionKnown && isTextLine(name) && !name.isEmpty() && !name.startsWith('[')) {
                loseKey(prefix + unescapedName(name));
            } else {
                loseLine();
                sectionKnown = false;
            }
            continue;
        }
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';')) {
            text.content += raw;
            continue;
        }
        const LineShape shape = shapeOf(line);
        // Not a comment to the reader, which cannot read it: left out, it loses nothing.
        if (line.startsWith('#') && shape.equals < 0 && !shape.runsOn)
            continue;
        if (line.startsWith('[')) {
            // The reader takes a header without its "]" (or with a ";" before
            // it) to the line's end, and the keys after it into a section of
            // that name.
            const qsizetype close = line.left(shape.end).indexOf(']');
            if (close > 0 && !cut && !shape.runsOn) {
                prefix = sectionPrefix(line.mid(1, close - 1));
                sectionKnown = true;
                text.content += raw;
            } else {
                loseLine();
                sectionKnown = false;
            }
            continue;
        }
        if (!sectionKnown || shape.equals <= 0) {
            loseLine();
            continue;
        }
        const QString key = prefix + unescapedName(line.left(shape.equals));
        if (shape.runsOn) {
            loseKey(key);
            continue;
        }
        if (cut)
            loseKey(key);
        else
            places[std::size_t(i)] = Place::of(key);
        text.content += raw;
    }
    // A cut file lost what came after its last line, too.
    if (!lines.last().isEmpty())
        unnamed.push_back(lines.size());
    // The keys named nearest before and after each line.
    const qsizetype count = lines.size();
    std::vector<qsizetype> keyedBefore(std::size_t(count + 1), -1);
    std::vector<qsizetype> keyedAfter(std::size_t(count + 1), -1);
    for (qsizetype i = 1; i <= count; ++i)
        keyedBefore[std::size_t(i)] = places[std::size_t(i - 1)] ? i - 1 : keyedBefore[std::size_t(i - 1)];
    for (qsizetype i = count - 2; i >= 0; --i)
        keyedAfter[std::size_t(i)] = places[std::size_t(i + 1)] ? i + 1 : keyedAfter[std::size_t(i + 1)];
    const auto placeAt = [&](qsizetype line) { return line < 0 ? std::nullopt : places[std::size_t(line)]; };
    // One stretch for each run of such lines between the same two keys.
    qsizetype previousRun = -2;
    for (const qsizetype line : unnamed) {
        const qsizetype from = keyedBefore[std::size_t(line)];
        if (from == previousRun)
            continue;
        previousRun = from;
        text.setAside.gaps.append({placeAt(from), placeAt(keyedAfter[std::size_t(line)])});
    }
    return text;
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

// Inspects a file whose readable text `settings` reads. The reader's own
// verdict counts only when it read that text: it also calls a sound file with
// a byte order mark or a comment of its own damaged.
Inspection inspect(const ReadableText& text, QSettings& settings, bool readerVerdictCounts)
{
    Inspection found;
    found.lines = text.setAside;
    std::sort(found.lines.lines.begin(), found.lines.lines.end());
    found.wrong = found.lines.keys;
    for (const QString& key : settings.allKeys()) {
        const CheckedValue* checked = checkedValueFor(key);
        if (checked && !inRange(settings.value(key), *checked) && !found.wrong.contains(key))
            found.wrong.append(key);
    }
    found.readError = readerVerdictCounts && settings.status() != QSettings::NoError;
    return found;
}

// The figures of the profiles read that lines lost without a name held: the
// writer keeps its keys in order, so only a figure whose place lies in such a
// stretch can have been there. A profile that never held a figure does not
// lose it to damage elsewhere.
QStringList lostProfileFigures(QSettings& settings, const QList<Gap>& gaps, const QStringList& named)
{
    QStringList lost;
    if (gaps.isEmpty())
        return lost;
    const QString group = QStringLiteral("userProfiles");
    settings.beginGroup(group);
    for (const QString& profile : settings.childGroups()) {
        for (const char* figure : kProfileFigures) {
            const QString key = profile + QLatin1Char('/') + QLatin1String(figure);
            const QString full = group + QLatin1Char('/') + key;
            if (settings.contains(key) || named.contains(full))
                continue;
            const Place place{group, key};
            if (std::any_of(gaps.begin(), gaps.end(), [&](const Gap& gap) { return gap.holds(place); }))
                lost.append(full);
        }
    }
    settings.endGroup();
    return lost;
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
    if (text.content != content || !inspect(text, reread, true).sound())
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
        // What the INI reader cannot read is set aside line by line: it reads
        // the rest from a copy without it.
        const ReadableText text = readableText(content);
        QTemporaryFile readable(path + QStringLiteral(".text-XXXXXX"));
        const bool whole = text.content == content;
        const bool apart =
            !whole && readable.open() && readable.write(text.content) == text.content.size() && readable.flush();
        if (apart)
            readable.close();
        QSettings settings(apart ? readable.fileName() : path, QSettings::IniFormat);
        const Inspection found = inspect(text, settings, whole || apart);
        const LineFindings& lines = found.lines;
        const QStringList& wrong = found.wrong;
        if (!found.sound())
            report.copy = copyAside(path);
        // Nothing that is text holds a setting (a file of NUL bytes), or the
        // text cannot be read apart from the rest.
        if (report.damaged() && text.notText && (!apart || settings.allKeys().isEmpty())) {
            report.allReset = QFile::remove(path);
            qCWarning(lcConfig) << "Settings file" << path << "is not text; kept as" << report.copy
                                << "and every setting is back at its default";
        } else if (report.damaged()) {
            const QStringList lost = lostProfileFigures(settings, lines.gaps, wrong);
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
                report.reset.append(settingInWords(key));
            for (const int line : std::as_const(lines.lines))
                report.reset.append(settingOnLine(line));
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

QString settingInWords(const QString& key)
{
    if (const CheckedValue* value = checkedValueFor(key))
        return QCoreApplication::translate("SettingsFileCheck", value->name);
    const QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return key;
    if (parts.size() == 1)
        return nameInWords(parts.first(), false);
    if (parts.size() == 2)
        return QCoreApplication::translate("SettingsFileCheck", "%1 (%2)")
            .arg(nameInWords(parts.at(1), false), nameInWords(parts.first(), true));
    // A group of things of one kind, each by its own name (a bike, a rider's
    // profile): the group's name made singular, the thing's name as written.
    QString kind = nameInWords(parts.first(), true);
    if (kind.size() > 3 && kind.endsWith(QLatin1Char('s')) && !kind.endsWith(QLatin1String("ss")))
        kind.chop(1);
    QStringList what;
    for (qsizetype i = 2; i < parts.size(); ++i)
        what << nameInWords(parts.at(i), false);
    return QCoreApplication::translate("SettingsFileCheck", "the %1 \"%2\": its %3")
        .arg(kind, parts.at(1), what.join(QLatin1Char(' ')));
}

QString settingOnLine(int line)
{
    return QCoreApplication::translate("SettingsFileCheck", "the setting on line %1 of the file").arg(line);
}

} // namespace velomira::config
