#include "ridudegui/controls/themecolors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QList>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>

namespace velomira::ridudegui {

namespace {

double themeColorsLuminance(const QColor& color)
{
    const auto channel = [](float c) { return c <= 0.03928f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double themeColorsContrast(const QColor& a, const QColor& b)
{
    const double la = themeColorsLuminance(a);
    const double lb = themeColorsLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor themeColorsMix(const QColor& from, const QColor& to, double share)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share));
}

// `color`, moved towards black on a light window or white on a dark one until
// it reads (`minimum`, 4.5:1 by default) on the window, base and alternate
// base colours (cards and rows are drawn in these or tints between them),
// which a theme keeps all light or all dark; at worst it ends as white or black.
QColor readableOnTheme(const QColor& color, const QPalette& palette, double minimum = 4.5)
{
    const QPalette::ColorGroup group = palette.currentColorGroup();
    const std::array<QColor, 3> grounds{palette.color(group, QPalette::Window), palette.color(group, QPalette::Base),
                                        palette.color(group, QPalette::AlternateBase)};
    const QColor end = grounds[0].lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
    for (int step = 0; step < 20; ++step) {
        const QColor candidate = step == 0 ? color : themeColorsMix(color, end, step / 20.0);
        if (std::all_of(grounds.begin(), grounds.end(),
                        [&](const QColor& ground) { return themeColorsContrast(candidate, ground) >= minimum; }))
            return candidate;
    }
    return end;
}

} // namespace

ThemeColors::ThemeColors()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

namespace {

QColor themeLink()
{
    const QPalette palette = QGuiApplication::palette();
    return readableOnTheme(palette.color(palette.currentColorGroup(), QPalette::Link), palette);
}

QColor themeLinkVisited()
{
    const QPalette palette = QGuiApplication::palette();
    const QColor text = palette.color(palette.currentColorGroup(), QPalette::WindowText);
    return readableOnTheme(themeColorsMix(themeLink(), text, 0.35), palette);
}

QColor readableOnShades(const QColor& color);

QColor themeBrightText()
{
    const QPalette palette = QGuiApplication::palette();
    return palette.color(palette.currentColorGroup(), QPalette::BrightText);
}

} // namespace

QColor ThemeColors::link() const
{
    return themeLink();
}

QColor ThemeColors::linkVisited() const
{
    return themeLinkVisited();
}

QColor ThemeColors::brightText() const
{
    return themeBrightText();
}

QColor ThemeColors::error() const
{
    const QPalette palette = QGuiApplication::palette();
    const bool darkWindow = palette.color(palette.currentColorGroup(), QPalette::Window).lightnessF() < 0.5;
    // Shown on cards and tiles too (a pane's failed check), not only on the window.
    // Whole 8-bit channels, as the texts and fills it is set on hold it.
    return QColor(readableOnShades(darkWindow ? QColor(0xff, 0x8a, 0x80) : QColor(0xc6, 0x28, 0x28)).rgb());
}

QColor ThemeColors::information() const
{
    const QPalette palette = QGuiApplication::palette();
    const QColor accent = palette.color(palette.currentColorGroup(), QPalette::Highlight);
    // Hues from crimson through red and orange to amber are the warning's and the failure's.
    const int hue = accent.hslHue();
    const bool alarming = accent.hslSaturationF() > 0.35 && hue >= 0 && (hue <= 50 || hue >= 330);
    return alarming ? QColor(0x3b, 0x82, 0xf6) : accent;
}

namespace {

// The grounds a secondary text is read on: the theme's window, base and
// alternate base colours and the cards, rows and tints that pages draw in the
// text's colour over them (up to an eighth of the way to the text), with
// `row` and then `chip` (see-through tints under the text) laid over each of
// them.
QList<QColor> shadedGrounds(const QColor& chip, const QColor& row = Qt::transparent)
{
    const QPalette palette = QGuiApplication::palette();
    const QPalette::ColorGroup group = palette.currentColorGroup();
    const QColor text = palette.color(group, QPalette::WindowText);
    const auto underChip = [&chip, &row](const QColor& ground) {
        return themeColorsMix(themeColorsMix(ground, row, row.alphaF()), chip, chip.alphaF());
    };
    QList<QColor> grounds;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase})
        grounds << underChip(palette.color(group, role))
                << underChip(themeColorsMix(palette.color(group, role), text, 0.125));
    return grounds;
}

bool readsOnAll(const QColor& color, const QList<QColor>& grounds)
{
    return std::all_of(grounds.begin(), grounds.end(),
                       [&](const QColor& ground) { return themeColorsContrast(color, ground) >= 4.8; });
}

bool themeIsDark()
{
    const QPalette palette = QGuiApplication::palette();
    return palette.color(palette.currentColorGroup(), QPalette::Window).lightnessF() < 0.5;
}

// `color` moved towards black on a light window or white on a dark one, in
// small steps, until it reads at 4.8:1 on shadedGrounds().
QColor readableOnShades(const QColor& color)
{
    const QList<QColor> grounds = shadedGrounds(Qt::transparent);
    const QColor end = themeIsDark() ? QColor(Qt::white) : QColor(Qt::black);
    for (int step = 0; step < 40; ++step) {
        const QColor candidate = step == 0 ? color : themeColorsMix(color, end, step / 40.0);
        if (readsOnAll(candidate, grounds))
            return candidate;
    }
    return end;
}

// The window's text at `share` of the way from the window colour, no fainter
// than reads with room (5.5:1) on the theme's grounds and at 4.8:1 on the
// cards a shade off them.
QColor toneOfText(double share)
{
    const QPalette palette = QGuiApplication::palette();
    const QPalette::ColorGroup group = palette.currentColorGroup();
    const QColor toned =
        themeColorsMix(palette.color(group, QPalette::Window), palette.color(group, QPalette::WindowText), share);
    return readableOnShades(readableOnTheme(toned, palette, 5.5));
}

} // namespace

QColor ThemeColors::accentText() const
{
    const QPalette palette = QGuiApplication::palette();
    return readableOnShades(readable(palette.color(palette.currentColorGroup(), QPalette::Highlight)));
}

QColor ThemeColors::mutedText() const
{
    return toneOfText(0.65);
}

QColor ThemeColors::faintText() const
{
    // Moved in steps, a fainter start may end past the muted tone: never
    // darker than that.
    const QColor faint = toneOfText(0.5);
    const QColor muted = mutedText();
    const QPalette palette = QGuiApplication::palette();
    const QColor window = palette.color(palette.currentColorGroup(), QPalette::Window);
    return themeColorsContrast(faint, window) <= themeColorsContrast(muted, window) ? faint : muted;
}

QColor ThemeColors::successText() const
{
    return readable(success());
}

QColor ThemeColors::warningText() const
{
    // Read on its own wash too, as the message box's mark is.
    return readableOn(warningAmber(), warningWash());
}

QColor ThemeColors::errorText() const
{
    return readableOn(errorRed(), errorWash());
}

QColor ThemeColors::goldText() const
{
    // Deepened on a light theme to the dark gold that stands on a light
    // page, then moved on until it reads.
    return readable(themeIsDark() ? gold() : QColor(0xb8, 0x86, 0x0b));
}

QColor ThemeColors::fillUnderText(const QColor& color) const
{
    if (color.rgb() == success().rgb())
        return successFill();
    // Yellow and orange grounds read at 2-3:1 under white: the same hue,
    // deeper, until the white text reads with a little room.
    QColor fill = color.toHsl();
    const float hue = fill.hslHueF();
    const float saturation = fill.hslSaturationF();
    for (float lightness = fill.lightnessF(); lightness > 0.0f; lightness -= 0.01f) {
        fill = QColor::fromHslF(hue, saturation, lightness, color.alphaF());
        if (themeColorsContrast(Qt::white, fill) >= 4.6)
            return lightness == color.lightnessF() ? color : fill.toRgb();
    }
    return QColor(Qt::black);
}

QColor ThemeColors::inkOn(const QColor& fill, const QColor& preferred) const
{
    if (themeColorsContrast(preferred, fill) >= 4.6)
        return preferred;
    // Black, not a softer dark: on the middle tones (orange-red, purple) only
    // black or white reads, and of those the one with more room.
    const QColor dark(Qt::black);
    return themeColorsContrast(dark, fill) >= themeColorsContrast(Qt::white, fill) ? dark : QColor(Qt::white);
}

QColor ThemeColors::readable(const QColor& color) const
{
    // With room for the cards and tints that pages draw a shade off the
    // theme's grounds.
    return readableOnTheme(color, QGuiApplication::palette(), 5.5);
}

QColor ThemeColors::readableOn(const QColor& color, const QColor& chip, const QColor& row) const
{
    const QColor onPage = readable(color);
    const QList<QColor> grounds = shadedGrounds(chip, row);
    if (readsOnAll(onPage, grounds))
        return onPage;
    // Else the given colour moved in lightness, in its own hue and
    // saturation: mixed further with white, a tint on a dark theme's chip
    // would end nearly white, its colour lost.
    const bool dark = themeIsDark();
    const QColor hsl = color.toHsl();
    const float hue = std::max(0.0f, hsl.hslHueF());
    for (int step = 1; step <= 100; ++step) {
        const float lightness = hsl.lightnessF() + (dark ? step : -step) / 100.0f;
        if (lightness < 0.0f || lightness > 1.0f)
            break;
        const QColor candidate = QColor::fromHslF(hue, hsl.hslSaturationF(), lightness).toRgb();
        if (readsOnAll(candidate, grounds))
            return candidate;
    }
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}

QString ThemeColors::links(const QString& html, const QColor& color) const
{
    static const QRegularExpression anchor(QStringLiteral("<a(\\s)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString result = html;
    result.replace(anchor, QStringLiteral("<a style=\"color:%1\"\\1").arg(color.name(QColor::HexRgb)));
    return result;
}

QString ThemeColors::readableSpans(const QString& html) const
{
    static const QRegularExpression inlineColour(
        QStringLiteral("(style\\s*=\\s*\"[^\"]*(?<![-\\w])color\\s*:\\s*)(#[0-9a-fA-F]{6})"));
    QString result;
    qsizetype last = 0;
    for (auto it = inlineColour.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(html).mid(last, match.capturedStart(2) - last);
        result += readable(QColor(match.captured(2))).name(QColor::HexRgb);
        last = match.capturedEnd(2);
    }
    result += QStringView(html).mid(last);
    return result;
}

QColor ThemeColors::tint(double alpha)
{
    const QPalette palette = QGuiApplication::palette();
    QColor ink = palette.color(palette.currentColorGroup(), QPalette::WindowText);
    ink.setAlphaF(float(alpha));
    return ink;
}

QColor ThemeColors::accent(double alpha)
{
    const QPalette palette = QGuiApplication::palette();
    QColor accent = palette.color(palette.currentColorGroup(), QPalette::Highlight);
    accent.setAlphaF(float(alpha));
    return accent;
}

QColor ThemeColors::overWindow(double alpha)
{
    const QPalette palette = QGuiApplication::palette();
    const QPalette::ColorGroup group = palette.currentColorGroup();
    return themeColorsMix(palette.color(group, QPalette::Window), palette.color(group, QPalette::WindowText), alpha);
}

QColor ThemeColors::washOf(const QColor& color, double alpha)
{
    QColor wash = color;
    wash.setAlphaF(float(alpha));
    return wash;
}

bool ThemeColors::darkTheme()
{
    return themeIsDark();
}

QColor ThemeColors::challengeCardHover() const
{
    // Laid over the card's own base colour, so it stays opaque.
    const QPalette palette = QGuiApplication::palette();
    const QPalette::ColorGroup group = palette.currentColorGroup();
    return themeColorsMix(palette.color(group, QPalette::Base), palette.color(group, QPalette::WindowText), 0.05);
}

QColor ThemeColors::switchTrackOnPressed() const
{
    const QPalette palette = QGuiApplication::palette();
    return palette.color(palette.currentColorGroup(), QPalette::Highlight).darker(110);
}

QColor ThemeColors::informationWash() const
{
    return washOf(information(), 0.16);
}

QColor ThemeColors::veil() const
{
    const QPalette palette = QGuiApplication::palette();
    return washOf(palette.color(palette.currentColorGroup(), QPalette::Window), 0.8);
}

QColor ThemeColors::labelVeil() const
{
    const QPalette palette = QGuiApplication::palette();
    return washOf(palette.color(palette.currentColorGroup(), QPalette::Window), 0.85);
}

QColor ThemeColors::windowClear() const
{
    const QPalette palette = QGuiApplication::palette();
    QColor window = palette.color(palette.currentColorGroup(), QPalette::Window);
    window.setAlpha(0);
    return window;
}

QColor ThemeColors::accentHover() const
{
    const QPalette palette = QGuiApplication::palette();
    return palette.color(palette.currentColorGroup(), QPalette::Highlight).lighter(108);
}

QColor ThemeColors::accentPressed() const
{
    const QPalette palette = QGuiApplication::palette();
    return palette.color(palette.currentColorGroup(), QPalette::Highlight).darker(115);
}

QColor ThemeColors::knobPressed() const
{
    const QPalette palette = QGuiApplication::palette();
    return palette.color(palette.currentColorGroup(), QPalette::Button).darker(115);
}

QColor ThemeColors::buttonHover() const
{
    const QPalette palette = QGuiApplication::palette();
    return palette.color(palette.currentColorGroup(), QPalette::Button).lighter(115);
}

QColor ThemeColors::profileRange() const
{
    const QPalette palette = QGuiApplication::palette();
    const QPalette::ColorGroup group = palette.currentColorGroup();
    return themeColorsMix(palette.color(group, QPalette::Base), palette.color(group, QPalette::Highlight), 0.4);
}

QColor ThemeColors::modalScrim() const
{
    // A light page needs less to fall back behind the sheet.
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, themeIsDark() ? 0.6f : 0.4f);
}

qreal ThemeColors::fontStep(qreal points)
{
    return QGuiApplication::font().pointSizeF() + points;
}

bool ThemeColors::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance()
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ApplicationFontChange))
        emit changed();
    return QObject::eventFilter(watched, event);
}

namespace {

// One watch on the application's palette for all the items that copy it.
ThemeColors* applicationPaletteWatch()
{
    static QPointer<ThemeColors> watch;
    if (!watch) {
        watch = new ThemeColors;
        watch->setParent(QCoreApplication::instance());
    }
    return watch;
}

} // namespace

ThemePalette::ThemePalette(QObject* target)
    : QObject(target)
{
    connect(applicationPaletteWatch(), &ThemeColors::changed, this, &ThemePalette::apply);
}

ThemePalette* ThemePalette::qmlAttachedProperties(QObject* target)
{
    return new ThemePalette(target);
}

void ThemePalette::setRoles(Roles roles)
{
    if (roles == m_roles)
        return;
    m_roles = roles;
    apply();
    emit rolesChanged();
}

void ThemePalette::apply()
{
    // Items, windows and popups all have a "palette" property; writing its
    // roles here is what "palette.window: ..." does in QML, for every colour
    // group at once.
    QObject* palette = parent() ? parent()->property("palette").value<QObject*>() : nullptr;
    if (!palette)
        return;
    const QPalette theme = QGuiApplication::palette();
    const auto copy = [&](const char* name, QPalette::ColorRole role) {
        palette->setProperty(name, theme.color(QPalette::Active, role));
    };
    if (m_roles & Controls) {
        copy("window", QPalette::Window);
        copy("windowText", QPalette::WindowText);
        copy("base", QPalette::Base);
        copy("alternateBase", QPalette::AlternateBase);
        copy("text", QPalette::Text);
        copy("button", QPalette::Button);
        copy("buttonText", QPalette::ButtonText);
        copy("highlight", QPalette::Highlight);
        copy("highlightedText", QPalette::HighlightedText);
        copy("mid", QPalette::Mid);
    }
    if (m_roles & Shades) {
        copy("light", QPalette::Light);
        copy("midlight", QPalette::Midlight);
        copy("dark", QPalette::Dark);
        copy("shadow", QPalette::Shadow);
    }
    if (m_roles & Link)
        palette->setProperty("link", themeLink());
    if (m_roles & LinkVisited)
        palette->setProperty("linkVisited", themeLinkVisited());
    if (m_roles & BrightText)
        palette->setProperty("brightText", themeBrightText());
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
