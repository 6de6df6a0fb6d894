// Frames per second that reach the sink while a 1080p30 test video plays at
// rate 2.0, read through the streaming device from a fake video service on
// 127.0.0.1 (byte ranges, a hash document, the encrypted segment cache)
// beside the same file played from disk. Streaming should cost nothing the
// decoder notices: the ratio of the two times is the figure.
#include "bench/support/benchratio.h"
#include "tests/support/video/fakevideoservice.h"
#include "video/progressivedownloadiodevice.h"
#include "video/videosegmentcache.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <benchmark/benchmark.h>

#include <memory>

using velomira::video::ProgressiveDownloadIODevice;
using velomira::video::VideoSegmentCache;

namespace {

constexpr int kFrames = 150;
constexpr double kRate = 2.0;

// 20 Mbit/s for 10 s: about 24 segments, most of them streamed while the
// decoder runs.
QString video1080()
{
    static QTemporaryDir dir;
    static const QString path = velomira::test::makeConstantRateVideo(dir.path(), 10, QSize(1920, 1080), 20);
    return path;
}

// Plays until kFrames frames reached the sink or the media ended; returns the frames.
int play(QMediaPlayer& player, QVideoSink& sink)
{
    int seen = 0;
    QEventLoop loop;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &loop, [&](const QVideoFrame& frame) {
        if (frame.isValid() && ++seen >= kFrames)
            loop.quit();
    });
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia)
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    player.setPlaybackRate(kRate);
    player.play();
    loop.exec();
    return seen;
}

void BM_DiskPlaybackRate2(benchmark::State& state)
{
    const QString path = video1080();
    if (path.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the test video");
        return;
    }
    qint64 frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        QMediaPlayer player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        QElapsedTimer clock;
        clock.start();
        player.setSource(QUrl::fromLocalFile(path));
        frames += play(player, sink);
        seconds += clock.nsecsElapsed() / 1e9;
        player.stop();
    }
    state.counters["frames_per_s"] = seconds > 0 ? frames / seconds : 0.0;
}

void BM_StreamedPlaybackRate2(benchmark::State& state)
{
    const QString path = video1080();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("ffmpeg could not make the test video");
        return;
    }
    velomira::test::FakeVideoService service(file.readAll());
    qint64 frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Each play streams: nothing is left in the segment cache.
        QDir(VideoSegmentCache::cacheDir()).removeRecursively();
        QMediaPlayer player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        auto device = std::make_unique<ProgressiveDownloadIODevice>(service.info(0), nullptr);
        QEventLoop wait;
        QObject::connect(device.get(), &ProgressiveDownloadIODevice::sourceReady, &wait, &QEventLoop::quit);
        QTimer::singleShot(30000, &wait, &QEventLoop::quit);
        if (!device->open(QIODevice::ReadOnly)) {
            state.SkipWithError("the streaming device did not open");
            return;
        }
        wait.exec();
        // The initial buffer is the start-up, not the decoding: the clock
        // starts where the disk figure's starts, at the source.
        QElapsedTimer clock;
        clock.start();
        player.setSourceDevice(device.get(), QUrl(QStringLiteral("ride.mp4")));
        frames += play(player, sink);
        seconds += clock.nsecsElapsed() / 1e9;
        device->close();
        player.stop();
    }
    state.counters["frames_per_s"] = seconds > 0 ? frames / seconds : 0.0;
}

BENCHMARK(BM_DiskPlaybackRate2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_StreamedPlaybackRate2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    velomira::bench::RatioReporter reporter{{"BM_StreamedPlaybackRate2", "BM_DiskPlaybackRate2"}};
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    QDir(VideoSegmentCache::cacheDir()).removeRecursively();
    return 0;
}
