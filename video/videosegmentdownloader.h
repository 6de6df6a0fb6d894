#pragma once

#include "network/networkreply.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>

namespace velomira::network {
class NetworkAccessManager;
}

namespace velomira::video {

// What the one-byte size probe learnt of a video file.
struct RemoteVideoInformation
{
    bool valid = false;
    qint64 size = -1;
    int numberOfSegments = -1;
    QString entityTag;
};

// The answer to one segment request ("Range: bytes=a-b"). The owner deletes it
// later once it has read it; otherwise it goes with its downloader.
class VideoSegmentDownloadReply : public velomira::network::NetworkReply
{
    Q_OBJECT
public:
    // fileSize: the video file's size as its probe gave it; 0 when unknown.
    VideoSegmentDownloadReply(const QUrl& videoUrl, int segmentNumber, qint64 firstByte, qint64 lastByte,
                              qint64 fileSize, std::chrono::milliseconds stallTimeout, QNetworkReply* reply);

    int segmentNumber() const { return _segmentNumber; }
    bool errorOccured() const;
    // True for a 206 answer whose Content-Range is the asked range, cut at the
    // end of the file, and matches the body's length; with a probed size, the
    // range must also name that size as the file's and end where the segment
    // does in it. Anything else is not the segment, whatever its status.
    bool answersRequestedRange() const;
    QByteArray readAllBytes();
    int kbPerSecond() const { return _kbPerSecond; }

signals:
    void bytesReceived(qlonglong bytesSoFar);

protected:
    void onSuccess() override;

private:
    QUrl _videoUrl;
    int _segmentNumber;
    qint64 _firstByte;
    qint64 _lastByte;
    qint64 _fileSize;
    int _kbPerSecond = -1;
    QTimer _stallTimer;
};

// The answer to the size probe ("Range: bytes=0-0").
class RemoteVideoInformationReply : public velomira::network::NetworkReply
{
    Q_OBJECT
public:
    RemoteVideoInformationReply(const QUrl& videoUrl, QNetworkReply* reply);

    RemoteVideoInformation remoteVideoInformation() const { return _information; }
    // The total size written in a Content-Range value, or 0.
    qint64 parseContentRangeHeader(const QString& header) const;

protected:
    void onSuccess() override;

private:
    QUrl _videoUrl;
    RemoteVideoInformation _information;
};

// Makes segment requests and size probes on a video file. Parent of every
// reply it makes.
class VideoSegmentDownloader : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultStallTimeout{30000};

    VideoSegmentDownloader(velomira::network::NetworkAccessManager& manager, QObject* parent);

    qint64 segmentSizeInBytes() const { return 1048576; }
    // fileSize: the size the probe gave (downloadRemoteVideoInformation());
    // 0 when there is none, and then only the answer itself tells where the
    // file ends.
    VideoSegmentDownloadReply* downloadSegment(const QUrl& videoUrl, int segmentNumber, qint64 fileSize);
    RemoteVideoInformationReply* downloadRemoteVideoInformation(const QUrl& videoUrl);

    // A segment request is given up when no bytes arrive for this long; a slow
    // link that keeps moving is never cut.
    void setStallTimeout(std::chrono::milliseconds timeout) { _stallTimeout = timeout; }

private:
    velomira::network::NetworkAccessManager& _manager;
    std::chrono::milliseconds _stallTimeout = kDefaultStallTimeout;
};

} // namespace velomira::video
