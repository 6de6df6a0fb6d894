#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"
#include "tests/support/video/logrecorder.h"
#include "video/progressivedownloadiodevice.h"
#include "video/videoplayer.h"
#include "video/videosegmentcache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVideoSink>
#include <QtTest>

using velomira::test::FakeHttpRequest;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;
using velomira::test::LogRecorder;
using velomira::video::ProgressiveDownloadIODevice;
using velomira::video::VideoSegmentCache;

namespace {

constexpr qint64 kSeg = 1048576;
constexpr int kSeconds = 8;
constexpr int kFps = 30;

// About 12 MiB: more than the 8 segments buffered before the start, so part
// of every play streams while the decoder runs.
QString makeVideo(const QString& folder)
{
    const QString path = folder + QStringLiteral("/streamed.mp4");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("testsrc2=size=640x360:rate=%1").arg(kFps), "-t", QString::number(kSeconds),
                  "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", "-b:v", "12M", "-minrate", "12M",
                  "-maxrate", "12M", "-bufsize", "4M", "-x264-params", "nal-hrd=cbr", "-g", "30", "-movflags",
                  "+faststart", path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    return path;
}

QByteArray hashDocument(const QByteArray& content)
{
    QJsonArray hashes;
    for (qint64 at = 0; at < content.size(); at += kSeg)
        hashes.append(QString::fromLatin1(
            QCryptographicHash::hash(content.mid(at, kSeg), QCryptographicHash::Sha1).toHex()));
    return QJsonDocument(QJsonObject{{QStringLiteral("hashes"), hashes}}).toJson(QJsonDocument::Compact);
}

} // namespace

class TestStreamedPlayback : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_env;
    QTemporaryDir m_dir;
    QByteArray m_content;
    FakeHttpServer m_server;
    int m_segmentRequests = 0;

    VideoInformation info() const
    {
        return VideoInformation(QUrl(m_server.url("/v/streamed.mp4").toString() + QStringLiteral("?sig=s")),
                                m_server.url("/v/streamed.sha1.json"), 1, QStringLiteral("server"), kFps,
                                QStringLiteral("H264"), 99, kSeconds * kFps, 1000, m_content.size(), 100,
                                QByteArray("0123456789abcdef0123456789abcdef"), false, 360);
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<velomira::test::TestEnvironment>();
        const QString path = makeVideo(m_dir.path());
        if (path.isEmpty())
            QSKIP("ffmpeg could not make the test video");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_content = file.readAll();
        QVERIFY(m_content.size() > 9 * kSeg);
        QVERIFY(m_server.listen());
        m_server.route("GET", "/v/streamed.mp4", [this](const FakeHttpRequest& request) {
            if (request.header("range") != "bytes=0-0")
                ++m_segmentRequests;
            FakeHttpResponse response = FakeHttpResponse::ok(m_content, "video/mp4");
            response.acceptRanges = true;
            return response;
        });
        m_server.route("GET", "/v/streamed.sha1.json",
                       [this](const FakeHttpRequest&) { return FakeHttpResponse::json(hashDocument(m_content)); });
    }

    void init()
    {
        QDir(VideoSegmentCache::cacheDir()).removeRecursively();
        m_segmentRequests = 0;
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
        QSignalSpy initial(device.get(), &ProgressiveDownloadIODevice::initialBufferReady);
        QVERIFY(device->open(QIODevice::ReadOnly));
        QVERIFY(initial.wait(20000));
        const int requestsAtStart = m_segmentRequests;
        QVERIFY(requestsAtStart < m_content.size() / kSeg + 1);

        QMediaPlayer player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        int frames = 0;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame& frame) {
            if (frame.isValid())
                ++frames;
        });
        bool stalled = false;
        bool ended = false;
        connect(&player, &QMediaPlayer::mediaStatusChanged, this, [&](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::StalledMedia)
                stalled = true;
            if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                ended = true;
        });
        player.setSourceDevice(device.get(), QUrl(QStringLiteral("streamed.mp4")));
        player.setPlaybackRate(rate);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(ended, int(kSeconds / rate * 1000) + 30000);
        device->close();
        player.stop();
        QCOMPARE(player.error(), QMediaPlayer::NoError);
        QVERIFY(!stalled);
        QVERIFY2(frames >= kSeconds * kFps * 8 / 10, qPrintable(QString::number(frames)));
        QVERIFY(!log.contains(QStringLiteral("the decoder was starved")));
        // Part of the video came over the network while it played.
        QVERIFY(m_segmentRequests > requestsAtStart);
    }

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
        const RealLifeVideo ride(details, {video}, {}, {DistanceMappingEntry(0.0, 0, 1.0)}, profile, {}, {}, {});
        player.loadVideo(ride, velomira::model::Course::createCustomLocalCourse(QStringLiteral("c"), 0.0, 2000.0),
                         video);
        QVERIFY(player.findChild<ProgressiveDownloadIODevice*>());
        QTRY_VERIFY_WITH_TIMEOUT(player.readyToPlay(), 60000);
        QVERIFY(m_segmentRequests > 0);
    }
};

QTEST_MAIN(TestStreamedPlayback)
#include "tst_streamedplayback.moc"
