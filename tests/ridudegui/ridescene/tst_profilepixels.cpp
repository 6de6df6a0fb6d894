#include "config/activitymetrics.h"
#include "ridudegui/controls/layerpicture.h"
#include "ridudegui/controls/listedquad.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/ridescene/combinedprofilequickitem.h"
#include "ridudegui/ridescene/profilelabelsitem.h"
#include "ridudegui/ridescene/scenegraphprofileitem.h"
#include "ridudegui/ridescene/sceneobjects.h"
#include "tests/ridudegui/ridescene/profilefixtures.h"
#ifdef VELOMIRA_QT_PRIVATE
#include "tests/ridudegui/scenerecord.h"
#endif
#include "tests/support/testenvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <algorithm>
#include <cmath>

using velomira::ridudegui::CombinedProfileQuickItem;
using velomira::ridudegui::RideWrapper;
using velomira::test::rideWithProfile;
using velomira::test::stretchesProfile;

namespace {

// 1000 m down at -6 % (cyan), then 1000 m up at 12 % (red).
velomira::model::RealLifeVideo valleyRide()
{
    return rideWithProfile(stretchesProfile({{1000, -6}, {1000, 12}}, 160.0));
}

bool near(QColor actual, QColor expected, int tolerance = 40)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

#define VERIFY_COLOUR(image, x, y, expected)                                                                          \
    QVERIFY2(near(QColor((image).pixel((x), (y))), (expected)),                                                        \
             qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(QColor((image).pixel((x), (y))).name())))

// A 400 x 200 black window that shows a ride's profile.
struct ChartWindow
{
    explicit ChartWindow(RideWrapper& ride)
    {
        window.setColor(Qt::black);
        window.resize(400, 200);
        item.setSize(QSizeF(400, 200));
        item.setRide(&ride);
    }
    QQuickWindow window;
    CombinedProfileQuickItem item{window.contentItem()};
};

// The riders and profile strip over a white ground, 600x240, off the video.
void loadRidersAndProfile(QQuickView& view, RideWrapper& ride, velomira::config::ActivityMetrics& metrics,
                          QVariantMap properties = {})
{
    velomira::ridudegui::prepareQmlEngine(*view.engine());
    view.setColor(Qt::white);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    properties.insert(QVariantMap{{QStringLiteral("ride"), QVariant::fromValue(&ride)},
                                  {QStringLiteral("activityMetrics"), QVariant::fromValue(&metrics)},
                                  {QStringLiteral("overVideo"), false}});
    view.setInitialProperties(properties);
    view.resize(600, 240);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/velomira/ridudegui/RidersAndProfileItem.qml")));
}

// The strip over the valley ride, its rider 1500 m in at 160 m.
struct ValleyStrip
{
    explicit ValleyStrip(QVariantMap properties = {})
    {
        ride.setRlv(valleyRide());
        metrics.setDistanceOnTrack(1500);
        metrics.setElevation(160);
        loadRidersAndProfile(view, ride, metrics, std::move(properties));
    }
    RideWrapper ride;
    velomira::config::ActivityMetrics metrics;
    QQuickView view;
};

} // namespace

// The scene-graph profile and the markers over it, drawn by a real OpenGL
// renderer and checked by their pixels.
class TestProfilePixels : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_env;

    static QImage show(QQuickWindow& window)
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return {};
        window.requestUpdate();
        QTest::qWait(50);
        return window.grabWindow();
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X server with OpenGL (the test runs under Xvfb)");
    }

    void theChartIsColouredBySlopeAndMovesByItsTransformOnly()
    {
        RideWrapper ride;
        ride.setRlv(valleyRide());
        ChartWindow chart(ride);
        QQuickWindow& window = chart.window;
        CombinedProfileQuickItem& item = chart.item;
        QImage image = show(window);
        QVERIFY(!image.isNull());
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        const qreal ratio = image.devicePixelRatio();
        auto px = [&](int v) { return int(v * ratio); };

        VERIFY_COLOUR(image, px(100), px(190), QColor(0, 255, 255));
        VERIFY_COLOUR(image, px(300), px(190), QColor(255, 0, 0));
        // Above the silhouette, and in the free band over the chart, the window shows through.
        VERIFY_COLOUR(image, px(100), px(100), QColor(Qt::black));
        VERIFY_COLOUR(image, px(300), px(40), QColor(Qt::black));

        const auto vertices = item.chart()->vertices().size();
        item.setMoving(true);
        item.setRiderDistance(1600);
        QCOMPARE(item.distanceRange(), velomira::model::Range(1000, 2000));
        QCOMPARE(item.chart()->vertices().size(), vertices);
        image = show(window);
        VERIFY_COLOUR(image, px(100), px(195), QColor(255, 0, 0));
        VERIFY_COLOUR(image, px(5), px(60), QColor(Qt::black));
    }

    // Wherever the moving window goes, the bands under it are drawn to both of
    // its edges: the chart holds only a stretch around the window and takes
    // the next one when the window leaves it.
    void theMovingChartDrawsTheBandsUnderTheWindowWhereverItGoes_data()
    {
        QTest::addColumn<double>("rider");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        // 3000 m down at -6 % (cyan), then 3000 m up at 12 % (red).
        QTest::newRow("at the valley's floor") << 2900.0 << QColor(0, 255, 255) << QColor(255, 0, 0);
        QTest::newRow("at the end") << 5500.0 << QColor(255, 0, 0) << QColor(255, 0, 0);
        QTest::newRow("back at the start") << 300.0 << QColor(0, 255, 255) << QColor(0, 255, 255);
    }
    void theMovingChartDrawsTheBandsUnderTheWindowWhereverItGoes()
    {
        QFETCH(double, rider);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        RideWrapper ride;
        ride.setRlv(rideWithProfile(stretchesProfile({{3000, -6}, {3000, 12}}, 400.0)));
        ChartWindow chart(ride);
        CombinedProfileQuickItem& item = chart.item;
        item.setMoving(true);
        // Ridden from the middle, so each row's window lies in another stretch than the first.
        item.setRiderDistance(4000);
        QImage image = show(chart.window);
        QVERIFY(!image.isNull());
        item.setRiderDistance(rider);
        image = show(chart.window);
        const qreal ratio = image.devicePixelRatio();
        auto px = [&](int v) { return int(v * ratio); };
        VERIFY_COLOUR(image, px(3), px(196), left);
        VERIFY_COLOUR(image, px(396), px(196), right);
    }

    // The moving chart is drawn once for its stretch and moved as a whole:
    // after riding on, or after a resize, it stands where a chart drawn
    // afresh for the rider's place stands, but for the rounding of its move
    // to a whole pixel.
    void theCachedChartStandsWhereAFreshOneIsDrawn_data()
    {
        QTest::addColumn<QList<double>>("ridden");
        QTest::addColumn<QSize>("resized");
        QTest::newRow("ridden on within its stretch") << QList<double>{1000.0, 1003.1, 1090.7, 1337.3} << QSize();
        QTest::newRow("ridden back a little") << QList<double>{1337.3, 1311.9, 1250.4} << QSize();
        QTest::newRow("resized after riding") << QList<double>{1000.0, 1210.6} << QSize(300, 150);
        QTest::newRow("ridden into the next stretch") << QList<double>{1000.0, 1500.2, 3412.8} << QSize();
    }
    void theCachedChartStandsWhereAFreshOneIsDrawn()
    {
        QFETCH(QList<double>, ridden);
        QFETCH(QSize, resized);
        RideWrapper ride;
        // A saw-tooth of climbs and descents: every pixel's shift shows in its
        // edge, and every window holds the same altitudes.
        std::vector<std::pair<double, double>> teeth;
        for (int i = 0; i < 60; ++i)
            teeth.emplace_back(100.0, i % 2 == 0 ? 8.0 : -8.0);
        ride.setRlv(rideWithProfile(stretchesProfile(teeth, 300.0)));
        const auto shown = [&](QQuickWindow& window, CombinedProfileQuickItem& item, QSize size) {
            window.resize(size);
            item.setSize(size);
            return show(window);
        };

        ChartWindow cached(ride);
        cached.item.setMoving(true);
        QImage image;
        for (double at : ridden) {
            cached.item.setRiderDistance(at);
            image = shown(cached.window, cached.item, QSize(400, 200));
            QVERIFY(!image.isNull());
        }
        const QSize size = resized.isValid() ? resized : QSize(400, 200);
        if (resized.isValid())
            image = shown(cached.window, cached.item, size);

        ChartWindow fresh(ride);
        fresh.item.setMoving(true);
        fresh.item.setRiderDistance(ridden.back());
        const QImage expected = shown(fresh.window, fresh.item, size);
        QCOMPARE(fresh.item.distanceRange(), cached.item.distanceRange());
        QCOMPARE(fresh.item.altitudeRange(), cached.item.altitudeRange());
        QCOMPARE(image.size(), expected.size());
        // Each pixel within what the fresh chart has there and a pixel around
        // it: a band's border or its edge's fade half a pixel aside.
        int wrong = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel(image.pixel(x, y));
                int low[3] = {255, 255, 255};
                int high[3] = {0, 0, 0};
                for (int dy = std::max(0, y - 1); dy <= std::min(image.height() - 1, y + 1); ++dy)
                    for (int dx = std::max(0, x - 1); dx <= std::min(image.width() - 1, x + 1); ++dx) {
                        const QColor around(expected.pixel(dx, dy));
                        const int channels[3] = {around.red(), around.green(), around.blue()};
                        for (int c = 0; c < 3; ++c) {
                            low[c] = std::min(low[c], channels[c]);
                            high[c] = std::max(high[c], channels[c]);
                        }
                    }
                const int channels[3] = {pixel.red(), pixel.green(), pixel.blue()};
                bool within = true;
                for (int c = 0; c < 3; ++c)
                    within = within && channels[c] >= low[c] - 24 && channels[c] <= high[c] + 24;
                if (!within && wrong++ == 0)
                    first = QPoint(x, y);
            }
        QVERIFY2(
            wrong == 0,
            qPrintable(
                QStringLiteral("%1 pixels differ, the first at (%2, %3)").arg(wrong).arg(first.x()).arg(first.y())));
    }

    // A nearly level top edge is drawn smooth, not in hard steps: above it
    // each column has a pixel part-way between the band's colour and the
    // window's.
    void aNearlyLevelEdgeIsSmoothed()
    {
        RideWrapper ride;
        ride.setRlv(rideWithProfile(stretchesProfile({{2000, 0.2}}, 160.0)));
        ChartWindow chart(ride);
        const QImage image = show(chart.window);
        QVERIFY(!image.isNull());
        const QColor band = velomira::ridudegui::SceneGraphProfileItem::colorForSlope(0.2);
        int smoothed = 0;
        const int columns = 10;
        for (int c = 0; c < columns; ++c) {
            const int x = image.width() * (2 * c + 1) / (2 * columns);
            for (int y = 0; y < image.height(); ++y) {
                const QColor pixel(image.pixel(x, y));
                if (!near(pixel, Qt::black, 20) && !near(pixel, band, 20)) {
                    ++smoothed;
                    break;
                }
            }
        }
        QVERIFY2(smoothed >= columns * 7 / 10,
                 qPrintable(QStringLiteral("%1 of %2 columns").arg(smoothed).arg(columns)));
    }

    // The gridlines lie on the ruler's marks and move with it as one node.
    void theGridlinesLieOnTheMarksAndMoveWithTheRuler()
    {
        RideWrapper ride;
        ride.setRlv(valleyRide());
        ChartWindow chart(ride);
        CombinedProfileQuickItem& item = chart.item;
        item.gridlines()->setColor(Qt::white);
        item.gridlines()->setLineWidth(2);
        item.setMoving(true);
        item.setRiderDistance(600);
        auto* distances = item.distanceTextModel();
        const int pos = distances->roleNames().key("pos");
        // The first mark well inside the window, in window pixels.
        const auto firstMark = [&] {
            for (int row = 0; row < distances->rowCount(); ++row) {
                const double x = distances->data(distances->index(row), pos).toPointF().x() - item.contentX();
                if (x >= 20 && x <= 300)
                    return int(std::floor(x));
            }
            return -1;
        };
        QImage image = show(chart.window);
        QVERIFY(!image.isNull());
        const qreal ratio = image.devicePixelRatio();
        auto px = [&](int v) { return int(v * ratio); };
        int mark = firstMark();
        QVERIFY(mark >= 0);
        // In the free band over the chart: the line, and the window beside it.
        VERIFY_COLOUR(image, px(mark + 1), px(10), QColor(Qt::white));
        VERIFY_COLOUR(image, px(mark + 12), px(10), QColor(Qt::black));

        // 50 m on, 20 pixels: the same mark 20 pixels to the left.
        item.setRiderDistance(650);
        image = show(chart.window);
        QCOMPARE(firstMark(), mark - 20);
        VERIFY_COLOUR(image, px(mark - 19), px(10), QColor(Qt::white));
        VERIFY_COLOUR(image, px(mark + 1), px(10), QColor(Qt::black));
    }

    // The rulers' labels stand where the scene has always put them: a
    // distance label just right of its mark at the top, an altitude label
    // at both ends of the chart sitting on its mark's line.
    void theRulerLabelsStandBesideTheirMarks()
    {
        ValleyStrip strip({{QStringLiteral("moving"), true}});
        QQuickView& view = strip.view;
        velomira::config::ActivityMetrics& metrics = strip.metrics;
        QCOMPARE(view.status(), QQuickView::Ready);
        auto* item = view.rootObject()->findChild<CombinedProfileQuickItem*>(QStringLiteral("combinedProfile"));
        QVERIFY(item);
        // Ridden a little within the ruler's stretch, as a rider does.
        metrics.setDistanceOnTrack(1530);
        const QImage image = show(view);
        QVERIFY(!image.isNull());
        const qreal ratio = image.devicePixelRatio();
        const QPointF origin = item->mapToScene(QPointF(0, 0));
        // The labels' ink (dark on the sky-blue ground, the chart's bright colours and their white outline).
        const auto ink = [&](qreal x, qreal y) {
            const QColor c(image.pixel(int((origin.x() + x) * ratio), int((origin.y() + y) * ratio)));
            return std::max({c.red(), c.green(), c.blue()}) < 110;
        };
        // The ink's bounds within a rectangle of the chart, in chart pixels.
        const auto inkIn = [&](QRectF area) {
            QRectF bounds;
            for (qreal y = std::max(0.0, area.top()); y < std::min(item->height(), area.bottom()); y += 0.5)
                for (qreal x = std::max(0.0, area.left()); x < std::min(item->width(), area.right()); x += 0.5)
                    if (ink(x, y))
                        bounds |= QRectF(x, y, 0.5, 0.5);
            return bounds;
        };
        const QRectF pin(item->riderPosition().x() - 30, 0, 60, item->height());

        auto* distances = item->distanceTextModel();
        const int pos = distances->roleNames().key("pos");
        int distanceLabels = 0;
        for (int row = 0; row < distances->rowCount(); ++row) {
            const double x = distances->data(distances->index(row), pos).toPointF().x() - item->contentX();
            const QRectF label(x + 5, 0, 45, 20);
            if (x < 0 || label.right() > item->width() || label.intersects(pin))
                continue;
            const QRectF found = inkIn(QRectF(x + 2.5, 0, 60, 24));
            QVERIFY2(found.left() >= x + 5 && found.left() <= x + 5 + 10,
                     qPrintable(QStringLiteral("mark at %1, ink from %2").arg(x).arg(found.left())));
            QVERIFY2(found.top() >= 1 && found.bottom() <= 18,
                     qPrintable(QStringLiteral("ink %1-%2").arg(found.top()).arg(found.bottom())));
            ++distanceLabels;
        }
        QVERIFY(distanceLabels >= 2);

        auto* altitudes = item->altitudeTextModel();
        int altitudeLabels = 0;
        for (int row = 0; row < altitudes->rowCount(); ++row) {
            const double y = altitudes->data(altitudes->index(row), pos).toPointF().y();
            if (y < 30 || y > item->height())
                continue;
            // Sitting on the line two pixels above the mark's gridline, at both ends.
            const QRectF left = inkIn(QRectF(3, y - 20, 60, 19));
            const QRectF right = inkIn(QRectF(item->width() - 63, y - 20, 60, 19));
            for (const QRectF& found : {left, right})
                QVERIFY2(found.bottom() >= y - 4 && found.bottom() <= y - 1,
                         qPrintable(QStringLiteral("mark at %1, ink down to %2").arg(y).arg(found.bottom())));
            QVERIFY2(left.left() >= 5 && left.left() <= 5 + 12, qPrintable(QString::number(left.left())));
            QVERIFY2(right.right() <= item->width() - 5 && right.right() >= item->width() - 5 - 12,
                     qPrintable(QString::number(right.right())));
            ++altitudeLabels;
        }
        QVERIFY(altitudeLabels >= 1);
    }

    void theRidersPinStandsOnTheProfile()
    {
        ValleyStrip strip;
        QQuickView& view = strip.view;
        QCOMPARE(view.status(), QQuickView::Ready);
        const QImage image = show(view);
        QVERIFY(!image.isNull());

        auto* item = view.rootObject()->findChild<CombinedProfileQuickItem*>(QStringLiteral("combinedProfile"));
        QVERIFY(item);
        const QPointF tip = item->mapToScene(item->riderPosition());
        const qreal markerHeight = item->height() / 4;
        const qreal ratio = image.devicePixelRatio();
        // The middle of the pin's head is filled with the rider's colour.
        const QPoint head((tip.x()) * ratio, (tip.y() - markerHeight * (1 - 7.0 / 24)) * ratio);
        VERIFY_COLOUR(image, head.x(), head.y(), QColor(Qt::black));
        // The sky-blue ground of the docked frame shows beside it.
        VERIFY_COLOUR(image, int((tip.x() + markerHeight) * ratio), head.y(), QColor("skyblue"));
    }

#ifdef VELOMIRA_QT_PRIVATE
    // Each label is one listed rectangle, and the labels of a ruler, from one
    // atlas, have materials the renderer takes for one: one call draws them.
    // (The labels' nodes are read from Qt's private item.)
    void theRulerLabelsAreListedRectanglesDrawnAtOnce()
    {
        ValleyStrip strip;
        QQuickView& view = strip.view;
        QCOMPARE(view.status(), QQuickView::Ready);
        QVERIFY(!show(view).isNull());
        int rulers = 0;
        for (auto* labels : view.rootObject()->findChildren<velomira::ridudegui::ProfileLabelsItem*>()) {
            QSGNode* root = velomira::test::scenerecord::paintNode(labels);
            if (!root || root->childCount() < 2)
                continue;
            ++rulers;
            const auto* first = dynamic_cast<velomira::ridudegui::ListedPictureNode*>(root->firstChild());
            QVERIFY(first);
            for (QSGNode* child = root->firstChild(); child; child = child->nextSibling()) {
                const auto* label = dynamic_cast<velomira::ridudegui::ListedPictureNode*>(child);
                QVERIFY(label);
                QCOMPARE(label->geometry()->drawingMode(), uint(QSGGeometry::DrawTriangles));
                QCOMPARE(label->geometry()->indexCount(), 6);
                QVERIFY(label->texture()->isAtlasTexture());
                QCOMPARE(label->material()->compare(first->material()), 0);
                QCOMPARE(label->opaqueMaterial()->compare(first->opaqueMaterial()), 0);
            }
        }
        // The distance ruler and the altitude one.
        QCOMPARE(rulers, 2);
    }
#endif

    // In a scene QML made, the chart's cached sheet is shown by a picture of
    // its layer drawn as one rectangle (LayerPicture), not by the layer's own node.
    void theSheetInTheSceneIsShownByItsLayersPicture()
    {
        ValleyStrip strip;
        QQuickView& view = strip.view;
        QCOMPARE(view.status(), QQuickView::Ready);
        QVERIFY(!show(view).isNull());
        auto* item = view.rootObject()->findChild<CombinedProfileQuickItem*>(QStringLiteral("combinedProfile"));
        QVERIFY(item);
        auto* chart = item->findChild<velomira::ridudegui::SceneGraphProfileItem*>();
        QVERIFY(chart);
        const auto picture = [chart] {
            QQuickItem* parent = chart->parentItem();
            for (QQuickItem* sibling : parent ? parent->childItems() : QList<QQuickItem*>{}) {
                auto* shown = qobject_cast<velomira::ridudegui::LayerPicture*>(sibling);
                if (shown && shown->source() && shown->source()->property("sourceItem").value<QQuickItem*>() == chart)
                    return shown;
            }
            return static_cast<velomira::ridudegui::LayerPicture*>(nullptr);
        };
        QTRY_VERIFY(picture());
        QVERIFY(picture()->isVisible());
    }
};

QTEST_MAIN(TestProfilePixels)
#include "tst_profilepixels.moc"
