// An hour of ride whose speeds need the video at rates from 0.3 to 2.0: the
// ride screen's player (VideoPlayer over our media player, following the
// in-step control) on a 1080p30 film at a ride's bit rate, without and with
// busy threads beside it (the baseline and the figure, same run). Reports
// the largest gap between where the rider is and the picture on screen.
//
// The hour is twelve five-minute blocks, each at one rate, reached by a ramp
// of at most 0.2 rate per second (a hard sprint). All ramps are ridden in
// real time, where the control has to follow; each block's steady part is
// shortened to VELOMIRA_DRIFT_STEADY_SECONDS (6 s by default; 15 s at rates
// 1.0 and 2.0), since at a steady rate below 2.0 the control trims any drift
// away. At rate 2.0 it cannot (the rate is capped there): a player short of
// its rate drifts for the whole block. The gap's growth in the steady parts
// at 1.0 and at 2.0 is fitted and reported for a five-minute block.
// Steady parts of 300 s less the ramp ride the whole hour, on a film as long.
// Five repetitions of each; the aggregates give their median.
// VELOMIRA_DRIFT_TRIM_LOG names a file to keep the in-step control's log in.
#include "bench/video/ridefilm.h"
#include "model/course.h"
#include "model/reallifevideo.h"
#include "model/videoinformation.h"
#include "video/videoplayer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoSink>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

using velomira::model::ProfileType;
using velomira::model::RealLifeVideoFileType;

using velomira::model::DistanceMappingEntry;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::RealLifeVideoDetails;

using velomira::model::RealLifeVideo;
using velomira::model::VideoInformation;
using velomira::video::VideoPlayer;

using velomira::bench::CpuLoad;
using velomira::bench::kFilmFps;

namespace {

constexpr double kBlockRates[] = {1.0, 0.6, 1.4, 2.0, 0.3, 1.0, 1.8, 0.5, 2.0, 1.2, 0.3, 2.0};
constexpr double kRampPerSecond = 0.2;
constexpr double kMetersPerFrame = 0.25; // 27 km/h filmed at rate 1.0
constexpr int kTickMs = 50;
constexpr double kSettleSeconds = 3.0; // warm-up of the in-step control and the first picture

// The rate the rider needs, piece by piece: a ramp then a steady part.
struct Piece
{
    double seconds;
    double from;
    double to;
};

double steadySeconds()
{
    bool ok = false;
    const double s = qEnvironmentVariable("VELOMIRA_DRIFT_STEADY_SECONDS").toDouble(&ok);
    return ok && s > 0.0 ? s : 6.0;
}

std::vector<Piece> rideProfile()
{
    std::vector<Piece> pieces;
    double rate = 0.0;
    for (double next : kBlockRates) {
        pieces.push_back({std::abs(next - rate) / kRampPerSecond, rate, next});
        // The top rate is where a player short of its rate drifts for good,
        // and 1.0 the rate of most riding: both are held long enough to
        // measure how fast the gap grows there.
        const bool measured = next >= 2.0 || next == 1.0;
        pieces.push_back({measured ? std::max(15.0, steadySeconds()) : steadySeconds(), next, next});
        rate = next;
    }
    return pieces;
}

struct RiderAt
{
    double frames = 0.0;
    double rate = 0.0;
    bool done = true;
    int piece = -1;
    bool steady = false;
};

// The least-squares slope of the gap over ride time, in one steady part.
struct GapSlope
{
    double n = 0, st = 0, sg = 0, stt = 0, stg = 0;
    void add(double t, double gapMs)
    {
        n += 1;
        st += t;
        sg += gapMs;
        stt += t * t;
        stg += t * gapMs;
    }
    double msPerMinute() const
    {
        const double d = n * stt - st * st;
        return n > 10 && d > 0 ? 60.0 * (n * stg - st * sg) / d : 0.0;
    }
    // How fast the gap widens, whichever side the picture is on; negative
    // while the control closes it.
    double wideningMsPerMinute() const { return sg >= 0.0 ? msPerMinute() : -msPerMinute(); }
};

// Where the rider is, in film frames, t seconds into the ride.
RiderAt riderAt(const std::vector<Piece>& pieces, double t)
{
    double frames = 0.0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (t <= p.seconds) {
            const double rate = p.from + (p.to - p.from) * (p.seconds > 0 ? t / p.seconds : 1.0);
            return {frames + kFilmFps * t * (p.from + rate) / 2.0, rate, false, int(i), p.from == p.to};
        }
        frames += kFilmFps * p.seconds * (p.from + p.to) / 2.0;
        t -= p.seconds;
    }
    return {frames, pieces.back().to, true};
}

double rideStartOf(const std::vector<Piece>& pieces, int piece)
{
    double t = 0.0;
    for (int i = 0; i < piece; ++i)
        t += pieces[std::size_t(i)].seconds;
    return t;
}

RealLifeVideo makeRide(const VideoInformation& info, double meters)
{
    RealLifeVideoDetails details(1, QStringLiteral("ride.vmrt"), QStringLiteral("Drift ride"), QString(),
                                 QStringLiteral("NL"), QDate(2024, 1, 1), QUrl(), 1, 600, false, 0, 0.0f, false,
                                 false, RealLifeVideoFileType::WEB, QUrl(), false, velomira::model::RideType::ROAD,
                                 25.0);
    const Profile profile(ProfileType::SLOPE, {ProfileEntry(0.0, 0.0, 10.0), ProfileEntry(meters, 0.0, 10.0)});
    return RealLifeVideo(details, {info}, {}, {DistanceMappingEntry(0.0, 0, kMetersPerFrame)}, profile, {}, {}, {});
}

void BM_Drift(benchmark::State& state)
{
    const bool loaded = state.range(0) != 0;
    const std::vector<Piece> pieces = rideProfile();
    double rideSeconds = 0.0;
    for (const Piece& p : pieces)
        rideSeconds += p.seconds;
    const double filmFrames = riderAt(pieces, rideSeconds).frames;
    const QString film = velomira::bench::rideFilm(int(filmFrames / kFilmFps) + 20);
    if (film.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the film");
        return;
    }
    QTemporaryDir scratch;
    double maxGapMs = 0.0;
    double maxGapAtTopMs = 0.0;
    double sumGapMs = 0.0;
    qint64 samples = 0;
    double topSlope = -1e9;
    double filmedSlope = -1e9;
    for (auto _ : state) {
        std::vector<GapSlope> slopes(pieces.size());
        std::optional<CpuLoad> load;
        if (loaded)
            load.emplace(CpuLoad::defaultThreads());
        VideoPlayer player(false, nullptr);
        player.setRateTrimPath(scratch.filePath(QStringLiteral("rate-trim.csv")));
        player.setSourceDeviceFactories({});
        QVideoSink sink;
        player.setVideoOutput(&sink);
        const VideoInformation info = VideoInformation::createForLocalVideoExtended(
            QUrl::fromLocalFile(film), kFilmFps, QStringLiteral("H264"), 600, QFileInfo(film).size());
        const double meters = filmFrames * kMetersPerFrame + 1000.0;
        player.loadVideo(makeRide(info, meters),
                         velomira::model::Course::createCustomLocalCourse(QStringLiteral("c"), 0.0, meters), info);
        if (!player.readyToPlay()) {
            QEventLoop loading;
            QTimer::singleShot(60000, &loading, &QEventLoop::quit);
            QObject::connect(&player, &VideoPlayer::readyToPlayChanged, &loading, [&](bool ready) {
                if (ready)
                    loading.quit();
            });
            loading.exec();
        }
        if (!player.readyToPlay()) {
            state.SkipWithError("the film did not load");
            return;
        }
        QEventLoop loop;
        QElapsedTimer ride;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            const double t = double(ride.nsecsElapsed()) / 1e9;
            const RiderAt rider = riderAt(pieces, t);
            if (rider.done) {
                loop.quit();
                return;
            }
            player.setRiderTelemetry(rider.frames * kMetersPerFrame, rider.rate * kFilmFps * kMetersPerFrame * 3.6,
                                     0.0, 200, 90);
            player.stepToFrame(qlonglong(rider.frames));
            const QVideoFrame shown = sink.videoFrame();
            if (t < kSettleSeconds || !shown.isValid())
                return;
            const double signedGapMs = rider.frames * 1000.0 / kFilmFps - double(shown.startTime()) / 1000.0;
            const double gapMs = std::abs(signedGapMs);
            maxGapMs = std::max(maxGapMs, gapMs);
            if (rider.rate >= 1.999)
                maxGapAtTopMs = std::max(maxGapAtTopMs, gapMs);
            sumGapMs += gapMs;
            ++samples;
        });
        // The gap's growth is fitted at the moments pictures change: sampled
        // on the ticks instead, the picture's own steps (a frame, 33 ms, a
        // few dozen times a second) beat with the ticks and fake a slope of
        // a few hundred milliseconds per five minutes in a 12-second part.
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &loop, [&](const QVideoFrame& shown) {
            const double t = double(ride.nsecsElapsed()) / 1e9;
            const RiderAt rider = riderAt(pieces, t);
            // The first seconds of a steady part still settle the ramp before it.
            if (!shown.isValid() || rider.done || t < kSettleSeconds || !rider.steady
                || t - rideStartOf(pieces, rider.piece) <= 3.0)
                return;
            slopes[std::size_t(rider.piece)].add(t, rider.frames * 1000.0 / kFilmFps
                                                        - double(shown.startTime()) / 1000.0);
        });
        ride.start();
        tick.start(kTickMs);
        loop.exec();
        state.SetIterationTime(double(ride.nsecsElapsed()) / 1e9);
        // The control's rows (target, picture, rate and measured fps each
        // second) show how a gap came about.
        if (const QString keep = qEnvironmentVariable("VELOMIRA_DRIFT_TRIM_LOG"); !keep.isEmpty()) {
            QFile::remove(keep);
            QFile::copy(scratch.filePath(QStringLiteral("rate-trim.csv")), keep);
        }
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i].from != pieces[i].to)
                continue;
            if (pieces[i].from >= 2.0)
                topSlope = std::max(topSlope, slopes[i].wideningMsPerMinute());
            else if (pieces[i].from == 1.0)
                filmedSlope = std::max(filmedSlope, slopes[i].wideningMsPerMinute());
        }
    }
    state.counters["max_gap_ms"] = maxGapMs;
    state.counters["max_gap_at_2x_ms"] = maxGapAtTopMs;
    // How much a whole five-minute block at rate 2.0 or 1.0 would add to the
    // gap (the worst block at that rate; below 0 the gap closes there).
    state.counters["gap_growth_at_2x_ms_per_5min"] = 5.0 * topSlope;
    state.counters["gap_growth_at_1x_ms_per_5min"] = 5.0 * filmedSlope;
    state.counters["mean_gap_ms"] = samples > 0 ? sumGapMs / double(samples) : 0.0;
    state.counters["load_threads"] = loaded ? CpuLoad::defaultThreads() : 0;
    state.counters["ride_s"] = rideSeconds;
}

BENCHMARK(BM_Drift)
    ->ArgName("load")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "velomira.*=false");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
