#pragma once

#include "ridudegui/controls/tilesource.h"

#include <QColor>
#include <QGeoCoordinate>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QTransform>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <vector>

namespace velomira::ridudegui {

// A small map of our own: the tiles of the map-tile service around a
// coordinate, turned so that the heading points up and optionally tilted
// away from the viewer, with a route and a layer of ride pins drawn over
// them. Tiles are kept on disk (TileSource). A fractional zoom draws the
// tiles of the level below, enlarged.
class TileMapItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QGeoCoordinate center READ center WRITE setCenter NOTIFY centerChanged)
    Q_PROPERTY(double zoomLevel READ zoomLevel WRITE setZoomLevel NOTIFY zoomLevelChanged)
    Q_PROPERTY(double minimumZoomLevel READ minimumZoomLevel WRITE setMinimumZoomLevel NOTIFY zoomLevelChanged)
    Q_PROPERTY(double maximumZoomLevel READ maximumZoomLevel WRITE setMaximumZoomLevel NOTIFY zoomLevelChanged)
    Q_PROPERTY(double bearing READ bearing WRITE setBearing NOTIFY bearingChanged)
    Q_PROPERTY(double tilt READ tilt WRITE setTilt NOTIFY tiltChanged)
    Q_PROPERTY(QString tileHost READ tileHost WRITE setTileHost NOTIFY serviceChanged)
    Q_PROPERTY(QString apiKey READ apiKey WRITE setApiKey NOTIFY serviceChanged)
    Q_PROPERTY(QString mapStyle READ mapStyle WRITE setMapStyle NOTIFY serviceChanged)
    Q_PROPERTY(QString cacheFolder READ cacheFolder WRITE setCacheFolder NOTIFY serviceChanged)
    Q_PROPERTY(qint64 cacheBytes READ cacheBytes WRITE setCacheBytes NOTIFY serviceChanged)
    Q_PROPERTY(QVariantList route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(bool showRoute READ showRoute WRITE setShowRoute NOTIFY routeChanged)
    Q_PROPERTY(QColor routeColor READ routeColor WRITE setRouteColor NOTIFY routeChanged)
    Q_PROPERTY(double routeWidth READ routeWidth WRITE setRouteWidth NOTIFY routeChanged)
    Q_PROPERTY(QVariantList pins READ pins WRITE setPins NOTIFY pinsChanged)
    Q_PROPERTY(int selectedRow READ selectedRow WRITE setSelectedRow NOTIFY pinsChanged)
    Q_PROPERTY(int hoveredPin READ hoveredPin WRITE setHoveredPin NOTIFY pinsChanged)
    Q_PROPERTY(QSizeF pinSize READ pinSize WRITE setPinSize NOTIFY pinsChanged)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    // Empty, or why no tile can be fetched from the service as set (never the key).
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // For the benchmarks: the card's paints, and the frames at which its
    // picture changed (something new on it, or a point of its ground passed
    // into another pixel).
    Q_PROPERTY(int paintCount READ paintCount)
    Q_PROPERTY(int pictureChangeCount READ pictureChangeCount)

public:
    explicit TileMapItem(QQuickItem* parent = nullptr);

    QGeoCoordinate center() const { return m_center; }
    void setCenter(const QGeoCoordinate& center);
    double zoomLevel() const { return m_zoom; }
    void setZoomLevel(double zoom);
    double minimumZoomLevel() const { return m_minZoom; }
    void setMinimumZoomLevel(double zoom);
    double maximumZoomLevel() const { return m_maxZoom; }
    void setMaximumZoomLevel(double zoom);
    double bearing() const { return m_bearing; }
    void setBearing(double bearing);
    double tilt() const { return m_tilt; }
    void setTilt(double tilt);
    QString tileHost() const { return m_host; }
    void setTileHost(const QString& host);
    QString apiKey() const { return m_key; }
    void setApiKey(const QString& key);
    QString mapStyle() const { return m_style; }
    void setMapStyle(const QString& style);
    QString cacheFolder() const;
    void setCacheFolder(const QString& folder);
    qint64 cacheBytes() const;
    void setCacheBytes(qint64 bytes);
    QVariantList route() const { return m_routeList; }
    void setRoute(const QVariantList& route);
    bool showRoute() const { return m_showRoute; }
    void setShowRoute(bool show);
    QColor routeColor() const { return m_routeColor; }
    void setRouteColor(const QColor& color);
    double routeWidth() const { return m_routeWidth; }
    void setRouteWidth(double width);
    QVariantList pins() const { return m_pinList; }
    void setPins(const QVariantList& pins);
    int selectedRow() const { return m_selectedRow; }
    void setSelectedRow(int row);
    int hoveredPin() const { return m_hoveredPin; }
    void setHoveredPin(int pin);
    QSizeF pinSize() const { return m_pinSize; }
    void setPinSize(const QSizeF& size);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    QString error() const { return m_error; }
    int paintCount() const { return m_paintCount; }
    int pictureChangeCount() const { return m_pictureChangeCount; }

    // Where a coordinate stands on the item, for the pins drawn over it; far
    // off the item for a point behind the camera of a tilted map.
    Q_INVOKABLE QPointF pointFor(const QGeoCoordinate& coordinate) const;
    // The route as it is stroked on the item: the runs that can cross the
    // card, cut where they pass behind the camera of a tilted map.
    QPainterPath routePath() const;
    // The index in `pins` of the topmost pin under a point, -1 for none.
    Q_INVOKABLE int pinAt(double x, double y) const;
    // Moves the centre so that the ground follows a drag by (dx, dy).
    Q_INVOKABLE void panBy(double dx, double dy);

    void paint(QPainter* painter) override;
    // No node while there is nothing to draw: no texture painted, uploaded
    // and blended at every step of the rider. A move of less than a pixel
    // moves the picture painted last instead of painting it again.
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

    // The tiles' world position of a coordinate at a zoom level, in pixels.
    static QPointF worldPixel(const QGeoCoordinate& coordinate, double zoom);
    static QGeoCoordinate coordinateOfWorldPixel(const QPointF& pixel, double zoom);
    // The first wait before failed tiles are asked for again (tests shorten it).
    static void setFirstTileRetryMs(int ms);

signals:
    void centerChanged();
    void zoomLevelChanged();
    void bearingChanged();
    void tiltChanged();
    void serviceChanged();
    void routeChanged();
    void pinsChanged();
    void cornerRadiusChanged();
    void errorChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    struct Pin
    {
        QGeoCoordinate coordinate;
        QColor color;
        int row = -1;
    };

    // The route's pen width on the item.
    double routeStrokeWidth() const;
    // Whether a paint would leave ink on the card: tiles asked for, the
    // route across it or a pin; the route's stroke goes to `route`.
    bool hasInk(QPainterPath& route) const;
    // Flat map offsets from the centre (heading up) to the item.
    QTransform groundToItem() const;
    QTransform groundToItem(double bearing) const;
    // Everything a coordinate's place on the item needs, worked out once per paint.
    struct Projection
    {
        QTransform toItem;
        QTransform turn;
        QPointF centre;
        QPointF map(const QGeoCoordinate& coordinate, double zoom) const;
    };
    Projection projection() const;
    // The box of flat-map offsets from the centre that the card shows.
    QRectF groundReach(const QTransform& toItem) const;
    QImage pinImage(const QColor& color, bool selected, double scale, double dpr);
    void strokeRoute(QPainter* painter, const QPainterPath& route);
    QRectF pinRect(const QPointF& tip, double scale) const;
    double pinScale(int index) const;

    TileSource* m_tiles = nullptr;
    QString m_cacheFolder;
    qint64 m_cacheBytes;
    QGeoCoordinate m_center;
    double m_zoom = 16;
    double m_minZoom = 1;
    double m_maxZoom = 19;
    double m_bearing = 0.0;
    double m_tilt = 0.0;
    QString m_host;
    QString m_key;
    QString m_style = QStringLiteral("outdoor-v2");
    QVariantList m_routeList;
    std::vector<QGeoCoordinate> m_route;
    // The route on a world of one pixel: its pixels at a zoom level are these
    // times the world's size, so a paint reckons no projection per point.
    std::vector<QPointF> m_routeUnitWorld;
    // The route worked out for the paint that follows (render thread).
    QPainterPath m_nextRoutePath;
    bool m_hasNextRoutePath = false;
    bool m_showRoute = true;
    QColor m_routeColor = QColor(230, 30, 30, 150);
    QImage m_routeLayer; // render thread: the route stroked opaque
    double m_routeWidth = 0; // 0: follows the zoom
    QVariantList m_pinList;
    std::vector<Pin> m_pins;
    int m_selectedRow = -1;
    int m_hoveredPin = -1;
    QSizeF m_pinSize{22, 34};
    QHash<quint64, QImage> m_pinImages;
    double m_cornerRadius = 0;
    QString m_error;
    // Tiles that could not be fetched are asked for again after a wait that
    // doubles while they keep failing, up to a minute.
    QList<TileSource::Tile> m_failedTiles;
    QTimer m_tileRetry;
    int m_tileRetryMs;

    // A change asked for while the map is hidden is drawn when it is seen again.
    bool m_repaintWhenShown = false;
    // Something other than the centre or heading changed since the last paint.
    bool m_contentChanged = true;
    // The centre, heading and size of the picture drawn last.
    QGeoCoordinate m_drawnCenter;
    double m_drawnBearing = 0.0;
    QSizeF m_drawnSize;
    double m_drawnDpr = 0.0;
    // The pixels that the card's sample points of the picture drawn last
    // stood in at the frame before.
    std::vector<QPoint> m_shownPixels;
    std::atomic<int> m_paintCount = 0;
    std::atomic<int> m_pictureChangeCount = 0;

    // Asks for a paint, or notes one for when the map is seen again.
    void repaint();
    // A frame for a new centre or heading: the picture moves, or is painted
    // again once it would move a pixel.
    void followMove();
    // Where the picture drawn last must stand on the card for the centre
    // and heading now; false when it cannot be moved there.
    bool pictureShift(QTransform& shift) const;
    // The card's points that tell how far its picture moved.
    std::vector<QPointF> samplePoints() const;
    void checkService();
    void onTileFailed(const QString& style, int z, int x, int y);
    void retryFailedTiles();
    void makeTileSource();
};

} // namespace velomira::ridudegui
