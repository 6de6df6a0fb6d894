// What a ride costs in the running application, measured fairly: the real
// program, over the demo service, rides a demo ride with fixed power (the
// rider of the end-to-end tests, tests/app/journey, on its "bench-ride"
// journey: it agrees to the terms, signs in, sets up a group without a
// trainer, waits on Home, picks the ride and rides on, taking its orders on
// its standard input). Right after it, in the same repetition, two baselines
// play the same film at the same size and at the pace the ride delivered its
// pictures:
// - a minimal Qt Quick window (this program again with --child quick): a
//   VideoOutput fed by the application's own player, drawn by the same
//   renderer;
// - the film alone in the ride's own film view (--child film): the same
//   window with the view the ride screen draws its film in, which asks the
//   player for RGB pictures on a software rasteriser as the ride does, so the
//   ride against it is what the overlays cost;
// - ffplay, where it is installed, on the same Mesa OpenGL with Mesa's own
//   settings (a rasteriser thread for every core); its pictures are
//   counted by bench_presentcount, loaded into it, at each SDL_RenderPresent
//   (ffplay presents once for each picture it shows), so nothing is added to
//   its work: no filter, no log line.
// Each repetition runs the ride, the minimal window, the film view and ffplay
// in turn, so a change in the load of the machine touches all four alike;
// VELOMIRA_BENCH_REPETITIONS (5) of them, and a table of the medians at the
// end, each with its spread (lowest-highest); the ratios are taken within
// each repetition.
// Every figure is watched from outside through /proc: processor seconds (all
// threads of the process) over a measuring window only, per picture
// delivered to the video output (to the screen for ffplay), and the window's
// frames per picture; and the ride's live map's paints, per change of its
// picture and per window frame, as the journey driver reads them off the
// map. The ride is measured in four windows of
// VELOMIRA_BENCH_PHASE_SECONDS (7) each, after a burst of power to reach its
// pace, 5 s of riding and 1.5 s of settling after each change: HUD, profile,
// street map and panels shown, then the film alone ("views bare"), at rest
// and then with four busy loops of this program beside it; the baselines at
// rest and under load the same way. The journey driver's own work is kept
// small: it keeps the items it finds instead of searching the window at each
// step, writes its report once a second, and what is left (two short lines
// on its standard output ten times a second) is counted in the ride's figure.
// Then the rider stops pedalling and rolls to a stop (about a minute); once
// no new picture has come for three seconds, the frames a second and the
// share of a core over VELOMIRA_BENCH_STILL_SECONDS (8).
// Before the ride, idle Home: the frames a second once its data arrived,
// over VELOMIRA_BENCH_HOME_SECONDS (6) after 2 s of settling.
// With VELOMIRA_BENCH_THREADS set, each measuring window also tells where its
// processor time went, by thread name (the main thread apart), from
// /proc/<pid>/task.
// The children run on the platform of the environment (offscreen unless
// QT_QPA_PLATFORM says otherwise). The offscreen platform draws no window
// frame after the first, so the figures want a virtual screen with software
// OpenGL, as the ride screen's video needs it:
//   QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1
//     xvfb-run -a -s "-screen 0 1920x1080x24" bench_appride
// The demo films are made on the first start of the demo service, in a
// temporary folder shared by the repetitions.
#include "ridudegui/ridescene/filmview.h"
#include "tests/app/programenvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoSink>

#include "util/desktop/displayhelpers.h"
#include "video/libavplayer.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef VELOMIRA_PRESENT_COUNTER
#define VELOMIRA_PRESENT_COUNTER ""
#endif

namespace {

constexpr int kDemoRideId = 9103; // the ride the journey's rider picks
constexpr qint64 kWarmUpMs = 5000; // riding at 200 W before the first window
constexpr qint64 kBaselineWarmUpMs = 3000;
constexpr qint64 kSettleMs = 1500; // after each change of views or load
constexpr qint64 kHomeSettleMs = 2000;
constexpr qint64 kStillAfterMs = 3000;
// At 1000 W instead of 200 W, so that the pace is reached in seconds and
// not in a minute.
constexpr qint64 kBurstMs = 5000;
constexpr int kBusyLoops = 4;

int envCount(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

int repetitions()
{
    return envCount("VELOMIRA_BENCH_REPETITIONS", 5);
}
qint64 phaseMs()
{
    return 1000LL * envCount("VELOMIRA_BENCH_PHASE_SECONDS", 7);
}
qint64 stillMs()
{
    return 1000LL * envCount("VELOMIRA_BENCH_STILL_SECONDS", 8);
}
qint64 homeMs()
{
    return 1000LL * envCount("VELOMIRA_BENCH_HOME_SECONDS", 6);
}

qint64 secondsSinceStart()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed() / 1000;
}

// How the run goes, on the standard error, each line with the seconds since the start.
template <typename... Args>
void progress(const char* format, Args... args)
{
    std::fprintf(stderr, "[%4lld s] ", static_cast<long long>(secondsSinceStart()));
    if constexpr (sizeof...(Args) == 0)
        std::fputs(format, stderr);
    else
        std::fprintf(stderr, format, args...);
    std::fputc('\n', stderr);
}

// ---- the fair baseline child: a minimal Qt Quick video window ----------------

// The film's own pictures a second, from its video stream.
double filmFrameRate(const QByteArray& path)
{
    AVFormatContext* format = nullptr;
    double rate = 0.0;
    if (avformat_open_input(&format, path.constData(), nullptr, nullptr) == 0) {
        if (avformat_find_stream_info(format, nullptr) >= 0) {
            const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
            if (stream >= 0)
                rate = av_q2d(format->streams[stream]->avg_frame_rate);
        }
        avformat_close_input(&format);
    }
    return rate > 0.0 ? rate : 30.0;
}

// Plays the film from start to end and again, through the application's
// player into a VideoOutput that fills the window, or into the ride's film
// view filling it and cut as the ride's is by default, at the given pictures
// a second; reports "ride-stats <ms> <pictures> <window frames>".
int runQuickPlayer(int argc, char** argv, const QByteArray& film, QSize size, double fps, bool filmView)
{
    // Drawn as the program draws its windows (buffers, rasteriser threads),
    // so that the ratios weigh the ride's overlays and not a setting of the
    // renderer.
    velomira::util::setWindowDrawing();
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.resize(size);
    window.setColor(Qt::black);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtMultimedia\nVideoOutput { fillMode: VideoOutput.Stretch }\n", QUrl());
    auto* output = qobject_cast<QQuickItem*>(component.create());
    if (!output) {
        std::printf("error video-output\n");
        return 1;
    }
    output->setParentItem(window.contentItem());
    // The film view lies over the VideoOutput, which shows only the pictures it hands on.
    velomira::ridudegui::FilmView* view = nullptr;
    if (filmView) {
        view = new velomira::ridudegui::FilmView(window.contentItem());
        view->setCropped(true);
        view->setYuvSink(output->property("videoSink").value<QVideoSink*>());
        QObject::connect(view, &velomira::ridudegui::FilmView::showsYuvChanged, output,
                         [view, output] { output->setVisible(view->showsYuv()); });
        output->setVisible(false);
    }
    const auto fill = [&window, output, view] {
        output->setSize(window.size());
        if (view)
            view->setSize(window.size());
    };
    fill();
    QObject::connect(&window, &QWindow::widthChanged, output, fill);
    QObject::connect(&window, &QWindow::heightChanged, output, fill);

    std::atomic<long long> pictures{0};
    std::atomic<long long> frames{0};
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&frames] { ++frames; }, Qt::DirectConnection);
    velomira::video::LibavPlayer player;
    if (view) {
        player.setVideoSink(view->videoSink());
        QObject::connect(view, &velomira::ridudegui::FilmView::rgbPicturesChanged, &player,
                         [view, &player] { player.setRgbPictures(view->rgbPictures()); });
    } else {
        player.setVideoOutput(output);
    }
    if (QVideoSink* sink = player.videoSink())
        QObject::connect(
            sink, &QVideoSink::videoFrameChanged, &window, [&pictures] { ++pictures; }, Qt::DirectConnection);
    QObject::connect(&player, &velomira::video::LibavPlayer::mediaStatusChanged, &player,
                     [&player](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia) {
                             player.setPosition(0);
                             player.play();
                         }
                     });
    player.setSource(QUrl::fromLocalFile(QString::fromLocal8Bit(film)));
    player.setPlaybackRate(fps / filmFrameRate(film));
    player.play();
    window.show();

    QElapsedTimer clock;
    clock.start();
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, &report, [&] {
        std::printf("ride-stats %lld %lld %lld\n", static_cast<long long>(clock.elapsed()), pictures.load(),
                    frames.load());
        std::fflush(stdout);
    });
    report.start(200);
    return app.exec();
}

// ---- the parent ---------------------------------------------------------------

struct Sample
{
    qint64 ms = 0; // the parent's clock, when the child's figures were read
    double cpuSeconds = 0; // the process's, all threads
    double rssMiB = 0;
    qint64 pictures = 0;
    qint64 windowFrames = 0;
    qint64 mapPaints = 0; // the ride's live map
    qint64 mapChanges = 0; // the changes of its picture
    // With VELOMIRA_BENCH_THREADS set: processor seconds by thread name, the
    // threads of one name together (a thread that ended is no longer in it).
    std::map<std::string, double> threads;
};

bool byThread()
{
    static const bool wanted = qEnvironmentVariableIsSet("VELOMIRA_BENCH_THREADS");
    return wanted;
}

void addThreads(qint64 pid, std::map<std::string, double>& threads)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (!comm.open(QIODevice::ReadOnly) || !schedstat.open(QIODevice::ReadOnly))
            continue;
        // The main thread apart from the threads that took its name.
        std::string name = comm.readAll().trimmed().toStdString();
        if (task.toLongLong() == pid)
            name += "(main)";
        threads[name] += double(schedstat.readAll().split(' ').value(0).toLongLong()) / 1e9;
    }
}

std::optional<Sample> sampleOf(qint64 pid, qint64 ms, qint64 pictures, qint64 windowFrames)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!stat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    Sample sample;
    sample.ms = ms;
    sample.pictures = pictures;
    sample.windowFrames = windowFrames;
    sample.cpuSeconds = double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    for (const QByteArray& row : status.readAll().split('\n')) {
        if (row.startsWith("VmRSS:"))
            sample.rssMiB = row.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    if (byThread())
        addThreads(pid, sample.threads);
    return sample;
}

// What a process did between two samples.
struct Span
{
    Sample first;
    Sample last;
    bool valid = false;

    qint64 pictures() const { return last.pictures - first.pictures; }
    qint64 frames() const { return last.windowFrames - first.windowFrames; }
    qint64 mapPaints() const { return last.mapPaints - first.mapPaints; }
    double mapPaintsPerChange() const
    {
        const qint64 changes = last.mapChanges - first.mapChanges;
        return changes > 0 ? double(mapPaints()) / double(changes) : 0.0;
    }
    double mapPaintsPerFrame() const { return frames() > 0 ? double(mapPaints()) / double(frames()) : 0.0; }
    double seconds() const { return double(last.ms - first.ms) / 1000.0; }
    double cpuMsPerPicture() const
    {
        return pictures() > 0 ? 1000.0 * (last.cpuSeconds - first.cpuSeconds) / double(pictures()) : 0.0;
    }
    double framesPerPicture() const { return pictures() > 0 ? double(frames()) / double(pictures()) : 0.0; }
    double picturesPerSecond() const { return seconds() > 0 ? double(pictures()) / seconds() : 0.0; }
    double framesPerSecond() const { return seconds() > 0 ? double(frames()) / seconds() : 0.0; }
    double cpuPercent() const { return seconds() > 0 ? 100.0 * (last.cpuSeconds - first.cpuSeconds) / seconds() : 0.0; }
};

// Busy loops on other threads of this program while they live, so the
// measured process shares the machine as it would beside other work.
class BusyLoops
{
public:
    void start()
    {
        if (!m_threads.empty())
            return;
        m_running = true;
        for (int i = 0; i < kBusyLoops; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long long spin = 0;
                while (m_running.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    void stop()
    {
        m_running = false;
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }
    ~BusyLoops() { stop(); }

private:
    std::atomic<bool> m_running{false};
    std::vector<std::thread> m_threads;
};

// The measuring windows of one process: after a warm-up, each phase is
// entered (views and load set), settles, then is measured.
struct PhasePlan
{
    std::string key;
    bool bare = false;
    bool load = false;
};

class Phases
{
public:
    Phases(std::vector<PhasePlan> plan, qint64 warmUpMs, std::function<void(const PhasePlan&)> enter)
        : m_plan(std::move(plan))
        , m_warmUpMs(warmUpMs)
        , m_enter(std::move(enter))
    {
    }

    // Takes the next sample of the process; true once every phase is measured.
    bool feed(const Sample& sample)
    {
        if (m_index >= m_plan.size())
            return true;
        // The warm-up counts from the first picture: a player takes its time to open its window.
        if (!m_started) {
            if (sample.pictures <= 0)
                return false;
            m_started = true;
            m_stageFrom = sample.ms;
        }
        if (!m_entered) {
            if (sample.ms - m_stageFrom < m_warmUpMs)
                return false;
            m_entered = true;
            m_measuring = false;
            m_stageFrom = sample.ms;
            m_enter(m_plan[m_index]);
            return false;
        }
        if (!m_measuring) {
            if (sample.ms - m_stageFrom >= kSettleMs) {
                m_measuring = true;
                m_spans[m_plan[m_index].key].first = sample;
            }
            return false;
        }
        Span& span = m_spans[m_plan[m_index].key];
        if (sample.ms - span.first.ms < phaseMs())
            return false;
        span.last = sample;
        span.valid = true;
        if (++m_index >= m_plan.size())
            return true;
        m_measuring = false;
        m_stageFrom = sample.ms;
        m_enter(m_plan[m_index]);
        return false;
    }

    const std::map<std::string, Span>& spans() const { return m_spans; }

private:
    std::vector<PhasePlan> m_plan;
    qint64 m_warmUpMs;
    std::function<void(const PhasePlan&)> m_enter;
    std::map<std::string, Span> m_spans;
    size_t m_index = 0;
    qint64 m_stageFrom = 0;
    bool m_started = false;
    bool m_entered = false;
    bool m_measuring = false;
};

// Reads a child's lines, split into words, each with the parent's clock,
// until `onLine` has what it waits for. With a present counter (ffplay,
// which prints nothing), a line "ride-stats <ms> <presents> <presents>" is
// made from the counter five times a second instead. Gives the child's
// error, or why the wait ended without it (`lateError` past `limitMs`);
// empty once `onLine` is done.
QString followChild(QProcess& child, qint64 limitMs, const QString& lateError, const QString& counterPath,
                    const std::function<bool(const QList<QByteArray>&, qint64)>& onLine)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        if (!counterPath.isEmpty()) {
            if (child.waitForFinished(200))
                return QStringLiteral("the player ended");
            QFile counter(counterPath);
            long long presents = 0;
            if (!counter.open(QIODevice::ReadOnly) || counter.read(reinterpret_cast<char*>(&presents), 8) != 8)
                return QStringLiteral("the present counter could not be read");
            const qint64 at = clock.elapsed();
            if (onLine(
                    {"ride-stats", QByteArray::number(at), QByteArray::number(presents), QByteArray::number(presents)},
                    at))
                return {};
            continue;
        }
        if (!child.canReadLine() && !child.waitForReadyRead(1000)) {
            if (child.state() == QProcess::NotRunning)
                return QStringLiteral("the program ended before its measures did");
            continue;
        }
        while (child.canReadLine()) {
            const QList<QByteArray> words = child.readLine().trimmed().split(' ');
            if (words.value(0) == "error")
                return QString::fromUtf8(words.value(1));
            if (onLine(words, clock.elapsed()))
                return {};
        }
    }
    return lateError;
}

// The ride's measuring windows, in this order in every repetition.
const std::vector<PhasePlan>& ridePhases()
{
    static const std::vector<PhasePlan> plan{{"shown-rest", false, false},
                                             {"bare-rest", true, false},
                                             {"shown-load", false, true},
                                             {"bare-load", true, true}};
    return plan;
}

const std::vector<PhasePlan>& baselinePhases()
{
    static const std::vector<PhasePlan> plan{{"rest", false, false}, {"load", false, true}};
    return plan;
}

// How long the ride lasts from its first picture: its windows, and the
// roll to a stop and the standing still, with time to spare.
qint64 plannedRideMs()
{
    return kWarmUpMs + qint64(ridePhases().size()) * (kSettleMs + phaseMs()) + 120000 + stillMs();
}

QProcessEnvironment homeEnvironment(const QDir& root)
{
    for (const char* name : {"config", "data", "cache", "home/Documents"})
        root.mkpath(QString::fromLatin1(name));
    QFile folders(root.filePath(QStringLiteral("config/user-dirs.dirs")));
    if (folders.open(QIODevice::WriteOnly))
        folders.write("XDG_DOCUMENTS_DIR=\"" + root.filePath(QStringLiteral("home/Documents")).toLocal8Bit() + "\"\n");
    folders.close();
    // Nothing leaves this machine: outside requests go to a port where nothing answers.
    QProcessEnvironment env = velomira::test::isolatedProgramEnvironment(root, QStringLiteral("http://127.0.0.1:9"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("ffmpeg"));
    return env;
}

// The demo's answers with the picked ride long enough for the whole ride at
// any pace the fixed power gives, and its film and pictures, made once.
void stop(QProcess& process)
{
    process.kill();
    process.waitForFinished(5000);
}

class DemoMaterial
{
public:
    static DemoMaterial& instance()
    {
        static DemoMaterial material;
        return material;
    }

    bool ready() const { return m_ready; }
    QString answers() const { return m_folder.filePath(QStringLiteral("answers")); }
    QString media() const { return m_folder.filePath(QStringLiteral("media")); }
    QString film() const { return QDir(media()).filePath(QStringLiteral("videos/ride-%1.mp4").arg(kDemoRideId)); }

    bool startService(const QString& demoFolder, QProcess& service, QString& address) const
    {
        service.setProcessEnvironment(homeEnvironment(QDir(demoFolder)));
        service.setProcessChannelMode(QProcess::SeparateChannels);
        service.setStandardErrorFile(QProcess::nullDevice());
        service.start(QStringLiteral(VELOMIRA_DEMO_SERVICE), {answers(), demoFolder});
        if (!service.waitForStarted(10000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (!service.canReadLine() && clock.elapsed() < 1800000 && service.state() == QProcess::Running)
            service.waitForReadyRead(1000);
        const int port = service.readLine().trimmed().toInt();
        address = QStringLiteral("http://127.0.0.1:%1").arg(port);
        return port > 0;
    }

private:
    DemoMaterial()
    {
        const QDir source(QStringLiteral(VELOMIRA_DEMO_ANSWERS));
        QDir(m_folder.path()).mkpath(QStringLiteral("answers"));
        for (const QString& name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), QDir(answers()).filePath(name));
        QFile rides(QDir(answers()).filePath(QStringLiteral("demo-rides.json")));
        if (!rides.open(QIODevice::ReadWrite))
            return;
        QJsonObject demo = QJsonDocument::fromJson(rides.readAll()).object();
        QJsonArray list = demo.value(QStringLiteral("rides")).toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            QJsonObject ride = list.at(i).toObject();
            if (ride.value(QStringLiteral("id")).toInt() == kDemoRideId) {
                // The course grows with the film (its loop's radius too), so
                // the video plays at the demo's own pace, about 1.3 on average.
                const int seconds = ride.value(QStringLiteral("seconds")).toInt();
                const int longer = int(plannedRideMs() / 1000) * 2 + 120;
                ride.insert(QStringLiteral("radius"),
                            qint64(ride.value(QStringLiteral("radius")).toInt()) * longer / std::max(1, seconds));
                ride.insert(QStringLiteral("seconds"), longer);
            }
            list.replace(i, ride);
        }
        demo.insert(QStringLiteral("rides"), list);
        rides.resize(0);
        rides.write(QJsonDocument(demo).toJson());
        rides.close();
        // The service makes the media into its demo folder on its first start.
        QProcess service;
        QString address;
        m_ready = startService(media(), service, address) && QFile::exists(film());
        stop(service);
    }

    QTemporaryDir m_folder;
    bool m_ready = false;
};

// The demo media both rides play, or none and the run's error.
DemoMaterial* readyMaterial(QString& error)
{
    DemoMaterial& material = DemoMaterial::instance();
    if (material.ready())
        return &material;
    error = QStringLiteral("the demo media could not be made (ffmpeg?)");
    return nullptr;
}

// The streaming device's segments in memory, from its latest diagnostic
// line in the program's log ("DIAG-DEV ... mem=[15..127]#113 ..."), in MiB.
double streamedSegmentsMiB(const QDir& root)
{
    QFile log(root.filePath(QStringLiteral("home/Documents/Velomira/velomira.log")));
    if (!log.open(QIODevice::ReadOnly))
        return 0.0;
    const QByteArray text = log.readAll();
    const qsizetype line = text.lastIndexOf("DIAG-DEV ");
    if (line < 0)
        return 0.0;
    const qsizetype mem = text.indexOf("mem=[", line);
    const qsizetype count = mem < 0 ? -1 : text.indexOf("]#", mem);
    if (count < 0)
        return 0.0;
    const qsizetype end = text.indexOf(' ', count);
    // Segments are 1 MiB; only the film's last is shorter.
    return text.mid(count + 2, end - count - 2).toDouble();
}


// One repetition's figures of one process.
struct Run
{
    QString error;
    std::map<std::string, Span> spans; // by phase
    Span home; // idle Home, the ride only
    Span still; // standing still, the ride only
    double rssMiB = 0; // at the end of the last window
    double streamWindowMiB = 0; // the ride's streamed film segments in memory
    QSize window;
    double picturesPerSecond = 0; // at rest, HUD shown: the baselines' pace
};

// An order to the journey's rider, on its standard input.
void order(QProcess& program, const char* line)
{
    program.write(line);
    program.waitForBytesWritten(1000);
}

// The ride: idle Home; then, after a short burst of power to reach the
// ride's pace in seconds rather than a minute, the four windows at 200 W;
// then the rider stops pedalling, rolls to a stop and stands still. (The
// ride's clock starts only once the rider rides, so the standing still
// comes at the end, after the minute of rolling.)
Run watchRide(QProcess& program, BusyLoops& load)
{
    Run run;
    std::optional<Sample> homeFirst;
    std::optional<Sample> homeLast;
    Phases phases(ridePhases(), kWarmUpMs, [&](const PhasePlan& phase) {
        progress("  %s", phase.key.c_str());
        order(program, phase.bare ? "views bare\n" : "views full\n");
        if (phase.load)
            load.start();
        else
            load.stop();
    });
    enum Stage { Burst, Riding, Stopping } stage = Burst;
    qint64 stageFrom = -1;
    std::optional<Sample> lastPicture; // when the last new picture came
    run.error =
        followChild(program, 600000, QStringLiteral("the ride did not reach its end in time"), QString(),
                    [&](const QList<QByteArray>& words, qint64 at) {
                        const QByteArray& what = words.value(0);
                        if (what == "window") {
                            progress("  the ride screen");
                            run.window = QSize(words.value(1).toInt(), words.value(2).toInt());
                            order(program, "views full\npower 1000\n");
                            return false;
                        }
                        if (what == "views" && (words.value(3) != "1" || words.value(5) != "1")) {
                            progress("  the driver did not find the ride's views: %s", words.join(' ').constData());
                            return false;
                        }
                        if (what == "home-stats") {
                            const std::optional<Sample> sample = sampleOf(
                                program.processId(), words.value(1).toLongLong(), 0, words.value(2).toLongLong());
                            if (sample && !homeFirst && sample->ms >= kHomeSettleMs)
                                homeFirst = sample;
                            if (sample && homeFirst)
                                homeLast = sample;
                            return false;
                        }
                        if (what != "ride-stats")
                            return false;
                        std::optional<Sample> sample =
                            sampleOf(program.processId(), at, words.value(2).toLongLong(), words.value(3).toLongLong());
                        if (!sample)
                            return false;
                        sample->mapPaints = words.value(4).toLongLong();
                        sample->mapChanges = words.value(5).toLongLong();
                        if (stage == Burst) {
                            if (stageFrom < 0)
                                stageFrom = at;
                            if (at - stageFrom < kBurstMs)
                                return false;
                            order(program, "power 200\n");
                            stage = Riding;
                        }
                        if (stage == Riding) {
                            if (!phases.feed(*sample))
                                return false;
                            load.stop();
                            run.rssMiB = sample->rssMiB;
                            progress("  the rider stops pedalling");
                            order(program, "views full\npower 0\n");
                            stage = Stopping;
                            stageFrom = at;
                            return false;
                        }
                        if (!lastPicture || sample->pictures != lastPicture->pictures) {
                            lastPicture = sample;
                            run.still.valid = false;
                            if (at - stageFrom > 150000) {
                                progress("  the rider did not come to a stop in time");
                                return true;
                            }
                            return false;
                        }
                        if (!run.still.valid && sample->ms - lastPicture->ms >= kStillAfterMs) {
                            progress("  standing still");
                            run.still.first = *sample;
                            run.still.valid = true;
                        }
                        if (run.still.valid && sample->ms - run.still.first.ms >= stillMs()) {
                            run.still.last = *sample;
                            return true;
                        }
                        return false;
                    });
    load.stop();
    run.spans = phases.spans();
    if (run.error.isEmpty() && run.spans.size() < ridePhases().size())
        run.error = QStringLiteral("the ride's windows were not measured");
    run.still.valid = run.still.valid && run.still.last.ms > run.still.first.ms;
    if (homeFirst && homeLast && homeLast->ms > homeFirst->ms)
        run.home = Span{*homeFirst, *homeLast, true};
    if (const auto found = run.spans.find("shown-rest"); found != run.spans.end())
        run.picturesPerSecond = found->second.picturesPerSecond();
    return run;
}

Run rideTheApplication(BusyLoops& load)
{
    Run run;
    DemoMaterial* const material = readyMaterial(run.error);
    if (!material)
        return run;
    QTemporaryDir folder;
    const QDir root(folder.path());
    for (const char* sub : {"videos", "pictures"})
        QFile::link(QDir(material->media()).filePath(QString::fromLatin1(sub)), root.filePath(QString::fromLatin1(sub)));
    QProcess service;
    QString address;
    if (!material->startService(folder.path(), service, address)) {
        run.error = QStringLiteral("the demo service did not start");
        return run;
    }
    QProcessEnvironment env = homeEnvironment(root);
    env.insert(QStringLiteral("VELOMIRA_API_URL"), address);
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VELOMIRA_JOURNEY_PLUGINS));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("velomirajourney"));
    env.insert(QStringLiteral("VELOMIRA_JOURNEY"), QStringLiteral("bench-ride"));
    env.insert(QStringLiteral("VELOMIRA_JOURNEY_HOME_SECONDS"), QString::number((kHomeSettleMs + homeMs()) / 1000 + 1));
    env.insert(QStringLiteral("VELOMIRA_JOURNEY_REPORT"), root.filePath(QStringLiteral("journey.json")));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.setStandardErrorFile(root.filePath(QStringLiteral("program.err")));
    program.start(QStringLiteral(VELOMIRA_PROGRAM), {QStringLiteral("--windowed")});
    if (!program.waitForStarted(10000)) {
        run.error = QStringLiteral("the program did not start");
        return run;
    }
    run = watchRide(program, load);
    run.streamWindowMiB = streamedSegmentsMiB(root);
    stop(program);
    stop(service);
    // The program's log and folders, to see what happened.
    if (qEnvironmentVariableIsSet("VELOMIRA_BENCH_KEEP") || !run.error.isEmpty()) {
        folder.setAutoRemove(false);
        progress("  the program's folder is kept in %s", qPrintable(folder.path()));
    }
    return run;
}

QString ffplayPath()
{
    static const QString path = QStandardPaths::findExecutable(QStringLiteral("ffplay"));
    return path;
}

// A baseline ("quick", "film" or "ffplay"): the same film at the ride's size and pace, at rest and under load.
Run rideTheBaseline(const QString& kind, QSize size, double fps, BusyLoops& load)
{
    Run run;
    DemoMaterial* const material = readyMaterial(run.error);
    if (!material)
        return run;
    QTemporaryDir folder;
    QProcessEnvironment env = homeEnvironment(QDir(folder.path()));
    QString counterPath;
    QProcess child;
    if (kind == QLatin1String("ffplay")) {
        // Its present counter: eight bytes of zeros it maps and counts in.
        counterPath = folder.filePath(QStringLiteral("presents"));
        QFile counter(counterPath);
        if (!counter.open(QIODevice::WriteOnly) || counter.write(QByteArray(8, '\0')) != 8) {
            run.error = QStringLiteral("the present counter could not be made");
            return run;
        }
        counter.close();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELOMIRA_PRESENT_COUNTER));
        env.insert(QStringLiteral("VELOMIRA_BENCH_PRESENT_COUNT"), counterPath);
        child.setProcessEnvironment(env);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setStandardErrorFile(folder.filePath(QStringLiteral("ffplay.err")));
        // The film slowed or sped to the ride's pace by its time stamps alone
        // (setpts touches no picture); no sound, no statistics line. The film
        // is its own clock, as it is the application's: against ffplay's
        // outside clock the stretched time stamps have it drop nearly every
        // picture as late.
        const double stretch = filmFrameRate(material->film().toLocal8Bit()) / fps;
        child.start(ffplayPath(),
                    {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-nostats"), QStringLiteral("-an"), QStringLiteral("-sn"), QStringLiteral("-sync"),
                     QStringLiteral("video"), QStringLiteral("-loop"), QStringLiteral("0"), QStringLiteral("-x"),
                     QString::number(size.width()), QStringLiteral("-y"), QString::number(size.height()),
                     QStringLiteral("-vf"), QStringLiteral("setpts=%1*PTS").arg(stretch, 0, 'f', 6), material->film()});
    } else {
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), kind, material->film(), QString::number(size.width()),
                     QString::number(size.height()), QString::number(fps)});
    }
    if (!child.waitForStarted(10000)) {
        run.error = QStringLiteral("the %1 player did not start").arg(kind);
        return run;
    }
    Phases phases(baselinePhases(), kBaselineWarmUpMs, [&load](const PhasePlan& phase) {
        progress("  %s", phase.key.c_str());
        if (phase.load)
            load.start();
        else
            load.stop();
    });
    double rss = 0;
    run.error = followChild(child, 300000, QStringLiteral("the %1 player did not report in time").arg(kind),
                            counterPath, [&](const QList<QByteArray>& words, qint64 at) {
                                if (words.value(0) != "ride-stats")
                                    return false;
                                const std::optional<Sample> sample = sampleOf(
                                    child.processId(), at, words.value(2).toLongLong(), words.value(3).toLongLong());
                                if (!sample)
                                    return false;
                                rss = sample->rssMiB;
                                return phases.feed(*sample);
                            });
    load.stop();
    run.spans = phases.spans();
    run.rssMiB = rss;
    run.window = size;
    stop(child);
    return run;
}

// ---- the table -------------------------------------------------------------

// Every repetition's value of each figure, by figure and column.
using Column = std::map<std::string, std::vector<double>>;
// "ride", "quick", "film", "ffplay", "ride/quick", "ride/film", "ride/ffplay"
std::map<std::string, Column> g_values;

void keep(const std::string& column, const std::string& figure, double value)
{
    g_values[column][figure].push_back(value);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// "57.8 (55.1-60.2)": the median and the lowest and highest; empty without values.
std::string cell(const std::string& column, const std::string& figure, int decimals)
{
    const auto found = g_values[column].find(figure);
    if (found == g_values[column].end() || found->second.empty())
        return {};
    const std::vector<double>& values = found->second;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char text[96];
    if (values.size() == 1)
        std::snprintf(text, sizeof text, "%.*f", decimals, values.front());
    else
        std::snprintf(text, sizeof text, "%.*f (%.*f-%.*f)", decimals, median(values), decimals, *low, decimals, *high);
    return text;
}

// Where a window's processor time went, by thread name, in ms a picture.
void reportThreads(const char* who, const std::string& key, const Span& span)
{
    if (!byThread() || span.pictures() <= 0)
        return;
    std::vector<std::pair<double, std::string>> rows;
    double named = 0;
    for (const auto& [name, seconds] : span.last.threads) {
        const auto before = span.first.threads.find(name);
        const double ms =
            1000.0 * (seconds - (before != span.first.threads.end() ? before->second : 0.0)) / double(span.pictures());
        named += ms;
        rows.emplace_back(ms, name);
    }
    std::sort(rows.rbegin(), rows.rend());
    QByteArray text;
    for (const auto& [ms, name] : rows) {
        if (ms >= 0.05)
            text += ' ' + QByteArray::fromStdString(name) + '=' + QByteArray::number(ms, 'f', 2);
    }
    progress("  threads %s %s: %.2f ms a picture, of which threads that ended %.2f;%s", who, key.c_str(),
             span.cpuMsPerPicture(), span.cpuMsPerPicture() - named, text.constData());
}

void keepRepetition(const Run& ride, const Run& quick, const Run& film, const std::optional<Run>& ffplay)
{
    for (const auto& [who, run] : {std::pair{"ride", &ride}, std::pair{"quick", &quick}, std::pair{"film", &film}}) {
        for (const auto& [key, span] : run->spans)
            reportThreads(who, key, span);
    }
    const auto spanOf = [](const Run& run, const std::string& key) -> const Span* {
        const auto found = run.spans.find(key);
        return found != run.spans.end() && found->second.valid && found->second.pictures() > 0 ? &found->second
                                                                                               : nullptr;
    };
    for (const PhasePlan& phase : ridePhases()) {
        const Span* mine = spanOf(ride, phase.key);
        const std::string baselineKey = phase.load ? "load" : "rest";
        const Span* theirs = spanOf(quick, baselineKey);
        const Span* films = spanOf(film, baselineKey);
        const Span* ffplays = ffplay ? spanOf(*ffplay, baselineKey) : nullptr;
        if (mine) {
            keep("ride", "cpu " + phase.key, mine->cpuMsPerPicture());
            keep("ride", "fpp " + phase.key, mine->framesPerPicture());
            keep("ride", "pps " + phase.key, mine->picturesPerSecond());
            keep("ride", "pct " + phase.key, mine->cpuPercent());
            if (!phase.bare) {
                keep("ride", "map per change " + phase.key, mine->mapPaintsPerChange());
                keep("ride", "map per frame " + phase.key, mine->mapPaintsPerFrame());
            }
        }
        if (theirs && mine)
            keep("ride/quick", "cpu " + phase.key, mine->cpuMsPerPicture() / theirs->cpuMsPerPicture());
        if (films && mine)
            keep("ride/film", "cpu " + phase.key, mine->cpuMsPerPicture() / films->cpuMsPerPicture());
        if (ffplays && mine)
            keep("ride/ffplay", "cpu " + phase.key, mine->cpuMsPerPicture() / ffplays->cpuMsPerPicture());
        if (phase.bare)
            continue; // the baselines' figures once for each load
        for (const auto& [column, span] :
             {std::pair{std::string("quick"), theirs}, std::pair{std::string("film"), films},
              std::pair{std::string("ffplay"), ffplays}}) {
            if (!span)
                continue;
            keep(column, "cpu " + phase.key, span->cpuMsPerPicture());
            keep(column, "fpp " + phase.key, span->framesPerPicture());
            keep(column, "pps " + phase.key, span->picturesPerSecond());
            keep(column, "pct " + phase.key, span->cpuPercent());
            // The baselines draw the film alone: the same figures stand beside the bare ride.
            const std::string bare = phase.load ? "bare-load" : "bare-rest";
            keep(column, "cpu " + bare, span->cpuMsPerPicture());
            keep(column, "fpp " + bare, span->framesPerPicture());
            keep(column, "pps " + bare, span->picturesPerSecond());
            keep(column, "pct " + bare, span->cpuPercent());
        }
    }
    if (ride.still.valid) {
        keep("ride", "still fps", ride.still.framesPerSecond());
        keep("ride", "still pct", ride.still.cpuPercent());
    }
    if (ride.home.valid) {
        keep("ride", "home fps", ride.home.framesPerSecond());
        keep("ride", "home pct", ride.home.cpuPercent());
    }
    keep("ride", "rss", ride.rssMiB);
    keep("ride", "stream", ride.streamWindowMiB);
    keep("ride", "rss less stream", ride.rssMiB - ride.streamWindowMiB);
    keep("quick", "rss", quick.rssMiB);
    keep("quick", "rss less stream", quick.rssMiB);
    keep("film", "rss", film.rssMiB);
    keep("film", "rss less stream", film.rssMiB);
    if (ffplay) {
        keep("ffplay", "rss", ffplay->rssMiB);
        keep("ffplay", "rss less stream", ffplay->rssMiB);
    }
}

// The medians of the repetitions, the ride screen beside its three baselines,
// as a Markdown table (the README's).
void printTable(int repetitionCount, bool haveFfplay)
{
    std::printf(
        "\nMedians of %d repetitions (lowest-highest), each one the ride, the minimal window, the film view and %s in "
        "turn:\n\n",
        repetitionCount, haveFfplay ? "ffplay" : "(ffplay is not installed: its column is left out)");
    std::printf("| figure | ride screen | minimal window | film view | ffplay | ride / minimal | ride / film view | "
                "ride / ffplay |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- | --- |\n");
    const auto row = [haveFfplay](const std::string& label, const std::string& figure, int decimals,
                                  bool ratios = true) {
        const std::string ride = cell("ride", figure, decimals);
        if (ride.empty())
            return;
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", label.c_str(), ride.c_str(),
                    cell("quick", figure, decimals).c_str(), cell("film", figure, decimals).c_str(),
                    haveFfplay ? cell("ffplay", figure, decimals).c_str() : "not installed",
                    ratios ? cell("ride/quick", figure, 2).c_str() : "",
                    ratios ? cell("ride/film", figure, 2).c_str() : "",
                    ratios && haveFfplay ? cell("ride/ffplay", figure, 2).c_str() : "");
    };
    const std::map<std::string, std::string> names{{"shown-rest", "HUD, profile, map shown, at rest"},
                                                   {"bare-rest", "overlays hidden, at rest"},
                                                   {"shown-load", "HUD, profile, map shown, 4 busy loops"},
                                                   {"bare-load", "overlays hidden, 4 busy loops"}};
    for (const PhasePlan& phase : ridePhases())
        row("processor ms per delivered picture, " + names.at(phase.key), "cpu " + phase.key, 1);
    for (const PhasePlan& phase : ridePhases())
        row("window frames per picture, " + names.at(phase.key), "fpp " + phase.key, 2, false);
    for (const PhasePlan& phase : ridePhases())
        row("pictures a second, " + names.at(phase.key), "pps " + phase.key, 1, false);
    for (const PhasePlan& phase : ridePhases())
        row("% of a core, " + names.at(phase.key), "pct " + phase.key, 0, false);
    for (const PhasePlan& phase : ridePhases()) {
        if (phase.bare)
            continue;
        row("map paints per change of its picture, " + names.at(phase.key), "map per change " + phase.key, 2, false);
        row("map paints per window frame, " + names.at(phase.key), "map per frame " + phase.key, 2, false);
    }
    row("standing still: window frames a second", "still fps", 2, false);
    row("standing still: % of a core", "still pct", 1, false);
    row("idle Home after its data arrived: window frames a second", "home fps", 2, false);
    row("idle Home after its data arrived: % of a core", "home pct", 1, false);
    row("resident memory at the end of the last window, MiB", "rss", 0, false);
    row("of which the streamed film's segments, MiB", "stream", 0, false);
    row("resident memory less those segments, MiB", "rss less stream", 0, false);
    std::fflush(stdout);
}

// The whole comparison, interleaved: each repetition rides, then plays the
// film in the minimal window, in the film view, then in ffplay. The time reported is the
// ride's processor time per picture with everything shown, at rest.
void BM_Ride_Interleaved(benchmark::State& state)
{
    BusyLoops load;
    int done = 0;
    const bool haveFfplay = !ffplayPath().isEmpty();
    for (auto _ : state) {
        for (int repetition = 1; repetition <= repetitions(); ++repetition) {
            progress("repetition %d: the ride", repetition);
            const Run ride = rideTheApplication(load);
            if (!ride.error.isEmpty()) {
                state.SkipWithError(ride.error.toUtf8().constData());
                return;
            }
            const QSize size = ride.window.isValid() ? ride.window : QSize(1280, 800);
            const double fps = ride.picturesPerSecond > 0 ? ride.picturesPerSecond : 30.0;
            progress("repetition %d: the minimal window at %dx%d, %.1f pictures a second", repetition, size.width(),
                     size.height(), fps);
            const Run quick = rideTheBaseline(QStringLiteral("quick"), size, fps, load);
            if (!quick.error.isEmpty()) {
                state.SkipWithError(quick.error.toUtf8().constData());
                return;
            }
            progress("repetition %d: the film view", repetition);
            const Run film = rideTheBaseline(QStringLiteral("film"), size, fps, load);
            if (!film.error.isEmpty()) {
                state.SkipWithError(film.error.toUtf8().constData());
                return;
            }
            std::optional<Run> ffplay;
            if (haveFfplay) {
                progress("repetition %d: ffplay", repetition);
                ffplay = rideTheBaseline(QStringLiteral("ffplay"), size, fps, load);
                if (!ffplay->error.isEmpty()) {
                    state.SkipWithError(ffplay->error.toUtf8().constData());
                    return;
                }
            }
            keepRepetition(ride, quick, film, ffplay);
            ++done;
        }
        const auto figure = [](const std::string& column, const std::string& name) {
            const auto found = g_values[column].find(name);
            return found == g_values[column].end() ? 0.0 : median(found->second);
        };
        state.SetIterationTime(figure("ride", "cpu shown-rest") / 1000.0);
        state.counters["cpu_ms_per_picture"] = figure("ride", "cpu shown-rest");
        state.counters["vs_minimal"] = figure("ride/quick", "cpu shown-rest");
        state.counters["vs_film_view"] = figure("ride/film", "cpu shown-rest");
        if (haveFfplay)
            state.counters["vs_ffplay"] = figure("ride/ffplay", "cpu shown-rest");
        state.counters["frames_per_picture"] = figure("ride", "fpp shown-rest");
        state.counters["frames_per_picture_load"] = figure("ride", "fpp shown-load");
        state.counters["map_paints_per_change"] = figure("ride", "map per change shown-rest");
        state.counters["still_frames_per_s"] = figure("ride", "still fps");
        state.counters["still_cpu_pct"] = figure("ride", "still pct");
        state.counters["idle_home_frames_per_s"] = figure("ride", "home fps");
    }
    printTable(done, haveFfplay);
}

BENCHMARK(BM_Ride_Interleaved)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 5 < argc; ++i) {
        const bool film = std::strcmp(argv[i + 1], "film") == 0;
        if (std::strcmp(argv[i], "--child") == 0 && (film || std::strcmp(argv[i + 1], "quick") == 0))
            return runQuickPlayer(argc, argv, QByteArray(argv[i + 2]),
                                  QSize(std::atoi(argv[i + 3]), std::atoi(argv[i + 4])), std::atof(argv[i + 5]), film);
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
