#pragma once

#include "model/videoinformation.h"

#include <QObject>
#include <QUrl>

namespace velomira::video {

// Measures a local video file (frame rate, frame count, codec, size) for the
// local ride readers. Files that cannot be read are remembered by path, size
// and modification time in "cache/unreadable_videos.json", so a library scan
// does not probe the same broken file again. Probes with libavformat on the
// caller's thread: safe from import threads, no event loop needed.
class VideoInfoReader : public QObject
{
    Q_OBJECT
public:
    explicit VideoInfoReader(QObject* parent = nullptr);

    // A partial record (address only) for an address that is not a local
    // file or a file that cannot be opened.
    velomira::model::VideoInformation videoInfoForVideo(const QUrl& url);

    // The function the ride readers take; each call makes its own reader.
    static velomira::model::VideoInformation lookup(const QUrl& url);

    // Whole frames in a duration; -1 unless both are above 0.
    static qint64 frameCountFor(double frameRate, qint64 durationMs);

    // For tests: forget the list in memory so that the next call reads the file again.
    static void resetUnreadableListForTesting();
};

} // namespace velomira::video
