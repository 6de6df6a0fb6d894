#include "ridudegui/ridescene/profilegriditem.h"

#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>

namespace velomira::ridudegui {

namespace {

QSGGeometryNode* flatLinesNode()
{
    auto* node = new QSGGeometryNode;
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new QSGFlatColorMaterial);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

// Two triangles for each rectangle.
void layRectangles(QSGGeometryNode* node, const std::vector<QRectF>& rectangles, const QColor& color)
{
    QSGGeometry* geometry = node->geometry();
    const bool shown = color.alpha() > 0;
    geometry->allocate(shown ? static_cast<int>(rectangles.size()) * 6 : 0);
    if (shown) {
        QSGGeometry::Point2D* v = geometry->vertexDataAsPoint2D();
        for (const QRectF& r : rectangles) {
            const auto left = static_cast<float>(r.left());
            const auto top = static_cast<float>(r.top());
            const auto right = static_cast<float>(r.right());
            const auto bottom = static_cast<float>(r.bottom());
            (v++)->set(left, top);
            (v++)->set(right, top);
            (v++)->set(left, bottom);
            (v++)->set(right, top);
            (v++)->set(right, bottom);
            (v++)->set(left, bottom);
        }
    }
    node->markDirty(QSGNode::DirtyGeometry);
    auto* material = static_cast<QSGFlatColorMaterial*>(node->material());
    if (material->color() != color) {
        material->setColor(color);
        node->markDirty(QSGNode::DirtyMaterial);
    }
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
    QSGNode* root = oldNode;
    if (!root) {
        root = new QSGNode;
        // Each distance mark's lines, then each altitude mark's: the thin line over the wide one.
        for (int i = 0; i < 4; ++i)
            root->appendChildNode(flatLinesNode());
        m_dirty = true;
    }
    if (!m_dirty)
        return root;
    m_dirty = false;

    const auto lines = [this](const std::vector<double>& places, double lineWidth, bool vertical) {
        std::vector<QRectF> rectangles;
        rectangles.reserve(places.size());
        for (double place : places)
            rectangles.push_back(vertical ? QRectF(place, 0.0, lineWidth, height())
                                          : QRectF(0.0, place, width(), lineWidth));
        return rectangles;
    };
    auto* node = static_cast<QSGGeometryNode*>(root->firstChild());
    layRectangles(node, lines(m_verticals, m_lineWidth, true), m_color);
    node = static_cast<QSGGeometryNode*>(node->nextSibling());
    layRectangles(node, lines(m_verticals, m_minorLineWidth, true), m_minorColor);
    node = static_cast<QSGGeometryNode*>(node->nextSibling());
    layRectangles(node, lines(m_horizontals, m_lineWidth, false), m_color);
    node = static_cast<QSGGeometryNode*>(node->nextSibling());
    layRectangles(node, lines(m_horizontals, m_minorLineWidth, false), m_minorColor);
    return root;
}

} // namespace velomira::ridudegui
