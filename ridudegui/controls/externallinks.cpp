/*
 * Decides which links may leave the application and hands those to the desktop. openUrl() first
 * asks isAllowed(), then tries the desktop, and falls back to a message box with the address when
 * no program takes a web or mail link. isSiteLink() is a separate, narrower test for callers that
 * accept a single web site.
 */
#include "ridudegui/controls/externallinks.h"

#include "ridudegui/controls/messagebox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcGuiLinks, "velomira.gui")

namespace velomira::ridudegui {

bool ExternalLinks::isAllowed(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // Only https needs a host; a mail address has none, and the application's own scheme is
    // accepted without one.
    if (scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") || scheme == QLatin1String("velomira");
}

bool ExternalLinks::isSiteLink(const QUrl& url, const QString& domain)
{
    const QString host = url.host().toLower();
    const QString site = domain.toLower();
    // The leading dot matters: for the site "ride.example", "shop.ride.example" passes and
    // "myride.example" does not.
    return url.scheme() == QLatin1String("https") && !site.isEmpty()
           && (host == site || host.endsWith(QLatin1Char('.') + site));
}

bool ExternalLinks::openUrl(const QUrl& url)
{
    if (!isAllowed(url)) {
        // User name and password are cut from the address before it reaches the log.
        qCWarning(lcGuiLinks) << "link not opened:" << url.toString(QUrl::RemoveUserInfo);
        return false;
    }
    if (QDesktopServices::openUrl(url))
        return true;
    qCWarning(lcGuiLinks) << "no program took the link:" << url.scheme();
    // The application's own links are handled inside it; a box asked from a
    // QML handler would run its event loop under the calling item.
    if (url.scheme().toLower() != QLatin1String("velomira"))
        QTimer::singleShot(0, qApp, [url] {
            tellAddressToOpen(nullptr, QCoreApplication::translate("ExternalLinks", "Open in your browser"), url);
        });
    return false;
}

void ExternalLinks::tellAddressToOpen(QWidget* parent, const QString& title, const QUrl& address)
{
    // The address is put into markup twice, so it is escaped to keep its characters from being
    // read as tags or ending the attribute.
    const QString shown = address.toString(QUrl::FullyEncoded).toHtmlEscaped();
    velomira::ui::information(parent, title,
                              QCoreApplication::translate("ExternalLinks",
                                                          "Velomira could not open a web browser. Open this address "
                                                          "in your browser:<br><br><a href=\"%1\">%1</a>")
                                  .arg(shown),
                              velomira::ui::Ok);
}

} // namespace velomira::ridudegui
