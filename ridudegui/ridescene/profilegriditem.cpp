#include "ridudegui/ridescene/profilegriditem.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <array>

namespace velomira::ridudegui {

namespace {

// Its own type, so that the renderer never merges the lines with the markers
// drawn over them in vertex colours too.
class GridMaterial : public QSGVertexColorMaterial
{
public:
    QSGMaterialType* type() const override
    {
        static QSGMaterialType type;
        return &type;
    }
};

QSGGeometryNode* linesNode()
{
    auto* node = new QSGGeometryNode;
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new GridMaterial);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

struct Lines
{
    std::vector<QRectF> rectangles;
    QColor color;
};

// Two triangles for each rectangle, in the order given, so that a later set
// of lines is drawn over an earlier one; a set in a transparent colour is left
// out. The colours are premultiplied, as the material wants them.
void layRectangles(QSGGeometryNode* node, const std::array<Lines, 4>& sets)
{
    int count = 0;
    for (const Lines& set : sets)
        if (set.color.alpha() > 0)
            count += static_cast<int>(set.rectangles.size()) * 6;
    QSGGeometry* geometry = node->geometry();
    geometry->allocate(count);
    QSGGeometry::ColoredPoint2D* v = geometry->vertexDataAsColoredPoint2D();
    for (const Lines& set : sets) {
        const int alpha = set.color.alpha();
        if (alpha == 0)
            continue;
        const auto premultiplied = [alpha](int channel) { return static_cast<uchar>((channel * alpha + 127) / 255); };
        const uchar r = premultiplied(set.color.red());
        const uchar g = premultiplied(set.color.green());
        const uchar b = premultiplied(set.color.blue());
        const auto a = static_cast<uchar>(alpha);
        for (const QRectF& rect : set.rectangles) {
            const auto left = static_cast<float>(rect.left());
            const auto top = static_cast<float>(rect.top());
            const auto right = static_cast<float>(rect.right());
            const auto bottom = static_cast<float>(rect.bottom());
            (v++)->set(left, top, r, g, b, a);
            (v++)->set(right, top, r, g, b, a);
            (v++)->set(left, bottom, r, g, b, a);
            (v++)->set(right, top, r, g, b, a);
            (v++)->set(right, bottom, r, g, b, a);
            (v++)->set(left, bottom, r, g, b, a);
        }
    }
    node->markDirty(QSGNode::DirtyGeometry);
}

} // namespace

ProfileGridItem::ProfileGridItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void ProfileGridItem::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit looksChanged();
    layAgain();
}

void ProfileGridItem::setLineWidth(double width)
{
    if (width == m_lineWidth)
        return;
    m_lineWidth = width;
    emit looksChanged();
    layAgain();
}

void ProfileGridItem::setMinorColor(const QColor& color)
{
    if (color == m_minorColor)
        return;
    m_minorColor = color;
    emit looksChanged();
    layAgain();
}

void ProfileGridItem::setMinorLineWidth(double width)
{
    if (width == m_minorLineWidth)
        return;
    m_minorLineWidth = width;
    emit looksChanged();
    layAgain();
}

void ProfileGridItem::setLines(std::vector<double> verticals, std::vector<double> horizontals)
{
    if (verticals == m_verticals && horizontals == m_horizontals)
        return;
    m_verticals = std::move(verticals);
    m_horizontals = std::move(horizontals);
    layAgain();
}

void ProfileGridItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Moving the item moves its node; only a new size lays the lines again.
    if (newGeometry.size() != oldGeometry.size())
        layAgain();
}

void ProfileGridItem::layAgain()
{
    m_dirty = true;
    emit linesChanged();
    update();
}

QSGNode* ProfileGridItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    // One node for all lines: one draw, where one for each colour and width
    // cost a software rasteriser a draw's setting up each.
    auto* node = static_cast<QSGGeometryNode*>(oldNode);
    if (!node) {
        node = linesNode();
        m_dirty = true;
    }
    if (!m_dirty)
        return node;
    m_dirty = false;

    const auto lines = [this](const std::vector<double>& places, double lineWidth, bool vertical) {
        std::vector<QRectF> rectangles;
        rectangles.reserve(places.size());
        for (double place : places)
            rectangles.push_back(vertical ? QRectF(place, 0.0, lineWidth, height())
                                          : QRectF(0.0, place, width(), lineWidth));
        return rectangles;
    };
    // Each distance mark's lines, then each altitude mark's: the thin line over the wide one.
    layRectangles(node, {Lines{lines(m_verticals, m_lineWidth, true), m_color},
                         Lines{lines(m_verticals, m_minorLineWidth, true), m_minorColor},
                         Lines{lines(m_horizontals, m_lineWidth, false), m_color},
                         Lines{lines(m_horizontals, m_minorLineWidth, false), m_minorColor}});
    return node;
}

} // namespace velomira::ridudegui
