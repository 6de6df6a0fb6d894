#pragma once

#include "ridudegui/tilesource.h"

#include <QGeoCoordinate>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// A small map of our own: the tiles of the map-tile service around a
// coordinate at a whole zoom level, turned so that the heading points up,
// with the route drawn over them. Tiles are kept on disk (TileSource).
class TileMapItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QGeoCoordinate center READ center WRITE setCenter NOTIFY centerChanged)
    Q_PROPERTY(int zoomLevel READ zoomLevel WRITE setZoomLevel NOTIFY zoomLevelChanged)
    Q_PROPERTY(double bearing READ bearing WRITE setBearing NOTIFY bearingChanged)
    Q_PROPERTY(QString tileHost READ tileHost WRITE setTileHost NOTIFY serviceChanged)
    Q_PROPERTY(QString apiKey READ apiKey WRITE setApiKey NOTIFY serviceChanged)
    Q_PROPERTY(QString mapStyle READ mapStyle WRITE setMapStyle NOTIFY serviceChanged)
    Q_PROPERTY(QVariantList route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(bool showRoute READ showRoute WRITE setShowRoute NOTIFY routeChanged)

public:
    explicit TileMapItem(QQuickItem* parent = nullptr);

    QGeoCoordinate center() const { return m_center; }
    void setCenter(const QGeoCoordinate& center);
    int zoomLevel() const { return m_zoom; }
    void setZoomLevel(int zoom);
    double bearing() const { return m_bearing; }
    void setBearing(double bearing);
    QString tileHost() const { return m_host; }
    void setTileHost(const QString& host);
    QString apiKey() const { return m_key; }
    void setApiKey(const QString& key);
    QString mapStyle() const { return m_style; }
    void setMapStyle(const QString& style);
    QVariantList route() const { return m_routeList; }
    void setRoute(const QVariantList& route);
    bool showRoute() const { return m_showRoute; }
    void setShowRoute(bool show);

    // Where a coordinate stands on the item, for the pins drawn over it.
    Q_INVOKABLE QPointF pointFor(const QGeoCoordinate& coordinate) const;

    void paint(QPainter* painter) override;

    // The tiles' world position of a coordinate at a zoom level, in pixels.
    static QPointF worldPixel(const QGeoCoordinate& coordinate, int zoom);

signals:
    void centerChanged();
    void zoomLevelChanged();
    void bearingChanged();
    void serviceChanged();
    void routeChanged();

private:
    TileSource m_tiles;
    QGeoCoordinate m_center;
    int m_zoom = 16;
    double m_bearing = 0.0;
    QString m_host;
    QString m_key;
    QString m_style = QStringLiteral("outdoor-v2");
    QVariantList m_routeList;
    std::vector<QGeoCoordinate> m_route;
    bool m_showRoute = true;
};

} // namespace velomira::ridudegui
