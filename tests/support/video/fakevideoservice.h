#pragma once

#include "model/videoinformation.h"
#include "tests/support/fakehttpserver.h"

#include <QByteArray>
#include <QHash>
#include <QSize>
#include <QString>

#include <functional>

using velomira::model::VideoInformation;

namespace velomira::test {

// An H.264 MP4 (header first) of a busy test picture at a constant bit
// rate, so that it spans many 1 MiB segments; made with ffmpeg in the folder.
// Empty when ffmpeg fails.
QString makeConstantRateVideo(const QString& folder, int seconds, QSize size, int megabitsPerSecond, int fps = 30);

// The hash document of a content: the SHA-1 of each 1 MiB segment.
QByteArray segmentHashDocument(const QByteArray& content);

// A video file on a fake video server at 127.0.0.1: byte ranges, an entity
// tag, the segment hash document, and faults that tests switch on per
// segment. Lives on the thread that creates it.
class FakeVideoService
{
public:
    explicit FakeVideoService(QByteArray content);
    // Over TLS with that identity: the web service only hands out https
    // video addresses, so whole-video downloads need this form.
    FakeVideoService(QByteArray content, const FakeTlsIdentity& tls);

    FakeHttpServer server;
    QByteArray content;
    QByteArray etag = "\"v1\"";
    // Called for every segment request with the number of earlier requests
    // for that segment; may change the answer.
    std::function<void(int segment, int earlier, FakeHttpResponse&)> fault;
    // Segment requests by segment; the size probe is not counted.
    QHash<int, int> segmentRequests;

    int totalSegmentRequests() const;
    // The segment numbers in the order they were asked for.
    QList<int> segmentOrder;
    // The signed address, the hash document's address (unless left out), the
    // size and a 32-byte key.
    VideoInformation info(qint64 bitRate = 100, bool withHashes = true) const;
    // The web service's answer to a video file request for this video
    // (address, hash document and key), as "/api/videofile" sends it.
    QByteArray videoFileAnswer(const QByteArray& key) const;

private:
    FakeVideoService(QByteArray content, const std::optional<FakeTlsIdentity>& tls);
};

} // namespace velomira::test
