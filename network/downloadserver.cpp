/*
 * Reduces a server address from the service to scheme, host and port, and builds download
 * addresses on that base. A refused address leaves the base empty, which isValid() and
 * urlWithPath() then report.
 */
#include "network/downloadserver.h"

#include "network/videofilereply.h"
#include "util/logging.h"

namespace velomira::network {

DownloadServer::DownloadServer(velomira::model::DownloadRegion region, const QString& locationName,
                               const QString& locationUrl)
    : m_region(region)
    , m_locationName(locationName)
{
    const QUrl given(locationUrl);
    if (!velomira::network::isAcceptableServiceAddress(given)) {
        qCWarning(lcNet) << "Download server" << locationName << "refused: not an https address";
        return;
    }
    m_baseUrl.setScheme(given.scheme());
    m_baseUrl.setHost(given.host(QUrl::FullyDecoded), QUrl::DecodedMode);
    m_baseUrl.setPort(given.port());
}

QUrl DownloadServer::urlWithPath(const QString& path) const
{
    if (!isValid())
        return {};
    QUrl url = m_baseUrl;
    // The path must start with a slash, or the address becomes invalid next to a host. It must not
    // be percent-encoded yet: in decoded mode "%20" would turn into "%2520".
    url.setPath(m_baseUrl.path() + path, QUrl::DecodedMode);
    return url;
}

} // namespace velomira::network
