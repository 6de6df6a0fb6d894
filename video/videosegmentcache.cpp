/*
 * Keeps video segments as encrypted files and finds them again from the path of the video's
 * address and the segment number. Requests and stores run under the shared lock file and skip
 * their work when it cannot be had, so the cache can miss but does not stop the ride. _queue
 * orders the known files from oldest to newest use, _sizes holds their sizes and _held their sum;
 * the three must change together. initialize() has to run before anything is stored, because the
 * budget is 0 until then and eviction would remove each new file at once.
 */
#include "video/videosegmentcache.h"

#include "util/diskspace.h"
#include "util/logging.h"
#include "video/cryptfileiodevice.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>

namespace velomira::video {

using velomira::model::VideoInformation;

namespace {

// The longest a cache operation blocks its thread waiting for another holder of the lock before it
// gives up.
constexpr int kLockTimeoutMs = 5000;
constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kGiB = 1024 * kMiB;
// Upper limit on a metadata file that is read whole into memory; a larger one is ignored as if it
// were absent.
constexpr qint64 kMaxMetadataBytes = 8 * kMiB;
const QString kFolderName = QStringLiteral("videoSegmentCache");
const QString kOldFolderName = QStringLiteral("videoCache");
const QString kSegmentSuffix = QStringLiteral(".cache");
const QString kMetadataSuffix = QStringLiteral(".meta.json");

// A name built from a server's address must stay inside the folder.
bool liesInside(const QString& folder, const QString& path)
{
    // The added slash makes the match stop at a folder boundary: without it, a sibling such as
    // "videoSegmentCache2" would pass as inside "videoSegmentCache". cleanPath() resolves ".."
    // parts before the comparison.
    const QString cleanFolder = QDir::cleanPath(folder) + QLatin1Char('/');
    return QDir::cleanPath(path).startsWith(cleanFolder);
}

// Drops the query and user info, which can carry access data, before an address goes to the log.
QString loggable(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::PrettyDecoded);
}

QString folderPath()
{
    return QStringLiteral("%1/%2").arg(VideoSegmentCache::cacheDir(), kFolderName);
}

} // namespace

// The member order matters: _cacheDir is declared before _lock, so the folder is created first and
// the lock file has a place to live. Files are not listed here; that waits for initialize().
VideoSegmentCache::VideoSegmentCache(QObject* parent)
    : QObject(parent),
      _cacheDir(createVideoSegmentCacheDirectory()),
      _lock(_cacheDir.absoluteFilePath(QStringLiteral("lock")))
{
}

void VideoSegmentCache::setVideoInformation(const VideoInformation& videoInformation)
{
    _videoInformation = videoInformation;
}

// Falls back to the temporary folder when the platform names no cache location, so the result is
// not an empty path that would lead to the file system's root.
QString VideoSegmentCache::cacheDir()
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return location.isEmpty() ? QDir::tempPath() : location;
}

// Creates missing parents too. The QDir is returned even if that fails; later opens and writes
// then report the trouble.
QDir VideoSegmentCache::createVideoSegmentCacheDirectory()
{
    QDir dir(folderPath());
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    return dir;
}

QString VideoSegmentCache::readableCacheName(const QUrl& videoUrl)
{
    QString name;
    const QStringList parts = videoUrl.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString part : parts) {
        for (QChar& c : part) {
            const char16_t u = c.unicode();
            const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' '
                || u == '-' || u == '.' || u == '_';
            // Works per UTF-16 unit, so a character outside the basic plane becomes two
            // underscores. "Col d'Izoard.mp4" becomes "Col d_Izoard.mp4".
            if (!plain)
                c = QLatin1Char('_');
        }
        // Windows drops trailing dots and spaces from names, which would make the stored name
        // differ from the one asked for. This also reduces "." and ".." to nothing, so they are
        // skipped below and cannot climb out of the folder.
        while (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' ')))
            part.chop(1);
        if (!part.isEmpty())
            name += QLatin1Char('/') + part;
    }
    return name;
}

// A fixed 40 hex characters whatever the length of the address. Only the path is hashed, so a
// changed query still finds the same files.
QString VideoSegmentCache::hashedCacheName(const QUrl& videoUrl)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(videoUrl.path(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha1).toHex());
}

CryptFileIODevice::SegmentBinding VideoSegmentCache::segmentBinding(const QUrl& videoUrl, int segmentNumber)
{
    // Reader and writer must both take the binding from here, so that a segment is opened with the
    // same path and number it was written with.
    return {videoUrl.path(QUrl::FullyDecoded), segmentNumber};
}

// Only computes the name and makes no folders, so a mere lookup leaves the disk unchanged;
// storeVideoMetadata() creates the parent itself. Very long or unusable names fall back to the
// hash, as for segments.
QString VideoSegmentCache::metadataFilePath(const QUrl& videoUrl)
{
    const QString folder = folderPath();
    const QString readable = readableCacheName(videoUrl);
    QString path = folder + readable + kMetadataSuffix;
    if (readable.isEmpty() || path.size() > kMaxPathLength || !liesInside(folder, path))
        path = QStringLiteral("%1/%2%3").arg(folder, hashedCacheName(videoUrl), kMetadataSuffix);
    return path;
}

QByteArray VideoSegmentCache::readVideoMetadata(const QUrl& videoUrl)
{
    QFile file(metadataFilePath(videoUrl));
    if (!file.exists())
        return {};
    if (file.size() <= kMaxMetadataBytes && file.open(QIODevice::ReadOnly))
        return file.readAll();
    qCWarning(lcVideo) << "VideoSegmentCache: ignoring the stored size + hashes at" << file.fileName() << "(size"
                       << file.size() << "," << file.errorString() << ")";
    return {};
}

// The steps meet without a jump: at 2.5 GiB the middle rule gives 512 MiB, and at 10 GiB it gives
// 8 GiB. In between, 2 GiB are left to the rest of the disk, so a total of 6 GiB gives a budget of
// 4 GiB.
qint64 VideoSegmentCache::budgetForSpace(qint64 total)
{
    if (total < 5 * kGiB / 2)
        return 512 * kMiB;
    if (total < 10 * kGiB)
        return total - 2 * kGiB;
    return 8 * kGiB;
}

QString VideoSegmentCache::cacheFilePath(const QUrl& videoUrl, int segmentNumber) const
{
    const QString folder = _cacheDir.path();
    const QString readable = readableCacheName(videoUrl);
    // For "/a/b.mp4" and segment 7 this gives "<folder>/a/b.mp4_7.cache". The chained arg() calls
    // are sound because readableCacheName() leaves no percent sign in the name.
    QString path = folder + QStringLiteral("%1_%2%3").arg(readable).arg(segmentNumber).arg(kSegmentSuffix);
    if (readable.isEmpty() || path.size() > kMaxPathLength || !liesInside(folder, path)) {
        if (!readable.isEmpty())
            qCDebug(lcVideo) << "Cache path too long for the readable layout, hashing instead:" << path.size()
                             << "chars";
        path = _cacheDir.filePath(
            QStringLiteral("%1_%2%3").arg(hashedCacheName(videoUrl)).arg(segmentNumber).arg(kSegmentSuffix));
    }
    // Readable names can contain subfolders, so the parent is made on demand. This happens for
    // reads as well as writes, which is why callers hold the lock.
    const QString parent = QFileInfo(path).path();
    if (!QDir(parent).exists()) {
        qCDebug(lcVideo) << "Creating cache directory" << parent;
        if (!QDir().mkpath(parent)) {
            qCWarning(lcVideo, "Unable to create directory %s", qPrintable(parent));
            return {};
        }
    }
    return path;
}

// On true the caller owns the lock and must unlock it on every way out, early returns included.
bool VideoSegmentCache::takeLock()
{
    if (_lock.tryLock(kLockTimeoutMs))
        return true;
    qCWarning(lcVideo) << "VideoSegmentCache: could not take the cache lock within" << kLockTimeoutMs << "ms (error"
                       << int(_lock.error()) << ") -- skipping this cache operation";
    return false;
}

// An empty result covers every kind of miss: no usable key, lock not obtained, no file or an
// unreadable one. The caller then cannot tell them apart and needs no special case.
QByteArray VideoSegmentCache::readFromDiskCache(const VideoInformation& videoInformation, int segmentNumber)
{
    // Without a proper key nothing was stored, and nothing is read.
    if (!CryptFileIODevice::isUsableKey(videoInformation.encryptionKey()))
        return {};
    if (!takeLock())
        return {};
    QByteArray bytes;
    const QString path = cacheFilePath(videoInformation.videoUrl(), segmentNumber);
    if (!path.isEmpty()) {
        CryptFileIODevice device(path, videoInformation.encryptionKey(),
                                 segmentBinding(videoInformation.videoUrl(), segmentNumber));
        if (device.open(QIODevice::ReadOnly))
            bytes = device.readAll();
    }
    if (!bytes.isEmpty()) {
        touchCacheFile(path);
        qCDebug(lcVideo) << "Loaded segment" << segmentNumber << "for video"
                         << videoInformation.videoUrl().path(QUrl::FullyDecoded) << "from cache file";
    }
    _lock.unlock();
    return bytes;
}

// Moves the path to the newest end of the queue, in memory only; the file's time is not changed
// here, and initialize() rebuilds the order from modification times. Paths not in the queue are
// left out of it.
void VideoSegmentCache::touchCacheFile(const QString& path)
{
    if (_queue.size() < 2)
        return;
    const auto it = std::find(_queue.begin(), _queue.end(), path);
    if (it == _queue.end() || std::next(it) == _queue.end())
        return;
    _queue.erase(it);
    _queue.push_back(path);
}

std::deque<QFileInfo> VideoSegmentCache::listCacheFiles() const
{
    std::deque<QFileInfo> files;
    // Searches subfolders because readable names create them. The suffix filter leaves out the
    // lock file and the metadata records, which therefore neither count towards the budget nor get
    // evicted.
    QDirIterator it(_cacheDir.path(), {QLatin1Char('*') + kSegmentSuffix}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.push_back(it.fileInfo());
    }
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    return files;
}

void VideoSegmentCache::initialize()
{
    _queue.clear();
    _sizes.clear();
    for (const QFileInfo& file : listCacheFiles()) {
        const QString path = file.filePath();
        if (_sizes.contains(path))
            continue;
        _sizes.insert(path, file.size());
        _queue.push_back(path);
        _held += file.size();
    }
    // Must follow the loop, since the budget is worked out from the bytes already held, and must
    // precede the eviction that applies it.
    computeCacheBudget();
    removeCacheFiles();
    // Locked so that two processes starting together do not delete the old folder at the same
    // time.
    if (takeLock()) {
        removeOldCacheDir();
        _lock.unlock();
    }
}

void VideoSegmentCache::computeCacheBudget()
{
    const QStorageInfo storage(_cacheDir.absolutePath());
    const qint64 available = storage.isValid() ? storage.bytesAvailable() : -1;
    if (storage.isValid() && available >= 0) {
        // Adds the held bytes so that the cache's own files do not shrink its budget. With 3 GiB
        // held and 3 GiB free the budget is 4 GiB; free space alone would give 1 GiB and evict
        // files needlessly.
        _budget = budgetForSpace(_held + available);
        qCInfo(lcVideo).noquote().nospace() << "VideoSegmentCache: budget " << _budget / kMiB << " MiB"
                                            << " (holding " << _held / kMiB << " MiB in " << _queue.size()
                                            << " files; " << available / kMiB << " MiB free on disk)";
    } else {
        _budget = 8 * kGiB;
        qCWarning(lcVideo) << "VideoSegmentCache: could not read free space for" << _cacheDir.absolutePath()
                           << "-- using the full target budget";
    }
}

void VideoSegmentCache::setBudgetForTesting(qint64 budget)
{
    _budget = budget;
    removeCacheFiles();
}

void VideoSegmentCache::removeCacheFiles()
{
    // Takes the lock anew for each file, so other users of the folder can get in between removals.
    // If the lock is not obtained, the cache stays over budget until the next call.
    while (_held > _budget && !_queue.empty()) {
        if (!takeLock())
            return;
        const QString path = _queue.front();
        if (QFile::exists(path) && !QFile::remove(path))
            qCDebug(lcVideo) << "Could not remove cache file" << path;
        // The entry leaves the books even if the file was already gone or could not be removed;
        // otherwise the loop would keep meeting the same front entry.
        _held -= _sizes.take(path);
        _queue.pop_front();
        _lock.unlock();
    }
}

void VideoSegmentCache::removeOldCacheDir()
{
    QDir old(QStringLiteral("%1/%2").arg(cacheDir(), kOldFolderName));
    if (old.exists()) {
        qCDebug(lcVideo) << "Removing old video cache directory" << old.path();
        old.removeRecursively();
    }
}

// Emits an answer for every request, with empty bytes on a miss, so the receiver can go on to the
// network.
void VideoSegmentCache::requestSegment(int segmentNumber)
{
    emit segmentReady(segmentNumber, readFromDiskCache(_videoInformation, segmentNumber));
}

void VideoSegmentCache::storeSegment(int segmentNumber, const QByteArray& bytes)
{
    saveToDiskCache(_videoInformation, segmentNumber, bytes);
}

void VideoSegmentCache::saveToDiskCache(const VideoInformation& videoInformation, int segmentNumber,
                                        const QByteArray& bytes)
{
    if (!CryptFileIODevice::isUsableKey(videoInformation.encryptionKey())) {
        qCDebug(lcVideo) << "VideoSegmentCache: no usable key for" << loggable(videoInformation.videoUrl())
                         << "-- segment" << segmentNumber << "not stored";
        return;
    }
    if (!takeLock())
        return;
    const QString path = cacheFilePath(videoInformation.videoUrl(), segmentNumber);
    CryptFileIODevice device(path, videoInformation.encryptionKey(),
                             segmentBinding(videoInformation.videoUrl(), segmentNumber));
    if (path.isEmpty() || !device.open(QIODevice::WriteOnly)) {
        qCWarning(lcVideo, "Unable to write to cache file %s", qPrintable(path));
        _lock.unlock();
        return;
    }
    const qint64 written = device.write(bytes);
    // Closed before the checks, so the outcome covers the whole write and the file is no longer
    // open when its size is read or it is removed.
    device.close();
    if (written != bytes.size() || !device.writeSucceeded()) {
        qCWarning(lcVideo).noquote().nospace()
            << "Cache write FAILED for segment " << segmentNumber << " (" << written << " of " << bytes.size()
            << " bytes) -- removing the partial file. " << "Disk full or unwritable? The ride continues from the network.";
        const QString diskFull =
            velomira::util::diskFullMessageForFailedWrite(_cacheDir.absolutePath(), device.writeError(), bytes.size());
        if (!diskFull.isEmpty())
            qCWarning(lcVideo).noquote() << diskFull;
        QFile::remove(path);
        _lock.unlock();
        return;
    }
    // Counts the size on disk, not bytes.size(), because that is what initialize() sums and what
    // eviction frees.
    const qint64 size = QFileInfo(path).size();
    // A rewritten segment replaces its old size and keeps a single queue entry. With 1000 bytes
    // before and 1200 now, _held grows by 200; a second entry would make eviction handle the path
    // twice.
    if (_sizes.contains(path)) {
        _held -= _sizes.value(path);
        touchCacheFile(path);
    } else {
        _queue.push_back(path);
    }
    _sizes.insert(path, size);
    _held += size;
    _lock.unlock();
    // Runs after the unlock because it takes the lock itself, and QLockFile cannot be taken again
    // while held.
    removeCacheFiles();
}

void VideoSegmentCache::storeVideoMetadata(const QByteArray& document)
{
    if (!takeLock())
        return;
    const QString path = metadataFilePath(_videoInformation.videoUrl());
    const QString parent = QFileInfo(path).path();
    if (!QDir(parent).exists() && !QDir().mkpath(parent)) {
        qCWarning(lcVideo, "Unable to create directory %s", qPrintable(parent));
        _lock.unlock();
        return;
    }
    QSaveFile file(path);
    // The new record replaces the old one only at commit(). After a failed open or a short write
    // the chain stops before it, and QSaveFile discards its temporary file, leaving the former
    // record in place.
    if (file.open(QIODevice::WriteOnly) && file.write(document) == document.size() && file.commit())
        qCDebug(lcVideo) << "VideoSegmentCache: stored size + hashes at" << path;
    else
        qCWarning(lcVideo) << "VideoSegmentCache: could not store the size + hashes at" << path << "--"
                           << file.errorString();
    _lock.unlock();
}

} // namespace velomira::video
