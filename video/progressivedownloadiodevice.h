#pragma once

#include "model/videoinformation.h"
#include "video/sourcedevices.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <vector>

namespace velomira::network {
class NetworkAccessManager;
}

namespace velomira::video {

using velomira::model::VideoInformation;

class VideoSegmentCache;
class VideoSegmentDownloader;
class VideoSegmentDownloadReply;
class VideoSegmentHashChecker;

// The read-only, random-access device from which the media player reads a
// streamed ride video. It keeps 1 MiB segments of a read-ahead window in
// memory, fills it from the encrypted disk cache first and the video server
// second, checks every segment against the video's SHA-1 list before serving
// it, and blocks a read whose segment has not arrived in waits of at most
// 250 ms until it arrives, the device closes, or the segment is given up.
// sourceReady() comes with the initial buffer: the media back-end reads the
// container's header on the thread that hands it the device.
//
// Lives on the thread that creates it (the video player's); readData runs on
// the media player's reading thread. Owns its access manager, downloader,
// hash checkers, the disk cache with its "segment-cache-io" thread and a
// "segment-hash" pool of two threads.
class ProgressiveDownloadIODevice : public StreamingSourceDevice
{
    Q_OBJECT
public:
    static constexpr int kBehindSegments = 24;
    static constexpr int kWaitSliceMs = 250;
    static constexpr int kTickMs = 1000;
    static constexpr int kRetryDelayMs = 1000;
    static constexpr qint64 kStaleInFlightMs = 60000;
    static constexpr int kProbeLimitMs = 5000;

    ProgressiveDownloadIODevice(const VideoInformation& videoInformation, QObject* parent);
    ~ProgressiveDownloadIODevice() override;

    bool isSequential() const override { return false; }
    bool open(QIODeviceBase::OpenMode mode) override;
    void close() override;
    qint64 size() const override { return _fileSize.load(); }

    int currentSegment() const override;
    int readAheadWindowSegments() const override { return _idealSegments; }
    void setMaxConcurrentDownloads(int n) override;
    void stopReadAhead() override;
    qint64 contiguousBytesAhead() const;

    // Tests shorten the stall time-out of segment requests.
    void setStallTimeoutForTesting(std::chrono::milliseconds timeout);
    int segmentsInMemory() const;

    Q_INVOKABLE void ensureReadAhead(int fromSegment);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Opening and the stored size-and-hashes record.
    void computeBufferPolicy();
    void resolveTrueFileSize();
    void settleSource(qint64 size);
    void onStoredMetadataRead(const QByteArray& bytes);
    void askCdnForSizeAndHashes();
    void startBackgroundMetadataCheck();
    void finishBackgroundMetadataCheck();
    void storeMetadata(qint64 size, const std::vector<QString>& hashes, const QString& entityTag);

    // Segments.
    void onSegmentReadFromDisk(int segment, const QByteArray& bytes);
    void downloadSegmentFromCdn(int segment);
    void onSegmentDownloaded(VideoSegmentDownloadReply* reply);
    void verifySegmentAsync(int segment, const QByteArray& bytes, int kbPerSecond, bool fromDisk);
    void admitSegment(int segment, const QByteArray& bytes, int kbPerSecond, bool fromDisk);
    void failValidation(int segment, const QString& reason);
    void retryLater(int segment);
    void rearmHttpFailures();
    void sweepStaleInFlight();
    void tick();
    void signalReadFailedOnce(qint64 pos, const QString& reason);
    void requestFromCache(int segment);
    void emitPercentageIfChanged(int fill);
    bool active() const;

    int segmentCount() const;
    int firstHoleAhead_locked() const;
    int countCachedAhead_locked() const;
    int fill_locked() const;
    int contiguous_locked() const;
    int window_locked() const;
    void evict_locked();
    QString diagSnapshot_locked() const;
    static QString diagSegmentSet(const QSet<int>& set, int limit);
    QString address() const;

    // Owned objects.
    velomira::network::NetworkAccessManager* _networkAccessManager = nullptr;
    VideoSegmentDownloader* _downloader = nullptr;
    VideoSegmentHashChecker* _hashChecker = nullptr;
    VideoSegmentCache* _cache = nullptr;
    QThread* _cacheThread = nullptr;
    QThreadPool _hashPool;
    QTimer* _tickTimer = nullptr;
    mutable QMutex _mutex;
    QWaitCondition _segmentArrived;

    // Configuration.
    VideoInformation _videoInformation;
    std::atomic<qint64> _fileSize{0};
    qint64 _segmentSize = 0;
    int _idealSegments = 1;
    int _initialSegments = 1;

    // Shared with the reading thread; under _mutex.
    int _maxInFlight = 4;
    QHash<int, QByteArray> _segments;
    QSet<int> _inFlight;
    QHash<int, qint64> _inFlightSince;
    QSet<int> _permanentlyFailed;
    QSet<int> _rearmable;
    int _currentSegment = 0;
    int _evictionAnchor = 0;
    int _jumpCandidate = -1;
    int _fillPercentage = 0;
    bool _initialBufferReadyEmitted = false;
    bool _closing = false;
    qint64 _reads = 0;
    qint64 _bytesServed = 0;
    qint64 _waitSlices = 0;
    int _blockedOn = -1;
    qint64 _blockedSinceMs = 0;
    qint64 _lastSnapshotMs = 0;

    // The device's own thread.
    QHash<int, int> _attempts;
    QHash<int, int> _rearmCount;
    int _lastEmittedPercentage = -1;
    bool _demandOnly = false;
    std::atomic<bool> _readFailedSignalled{false};

    // Opening state.
    bool _readAheadArmed = false;
    bool _sourceSettled = false;
    bool _sourceReadyEmitted = false;
    // The size the server's probe, or the metadata stored from one, gave; 0
    // while only the catalogue's is known.
    qint64 _confirmedSize = 0;
    qint64 _probedSize = 0;
    QString _probedEntityTag;
    bool _metadataStored = false;
    qint64 _storedSize = 0;
    std::vector<QString> _storedHashes;
    QString _storedEntityTag;
    VideoSegmentHashChecker* _backgroundChecker = nullptr;
    qint64 _cdnSize = 0;
    QString _cdnEntityTag;
    bool _backgroundInfoDone = false;
    bool _backgroundHashesDone = false;
    bool _backgroundCheckDone = false;
};

} // namespace velomira::video
