#include "ridudegui/details/ridedownloads.h"

#include "video/predownloader.h"
#include "video/predownloadmanager.h"

namespace velomira::ridudegui {

using velomira::model::RealLifeVideo;

ManagerRideDownloads::ManagerRideDownloads(velomira::util::PreDownloadManager& manager, QObject* parent)
    : RideDownloads(parent)
    , m_manager(manager)
{
    using velomira::util::PreDownloadManager;
    connect(&m_manager, &PreDownloadManager::downloadStarted, this, &RideDownloads::downloadStarted);
    connect(&m_manager, &PreDownloadManager::progress, this, &RideDownloads::progress);
    connect(&m_manager, &PreDownloadManager::finished, this, &RideDownloads::finished);
    connect(&m_manager, &PreDownloadManager::sizeTooBig, this, &RideDownloads::sizeTooBig);
    connect(&m_manager, &PreDownloadManager::downloadFailed, this, &RideDownloads::downloadFailed);
    connect(&m_manager, &PreDownloadManager::preDownloadRemoved, this, &RideDownloads::preDownloadRemoved);
    connect(&m_manager, &PreDownloadManager::preDownloadsChanged, this, &RideDownloads::preDownloadsChanged);
    connect(&m_manager, &PreDownloadManager::unableToRemoveDownload, this, &RideDownloads::unableToRemoveDownload);
}

bool ManagerRideDownloads::listReceived() const { return m_manager.downloadListOk(); }
bool ManagerRideDownloads::present(const RealLifeVideo& rlv) const { return m_manager.isPreDownloadPresentOnThisComputer(rlv); }
bool ManagerRideDownloads::complete(const RealLifeVideo& rlv) const { return m_manager.isDownloadComplete(rlv); }
bool ManagerRideDownloads::shared(const RealLifeVideo& rlv) const { return m_manager.isDownloadSharedFromOtherUser(rlv); }
bool ManagerRideDownloads::active(const RealLifeVideo& rlv) const { return m_manager.isDownloadBusy(rlv); }
bool ManagerRideDownloads::queued(const RealLifeVideo& rlv) const { return m_manager.isDownloadQueued(rlv); }

bool ManagerRideDownloads::paused(const RealLifeVideo& rlv) const
{
    const auto* downloader = m_manager.getCurrentDownload(rlv);
    return downloader && downloader->isPaused();
}

bool ManagerRideDownloads::hasDownloader(const RealLifeVideo& rlv) const { return m_manager.getCurrentDownload(rlv); }
bool ManagerRideDownloads::full() const { return m_manager.isDownloadBusy(); }
QString ManagerRideDownloads::currentNames() const
{
    return m_manager.currentDownloadVideoNames(false);
}
int ManagerRideDownloads::downloadedSegments(const RealLifeVideo& rlv) const { return m_manager.downloadedNrOfSegmentsForRlv(rlv); }
int ManagerRideDownloads::totalSegments(const RealLifeVideo& rlv) const { return m_manager.totalNrOfSegmentsDownloadedForRlv(rlv); }
void ManagerRideDownloads::requestList() { m_manager.requestCurrentDownloadsFromApi(); }

void ManagerRideDownloads::start(const RealLifeVideo& rlv, velomira::video::PreDownloadPrompts& prompts)
{
    m_manager.requestPreDownloadForRlv(rlv, prompts);
}

void ManagerRideDownloads::pause(const RealLifeVideo& rlv)
{
    if (auto* downloader = m_manager.getCurrentDownload(rlv))
        downloader->pause();
}

void ManagerRideDownloads::resume(const RealLifeVideo& rlv)
{
    if (auto* downloader = m_manager.getCurrentDownload(rlv))
        downloader->startDownload();
}

void ManagerRideDownloads::remove(const RealLifeVideo& rlv) { m_manager.removePreDownloadForRlv(rlv); }

} // namespace velomira::ridudegui
