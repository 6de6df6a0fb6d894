/*
 * Builds the live server's connection settings from the "live" group of the settings store, with
 * the address built into the program as fallback.
 */
#include "network/liveserverconfiguration.h"

#include "util/logging.h"

#include <QSettings>

#ifndef VELOMIRA_LIVE_SERVER_URL
#define VELOMIRA_LIVE_SERVER_URL "wss://live.velomira.com/live"
#endif

namespace velomira::network {

LiveServerConfiguration LiveServerConfiguration::fromSettings()
{
    // The application's one settings store, as every settings object reads it.
    QSettings settings;
    settings.beginGroup(QStringLiteral("live"));
    LiveServerConfiguration configuration;
    QString url = settings.value(QStringLiteral("serverUrl")).toString();
    // A missing entry and an empty one both lead to the built-in address.
    if (url.isEmpty())
        url = QStringLiteral(VELOMIRA_LIVE_SERVER_URL);
    configuration.url = QUrl(url);
    // The token must fit Latin-1; other characters would be lost in this conversion.
    configuration.accessToken = settings.value(QStringLiteral("accessToken")).toString().toLatin1();
    const QString caFile = settings.value(QStringLiteral("caCertificateFile")).toString();
    if (!caFile.isEmpty()) {
        configuration.extraCaCertificates = QSslCertificate::fromPath(caFile, QSsl::Pem);
        // An unreadable file is only logged: the configuration is still returned, without extra
        // certificates.
        if (configuration.extraCaCertificates.isEmpty())
            qCWarning(lcNet) << "No certificate read from" << caFile;
    }
    return configuration;
}

} // namespace velomira::network
