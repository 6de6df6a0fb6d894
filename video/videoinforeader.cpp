/*
 * Reads frame rate, duration and codec of a local video with libavformat and turns them into a
 * video record with a derived frame count. Before a probe, the file is compared with a
 * process-wide list of unreadable files, which is loaded from disk once and guarded by a mutex. A
 * match skips the probe; a probe without usable numbers puts the file on the list, and a good one
 * takes it off. Each change writes the whole list back.
 */
#include "video/videoinforeader.h"

#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

using velomira::model::VideoInformation;

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include <cmath>
#include <limits>

namespace velomira::video {

namespace {

// One budget for opening and stream analysis together, measured from the start of probe().
constexpr int PROBE_TIMEOUT_MS = 4000;

// Size and modification time at the moment the file failed. Both have to match for the entry to
// count, so a file that has been replaced or has grown is probed again.
struct UnreadableEntry
{
    qint64 size = 0;
    qint64 mtime = 0;
};

struct UnreadableList
{
    QMutex mutex;
    bool loaded = false;
    QHash<QString, UnreadableEntry> entries;
};

UnreadableList& unreadableList()
{
    // A function-local static is built once even when several import threads arrive together;
    // after that the mutex inside guards the rest.
    static UnreadableList list;
    return list;
}

QString listFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/cache/unreadable_videos.json");
}

// Caller holds the mutex.
void loadList(UnreadableList& list)
{
    if (list.loaded)
        return;
    // Set before the file is opened, so a missing list counts as loaded and empty and is not
    // looked for again at each call.
    list.loaded = true;
    QFile file(listFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject entries = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("entries")).toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QJsonObject e = it.value().toObject();
        // A number past 64 bits reads as 0, which no file on disk matches.
        const auto number = [&e](const char* key) {
            return velomira::util::json::truncatedNumber(e.value(QLatin1String(key)),
                                                         std::numeric_limits<qint64>::min(),
                                                         std::numeric_limits<qint64>::max(), lcImport, key)
                .value_or(0);
        };
        list.entries.insert(it.key(), UnreadableEntry{number("size"), number("mtime")});
    }
}

// Caller holds the mutex.
void saveList(const UnreadableList& list)
{
    const QString path = listFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QJsonObject entries;
    // JSON numbers are kept as doubles, which are exact for whole numbers up to 2^53. File sizes
    // and millisecond times stay far below that and compare equal after a round trip.
    for (auto it = list.entries.begin(); it != list.entries.end(); ++it)
        entries.insert(it.key(), QJsonObject{{QStringLiteral("size"), double(it->size)},
                                             {QStringLiteral("mtime"), double(it->mtime)}});
    const QJsonObject root{{QStringLiteral("version"), 1}, {QStringLiteral("entries"), entries}};
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a write cut short
    // leaves the former list whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    file.commit();
}

void markUnreadable(const QString& path, qint64 size, qint64 mtime)
{
    auto& list = unreadableList();
    QMutexLocker lock(&list.mutex);
    // Loading has to come before the insert, or the save would replace the stored list with this
    // entry alone.
    loadList(list);
    list.entries.insert(path, UnreadableEntry{size, mtime});
    saveList(list);
}

void clearUnreadable(const QString& path)
{
    auto& list = unreadableList();
    QMutexLocker lock(&list.mutex);
    loadList(list);
    // Saved only when an entry was really removed, so a good file that was not listed costs no
    // disk write.
    if (list.entries.remove(path) > 0)
        saveList(list);
}

struct ProbeResult
{
    bool opened = false;
    QString error;
    double frameRate = 0.0;
    qint64 durationMs = 0;
    QString codec;
};

// libavformat calls this during blocking work and gives up once it returns 1. The pointer leads to
// the clock on probe()'s stack, which outlives the context because the context is gone on each way
// out.
int interruptWhenLate(void* opaque)
{
    return static_cast<QElapsedTimer*>(opaque)->hasExpired(PROBE_TIMEOUT_MS) ? 1 : 0;
}

QString avErrorText(int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

ProbeResult probe(const QString& path, const QUrl& url)
{
    ProbeResult result;
    QElapsedTimer clock;
    clock.start();

    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        result.error = QStringLiteral("out of memory");
        return result;
    }
    context->interrupt_callback.callback = &interruptWhenLate;
    context->interrupt_callback.opaque = &clock;

    const QByteArray nativePath = QFile::encodeName(path);
    int rc = avformat_open_input(&context, nativePath.constData(), nullptr, nullptr); // frees context on failure
    if (rc < 0) {
        if (clock.hasExpired(PROBE_TIMEOUT_MS))
            qCWarning(lcImport) << "VideoInfoReader: metadata read timed out for" << url;
        result.error = avErrorText(rc);
        return result;
    }
    rc = avformat_find_stream_info(context, nullptr);
    if (clock.hasExpired(PROBE_TIMEOUT_MS))
        qCWarning(lcImport) << "VideoInfoReader: metadata read timed out for" << url;
    if (rc < 0) {
        result.error = avErrorText(rc);
        avformat_close_input(&context);
        return result;
    }
    result.opened = true;
    const int index = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0) {
        AVStream* stream = context->streams[index];
        // The average rate is preferred, with r_frame_rate as the substitute. Rates are fractions:
        // 30000/1001 becomes about 29.97. Without a usable one the result keeps 0.0, which leads
        // the caller to list the file.
        const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (rate.num > 0 && rate.den > 0)
            result.frameRate = av_q2d(rate);
        const char* name = avcodec_get_name(stream->codecpar->codec_id);
        if (name && stream->codecpar->codec_id != AV_CODEC_ID_NONE)
            result.codec = QString::fromLatin1(name).toUpper();
    }
    // AV_TIME_BASE is 1,000,000, so this divides microseconds by 1000: 12,345,678 becomes 12,345
    // ms.
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        result.durationMs = context->duration / (AV_TIME_BASE / 1000);
    avformat_close_input(&context);
    return result;
}

} // namespace

VideoInfoReader::VideoInfoReader(QObject* parent)
    : QObject(parent)
{
}

qint64 VideoInfoReader::frameCountFor(double frameRate, qint64 durationMs)
{
    // Written as a negation so that NaN is refused as well. For the rest, a frame only begun is
    // not counted: 12,345 ms at 29.97 fps give 369.98, so 369.
    if (!(frameRate > 0) || durationMs <= 0)
        return -1;
    const double frames = std::trunc(double(durationMs) / 1000.0 * frameRate);
    // A broken header's rate can give more frames than 64 bits count: unknown.
    return frames < 9223372036854775808.0 ? qint64(frames) : -1;
}

VideoInformation VideoInfoReader::lookup(const QUrl& url)
{
    VideoInfoReader reader;
    return reader.videoInfoForVideo(url);
}

void VideoInfoReader::resetUnreadableListForTesting()
{
    auto& list = unreadableList();
    QMutexLocker lock(&list.mutex);
    list.loaded = false;
    list.entries.clear();
}

VideoInformation VideoInfoReader::videoInfoForVideo(const QUrl& url)
{
    if (!url.isLocalFile())
        return VideoInformation::createPartialVideoInformation(url);

    const QString path = url.toLocalFile();
    const QFileInfo fileInfo(path);
    // Size and time are taken before the probe, so a file that changes while it is being read no
    // longer matches its entry and gets another try.
    const qint64 size = fileInfo.size();
    const qint64 mtime = fileInfo.lastModified().toMSecsSinceEpoch();

    {
        // The block releases the lock before the probe. Other threads then need not wait for it,
        // and markUnreadable() and clearUnreadable() lock the same non-recursive mutex, which
        // would deadlock if it were still held.
        auto& list = unreadableList();
        QMutexLocker lock(&list.mutex);
        loadList(list);
        const auto it = list.entries.constFind(path);
        if (it != list.entries.cend() && it->size == size && it->mtime == mtime) {
            qCDebug(lcImport) << "VideoInfoReader: skipping known-unreadable" << fileInfo.fileName();
            return VideoInformation::createForLocalVideoExtended(url, 0.0, VideoInformation::UNKNOWN_CODEC, -1, size);
        }
    }

    const ProbeResult result = probe(path, url);
    if (!result.opened) {
        qCWarning(lcImport) << "VideoInfoReader: could not read" << url << "-" << result.error;
        markUnreadable(path, size, mtime);
        return VideoInformation::createPartialVideoInformation(url);
    }

    const double frameRate = result.frameRate;
    const qint64 durationMs = result.durationMs;
    const qint64 frameCount = frameCountFor(frameRate, durationMs);
    // A file can open and still give no usable numbers, for example one without a video stream. It
    // is listed like one that failed to open, but the record returned still carries its size.
    if (frameRate <= 0 || durationMs <= 0) {
        qCWarning(lcImport).nospace() << "VideoInfoReader: no usable metadata for " << fileInfo.fileName()
                                      << " (fps=" << frameRate << " durationMs=" << durationMs
                                      << ") -- marking unreadable";
        markUnreadable(path, size, mtime);
    } else {
        clearUnreadable(path);
    }
    const QString codec = result.codec.isEmpty() ? VideoInformation::UNKNOWN_CODEC : result.codec;
    qCInfo(lcImport).nospace().noquote() << "VideoInfoReader: " << fileInfo.fileName() << " fps=" << frameRate
                                         << " frames=" << frameCount << " durationMs=" << durationMs
                                         << " codec=" << codec;
    return VideoInformation::createForLocalVideoExtended(url, frameRate, codec, frameCount, size);
}

} // namespace velomira::video
