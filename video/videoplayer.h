/*
 * Ties a media player, two kinds of reading device and an output sink to the rider's position. The
 * private InStepHost base is the link to the in-step logic: _control is built on *this and reaches
 * the player through the overrides, which work on the same fields as the slots. A load advances
 * through LoadState, and readiness is computed from that state instead of being stored. Device,
 * buffer and media events enter through the private slots, while the ride screen uses the public
 * slots and listens to the signals.
 */
#pragma once

#include "model/course.h"
#include "model/reallifevideo.h"
#include "model/videoinformation.h"
#include "video/instepcontrol.h"
#include "video/playbackhealthmonitor.h"
#include "video/ratetrimlog.h"
#include "video/sourcedevices.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>

#include <functional>
#include <memory>
#include <optional>

class QVideoSink;

namespace velomira::video {
class LibavPlayer;

// Plays one ride video for the ride screen and keeps it in step with the
// rider. Reads a local file, the pre-downloaded copy or the streaming device;
// falls back to the media player's own streaming when a device fails, and
// holds the last good picture through rebuffers, fallbacks and the end.
class VideoPlayer : public QObject, private velomira::video::InStepHost
{
    Q_OBJECT
    Q_PROPERTY(bool readyToPlay READ readyToPlay NOTIFY readyToPlayChanged)
    Q_PROPERTY(int currentFrameRate READ currentFrameRate NOTIFY currentFrameRateChanged)
public:
    // The values rise as a load advances, but only the last two count as ready: in Loaded (2)
    // readyToPlay() still answers false.
    enum LoadState : qint32 {
        Unloaded = 0,
        Loading = 1,
        Loaded = 2,
        Ready = 3,
        Playing = 4,
    };
    Q_ENUM(LoadState)

    VideoPlayer(bool loopRide, QObject* parent);
    ~VideoPlayer() override;

    // Has no field of its own, so readyToPlayChanged must accompany a state change that crosses
    // this boundary, or QML bindings keep the old answer. Loaded to Ready turns it true; Ready to
    // Playing leaves it true.
    bool readyToPlay() const { return _loadState == Ready || _loadState == Playing; }
    // Reports the measured rate, which starts at 0. The rate in _fps, which starts at 59.94, is a
    // separate value and is not what QML sees here.
    int currentFrameRate() const { return _measuredFps; }
    int downloadBufferFilledPercentage() const { return _downloadBufferPct; }
    LoadState loadState() const { return _loadState; }

    Q_INVOKABLE void setVideoOutput(QObject* videoOutput);
    // Pictures as BGRX instead of YUV, for an output that draws those cheaper.
    void setRgbPictures(bool rgb);
    bool rgbPictures() const;

    void releaseForSwap();
    void setBackgroundPrefetch(bool background);

    // How players make their reading devices: the process-wide default (set
    // once at start-up by whoever provides the devices) and a per-player
    // replacement.
    static void setDefaultSourceDeviceFactories(velomira::video::SourceDeviceFactories factories);
    void setSourceDeviceFactories(velomira::video::SourceDeviceFactories factories);
    // Where the rate-trim rows go (the documents folder's file by default).
    void setRateTrimPath(const QString& path);
    // The clock of E, the milliseconds since the load; replaced by tests.
    void setLoadClock(std::function<qint64()> clock);

    // A const reference to the member: callers can read the control's state but not steer it, and
    // must not keep the reference beyond the player's life.
    const velomira::video::InStepControl& inStepControl() const { return _control; }

    // Where the rider was when the media failed, as the remote log line says
    // it: "1:15 of 10:00 (12.5 %)", or the rider time alone without a duration.
    static QString decodeErrorPosition(qint64 riderMs, qint64 durationMs);

public slots:
    void loadVideo(velomira::model::RealLifeVideo rlv, velomira::model::Course course, velomira::model::VideoInformation videoInformation,
                   QString preDownloadFolder);
    void loadVideo(velomira::model::RealLifeVideo rlv, velomira::model::Course course, velomira::model::VideoInformation videoInformation);
    void stop();
    void pause();
    void stepToFrame(qlonglong frameNumber);
    void setRiderTelemetry(double distanceM, double speedKmh, double gradientPct, int powerW, int cadenceRpm);
    bool isCustomCourseStart();

signals:
    void unableToOpenVideo();
    void videoLoaded(QString codecName);
    void readyToPlayChanged(bool readyToPlay);
    void bufferFull();
    void frameBufferFilledPercentageChanged(int percentage);
    void downloadBufferFilledPercentageChanged(int percentage);
    void downloadBufferIsLow();
    void downloadBufferIsOk();
    void streamingBitRateChanged(int kilobitsPerSecond);
    void initialBufferingPercentageChanged(int percentage);
    void initialBufferingComplete();
    void averagePlayingBitRateChanged(int kilobitsPerSecond);
    void currentFrameRateChanged(int frameRate);
    // The enum is written with its full namespace because moc records parameter types as text; a
    // shortened name could fail to match in string-based or queued connections.
    void playbackHealthStateChanged(velomira::video::PlaybackHealthMonitor::State state, qlonglong dwellMs);
    void playbackHealthRecovered(velomira::video::PlaybackHealthMonitor::State priorState,
                                 qlonglong totalDurationMs);
    void preDownloadFellBackToStreaming(QString reason);

private slots:
    void onPlayerMediaStatusChanged(int status);
    void onPlayerErrorOccurred(int error, QString errorString);
    void fallBackToStreamingFromPreDownload(QString reason);
    void onProgressiveBufferPercentage(int percentage);
    void onProgressiveInitialReady();
    void onProgressiveSourceReady();
    void onProgressiveReadFailed(qlonglong pos, QString reason);
    void onProgressiveStreamStats(int kbPerSecond, qlonglong bytesBufferedAhead);
    void onPlayerBufferProgressChanged(float progress);
    void onPlayerPlaybackStateChanged(int state);
    void onVideoFrameChanged(QVideoFrame frame);
    void onFrameRateTimerTimeout();
    void onStepWatchdogTimeout();

private:
    void setLoadState(LoadState state);
    void checkBufferGate(int percentage);
    void completeInitialBuffering();
    void enterEndOfMediaHold(bool fromEndOfMedia);
    void latchHeldFrameToCpu();
    void pinLastFrameToSink();
    void diagPlayerHeartbeat(qint64 targetFrame);
    // Takes the pointer field by reference so that the helper can change the field itself, not a
    // copy of it. The template has no body here, so it can only be instantiated where its
    // definition is visible.
    template<typename Device>
    void discardDevice(Device*& slot);
    void discardPreDownloadDevice();
    void discardProgressiveDevice();
    void startPausedOnFirstFrame();
    qint64 elapsedMs() const;
    qint64 riderTimeMs() const;
    QString loggableAddress() const;
    const velomira::video::SourceDeviceFactories& factories() const;

    // InStepHost
    qint64 mediaPosition() const override;
    bool mediaIsPlaying() const override;
    void mediaPlay() override;
    void mediaPause() override;
    void mediaSetPosition(qint64 ms) override;
    void mediaSetPlaybackRate(double rate) override;
    bool progressiveActive() const override { return _progressiveActive; }
    int currentSegment() const override;
    int readAheadWindowSegments() const override;
    int downloadBufferPct() const override { return _downloadBufferPct; }
    // Changes the field alone: downloadBufferFilledPercentageChanged is not emitted here, so
    // listeners keep the last percentage they were given.
    void clearDownloadBufferPct() override { _downloadBufferPct = 0; }
    double metersPerFrameForDistance(double distanceM) const override;
    void holdLastFrame() override;
    void restartStepWatchdog() override;
    // Goes through setLoadState() instead of writing _loadState, so the control's changes of state
    // take the same path as the player's own.
    void enterPlaying() override { setLoadState(Playing); }
    int measuredFps() const override { return _measuredFps; }
    QString hostRowState() const override;
    QString rowSource() const override;
    void writeRateTrimRow(const velomira::video::RateTrimRow& row) override;

    // Both QPointers turn null by themselves when their object is destroyed elsewhere, so test
    // them before each use.
    QPointer<velomira::video::LibavPlayer> _player;
    QPointer<QVideoSink> _videoSink;
    QTimer _frameRateTimer;
    QTimer _stepWatchdog;
    velomira::video::PlaybackHealthMonitor* _healthMonitor = nullptr;
    LoadState _loadState = Unloaded;
    // Has no default value, unlike the flags below; a constructor must set it before anything
    // reads it.
    bool _loopRide;
    velomira::model::RealLifeVideo _rlv;
    velomira::model::Course _course;
    velomira::model::VideoInformation _videoInformation;
    QUrl _videoUrl;
    QUrl _streamUrl;
    double _fps = 59.94;
    // Null while there is no such device, and the same holds for _progressiveDevice below.
    velomira::video::PreDownloadSourceDevice* _preDownloadDevice = nullptr;
    velomira::video::StreamingSourceDevice* _progressiveDevice = nullptr;
    bool _progressiveActive = false;
    bool _fellBackToStreaming = false;
    quint64 _loadGeneration = 0;
    qint32 _startGatePct = 100;
    qint64 _pendingSeekMs = 0;
    qint32 _downloadBufferPct = 0;
    bool _initialBufferingDone = false;
    bool _bufferLowReported = false;
    qint32 _videoKbps = 0;
    // QVideoFrame is a shared handle: keeping one here keeps its picture buffer alive until the
    // field is replaced or cleared.
    QVideoFrame _heldFrame;
    bool _holdPinned = false;
    bool _pinning = false;
    bool _eomHeld = false;
    bool _hostPaused = false;
    bool _releasedForSwap = false;
    bool _mediaFailed = false; // unableToOpenVideo was given for this load
    qint32 _framesThisSecond = 0;
    qint32 _measuredFps = 0;
    qint32 _framesSinceDiag = 0;
    qint64 _diagLastHeartbeatMs = 0;
    // Starts at -1 because 0 is a real position, the start of the media.
    qint64 _diagLastPositionMs = -1;
    qint64 _diagLastLoggedMs = 0;
    qint64 _diagQuietFromMs = 0;

    QElapsedTimer _loadClock;
    // Empty unless setLoadClock() supplied one. Test it before calling, as calling an empty
    // std::function throws.
    std::function<qint64()> _testClock;
    // Bound to this object while the constructor is still initialising members. The fields
    // declared above already exist at that point, those below do not, so a host call made that
    // early must not depend on the later ones.
    velomira::video::InStepControl _control{*this};
    QString _rateTrimPath;
    std::unique_ptr<velomira::video::RateTrimLog> _rateTrim;
    // Without a value, this player has no factories of its own and the process-wide default
    // applies.
    std::optional<velomira::video::SourceDeviceFactories> _factories;
};

} // namespace velomira::video
