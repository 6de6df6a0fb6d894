/*
 * Fetches a video in numbered segments over several requests at once and stores each as its own
 * file, so that a broken-off download can go on later. A start runs through a chain of answers:
 * video location, size probe, scan of the folder with a check for room, hash document, and a
 * read-back of the files on disk. After that fillDownloadSlots requests what is missing, pool
 * threads write it, and each stored segment frees a slot until nothing is left. The bookkeeping
 * (_done, _doneCount, _cursor, _inFlight, _saving) is changed only on the object's own thread;
 * pool tasks work on copies.
 */
#include "video/predownloader.h"

#include "config/velomirasettings.h"
#include "network/velomiraapiclient.h"
#include "util/diskspace.h"
#include "util/errorreport.h"
#include "util/logging.h"
#include "video/cryptfileiodevice.h"
#include "video/predownloadiodevice.h"
#include "video/predownloadlookup.h"
#include "video/videosegmentfunctions.h"
#include "video/videosegmenthashchecker.h"
#include "video/videourlchooser.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>

using velomira::model::RealLifeVideo;
using velomira::model::VideoInformation;
using velomira::network::VideoUrlChooser;
using velomira::network::VideoUrlChooserReply;

namespace velomira::video {

namespace {

// Segment numbers, sizes and file names on disk rest on this value. With another one, full
// segments stored earlier would fail the size check in verifySegmentsOnDisk and be fetched again.
constexpr qint64 kPredownloadSegmentBytes = 1048576;
constexpr int kSpeedWindowSeconds = 30;
constexpr int kTimingSummaryEvery = 100;

qint64 millisBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

QString sha1Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// Runs on a pool thread and therefore takes everything it needs as arguments. The digest is
// compared before the file is opened, so a segment that arrived damaged does not touch the disk.
// An empty expected hash skips that comparison.
PreDownloader::SaveOutcome saveSegment(const QByteArray& bytes, const QString& expectedHash, const QString& path,
                                       const QByteArray& key, const CryptFileIODevice::SegmentBinding& binding)
{
    // sha1Hex gives lower-case digits and the comparison is case-sensitive, so the expected hash
    // has to be in lower case too.
    if (!expectedHash.isEmpty() && sha1Hex(bytes) != expectedHash)
        return {PreDownloader::HashMismatch};
    CryptFileIODevice file(path, key, binding);
    if (!file.open(QIODevice::WriteOnly))
        return {PreDownloader::WriteFailed, QFileDevice::OpenError};
    const qint64 written = file.write(bytes);
    file.close();
    // Success is asked for after close, so that an error met while closing counts too. The file is
    // removed on failure, because resumeScan would count whatever lies under this name as a stored
    // segment.
    if (written < bytes.size() || !file.writeSucceeded()) {
        QFile::remove(path);
        return {PreDownloader::WriteFailed, file.writeError()};
    }
    return {PreDownloader::Saved};
}

// Writes a verified file of the first format again bound to its place. The
// file is replaced only by a whole new one, so a failed write keeps the old
// file, which still reads while the hash document is there.
void rewriteBound(const QString& path, const QByteArray& key, const CryptFileIODevice::SegmentBinding& binding,
                  const QByteArray& content)
{
    CryptFileIODevice file(path, key, binding);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
        file.close();
    }
    if (!file.writeSucceeded())
        qCInfo(lcVideo) << "Pre-downloaded segment" << binding.segment << "at" << path
                        << "stays in the first format: it could not be written again";
}

// Takes a copy because it sorts. The list must not be empty, or n - 1 wraps around. For 100 values
// and p = 90 it picks index 90; for p = 100 the index would be n, which the min pulls back to the
// last value.
qint64 percentile(std::vector<qint64> values, int p)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return values[std::min(n * size_t(p) / 100, n - 1)];
}

} // namespace

PreDownloader::PreDownloader(const RealLifeVideo& rlv, velomira::network::VelomiraApiClient& apiClient,
                             const PreDownloadLookup& preDownloads, velomira::config::VelomiraSettings& settings,
                             velomira::network::NetworkAccessManager& networkAccessManager, QObject* parent)
    : QObject(parent)
    , _rlv(rlv)
    , _apiClient(apiClient)
    , _settings(settings)
    , _chooser(new VideoUrlChooser(apiClient, preDownloads, settings, this))
    , _segmentDownloader(new VideoSegmentDownloader(networkAccessManager, this))
    , _hashChecker(new VideoSegmentHashChecker(networkAccessManager, this))
    , _downloadFolder(settings.preDownloadSettings().downloadFolder())
{
    _savePool.setObjectName(QStringLiteral("predownload-save"));
    // Saving new segments and reading back the old ones share these two threads.
    _savePool.setMaxThreadCount(2);
    _freeSpace = [](const QString& folder) { return QStorageInfo(folder).bytesAvailable(); };
    connect(_hashChecker, &VideoSegmentHashChecker::segmentHashesDownloaded, this,
            &PreDownloader::onVideoSegmentHashesReceived);
}

PreDownloader::~PreDownloader()
{
    // Save tasks only touch their own copies; let them end before the pool
    // goes. A check of the files on disk stops at its next file.
    _verificationCancelled->store(true);
    _savePool.waitForDone();
}

// Dividing by 128 turns bytes into kilobits of 1024 bits: 1048576 bytes in 2000 ms are 8192
// kilobits, which gives 4096. A span of zero counts as 1 ms.
int PreDownloader::speedKbps(qint64 bytes, qint64 spanMs)
{
    return int((bytes / 128) * 1000 / std::max<qint64>(1, spanMs));
}

// The number is written without leading zeros: segment 7 of "clip.mp4" is "clip.mp4_7.dat".
// resumeScan accepts only names in exactly this form.
QString PreDownloader::segmentFileName(const QString& videoFileName, int segmentNumber)
{
    return QStringLiteral("%1_%2.dat").arg(videoFileName).arg(segmentNumber);
}

// Uses only the path of the url, so a query that differs from one signed url to the next does not
// change the names of the files on disk. refreshVideoUrl relies on that when it compares names.
QString PreDownloader::videoFileName(const QUrl& videoUrl)
{
    return QFileInfo(videoUrl.path(QUrl::FullyDecoded)).fileName();
}

// Depends on the video id, so this and fileName give the right place only once
// onDefinitiveVideoInformationReceived has stored the video information.
QString PreDownloader::folderPath() const
{
    return velomira::model::PreDownload::pathToFiles(_downloadFolder.absolutePath(),
                                                    _completeVideoInformation.videoId());
}

QString PreDownloader::fileName() const
{
    return videoFileName(_completeVideoInformation.videoUrl());
}

// Before the first scan this is the start segment asked for, afterwards the number of segments
// done. With segments 0 to 4 and 7 done it gives 6.
int PreDownloader::currentSegmentNumber() const
{
    return _done.empty() ? _startSegment : _doneCount;
}

// resumeScan counts the segments below this number as done without looking for their files, and
// limits the number to the segments there are.
void PreDownloader::setStartSegment(int segmentNumber)
{
    _startSegment = segmentNumber;
}

// The id of the video file for which the start segment was counted. A value below 0 turns off the
// comparison in checkVideoUnchanged.
void PreDownloader::setResumeVideoFileId(int videoFileId)
{
    _resumeVideoFileId = videoFileId;
}

void PreDownloader::setTotalNumberOfSegments(int nrOfSegments)
{
    // Kept apart from _remote because the size probe replaces _remote as a whole, while
    // checkVideoUnchanged still needs the earlier count to compare with. Zero means that there is
    // nothing to compare.
    _expectedNrOfSegments = nrOfSegments;
    _remote.numberOfSegments = nrOfSegments;
}

void PreDownloader::setMaxConcurrentSegments(int maxConcurrent)
{
    const int n = std::clamp(maxConcurrent, 1, 4);
    if (n == _maxConcurrent)
        return;
    // Only a raised limit needs action. After a lowered one the running requests go on, and
    // fillDownloadSlots starts no new ones until their number has dropped below the limit.
    const bool raised = n > _maxConcurrent;
    _maxConcurrent = n;
    qCDebug(lcVideo) << "Pre-download for" << _rlv.name() << "now fetches" << n << "segment(s) at a time";
    if (raised)
        fillDownloadSlots();
}

void PreDownloader::startDownloadFromSegment(int startSegment)
{
    setStartSegment(startSegment);
    startDownload();
}

void PreDownloader::startDownload()
{
    // A download paused before it ever started still has everything to ask for.
    if (_state == State::Paused && _started) {
        qCDebug(lcVideo) << "Resuming pre-download for" << _rlv.name();
        _state = State::Busy;
        fillDownloadSlots();
        return;
    }
    // A second call while the download is running, or a call after its end, does nothing.
    if (_state != State::Queued && _state != State::Paused)
        return;
    _started = true;
    qCDebug(lcVideo) << "Starting pre-download for" << _rlv.name();
    VideoUrlChooserReply* reply = _chooser->retrieveDefinitiveVideoInformation(_rlv, 1, false, false);
    connect(reply, &VideoUrlChooserReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (stopped())
            return;
        if (reply->statusOk()) {
            onDefinitiveVideoInformationReceived(reply->rlv(), reply->completeVideoInformation());
            return;
        }
        qCWarning(lcVideo, "No video location for %s: %s", qPrintable(_rlv.name()), qPrintable(reply->errorMessage()));
        fail(tr("The download location for this video could not be obtained from the server."));
    });
    _state = State::Busy;
}

void PreDownloader::onDefinitiveVideoInformationReceived(RealLifeVideo rlv, VideoInformation completeVideoInformation)
{
    // An answer for another video would put its segments into the wrong folder, so the download
    // ends here.
    if (rlv.id() != _rlv.id()) {
        qCWarning(lcVideo, "Received video information for wrong RLV %s", qPrintable(rlv.name()));
        fail(tr("Unexpected video information was received from the server."));
        return;
    }
    // Has to come before folderPath, which takes the video id from it.
    _completeVideoInformation = completeVideoInformation;
    emit videoInformationReceived();
    const QString folder = folderPath();
    if (!QDir(folder).exists()) {
        qCDebug(lcVideo) << "Creating directory for download" << folder;
        // Not fatal at this point: if the folder really is missing, saving the segments fails and
        // is counted there.
        if (!QDir().mkpath(folder))
            qCWarning(lcVideo, "Unable to create directory %s", qPrintable(folder));
    }
    RemoteVideoInformationReply* probe =
        _segmentDownloader->downloadRemoteVideoInformation(_completeVideoInformation.videoUrl());
    // The probe ends in one of two ways, finished or abandoned, and each handler deletes the reply
    // itself.
    connect(probe, &RemoteVideoInformationReply::finished, this, [this, probe] { onSizeProbeAnswered(probe); });
    connect(probe, &RemoteVideoInformationReply::abandoned, this, [this, probe] {
        probe->deleteLater();
        if (!stopped())
            fail(tr("The connection was lost while checking the video file."));
    });
}

void PreDownloader::onSizeProbeAnswered(RemoteVideoInformationReply* reply)
{
    reply->deleteLater();
    if (stopped())
        return;
    const RemoteVideoInformation remote = reply->remoteVideoInformation();
    if (!remote.valid) {
        fail(tr("The video file could not be read from the server."));
        return;
    }
    _remote = remote;
    if (!_downloadFolder.exists() && !QDir().mkpath(_downloadFolder.absolutePath()))
        qCDebug(lcVideo) << "Unable to create download directory" << _downloadFolder.absolutePath();
    // Must run before the scan, because it may set the start segment back to 0 and delete files
    // that the scan would otherwise count as done.
    checkVideoUnchanged();
    // Only the bytes still missing need room: a resumed download whose rest
    // fits goes on, and one whose rest does not fit keeps what it has.
    resumeScan();
    // Reads _done and so needs the scan just made.
    const qint64 needed = bytesStillToFetch();
    // Free space that cannot be read (below 0) proves nothing: the download
    // goes on, and a disk found full by a write stops it then.
    const qint64 free = _freeSpace(_downloadFolder.absolutePath());
    if (free >= 0 && free < needed) {
        qCDebug(lcVideo) << "Size of video too big, cannot store on disk. Video size is" << _remote.size
                         << "bytes, still to fetch" << needed << "bytes, available space" << free;
        // A slot connected to this signal may abort the download at once, which is why stopped()
        // is asked again before the state is changed.
        emit videoSizeTooBig(needed, free);
        // The download stops here and keeps its segments; only the rider decides to drop it.
        if (!stopped()) {
            _state = State::Aborted;
            logRemote("Download aborted, %1/%2");
            signalFinished(false);
        }
        return;
    }
    // The answer arrives in onVideoSegmentHashesReceived, and no segment is requested before that.
    _hashChecker->downloadSegmentHashes(_completeVideoInformation.videoUrl(),
                                        _completeVideoInformation.hashFileUrl(), folderPath());
}

// Decides whether the earlier progress still belongs to the video now offered. It handles two
// cases: another video file id, where only the count is dropped, and the same place with a
// different number of segments, where the files go as well.
void PreDownloader::checkVideoUnchanged()
{
    const int videoId = _completeVideoInformation.videoId();
    // The count was made for another file, whose segments lie in a folder of their own. With the
    // start at 0, the scan counts only what it finds in the new file's folder.
    if (_resumeVideoFileId >= 0 && _resumeVideoFileId != videoId && _startSegment != 0) {
        qCInfo(lcVideo) << "Pre-download for" << _rlv.name() << "was counted for video file" << _resumeVideoFileId
                        << "but the service offers" << videoId << "-- starting that file from its own segments";
        _startSegment = 0;
    }
    if (_expectedNrOfSegments > 0 && _remote.numberOfSegments != _expectedNrOfSegments) {
        // The file behind this id changed: its old segments would splice two videos.
        qCInfo(lcVideo) << "Video file" << videoId << "of" << _rlv.name() << "now has" << _remote.numberOfSegments
                        << "segments instead of" << _expectedNrOfSegments << "-- downloading it again";
        QDir folder(folderPath());
        // Escaped so that the dot in a name such as "clip.mp4" matches only a dot, and files of
        // other videos in the folder are not deleted.
        const QString prefix = QRegularExpression::escape(fileName());
        const QRegularExpression pattern(QStringLiteral("^%1_\\d+\\.dat$").arg(prefix));
        for (const QString& name : folder.entryList({QStringLiteral("*.dat")}, QDir::Files)) {
            if (pattern.match(name).hasMatch())
                folder.remove(name);
        }
        _startSegment = 0;
    }
    _expectedNrOfSegments = _remote.numberOfSegments;
}

// Segments still being transferred or written count as missing, since _done is set only after a
// successful save.
qint64 PreDownloader::bytesStillToFetch() const
{
    qint64 needed = 0;
    for (int n = 0; n < int(_done.size()); ++n) {
        if (!_done[n])
            needed += functions::segmentSize(n, kPredownloadSegmentBytes, _remote.size);
    }
    return needed;
}

void PreDownloader::onVideoSegmentHashesReceived()
{
    if (stopped())
        return;
    useStoredHashesIfNoneCame();
    // Scans again because the hash document took time to arrive; the check that follows works from
    // the files found now.
    resumeScan();
    verifySegmentsOnDisk();
}

void PreDownloader::useStoredHashesIfNoneCame()
{
    if (!_hashChecker->hashes().empty())
        return;
    // The copy kept beside the segments still tells good files from bad ones
    // when the video server's document cannot be had.
    std::vector<QString> stored = readStoredSegmentHashes(
        fileName(), folderPath(), functions::numberOfSegments(kPredownloadSegmentBytes, _remote.size));
    if (stored.empty())
        return;
    qCInfo(lcVideo) << "Pre-download for" << _rlv.name() << "checks its segments against the stored hash document";
    _hashChecker->useHashes(std::move(stored));
}

void PreDownloader::verifySegmentsOnDisk()
{
    // Every file on disk is read back before it counts: a damaged, cut or
    // misplaced file would otherwise be kept as done and played.
    struct Check
    {
        int segment;
        QString path;
        QString expected;
        qint64 size;
    };
    // The list is put together here with its paths, hashes and sizes, so that the pool threads
    // need not touch any member of this object.
    QList<Check> checks;
    for (int n : _filesOnDisk) {
        checks.append({n, QDir(folderPath()).filePath(segmentFileName(fileName(), n)), _hashChecker->expectedHash(n),
                       functions::segmentSize(n, kPredownloadSegmentBytes, _remote.size)});
    }
    // Holds fillDownloadSlots back until the result is in. Otherwise a file could be removed as
    // damaged while its segment already counts as done, or be written by a new request during the
    // check.
    _verifying = true;
    const QString folder = folderPath();
    const QString name = fileName();
    const QByteArray key = _completeVideoInformation.encryptionKey();
    const auto cancelled = _verificationCancelled;
    auto* watcher = new QFutureWatcher<QList<int>>(this);
    // Connected before setFuture, so that a check which ends at once is not missed.
    connect(watcher, &QFutureWatcher<QList<int>>::finished, this, [this, watcher] {
        watcher->deleteLater();
        _verifying = false;
        if (stopped())
            return;
        const QList<int> bad = watcher->result();
        for (int n : bad) {
            // Only a segment that still counts as done is taken back, so _doneCount keeps matching
            // the true entries in _done.
            if (n >= 0 && n < int(_done.size()) && _done[n]) {
                _done[n] = false;
                --_doneCount;
            }
        }
        // Starts at 0 and not at _startSegment, because files below the start segment are checked
        // too and one of them may just have been taken back.
        _cursor = 0;
        while (_cursor < int(_done.size()) && _done[_cursor])
            ++_cursor;
        logRemote(_startSegment != 0 ? "Download resumed, %1/%2" : "Download started, %1/%2");
        emit downloadStarted();
        fillDownloadSlots();
    });
    watcher->setFuture(QtConcurrent::mappedReduced<QList<int>>(
        &_savePool, checks,
        [folder, name, key, cancelled](const Check& check) {
            // The value -1 stands for "nothing to take back" and is skipped by the reducing step
            // below.
            if (cancelled->load())
                return -1;
            const auto binding = PreDownloadIODevice::segmentBinding(folder, name, check.segment);
            CryptFileIODevice file(check.path, key, binding);
            // A file of the first format counts only when its digest is known.
            file.acceptFirstFormatWithDigest(check.expected);
            // A file that cannot be opened yields empty content, fails the size check below and is
            // removed like a damaged one.
            const QByteArray content = file.open(QIODevice::ReadOnly) ? file.content() : QByteArray();
            file.close();
            if (content.size() == check.size && (check.expected.isEmpty() || sha1Hex(content) == check.expected)) {
                // Only content that has just passed the checks is written again in the bound form.
                if (file.readFirstFormat())
                    rewriteBound(check.path, key, binding, content);
                return -1;
            }
            qCWarning(lcVideo) << "Pre-downloaded segment" << check.segment << "at" << check.path
                               << "is damaged or not this video's -- removing it to fetch it again";
            QFile::remove(check.path);
            return check.segment;
        },
        [](QList<int>& bad, int segment) {
            // QtConcurrent runs this step in one thread at a time, so the list needs no lock. The
            // numbers may come in any order.
            if (segment >= 0)
                bad.append(segment);
        }));
}

// Rebuilds _done, _doneCount, _cursor and _filesOnDisk from the start segment and the folder. With
// 8 segments, start 3 and files 3 and 5 on disk, segments 0 to 3 and 5 are done, _doneCount is 5
// and _cursor stands at 4, the first gap.
void PreDownloader::resumeScan()
{
    // The size probe gives only sizes whose count fits an int.
    const int count = int(std::clamp<qint64>(functions::numberOfSegments(kPredownloadSegmentBytes, _remote.size), 0,
                                             std::numeric_limits<int>::max()));
    _done.assign(count, false);
    const int start = std::clamp(_startSegment, 0, count);
    std::fill(_done.begin(), _done.begin() + start, true);
    _doneCount = start;

    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(fileName()) + QStringLiteral("_(\\d+)\\.dat")));
    int later = 0;
    _filesOnDisk.clear();
    // Hidden files are included because a video name that begins with a dot makes its segments
    // hidden on Unix.
    for (const QString& name : QDir(folderPath()).entryList({QStringLiteral("*.dat")}, QDir::Files | QDir::Hidden)) {
        const auto match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const int n = match.captured(1).toInt(&ok);
        // "_07.dat" is not the name segment 7 is read under.
        if (!ok || n >= count || name != segmentFileName(fileName(), n))
            continue;
        // Recorded before the start segment is considered, so that files below it are read back as
        // well even though they are already counted.
        _filesOnDisk.push_back(n);
        if (n < start || _done[n])
            continue;
        _done[n] = true;
        ++_doneCount;
        ++later;
    }
    _cursor = start;
    while (_cursor < count && _done[_cursor])
        ++_cursor;
    if (later > 0)
        qCDebug(lcVideo) << "Pre-download for" << _rlv.name() << "resumes from segment" << start << "with" << later
                         << "later segments already on disk";
}

// The one place that starts segment requests and notices the end. It may be called at any time:
// unless the download is busy, scanned, verified and not waiting for a fresh url, it does nothing.
void PreDownloader::fillDownloadSlots()
{
    if (_state != State::Busy || _done.empty() || _refreshing || _verifying)
        return;
    const int count = int(_done.size());
    if (_doneCount < count) {
        int candidate = _cursor;
        // Segments being written take up a slot too, so a slow disk holds back the requests
        // instead of letting data pile up in memory. With 4 slots, 2 in transfer and 1 being
        // written, one new request starts.
        while (int(_inFlight.size() + _saving.size()) < _maxConcurrent) {
            // The candidate need not be advanced after a request: requestSegment has entered it in
            // _inFlight, so the next round passes over it.
            while (candidate < count
                   && (_done[candidate] || _inFlight.contains(candidate) || _saving.count(candidate) != 0))
                ++candidate;
            if (candidate >= count)
                break;
            requestSegment(candidate);
        }
        return;
    }
    // The end is declared only when no transfer or write is still open.
    if (_inFlight.isEmpty() && _saving.empty())
        onReady();
}

void PreDownloader::requestSegment(int segmentNumber)
{
    qCDebug(lcVideo) << "Pre-downloading segment" << segmentNumber << "of" << _done.size() << "for rlv"
                     << _rlv.name();
    VideoSegmentDownloadReply* reply =
        _segmentDownloader->downloadSegment(_completeVideoInformation.videoUrl(), segmentNumber, _remote.size);
    // The send time is the start for both the wait statistics and the speed shown; firstByte stays
    // empty until data arrives.
    _inFlight.insert(segmentNumber, InFlight{reply, Clock::now(), std::nullopt});
    connect(reply, &VideoSegmentDownloadReply::bytesReceived, this, [this, reply, segmentNumber](qlonglong bytes) {
        auto it = _inFlight.find(segmentNumber);
        // The reply is compared as well as the number, so a late signal from a cancelled request
        // is not credited to a newer one for the same segment.
        if (bytes > 0 && it != _inFlight.end() && it->reply == reply && !it->firstByte)
            it->firstByte = Clock::now();
    });
    connect(reply, &VideoSegmentDownloadReply::finished, this, [this, reply] { onDownloadReplyFinished(reply); });
    connect(reply, &VideoSegmentDownloadReply::abandoned, this, [this, reply] { onDownloadReplyAbandoned(reply); });
}

// Both endings of a reply pass through here. It arranges the deletion, and returns true only if
// the reply is still the current request for its segment; the entry is then moved out and its slot
// is free. On false the caller must ignore the reply, since it was cancelled or replaced.
bool PreDownloader::takeInFlight(VideoSegmentDownloadReply* reply, InFlight& entry)
{
    reply->deleteLater();
    if (_cancelled.remove(reply))
        return false;
    const auto it = _inFlight.find(reply->segmentNumber());
    if (it == _inFlight.end() || it->reply != reply)
        return false;
    entry = *it;
    _inFlight.erase(it);
    return true;
}

void PreDownloader::onDownloadReplyFinished(VideoSegmentDownloadReply* reply)
{
    InFlight entry;
    if (!takeInFlight(reply, entry))
        return;
    const int n = reply->segmentNumber();
    // Only the asked range is the segment: a whole-file, shifted or short
    // answer must never be stored under its number. Without a hash document
    // nothing else would tell it apart from the segment at playback.
    if (!reply->errorOccured() && reply->answersRequestedRange()) {
        QByteArray bytes = reply->readAllBytes();
        const qint64 expected = functions::segmentSize(n, kPredownloadSegmentBytes, _remote.size);
        // A wrong length counts as a failed attempt, and nothing is written.
        if (bytes.size() == expected) {
            const auto now = Clock::now();
            // If no first byte was noted, the whole time counts as waiting and the transfer as 0.
            // Both lists grow together, so they always have the same length.
            const auto first = entry.firstByte.value_or(now);
            _waitTimes.push_back(millisBetween(entry.sent, first));
            _transferTimes.push_back(entry.firstByte ? millisBetween(first, now) : 0);
            if (int(_waitTimes.size()) >= kTimingSummaryEvery)
                logRequestTimingSummary();
            saveSegmentInBackground(n, std::move(bytes), entry.sent);
            return;
        }
        if (noteSegmentFailure(n, "Wrong size of"))
            fillOnNextTurn();
        return;
    }
    const int status = reply->statusCode();
    // A refusal is not held against the segment while a fresh url may still be asked for. Once
    // kMaxUrlRefreshes is reached, it counts as an ordinary failure below.
    if ((status == 401 || status == 403) && _refreshCount < kMaxUrlRefreshes) {
        qCInfo(lcVideo, "Segment %d for %s was refused (status %d) -- the signed url has expired", n,
               qPrintable(_rlv.name()), status);
        refreshVideoUrl();
        return;
    }
    if (noteSegmentFailure(n, "Unable to download"))
        fillOnNextTurn();
}

void PreDownloader::onDownloadReplyAbandoned(VideoSegmentDownloadReply* reply)
{
    InFlight entry;
    if (!takeInFlight(reply, entry))
        return;
    if (noteSegmentFailure(reply->segmentNumber(), "Abandoned (reply destroyed) download of"))
        fillOnNextTurn();
}

void PreDownloader::saveSegmentInBackground(int segmentNumber, QByteArray bytes, Clock::time_point sent)
{
    // From here until the watcher reports, the segment is neither in flight nor done. This entry
    // keeps it from being requested a second time and the download from being declared finished.
    _saving.insert(segmentNumber);
    const QString expected = _hashChecker->expectedHash(segmentNumber);
    const QString path = QDir(folderPath()).filePath(segmentFileName(fileName(), segmentNumber));
    // The key, hash and path are copied now, because refreshVideoUrl may replace the video
    // information while the task is running.
    const QByteArray key = _completeVideoInformation.encryptionKey();
    const auto binding = PreDownloadIODevice::segmentBinding(folderPath(), fileName(), segmentNumber);
    // Taken before the bytes are moved into the task.
    const qint64 byteCount = bytes.size();
    auto* watcher = new QFutureWatcher<SaveOutcome>(this);
    connect(watcher, &QFutureWatcher<SaveOutcome>::finished, this,
            [this, watcher, segmentNumber, sent, byteCount, path] {
                watcher->deleteLater();
                _saving.erase(segmentNumber);
                // After an abort the result no longer matters. During a pause a successful save
                // still counts, so the segment is not fetched again on resume.
                if (_state == State::Aborted)
                    return;
                const SaveOutcome outcome = watcher->result();
                if (outcome.result == Saved) {
                    onSegmentSaved(segmentNumber, sent, byteCount);
                } else {
                    if (outcome.result == HashMismatch)
                        qCWarning(lcVideo, "Predownloaded segment %d not downloaded correctly, will retry",
                                  segmentNumber);
                    else
                        qCWarning(lcVideo, "Unable to write to cache file %s", qPrintable(path));
                    // A full disk ends the download at once instead of using up the attempts for
                    // this segment.
                    if (outcome.result == WriteFailed && failIfDiskFull(outcome.error, byteCount))
                        return;
                    // While paused, a failed save is not counted as an attempt. The segment stays
                    // undone and is requested again after the resume.
                    if (_state == State::Busy
                        && !noteSegmentFailure(segmentNumber,
                                               outcome.result == HashMismatch ? "Hash mismatch on" : "Could not write"))
                        return;
                }
                fillOnNextTurn();
            });
    watcher->setFuture(QtConcurrent::run(&_savePool, [bytes = std::move(bytes), expected, path, key, binding] {
        return saveSegment(bytes, expected, path, key, binding);
    }));
}

// Returns true if it has ended the download, and then the caller must not go on. The free space is
// read anew, since other programs may have used it up since the check at the start.
bool PreDownloader::failIfDiskFull(QFileDevice::FileError error, qint64 bytesOfWrite)
{
    const QString folder = folderPath();
    const qint64 available = _freeSpace(folder);
    if (!velomira::util::failedForWantOfRoom(error, bytesOfWrite, available))
        return false;
    // Another attempt would only fail the same way: the rider has to make room.
    const qint64 needed = bytesStillToFetch();
    qCWarning(lcVideo) << "Pre-download for" << _rlv.name() << "stops: the disk of" << folder << "is full,"
                       << needed << "bytes still to fetch," << available << "bytes free";
    fail(velomira::util::diskFullMessage(folder, needed, available));
    return true;
}

void PreDownloader::onSegmentSaved(int segmentNumber, Clock::time_point sent, qint64 byteCount)
{
    _failures.remove(segmentNumber);
    // Any stored segment proves that the current url works. The limit thus applies to refreshes in
    // a row without a segment stored in between.
    _refreshCount = 0;
    if (segmentNumber < int(_done.size()) && !_done[segmentNumber]) {
        _done[segmentNumber] = true;
        ++_doneCount;
    }
    // The cursor stays at the first gap: if segment 5 is stored before 4, it waits at 4 and then
    // moves past both.
    while (_cursor < int(_done.size()) && _done[_cursor])
        ++_cursor;

    const auto now = Clock::now();
    _speedWindow.push_back(SpeedEntry{sent, now, byteCount});
    // The entry just added has an age of zero, so the list cannot become empty here and back()
    // below is valid.
    while (!_speedWindow.empty()
           && now - _speedWindow.front().saved > std::chrono::seconds(kSpeedWindowSeconds))
        _speedWindow.pop_front();
    qint64 bytes = 0;
    // The span runs from the earliest request to the latest save, so transfers that overlap share
    // their time. Two segments of 1048576 bytes, sent at 0 and 100 ms and saved at 1000 and 2048
    // ms, give 16384 kilobits in 2048 ms, or 8000 kbps.
    auto earliest = _speedWindow.back().sent;
    for (const SpeedEntry& entry : _speedWindow) {
        bytes += entry.bytes;
        earliest = std::min(earliest, entry.sent);
    }
    const int speed = speedKbps(bytes, millisBetween(earliest, _speedWindow.back().saved));
    qCDebug(lcVideo) << "Downloaded segment" << segmentNumber << "for rlv" << _rlv.name() << "--" << _doneCount << "/"
                     << _done.size() << "on disk," << speed << "kbps";
    // Sends the count less one, so the first segment of a new download reports 0.
    emit downloadProgress(_doneCount - 1, _remote.numberOfSegments, speed);
}

void PreDownloader::refreshVideoUrl()
{
    // Several requests may be refused together; the first one starts the refresh and the others
    // add nothing.
    if (_refreshing || _state != State::Busy)
        return;
    _refreshing = true;
    ++_refreshCount;
    qCInfo(lcVideo, "Requesting a fresh video url for %s (refresh %d of %d), %d of %d segments on disk",
           qPrintable(_rlv.name()), _refreshCount, kMaxUrlRefreshes, _doneCount, int(_done.size()));
    // The remaining requests use the old url as well. Their segments are neither done nor in
    // flight afterwards, so fillDownloadSlots asks for them again on the new url.
    cancelInFlightReplies();
    VideoUrlChooserReply* reply = _chooser->retrieveDefinitiveVideoInformation(_rlv, 1, false, true);
    connect(reply, &VideoUrlChooserReply::finished, this, [this, reply] {
        reply->deleteLater();
        // Cleared before the state is looked at. If the download was paused meanwhile, a flag left
        // set would block every request after the resume.
        _refreshing = false;
        if (_state != State::Busy)
            return;
        const VideoInformation fresh = reply->completeVideoInformation();
        // Id and file name must both match, because the segments on disk are stored under them;
        // another file would be mixed with what is already there.
        if (reply->statusOk() && fresh.videoId() == _completeVideoInformation.videoId()
            && videoFileName(fresh.videoUrl()) == fileName()) {
            _completeVideoInformation = fresh;
            qCInfo(lcVideo) << "Pre-download for" << _rlv.name() << "continues on a fresh url from"
                            << fresh.serverName();
            fillDownloadSlots();
            return;
        }
        qCWarning(lcVideo, "No usable fresh url for %s (%s)", qPrintable(_rlv.name()),
                  qPrintable(reply->errorMessage()));
        fail(tr("The download link for this video could not be renewed."));
    });
}

// Returns true if the segment may be tried again. On false the download has already been ended by
// fail, and callers must not fill the slots. The count starts at 0 for a new segment and is
// removed only when the segment is stored.
bool PreDownloader::noteSegmentFailure(int segmentNumber, const char* words)
{
    const int count = ++_failures[segmentNumber];
    qCWarning(lcVideo, "%s segment %d for %s (attempt %d/%d), retrying", words, segmentNumber,
              qPrintable(_rlv.name()), count, kMaxFailuresPerSegment);
    if (count < kMaxFailuresPerSegment)
        return true;
    qCWarning(lcVideo, "Segment %d failed %d times for %s — aborting download", segmentNumber, count,
              qPrintable(_rlv.name()));
    fail(tr("Part %1 of the video could not be downloaded after %2 attempts.").arg(segmentNumber).arg(count));
    return false;
}

// Goes through the event loop, so new requests do not start inside the signal handler of the reply
// that has just ended. The timer is bound to this object and does not fire after its deletion.
void PreDownloader::fillOnNextTurn()
{
    QTimer::singleShot(0, this, &PreDownloader::fillDownloadSlots);
}

void PreDownloader::fail(const QString& message)
{
    if (_state == State::Finished || _state == State::Aborted)
        return;
    emit error(message);
    // Set before the replies are cancelled, so that nothing triggered by their end can start a new
    // request.
    _state = State::Aborting;
    cancelInFlightReplies();
    logRemote("Download aborted, %1/%2");
    _state = State::Aborted;
    signalFinished(false);
}

void PreDownloader::cancelInFlightReplies()
{
    // The replies are marked and the map is emptied before the first abort, because abort may
    // signal the end of a reply at once and lead back into takeInFlight. The mark makes that end
    // count as neither a result nor a failure.
    QList<VideoSegmentDownloadReply*> replies;
    for (const InFlight& entry : std::as_const(_inFlight)) {
        _cancelled.insert(entry.reply);
        replies.append(entry.reply);
    }
    _inFlight.clear();
    for (VideoSegmentDownloadReply* reply : replies)
        reply->abort();
}

void PreDownloader::pause()
{
    if (stopped())
        return;
    qCDebug(lcVideo) << "Pausing download of" << _rlv.name();
    // Saves already running are left to finish. The cancelled segments are fetched from their
    // beginning after the resume.
    _state = State::Paused;
    cancelInFlightReplies();
}

void PreDownloader::abort()
{
    if (_state == State::Finished || _state == State::Aborted || _finishSignalled)
        return;
    qCDebug(lcVideo) << "Aborting download of" << _rlv.name();
    _state = State::Aborting;
    // With no request open, downloadFinished is emitted before abort returns; otherwise it follows
    // on the next turn of the event loop. Saves still running are not waited for.
    if (_inFlight.isEmpty()) {
        _state = State::Aborted;
        signalFinished(false);
        return;
    }
    cancelInFlightReplies();
    QTimer::singleShot(0, this, [this] {
        // The download may have been brought to its end between the call and this turn.
        if (_state == State::Aborted)
            return;
        logRemote("Download aborted, %1/%2");
        _state = State::Aborted;
        signalFinished(false);
    });
}

void PreDownloader::signalFinished(bool completed)
{
    // Whatever ended the download (abort, failure, a late answer), its owner
    // hears of the end once.
    if (_finishSignalled)
        return;
    _finishSignalled = true;
    emit downloadFinished(completed);
}

void PreDownloader::onReady()
{
    // Writes out the timings collected since the last full hundred, which would otherwise be lost.
    logRequestTimingSummary();
    _state = State::Finished;
    logRemote("Download finished, %1/%2");
    signalFinished(true);
}

// The two places in the text take the ids of the video and of its file, not a progress count: with
// ids 12 and 34, "Download started, %1/%2" becomes "Download started, 12/34".
void PreDownloader::logRemote(const char* text) const
{
    const int videoId = _completeVideoInformation.videoId();
    velomira::util::logLineToApi(QString::fromLatin1(text).arg(_rlv.id()).arg(videoId), velomira::util::Normal,
                                 _rlv.id(), videoId);
}

void PreDownloader::logRequestTimingSummary()
{
    if (_waitTimes.empty())
        return;
    const qint64 waitP50 = percentile(_waitTimes, 50);
    const qint64 waitP90 = percentile(_waitTimes, 90);
    const qint64 transferP50 = percentile(_transferTimes, 50);
    const qint64 transferP90 = percentile(_transferTimes, 90);
    // One segment has 8388608 bits, so 8388.608 divided by milliseconds gives Mbit/s. A median
    // wait of 100 ms and a transfer of 400 ms give 16.8 Mbit/s.
    const double perConnection = 8388.608 / double(std::max<qint64>(1, waitP50 + transferP50));
    // Estimates a request four times as large, which waits once and transfers four times as long:
    // 100 + 4 x 400 = 1700 ms, or about 19.7 Mbit/s, logged as x1.18.
    const qint64 estimate = std::max<qint64>(1, waitP50 + 4 * transferP50);
    const double ranged = 33554.432 / double(estimate);
    qCInfo(lcVideo).noquote().nospace()
        << "PREDOWNLOAD-TIMING host=" << _completeVideoInformation.videoUrl().host()
        << " requests=" << _waitTimes.size() << " slots=" << _maxConcurrent << " | wait p50=" << waitP50
        << "ms p90=" << waitP90 << "ms" << " | transfer p50=" << transferP50 << "ms p90=" << transferP90 << "ms"
        << " | per connection ~" << QString::number(perConnection, 'f', 1) << " Mbit/s"
        << " | est. 4 MiB range " << estimate << "ms ~" << QString::number(ranged, 'f', 1) << " Mbit/s (x"
        << QString::number(ranged / perConnection, 'f', 2) << ")";
    // Both lists are emptied together, so the next summary covers only new requests and the lists
    // stay equally long.
    _waitTimes.clear();
    _transferTimes.clear();
}

} // namespace velomira::video
