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
    VideoSegmentDownloadReply(const QUrl& videoUrl, int segmentNumber, qint64 firstByte, qint64 lastByte,
                              std::chrono::milliseconds stallTimeout, QNetworkReply* reply);

    int segmentNumber() const { return _segmentNumber; }
    bool errorOccured() const;
    // True for a 206 answer whose Content-Range starts at the asked byte,
    // ends within the asked range and matches the body's length: anything
    // else is not the segment, whatever its status.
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
    VideoSegmentDownloadReply* downloadSegment(const QUrl& videoUrl, int segmentNumber);
    RemoteVideoInformationReply* downloadRemoteVideoInformation(const QUrl& videoUrl);

    // A segment request is given up when no bytes arrive for this long; a slow
    // link that keeps moving is never cut.
    void setStallTimeout(std::chrono::milliseconds timeout) { _stallTimeout = timeout; }

private:
    velomira::network::NetworkAccessManager& _manager;
    std::chrono::milliseconds _stallTimeout = kDefaultStallTimeout;
};

} // namespace velomira::video
