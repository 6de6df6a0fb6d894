#pragma once

#include "model/videoinformation.h"
#include "video/cryptfileiodevice.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QUrl>

#include <deque>

namespace velomira::video {

using velomira::model::VideoInformation;

// The 1 MiB segments of streamed videos kept on disk, encrypted with each
// video's key, under a budget taken from the disk's free space (least recently
// used first out). One object per streaming device, living on that device's
// "segment-cache-io" thread; every object of every process shares the folder
// and serialises its file work through one lock file. The owner creates it
// without a parent and deletes it after stopping its thread.
class VideoSegmentCache : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxPathLength = 240;

    explicit VideoSegmentCache(QObject* parent = nullptr);

    void setVideoInformation(const VideoInformation& videoInformation);

    static QString cacheDir();
    static QDir createVideoSegmentCacheDirectory();
    static QString metadataFilePath(const QUrl& videoUrl);
    // The stored size-and-hashes record of that address, or empty. No lock:
    // the record is only ever replaced by an atomic rename.
    static QByteArray readVideoMetadata(const QUrl& videoUrl);

    // The address's path reduced to plain folder and file names ("/a/b.mp4"),
    // empty when nothing usable is left.
    static QString readableCacheName(const QUrl& videoUrl);
    static QString hashedCacheName(const QUrl& videoUrl);
    // What a cached segment file is bound to: the address's path, which also
    // names the file (the same video from two servers shares its files).
    static CryptFileIODevice::SegmentBinding segmentBinding(const QUrl& videoUrl, int segmentNumber);
    // The budget for a disk where the cache holds plus the free space make
    // heldPlusAvailable bytes.
    static qint64 budgetForSpace(qint64 heldPlusAvailable);

    // Empty when the folder cannot be made or the name would leave it.
    QString cacheFilePath(const QUrl& videoUrl, int segmentNumber) const;
    QByteArray readFromDiskCache(const VideoInformation& videoInformation, int segmentNumber);

    qint64 heldBytes() const { return _held; }
    qint64 budget() const { return _budget; }
    // Lets a test see eviction without filling a disk.
    void setBudgetForTesting(qint64 budget);

public slots:
    void initialize();
    void saveToDiskCache(const VideoInformation& videoInformation, int segmentNumber, const QByteArray& bytes);
    void requestSegment(int segmentNumber);
    void storeSegment(int segmentNumber, const QByteArray& bytes);
    void storeVideoMetadata(const QByteArray& document);

signals:
    void segmentReady(int segmentNumber, QByteArray bytes);

private:
    bool takeLock();
    void touchCacheFile(const QString& path);
    std::deque<QFileInfo> listCacheFiles() const;
    void computeCacheBudget();
    void removeCacheFiles();
    void removeOldCacheDir();

    QDir _cacheDir;
    QLockFile _lock;
    std::deque<QString> _queue;
    QHash<QString, qint64> _sizes;
    qint64 _held = 0;
    qint64 _budget = 0;
    VideoInformation _videoInformation;
};

} // namespace velomira::video
