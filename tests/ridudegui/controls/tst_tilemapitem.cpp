#include "ridudegui/controls/listedquad.h"
#include "ridudegui/controls/tilemapitem.h"
#include "ridudegui/controls/tilesource.h"

#include "tests/ridudegui/framecount.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"

#include <QBuffer>
#include <QDir>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using velomira::ridudegui::TileMapItem;
using velomira::ridudegui::TileSource;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;

// A map that counts its paints and keeps the centre of the last one; it
// paints on the render thread.
class CountingTileMap : public TileMapItem
{
public:
    using TileMapItem::TileMapItem;

    void paint(QPainter* painter) override
    {
        paintedLatitude = center().latitude();
        ++paints;
        TileMapItem::paint(painter);
    }

    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override
    {
        QSGNode* node = TileMapItem::updatePaintNode(oldNode, data);
        lastNode = node;
        ++syncs;
        return node;
    }

    std::atomic<int> paints = 0;
    // How often the scene graph took the item's state (and painted, when it must).
    std::atomic<int> syncs = 0;
    std::atomic<double> paintedLatitude = 0;
    // The node the map returned last.
    std::atomic<QSGNode*> lastNode = nullptr;
};

// The ride screen's small card, tilted as it is there, in a window of its own.
struct RideCard
{
    RideCard()
    {
        window.resize(300, 200);
        map.setSize(QSizeF(166, 128));
        map.setTilt(60);
    }

    QQuickWindow window;
    CountingTileMap map{window.contentItem()};
};

bool softwareRenderer(QQuickWindow& window)
{
    return window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

// The geometry nodes of a tree that the renderer draws.
void drawnGeometry(QSGNode* node, std::vector<QSGGeometryNode*>& drawn)
{
    if (!node || node->isSubtreeBlocked())
        return;
    if (node->type() == QSGNode::GeometryNodeType)
        drawn.push_back(static_cast<QSGGeometryNode*>(node));
    for (QSGNode* child = node->firstChild(); child; child = child->nextSibling())
        drawnGeometry(child, drawn);
}

// The largest difference of a colour channel between two pictures of one size.
int largestChannelDifference(const QImage& one, const QImage& other)
{
    int worst = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y);
            const QRgb b = other.pixel(x, y);
            for (const int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
        }
    }
    return worst;
}

class TestTileMapItem : public QObject
{
    Q_OBJECT

private:
    FakeHttpServer m_server;
    // The map's cache folder is this run's own: the test under another renderer may run beside it.
    std::unique_ptr<velomira::test::TestEnvironment> m_env;

    static QByteArray pngTile(const QColor& colour)
    {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(colour);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
        return png;
    }


    // The live map's card at the rider, at street zoom, with the live map's
    // translucent red route, as the route tests draw it.
    static void showRouteCard(TileMapItem& item, const QGeoCoordinate& rider, QSize size)
    {
        item.setSize(size);
        item.setZoomLevel(16);
        item.setCenter(rider);
        item.setRouteColor(QColor(255, 0, 0, 89));
    }

    // The map's card as it paints it.
    static QImage cardOf(TileMapItem& item)
    {
        QImage card(item.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        card.fill(Qt::transparent);
        QPainter painter(&card);
        item.paint(&painter);
        painter.end();
        return card;
    }

    // The colour the map paints at the middle of its card.
    static QColor centrePixel(TileMapItem& item)
    {
        const QImage card = cardOf(item);
        return card.pixelColor(card.width() / 2, card.height() / 2);
    }

    // A translucent red line of a width on a card, cut by its rounded corners.
    static QImage lineOnCard(QSize size, QPointF from, QPointF to, double width, double cornerRadius)
    {
        QImage card(size, QImage::Format_ARGB32_Premultiplied);
        card.fill(Qt::transparent);
        QPainter painter(&card);
        painter.setRenderHint(QPainter::Antialiasing);
        if (cornerRadius > 0) {
            QPainterPath corners;
            corners.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), cornerRadius, cornerRadius);
            painter.setClipPath(corners);
        }
        QPen pen(QColor(255, 0, 0, 89));
        pen.setWidthF(width);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(from, to);
        painter.end();
        return card;
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<velomira::test::TestEnvironment>();
        QVERIFY(m_server.listen());
        TileSource::setLoopbackHttpAllowedForTesting(true);
    }

    void worldPixelsFollowTheTileGrid_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPointF>("pixel");
        QTest::newRow("origin at zoom 0") << 0.0 << 0.0 << 0 << QPointF(128, 128);
        QTest::newRow("date line west") << 0.0 << -180.0 << 1 << QPointF(0, 256);
        QTest::newRow("north edge") << 85.05112878 << 0.0 << 2 << QPointF(512, 0);
    }
    void worldPixelsFollowTheTileGrid()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(int, zoom);
        QFETCH(QPointF, pixel);
        const QPointF p = TileMapItem::worldPixel(QGeoCoordinate(lat, lon), zoom);
        QVERIFY2(std::abs(p.x() - pixel.x()) < 0.01 && std::abs(p.y() - pixel.y()) < 0.01,
                 qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }

    // The map asks for the tile under its centre and paints it once it came.
    void paintsTheTilesAroundItsCentre()
    {
        const QByteArray png = pngTile(QColor(10, 200, 30));
        m_server.setFallback([png](const auto&) { return FakeHttpResponse{200, png, {}}; });

        TileMapItem item;
        item.setSize(QSizeF(120, 90));
        item.setTileHost(m_server.url(QString()).toString());
        item.setApiKey(QStringLiteral("Ab3De5Gh7Jk9Mn1Pq3St"));
        item.setZoomLevel(16);
        item.setCenter(QGeoCoordinate(46.5, 7.5));
        QCOMPARE(centrePixel(item).alpha(), 0);
        QTRY_COMPARE(centrePixel(item), QColor(10, 200, 30));
        const auto request = m_server.requests().first();
        QVERIFY(request.path.startsWith(QStringLiteral("/maps/outdoor-v2/256/16/")));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("key")), QStringLiteral("Ab3De5Gh7Jk9Mn1Pq3St"));
        QCOMPARE(item.pointFor(QGeoCoordinate(46.5, 7.5)), QPointF(60, 45));
    }

    // Under the threaded render loop the map paints on the render thread
    // while the GUI thread waits: the tiles are still fetched and shown, and
    // every object they need is made on the map's own thread.
    void paintsOnTheRenderThread()
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/maps/live"))
            .removeRecursively();
        const QByteArray png = pngTile(QColor(30, 60, 220));
        m_server.setFallback([png](const auto&) { return FakeHttpResponse{200, png, {}}; });

        static QMutex lock;
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
                if (type != QtWarningMsg)
                    return;
                const QMutexLocker locked(&lock);
                warnings.append(message);
            });
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });

        TileMapItem item;
        item.setSize(QSizeF(120, 90));
        item.setTileHost(m_server.url(QString()).toString());
        item.setApiKey(QStringLiteral("Ab3De5Gh7Jk9Mn1Pq3St"));
        item.setZoomLevel(15);
        item.setCenter(QGeoCoordinate(46.5, 7.5));
        const auto paintElsewhere = [&item] {
            QColor centre;
            std::unique_ptr<QThread> render(QThread::create([&item, &centre] { centre = centrePixel(item); }));
            render->start();
            render->wait();
            return centre;
        };
        QTRY_COMPARE(paintElsewhere(), QColor(30, 60, 220));
        for (const QObject* child : item.findChildren<QObject*>())
            QCOMPARE(child->thread(), item.thread());
        const QMutexLocker locked(&lock);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // A tile the service could not give is asked for again by itself, and
    // shows once it came.
    void failedTileIsAskedForAgain()
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/maps/live"))
            .removeRecursively();
        const QByteArray png = pngTile(QColor(200, 40, 160));
        auto asked = std::make_shared<int>(0);
        m_server.setFallback([png, asked](const auto&) {
            return ++*asked == 1 ? FakeHttpResponse{503, QByteArray(), {}} : FakeHttpResponse{200, png, {}};
        });
        TileMapItem::setFirstTileRetryMs(20);

        TileMapItem item;
        item.setSize(QSizeF(2, 2));
        item.setTileHost(m_server.url(QString()).toString());
        item.setApiKey(QStringLiteral("Ab3De5Gh7Jk9Mn1Pq3St"));
        item.setZoomLevel(12);
        item.setCenter(QGeoCoordinate(46.5, 7.5));
        QCOMPARE(centrePixel(item).alpha(), 0);
        // No paint in between: the map itself asks again.
        QTRY_COMPARE(*asked, 2);
        QTRY_COMPARE(centrePixel(item), QColor(200, 40, 160));
        QCOMPARE(*asked, 2);
    }

    // A tilted map keeps the centre in the middle, draws the ground behind
    // larger than the ground ahead, keeps far ground ahead above the card and
    // places nothing behind the camera.
    void tiltFoldsTheGroundAwayFromTheViewer()
    {
        TileMapItem item;
        item.setSize(QSizeF(260, 200));
        item.setZoomLevel(16);
        item.setCenter(QGeoCoordinate(46.5, 7.5));
        const QGeoCoordinate ahead(46.501, 7.5);
        const QGeoCoordinate behind(46.499, 7.5);
        const double flatAhead = 100 - item.pointFor(ahead).y();
        QVERIFY(std::abs(flatAhead - (item.pointFor(behind).y() - 100)) < 0.05);
        item.setTilt(60);
        QCOMPARE(item.pointFor(QGeoCoordinate(46.5, 7.5)), QPointF(130, 100));
        const double tiltedAhead = 100 - item.pointFor(ahead).y();
        const double tiltedBehind = item.pointFor(behind).y() - 100;
        QVERIFY2(tiltedAhead < flatAhead && tiltedBehind > tiltedAhead,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(flatAhead).arg(tiltedAhead).arg(tiltedBehind)));
        const QPointF farAhead = item.pointFor(QGeoCoordinate(46.6, 7.5));
        QVERIFY2(farAhead.y() < 0 && std::abs(farAhead.x() - 130) < 0.5,
                 qPrintable(QStringLiteral("%1,%2").arg(farAhead.x()).arg(farAhead.y())));
        // Ground half a kilometre ahead is still on the card, near its top.
        const QPointF ahead500 = item.pointFor(QGeoCoordinate(46.5045, 7.5));
        QVERIFY2(ahead500.y() > 0 && ahead500.y() < 100, qPrintable(QString::number(ahead500.y())));
        QCOMPARE(item.pointFor(QGeoCoordinate(46.4, 7.5)), QPointF(-10000, -10000));
        // Heading east: the ground to the east is now ahead.
        item.setBearing(90);
        QVERIFY(item.pointFor(QGeoCoordinate(46.5, 7.501)).y() < 100);
    }

    // The route of a tilted, turned map is one strand that passes under the
    // rider at the centre and runs from the bottom of the card up to the
    // ground ahead; the stretch behind the camera is cut, not drawn mirrored.
    void routeIsOneStrandThroughTheCentre_data()
    {
        QTest::addColumn<double>("tilt");
        QTest::addColumn<double>("bearing");
        QTest::addColumn<double>("kilometresBehind");
        QTest::newRow("flat, heading north") << 0.0 << 0.0 << 0.6;
        QTest::newRow("tilted, heading north") << 60.0 << 0.0 << 0.6;
        QTest::newRow("tilted, heading north-east") << 60.0 << 30.0 << 0.6;
        QTest::newRow("tilted, a long way behind") << 60.0 << 30.0 << 3.0;
        QTest::newRow("tilted, heading south-west") << 60.0 << 210.0 << 0.6;
    }
    void routeIsOneStrandThroughTheCentre()
    {
        QFETCH(double, tilt);
        QFETCH(double, bearing);
        QFETCH(double, kilometresBehind);
        const QGeoCoordinate rider(46.5005, 7.5005);
        TileMapItem item;
        item.setSize(QSizeF(166, 128));
        item.setZoomLevel(16);
        item.setCenter(rider);
        item.setTilt(tilt);
        item.setBearing(bearing);
        // A straight route along the heading, from behind the rider to 600 m
        // ahead, a point every 20 m.
        QVariantList route;
        const int behind = int(kilometresBehind * 50);
        for (int i = -behind; i <= 30; ++i)
            route << QVariant::fromValue(
                rider.atDistanceAndAzimuth(std::abs(i) * 20.0, i < 0 ? bearing + 180 : bearing));
        item.setRoute(route);

        const QPainterPath path = item.routePath();
        QVERIFY(path.elementCount() > 1);
        int strands = 0;
        double nearest = 1e9;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            strands += e.isMoveTo() ? 1 : 0;
            // Along the route the ground comes from below the card and goes up it.
            if (i > 0)
                QVERIFY2(e.y <= path.elementAt(i - 1).y + 1e-6 && std::abs(e.x - 83) < 0.5,
                         qPrintable(QStringLiteral("point %1 at %2,%3").arg(i).arg(e.x).arg(e.y)));
            nearest = std::min(nearest, std::hypot(e.x - 83, e.y - 64));
        }
        QCOMPARE(strands, 1);
        QVERIFY2(nearest < 0.5, qPrintable(QString::number(nearest)));
        QVERIFY(path.elementAt(0).y > 128);
        QVERIFY(path.elementAt(path.elementCount() - 1).y < 64);
    }

    // A road across the rider's way crosses the tilted card; most of it lies
    // in the ground the card might reach but off the card. Only the
    // runs near the card are stroked, and the picture is the one the whole
    // loop gives, caps and smoothing included.
    void routeOffTheCardIsLeftOut_data()
    {
        QTest::addColumn<double>("bearing");
        QTest::addColumn<double>("routeWidth");
        QTest::newRow("heading north, the live map's pen") << 0.0 << 4.6;
        QTest::newRow("heading east, a wide pen") << 90.0 << 12.0;
        QTest::newRow("heading south-west, the pen of the zoom") << 225.0 << 0.0;
    }
    void routeOffTheCardIsLeftOut()
    {
        QFETCH(double, bearing);
        QFETCH(double, routeWidth);
        const QGeoCoordinate rider(46.5005, 7.5005);
        const QSize size(166, 128);
        TileMapItem item;
        showRouteCard(item, rider, size);
        item.setTilt(60);
        item.setBearing(bearing);
        item.setCornerRadius(15);
        item.setRouteWidth(routeWidth);
        // A road across the heading under the rider, 1.2 km each way, a point every 5 m.
        QVariantList route;
        for (int i = -240; i <= 240; ++i) {
            const QGeoCoordinate point = rider.atDistanceAndAzimuth(std::abs(i) * 5.0, bearing + (i < 0 ? -90 : 90));
            route << QVariant::fromValue(point);
            QVERIFY(item.pointFor(point).x() > -10000);
        }
        item.setRoute(route);

        const QPainterPath path = item.routePath();
        QVERIFY2(path.elementCount() > 1 && path.elementCount() < route.size() / 4,
                 qPrintable(QString::number(path.elementCount())));

        const QImage drawn = cardOf(item);
        // On the tilted card the straight road stays straight: the whole road
        // stroked as one line from end to end, as the map paints its route.
        const QImage expected =
            lineOnCard(size, item.pointFor(route.first().value<QGeoCoordinate>()),
                       item.pointFor(route.last().value<QGeoCoordinate>()), routeWidth > 0 ? routeWidth : 5.0, 15);
        QImage blank(size, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        QVERIFY(drawn != blank);
        // The map strokes the same line, more cheaply: the smoothing of an edge
        // may round a few levels otherwise (the line is 89 levels deep), a
        // lost cap or run would differ by all of them.
        const int worst = largestChannelDifference(drawn, expected);
        QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
    }

    // A recorded road comes as a point every metre or so, a pixel apart on
    // the card, each a little off the line: the map draws the road as one
    // even line, as light where the route crosses itself as anywhere else.
    void aDenseRouteIsOneEvenLine()
    {
        const QGeoCoordinate rider(46.5005, 7.5005);
        const QSize size(166, 128);
        TileMapItem item;
        showRouteCard(item, rider, size);
        item.setRouteWidth(4.6);
        // West to east through the rider, a point a metre, each a few
        // centimetres off the line; then round to the south and north
        // through the rider again.
        QVariantList route;
        for (int i = -150; i <= 150; ++i) {
            const QGeoCoordinate onLine = rider.atDistanceAndAzimuth(std::abs(i), i < 0 ? 270 : 90);
            route << QVariant::fromValue(onLine.atDistanceAndAzimuth(0.03, i % 2 ? 0 : 180));
        }
        for (int i = -150; i <= 150; i += 10)
            route << QVariant::fromValue(rider.atDistanceAndAzimuth(std::abs(i), i < 0 ? 180 : 0));
        item.setRoute(route);

        const QImage drawn = cardOf(item);
        // The same road stroked as one straight line.
        const QImage straight = lineOnCard(size, item.pointFor(rider.atDistanceAndAzimuth(150, 270)),
                                           item.pointFor(rider.atDistanceAndAzimuth(150, 90)), 4.6, 0);

        const QPoint centre = item.pointFor(rider).toPoint();
        // Where it crosses itself, as deep as the line (twice over would be 160).
        QVERIFY2(std::abs(qAlpha(drawn.pixel(centre)) - 89) <= 2,
                 qPrintable(QString::number(qAlpha(drawn.pixel(centre)))));
        // Across the line, away from the crossing, it is the straight line's.
        for (const int x : {centre.x() - 40, centre.x() - 17, centre.x() + 23, centre.x() + 50}) {
            for (int y = centre.y() - 5; y <= centre.y() + 5; ++y) {
                QVERIFY2(std::abs(qAlpha(drawn.pixel(x, y)) - qAlpha(straight.pixel(x, y))) <= 8,
                         qPrintable(QStringLiteral("at %1,%2: %3, the straight line %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(qAlpha(drawn.pixel(x, y)))
                                        .arg(qAlpha(straight.pixel(x, y)))));
            }
        }
    }

    // A drag moves the ground under the pointer; the zoom may be fractional
    // but stays within the limits.
    void dragAndZoomMoveTheView()
    {
        TileMapItem item;
        item.setSize(QSizeF(200, 200));
        item.setMinimumZoomLevel(2);
        item.setMaximumZoomLevel(12);
        item.setZoomLevel(20);
        QCOMPARE(item.zoomLevel(), 12.0);
        item.setZoomLevel(7.25);
        QCOMPARE(item.zoomLevel(), 7.25);
        item.setCenter(QGeoCoordinate(46.5, 7.5));
        const QGeoCoordinate under = QGeoCoordinate(46.52, 7.53);
        const QPointF before = item.pointFor(under);
        item.panBy(-15, 20);
        const QPointF after = item.pointFor(under);
        QVERIFY(std::abs(after.x() - (before.x() - 15)) < 0.01 && std::abs(after.y() - (before.y() + 20)) < 0.01);
    }

    // Pins: the topmost one under a point wins; the selected pin lies over all others.
    void pinsAreFoundWhereTheyAreDrawn()
    {
        TileMapItem item;
        item.setSize(QSizeF(400, 300));
        item.setZoomLevel(10);
        item.setCenter(QGeoCoordinate(46.5, 7.5));
        const auto pin = [](int row, double lat, double lon) {
            return QVariantMap{{"row", row}, {"lat", lat}, {"lon", lon}, {"colorHex", "2fb344"}, {"name", "Ride"}};
        };
        item.setPins({pin(0, 46.5, 7.5), pin(4, 46.5, 7.5), pin(7, 46.3, 7.2)});
        const QPointF tip = item.pointFor(QGeoCoordinate(46.5, 7.5));
        QCOMPARE(item.pinAt(tip.x(), tip.y() - 10), 1);
        item.setSelectedRow(0);
        QCOMPARE(item.pinAt(tip.x(), tip.y() - 10), 0);
        QCOMPARE(item.pinAt(tip.x(), tip.y() + 10), -1);
        const QPointF far = item.pointFor(QGeoCoordinate(46.3, 7.2));
        QCOMPARE(item.pinAt(far.x(), far.y() - 5), 2);
        item.setPins({});
        QCOMPARE(item.pinAt(tip.x(), tip.y() - 10), -1);
    }

    // A map nobody can see (itself hidden, or a card or screen around it)
    // neither paints nor uploads while the rider rolls on, and paints where
    // the rider is as soon as it is seen again.
    void aHiddenMapDoesNotPaint_data()
    {
        QTest::addColumn<bool>("hideTheMap");
        QTest::newRow("the map hidden") << true;
        QTest::newRow("its holder hidden") << false;
    }
    void aHiddenMapDoesNotPaint()
    {
        QFETCH(bool, hideTheMap);
        QQuickWindow window;
        window.resize(300, 200);
        QQuickItem holder(window.contentItem());
        holder.setSize(QSizeF(300, 200));
        CountingTileMap map(&holder);
        map.setSize(QSizeF(166, 128));
        map.setTilt(60);
        map.setCenter(QGeoCoordinate(46.5, 7.5));
        map.setRoute(
            {QVariant::fromValue(QGeoCoordinate(46.49, 7.5)), QVariant::fromValue(QGeoCoordinate(46.51, 7.5))});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FrameCount frames(window);
        QVERIFY(frames.probeShown());
        QTRY_VERIFY(map.paints > 0);
        QVERIFY(frames.settle());

        QQuickItem& hidden = hideTheMap ? static_cast<QQuickItem&>(map) : holder;
        hidden.setVisible(false);
        QVERIFY(frames.settle());
        map.paints = 0;
        double latitude = 46.5;
        for (int step = 0; step < 5; ++step) {
            QVERIFY(frames.framesAfter([&] {
                latitude += 0.0001;
                map.setCenter(QGeoCoordinate(latitude, 7.5));
                map.setBearing(step);
            }) >= 0);
        }
        QCOMPARE(map.paints.load(), 0);

        hidden.setVisible(true);
        QTRY_VERIFY(map.paints > 0);
        QCOMPARE(map.paintedLatitude.load(), latitude);
    }

    // A map with no ink on its card (no position yet, no tiles asked for, the
    // route away or hidden, no pin) paints and uploads nothing while the
    // rider rolls on; once the route comes onto the card it is drawn.
    void aMapWithNothingToDrawDoesNotPaint_data()
    {
        QTest::addColumn<bool>("position");
        QTest::addColumn<double>("routeLongitude");
        QTest::addColumn<bool>("showRoute");
        QTest::addColumn<bool>("paints");
        QTest::newRow("no position") << false << 7.5 << true << false;
        QTest::newRow("the route away") << true << 7.6 << true << false;
        QTest::newRow("the route hidden") << true << 7.5 << false << false;
        QTest::newRow("the route across") << true << 7.5 << true << true;
    }
    void aMapWithNothingToDrawDoesNotPaint()
    {
        QFETCH(bool, position);
        QFETCH(double, routeLongitude);
        QFETCH(bool, showRoute);
        QFETCH(bool, paints);
        RideCard card;
        QQuickWindow& window = card.window;
        CountingTileMap& map = card.map;
        map.setShowRoute(showRoute);
        map.setRoute({QVariant::fromValue(QGeoCoordinate(46.49, routeLongitude)),
                      QVariant::fromValue(QGeoCoordinate(46.51, routeLongitude))});
        double latitude = 46.5;
        if (position)
            map.setCenter(QGeoCoordinate(latitude, 7.5));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FrameCount frames(window);
        QVERIFY(frames.probeShown());
        QVERIFY(frames.settle());
        map.paints = 0;
        for (int step = 0; step < 5; ++step) {
            QVERIFY(frames.framesAfter([&] {
                latitude += 0.0001;
                if (position)
                    map.setCenter(QGeoCoordinate(latitude, 7.5));
                map.setBearing(step);
            }) >= 0);
        }
        QCOMPARE(map.paints.load() > 0, paints);

        // The rider reaches the route: the map paints where the rider is.
        map.setShowRoute(true);
        map.setRoute(
            {QVariant::fromValue(QGeoCoordinate(46.49, 7.5)), QVariant::fromValue(QGeoCoordinate(46.51, 7.5))});
        map.setCenter(QGeoCoordinate(latitude + 0.0001, 7.5));
        QTRY_COMPARE(map.paintedLatitude.load(), latitude + 0.0001);
    }

    // The picture is drawn as one listed rectangle where the renderer has
    // shaders, the card's size, before and after a move; the software
    // renderer draws the painted item's own node.
    void thePictureIsOneListedRectangle()
    {
        RideCard card;
        const QGeoCoordinate where(46.5, 7.5);
        card.map.setCenter(where);
        card.map.setRoute({QVariant::fromValue(where.atDistanceAndAzimuth(500, 180)),
                           QVariant::fromValue(where.atDistanceAndAzimuth(500, 10))});
        card.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card.window));
        FrameCount frames(card.window);
        QVERIFY(frames.probeShown());
        QTRY_VERIFY(card.map.paints > 0);
        for (const double metres : {0.0, 0.2}) {
            const int synced = card.map.syncs;
            card.map.setCenter(where.atDistanceAndAzimuth(metres, 0));
            QTRY_VERIFY(card.map.syncs > synced || metres == 0);
            QVERIFY(frames.settle());
            std::vector<QSGGeometryNode*> drawn;
            drawnGeometry(card.map.lastNode, drawn);
            QCOMPARE(drawn.size(), std::size_t(1));
            const QSGGeometry* geometry = drawn.front()->geometry();
            if (softwareRenderer(card.window)) {
                QVERIFY(!dynamic_cast<velomira::ridudegui::ListedPictureNode*>(drawn.front()));
                continue;
            }
            QVERIFY(dynamic_cast<velomira::ridudegui::ListedPictureNode*>(drawn.front()));
            QCOMPARE(geometry->drawingMode(), uint(QSGGeometry::DrawTriangles));
            QCOMPARE(geometry->indexCount(), 6);
            const QSGGeometry::TexturedPoint2D* v = geometry->vertexDataAsTexturedPoint2D();
            QCOMPARE(QRectF(QPointF(v[0].x, v[0].y), QPointF(v[3].x, v[3].y)), QRectF(0, 0, 166, 128));
            QCOMPARE(QRectF(QPointF(v[0].tx, v[0].ty), QPointF(v[3].tx, v[3].ty)), QRectF(0, 0, 1, 1));
        }
    }

    // The rider's steps move the ground by fractions of a pixel, and the
    // heading jitters by fractions of a degree: the picture shown is moved
    // with them, and painted again only once a point of the card would move
    // by a whole pixel since it was painted. The software renderer moves a
    // picture by whole pixels only: there the map paints again once a point
    // would move by a quarter of a pixel. Where pictures move, never more
    // paints than changes of the picture.
    void aMoveNobodySeesIsNotPainted_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("degrees");
        QTest::addColumn<bool>("jitter");
        QTest::addColumn<QPoint>("movedPaints"); // fewest and most
        QTest::addColumn<QPoint>("softwarePaints");
        QTest::newRow("a hair's breadth") << 0.01 << 0.0 << false << QPoint(0, 0) << QPoint(0, 0);
        QTest::newRow("creeping under a pixel") << 0.1 << 0.0 << false << QPoint(0, 0) << QPoint(1, 4);
        QTest::newRow("creeping") << 0.5 << 0.0 << false << QPoint(1, 4) << QPoint(5, 8);
        QTest::newRow("riding") << 8.0 << 0.0 << false << QPoint(8, 8) << QPoint(8, 8);
        QTest::newRow("a hair's turn") << 0.0 << 0.01 << false << QPoint(0, 0) << QPoint(0, 0);
        QTest::newRow("a jittering heading") << 0.0 << 0.2 << true << QPoint(0, 0) << QPoint(8, 8);
        QTest::newRow("turning") << 0.0 << 1.0 << false << QPoint(8, 8) << QPoint(8, 8);
    }
    void aMoveNobodySeesIsNotPainted()
    {
        QFETCH(double, metres);
        QFETCH(double, degrees);
        QFETCH(bool, jitter);
        QFETCH(QPoint, movedPaints);
        QFETCH(QPoint, softwarePaints);
        RideCard card;
        QQuickWindow& window = card.window;
        CountingTileMap& map = card.map;
        QGeoCoordinate where(46.5, 7.5);
        map.setCenter(where);
        map.setRoute({QVariant::fromValue(where.atDistanceAndAzimuth(500, 180)),
                      QVariant::fromValue(where.atDistanceAndAzimuth(500, 10))});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FrameCount frames(window);
        QVERIFY(frames.probeShown());
        QTRY_VERIFY(map.paints > 0);
        QVERIFY(frames.settle());
        map.paints = 0;
        const int paintsBefore = map.paintCount();
        const int changesBefore = map.pictureChangeCount();
        double bearing = 0;
        for (int step = 0; step < 8; ++step) {
            const int synced = map.syncs;
            QVERIFY(frames.framesAfter([&] {
                where = where.atDistanceAndAzimuth(metres, 0);
                bearing = jitter ? (step % 2 ? degrees : -degrees) : bearing + degrees;
                map.setCenter(where);
                map.setBearing(bearing);
            }) >= 0);
            // The other window's frame does not wait for this one's render
            // thread: each step must reach a frame of its own before the next.
            QTRY_VERIFY(map.syncs > synced);
        }
        const QPoint paints = softwareRenderer(window) ? softwarePaints : movedPaints;
        QVERIFY2(paints.x() <= map.paints && map.paints <= paints.y(), qPrintable(QString::number(map.paints)));
        QCOMPARE(map.paintCount() - paintsBefore, map.paints.load());
        if (!softwareRenderer(window))
            QVERIFY(map.paintCount() - paintsBefore <= map.pictureChangeCount() - changesBefore);
        // Where the pins stand follows the rider at every step all the same.
        QCOMPARE(map.center(), where);
    }

    // A picture moved instead of painted stands where a paint would put it
    // (run under the software renderer and Mesa's OpenGL):
    // a road across the card, after a step and a turn of less than a pixel,
    // lies where it lies on a card painted there (weighed across each row,
    // to a fraction of a pixel), not where it lay before.
    void aMovedPictureStandsWhereThePaintWould_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("degrees");
        QTest::newRow("a step aside") << 0.8 << 0.0;
        QTest::newRow("a turn") << 0.0 << 0.3;
        QTest::newRow("both") << 0.3 << -0.2;
    }
    void aMovedPictureStandsWhereThePaintWould()
    {
        QFETCH(double, metres);
        QFETCH(double, degrees);
        const QGeoCoordinate start(46.5, 7.5);
        const QGeoCoordinate moved = start.atDistanceAndAzimuth(metres, 90);
        const auto showRoad = [](RideCard& card, const QGeoCoordinate& where, double bearing) {
            card.map.setRouteColor(QColor(0, 0, 255));
            card.map.setRouteWidth(6);
            card.map.setRoute(
                {QVariant::fromValue(QGeoCoordinate(46.49, 7.5)), QVariant::fromValue(QGeoCoordinate(46.51, 7.5))});
            card.map.setCenter(where);
            card.map.setBearing(bearing);
        };
        // Where the road's ink lies across a row of the card.
        const auto roadAt = [](const QImage& picture, int row) {
            double weight = 0;
            double sum = 0;
            for (int x = 0; x < 166; ++x) {
                const double ink = 255 - qRed(picture.pixel(x, row));
                weight += ink;
                sum += ink * x;
            }
            return weight > 0 ? sum / weight : -1.0;
        };

        RideCard card;
        showRoad(card, start, 0);
        card.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card.window));
        FrameCount frames(card.window);
        QVERIFY(frames.probeShown());
        QTRY_VERIFY(card.map.paints > 0);
        QVERIFY(frames.settle());
        const QImage before = card.window.grabWindow();
        card.map.paints = 0;
        QSignalSpy drawn(&card.window, &QQuickWindow::frameSwapped);
        card.map.setCenter(moved);
        card.map.setBearing(degrees);
        QVERIFY(drawn.wait());
        // The software renderer paints the picture anew instead.
        QCOMPARE(card.map.paints.load(), softwareRenderer(card.window) ? 1 : 0);
        const QImage shown = card.window.grabWindow();

        RideCard painted;
        showRoad(painted, moved, degrees);
        painted.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&painted.window));
        QTRY_VERIFY(painted.map.paints > 0);
        const QImage expected = painted.window.grabWindow();
        double leftBehind = 0;
        for (const int row : {10, 64, 118}) {
            const double shownAt = roadAt(shown, row);
            const double expectedAt = roadAt(expected, row);
            QVERIFY2(std::abs(shownAt - expectedAt) < 0.15,
                     qPrintable(QStringLiteral("row %1: %2 against %3").arg(row).arg(shownAt).arg(expectedAt)));
            leftBehind = std::max(leftBehind, std::abs(roadAt(before, row) - expectedAt));
        }
        // The move is large enough to tell the picture left where it was.
        QVERIFY2(leftBehind > 0.4, qPrintable(QString::number(leftBehind)));
    }

    // Tiles come over https only: another address is a fault of the map,
    // told without the key, and nothing is fetched.
    void aTileHostWithoutHttpsIsAFault_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("fault");
        QTest::newRow("https") << "https://tiles.example" << false;
        QTest::newRow("plain http") << "http://tiles.example" << true;
        QTest::newRow("file") << "file:///tmp/tiles" << true;
        QTest::newRow("none yet") << "" << false;
    }
    void aTileHostWithoutHttpsIsAFault()
    {
        QFETCH(QString, host);
        QFETCH(bool, fault);
        TileMapItem item;
        QSignalSpy errors(&item, &TileMapItem::errorChanged);
        item.setApiKey(QStringLiteral("Secret9Key8Secret7Ke"));
        item.setTileHost(host);
        QCOMPARE(!item.error().isEmpty(), fault);
        QCOMPARE(errors.count(), fault ? 1 : 0);
        QVERIFY(!item.error().contains(QStringLiteral("Secret9Key8Secret7Ke")));
    }
};

QTEST_MAIN(TestTileMapItem)
#include "tst_tilemapitem.moc"
