// How the ride screen's media player holds the film's rate: a 1080p30 film
// at a ride's bit rate played by our player (libavcodec, frames paced on one
// clock, late ones dropped) beside Qt's QMediaPlayer on the same film, with
// the same load, in the same run (the baseline). Reports, separately, the
// steady pictures per second and media seconds per wall second at rates 1.0
// and 2.0, without and with busy threads beside the player, and the time to
// the first picture. Each steady case runs five times: the summary gives the
// median and the worst repetition, since a player that holds its rate only
// most of the time still leaves the rider behind. BM_KeptUnderLoad plays the
// film at rate 1.0 beside four busy loops with both players in turn, twenty
// times, and reports the share of the reference's pictures ours kept in each
// run: a burst of load must not leave ours showing almost nothing while the
// reference goes on.
#include "bench/video/ridefilm.h"
#include "video/libavplayer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoSink>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using velomira::bench::CpuLoad;
using velomira::bench::kFilmFps;
using velomira::video::LibavPlayer;

namespace {

constexpr int kFilmSeconds = 60;
constexpr qint64 kWarmUpMs = 3000;
constexpr qint64 kMeasureMs = 20000;

QString film()
{
    static const QString path = velomira::bench::rideFilm(kFilmSeconds);
    return path;
}

// Runs the event loop until done() or the time is up.
void runUntil(qint64 ms, const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template<typename Player>
const char* nameOf();
template<>
const char* nameOf<QMediaPlayer>()
{
    return "qt";
}
template<>
const char* nameOf<LibavPlayer>()
{
    return "own";
}

template<typename Player>
qint64 droppedBy(const Player&)
{
    return 0;
}
template<>
qint64 droppedBy<LibavPlayer>(const LibavPlayer& player)
{
    return player.framesDropped();
}

std::map<std::string, std::vector<double>>& summary()
{
    static std::map<std::string, std::vector<double>> lines;
    return lines;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

struct Sample
{
    qint64 wallNs;
    qint64 ptsUs;
};

// The slope of picture time over wall time fitted to every picture from
// `first` on: one late picture at either end does not move it.
double mediaSecondsPerSecond(const std::vector<Sample>& samples, std::size_t first)
{
    const double n = double(samples.size() - first);
    double meanWall = 0.0;
    double meanPts = 0.0;
    for (std::size_t i = first; i < samples.size(); ++i) {
        meanWall += double(samples[i].wallNs) / 1e9 / n;
        meanPts += double(samples[i].ptsUs) / 1e6 / n;
    }
    double covariance = 0.0;
    double variance = 0.0;
    for (std::size_t i = first; i < samples.size(); ++i) {
        const double w = double(samples[i].wallNs) / 1e9 - meanWall;
        covariance += w * (double(samples[i].ptsUs) / 1e6 - meanPts);
        variance += w * w;
    }
    return variance > 0.0 ? covariance / variance : 0.0;
}

// Pictures reaching the sink between the warm-up and the end of the window.
template<typename Player>
void BM_Steady(benchmark::State& state)
{
    const double rate = double(state.range(0)) / 10.0;
    const bool loaded = state.range(1) != 0;
    if (film().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the film");
        return;
    }
    double fps = 0.0;
    double mediaPerWall = 0.0;
    qint64 dropped = 0;
    for (auto _ : state) {
        std::optional<CpuLoad> load;
        if (loaded)
            load.emplace(CpuLoad::defaultThreads());
        Player player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        std::vector<Sample> samples;
        samples.reserve(4096);
        QElapsedTimer wall;
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&](const QVideoFrame& frame) {
            if (!frame.isValid())
                return;
            // A rate set before the media is loaded is dropped by Qt's player.
            if (samples.empty())
                player.setPlaybackRate(rate);
            samples.push_back({wall.nsecsElapsed(), frame.startTime()});
        });
        wall.start();
        player.setSource(QUrl::fromLocalFile(film()));
        player.setPlaybackRate(rate);
        player.play();
        runUntil(60000, [&] {
            return !samples.empty()
                   && wall.nsecsElapsed() - samples.front().wallNs > (kWarmUpMs + kMeasureMs) * 1000000;
        });
        player.stop();
        std::size_t first = 0;
        while (first < samples.size() && samples[first].wallNs - samples.front().wallNs < kWarmUpMs * 1000000)
            ++first;
        if (samples.size() < first + 2) {
            state.SkipWithError("too few pictures");
            return;
        }
        const double seconds = double(samples.back().wallNs - samples[first].wallNs) / 1e9;
        fps = double(samples.size() - first - 1) / seconds;
        mediaPerWall = mediaSecondsPerSecond(samples, first);
        dropped = droppedBy(player);
        state.SetIterationTime(seconds);
    }
    state.counters["fps"] = fps;
    state.counters["media_s_per_s"] = mediaPerWall;
    state.counters["of_film_rate_pct"] = 100.0 * mediaPerWall / rate;
    state.counters["dropped"] = double(dropped);
    state.counters["load_threads"] = loaded ? CpuLoad::defaultThreads() : 0;
    char key[96];
    std::snprintf(key, sizeof key, "%-3s rate %.1f %-9s", nameOf<Player>(), rate, loaded ? "with load" : "idle");
    summary()[std::string(key) + " media %"].push_back(100.0 * mediaPerWall / rate);
    summary()[std::string(key) + " fps    "].push_back(fps);
}

// Pictures reaching the sink in the window after the warm-up, the film played at rate 1.0.
template <typename Player>
int picturesAtRateOne()
{
    Player player;
    QVideoSink sink;
    player.setVideoSink(&sink);
    QElapsedTimer wall;
    qint64 firstNs = -1;
    int inWindow = 0;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&](const QVideoFrame& frame) {
        if (!frame.isValid())
            return;
        const qint64 now = wall.nsecsElapsed();
        if (firstNs < 0)
            firstNs = now;
        const qint64 sinceFirstMs = (now - firstNs) / 1000000;
        if (sinceFirstMs >= kWarmUpMs && sinceFirstMs < kWarmUpMs + kMeasureMs)
            ++inWindow;
    });
    wall.start();
    player.setSource(QUrl::fromLocalFile(film()));
    player.play();
    runUntil(60000,
             [&] { return firstNs >= 0 && (wall.nsecsElapsed() - firstNs) / 1000000 >= kWarmUpMs + kMeasureMs; });
    player.stop();
    return inWindow;
}

std::vector<double>& keptShares()
{
    static std::vector<double> shares;
    return shares;
}

// Both players in the same run beside the same four busy loops, the order
// turned each run so that neither always meets the load first.
void BM_KeptUnderLoad(benchmark::State& state)
{
    if (film().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the film");
        return;
    }
    constexpr int kBusyLoops = 4;
    static int run = 0;
    int ours = 0;
    int reference = 0;
    for (auto _ : state) {
        CpuLoad load(kBusyLoops);
        QElapsedTimer wall;
        wall.start();
        if (run++ % 2 == 0) {
            reference = picturesAtRateOne<QMediaPlayer>();
            ours = picturesAtRateOne<LibavPlayer>();
        } else {
            ours = picturesAtRateOne<LibavPlayer>();
            reference = picturesAtRateOne<QMediaPlayer>();
        }
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    const double share = reference > 0 ? 100.0 * ours / reference : 0.0;
    keptShares().push_back(share);
    state.counters["own_pictures"] = ours;
    state.counters["reference_pictures"] = reference;
    state.counters["kept_pct"] = share;
}

template<typename Player>
void BM_FirstPicture(benchmark::State& state)
{
    if (film().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the film");
        return;
    }
    for (auto _ : state) {
        Player player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        qint64 firstNs = -1;
        QElapsedTimer wall;
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&](const QVideoFrame& frame) {
            if (frame.isValid() && firstNs < 0)
                firstNs = wall.nsecsElapsed();
        });
        wall.start();
        player.setSource(QUrl::fromLocalFile(film()));
        player.play();
        runUntil(30000, [&] { return firstNs >= 0; });
        if (firstNs < 0) {
            state.SkipWithError("no picture");
            return;
        }
        state.SetIterationTime(double(firstNs) / 1e9);
        player.stop();
    }
}

void steadyArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"rate_x10", "load"});
    for (int load : {0, 1})
        for (int rate : {10, 20})
            b->Args({rate, load});
    b->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK_TEMPLATE(BM_FirstPicture, QMediaPlayer)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FirstPicture, LibavPlayer)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Steady, QMediaPlayer)->Apply(steadyArguments);
BENCHMARK_TEMPLATE(BM_Steady, LibavPlayer)->Apply(steadyArguments);
BENCHMARK(BM_KeptUnderLoad)
    ->Iterations(1)
    ->Repetitions(20)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    qputenv("QT_LOGGING_RULES", "qt.multimedia*=false;velomira.*=false");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!summary().empty())
        std::printf("\nPer cent of the film's rate at the rate asked for (%.0f fps film; load: %d busy threads), "
                    "median and worst of the repetitions:\n",
                    kFilmFps, CpuLoad::defaultThreads());
    for (const auto& [key, values] : summary())
        std::printf("  %s %7.2f %7.2f\n", key.c_str(), median(values),
                    values.empty() ? 0.0 : *std::min_element(values.begin(), values.end()));
    if (!keptShares().empty()) {
        std::printf("\nPer cent of the reference player's pictures ours kept at rate 1.0 beside four busy loops, "
                    "run by run (%.0f s each):\n ",
                    kMeasureMs / 1000.0);
        for (double share : keptShares())
            std::printf(" %.0f", share);
        std::printf("\n  worst %.1f, median %.1f\n", *std::min_element(keptShares().begin(), keptShares().end()),
                    median(keptShares()));
    }
    return 0;
}
