#pragma once

#include <QDir>
#include <QProcessEnvironment>
#include <QString>

namespace velomira::test {

// The environment of a program started from a test or benchmark: its home,
// settings, data and cache in the folder given, no desktop secret store, and
// every outside request sent to the proxy given, so that nothing leaves this
// machine unseen. The service address is the caller's to set.
inline QProcessEnvironment isolatedProgramEnvironment(const QDir& folder, const QString& proxy)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        environment.insert(QString::fromLatin1(name), proxy);
    environment.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1,localhost"));
    environment.insert(QStringLiteral("NO_PROXY"), QStringLiteral("127.0.0.1,localhost"));
    environment.remove(QStringLiteral("VELOMIRA_API_URL"));
    return environment;
}

} // namespace velomira::test
