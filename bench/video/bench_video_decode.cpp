// Frames that reach the sink per second of wall time while a 1080p30 test
// video plays at rate 1.0 and at rate 2.0 (software decoding). Rate 1.0 is
// the baseline: at 2.0 the decoder has to deliver twice as many frames.
#include "tests/support/video/mediafixtures.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoSink>

#include <benchmark/benchmark.h>

namespace {

QString video1080()
{
    // Made on the first call and kept for the process, so both rates play the same file and the
    // encoding stays outside the timed loop.
    static const QString path = velomira::test::MediaFixtures::numberedVideo(6, 30, QSize(1920, 1080));
    return path;
}

void playFrames(benchmark::State& state, double rate)
{
    const QString path = video1080();
    if (path.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the test video");
        return;
    }
    // At 30 frames a second, 90 frames last about 3 s at rate 1.0 and 1.5 s at rate 2.0, so a
    // decoder that keeps up shows about 30 and 60 frames_per_s, not its top speed.
    constexpr int kFrames = 90;
    qint64 frames = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        QMediaPlayer player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        player.setSource(QUrl::fromLocalFile(path));
        player.setPlaybackRate(rate);
        int seen = 0;
        // The loop is also the context of both connections and the timer: the handlers run in its
        // thread, and they go with it before the next iteration.
        QEventLoop loop;
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &loop, [&](const QVideoFrame& frame) {
            if (frame.isValid() && ++seen >= kFrames)
                loop.quit();
        });
        QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia)
                loop.quit();
        });
        // A stalled player ends the wait after 60 s; the frames seen so far still count.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        player.play();
        loop.exec();
        seconds += clock.nsecsElapsed() / 1e9;
        frames += seen;
        player.stop();
    }
    // Summed over the iterations: 270 frames in 9 s give 30.
    state.counters["frames_per_s"] = seconds > 0 ? frames / seconds : 0.0;
    state.counters["rate"] = rate;
}

void BM_Decode1080pRate1(benchmark::State& state)
{
    playFrames(state, 1.0);
}
void BM_Decode1080pRate2(benchmark::State& state)
{
    playFrames(state, 2.0);
}

BENCHMARK(BM_Decode1080pRate1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Decode1080pRate2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set before any player exists, as Qt Multimedia picks its backend once; unlike the platform
    // above, this replaces the caller's value.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
