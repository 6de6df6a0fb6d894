#include "config/velomirasettings.h"
#include "model/reallifevideo.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/imagefixtures.h"
#include "tests/support/testenvironment.h"
#include "tests/support/video/mediafixtures.h"
#include "video/predownloadlookup.h"
#include "video/thumbnailcreatingvideoreader.h"
#include "video/thumbnailer.h"
#include "video/videourlchooser.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstring>

using velomira::model::DistanceMappingEntry;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::config::VelomiraSettings;
using velomira::model::VideoInformation;

using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;
using velomira::test::MediaFixtures;
using velomira::video::ThumbnailCreatingVideoReader;
using velomira::video::Thumbnailer;

namespace {

// Answers that no ride has been downloaded beforehand, so the URL chooser built on it finds no
// local copy to prefer.
class NoThumbnailPreDownloads : public velomira::video::PreDownloadLookup
{
public:
    velomira::model::PreDownload findPreDownloadForRlvOnThisComputer(const RealLifeVideo&) const override { return {}; }
    bool isPreDownloadPresentOnThisComputer(const RealLifeVideo&) const override { return false; }
    bool isDownloadComplete(const RealLifeVideo&) const override { return false; }
};

// Shared by the rides below. Its end at 2000 is also the limit for preview positions, see
// targetPosition_data.
const Profile kProfile(ProfileType::SLOPE, {ProfileEntry(0.0, 0.0, 10.0), ProfileEntry(2000.0, 0.0, 10.0)});

// One metre per frame: frame n is at n metres.
RealLifeVideo localRide(const QString& name, const QString& videoPath, double frameRate = 30.0)
{
    RealLifeVideoDetails details(QStringLiteral("ride.rlv"), name, QString(), RealLifeVideoFileType::TACX);
    // The frame rate is passed on as given, and may be 0 to stand for a video whose rate is
    // unknown.
    const VideoInformation info = VideoInformation::createForLocalVideoExtended(
        QUrl::fromLocalFile(videoPath), frameRate, QStringLiteral("H264"), 600, QFileInfo(videoPath).size());
    return RealLifeVideo(details, {info}, {}, {DistanceMappingEntry(0.0, 0, 1.0)}, kProfile, {}, {}, {});
}

// Builds a web ride in which only the id and the title image vary; an empty imageUrl stands for a
// ride without a picture. The video information has no address yet, so a test that wants to play
// it has to add one with withWebVideoData.
RealLifeVideo webRide(int id, const QUrl& imageUrl)
{
    RealLifeVideoDetails details(id, QStringLiteral("ride.vmrt"), QStringLiteral("Web ride"), QString(),
                                 QStringLiteral("NL"), QDate(2024, 1, 1), imageUrl, 1, 600, false, 0, 0.0f, false,
                                 false, RealLifeVideoFileType::WEB, QUrl(), false, velomira::model::RideType::ROAD, 25.0);
    const VideoInformation info =
        VideoInformation::createForWebVideo(5, 1280, QStringLiteral("H264"), 30.0, 8000000, 1000000, 100);
    return RealLifeVideo(details, {info}, {}, {DistanceMappingEntry(0.0, 0, 1.0)}, kProfile, {}, {}, {});
}

} // namespace

class TestThumbnailer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void previewFileNames_data();
    void previewFileNames();
    void targetPosition_data();
    void targetPosition();
    void titleImageIsDownloadedOnce();
    void failedTitleImageIsNotAskedAgain();
    void previewIsGrabbedAndKept();
    void failedPreviewIsStoredAsPlaceholder();
    void requestsAreServedInOrder();
    void previewShowsTheFrameAtTheDistance();
    void picturesFromBeforeTheSeekAreNotThePreview();
    void webPreviewIsGrabbedFromTheServedVideo();
    void rideWithoutPictureAsksForNothing();

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_env;
    // Made once and handed to each test's chooser, so it has to stay alive until cleanup has
    // deleted the last one.
    std::unique_ptr<VelomiraSettings> m_settings;
    NoThumbnailPreDownloads m_preDownloads;
    // This pointer and the three below are created in init and deleted in cleanup, so they are
    // valid only while a test runs.
    QNetworkAccessManager* m_network = nullptr;
    velomira::network::VideoUrlChooser* m_chooser = nullptr;
    Thumbnailer* m_thumbnailer = nullptr;
    FakeHttpServer* m_server = nullptr;
    // The cache folder of the current test; a new one for each run of init.
    QString m_root;
    // The numbered video, 20 s at 30 fps and 320 x 240, made once for all tests.
    QString m_video;
};

void TestThumbnailer::initTestCase()
{
    m_env = std::make_unique<velomira::test::TestEnvironment>();
    m_settings = std::make_unique<VelomiraSettings>();
    m_video = MediaFixtures::numberedVideo(20, 30, QSize(320, 240));
    QVERIFY(!m_video.isEmpty());
}

// Builds a complete set of objects for one test. Qt Test also calls this for each data row, so the
// counter gives every row a folder of its own and no picture stored earlier can answer for a new
// one.
void TestThumbnailer::init()
{
    static int run = 0;
    m_root = m_env->filePath(QStringLiteral("cache%1").arg(++run));
    m_network = new QNetworkAccessManager(this);
    m_chooser = new velomira::network::VideoUrlChooser({}, m_preDownloads, *m_settings, this);
    m_thumbnailer = new Thumbnailer(m_network, m_chooser, m_root, this);
    m_server = new FakeHttpServer(this);
    QVERIFY(m_server->listen());
}

// Deletes the thumbnailer first, because it was given the chooser and the network manager and may
// still have work going on with them. Leaving the objects to their parent would keep them all
// alive until the last test is done.
void TestThumbnailer::cleanup()
{
    delete m_thumbnailer;
    delete m_chooser;
    delete m_network;
    delete m_server;
}

void TestThumbnailer::previewFileNames_data()
{
    QTest::addColumn<RealLifeVideo>("rlv");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QString>("name");
    // A web ride is named by its id, a local one by its title, each followed by the distance.
    QTest::newRow("web ride") << webRide(42, QUrl()) << 1500.0 << QStringLiteral("42_1500.jpg");
    // The distance is written with six significant digits, so 1234567 becomes 1.23457e+06 and
    // distances that differ only beyond the sixth digit share a file.
    QTest::newRow("six digits") << webRide(42, QUrl()) << 1234567.0 << QStringLiteral("42_1.23457e+06.jpg");
    QTest::newRow("local ride") << localRide(QStringLiteral("Alpe d'Huez"), QStringLiteral("/v.mp4")) << 0.0
                                << QStringLiteral("Alpe d_Huez_0.jpg");
    // Each slash and the leading dot become underscores. The dots that remain are harmless without
    // a slash, as they can no longer name a parent folder.
    QTest::newRow("path in a ride name") << localRide(QStringLiteral("../../etc/x"), QStringLiteral("/v.mp4")) << 2.5
                                         << QStringLiteral("_._.._etc_x_2.5.jpg");
}

void TestThumbnailer::previewFileNames()
{
    QFETCH(RealLifeVideo, rlv);
    QFETCH(double, distance);
    QFETCH(QString, name);
    const QFileInfo path(m_thumbnailer->createPreviewFilePathFor(rlv, distance));
    QCOMPARE(path.fileName(), name);
    // Whatever the ride is called, its file has to lie directly in the previews folder.
    QCOMPARE(path.absolutePath(), QDir(m_root + QStringLiteral("/thumbnails/previews")).absolutePath());
}

void TestThumbnailer::targetPosition_data()
{
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<double>("distance");
    QTest::addColumn<qint64>("position");
    // A rate of 0 falls back to 59.94 fps: frame 599 is at 599 / 59.94 = 9.993 s.
    QTest::newRow("no frame rate: 59.94") << 0.0 << 599.0 << qint64(9993);
    QTest::newRow("30 fps") << 30.0 << 300.0 << qint64(10000);
    // The distance is limited to the 2000 m of the profile: frame 2000 at 30 fps is at 66.666 s,
    // with the rest of the millisecond cut off.
    QTest::newRow("beyond the end is the end") << 30.0 << 5000.0 << qint64(66666);
}

void TestThumbnailer::targetPosition()
{
    QFETCH(double, frameRate);
    QFETCH(double, distance);
    QFETCH(qint64, position);
    const RealLifeVideo rlv = localRide(QStringLiteral("r"), QStringLiteral("/v.mp4"), frameRate);
    // A static function that only calculates, so the video path need not exist.
    QCOMPARE(ThumbnailCreatingVideoReader::targetPositionMs(rlv, rlv.videoInformationItems().front(), distance), position);
}

void TestThumbnailer::titleImageIsDownloadedOnce()
{
    m_server->route("GET", QStringLiteral("/img/title.png"), FakeHttpResponse::ok(velomira::test::pngBytes(64, 36), "image/png"));
    RealLifeVideo rlv = webRide(42, m_server->url(QStringLiteral("/img/title.png")));
    QSignalSpy updated(m_thumbnailer, &Thumbnailer::titleImagePixmapUpdated);
    const QPixmap loading = m_thumbnailer->thumbnailFor(rlv, std::nullopt);
    QCOMPARE(loading.size(), QSize(1920, 1080));
    // Asked again while the download is running; the request count below shows that this joins it
    // and starts no second one.
    m_thumbnailer->thumbnailFor(rlv, std::nullopt);
    QVERIFY(updated.wait(10000));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(m_server->requestCount(), 1);
    QCOMPARE(updated.at(0).at(1).value<QPixmap>().size(), QSize(64, 36));
    QVERIFY(QFile::exists(m_root + QStringLiteral("/thumbnails/vmra/title.png")));
    const QPixmap shown = m_thumbnailer->thumbnailFor(rlv, std::nullopt);
    QCOMPARE(shown.size(), QSize(64, 36));
    QCOMPARE(m_thumbnailer->standInOf(loading), Thumbnailer::StandIn::Loading);
    QCOMPARE(m_thumbnailer->standInOf(shown), Thumbnailer::StandIn::None);
    QCOMPARE(m_server->requestCount(), 1);
}

void TestThumbnailer::failedTitleImageIsNotAskedAgain()
{
    m_server->route("GET", QStringLiteral("/img/bad.png"), FakeHttpResponse::ok("not a picture", "image/png"));
    RealLifeVideo rlv = webRide(43, m_server->url(QStringLiteral("/img/bad.png")));
    QSignalSpy updated(m_thumbnailer, &Thumbnailer::titleImagePixmapUpdated);
    m_thumbnailer->thumbnailFor(rlv, std::nullopt);
    QVERIFY(updated.wait(10000));
    // A failed title image is announced with a null pixmap, unlike a failed preview, which is
    // announced with the placeholder.
    QVERIFY(updated.at(0).at(1).value<QPixmap>().isNull());
    // Asking again gives the failure picture at once; the counts below show neither a new request
    // nor a new signal.
    QCOMPARE(m_thumbnailer->standInOf(m_thumbnailer->thumbnailFor(rlv, std::nullopt)), Thumbnailer::StandIn::Failed);
    QCOMPARE(m_server->requestCount(), 1);
    QCOMPARE(updated.count(), 1);
}

void TestThumbnailer::previewIsGrabbedAndKept()
{
    RealLifeVideo rlv = localRide(QStringLiteral("Local"), m_video);
    QSignalSpy updated(m_thumbnailer, &Thumbnailer::previewPixmapUpdated);
    QCOMPARE(m_thumbnailer->thumbnailFor(rlv, std::nullopt).size(), QSize(1920, 1080)); // local: preview at 0
    QVERIFY(updated.wait(30000));
    // The signal carries the distance as its second argument and the picture as its third.
    QCOMPARE(updated.at(0).at(1).toDouble(), 0.0);
    const QPixmap frame = updated.at(0).at(2).value<QPixmap>();
    QCOMPARE(frame.size(), QSize(320, 240));
    const QString file = m_thumbnailer->createPreviewFilePathFor(rlv, 0.0);
    QVERIFY(QFileInfo(file).size() > 0);
    // Now answered from what was kept, in the real size straight away and without another signal.
    QCOMPARE(m_thumbnailer->thumbnailFor(rlv, 0.0).size(), QSize(320, 240));
    QCOMPARE(updated.count(), 1);
}

void TestThumbnailer::failedPreviewIsStoredAsPlaceholder()
{
    const QString garbage = m_env->filePath(QStringLiteral("garbage.mp4"));
    // QFile::copy does not overwrite, so a file left there before would make it fail.
    QFile::remove(garbage);
    QVERIFY(QFile::copy(MediaFixtures::garbageFile(), garbage));
    RealLifeVideo rlv = localRide(QStringLiteral("Broken"), garbage);
    QSignalSpy updated(m_thumbnailer, &Thumbnailer::previewPixmapUpdated);
    m_thumbnailer->thumbnailFor(rlv, 100.0);
    QVERIFY(updated.wait(30000));
    // The placeholder has the same full HD size as the loading picture, so only standInOf can tell
    // the two apart.
    QCOMPARE(updated.at(0).at(2).value<QPixmap>().size(), QSize(1920, 1080));
    QCOMPARE(m_thumbnailer->standInOf(updated.at(0).at(2).value<QPixmap>()), Thumbnailer::StandIn::Failed);
    // The placeholder is written where the preview would have been, which is what keeps the broken
    // video from being opened again.
    QVERIFY(QFileInfo(m_thumbnailer->createPreviewFilePathFor(rlv, 100.0)).size() > 0);
    // Found on disk: not tried again, and still known for the stand-in it is, in a later run too.
    QCOMPARE(m_thumbnailer->standInOf(m_thumbnailer->thumbnailFor(rlv, 100.0)), Thumbnailer::StandIn::Failed);
    QCOMPARE(updated.count(), 1);
    // A second Thumbnailer on the same folder plays the later run; it has to recognise the failure
    // from the stored file.
    Thumbnailer later(m_network, m_chooser, m_root);
    QCOMPARE(later.standInOf(later.thumbnailFor(rlv, 100.0)), Thumbnailer::StandIn::Failed);
}

void TestThumbnailer::requestsAreServedInOrder()
{
    ThumbnailCreatingVideoReader reader;
    const RealLifeVideo rlv = localRide(QStringLiteral("Order"), m_video);
    QSignalSpy frames(&reader, &ThumbnailCreatingVideoReader::newFrameReady);
    // The distances go down and then up, so a reader that sorted its requests or took the newest
    // first would not give this order. All three are asked for before the event loop runs again.
    for (double d : {300.0, 30.0, 450.0})
        reader.createImageForFrame(rlv, rlv.videoInformationItems().front(), d);
    QTRY_COMPARE_WITH_TIMEOUT(frames.count(), 3, 60000);
    QCOMPARE(frames.at(0).at(1).toDouble(), 300.0);
    QCOMPARE(frames.at(1).at(1).toDouble(), 30.0);
    QCOMPARE(frames.at(2).at(1).toDouble(), 450.0);
    // An unsuccessful request could also be reported in its turn, so the pictures themselves are
    // checked too.
    for (const auto& f : frames)
        QVERIFY(!f.at(2).value<QImage>().isNull());
}

void TestThumbnailer::previewShowsTheFrameAtTheDistance()
{
    RealLifeVideo rlv = localRide(QStringLiteral("Frame"), m_video);
    QSignalSpy updated(m_thumbnailer, &Thumbnailer::previewPixmapUpdated);
    m_thumbnailer->thumbnailFor(rlv, 240.0);
    QVERIFY(updated.wait(30000));
    const int frame = MediaFixtures::frameNumber(updated.at(0).at(2).value<QPixmap>().toImage());
    // The frame at 240 m is number 240, at 8 s. Up to ten frames later is accepted, a third of a
    // second, but no earlier one.
    QVERIFY2(frame >= 240 && frame <= 250, qPrintable(QString::number(frame)));
}

// The player's queue still holds pictures from the film's start once the seek
// is asked for; the first of them is not the preview. The stale picture is
// handed to the reader's sink right after its seek, as the player would.
void TestThumbnailer::picturesFromBeforeTheSeekAreNotThePreview()
{
    ThumbnailCreatingVideoReader reader;
    const RealLifeVideo rlv = localRide(QStringLiteral("Stale"), m_video);
    QSignalSpy frames(&reader, &ThumbnailCreatingVideoReader::newFrameReady);
    reader.createImageForFrame(rlv, rlv.videoInformationItems().front(), 240.0);
    // Runs the queued request alone: the player exists, nothing has loaded yet.
    QCoreApplication::sendPostedEvents(&reader, QEvent::MetaCall);
    // Found through the object tree, because the test has to reach the very player and sink that
    // the reader uses.
    auto* player = reader.findChild<QMediaPlayer*>();
    auto* sink = reader.findChild<QVideoSink*>();
    QVERIFY(player && sink);
    bool staleShown = false;
    // Connected once the request has run, so this slot comes after those the reader connected to
    // its player while handling it.
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [&](QMediaPlayer::MediaStatus status) {
        // Either status may come first, and both may come; the flag makes sure that only one stale
        // picture is handed over.
        if (staleShown || (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia))
            return;
        staleShown = true;
        QVideoFrame stale(QVideoFrameFormat(QSize(320, 240), QVideoFrameFormat::Format_BGRA8888));
        QVERIFY(stale.map(QVideoFrame::WriteOnly));
        // All bytes zero make a black picture without a number, so it cannot pass for frame 240.
        std::memset(stale.bits(0), 0, size_t(stale.mappedBytes(0)));
        // The writing has to be finished before the frame is handed to the sink.
        stale.unmap();
        // The start time 0 marks the picture as one from the beginning of the film, long before
        // the 8 s asked for.
        stale.setStartTime(0);
        sink->setVideoFrame(stale);
    });
    QTRY_COMPARE_WITH_TIMEOUT(frames.count(), 1, 30000);
    // Without this the test would also pass when no stale picture had ever been shown.
    QVERIFY(staleShown);
    const int frame = MediaFixtures::frameNumber(frames.at(0).at(2).value<QImage>());
    QVERIFY2(frame >= 240 && frame <= 250, qPrintable(QString::number(frame)));
}

namespace {

// The mean grey of a picture, 0 (black) to 255 (white).
int meanGrey(const QPixmap& pixmap)
{
    // The smaller copy leaves 2304 pixels to read one by one where a full HD picture has about two
    // million. The pixmap must not be null, as the division below needs at least one pixel; the
    // test checks the size first.
    const QImage image = pixmap.toImage().scaled(64, 36);
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return int(sum / (image.width() * image.height()));
}

} // namespace

// A web ride the catalogue gives no picture sends no request for an empty
// address; it shows the placeholder at once, a quiet picture and no black box.
void TestThumbnailer::rideWithoutPictureAsksForNothing()
{
    RealLifeVideo rlv = webRide(45, QUrl());
    QSignalSpy updated(m_thumbnailer, &Thumbnailer::titleImagePixmapUpdated);
    const QPixmap shown = m_thumbnailer->thumbnailFor(rlv, std::nullopt);
    QCOMPARE(shown.size(), QSize(1920, 1080));
    // A black box would give about 0, so a mean above 60 shows that something visible is drawn.
    QVERIFY2(meanGrey(shown) > 60, qPrintable(QString::number(meanGrey(shown))));
    // The wait is meant to run out: for 300 ms no signal may come. It also keeps the event loop
    // running, so that a stray request would have reached the server before the count is read.
    QVERIFY(!QTest::qWaitFor([&] { return updated.count() > 0; }, 300));
    QCOMPARE(m_server->requestCount(), 0);
    QVERIFY(QDir(m_root + QStringLiteral("/thumbnails/vmra")).entryList(QDir::Files).isEmpty());
}

// A web ride's frame comes from the video the service names, over HTTP.
void TestThumbnailer::webPreviewIsGrabbedFromTheServedVideo()
{
    QFile video(m_video);
    QVERIFY(video.open(QIODevice::ReadOnly));
    FakeHttpResponse served = FakeHttpResponse::ok(video.readAll(), "video/mp4");
    // The player has to jump to the wanted position, which over HTTP takes range requests.
    served.acceptRanges = true;
    // The player opens its source on the calling thread: the server answers from another.
    QThread serverThread;
    // Has no task but to live on the server's thread, so that calls invoked on it run there.
    QObject onServerThread;
    onServerThread.moveToThread(&serverThread);
    serverThread.start();
    FakeHttpServer* server = nullptr;
    QMetaObject::invokeMethod(
        &onServerThread,
        [&server, served] {
            // Created inside the call so that the server and its sockets belong to the server
            // thread. The blocking call returns only when the server listens, so the pointer can
            // be used from then on.
            server = new FakeHttpServer;
            server->route("GET", QStringLiteral("/videos/5.mp4"), served);
            server->listen();
        },
        Qt::BlockingQueuedConnection);
    // Runs at any exit, including a failed check. The server is deleted on its own thread while
    // that still has an event loop, and only then is the thread stopped. The reader below is
    // declared later and so is destroyed first, while its server still answers.
    const auto stop = qScopeGuard([&] {
        QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    });
    const RealLifeVideo rlv = webRide(44, QUrl());
    // Gives the video information the address it lacks, which the player then opens directly
    // without asking a chooser.
    const VideoInformation info = rlv.videoInformationItems().front().withWebVideoData(
        server->url(QStringLiteral("/videos/5.mp4")), 1280, QUrl(), 1, QStringLiteral("Test"), QByteArray());
    ThumbnailCreatingVideoReader reader;
    QSignalSpy frames(&reader, &ThumbnailCreatingVideoReader::newFrameReady);
    reader.createImageForFrame(rlv, info, 120.0);
    QVERIFY(frames.wait(30000));
    const QImage frame = frames.at(0).at(2).value<QImage>();
    QVERIFY(!frame.isNull());
    const int number = MediaFixtures::frameNumber(frame);
    // Frame 120 is at 4 s; again up to ten frames late are accepted and none early.
    QVERIFY2(number >= 120 && number <= 130, qPrintable(QString::number(number)));
}

// Pixmaps need a GUI application, so the guiless main would not do.
QTEST_MAIN(TestThumbnailer)
#include "tst_thumbnailer.moc"
