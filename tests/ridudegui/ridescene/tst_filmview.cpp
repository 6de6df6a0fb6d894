#include "ridudegui/ridescene/filmview.h"
#include "ridudegui/ridescene/sceneobjects.h"
#include "tests/support/testenvironment.h"
#include "tests/support/video/videoframes.h"
#include "video/videoplayer.h"

#include <QQuickWindow>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstring>

using velomira::ridudegui::FilmView;
using velomira::ridudegui::VideoPlayerWrapper;
using velomira::video::VideoPlayer;

namespace {

bool near(QColor actual, QColor expected, int tolerance = 12)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
           && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

const QList<QColor> kStripes{QColor(200, 40, 30), QColor(40, 190, 60), QColor(30, 50, 210), QColor(230, 140, 20)};

// A picture in the player's RGB layout, in upright stripes of the given colours.
QVideoFrame stripedPicture(QSize size, const QList<QColor>& colours = kStripes)
{
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRX8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(frame.bits(0) + y * frame.bytesPerLine(0));
        for (int x = 0; x < size.width(); ++x)
            line[x] = colours[x * colours.size() / size.width()].rgb();
    }
    frame.unmap();
    return frame;
}

QVideoFrame nv12Picture(QSize size)
{
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_NV12));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    std::memset(frame.bits(0), 128, size_t(frame.mappedBytes(0)));
    std::memset(frame.bits(1), 128, size_t(frame.mappedBytes(1)));
    frame.unmap();
    return frame;
}

// A 400 x 200 black window filled by the film.
struct FilmWindow
{
    FilmWindow()
    {
        window.setColor(Qt::black);
        window.resize(400, 200);
        film.setSize(QSizeF(400, 200));
        yuv.setParent(&film);
        film.setYuvSink(&yuv);
    }
    QImage shown()
    {
        if (!window.isVisible()) {
            window.show();
            if (!QTest::qWaitForWindowExposed(&window))
                return {};
        }
        return window.grabWindow();
    }
    QQuickWindow window;
    FilmView film{window.contentItem()};
    QVideoSink yuv;
};

} // namespace

// The ride's film, drawn by a real OpenGL renderer and checked by its pixels.
class TestFilmView : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_env;

private slots:
    // Fitted, the picture keeps its shape and leaves the window's ground
    // beside it; cut, it fills the window and its middle is seen.
    void thePictureKeepsItsShape_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("cropped");
        QTest::addColumn<QRectF>("content");
        QTest::newRow("wide picture, fitted") << QSize(160, 40) << false << QRectF(0, 50, 400, 100);
        QTest::newRow("tall picture, fitted") << QSize(40, 40) << false << QRectF(100, 0, 200, 200);
        QTest::newRow("wide picture, cut") << QSize(160, 40) << true << QRectF(-200, 0, 800, 200);
        QTest::newRow("the window's shape") << QSize(80, 40) << false << QRectF(0, 0, 400, 200);
    }

    void thePictureKeepsItsShape()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, cropped);
        QFETCH(QRectF, content);
        FilmWindow w;
        w.film.setCropped(cropped);
        w.film.videoSink()->setVideoFrame(stripedPicture(picture));
        QCOMPARE(w.film.sourceRect(), QRectF(QPointF(0, 0), QSizeF(picture)));
        QCOMPARE(w.film.contentRect(), content);
        QVERIFY(!w.film.showsYuv());

        const QImage shown = w.shown();
        QVERIFY(!shown.isNull());
        // Each stripe where it belongs, in its own colour; a cut one is not seen.
        const int middle = int(content.center().y());
        for (int i = 0; i < kStripes.size(); ++i) {
            const int x = int(content.left() + (i + 0.5) * content.width() / kStripes.size());
            if (x >= 0 && x < shown.width())
                QVERIFY2(
                    near(shown.pixelColor(x, middle), kStripes[i]),
                    qPrintable(
                        QStringLiteral("stripe %1 at %2 is %3").arg(i).arg(x).arg(shown.pixelColor(x, middle).name())));
        }
        // The ground beside a fitted picture stays the window's.
        if (content.top() > 0)
            QVERIFY(near(shown.pixelColor(200, int(content.top()) - 2), Qt::black));
        if (content.left() > 0)
            QVERIFY(near(shown.pixelColor(int(content.left()) - 2, 100), Qt::black));
    }

    // A YUV picture goes to the video output laid under the film, which
    // converts it; the next RGB picture is drawn here again.
    void aYuvPictureGoesToTheVideoOutput()
    {
        FilmWindow w;
        QVERIFY(!w.shown().isNull());
        w.film.videoSink()->setVideoFrame(nv12Picture(QSize(64, 32)));
        QVERIFY(w.film.showsYuv());
        QCOMPARE(w.yuv.videoFrame().pixelFormat(), QVideoFrameFormat::Format_NV12);
        QCOMPARE(w.film.contentRect(), QRectF(0, 0, 400, 200));

        const QColor green(40, 190, 60);
        w.film.videoSink()->setVideoFrame(stripedPicture(QSize(64, 32), {green}));
        QVERIFY(!w.film.showsYuv());
        QTRY_VERIFY(near(w.shown().pixelColor(200, 100), green));

        // An empty frame clears the picture and the output under it.
        w.film.videoSink()->setVideoFrame(QVideoFrame());
        QVERIFY(!w.yuv.videoFrame().isValid());
        QCOMPARE(w.film.contentRect(), QRectF());
        QTRY_VERIFY(near(w.shown().pixelColor(200, 100), Qt::black));
    }

    // The test pictures of other parts of the program come as BGRA with alpha.
    void aPictureWithAlphaIsDrawn()
    {
        FilmWindow w;
        QVERIFY(velomira::test::showPlainVideoFrame(&w.film, QColor(0x80, 0x80, 0x80)));
        QVERIFY(near(w.shown().pixelColor(200, 100), QColor(0x80, 0x80, 0x80)));
    }

    // Under Mesa's software renderer the film asks the ride's player for
    // RGB pictures, which that renderer draws on its fast paths; a loop
    // ride's next player is asked too.
    void aSoftwareRendererAsksThePlayerForRgbPictures()
    {
        FilmWindow w;
        VideoPlayer player(false, nullptr);
        VideoPlayerWrapper bridge;
        bridge.setVideoPlayer(&player);
        bridge.setVideoOutput(&w.film);
        QVERIFY(!player.rgbPictures());
        QVERIFY(!w.shown().isNull());
        QTRY_VERIFY(w.film.rgbPictures());
        QVERIFY(player.rgbPictures());

        VideoPlayer next(true, nullptr);
        bridge.setVideoPlayer(&next);
        QVERIFY(next.rgbPictures());
    }

    void softwareRasterisersAreKnownByName_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("software");
        QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("softpipe") << QByteArray("softpipe") << true;
        QTest::newRow("swiftshader") << QByteArray("Google SwiftShader") << true;
        QTest::newRow("intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        QTest::newRow("radeon") << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void softwareRasterisersAreKnownByName()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, software);
        QCOMPARE(FilmView::isSoftwareRasteriser(name), software);
    }
};

QTEST_MAIN(TestFilmView)
#include "tst_filmview.moc"
