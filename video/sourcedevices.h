#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

namespace velomira::model {
class VideoInformation;
}


namespace velomira::video {

// What the video player needs of the streaming device that feeds it verified
// segments of a web video. The streaming subsystem's device derives from it;
// its reads block on the media player's threads until the data is there, and
// close() must wake a blocked read (the player closes the device before it
// stops and deletes the media player).
class StreamingSourceDevice : public QIODevice
{
    Q_OBJECT
public:
    using QIODevice::QIODevice;

    virtual int currentSegment() const = 0;
    // The read-ahead window in segments; the rebuffer threshold reads it.
    virtual int readAheadWindowSegments() const = 0;
    virtual void setMaxConcurrentDownloads(int n) = 0;
    virtual void stopReadAhead() = 0;

signals:
    void sourceReady();
    void initialBufferReady();
    void downloadBufferFilledPercentageChanged(int percentage);
    void streamStats(int kbPerSecond, qlonglong bytesBufferedAhead);
    void readFailed(qlonglong pos, QString reason);
};

// What the video player needs of the device over a pre-downloaded copy.
class PreDownloadSourceDevice : public QIODevice
{
    Q_OBJECT
public:
    using QIODevice::QIODevice;

signals:
    void readFailed(int segmentNumber, QString reason);
};

// How a player makes its reading devices. An empty function means the kind
// of device is not available: the player then lets the media player stream
// the address itself.
struct SourceDeviceFactories
{
    std::function<StreamingSourceDevice*(const velomira::model::VideoInformation& info, QObject* parent)> streaming;
    std::function<PreDownloadSourceDevice*(const QString& folder, const QString& fileName,
                                           const QByteArray& key, qint64 totalSize, QObject* parent)>
        preDownload;
};

} // namespace velomira::video
