/*
 * Grabs still pictures from videos, one request at a time, with a single media player that is made
 * at the first request. A request is queued, loaded, sought to its position once the media is
 * loaded, and ended by the first fitting frame, an error or the guard timer. Each of these ends in
 * finishCurrent(), which emits newFrameReady(), with a null image on failure, and schedules the
 * next request. m_busy marks a request under way, and handlers ignore whatever arrives without
 * one.
 */
#include "video/thumbnailcreatingvideoreader.h"

#include "util/logging.h"

#include <QMediaPlayer>
#include <QMetaObject>
#include <QTimer>
#include <QVideoSink>

#include <algorithm>

using velomira::model::RealLifeVideo;
using velomira::model::VideoInformation;

namespace velomira::video {

ThumbnailCreatingVideoReader::ThumbnailCreatingVideoReader(QObject* parent)
    : QObject(parent)
{
}

// Converts a ride distance to a film position by way of its frame number. A frame rate below 1
// counts as unknown and is replaced by 59.94: frame 1500 then lies at 25025 ms.
qint64 ThumbnailCreatingVideoReader::targetPositionMs(const RealLifeVideo& rlv,
                                                      const VideoInformation& videoInformation, double distance)
{
    double frameRate = videoInformation.frameRate();
    if (frameRate < 1.0)
        frameRate = 59.94;
    return qint64(double(rlv.frameForDistance(distance)) * 1000.0 / frameRate);
}

void ThumbnailCreatingVideoReader::createImageForFrame(const RealLifeVideo& rlv, const VideoInformation& videoInformation,
                                                       double distance)
{
    Request request{rlv, videoInformation, distance, 0};
    // The queued call carries its own copy of the request to this object's thread, so m_queue and
    // the player are touched only there, and a caller never re-enters a request in progress.
    QMetaObject::invokeMethod(
        this,
        [this, request]() mutable {
            request.positionMs = targetPositionMs(request.rlv, request.info, request.distance);
            m_queue.enqueue(request);
            if (!m_busy)
                processNextRequest();
        },
        Qt::QueuedConnection);
}

void ThumbnailCreatingVideoReader::processNextRequest()
{
    if (m_queue.isEmpty() || m_busy)
        return;
    m_current = m_queue.dequeue();
    // Set before the player is touched, because setSource() can report a failure synchronously and
    // the handlers act only while this is true.
    m_busy = true;
    m_seekRequested = false;
    m_frameDelivered = false;

    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_sink = new QVideoSink(this);
        m_player->setVideoSink(m_sink);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) { onMediaStatusChanged(int(status)); });
        connect(m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error error, const QString& text) { onPlayerError(int(error), text); });
        connect(m_sink, &QVideoSink::videoFrameChanged, this, &ThumbnailCreatingVideoReader::onVideoFrameChanged);
        m_guard = new QTimer(this);
        m_guard->setSingleShot(true);
        m_guard->setInterval(GRAB_TIMEOUT_MS);
        connect(m_guard, &QTimer::timeout, this, [this] {
            if (!m_busy)
                return;
            qCWarning(lcVideo) << "ThumbnailCreatingVideoReader: no frame in time for" << m_current.info.videoUrl();
            m_player->stop();
            finishCurrent({});
        });
    }
    m_player->stop();
    m_player->setSource(m_current.info.videoUrl());
    // A source that fails at once has ended the request inside setSource().
    if (!m_busy)
        return;
    // Started only after the source survived setSource(); a request that has already ended must
    // not leave the timer running.
    m_guard->start();
    m_player->play();
}

void ThumbnailCreatingVideoReader::finishCurrent(const QImage& image)
{
    m_guard->stop();
    // Cleared before the signal. A newly queued request may start before the scheduled call below
    // arrives; that call then finds m_busy set and returns.
    m_busy = false;
    emit newFrameReady(m_current.rlv, m_current.distance, image);
    // Queued because this can run inside a signal of the player, or inside setSource(), where
    // loading the next source would nest.
    QMetaObject::invokeMethod(this, &ThumbnailCreatingVideoReader::processNextRequest, Qt::QueuedConnection);
}

void ThumbnailCreatingVideoReader::onMediaStatusChanged(int status)
{
    if (!m_busy)
        return;
    const auto mediaStatus = QMediaPlayer::MediaStatus(status);
    if (mediaStatus == QMediaPlayer::LoadedMedia || mediaStatus == QMediaPlayer::BufferedMedia) {
        if (!m_seekRequested) {
            // Both accepted statuses can occur for one source; the flag lets only the first one
            // seek.
            m_seekRequested = true;
            // A place past the film's end shows its last pictures.
            if (const qint64 duration = m_player->duration(); duration > 0)
                m_current.positionMs = std::min(m_current.positionMs, std::max<qint64>(0, duration - 2 * kSeekSlackMs));
            m_player->setPosition(m_current.positionMs);
        }
    } else if (mediaStatus == QMediaPlayer::InvalidMedia) {
        qCWarning(lcVideo) << "ThumbnailCreatingVideoReader: invalid media for" << m_current.info.videoUrl();
        finishCurrent({});
    }
}

// Takes the first usable picture at the sought place. Frame times are in microseconds and
// positions in milliseconds, hence the division; a frame may start up to kSeekSlackMs early. A
// frame that cannot be converted is skipped, and the guard timer bounds the wait for another.
void ThumbnailCreatingVideoReader::onVideoFrameChanged(QVideoFrame frame)
{
    if (!m_busy || !m_seekRequested || m_frameDelivered || !frame.isValid())
        return;
    // The player starts from the film's beginning and its pictures are queued:
    // those it decoded before the seek took hold still come after the seek was
    // asked for. Only a picture at the sought place, or one without a time, is it.
    if (frame.startTime() >= 0 && frame.startTime() / 1000 + kSeekSlackMs < m_current.positionMs)
        return;
    const QImage image = frame.toImage();
    if (image.isNull())
        return;
    // Set before stop(), while m_busy is still true, so a frame that arrives during the stop is
    // not delivered as well.
    m_frameDelivered = true;
    m_player->stop();
    finishCurrent(image);
}

void ThumbnailCreatingVideoReader::onPlayerError(int error, QString msg)
{
    Q_UNUSED(error);
    // One broken source can report both an error and invalid media; the first report ends the
    // request, and a second one that follows at once stops here.
    if (!m_busy)
        return;
    qCWarning(lcVideo) << "ThumbnailCreatingVideoReader: player error for" << m_current.distance << "of"
                       << m_current.info.videoUrl() << ":" << msg;
    finishCurrent({});
}

} // namespace velomira::video
