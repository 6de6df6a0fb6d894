#include "ridudegui/settings/generalpanebackend.h"

#include "config/themes.h"
#include "config/velomirasettings.h"
#include "model/unitconverter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QVariantMap>

namespace {
const QString kUnits = QStringLiteral("units");
const QString kImperial = QStringLiteral("Imperial");
const QString kMetric = QStringLiteral("Metric");
} // namespace

GeneralPaneBackend::GeneralPaneBackend(velomira::config::VelomiraSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
{
}

QString GeneralPaneBackend::unitSystem() const
{
    return m_settings.value(kUnits).toString() == kImperial ? kImperial : kMetric;
}

void GeneralPaneBackend::setUnitSystem(const QString& unit)
{
    if (unit != kMetric && unit != kImperial)
        return;
    // Compared with the raw text, so another spelling gets overwritten.
    if (m_settings.value(kUnits).toString() == unit)
        return;
    m_settings.setValue(kUnits, unit);
    velomira::model::UnitConverter::invalidateSystemCache();
    emit unitSystemChanged();
}

QString GeneralPaneBackend::currentThemeId() const
{
    const QByteArray stored = m_settings.themeId();
    return QString::fromLatin1(stored.isEmpty() ? velomira::config::defaultThemeId() : stored);
}

QVariantList GeneralPaneBackend::availableThemes() const
{
    QVariantList themes;
    for (const velomira::config::Theme& theme : velomira::config::availableThemes())
        themes.append(QVariantMap{
            {QStringLiteral("id"), QString::fromLatin1(theme.id)},
            {QStringLiteral("displayName"), QCoreApplication::translate("SettingsDialog", theme.displayName)},
            {QStringLiteral("swatch"), theme.swatch.name(QColor::HexArgb)},
            {QStringLiteral("isDark"), theme.dark},
        });
    return themes;
}

void GeneralPaneBackend::setCurrentThemeId(const QString& themeId)
{
    qInfo().noquote() << "SETTINGSDIAG: setCurrentThemeId called id=" << themeId;
    const QByteArray id = themeId.toLatin1();
    if (id.isEmpty() || id == m_settings.themeId())
        return;
    m_settings.setThemeId(id);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        velomira::config::applyTheme(*app, id);
    emit currentThemeIdChanged();
}

QString GeneralPaneBackend::currentLanguageCode() const
{
    return m_settings.language();
}

QVariantList GeneralPaneBackend::availableLanguages() const
{
    QVariantList languages;
    const QStringList files = QDir(m_translationFolder)
                                  .entryList({QStringLiteral("velomira_*.qm")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString code = file.mid(file.indexOf(QLatin1Char('_')) + 1).section(QLatin1Char('.'), 0, 0);
        QString name;
        if (code == QLatin1String("en")) {
            name = QStringLiteral("English");
        } else {
            name = QLocale(code).nativeLanguageName();
            if (!name.isEmpty())
                name[0] = name.at(0).toUpper();
            else
                name = code;
        }
        languages.append(QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("displayName"), name}});
    }
    if (languages.isEmpty())
        languages.append(
            QVariantMap{{QStringLiteral("code"), QStringLiteral("en")}, {QStringLiteral("displayName"), QStringLiteral("English")}});
    return languages;
}

void GeneralPaneBackend::setCurrentLanguageCode(const QString& code)
{
    if (code.isEmpty() || code == currentLanguageCode())
        return;
    m_settings.setLanguage(code);
    emit currentLanguageCodeChanged();
    emit languageChangeRequiresRestart();
}

QString GeneralPaneBackend::startScreen() const
{
    return m_settings.startScreen();
}

void GeneralPaneBackend::setStartScreen(const QString& screen)
{
    if (screen == startScreen())
        return;
    m_settings.setStartScreen(screen);
    emit startScreenChanged();
}

QString GeneralPaneBackend::tcxFolder() const
{
    return m_settings.tcxFolder();
}

void GeneralPaneBackend::setTcxFolder(const QString& absolutePath)
{
    if (absolutePath.isEmpty() || absolutePath == tcxFolder())
        return;
    m_settings.setTcxFolder(absolutePath);
    emit tcxFolderChanged();
}

bool GeneralPaneBackend::saveTcxAlongsideFit() const
{
    return m_settings.saveTcxAlongsideFit();
}

void GeneralPaneBackend::setSaveTcxAlongsideFit(bool enabled)
{
    if (enabled == saveTcxAlongsideFit())
        return;
    m_settings.setSaveTcxAlongsideFit(enabled);
    emit saveTcxAlongsideFitChanged();
}

void GeneralPaneBackend::pickTcxFolder()
{
    emit pickTcxFolderRequested();
}

void GeneralPaneBackend::rerunSetupWizard()
{
    emit runSetupWizardRequested();
}

void GeneralPaneBackend::refreshAll()
{
    emit unitSystemChanged();
    emit currentThemeIdChanged();
    emit currentLanguageCodeChanged();
    emit startScreenChanged();
    emit tcxFolderChanged();
    emit saveTcxAlongsideFitChanged();
}
