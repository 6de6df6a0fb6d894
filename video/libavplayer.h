#pragma once

#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

class QIODevice;

namespace velomira::video {

struct LibavSession;

// A media player for video without sound over libavformat and libavcodec.
// One worker thread reads and decodes a few frames ahead; a pacing thread
// hands each frame over at its deadline on one steady clock (media time =
// anchor + wall time x rate) and drops a frame once the next one is due too,
// so the rate holds on a busy machine instead of slipping by the time each
// frame costs; after a stall it shows the next frame however late, and one
// far too late starts the clock again (FramePacer). Frames reach the sink on
// the player's own thread; nothing here waits for the media on that thread.
// Statuses, states and errors are those of QMediaPlayer.
class LibavPlayer : public QObject
{
    Q_OBJECT
public:
    explicit LibavPlayer(QObject* parent = nullptr);
    ~LibavPlayer() override;

    // An empty address unloads. A new source stops the old one first.
    void setSource(const QUrl& url);
    // Reads the media from the device on the worker thread. The device must
    // stay alive until another source is set or the player is deleted; a
    // device whose reads block must wake them when it is closed, which the
    // owner does before it unloads.
    void setSourceDevice(QIODevice* device, const QUrl& sourceUrl = QUrl());
    QUrl source() const { return m_source; }
    const QIODevice* sourceDevice() const { return m_device; }

    // A QVideoSink, or an object that gives one from its videoSink().
    void setVideoOutput(QObject* output);
    void setVideoSink(QVideoSink* sink);
    QVideoSink* videoSink() const { return m_sink; }
    // Hands the pictures shown from now on as BGRX (every alpha byte full)
    // instead of NV12, for an output that draws those cheaper; they are
    // converted as they are handed over, and queued as NV12.
    void setRgbPictures(bool rgb);
    bool rgbPictures() const { return m_rgbPictures; }

    void play();
    void pause();
    void stop();
    void setPosition(qint64 ms);
    // The time of the picture on screen, or of the place asked for last.
    qint64 position() const;
    qint64 duration() const { return m_durationMs; }
    void setPlaybackRate(double rate);
    double playbackRate() const { return m_rate; }

    QMediaPlayer::MediaStatus mediaStatus() const { return m_status; }
    QMediaPlayer::PlaybackState playbackState() const { return m_state; }
    QMediaPlayer::Error error() const { return m_error; }
    QString errorString() const { return m_errorString; }
    // Whole once the media is open: files and devices have no network buffer.
    float bufferProgress() const;
    QMediaMetaData metaData() const { return m_metaData; }

    // Pictures handed to the sink and pictures dropped as late, since the source was set.
    qint64 framesShown() const;
    qint64 framesDropped() const;

signals:
    void mediaStatusChanged(QMediaPlayer::MediaStatus status);
    void playbackStateChanged(QMediaPlayer::PlaybackState state);
    void errorOccurred(QMediaPlayer::Error error, const QString& errorString);
    void durationChanged(qint64 ms);

private:
    friend struct LibavSession;
    void open(const QUrl& url, QIODevice* device);
    void endSession();
    void setStatus(QMediaPlayer::MediaStatus status);
    void setState(QMediaPlayer::PlaybackState state);
    // What the worker threads report, queued, tagged with the session it concerns.
    void onOpened(quint64 session, qint64 durationMs, const QMediaMetaData& meta);
    void onFailed(quint64 session, QMediaPlayer::Error error, const QString& text);
    void onEnded(quint64 session);
    void onFrame(quint64 session);
    void showOnSink(const QVideoFrame& frame);

    std::shared_ptr<LibavSession> m_session;
    QUrl m_source;
    QIODevice* m_device = nullptr;
    QPointer<QVideoSink> m_sink;
    QVideoFrame m_lastFrame;
    bool m_rgbPictures = false;
    double m_rate = 1.0;
    qint64 m_durationMs = 0;
    QMediaPlayer::MediaStatus m_status = QMediaPlayer::NoMedia;
    QMediaPlayer::PlaybackState m_state = QMediaPlayer::StoppedState;
    QMediaPlayer::Error m_error = QMediaPlayer::NoError;
    QString m_errorString;
    QMediaMetaData m_metaData;
};

} // namespace velomira::video
