#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

namespace velomira::config {
class VelomiraSettings;
}

// The General pane: unit system, theme, language, start screen and where and
// how ride files are saved.
class GeneralPaneBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString unitSystem READ unitSystem WRITE setUnitSystem NOTIFY unitSystemChanged)
    Q_PROPERTY(QString currentThemeId READ currentThemeId WRITE setCurrentThemeId NOTIFY currentThemeIdChanged)
    Q_PROPERTY(QVariantList availableThemes READ availableThemes)
    Q_PROPERTY(QString currentLanguageCode READ currentLanguageCode WRITE setCurrentLanguageCode NOTIFY
                   currentLanguageCodeChanged)
    Q_PROPERTY(QVariantList availableLanguages READ availableLanguages)
    Q_PROPERTY(QString startScreen READ startScreen WRITE setStartScreen NOTIFY startScreenChanged)
    Q_PROPERTY(QString tcxFolder READ tcxFolder WRITE setTcxFolder NOTIFY tcxFolderChanged)
    Q_PROPERTY(bool saveTcxAlongsideFit READ saveTcxAlongsideFit WRITE setSaveTcxAlongsideFit NOTIFY
                   saveTcxAlongsideFitChanged)

public:
    GeneralPaneBackend(velomira::config::VelomiraSettings& settings, QObject* parent = nullptr);

    // The folder the translation files are listed from (":/i18n" unless a test says otherwise).
    void setTranslationFolder(const QString& folder) { m_translationFolder = folder; }

    QString unitSystem() const;
    QString currentThemeId() const;
    QVariantList availableThemes() const;
    QString currentLanguageCode() const;
    QVariantList availableLanguages() const;
    QString startScreen() const;
    QString tcxFolder() const;
    bool saveTcxAlongsideFit() const;

    Q_INVOKABLE void pickTcxFolder();
    Q_INVOKABLE void rerunSetupWizard();

public slots:
    void setUnitSystem(const QString& unit);
    void setCurrentThemeId(const QString& themeId);
    void setCurrentLanguageCode(const QString& code);
    void setStartScreen(const QString& screen);
    void setTcxFolder(const QString& absolutePath);
    void setSaveTcxAlongsideFit(bool enabled);
    void refreshAll();

signals:
    void unitSystemChanged();
    void currentThemeIdChanged();
    void currentLanguageCodeChanged();
    void startScreenChanged();
    void tcxFolderChanged();
    void saveTcxAlongsideFitChanged();
    void pickTcxFolderRequested();
    void languageChangeRequiresRestart();
    void runSetupWizardRequested();

private:
    velomira::config::VelomiraSettings& m_settings;
    QString m_translationFolder = QStringLiteral(":/i18n");
};
