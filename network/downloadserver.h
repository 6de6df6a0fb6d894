#pragma once

#include "model/videoinformation.h"

#include <QMetaType>
#include <QString>
#include <QUrl>

namespace velomira::network {

// The video download server of one region. Only https addresses with a host
// are taken from the service; any other gives a server without an address.
class DownloadServer
{
public:
    DownloadServer() = default;
    DownloadServer(velomira::model::DownloadRegion region, const QString& locationName, const QString& locationUrl);

    velomira::model::DownloadRegion region() const { return m_region; }
    QString locationName() const { return m_locationName; }
    QUrl baseUrl() const { return m_baseUrl; }
    bool isValid() const { return m_baseUrl.isValid() && !m_baseUrl.isEmpty(); }

    // An empty address when the server has none.
    QUrl urlWithPath(const QString& path) const;

private:
    velomira::model::DownloadRegion m_region = velomira::model::DownloadRegion::EUROPE;
    QString m_locationName;
    QUrl m_baseUrl;
};

} // namespace velomira::network

Q_DECLARE_METATYPE(velomira::network::DownloadServer)
