/*
 * Defines the built-in colour themes and puts one of them on the running application. The palette
 * functions hand their colours by position to one builder, and the theme table keeps pointers to
 * these functions, so a palette is built when a theme is applied and not when the table is filled.
 * Applying looks the id up in that table, then pushes the palette to the application, the style
 * sheet and the widgets that already exist.
 */
#include "config/themes.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

#include <array>

namespace velomira::config {

namespace {

// The colours of one palette in the order the builder sets them.
struct PaletteColours
{
    // The palette functions fill this struct by position, and the members all have the same type,
    // so the compiler cannot notice a swap. Changing the order here means changing it in each
    // palette list. For lightPalette() the eleventh and twelfth entries, both #1976D2, are the
    // link and the highlight.
    QColor window, windowText, base, alternateBase, toolTipBase, toolTipText, text, button, buttonText, brightText,
        link, highlight, highlightedText, disabledText, disabledButtonText;
};

QPalette paletteOf(const PaletteColours& c)
{
    QPalette palette;
    palette.setBrush(QPalette::All, QPalette::Window, c.window);
    palette.setBrush(QPalette::All, QPalette::WindowText, c.windowText);
    palette.setBrush(QPalette::All, QPalette::Base, c.base);
    palette.setBrush(QPalette::All, QPalette::AlternateBase, c.alternateBase);
    palette.setBrush(QPalette::All, QPalette::ToolTipBase, c.toolTipBase);
    palette.setBrush(QPalette::All, QPalette::ToolTipText, c.toolTipText);
    palette.setBrush(QPalette::All, QPalette::Text, c.text);
    palette.setBrush(QPalette::All, QPalette::Button, c.button);
    palette.setBrush(QPalette::All, QPalette::ButtonText, c.buttonText);
    palette.setBrush(QPalette::All, QPalette::BrightText, c.brightText);
    palette.setBrush(QPalette::All, QPalette::Link, c.link);
    palette.setBrush(QPalette::All, QPalette::Highlight, c.highlight);
    palette.setBrush(QPalette::All, QPalette::HighlightedText, c.highlightedText);
    // These two must come after the calls above: QPalette::All also covers the Disabled group, so
    // the normal text colours would otherwise overwrite the greyed ones.
    palette.setBrush(QPalette::Disabled, QPalette::Text, c.disabledText);
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, c.disabledButtonText);
    return palette;
}

QColor hex(const char* text)
{
    return QColor(QLatin1String(text));
}

QColor trailblazerGreen()
{
    // lighter(150) raises the HSV value by half. Pure green is already at the maximum, so Qt takes
    // the excess from the saturation instead, which gives a paler green with red and blue at about
    // half. Going through rgb() leaves plain 8-bit channels.
    return QColor(QColor(0, 255, 0).lighter(150).rgb());
}

QPalette lightPalette()
{
    return paletteOf({hex("#F5F5F7"), hex("#1C1C1E"), hex("#FFFFFF"), hex("#EBEBF0"), hex("#FFFFE6"), hex("#1C1C1E"),
                      hex("#1C1C1E"), hex("#EEEEF0"), hex("#1C1C1E"), hex("#DC1E1E"), hex("#1976D2"), hex("#1976D2"),
                      Qt::white, hex("#A0A0A5"), hex("#A0A0A5")});
}

QPalette lightForestPalette()
{
    return paletteOf({hex("#F5F7F4"), hex("#1A2E1A"), hex("#FFFFFF"), hex("#E8EFE6"), hex("#FFFFFF"), hex("#1A2E1A"),
                      hex("#1A2E1A"), hex("#E8EFE6"), hex("#1A2E1A"), hex("#C83C3C"), hex("#2D6A2D"), hex("#2D6A2D"),
                      Qt::white, hex("#7A9A7A"), hex("#7A9A7A")});
}

QPalette alpinePalette()
{
    // Links use the darker #0284C7 here, while the highlight is #0EA5E9, the colour the theme
    // table repeats as the swatch.
    return paletteOf({hex("#F8FAFF"), hex("#0F1F3D"), hex("#FFFFFF"), hex("#EEF4FF"), hex("#FFFFFF"), hex("#0F1F3D"),
                      hex("#0F1F3D"), hex("#EEF4FF"), hex("#0F1F3D"), hex("#DC2626"), hex("#0284C7"), hex("#0EA5E9"),
                      hex("#0C2337"), hex("#7A9AB8"), hex("#7A9AB8")});
}

QPalette sunrisePalette()
{
    return paletteOf({hex("#FCF7F0"), hex("#322620"), hex("#FFFBF5"), hex("#F5EADE"), hex("#FFE8D5"), hex("#322620"),
                      hex("#322620"), hex("#F5EADE"), hex("#322620"), hex("#C83C3C"), hex("#D86632"), hex("#FF8A4C"),
                      hex("#322620"), hex("#AFA091"), hex("#AFA091")});
}

QPalette darkSlatePalette()
{
    return paletteOf({hex("#1C1C28"), hex("#E8E8F8"), hex("#23233A"), hex("#2E2E4A"), hex("#2E2E4A"), hex("#E8E8F8"),
                      hex("#E8E8F8"), hex("#2E2E4A"), hex("#E8E8F8"), hex("#CC4488"), hex("#00C9A7"), hex("#00C9A7"),
                      hex("#121E1C"), hex("#6666AA"), hex("#6666AA")});
}

QPalette midnightBluePalette()
{
    return paletteOf({hex("#0A0F1E"), hex("#E2E8F0"), hex("#0F1729"), hex("#162040"), hex("#162040"), hex("#E2E8F0"),
                      hex("#E2E8F0"), hex("#162040"), hex("#E2E8F0"), hex("#EF4444"), hex("#3B82F6"), hex("#3B82F6"),
                      hex("#0A0F1E"), hex("#64748B"), hex("#64748B")});
}

QPalette darkCarbonPalette()
{
    return paletteOf({hex("#0F1117"), hex("#E6EDF3"), hex("#161B22"), hex("#21262D"), hex("#21262D"), hex("#E6EDF3"),
                      hex("#E6EDF3"), hex("#21262D"), hex("#E6EDF3"), hex("#F85149"), hex("#FF6B2B"), hex("#FF6B2B"),
                      hex("#201000"), hex("#6E7681"), hex("#6E7681")});
}

QPalette adrenalinePalette()
{
    return paletteOf({hex("#111111"), hex("#F5F5F5"), hex("#1A1A1A"), hex("#222222"), hex("#222222"), hex("#F5F5F5"),
                      hex("#F5F5F5"), hex("#222222"), hex("#F5F5F5"), hex("#FFC850"), hex("#DC2626"), hex("#DC2626"),
                      Qt::white, hex("#737373"), hex("#737373")});
}

QPalette trailblazerPalette()
{
    const QColor green = trailblazerGreen();
    const QColor darkGrey(0x80, 0x80, 0x80);
    // The paler green fills tooltips and selections, both with black text on it; links keep the
    // full green.
    return paletteOf({hex("#353535"), Qt::white, hex("#0F0F0F"), hex("#353535"), green, Qt::black, Qt::white,
                      hex("#353535"), Qt::white, QColor(255, 0, 0), QColor(0, 255, 0), green, Qt::black, darkGrey,
                      darkGrey});
}

} // namespace

const std::vector<Theme>& availableThemes()
{
    // Each swatch repeats the highlight colour of its palette, so a new highlight has to be
    // entered in both places. QT_TRANSLATE_NOOP merely marks a name for the translation tools; the
    // stored text stays untranslated.
    static const std::vector<Theme> themes{
        {"light", QT_TRANSLATE_NOOP("SettingsDialog", "Light"), hex("#1976D2"), false, &lightPalette},
        {"light_forest", QT_TRANSLATE_NOOP("SettingsDialog", "Light Forest"), hex("#2D6A2D"), false, &lightForestPalette},
        {"alpine", QT_TRANSLATE_NOOP("SettingsDialog", "Alpine"), hex("#0EA5E9"), false, &alpinePalette},
        {"sunrise", QT_TRANSLATE_NOOP("SettingsDialog", "Sunrise"), hex("#FF8A4C"), false, &sunrisePalette},
        {"dark_slate", QT_TRANSLATE_NOOP("SettingsDialog", "Dark Slate"), hex("#00C9A7"), true, &darkSlatePalette},
        {"midnight_blue", QT_TRANSLATE_NOOP("SettingsDialog", "Midnight Blue"), hex("#3B82F6"), true,
         &midnightBluePalette},
        {"dark_carbon", QT_TRANSLATE_NOOP("SettingsDialog", "Dark Carbon"), hex("#FF6B2B"), true, &darkCarbonPalette},
        {"adrenaline", QT_TRANSLATE_NOOP("SettingsDialog", "Adrenaline"), hex("#DC2626"), true, &adrenalinePalette},
        {"trailblazer", QT_TRANSLATE_NOOP("SettingsDialog", "Trailblazer"), trailblazerGreen(), true,
         &trailblazerPalette},
    };
    return themes;
}

// Returns a pointer into the static table, which callers must not delete, or null when no id
// matches.
const Theme* findThemeById(const QByteArray& id)
{
    const QByteArray wanted = id == "dark" ? QByteArray("dark_slate") : id;
    for (const Theme& theme : availableThemes()) {
        if (theme.id == wanted)
            return &theme;
    }
    return nullptr;
}

QByteArray defaultThemeId()
{
    // This id must stay in the table: applyTheme() uses the result of looking it up without
    // another null check.
    return QByteArrayLiteral("dark_slate");
}

void applyTheme(QApplication& app, const QByteArray& id)
{
    const Theme* theme = findThemeById(id);
    if (!theme)
        theme = findThemeById(defaultThemeId());
    const QPalette palette = theme->buildPalette();
    // Fusion draws from the palette on all platforms, whereas native styles may ignore parts of
    // it. The application takes ownership of the style object.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(palette);
    QGuiApplication::setPalette(palette);
    // Style sheets accept the "#rrggbb" form, for example "#00ff00" for the trailblazer links.
    const QString link = palette.color(QPalette::Link).name(QColor::HexRgb);
    app.setStyleSheet(QStringLiteral("QLabel a { color: %1; text-decoration: none; font-weight: bold; }"
                                     "QLabel a:hover { text-decoration: underline; }"
                                     "QToolTip { max-width: 400px; }")
                          .arg(link));
    // A widget with a palette of its own does not fully follow the application's, so existing
    // widgets, hidden ones included, get the new palette directly.
    for (QWidget* widget : QApplication::allWidgets()) {
        widget->setPalette(palette);
        widget->update();
    }
}

} // namespace velomira::config
