/*
 * Keeps the pre-downloads of this computer: what the server has registered, how much is on disk
 * and what is being fetched. A request puts a PreDownloader into _currentDownloadMap and registers
 * the file with the server; its end signal takes it out and starts the next waiting one. Each good
 * server answer replaces the record list as a whole, while progress on disk is counted from the
 * segment files. A new sign-in stops the running downloads before it asks for the list, and the
 * folder cleanup waits for both that list and the mover started by the ride list.
 */
#include "video/predownloadmanager.h"

#include "config/saveduserprofile.h"
#include "config/velomirasettings.h"
#include "importer/ridemanager.h"
#include "network/velomiraapiclient.h"
#include "util/errorreport.h"
#include "util/logging.h"
#include "video/predownloader.h"
#include "video/predownloadprompts.h"
#include "video/predownloadtovideofileidmover.h"
#include "video/videosegmentfunctions.h"

#include <QDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <limits>

using velomira::model::PreDownload;
using velomira::model::RealLifeVideo;
using velomira::model::VideoInformation;
using velomira::video::PreDownloader;

namespace velomira::util {

namespace {

// Must equal the segment size that PreDownloadIODevice reads with, also 1048576; otherwise
// complete downloads would be counted wrongly.
constexpr qint64 kManagerSegmentBytes = 1048576;
// 20 rounds of 250 ms limit the wait in abortAllCurrentRunningDownloads to about 5 seconds.
constexpr int kAbortWaitRounds = 20;
constexpr int kAbortWaitRoundMs = 250;

QString htmlList(const QStringList& names)
{
    QString html = QStringLiteral("<ul>");
    for (const QString& name : names)
        html += QStringLiteral("<li>") + name.toHtmlEscaped() + QStringLiteral("</li>");
    return html + QStringLiteral("</ul>");
}

} // namespace

PreDownloadManager::PreDownloadManager(velomira::network::VelomiraApiClient& apiClient,
                                       const ProfileProvider& profileProvider, const RideManager& rideManager,
                                       velomira::config::VelomiraSettings& settings,
                                       velomira::network::NetworkAccessManager& networkAccessManager, QObject* parent)
    : QObject(parent)
    , _apiClient(apiClient)
    , _profileProvider(profileProvider)
    , _rideManager(rideManager)
    , _settings(settings)
    , _preDownloadSettings(settings.preDownloadSettings())
    , _networkAccessManager(networkAccessManager)
    , _fileSystem(realFileSystem())
{
    connect(&rideManager, &RideManager::webRidesChanged, this, &PreDownloadManager::onWebRidesChanged);
}

PreDownloadManager::~PreDownloadManager() = default;

QString PreDownloadManager::downloadFolder() const
{
    return _preDownloadSettings.downloadFolder();
}

int PreDownloadManager::accountId() const
{
    return _profileProvider ? _profileProvider().apiUserProfile().id() : 0;
}

bool PreDownloadManager::belongsToThisComputer(const PreDownload& record) const
{
    return record.computerId() == _settings.clientId();
}

// At least 1, so a video whose size comes to no segments is not taken as complete by an empty
// folder.
int PreDownloadManager::numberOfSegments(const VideoInformation& video)
{
    // Counted in 64 bits; a size with more segments than an int numbers can
    // never be downloaded (the size probe refuses it), so the count stops there.
    return int(std::clamp<qint64>(velomira::video::functions::numberOfSegments(kManagerSegmentBytes, video.fileSize()), 1,
                                  std::numeric_limits<int>::max()));
}

// segment is zero-based and counts as done. speedKbps is in units of 1024 bits, hence 128 bytes
// each: after segment 9 of 100 at 8192 kbps, 90 segments of 1048576 bytes at 1048576 bytes per
// second give 90 seconds. A speed of 0 or less gives -1 for unknown, and the product is formed in
// 64 bits because a long video exceeds an int.
std::chrono::seconds PreDownloadManager::secondsRemaining(int segment, int totalNrOfSegments, int speedKbps)
{
    if (speedKbps <= 0)
        return std::chrono::seconds(-1);
    return std::chrono::seconds(qint64(std::max(0, totalNrOfSegments - segment - 1)) * kManagerSegmentBytes
                                / (qint64(speedKbps) * 128));
}

// ---- queries

PreDownloadManager::Iterator PreDownloadManager::findPreDownloadForThisComputerIter(int rlvId) const
{
    // The iterator points into _downloadList and must not be kept across a return to the event
    // loop, since the next server answer replaces the list. Records of other computers can be in
    // the list, hence the second test.
    return std::find_if(_downloadList.cbegin(), _downloadList.cend(), [this, rlvId](const PreDownload& record) {
        return record.rlvId() == rlvId && belongsToThisComputer(record);
    });
}

bool PreDownloadManager::isPreDownloadPresentOnThisComputer(const RealLifeVideo& rlv) const
{
    return findPreDownloadForThisComputerIter(rlv.id()) != _downloadList.cend();
}

PreDownload PreDownloadManager::findPreDownloadForRlvOnThisComputer(const RealLifeVideo& rlv) const
{
    const auto it = findPreDownloadForThisComputerIter(rlv.id());
    return it == _downloadList.cend() ? PreDownload() : *it;
}

PreDownloadManager::DownloadList PreDownloadManager::findDownloadedVideosForThisComputer() const
{
    DownloadList found;
    std::copy_if(_downloadList.cbegin(), _downloadList.cend(), std::back_inserter(found),
                 [this](const PreDownload& record) { return belongsToThisComputer(record); });
    return found;
}

bool PreDownloadManager::isDownloadSharedFromOtherUser(const RealLifeVideo& rlv) const
{
    const auto it = findPreDownloadForThisComputerIter(rlv.id());
    return it != _downloadList.cend() && it->shared();
}

PreDownloader* PreDownloadManager::getCurrentDownload(const RealLifeVideo& rlv) const
{
    return _currentDownloadMap.value(rlv.id(), nullptr);
}

bool PreDownloadManager::isDownloadBusy(const RealLifeVideo& rlv) const
{
    const PreDownloader* downloader = getCurrentDownload(rlv);
    return downloader && downloader->isBusy();
}

bool PreDownloadManager::isDownloadQueued(const RealLifeVideo& rlv) const
{
    const PreDownloader* downloader = getCurrentDownload(rlv);
    return downloader && downloader->isQueued();
}

QString PreDownloadManager::currentDownloadVideoNames(bool html) const
{
    if (_currentDownloadMap.isEmpty())
        return {};
    QStringList names;
    for (const PreDownloader* downloader : _currentDownloadMap)
        names.append(downloader->rlv().name());
    // Ride names come from the service: in rich text they are text, never markup.
    return html ? htmlList(names) : names.join(QStringLiteral(", "));
}

int PreDownloadManager::downloadedNrOfSegmentsForRlv(const RealLifeVideo& rlv) const
{
    // While a downloader exists its own counter is used and the folder is not read. Otherwise the
    // files are counted, and -1 means there is no record or the ride no longer has that video
    // file, as opposed to 0 for nothing fetched yet.
    if (const PreDownloader* downloader = getCurrentDownload(rlv))
        return downloader->currentSegmentNumber();
    return countNrOfSegmentsDownloaded(rlv);
}

int PreDownloadManager::totalNrOfSegmentsDownloadedForRlv(const RealLifeVideo& rlv) const
{
    // This is the number of segments the whole video has, not the number fetched.
    if (const PreDownloader* downloader = getCurrentDownload(rlv))
        return downloader->totalNrOfSegments();
    return totalNumberOfSegmentsForDownload(rlv);
}

// Counts only the unbroken run from segment 0, because a download is resumed at the number
// returned: with 0, 1, 2 and 5 on disk the result is 3, and segment 3 is the next to fetch. The
// content of the files is not looked at.
int PreDownloadManager::countNrOfSegmentsDownloadedInt(const RealLifeVideo&, const PreDownload& record,
                                                       const VideoInformation& video) const
{
    const QDir folder(record.pathToFiles(downloadFolder()));
    if (!folder.exists())
        return 0;
    const int n = numberOfSegments(video);
    // The numbers found, not a flag per segment: the count comes from the
    // catalogue and may be far larger than the folder.
    std::vector<int> present;
    static const QRegularExpression pattern(QStringLiteral(".*_(\\d+).dat"));
    for (const QString& name : folder.entryList()) {
        const auto match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const int number = match.captured(1).toInt(&ok);
        if (ok && number >= 0 && number < n)
            present.push_back(number);
    }
    // Two names may carry the same number, for instance a_1.dat and b_1.dat. The run below
    // compares each number with its position, so with the repeat left in, 0, 1, 1, 2 would give 2
    // instead of 3.
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());
    int contiguous = 0;
    while (contiguous < int(present.size()) && present[size_t(contiguous)] == contiguous)
        ++contiguous;
    return contiguous;
}

bool PreDownloadManager::isDownloadCompleteInt(const RealLifeVideo& rlv, const PreDownload& record) const
{
    // Whatever cannot be decided counts as not complete: an invalid ride or record, a video file
    // the ride no longer offers, or a missing folder.
    if (!rlv.isValid() || !record.isValid())
        return false;
    const VideoInformation video = rlv.videoInformationWithId(record.videoFileId());
    if (!video.isValid()) {
        qCWarning(lcUtil, "No videoInformation for predownload is present for '%s' (videoFileId: %d)",
                  qPrintable(rlv.name()), record.videoFileId());
        return false;
    }
    if (!QDir(record.pathToFiles(downloadFolder())).exists())
        return false;
    return countNrOfSegmentsDownloadedInt(rlv, record, video) >= numberOfSegments(video);
}

bool PreDownloadManager::isDownloadComplete(const RealLifeVideo& rlv) const
{
    return isDownloadCompleteInt(rlv, findPreDownloadForRlvOnThisComputer(rlv));
}

std::optional<std::pair<PreDownload, VideoInformation>>
PreDownloadManager::downloadOnThisComputer(const RealLifeVideo& rlv) const
{
    const PreDownload record = findPreDownloadForRlvOnThisComputer(rlv);
    if (!record.isValid()) {
        qCWarning(lcUtil, "No predownload is present for %s", qPrintable(rlv.name()));
        return std::nullopt;
    }
    const VideoInformation video = rlv.videoInformationWithId(record.videoFileId());
    if (!video.isValid()) {
        qCWarning(lcUtil, "No video information is present for pre-download for %s", qPrintable(rlv.name()));
        return std::nullopt;
    }
    return std::make_pair(record, video);
}

int PreDownloadManager::countNrOfSegmentsDownloaded(const RealLifeVideo& rlv) const
{
    const auto download = downloadOnThisComputer(rlv);
    return download ? countNrOfSegmentsDownloadedInt(rlv, download->first, download->second) : -1;
}

int PreDownloadManager::totalNumberOfSegmentsForDownload(const RealLifeVideo& rlv) const
{
    const auto download = downloadOnThisComputer(rlv);
    return download ? numberOfSegments(download->second) : -1;
}

PreDownloadManager::DownloadList PreDownloadManager::getUnfinishedDownloadsForAppStart() const
{
    DownloadList taken;
    // Stops at the first kMaxCurrentDownloads unfinished records of this computer, then turns them
    // round: of A and B in list order, B is returned first and so is the one that starts at once
    // when both are continued with nothing else running. Shared records are another account's to
    // finish.
    for (const PreDownload& record : _downloadList) {
        if (!belongsToThisComputer(record) || record.shared())
            continue;
        const RealLifeVideo rlv = _rideManager.rideForId(record.rlvId());
        if (!rlv.isValid() || isDownloadCompleteInt(rlv, record))
            continue;
        taken.push_back(record);
        if (int(taken.size()) == kMaxCurrentDownloads)
            break;
    }
    std::reverse(taken.begin(), taken.end());
    return taken;
}

// ---- the download list

void PreDownloadManager::requestCurrentDownloadsFromApi()
{
    qCDebug(lcUtil) << "Requesting current Predownloads from API";
    auto* reply = _apiClient.requestPreDownloads();
    const int account = accountId();
    connect(reply, &velomira::network::DownloadsReply::finished, this, [this, reply, account] {
        reply->deleteLater();
        // The answer for a rider who is no longer signed in says nothing about this one.
        if (account != accountId()) {
            qCDebug(lcUtil) << "Ignoring the download list of a previous sign-in";
            return;
        }
        onDownloadListReply(reply->statusOk(), reply->preDownloads());
    });
}

// A failed answer leaves the held list in place and only marks it as not good; up to three retries
// follow after 5, 15 and 30 seconds, and the next success sets the counter back.
// preDownloadsChanged is emitted in both cases.
void PreDownloadManager::onDownloadListReply(bool ok, const DownloadList& list)
{
    if (ok) {
        qCDebug(lcUtil) << "Predownloads received from API";
        _downloadList = list;
        _downloadListOk = true;
        _downloadListRetries = 0;
        // Has to be set before the two calls below, which both return at once without it.
        _downloadListReceived = true;
        processUnreadableDownloads();
        if (_legacyMoverFinished)
            cleanupDownloadFolders();
    } else {
        qCDebug(lcUtil) << "Error receiving Predownloads from API. Not allowing downloading.";
        _downloadListOk = false;
        if (_downloadListRetries < 3 && !_downloadListRetryPending) {
            const int k = ++_downloadListRetries;
            _downloadListRetryPending = true;
            const int delay = k == 1 ? 5 : k == 2 ? 15 : 30;
            qCInfo(lcUtil) << "Download list: retry" << k << "in" << delay << "s";
            QTimer::singleShot(std::chrono::seconds(delay), Qt::CoarseTimer, this, [this] {
                _downloadListRetryPending = false;
                requestCurrentDownloadsFromApi();
            });
        }
    }
    emit preDownloadsChanged(_downloadList);
}

void PreDownloadManager::sendAddDownloadToApi(const RealLifeVideo& rlv)
{
    sendAddDownloadToApi(rlv.id(), _settings.rlvSettings().videoInformationForSettings(rlv).videoId());
}

void PreDownloadManager::sendAddDownloadToApi(int rlvId, int videoFileId)
{
    if (findPreDownloadForThisComputerIter(rlvId) != _downloadList.cend())
        return;
    qCDebug(lcUtil) << "Sending new PreDownload request to server for rlv" << rlvId;
    auto* reply = _apiClient.addDownload(videoFileId);
    // The new record is not added to _downloadList here; it appears with the list, which is
    // requested again whether or not the call succeeded.
    connect(reply, &velomira::network::NetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        requestCurrentDownloadsFromApi();
    });
}

// onRemoved runs only after the server has confirmed, and before the fresh list is requested, so
// _downloadList may still hold the removed record at that time. Without a record for the ride
// nothing is sent, and neither onRemoved nor unableToRemoveDownload follows.
void PreDownloadManager::sendRemoveDownloadToApi(int rlvId, std::function<void()> onRemoved)
{
    const auto it = findPreDownloadForThisComputerIter(rlvId);
    if (it == _downloadList.cend())
        return;
    qCDebug(lcUtil) << "Sending remove PreDownload request to server";
    auto* reply = _apiClient.removeDownload(it->preDownloadId());
    connect(reply, &velomira::network::NetworkReply::finished, this, [this, reply, rlvId, onRemoved] {
        reply->deleteLater();
        if (reply->statusOk()) {
            if (onRemoved)
                onRemoved();
        } else {
            emit unableToRemoveDownload(rlvId);
        }
        requestCurrentDownloadsFromApi();
    });
}

// ---- starting, queueing and ending downloads

void PreDownloadManager::startPreDownloadForRlv(const RealLifeVideo& rlv)
{
    if (_moveInProgress) {
        qCWarning(lcUtil) << "Download of" << rlv.name() << "not started: the download folder is being moved";
        return;
    }
    if (_currentDownloadMap.contains(rlv.id())) {
        qCDebug(lcUtil) << "Download of" << rlv.name() << "already runs or waits";
        return;
    }
    if (isDownloadSharedFromOtherUser(rlv)) {
        // The folder holds another account's download; starting afresh would delete it.
        qCWarning(lcUtil) << "Download of" << rlv.name() << "not started: it is shared by another account";
        return;
    }
    // Null means there is nothing to resume: no record, a shared or already complete one, or a
    // video file the ride has dropped. The folder of the file chosen in the settings is then
    // cleared and the download begins at segment 0, so asking for a complete download fetches it
    // anew.
    PreDownloader* downloader = createPredownloaderFromUnfinishedDownload(rlv);
    if (!downloader) {
        if (removePreDownloadSegments(rlv))
            qCDebug(lcUtil) << "Removed existing files for predownload rlv" << rlv.name();
        downloader = createPreDownloaderForRlv(rlv, 0, -1);
    }
    // Entered before the size test, so a size of 1 means no other download runs or waits.
    // Otherwise the new one is left for startNextWaitingDownload to start.
    _currentDownloadMap.insert(rlv.id(), downloader);
    // Written after the old files have gone, as their removal would take the marker along. It
    // creates the folder if needed.
    detail::addOwner(
        PreDownload::pathToFiles(downloadFolder(), _settings.rlvSettings().videoInformationForSettings(rlv).videoId()),
        accountId());
    if (_currentDownloadMap.size() == 1)
        downloader->startDownload();
    sendAddDownloadToApi(rlv);
    emit downloadStarted(rlv);
    emit progress(rlv, downloader->currentSegmentNumber(), downloader->totalNrOfSegments(), std::chrono::seconds(-1));
}

PreDownloader* PreDownloadManager::createPredownloaderFromUnfinishedDownload(const RealLifeVideo& rlv)
{
    const PreDownload record = findPreDownloadForRlvOnThisComputer(rlv);
    if (!record.isValid() || record.shared() || isDownloadCompleteInt(rlv, record))
        return nullptr;
    const VideoInformation video = rlv.videoInformationWithId(record.videoFileId());
    if (!video.isValid()) {
        qCWarning(lcUtil, "No video information is present for pre-download for %s", qPrintable(rlv.name()));
        return nullptr;
    }
    return createPreDownloaderForRlv(rlv, countNrOfSegmentsDownloadedInt(rlv, record, video), numberOfSegments(video),
                                     record.videoFileId());
}

PreDownloader* PreDownloadManager::createPreDownloaderForRlv(const RealLifeVideo& rlv, int startSegment,
                                                             int totalSegments, int videoFileId)
{
    qCDebug(lcUtil) << "Creating predownloader for" << rlv.name() << "start segment is" << startSegment;
    auto* downloader = new PreDownloader(rlv, _apiClient, *this, _settings, _networkAccessManager, this);
    downloader->setStartSegment(startSegment);
    downloader->setResumeVideoFileId(videoFileId);
    downloader->setTotalNumberOfSegments(totalSegments);
    // During a ride each download fetches one segment at a time; setRideActive changes this for
    // downloads that already exist.
    downloader->setMaxConcurrentSegments(_rideActive ? 1 : 4);

    // The entry is removed only if it is still this downloader: after an abort, a new one for the
    // same ride may have taken its place. deleteLater is needed because the downloader is still
    // sending this signal.
    connect(downloader, &PreDownloader::downloadFinished, this, [this, rlv, downloader](bool completed) {
        if (_currentDownloadMap.value(rlv.id()) == downloader)
            _currentDownloadMap.remove(rlv.id());
        downloader->deleteLater();
        emit finished(rlv, completed);
        startNextWaitingDownload();
    });
    connect(downloader, &PreDownloader::downloadProgress, this,
            [this, rlv](int segment, int totalNrOfSegments, int speedKbps) {
                emit progress(rlv, segment, totalNrOfSegments,
                              secondsRemaining(segment, totalNrOfSegments, speedKbps));
            });
    connect(downloader, &PreDownloader::videoSizeTooBig, this,
            [this, rlv](qlonglong videoSize, qlonglong remaining) { emit sizeTooBig(rlv, videoSize, remaining); });
    // Queued, so downloadFailed goes out from the event loop and not from inside the downloader's
    // own call.
    connect(
        downloader, &PreDownloader::error, this,
        [this, rlv](const QString& message) {
            qCWarning(lcUtil, "Download for %s failed: %s", qPrintable(rlv.name()), qPrintable(message));
            emit downloadFailed(rlv, message);
        },
        Qt::QueuedConnection);
    return downloader;
}

void PreDownloadManager::startNextWaitingDownload()
{
    // A paused download keeps its place just as a busy one does, so nothing new starts until
    // neither kind is left.
    for (PreDownloader* downloader : std::as_const(_currentDownloadMap)) {
        if (downloader->isPaused() || downloader->isBusy())
            return;
    }
    for (PreDownloader* downloader : std::as_const(_currentDownloadMap)) {
        if (downloader->isQueued()) {
            downloader->startDownload();
            return;
        }
    }
}

void PreDownloadManager::abortPreDownloadForRlvId(int rlvId)
{
    PreDownloader* downloader = _currentDownloadMap.value(rlvId, nullptr);
    if (!downloader)
        return;
    // If abort() reports downloadFinished at once, the handler has already taken the entry out.
    // The pointer still holds for the log line, since deleteLater acts only back in the event
    // loop, and removing a missing key does nothing.
    downloader->abort();
    qCDebug(lcUtil) << "Aborted download for rlv" << rlvId << downloader->rlv().name();
    _currentDownloadMap.remove(rlvId);
    startNextWaitingDownload();
}

void PreDownloadManager::abortAllCurrentRunningDownloads()
{
    // Each abort is a timer call that needs an event loop, which the waiting rounds below provide.
    // With the downloader as context, the call is dropped if it has been deleted by then.
    for (PreDownloader* downloader : std::as_const(_currentDownloadMap))
        QTimer::singleShot(10, downloader, &PreDownloader::abort);
    // The map empties through the downloadFinished handlers. Other events are handled during the
    // wait too, so callers must expect state to have changed on return. A round lasts its full 250
    // ms, and after 20 the method returns even if entries remain.
    for (int round = 0; round < kAbortWaitRounds && !_currentDownloadMap.isEmpty(); ++round) {
        QEventLoop loop;
        QTimer::singleShot(kAbortWaitRoundMs, &loop, &QEventLoop::quit);
        loop.exec();
        qCDebug(lcUtil) << "wait finished" << round << "_currentDownloadMap size:" << _currentDownloadMap.size();
    }
    qCDebug(lcUtil) << "Aborted for all current downloads done..." << _currentDownloadMap.size();
}

void PreDownloadManager::removePreDownloadForRlv(const RealLifeVideo& rlv)
{
    // Stops the download first, even when no record exists yet, which is the case until the server
    // has listed a new download.
    abortPreDownloadForRlvId(rlv.id());
    const PreDownload record = findPreDownloadForRlvOnThisComputer(rlv);
    if (!record.isValid()) {
        qCDebug(lcUtil) << "Download for rlv" << rlv.name() << "with id" << rlv.id() << "could not be found";
        return;
    }
    const int rlvId = rlv.id();
    sendRemoveDownloadToApi(rlvId, [this, rlvId, record] {
        removeFolderInBackground(record.pathToFiles(downloadFolder()));
        logDownloadRemoved(rlvId, record.videoFileId());
        emit preDownloadRemoved(rlvId);
    });
}

// Takes the file chosen in the ride settings, while the overload for a record takes the file
// registered there; the two differ after the choice has changed. The result is true only if a
// folder was there and its name is free again.
bool PreDownloadManager::removePreDownloadSegments(const RealLifeVideo& rlv)
{
    const int videoId = _settings.rlvSettings().videoInformationForSettings(rlv).videoId();
    const QString folder = PreDownload::pathToFiles(downloadFolder(), videoId);
    if (!QDir(folder).exists())
        return false;
    removeFolderInBackground(folder);
    return !QDir(folder).exists();
}

bool PreDownloadManager::removePreDownloadSegments(const PreDownload& record)
{
    const QString folder = record.pathToFiles(downloadFolder());
    if (!QDir(folder).exists())
        return false;
    removeFolderInBackground(folder);
    return !QDir(folder).exists();
}

void PreDownloadManager::removeFolderInBackground(const QString& folder)
{
    // A quick rename frees the name at once (a new download may start in it);
    // deleting a whole video's files then happens off the GUI thread.
    const QFileInfo info(folder);
    // The new name lies in the same parent folder, which keeps the rename on one volume. The
    // random part lets the same video be removed twice in a row without a clash, and as the name
    // is not all digits the cleanup passes over it. For folder 345 it starts with .removing-345-.
    const QString trash = info.absoluteDir().filePath(
        QStringLiteral(".removing-%1-%2").arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    if (!QDir().rename(folder, trash)) {
        QDir(folder).removeRecursively();
        return;
    }
    QThreadPool::globalInstance()->start([trash] { QDir(trash).removeRecursively(); });
}

void PreDownloadManager::logDownloadRemoved(int rlvId, int videoFileId)
{
    logLineToApi(QStringLiteral("Download removed, %1/%2").arg(rlvId).arg(videoFileId), Normal, rlvId, videoFileId);
}

void PreDownloadManager::setRideActive(bool active)
{
    if (active == _rideActive)
        return;
    _rideActive = active;
    const int perDownload = active ? 1 : 4;
    qCInfo(lcUtil) << "PreDownloadManager: ride" << (active ? "started" : "ended") << "-- pre-downloads fetch"
                   << perDownload << "segment(s) at a time";
    for (PreDownloader* downloader : std::as_const(_currentDownloadMap))
        downloader->setMaxConcurrentSegments(perDownload);
    if (!active)
        processUnreadableDownloads();
}

// ---- sign-in and the ride list

void PreDownloadManager::onUserLoggedIn()
{
    const int account = accountId();
    if (account > 0 && account == _signedInAccountId) {
        qCDebug(lcUtil) << "Same rider signed in again -- the downloads go on";
        return;
    }
    // Comes before the resets because it runs an event loop: an answer handled during the wait
    // cannot then set the flags again.
    abortAllCurrentRunningDownloads();
    _downloadListRetries = 0;
    // Until the new list arrives this holds back the cleanup, the unreadable downloads and the
    // removal of unmatched ones.
    _downloadListReceived = false;
    _cleanupDone = false;
    if (account != _signedInAccountId) {
        // Another rider's list must not decide what this rider keeps.
        _downloadList.clear();
        _downloadListOk = false;
        _signedInAccountId = account;
        emit preDownloadsChanged(_downloadList);
    }
    QTimer::singleShot(100, this, &PreDownloadManager::requestCurrentDownloadsFromApi);
}

void PreDownloadManager::onWebRidesChanged()
{
    if (_rideManager.webRides().empty()) {
        qCDebug(lcUtil) << "ignoring event cause current webRides cache is empty (probably it will be just refreshed "
                           "right now)";
        return;
    }
    if (_legacyMoverRunning) {
        qCDebug(lcUtil) << "request to clean up all video downloads that will not match current existing webRides "
                           "cache";
        removeAllNoneVideoSettingsMatchingPreDownloads();
        return;
    }
    _legacyMoverRunning = true;
    qCDebug(lcUtil) << "legacyVideoFileIdMover created";
    auto* mover = new PredownloadToVideoFileIdMover(
        velomira::model::convertDownloadRegionFromInt(_settings.downloadRegion()), _preDownloadSettings, _apiClient,
        _rideManager, this);
    connect(mover, &PredownloadToVideoFileIdMover::finished, this, [this] {
        qCDebug(lcUtil) << "legacyVideoFileIdMover finished";
        _legacyMoverRunning = false;
        removeAllNoneVideoSettingsMatchingPreDownloads();
        // From now on an arriving download list can start the cleanup by itself. If the list is
        // not here yet, the call below returns without effect and onDownloadListReply makes up for
        // it.
        _legacyMoverFinished = true;
        cleanupDownloadFolders();
    });
    connect(mover, &PredownloadToVideoFileIdMover::finished, mover, &QObject::deleteLater);
    // Called after both connections are made, so that a finished signal sent straight away is not
    // lost.
    mover->movePredownloads(findDownloadedVideosForThisComputer());
}

// ---- the rider's questions

bool PreDownloadManager::requestPreDownloadForRlv(const RealLifeVideo& rlv, video::PreDownloadPrompts& prompts)
{
    if (isDownloadBusy()) {
        prompts.tellDownloadsBusy(tr("<p>At most %1 videos can download at a time. Please wait until one of these "
                                     "has finished:</p>%2")
                                      .arg(kMaxCurrentDownloads)
                                      .arg(currentDownloadVideoNames(true)));
        return false;
    }
    // True means the start was asked for, not that it happened: startPreDownloadForRlv can still
    // turn it down, for example for a shared download or while the folder is being moved.
    startPreDownloadForRlv(rlv);
    return true;
}

void PreDownloadManager::offerToContinueUnfinishedDownloads(video::PreDownloadPrompts& prompts)
{
    const DownloadList unfinished = getUnfinishedDownloadsForAppStart();
    if (unfinished.empty())
        return;
    QStringList names;
    std::vector<int> rideIds;
    for (const PreDownload& record : unfinished) {
        names.append(_rideManager.rideForId(record.rlvId()).name());
        rideIds.push_back(record.rlvId());
    }
    // The answer may come much later, so only ride ids are kept and the rides are looked up again
    // then; one that has gone is left out. self turns null if the manager is deleted first.
    QPointer<PreDownloadManager> self(this);
    prompts.askToContinueUnfinishedDownloads(
        tr("<p>These videos did not finish downloading:</p>%1<p>Continue downloading them?</p>").arg(htmlList(names)),
        [self, rideIds](bool yes) {
            if (!self || !yes)
                return;
            for (int rideId : rideIds) {
                const RealLifeVideo rlv = self->_rideManager.rideForId(rideId);
                if (rlv.isValid())
                    self->startPreDownloadForRlv(rlv);
            }
        });
}

void PreDownloadManager::confirmQuitDuringDownloads(video::PreDownloadPrompts& prompts,
                                                    std::function<void(bool quit)> done)
{
    if (!anyCurrentDownloads()) {
        done(true);
        return;
    }
    QPointer<PreDownloadManager> self(this);
    prompts.askToQuitDuringDownloads(tr("<p>These videos are still downloading:</p><b>%1</b><p>Quit anyway? The "
                                        "downloads can be continued at the next start.</p>")
                                         .arg(currentDownloadVideoNames(true)),
                                     [self, done](bool yes) {
                                         // The downloads are stopped before done is called, as
                                         // done(true) may end the program; this can take the 5
                                         // seconds of the abort wait. done is called with either
                                         // answer, and also if the manager has gone.
                                         if (yes && self)
                                             self->abortAllCurrentRunningDownloads();
                                         done(yes);
                                     });
}

} // namespace velomira::util
