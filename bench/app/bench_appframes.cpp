// What the running application costs while the rider does nothing, and how
// soon its window stands: the whole application (composition root, start-up
// sequence, main window) over the demo service, beside a minimal QML window
// as the baseline of the same run.
//
// Every figure is one program of its own: this one, started again with
// --child <mode>, in a fresh home folder with a fresh demo service, so that
// start-up counts from exec and no run finds the caches of the one before.
// - BM_FirstFrame_*: wall time from starting the program to its window's
//   first frame (frameSwapped); the peak resident memory at that frame.
// - BM_IdleFrames_*: frames the window draws per second, counted through
//   frameSwapped after VELOMIRA_BENCH_SETTLE_SECONDS (2) without input, over
//   VELOMIRA_BENCH_IDLE_SECONDS (20), on the Home, Rides, Challenges, Training
//   and Settings pages; the page is opened VELOMIRA_BENCH_OPEN_SECONDS (0)
//   after the first frame, the start page shown until then, as a rider who looks at
//   another page a while after the start.
// - BM_IdleFrames_Terms: a fresh start left on the terms, which wait for the
//   rider over the splash: the frames of all the program's windows per second,
//   counted from VELOMIRA_BENCH_SETTLE_SECONDS after the terms stand, over
//   VELOMIRA_BENCH_IDLE_SECONDS.
// - BM_HomeSoak_MainWindow: the main window left on Home for
//   VELOMIRA_BENCH_SOAK_SECONDS (600) with the demo service answering; its
//   peak resident memory then against its own figure at the first frame.
// The children run on the platform of the environment (offscreen unless
// QT_QPA_PLATFORM says otherwise). The offscreen platform draws no frame
// after the first, so the idle figures want a virtual screen:
//   xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb bench_appframes
#include "app/applicationrun.h"
#include "app/applicationstate.h"
#include "app/startupsequence.h"
#include "bench/support/benchratio.h"
#include "config/credentialstore.h"
#include "config/velomirasettings.h"
#include "maingui/mainwindow.h"
#include "tests/app/agreeingrider.h"
#include "tests/support/sensor/fakesensorhub.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kPageRides = 0;
constexpr int kPageHome = 3;
constexpr int kPageChallenges = 4;
constexpr int kPageTraining = 5;
constexpr int kPageSettings = 6;

int envSeconds(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

int openSeconds()
{
    return envSeconds("VELOMIRA_BENCH_OPEN_SECONDS", 0);
}

long long statusKiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

long long peakRssKiB() { return statusKiB("VmHWM:"); }
long long currentRssKiB() { return statusKiB("VmRSS:"); }

// ---- the child: one program run --------------------------------------------

// Counts the frames of one window on its render thread and reports, on
// standard output, the first one and then the count over the idle time.
class FrameWatch
{
public:
    enum Mode { FirstFrame, Idle, Soak };

    FrameWatch(QQuickWindow* window, Mode mode, std::function<void()> beforeIdle)
        : m_mode(mode), m_beforeIdle(std::move(beforeIdle))
    {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [this] {
                m_frames.fetch_add(1);
                if (!m_first.exchange(true))
                    QMetaObject::invokeMethod(qApp, [this] { firstFrame(); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    }

private:
    void firstFrame()
    {
        std::printf("first-frame rss %lld\n", peakRssKiB());
        std::fflush(stdout);
        if (m_mode == FirstFrame)
            _exit(0);
        if (m_mode == Soak) {
            if (m_beforeIdle)
                m_beforeIdle();
            QTimer::singleShot(envSeconds("VELOMIRA_BENCH_SOAK_SECONDS", 600) * 1000, qApp, [] {
                std::printf("soak rss %lld now %lld\n", peakRssKiB(), currentRssKiB());
                std::fflush(stdout);
                _exit(0);
            });
            return;
        }
        QTimer::singleShot(openSeconds() * 1000, qApp, [this] {
            if (m_beforeIdle)
                m_beforeIdle();
            settleThenCount();
        });
    }

    void settleThenCount()
    {
        QTimer::singleShot(envSeconds("VELOMIRA_BENCH_SETTLE_SECONDS", 2) * 1000, qApp, [this] {
            m_frames.store(0);
            m_clock.start();
            QTimer::singleShot(envSeconds("VELOMIRA_BENCH_IDLE_SECONDS", 20) * 1000, qApp, [this] {
                const long long frames = m_frames.load();
                std::printf("frames %lld ms %lld\n", frames, static_cast<long long>(m_clock.elapsed()));
                std::fflush(stdout);
                _exit(0);
            });
        });
    }

    const Mode m_mode;
    std::function<void()> m_beforeIdle;
    std::atomic<long long> m_frames{0};
    std::atomic<bool> m_first{false};
    QElapsedTimer m_clock;
};

// Counts the frames of every window of the program, the splash's and the
// dialogs' too, once a modal dialog waits for the rider; reports like FrameWatch.
class AllWindowsWatch
{
public:
    AllWindowsWatch()
    {
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { poll(); });
        m_poll.start(100);
    }

private:
    void poll()
    {
        bool dialogUp = false;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            auto* quick = qobject_cast<QQuickWindow*>(window);
            if (quick && !m_watched.contains(quick)) {
                m_watched.insert(quick);
                QObject::connect(
                    quick, &QQuickWindow::frameSwapped, quick, [this] { m_frames.fetch_add(1); }, Qt::DirectConnection);
            }
            dialogUp = dialogUp || (window->isVisible() && window->modality() != Qt::NonModal);
        }
        if (!dialogUp || m_started)
            return;
        m_started = true;
        QTimer::singleShot(envSeconds("VELOMIRA_BENCH_SETTLE_SECONDS", 2) * 1000, qApp, [this] {
            m_frames.store(0);
            m_clock.start();
            QTimer::singleShot(envSeconds("VELOMIRA_BENCH_IDLE_SECONDS", 20) * 1000, qApp, [this] {
                std::printf("frames %lld ms %lld\n", m_frames.load(), static_cast<long long>(m_clock.elapsed()));
                std::fflush(stdout);
                _exit(0);
            });
        });
    }

    QTimer m_poll;
    QSet<QQuickWindow*> m_watched;
    std::atomic<long long> m_frames{0};
    bool m_started = false;
    QElapsedTimer m_clock;
};

const char* const kMinimalWindow = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    title: "Velomira"
    Label { anchors.centerIn: parent; text: "Velomira" }
}
)";

int runChild(int argc, char** argv, const QString& mode)
{
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationDomain(QStringLiteral("com.velomira"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velomira Virtual Technologies"));
    QCoreApplication::setApplicationName(QStringLiteral("Velomira"));
    const FrameWatch::Mode watchMode = mode.startsWith(QLatin1String("idle-"))   ? FrameWatch::Idle
                                       : mode.startsWith(QLatin1String("soak-")) ? FrameWatch::Soak
                                                                                 : FrameWatch::FirstFrame;
    std::unique_ptr<FrameWatch> watch;

    if (mode.endsWith(QLatin1String("minimal"))) {
        QQmlApplicationEngine engine;
        engine.loadData(QByteArray(kMinimalWindow));
        auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (!window)
            return 1;
        watch = std::make_unique<FrameWatch>(window, watchMode, nullptr);
        return app.exec();
    }

    const int page = mode.endsWith(QLatin1String("-home"))         ? kPageHome
                     : mode.endsWith(QLatin1String("-challenges")) ? kPageChallenges
                     : mode.endsWith(QLatin1String("-training"))   ? kPageTraining
                     : mode.endsWith(QLatin1String("-settings"))   ? kPageSettings
                                                                   : kPageRides;
    const QString home = QDir::homePath();
    const bool terms = mode.endsWith(QLatin1String("-terms"));
    velomira::config::VelomiraSettings::noteStoreStateAtStartup();
    // The sign-in and the first-run wizard are other journeys; this one is a
    // rider who has been here before, or on a first start one who has not
    // answered the terms yet.
    if (!terms)
        velomira::test::seedDemoRider(QStringLiteral(VELOMIRA_DEMO_ANSWERS));
    auto state = std::make_unique<velomira::app::ApplicationState>(
        false, velomira::app::ApplicationState::Folders{QDir(home).filePath(QStringLiteral("Documents/Velomira/")),
                                                         QDir(home).filePath(QStringLiteral("cache"))},
        std::make_unique<velomira::config::MemoryCredentialStore>(), nullptr,
        qEnvironmentVariable("VELOMIRA_API_URL") + QStringLiteral("/appcast.xml"));
    velomira::test::FakeSensorHub ant;
    velomira::test::FakeSensorHub ble;
    velomira::app::RunOptions options = velomira::test::agreeingRiderOptions(ant, ble);
    std::unique_ptr<AllWindowsWatch> allWindows;
    if (terms) {
        options.startupDialogs = nullptr; // the terms are shown and left unanswered
        allWindows = std::make_unique<AllWindowsWatch>();
    }
    options.mainWindowShown = [&watch, watchMode, page](velomira::maingui::MainWindow& window) {
        auto* shell = qobject_cast<QQuickWindow*>(window.shellRoot());
        if (!shell) {
            std::printf("error no-shell\n");
            std::fflush(stdout);
            _exit(1);
        }
        watch = std::make_unique<FrameWatch>(shell, watchMode,
                                             [shell, page] { shell->setProperty("normalPage", page); });
    };
    return velomira::app::runApplication(app, std::move(state), std::move(options));
}

// ---- the parent: the benchmarks ------------------------------------------

struct ChildRun
{
    QString error;
    double firstFrameMs = 0;
    double peakRssMiB = 0;
    double frames = 0;
    double idleMs = 0;
    double soakPeakRssMiB = 0;
    double soakRssMiB = 0;
};

// The demo videos and pictures take the demo service a minute or more to
// make; they are made once per benchmark program and each run's fresh demo
// folder links to them, so a run still starts from a fresh rider.
QString demoMediaFolder()
{
    static QTemporaryDir media;
    static bool made = false;
    if (made)
        return media.path();
    made = true;
    QProcess service;
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(QStringLiteral(VELOMIRA_DEMO_SERVICE), {QStringLiteral(VELOMIRA_DEMO_ANSWERS), media.path()});
    if (!service.waitForStarted(10000) || !service.waitForReadyRead(600000))
        std::fprintf(stderr, "the demo service did not make its media\n");
    service.kill();
    service.waitForFinished(5000);
    return media.path();
}

void linkDemoMedia(const QDir& demo)
{
    const QDir media(demoMediaFolder());
    for (const QString& folder : {QStringLiteral("videos"), QStringLiteral("pictures")}) {
        demo.mkpath(folder);
        const QDir from(media.filePath(folder));
        for (const QString& name : from.entryList(QDir::Files))
            QFile::link(from.filePath(name), demo.filePath(folder + QLatin1Char('/') + name));
    }
}

ChildRun runProgram(const QString& mode)
{
    ChildRun run;
    QTemporaryDir home;
    const QDir root(home.path());
    for (const char* name : {"config", "data", "cache", "videos", "Documents"})
        root.mkpath(QString::fromLatin1(name));
    if (!mode.endsWith(QLatin1String("minimal")))
        linkDemoMedia(QDir(root.filePath(QStringLiteral("videos"))));
    QFile folders(root.filePath(QStringLiteral("config/user-dirs.dirs")));
    if (folders.open(QIODevice::WriteOnly))
        folders.write("XDG_DOCUMENTS_DIR=\"" + root.filePath(QStringLiteral("Documents")).toLocal8Bit() + "\"\n");
    folders.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("ffmpeg"));

    QProcess service;
    if (!mode.endsWith(QLatin1String("minimal"))) {
        service.setProcessEnvironment(env);
        service.start(QStringLiteral(VELOMIRA_DEMO_SERVICE),
                      {QStringLiteral(VELOMIRA_DEMO_ANSWERS), root.filePath(QStringLiteral("videos"))});
        if (!service.waitForStarted(10000) || !service.waitForReadyRead(30000)) {
            run.error = QStringLiteral("the demo service did not start");
            return run;
        }
        env.insert(QStringLiteral("VELOMIRA_API_URL"),
                   QStringLiteral("http://127.0.0.1:%1").arg(service.readLine().trimmed().toInt()));
    }

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    const bool soak = mode.startsWith(QLatin1String("soak-"));
    const int limitMs = 60000
                        + 1000
                              * (soak ? envSeconds("VELOMIRA_BENCH_SOAK_SECONDS", 600)
                                      : openSeconds() + envSeconds("VELOMIRA_BENCH_SETTLE_SECONDS", 2)
                                            + envSeconds("VELOMIRA_BENCH_IDLE_SECONDS", 20));
    bool done = false;
    while (!done && clock.elapsed() < limitMs) {
        if (!child.canReadLine() && !child.waitForReadyRead(500)) {
            if (child.state() == QProcess::NotRunning)
                break;
            continue;
        }
        while (child.canReadLine()) {
            const QList<QByteArray> words = child.readLine().trimmed().split(' ');
            if (words.value(0) == "first-frame") {
                run.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
                run.peakRssMiB = words.value(2).toDouble() / 1024.0;
                done = !mode.startsWith(QLatin1String("idle-")) && !soak;
            } else if (words.value(0) == "frames") {
                run.frames = words.value(1).toDouble();
                run.idleMs = words.value(3).toDouble();
                done = true;
            } else if (words.value(0) == "soak") {
                run.soakPeakRssMiB = words.value(2).toDouble() / 1024.0;
                run.soakRssMiB = words.value(4).toDouble() / 1024.0;
                done = true;
            } else if (words.value(0) == "error") {
                run.error = QString::fromUtf8(words.value(1));
                done = true;
            }
        }
    }
    if (!done && run.error.isEmpty())
        run.error = QStringLiteral("the program did not report in time");
    child.kill();
    child.waitForFinished(5000);
    service.kill();
    service.waitForFinished(5000);
    return run;
}

void firstFrame(benchmark::State& state, const QString& mode)
{
    for (auto _ : state) {
        const ChildRun run = runProgram(mode);
        if (!run.error.isEmpty()) {
            state.SkipWithError(run.error.toUtf8().constData());
            return;
        }
        state.SetIterationTime(run.firstFrameMs / 1000.0);
        state.counters["peak_rss_MiB"] = run.peakRssMiB;
    }
}

void idleFrames(benchmark::State& state, const QString& mode)
{
    for (auto _ : state) {
        const ChildRun run = runProgram(mode);
        if (!run.error.isEmpty()) {
            state.SkipWithError(run.error.toUtf8().constData());
            return;
        }
        state.SetIterationTime(run.idleMs / 1000.0);
        state.counters["frames_per_s"] = run.idleMs > 0 ? run.frames * 1000.0 / run.idleMs : 0.0;
    }
}

// Reports the time on Home as the iteration's time; the figure that counts is
// peak_per_first_frame.
void homeSoak(benchmark::State& state)
{
    for (auto _ : state) {
        const ChildRun run = runProgram(QStringLiteral("soak-home"));
        if (!run.error.isEmpty()) {
            state.SkipWithError(run.error.toUtf8().constData());
            return;
        }
        state.SetIterationTime(envSeconds("VELOMIRA_BENCH_SOAK_SECONDS", 600));
        state.counters["first_frame_rss_MiB"] = run.peakRssMiB;
        state.counters["peak_rss_MiB"] = run.soakPeakRssMiB;
        state.counters["rss_MiB"] = run.soakRssMiB;
        state.counters["peak_per_first_frame"] = run.peakRssMiB > 0 ? run.soakPeakRssMiB / run.peakRssMiB : 0.0;
    }
}

void BM_FirstFrame_Minimal(benchmark::State& state) { firstFrame(state, QStringLiteral("first-minimal")); }
void BM_FirstFrame_MainWindow(benchmark::State& state) { firstFrame(state, QStringLiteral("first-main")); }
void BM_HomeSoak_MainWindow(benchmark::State& state) { homeSoak(state); }
void BM_IdleFrames_Minimal(benchmark::State& state) { idleFrames(state, QStringLiteral("idle-minimal")); }
void BM_IdleFrames_Home(benchmark::State& state) { idleFrames(state, QStringLiteral("idle-home")); }
void BM_IdleFrames_Rides(benchmark::State& state) { idleFrames(state, QStringLiteral("idle-rides")); }
void BM_IdleFrames_Challenges(benchmark::State& state)
{
    idleFrames(state, QStringLiteral("idle-challenges"));
}
void BM_IdleFrames_Training(benchmark::State& state)
{
    idleFrames(state, QStringLiteral("idle-training"));
}
void BM_IdleFrames_Settings(benchmark::State& state)
{
    idleFrames(state, QStringLiteral("idle-settings"));
}
void BM_IdleFrames_Terms(benchmark::State& state)
{
    idleFrames(state, QStringLiteral("idle-terms"));
}

BENCHMARK(BM_FirstFrame_Minimal)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrame_MainWindow)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeSoak_MainWindow)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleFrames_Minimal)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleFrames_Home)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleFrames_Rides)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleFrames_Challenges)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleFrames_Training)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleFrames_Settings)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleFrames_Terms)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--child") == 0)
            return runChild(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    velomira::bench::RatioReporter reporter({{"BM_FirstFrame_MainWindow", "BM_FirstFrame_Minimal"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
