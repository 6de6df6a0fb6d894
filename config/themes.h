#pragma once

#include <QByteArray>
#include <QColor>
#include <QPalette>

#include <vector>

class QApplication;

namespace velomira::config {

struct Theme
{
    QByteArray id;
    // Untranslated; shown after translation in the context "SettingsDialog".
    const char* displayName = nullptr;
    QColor swatch;
    bool dark = false;
    QPalette (*buildPalette)() = nullptr;
};

// Built once on first use, from any thread, and read-only afterwards.
const std::vector<Theme>& availableThemes();

// The legacy id "dark" finds "dark_slate"; other ids match byte for byte.
const Theme* findThemeById(const QByteArray& id);

QByteArray defaultThemeId();

// Sets the Fusion style, the theme's palette and a style sheet with its link
// colour; an empty or unknown id applies the default theme. GUI thread only.
void applyTheme(QApplication& app, const QByteArray& id);

} // namespace velomira::config
