#include "ridudegui/controls/externallinks.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGuiLinks, "velomira.gui")

namespace velomira::ridudegui {

bool ExternalLinks::isAllowed(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") || scheme == QLatin1String("velomira");
}

bool ExternalLinks::isSiteLink(const QUrl& url, const QString& domain)
{
    const QString host = url.host().toLower();
    const QString site = domain.toLower();
    return url.scheme() == QLatin1String("https") && !site.isEmpty()
           && (host == site || host.endsWith(QLatin1Char('.') + site));
}

bool ExternalLinks::openUrl(const QUrl& url)
{
    if (!isAllowed(url)) {
        qCWarning(lcGuiLinks) << "link not opened:" << url.toString(QUrl::RemoveUserInfo);
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace velomira::ridudegui
