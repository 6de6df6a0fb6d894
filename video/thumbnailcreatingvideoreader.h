#pragma once

#include "model/reallifevideo.h"
#include "model/videoinformation.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QVideoFrame>

class QMediaPlayer;
class QTimer;
class QVideoSink;

namespace velomira::video {

// Grabs one frame of a ride's video at a distance, one request after the
// other, on the thread it lives on (the thumbnailer's worker).
class ThumbnailCreatingVideoReader : public QObject
{
    Q_OBJECT
public:
    explicit ThumbnailCreatingVideoReader(QObject* parent = nullptr);

    // Any thread. Exactly one newFrameReady() per call, in order.
    void createImageForFrame(const velomira::model::RealLifeVideo& rlv, const velomira::model::VideoInformation& videoInformation, double distance);

    // The video position of a distance in milliseconds.
    static qint64 targetPositionMs(const velomira::model::RealLifeVideo& rlv, const velomira::model::VideoInformation& videoInformation,
                                   double distance);

    // A source that never loads, fails or shows a frame would hold up every
    // later request; after this long the request ends without a picture.
    static constexpr int GRAB_TIMEOUT_MS = 20000;

signals:
    void newFrameReady(velomira::model::RealLifeVideo rlv, double distance, QImage frame);

private slots:
    void processNextRequest();
    void onMediaStatusChanged(int status);
    void onPlayerError(int error, QString msg);
    void onVideoFrameChanged(QVideoFrame frame);

private:
    struct Request
    {
        velomira::model::RealLifeVideo rlv;
        velomira::model::VideoInformation info;
        double distance = 0.0;
        qint64 positionMs = 0;
    };

    void finishCurrent(const QImage& image);

    // How far before the sought place a picture may start and still be taken.
    static constexpr qint64 kSeekSlackMs = 100;

    QPointer<QMediaPlayer> m_player;
    QPointer<QVideoSink> m_sink;
    QTimer* m_guard = nullptr;
    QQueue<Request> m_queue;
    Request m_current;
    bool m_busy = false;
    bool m_seekRequested = false;
    bool m_frameDelivered = false;
};

} // namespace velomira::video
