// The segment disk cache. The first byte picks what the rest is: a cached
// segment file found on disk, a stored size-and-hashes record, or a video
// address whose segments are stored and read back.
#include "fuzzsupport.h"

#include "video/cryptfileiodevice.h"
#include "video/videosegmentcache.h"
#include "video/videosegmentfunctions.h"
#include "video/videosegmenthashchecker.h"

#include <QDir>

#include <cstdlib>

using namespace velomira::video;
using velomira::model::VideoInformation;

namespace {

constexpr qint64 SEGMENT_BYTES = 1048576;

VideoInformation videoAt(const QUrl& url)
{
    return VideoInformation(url, QUrl(), 1, QStringLiteral("server"), 25.0, QStringLiteral("h264"), 7001, 100, 1000,
                            10 * SEGMENT_BYTES, 120, QByteArray(CryptFileIODevice::kKeyBytes, '\x33'), false, 1920);
}

QString cacheFolder()
{
    return QDir::cleanPath(VideoSegmentCache::cacheDir()) + QStringLiteral("/videoSegmentCache/");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The cache lives in the platform's cache folder: here a scratch one.
    qputenv("XDG_CACHE_HOME", velomira::fuzz::scratchFolder().path().toUtf8());
    velomira::fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static VideoSegmentCache& cache = []() -> VideoSegmentCache& {
        static VideoSegmentCache instance;
        instance.initialize();
        // Bounded, so a long run does not fill the disk with stored segments.
        instance.setBudgetForTesting(64 * SEGMENT_BYTES);
        return instance;
    }();
    const QByteArray input = velomira::fuzz::bytes(data + 1, size - 1);
    static const QUrl fixed(QStringLiteral("https://video.invalid/rides/7001.mp4?sig=1"));
    switch (data[0] % 3) {
    case 0: {
        const VideoInformation video = videoAt(fixed);
        const int segment = data[0] / 3;
        QFile file(cache.cacheFilePath(fixed, segment));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size())
            return 0;
        file.close();
        (void)cache.readFromDiskCache(video, segment);
        break;
    }
    case 1: {
        const QString path = VideoSegmentCache::metadataFilePath(fixed);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size())
            return 0;
        file.close();
        const StoredVideoMetadata stored = readStoredVideoMetadata(VideoSegmentCache::readVideoMetadata(fixed),
                                                                   SEGMENT_BYTES);
        if (stored.usable
            && (stored.size < 1 || qint64(stored.hashes.size()) != functions::numberOfSegments(SEGMENT_BYTES, stored.size)
                || !functions::segmentCountFits(SEGMENT_BYTES, stored.size)))
            abort();
        break;
    }
    default: {
        // Names made from a server's address stay inside the cache folder.
        const QUrl url(QString::fromUtf8(input));
        const QString segmentPath = cache.cacheFilePath(url, data[0] / 3);
        if (!segmentPath.isEmpty() && !QDir::cleanPath(segmentPath).startsWith(cacheFolder()))
            abort();
        if (!QDir::cleanPath(VideoSegmentCache::metadataFilePath(url)).startsWith(cacheFolder()))
            abort();
        // A segment is bound to its address's path; the cache refuses to store one without.
        if (url.path(QUrl::FullyDecoded).isEmpty())
            return 0;
        const VideoInformation video = videoAt(url);
        cache.saveToDiskCache(video, 3, input);
        const QByteArray back = cache.readFromDiskCache(video, 3);
        if (!segmentPath.isEmpty() && !input.isEmpty() && back != input)
            abort();
        break;
    }
    }
    return 0;
}
