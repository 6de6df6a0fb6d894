/*
 * Checks the projection of coordinates to map pixels, and the loading and painting of tiles from a
 * local HTTP server. The item is painted straight into an image, so no window or scene is needed.
 * initTestCase() prepares the storage, the server and the permission for loopback HTTP that the
 * painting test relies on.
 */
#include "ridudegui/tilemapitem.h"
#include "ridudegui/tilesource.h"

#include "tests/support/fakehttpserver.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using velomira::ridudegui::TileMapItem;
using velomira::ridudegui::TileSource;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;

class TestTileMapItem : public QObject
{
    Q_OBJECT

private:
    FakeHttpServer m_server;

private slots:
    void initTestCase()
    {
        // Must come before the path is looked up, or the removal below would hit the user's real
        // data directory. Emptying the folder keeps tiles of earlier runs out of the test.
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/maps/live")).removeRecursively();
        QVERIFY(m_server.listen());
        TileSource::setLoopbackHttpAllowedForTests(true);
    }

    void worldPixelsFollowTheTileGrid_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPointF>("pixel");
        // The world is 256 * 2^zoom pixels wide: 256 at zoom 0, so the origin lies at 128. At zoom
        // 1 it is 512 wide, which puts the equator at y 256, and at zoom 2 it is 1024.
        QTest::newRow("origin at zoom 0") << 0.0 << 0.0 << 0 << QPointF(128, 128);
        QTest::newRow("date line west") << 0.0 << -180.0 << 1 << QPointF(0, 256);
        // The latitude at which the square Web Mercator map ends, hence y 0.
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
        QImage tile(256, 256, QImage::Format_RGB32);
        // One colour throughout, so the result does not depend on which part of the tile lies
        // under the centre. PNG is lossless, which allows an exact comparison.
        tile.fill(QColor(10, 200, 30));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
        m_server.setFallback([png](const auto&) { return FakeHttpResponse{200, png, {}}; });

        TileMapItem item;
        item.setSize(QSizeF(120, 90));
        item.setTileHost(m_server.url(QString()).toString());
        item.setApiKey(QStringLiteral("Ab5Xl3Hc8Yw4Wc4Do5Zy"));
        item.setZoomLevel(16);
        item.setCenter(QGeoCoordinate(46.5, 7.5));
        const auto centrePixel = [&item] {
            QImage canvas(120, 90, QImage::Format_ARGB32);
            // On a transparent canvas, alpha 0 proves that nothing was painted.
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            item.paint(&painter);
            painter.end();
            return canvas.pixelColor(60, 45);
        };
        // No event loop has run yet, so no tile can have arrived.
        QCOMPARE(centrePixel().alpha(), 0);
        // Repaints on each try while the event loop lets the reply come in.
        QTRY_COMPARE(centrePixel(), QColor(10, 200, 30));
        const auto request = m_server.requests().first();
        QVERIFY(request.path.startsWith(QStringLiteral("/maps/outdoor-v2/256/16/")));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("key")), QStringLiteral("Ab5Xl3Hc8Yw4Wc4Do5Zy"));
        // The centre coordinate falls on half the item size, 120 x 90.
        QCOMPARE(item.pointFor(QGeoCoordinate(46.5, 7.5)), QPointF(60, 45));
    }
};

QTEST_MAIN(TestTileMapItem)
#include "tst_tilemapitem.moc"
