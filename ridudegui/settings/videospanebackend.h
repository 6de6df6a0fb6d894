#pragma once

#include "config/velomirasettings.h"
#include "ridudegui/settings/settingspane.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velomira::network {
class VelomiraAccountHandler;
}
namespace velomira::util {
class PreDownloadManager;
class RideManager;
} // namespace velomira::util

namespace velomira::ridudegui {

// The Videos pane: download region, video quality, the pre-download folder and
// its move, and the local video folders.
class VideosPaneBackend : public velomira::ridudegui::SettingsPane
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings host makes the panes' back-ends")
    VELOMIRA_VIDEOS_SETTINGS(VELOMIRA_STORED_FIELD, VELOMIRA_STORED_FIELD)
    Q_PROPERTY(QVariantList availableRegions READ availableRegions CONSTANT)
    Q_PROPERTY(QString videoQuality READ videoQuality WRITE setVideoQuality NOTIFY videoQualityChanged)
    Q_PROPERTY(bool fourKAvailable READ fourKAvailable CONSTANT)
    Q_PROPERTY(QString downloadLocationPath READ downloadLocationPath NOTIFY downloadLocationPathChanged)
    Q_PROPERTY(QStringList localVideoFolders READ localVideoFolders NOTIFY localVideoFoldersChanged)
    Q_PROPERTY(bool downloadMoveBusy READ downloadMoveBusy NOTIFY downloadMoveChanged)
    Q_PROPERTY(QString downloadMoveMessage READ downloadMoveMessage NOTIFY downloadMoveChanged)
    Q_PROPERTY(bool downloadMoveFailed READ downloadMoveFailed NOTIFY downloadMoveChanged)
    Q_PROPERTY(QString refusedFilesMessage READ refusedFilesMessage NOTIFY refusedFilesMessageChanged)

public:
    VideosPaneBackend(velomira::config::VelomiraSettings& settings,
                      velomira::network::VelomiraAccountHandler& accountHandler,
                      velomira::util::RideManager* rideManager, velomira::util::PreDownloadManager* preDownloadManager,
                      QObject* parent = nullptr);

    QVariantList availableRegions() const;
    QString videoQuality() const;
    bool fourKAvailable() const { return true; }
    QString downloadLocationPath() const;
    QStringList localVideoFolders() const;
    bool downloadMoveBusy() const { return m_moveBusy; }
    QString downloadMoveMessage() const { return m_moveMessage; }
    bool downloadMoveFailed() const { return m_moveFailed; }
    // The ride files of the video folders that the last import refused, each with its reason;
    // empty when it refused none.
    QString refusedFilesMessage() const;

    // Whether two folder paths name the same folder, in the file system's own
    // letter case rules.
    static bool sameFolder(const QString& a, const QString& b);

    Q_INVOKABLE void addVideoFolder();
    Q_INVOKABLE void removeVideoFolderAt(int index);
    Q_INVOKABLE void pickDownloadLocation();
    Q_INVOKABLE void runDownloadTest();

public slots:
    void setVideoQuality(const QString& quality);
    void tryAddVideoFolder(const QString& absolutePath);
    void setDownloadLocation(const QString& absolutePath);
    void refreshAfterDownloadTest();
    void refreshAll() override;

signals:
    void videoQualityChanged();
    void downloadLocationPathChanged();
    void localVideoFoldersChanged();
    void downloadMoveChanged();
    void refusedFilesMessageChanged();
    void requestAddVideoFolder();
    void requestPickDownloadLocation();
    void requestDownloadTest();
    void videoFolderAlreadyExists();

private:
    void setMoveState(bool busy, bool failed, const QString& message);
    void onMoveFinished(bool ok, int movedCount, const QString& error);
    void importLocalRides();

    velomira::config::VelomiraSettings& m_settings;
    QPointer<velomira::util::RideManager> m_rideManager;
    QPointer<velomira::util::PreDownloadManager> m_preDownloadManager;
    QString m_moveTarget;
    bool m_moveBusy = false;
    QString m_moveMessage;
    bool m_moveFailed = false;
};

} // namespace velomira::ridudegui
