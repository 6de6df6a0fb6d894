#pragma once

#include <QDateTime>
#include <QString>

namespace velomira::config {

class Version
{
public:
    Version() = default;
    Version(int major, int minor, int patch, int build, QDateTime buildDateTime);

    int major() const { return m_major; }
    int minor() const { return m_minor; }
    int patch() const { return m_patch; }
    int build() const { return m_build; }
    QDateTime buildDateTime() const { return m_buildDateTime; }

    QString toString() const;

    bool operator==(const Version& other) const = default;

private:
    int m_major = 0;
    int m_minor = 0;
    int m_patch = 0;
    int m_build = 0;
    QDateTime m_buildDateTime;
};

Version parseVersion(const QString& text, const QDateTime& buildDateTime);

// Reads the compiler's build date ("Nov 17 2026", day padded with a space)
// and time ("21:48:29") as a UTC moment.
QDateTime parseBuildDateTime(const QString& date, const QString& time);

const Version& currentApplicationVersion();

// The version text of this release.
QString applicationVersionText();

} // namespace velomira::config
