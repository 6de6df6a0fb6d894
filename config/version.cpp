#include "config/version.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace velomira::config {

namespace {

const char* const kVersionText = "1.2.3.45";

int versionPart(const QStringList& parts, int index)
{
    if (index >= parts.size())
        return 0;
    bool ok = false;
    const int value = parts.at(index).toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

Version::Version(int major, int minor, int patch, int build, QDateTime buildDateTime)
    : m_major(major)
    , m_minor(minor)
    , m_patch(patch)
    , m_build(build)
    , m_buildDateTime(std::move(buildDateTime))
{
}

QString Version::toString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(m_major).arg(m_minor).arg(m_patch).arg(m_build);
}

Version parseVersion(const QString& text, const QDateTime& buildDateTime)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    return Version(versionPart(parts, 0), versionPart(parts, 1), versionPart(parts, 2), versionPart(parts, 3),
                   buildDateTime);
}

QDateTime parseBuildDateTime(const QString& date, const QString& time)
{
    static const QRegularExpression spaces(QStringLiteral(" +"));
    QString collapsed = date;
    collapsed.replace(spaces, QStringLiteral(" "));
    const QLocale c = QLocale::c();
    const QDate day = c.toDate(collapsed.trimmed(), QStringLiteral("MMM d yyyy"));
    const QTime clock = QTime::fromString(time, QStringLiteral("hh:mm:ss"));
    // Taken as UTC, not as the running machine's local time: otherwise a
    // change of time zone would make the same build look like another version.
    return QDateTime(day, clock, Qt::UTC);
}

const Version& currentApplicationVersion()
{
    static const Version running = parseVersion(QString::fromLatin1(kVersionText),
                                                parseBuildDateTime(QStringLiteral(__DATE__), QStringLiteral(__TIME__)));
    return running;
}

namespace {
// Built before main; the function-local constant also serves readers in
// other translation units' static initialisation.
[[maybe_unused]] const Version& builtBeforeMain = currentApplicationVersion();
} // namespace

QString applicationVersionText()
{
    return QString::fromLatin1(kVersionText);
}

} // namespace velomira::config
