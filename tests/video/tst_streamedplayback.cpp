/*
 * Plays a generated video that arrives in segments from a fake video service, to check that
 * streaming keeps up with the decoder. The first test puts a ProgressiveDownloadIODevice straight
 * under a QMediaPlayer and plays to the end at several rates; the second lets VideoPlayer set up
 * the streaming itself and waits until it is ready. The video and the service are made once, while
 * the segment cache and the request list are emptied before each test, so request counts show what
 * really came over the network.
 */
#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"
#include "tests/support/video/fakevideoservice.h"
#include "tests/support/video/logrecorder.h"
#include "tests/support/video/segmentsize.h"
#include "video/progressivedownloadiodevice.h"
#include "video/videoplayer.h"
#include "video/videosegmentcache.h"

#include <QDir>
#include <QFile>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVideoSink>
#include <QtTest>

using velomira::model::ProfileType;
using velomira::model::RealLifeVideoFileType;

using velomira::model::DistanceMappingEntry;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::video::VideoPlayer;

using velomira::test::FakeVideoService;
using velomira::test::LogRecorder;
using velomira::video::ProgressiveDownloadIODevice;
using velomira::video::VideoSegmentCache;

namespace {

constexpr int kSeconds = 8;
// Used both to make the video and to work out how many frames a full play should show: 8 s at 30
// fps are 240.
constexpr int kStreamedFps = 30;

} // namespace

class TestStreamedPlayback : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_env;
    // Holds the video file only as the source for the service, which serves the bytes from memory.
    QTemporaryDir m_dir;
    std::unique_ptr<FakeVideoService> m_service;

    VideoInformation info() const { return m_service->info(1000); }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<velomira::test::TestEnvironment>();
        // About 12 MiB: more than the 8 segments buffered before the start, so
        // part of every play streams while the decoder runs.
        const QString path =
            velomira::test::makeConstantRateVideo(m_dir.path(), kSeconds, QSize(640, 360), 12, kStreamedFps);
        // A skip in initTestCase skips all the tests of the class, so a machine without a working
        // ffmpeg reports no failure.
        if (path.isEmpty())
            QSKIP("ffmpeg could not make the test video");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_service = std::make_unique<FakeVideoService>(file.readAll());
        // With 8 segments buffered up front, anything above 9 leaves at least one more to be
        // requested during the play.
        QVERIFY(m_service->content.size() > 9 * kSeg);
    }

    void init()
    {
        // Segments left on disk by the previous test or rate could be used instead of requests,
        // and the checks on request counts would no longer mean anything.
        QDir(VideoSegmentCache::cacheDir()).removeRecursively();
        m_service->segmentRequests.clear();
    }

    void playsWithoutStalls_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("0.5") << 0.5;
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("2.0") << 2.0;
    }

    void playsWithoutStalls()
    {
        QFETCH(double, rate);
        LogRecorder log;
        auto device = std::make_unique<ProgressiveDownloadIODevice>(info(), nullptr);
        // Listening before open, since opening is what starts the buffering.
        QSignalSpy initial(device.get(), &ProgressiveDownloadIODevice::initialBufferReady);
        QVERIFY(device->open(QIODevice::ReadOnly));
        QVERIFY(initial.wait(20000));
        const int requestsAtStart = m_service->totalSegmentRequests();
        // The right side is the number of segments in the whole video: 11.5 segments of content
        // give 11 + 1 = 12. Fewer requests than that means playing starts before the download is
        // complete.
        QVERIFY(requestsAtStart < m_service->content.size() / kSeg + 1);

        // Declared after the device, so it is destroyed first and never outlives the source it
        // reads from.
        QMediaPlayer player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        int frames = 0;
        qint64 lastFrameUs = -1;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame& frame) {
            if (frame.isValid()) {
                ++frames;
                // The start time is in microseconds; the message below divides it by 1000.
                lastFrameUs = frame.startTime();
            }
        });
        bool stalled = false;
        bool ended = false;
        connect(&player, &QMediaPlayer::mediaStatusChanged, this, [&](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::StalledMedia)
                stalled = true;
            // Invalid media ends the wait as well, so a broken play fails at once and not after
            // the full timeout. That is why the error is checked next to finished.
            if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                ended = true;
        });
        // The data comes from the device; the address is only a hint about the kind of media.
        player.setSourceDevice(device.get(), QUrl(QStringLiteral("streamed.mp4")));
        player.setPlaybackRate(rate);
        player.play();
        // The playing time at this rate plus 30 s of slack: 46 s at rate 0.5 and 34 s at rate 2.0.
        const bool finished = QTest::qWaitFor([&] { return ended; }, int(kSeconds / rate * 1000) + 30000);
        const int requests = m_service->totalSegmentRequests();
        // Closed before anything is checked: a decoder still waiting in a read
        // would hold the player's destruction.
        device->close();
        player.stop();
        const bool starved = log.contains(QStringLiteral("the decoder was starved"));
        // Everything seen, in one message: a failure on a distant machine says
        // which way the play went wrong.
        const QString seen = QStringLiteral("ended %1, error %2 \"%3\", stalled %4, %5 frames up to %6 ms, "
                                            "starved %7, %8 segment requests (%9 before playing)")
                                 .arg(finished)
                                 .arg(player.error())
                                 .arg(player.errorString())
                                 .arg(stalled)
                                 .arg(frames)
                                 .arg(lastFrameUs / 1000)
                                 .arg(starved)
                                 .arg(requests)
                                 .arg(requestsAtStart);
        QVERIFY2(finished && player.error() == QMediaPlayer::NoError && !stalled, qPrintable(seen));
        // Four fifths of the 240 frames, 192, must reach the sink, which allows for some dropped
        // frames on a slow machine.
        QVERIFY2(frames >= kSeconds * kStreamedFps * 8 / 10 && !starved, qPrintable(seen));
        // Part of the video came over the network while it played.
        QVERIFY2(requests > requestsAtStart, qPrintable(seen));
    }

    // Gives VideoPlayer a web ride and checks that it chooses the streaming device by itself.
    // Nothing is played: becoming ready is enough to show that data came through.
    void theVideoPlayerStreamsWebVideosThroughTheDevice()
    {
        VideoPlayer player(false, nullptr);
        QVideoSink sink;
        player.setVideoOutput(&sink);
        const VideoInformation video = info();
        RealLifeVideoDetails details(7, QStringLiteral("ride.vmrt"), QStringLiteral("Streamed ride"), QString(),
                                     QStringLiteral("NL"), QDate(2024, 1, 1), QUrl(), 1, 600, false, 0, 0.0f, false,
                                     false, RealLifeVideoFileType::WEB, QUrl(), false,
                                     velomira::model::RideType::ROAD, 25.0);
        const Profile profile(ProfileType::SLOPE, {ProfileEntry(0.0, 0.0, 10.0), ProfileEntry(2000.0, 0.0, 10.0)});
        // The mapping, the profile and the course below describe one simple ride from 0 to 2000,
        // so the player has a complete ride to load.
        const RealLifeVideo ride(details, {video}, {}, {DistanceMappingEntry(0.0, 0, 1.0)}, profile, {}, {}, {});
        player.loadVideo(ride, velomira::model::Course::createCustomLocalCourse(QStringLiteral("c"), 0.0, 2000.0),
                         video);
        // The device is looked up among the player's children right after loadVideo, so it has to
        // be created within that call and be owned by the player.
        QVERIFY(player.findChild<ProgressiveDownloadIODevice*>());
        QTRY_VERIFY_WITH_TIMEOUT(player.readyToPlay(), 60000);
        // Rules out that the player became ready without asking the fake service for anything.
        QVERIFY(m_service->totalSegmentRequests() > 0);
    }
};

QTEST_MAIN(TestStreamedPlayback)
#include "tst_streamedplayback.moc"

