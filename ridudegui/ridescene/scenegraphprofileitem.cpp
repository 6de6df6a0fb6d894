#include "ridudegui/ridescene/scenegraphprofileitem.h"

#include "ridudegui/ridescene/windowlength.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGTransformNode>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velomira::ridudegui {

using velomira::model::Range;

namespace {

Q_LOGGING_CATEGORY(lcGui, "velomira.gui")

constexpr double slopeWindow = 25.0;
// A stretch held reaches this many windows behind the window shown and
// ahead of its start, and is chosen anew only when the window leaves it:
// the renderer runs every band held through its vertex stage at each frame,
// shown or not, while a new stretch is sent only every kilometre or so.
constexpr double stretchBehind = 0.25;
constexpr double stretchAhead = 2.0;
constexpr std::size_t verticesPerBand = 6;
// The sheet's texture stays within what every graphics driver holds; a
// wider window holds less of the road ahead.
constexpr double maxSheetPixels = 8192.0;
// Device pixels of sheet above the chart's top, for the edge's fade over a summit.
constexpr double sheetMargin = 2.0;

QColor meanColour(const QColor& a, const QColor& b)
{
    return QColor::fromRgbF((a.redF() + b.redF()) / 2, (a.greenF() + b.greenF()) / 2, (a.blueF() + b.blueF()) / 2);
}

QSGGeometryNode* colouredTrianglesNode()
{
    auto* geometry =
        new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0, QSGGeometry::UnsignedShortType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    auto* node = new QSGGeometryNode;
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new QSGVertexColorMaterial);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

void upload(QSGGeometryNode* node, const QSGGeometry::ColoredPoint2D* vertices, std::size_t count)
{
    QSGGeometry* geometry = node->geometry();
    geometry->allocate(static_cast<int>(count));
    if (count > 0)
        std::memcpy(geometry->vertexDataAsColoredPoint2D(), vertices, count * sizeof(QSGGeometry::ColoredPoint2D));
    node->markDirty(QSGNode::DirtyGeometry);
}

QSGGeometry::ColoredPoint2D vertex(double x, double y, const QColor& colour)
{
    QSGGeometry::ColoredPoint2D point;
    point.set(static_cast<float>(x), static_cast<float>(y), static_cast<uchar>(colour.red()),
              static_cast<uchar>(colour.green()), static_cast<uchar>(colour.blue()), 255);
    return point;
}

} // namespace

SceneGraphProfileItem::SceneGraphProfileItem(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    // The sheet is drawn into a texture of its own, shown in its place.
    if (auto* layer = qvariant_cast<QObject*>(property("layer")))
        layer->setProperty("enabled", true);
}

QColor SceneGraphProfileItem::colorForSlope(double slope)
{
    const int u = slope > 20.0 ? 320 : static_cast<int>(std::floor((std::max(slope, -12.0) + 12.0) * 10.0 + 0.5));
    const int hue = u <= 240 ? 240 - u : 600 - u;
    return QColor::fromHsv(hue, 255, 255);
}

void SceneGraphProfileItem::setProfile(velomira::model::Profile profile)
{
    m_profile = profile;
    emit profileChanged(m_profile);
    m_narrowestBand = -1.0;
    fitBandsToScale();
    chooseStretch();
    m_redraw = true;
    placeSheet();
}

void SceneGraphProfileItem::setDistanceAndAltitudeRange(Range distanceRange, Range altitudeRange)
{
    if (distanceRange == m_distanceRange && altitudeRange == m_altitudeRange)
        return;
    m_distanceRange = distanceRange;
    m_altitudeRange = altitudeRange;
    fitBandsToScale();
    chooseStretch();
    placeSheet();
    emit distanceRangeChanged(m_distanceRange);
    emit altitudeRangeChanged(m_altitudeRange);
}

void SceneGraphProfileItem::setView(const QRectF& view)
{
    if (view == m_view)
        return;
    const bool wider = view.width() != m_view.width();
    m_view = view;
    // A new width may want other bands, and holds another stretch.
    if (wider) {
        fitBandsToScale();
        chooseStretch();
    }
    placeSheet();
}

void SceneGraphProfileItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // Taken out of its window, the chart keeps its bands for the next one.
    if (change == ItemSceneChange && !value.window)
        return;
    if (change == ItemSceneChange && !m_sheetPicture)
        QMetaObject::invokeMethod(this, &SceneGraphProfileItem::showSheetAsListedQuad, Qt::QueuedConnection);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) {
        if (fitBandsToScale())
            chooseStretch();
        placeSheet();
    }
}

void SceneGraphProfileItem::showSheetAsListedQuad()
{
    if (m_sheetPicture)
        return;
    auto* layer = qvariant_cast<QObject*>(property("layer"));
    QQmlEngine* engine = nullptr;
    for (QQuickItem* item = this; item && !engine; item = item->parentItem())
        engine = qmlEngine(item);
    // Without an engine (a chart made in C++ alone) the layer keeps its own node.
    if (!layer || !engine)
        return;
    // The layer makes its effect in the context the effect's component was
    // written in, so the component is written in QML.
    QQmlComponent holder(engine);
    holder.setData("import QtQml\nimport velomira\nQtObject { property Component picture: LayerPicture {} }", QUrl());
    QObject* made = holder.isReady() ? holder.create() : nullptr;
    auto* picture = made ? qvariant_cast<QQmlComponent*>(made->property("picture")) : nullptr;
    if (!picture) {
        qCWarning(lcGui) << "The profile's sheet keeps its layer's own node:" << holder.errorString();
        delete made;
        return;
    }
    made->setParent(this);
    m_sheetPicture = made;
    layer->setProperty("effect", QVariant::fromValue(picture));
}

void SceneGraphProfileItem::placeSheet()
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const double length = m_distanceRange.diff();
    const QPointF viewInScene = parentItem() ? parentItem()->mapToScene(m_view.topLeft()) : m_view.topLeft();
    Drawn drawn{m_firstBand, m_endBand, length, m_altitudeRange, m_view, viewInScene, ratio};
    // Within the same window's length, the sheet keeps the scale it was drawn at.
    if (sameWindowLength(drawn.length, m_drawn.length))
        drawn.length = m_drawn.length;
    const bool scaled = length > 0.0 && std::isfinite(length) && m_altitudeRange.diff() != 0.0 && m_view.width() > 0.0
                        && m_endBand > m_firstBand;
    if (!m_redraw && drawn == m_drawn) {
        // The same bands at the same scale: the sheet only moves, by whole
        // device pixels so that its texture lands on the window's pixels.
        if (scaled)
            setX(m_drawnPosition.x() - std::round((m_distanceRange.low() - m_drawnLow) * m_scale.x() * ratio) / ratio);
        return;
    }
    m_redraw = false;
    m_drawn = drawn;
    m_drawnLow = m_distanceRange.low();

    // The sheet starts on a whole device pixel; the node's matrix takes up
    // the rest, so the bands stand where a chart of the view's size would draw them.
    const auto pixelBelow = [ratio](double at) { return std::floor(at * ratio) / ratio; };
    double start = viewInScene.x();
    double end = viewInScene.x() + m_view.width();
    if (scaled) {
        m_sheetLow = m_vertices[m_firstBand * verticesPerBand].x;
        const double sheetHigh = m_vertices[(m_endBand - 1) * verticesPerBand + 2].x;
        m_scale = QPointF(m_view.width() / length, -m_view.height() / m_altitudeRange.diff());
        start = viewInScene.x() + (m_sheetLow - m_drawnLow) * m_scale.x();
        end = viewInScene.x() + (sheetHigh - m_drawnLow) * m_scale.x();
    } else {
        m_sheetLow = 0.0;
        m_scale = QPointF();
    }
    const double left = pixelBelow(start);
    const double top = pixelBelow(viewInScene.y() - sheetMargin / ratio);
    const double bottom = viewInScene.y() + m_view.height();
    m_origin = QPointF(start - left, bottom - top);
    m_drawnPosition = QPointF(left, top) + (m_view.topLeft() - viewInScene);
    setPosition(m_drawnPosition);
    setSize(QSizeF(std::ceil((end - left) * ratio) / ratio, std::ceil((bottom - top) * ratio) / ratio));
    update();
}

double SceneGraphProfileItem::narrowestBandShown() const
{
    const auto& entries = m_profile.entries();
    if (entries.size() < 2)
        return 0.0;
    // However it is shown, no more bands than one node holds.
    const double total = entries.back().distance() - entries.front().distance();
    double narrowest = total > 0.0 ? total / double(maxBands - 1) : 0.0;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const double pixels = m_view.width() * ratio;
    const double length = m_distanceRange.diff();
    if (pixels >= 1.0 && length > 0.0 && std::isfinite(length))
        narrowest = std::max(narrowest, std::exp2(std::ceil(std::log2(length / pixels))));
    return narrowest;
}

bool SceneGraphProfileItem::fitBandsToScale()
{
    const double narrowest = narrowestBandShown();
    if (narrowest == m_narrowestBand)
        return false;
    m_narrowestBand = narrowest;
    fillPoints();
    m_stretch = Range();
    m_stretchWindow = 0.0;
    m_geometryDirty = true;
    return true;
}

void SceneGraphProfileItem::chooseStretch()
{
    const std::size_t bands = m_vertices.size() / verticesPerBand;
    const double length = m_distanceRange.diff();
    if (bands == 0 || !(length > 0.0) || !std::isfinite(length)) {
        // Nothing sensible to choose from: the node holds every band.
        if (m_firstBand != 0 || m_endBand != bands) {
            m_firstBand = 0;
            m_endBand = bands;
            m_geometryDirty = true;
        }
        m_stretch = Range();
        m_stretchWindow = 0.0;
        return;
    }
    const bool inside = m_distanceRange.low() >= m_stretch.low() && m_distanceRange.high() <= m_stretch.high();
    if (inside && sameWindowLength(length, m_stretchWindow))
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const double windowPixels = m_view.width() * ratio;
    const double ahead = windowPixels > 0.0
                             ? std::clamp(maxSheetPixels / windowPixels - stretchBehind, 1.0, stretchAhead)
                             : stretchAhead;
    m_stretch = Range(m_distanceRange.low() - stretchBehind * length, m_distanceRange.low() + ahead * length);
    m_stretchWindow = length;
    // A band's left edge is its first vertex, its right edge its third.
    const auto leftOf = [this](std::size_t band) { return double(m_vertices[band * verticesPerBand].x); };
    const auto rightOf = [this](std::size_t band) { return double(m_vertices[band * verticesPerBand + 2].x); };
    std::size_t first = 0;
    std::size_t last = bands;
    // The first band that ends past the stretch's start, and the first that starts past its end.
    for (std::size_t count = bands; count > 0;) {
        const std::size_t half = count / 2;
        if (rightOf(first + half) <= m_stretch.low()) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    std::size_t end = first;
    for (std::size_t count = last - first; count > 0;) {
        const std::size_t half = count / 2;
        if (leftOf(end + half) < m_stretch.high()) {
            end += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    if (first != m_firstBand || end != m_endBand) {
        m_firstBand = first;
        m_endBand = end;
        m_geometryDirty = true;
    }
}

void SceneGraphProfileItem::fillPoints()
{
    m_vertices.clear();
    const auto& entries = m_profile.entries();
    const std::size_t n = entries.size();
    if (n < 2)
        return;

    // Each band reaches from its first point to the first at least the
    // narrowest band further on, and its top runs straight between them; a
    // summit or a valley inside it ends it there instead, so the silhouette
    // keeps its heights. Should that leave more bands than a node holds (an
    // altitude that rises and falls at every point), bands only end where
    // they are wide enough.
    const auto bandsFrom = [&](bool keepHeights) {
        std::vector<std::size_t> boundaries{0};
        std::size_t start = 0;
        std::size_t highest = 0;
        std::size_t lowest = 0;
        for (std::size_t i = 1; i < n; ++i) {
            if (i < n - 1 && entries[i].distance() - entries[start].distance() < m_narrowestBand) {
                highest = entries[i].altitude() > entries[highest].altitude() ? i : highest;
                lowest = entries[i].altitude() < entries[lowest].altitude() ? i : lowest;
                continue;
            }
            std::size_t end = i;
            const double a = entries[start].altitude();
            const double z = entries[i].altitude();
            if (keepHeights && highest != start && entries[highest].altitude() > std::max(a, z))
                end = highest;
            else if (keepHeights && lowest != start && entries[lowest].altitude() < std::min(a, z))
                end = lowest;
            boundaries.push_back(end);
            // The next band starts there; the loop goes on from the point after it.
            start = highest = lowest = i = end;
        }
        return boundaries;
    };
    std::vector<std::size_t> boundaries = bandsFrom(true);
    if (boundaries.size() - 1 > maxBands)
        boundaries = bandsFrom(false);

    const double first = entries.front().distance();
    const double last = entries.back().distance();
    const std::size_t bands = boundaries.size() - 1;
    std::vector<QColor> colours;
    colours.reserve(bands);
    double narrowest = std::numeric_limits<double>::max();
    double widest = 0.0;
    for (std::size_t b = 0; b < bands; ++b) {
        const double start = entries[boundaries[b]].distance();
        const double end = entries[boundaries[b + 1]].distance();
        narrowest = std::min(narrowest, end - start);
        widest = std::max(widest, end - start);
        const double mid = (start + end) * 0.5;
        // A wide band takes the slope of its own length.
        const double reach = std::max(slopeWindow, (end - start) * 0.5);
        const double lo = std::max(mid - reach, first);
        const double hi = std::min(mid + reach, last);
        const double slope =
            lo < hi ? (m_profile.altitudeForDistance(hi) - m_profile.altitudeForDistance(lo)) / (hi - lo) * 100.0 : 0.0;
        colours.push_back(colorForSlope(slope));
    }

    m_vertices.reserve(bands * 6);
    for (std::size_t b = 0; b < bands; ++b) {
        const auto& a = entries[boundaries[b]];
        const auto& z = entries[boundaries[b + 1]];
        const QColor left = b == 0 ? colours[b] : meanColour(colours[b - 1], colours[b]);
        const QColor right = b + 1 == bands ? colours[b] : meanColour(colours[b], colours[b + 1]);
        addPolygon(QPointF(a.distance(), a.altitude()), QPointF(z.distance(), z.altitude()), left, right);
    }

    const double span = entries[boundaries.back()].distance() - entries[boundaries.front()].distance();
    qCDebug(lcGui,
            "Profile geometry: %zu entries -> %zu bands over %.0f m (spacing mean %.1f m, min %.1f m, max %.1f m), "
            "bands of %.1f m at least, %zu vertices",
            n, bands, span, span / static_cast<double>(bands), narrowest, widest, m_narrowestBand, m_vertices.size());
}

void SceneGraphProfileItem::addPolygon(QPointF left, QPointF right, const QColor& leftColour, const QColor& rightColour)
{
    const double f = floorAltitude;
    m_vertices.push_back(vertex(left.x(), f, leftColour));
    m_vertices.push_back(vertex(left.x(), left.y(), leftColour));
    m_vertices.push_back(vertex(right.x(), f, rightColour));
    m_vertices.push_back(vertex(left.x(), left.y(), leftColour));
    m_vertices.push_back(vertex(right.x(), right.y(), rightColour));
    m_vertices.push_back(vertex(right.x(), f, rightColour));
}

std::vector<QSGGeometry::ColoredPoint2D> SceneGraphProfileItem::edgeOf(double rise) const
{
    // The top of each band and a copy of it one pixel higher that fades to
    // nothing: the near-level edges of a zoomed profile are smoothed
    // without an offscreen multisampled layer, which cost a second window
    // frame for every picture and two more window-sized buffers.
    std::vector<QSGGeometry::ColoredPoint2D> edge;
    edge.reserve((m_endBand - m_firstBand) * verticesPerBand);
    const auto above = [rise](const QSGGeometry::ColoredPoint2D& point) {
        QSGGeometry::ColoredPoint2D clear{};
        clear.x = point.x;
        clear.y = point.y + static_cast<float>(rise);
        return clear;
    };
    for (std::size_t band = m_firstBand; band < m_endBand; ++band) {
        const QSGGeometry::ColoredPoint2D left = m_vertices[band * verticesPerBand + 1];
        const QSGGeometry::ColoredPoint2D right = m_vertices[band * verticesPerBand + 4];
        edge.insert(edge.end(), {left, above(left), right, above(left), above(right), right});
    }
    return edge;
}

QSGNode* SceneGraphProfileItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* transform = static_cast<QSGTransformNode*>(oldNode);
    if (!transform) {
        transform = new QSGTransformNode;
        transform->appendChildNode(colouredTrianglesNode());
        transform->appendChildNode(colouredTrianglesNode());
    }
    auto* chartNode = static_cast<QSGGeometryNode*>(transform->firstChild());
    auto* edgeNode = static_cast<QSGGeometryNode*>(transform->lastChild());

    QMatrix4x4 matrix;
    matrix.translate(static_cast<float>(m_origin.x()), static_cast<float>(m_origin.y()));
    double rise = 0.0;
    if (!m_scale.isNull()) {
        matrix.scale(static_cast<float>(m_scale.x()), static_cast<float>(m_scale.y()));
        matrix.translate(static_cast<float>(-m_sheetLow), static_cast<float>(-m_altitudeRange.low()));
        // One device pixel, in metres of altitude.
        const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        if (m_view.height() > 0.0)
            rise = m_altitudeRange.diff() / (m_view.height() * ratio);
    }
    transform->setMatrix(matrix);

    if (m_geometryDirty) {
        upload(chartNode, m_vertices.data() + m_firstBand * verticesPerBand,
               (m_endBand - m_firstBand) * verticesPerBand);
        m_geometryDirty = false;
        m_edgeRise = -1.0;
        ++m_geometryUploads;
    }
    // The altitude range of a moving profile holds steady over many
    // metres, so the edge is rarely built again while the rider rides.
    if (rise != m_edgeRise) {
        m_edgeRise = rise;
        const auto edge = rise > 0.0 ? edgeOf(rise) : std::vector<QSGGeometry::ColoredPoint2D>();
        upload(edgeNode, edge.data(), edge.size());
    }
    return transform;
}

} // namespace velomira::ridudegui
