#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

namespace velomira::network {

// Where the live server is and how to reach it. The access token is a
// secret: it goes only into the request header, never into a log line.
struct LiveServerConfiguration
{
    QUrl url;
    QByteArray accessToken;
    // Trusted in addition to the system's certificate authorities.
    QList<QSslCertificate> extraCaCertificates;

    // The settings group "live": "serverUrl" (the built-in default address
    // when empty), "accessToken" (no default) and "caCertificateFile"
    // (optional PEM file of extra authorities).
    static LiveServerConfiguration fromSettings();
};

} // namespace velomira::network
