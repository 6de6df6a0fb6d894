/*
 * Makes the benchmark films with ffmpeg and provides the busy threads that load the machine beside
 * a player. Both film functions encode a short base once, then hand it to a shared step that loops
 * it to the length asked for by stream copy. The files beside the program are the only cache and
 * are looked up by name alone, so changed encoding arguments take effect only under a new name or
 * once the old files are gone.
 */
#include "bench/video/ridefilm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace velomira::bench {

namespace {

constexpr int kBaseSeconds = 10;

// Blocks without needing an event loop, for at most ten minutes. An ffmpeg that cannot be started
// also ends in the failure branch, since the wait then returns false.
bool runFfmpeg(const QStringList& arguments, const QString& output)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                       QStringLiteral("error"), QStringLiteral("-y")}
                                               + arguments + QStringList{output});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0 || !QFile::exists(output)) {
        qWarning() << "ffmpeg failed:" << ffmpeg.readAllStandardError();
        // A partial file left here would pass the callers' exists check on the next run and be
        // used as a finished film.
        QFile::remove(output);
        return false;
    }
    return true;
}

QString filmPath(const QString& name)
{
    // The directory is known only once the application object exists, so main has to construct it
    // before any film is asked for.
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// The base repeated without encoding again up to the length asked for.
QString repeated(const QString& base, const QString& name, int seconds)
{
    const QString film = filmPath(name);
    if (QFile::exists(film))
        return film;
    // The option counts extra plays after the first: 25 s gives ceil(2.5) - 1 = 2, so 30 s of
    // material, which -t cuts to 25.
    const int repeats = std::max(0, int(std::ceil(double(seconds) / kBaseSeconds)) - 1);
    if (!runFfmpeg({QStringLiteral("-stream_loop"), QString::number(repeats), QStringLiteral("-i"), base,
                    QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-c"), QStringLiteral("copy"),
                    QStringLiteral("-movflags"), QStringLiteral("+faststart")},
                   film))
        return {};
    return film;
}

} // namespace

QString rideFilm(int seconds)
{
    const QString base = filmPath(QStringLiteral("ride-1080p30-9M-base.mp4"));
    if (!QFile::exists(base)
        && !runFfmpeg({QStringLiteral("-filter_threads"), QStringLiteral("8"), QStringLiteral("-f"),
                       QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("testsrc2=size=1920x1080:rate=30"), QStringLiteral("-vf"),
                       QStringLiteral("noise=alls=14:allf=t+u"), QStringLiteral("-t"), QString::number(kBaseSeconds),
                       QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                       QStringLiteral("veryfast"), QStringLiteral("-b:v"), QStringLiteral("9M"),
                       QStringLiteral("-maxrate"), QStringLiteral("9M"), QStringLiteral("-bufsize"),
                       QStringLiteral("18M"), QStringLiteral("-g"), QStringLiteral("60"), QStringLiteral("-pix_fmt"),
                       QStringLiteral("yuv420p"), QStringLiteral("-movflags"), QStringLiteral("+faststart")},
                      base))
        return {};
    return repeated(base, QStringLiteral("ride-1080p30-9M-%1s.mp4").arg(seconds), seconds);
}

QString demoFilm(int seconds)
{
    const QString base = filmPath(QStringLiteral("demo-540p30-base.mp4"));
    if (!QFile::exists(base)
        && !runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("testsrc2=size=960x540:rate=30"), QStringLiteral("-t"),
                       QString::number(kBaseSeconds), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                       QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-g"),
                       QStringLiteral("30"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")},
                      base))
        return {};
    return repeated(base, QStringLiteral("demo-540p30-%1s.mp4").arg(seconds), seconds);
}

CpuLoad::CpuLoad(int threads)
{
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] {
            // Volatile keeps the compiler from dropping a loop whose result nobody reads. The
            // value settles near 1.618, so it never overflows however long the load runs.
            volatile double x = 1.0;
            // Relaxed order is enough because the flag guards no other data.
            while (!m_stop.load(std::memory_order_relaxed))
                for (int k = 0; k < 10000; ++k)
                    x = std::sqrt(x + 1.0);
        });
}

CpuLoad::~CpuLoad()
{
    // The flag must be set before joining, or the loops would never end.
    m_stop = true;
    for (auto& thread : m_threads)
        thread.join();
}

int CpuLoad::defaultThreads()
{
    bool ok = false;
    const int configured = qEnvironmentVariableIntValue("VELOMIRA_BENCH_LOAD_THREADS", &ok);
    if (ok && configured >= 0)
        return configured;
    // Eight processors give 4 threads; an unknown count is reported as 0 and gives 2.
    return std::max(2, int(std::thread::hardware_concurrency()) / 2);
}

} // namespace velomira::bench
