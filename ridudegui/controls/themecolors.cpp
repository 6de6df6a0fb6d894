#include "ridudegui/controls/themecolors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QUrl>

namespace velomira::ridudegui {

ThemeColors::ThemeColors()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QColor ThemeColors::link() const
{
    const QPalette palette = QGuiApplication::palette();
    return palette.brush(palette.currentColorGroup(), QPalette::Link).color();
}

QColor ThemeColors::error() const
{
    const QPalette palette = QGuiApplication::palette();
    const bool darkWindow = palette.color(palette.currentColorGroup(), QPalette::Window).lightnessF() < 0.5;
    return darkWindow ? QColor(0xff, 0x8a, 0x80) : QColor(0xc6, 0x28, 0x28);
}

QString ThemeColors::links(const QString& html, const QColor& color) const
{
    static const QRegularExpression anchor(QStringLiteral("<a(\\s)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString result = html;
    result.replace(anchor, QStringLiteral("<a style=\"color:%1\"\\1").arg(color.name(QColor::HexRgb)));
    return result;
}

bool ThemeColors::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        emit changed();
    return QObject::eventFilter(watched, event);
}

QString VelomiraWebsite::url() const
{
    return QStringLiteral("https://www.velomira.com");
}

QString VelomiraWebsite::link(const QString& path) const
{
    QUrl result(url());
    if (path.isEmpty())
        return result.toString();
    QString rest = path;
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        result.setFragment(rest.mid(hash + 1));
        rest.truncate(hash);
    }
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        result.setQuery(rest.mid(question + 1));
        rest.truncate(question);
    }
    // A path is always below the host: a leading slash is added when missing,
    // and extra ones are folded so "//elsewhere" cannot become a host.
    while (rest.startsWith(QLatin1String("//")))
        rest.remove(0, 1);
    if (!rest.startsWith(QLatin1Char('/')))
        rest.prepend(QLatin1Char('/'));
    result.setPath(rest);
    return result.toString(QUrl::FullyEncoded);
}

} // namespace velomira::ridudegui
