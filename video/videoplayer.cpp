/*
 * Plays a ride's video so that the picture follows the rider. loadVideo() picks a local file, a
 * pre-downloaded copy or a stream, starts it paused and waits for enough buffer; then
 * stepToFrame() passes the rider's frame to the in-step control, which works the media player
 * through the host methods near the end. If a source device fails, the plain address is loaded at
 * the rider's position while the last picture stays pinned to the sink. A load generation number
 * tells failures of an abandoned source from current ones.
 */
#include "video/videoplayer.h"

#include "util/errorreport.h"
#include "util/logging.h"
#include "video/predownloadiodevice.h"
#include "video/progressivedownloadiodevice.h"
#include "video/libavplayer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QMediaFormat>
#include <QMediaMetaData>
#include <QRegularExpression>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <algorithm>
#include <cstring>
#include <utility>

using velomira::model::RealLifeVideo;
using velomira::model::VideoInformation;

namespace velomira::video {

using velomira::video::InStepControl;
using velomira::video::LibavPlayer;
using velomira::video::PlaybackHealthMonitor;
using velomira::video::PreDownloadSourceDevice;
using velomira::video::RateTrimLog;
using velomira::video::RateTrimRow;
using velomira::video::SourceDeviceFactories;
using velomira::video::StreamingSourceDevice;

namespace {

// Used when the record's frame rate is not above 1, so that frame numbers can still be turned into
// times.
constexpr double kDefaultFps = 59.94;
constexpr int kFrameRateTickMs = 1000;
// A media error with no more than this left to the end counts as the end itself.
constexpr qint64 kNearEndMs = 2000;
// Compared with a strict less-than, so low-buffer reports stay quiet when 15,000 ms or less are
// left.
constexpr qint64 kLowBufferQuietEndMs = 15001;
constexpr int kLowBufferPct = 10;
// After a fallback in a ride already started, this fill is enough to go on, where a first start
// needs 100.
constexpr int kFallbackGatePct = 25;

// Serves each player that has no factories of its own. Replacing the content through
// setDefaultSourceDeviceFactories() affects later loads and no device already made.
SourceDeviceFactories& defaultFactories()
{
    static SourceDeviceFactories factories{
        [](const VideoInformation& info, QObject* parent) -> StreamingSourceDevice* {
            return new velomira::video::ProgressiveDownloadIODevice(info, parent);
        },
        [](const QString& folder, const QString& fileName, const QByteArray& key, qint64 totalSize,
           QObject* parent) -> PreDownloadSourceDevice* {
            return new velomira::video::PreDownloadIODevice(folder, fileName, key, totalSize, parent);
        }};
    return factories;
}

// Signed video addresses carry their signature in the query (and sometimes
// credentials in the user info): neither may reach a log.
QString loggableUrl(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

// Error texts of the media framework may quote the address they failed on.
QString withoutUrlSecrets(QString text)
{
    // This pattern needs a query or a fragment to match, and drops it together with any user info.
    // An address with user info but neither of those is left to the second pattern. Both keep
    // scheme, host and path, and being static they are compiled once.
    static const QRegularExpression urlQuery(QStringLiteral(R"((\b[a-zA-Z][a-zA-Z0-9+.-]*://)([^\s/?#@]*@)?([^\s?#]*)[?#][^\s"']*)"));
    text.replace(urlQuery, QStringLiteral("\\1\\3"));
    static const QRegularExpression userInfo(QStringLiteral(R"((\b[a-zA-Z][a-zA-Z0-9+.-]*://)[^\s/?#@]*@)"));
    text.replace(userInfo, QStringLiteral("\\1"));
    return text;
}

// Minutes and two-digit seconds of whole seconds; negative times show as 0:00.
QString minutesSeconds(qint64 ms)
{
    const qint64 s = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Builds a frame with a buffer of its own from an image and gives it the times of the frame it
// stands for. If the buffer cannot be mapped, an invalid frame comes back, so the caller has to
// check.
QVideoFrame frameFromImage(const QImage& source, const QVideoFrame& like)
{
    QImage image = source;
    auto pixelFormat = QVideoFrameFormat::pixelFormatFromImageFormat(image.format());
    // Not each image format has a video counterpart. ARGB32 has one, so the picture is converted
    // to it and the format asked for again.
    if (pixelFormat == QVideoFrameFormat::Format_Invalid) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        pixelFormat = QVideoFrameFormat::pixelFormatFromImageFormat(image.format());
    }
    QVideoFrame frame(QVideoFrameFormat(image.size(), pixelFormat));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // Image and frame may pad their lines differently, so lines are copied one by one with the
    // shorter of the two lengths. The offset is computed in qsizetype so that a large picture
    // cannot overflow an int.
    const int lineBytes = std::min<int>(image.bytesPerLine(), frame.bytesPerLine(0));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), image.constScanLine(y), lineBytes);
    frame.unmap();
    frame.setStartTime(like.startTime());
    frame.setEndTime(like.endTime());
    return frame;
}

} // namespace

VideoPlayer::VideoPlayer(bool loopRide, QObject* parent) : QObject(parent), _loopRide(loopRide)
{
    _player = new LibavPlayer(this);
    connect(_player, &LibavPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { onPlayerMediaStatusChanged(int(status)); });
    connect(_player, &LibavPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) { onPlayerErrorOccurred(int(error), text); });
    connect(_player, &LibavPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) { onPlayerPlaybackStateChanged(int(state)); });

    _frameRateTimer.setInterval(kFrameRateTickMs);
    connect(&_frameRateTimer, &QTimer::timeout, this, &VideoPlayer::onFrameRateTimerTimeout);
    _frameRateTimer.start();
    _stepWatchdog.setSingleShot(true);
    connect(&_stepWatchdog, &QTimer::timeout, this, &VideoPlayer::onStepWatchdogTimeout);
}

VideoPlayer::~VideoPlayer()
{
    qCInfo(lcVideo).nospace() << "VideoPlayer: teardown (P1b-safe order) — stopping + deleting the media player "
                              << "before releasing the pre-download device (preDownloadActive="
                              << (_preDownloadDevice ? "yes" : "no")
                              << ", fellBackToStreaming=" << (_fellBackToStreaming ? "yes" : "no") << ")";
    // The order matters. The frame handler is cut off first, so that blanking the sink does not
    // call back into this object. The media player goes before the devices, because its threads
    // may read from them until it is gone.
    _stepWatchdog.stop();
    if (_videoSink) {
        disconnect(_videoSink, &QVideoSink::videoFrameChanged, this, &VideoPlayer::onVideoFrameChanged);
        _videoSink->setVideoFrame(QVideoFrame());
    }
    _heldFrame = QVideoFrame();
    // A read blocked inside the streaming device only returns once the
    // device is closed; unloading the media player joins the thread doing it.
    if (_progressiveDevice)
        _progressiveDevice->close();
    if (_player) {
        QElapsedTimer clock;
        clock.start();
        _player->stop();
        _player->setSource(QUrl());
        qCInfo(lcVideo) << "RIDE TEARDOWN: deleting the media player (joins its decoding threads)";
        delete _player.data();
        qCInfo(lcVideo) << "RIDE TEARDOWN: media player deleted in" << clock.elapsed() << "ms";
    }
    if (_rateTrim)
        _rateTrim->close();
    delete _progressiveDevice;
    _progressiveDevice = nullptr;
    delete _preDownloadDevice;
    _preDownloadDevice = nullptr;
}

void VideoPlayer::setDefaultSourceDeviceFactories(SourceDeviceFactories factories)
{
    defaultFactories() = std::move(factories);
}

void VideoPlayer::setSourceDeviceFactories(SourceDeviceFactories factories)
{
    _factories = std::move(factories);
}

const SourceDeviceFactories& VideoPlayer::factories() const
{
    return _factories ? *_factories : defaultFactories();
}

void VideoPlayer::setRateTrimPath(const QString& path)
{
    _rateTrimPath = path;
}

void VideoPlayer::setLoadClock(std::function<qint64()> clock)
{
    _testClock = std::move(clock);
}

// Time since the latest loadVideo(), or 0 before the first. A clock given to setLoadClock()
// replaces it altogether, so that step timing can be driven by hand.
qint64 VideoPlayer::elapsedMs() const
{
    if (_testClock)
        return _testClock();
    return _loadClock.isValid() ? _loadClock.elapsed() : 0;
}

// The rider's place in the video, not the player's: it comes from the last target frame, so frame
// 900 at 30 fps is 30,000 ms. 0 also stands for no target yet.
qint64 VideoPlayer::riderTimeMs() const
{
    const qint64 frame = _control.lastTargetFrame();
    if (frame <= 0 || _fps <= 0.0)
        return 0;
    return static_cast<qint64>(double(frame) * 1000.0 / _fps);
}

QString VideoPlayer::loggableAddress() const
{
    return loggableUrl(_videoUrl);
}

// For 754,000 of 3,600,000 ms this gives "12:34 of 60:00 (20.9 %)". Without a known duration only
// the rider's time is given, which also avoids a division by zero.
QString VideoPlayer::decodeErrorPosition(qint64 riderMs, qint64 durationMs)
{
    if (durationMs <= 0)
        return minutesSeconds(riderMs);
    return QStringLiteral("%1 of %2 (%3 %)")
        .arg(minutesSeconds(riderMs), minutesSeconds(durationMs),
             QString::number(double(riderMs) * 100.0 / double(durationMs), 'f', 1));
}

bool VideoPlayer::isCustomCourseStart()
{
    return _course.start() > 0.0;
}

void VideoPlayer::setLoadState(LoadState state)
{
    if (state == _loadState)
        return;
    // The signal goes out only when the answer of readyToPlay() changes, not at each change of
    // state. The new state is stored before that, so a receiver that asks back sees it.
    const bool wasReady = readyToPlay();
    _loadState = state;
    if (wasReady != readyToPlay())
        emit readyToPlayChanged(readyToPlay());
}

void VideoPlayer::setRgbPictures(bool rgb)
{
    if (_player)
        _player->setRgbPictures(rgb);
}

bool VideoPlayer::rgbPictures() const
{
    return _player && _player->rgbPictures();
}

void VideoPlayer::setVideoOutput(QObject* videoOutput)
{
    if (!_player)
        return;
    // The media player shows its current picture on a sink that arrives
    // after the load (a loop swap's incoming player), so nothing reopens.
    _player->setVideoOutput(videoOutput);
    QVideoSink* sink = _player->videoSink();
    // A sink that is already connected is left alone: a second connection would deliver each frame
    // twice and double the frame counts.
    if (!sink || sink == _videoSink)
        return;
    if (_videoSink)
        disconnect(_videoSink, &QVideoSink::videoFrameChanged, this, &VideoPlayer::onVideoFrameChanged);
    _videoSink = sink;
    connect(sink, &QVideoSink::videoFrameChanged, this, &VideoPlayer::onVideoFrameChanged);
    if (_healthMonitor)
        _healthMonitor->setVideoSink(sink);
}

void VideoPlayer::loadVideo(RealLifeVideo rlv, velomira::model::Course course, VideoInformation videoInformation)
{
    loadVideo(std::move(rlv), std::move(course), std::move(videoInformation), QString());
}

void VideoPlayer::loadVideo(RealLifeVideo rlv, velomira::model::Course course, VideoInformation videoInformation,
                            QString preDownloadFolder)
{
    _rlv = rlv;
    _course = course;
    _videoInformation = videoInformation;
    _fps = videoInformation.frameRate() > 1.0 ? videoInformation.frameRate() : kDefaultFps;

    _loadClock.start();
    _control.resetForLoad(_fps);
    _downloadBufferPct = 0;
    _initialBufferingDone = false;
    _eomHeld = false;
    _measuredFps = _framesThisSecond = 0;
    _videoKbps = 0;
    _stepWatchdog.stop();
    if (_player)
        _player->setPlaybackRate(_control.appliedRate());

    // A start at frame 900 with 30 fps makes a seek to 30,000 ms. The media is not loaded yet, so
    // the seek waits in _pendingSeekMs, and checkBufferGate() keeps the ride from starting as long
    // as it is not 0.
    const qint64 startFrame = _rlv.frameForDistance(_course.start());
    if (startFrame == 0 || _fps < 1.0) {
        _pendingSeekMs = 0;
    } else {
        _pendingSeekMs = static_cast<qint64>(double(startFrame) * 1000.0 / _fps);
        if (_pendingSeekMs > 0)
            qCInfo(lcVideo) << "VideoPlayer: custom-course / resume ride detected,"
                            << "start distance" << _course.start() << "m -> frame" << startFrame << "("
                            << _pendingSeekMs << "ms). Seek will apply on LoadedMedia.";
    }

    if (!_healthMonitor) {
        _healthMonitor = new PlaybackHealthMonitor(_player, _videoSink, _fps, this);
        connect(_healthMonitor, &PlaybackHealthMonitor::stateChanged, this, &VideoPlayer::playbackHealthStateChanged);
        connect(_healthMonitor, &PlaybackHealthMonitor::stateRecovered, this,
                &VideoPlayer::playbackHealthRecovered);
    }

    setLoadState(Loading);

    // An old source has to leave the media player before its device is discarded. The streaming
    // device is closed even earlier, since a read blocked inside it would hold up the unloading.
    if (_preDownloadDevice) {
        if (_player)
            _player->setSource(QUrl());
        discardPreDownloadDevice();
    }
    if (_progressiveDevice) {
        _progressiveDevice->close();
        if (_player)
            _player->setSource(QUrl());
        discardProgressiveDevice();
    }

    _progressiveActive = false;
    // A readFailed connected for an earlier source carries an older number and is ignored from
    // here on. The lambdas below capture the new one.
    ++_loadGeneration;
    _videoUrl = videoInformation.videoUrl();
    _fellBackToStreaming = false;
    _startGatePct = 100;
    _holdPinned = false;
    _mediaFailed = false;
    qCDebug(lcVideo) << "VideoPlayer: loading" << loggableAddress();

    if (!_player)
        return;

    const auto& make = factories();
    if (_videoUrl.isLocalFile()) {
        qCInfo(lcVideo) << "VideoPlayer: LOCAL file -- playing it directly (no streaming buffer)";
        _player->setSource(_videoUrl);
    } else if (videoInformation.source() == VideoInformation::PRE_DOWNLOADED && !preDownloadFolder.isEmpty()
               && videoInformation.fileSize() > 0) {
        // The folder follows from the video id and the file name from the last part of the
        // address's path. A pre-download record without a folder or a size does not get here and
        // is streamed.
        PreDownloadSourceDevice* device =
            make.preDownload ? make.preDownload(velomira::model::PreDownload::pathToFiles(preDownloadFolder,
                                                                                          videoInformation.videoId()),
                                                QFileInfo(_videoUrl.path()).fileName(),
                                                videoInformation.encryptionKey(), videoInformation.fileSize(), this)
                             : nullptr;
        if (device && device->open(QIODevice::ReadOnly)) {
            qCInfo(lcVideo) << "VideoPlayer: PRE_DOWNLOAD — using PreDownloadIODevice"
                            << "(disk read, no CDN traffic)";
            // Set only once the device has opened, because the error handling, rowSource() and the
            // health monitor call below take this pointer to mean that the pre-download is in use.
            _preDownloadDevice = device;
            const quint64 generation = _loadGeneration;
            connect(device, &PreDownloadSourceDevice::readFailed, this,
                    [this, generation](int segmentNumber, const QString& reason) {
                        if (generation != _loadGeneration) {
                            qCDebug(lcVideo) << "VideoPlayer: ignoring a stale pre-downloadreadFailed from a "
                                                "previous video";
                            return;
                        }
                        fallBackToStreamingFromPreDownload(
                            QStringLiteral("pre-downloaded segment %1 unreadable (%2)").arg(segmentNumber).arg(reason));
                    });
            _player->setSourceDevice(device, _videoUrl);
        } else {
            qCWarning(lcVideo) << "VideoPlayer: PreDownloadIODevice open failed —"
                               << (device ? device->errorString() : QStringLiteral("no pre-download reader"))
                               << "— falling back to streaming";
            // The media player opens the address itself. The failed device was never handed to it,
            // so it can be deleted directly; it may also be null, which delete allows.
            _player->setSource(_videoUrl);
            delete device;
        }
    } else {
        StreamingSourceDevice* device = make.streaming ? make.streaming(videoInformation, this) : nullptr;
        if (device && device->open(QIODevice::ReadOnly)) {
            _progressiveDevice = device;
            // While this is true, readiness comes from the device's own buffer signals and the
            // media player's buffer progress is left aside.
            _progressiveActive = true;
            connect(device, &StreamingSourceDevice::downloadBufferFilledPercentageChanged, this,
                    &VideoPlayer::onProgressiveBufferPercentage);
            connect(device, &StreamingSourceDevice::initialBufferReady, this, &VideoPlayer::onProgressiveInitialReady);
            const quint64 generation = _loadGeneration;
            connect(device, &StreamingSourceDevice::readFailed, this,
                    [this, generation](qlonglong pos, const QString& reason) {
                        if (generation != _loadGeneration) {
                            qCDebug(lcVideo) << "VideoPlayer: ignoring a stale progressivereadFailed from a "
                                                "previous video";
                            return;
                        }
                        onProgressiveReadFailed(pos, reason);
                    });
            connect(device, &StreamingSourceDevice::streamStats, this, &VideoPlayer::onProgressiveStreamStats);
            qCInfo(lcVideo) << "VideoPlayer: STREAMING via ProgressiveDownloadIODevice"
                            << "(deep buffer)";
            // The media player does not get the device yet. onProgressiveSourceReady() hands it
            // over with this address, informs the health monitor and starts playback, which is why
            // this branch returns before the common steps at the end.
            _streamUrl = _videoUrl;
            connect(device, &StreamingSourceDevice::sourceReady, this, &VideoPlayer::onProgressiveSourceReady);
            return;
        }
        qCWarning(lcVideo) << "VideoPlayer: ProgressiveDownloadIODevice open failed —"
                           << (device ? device->errorString() : QStringLiteral("no streaming device"))
                           << "— raw streaming fallback";
        _player->setSource(_videoUrl);
        delete device;
    }

    _healthMonitor->setStreamingSource(!_preDownloadDevice && !_videoUrl.isLocalFile());
    startPausedOnFirstFrame();
}

void VideoPlayer::startPausedOnFirstFrame()
{
    // The media player shows the first picture as soon as the media is open.
    _player->play();
    _player->pause();
}

template<typename Device>
void VideoPlayer::discardDevice(Device*& slot)
{
    if (!slot)
        return;
    // The slot is emptied first, so code reached from close() no longer finds the device. The
    // connections are cut before close(), so closing cannot be reported to this object as a
    // failure.
    Device* device = std::exchange(slot, nullptr);
    device->disconnect(this);
    device->close();
    // The device may be the sender of the signal being handled.
    device->deleteLater();
}

void VideoPlayer::discardPreDownloadDevice()
{
    discardDevice(_preDownloadDevice);
}

void VideoPlayer::discardProgressiveDevice()
{
    discardDevice(_progressiveDevice);
}

void VideoPlayer::onProgressiveSourceReady()
{
    // The source may have been given up between opening the device and this signal; then there is
    // nothing to hand over.
    if (!_player || !_progressiveDevice || !_progressiveActive)
        return;
    _player->setSourceDevice(_progressiveDevice, _streamUrl);
    if (_healthMonitor)
        _healthMonitor->setStreamingSource(true);
    startPausedOnFirstFrame();
}

void VideoPlayer::completeInitialBuffering()
{
    // Both the device's signal and the buffer gate can get here, but the signal goes out once per
    // load. loadVideo() resets the flag.
    if (_initialBufferingDone)
        return;
    _initialBufferingDone = true;
    emit initialBufferingComplete();
}

void VideoPlayer::onProgressiveInitialReady()
{
    completeInitialBuffering();
    if (_loadState != Ready)
        setLoadState(Ready);
}

void VideoPlayer::checkBufferGate(int p)
{
    // The ride may start when the buffer is filled far enough, no seek is outstanding and the load
    // is still in progress. With the gate at 25 after a fallback, a fill of 30 passes; at 100,
    // before a first start, it does not. Ready and Playing are left as they are.
    if (p >= _startGatePct && _pendingSeekMs == 0 && (_loadState == Loading || _loadState == Loaded)) {
        completeInitialBuffering();
        qCInfo(lcVideo).nospace() << "VideoPlayer: buffer reached " << p << "% — ride may start.";
        setLoadState(Ready);
    }
}

void VideoPlayer::onPlayerBufferProgressChanged(float progress)
{
    if (_progressiveActive)
        return;
    const int p = std::clamp(static_cast<int>(progress * 100.0f), 0, 100);
    _downloadBufferPct = p;
    emit downloadBufferFilledPercentageChanged(p);
    if (!_initialBufferingDone)
        emit initialBufferingPercentageChanged(p);
    checkBufferGate(p);
}

void VideoPlayer::onPlayerPlaybackStateChanged(int) {}

void VideoPlayer::onPlayerMediaStatusChanged(int status)
{
    if (_releasedForSwap)
        return;
    qCDebug(lcVideo).nospace() << "VideoPlayer: mediaStatus -> " << status
                               << " position=" << (_player ? _player->position() : -1) << "ms"
                               << " duration=" << (_player ? _player->duration() : -1) << "ms";
    // Once the last picture is held, further statuses are ignored until a new load or a fallback
    // clears the flag.
    if (_eomHeld)
        return;
    // A late status of a video that failed to open must not make it ready.
    if ((status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) && _mediaFailed) {
        qCDebug(lcVideo) << "VideoPlayer: ignoring media status" << status << "of a video that failed to open";
        return;
    }
    switch (status) {
    case QMediaPlayer::LoadingMedia:
        setLoadState(Loading);
        break;
    case QMediaPlayer::LoadedMedia: {
        // A streaming device may report its buffer ready before the media is loaded. Ready must
        // not drop back to Loaded then.
        if (_loadState != Loaded && _loadState != Ready && _loadState != Playing)
            setLoadState(Loaded);
        if (!_player)
            break;
        const QMediaMetaData meta = _player->metaData();
        const auto codecValue = meta.value(QMediaMetaData::VideoCodec);
        QString codec;
        if (codecValue.isValid() && codecValue.value<QMediaFormat::VideoCodec>() != QMediaFormat::VideoCodec::Unspecified)
            codec = QMediaFormat::videoCodecName(codecValue.value<QMediaFormat::VideoCodec>());
        // The unknown marker goes in before the size is added, so the text has a codec part in
        // either case, as in "H.264 1920x1080".
        if (codec.isEmpty())
            codec = VideoInformation::UNKNOWN_CODEC;
        const QSize resolution = meta.value(QMediaMetaData::Resolution).toSize();
        if (resolution.isValid())
            codec += QStringLiteral(" %1x%2").arg(resolution.width()).arg(resolution.height());
        emit videoLoaded(codec);
        const int bitRate = meta.value(QMediaMetaData::VideoBitRate).toInt();
        // The media states bits per second; 8,000,000 is kept as 8000. 0 stands for unknown and
        // silences the estimate in onFrameRateTimerTimeout().
        _videoKbps = bitRate > 0 ? bitRate / 1000 : 0;
        emit averagePlayingBitRateChanged(int(_player->playbackRate() * _videoKbps));
        if (_pendingSeekMs > 0) {
            qCInfo(lcVideo) << "VideoPlayer: applying custom-course / resume seek to" << _pendingSeekMs
                            << "ms (LoadedMedia received).";
            _player->setPosition(_pendingSeekMs);
            // Cleared before the gate is asked, which stays shut while a seek is outstanding.
            _pendingSeekMs = 0;
            // A file or a device gives no buffer progress of its own, so the
            // gate that the seek held back is checked again here.
            if (!_progressiveActive)
                checkBufferGate(std::clamp(static_cast<int>(_player->bufferProgress() * 100.0f), 0, 100));
        }
        break;
    }
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::BufferingMedia:
        break;
    case QMediaPlayer::BufferedMedia: {
        emit bufferFull();
        emit frameBufferFilledPercentageChanged(100);
        if (_progressiveActive || !_player)
            break;
        const int p = std::clamp(static_cast<int>(_player->bufferProgress() * 100.0f), 0, 100);
        // The same gate as in checkBufferGate(). A seek still waiting keeps the player from
        // becoming ready even with a full buffer.
        if (p >= _startGatePct && _pendingSeekMs == 0) {
            completeInitialBuffering();
            setLoadState(Ready);
        } else {
            qCInfo(lcVideo).nospace() << "VideoPlayer: BufferedMedia at " << p << "% — waiting for buffer gate "
                                      << _startGatePct << "%.";
        }
        break;
    }
    case QMediaPlayer::EndOfMedia:
        qCDebug(lcVideo).nospace() << "VideoPlayer: EndOfMedia— loopRide=" << (_loopRide ? "true" : "false")
                                   << " position=" << (_player ? _player->position() : -1) << "ms"
                                   << " lastValidFrameValid=" << (_heldFrame.isValid() ? "true" : "false")
                                   << " lastValidFramePtsUs=" << (_heldFrame.isValid() ? _heldFrame.startTime() : -1);
        enterEndOfMediaHold(true);
        break;
    case QMediaPlayer::InvalidMedia:
        // Set before the signal, so that a late LoadedMedia or BufferedMedia is turned away at the
        // top.
        _mediaFailed = true;
        emit unableToOpenVideo();
        break;
    default:
        break;
    }
}

void VideoPlayer::enterEndOfMediaHold(bool fromEndOfMedia)
{
    // The flag comes first, so a frame that arrives while the player is pausing counts as a stray
    // and cannot replace the last picture. The copy is made before the pin, so the sink gets the
    // frame with its own memory. The argument only decides about the log line.
    _eomHeld = true;
    _stepWatchdog.stop();
    if (_player)
        _player->pause();
    latchHeldFrameToCpu();
    if (fromEndOfMedia)
        qCInfo(lcVideo) << "VideoPlayer: EndOfMedia HOLD -> frozen on last frame";
    pinLastFrameToSink();
    if (_progressiveDevice)
        _progressiveDevice->stopReadAhead();
}

void VideoPlayer::onPlayerErrorOccurred(int, QString errorString)
{
    // Cleaned before its first use, since the text goes on to the log, the error report and the
    // fallback reason.
    errorString = withoutUrlSecrets(errorString);
    if (_releasedForSwap) {
        qCDebug(lcVideo) << "VideoPlayer: error on the outgoing loop player (ignored):" << errorString;
        return;
    }
    qCWarning(lcVideo) << "VideoPlayer: media error:" << errorString;

    const qint64 r = riderTimeMs();
    const qint64 duration = _player ? _player->duration() : 0;
    // With a duration of 3,600,000 ms and the rider at 3,598,500, the 1500 left are within 2000,
    // so this is the end and not a failure. A rider past the end gives a negative rest and counts
    // too. The test comes before the report and the fallback, which would otherwise reload a video
    // that is over.
    if (_player && duration > 0 && _control.lastTargetFrame() > 0 && r > 0 && duration - r <= kNearEndMs) {
        if (_loopRide) {
            qCInfo(lcVideo).nospace() << "VideoPlayer: player error within " << kNearEndMs
                                      << "ms of the video end on a LOOP ride (rider=" << r << "ms, duration="
                                      << duration
                                      << "ms) -- end-of-video artifact at the loop point; ignoring (the wrap "
                                         "replaces this player).";
            return;
        }
        qCInfo(lcVideo).nospace() << "VideoPlayer: player error within " << kNearEndMs
                                  << "ms of the video end (rider=" << r << "ms, duration=" << duration
                                  << "ms) -- end-of-video artifact (rider pedalled past the end), holding the last "
                                     "frame instead of a streaming-fallback / error.";
        enterEndOfMediaHold(false);
        return;
    }

    const QString position = decodeErrorPosition(r, duration);
    const QString kind = _preDownloadDevice   ? QStringLiteral("download")
                         : _progressiveActive ? QStringLiteral("stream")
                                              : QStringLiteral("local file");
    velomira::util::logLineToApi(QStringLiteral("Video decode error at %1, %2: %3").arg(position, kind, errorString),
                                 velomira::util::Normal, _rlv.id(), _videoInformation.videoId());

    // A pre-download gets one more chance by streaming. An error on another source, or after that
    // fallback, ends in unableToOpenVideo().
    if (_preDownloadDevice && !_fellBackToStreaming) {
        fallBackToStreamingFromPreDownload(
            QStringLiteral("media error while reading the pre-download: %1").arg(errorString));
        return;
    }
    _holdPinned = false;
    _mediaFailed = true;
    emit unableToOpenVideo();
}

void VideoPlayer::fallBackToStreamingFromPreDownload(QString reason)
{
    // One bad file can lead here twice, through the device's readFailed and through a media error.
    // Only the first call goes on; loadVideo() clears the flag.
    if (_fellBackToStreaming)
        return;
    _fellBackToStreaming = true;
    ++_loadGeneration;
    if (_healthMonitor)
        _healthMonitor->setStreamingSource(true);
    qCWarning(lcVideo).nospace() << "VideoPlayer: P1a FALLBACK — the pre-downloaded video could not be read ("
                                 << reason
                                 << "). Abandoning the local cache and STREAMING from the CDN instead: "
                                 << loggableAddress();
    if (!_player)
        return;
    // The rider's place is read before the control goes back to warm-up, so that the seek set
    // below aims at where the rider was.
    const qint64 frame = _control.lastTargetFrame();
    const qint64 r = riderTimeMs();
    _player->stop();
    _player->setSource(QUrl());
    discardPreDownloadDevice();

    // The picture stays on the sink while the new source loads, until onVideoFrameChanged() lets a
    // new frame through. If no picture has been shown so far, there is nothing to hold.
    if (_heldFrame.isValid()) {
        latchHeldFrameToCpu();
        _holdPinned = true;
        pinLastFrameToSink();
    }
    // A ride under way should not wait for a full buffer again, so it resumes at the lower gate.
    // One that has not started keeps the full gate.
    _startGatePct = _control.started() ? kFallbackGatePct : 100;
    _pendingSeekMs = r;
    _control.backToWarmUp(false);
    _eomHeld = false;
    _control.setEvent(QStringLiteral("FALLBACK_STREAMING"));
    setLoadState(Loading);

    _player->setSource(_videoUrl);
    startPausedOnFirstFrame();
    qCInfo(lcVideo).nospace() << "VideoPlayer: P1a FALLBACK — now streaming; will resume at " << r << "ms (frame "
                              << frame << ").";
    emit preDownloadFellBackToStreaming(reason);
}

void VideoPlayer::onProgressiveReadFailed(qlonglong pos, QString reason)
{
    if (!_progressiveActive)
        return;
    const qint64 frame = _control.lastTargetFrame();
    const qint64 r = frame < 1 ? 0 : riderTimeMs();
    qCWarning(lcVideo).nospace() << "VideoPlayer: progressive buffer read failed at pos " << pos << " (" << reason
                                 << ") — degrading to raw streaming at " << r << "ms (frame " << frame
                                 << "): " << loggableAddress();
    // Cleared before the teardown, so a further read failure returns at once. It also puts the
    // media player's own buffer progress in charge of the start gate, as the plain address has no
    // device to report it.
    _progressiveActive = false;
    ++_loadGeneration;
    if (_progressiveDevice)
        _progressiveDevice->close();
    if (_player) {
        _player->stop();
        _player->setSource(QUrl());
    }
    // By now the device is closed and the media player has dropped it, so nothing reads from it
    // any more.
    discardProgressiveDevice();
    if (_healthMonitor)
        _healthMonitor->setStreamingSource(true);

    if (_heldFrame.isValid()) {
        latchHeldFrameToCpu();
        _holdPinned = true;
        pinLastFrameToSink();
    }
    _startGatePct = _control.started() ? kFallbackGatePct : 100;
    _pendingSeekMs = r;
    _control.backToWarmUp(true);
    _eomHeld = false;
    _control.setEvent(QStringLiteral("FALLBACK_STREAMING"));
    setLoadState(Loading);
    if (_player) {
        _player->setSource(_videoUrl);
        startPausedOnFirstFrame();
    }
}

void VideoPlayer::onProgressiveBufferPercentage(int p)
{
    _downloadBufferPct = p;
    emit downloadBufferFilledPercentageChanged(p);
    if (!_initialBufferingDone)
        emit initialBufferingPercentageChanged(p);
    if (_loadState != Playing)
        return;
    // One report per crossing: a fill of 10 raises the low signal, later values up to 10 stay
    // silent, and 11 gives the all-clear. Neither is sent unless the video is playing.
    if (p > kLowBufferPct && _bufferLowReported) {
        _bufferLowReported = false;
        emit downloadBufferIsOk();
    } else if (p <= kLowBufferPct && !_bufferLowReported) {
        const qint64 duration = _player ? _player->duration() : 0;
        const qint64 position = _player ? _player->position() : 0;
        // Close to the end a low buffer is no cause for a warning. A duration of 0 means unknown
        // and does not count as near the end.
        const bool nearEnd = duration > 0 && duration - position < kLowBufferQuietEndMs;
        if (!nearEnd && !_eomHeld) {
            _bufferLowReported = true;
            emit downloadBufferIsLow();
        }
    }
}

void VideoPlayer::onProgressiveStreamStats(int kbPerSecond, qlonglong)
{
    emit streamingBitRateChanged(kbPerSecond);
}

void VideoPlayer::onVideoFrameChanged(QVideoFrame frame)
{
    // Pinning sets a frame on this same sink and so leads back into this method. Such a frame is
    // not counted as played.
    if (!_pinning && frame.isValid())
        ++_framesSinceDiag;
    if (_holdPinned) {
        if (_pinning)
            return;
        // The hold ends with the first valid frame outside a rebuffer pause; that frame goes on
        // below and becomes the new held one. Otherwise the held picture is laid over whatever has
        // arrived.
        if (frame.isValid() && !_control.rebufferPaused()) {
            _holdPinned = false;
        } else {
            if (_videoSink && _heldFrame.isValid())
                pinLastFrameToSink();
            return;
        }
    }
    if (!frame.isValid())
        return;
    // Invalid frames have been turned away above, so _heldFrame is the last real picture, ready
    // for an end hold, a fallback or a rebuffer. Once the end is held it must not change any more.
    if (!_eomHeld) {
        _heldFrame = frame;
        ++_framesThisSecond;
        return;
    }
    if (!_pinning) {
        qCDebug(lcVideo).nospace() << "VideoPlayer: re-pinning held last frame over stray ptsUs=" << frame.startTime();
        pinLastFrameToSink();
    }
}

// Replaces the held frame with a copy in its own memory, so that keeping the picture does not keep
// the player's buffer with it. If the conversion or the copy fails, the old frame stays, as some
// picture is better than none.
void VideoPlayer::latchHeldFrameToCpu()
{
    if (!_heldFrame.isValid())
        return;
    const QImage image = _heldFrame.toImage();
    if (image.isNull()) {
        qCWarning(lcVideo) << "VideoPlayer: latchHeldFrameToCpu -- toImage() returned null; keeping the pool handle";
        return;
    }
    QVideoFrame copy = frameFromImage(image, _heldFrame);
    if (copy.isValid())
        _heldFrame = copy;
}

void VideoPlayer::pinLastFrameToSink()
{
    if (!_videoSink || !_heldFrame.isValid())
        return;
    // On the same thread, setVideoFrame() runs onVideoFrameChanged() before it returns. The flag
    // keeps that call from pinning again without end.
    _pinning = true;
    _videoSink->setVideoFrame(_heldFrame);
    _pinning = false;
}

void VideoPlayer::onFrameRateTimerTimeout()
{
    // The timer runs each 1000 ms, so the plain count is the frame rate.
    _measuredFps = _framesThisSecond;
    _framesThisSecond = 0;
    emit currentFrameRateChanged(_measuredFps);
    // Scales the stated bit rate by the frames really shown: 8000 at 30 of 60 fps reads as 4000.
    if (_videoKbps > 0 && _fps > 0.5)
        emit averagePlayingBitRateChanged(int(_videoKbps * _measuredFps / _fps));
}

void VideoPlayer::stepToFrame(qlonglong frameNumber)
{
    if (!_player || _hostPaused || _eomHeld)
        return;
    // Comes before the state test, so the log also shows a video that is still loading.
    diagPlayerHeartbeat(frameNumber);
    if (_loadState != Ready && _loadState != Playing)
        return;
    _control.step(frameNumber, elapsedMs());
}

void VideoPlayer::setRiderTelemetry(double distanceM, double speedKmh, double gradientPct, int powerW,
                                    int cadenceRpm)
{
    _control.setRiderTelemetry(distanceM, speedKmh, gradientPct, powerW, cadenceRpm);
}

void VideoPlayer::onStepWatchdogTimeout()
{
    // Without new steps the control would have no occasion to bring the rate down. Feeding it the
    // last frame again gives it one, and stepToFrame() still applies its own checks for a pause or
    // an end hold.
    if (_control.watchdogShouldStep() && (_loadState == Ready || _loadState == Playing)) {
        qCDebug(lcVideo) << "VideoPlayer: step watchdog fired — re-feeding last frame" << _control.lastTargetFrame()
                         << "(cyclist stopped, decaying rate-trim)";
        stepToFrame(_control.lastTargetFrame());
    }
}

void VideoPlayer::diagPlayerHeartbeat(qint64 targetFrame)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // One heartbeat a second at most, by wall time. Frames go on adding up between two of them.
    if (_diagLastHeartbeatMs > 0 && now - _diagLastHeartbeatMs < 1000)
        return;
    const qint64 position = _player ? _player->position() : 0;
    const qint64 dPos = _diagLastPositionMs < 0 ? 0 : position - _diagLastPositionMs;
    const qint64 dWall = _diagLastHeartbeatMs <= 0 ? 0 : now - _diagLastHeartbeatMs;
    const bool playing = _player && _player->playbackState() == QMediaPlayer::PlayingState;
    const bool unsettled = _control.rebufferPaused() || _control.probeActive() || _holdPinned || !_control.started()
                           || _downloadBufferPct < 50 || (playing && dPos == 0);
    bool log = true;
    // Each unsettled heartbeat keeps the log going at one line a second for another 60 s. When it
    // has been quiet for that long, a line follows only after 30 s without one.
    if (unsettled)
        _diagQuietFromMs = now + 60000;
    else if (now >= _diagQuietFromMs && now - _diagLastLoggedMs < 30000)
        log = false;
    if (log) {
        _diagLastLoggedMs = now;
        qCInfo(lcVideo).nospace() << "DIAG-PLR pos=" << position << "ms dPos=" << dPos << "ms dWall=" << dWall
                                  << "ms state=" << (_player ? int(_player->playbackState()) : -1)
                                  << " status=" << (_player ? int(_player->mediaStatus()) : -1)
                                  << " loadState=" << int(_loadState) << " rate=" << _control.appliedRate()
                                  << " target=" << targetFrame << " targetMs=" << _control.targetMs(targetFrame)
                                  << " frames=" << _framesSinceDiag << " dlBuf=" << _downloadBufferPct << "%"
                                  << " started=" << (_control.started() ? "true" : "false")
                                  << " rebufPaused=" << (_control.rebufferPaused() ? "true" : "false")
                                  << " hold=" << (_holdPinned ? "true" : "false")
                                  << " probe=" << (_control.probeActive() ? 1 : 0);
    }
    // Updated even when no line was written, so the next differences and the frame count cover one
    // heartbeat and not the whole silence.
    _diagLastHeartbeatMs = now;
    _diagLastPositionMs = position;
    _framesSinceDiag = 0;
}

void VideoPlayer::setBackgroundPrefetch(bool background)
{
    // Affects the streaming device alone; with another source the call does nothing.
    if (_progressiveDevice)
        _progressiveDevice->setMaxConcurrentDownloads(background ? 2 : 4);
}

void VideoPlayer::releaseForSwap()
{
    qCInfo(lcVideo) << "VideoPlayer: released for the loop swap (streaming device closed, sink detached)";
    // From here on, statuses and errors of this player are ignored, since the incoming one has
    // taken over.
    _releasedForSwap = true;
    _stepWatchdog.stop();
    if (_videoSink) {
        disconnect(_videoSink, &QVideoSink::videoFrameChanged, this, &VideoPlayer::onVideoFrameChanged);
        // Forgetting the sink also keeps the destructor from blanking it while the incoming player
        // is showing its picture there.
        _videoSink = nullptr;
        // The sink goes to the incoming player: this one's frames must no
        // longer reach it.
        if (_player)
            _player->setVideoOutput(static_cast<QObject*>(nullptr));
    }
    if (_progressiveDevice)
        _progressiveDevice->close();
}

void VideoPlayer::stop()
{
    _stepWatchdog.stop();
    if (_progressiveDevice)
        _progressiveDevice->close();
    if (_player) {
        _player->stop();
        // A device can be discarded only after the media player has dropped it as its source. A
        // plain address has no device behind it and can stay set.
        if (_preDownloadDevice || _progressiveDevice)
            _player->setSource(QUrl());
    }
    discardPreDownloadDevice();
    discardProgressiveDevice();
    _progressiveActive = false;
    ++_loadGeneration;
    setLoadState(Unloaded);
}

void VideoPlayer::pause()
{
    if (_hostPaused)
        return;
    // While this is set, stepToFrame() returns at once, so a late step cannot set the video going
    // again.
    _hostPaused = true;
    _stepWatchdog.stop();
    if (_player)
        _player->pause();
    qCInfo(lcVideo) << "VideoPlayer: paused by host (user saved — ride over)";
}

// In-step host ---------------------------------------------------------------

qint64 VideoPlayer::mediaPosition() const
{
    return _player ? _player->position() : 0;
}

bool VideoPlayer::mediaIsPlaying() const
{
    return _player && _player->playbackState() == QMediaPlayer::PlayingState;
}

void VideoPlayer::mediaPlay()
{
    if (_player)
        _player->play();
}

void VideoPlayer::mediaPause()
{
    if (_player)
        _player->pause();
}

void VideoPlayer::mediaSetPosition(qint64 ms)
{
    if (_player)
        _player->setPosition(ms);
}

void VideoPlayer::mediaSetPlaybackRate(double rate)
{
    if (_player)
        _player->setPlaybackRate(rate);
}

int VideoPlayer::currentSegment() const
{
    // Only the streaming device works with a read-ahead, so other sources report -1 here and 0 for
    // the window.
    return _progressiveDevice ? _progressiveDevice->currentSegment() : -1;
}

int VideoPlayer::readAheadWindowSegments() const
{
    return _progressiveDevice ? _progressiveDevice->readAheadWindowSegments() : 0;
}

double VideoPlayer::metersPerFrameForDistance(double distanceM) const
{
    return _rlv.metersPerFrameForDistance(distanceM);
}

void VideoPlayer::holdLastFrame()
{
    // Without a picture the pin flag stays clear, since there would be nothing to lay over the
    // frames that follow.
    if (!_heldFrame.isValid())
        return;
    latchHeldFrameToCpu();
    _holdPinned = true;
    pinLastFrameToSink();
}

void VideoPlayer::restartStepWatchdog()
{
    // Starting a running timer begins its wait anew, so it fires only after a gap in these calls.
    _stepWatchdog.start(InStepControl::kWatchdogMs);
}

QString VideoPlayer::hostRowState() const
{
    // The order is the precedence: a host pause hides an end hold, and that hides a pinned
    // picture. An empty text means that none of them applies.
    if (_hostPaused)
        return QStringLiteral("HOST_PAUSED");
    if (_eomHeld)
        return QStringLiteral("EOM_HELD");
    if (_holdPinned)
        return QStringLiteral("REBUFFER");
    return {};
}

QString VideoPlayer::rowSource() const
{
    // Both parts are needed to name the pre-download; after a fallback the row falls through to
    // the kind of address being played.
    if (_preDownloadDevice && !_fellBackToStreaming)
        return QStringLiteral("predownload");
    if (_videoUrl.isLocalFile())
        return QStringLiteral("local");
    return QStringLiteral("streaming");
}

void VideoPlayer::writeRateTrimRow(const RateTrimRow& row)
{
    // Made with the first row and kept, so a path set after that has no effect on this player.
    if (!_rateTrim)
        _rateTrim = std::make_unique<RateTrimLog>(_rateTrimPath.isEmpty() ? RateTrimLog::defaultPath() : _rateTrimPath);
    _rateTrim->write(row);
}

} // namespace velomira::video
