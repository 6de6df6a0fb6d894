/*
 * Loads small QML scenes into a QQuickView, grabs the window as an image and compares single
 * pixels: points at a picture's corners must show the colour behind it, points a little further in
 * must be red. Both scenes draw on a provider that answers each request with plain red, so red
 * means picture and another colour means background. drawn() polls until the centre of the item is
 * red, and the corners are read only after that, since a corner without a picture would pass too
 * early. A separate test ties the graphics API to QT_QUICK_BACKEND, so a run cannot silently check
 * the wrong renderer.
 */
#include "ridudegui/controls/qmlmodule.h"
#include "tests/support/testenvironment.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTest>

// The rounded corners of the catalogue card's picture and of Home's pictures,
// checked by their pixels under the renderer the program runs on: the
// software renderer (no shader effects) and OpenGL (a masked layer).
namespace {

// Every picture is plain red, whatever is asked for.
class RedPictures : public QQuickImageProvider
{
public:
    RedPictures()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }
    QImage requestImage(const QString&, QSize* size, const QSize& requested) override
    {
        // A request with no size, or with a zero side, gets 320 by 180, because an image without
        // pixels is null and would count as a failed load.
        QImage picture(requested.isValid() && !requested.isEmpty() ? requested : QSize(320, 180), QImage::Format_RGB32);
        picture.fill(Qt::red);
        if (size)
            *size = picture.size();
        return picture;
    }
};

// The limits leave room for small colour shifts but keep the backgrounds out: #204060 is 32, 64,
// 96 and fails on all three channels.
bool isRed(QColor colour)
{
    return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
}

// Each channel may differ by 12 on its own. Against #204060 a red of 20 to 44 passes, while a
// pixel half covered by the picture, about 143, 32, 48, does not.
bool near(QColor actual, QColor expected)
{
    return qAbs(actual.red() - expected.red()) <= 12 && qAbs(actual.green() - expected.green()) <= 12
           && qAbs(actual.blue() - expected.blue()) <= 12;
}

QString describe(const QImage& image, QPoint at)
{
    return QStringLiteral("(%1, %2) is %3").arg(at.x()).arg(at.y()).arg(QColor(image.pixel(at)).name());
}

} // namespace

class TestPictureCorners : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_env;

    // The window drawn until the centre of the item shows the picture.
    static QImage drawn(QQuickView& view, QQuickItem* item)
    {
        // The scene point is used directly as an image pixel, which holds at a device pixel ratio
        // of 1.
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QImage image;
        // On failure the QTRY macro leaves with a bare return, which a function returning QImage
        // cannot contain, so it sits in a lambda. A timeout therefore ends the lambda only:
        // drawn() still returns its last grab, and callers must look at currentTestFailed() before
        // reading pixels. The null check comes first so that pixel() is not asked of an empty
        // image.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!(image = view.grabWindow()).isNull() && isRed(image.pixel(centre)), 10000); }();
        return image;
    }

private slots:
    void rendererIsTheOneAskedFor()
    {
        QQuickView view;
        view.setSource(QUrl(QStringLiteral("data:text/plain,import QtQuick%0AItem {}")));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto api = view.rendererInterface()->graphicsApi();
        // An unset variable, or another value, counts as a run on OpenGL, so a fall back to the
        // software renderer fails here.
        if (qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software"))
            QCOMPARE(api, QSGRendererInterface::Software);
        else
            QCOMPARE(api, QSGRendererInterface::OpenGL);
    }

    // The picture fills the thumbnail but its four corners show the card.
    void cardPictureHasRoundCorners()
    {
        QQuickView view;
        velomira::ridudegui::prepareQmlEngine(*view.engine());
        // The engine takes ownership of the provider, so nothing here deletes it. It is added
        // before setSource(), as the scene may ask for its picture as soon as it loads.
        view.engine()->addImageProvider(QStringLiteral("rides"), new RedPictures);
        view.setSource(QUrl(QStringLiteral("data:text/plain,")
                            + QString::fromLatin1(QUrl::toPercentEncoding(
                                QStringLiteral("import QtQuick\nimport velomira\n"
                                               "Rectangle { width: 900; height: 200; color: sysPal.window\n"
                                               "  SystemPalette { id: sysPal }\n"
                                               "  CatalogCard { x: 20; y: 20; width: 860; index: 0; nrOfLiveRiders: 0\n"
                                               "    rlv: ({ valid: true, isWebRide: true, name: 'Red', country: '',\n"
                                               "            imageUrl: 'https://img.example/red.jpg' }) } }")))));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* thumbnail = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("cardThumbnail"));
        QVERIFY(thumbnail && thumbnail->isVisible());
        // The sample points reach 10 pixels in from a corner; in a much smaller picture those of
        // opposite corners would run together.
        QVERIFY(thumbnail->width() > 40 && thumbnail->height() > 30);

        const QImage image = drawn(view, thumbnail);
        if (QTest::currentTestFailed())
            return;
        // QRect counts its right and bottom edges as part of the box: with left 20 and width 100,
        // right() is 119. The steps of one pixel below therefore land inside the picture's square
        // on all four sides.
        const QRect box = thumbnail->mapRectToScene(QRectF(0, 0, thumbnail->width(), thumbnail->height())).toRect();
        // The card's own surface beside the picture.
        const QColor surface = image.pixel(box.left() - 4, box.center().y());
        for (const QPoint corner : {box.topLeft() + QPoint(1, 1), box.topRight() + QPoint(-1, 1),
                                    box.bottomLeft() + QPoint(1, -1), box.bottomRight() + QPoint(-1, -1)}) {
            QVERIFY2(near(image.pixel(corner), surface),
                     qPrintable(describe(image, corner) + QStringLiteral(", the card %1").arg(surface.name())));
        }
        // Just inside the curve the picture is whole.
        for (const QPoint inside :
             {box.topLeft() + QPoint(10, 4), box.topLeft() + QPoint(4, 10), box.bottomRight() + QPoint(-10, -4)})
            QVERIFY2(isRed(image.pixel(inside)), qPrintable(describe(image, inside)));
    }

    // Home's pictures show (an effect without its mask draws nothing) with
    // round corners; on the software renderer where a caller names the colour behind.
    void homePictureShowsWithRoundCorners()
    {
        QQuickView view;
        velomira::ridudegui::prepareQmlEngine(*view.engine());
        view.engine()->addImageProvider(QStringLiteral("probe"), new RedPictures);
        // The QML has to be percent-encoded: a bare '#', as in '#204060', would start the URL's
        // fragment and cut the scene off.
        view.setSource(
            QUrl(QStringLiteral("data:text/plain,")
                 + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral(
                     "import QtQuick\nimport velomira\n"
                     "Rectangle { width: 400; height: 300; color: '#204060'\n"
                     "  HomeImage { objectName: 'picture'; x: 20; y: 20; width: 300; height: 200; cornerRadius: 22\n"
                     "    url: 'image://probe/red.jpg'; fullSize: true; backdrop: '#204060' } }")))));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* picture = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("picture"));
        QVERIFY(picture);
        const QImage image = drawn(view, picture);
        if (QTest::currentTestFailed())
            return;
        const QColor behind(QStringLiteral("#204060"));
        // The picture covers x 20 to 319 and y 20 to 219, so these points lie two pixels in from
        // each corner. The top left arc has its centre at (42, 42) and a radius of 22; (22, 22) is
        // about 28 away from it and so outside the curve.
        for (const QPoint corner : {QPoint(22, 22), QPoint(317, 22), QPoint(22, 217), QPoint(317, 217)})
            QVERIFY2(near(image.pixel(corner), behind), qPrintable(describe(image, corner)));
        // These lie just within the curve: (42, 24) is 18 above the top left arc's centre, and
        // (298, 215) is 17 below the bottom right one at (298, 198).
        for (const QPoint inside : {QPoint(42, 24), QPoint(24, 42), QPoint(298, 215)})
            QVERIFY2(isRed(image.pixel(inside)), qPrintable(describe(image, inside)));
    }
};

QTEST_MAIN(TestPictureCorners)
#include "tst_picturecorners.moc"
