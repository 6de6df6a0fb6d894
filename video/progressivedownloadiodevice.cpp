/*
 * Serves a remote video file through blocking QIODevice reads, out of fixed-size segments held in
 * memory. readData() moves the playhead and waits for a missing segment under _mutex, while
 * requests, timers and arrivals are handled on the device's own thread. ensureReadAhead() picks
 * the missing segments; each is looked up in the disk cache first, then fetched from the CDN, and
 * admitSegment() stores it and wakes the reader. Fetching starts once _readAheadArmed and
 * _sourceSettled are both set, and close() ends it for good.
 */
#include "video/progressivedownloadiodevice.h"

#include "network/networkaccessmanager.h"
#include "util/errorreport.h"
#include "util/logging.h"
#include "video/videosegmentcache.h"
#include "video/videosegmentdownloader.h"
#include "video/videosegmentfunctions.h"
#include "video/videosegmenthashchecker.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QPointer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>

namespace velomira::video {

using velomira::model::VideoInformation;

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Used when the catalogue gives no bit rate. It yields a window of 3000 * 23040 = 69,120,000
// bytes; from 18,205 kbps upward the product passes kMaxWindowBytes and the cap decides instead.
constexpr qint64 kDefaultKbps = 3000;
constexpr qint64 kBytesPerKbpsWindow = 23040;
constexpr qint64 kMaxWindowBytes = 419430400;
// Two far reads at most this many segments apart count as one seek in readData(); a single far
// read does not move the playhead.
constexpr int kJumpConfirmSegments = 24;
// tick() reports a permanently failed segment once it is the first hole and no further ahead of
// the playhead than this.
constexpr int kAheadWarningSegments = 10;
constexpr int kOwnThreadSliceMs = 20;

} // namespace

// Builds the helpers and starts the cache thread, but fetches nothing: that waits for open(). The
// thread runs even if open() is never called, so close() has to stop it in that case too.
ProgressiveDownloadIODevice::ProgressiveDownloadIODevice(const VideoInformation& videoInformation, QObject* parent)
    : StreamingSourceDevice(parent), _videoInformation(videoInformation)
{
    _networkAccessManager = new velomira::network::NetworkAccessManager(this);
    _networkAccessManager->resetOnNetworkError = false;
    _downloader = new VideoSegmentDownloader(*_networkAccessManager, this);
    _hashChecker = new VideoSegmentHashChecker(*_networkAccessManager, this);
    // Created without a parent because QObject refuses to move a child object to another thread.
    // The destructor therefore deletes it by hand.
    _cache = new VideoSegmentCache();
    _hashPool.setMaxThreadCount(2);
    _hashPool.setObjectName(QStringLiteral("segment-hash"));

    _fileSize = videoInformation.fileSize();
    _segmentSize = _downloader->segmentSizeInBytes();

    _cache->setVideoInformation(videoInformation);
    _cacheThread = new QThread(this);
    _cacheThread->setObjectName(QStringLiteral("segment-cache-io"));
    _cache->moveToThread(_cacheThread);
    // Emitter and receiver live on different threads, so the automatic connection queues the call
    // and results are handled on the device's thread.
    connect(_cache, &VideoSegmentCache::segmentReady, this, &ProgressiveDownloadIODevice::onSegmentReadFromDisk);
    _cacheThread->start(QThread::InheritPriority);
    // Queued so that it runs on the cache thread, and posted before any segment request, which
    // keeps it first in that thread's queue.
    QMetaObject::invokeMethod(_cache, "initialize", Qt::QueuedConnection);
}

// close() must come first: it stops the cache thread, and only then may _cache be deleted from
// this thread.
ProgressiveDownloadIODevice::~ProgressiveDownloadIODevice()
{
    close();
    delete _cache;
    _cache = nullptr;
    // Tasks still running post their results to this object; they must end
    // while it still exists.
    _hashPool.waitForDone();
}

// Used for log lines; the query and the user info are cut off, so neither ends up in the log.
QString ProgressiveDownloadIODevice::address() const
{
    return _videoInformation.videoUrl().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

// Tells whether fetching may run. ensureReadAhead(), tick() and the stale sweep return at once
// while this is false, so they can be queued before the source is known.
bool ProgressiveDownloadIODevice::active() const
{
    QMutexLocker lock(&_mutex);
    return !_closing && _readAheadArmed && _sourceSettled;
}

int ProgressiveDownloadIODevice::segmentCount() const
{
    // Every size the device takes has a count that fits: open() refuses the
    // others, and the probe and the stored record give no others.
    return int(functions::numberOfSegments(_segmentSize, _fileSize.load()));
}

// ---------------------------------------------------------------- opening

bool ProgressiveDownloadIODevice::open(QIODeviceBase::OpenMode mode)
{
    // Checks the request, sizes the window and starts finding out the true size and the hashes,
    // without waiting for either. Testing WriteOnly separately also turns down ReadWrite, which
    // contains the ReadOnly bit.
    if (!(mode & QIODevice::ReadOnly) || (mode & QIODevice::WriteOnly)) {
        setErrorString(QStringLiteral("ProgressiveDownloadIODevice is read-only"));
        return false;
    }
    if (_fileSize.load() <= 0 || _segmentSize <= 0 || !functions::segmentCountFits(_segmentSize, _fileSize.load())) {
        setErrorString(QStringLiteral("Video file size unknown; cannot open progressive device"));
        qCWarning(lcVideo).noquote() << "ProgressiveDownloadIODevice: fileSize/segmentSize invalid for" << address();
        return false;
    }
    computeBufferPolicy();
    // Without a hash file only the size probe is outstanding, so read-ahead is armed here. The
    // queued call does nothing unless the size has been settled by then; otherwise settleSource()
    // starts the fill.
    if (_videoInformation.hashFileUrl().isEmpty()) {
        resolveTrueFileSize();
        _readAheadArmed = true;
        QMetaObject::invokeMethod(this, "ensureReadAhead", Qt::QueuedConnection, Q_ARG(int, 0));
    } else {
        const QUrl url = _videoInformation.videoUrl();
        // The stored record is read on a pool thread to keep file access off the device's thread.
        // The result is posted back, because onStoredMetadataRead() touches state that belongs to
        // this thread.
        _hashPool.start([this, url] {
            const QByteArray bytes = VideoSegmentCache::readVideoMetadata(url);
            QMetaObject::invokeMethod(this, [this, bytes] { onStoredMetadataRead(bytes); }, Qt::QueuedConnection);
        });
    }
    _tickTimer = new QTimer(this);
    _tickTimer->setInterval(kTickMs);
    connect(_tickTimer, &QTimer::timeout, this, &ProgressiveDownloadIODevice::tick);
    _tickTimer->start();
    // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so readData() sees
    // the positions really asked for and can follow the playhead.
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

// Derives how many segments to hold ahead and how many must be there before playback is announced.
// Both are limited by the segment count, so settleSource() runs this again when the file size
// changes.
void ProgressiveDownloadIODevice::computeBufferPolicy()
{
    const qint64 kbps = _videoInformation.bitRate() > 0 ? _videoInformation.bitRate() : kDefaultKbps;
    const int count = segmentCount();
    // With 3000 kbps and, say, 1,000,000-byte segments: 69,120,000 / 1,000,000 = 69, plus 1 gives
    // 70 ideal segments, and 70 / 4 = 17 initial ones. The initial count is at least 8, unless the
    // file has fewer segments.
    int ideal = int(std::min(kbps * kBytesPerKbpsWindow, kMaxWindowBytes) / _segmentSize) + 1;
    ideal = std::min(ideal, count);
    int initial = std::min(std::max(ideal / 4, 8), count);
    {
        QMutexLocker lock(&_mutex);
        _idealSegments = std::max(ideal, 1);
        _initialSegments = std::max(initial, 1);
    }
    qCInfo(lcVideo).nospace() << "ProgressiveDownloadIODevice: total=" << _fileSize.load() << " segSize=" << _segmentSize
                              << " segCount=" << count << " ideal=" << ideal << " initial=" << initial
                              << " (effKbps=" << kbps << ")";
}

// Asks the server for the file's size. A finished reply, an abandoned one and the time limit all
// lead to settleSource(), which acts on the first and ignores the rest, so the fill cannot wait
// forever on this probe.
void ProgressiveDownloadIODevice::resolveTrueFileSize()
{
    RemoteVideoInformationReply* reply = _downloader->downloadRemoteVideoInformation(_videoInformation.videoUrl());
    connect(reply, &velomira::network::NetworkReply::finished, this, [this, reply] {
        const RemoteVideoInformation info = reply->remoteVideoInformation();
        reply->deleteLater();
        if (_closing)
            return;
        settleSource(info.valid ? info.size : 0);
        if (info.valid && info.size > 0) {
            // Recorded even when the time limit has already settled the source: the size no longer
            // affects this session, but it can still be stored for the next one.
            _probedSize = info.size;
            _probedEntityTag = info.entityTag;
            // The probe and the hash download may end in either order. Each looks for the other's
            // result, and _metadataStored lets only the later one write the record.
            if (!_metadataStored && !_hashChecker->hashes().empty()) {
                _metadataStored = true;
                storeMetadata(info.size, _hashChecker->hashes(), info.entityTag);
            }
        }
    });
    connect(reply, &velomira::network::NetworkReply::abandoned, this, [this, reply] {
        reply->deleteLater();
        if (_closing)
            return;
        qCWarning(lcVideo) << "ProgressiveDownloadIODevice: size probe abandoned — keeping the catalogue size";
        settleSource(0);
    });
    QTimer::singleShot(kProbeLimitMs, this, [this] {
        if (_sourceSettled || _closing)
            return;
        qCWarning(lcVideo) << "ProgressiveDownloadIODevice: size probe timed out after" << kProbeLimitMs
                           << "ms — keeping the catalogue size";
        settleSource(0);
    });
}

// Fixes the file size for the session, once. A size below 1 means unknown: the catalogue value
// stays in use and _confirmedSize is left untouched.
void ProgressiveDownloadIODevice::settleSource(qint64 size)
{
    if (_sourceSettled)
        return;
    {
        QMutexLocker lock(&_mutex);
        _sourceSettled = true;
    }
    const qint64 catalogue = _fileSize.load();
    if (size >= 1)
        _confirmedSize = size;
    if (size < 1) {
        qCWarning(lcVideo) << "ProgressiveDownloadIODevice: could not determine the true file size; using the "
                              "catalogue value"
                           << catalogue;
    } else if (size != catalogue) {
        const qint64 delta = size - catalogue;
        // With a catalogue value of 52,428,000 and a file of 52,428,345 bytes the delta is 345,
        // which is only logged. A delta of 1000 or more, or a negative one, is also reported to
        // the API. The file's own size is used either way.
        if (delta >= 1 && delta <= 999) {
            qCInfo(lcVideo).nospace() << "ProgressiveDownloadIODevice: true size " << size << " (catalogue "
                                      << catalogue << ", +" << delta << " — expected kilobyte truncation)";
        } else {
            const QString message = QStringLiteral("Video size mismatch: catalogue %1, file %2, delta %3%4")
                                        .arg(catalogue)
                                        .arg(size)
                                        .arg(delta > 0 ? QStringLiteral("+") : QString())
                                        .arg(delta);
            qCWarning(lcVideo).nospace() << "ProgressiveDownloadIODevice: catalogue size is WRONG for " << address()
                                         << " — " << message << ". Using the file's own value.";
            velomira::util::logLineToApi(message, velomira::util::Normal, 0, _videoInformation.videoId());
        }
        // The new size must be in place before the policy is computed, since that reads the
        // segment count derived from it.
        _fileSize = size;
        computeBufferPolicy();
    }
    // When the hashes are still on their way read-ahead is not armed yet, and their arrival starts
    // the fill instead.
    if (_readAheadArmed)
        ensureReadAhead(0);
}

// Chooses between starting from the stored size and hashes and asking the CDN. An absent record
// and an unusable one take the same way, except that the second is logged.
void ProgressiveDownloadIODevice::onStoredMetadataRead(const QByteArray& bytes)
{
    if (_closing)
        return;
    if (bytes.isEmpty()) {
        askCdnForSizeAndHashes();
        return;
    }
    const StoredVideoMetadata stored = readStoredVideoMetadata(bytes, _segmentSize);
    const qint64 size = stored.size;
    if (stored.usable && _hashChecker->loadSegmentHashes(bytes)) {
        // Kept apart from the live values so that finishBackgroundMetadataCheck() can compare the
        // CDN's answer with exactly what this session started from.
        _storedSize = size;
        _storedHashes = _hashChecker->hashes();
        _storedEntityTag = stored.entityTag;
        qCInfo(lcVideo).nospace() << "ProgressiveDownloadIODevice: starting from the stored size " << size << " and "
                                  << _storedHashes.size()
                                  << " hashes -- not waiting on the CDN, checking it in the background";
        {
            QMutexLocker lock(&_mutex);
            // Has to be set before settleSource(), which starts the fill only if read-ahead is
            // already armed.
            _readAheadArmed = true;
        }
        settleSource(size);
        startBackgroundMetadataCheck();
        return;
    }
    const size_t loaded = stored.hashes.size();
    _hashChecker->clear();
    qCWarning(lcVideo).nospace() << "ProgressiveDownloadIODevice: ignoring the stored size + hashes for " << address()
                                 << " (size " << size << ", " << loaded << " hashes) -- asking the CDN";
    askCdnForSizeAndHashes();
}

// Runs the size probe and the hash download side by side. Segments are requested once both are
// through, whichever ends last.
void ProgressiveDownloadIODevice::askCdnForSizeAndHashes()
{
    resolveTrueFileSize();
    connect(_hashChecker, &VideoSegmentHashChecker::segmentHashesDownloaded, this, [this] {
        if (_closing)
            return;
        {
            QMutexLocker lock(&_mutex);
            // Armed even if the hash list came back empty; segments are then admitted on their
            // size alone.
            _readAheadArmed = true;
        }
        ensureReadAhead(0);
        if (!_metadataStored && _probedSize > 0 && !_hashChecker->hashes().empty()) {
            _metadataStored = true;
            storeMetadata(_probedSize, _hashChecker->hashes(), _probedEntityTag);
        }
    });
    _hashChecker->downloadSegmentHashes(_videoInformation.videoUrl(), _videoInformation.hashFileUrl(), QString());
}

// Fetches size and hashes again while playback already runs on the stored ones. The outcome can
// change the stored record but not the values this session works with.
void ProgressiveDownloadIODevice::startBackgroundMetadataCheck()
{
    RemoteVideoInformationReply* reply = _downloader->downloadRemoteVideoInformation(_videoInformation.videoUrl());
    connect(reply, &velomira::network::NetworkReply::finished, this, [this, reply] {
        const RemoteVideoInformation info = reply->remoteVideoInformation();
        reply->deleteLater();
        _cdnSize = info.valid && info.size > 0 ? info.size : 0;
        _cdnEntityTag = info.entityTag;
        _backgroundInfoDone = true;
        finishBackgroundMetadataCheck();
    });
    connect(reply, &velomira::network::NetworkReply::abandoned, this, [this, reply] {
        reply->deleteLater();
        _backgroundInfoDone = true;
        finishBackgroundMetadataCheck();
    });
    // A second checker is needed because _hashChecker's hashes are being used to verify segments
    // at the same time; downloading into it would change them mid-session.
    _backgroundChecker = new VideoSegmentHashChecker(*_networkAccessManager, this);
    _backgroundChecker->reportFailures = false;
    connect(_backgroundChecker, &VideoSegmentHashChecker::segmentHashesDownloaded, this, [this] {
        _backgroundHashesDone = true;
        finishBackgroundMetadataCheck();
    });
    _backgroundChecker->downloadSegmentHashes(_videoInformation.videoUrl(), _videoInformation.hashFileUrl(),
                                              QString());
}

// Called after each half of the check, it goes on only when both are done. _backgroundCheckDone
// makes sure the comparison and its report happen once.
void ProgressiveDownloadIODevice::finishBackgroundMetadataCheck()
{
    if (_closing || _backgroundCheckDone || !_backgroundInfoDone || !_backgroundHashesDone)
        return;
    _backgroundCheckDone = true;
    const std::vector<QString>& fresh = _backgroundChecker->hashes();
    // A failed check proves nothing about the stored record, so it is kept rather than dropped.
    if (_cdnSize < 1 || fresh.empty()) {
        qCInfo(lcVideo).nospace() << "ProgressiveDownloadIODevice: could not confirm the stored size + hashes for "
                                  << address() << " (CDN size " << _cdnSize << ", " << fresh.size()
                                  << " hashes) -- keeping them";
        return;
    }
    // An entity tag is compared only when both sides have one: servers that
    // send none cannot be told apart by it.
    const bool sameTag =
        _storedEntityTag.isEmpty() || _cdnEntityTag.isEmpty() || _storedEntityTag == _cdnEntityTag;
    if (_cdnSize == _storedSize && fresh == _storedHashes && sameTag) {
        qCInfo(lcVideo) << "ProgressiveDownloadIODevice: the CDN confirms the stored size + hashes for" << address();
        return;
    }
    // Finds the first differing hash for the report. If the shorter list matches the start of the
    // longer one, the result is its length: 100 stored hashes against 103 fresh ones with the
    // first 100 equal gives 100. The same happens when only size or tag differ.
    const size_t shorter = std::min(fresh.size(), _storedHashes.size());
    size_t first = shorter;
    for (size_t i = 0; i < shorter; ++i) {
        if (fresh[i] != _storedHashes[i]) {
            first = i;
            break;
        }
    }
    QString message =
        QStringLiteral("Video changed since its size + hashes were stored: size %1 -> %2, %3 -> %4 hashes, first "
                       "difference at segment %5")
            .arg(_storedSize)
            .arg(_cdnSize)
            .arg(_storedHashes.size())
            .arg(fresh.size())
            .arg(first);
    if (!sameTag)
        message += QStringLiteral(", entity tag %1 -> %2").arg(_storedEntityTag, _cdnEntityTag);
    qCWarning(lcVideo).nospace() << "ProgressiveDownloadIODevice: " << address() << " (" << message
                                 << "). This ride stays on the stored copy; the next one uses the new one.";
    velomira::util::logLineToApi(message, velomira::util::Normal, 0, _videoInformation.videoId());
    // Replaces the record on disk only. _hashChecker and _fileSize stay as they are, so segments
    // already held and those still to come are checked against one consistent set.
    storeMetadata(_cdnSize, fresh, _cdnEntityTag);
}

// Writes size, hashes and entity tag as one JSON record, so that a later session never combines a
// size with the hashes of another copy.
void ProgressiveDownloadIODevice::storeMetadata(qint64 size, const std::vector<QString>& hashes,
                                                const QString& entityTag)
{
    if (_closing)
        return;
    const qint64 count = functions::numberOfSegments(_segmentSize, size);
    // A record whose hash count does not fit its size is not written, since its hashes could not
    // be assigned to segments one to one.
    if (!functions::hashCountMatches(qint64(hashes.size()), _segmentSize, size)) {
        qCWarning(lcVideo).nospace() << "ProgressiveDownloadIODevice: not storing size + hashes for " << address()
                                     << " -- " << hashes.size() << " hashes for " << count << " segments of " << size
                                     << " bytes";
        return;
    }
    QJsonArray array;
    for (const QString& hash : hashes)
        array.append(hash);
    QJsonObject record{{QStringLiteral("hashes"), array}, {QStringLiteral("size"), size}};
    // Left out when empty; the later comparison treats a missing tag as unknown and not as a
    // difference.
    if (!entityTag.isEmpty())
        record.insert(QStringLiteral("etag"), entityTag);
    QMetaObject::invokeMethod(_cache, "storeVideoMetadata", Qt::QueuedConnection,
                              Q_ARG(QByteArray, QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

// ---------------------------------------------------------------- reading

qint64 ProgressiveDownloadIODevice::readData(char* data, qint64 maxSize)
{
    // Copies bytes from the one segment that holds the current position, blocking until it is
    // there. Returns 0 at the end of the file or for an empty request, and -1 when the device is
    // closing or the segment has failed for good.
    if (maxSize <= 0)
        return 0;
    const qint64 pos = this->pos();
    const qint64 fileSize = _fileSize.load();
    if (pos >= fileSize)
        return 0;
    const int seg = int(pos / _segmentSize);
    const qint64 offset = pos % _segmentSize;
    const int last = segmentCount() - 1;

    QMutexLocker lock(&_mutex);
    // Reads within one window of the playhead move it at once, in both directions. Anything
    // further must be confirmed by a second read, because a demuxer may look at a distant place
    // once and return.
    const int d = std::abs(seg - _currentSegment);
    if (d <= _idealSegments) {
        _currentSegment = seg;
        _jumpCandidate = -1;
    } else if ((seg == last && _currentSegment < _idealSegments) || _jumpCandidate < 0
               || std::abs(_jumpCandidate - seg) > kJumpConfirmSegments) {
        // Only remembered for now. With a window of 70 and the playhead at 5, a read in segment
        // 400 sets the candidate; a next read in 410 is within 24 of it and moves the playhead
        // there. The last segment is exempt while the playhead is still near the start, so looking
        // at the file's end never counts as a seek.
        _jumpCandidate = seg;
    } else {
        _currentSegment = seg;
        _jumpCandidate = -1;
    }
    if (_closing)
        return -1;

    qint64 n = 0;
    for (;;) {
        // Checked on each pass, since the segment can fail while the reader waits. The lock is
        // released before signalling because a slot may call a method that takes _mutex again.
        if (_permanentlyFailed.contains(seg)) {
            lock.unlock();
            signalReadFailedOnce(pos, QStringLiteral("segment %1 permanently unavailable").arg(seg));
            return -1;
        }
        const auto it = _segments.constFind(seg);
        if (it != _segments.constEnd() && !it->isEmpty()) {
            // A read stops at the segment's end, so it can return less than asked. With
            // 1,000,000-byte segments, position 1,999,000 and a request of 4096, offset 999,000
            // leaves 1000 bytes. The file size limits it as well, as the last segment may hold
            // more bytes than the known size covers.
            n = std::min({qint64(it->size()) - offset, maxSize, fileSize - pos});
            if (n > 0) {
                std::memcpy(data, it->constData() + offset, size_t(n));
                break;
            }
            qCWarning(lcVideo).nospace() << "ProgressiveDownloadIODevice: segment " << seg
                                         << " cached but unusable at offset " << offset << " (size " << it->size()
                                         << ") — evicting and re-fetching";
            // Removed from all three containers: ensureReadAhead() skips a segment that is listed
            // as held or in flight, so a leftover entry would prevent the new request.
            _segments.remove(seg);
            _inFlight.remove(seg);
            _inFlightSince.remove(seg);
        }
        // The first pass for a segment only notes and logs the wait. The lock is dropped for
        // logging, so the loop looks for the segment again before it really waits. _blockedOn also
        // protects the segment from eviction.
        if (_blockedOn != seg) {
            _blockedOn = seg;
            _blockedSinceMs = nowMs();
            const bool inFlight = _inFlight.contains(seg);
            lock.unlock();
            qCDebug(lcVideo).nospace() << "DIAG-READ BLOCKED seg=" << seg << " pos=" << pos
                                       << " inFlight=" << (inFlight ? "yes" : "NO(!)") << " — waiting for this segment";
            lock.relock();
        } else if (QThread::currentThread() == thread()) {
            // The media back-end opens its source on the thread that hands it
            // over, which is this device's own: waiting here without running
            // its events would wait for requests that can never finish.
            ++_waitSlices;
            // ensureReadAhead() and the handlers run by the nested loop lock _mutex themselves, so
            // it must be free here.
            lock.unlock();
            QPointer<ProgressiveDownloadIODevice> self(this);
            ensureReadAhead(seg);
            QEventLoop loop;
            QTimer::singleShot(kOwnThreadSliceMs, &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            // An event handled in the loop may have deleted the device. The locker is unlocked at
            // this point, so returning does not touch the destroyed mutex.
            if (!self)
                return -1;
            lock.relock();
        } else {
            ++_waitSlices;
            // Requests have to be made on the device's thread, so the reader only queues the call.
            // wait() frees _mutex while it sleeps, and the time limit makes the loop check again
            // and repeat the request even without a wake-up.
            QMetaObject::invokeMethod(this, "ensureReadAhead", Qt::QueuedConnection, Q_ARG(int, seg));
            _segmentArrived.wait(&_mutex, kWaitSliceMs);
        }
        // close() sets the flag under the lock and wakes all waiters, which leave here instead of
        // starting another wait.
        if (_closing) {
            if (_blockedOn == seg)
                _blockedOn = -1;
            return -1;
        }
    }
    ++_reads;
    _bytesServed += n;
    if (_blockedOn == seg) {
        const qint64 waited = nowMs() - _blockedSinceMs;
        _blockedOn = -1;
        // Waiting for the file's last segment while the playhead is near the start is part of
        // opening the file, so a long wait there is not logged as starvation.
        const bool endLook = seg == last && _currentSegment < _idealSegments;
        const bool starved = _initialBufferReadyEmitted && !endLook && waited >= 3000;
        lock.unlock();
        if (starved)
            qCWarning(lcVideo).nospace() << "DIAG-READ unblocked seg=" << seg << " after " << waited
                                         << "ms — the decoder was starved for this long";
        else
            qCInfo(lcVideo).nospace() << "DIAG-READ unblocked seg=" << seg << " after " << waited << "ms — serving "
                                      << n << " bytes";
        QMetaObject::invokeMethod(this, "ensureReadAhead", Qt::QueuedConnection, Q_ARG(int, seg));
        return n;
    }
    // Queued calls are only posted, so making this one with _mutex held cannot deadlock. Starting
    // at the segment just read also gives a far read its own read-ahead before the playhead
    // follows.
    QMetaObject::invokeMethod(this, "ensureReadAhead", Qt::QueuedConnection, Q_ARG(int, seg));
    return n;
}

// ---------------------------------------------------------------- the fill

int ProgressiveDownloadIODevice::firstHoleAhead_locked() const
{
    // The caller must hold _mutex, as for the other methods ending in _locked. The end is
    // inclusive and limited to the last segment; -1 means that the whole range is held.
    const int end = std::min(_currentSegment + _idealSegments, segmentCount() - 1);
    for (int j = _currentSegment; j <= end; ++j) {
        const auto it = _segments.constFind(j);
        if (it == _segments.constEnd() || it->isEmpty())
            return j;
    }
    return -1;
}

// Counts the segments held without a gap from the playhead on. When the window has no hole, the
// count runs to the end of the file, as the search does not look beyond the window.
int ProgressiveDownloadIODevice::contiguous_locked() const
{
    const int hole = firstHoleAhead_locked();
    return (hole < 0 ? segmentCount() : hole) - _currentSegment;
}

// Shrinks near the end of the file: at segment 990 of 1000 it is 10, so the fill level can still
// reach 100 there.
int ProgressiveDownloadIODevice::window_locked() const
{
    return std::min(segmentCount() - _currentSegment, _idealSegments);
}

// With the playhead at 10, a window of 70 and the first hole at 45, the result is 35 * 100 / 70 =
// 50. The cap at 100 is needed because contiguous_locked() can exceed the window, and an empty
// window returns early to avoid dividing by zero.
int ProgressiveDownloadIODevice::fill_locked() const
{
    const int window = window_locked();
    if (window < 1)
        return 100;
    return int(std::min(100.0, double(contiguous_locked()) * 100.0 / double(window)));
}

// Unlike contiguous_locked() this also counts segments behind a hole, so in the snapshot the
// difference between the two shows gaps in the window.
int ProgressiveDownloadIODevice::countCachedAhead_locked() const
{
    const int end = _currentSegment + window_locked();
    int count = 0;
    for (auto it = _segments.constBegin(); it != _segments.constEnd(); ++it)
        if (it.key() >= _currentSegment && it.key() < end && !it->isEmpty())
            ++count;
    return count;
}

void ProgressiveDownloadIODevice::evict_locked()
{
    // Behind the playhead a short tail stays for small backward seeks; ahead,
    // the window and what a far read is fetching around its own position.
    // Everything else goes, so a long ride's memory stays bounded.
    const int behind = _evictionAnchor - kBehindSegments;
    // _evictionAnchor is refreshed by tick() alone and can trail the playhead. Taking the larger
    // of the two keeps the window ahead intact when the playhead has moved forward between ticks.
    const int ahead = std::max(_evictionAnchor, _currentSegment) + _idealSegments + kBehindSegments;
    for (auto it = _segments.begin(); it != _segments.end();) {
        const int n = it.key();
        const bool nearJump = _jumpCandidate >= 0 && n >= _jumpCandidate - kBehindSegments
            && n <= _jumpCandidate + _idealSegments + kBehindSegments;
        // The segment a reader waits for stays wherever it lies; erasing it between its arrival
        // and the reader's wake-up would start the wait over.
        if ((n < behind || n > ahead) && !nearJump && n != _blockedOn)
            it = _segments.erase(it);
        else
            ++it;
    }
}

// Picks missing segments from the given one on, reserves a slot for each and asks the cache for
// them. It must run on the device's thread; other threads queue it. Repeated calls are harmless,
// since segments held, in flight or failed are skipped.
void ProgressiveDownloadIODevice::ensureReadAhead(int fromSegment)
{
    if (!active())
        return;
    QList<int> noted;
    bool noSlot = false;
    int fill = 0;
    int maxInFlight = 0;
    {
        QMutexLocker lock(&_mutex);
        evict_locked();
        int end = _demandOnly ? fromSegment : fromSegment + _idealSegments;
        end = std::min(end, segmentCount() - 1);
        for (int j = fromSegment; j <= end; ++j) {
            // A slot covers a segment's whole way through disk lookup, download, hash check and
            // retry delay. With a limit of 2, segment 10 held and 11 in flight, a call from 10
            // reserves 12 and stops at 13.
            if (_inFlight.size() >= _maxInFlight) {
                noSlot = true;
                break;
            }
            if (_segments.contains(j) || _inFlight.contains(j) || _permanentlyFailed.contains(j))
                continue;
            // Reserved under the lock before the request goes out, so another pass cannot ask for
            // the same segment.
            _inFlight.insert(j);
            _inFlightSince.insert(j, nowMs());
            noted.append(j);
        }
        _fillPercentage = fill_locked();
        fill = _fillPercentage;
        maxInFlight = _maxInFlight;
    }
    // Diagnosis only, for a pass that found each slot taken. Ages count from the last bytes
    // received, so a slow download that still moves looks young.
    if (noSlot && noted.isEmpty()) {
        QMutexLocker lock(&_mutex);
        qint64 youngest = -1;
        const qint64 now = nowMs();
        QStringList ages;
        QList<int> sorted(_inFlight.begin(), _inFlight.end());
        std::sort(sorted.begin(), sorted.end());
        for (int s : sorted) {
            const qint64 age = _inFlightSince.contains(s) ? now - _inFlightSince.value(s) : 0;
            youngest = youngest < 0 ? age : std::min(youngest, age);
            ages << QStringLiteral("%1:%2ms").arg(s).arg(age);
        }
        // The youngest age decides: 7000 and 200 ms stay silent, 7000 and 6000 ms are reported
        // because no slot has moved for 5 seconds.
        if (youngest >= 5000) {
            const QString line = QStringLiteral("DIAG-FILL ensureReadAhead(%1) kicked NOTHING and every one of %2 slots "
                                                "is STALE (youngest %3ms) — the fill is wedged. inflight=%4 ages=[%5] "
                                                "firstHole=%6")
                                     .arg(fromSegment)
                                     .arg(_maxInFlight)
                                     .arg(youngest)
                                     .arg(diagSegmentSet(_inFlight, 12), ages.join(QLatin1Char(' ')))
                                     .arg(firstHoleAhead_locked());
            lock.unlock();
            qCWarning(lcVideo).noquote() << line;
        }
    }
    // Signals and requests follow after the lock is released, so a connected slot may call back
    // into the device.
    emitPercentageIfChanged(fill);
    for (int j : noted)
        requestFromCache(j);
    if (!noted.isEmpty() && noted.size() == maxInFlight)
        QMetaObject::invokeMethod(this, "ensureReadAhead", Qt::QueuedConnection, Q_ARG(int, fromSegment));
}

// Sends the signal only when the value differs from the last one sent, since the fill level is
// recomputed on each pass and each arrival.
void ProgressiveDownloadIODevice::emitPercentageIfChanged(int fill)
{
    if (fill == _lastEmittedPercentage)
        return;
    _lastEmittedPercentage = fill;
    emit downloadBufferFilledPercentageChanged(fill);
}

// Each fetch, retries included, starts here. The answer comes back through segmentReady to
// onSegmentReadFromDisk(), which turns to the CDN if the disk copy cannot be used.
void ProgressiveDownloadIODevice::requestFromCache(int segment)
{
    QMetaObject::invokeMethod(_cache, "requestSegment", Qt::QueuedConnection, Q_ARG(int, segment));
}

// ---------------------------------------------------------------- arrivals

void ProgressiveDownloadIODevice::onSegmentReadFromDisk(int segment, const QByteArray& bytes)
{
    {
        QMutexLocker lock(&_mutex);
        if (_closing)
            return;
        // The entry may have been removed while the disk was read, for instance by readData()
        // evicting an unusable copy; a late answer is then ignored.
        if (!_inFlight.contains(segment)) {
            lock.unlock();
            qCInfo(lcVideo).nospace() << "DIAG-SEG " << segment << " disk-result DROPPED (no longer in _inFlight)";
            return;
        }
    }
    const qint64 expected = functions::segmentSize(segment, _segmentSize, _fileSize.load());
    // The last segment is normally shorter than the others, so the lower bound is computed per
    // segment, while the upper bound is a full segment. The slot stays reserved while the download
    // takes over.
    if (bytes.isEmpty() || bytes.size() < expected || bytes.size() > _segmentSize) {
        downloadSegmentFromCdn(segment);
        return;
    }
    if (_hashChecker->hashes().empty())
        admitSegment(segment, bytes, 0, true);
    else
        verifySegmentAsync(segment, bytes, 0, true);
}

// Starts one download on the slot that is already reserved. The reply ends in either finished or
// abandoned, and both paths must free or renew that slot.
void ProgressiveDownloadIODevice::downloadSegmentFromCdn(int segment)
{
    VideoSegmentDownloadReply* reply =
        _downloader->downloadSegment(_videoInformation.videoUrl(), segment, _confirmedSize);
    connect(reply, &VideoSegmentDownloadReply::bytesReceived, this, [this, segment](qlonglong) {
        QMutexLocker lock(&_mutex);
        // Progress renews the time stamp, so sweepStaleInFlight() catches only requests that
        // receive nothing. An entry already removed is not brought back.
        if (_inFlightSince.contains(segment))
            _inFlightSince.insert(segment, nowMs());
    });
    connect(reply, &velomira::network::NetworkReply::finished, this, [this, reply] { onSegmentDownloaded(reply); });
    connect(reply, &velomira::network::NetworkReply::abandoned, this, [this, reply, segment] {
        reply->deleteLater();
        if (_closing)
            return;
        qCWarning(lcVideo).nospace() << "DIAG-SEG " << segment
                                     << " cdn-ABANDONED (reply destroyed before finishing) -> retry in 1s";
        {
            QMutexLocker lock(&_mutex);
            _inFlight.remove(segment);
            _inFlightSince.remove(segment);
        }
        retryLater(segment);
    });
}

// Sorts a finished download into error, wrong range, wrong size or usable bytes. deleteLater()
// comes first to cover each return; the reply stays valid until control is back in the event loop.
void ProgressiveDownloadIODevice::onSegmentDownloaded(VideoSegmentDownloadReply* reply)
{
    reply->deleteLater();
    if (_closing)
        return;
    const int segment = reply->segmentNumber();
    if (reply->errorOccured()) {
        const int status = reply->statusCode();
        const int a = _attempts.value(segment, 0);
        // The count holds earlier failures, so the 20th failed attempt is the last. Errors without
        // an HTTP status do not exhaust it, which lets a lost connection recover, while 403 and
        // 404 are final at once.
        const bool exhausted = status > 0 && a >= 19;
        const bool refused = status == 403 || status == 404;
        const bool permanent = exhausted || refused;
        {
            QMutexLocker lock(&_mutex);
            _inFlight.remove(segment);
            _inFlightSince.remove(segment);
            if (permanent) {
                _permanentlyFailed.insert(segment);
                // Only exhausted retries can be lifted later by rearmHttpFailures(); a refusal
                // stays final.
                if (exhausted && !refused)
                    _rearmable.insert(segment);
                // A reader blocked on this segment has to wake to see the failure and return -1.
                _segmentArrived.wakeAll();
            }
        }
        _attempts.insert(segment, a + 1);
        if (a == 0 || permanent || (a + 1) % 10 == 0) {
            const char* tail = exhausted ? " PERMANENT (HTTP error retries exhausted)"
                : refused                ? " PERMANENT"
                                         : " transient -> retry in 1s";
            qCWarning(lcVideo).nospace() << "DIAG-SEG " << segment << " cdn-ERR status=" << status
                                         << " attempt=" << a + 1 << tail;
        }
        emit streamStats(0, contiguousBytesAhead());
        if (!permanent)
            retryLater(segment);
        return;
    }
    if (!reply->answersRequestedRange()) {
        // Only the asked bytes are the segment: a whole file answered with 200,
        // or another range, is refused like a copy with the wrong hash.
        const QNetworkReply* raw = reply->reply();
        failValidation(segment, QStringLiteral("BADRANGE status=%1 range=%2 bytes=%3")
                                    .arg(reply->statusCode())
                                    .arg(raw ? QString::fromLatin1(raw->rawHeader("Content-Range")) : QString())
                                    .arg(raw ? raw->bytesAvailable() : 0));
        return;
    }
    const QByteArray bytes = reply->readAllBytes();
    const qint64 expected = functions::segmentSize(segment, _segmentSize, _fileSize.load());
    if (bytes.size() < expected || bytes.size() > _segmentSize) {
        failValidation(segment, QStringLiteral("BADSIZE bytes=%1 expected=%2").arg(bytes.size()).arg(expected));
        return;
    }
    if (_hashChecker->hashes().empty())
        admitSegment(segment, bytes, reply->kbPerSecond(), false);
    else
        verifySegmentAsync(segment, bytes, reply->kbPerSecond(), false);
}

// Compares the bytes with the expected SHA-1 on a pool thread. A segment without a known hash is
// admitted unchecked, and the slot stays reserved until the result is back.
void ProgressiveDownloadIODevice::verifySegmentAsync(int segment, const QByteArray& bytes, int kbPerSecond,
                                                     bool fromDisk)
{
    const QString expected = _hashChecker->expectedHash(segment);
    if (expected.isEmpty()) {
        admitSegment(segment, bytes, kbPerSecond, fromDisk);
        return;
    }
    // The expected hash is fetched beforehand and captured by value, so the worker does not touch
    // _hashChecker.
    _hashPool.start([this, segment, bytes, expected, kbPerSecond, fromDisk] {
        // toHex() gives lower-case digits and the comparison is case-sensitive, so the expected
        // hash must be lower case to match.
        const bool match =
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()) == expected;
        QMetaObject::invokeMethod(
            this,
            [this, segment, bytes, kbPerSecond, fromDisk, match] {
                if (_closing)
                    return;
                if (match) {
                    admitSegment(segment, bytes, kbPerSecond, fromDisk);
                } else if (fromDisk) {
                    // A bad disk copy does not count as a failed attempt; the CDN gets its chance
                    // first, and a good download then replaces the copy on disk.
                    qCWarning(lcVideo).nospace() << "DIAG-SEG " << segment << " disk-BADHASH bytes=" << bytes.size()
                                                 << " -> re-fetching from CDN";
                    downloadSegmentFromCdn(segment);
                } else {
                    failValidation(segment, QStringLiteral("BADHASH bytes=%1").arg(bytes.size()));
                }
            },
            Qt::QueuedConnection);
    });
}

// The single way into memory for disk and CDN copies alike. It frees the slot, wakes the reader
// and asks for more. A segment that arrives twice just replaces the earlier copy.
void ProgressiveDownloadIODevice::admitSegment(int segment, const QByteArray& bytes, int kbPerSecond, bool fromDisk)
{
    bool initialDue = false;
    int fill = 0;
    {
        QMutexLocker lock(&_mutex);
        _segments.insert(segment, bytes);
        _inFlight.remove(segment);
        _inFlightSince.remove(segment);
        _fillPercentage = fill_locked();
        fill = _fillPercentage;
        // Near the end of the file fewer segments may remain than the initial count asks for, so
        // the smaller number is enough. The flag is set under the lock, the signals are sent after
        // it is released.
        if (!_initialBufferReadyEmitted
            && contiguous_locked() >= std::min(segmentCount() - _currentSegment, _initialSegments)) {
            _initialBufferReadyEmitted = true;
            initialDue = true;
        }
        _segmentArrived.wakeAll();
    }
    // A download that succeeds shows that the origin answers again, so this segment's failures are
    // forgotten and others that ran out of retries get another chance. A disk hit proves nothing
    // of the kind.
    if (!fromDisk) {
        _attempts.remove(segment);
        rearmHttpFailures();
    }
    emitPercentageIfChanged(fill);
    if (!fromDisk)
        emit streamStats(kbPerSecond, contiguousBytesAhead());
    if (initialDue) {
        // The media back-end reads the container's header while it takes the
        // device, on this thread: it gets the device once the start of the
        // file is held, so that read never waits on the network.
        if (!_sourceReadyEmitted) {
            _sourceReadyEmitted = true;
            emit sourceReady();
        }
        emit initialBufferReady();
    }
    // Disk copies are already stored, so only downloaded ones are written.
    if (!fromDisk)
        QMetaObject::invokeMethod(_cache, "storeSegment", Qt::QueuedConnection, Q_ARG(int, segment),
                                  Q_ARG(QByteArray, bytes));
    // The slot just freed is filled again from the playhead on, which keeps the fill going without
    // waiting for the next tick.
    QMetaObject::invokeMethod(this, "ensureReadAhead", Qt::QueuedConnection, Q_ARG(int, currentSegment()));
}

// ---------------------------------------------------------------- failures

void ProgressiveDownloadIODevice::failValidation(int segment, const QString& reason)
{
    // Handles downloads that arrived with the wrong range, size or hash. The counter is shared
    // with HTTP errors, so both kinds of failure add up.
    const int a = _attempts.value(segment, 0);
    _attempts.insert(segment, a + 1);
    // Reached on the tenth failure. The segment is not put into _rearmable, so rearmHttpFailures()
    // leaves it failed.
    const bool permanent = a >= 9;
    {
        QMutexLocker lock(&_mutex);
        _inFlight.remove(segment);
        _inFlightSince.remove(segment);
        if (permanent) {
            _permanentlyFailed.insert(segment);
            _segmentArrived.wakeAll();
        }
    }
    if (permanent || a == 0 || (a + 1) % 10 == 0)
        qCWarning(lcVideo).nospace().noquote() << "DIAG-SEG " << segment << " cdn-" << reason << " attempt=" << a + 1
                                     << (permanent ? " PERMANENT (validation retries exhausted)" : " -> retry in 1s");
    if (permanent)
        velomira::util::logLineToApi(QStringLiteral("Video segment %1 failed validation after %2 attempts: %3")
                                         .arg(segment)
                                         .arg(a + 1)
                                         .arg(reason),
                                     velomira::util::Normal, 0, _videoInformation.videoId());
    else
        retryLater(segment);
}

// Asks for the segment again after a delay, starting with the disk lookup as for a first request.
void ProgressiveDownloadIODevice::retryLater(int segment)
{
    {
        QMutexLocker lock(&_mutex);
        // The callers have just freed the slot; taking it again here stops ensureReadAhead() from
        // requesting the segment during the delay.
        _inFlight.insert(segment);
        _inFlightSince.insert(segment, nowMs());
    }
    QTimer::singleShot(kRetryDelayMs, Qt::PreciseTimer, this, [this, segment] {
        if (!_closing)
            requestFromCache(segment);
    });
}

// Gives segments whose HTTP retries ran out a fresh start. It only clears their marks; the
// ensureReadAhead() call queued at the end of admitSegment() requests them if they lie in the
// window.
void ProgressiveDownloadIODevice::rearmHttpFailures()
{
    QList<int> rearmed;
    {
        QMutexLocker lock(&_mutex);
        for (auto it = _rearmable.begin(); it != _rearmable.end();) {
            // Counts 0, 1 and 2 pass, so a segment is lifted three times at most and stays failed
            // after that.
            if (_rearmCount.value(*it, 0) >= 3) {
                ++it;
                continue;
            }
            _permanentlyFailed.remove(*it);
            rearmed.append(*it);
            it = _rearmable.erase(it);
        }
    }
    if (rearmed.isEmpty())
        return;
    std::sort(rearmed.begin(), rearmed.end());
    QStringList numbers;
    for (int segment : rearmed) {
        _rearmCount[segment] += 1;
        _attempts.remove(segment);
        numbers << QString::number(segment);
    }
    qCWarning(lcVideo).noquote() << "DIAG-SEG re-armed {" + numbers.join(QLatin1Char(',')) + "}"
                                 << "-- the origin answers again after their HTTP errors";
}

// Renews requests that have received nothing for kStaleInFlightMs; without it a lost answer would
// hold its slot forever.
void ProgressiveDownloadIODevice::sweepStaleInFlight()
{
    if (!active())
        return;
    QList<int> stale;
    {
        QMutexLocker lock(&_mutex);
        const qint64 now = nowMs();
        for (auto it = _inFlightSince.begin(); it != _inFlightSince.end();) {
            if (now - it.value() > kStaleInFlightMs) {
                stale.append(it.key());
                _inFlight.remove(it.key());
                // erase() returns the next entry, which keeps the loop valid while entries are
                // removed.
                it = _inFlightSince.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (int segment : stale) {
        qCWarning(lcVideo) << "ProgressiveDownloadIODevice: segment" << segment << "in-flight with NO BYTES for >"
                           << kStaleInFlightMs / 1000 << "s — un-sticking and re-fetching";
        {
            QMutexLocker lock(&_mutex);
            // Reserved again before the new request, as onSegmentReadFromDisk() drops answers for
            // segments not in flight. The old request is not cancelled; a late download still
            // passes the usual checks.
            _inFlight.insert(segment);
            _inFlightSince.insert(segment, nowMs());
        }
        requestFromCache(segment);
    }
}

// Periodic upkeep: moves the eviction anchor, renews stuck requests, tops up the window, warns
// early about a lost segment and logs the state. The fill therefore recovers even if no read or
// arrival triggers it.
void ProgressiveDownloadIODevice::tick()
{
    if (!active())
        return;
    int current = 0;
    {
        QMutexLocker lock(&_mutex);
        // The only place that moves the anchor, so a short excursion of the playhead between two
        // ticks does not shift the tail kept behind it.
        _evictionAnchor = _currentSegment;
        current = _currentSegment;
    }
    sweepStaleInFlight();
    ensureReadAhead(current);
    int hole = -1;
    {
        QMutexLocker lock(&_mutex);
        hole = firstHoleAhead_locked();
        current = _currentSegment;
    }
    // Signals the failure before playback gets there: with the playhead at 40 a failed first hole
    // at 50 is reported, one at 51 is not yet. This leaves the receiver time to react.
    if (hole >= 0 && hole - current <= kAheadWarningSegments) {
        bool failed = false;
        {
            QMutexLocker lock(&_mutex);
            failed = _permanentlyFailed.contains(hole);
        }
        if (failed)
            signalReadFailedOnce(hole * _segmentSize,
                                 QStringLiteral("segment %1 permanently unavailable, %2 segment(s) ahead of the playhead")
                                     .arg(hole)
                                     .arg(hole - current));
    }
    QMutexLocker lock(&_mutex);
    const qint64 now = nowMs();
    // The snapshot is skipped only when all is well: at least half full, no reader waiting, reads
    // since the last one, and less than 30 seconds passed. Otherwise each tick logs it.
    if (_fillPercentage >= 50 && _blockedOn < 0 && _reads > 0 && now - _lastSnapshotMs < 30000)
        return;
    const QString snapshot = diagSnapshot_locked();
    _lastSnapshotMs = now;
    // Reset so that the next snapshot shows the activity since this one instead of totals.
    _reads = 0;
    _bytesServed = 0;
    _waitSlices = 0;
    lock.unlock();
    qCInfo(lcVideo).noquote() << snapshot;
}

// Can be called from the reading thread and from tick() at nearly the same time; the atomic
// exchange lets one caller through. Call it without _mutex held, as it emits a signal.
void ProgressiveDownloadIODevice::signalReadFailedOnce(qint64 pos, const QString& reason)
{
    if (_readFailedSignalled.exchange(true))
        return;
    qCWarning(lcVideo) << "ProgressiveDownloadIODevice: readFailed → VideoPlayer P1a fallback."
                       << "pos=" << pos << "reason:" << reason;
    emit readFailed(pos, reason);
}

// ---------------------------------------------------------------- upkeep

QString ProgressiveDownloadIODevice::diagSegmentSet(const QSet<int>& set, int limit)
{
    // Sorted because QSet has no fixed order. Beyond the limit only the number left over is shown:
    // 1, 2 and 3 with a limit of 2 give {1,2,...+1}.
    if (set.isEmpty())
        return QStringLiteral("{}");
    QList<int> sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (int i = 0; i < sorted.size() && i < limit; ++i)
        parts << QString::number(sorted.at(i));
    if (sorted.size() > limit)
        parts << QStringLiteral("...+%1").arg(sorted.size() - limit);
    return QStringLiteral("{%1}").arg(parts.join(QLatin1Char(',')));
}

// Builds one line from state guarded by _mutex, so all numbers belong to the same moment. The
// caller logs it after unlocking.
QString ProgressiveDownloadIODevice::diagSnapshot_locked() const
{
    const qint64 now = nowMs();
    QList<int> inFlight(_inFlight.begin(), _inFlight.end());
    std::sort(inFlight.begin(), inFlight.end());
    QStringList ages;
    for (int s : inFlight)
        ages << QStringLiteral("%1:%2s").arg(s).arg(_inFlightSince.contains(s) ? (now - _inFlightSince.value(s)) / 1000
                                                                                 : 0);
    int low = -1;
    int high = -1;
    for (auto it = _segments.constBegin(); it != _segments.constEnd(); ++it) {
        low = low < 0 ? it.key() : std::min(low, it.key());
        high = std::max(high, it.key());
    }
    // Each arg() call fills the lowest marker left, so the calls must follow the numbering; the
    // one with three arguments fills %7 to %9.
    return QStringLiteral("DIAG-DEV cur=%1 hole=%2 contig=%3 windowCached=%4/%5 fill=%6pct inflight=%7 ages=[%8] "
                          "failed=%9 mem=[%10..%11]#%12 reads=%13 bytes=%14 waitSlices=%15 blockedOn=%16 blockedMs=%17")
        .arg(_currentSegment)
        .arg(firstHoleAhead_locked())
        .arg(contiguous_locked())
        .arg(countCachedAhead_locked())
        .arg(window_locked())
        .arg(_fillPercentage)
        .arg(diagSegmentSet(_inFlight, 12), ages.join(QLatin1Char(',')), diagSegmentSet(_permanentlyFailed, 12))
        .arg(low)
        .arg(high)
        .arg(_segments.size())
        .arg(_reads)
        .arg(_bytesServed)
        .arg(_waitSlices)
        .arg(_blockedOn)
        .arg(_blockedOn >= 0 ? now - _blockedSinceMs : 0);
}

// ---------------------------------------------------------------- public

int ProgressiveDownloadIODevice::currentSegment() const
{
    QMutexLocker lock(&_mutex);
    return _currentSegment;
}

// Takes the lock itself, so it must not be called with _mutex held. The result counts whole
// segments, including a shorter last one.
qint64 ProgressiveDownloadIODevice::contiguousBytesAhead() const
{
    QMutexLocker lock(&_mutex);
    return qint64(contiguous_locked()) * _segmentSize;
}

int ProgressiveDownloadIODevice::segmentsInMemory() const
{
    QMutexLocker lock(&_mutex);
    return int(_segments.size());
}

void ProgressiveDownloadIODevice::setMaxConcurrentDownloads(int n)
{
    // Out-of-range values are adjusted: 0 becomes 1 and 9 becomes 4. At least one slot is needed
    // for anything to be fetched.
    const int clamped = std::clamp(n, 1, 4);
    {
        QMutexLocker lock(&_mutex);
        if (clamped == _maxInFlight)
            return;
        // Lowering the limit cancels nothing; new requests just wait until enough slots are free.
        _maxInFlight = clamped;
    }
    qCInfo(lcVideo) << "ProgressiveDownloadIODevice: concurrent downloads limited to" << clamped;
}

// From here on ensureReadAhead() requests only the very segment it is called with. Reads still
// work, each fetching what it needs, and nothing in these methods turns read-ahead back on.
void ProgressiveDownloadIODevice::stopReadAhead()
{
    if (_demandOnly)
        return;
    _demandOnly = true;
    qCInfo(lcVideo) << "ProgressiveDownloadIODevice: playback finished — read-ahead is now demand-only (the "
                       "end-of-media rewind will not refill the window)";
}

void ProgressiveDownloadIODevice::setStallTimeoutForTesting(std::chrono::milliseconds timeout)
{
    _downloader->setStallTimeout(timeout);
}

// Shuts down in a fixed order: readers first, then timer, hashing and cache thread, and QIODevice
// last. Nothing here clears _closing, so reads fail after that even if the device is opened again.
void ProgressiveDownloadIODevice::close()
{
    {
        QMutexLocker lock(&_mutex);
        // Lets the destructor call this again after an explicit close. A device that was never
        // opened still passes the first time, so its cache thread gets stopped.
        if (_closing && !isOpen())
            return;
        _closing = true;
        _segmentArrived.wakeAll();
    }
    if (_tickTimer)
        _tickTimer->stop();
    // Drops hash jobs that have not begun. Running ones finish, and their posted results are
    // ignored because _closing is set.
    _hashPool.clear();
    if (_cacheThread && _cacheThread->isRunning()) {
        _cacheThread->quit();
        // After wait() no cache code runs any more, which the destructor relies on when it deletes
        // _cache. Requests still queued for the cache may go undone.
        _cacheThread->wait();
    }
    if (isOpen())
        QIODevice::close();
}

} // namespace velomira::video
