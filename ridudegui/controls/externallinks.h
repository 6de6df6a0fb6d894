#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QWidget;

namespace velomira::ridudegui {

// Opens links found in texts the application shows. Texts may carry words
// from outside (server messages, ride names), so only web pages over https,
// mail addresses and the application's own scheme are handed to the desktop.
class ExternalLinks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    ExternalLinks() = default;

    static bool isAllowed(const QUrl& url);
    // Whether the link is a page of the given web site (https, the domain itself
    // or one of its subdomains); an empty domain allows nothing.
    static bool isSiteLink(const QUrl& url, const QString& domain);
    // True when the link was handed to the desktop's URL handling. When no
    // browser takes a web or mail link, the rider is given its address instead
    // (on the next turn of the event loop).
    static bool openUrl(const QUrl& url);
    // Tells the rider the address to open by hand: no browser could be opened.
    static void tellAddressToOpen(QWidget* parent, const QString& title, const QUrl& address);

    Q_INVOKABLE bool open(const QString& link) const { return openUrl(QUrl(link)); }
    Q_INVOKABLE bool allowed(const QString& link) const { return isAllowed(QUrl(link)); }
};

} // namespace velomira::ridudegui
