#include "ridudegui/controls/tilemapitem.h"

#include "ridudegui/controls/listedquad.h"
#include "ridudegui/controls/mappins.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGTextureMaterial>
#include <QSGTransformNode>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velomira::ridudegui {

namespace {

constexpr int kTileSize = 256;
constexpr qint64 kCacheBudget = 64ll * 1024 * 1024;
constexpr double kMaxLatitude = 85.05112878;
// How far ahead of the centre the tiles of a tilted map are drawn, in card heights.
constexpr double kCameraDistance = 1.2;
// A run of the route more than this far off the card, in pixels of the flat map, is skipped.
constexpr double kReachLimit = 8192;
// The smallest perspective divisor a point of a tilted map is drawn with.
// Ground behind the camera has a divisor at or below zero and would be
// drawn mirrored above the card; the route is cut here instead, which
// leaves its end twenty card-heights below the card.
constexpr double kNearPlane = 0.05;
constexpr int kLongestTileRetryMs = 60000;
// How far, in pixels, a point of the card may move before the map paints
// again; a shorter move moves the picture shown. Qt Quick's software
// renderer moves a picture by whole pixels only: there the map paints again
// after a quarter of a pixel, which nobody sees.
constexpr double kRepaintMove = 1.0;
constexpr double kUnseenMove = 0.25;
int firstTileRetryMs = 2000;

double perspectiveDivisor(const QTransform& transform, const QPointF& point)
{
    return transform.m13() * point.x() + transform.m23() * point.y() + transform.m33();
}

// How far, in pixels of the card, a point of the route may lie off the line
// that replaces it. The route's points lie a pixel or two apart on the card
// and jitter by less than this across its line; each one left is a join
// that the stroke works out for nothing.
constexpr double kRouteTolerance = 0.05;

// The points of a run that keep its course within the tolerance
// (Douglas-Peucker), its spans worked through one after another: a long
// winding run must not go as deep into the stack.
void keepCourse(const std::vector<QPointF>& run, std::vector<bool>& keep)
{
    std::vector<std::pair<std::size_t, std::size_t>> spans{{0, run.size() - 1}};
    while (!spans.empty()) {
        const auto [from, to] = spans.back();
        spans.pop_back();
        if (to <= from + 1)
            continue;
        const QPointF chord = run[to] - run[from];
        const double length = std::hypot(chord.x(), chord.y());
        double farthest = -1.0;
        std::size_t at = from;
        for (std::size_t i = from + 1; i < to; ++i) {
            const QPointF v = run[i] - run[from];
            const double off =
                length > 1e-9 ? std::abs(chord.x() * v.y() - chord.y() * v.x()) / length : std::hypot(v.x(), v.y());
            if (off > farthest) {
                farthest = off;
                at = i;
            }
        }
        if (farthest <= kRouteTolerance)
            continue;
        keep[at] = true;
        spans.emplace_back(from, at);
        spans.emplace_back(at, to);
    }
}

// The route's runs with only the points that change its course on the card.
QPainterPath withoutNeedlessPoints(const QPainterPath& route)
{
    QPainterPath kept;
    std::vector<QPointF> run;
    std::vector<bool> keep;
    const auto flush = [&] {
        if (run.empty())
            return;
        keep.assign(run.size(), false);
        keep.front() = keep.back() = true;
        keepCourse(run, keep);
        kept.moveTo(run.front());
        for (std::size_t i = 1; i < run.size(); ++i) {
            if (keep[i])
                kept.lineTo(run[i]);
        }
        run.clear();
    };
    for (int i = 0; i < route.elementCount(); ++i) {
        const QPainterPath::Element e = route.elementAt(i);
        if (e.isMoveTo())
            flush();
        run.emplace_back(e.x, e.y);
    }
    flush();
    return kept;
}

double scaleOf(int index, int hovered, bool selected)
{
    if (selected)
        return 1.4;
    return index == hovered ? 1.15 : 1.0;
}

// A subtree the renderer leaves out.
class UndrawnNode : public QSGNode
{
public:
    bool isSubtreeBlocked() const override { return true; }
};

// The map's picture under a transform that moves it between paints. Where
// the renderer has shaders, the painted item's node, which paints and holds
// the picture's texture, is left undrawn and the texture is drawn as a
// listed quad in its place; otherwise that node is drawn itself.
class MapPictureNode : public QSGTransformNode
{
public:
    explicit MapPictureNode(bool listed)
    {
        if (listed) {
            m_undrawn = new UndrawnNode;
            appendChildNode(m_undrawn);
        }
    }

    QSGNode* painted() const { return m_painted; }

    // Takes the painted item's node after it painted; none when the item
    // deleted its node, which took itself out of this one.
    void take(QSGNode* painted)
    {
        // The software renderer's painted node has neither geometry nor material to read.
        const auto* geometryNode = m_undrawn ? dynamic_cast<QSGGeometryNode*>(painted) : nullptr;
        const QSGGeometry* geometry = geometryNode ? geometryNode->geometry() : nullptr;
        const auto* material =
            geometryNode ? dynamic_cast<const QSGOpaqueTextureMaterial*>(geometryNode->material()) : nullptr;
        const bool listed = material && material->texture() && geometry && geometry->vertexCount() == 4
                            && geometry->sizeOfVertex() == int(sizeof(QSGGeometry::TexturedPoint2D));
        if (painted) {
            QSGNode* parent = listed ? m_undrawn : static_cast<QSGNode*>(this);
            if (painted->parent() != parent) {
                if (painted->parent())
                    painted->parent()->removeChildNode(painted);
                parent->appendChildNode(painted);
            }
        }
        m_painted = painted;
        if (!listed) {
            delete m_listed;
            m_listed = nullptr;
            return;
        }
        // The painted node's own rectangle and the part of its texture it shows.
        const QSGGeometry::TexturedPoint2D* v = geometry->vertexDataAsTexturedPoint2D();
        const auto [left, right] =
            std::minmax_element(v, v + 4, [](const auto& a, const auto& b) { return a.x < b.x; });
        const auto [top, bottom] =
            std::minmax_element(v, v + 4, [](const auto& a, const auto& b) { return a.y < b.y; });
        const QRectF rect(QPointF(left->x, top->y), QPointF(right->x, bottom->y));
        const QRectF source(QPointF(left->tx, top->ty), QPointF(right->tx, bottom->ty));
        if (!m_listed) {
            m_listed = new ListedPictureNode;
            appendChildNode(m_listed);
        }
        m_listed->show(material->texture(), rect, source, material->filtering());
        // The same texture painted afresh is uploaded again before it is drawn.
        m_listed->markDirty(DirtyMaterial);
    }

private:
    UndrawnNode* m_undrawn = nullptr;
    QSGNode* m_painted = nullptr;
    ListedPictureNode* m_listed = nullptr;
};

} // namespace

TileMapItem::TileMapItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_cacheFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/maps/live"))
    , m_cacheBytes(kCacheBudget)
    , m_tileRetryMs(firstTileRetryMs)
{
    setAntialiasing(true);
    m_tileRetry.setSingleShot(true);
    connect(&m_tileRetry, &QTimer::timeout, this, &TileMapItem::retryFailedTiles);
}

// The scene graph paints and uploads a hidden item's picture all the same:
// while nobody can see the map, a change is only noted, and drawn as soon as
// the map is seen again.
void TileMapItem::repaint()
{
    m_contentChanged = true;
    if (isVisible())
        update();
    else
        m_repaintWhenShown = true;
}

// The rider's every step moves the ground by a fraction of a pixel, and the
// heading turns by fractions of a degree: the frame moves the picture shown
// (a transform of its node, no paint, no upload) and paints it again only
// once a point of the card would move by a whole pixel.
void TileMapItem::followMove()
{
    if (isVisible())
        QQuickItem::update();
    else
        m_repaintWhenShown = true;
}

std::vector<QPointF> TileMapItem::samplePoints() const
{
    // Pixel centres: a point passes into another pixel after half a pixel's move.
    const double right = std::max(0.5, std::ceil(width()) - 0.5);
    const double bottom = std::max(0.5, std::ceil(height()) - 0.5);
    const double middleX = std::floor(width() / 2) + 0.5;
    const double middleY = std::floor(height() / 2) + 0.5;
    std::vector<QPointF> points;
    for (const double y : {0.5, middleY, bottom}) {
        for (const double x : {0.5, middleX, right})
            points.emplace_back(x, y);
    }
    return points;
}

bool TileMapItem::pictureShift(QTransform& shift) const
{
    if (!m_center.isValid() || !m_drawnCenter.isValid())
        return false;
    bool invertible = false;
    const QTransform drawnToGround = groundToItem(m_drawnBearing).inverted(&invertible);
    if (!invertible)
        return false;
    const QPointF moved = worldPixel(m_drawnCenter, m_zoom) - worldPixel(m_center, m_zoom);
    const QTransform toItem = groundToItem();
    // The card's points must stay in front of the camera.
    for (const QPointF& point : samplePoints()) {
        if (perspectiveDivisor(toItem, drawnToGround.map(point) + moved) < kNearPlane)
            return false;
    }
    shift = drawnToGround * QTransform::fromTranslate(moved.x(), moved.y()) * toItem;
    return true;
}

void TileMapItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged && value.boolValue && std::exchange(m_repaintWhenShown, false)) {
        m_contentChanged = true;
        update();
    }
}

void TileMapItem::setFirstTileRetryMs(int ms)
{
    firstTileRetryMs = ms;
}

void TileMapItem::onTileFailed(const QString& style, int z, int x, int y)
{
    m_failedTiles.append({style, z, x, y});
    if (m_tileRetry.isActive())
        return;
    m_tileRetry.start(m_tileRetryMs);
    m_tileRetryMs = std::min(2 * m_tileRetryMs, kLongestTileRetryMs);
}

void TileMapItem::makeTileSource()
{
    if (m_tiles)
        return;
    m_tiles = new TileSource(m_cacheFolder, m_cacheBytes, this);
    m_tiles->setService(m_host, m_key);
    connect(m_tiles, &TileSource::tileReady, this, [this] {
        m_tileRetryMs = firstTileRetryMs;
        repaint();
    });
    connect(m_tiles, &TileSource::tileFailed, this, &TileMapItem::onTileFailed);
}

void TileMapItem::retryFailedTiles()
{
    const QList<TileSource::Tile> failed = std::exchange(m_failedTiles, {});
    for (const TileSource::Tile& tile : failed) {
        if (m_tiles)
            m_tiles->tile(tile);
    }
    repaint();
}

void TileMapItem::setCenter(const QGeoCoordinate& center)
{
    if (center == m_center)
        return;
    m_center = center;
    emit centerChanged();
    followMove();
}

void TileMapItem::setZoomLevel(double zoom)
{
    zoom = std::clamp(zoom, m_minZoom, m_maxZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    emit zoomLevelChanged();
    repaint();
}

void TileMapItem::setMinimumZoomLevel(double zoom)
{
    m_minZoom = std::clamp(zoom, 0.0, 19.0);
    m_maxZoom = std::max(m_maxZoom, m_minZoom);
    emit zoomLevelChanged();
    setZoomLevel(m_zoom);
}

void TileMapItem::setMaximumZoomLevel(double zoom)
{
    m_maxZoom = std::clamp(zoom, 0.0, 19.0);
    m_minZoom = std::min(m_minZoom, m_maxZoom);
    emit zoomLevelChanged();
    setZoomLevel(m_zoom);
}

void TileMapItem::setBearing(double bearing)
{
    if (bearing == m_bearing)
        return;
    m_bearing = bearing;
    emit bearingChanged();
    followMove();
}

void TileMapItem::setTilt(double tilt)
{
    tilt = std::clamp(tilt, 0.0, 70.0);
    if (tilt == m_tilt)
        return;
    m_tilt = tilt;
    emit tiltChanged();
    repaint();
}

void TileMapItem::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    repaint();
}

void TileMapItem::checkService()
{
    QString error;
    const QUrl sample(m_host.trimmed() + QStringLiteral("/maps/"));
    if (!m_host.isEmpty() && !TileSource::isAllowedTileAddress(sample))
        error = tr("Map tiles are only fetched over https: %1")
                    .arg(sample.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void TileMapItem::setTileHost(const QString& host)
{
    m_host = host;
    checkService();
    if (m_tiles)
        m_tiles->setService(m_host, m_key);
    emit serviceChanged();
    repaint();
}

void TileMapItem::setApiKey(const QString& key)
{
    m_key = key;
    if (m_tiles)
        m_tiles->setService(m_host, m_key);
    emit serviceChanged();
    repaint();
}

void TileMapItem::setMapStyle(const QString& style)
{
    m_style = style;
    emit serviceChanged();
    repaint();
}

QString TileMapItem::cacheFolder() const
{
    return m_cacheFolder;
}

// The folder and budget are taken when the first tile is asked for.
void TileMapItem::setCacheFolder(const QString& folder)
{
    if (m_tiles || folder.isEmpty())
        return;
    m_cacheFolder = folder;
    emit serviceChanged();
}

qint64 TileMapItem::cacheBytes() const
{
    return m_cacheBytes;
}

void TileMapItem::setCacheBytes(qint64 bytes)
{
    if (m_tiles || bytes <= 0)
        return;
    m_cacheBytes = bytes;
    emit serviceChanged();
}

void TileMapItem::setRoute(const QVariantList& route)
{
    m_routeList = route;
    m_route.clear();
    m_route.reserve(std::size_t(route.size()));
    m_routeUnitWorld.clear();
    m_routeUnitWorld.reserve(std::size_t(route.size()));
    const double unit = std::log2(1.0 / kTileSize);
    for (const QVariant& point : route) {
        const QGeoCoordinate coordinate = point.value<QGeoCoordinate>();
        if (coordinate.isValid()) {
            m_route.push_back(coordinate);
            m_routeUnitWorld.push_back(worldPixel(coordinate, unit));
        }
    }
    emit routeChanged();
    repaint();
}

void TileMapItem::setShowRoute(bool show)
{
    if (show == m_showRoute)
        return;
    m_showRoute = show;
    emit routeChanged();
    repaint();
}

void TileMapItem::setRouteColor(const QColor& color)
{
    if (color == m_routeColor)
        return;
    m_routeColor = color;
    emit routeChanged();
    repaint();
}

void TileMapItem::setRouteWidth(double width)
{
    if (width == m_routeWidth)
        return;
    m_routeWidth = width;
    emit routeChanged();
    repaint();
}

void TileMapItem::setPins(const QVariantList& pins)
{
    m_pinList = pins;
    m_pins.clear();
    m_pins.reserve(std::size_t(pins.size()));
    for (const QVariant& entry : pins) {
        const QVariantMap pin = entry.toMap();
        QColor color = QColor::fromString(QLatin1Char('#') + pin.value(QStringLiteral("colorHex")).toString());
        if (!color.isValid())
            color = QColor(0x2f, 0xb3, 0x44);
        m_pins.push_back(
            {QGeoCoordinate(pin.value(QStringLiteral("lat")).toDouble(), pin.value(QStringLiteral("lon")).toDouble()),
             color, pin.value(QStringLiteral("row"), -1).toInt()});
    }
    m_hoveredPin = -1;
    emit pinsChanged();
    repaint();
}

void TileMapItem::setSelectedRow(int row)
{
    if (row == m_selectedRow)
        return;
    m_selectedRow = row;
    emit pinsChanged();
    repaint();
}

void TileMapItem::setHoveredPin(int pin)
{
    if (pin == m_hoveredPin)
        return;
    m_hoveredPin = pin;
    emit pinsChanged();
    repaint();
}

void TileMapItem::setPinSize(const QSizeF& size)
{
    if (size == m_pinSize || size.isEmpty())
        return;
    m_pinSize = size;
    emit pinsChanged();
    repaint();
}

QPointF TileMapItem::worldPixel(const QGeoCoordinate& coordinate, double zoom)
{
    const double world = kTileSize * std::pow(2.0, zoom);
    const double latitude = std::clamp(coordinate.latitude(), -kMaxLatitude, kMaxLatitude) * M_PI / 180.0;
    const double x = (coordinate.longitude() + 180.0) / 360.0 * world;
    const double y = (1.0 - std::log(std::tan(latitude) + 1.0 / std::cos(latitude)) / M_PI) / 2.0 * world;
    return {x, y};
}

QGeoCoordinate TileMapItem::coordinateOfWorldPixel(const QPointF& pixel, double zoom)
{
    const double world = kTileSize * std::pow(2.0, zoom);
    const double longitude = pixel.x() / world * 360.0 - 180.0;
    const double latitude = std::atan(std::sinh(M_PI * (1.0 - 2.0 * pixel.y() / world))) * 180.0 / M_PI;
    return {std::clamp(latitude, -kMaxLatitude, kMaxLatitude), longitude};
}

QTransform TileMapItem::groundToItem() const
{
    return groundToItem(m_bearing);
}

QTransform TileMapItem::groundToItem(double bearing) const
{
    QTransform turn;
    turn.rotate(-bearing);
    // A camera above the centre, looking down at the tilt from the vertical:
    // the ground ahead shrinks towards a horizon above the card.
    const double t = m_tilt * M_PI / 180.0;
    const double distance = std::max(1.0, kCameraDistance * height());
    const QTransform perspective(1, 0, 0, 0, std::cos(t), -std::sin(t) / distance, 0, 0, 1);
    return turn * perspective * QTransform::fromTranslate(width() / 2, height() / 2);
}

TileMapItem::Projection TileMapItem::projection() const
{
    Projection p;
    p.toItem = groundToItem();
    p.centre = worldPixel(m_center, m_zoom);
    p.turn.rotate(-m_bearing);
    return p;
}

QPointF TileMapItem::Projection::map(const QGeoCoordinate& coordinate, double zoom) const
{
    const QPointF ground = worldPixel(coordinate, zoom) - centre;
    // Behind the camera a point has no place on the card.
    if (perspectiveDivisor(toItem, ground) < kNearPlane)
        return {-10000, -10000};
    return toItem.map(ground);
}

QRectF TileMapItem::groundReach(const QTransform& toItem) const
{
    bool invertible = false;
    const QTransform toGround = toItem.inverted(&invertible);
    if (!invertible)
        return {};
    const QRectF reach = toGround.mapRect(QRectF(0, 0, width(), height()));
    return reach.intersected(QRectF(-kReachLimit, -kReachLimit, 2 * kReachLimit, 2 * kReachLimit));
}

QPainterPath TileMapItem::routePath() const
{
    QPainterPath path;
    if (m_route.size() < 2 || !m_center.isValid() || width() < 1 || height() < 1)
        return path;
    const QTransform toItem = groundToItem();
    const QRectF reach = groundReach(toItem);
    if (reach.isEmpty())
        return path;
    const QPointF centre = worldPixel(m_center, m_zoom);
    const double world = kTileSize * std::pow(2.0, m_zoom);
    // Runs with both ends well outside the card cannot cross it.
    const double padX = std::max(reach.width() / 2, 64.0);
    const double padY = std::max(reach.height() / 2, 64.0);
    const QRectF box = reach.adjusted(-padX, -padY, padX, padY);
    // The box holds far more of a tilted card's ground than the card shows,
    // and a run off the card costs a stroke as much as one on it. A run whose
    // stroke, caps and joins all stay off the card (a pen's width and a
    // pixel of smoothing clear of it) is left out: where the route breaks
    // there, its caps fall off the card too, so the picture is the same.
    const double clearance = routeStrokeWidth() + 2.0;
    const QRectF card = QRectF(0, 0, width(), height()).adjusted(-clearance, -clearance, clearance, clearance);
    bool open = false;
    QPointF previous = m_routeUnitWorld.front() * world - centre;
    for (std::size_t i = 1; i < m_routeUnitWorld.size(); ++i) {
        const QPointF point = m_routeUnitWorld[i] * world - centre;
        QPointF from = previous;
        QPointF to = point;
        previous = point;
        const double wFrom = perspectiveDivisor(toItem, from);
        const double wTo = perspectiveDivisor(toItem, to);
        const bool crosses = box.contains(from) || box.contains(to);
        if (!crosses || (wFrom < kNearPlane && wTo < kNearPlane)) {
            open = false;
            continue;
        }
        // A segment that reaches behind the camera ends at the near plane;
        // the run goes on from there when the route comes back.
        const bool cutStart = wFrom < kNearPlane;
        const bool cutEnd = wTo < kNearPlane;
        if (cutStart || cutEnd) {
            // The divisor changes linearly along the segment.
            const QPointF nearPoint = from + (to - from) * ((kNearPlane - wFrom) / (wTo - wFrom));
            (cutStart ? from : to) = nearPoint;
        }
        // In front of the camera a straight run stays straight on the card.
        const QPointF start = toItem.map(from);
        const QPointF end = toItem.map(to);
        if (std::max(start.x(), end.x()) < card.left() || std::min(start.x(), end.x()) > card.right()
            || std::max(start.y(), end.y()) < card.top() || std::min(start.y(), end.y()) > card.bottom()) {
            open = false;
            continue;
        }
        if (!open || cutStart)
            path.moveTo(start);
        path.lineTo(end);
        open = !cutEnd;
    }
    return path;
}

double TileMapItem::routeStrokeWidth() const
{
    return m_routeWidth > 0 ? m_routeWidth : std::max(2.0, m_zoom - 11.0);
}

QPointF TileMapItem::pointFor(const QGeoCoordinate& coordinate) const
{
    if (!m_center.isValid() || !coordinate.isValid())
        return {-10000, -10000};
    return projection().map(coordinate, m_zoom);
}

void TileMapItem::panBy(double dx, double dy)
{
    if (!m_center.isValid())
        return;
    bool invertible = false;
    const QTransform back = groundToItem().inverted(&invertible);
    if (!invertible)
        return;
    const QPointF ground = back.map(QPointF(width() / 2 - dx, height() / 2 - dy));
    setCenter(coordinateOfWorldPixel(worldPixel(m_center, m_zoom) + ground, m_zoom));
}

QImage TileMapItem::pinImage(const QColor& color, bool selected, double scale, double dpr)
{
    const QSize size(qRound(m_pinSize.width() * scale), qRound(m_pinSize.height() * scale));
    const QSize pixels(qRound(size.width() * dpr), qRound(size.height() * dpr));
    const quint64 key = (quint64(color.rgba()) << 32) | (quint64(selected) << 31)
                        | (quint64(pixels.width() & 0x7fff) << 16) | quint64(pixels.height() & 0xffff);
    auto found = m_pinImages.constFind(key);
    if (found != m_pinImages.constEnd())
        return *found;
    // Drawn at the screen's own density, so that painting copies it unscaled.
    QImage image = MapPinQmlProvider::pinImage(color, selected, pixels);
    image.setDevicePixelRatio(dpr);
    m_pinImages.insert(key, image);
    return image;
}

double TileMapItem::pinScale(int index) const
{
    return scaleOf(index, m_hoveredPin, m_pins[std::size_t(index)].row == m_selectedRow && m_selectedRow >= 0);
}

QRectF TileMapItem::pinRect(const QPointF& tip, double scale) const
{
    const QSizeF size(qRound(m_pinSize.width() * scale), qRound(m_pinSize.height() * scale));
    return QRectF(tip.x() - size.width() / 2, tip.y() - size.height(), size.width(), size.height());
}

int TileMapItem::pinAt(double x, double y) const
{
    if (!m_center.isValid())
        return -1;
    const Projection projected = projection();
    int hit = -1;
    int hitRank = -1;
    for (int i = 0; i < int(m_pins.size()); ++i) {
        const Pin& pin = m_pins[std::size_t(i)];
        const bool selected = m_selectedRow >= 0 && pin.row == m_selectedRow;
        const int rank = selected ? 2 : i == m_hoveredPin ? 1 : 0;
        // Later pins of the same rank are drawn over earlier ones.
        if (rank >= hitRank && pinRect(projected.map(pin.coordinate, m_zoom), pinScale(i)).contains(x, y)) {
            hit = i;
            hitRank = rank;
        }
    }
    return hit;
}

bool TileMapItem::hasInk(QPainterPath& route) const
{
    if (!m_center.isValid() || width() < 1 || height() < 1)
        return false;
    if (m_showRoute)
        route = routePath();
    return (!m_host.isEmpty() && m_error.isEmpty()) || !route.isEmpty() || !m_pins.empty();
}

QSGNode* TileMapItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data)
{
    // The GUI thread waits meanwhile.
    auto* moving = static_cast<MapPictureNode*>(oldNode);
    QSGNode* painted = moving ? moving->painted() : nullptr;
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const bool movesPictures = window() && !drawsInSoftware(window());
    const double repaintMove = movesPictures ? kRepaintMove : kUnseenMove;
    const std::vector<QPointF> samples = samplePoints();
    QTransform shift;
    bool paintNow = m_contentChanged || !painted || size() != m_drawnSize || dpr != m_drawnDpr
                    || m_shownPixels.size() != samples.size() || !pictureShift(shift);
    if (!paintNow) {
        bool passed = false;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const QPointF now = shift.map(samples[i]);
            const QPoint pixel(int(std::floor(now.x())), int(std::floor(now.y())));
            passed = passed || pixel != m_shownPixels[i];
            m_shownPixels[i] = pixel;
            paintNow = paintNow || QLineF(now, samples[i]).length() >= repaintMove;
        }
        if (passed)
            ++m_pictureChangeCount;
        if (!paintNow) {
            if (movesPictures)
                moving->setMatrix(QMatrix4x4(shift));
            return moving;
        }
    } else {
        ++m_pictureChangeCount;
    }

    m_contentChanged = false;
    m_drawnCenter = m_center;
    m_drawnBearing = m_bearing;
    m_drawnSize = size();
    m_drawnDpr = dpr;
    m_shownPixels.clear();
    for (const QPointF& point : samples)
        m_shownPixels.emplace_back(int(std::floor(point.x())), int(std::floor(point.y())));
    m_hasNextRoutePath = false;
    QPainterPath route;
    if (!hasInk(route)) {
        // As the painted item itself does for an empty size.
        delete moving;
        return nullptr;
    }
    // The painted item paints, when it must, before it returns.
    m_nextRoutePath = route;
    m_hasNextRoutePath = true;
    QSGNode* node = QQuickPaintedItem::updatePaintNode(painted, data);
    m_hasNextRoutePath = false;
    m_nextRoutePath = {};
    ++m_paintCount;
    if (!moving)
        moving = new MapPictureNode(movesPictures);
    moving->take(node);
    moving->setMatrix(QMatrix4x4());
    return moving;
}

void TileMapItem::strokeRoute(QPainter* painter, const QPainterPath& route)
{
    QPen pen(m_routeColor);
    pen.setWidthF(routeStrokeWidth());
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    auto* const target = dynamic_cast<QImage*>(painter->device());
    if (m_routeColor.alpha() == 255 || !target) {
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(route);
        return;
    }
    // One stroke, equally light where the route crosses itself: stroked
    // opaque into a picture of its own and laid on the card translucent. A
    // translucent pen gives the same picture, but its stroke must be worked
    // out as one outline before it is filled, at twice the cost.
    if (m_routeLayer.size() != target->size() || m_routeLayer.devicePixelRatio() != target->devicePixelRatio()) {
        m_routeLayer = QImage(target->size(), QImage::Format_ARGB32_Premultiplied);
        m_routeLayer.setDevicePixelRatio(target->devicePixelRatio());
    }
    m_routeLayer.fill(Qt::transparent);
    {
        QPainter layer(&m_routeLayer);
        layer.setRenderHints(painter->renderHints());
        layer.setTransform(painter->transform());
        pen.setColor(QColor(m_routeColor.red(), m_routeColor.green(), m_routeColor.blue()));
        layer.setPen(pen);
        layer.setBrush(Qt::NoBrush);
        layer.drawPath(route);
    }
    painter->save();
    painter->resetTransform();
    painter->setOpacity(painter->opacity() * m_routeColor.alphaF());
    painter->drawImage(QPointF(0, 0), m_routeLayer);
    painter->restore();
}

void TileMapItem::paint(QPainter* painter)
{
    if (!m_center.isValid() || width() < 1 || height() < 1)
        return;
    const QTransform toItem = groundToItem();
    // The ground the card shows, as a box on the flat map around the centre.
    const QRectF reach = groundReach(toItem);
    if (reach.isEmpty())
        return;

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_cornerRadius > 0) {
        QPainterPath card;
        card.addRoundedRect(boundingRect(), m_cornerRadius, m_cornerRadius);
        painter->setClipPath(card);
    }
    if (!m_host.isEmpty() && m_error.isEmpty()) {
        // Under the threaded render loop this runs on the render thread: the
        // source, a child of the map, is made on the map's own thread and the
        // map paints again once it is there.
        if (!m_tiles && QThread::currentThread() == thread())
            makeTileSource();
        else if (!m_tiles)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    makeTileSource();
                    repaint();
                },
                Qt::QueuedConnection);
    }
    if (m_tiles && !m_host.isEmpty() && m_error.isEmpty()) {
        const int level = std::clamp(int(std::floor(m_zoom + 0.01)), 0, 19);
        const double scale = std::pow(2.0, m_zoom - level);
        const double tileSize = kTileSize * scale;
        const QPointF centre = worldPixel(m_center, m_zoom);
        const int tiles = 1 << level;
        const QTransform base = painter->transform();
        painter->setTransform(toItem, true);
        // Neighbouring tiles share their edges exactly, at their own size: an
        // antialiased edge lets the ground show through between them, and a
        // tile drawn larger than its place moves its roads off its neighbour's.
        // Far off, where the tilt squeezes a row of tiles into a few pixels,
        // their edges may still miss a pixel: a first pass of each tile a
        // pixel larger lies under the seams, the second draws them in place.
        painter->setRenderHint(QPainter::Antialiasing, false);
        const int firstX = int(std::floor((centre.x() + reach.left()) / tileSize));
        const int lastX = int(std::floor((centre.x() + reach.right()) / tileSize));
        const int firstY = std::max(0, int(std::floor((centre.y() + reach.top()) / tileSize)));
        const int lastY = std::min(tiles - 1, int(std::floor((centre.y() + reach.bottom()) / tileSize)));
        for (const double underlay : {1.0, 0.0}) {
            for (int ty = firstY; ty <= lastY; ++ty) {
                for (int tx = firstX; tx <= lastX; ++tx) {
                    const int wrapped = ((tx % tiles) + tiles) % tiles;
                    const QImage image = m_tiles->tile({m_style, level, wrapped, ty});
                    if (image.isNull())
                        continue;
                    const QPointF topLeft(tx * tileSize - centre.x(), ty * tileSize - centre.y());
                    painter->drawImage(QRectF(topLeft, QSizeF(tileSize + underlay, tileSize + underlay)), image);
                }
            }
        }
        painter->setTransform(base);
        painter->setRenderHint(QPainter::Antialiasing);
    }

    if (m_showRoute && m_route.size() > 1) {
        const QPainterPath path =
            std::exchange(m_hasNextRoutePath, false) ? std::exchange(m_nextRoutePath, {}) : routePath();
        strokeRoute(painter, withoutNeedlessPoints(path));
    }

    if (!m_pins.empty()) {
        const Projection projected = projection();
        const QRectF card = boundingRect();
        const double dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        int selected = -1;
        for (int i = 0; i < int(m_pins.size()); ++i) {
            const Pin& pin = m_pins[std::size_t(i)];
            if (m_selectedRow >= 0 && pin.row == m_selectedRow) {
                selected = i;
                continue;
            }
            if (i == m_hoveredPin)
                continue;
            const QRectF rect = pinRect(projected.map(pin.coordinate, m_zoom), 1.0);
            if (rect.intersects(card))
                painter->drawImage(rect.topLeft(), pinImage(pin.color, false, 1.0, dpr));
        }
        if (m_hoveredPin >= 0 && m_hoveredPin < int(m_pins.size()) && m_hoveredPin != selected) {
            const Pin& pin = m_pins[std::size_t(m_hoveredPin)];
            painter->drawImage(pinRect(projected.map(pin.coordinate, m_zoom), 1.15).topLeft(),
                               pinImage(pin.color, false, 1.15, dpr));
        }
        if (selected >= 0) {
            const Pin& pin = m_pins[std::size_t(selected)];
            painter->drawImage(pinRect(projected.map(pin.coordinate, m_zoom), 1.4).topLeft(),
                               pinImage(pin.color, true, 1.4, dpr));
        }
    }
    painter->restore();
}

} // namespace velomira::ridudegui
