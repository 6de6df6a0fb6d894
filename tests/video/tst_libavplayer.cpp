/*
 * Runs the libav player on real films and reads the results from the pictures that reach a video
 * sink. The shared film has its frame number drawn in each picture, so a test can tell which place
 * is shown; the colour tests make their own short films with ffmpeg. Opening and decoding finish
 * later than the calls that ask for them, so tests wait with QTRY macros, which keep the event
 * loop running. Checks made with plain QCOMPARE right after a call demand an immediate effect. The
 * films run at 30 frames per second, so a place in milliseconds times 30 / 1000 gives the frame.
 */
#include "video/libavplayer.h"

#include "tests/support/video/fakesourcedevices.h"
#include "tests/support/video/mediafixtures.h"

#include <QMediaFormat>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QVideoSink>
#include <QtTest>

#include <algorithm>

using velomira::test::FakePreDownloadDevice;
using velomira::test::FakeStreamingDevice;
using velomira::test::MediaFixtures;
using velomira::video::LibavPlayer;

namespace {

// An upper limit for slow machines, not a delay: the QTRY macros go on as soon as their condition
// holds.
constexpr int kLibavLongWaitMs = 60000;

int libavShownFrame(const QVideoSink& sink)
{
    return MediaFixtures::frameNumber(sink.videoFrame());
}

// The numbers of the pictures that reach a sink, in order.
class PictureLog : public QObject
{
public:
    explicit PictureLog(QVideoSink& sink)
    {
        // The log is the context object of the connection, so Qt drops the connection when the log
        // is destroyed. Invalid frames, such as one that clears the sink, are left out, because
        // they carry no number.
        connect(&sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            if (frame.isValid())
                numbers.append(MediaFixtures::frameNumber(frame));
        });
    }
    QList<int> numbers;
};

// A player showing on a sink whose pictures are logged; the player goes first.
struct Rig
{
    Rig() { player.setVideoSink(&sink); }
    // The order of these members matters. The log needs a sink that already exists, and members
    // are destroyed in reverse, so the player is gone before the sink it points to.
    QVideoSink sink;
    PictureLog log{sink};
    LibavPlayer player;
};

} // namespace

class TestLibavPlayer : public QObject
{
    Q_OBJECT

private:
    // Makes a film with ffmpeg and plays it in the rig up to its first
    // picture, handed over as RGB or in the film's own planes.
    static void showFirstPicture(Rig& rig, const QStringList& ffmpegArguments, const QString& path, bool rgb)
    {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), ffmpegArguments);
        // A failed check in this helper returns from the helper alone. Callers must ask
        // QTest::currentTestFailed() before they look at the picture.
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        // Set before the source, so that the first picture already comes in the wanted layout.
        rig.player.setRgbPictures(rgb);
        rig.player.setSource(QUrl::fromLocalFile(path));
        QTRY_VERIFY_WITH_TIMEOUT(rig.sink.videoFrame().isValid(), kLibavLongWaitMs);
        QCOMPARE(rig.sink.videoFrame().pixelFormat() == QVideoFrameFormat::Format_BGRX8888, rgb);
    }

    QString m_video; // 20 s at 30 frames per second, each frame's number drawn in it

private slots:
    void initTestCase()
    {
        // Runs once before the other tests. If no film can be made, the check below fails and Qt
        // Test skips the rest.
        m_video = MediaFixtures::numberedVideo();
        QVERIFY(!m_video.isEmpty());
    }

    void opensAndShowsTheFirstPicture()
    {
        Rig rig;
        LibavPlayer& player = rig.player;
        const QVideoSink& sink = rig.sink;
        QSignalSpy statuses(&player, &LibavPlayer::mediaStatusChanged);
        player.setSource(QUrl::fromLocalFile(m_video));
        QTRY_COMPARE_WITH_TIMEOUT(player.mediaStatus(), QMediaPlayer::LoadedMedia, kLibavLongWaitMs);
        // Reads the recorded signals, because LoadingMedia may be over by the time the wait above
        // ends.
        QCOMPARE(statuses.first().first().value<QMediaPlayer::MediaStatus>(), QMediaPlayer::LoadingMedia);
        QCOMPARE(player.duration(), 20000);
        QCOMPARE(player.bufferProgress(), 1.0f);
        QCOMPARE(player.metaData().value(QMediaMetaData::VideoCodec).value<QMediaFormat::VideoCodec>(),
                 QMediaFormat::VideoCodec::H264);
        QCOMPARE(player.metaData().value(QMediaMetaData::Resolution).toSize(), QSize(320, 240));
        QTRY_COMPARE_WITH_TIMEOUT(libavShownFrame(sink), 0, kLibavLongWaitMs);
        // Opening alone puts the first picture on the sink; the player has neither played nor
        // paused yet.
        QCOMPARE(player.playbackState(), QMediaPlayer::StoppedState);
        player.pause();
        // No wait here: pause on loaded media has to change both status and state before it
        // returns.
        QCOMPARE(player.mediaStatus(), QMediaPlayer::BufferedMedia);
        QCOMPARE(player.playbackState(), QMediaPlayer::PausedState);
    }

    void seekWhilePausedShowsThatPicture_data()
    {
        QTest::addColumn<bool>("fromDevice");
        QTest::newRow("file") << false;
        QTest::newRow("device") << true;
    }

    void seekWhilePausedShowsThatPicture()
    {
        QFETCH(bool, fromDevice);
        // Stands before the rig so that it is destroyed after it. The player reads from this
        // device and must be gone first.
        FakePreDownloadDevice device(m_video, nullptr);
        Rig rig;
        LibavPlayer& player = rig.player;
        const QVideoSink& sink = rig.sink;
        if (fromDevice) {
            QVERIFY(device.open(QIODevice::ReadOnly));
            player.setSourceDevice(&device);
        } else {
            player.setSource(QUrl::fromLocalFile(m_video));
        }
        player.pause();
        // A place asked for before the media is open is kept for it.
        player.setPosition(3000);
        // The position asked for is reported at once, although the media may still be opening.
        QCOMPARE(player.position(), 3000);
        // 3000 ms is frame 90. The next seek, to 10010 ms, falls inside frame 300, which begins at
        // 10000 ms, so the picture covering that time is expected. The last one goes backwards to
        // frame 45.
        QTRY_COMPARE_WITH_TIMEOUT(libavShownFrame(sink), 90, kLibavLongWaitMs);
        player.setPosition(10010);
        QTRY_COMPARE_WITH_TIMEOUT(libavShownFrame(sink), 300, kLibavLongWaitMs);
        player.setPosition(1500);
        QTRY_COMPARE_WITH_TIMEOUT(libavShownFrame(sink), 45, kLibavLongWaitMs);
        QCOMPARE(player.position(), 1500);
        QCOMPARE(player.playbackState(), QMediaPlayer::PausedState);
    }

    void playsToTheEndAndReportsIt()
    {
        Rig rig;
        LibavPlayer& player = rig.player;
        const QVideoSink& sink = rig.sink;
        // A reference to the live list, so it grows while the test waits.
        const QList<int>& log = rig.log.numbers;
        player.setSource(QUrl::fromLocalFile(m_video));
        player.setPosition(19000);
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(player.mediaStatus(), QMediaPlayer::EndOfMedia, kLibavLongWaitMs);
        QCOMPARE(player.playbackState(), QMediaPlayer::StoppedState);
        QCOMPARE(log.last(), 599);
        // 19000 ms is frame 570. Had the player shown the start of the film before it went to the
        // kept place, the first number would be 0.
        QCOMPARE(log.first(), 570);
        QVERIFY(std::is_sorted(log.cbegin(), log.cend()));
        // Playing again starts from the beginning.
        player.play();
        // The wait looks at the sink at intervals and may miss frame 0. Anything below 100 still
        // proves a return to the start, as the end lies at 599.
        QTRY_VERIFY_WITH_TIMEOUT(libavShownFrame(sink) >= 0 && libavShownFrame(sink) < 100, kLibavLongWaitMs);
        QCOMPARE(player.mediaStatus(), QMediaPlayer::BufferedMedia);
    }

    // Every rate goes on from the picture on screen: nothing is shown twice
    // or out of order, and the media is not opened again.
    void rateChangesGoOnWithoutASeek()
    {
        Rig rig;
        LibavPlayer& player = rig.player;
        const QList<int>& log = rig.log.numbers;
        QSignalSpy statuses(&player, &LibavPlayer::mediaStatusChanged);
        player.setSource(QUrl::fromLocalFile(m_video));
        player.play();
        // Goes up, far down and up again while playing. At 0.3 about nine pictures a second
        // arrive, so five of them take a little over half a second.
        for (double rate : {2.0, 0.3, 1.0, 1.7}) {
            const qsizetype seen = log.size();
            player.setPlaybackRate(rate);
            QCOMPARE(player.playbackRate(), rate);
            QTRY_VERIFY_WITH_TIMEOUT(log.size() >= seen + 5, kLibavLongWaitMs);
        }
        player.pause();
        // Looks for a neighbouring pair in which the first number is greater than or equal to the
        // second. Finding none means that the numbers rise strictly, with no repeat and no step
        // back.
        QVERIFY(std::adjacent_find(log.cbegin(), log.cend(), std::greater_equal<int>())
                == log.cend());
        QCOMPARE(log.first(), 0);
        QCOMPARE(statuses.count(), 3); // loading, loaded, buffered
    }

    void pauseHoldsThePicture()
    {
        Rig rig;
        LibavPlayer& player = rig.player;
        const QVideoSink& sink = rig.sink;
        player.setSource(QUrl::fromLocalFile(m_video));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(libavShownFrame(sink) >= 10, kLibavLongWaitMs);
        player.pause();
        QCoreApplication::processEvents(); // a picture handed over just before the pause
        const int held = libavShownFrame(sink);
        const qint64 position = player.position();
        QSignalSpy pictures(&sink, &QVideoSink::videoFrameChanged);
        // In 400 ms of playing about 12 pictures would come, so silence for that long shows that
        // the pause holds.
        QVERIFY(!pictures.wait(400));
        QCOMPARE(player.position(), position);
        // The position is the start time of the held picture in whole milliseconds, for example
        // 333 for frame 10. It does not run ahead of what is on screen.
        QCOMPARE(position, held * 1000 / 30);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(libavShownFrame(sink) > held, kLibavLongWaitMs);
        // A clock that had gone on during the 400 ms pause would jump about 12 frames. Staying
        // under 10 shows that playing goes on from the held picture.
        QVERIFY(libavShownFrame(sink) < held + 10);
    }

    void brokenMediaIsInvalid_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("not a video") << MediaFixtures::garbageFile();
        QTest::newRow("missing") << QStringLiteral("/nonexistent/video.mp4");
    }

    void brokenMediaIsInvalid()
    {
        QFETCH(QString, path);
        LibavPlayer player;
        QSignalSpy errors(&player, &LibavPlayer::errorOccurred);
        player.setSource(QUrl::fromLocalFile(path));
        QTRY_COMPARE_WITH_TIMEOUT(player.mediaStatus(), QMediaPlayer::InvalidMedia, kLibavLongWaitMs);
        // One failure gives one signal, even if more than one stage of opening could notice it.
        QCOMPARE(errors.count(), 1);
        QVERIFY(!player.errorString().isEmpty());
        QVERIFY(player.error() != QMediaPlayer::NoError);
        // Play on invalid media must change nothing: the state stays stopped and the status does
        // not turn to buffering.
        player.play();
        QCOMPARE(player.playbackState(), QMediaPlayer::StoppedState);
        QCOMPARE(player.mediaStatus(), QMediaPlayer::InvalidMedia);
    }

    // The owner closes a device that waits for data before it unloads: the
    // read returns, the failure is reported, unloading does not hang, and
    // nothing reads from or seeks on the closed device.
    void closingTheDeviceWakesABlockedRead()
    {
        // Qt warns with these words when a closed device is used. Setting this first makes such a
        // warning fail the test at whatever point it comes.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("not open")));
        FakeStreamingDevice device(m_video, nullptr);
        QVERIFY(device.open(QIODevice::ReadOnly));
        // Only the first third of the film can be read. A read beyond that waits, as it would
        // during a slow download.
        device.reader().setAvailable(device.size() / 3);
        Rig rig;
        LibavPlayer& player = rig.player;
        const QVideoSink& sink = rig.sink;
        QSignalSpy errors(&player, &LibavPlayer::errorOccurred);
        player.setSourceDevice(&device);
        player.play();
        // Closing makes sense for this test only once a read is really waiting; closing earlier
        // would test a different case.
        QTRY_VERIFY_WITH_TIMEOUT(device.reader().isBlocked(), kLibavLongWaitMs);
        QVERIFY(libavShownFrame(sink) >= 0);
        device.close();
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, kLibavLongWaitMs);
        QVERIFY(player.errorString().startsWith(QStringLiteral("Could not read the media")));
        QCOMPARE(player.mediaStatus(), QMediaPlayer::BufferedMedia); // the media had opened
        // An empty source unloads. Status and device are checked right after the call, so
        // unloading must be complete when it returns.
        player.setSource(QUrl());
        QCOMPARE(player.mediaStatus(), QMediaPlayer::NoMedia);
        QCOMPARE(player.sourceDevice(), nullptr);
    }

    void aSinkAttachedLateGetsThePicture()
    {
        LibavPlayer player;
        player.setSource(QUrl::fromLocalFile(m_video));
        player.setPosition(2000);
        // Waits until a picture counts as shown even though there is no sink yet.
        QTRY_VERIFY_WITH_TIMEOUT(player.framesShown() > 0, kLibavLongWaitMs);
        // Lets deliveries that are still queued run before the sink exists.
        QCoreApplication::processEvents();
        QVideoSink sink;
        player.setVideoSink(&sink);
        // Nothing runs the event loop between attaching and this check, so setVideoSink itself has
        // to hand over the current picture: 2000 ms, frame 60.
        QCOMPARE(libavShownFrame(sink), 60);
    }

    // Pictures keep their colours on the way to the screen, whatever plane
    // layout the player hands over: a swapped or misplaced chroma plane
    // turns red into blue or grey, and RGB pictures converted with the wrong
    // colour space or range come out pale or too strong.
    void picturesKeepTheirColours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("rgb");
        QTest::addColumn<QString>("kind"); // "", "bt709" (a 720p film) or "full" (full range)
        // Each of the six films is played in both layouts, which makes 12 rows. A failure in one
        // layout alone points to its own path through the player.
        for (const bool rgb : {false, true}) {
            const char* const layout = rgb ? "rgb" : "planes";
            QTest::addRow("red, %s", layout) << QColor(200, 40, 30) << rgb << QString();
            QTest::addRow("green, %s", layout) << QColor(40, 190, 60) << rgb << QString();
            QTest::addRow("blue, %s", layout) << QColor(30, 50, 210) << rgb << QString();
            QTest::addRow("orange, %s", layout) << QColor(230, 140, 20) << rgb << QString();
            QTest::addRow("green, bt709, %s", layout) << QColor(40, 190, 60) << rgb << QStringLiteral("bt709");
            QTest::addRow("blue, full range, %s", layout) << QColor(30, 50, 210) << rgb << QStringLiteral("full");
        }
    }

    void picturesKeepTheirColours()
    {
        QFETCH(QColor, colour);
        QFETCH(bool, rgb);
        QFETCH(QString, kind);
        // Declared before the rig, so the player lets go of the film before the folder is deleted.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("colour.mp4"));
        // The bt709 film is made at 720p, the others at 96x64. The size check further down relies
        // on this choice.
        const QString size = kind == QLatin1String("bt709") ? QStringLiteral("1280x720") : QStringLiteral("96x64");
        QStringList arguments{QStringLiteral("-hide_banner"),
                              QStringLiteral("-loglevel"),
                              QStringLiteral("error"),
                              QStringLiteral("-f"),
                              QStringLiteral("lavfi"),
                              QStringLiteral("-i"),
                              QStringLiteral("color=c=0x%1:size=%2:rate=30").arg(colour.name().mid(1), size),
                              QStringLiteral("-t"),
                              QStringLiteral("1")};
        // Two settings belong together here: the scale filter converts the pixels with the BT.709
        // matrix, and -colorspace writes that fact into the film. With just one of them, the label
        // and the pixels would disagree and the colours would be off. The full range case below
        // pairs its settings in the same way.
        if (kind == QLatin1String("bt709"))
            arguments << QStringLiteral("-vf") << QStringLiteral("scale=out_color_matrix=bt709")
                      << QStringLiteral("-colorspace") << QStringLiteral("bt709");
        if (kind == QLatin1String("full"))
            arguments << QStringLiteral("-vf") << QStringLiteral("scale=out_range=full")
                      << QStringLiteral("-color_range") << QStringLiteral("pc");
        // yuv420p stores colour at half the width and height in planes of its own, which is why
        // misplaced or swapped planes show up as wrong colours.
        arguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-c:v")
                  << QStringLiteral("libx264") << path;
        Rig rig;
        showFirstPicture(rig, arguments, path, rgb);
        if (QTest::currentTestFailed())
            return;
        const QVideoFrame frame = rig.sink.videoFrame();
        if (!rgb && !kind.isEmpty()) {
            // The graphics card converts planes by these; Qt's own conversion on the processor ignores them.
            QCOMPARE(frame.surfaceFormat().colorSpace(), kind == QLatin1String("bt709")
                                                             ? QVideoFrameFormat::ColorSpace_BT709
                                                             : QVideoFrameFormat::ColorSpace_BT601);
            // Each special film differs in one property alone: the bt709 film keeps the video
            // range, and the full range film keeps BT.601.
            QCOMPARE(frame.surfaceFormat().colorRange(), kind == QLatin1String("full")
                                                             ? QVideoFrameFormat::ColorRange_Full
                                                             : QVideoFrameFormat::ColorRange_Video);
            return;
        }
        const QImage picture = frame.toImage();
        QCOMPARE(picture.size(), size == QLatin1String("96x64") ? QSize(96, 64) : QSize(1280, 720));
        // The film has one colour throughout, so the middle pixel speaks for the whole picture.
        const QColor shown = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        // The largest difference over the three channels, so that a good match in two cannot hide
        // a bad third. Up to 12 steps of 255 are allowed, since H.264 coding and the way to YUV
        // and back both round: red 200 shown as 190 passes, 185 does not.
        const int off = std::max({std::abs(shown.red() - colour.red()), std::abs(shown.green() - colour.green()),
                                  std::abs(shown.blue() - colour.blue())});
        QVERIFY2(off <= 12, qPrintable(QStringLiteral("%1 shown as %2").arg(colour.name(), shown.name())));
    }

    // Each part of the picture keeps its colour in its place, in either
    // layout: chroma rows copied with the wrong stride or count shift or
    // smear the colours of the lower half, which a picture of one colour
    // cannot show. The narrower picture's rows are padded in the decoder
    // and its width is no multiple of the scaler's vector width.
    void quartersKeepTheirColoursAndPlaces_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("rgb");
        for (const bool rgb : {false, true}) {
            const char* const layout = rgb ? "rgb" : "planes";
            QTest::addRow("96x64, %s", layout) << QSize(96, 64) << rgb;
            QTest::addRow("148x84, %s", layout) << QSize(148, 84) << rgb;
        }
    }

    void quartersKeepTheirColoursAndPlaces()
    {
        QFETCH(QSize, size);
        QFETCH(bool, rgb);
        // The order sets the places: top left, top right, bottom left, bottom right. The filter
        // graph and the centres computed below both depend on it.
        const QList<QColor> quarters{QColor(200, 40, 30), QColor(40, 190, 60), QColor(30, 50, 210),
                                     QColor(230, 140, 20)};
        const QSize quarter = size / 2;
        QString graph;
        // Makes one colour source per quarter, labelled q0 to q3. Each arg call fills the lowest
        // placeholder still open, so the calls have to follow the order colour, width, height,
        // label.
        for (int i = 0; i < quarters.size(); ++i)
            graph += QStringLiteral("color=c=0x%1:size=%2x%3:rate=30[q%4];")
                         .arg(quarters.at(i).name().mid(1))
                         .arg(quarter.width())
                         .arg(quarter.height())
                         .arg(i);
        // Joins the quarters in pairs side by side and then puts the two rows on top of each
        // other. The last output has no label, so ffmpeg sends it to the film.
        graph += QStringLiteral("[q0][q1]hstack[top];[q2][q3]hstack[bottom];[top][bottom]vstack");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("quarters.mp4"));
        Rig rig;
        showFirstPicture(rig,
                         {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                          QStringLiteral("-filter_complex"), graph, QStringLiteral("-t"), QStringLiteral("1"),
                          QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:v"),
                          QStringLiteral("libx264"), path},
                         path, rgb);
        if (QTest::currentTestFailed())
            return;
        const QVideoFrame frame = rig.sink.videoFrame();
        const QImage picture = frame.toImage();
        QCOMPARE(picture.size(), size);
        for (int i = 0; i < quarters.size(); ++i) {
            // i % 2 is the column and i / 2 the row. In the 148x84 film a quarter is 74x42, so
            // quarter 3 is read at (74 + 37, 42 + 21) = (111, 63). The centre keeps clear of the
            // edges, where neighbouring colours blend.
            const QPoint centre((i % 2) * quarter.width() + quarter.width() / 2,
                                (i / 2) * quarter.height() + quarter.height() / 2);
            const QColor shown = picture.pixelColor(centre);
            const QColor& colour = quarters.at(i);
            const int off = std::max({std::abs(shown.red() - colour.red()), std::abs(shown.green() - colour.green()),
                                      std::abs(shown.blue() - colour.blue())});
            QVERIFY2(off <= 12, qPrintable(QStringLiteral("%1 at (%2, %3) shown as %4")
                                               .arg(colour.name())
                                               .arg(centre.x())
                                               .arg(centre.y())
                                               .arg(shown.name())));
        }
    }

    // An owner that was busy gets the newest picture, not the backlog: the
    // clock went on while it did not listen.
    void aBusyOwnerGetsTheNewestPicture()
    {
        Rig rig;
        LibavPlayer& player = rig.player;
        const QList<int>& log = rig.log.numbers;
        player.setSource(QUrl::fromLocalFile(m_video));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(log.size() >= 5, kLibavLongWaitMs);
        // Both values are taken before the sleep: the last number seen and the length of the log,
        // which is also the index of the next picture to arrive.
        const int before = log.last();
        const qsizetype seen = log.size();
        // No events are handled meanwhile, so pictures cannot reach the sink. At 30 frames per
        // second about 21 of them fall due in this time.
        QThread::msleep(700); // the owner's thread is busy elsewhere
        QTRY_VERIFY_WITH_TIMEOUT(log.size() > seen, kLibavLongWaitMs);
        // Looks at the very first picture after the sleep. With a backlog it would be close to
        // before + 1; here it must be at least 10 further on.
        QVERIFY2(log.at(seen) >= before + 10, qPrintable(QString::number(log.at(seen) - before)));
        QTRY_VERIFY_WITH_TIMEOUT(log.size() > seen + 3, kLibavLongWaitMs);
        // Handing over the backlog as well would add about 21 pictures, so a count below 15 shows
        // that the late ones were dropped.
        QVERIFY(log.size() - seen < 15);
    }
};

// Starts a GUI application, unlike the guiless main of the other tests, because this test works
// with video sinks and pictures.
QTEST_MAIN(TestLibavPlayer)
#include "tst_libavplayer.moc"
