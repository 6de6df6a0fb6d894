/*
 * Puts download folders under their video file id by working through a queue of records. Each
 * record passes local checks first, and only one that passes them costs a request to the service;
 * the URL in the reply yields the old folder name. Every way a record can end, be it a skip, a
 * good or failed reply or an abandoned one, leads back to moveNextPreDownload, which takes the
 * next record or emits finished. A new exit path must do the same, or the queue stalls.
 */
#include "video/predownloadtovideofileidmover.h"

#include "config/settingsgroups.h"
#include "importer/ridemanager.h"
#include "network/velomiraapiclient.h"
#include "util/logging.h"

#include <algorithm>

using velomira::model::PreDownload;
using velomira::model::RealLifeVideo;
using velomira::model::VideoInformation;

namespace velomira::util {

namespace {

// The whole name must parse as a decimal int: "812" passes, while "812b", an empty name or a
// number too large for int does not.
bool isNumberedFolder(const QString& name)
{
    bool ok = false;
    name.toInt(&ok, 10);
    return ok;
}

// Hidden folders are not listed, and a folder that does not exist gives an empty list.
QStringList folderNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

PredownloadToVideoFileIdMover::PredownloadToVideoFileIdMover(velomira::model::DownloadRegion region,
                                                             velomira::config::PreDownloadSettings& settings,
                                                             velomira::network::VelomiraApiClient& apiClient,
                                                             const RideManager& rideManager, QObject* parent)
    : QObject(parent)
    , _region(region)
    , _settings(settings)
    , _apiClient(apiClient)
    , _rideManager(rideManager)
{
}

// One named folder is enough to queue all records, since the folder names alone do not tell which
// record they belong to. With no folders at all, all_of is true and nothing is queued. On an empty
// queue finished is emitted before this call returns, so connect to it first.
void PredownloadToVideoFileIdMover::movePredownloads(const std::vector<PreDownload>& preDownloads)
{
    const QStringList names = folderNames(_settings.downloadFolder());
    if (std::all_of(names.cbegin(), names.cend(), isNumberedFolder)) {
        qCDebug(lcUtil) << "no old-style (named) download folders -- nothing to move for" << preDownloads.size()
                        << "download(s)";
    } else {
        _preDownloads.insert(_preDownloads.end(), preDownloads.begin(), preDownloads.end());
    }
    moveNextPreDownload();
}

void PredownloadToVideoFileIdMover::moveNextPreDownload()
{
    if (_preDownloads.empty()) {
        qCDebug(lcUtil) << "_preDownloads queue is empty -> fire finished";
        emit finished();
        return;
    }
    // A copy, because pop_front destroys the element that front refers to.
    const PreDownload next = _preDownloads.front();
    _preDownloads.pop_front();
    movePredownload(next);
}

void PredownloadToVideoFileIdMover::movePredownload(const PreDownload& preDownload)
{
    const QString id = QString::number(preDownload.videoFileId());
    // The folder is read anew for each record, so a second record with the same video file id is
    // skipped once the first has been renamed.
    if (folderNames(_settings.downloadFolder()).contains(id)) {
        qCDebug(lcUtil) << "skipping cause exists" << preDownload.rlvName() << preDownload.videoFileId();
        moveNextPreDownload();
        return;
    }
    qCDebug(lcUtil) << "Renaming directory for download of" << preDownload.rlvName() << "to"
                    << preDownload.videoFileId();
    const RealLifeVideo rlv = _rideManager.rideForId(preDownload.rlvId());
    if (!rlv.isValid()) {
        qCWarning(lcUtil, "Ride with id %d and name %s is unknown", preDownload.rlvId(),
                  preDownload.rlvName().toLocal8Bit().constData());
        moveNextPreDownload();
        return;
    }
    const VideoInformation video = rlv.videoInformationWithId(preDownload.videoFileId());
    if (!video.isValid()) {
        qCWarning(lcUtil, "Ride with id %d and name %s has no video file with id %d", preDownload.rlvId(),
                  preDownload.rlvName().toLocal8Bit().constData(), preDownload.videoFileId());
        moveNextPreDownload();
        return;
    }
    auto* reply = _apiClient.retrieveVideoFilesForVideo(video, _region);
    QDir downloadFolder(_settings.downloadFolder());
    // The lambda is mutable because renameFolder takes its captured QDir by non-const reference.
    connect(reply, &velomira::network::VideoFileReply::finished, this, [this, reply, downloadFolder, preDownload]() mutable {
        reply->deleteLater();
        if (reply->statusOk())
            renameFolder(downloadFolder, preDownload, reply->completeVideoInformation());
        else
            qCWarning(lcUtil, "Unable to get video information for predownload for %s",
                      preDownload.rlvName().toLocal8Bit().constData());
        moveNextPreDownload();
    });
    // Without this the queue would stop for good and finished never come.
    connect(reply, &velomira::network::VideoFileReply::abandoned, this, [this, reply, preDownload] {
        reply->deleteLater();
        qCWarning(lcUtil, "Unable to get video information for predownload for %s",
                  preDownload.rlvName().toLocal8Bit().constData());
        moveNextPreDownload();
    });
}

void PredownloadToVideoFileIdMover::renameFolder(QDir& downloadFolder, const PreDownload& preDownload,
                                                 const VideoInformation& videoInformation)
{
    // A path of /rides/alpine%20pass/full.mp4 becomes /rides/alpine pass/ and gives "alpine pass";
    // /full.mp4 leaves no folder and is refused below. Decoding comes before the split, so an
    // encoded slash also separates and cannot end up in the name.
    const QString path = videoInformation.videoUrl().adjusted(QUrl::RemoveFilename).path(QUrl::FullyDecoded);
    const QStringList folders = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString oldName = folders.isEmpty() ? QString() : folders.last();
    // A name that is not one plain folder could reach outside the download folder.
    const bool plain = !oldName.isEmpty() && oldName != QLatin1String(".") && oldName != QLatin1String("..")
        && !oldName.contains(QLatin1Char('\\'));
    // A failed rename is only logged; the caller goes on with the next record.
    if (!plain || !downloadFolder.rename(oldName, QString::number(preDownload.videoFileId())))
        qCWarning(lcUtil, "Unable to rename [%s] to [%d]", oldName.toLocal8Bit().constData(),
                  preDownload.videoFileId());
}

} // namespace velomira::util
