#pragma once

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

namespace velomira::bench {

constexpr double kFilmFps = 30.0;

// A 1080p30 film at a real ride's bit rate (about 9 Mbit/s) with motion and
// noise, made with ffmpeg beside the benchmark program on first use and kept
// there: ten seconds are encoded, then repeated without encoding again up to
// the length asked for. Empty when ffmpeg fails.
QString rideFilm(int seconds);

// A film like the demo service's rides: 960x540 at 30 frames a second, a
// moving test picture encoded fast, made the same way on first use.
QString demoFilm(int seconds);

// Busy threads beside the player for as long as it lives: a machine that
// does other work while the video plays.
class CpuLoad
{
public:
    explicit CpuLoad(int threads);
    ~CpuLoad();
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;

    // VELOMIRA_BENCH_LOAD_THREADS, or half the processors (at least 2).
    static int defaultThreads();

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace velomira::bench
