#include "ridudegui/settings/generalpanebackend.h"

#include "config/themes.h"
#include "config/velomirasettings.h"
#include "model/unitconverter.h"
#include "network/servicehooks.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "util/net/loguploader.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QVariantMap>

#include <cstring>

namespace velomira::ridudegui {

namespace {
const QString kUnits = QStringLiteral("units");
const QString kImperial = QStringLiteral("Imperial");
const QString kMetric = QStringLiteral("Metric");
const QString kSupportEmail = QStringLiteral("supportEmail");
const QString kDefaultSupportEmail = QStringLiteral("support@velomira.com");

Q_LOGGING_CATEGORY(lcLogs, "velomira.settings.logs")

// The subject line names the rider's description, shortened to one line.
QString subjectFor(const QString& failure, const QString& description)
{
    QString subject = failure.isEmpty() ? QStringLiteral("log upload") : QStringLiteral("log upload FAILED");
    const QString line = description.simplified();
    if (!line.isEmpty())
        subject += QStringLiteral(" — ") + (line.size() > 60 ? line.left(60) + QStringLiteral("…") : line);
    return subject;
}

QString bodyFor(int uploaded, const QString& description, const QString& failure, const QString& bundlePath,
                const QString& supportEmail)
{
    QString body;
    if (failure.isEmpty()) {
        body = QStringLiteral("Uploaded %1 log file(s) to Wasabi -- check the velomiralogs bucket under their user "
                              "folder.\n\n")
                   .arg(uploaded);
    } else {
        body = QStringLiteral("The rider tried to upload their logs, but the upload to Wasabi FAILED -- usually an "
                              "antivirus or network filter on their side blocking our log storage.\n\nError: %1\n\n")
                   .arg(failure);
        body += bundlePath.isEmpty()
            ? QStringLiteral("The app could not save a local copy either -- ask them to zip the log files in "
                             "Documents\\Velomira and email them.\n\n")
            : QStringLiteral("The app saved a copy on their computer instead:\n%1\nAsk them to email that zip file "
                             "to")
                      .arg(bundlePath)
                + QLatin1Char(' ') + supportEmail + QStringLiteral(".\n\n");
    }
    const QString trimmed = description.trimmed();
    body += QStringLiteral("----- Issue described by the user -----\n%1\n---------------------------------------\n")
                .arg(trimmed.isEmpty() ? QStringLiteral("(the user did not provide a description)") : trimmed);
    return body;
}
} // namespace

GeneralPaneBackend::GeneralPaneBackend(velomira::config::VelomiraSettings& settings, QObject* parent)
    : SettingsPane(parent)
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
    // The theme that applying the stored id gives: the legacy "dark" and an
    // id no longer known would otherwise match no entry of the theme box.
    const velomira::config::Theme* theme = velomira::config::findThemeById(m_settings.themeId());
    return QString::fromLatin1(theme ? theme->id : velomira::config::defaultThemeId());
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

void GeneralPaneBackend::fieldWritten(const char* field)
{
    if (std::strcmp(field, "currentLanguageCode") == 0)
        emit languageChangeRequiresRestart();
}

void GeneralPaneBackend::pickTcxFolder()
{
    emit pickTcxFolderRequested();
}

void GeneralPaneBackend::rerunSetupWizard()
{
    emit runSetupWizardRequested();
}

QString GeneralPaneBackend::supportEmail() const
{
    const QString stored = m_settings.value(kSupportEmail).toString().trimmed();
    return stored.isEmpty() ? kDefaultSupportEmail : stored;
}

void GeneralPaneBackend::setLogServices(velomira::network::VelomiraApiClient* client,
                                        const velomira::network::VelomiraAccountHandler* accountHandler)
{
    m_api = client;
    m_accountHandler = accountHandler;
}

int GeneralPaneBackend::userId() const
{
    return m_accountHandler ? m_accountHandler->userProfile().apiUserProfile().id() : 0;
}

QString GeneralPaneBackend::userName() const
{
    return m_accountHandler ? m_accountHandler->userProfile().apiUserProfile().name() : QString();
}

void GeneralPaneBackend::setUploadStatus(const QString& text)
{
    if (text == m_uploadStatusText)
        return;
    m_uploadStatusText = text;
    emit uploadStatusTextChanged();
}

velomira::util::LogUploader* GeneralPaneBackend::startUploader(const QString& status)
{
    m_uploadInProgress = true;
    emit uploadInProgressChanged();
    setUploadStatus(status);
    auto* uploader = new velomira::util::LogUploader(this);
    uploader->setSupportEmail(supportEmail());
    if (m_setupUploader)
        m_setupUploader(*uploader);
    m_uploader = uploader;
    return uploader;
}

void GeneralPaneBackend::endUpload(bool success, const QString& status, const QString& summary)
{
    setUploadStatus(status);
    m_uploadInProgress = false;
    emit uploadInProgressChanged();
    emit uploadFinished(success, summary);
    if (m_uploader)
        m_uploader->deleteLater();
    m_uploader.clear();
}

void GeneralPaneBackend::uploadLogs(const QString& description)
{
    if (m_uploadInProgress)
        return;
    const bool described = !description.trimmed().isEmpty();
    auto* uploader = startUploader(tr("Uploading logs…"));
    connect(uploader, &velomira::util::LogUploader::progress, this,
            [this](int percentage) { setUploadStatus(tr("Uploading logs… %1%").arg(percentage)); });
    connect(uploader, &velomira::util::LogUploader::finished, this, [this, described](bool success, const QString& summary) {
        // Said only when the storage took every file: success is the uploader's own verdict.
        const QString status = success && described
            ? tr("Logs uploaded — your problem description was sent with them.") + QLatin1Char('\n') + summary
            : summary;
        endUpload(success, status, summary);
    });
    if (m_api) {
        uploader->uploadUrlProvider = velomira::network::logUploadUrlProvider(*m_api);
        QPointer<velomira::network::VelomiraApiClient> api(m_api);
        const QString email = supportEmail();
        uploader->supportNotifier = [api, email](int uploaded, const QString& text, const QString& failure,
                                                 const QString& bundlePath) {
            if (!api)
                return;
            QNetworkRequest request = api->createRequest(QStringLiteral("/api/user/sendemail"));
            QNetworkReply* reply = api->postJsonRequest(
                request,
                QJsonDocument(QJsonObject{{QStringLiteral("subject"), subjectFor(failure, text)},
                                          {QStringLiteral("body"), bodyFor(uploaded, text, failure, bundlePath, email)}}),
                std::chrono::milliseconds(10000));
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
                reply->deleteLater();
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (reply->error() == QNetworkReply::NoError)
                    qCInfo(lcLogs) << "Support notified of the log upload (HTTP" << status << ")";
                else
                    qCWarning(lcLogs) << "Support notification failed (HTTP" << status << "):" << reply->errorString();
            });
        };
    }
    uploader->uploadLogs(userId(), userName(), description);
}

void GeneralPaneBackend::saveLogsToFile(const QString& description)
{
    if (m_uploadInProgress)
        return;
    auto* uploader = startUploader(tr("Saving logs to file…"));
    connect(uploader, &velomira::util::LogUploader::finished, this,
            [this](bool success, const QString& summary) { endUpload(success, summary, summary); });
    uploader->saveLogsToFile(userId(), userName(), description);
}

} // namespace velomira::ridudegui
