#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace velomira::util {

struct UpdateError
{
    QString description;
    QString domain;
    int code = 0;
    QString userInfo;
};

struct UpdateItem
{
    QString version;
    QString displayVersion;
    QUrl infoUrl;
};

// What the update framework calls back; every callback runs on the GUI thread.
class UpdaterDelegate
{
public:
    virtual ~UpdaterDelegate() = default;
    virtual QString feedUrlString() = 0;
    virtual void didFailToStart(const UpdateError* error) = 0;
    virtual void didFinishLoadingAppcast() = 0;
    virtual void didFindValidUpdate(const UpdateItem& item) = 0;
    virtual void didNotFindUpdate() = 0;
    virtual void didAbortWithError(const UpdateError* error) = 0;
    virtual void userDidCancelDownload(const UpdateItem& item) = 0;
    virtual void willInstallUpdate(const UpdateItem& item) = 0;
    virtual void didInstallUpdate(const UpdateItem& item) = 0;
};

// The platform's software-update framework, reduced to what the checker needs.
class UpdateFramework
{
public:
    virtual ~UpdateFramework() = default;
    virtual QString name() const = 0;
    // Diagnostics: where the framework's own files are, if it has any.
    virtual std::optional<QString> bundlePath() const = 0;
    // Null when the framework cannot make a controller.
    virtual bool createController(UpdaterDelegate* delegate) = 0;
    virtual bool hasUpdater() const = 0;
    // Starts the updater; an error when it cannot start.
    virtual std::optional<UpdateError> startUpdater() = 0;
    virtual void checkForUpdates() = 0;
    virtual void checkForUpdatesInBackground() = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual bool sessionInProgress() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual std::optional<QDateTime> lastUpdateCheckDate() const = 0;
};

// The framework of this platform: reads the feed over https, compares the
// newest item's version with the running one and reports through the
// delegate. It downloads and installs nothing.
class FeedUpdateFramework : public QObject, public UpdateFramework
{
    Q_OBJECT

public:
    explicit FeedUpdateFramework(const QString& runningVersion, QObject* parent = nullptr);
    ~FeedUpdateFramework() override;

    // An extra trusted CA certificate for the feed's host (a setting; tests use it).
    void addCaCertificates(const QList<QSslCertificate>& certificates);

    QString name() const override { return QStringLiteral("FeedUpdater"); }
    std::optional<QString> bundlePath() const override { return std::nullopt; }
    bool createController(UpdaterDelegate* delegate) override;
    bool hasUpdater() const override { return m_delegate != nullptr; }
    std::optional<UpdateError> startUpdater() override;
    void checkForUpdates() override;
    void checkForUpdatesInBackground() override;
    bool canCheckForUpdates() const override { return m_started && !m_reply; }
    bool sessionInProgress() const override { return m_reply != nullptr; }
    bool automaticallyChecksForUpdates() const override { return true; }
    std::optional<QDateTime> lastUpdateCheckDate() const override { return m_lastCheck; }

    // The newest item of an appcast document, if any.
    static std::optional<UpdateItem> newestItem(const QByteArray& appcast);
    // Whether version a is newer than version b (numeric parts compared in order).
    static bool isNewer(const QString& a, const QString& b);

signals:
    void checkFinished();

private:
    void startCheck();
    void onFinished();

    QString m_runningVersion;
    QNetworkAccessManager* m_network;
    QList<QSslCertificate> m_extraCa;
    UpdaterDelegate* m_delegate = nullptr;
    bool m_started = false;
    QNetworkReply* m_reply = nullptr;
    std::optional<QDateTime> m_lastCheck;
};

} // namespace velomira::util
