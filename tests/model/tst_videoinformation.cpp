/*
 * Checks the value types that describe a video, a pre-downloaded copy and a download region. Video
 * descriptions come from factory functions and are then changed by calls that return a new value,
 * so the tests chain these calls and look at which fields survive and which source results. The
 * region tests cover conversion to and from int, the fallback texts, streaming and comparison
 * inside a QVariant. No files or network are used: the URLs are only stored and compared.
 */
#include "model/videoinformation.h"

#include <QtTest>

using velomira::model::VideoInformation;

using namespace velomira::model;

// Lets the enum be the type of a test data column.
Q_DECLARE_METATYPE(VideoInformation::Source)

class TestVideoInformation : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        const VideoInformation info;
        QVERIFY(!info.isValid());
        QCOMPARE(info.serverName(), QString());
        QCOMPARE(info.codec(), QStringLiteral("UNKNOWN_CODEC"));
        QCOMPARE(info.videoId(), -1);
        // The cast is needed because QCOMPARE wants both sides to have the same type. The value -1
        // stands for "not known" here, as it does for the id and the resolution.
        QCOMPARE(info.frameCount(), std::int64_t(-1));
        QCOMPARE(info.saturation(), 100);
        QCOMPARE(info.resolution(), -1);
        QVERIFY(info.encryptionKey().isEmpty());
    }

    void sourceAndValidity_data()
    {
        QTest::addColumn<VideoInformation>("info");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<VideoInformation::Source>("source");
        const QUrl local = QUrl::fromLocalFile("/rides/alps.mp4");
        const QUrl remote("https://cdn.example.test/v/1.mp4");
        // No URL is given here, yet the first row expects the result to be valid: the id alone is
        // enough.
        const auto web = VideoInformation::createForWebVideo(4711, 1920, "h264", 30, 8000, 1000, 100);
        QTest::newRow("web by id") << web << true << VideoInformation::STREAMING;
        QTest::newRow("local file") << VideoInformation::createForLocalVideo(local, 25, 100) << true
                                    << VideoInformation::LOCAL_FILE;
        QTest::newRow("pre-downloaded web") << web.toPreDownloaded() << true
                                            << VideoInformation::PRE_DOWNLOADED;
        // Marking a local video as pre-downloaded does not change its source, unlike the web video
        // in the row above.
        QTest::newRow("pre-downloaded local")
            << VideoInformation::createForLocalVideo(local, 25, 100).toPreDownloaded() << true
            << VideoInformation::LOCAL_FILE;
        // Supplying stream data turns a pre-downloaded video back into a streaming one, so the
        // order of the two calls decides the source.
        QTest::newRow("completed web data")
            << web.toPreDownloaded().withWebVideoData(remote, 3840, QUrl(), 2, "s2", "key") << true
            << VideoInformation::STREAMING;
        // The opposite case to "web by id": a URL alone also makes the description valid.
        QTest::newRow("partial") << VideoInformation::createPartialVideoInformation(remote) << true
                                 << VideoInformation::STREAMING;
    }
    void sourceAndValidity()
    {
        QFETCH(VideoInformation, info);
        QFETCH(bool, valid);
        QFETCH(VideoInformation::Source, source);
        QCOMPARE(info.isValid(), valid);
        QCOMPARE(info.source(), source);
    }

    void localVideoHasUnknownCodec()
    {
        const auto info = VideoInformation::createForLocalVideo(QUrl::fromLocalFile("/a.mp4"), 30, 5);
        QCOMPARE(info.codec(), QStringLiteral("UNKNOWN_CODEC"));
        QCOMPARE(info.frameCount(), std::int64_t(-1));
        // The third factory argument, 5, comes back as the file size, while the frame count stays
        // at its unknown value of -1.
        QCOMPARE(info.fileSize(), std::int64_t(5));
    }

    // withWebVideoData() replaces the resolution, 1920 becoming 3840, and adds the server id and
    // key. Id, codec, frame rate, file size and saturation must be carried over from the original.
    void webDataKeepsTheCatalogueFields()
    {
        const auto web = VideoInformation::createForWebVideo(4711, 1920, "h265", 29.97, 8000, 1234, 90);
        const auto done = web.withWebVideoData(QUrl("https://cdn.example.test/1"), 3840,
                                               QUrl("https://cdn.example.test/1.hash"), 7, "s7", "k");
        QCOMPARE(done.videoId(), 4711);
        QCOMPARE(done.codec(), QStringLiteral("h265"));
        QCOMPARE(done.frameRate(), 29.97);
        QCOMPARE(done.fileSize(), std::int64_t(1234));
        QCOMPARE(done.saturation(), 90);
        QCOMPARE(done.resolution(), 3840);
        QCOMPARE(done.serverId(), 7);
        QCOMPARE(done.encryptionKey(), QByteArray("k"));
    }

    void equalityIgnoresWhereItIsReadFrom()
    {
        const auto web = VideoInformation::createForWebVideo(1, 1920, "h264", 30, 8000, 1000, 100);
        const QUrl url("https://cdn.example.test/1");
        const auto a = web.withWebVideoData(url, 1920, QUrl(), 1, "one", "key-a");
        // Differs from the value above in its second URL, the number, the name and the key, none
        // of which take part in equality. The resolution does, as the last check shows.
        const auto b = web.withWebVideoData(url, 1920, QUrl("https://h"), 2, "two", "key-b");
        QCOMPARE(a, b);
        QVERIFY(a != web.withWebVideoData(url, 3840, QUrl(), 1, "one", "key-a"));
    }

    void preDownload()
    {
        QVERIFY(!PreDownload().isValid());
        const PreDownload record(3, 12, "Alps", 815, true, "pc-1");
        QVERIFY(record.isValid());
        // The folder is the given root plus the fourth constructor argument, 815, and not one of
        // the other two numbers.
        QCOMPARE(record.pathToFiles("/data/videos"), QStringLiteral("/data/videos/815"));
        QVERIFY(PreDownload().computerId().isNull());
    }

    void downloadRegions_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("0") << 0 << "Unknown" << "eu";
        QTest::newRow("1") << 1 << "Europe" << "eu";
        QTest::newRow("2") << 2 << "North America" << "us";
        QTest::newRow("3") << 3 << "Australia/NZ" << "au";
        // An unknown number gets the fallback name and code, but the int itself must survive the
        // round trip: 9 has to come back as 9 and not as 0.
        QTest::newRow("9") << 9 << "Unknown" << "eu";
    }
    void downloadRegions()
    {
        QFETCH(int, value);
        QFETCH(QString, name);
        QFETCH(QString, code);
        const DownloadRegion region = convertDownloadRegionFromInt(value);
        QCOMPARE(convertDownloadRegionToInt(region), value);
        QCOMPARE(downloadRegionName(region), name);
        QCOMPARE(downloadRegionCode(region), code);
    }

    void downloadRegionStreams()
    {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << DownloadRegion::NORTH_AMERICA;
        }
        QDataStream in(bytes);
        // Starts with a different region from the one written, so a read that did nothing would
        // fail the comparison.
        DownloadRegion region = DownloadRegion::EUROPE;
        in >> region;
        QCOMPARE(region, DownloadRegion::NORTH_AMERICA);
        // Two separate variants compare equal only if the comparison reaches the enum values held
        // inside them.
        QVERIFY(QVariant::fromValue(DownloadRegion::EUROPE) == QVariant::fromValue(DownloadRegion::EUROPE));
    }
};

QTEST_GUILESS_MAIN(TestVideoInformation)
#include "tst_videoinformation.moc"
