/*
 * Manages video quality, local video folders and the download location for the Videos pane.
 * Quality and folder changes are stored first, then the rides are imported again, then the pane is
 * told. Moving the downloads is asynchronous: setDownloadLocation() checks and starts it, and
 * onMoveFinished() stores the new folder only on success. Between the two, m_moveTarget marks a
 * move this pane began.
 */
#include "ridudegui/settings/videospanebackend.h"

#include "config/velomirasettings.h"
#include "importer/ridemanager.h"
#include "model/videoinformation.h"
#include "network/velomiraaccounthandler.h"
#include "video/predownloadmanager.h"

#include <QDir>
#include <QVariantMap>

namespace velomira::ridudegui {

using velomira::model::DownloadRegion;

// Either manager may be null, and the methods that use them check for it. The account handler
// serves only the sign-in connection and is not kept.
VideosPaneBackend::VideosPaneBackend(velomira::config::VelomiraSettings& settings,
                                     velomira::network::VelomiraAccountHandler& accountHandler,
                                     velomira::util::RideManager* rideManager,
                                     velomira::util::PreDownloadManager* preDownloadManager, QObject* parent)
    : SettingsPane(parent)
    , m_settings(settings)
    , m_rideManager(rideManager)
    , m_preDownloadManager(preDownloadManager)
{
    refreshOnSignIn(accountHandler);
    if (rideManager)
        connect(rideManager, &velomira::util::RideManager::refusedLocalFilesChanged, this,
                &VideosPaneBackend::refusedFilesMessageChanged);
    if (preDownloadManager)
        connect(preDownloadManager, &velomira::util::PreDownloadManager::downloadsMoveFinished, this,
                &VideosPaneBackend::onMoveFinished);
}

// Compares cleaned path text without touching the disk, so links are not resolved.
// "/rides/x/../new/" and "/rides/new" are the same folder; "/Rides" and "/rides" are the same only
// on Windows and macOS.
bool VideosPaneBackend::sameFolder(const QString& a, const QString& b)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    constexpr Qt::CaseSensitivity rule = Qt::CaseInsensitive;
#else
    // Two folders that differ only in letter case are two folders here.
    constexpr Qt::CaseSensitivity rule = Qt::CaseSensitive;
#endif
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), rule) == 0;
}

QVariantList VideosPaneBackend::availableRegions() const
{
    QVariantList regions;
    for (DownloadRegion region : {DownloadRegion::NORTH_AMERICA, DownloadRegion::EUROPE})
        regions.append(QVariantMap{{QStringLiteral("id"), int(region)},
                                   {QStringLiteral("displayName"), velomira::model::downloadRegionName(region)}});
    return regions;
}

// The HD flag decides first: with HD off the answer is "sd", whatever the 4K flag says.
QString VideosPaneBackend::videoQuality() const
{
    if (!m_settings.hdVideoEnabled())
        return QStringLiteral("sd");
    return m_settings.fourkVideoEnabled() ? QStringLiteral("4k") : QStringLiteral("hd");
}

QString VideosPaneBackend::downloadLocationPath() const
{
    return m_settings.preDownloadSettings().downloadFolder();
}

QStringList VideosPaneBackend::localVideoFolders() const
{
    return m_settings.videoFolders();
}

QString VideosPaneBackend::refusedFilesMessage() const
{
    if (!m_rideManager || m_rideManager->refusedLocalFiles().isEmpty())
        return QString();
    return tr("Could not import:") + QLatin1Char('\n') + m_rideManager->refusedLocalFiles().join(QLatin1Char('\n'));
}

// Maps one choice onto two stored flags and writes only those that differ. Going from "sd" to "4k"
// sets the 4K flag first, and since videoQuality() reads "sd" until HD is on, "hd" never appears
// in between. An unknown text changes nothing and starts no import.
void VideosPaneBackend::setVideoQuality(const QString& quality)
{
    if (quality == QLatin1String("sd")) {
        if (m_settings.fourkVideoEnabled())
            m_settings.set4kVideoEnabled(false);
        if (m_settings.hdVideoEnabled())
            m_settings.setHdVideoEnabled(false);
    } else if (quality == QLatin1String("4k") || quality == QLatin1String("hd")) {
        const bool fourK = quality == QLatin1String("4k");
        if (m_settings.fourkVideoEnabled() != fourK)
            m_settings.set4kVideoEnabled(fourK);
        if (!m_settings.hdVideoEnabled())
            m_settings.setHdVideoEnabled(true);
    } else {
        return;
    }
    // The rides pick their video files for the quality at import.
    if (m_rideManager)
        m_rideManager->importWebRides();
    emit videoQualityChanged();
}

void VideosPaneBackend::importLocalRides()
{
    if (m_rideManager)
        m_rideManager->importLocalRides();
}

void VideosPaneBackend::addVideoFolder()
{
    emit requestAddVideoFolder();
}

// A path the settings do not accept is reported as already present, and neither the import nor the
// list signal follows.
void VideosPaneBackend::tryAddVideoFolder(const QString& absolutePath)
{
    if (absolutePath.isEmpty())
        return;
    if (!m_settings.addVideoFolder(absolutePath)) {
        emit videoFolderAlreadyExists();
        return;
    }
    importLocalRides();
    emit localVideoFoldersChanged();
}

// The index refers to the list as stored now, so it is checked against a fresh copy; a row that
// has since vanished is ignored.
void VideosPaneBackend::removeVideoFolderAt(int index)
{
    const QStringList folders = localVideoFolders();
    if (index < 0 || index >= folders.size())
        return;
    m_settings.removeVideoFolder(folders.at(index));
    importLocalRides();
    emit localVideoFoldersChanged();
}

void VideosPaneBackend::pickDownloadLocation()
{
    emit requestPickDownloadLocation();
}

void VideosPaneBackend::runDownloadTest()
{
    emit requestDownloadTest();
}

// Busy flag, failure flag and message change together under one signal, so the pane never shows a
// message with the wrong state.
void VideosPaneBackend::setMoveState(bool busy, bool failed, const QString& message)
{
    m_moveBusy = busy;
    m_moveFailed = failed;
    m_moveMessage = message;
    emit downloadMoveChanged();
}

// An empty path, the current folder or a choice made during a move is dropped silently. A missing
// manager or a running download is reported as a failure, with the stored location untouched.
void VideosPaneBackend::setDownloadLocation(const QString& absolutePath)
{
    if (absolutePath.isEmpty() || m_moveBusy)
        return;
    if (sameFolder(downloadLocationPath(), absolutePath))
        return;
    if (!m_preDownloadManager) {
        setMoveState(false, true, tr("The download location can't be changed right now (a ride or a download is "
                                     "active). Try again later."));
        return;
    }
    if (m_preDownloadManager->anyCurrentDownloads()) {
        setMoveState(false, true,
                     tr("A ride is still downloading. Wait for it to finish (or cancel it), then change the location."));
        return;
    }
    // Target and busy state are set before the move starts, because onMoveFinished() ignores a
    // result without a target and could be called before moveDownloadsTo() returns. If the move is
    // refused, both are undone.
    m_moveTarget = absolutePath;
    setMoveState(true, false, tr("Moving your downloaded rides to the new location…"));
    if (!m_preDownloadManager->moveDownloadsTo(absolutePath)) {
        m_moveTarget.clear();
        setMoveState(false, true, tr("The download location can't be changed right now (a ride or a download is "
                                     "active). Try again later."));
    }
}

// Without a target, the finished move was not started here and is ignored. On failure the stored
// folder stays as it was and the manager's error text is shown.
void VideosPaneBackend::onMoveFinished(bool ok, int movedCount, const QString& error)
{
    if (m_moveTarget.isEmpty())
        return;
    if (ok) {
        // Stored before the signal, since downloadLocationPath() reads the setting and would
        // otherwise still return the old folder.
        m_settings.preDownloadSettings().setDownloadFolder(m_moveTarget);
        emit downloadLocationPathChanged();
        setMoveState(false, false,
                     movedCount > 0 ? tr("Download location changed. %n downloaded ride(s) moved.", nullptr, movedCount)
                                    : tr("Download location changed."));
    } else {
        setMoveState(false, true, error);
    }
    m_moveTarget.clear();
}

void VideosPaneBackend::refreshAfterDownloadTest()
{
    emit currentDownloadRegionChanged();
    emit videoQualityChanged();
    emit downloadLocationPathChanged();
}

// A message is cleared only when no move is running, so progress text survives reopening the pane.
// The sign-in refresh calls the base version directly and so leaves the message alone.
void VideosPaneBackend::refreshAll()
{
    // A finished move's message is old news once the pane is shown again.
    if (!m_moveBusy && !m_moveMessage.isEmpty())
        setMoveState(false, false, QString());
    SettingsPane::refreshAll();
}

} // namespace velomira::ridudegui
