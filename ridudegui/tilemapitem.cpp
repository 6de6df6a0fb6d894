#include "ridudegui/tilemapitem.h"

#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

#include <cmath>

namespace velomira::ridudegui {

namespace {

constexpr int kTileSize = 256;
constexpr qint64 kCacheBudget = 64ll * 1024 * 1024;

} // namespace

TileMapItem::TileMapItem(QQuickItem* parent)
    : QQuickPaintedItem(parent),
      m_tiles(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/maps/live"),
              kCacheBudget)
{
    setAntialiasing(true);
    connect(&m_tiles, &TileSource::tileReady, this, [this] { update(); });
}

void TileMapItem::setCenter(const QGeoCoordinate& center)
{
    if (center == m_center)
        return;
    m_center = center;
    emit centerChanged();
    update();
}

void TileMapItem::setZoomLevel(int zoom)
{
    zoom = std::clamp(zoom, 1, 19);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    emit zoomLevelChanged();
    update();
}

void TileMapItem::setBearing(double bearing)
{
    if (qFuzzyCompare(bearing, m_bearing))
        return;
    m_bearing = bearing;
    emit bearingChanged();
    update();
}

void TileMapItem::setTileHost(const QString& host)
{
    m_host = host;
    m_tiles.setService(m_host, m_key);
    emit serviceChanged();
    update();
}

void TileMapItem::setApiKey(const QString& key)
{
    m_key = key;
    m_tiles.setService(m_host, m_key);
    emit serviceChanged();
    update();
}

void TileMapItem::setMapStyle(const QString& style)
{
    m_style = style;
    emit serviceChanged();
    update();
}

void TileMapItem::setRoute(const QVariantList& route)
{
    m_routeList = route;
    m_route.clear();
    m_route.reserve(std::size_t(route.size()));
    for (const QVariant& point : route) {
        const QGeoCoordinate coordinate = point.value<QGeoCoordinate>();
        if (coordinate.isValid())
            m_route.push_back(coordinate);
    }
    emit routeChanged();
    update();
}

void TileMapItem::setShowRoute(bool show)
{
    if (show == m_showRoute)
        return;
    m_showRoute = show;
    emit routeChanged();
    update();
}

QPointF TileMapItem::worldPixel(const QGeoCoordinate& coordinate, int zoom)
{
    const double world = kTileSize * std::pow(2.0, zoom);
    const double latitude = std::clamp(coordinate.latitude(), -85.05112878, 85.05112878) * M_PI / 180.0;
    const double x = (coordinate.longitude() + 180.0) / 360.0 * world;
    const double y = (1.0 - std::log(std::tan(latitude) + 1.0 / std::cos(latitude)) / M_PI) / 2.0 * world;
    return {x, y};
}

QPointF TileMapItem::pointFor(const QGeoCoordinate& coordinate) const
{
    if (!m_center.isValid() || !coordinate.isValid())
        return {-1, -1};
    const QPointF offset = worldPixel(coordinate, m_zoom) - worldPixel(m_center, m_zoom);
    QTransform turn;
    turn.rotate(-m_bearing);
    return QPointF(width() / 2, height() / 2) + turn.map(offset);
}

void TileMapItem::paint(QPainter* painter)
{
    if (!m_center.isValid() || width() < 1 || height() < 1 || m_host.isEmpty())
        return;
    const QPointF middle(width() / 2, height() / 2);
    const QPointF centre = worldPixel(m_center, m_zoom);
    const double reach = std::hypot(width(), height()) / 2 + kTileSize;
    const int tiles = 1 << m_zoom;

    painter->save();
    painter->translate(middle);
    painter->rotate(-m_bearing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const int firstX = int(std::floor((centre.x() - reach) / kTileSize));
    const int lastX = int(std::floor((centre.x() + reach) / kTileSize));
    const int firstY = std::max(0, int(std::floor((centre.y() - reach) / kTileSize)));
    const int lastY = std::min(tiles - 1, int(std::floor((centre.y() + reach) / kTileSize)));
    for (int ty = firstY; ty <= lastY; ++ty) {
        for (int tx = firstX; tx <= lastX; ++tx) {
            const int wrapped = ((tx % tiles) + tiles) % tiles;
            const QImage image = m_tiles.tile({m_style, m_zoom, wrapped, ty});
            if (image.isNull())
                continue;
            const QPointF topLeft(tx * kTileSize - centre.x(), ty * kTileSize - centre.y());
            painter->drawImage(QRectF(topLeft, QSizeF(kTileSize, kTileSize)), image);
        }
    }
    if (m_showRoute && m_route.size() > 1) {
        QPainterPath path;
        path.moveTo(worldPixel(m_route.front(), m_zoom) - centre);
        for (std::size_t i = 1; i < m_route.size(); ++i)
            path.lineTo(worldPixel(m_route[i], m_zoom) - centre);
        QPen pen(QColor(230, 30, 30, 150));
        pen.setWidthF(std::max(2.0, m_zoom - 11.0));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
    }
    painter->restore();
}

} // namespace velomira::ridudegui
