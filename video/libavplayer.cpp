#include "video/libavplayer.h"

#include "video/decodegate.h"
#include "video/framepacer.h"

#include "util/logging.h"

#include <QIODevice>
#include <QMediaFormat>
#include <QMetaObject>
#include <QVideoFrameFormat>
#include <QVideoSink>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace velomira::video {

namespace {

using Clock = std::chrono::steady_clock;
using Micros = std::chrono::microseconds;

// Decoded frames held ahead ride out a busy moment of the decoder: about a
// third of a second at rate 2.0 for 1080p (3 MB a frame), fewer for larger
// pictures, so that the memory stays bounded.
constexpr qint64 kQueueBytes = 64 * 1024 * 1024;
constexpr std::size_t kMinQueueFrames = 4;
constexpr std::size_t kMaxQueueFrames = 24;
constexpr int kIoBufferBytes = 64 * 1024;
constexpr qint64 kDefaultFrameUs = 33'333;
constexpr double kMinRate = 0.01;

QString avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

QMediaFormat::VideoCodec videoCodecOf(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_H264: return QMediaFormat::VideoCodec::H264;
    case AV_CODEC_ID_HEVC: return QMediaFormat::VideoCodec::H265;
    case AV_CODEC_ID_VP8: return QMediaFormat::VideoCodec::VP8;
    case AV_CODEC_ID_VP9: return QMediaFormat::VideoCodec::VP9;
    case AV_CODEC_ID_AV1: return QMediaFormat::VideoCodec::AV1;
    case AV_CODEC_ID_MPEG4: return QMediaFormat::VideoCodec::MPEG4;
    case AV_CODEC_ID_MPEG2VIDEO: return QMediaFormat::VideoCodec::MPEG2;
    case AV_CODEC_ID_MPEG1VIDEO: return QMediaFormat::VideoCodec::MPEG1;
    case AV_CODEC_ID_MJPEG: return QMediaFormat::VideoCodec::MotionJPEG;
    case AV_CODEC_ID_THEORA: return QMediaFormat::VideoCodec::Theora;
    case AV_CODEC_ID_WMV3:
    case AV_CODEC_ID_VC1: return QMediaFormat::VideoCodec::WMV;
    default: return QMediaFormat::VideoCodec::Unspecified;
    }
}

// Decoding and pacing run above the process's background work (file reading,
// hashing, thumbnails, the race): a few nice levels up where the system
// allows it, else at the normal level. Named, so that a profiler tells them
// apart. Threads the decoder starts (its frame threads) inherit the level and
// the name.
void raiseThisThread(const char* name)
{
#ifdef Q_OS_LINUX
    pthread_setname_np(pthread_self(), name);
    constexpr int kNiceSteps = 5;
    const auto tid = id_t(::syscall(SYS_gettid));
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0 && ::setpriority(PRIO_PROCESS, tid, nice - kNiceSteps) != 0)
        qCDebug(lcVideo) << "LibavPlayer: decoding stays at the normal priority:" << std::strerror(errno);
#else
    Q_UNUSED(name)
#endif
}

} // namespace

// A decoded frame waiting in a session's queue.
struct LibavQueuedFrame
{
    QVideoFrame frame;
    qint64 ptsUs = 0;
    qint64 durUs = 0;
    bool end = false; // no frame: the media ends after the one before
};

struct LibavSession
{
    LibavSession(LibavPlayer* player, quint64 sessionId, QUrl address, QIODevice* source, double playbackRate)
        : owner(player)
        , id(sessionId)
        , url(std::move(address))
        , device(source)
    {
        timing.setRate(Clock::now(), playbackRate, false);
    }

    void start()
    {
        decoder = std::thread([this] { decodeLoop(); });
        pacer = std::thread([this] { paceLoop(); });
    }

    void finish()
    {
        {
            std::lock_guard lock(m);
            abort = true;
        }
        decodeWake.notify_all();
        paceWake.notify_all();
        if (decoder.joinable())
            decoder.join();
        if (pacer.joinable())
            pacer.join();
    }

    // Called on the player's thread ------------------------------------------

    void play()
    {
        std::lock_guard lock(m);
        playing = true;
        timing.anchor(Clock::now(), positionUs);
        paceWake.notify_all();
    }

    void pause()
    {
        std::lock_guard lock(m);
        playing = false;
        paceWake.notify_all();
    }

    void seek(qint64 us, bool show)
    {
        std::lock_guard lock(m);
        ++serial;
        seekPending = true;
        seekUs = us;
        queue.clear();
        showNext = show;
        positionUs = us;
        timing.anchor(Clock::now(), us);
        decodeWake.notify_all();
        paceWake.notify_all();
    }

    void setRate(double r)
    {
        std::lock_guard lock(m);
        timing.setRate(Clock::now(), r, playing);
        paceWake.notify_all();
    }

    qint64 position()
    {
        std::lock_guard lock(m);
        return positionUs;
    }

    QVideoFrame takeHandover()
    {
        std::lock_guard lock(m);
        handoverPosted = false;
        return std::exchange(handover, QVideoFrame());
    }

    // Worker threads ----------------------------------------------------------

    template<typename F>
    void post(F&& f)
    {
        LibavPlayer* player = owner;
        QMetaObject::invokeMethod(player, std::forward<F>(f), Qt::QueuedConnection);
    }

    void fail(QMediaPlayer::Error error, const QString& text)
    {
        if (abort)
            return;
        post([player = owner, sid = id, error, text] { player->onFailed(sid, error, text); });
    }

    // The owner closes the device to wake a blocked read before it unloads:
    // from then on the media has ended, and the demuxer's attempts to read
    // on or to seek back must not reach the closed device.
    bool sourceGone() const { return abort || !device->isOpen(); }

    static int readPacket(void* opaque, uint8_t* buffer, int size)
    {
        auto* s = static_cast<LibavSession*>(opaque);
        if (s->sourceGone())
            return AVERROR_EXIT;
        const qint64 n = s->device->read(reinterpret_cast<char*>(buffer), size);
        if (n > 0)
            return int(n);
        if (s->sourceGone())
            return AVERROR_EXIT;
        return n == 0 ? AVERROR_EOF : AVERROR(EIO);
    }

    static int64_t seekPacket(void* opaque, int64_t offset, int whence)
    {
        auto* s = static_cast<LibavSession*>(opaque);
        if (s->sourceGone())
            return AVERROR_EXIT;
        if (whence & AVSEEK_SIZE)
            return s->device->size();
        qint64 target = offset;
        if ((whence & ~AVSEEK_FORCE) == SEEK_CUR)
            target += s->device->pos();
        else if ((whence & ~AVSEEK_FORCE) == SEEK_END)
            target += s->device->size();
        return s->device->seek(target) ? target : AVERROR(EIO);
    }

    static int interrupted(void* opaque) { return static_cast<LibavSession*>(opaque)->abort ? 1 : 0; }

    bool openMedia()
    {
        fmt = avformat_alloc_context();
        fmt->interrupt_callback.callback = &LibavSession::interrupted;
        fmt->interrupt_callback.opaque = this;
        QByteArray path;
        if (device) {
            auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
            io = avio_alloc_context(buffer, kIoBufferBytes, 0, this, &LibavSession::readPacket, nullptr,
                                    device->isSequential() ? nullptr : &LibavSession::seekPacket);
            fmt->pb = io;
            fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
        } else {
            path = url.isLocalFile() ? url.toLocalFile().toUtf8() : url.toEncoded();
        }
        int r = avformat_open_input(&fmt, path.constData(), nullptr, nullptr);
        if (r < 0) {
            fmt = nullptr; // freed by the failed open
            fail(r == AVERROR_INVALIDDATA ? QMediaPlayer::FormatError : QMediaPlayer::ResourceError,
                 QStringLiteral("Could not open the media: %1").arg(avError(r)));
            return false;
        }
        r = avformat_find_stream_info(fmt, nullptr);
        if (r < 0) {
            fail(QMediaPlayer::FormatError, QStringLiteral("Could not read the media's streams: %1").arg(avError(r)));
            return false;
        }
        const AVCodec* codec = nullptr;
        streamIndex = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (streamIndex < 0 || !codec) {
            fail(QMediaPlayer::FormatError, QStringLiteral("The media has no video stream that can be decoded"));
            return false;
        }
        stream = fmt->streams[streamIndex];
        ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, stream->codecpar);
        ctx->thread_count = 0;
        ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        r = avcodec_open2(ctx, codec, nullptr);
        if (r < 0) {
            fail(QMediaPlayer::FormatError, QStringLiteral("Could not open the video decoder: %1").arg(avError(r)));
            return false;
        }
        const qint64 frameBytes = qint64(std::max(1, stream->codecpar->width)) * std::max(1, stream->codecpar->height) * 3 / 2;
        queueFrames = std::clamp(std::size_t(kQueueBytes / frameBytes), kMinQueueFrames, kMaxQueueFrames);
        startTs = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        AVRational fps = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        frameUs = fps.num > 0 && fps.den > 0 ? av_rescale(1'000'000, fps.den, fps.num) : kDefaultFrameUs;

        qint64 durationMs = 0;
        if (stream->duration != AV_NOPTS_VALUE)
            durationMs = av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
        else if (fmt->duration != AV_NOPTS_VALUE)
            durationMs = fmt->duration / 1000;
        QMediaMetaData meta;
        meta.insert(QMediaMetaData::VideoCodec, QVariant::fromValue(videoCodecOf(codec->id)));
        meta.insert(QMediaMetaData::Resolution, QSize(stream->codecpar->width, stream->codecpar->height));
        const qint64 bitRate = stream->codecpar->bit_rate > 0 ? stream->codecpar->bit_rate : fmt->bit_rate;
        if (bitRate > 0)
            meta.insert(QMediaMetaData::VideoBitRate, int(bitRate));
        if (fps.num > 0 && fps.den > 0)
            meta.insert(QMediaMetaData::VideoFrameRate, av_q2d(fps));
        meta.insert(QMediaMetaData::Duration, durationMs);
        if (!abort)
            post([player = owner, sid = id, durationMs, meta] { player->onOpened(sid, durationMs, meta); });
        return true;
    }

    void closeMedia()
    {
        sws_freeContext(sws);
        avcodec_free_context(&ctx);
        avformat_close_input(&fmt);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    qint64 timeUs(int64_t ts) const
    {
        return av_rescale_q(ts - startTs, stream->time_base, AVRational{1, 1'000'000});
    }

    QVideoFrame toVideoFrame(const AVFrame* f)
    {
        const auto src = AVPixelFormat(f->format);
        const bool fullRange = src == AV_PIX_FMT_YUVJ420P || f->color_range == AVCOL_RANGE_JPEG;
        // Planar 4:2:0 pictures are handed over as NV12, their two chroma
        // planes interleaved in the one copy made here anyway: the scene then
        // samples two textures a pixel instead of three, and drawing the
        // video is most of what a ride frame costs a software renderer.
        // Pictures converted to RGB before they are shown stay planar: the
        // scaler reads planar chroma about twice as fast as interleaved, to
        // the same pixels, and the interleaving copy is saved.
        const bool planar420 = src == AV_PIX_FMT_YUV420P || src == AV_PIX_FMT_YUVJ420P;
        const bool interleave = planar420 && !rgb.load(std::memory_order_relaxed);
        const bool nv12 = src == AV_PIX_FMT_NV12 || interleave;
        // Planes copied as they are, row by row.
        const bool direct = src == AV_PIX_FMT_NV12 || (planar420 && !interleave);
        QVideoFrameFormat format(QSize(f->width, f->height),
                                 nv12 ? QVideoFrameFormat::Format_NV12 : QVideoFrameFormat::Format_YUV420P);
        format.setColorRange(fullRange ? QVideoFrameFormat::ColorRange_Full : QVideoFrameFormat::ColorRange_Video);
        const bool bt709 =
            f->colorspace == AVCOL_SPC_BT709 || (f->colorspace == AVCOL_SPC_UNSPECIFIED && f->height >= 720);
        format.setColorSpace(bt709 ? QVideoFrameFormat::ColorSpace_BT709 : QVideoFrameFormat::ColorSpace_BT601);
        QVideoFrame frame(format);
        if (!frame.map(QVideoFrame::WriteOnly))
            return {};
        const int chromaRows = (f->height + 1) / 2;
        if (interleave) {
            const int lumaBytes = std::min(frame.bytesPerLine(0), f->width);
            for (int y = 0; y < f->height; ++y)
                std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0),
                            f->data[0] + qsizetype(y) * f->linesize[0], lumaBytes);
            const int chromaColumns = std::min(frame.bytesPerLine(1) / 2, (f->width + 1) / 2);
            for (int y = 0; y < chromaRows; ++y) {
                uchar* out = frame.bits(1) + qsizetype(y) * frame.bytesPerLine(1);
                const uint8_t* u = f->data[1] + qsizetype(y) * f->linesize[1];
                const uint8_t* v = f->data[2] + qsizetype(y) * f->linesize[2];
                for (int x = 0; x < chromaColumns; ++x) {
                    out[2 * x] = u[x];
                    out[2 * x + 1] = v[x];
                }
            }
        } else if (direct) {
            for (int p = 0; p < frame.planeCount(); ++p) {
                const int rows = p == 0 ? f->height : chromaRows;
                const int bytes = std::min(frame.bytesPerLine(p), std::abs(f->linesize[p]));
                for (int y = 0; y < rows; ++y)
                    std::memcpy(frame.bits(p) + qsizetype(y) * frame.bytesPerLine(p),
                                f->data[p] + qsizetype(y) * f->linesize[p], bytes);
            }
        } else {
            sws = sws_getCachedContext(sws, f->width, f->height, src, f->width, f->height, AV_PIX_FMT_YUV420P,
                                       SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!sws) {
                frame.unmap();
                return {};
            }
            uint8_t* planes[4] = {frame.bits(0), frame.bits(1), frame.bits(2), nullptr};
            int strides[4] = {frame.bytesPerLine(0), frame.bytesPerLine(1), frame.bytesPerLine(2), 0};
            sws_scale(sws, f->data, f->linesize, 0, f->height, planes, strides);
        }
        frame.unmap();
        return frame;
    }

    // The picture handed over converted to BGRX by the scaler's vector code:
    // a software rasteriser draws a plain picture on its fast paths, while a
    // YUV one costs it a colour conversion at every pixel of every frame.
    // Only pictures shown are converted, and the queue keeps the smaller
    // YUV ones. Empty when the picture cannot be converted.
    QVideoFrame toBgraFrame(const QVideoFrame& picture)
    {
        const QVideoFrameFormat::PixelFormat layout = picture.pixelFormat();
        if (layout != QVideoFrameFormat::Format_NV12 && layout != QVideoFrameFormat::Format_YUV420P)
            return {};
        QVideoFrame source = picture;
        if (!source.map(QVideoFrame::ReadOnly))
            return {};
        const QSize size = source.size();
        const bool fullRange = source.surfaceFormat().colorRange() == QVideoFrameFormat::ColorRange_Full;
        const bool bt709 = source.surfaceFormat().colorSpace() == QVideoFrameFormat::ColorSpace_BT709;
        const AVPixelFormat from = layout == QVideoFrameFormat::Format_NV12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
        // Accurate rounding keeps planar pictures off the scaler's quick
        // converter, which gives each chroma sample to its four pixels
        // unblended: colour edges would come out in blocks, where the
        // generic path blends them as it does for NV12, pixel for pixel.
        const int flags = from == AV_PIX_FMT_YUV420P ? SWS_BILINEAR | SWS_ACCURATE_RND : SWS_BILINEAR;
        rgbSws = sws_getCachedContext(rgbSws, size.width(), size.height(), from, size.width(), size.height(),
                                      AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr);
        // Its tables are worked out again only for another kind of picture.
        const std::array<int, 5> kind{size.width(), size.height(), int(from), fullRange ? 1 : 0, bt709 ? 1 : 0};
        if (rgbSws && kind != rgbKind) {
            const int* coefficients = sws_getCoefficients(bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
            sws_setColorspaceDetails(rgbSws, coefficients, fullRange ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                                     1 << 16, 1 << 16);
            rgbKind = kind;
        }
        // Opaque: the converter writes every alpha byte full.
        QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRX8888));
        if (!rgbSws || !frame.map(QVideoFrame::WriteOnly)) {
            source.unmap();
            return {};
        }
        const uint8_t* planes[4] = {};
        int strides[4] = {};
        for (int p = 0; p < source.planeCount() && p < 4; ++p) {
            planes[p] = source.bits(p);
            strides[p] = source.bytesPerLine(p);
        }
        uint8_t* out[4] = {frame.bits(0), nullptr, nullptr, nullptr};
        int outStrides[4] = {frame.bytesPerLine(0), 0, 0, 0};
        sws_scale(rgbSws, planes, strides, 0, size.height(), out, outStrides);
        frame.unmap();
        source.unmap();
        frame.setStartTime(picture.startTime());
        frame.setEndTime(picture.endTime());
        return frame;
    }

    void push(LibavQueuedFrame item)
    {
        std::lock_guard lock(m);
        if (serial != decodeSerial || seekPending)
            return;
        queue.push_back(std::move(item));
        paceWake.notify_all();
    }

    void pushFrame(const AVFrame* f)
    {
        const int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        const qint64 pts = ts != AV_NOPTS_VALUE ? timeUs(ts) : lastPtsUs + frameUs;
        lastPtsUs = pts;
        pushedSinceSeek = true;
        QVideoFrame frame = toVideoFrame(f);
        if (!frame.isValid())
            return;
        frame.setStartTime(pts);
        frame.setEndTime(pts + frameUs);
        push(LibavQueuedFrame{std::move(frame), pts, frameUs, false});
    }

    // Frames before the place asked for are decoded but not shown; the last
    // of them is kept in case the media ends before that place.
    void receiveFrames(AVFrame* f, AVFrame* skipped)
    {
        while (!abort && avcodec_receive_frame(ctx, f) == 0) {
            const int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
            const qint64 pts = ts != AV_NOPTS_VALUE ? timeUs(ts) : lastPtsUs + frameUs;
            measureDelay(pts);
            // Key frames sent while only key frames went to the decoder and
            // still in its frame threads when it went on from a newer one:
            // shown, they would hold the film at pictures seconds apart.
            if (pts < resumedAtUs) {
                ++dropped;
                av_frame_unref(f);
                continue;
            }
            if (discardBeforeUs > 0 && pts + frameUs / 2 <= discardBeforeUs) {
                lastPtsUs = pts;
                av_frame_unref(skipped);
                av_frame_move_ref(skipped, f);
                continue;
            }
            pushFrame(f);
            av_frame_unref(f);
        }
    }

    void seekMedia(qint64 us)
    {
        const int64_t ts = av_rescale_q(us, AVRational{1, 1'000'000}, stream->time_base) + startTs;
        if (av_seek_frame(fmt, streamIndex, ts, AVSEEK_FLAG_BACKWARD) < 0)
            avformat_seek_file(fmt, streamIndex, INT64_MIN, ts, ts, 0);
        avcodec_flush_buffers(ctx);
        gate.reset();
        sentAt.clear();
        discardBeforeUs = us;
        pushedSinceSeek = false;
        lastPtsUs = us - frameUs;
        resumedAtUs = std::numeric_limits<qint64>::min();
    }

    // How long a packet takes to come out of the decoder as a picture: frame
    // threads keep several in flight, and a busy processor adds its share.
    void measureDelay(qint64 pts)
    {
        const auto now = Clock::now();
        for (auto it = sentAt.begin(); it != sentAt.end(); ++it) {
            if (it->first != pts)
                continue;
            const double delay = double(std::chrono::duration_cast<Micros>(now - it->second).count());
            decodeDelayUs = decodeDelayUs <= 0.0 ? delay : 0.9 * decodeDelayUs + 0.1 * delay;
            sentAt.erase(it);
            break;
        }
        // Packets whose picture never came (dropped inside the decoder).
        while (sentAt.size() > 64 || (!sentAt.empty() && now - sentAt.front().second > std::chrono::seconds(2)))
            sentAt.pop_front();
    }

    // Whether a packet of the video goes to the decoder; dropped ones count
    // as dropped pictures. When a packet's picture will come out is its time
    // plus the decoder's own delay, measured as it goes.
    bool admitPacket(const AVPacket* packet)
    {
        DecodeGate::Packet next;
        next.timed = packet->pts != AV_NOPTS_VALUE;
        next.ptsUs = next.timed ? timeUs(packet->pts) : 0;
        next.key = packet->flags & AV_PKT_FLAG_KEY;
        bool running = false;
        qint64 behind = 0;
        qint64 packetLate = 0;
        const bool keyFramesOnly = gate.keyFramesOnly();
        {
            std::lock_guard lock(m);
            // Not while decoding up to a place asked for (those frames are
            // needed), nor for a picture to be shown at once.
            running = playing && !showNext && discardBeforeUs <= lastPtsUs;
            if (running) {
                const qint64 clock = timing.clockUs(Clock::now());
                // Once it went on from a key frame, the decoder is as far as
                // that frame, though the frames before it still fill its threads.
                behind = clock - std::max(lastPtsUs, resumedAtUs);
                packetLate = clock + qint64(decodeDelayUs * timing.rate()) - next.ptsUs;
            }
        }
        if (!gate.admit(next, running, behind, packetLate)) {
            ++dropped;
            return false;
        }
        if (keyFramesOnly && !gate.keyFramesOnly() && next.timed)
            resumedAtUs = next.ptsUs;
        ctx->skip_frame = gate.skipNonReferences() ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        ctx->skip_loop_filter = gate.skipDeblocking() ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
        if (next.timed)
            sentAt.emplace_back(next.ptsUs, Clock::now());
        return true;
    }

    void decodeLoop()
    {
        raiseThisThread("video-decode");
        if (openMedia())
            decodeFrames();
        closeMedia();
    }

    void decodeFrames()
    {
        AVPacket* packet = av_packet_alloc();
        AVFrame* f = av_frame_alloc();
        AVFrame* skipped = av_frame_alloc();
        bool idle = false; // at the end, or after an error: only a seek goes on
        while (true) {
            {
                std::unique_lock lock(m);
                decodeWake.wait(lock, [&] { return abort || seekPending || (!idle && queue.size() < queueFrames); });
                if (abort)
                    break;
                if (seekPending) {
                    seekPending = false;
                    decodeSerial = serial;
                    const qint64 target = seekUs;
                    lock.unlock();
                    seekMedia(target);
                    av_frame_unref(skipped);
                    idle = false;
                    continue;
                }
            }
            const int r = av_read_frame(fmt, packet);
            if (abort)
                break;
            // A failed read also sets the end flag of the reader: its error tells them apart.
            const int ioError = fmt->pb ? fmt->pb->error : 0;
            const bool ended = (r == AVERROR_EOF || (fmt->pb && avio_feof(fmt->pb)))
                               && (ioError == 0 || ioError == AVERROR_EOF);
            if (r < 0 && !ended) {
                fail(QMediaPlayer::ResourceError,
                     QStringLiteral("Could not read the media: %1").arg(avError(ioError < 0 ? ioError : r)));
                idle = true;
                continue;
            }
            if (r < 0) {
                avcodec_send_packet(ctx, nullptr);
                receiveFrames(f, skipped);
                if (!pushedSinceSeek && skipped->buf[0])
                    pushFrame(skipped);
                av_frame_unref(skipped);
                push(LibavQueuedFrame{{}, lastPtsUs + frameUs, 0, true});
                idle = true;
                continue;
            }
            if (packet->stream_index == streamIndex && admitPacket(packet)) {
                if (avcodec_send_packet(ctx, packet) >= 0)
                    receiveFrames(f, skipped);
            }
            av_packet_unref(packet);
        }
        av_frame_free(&skipped);
        av_frame_free(&f);
        av_packet_free(&packet);
    }

    // Hands the frame at the head of the queue over; the lock is held on entry and exit.
    void present(std::unique_lock<std::mutex>& lock, Clock::time_point now)
    {
        LibavQueuedFrame item = std::move(queue.front());
        queue.pop_front();
        decodeWake.notify_all();
        if (rgb.load(std::memory_order_relaxed)) {
            // Converted with the lock let go; a seek meanwhile makes the picture stale.
            const quint64 servedSerial = serial;
            lock.unlock();
            QVideoFrame converted = toBgraFrame(item.frame);
            lock.lock();
            if (serial != servedSerial || abort)
                return;
            if (converted.isValid())
                item.frame = std::move(converted);
        }
        timing.presented(now);
        positionUs = item.ptsUs;
        shownEndUs = item.ptsUs + item.durUs;
        ++shown;
        handover = std::move(item.frame);
        const bool post = !handoverPosted;
        handoverPosted = true;
        if (post) {
            lock.unlock();
            // A picture not yet taken by a busy owner is replaced, not queued behind.
            this->post([player = owner, sid = id] { player->onFrame(sid); });
            lock.lock();
        }
    }

    void paceLoop()
    {
        raiseThisThread("video-pace");
        std::unique_lock lock(m);
        while (!abort) {
            if (queue.empty() || (!playing && !showNext)) {
                paceWake.wait(lock);
                continue;
            }
            const LibavQueuedFrame& head = queue.front();
            const auto now = Clock::now();
            if (head.end) {
                if (showNext) {
                    showNext = false;
                    continue;
                }
                const auto deadline = timing.deadlineOf(shownEndUs);
                if (now < deadline) {
                    paceWake.wait_until(lock, deadline);
                    continue;
                }
                queue.pop_front();
                playing = false;
                post([player = owner, sid = id] { player->onEnded(sid); });
                continue;
            }
            if (showNext) {
                showNext = false;
                timing.anchor(now, head.ptsUs);
                present(lock, now);
                continue;
            }
            const std::optional<qint64> after =
                queue.size() > 1 && !queue[1].end ? std::optional<qint64>(queue[1].ptsUs) : std::nullopt;
            switch (timing.next(now, head.ptsUs, after)) {
            case FramePacer::Step::Wait:
                paceWake.wait_until(lock, timing.waitUntil());
                break;
            case FramePacer::Step::Drop:
                queue.pop_front();
                ++dropped;
                decodeWake.notify_all();
                break;
            case FramePacer::Step::Present:
                present(lock, now);
                break;
            }
        }
        sws_freeContext(rgbSws);
        rgbSws = nullptr;
    }

    LibavPlayer* const owner;
    const quint64 id;
    const QUrl url;
    QIODevice* const device;

    std::mutex m;
    std::condition_variable decodeWake;
    std::condition_variable paceWake;
    std::atomic<bool> abort{false};
    // Pictures are handed over as 32-bit BGRX rather than in their YUV planes.
    std::atomic<bool> rgb{false};
    std::thread decoder;
    std::thread pacer;

    // Guarded by m.
    quint64 serial = 0;
    bool seekPending = false;
    qint64 seekUs = 0;
    std::deque<LibavQueuedFrame> queue;
    bool playing = false;
    bool showNext = true; // the next frame is shown at once (after the load or a seek)
    FramePacer timing;
    qint64 positionUs = 0;
    qint64 shownEndUs = 0;
    QVideoFrame handover;
    bool handoverPosted = false;

    // The pacing thread's own.
    SwsContext* rgbSws = nullptr;
    std::array<int, 5> rgbKind{};

    std::atomic<qint64> shown{0};
    std::atomic<qint64> dropped{0};

    // The decoder thread's own.
    quint64 decodeSerial = 0;
    AVFormatContext* fmt = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* ctx = nullptr;
    AVStream* stream = nullptr;
    SwsContext* sws = nullptr;
    int streamIndex = -1;
    int64_t startTs = 0;
    qint64 frameUs = kDefaultFrameUs;
    std::size_t queueFrames = kMinQueueFrames;
    qint64 discardBeforeUs = 0;
    qint64 lastPtsUs = -kDefaultFrameUs;
    qint64 resumedAtUs = std::numeric_limits<qint64>::min(); // the key frame decoding last went on from
    bool pushedSinceSeek = false;
    DecodeGate gate;
    double decodeDelayUs = 0.0;
    std::deque<std::pair<qint64, Clock::time_point>> sentAt;
};

namespace {
quint64 nextSessionId()
{
    static std::atomic<quint64> id{0};
    return ++id;
}
} // namespace

LibavPlayer::LibavPlayer(QObject* parent) : QObject(parent) {}

LibavPlayer::~LibavPlayer()
{
    endSession();
}

void LibavPlayer::setSource(const QUrl& url)
{
    open(url, nullptr);
}

void LibavPlayer::setSourceDevice(QIODevice* device, const QUrl& sourceUrl)
{
    open(sourceUrl, device);
}

void LibavPlayer::open(const QUrl& url, QIODevice* device)
{
    endSession();
    m_source = url;
    m_device = device;
    m_durationMs = 0;
    m_metaData = QMediaMetaData();
    m_error = QMediaPlayer::NoError;
    m_errorString.clear();
    m_lastFrame = QVideoFrame();
    setState(QMediaPlayer::StoppedState);
    if (url.isEmpty() && !device) {
        setStatus(QMediaPlayer::NoMedia);
        return;
    }
    m_session = std::make_shared<LibavSession>(this, nextSessionId(), url, device, m_rate);
    m_session->rgb = m_rgbPictures;
    setStatus(QMediaPlayer::LoadingMedia);
    m_session->start();
}

void LibavPlayer::endSession()
{
    if (!m_session)
        return;
    m_session->finish();
    m_session.reset();
}

void LibavPlayer::setStatus(QMediaPlayer::MediaStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit mediaStatusChanged(status);
}

void LibavPlayer::setState(QMediaPlayer::PlaybackState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit playbackStateChanged(state);
}

void LibavPlayer::setVideoOutput(QObject* output)
{
    auto* sink = qobject_cast<QVideoSink*>(output);
    if (!sink && output)
        QMetaObject::invokeMethod(output, "videoSink", Q_RETURN_ARG(QVideoSink*, sink));
    setVideoSink(sink);
}

void LibavPlayer::setRgbPictures(bool rgb)
{
    m_rgbPictures = rgb;
    if (m_session)
        m_session->rgb = rgb;
}

void LibavPlayer::setVideoSink(QVideoSink* sink)
{
    if (sink == m_sink)
        return;
    m_sink = sink;
    // The picture on screen goes to a sink that arrives late.
    if (m_lastFrame.isValid())
        showOnSink(m_lastFrame);
}

void LibavPlayer::play()
{
    if (!m_session || m_status == QMediaPlayer::InvalidMedia)
        return;
    if (m_status == QMediaPlayer::EndOfMedia) {
        m_session->seek(0, true);
        setStatus(QMediaPlayer::BufferedMedia);
    }
    m_session->play();
    setState(QMediaPlayer::PlayingState);
    if (m_status == QMediaPlayer::LoadedMedia)
        setStatus(QMediaPlayer::BufferedMedia);
}

void LibavPlayer::pause()
{
    if (!m_session || m_status == QMediaPlayer::InvalidMedia)
        return;
    m_session->pause();
    setState(QMediaPlayer::PausedState);
    if (m_status == QMediaPlayer::LoadedMedia)
        setStatus(QMediaPlayer::BufferedMedia);
}

void LibavPlayer::stop()
{
    if (!m_session || m_state == QMediaPlayer::StoppedState)
        return;
    m_session->pause();
    m_session->seek(0, false);
    setState(QMediaPlayer::StoppedState);
    if (m_status == QMediaPlayer::BufferedMedia || m_status == QMediaPlayer::EndOfMedia)
        setStatus(QMediaPlayer::LoadedMedia);
}

void LibavPlayer::setPosition(qint64 ms)
{
    if (!m_session || m_status == QMediaPlayer::InvalidMedia)
        return;
    ms = std::max<qint64>(0, ms);
    if (m_durationMs > 0)
        ms = std::min(ms, m_durationMs);
    m_session->seek(ms * 1000, true);
    if (m_status == QMediaPlayer::EndOfMedia)
        setStatus(m_state == QMediaPlayer::StoppedState ? QMediaPlayer::LoadedMedia : QMediaPlayer::BufferedMedia);
}

qint64 LibavPlayer::position() const
{
    return m_session ? m_session->position() / 1000 : 0;
}

void LibavPlayer::setPlaybackRate(double rate)
{
    rate = std::max(rate, kMinRate);
    if (rate == m_rate)
        return;
    m_rate = rate;
    if (m_session)
        m_session->setRate(rate);
}

float LibavPlayer::bufferProgress() const
{
    const bool open = m_status == QMediaPlayer::LoadedMedia || m_status == QMediaPlayer::BufferedMedia
                      || m_status == QMediaPlayer::EndOfMedia;
    return open ? 1.0f : 0.0f;
}

qint64 LibavPlayer::framesShown() const
{
    return m_session ? m_session->shown.load() : 0;
}

qint64 LibavPlayer::framesDropped() const
{
    return m_session ? m_session->dropped.load() : 0;
}

void LibavPlayer::onOpened(quint64 session, qint64 durationMs, const QMediaMetaData& meta)
{
    if (!m_session || m_session->id != session)
        return;
    m_durationMs = durationMs;
    m_metaData = meta;
    emit durationChanged(durationMs);
    setStatus(QMediaPlayer::LoadedMedia);
    if (m_session && m_session->id == session && m_state != QMediaPlayer::StoppedState)
        setStatus(QMediaPlayer::BufferedMedia);
}

void LibavPlayer::onFailed(quint64 session, QMediaPlayer::Error error, const QString& text)
{
    if (!m_session || m_session->id != session)
        return;
    const bool opening = m_status == QMediaPlayer::LoadingMedia;
    m_error = error;
    m_errorString = text;
    qCWarning(lcVideo) << "LibavPlayer:" << text;
    emit errorOccurred(error, text);
    // Whoever handled the error may have opened another source already.
    if (opening && m_session && m_session->id == session)
        setStatus(QMediaPlayer::InvalidMedia);
}

void LibavPlayer::onEnded(quint64 session)
{
    if (!m_session || m_session->id != session)
        return;
    setState(QMediaPlayer::StoppedState);
    setStatus(QMediaPlayer::EndOfMedia);
}

void LibavPlayer::onFrame(quint64 session)
{
    if (!m_session || m_session->id != session)
        return;
    QVideoFrame frame = m_session->takeHandover();
    if (!frame.isValid())
        return;
    m_lastFrame = frame;
    showOnSink(frame);
}

void LibavPlayer::showOnSink(const QVideoFrame& frame)
{
    if (m_sink)
        m_sink->setVideoFrame(frame);
}

} // namespace velomira::video
