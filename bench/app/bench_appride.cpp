// What a ride costs in the running application: the real program, over the
// demo service, rides a demo ride with fixed power (the rider of the
// end-to-end tests, tests/app/journey, agrees to the terms, signs in, sets up
// a group without a trainer, picks the ride and rides on). Beside it, in the
// same run, a plain libav player of ours (this program started again with
// --child libav) decodes the same film and draws every picture into a window
// of the same size at the rate the application delivered them.
// Each figure is a program of its own, watched from outside through /proc:
// - resident memory after 1 minute and after VELOMIRA_BENCH_RIDE_MINUTES (10)
//   of riding, and its growth between the two; beside it the streamed film's
//   segments the program holds (its read-ahead window and the tail behind),
//   from the streaming device's last diagnostic line, and the memory less
//   those, which the minimal window reading a local file is compared with;
// - processor seconds (all threads) per picture delivered to the screen
//   between those two moments: the time each benchmark reports, so the
//   ratio of the two lines is the cost of a picture against the baseline;
//   beside it the pictures and the window frames drawn per second.
// Each runs VELOMIRA_BENCH_REPETITIONS (5) times; a line a minute on the
// standard error shows how the memory goes. At the end a table gives the
// median of the repetitions of each figure, the ride screen's beside the
// minimal Qt Quick window's, and their ratio.
// BM_Ride_StandingStill: the same ride, whose rider stops pedalling after
// half a minute and rolls to a stop; once no new picture has come for five
// seconds, the window frames per second over VELOMIRA_BENCH_STILL_SECONDS (30).
// A second baseline, the fair one for the ride screen, is a minimal Qt Quick
// window (this program again with --child quick): a VideoOutput fed by the
// application's own media player at the application's pace, drawn by the
// same renderer; it reports pictures and window frames as the rider does.
// The children run on the platform of the environment (offscreen unless
// QT_QPA_PLATFORM says otherwise). The offscreen platform draws no window
// frame after the first, so the figures want a virtual screen with software
// OpenGL, as the ride screen's video needs it:
//   QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1
//     xvfb-run -a -s "-screen 0 1920x1080x24" bench_appride
// The demo films are made on the first run (a few minutes of encoding) in a
// temporary folder shared by the repetitions of that run.
#include "bench/support/benchratio.h"
#include "tests/app/programenvironment.h"
#include "video/libavplayer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoSink>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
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
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDemoRideId = 9103; // the ride the journey's rider picks
constexpr int kFirstMinuteMs = 60000;

// Five repetitions unless VELOMIRA_BENCH_REPETITIONS says otherwise: each is minutes long.
int repetitions()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("VELOMIRA_BENCH_REPETITIONS", &ok);
    return ok && count > 0 ? count : 5;
}

int rideMinutes()
{
    bool ok = false;
    const int minutes = qEnvironmentVariableIntValue("VELOMIRA_BENCH_RIDE_MINUTES", &ok);
    return ok && minutes > 1 ? minutes : 10;
}

// ---- the baseline child: a plain libav player --------------------------------

// Decodes the film picture by picture on the GUI thread, scales each to the
// window with swscale and paints it, at a fixed rate; reports like the
// journey's rider does: "ride-stats <ms> <pictures> <window frames>".
class PlainPlayerWindow : public QRasterWindow
{
public:
    explicit PlainPlayerWindow(double fps) : m_fps(fps) {}

    ~PlainPlayerWindow() override
    {
        sws_freeContext(m_sws);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
        avformat_close_input(&m_format);
    }

    bool open(const QByteArray& path)
    {
        if (avformat_open_input(&m_format, path.constData(), nullptr, nullptr) < 0
            || avformat_find_stream_info(m_format, nullptr) < 0)
            return false;
        const AVCodec* codec = nullptr;
        m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (m_stream < 0 || !codec)
            return false;
        m_codec = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(m_codec, m_format->streams[m_stream]->codecpar);
        m_codec->thread_count = 0;
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        return avcodec_open2(m_codec, codec, nullptr) >= 0;
    }

    void start()
    {
        m_clock.start();
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setSingleShot(true);
        QObject::connect(&m_tick, &QTimer::timeout, &m_tick, [this] {
            next();
            // Each picture is due at its own time from the start, so the rate holds over the whole run.
            const qint64 due = qint64(double(m_pictures + 1) * 1000.0 / m_fps);
            m_tick.start(int(std::max<qint64>(0, due - m_clock.elapsed())));
        });
        m_tick.start(0);
        QObject::connect(&m_report, &QTimer::timeout, &m_report, [this] {
            std::printf("ride-stats %lld %lld %lld\n", static_cast<long long>(m_clock.elapsed()), m_pictures,
                        m_pictures);
            std::fflush(stdout);
        });
        m_report.start(1000);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (!m_picture.isNull())
            painter.drawImage(0, 0, m_picture);
    }

private:
    // The next picture of the film, from the start again at its end.
    bool decodeNext()
    {
        while (true) {
            if (avcodec_receive_frame(m_codec, m_frame) == 0)
                return true;
            const int read = av_read_frame(m_format, m_packet);
            if (read < 0) {
                av_seek_frame(m_format, m_stream, 0, AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(m_codec);
                continue;
            }
            if (m_packet->stream_index == m_stream)
                avcodec_send_packet(m_codec, m_packet);
            av_packet_unref(m_packet);
        }
    }

    void next()
    {
        if (!decodeNext())
            return;
        const QSize target = size() * devicePixelRatio();
        if (m_picture.size() != target)
            m_picture = QImage(target, QImage::Format_RGB32);
        m_sws = sws_getCachedContext(m_sws, m_frame->width, m_frame->height, AVPixelFormat(m_frame->format),
                                     target.width(), target.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr);
        uint8_t* planes[4] = {m_picture.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {int(m_picture.bytesPerLine()), 0, 0, 0};
        sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides);
        av_frame_unref(m_frame);
        ++m_pictures;
        update();
    }

    const double m_fps;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_sws = nullptr;
    int m_stream = -1;
    QImage m_picture;
    QTimer m_tick;
    QTimer m_report;
    QElapsedTimer m_clock;
    long long m_pictures = 0;
};

int runPlainPlayer(int argc, char** argv, const QByteArray& film, QSize size, double fps)
{
    QGuiApplication app(argc, argv);
    PlainPlayerWindow window(fps);
    if (!window.open(film)) {
        std::printf("error film\n");
        return 1;
    }
    window.resize(size);
    window.show();
    window.start();
    return app.exec();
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
// player into a VideoOutput that fills the window, at the given pictures a
// second; reports "ride-stats <ms> <pictures> <window frames>".
int runQuickPlayer(int argc, char** argv, const QByteArray& film, QSize size, double fps)
{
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
    output->setSize(window.size());
    QObject::connect(&window, &QWindow::widthChanged, output, [&] { output->setSize(window.size()); });
    QObject::connect(&window, &QWindow::heightChanged, output, [&] { output->setSize(window.size()); });

    std::atomic<long long> pictures{0};
    std::atomic<long long> frames{0};
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&frames] { ++frames; }, Qt::DirectConnection);
    velomira::video::LibavPlayer player;
    player.setVideoOutput(output);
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
    report.start(1000);
    return app.exec();
}

// ---- the parent ---------------------------------------------------------------

struct Sample
{
    qint64 rideMs = 0;
    double cpuSeconds = 0; // the process's, all threads
    double rssMiB = 0;
    qint64 pictures = 0;
    qint64 windowFrames = 0;
};

std::optional<Sample> sampleOf(qint64 pid, qint64 rideMs, qint64 pictures, qint64 windowFrames)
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
    sample.rideMs = rideMs;
    sample.pictures = pictures;
    sample.windowFrames = windowFrames;
    sample.cpuSeconds = double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    for (const QByteArray& row : status.readAll().split('\n')) {
        if (row.startsWith("VmRSS:"))
            sample.rssMiB = row.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return sample;
}

struct RideRun
{
    QString error;
    Sample first;  // after a minute
    Sample last;   // at the end
    QSize window;
    // The streamed film's segments the program holds in memory at the end:
    // the read-ahead window (about three minutes of film) and the short
    // tail behind it, which a window playing a local file has no need of.
    double streamWindowMiB = 0;
    double cpuPerPicture() const
    {
        const qint64 pictures = last.pictures - first.pictures;
        return pictures > 0 ? (last.cpuSeconds - first.cpuSeconds) / double(pictures) : 0.0;
    }
    double picturesPerSecond() const
    {
        const qint64 ms = last.rideMs - first.rideMs;
        return ms > 0 ? double(last.pictures - first.pictures) * 1000.0 / double(ms) : 0.0;
    }
};

// Reads the journey driver's lines, split into words, until `onLine` has
// what it waits for. Gives the driver's error, or why the wait ended without
// it (`lateError` past `limitMs`); empty once `onLine` is done.
QString readDriverLines(QProcess& child, qint64 limitMs, const QString& lateError,
                        const std::function<bool(const QList<QByteArray>&)>& onLine)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        if (!child.canReadLine() && !child.waitForReadyRead(1000)) {
            if (child.state() == QProcess::NotRunning)
                return QStringLiteral("the program ended before the ride did");
            continue;
        }
        while (child.canReadLine()) {
            const QList<QByteArray> words = child.readLine().trimmed().split(' ');
            if (words.value(0) == "error")
                return QString::fromUtf8(words.value(1));
            if (onLine(words))
                return {};
        }
    }
    return lateError;
}

// Reads a child's "ride-stats" lines until the ride's end, sampling it from outside at each.
RideRun watch(QProcess& child, qint64 limitMs)
{
    RideRun run;
    const qint64 endMs = qint64(rideMinutes()) * 60000;
    bool haveFirst = false;
    long long lastMinute = 0;
    run.error = readDriverLines(
        child, limitMs, QStringLiteral("the ride did not reach its end in time"), [&](const QList<QByteArray>& words) {
            if (words.value(0) == "window") {
                run.window = QSize(words.value(1).toInt(), words.value(2).toInt());
                std::fprintf(stderr, "  window %dx%d\n", run.window.width(), run.window.height());
                return false;
            }
            if (words.value(0) != "ride-stats")
                return false;
            const qint64 at = words.value(1).toLongLong();
            const std::optional<Sample> sample =
                sampleOf(child.processId(), at, words.value(2).toLongLong(), words.value(3).toLongLong());
            if (!sample)
                return false;
            // The memory minute by minute, on the side, to show where it grows.
            if (at / 60000 > lastMinute) {
                lastMinute = at / 60000;
                std::fprintf(stderr, "  %s minute %lld: rss %.1f MiB, %.1f cpu s, %lld pictures, %lld window frames\n",
                             qPrintable(QFileInfo(child.program()).fileName()), lastMinute, sample->rssMiB,
                             sample->cpuSeconds, sample->pictures, sample->windowFrames);
            }
            if (!haveFirst && at >= kFirstMinuteMs) {
                run.first = *sample;
                haveFirst = true;
            }
            if (haveFirst && at >= endMs) {
                run.last = *sample;
                return true;
            }
            return false;
        });
    return run;
}

// The standing-still ride: the frames the window draws once the rider has
// stopped and no picture has come for a while.
struct StillRun
{
    QString error;
    Sample first; // the first moment without a new picture for kStillAfterMs
    Sample last; // VELOMIRA_BENCH_STILL_SECONDS later
    double framesPerSecond() const
    {
        const qint64 ms = last.rideMs - first.rideMs;
        return ms > 0 ? double(last.windowFrames - first.windowFrames) * 1000.0 / double(ms) : 0.0;
    }
    double picturesPerSecond() const
    {
        const qint64 ms = last.rideMs - first.rideMs;
        return ms > 0 ? double(last.pictures - first.pictures) * 1000.0 / double(ms) : 0.0;
    }
    double cpuPercent() const
    {
        const qint64 ms = last.rideMs - first.rideMs;
        return ms > 0 ? 100.0 * (last.cpuSeconds - first.cpuSeconds) * 1000.0 / double(ms) : 0.0;
    }
};

constexpr qint64 kStillAfterMs = 5000;

int stillSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("VELOMIRA_BENCH_STILL_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 30;
}

StillRun watchStandingStill(QProcess& child)
{
    StillRun run;
    bool stopped = false;
    std::optional<Sample> lastPicture; // when the last new picture came
    bool haveFirst = false;
    // Start-up, the ride up to the stop, the roll to a stop and the count.
    run.error = readDriverLines(
        child, 900000, QStringLiteral("the rider did not come to a stop in time"), [&](const QList<QByteArray>& words) {
            if (words.value(0) == "stop-pedalling") {
                stopped = true;
                std::fprintf(stderr, "  the rider stops pedalling at %s ms\n", words.value(1).constData());
            }
            if (words.value(0) != "ride-stats" || !stopped)
                return false;
            const std::optional<Sample> sample = sampleOf(child.processId(), words.value(1).toLongLong(),
                                                          words.value(2).toLongLong(), words.value(3).toLongLong());
            if (!sample)
                return false;
            if (!lastPicture || sample->pictures != lastPicture->pictures) {
                lastPicture = sample;
                haveFirst = false;
                return false;
            }
            if (!haveFirst && sample->rideMs - lastPicture->rideMs >= kStillAfterMs) {
                run.first = *sample;
                haveFirst = true;
                std::fprintf(stderr, "  standing still from %lld ms\n", static_cast<long long>(sample->rideMs));
            }
            if (haveFirst && sample->rideMs - run.first.rideMs >= qint64(stillSeconds()) * 1000) {
                run.last = *sample;
                return true;
            }
            return false;
        });
    return run;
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
                const int longer = rideMinutes() * 60 * 2 + 120;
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

QSize g_appWindow;
double g_appPicturesPerSecond = 0.0;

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

template <typename Run, typename Watch>
Run rideTheApplication(const QString& journey, Watch watchProgram)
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
    env.insert(QStringLiteral("VELOMIRA_JOURNEY"), journey);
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
    run = watchProgram(program);
    if constexpr (std::is_same_v<Run, RideRun>)
        run.streamWindowMiB = streamedSegmentsMiB(root);
    stop(program);
    stop(service);
    // The program's log and folders, to see what happened.
    if (qEnvironmentVariableIsSet("VELOMIRA_BENCH_KEEP")) {
        folder.setAutoRemove(false);
        std::fprintf(stderr, "  the program's folder is kept in %s\n", qPrintable(folder.path()));
    }
    return run;
}

// One of the baselines ("libav" or "quick"): the same film at the application's size and pace.
RideRun rideTheBaseline(const QString& kind)
{
    RideRun run;
    DemoMaterial* const material = readyMaterial(run.error);
    if (!material)
        return run;
    QTemporaryDir folder;
    const QSize size = g_appWindow.isValid() ? g_appWindow : QSize(1280, 800);
    const double fps = g_appPicturesPerSecond > 0.0 ? g_appPicturesPerSecond : 30.0;
    QProcess child;
    child.setProcessEnvironment(homeEnvironment(QDir(folder.path())));
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), kind, material->film(), QString::number(size.width()),
                 QString::number(size.height()), QString::number(fps)});
    if (!child.waitForStarted(10000)) {
        run.error = QStringLiteral("the %1 player did not start").arg(kind);
        return run;
    }
    run = watch(child, qint64(rideMinutes()) * 60000 + 120000);
    run.window = size;
    stop(child);
    return run;
}

void report(benchmark::State& state, const RideRun& run)
{
    state.SetIterationTime(run.cpuPerPicture());
    state.counters["cpu_ms_per_picture"] = run.cpuPerPicture() * 1000.0;
    state.counters["pictures_per_s"] = run.picturesPerSecond();
    state.counters["window_frames_per_picture"] =
        run.last.pictures > run.first.pictures
            ? double(run.last.windowFrames - run.first.windowFrames) / double(run.last.pictures - run.first.pictures)
            : 0.0;
    state.counters["window_frames_per_s"] = run.last.rideMs > run.first.rideMs
                                                ? double(run.last.windowFrames - run.first.windowFrames) * 1000.0
                                                      / double(run.last.rideMs - run.first.rideMs)
                                                : 0.0;
    state.counters["rss_1min_MiB"] = run.first.rssMiB;
    state.counters["rss_end_MiB"] = run.last.rssMiB;
    state.counters["stream_window_MiB"] = run.streamWindowMiB;
    state.counters["rss_end_less_window_MiB"] = run.last.rssMiB - run.streamWindowMiB;
    state.counters["rss_growth_pct"] = run.first.rssMiB > 0 ? 100.0 * (run.last.rssMiB / run.first.rssMiB - 1.0) : 0.0;
    state.counters["cpu_pct"] = run.last.rideMs > run.first.rideMs
                                    ? 100.0 * (run.last.cpuSeconds - run.first.cpuSeconds) * 1000.0
                                          / double(run.last.rideMs - run.first.rideMs)
                                    : 0.0;
}

// Each figure of every repetition, by benchmark and figure, for the table of
// medians at the end.
std::map<std::string, std::map<std::string, std::vector<double>>> g_figures;

void keep(benchmark::State& state, const std::string& benchmarkName)
{
    for (const auto& [name, counter] : state.counters)
        g_figures[benchmarkName][name].push_back(counter.value);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The ride screen's medians beside the minimal video window's, one figure a line.
void printMedians()
{
    const auto& app = g_figures["BM_Ride_Application"];
    const auto& quick = g_figures["BM_Ride_QuickVideo"];
    const auto& still = g_figures["BM_Ride_StandingStill"];
    if (app.empty() && still.empty())
        return;
    const auto valueOf = [](const std::map<std::string, std::vector<double>>& figures, const char* name) {
        const auto found = figures.find(name);
        return found == figures.end() ? std::optional<double>() : std::optional<double>(median(found->second));
    };
    std::printf("\nMedians of the repetitions (%zu ride, %zu minimal window, %zu standing still):\n",
                app.empty() ? size_t(0) : app.begin()->second.size(),
                quick.empty() ? size_t(0) : quick.begin()->second.size(),
                still.empty() ? size_t(0) : still.begin()->second.size());
    std::printf("%-28s %12s %14s %8s\n", "figure", "ride screen", "minimal window", "ratio");
    for (const char* name :
         {"window_frames_per_picture", "cpu_ms_per_picture", "pictures_per_s", "window_frames_per_s", "cpu_pct",
          "rss_1min_MiB", "rss_end_MiB", "stream_window_MiB", "rss_end_less_window_MiB"}) {
        const std::optional<double> a = valueOf(app, name);
        // The minimal window reads a local file: it holds no streaming window.
        const bool lessWindow = std::strcmp(name, "rss_end_less_window_MiB") == 0;
        const std::optional<double> q = valueOf(quick, lessWindow ? "rss_end_MiB" : name);
        if (!a)
            continue;
        if (q && *q > 0.0)
            std::printf("%-28s %12.2f %14.2f %8.2f\n", name, *a, *q, *a / *q);
        else
            std::printf("%-28s %12.2f\n", name, *a);
    }
    for (const char* name : {"still_window_frames_per_s", "still_pictures_per_s", "still_cpu_pct", "still_rss_MiB"}) {
        if (const std::optional<double> a = valueOf(still, name))
            std::printf("%-28s %12.2f\n", name, *a);
    }
}

void BM_Ride_Application(benchmark::State& state)
{
    std::vector<double> rates;
    for (auto _ : state) {
        const RideRun run = rideTheApplication<RideRun>(QStringLiteral("ride-on"), [](QProcess& program) {
            return watch(program, qint64(rideMinutes()) * 60000 + 600000);
        });
        if (!run.error.isEmpty()) {
            state.SkipWithError(run.error.toUtf8().constData());
            return;
        }
        report(state, run);
        keep(state, "BM_Ride_Application");
        if (run.window.isValid())
            g_appWindow = run.window;
        rates.push_back(run.picturesPerSecond());
    }
    // The baseline draws at the application's pace (its last repetition's).
    if (!rates.empty())
        g_appPicturesPerSecond = rates.back();
}

void rideBaseline(benchmark::State& state, const QString& kind, const std::string& benchmarkName)
{
    for (auto _ : state) {
        const RideRun run = rideTheBaseline(kind);
        if (!run.error.isEmpty()) {
            state.SkipWithError(run.error.toUtf8().constData());
            return;
        }
        report(state, run);
        keep(state, benchmarkName);
    }
}

void BM_Ride_QuickVideo(benchmark::State& state)
{
    rideBaseline(state, QStringLiteral("quick"), "BM_Ride_QuickVideo");
}
void BM_Ride_PlainLibav(benchmark::State& state)
{
    rideBaseline(state, QStringLiteral("libav"), "BM_Ride_PlainLibav");
}

// The time reported is the time counted standing still; the figure that
// counts is still_window_frames_per_s.
void BM_Ride_StandingStill(benchmark::State& state)
{
    for (auto _ : state) {
        const StillRun run = rideTheApplication<StillRun>(QStringLiteral("stand-still"), &watchStandingStill);
        if (!run.error.isEmpty()) {
            state.SkipWithError(run.error.toUtf8().constData());
            return;
        }
        state.SetIterationTime(double(run.last.rideMs - run.first.rideMs) / 1000.0);
        state.counters["still_window_frames_per_s"] = run.framesPerSecond();
        state.counters["still_pictures_per_s"] = run.picturesPerSecond();
        state.counters["still_cpu_pct"] = run.cpuPercent();
        state.counters["still_rss_MiB"] = run.last.rssMiB;
        keep(state, "BM_Ride_StandingStill");
    }
}

BENCHMARK(BM_Ride_Application)->Iterations(1)->Repetitions(repetitions())->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ride_QuickVideo)
    ->Iterations(1)
    ->Repetitions(repetitions())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ride_PlainLibav)->Iterations(1)->Repetitions(repetitions())->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ride_StandingStill)->Iterations(1)->Repetitions(repetitions())->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 5 < argc; ++i) {
        if (std::strcmp(argv[i], "--child") != 0)
            continue;
        const QSize size(std::atoi(argv[i + 3]), std::atoi(argv[i + 4]));
        if (std::strcmp(argv[i + 1], "libav") == 0)
            return runPlainPlayer(argc, argv, QByteArray(argv[i + 2]), size, std::atof(argv[i + 5]));
        if (std::strcmp(argv[i + 1], "quick") == 0)
            return runQuickPlayer(argc, argv, QByteArray(argv[i + 2]), size, std::atof(argv[i + 5]));
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    velomira::bench::RatioReporter reporter(
        {{"BM_Ride_Application", "BM_Ride_QuickVideo"}, {"BM_Ride_Application", "BM_Ride_PlainLibav"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printMedians();
    benchmark::Shutdown();
    return 0;
}
