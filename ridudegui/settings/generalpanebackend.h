#pragma once

#include "config/velomirasettings.h"
#include "ridudegui/settings/settingspane.h"

#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>

namespace velomira::network {
class VelomiraAccountHandler;
class VelomiraApiClient;
} // namespace velomira::network
namespace velomira::util {
class LogUploader;
}

namespace velomira::ridudegui {

// The General pane: unit system, theme, language, start screen, where and
// how ride files are saved, and the rider's logs for support.
class GeneralPaneBackend : public velomira::ridudegui::SettingsPane
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings host makes the panes' back-ends")
    VELOMIRA_GENERAL_SETTINGS(VELOMIRA_STORED_FIELD, VELOMIRA_STORED_FIELD)
    Q_PROPERTY(QString unitSystem READ unitSystem WRITE setUnitSystem NOTIFY unitSystemChanged)
    Q_PROPERTY(QString currentThemeId READ currentThemeId WRITE setCurrentThemeId NOTIFY currentThemeIdChanged)
    Q_PROPERTY(QVariantList availableThemes READ availableThemes CONSTANT)
    Q_PROPERTY(QVariantList availableLanguages READ availableLanguages CONSTANT)
    Q_PROPERTY(bool uploadInProgress READ uploadInProgress NOTIFY uploadInProgressChanged)
    Q_PROPERTY(QString uploadStatusText READ uploadStatusText NOTIFY uploadStatusTextChanged)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)

public:
    GeneralPaneBackend(velomira::config::VelomiraSettings& settings, QObject* parent = nullptr);

    // The folder the translation files are listed from (":/i18n" unless a test says otherwise).
    void setTranslationFolder(const QString& folder) { m_translationFolder = folder; }
    // The web service that hands out upload links and tells support, and the
    // account whose logs they are. Without them an upload fails for want of links.
    void setLogServices(velomira::network::VelomiraApiClient* client,
                        const velomira::network::VelomiraAccountHandler* accountHandler);
    // Further set-up of each log uploader before it starts (tests trust their own storage server).
    void setUploaderSetup(std::function<void(velomira::util::LogUploader&)> setup) { m_setupUploader = std::move(setup); }

    QString unitSystem() const;
    QString currentThemeId() const;
    QVariantList availableThemes() const;
    QVariantList availableLanguages() const;
    bool uploadInProgress() const { return m_uploadInProgress; }
    QString uploadStatusText() const { return m_uploadStatusText; }
    // The address riders are asked to e-mail a log bundle to (setting "supportEmail").
    QString supportEmail() const;

    Q_INVOKABLE void pickTcxFolder();
    Q_INVOKABLE void rerunSetupWizard();
    Q_INVOKABLE void uploadLogs(const QString& description = QString());
    Q_INVOKABLE void saveLogsToFile(const QString& description = QString());

public slots:
    void setUnitSystem(const QString& unit);
    void setCurrentThemeId(const QString& themeId);

signals:
    void unitSystemChanged();
    void currentThemeIdChanged();
    void pickTcxFolderRequested();
    void languageChangeRequiresRestart();
    void runSetupWizardRequested();
    void uploadInProgressChanged();
    void uploadStatusTextChanged();
    void uploadFinished(bool success, const QString& summary);

protected:
    void fieldWritten(const char* field) override;

private:
    velomira::util::LogUploader* startUploader(const QString& status);
    void endUpload(bool success, const QString& status, const QString& summary);
    void setUploadStatus(const QString& text);
    int userId() const;
    QString userName() const;

    velomira::config::VelomiraSettings& m_settings;
    QString m_translationFolder = QStringLiteral(":/i18n");
    QPointer<velomira::network::VelomiraApiClient> m_api;
    const velomira::network::VelomiraAccountHandler* m_accountHandler = nullptr;
    std::function<void(velomira::util::LogUploader&)> m_setupUploader;
    QPointer<velomira::util::LogUploader> m_uploader;
    bool m_uploadInProgress = false;
    QString m_uploadStatusText;
};

} // namespace velomira::ridudegui
