#pragma once

#include "model/reallifevideo.h"
#include "model/videoinformation.h"
#include "video/videosegmentdownloader.h"

#include <QDir>
#include <QFileDevice>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace velomira::config {
class VelomiraSettings;
}
namespace velomira::network {
class NetworkAccessManager;
class VelomiraApiClient;
class VideoUrlChooser;
} // namespace velomira::network

namespace velomira::video {

class PreDownloadLookup;
class VideoSegmentHashChecker;

// Downloads the whole video of one ride into its pre-download folder:
// download folder + "/" + video file id, one encrypted file per 1 MiB segment
// named "<video file name>_<n>.dat", plus the stored hash document. Several
// segments are fetched at a time; each is checked against its SHA-1 and
// written encrypted on the downloader's own small pool ("predownload-save").
// A download resumes from the segment files already there, each read back
// first (its place, its size and, where known, its digest; the copy of the
// hash document kept in the folder stands in when the server's cannot be
// had); a file that fails is removed and fetched again. A file of the first
// format counts only when its digest is known, and is then written again in
// the current one. An expired signed address is renewed. A write that fails
// on a full disk ends the download at once with a message that names the
// disk. The owner (the pre-download manager) deletes it after
// downloadFinished, which comes exactly once. GUI thread.
class PreDownloader : public QObject
{
    Q_OBJECT
public:
    enum class State { Queued = 0, Busy = 1, Paused = 2, Aborting = 3, Finished = 4, Aborted = 5 };
    enum SaveResult { Saved = 0, HashMismatch = 1, WriteFailed = 2 };
    struct SaveOutcome
    {
        SaveResult result = Saved;
        QFileDevice::FileError error = QFileDevice::NoError;
    };
    static constexpr int kMaxFailuresPerSegment = 5;
    static constexpr int kMaxUrlRefreshes = 3;

    using FreeSpaceProvider = std::function<qint64(const QString& folder)>;

    PreDownloader(const velomira::model::RealLifeVideo& rlv, velomira::network::VelomiraApiClient& apiClient,
                  const PreDownloadLookup& preDownloads, velomira::config::VelomiraSettings& settings,
                  velomira::network::NetworkAccessManager& networkAccessManager, QObject* parent = nullptr);
    ~PreDownloader() override;

    bool isQueued() const { return _state == State::Queued; }
    bool isBusy() const { return _state == State::Busy; }
    bool isPaused() const { return _state == State::Paused; }
    State state() const { return _state; }
    velomira::model::RealLifeVideo rlv() const { return _rlv; }
    int totalNrOfSegments() const { return _remote.numberOfSegments; }
    int currentSegmentNumber() const;
    int maxConcurrentSegments() const { return _maxConcurrent; }

    // Bytes free to the user on the volume of a folder; replaced by tests.
    void setFreeSpaceProvider(FreeSpaceProvider provider) { _freeSpace = std::move(provider); }
    // Kilobits (1024 bits) per second of bytes moved in a span of milliseconds.
    static int speedKbps(qint64 bytes, qint64 spanMs);
    // The file name of a segment of a video file inside its folder.
    static QString segmentFileName(const QString& videoFileName, int segmentNumber);
    static QString videoFileName(const QUrl& videoUrl);

public slots:
    void setStartSegment(int segmentNumber);
    // The video file the start segment was counted for. When the service
    // answers with another file, or this file's segment count changed, the
    // start segment is not trusted and the download starts again.
    void setResumeVideoFileId(int videoFileId);
    void setTotalNumberOfSegments(int nrOfSegments);
    void setMaxConcurrentSegments(int maxConcurrent);
    void startDownload();
    void startDownloadFromSegment(int startSegment);
    void pause();
    void abort();

signals:
    void error(QString errorMessage);
    void videoInformationReceived();
    // Not enough room for the bytes still to fetch; the download then ends
    // (downloadFinished(false)) and keeps the segments it already has.
    void videoSizeTooBig(qlonglong videoSize, qlonglong remainingSize);
    void downloadStarted();
    void downloadProgress(int segment, int totalNrOfSegments, int speedKbps);
    void downloadFinished(bool downloadCompleted);

private slots:
    void onDefinitiveVideoInformationReceived(velomira::model::RealLifeVideo rlv,
                                              velomira::model::VideoInformation completeVideoInformation);
    void onVideoSegmentHashesReceived();
    void fillDownloadSlots();

private:
    using Clock = std::chrono::steady_clock;
    struct InFlight
    {
        VideoSegmentDownloadReply* reply = nullptr;
        Clock::time_point sent;
        std::optional<Clock::time_point> firstByte;
    };
    struct SpeedEntry
    {
        Clock::time_point sent;
        Clock::time_point saved;
        qint64 bytes;
    };

    QString folderPath() const;
    QString fileName() const;
    void onSizeProbeAnswered(RemoteVideoInformationReply* reply);
    void checkVideoUnchanged();
    void resumeScan();
    void useStoredHashesIfNoneCame();
    void verifySegmentsOnDisk();
    bool failIfDiskFull(QFileDevice::FileError error, qint64 bytesOfWrite);
    qint64 bytesStillToFetch() const;
    void requestSegment(int segmentNumber);
    void onDownloadReplyFinished(VideoSegmentDownloadReply* reply);
    void onDownloadReplyAbandoned(VideoSegmentDownloadReply* reply);
    bool takeInFlight(VideoSegmentDownloadReply* reply, InFlight& entry);
    void saveSegmentInBackground(int segmentNumber, QByteArray bytes, Clock::time_point sent);
    void onSegmentSaved(int segmentNumber, Clock::time_point sent, qint64 byteCount);
    void refreshVideoUrl();
    bool noteSegmentFailure(int segmentNumber, const char* words);
    void fillOnNextTurn();
    void fail(const QString& message);
    void cancelInFlightReplies();
    void signalFinished(bool completed);
    void onReady();
    void logRemote(const char* text) const;
    void logRequestTimingSummary();
    bool stopped() const { return _state == State::Aborting || _state == State::Aborted || _state == State::Finished; }

    velomira::model::RealLifeVideo _rlv;
    velomira::model::VideoInformation _completeVideoInformation;
    RemoteVideoInformation _remote;
    State _state = State::Queued;
    int _startSegment = 0;
    int _resumeVideoFileId = -1;
    int _expectedNrOfSegments = -1;
    QMap<int, InFlight> _inFlight;
    std::set<int> _saving;
    QThreadPool _savePool;
    QSet<VideoSegmentDownloadReply*> _cancelled;
    int _maxConcurrent = 4;
    std::vector<bool> _done;
    // Segment numbers whose files the last resume scan found, below the start
    // segment too; each is read back before the download goes on.
    std::vector<int> _filesOnDisk;
    bool _verifying = false;
    std::shared_ptr<std::atomic_bool> _verificationCancelled = std::make_shared<std::atomic_bool>(false);
    int _doneCount = 0;
    int _cursor = 0;
    QMap<int, int> _failures;
    bool _refreshing = false;
    int _refreshCount = 0;
    std::deque<SpeedEntry> _speedWindow;
    std::vector<qint64> _waitTimes;
    std::vector<qint64> _transferTimes;
    bool _finishSignalled = false;
    bool _started = false;
    FreeSpaceProvider _freeSpace;

    velomira::network::VelomiraApiClient& _apiClient;
    velomira::config::VelomiraSettings& _settings;
    velomira::network::VideoUrlChooser* _chooser;
    VideoSegmentDownloader* _segmentDownloader;
    VideoSegmentHashChecker* _hashChecker;
    QDir _downloadFolder;
};

} // namespace velomira::video
