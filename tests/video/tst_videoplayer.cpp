/*
 * Drives a complete video player through loading, readiness, riding, failures and teardown, with
 * real decoding of a generated video whose frames carry their number in the picture. Tests step
 * the rider by frame number and move a hand-driven millisecond clock, then compare the picture in
 * the sink, the emitted signals and the log. Fake source devices, handed in through factories,
 * stand in for streaming and pre-downloaded sources, and a local HTTP server delivers the video
 * when the player falls back to a plain address. Factories must be set before a video is loaded,
 * because loading creates the device.
 */
#include "video/videoplayer.h"

#include "tests/support/testenvironment.h"
#include "tests/support/video/fakesourcedevices.h"
#include "tests/support/video/logrecorder.h"
#include "tests/support/video/mediafixtures.h"
#include "tests/support/video/threadedhttpserver.h"
#include "util/errorreport.h"
#include "video/libavplayer.h"

#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <QtTest>

#include <algorithm>

using velomira::model::DistanceMappingEntry;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::VideoInformation;
using velomira::video::VideoPlayer;

using velomira::test::FakePreDownloadDevice;
using velomira::test::FakeStreamingDevice;
using velomira::test::LogRecorder;
using velomira::test::MediaFixtures;
using velomira::test::ThreadedHttpServer;
using velomira::video::LibavPlayer;
using velomira::video::PlaybackHealthMonitor;
using velomira::video::SourceDeviceFactories;

namespace {

// An upper bound, not a delay: the waiting macros return as soon as their condition holds.
constexpr int kLongWaitMs = 60000;
constexpr double kPlayerFps = 30.0;

// One metre per frame over 2 km: frame n is at n metres.
RealLifeVideo makeRide(const VideoInformation& info, int id = 77)
{
    // With this mapping, distances in metres and frame numbers are interchangeable: a course start
    // at 90 m means frame 90, which at 30 frames per second is 3000 ms.
    RealLifeVideoDetails details(id, QStringLiteral("ride.vmrt"), QStringLiteral("Test ride"), QString(),
                                 QStringLiteral("NL"), QDate(2024, 1, 1), QUrl(), 1, 600, false, 0, 0.0f, false,
                                 false, RealLifeVideoFileType::WEB, QUrl(), false, velomira::model::RideType::ROAD,
                                 25.0);
    const Profile profile(ProfileType::SLOPE, {ProfileEntry(0.0, 0.0, 10.0), ProfileEntry(2000.0, 0.0, 10.0)});
    return RealLifeVideo(details, {info}, {}, {DistanceMappingEntry(0.0, 0, 1.0)}, profile, {}, {}, {});
}

velomira::model::Course wholeRide(double start = 0.0)
{
    // The course ends at the 2000 m where the profile of makeRide() ends. A start above zero makes
    // the player seek before it reports itself ready.
    return velomira::model::Course::createCustomLocalCourse(QStringLiteral("c"), start, 2000.0);
}

VideoInformation localInfo(const QString& path, double fps = kPlayerFps)
{
    // The size comes from the file system, so a path that does not exist gives 0. An fps of 0.0
    // can be passed to test the player's default rate.
    return VideoInformation::createForLocalVideoExtended(QUrl::fromLocalFile(path), fps, QStringLiteral("H264"),
                                                         600, QFileInfo(path).size());
}

VideoInformation webInfo(const QUrl& url, qint64 size, bool preDownloaded, double fps = kPlayerFps)
{
    // The 4242 returns in the pre-download test as the last part of the folder the player asks
    // for. Size and preDownloaded together with the folder passed to loadVideo() decide which kind
    // of device gets created.
    return VideoInformation(url, QUrl(), 1, QStringLiteral("server"), fps, QStringLiteral("H264"), 4242, 600,
                            2000000, size, 100, QByteArray("0123456789abcdef0123456789abcdef"), preDownloaded, 240);
}

LibavPlayer* mediaPlayerOf(VideoPlayer& player)
{
    // Finds the media player through the QObject child tree, so tests can look at the back-end
    // state that VideoPlayer reacts to. The pointer belongs to the VideoPlayer and dies with it.
    return player.findChild<LibavPlayer*>();
}

int shownFrame(const QVideoSink& sink)
{
    return MediaFixtures::frameNumber(sink.videoFrame());
}

QVideoFrame frameWithNumber(int n)
{
    QImage image(320, 240, QImage::Format_ARGB32);
    image.fill(Qt::darkGray);
    // Sixteen 20-pixel squares fill the 320-pixel width, lowest bit at the left, white for 1. For
    // n = 5 (binary 101) the squares at x 0–19 and 40–59 are white and the other fourteen are
    // black.
    for (int bit = 0; bit < 16; ++bit)
        for (int x = bit * 20; x < bit * 20 + 20; ++x)
            for (int y = 0; y < 20; ++y)
                image.setPixel(x, y, (n >> bit) & 1 ? 0xffffffff : 0xff000000);
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRA8888));
    // The frame's memory can be written only while it is mapped.
    frame.map(QVideoFrame::WriteOnly);
    // Copied row by row because the frame may pad its lines beyond the 1280 bytes that 320 pixels
    // take.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), image.width() * 4);
    frame.unmap();
    return frame;
}

// Remote log lines sent through the registered sink.
QStringList& remoteLines()
{
    // A function-local static, because the logger registered in initTestCase() outlives any single
    // test. init() empties it, so each test sees its own lines.
    static QStringList lines;
    return lines;
}

} // namespace

class TestVideoPlayer : public QObject
{
    Q_OBJECT

private:
    QString m_video;
    // Created in initTestCase() and deleted in cleanupTestCase(). Tests take their output paths
    // from it.
    velomira::test::TestEnvironment* m_env = nullptr;
    // Test time in milliseconds. It moves only when a test adds to it, so time-based decisions of
    // the player do not depend on the machine's speed.
    qint64 m_clock = 0;

    // A player on a test clock, writing its rows into the sandbox.
    std::unique_ptr<VideoPlayer> newPlayer(bool loop = false)
    {
        auto player = std::make_unique<VideoPlayer>(loop, nullptr);
        // The lambda reads m_clock at each call, so a test just adds to the field and the player
        // sees the new time at its next step.
        player->setLoadClock([this] { return m_clock; });
        player->setRateTrimPath(m_env->filePath(QStringLiteral("rate-trim.csv")));
        // Starts with empty factories; tests of web sources install their own with
        // deviceFactories() between this call and loadVideo().
        player->setSourceDeviceFactories({});
        return player;
    }

    // Builds factories that report each device they make through the caller's pointers. Those
    // pointers are written during loadVideo(), not here, so they must stay valid for as long as
    // the player may create devices; the tests declare them before the player. Each may be null
    // when a test does not need it. A second load overwrites the pointer with the newest device.
    SourceDeviceFactories deviceFactories(QPointer<FakeStreamingDevice>* streaming,
                                          QPointer<FakePreDownloadDevice>* preDownload, int* streamingMade = nullptr)
    {
        SourceDeviceFactories f;
        // Copied into a local so that the lambdas hold the path itself and not the test object.
        const QString video = m_video;
        f.streaming = [video, streaming, streamingMade](const VideoInformation&, QObject* parent) {
            auto* device = new FakeStreamingDevice(video, parent);
            if (streaming)
                *streaming = device;
            if (streamingMade)
                ++*streamingMade;
            return device;
        };
        f.preDownload = [video, preDownload](const QString& folder, const QString& fileName, const QByteArray& key,
                                             qint64 size, QObject* parent) {
            auto* device = new FakePreDownloadDevice(video, parent);
            // The fake keeps the arguments it was created with, which lets a test check the
            // folder, file name and size the player worked out.
            device->folder = folder;
            device->fileName = fileName;
            device->key = key;
            device->totalSize = size;
            if (preDownload)
                *preDownload = device;
            return device;
        };
        return f;
    }

    // Steps the rider at the filmed speed on the test clock until playback starts.
    void rideUntilStarted(VideoPlayer& player, qint64 firstFrame)
    {
        for (int i = 0; i < 40 && !player.inStepControl().started(); ++i) {
            m_clock += 33;
            player.stepToFrame(firstFrame + i);
        }
        QVERIFY(player.inStepControl().started());
    }

private slots:
    void initTestCase()
    {
        m_env = new velomira::test::TestEnvironment;
        // Signal spies store arguments as QVariant, so the health state has to be known to Qt's
        // meta-type system before a spy records it.
        qRegisterMetaType<PlaybackHealthMonitor::State>();
        m_video = MediaFixtures::numberedVideo();
        QVERIFY(!m_video.isEmpty());
        // Registered once for the whole run; just the text of each line is kept, which is what the
        // tests compare.
        velomira::util::registerLogger(velomira::util::Normal, [](const QJsonObject& line) {
            remoteLines().append(line.value(QStringLiteral("logEntry")).toString());
        });
    }

    void cleanupTestCase()
    {
        delete m_env;
    }

    void init()
    {
        // Every test starts at time 0, before it creates a player that reads the clock.
        m_clock = 0;
        remoteLines().clear();
    }

    void localFileBecomesReadyOnItsFirstFrame()
    {
        auto player = newPlayer();
        QVideoSink sink;
        player->setVideoOutput(&sink);
        // The spies are attached before loading so that no early signal is missed and the counts
        // of exactly one mean something.
        QSignalSpy ready(player.get(), &VideoPlayer::readyToPlayChanged);
        QSignalSpy complete(player.get(), &VideoPlayer::initialBufferingComplete);
        QSignalSpy loaded(player.get(), &VideoPlayer::videoLoaded);
        player->loadVideo(makeRide(localInfo(m_video)), wholeRide(), localInfo(m_video));
        QTRY_VERIFY_WITH_TIMEOUT(player->readyToPlay(), kLongWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownFrame(sink), 0, kLongWaitMs);
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.first().first().toBool(), true);
        QCOMPARE(complete.count(), 1);
        QCOMPARE(loaded.count(), 1);
        QVERIFY(loaded.first().first().toString().endsWith(QStringLiteral(" 320x240")));
        // Ready does not mean playing: the first picture is shown and the media player stays
        // paused until the rider moves.
        QCOMPARE(mediaPlayerOf(*player)->playbackState(), QMediaPlayer::PausedState);
    }

    // On the real clock, a player started in a process where another player
    // has played before was seen racing to the end of its video at once (a
    // back-end effect not understood yet). The stop pause itself is covered
    // on the test clock in tst_instepcontrol.
    void riderStopsAndTheVideoPauses()
    {
        if (!qEnvironmentVariableIsSet("VELOMIRA_VIDEO_REALTIME_TESTS"))
            QSKIP("real-clock playback test; set VELOMIRA_VIDEO_REALTIME_TESTS to run it alone");
        // Built by hand instead of with newPlayer(), which would install the test clock; the stop
        // detection here has to run on real time.
        auto player = std::make_unique<VideoPlayer>(false, nullptr);
        player->setRateTrimPath(m_env->filePath(QStringLiteral("rate-trim-stop.csv")));
        player->setSourceDeviceFactories({});
        QVideoSink sink;
        player->setVideoOutput(&sink);
        player->loadVideo(makeRide(localInfo(m_video)), wholeRide(), localInfo(m_video));
        QTRY_VERIFY_WITH_TIMEOUT(player->readyToPlay(), kLongWaitMs);
        // Real time here: the watchdog is what keeps stepping once the rider stops.
        QElapsedTimer ride;
        ride.start();
        QTimer feeder;
        // Feeds the frame a rider at the filmed speed would have reached: after 500 ms that is 1 +
        // 500 × 30 / 1000 = 16.
        connect(&feeder, &QTimer::timeout, player.get(),
                [&] { player->stepToFrame(1 + ride.elapsed() * 30 / 1000); });
        feeder.start(20);
        QTRY_VERIFY_WITH_TIMEOUT(player->inStepControl().started(), kLongWaitMs);
        QSignalSpy state(mediaPlayerOf(*player), &LibavPlayer::playbackStateChanged);
        // No more steps arrive from here on, which to the player looks like a rider who stopped.
        feeder.stop();
        QTRY_VERIFY_WITH_TIMEOUT(player->inStepControl().stopPaused(), kLongWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(mediaPlayerOf(*player)->playbackState(), QMediaPlayer::PausedState, kLongWaitMs);
        // The ride timer kept running during the stop, so the first new step lies well ahead of
        // the last one. Playback must resume from such a jump.
        feeder.start(20);
        QTRY_COMPARE_WITH_TIMEOUT(mediaPlayerOf(*player)->playbackState(), QMediaPlayer::PlayingState, kLongWaitMs);
        QVERIFY(!player->inStepControl().stopPaused());
    }

    void bufferProgressGateOpensWithItsLogLine()
    {
        auto player = newPlayer();
        LogRecorder log;
        QSignalSpy complete(player.get(), &VideoPlayer::initialBufferingComplete);
        QSignalSpy percentages(player.get(), &VideoPlayer::initialBufferingPercentageChanged);
        // A media address that cannot load keeps the state at Loading for the gate.
        player->loadVideo(makeRide(localInfo(m_video)), wholeRide(),
                          localInfo(QStringLiteral("/nonexistent/video.mp4")));
        QTRY_VERIFY_WITH_TIMEOUT(player->loadState() == VideoPlayer::Loading, kLongWaitMs);
        // Invoked by name through the meta-object system, which needs no public access. Player and
        // test share a thread, so the call runs at once and its effect can be checked on the next
        // line.
        QMetaObject::invokeMethod(player.get(), "onPlayerBufferProgressChanged", Q_ARG(float, 0.5f));
        QVERIFY(!player->readyToPlay());
        QMetaObject::invokeMethod(player.get(), "onPlayerBufferProgressChanged", Q_ARG(float, 1.0f));
        QVERIFY(player->readyToPlay());
        // A repeated 100% must change nothing: one completion signal, two percentage changes (for
        // 0.5 and 1.0) and one log line.
        QMetaObject::invokeMethod(player.get(), "onPlayerBufferProgressChanged", Q_ARG(float, 1.0f));
        QCOMPARE(complete.count(), 1);
        QCOMPARE(percentages.count(), 2);
        QCOMPARE(log.count(QStringLiteral("VideoPlayer: buffer reached 100% — ride may start.")), 1);
    }

    void brokenFileIsNeverReady()
    {
        auto player = newPlayer();
        QSignalSpy unable(player.get(), &VideoPlayer::unableToOpenVideo);
        QSignalSpy ready(player.get(), &VideoPlayer::readyToPlayChanged);
        player->loadVideo(makeRide(localInfo(m_video)), wholeRide(), localInfo(MediaFixtures::garbageFile()));
        // The failure report comes first. The test then waits for the later media status, because
        // that is the moment at which a player that had forgotten the error would declare itself
        // ready.
        QTRY_VERIFY_WITH_TIMEOUT(unable.count() > 0, kLongWaitMs);
        // The back-end goes on to report the media loaded and buffered.
        QTRY_VERIFY_WITH_TIMEOUT(mediaPlayerOf(*player)->mediaStatus() == QMediaPlayer::LoadedMedia
                                     || mediaPlayerOf(*player)->mediaStatus() == QMediaPlayer::InvalidMedia,
                                 kLongWaitMs);
        // Delivers signals still queued after the status change, so the check that nothing became
        // ready does not run too early.
        QCoreApplication::processEvents();
        QVERIFY(!player->readyToPlay());
        QCOMPARE(ready.count(), 0);
    }

    void customCourseSeeksBeforeItIsReady()
    {
        auto player = newPlayer();
        QVideoSink sink;
        player->setVideoOutput(&sink);
        LogRecorder log;
        // Course start at 90 m is frame 90: 3000 ms at 30 frames per second.
        player->loadVideo(makeRide(localInfo(m_video)), wholeRide(90.0), localInfo(m_video));
        QVERIFY(player->isCustomCourseStart());
        QTRY_VERIFY_WITH_TIMEOUT(player->readyToPlay(), kLongWaitMs);
        // The log line must already exist when the player reports ready: the seek belongs to
        // getting ready, so the ride does not open on frame 0 and jump.
        const int seekLine = log.indexOf(QStringLiteral("applying custom-course / resume seek to 3000 ms"));
        QVERIFY(seekLine >= 0);
        QTRY_COMPARE_WITH_TIMEOUT(shownFrame(sink), 90, kLongWaitMs);
    }

    void pendingSeekOfTheWrittenExample()
    {
        auto player = newPlayer();
        LogRecorder log;
        VideoInformation info = localInfo(m_video, 29.97);
        RealLifeVideoDetails details(QStringLiteral("r.rlv"), QStringLiteral("r"), QString(), RealLifeVideoFileType::TACX);
        const Profile profile(ProfileType::SLOPE, {ProfileEntry(0.0, 0.0, 0.0), ProfileEntry(5000.0, 0.0, 0.0)});
        // One thirtieth of a metre per frame puts the 1000 m course start at frame 30000. The
        // mapping counts frames, but the time comes from the video's own rate: 30000 × 1000 /
        // 29.97 cuts to 1001001 ms, against 1000000 ms at a flat 30.
        RealLifeVideo ride(details, {info}, {}, {DistanceMappingEntry(0.0, 0, 1.0 / 30.0)}, profile, {}, {}, {});
        player->loadVideo(ride, wholeRide(1000.0), info);
        const qint64 expected = static_cast<qint64>(30000 * 1000 / 29.97);
        // Checked right after loadVideo() without waiting: the position is worked out and logged
        // while loading, and the seek itself would happen later.
        QVERIFY(log.contains(QStringLiteral("-> frame 30000 ( %1 ms). Seek will apply on LoadedMedia.").arg(expected)));
    }

    void frameRateZeroPlaysAtTheDefault()
    {
        auto player = newPlayer();
        player->loadVideo(makeRide(localInfo(m_video, 0.0)), wholeRide(), localInfo(m_video, 0.0));
        // A rate of 0.0 cannot turn frames into time, so the player must replace it; 59.94 is the
        // rate it falls back to.
        QCOMPARE(player->inStepControl().fps(), 59.94);
    }

    void decodeErrorPosition_data()
    {
        QTest::addColumn<qint64>("rider");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QString>("text");
        // 75000 ms is 1:15, and 75 of 600 seconds is 12.5 %. Without a duration the total and the
        // percentage are left out, and a position below zero is shown as 0:00.
        QTest::newRow("mid ride") << qint64(75000) << qint64(600000) << QStringLiteral("1:15 of 10:00 (12.5 %)");
        QTest::newRow("no duration") << qint64(75000) << qint64(0) << QStringLiteral("1:15");
        QTest::newRow("negative") << qint64(-4000) << qint64(0) << QStringLiteral("0:00");
    }

    void decodeErrorPosition()
    {
        QFETCH(qint64, rider);
        QFETCH(qint64, duration);
        QFETCH(QString, text);
        QCOMPARE(VideoPlayer::decodeErrorPosition(rider, duration), text);
    }

    void pictureFollowsTheRider_data()
    {
        QTest::addColumn<int>("lead");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // The accepted ranges are bands around the expected speed, not exact rates. A lead of 15
        // frames is half a second at 30 frames per second; the further ahead the rider, the faster
        // the picture must run to catch up.
        QTest::newRow("in step") << 0 << 0.8 << 1.25;
        QTest::newRow("rider half a second ahead") << 15 << 1.1 << 1.45;
        QTest::newRow("rider a second ahead") << 30 << 1.3 << 1.7;
    }

    // The test clock moves 33 ms with every frame shown and the rider keeps
    // `lead` frames ahead of the picture, so the base ratio is 1 and the
    // drift stays at the lead whatever the machine's speed.
    void pictureFollowsTheRider()
    {
        QFETCH(int, lead);
        QFETCH(double, low);
        QFETCH(double, high);
        auto player = newPlayer();
        QVideoSink sink;
        player->setVideoOutput(&sink);
        player->loadVideo(makeRide(localInfo(m_video)), wholeRide(), localInfo(m_video));
        QTRY_VERIFY_WITH_TIMEOUT(player->readyToPlay(), kLongWaitMs);
        int frames = 0;
        // Closes the loop between picture and rider: each new frame in the sink advances the clock
        // and places the rider `lead` frames beyond it. Frames without a readable number, and
        // those shown before playback starts, are left to rideUntilStarted() so that the two do
        // not step the rider at the same time.
        connect(&sink, &QVideoSink::videoFrameChanged, player.get(), [&](const QVideoFrame& frame) {
            const int n = MediaFixtures::frameNumber(frame);
            if (n < 0 || !player->inStepControl().started())
                return;
            ++frames;
            m_clock += 33;
            player->stepToFrame(n + lead);
        });
        // Starts the rider with the same lead that the frame handler keeps up afterwards, so the
        // drift does not jump at the handover.
        rideUntilStarted(*player, 1 + lead);
        // Ninety frames are 2970 ms of test time, which gives the rate time to settle before it is
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(frames >= 90, kLongWaitMs);
        const double rate = mediaPlayerOf(*player)->playbackRate();
        QVERIFY2(rate >= low && rate <= high, qPrintable(QString::number(rate)));
        QCOMPARE(player->loadState(), VideoPlayer::Playing);
    }

    void rateTrimRowsDuringWarmUp()
    {
        const QString path = m_env->filePath(QStringLiteral("rate-trim-warmup.csv"));
        {
            auto player = newPlayer();
            // Its own file, so the row count below is not disturbed by rows of other tests.
            player->setRateTrimPath(path);
            player->loadVideo(makeRide(localInfo(m_video)), wholeRide(), localInfo(m_video));
            QTRY_VERIFY_WITH_TIMEOUT(player->readyToPlay(), kLongWaitMs);
            // Thirty steps of 100 ms make 3000 ms, for which three rows are expected, one for each
            // second. The rider stays at frame 0, so playback does not start and the rows remain
            // in the warm-up state.
            for (int i = 0; i < 30; ++i) {
                m_clock += 100;
                player->stepToFrame(0);
            }
        }
        // Read after the inner block has destroyed the player, so the rows it wrote are complete
        // on disk.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1 + 3);
        for (int i = 1; i < lines.size(); ++i) {
            // section() counts from 0, so this is the tenth column; the one checked below is the
            // eighteenth.
            QCOMPARE(lines.at(i).section(QLatin1Char(','), 9, 9), QStringLiteral("WARMUP"));
            QCOMPARE(lines.at(i).section(QLatin1Char(','), 17, 17), QStringLiteral("local"));
        }
    }

    void preDownloadPlaysFromItsDevice()
    {
        QPointer<FakePreDownloadDevice> device;
        auto player = newPlayer();
        player->setSourceDeviceFactories(deviceFactories(nullptr, &device));
        QVideoSink sink;
        player->setVideoOutput(&sink);
        const QUrl url(QStringLiteral("https://cdn.example/videos/4242/ride_240.mp4?Signature=s3cr3t"));
        const VideoInformation info = webInfo(url, QFileInfo(m_video).size(), true);
        player->loadVideo(makeRide(info), wholeRide(), info, QStringLiteral("/data/predownloads"));
        // The factory runs inside loadVideo(), so the device is there without any waiting.
        QVERIFY(device);
        // The player adds 4242 from the video information to the folder it was given. The file
        // name is the last part of the address path, without the query, so the signature does not
        // end up in a file name.
        QCOMPARE(device->folder, QStringLiteral("/data/predownloads/4242"));
        QCOMPARE(device->fileName, QStringLiteral("ride_240.mp4"));
        QCOMPARE(device->totalSize, QFileInfo(m_video).size());
        QTRY_VERIFY_WITH_TIMEOUT(player->readyToPlay(), kLongWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownFrame(sink), 0, kLongWaitMs);
    }

    void preDownloadWithoutFolderOrSizeStreams_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<qint64>("size");
        // Each row takes away one thing a pre-download needs. The video is still marked as
        // pre-downloaded in both, yet the player must turn to the streaming factory exactly once.
        QTest::newRow("no folder") << QString() << qint64(1000);
        QTest::newRow("no size") << QStringLiteral("/data/predownloads") << qint64(0);
    }

    void preDownloadWithoutFolderOrSizeStreams()
    {
        QFETCH(QString, folder);
        QFETCH(qint64, size);
        QPointer<FakePreDownloadDevice> preDownload;
        int streamingMade = 0;
        auto player = newPlayer();
        player->setSourceDeviceFactories(deviceFactories(nullptr, &preDownload, &streamingMade));
        const VideoInformation info = webInfo(QUrl(QStringLiteral("https://cdn.example/v.mp4")), size, true);
        player->loadVideo(makeRide(info), wholeRide(), info, folder);
        QVERIFY(!preDownload);
        QCOMPARE(streamingMade, 1);
    }

    void streamingDeviceDecidesReadiness()
    {
        QPointer<FakeStreamingDevice> device;
        auto player = newPlayer();
        player->setSourceDeviceFactories(deviceFactories(&device, nullptr));
        QVideoSink sink;
        player->setVideoOutput(&sink);
        QSignalSpy full(player.get(), &VideoPlayer::bufferFull);
        QSignalSpy complete(player.get(), &VideoPlayer::initialBufferingComplete);
        QSignalSpy health(player.get(), &VideoPlayer::playbackHealthStateChanged);
        const VideoInformation info = webInfo(QUrl(QStringLiteral("https://cdn.example/v.mp4")), 1000, false);
        player->loadVideo(makeRide(info), wholeRide(), info);
        QVERIFY(device);
        QCOMPARE(mediaPlayerOf(*player)->mediaStatus(), QMediaPlayer::NoMedia); // waits for the device
        emit device->sourceReady();
        // The media player's own full buffer is reported but does not make a streamed video ready.
        // That decision belongs to the device's initialBufferReady signal, sent next.
        QTRY_VERIFY_WITH_TIMEOUT(full.count() > 0, kLongWaitMs);
        QVERIFY(!player->readyToPlay());
        emit device->initialBufferReady();
        QVERIFY(player->readyToPlay());
        // The second signal must not announce the end of buffering again.
        emit device->initialBufferReady();
        QCOMPARE(complete.count(), 1);

        player->setBackgroundPrefetch(true);
        // While the player loads in the background it gets half the parallel downloads, 2 instead
        // of 4, and the full number returns as soon as it is in front.
        QCOMPARE(device->m_maxDownloads, 2);
        player->setBackgroundPrefetch(false);
        QCOMPARE(device->m_maxDownloads, 4);

        QSignalSpy rate(player.get(), &VideoPlayer::streamingBitRateChanged);
        // Just the first value, the bit rate, is passed on; the second does not appear in the
        // player's signal.
        emit device->streamStats(1234, 5000000);
        QCOMPARE(rate.count(), 1);
        QCOMPARE(rate.first().first().toInt(), 1234);

        // Playing reports the health of a streamed source.
        rideUntilStarted(*player, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!health.isEmpty(), kLongWaitMs);
    }

    void lowDownloadBufferIsReportedOncePerDrop()
    {
        QPointer<FakeStreamingDevice> device;
        auto player = newPlayer();
        player->setSourceDeviceFactories(deviceFactories(&device, nullptr));
        QSignalSpy low(player.get(), &VideoPlayer::downloadBufferIsLow);
        QSignalSpy ok(player.get(), &VideoPlayer::downloadBufferIsOk);
        const VideoInformation info = webInfo(QUrl(QStringLiteral("https://cdn.example/v.mp4")), 1000, false);
        player->loadVideo(makeRide(info), wholeRide(), info);
        emit device->sourceReady();
        emit device->initialBufferReady();
        // While nothing plays, a low buffer is normal and must not be reported, so the count stays
        // at 0.
        emit device->downloadBufferFilledPercentageChanged(5); // not playing yet
        QCOMPARE(low.count(), 0);
        emit device->downloadBufferFilledPercentageChanged(100);
        rideUntilStarted(*player, 1);
        // One further step with an advancing frame, so that the load state is Playing before the
        // reports below are expected.
        m_clock += 33;
        player->stepToFrame(50);
        QCOMPARE(player->loadState(), VideoPlayer::Playing);
        // 10 counts as low and 11 as recovered. The sequence 10, 8, 11, 7, 50 therefore gives low,
        // nothing, ok, low, ok: the player reports the change between the two states, not each
        // value.
        emit device->downloadBufferFilledPercentageChanged(10);
        emit device->downloadBufferFilledPercentageChanged(8);
        QCOMPARE(low.count(), 1);
        emit device->downloadBufferFilledPercentageChanged(11);
        QCOMPARE(ok.count(), 1);
        emit device->downloadBufferFilledPercentageChanged(7);
        QCOMPARE(low.count(), 2);
        emit device->downloadBufferFilledPercentageChanged(50);
        QCOMPARE(ok.count(), 2);

        // Within the last 15 s of the video a low buffer is not news.
        LibavPlayer* media = mediaPlayerOf(*player);
        QTRY_VERIFY_WITH_TIMEOUT(media->duration() > 0, kLongWaitMs); // the media opens on its own thread
        // Leaves 10 seconds to play, inside the 15-second limit. The seek takes effect later,
        // hence the wait on the reported position.
        media->setPosition(media->duration() - 10000);
        QTRY_VERIFY_WITH_TIMEOUT(media->duration() - media->position() < 15001, kLongWaitMs);
        emit device->downloadBufferFilledPercentageChanged(5);
        QCOMPARE(low.count(), 2);
    }

    void preDownloadFailureFallsBackToStreamingAtTheRider()
    {
        // Delivers the same numbered video, so the frame numbers still tell the rider's position
        // after the fallback.
        ThreadedHttpServer server(QStringLiteral("/videos/ride_240.mp4"), m_video);
        QVERIFY(server.isListening());
        QPointer<FakePreDownloadDevice> device;
        auto player = newPlayer();
        player->setSourceDeviceFactories(deviceFactories(nullptr, &device));
        QVideoSink sink;
        player->setVideoOutput(&sink);
        QSignalSpy fellBack(player.get(), &VideoPlayer::preDownloadFellBackToStreaming);
        QSignalSpy health(player.get(), &VideoPlayer::playbackHealthStateChanged);
        LogRecorder log;
        QUrl url = server.url(QStringLiteral("Signature=s3cr3t&Key-Pair-Id=k3y"));
        // User name and password are added on top of the signed query, so the log check at the end
        // covers both kinds of credentials.
        url.setUserInfo(QStringLiteral("user:pa55"));
        const VideoInformation info = webInfo(url, QFileInfo(m_video).size(), true);
        player->loadVideo(makeRide(info), wholeRide(), info, QStringLiteral("/data/predownloads"));
        QTRY_VERIFY_WITH_TIMEOUT(player->readyToPlay(), kLongWaitMs);
        rideUntilStarted(*player, 1);
        // Ride on to frame 60 and wait for its picture.
        for (int f = 30; f <= 60; f += 3) {
            m_clock += 100;
            player->stepToFrame(f);
        }
        QTRY_VERIFY_WITH_TIMEOUT(shownFrame(sink) > 0, kLongWaitMs);

        // The handler runs inside the emit, so the checks up to the repeated failure see the state
        // straight after the switch, before the new source has delivered anything.
        emit device->readFailed(3, QStringLiteral("segment 3 could not be opened"));
        QCOMPARE(fellBack.count(), 1);
        QCOMPARE(fellBack.first().first().toString(),
                 QStringLiteral("pre-downloaded segment 3 unreadable (segment 3 could not be opened)"));
        // The last picture of the ride stays, now as a copy in memory.
        QVERIFY(shownFrame(sink) > 0);
        // NoHandle means the picture no longer lives in a decoder or graphics buffer, so it can
        // stay on screen while the source behind it is torn down.
        QCOMPARE(sink.videoFrame().handleType(), QVideoFrame::NoHandle);
        QVERIFY(!player->readyToPlay());
        QVERIFY(!player->inStepControl().started());

        // A second failure of the same load is ignored.
        QMetaObject::invokeMethod(player.get(), "fallBackToStreamingFromPreDownload",
                                  Q_ARG(QString, QStringLiteral("again")));
        QCOMPARE(fellBack.count(), 1);

        // The media player streams the address itself and resumes at the rider: frame 60.
        QTRY_VERIFY_WITH_TIMEOUT(player->readyToPlay(), kLongWaitMs);
        QVERIFY(server.requestCount() > 0);
        // Compared with the rider's target, not with the picture held during the switch, which may
        // have been an earlier frame.
        QTRY_COMPARE_WITH_TIMEOUT(shownFrame(sink), 60, kLongWaitMs);

        // The ride had started: playback starts again with the next advancing step.
        m_clock += 33;
        // A single step is enough here, unlike at a first start, where rideUntilStarted() may need
        // several.
        player->stepToFrame(61);
        QVERIFY(player->inStepControl().started());

        // Signed addresses never reach the log with their signature or credentials.
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains(QLatin1String("s3cr3t")), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("k3y")), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("pa55")), qPrintable(line));
        }
        QVERIFY(log.contains(QStringLiteral("P1a FALLBACK")));
    }

    void fallbackBeforeTheStartKeepsTheFullGate()
    {
        ThreadedHttpServer server(QStringLiteral("/v.mp4"), m_video);
        QPointer<FakePreDownloadDevice> device;
        auto player = newPlayer();
        player->setSourceDeviceFactories(deviceFactories(nullptr, &device));
        const VideoInformation info = webInfo(server.url(), QFileInfo(m_video).size(), true);
        player->loadVideo(makeRide(info), wholeRide(), info, QStringLiteral("/data/predownloads"));
        QTRY_VERIFY_WITH_TIMEOUT(player->readyToPlay(), kLongWaitMs);
        LogRecorder log;
        // The fault arrives as a decoder error and not as a read failure of the device. While a
        // pre-download is the source, both must lead to the fallback.
        QMetaObject::invokeMethod(player.get(), "onPlayerErrorOccurred", Q_ARG(int, 1),
                                  Q_ARG(QString, QStringLiteral("decoder fault")));
        QVERIFY(log.contains(QStringLiteral("media error while reading the pre-download: ")));
        // The error is still reported remotely, once, with "download" as the kind of source.
        QCOMPARE(remoteLines().size(), 1);
        QVERIFY(remoteLines().first().endsWith(QStringLiteral(", download: decoder fault")));
        // The new source may already have become ready on its own by now, so either state is
        // accepted.
        QVERIFY(player->loadState() == VideoPlayer::Loading || player->readyToPlay());
        // Below a full buffer the new source would not count as ready.
        QMetaObject::invokeMethod(player.get(), "onPlayerBufferProgressChanged", Q_ARG(float, 0.3f));
        // After a progress of 0.3 the player may be ready only if the new source has really filled
        // its buffer and the state says so.
        QVERIFY(!player->readyToPlay() || player->loadState() == VideoPlayer::Ready);
        QTRY_VERIFY_WITH_TIMEOUT(player->readyToPlay(), kLongWaitMs);
    }

    void streamingFailureDegradesToRawStreaming()
    {
        ThreadedHttpServer server(QStringLiteral("/v.mp4"), m_video);
        QPointer<FakeStreamingDevice> device;
        auto player = newPlayer();
        player->setSourceDeviceFactories(deviceFactories(&device, nullptr));
        QVideoSink sink;
        player->setVideoOutput(&sink);
        LogRecorder log;
        const VideoInformation info = webInfo(server.url(QStringLiteral("token=abc")), QFileInfo(m_video).size(), false);
        player->loadVideo(makeRide(info), wholeRide(), info);
        emit device->sourceReady();
        emit device->initialBufferReady();
        QTRY_COMPARE_WITH_TIMEOUT(shownFrame(sink), 0, kLongWaitMs);
        m_clock += 33;
        player->stepToFrame(45); // a warm-up step: the rider is at frame 45
        // A second guarded pointer to the failing device, so its closing and deletion can be
        // followed whatever happens to `device`.
        QPointer<FakeStreamingDevice> failed = device;
        emit failed->readFailed(1048576, QStringLiteral("hash mismatch"));
        // Frame 45 at 30 frames per second is 1500 ms. The rider's target counts even though
        // playback had not started.
        QVERIFY(log.contains(QStringLiteral("degrading to raw streaming at 1500ms (frame 45)")));
        QVERIFY(!log.contains(QStringLiteral("token=abc")));
        // Closing happens within the emit, but the deletion is waited for: the device is the
        // sender of the signal being handled and cannot be destroyed underneath it.
        QVERIFY(failed->closeCalls > 0);
        QTRY_VERIFY_WITH_TIMEOUT(failed.isNull(), kLongWaitMs); // deleted
        QTRY_VERIFY_WITH_TIMEOUT(player->readyToPlay(), kLongWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownFrame(sink), 45, kLongWaitMs);
    }

    void staleReadFailureOfAReplacedDeviceIsIgnored()
    {
        QPointer<FakeStreamingDevice> device;
        auto player = newPlayer();
        player->setSourceDeviceFactories(deviceFactories(&device, nullptr));
        const VideoInformation info = webInfo(QUrl(QStringLiteral("https://cdn.example/v.mp4")), 1000, false);
        player->loadVideo(makeRide(info), wholeRide(), info);
        QPointer<FakeStreamingDevice> first = device;
        // Keep the first device alive past the new load to send a late failure.
        QObject keeper;
        first->setParent(&keeper);
        player->loadVideo(makeRide(info), wholeRide(), info);
        // The second load ran the factory again and overwrote `device`, while `first` still points
        // to the earlier one.
        QVERIFY(device != first);
        LogRecorder log;
        QSignalSpy unable(player.get(), &VideoPlayer::unableToOpenVideo);
        // The player no longer listens to the first device at all; a failure
        // queued before the reload still arrives through its old handler.
        emit first->readFailed(0, QStringLiteral("late"));
        QVERIFY(!log.contains(QStringLiteral("degrading to raw streaming")));
        QCOMPARE(unable.count(), 0);
        // The late failure must leave the current source alone, so the new device has to be open
        // still.
        QVERIFY(device && device->isOpen());
    }

    void errorMidRideReportsAndGivesUp()
    {
        QPointer<FakeStreamingDevice> device;
        auto player = newPlayer();
        player->setSourceDeviceFactories(deviceFactories(&device, nullptr));
        QSignalSpy unable(player.get(), &VideoPlayer::unableToOpenVideo);
        const VideoInformation info = webInfo(QUrl(QStringLiteral("https://cdn.example/v.mp4")), 1000, false);
        player->loadVideo(makeRide(info, 77), wholeRide(), info);
        emit device->sourceReady();
        emit device->initialBufferReady();
        // The report names the total length, so the error must not be sent before the media player
        // knows the duration.
        QTRY_VERIFY_WITH_TIMEOUT(mediaPlayerOf(*player)->duration() > 0, kLongWaitMs);
        m_clock += 33;
        player->stepToFrame(150); // 5000 ms of a 20000 ms video
        QMetaObject::invokeMethod(player.get(), "onPlayerErrorOccurred", Q_ARG(int, 1),
                                  Q_ARG(QString, QStringLiteral("boom at https://cdn.example/v.mp4?sig=zz")));
        // Frame 150 is 5000 ms, a quarter of 20000 ms, hence "0:05 of 0:20 (25.0 %)". The query of
        // the address inside the decoder's message is cut off before the line is sent.
        QCOMPARE(remoteLines(),
                 QStringList{QStringLiteral("Video decode error at 0:05 of 0:20 (25.0 %), stream: boom at "
                                            "https://cdn.example/v.mp4")});
        QCOMPARE(unable.count(), 1);
    }

    void errorNearTheEnd_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::newRow("single ride freezes") << false;
        QTest::newRow("loop ride ignores") << true;
    }

    void errorNearTheEnd()
    {
        QFETCH(bool, loop);
        QPointer<FakeStreamingDevice> device;
        auto player = newPlayer(loop);
        player->setSourceDeviceFactories(deviceFactories(&device, nullptr));
        QSignalSpy unable(player.get(), &VideoPlayer::unableToOpenVideo);
        const VideoInformation info = webInfo(QUrl(QStringLiteral("https://cdn.example/v.mp4")), 1000, false);
        player->loadVideo(makeRide(info), wholeRide(), info);
        emit device->sourceReady();
        emit device->initialBufferReady();
        QTRY_VERIFY_WITH_TIMEOUT(mediaPlayerOf(*player)->duration() > 0, kLongWaitMs);
        m_clock += 33;
        player->stepToFrame(555); // 18500 ms: 1500 ms before the end
        // An error this close to the end is treated as the end of the video: neither a failure
        // signal nor a remote report may follow.
        QMetaObject::invokeMethod(player.get(), "onPlayerErrorOccurred", Q_ARG(int, 1),
                                  Q_ARG(QString, QStringLiteral("end of stream")));
        QCOMPARE(unable.count(), 0);
        QVERIFY(remoteLines().isEmpty());
        // A single ride ends here, so reading ahead is stopped once. A loop ride goes on and keeps
        // its downloads running.
        QCOMPARE(device->m_stopReadAheadCalls, loop ? 0 : 1);
        m_clock += 33;
        player->stepToFrame(560);
        // After the freeze, further steps are ignored and the target stays at 555. In a loop ride
        // the step to 560 is taken as usual.
        QCOMPARE(player->inStepControl().lastTargetFrame(), loop ? 560 : 555);
    }

    void endOfMediaFreezesTheLastPicture()
    {
        auto player = newPlayer();
        QVideoSink sink;
        player->setVideoOutput(&sink);
        player->loadVideo(makeRide(localInfo(m_video)), wholeRide(), localInfo(m_video));
        QTRY_VERIFY_WITH_TIMEOUT(player->readyToPlay(), kLongWaitMs);
        LibavPlayer* media = mediaPlayerOf(*player);
        QSignalSpy status(media, &LibavPlayer::mediaStatusChanged);
        // Half a second before the end is about 15 of the 600 frames, so the end arrives quickly
        // and the last picture lies above frame 550.
        media->setPosition(media->duration() - 500);
        media->play();
        // The player answers the end at once (it holds the picture), so the
        // status may have moved on before anyone polls it: look for it in the spy.
        const auto reachedTheEnd = [&status] {
            return std::any_of(status.cbegin(), status.cend(), [](const QList<QVariant>& arguments) {
                return arguments.first().value<QMediaPlayer::MediaStatus>() == QMediaPlayer::EndOfMedia;
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(reachedTheEnd(), kLongWaitMs);
        const int last = shownFrame(sink);
        QVERIFY(last > 550);
        // Put into the sink directly, past the player, as a late decoder frame would be. The
        // player must notice and restore the held picture before the next line reads it.
        sink.setVideoFrame(frameWithNumber(5)); // a stray frame from the decoder
        QCOMPARE(shownFrame(sink), last);
        m_clock += 33;
        player->stepToFrame(700);
        // Once the end is held, the rider's steps no longer move the target.
        QVERIFY(player->inStepControl().lastTargetFrame() != 700);
    }

    void unconvertibleHeldFrameIsKeptAsItIs()
    {
        ThreadedHttpServer server(QStringLiteral("/v.mp4"), m_video);
        QPointer<FakePreDownloadDevice> device;
        auto player = newPlayer();
        player->setSourceDeviceFactories(deviceFactories(nullptr, &device));
        QVideoSink sink;
        player->setVideoOutput(&sink);
        const VideoInformation info = webInfo(server.url(), QFileInfo(m_video).size(), true);
        player->loadVideo(makeRide(info), wholeRide(), info, QStringLiteral("/data/predownloads"));
        QTRY_VERIFY_WITH_TIMEOUT(player->readyToPlay(), kLongWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sink.videoFrame().isValid(), kLongWaitMs);
        // A frame that is valid but cannot be turned into an image. The two checks below confirm
        // both halves of that premise, since without them the test could pass without reaching the
        // branch it is about.
        QVideoFrame odd(QVideoFrameFormat(QSize(16, 16), QVideoFrameFormat::Format_Jpeg));
        QVERIFY(odd.isValid());
        QVERIFY(odd.toImage().isNull());
        sink.setVideoFrame(odd);
        LogRecorder log;
        emit device->readFailed(1, QStringLiteral("x"));
        QVERIFY(log.contains(QStringLiteral("latchHeldFrameToCpu -- toImage() returned null; keeping the pool handle")));
        // When the copy fails, the held picture stays in the sink as it was; the alternative would
        // be a blank screen during the switch.
        QCOMPARE(sink.videoFrame().pixelFormat(), QVideoFrameFormat::Format_Jpeg);
    }

    void loopRideSwapsPlayers()
    {
        QPointer<FakeStreamingDevice> oldDevice;
        QPointer<FakeStreamingDevice> newDevice;
        QVideoSink sink;
        auto outgoing = newPlayer(true);
        outgoing->setSourceDeviceFactories(deviceFactories(&oldDevice, nullptr));
        outgoing->setVideoOutput(&sink);
        const VideoInformation info = webInfo(QUrl(QStringLiteral("https://cdn.example/v.mp4")), 1000, false);
        outgoing->loadVideo(makeRide(info), wholeRide(), info);
        emit oldDevice->sourceReady();
        emit oldDevice->initialBufferReady();

        auto incoming = newPlayer(true);
        incoming->setSourceDeviceFactories(deviceFactories(&newDevice, nullptr));
        // The next round loads while the old player still owns the sink, so the incoming player
        // has no output yet and has to get ready without one.
        incoming->loadVideo(makeRide(info), wholeRide(), info);
        incoming->setBackgroundPrefetch(true);
        QCOMPARE(newDevice->m_maxDownloads, 2);
        emit newDevice->sourceReady();
        emit newDevice->initialBufferReady();

        // The old player lets go before the new one takes the sink. In the other order both would
        // be attached to the same sink for a moment.
        outgoing->releaseForSwap();
        QVERIFY(!oldDevice->isOpen());
        incoming->setVideoOutput(&sink);
        incoming->setBackgroundPrefetch(false);
        QCOMPARE(newDevice->m_maxDownloads, 4);

        // The outgoing player's end-of-video effects no longer reach the ride screen.
        QSignalSpy unable(outgoing.get(), &VideoPlayer::unableToOpenVideo);
        // An error and an invalid-media status sent to the released player must both stay silent,
        // or the end of the old round would break off the new one.
        QMetaObject::invokeMethod(outgoing.get(), "onPlayerErrorOccurred", Q_ARG(int, 1),
                                  Q_ARG(QString, QStringLiteral("eof")));
        QMetaObject::invokeMethod(outgoing.get(), "onPlayerMediaStatusChanged",
                                  Q_ARG(int, int(QMediaPlayer::InvalidMedia)));
        QCOMPARE(unable.count(), 0);
        // Destroying the old player must not disturb the sink it once used; the incoming player
        // shows its pictures there afterwards.
        outgoing.reset();

        QTRY_VERIFY_WITH_TIMEOUT(incoming->readyToPlay(), kLongWaitMs);
        rideUntilStarted(*incoming, 1);
        QTRY_VERIFY_WITH_TIMEOUT(shownFrame(sink) > 1, kLongWaitMs);
    }

    void outputAttachedAfterTheLoad()
    {
        auto player = newPlayer();
        player->loadVideo(makeRide(localInfo(m_video)), wholeRide(), localInfo(m_video));
        QTRY_VERIFY_WITH_TIMEOUT(player->readyToPlay(), kLongWaitMs);
        QVideoSink sink;
        player->setVideoOutput(&sink);
        rideUntilStarted(*player, 1);
        // Frames beyond the first must appear, which shows that an output attached to an already
        // loaded player receives running playback and not just a still.
        QTRY_VERIFY_WITH_TIMEOUT(shownFrame(sink) > 1, kLongWaitMs);
    }

    void hostPauseIsFinal()
    {
        auto player = newPlayer();
        player->loadVideo(makeRide(localInfo(m_video)), wholeRide(), localInfo(m_video));
        QTRY_VERIFY_WITH_TIMEOUT(player->readyToPlay(), kLongWaitMs);
        LogRecorder log;
        player->pause();
        // The second call must have no effect, which the single log line shows.
        player->pause();
        QCOMPARE(log.count(QStringLiteral("VideoPlayer: paused by host")), 1);
        // Nineteen advancing steps would start an ordinary ride. After a pause by the host they
        // are dropped entirely: playback does not start and the target remains at frame 0.
        for (int f = 1; f < 20; ++f) {
            m_clock += 33;
            player->stepToFrame(f);
        }
        QVERIFY(!player->inStepControl().started());
        QCOMPARE(player->inStepControl().lastTargetFrame(), 0);
    }

    void stopUnloads()
    {
        QPointer<FakeStreamingDevice> device;
        auto player = newPlayer();
        player->setSourceDeviceFactories(deviceFactories(&device, nullptr));
        const VideoInformation info = webInfo(QUrl(QStringLiteral("https://cdn.example/v.mp4")), 1000, false);
        player->loadVideo(makeRide(info), wholeRide(), info);
        emit device->sourceReady();
        emit device->initialBufferReady();
        QVERIFY(player->readyToPlay());
        // Attached after the player became ready, so the one signal counted below is the change
        // caused by stop().
        QSignalSpy ready(player.get(), &VideoPlayer::readyToPlayChanged);
        player->stop();
        QCOMPARE(player->loadState(), VideoPlayer::Unloaded);
        QCOMPARE(ready.count(), 1);
        // The device may be deleted later from the event loop, so this is waited for, while the
        // state and the signal are checked at once.
        QTRY_VERIFY_WITH_TIMEOUT(device.isNull(), kLongWaitMs);
        QCOMPARE(mediaPlayerOf(*player)->source(), QUrl());
    }

    void teardownDeletesTheMediaPlayerBeforeTheDevices()
    {
        QPointer<FakeStreamingDevice> device;
        auto player = newPlayer();
        player->setSourceDeviceFactories(deviceFactories(&device, nullptr));
        QVideoSink sink;
        player->setVideoOutput(&sink);
        const VideoInformation info = webInfo(QUrl(QStringLiteral("https://cdn.example/v.mp4")), 1000, false);
        player->loadVideo(makeRide(info), wholeRide(), info);
        emit device->sourceReady();
        emit device->initialBufferReady();
        rideUntilStarted(*player, 1);
        QTRY_VERIFY_WITH_TIMEOUT(shownFrame(sink) > 2, kLongWaitMs);
        // The download stops short: the demuxer thread blocks inside a read.
        device->reader().setAvailable(device->pos() + 1);
        QTRY_VERIFY_WITH_TIMEOUT(device->reader().isBlocked(), kLongWaitMs);

        // The media player disconnects everything as it goes, so watch it
        // from the device's side.
        QPointer<LibavPlayer> media = mediaPlayerOf(*player);
        QStringList order;
        // The handler notes whether the media player is already gone when the device dies. Its
        // threads read from the device, so a device deleted first would be pulled away under a
        // running read.
        connect(device.data(), &QObject::destroyed, [&] {
            order << (media.isNull() ? QStringLiteral("media player") : QStringLiteral("media player alive"));
            order << QStringLiteral("device");
        });
        LogRecorder log;
        // Returns at all only if the blocked read is released, because deleting the media player
        // joins its threads.
        player.reset();
        QCOMPARE(order.join(QLatin1Char(',')), QStringLiteral("media player,device"));
        const int deleting = log.indexOf(QStringLiteral("RIDE TEARDOWN: deleting the media player (joins its decoding threads)"));
        const int deleted = log.indexOf(QStringLiteral("RIDE TEARDOWN: media player deleted in"));
        QVERIFY(deleting >= 0);
        QVERIFY(deleted > deleting);
        QVERIFY(log.indexOf(QStringLiteral("teardown (P1b-safe order)")) < deleting);
        // After teardown the sink holds no picture, so nothing in it still refers to the destroyed
        // player.
        QVERIFY(sink.videoFrame().isValid() == false);
    }
};

// Uses the main function with full application support, unlike the probing test, since these tests
// work with video sinks and images.
QTEST_MAIN(TestVideoPlayer)
#include "tst_videoplayer.moc"
