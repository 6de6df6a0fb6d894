/*
 * Lays text labels at the marks of a model and draws them as small outlined pictures. A change of
 * marks, looks, size or window goes through layAgain(), which sets a pending flag and asks for a
 * polish. layOut() then rebuilds pictures, texts and places together, since a label refers to its
 * picture and text by one index, and asks for a paint. updatePaintNode() turns the pictures into
 * textures and the places into nodes, and does so only after a new layout or for a new node.
 */
#include "ridudegui/ridescene/profilelabelsitem.h"

#include "ridudegui/controls/listedquad.h"

#include <QAbstractItemModel>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace velomira::ridudegui {

namespace {

// The outline around the glyphs, in pixels of the item.
constexpr double outlineWidth = 1.0;
// The gap between a label and its mark, or the item's end.
constexpr double labelGap = 5.0;

// A text's line as a text item lays it out: its width without trailing
// spaces, rounded up, its ascent and its height.
struct LineMetrics
{
    double width = 0.0;
    double ascent = 0.0;
    double height = 0.0;
};

LineMetrics lineMetrics(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    LineMetrics metrics;
    if (line.isValid()) {
        // Wide enough that ordinary text does not wrap at a space, so the natural width is that of
        // the whole text.
        line.setLineWidth(1.0e6);
        metrics = {std::ceil(line.naturalTextWidth()), line.ascent(), line.height()};
    }
    layout.endLayout();
    return metrics;
}

QImage labelPicture(const QString& text, const QFont& font, const LineMetrics& metrics, const QColor& color,
                    const QColor& outline, qreal ratio)
{
    // Room for the outline on every side, then rounded up to whole device pixels: a text 30 wide
    // and 14 high takes 32 x 16 item pixels, at ratio 1.5 an image of 48 x 24.
    const QSizeF size(metrics.width + 2 * outlineWidth, metrics.height + 2 * outlineWidth);
    QImage picture(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                   QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, which then works in item pixels and scales them itself.
    picture.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    const QPointF baseline(outlineWidth, outlineWidth + metrics.ascent);
    // The text drawn at its eight neighbouring offsets makes the outline; the text in its own
    // colour must come last to cover the middle.
    if (outline.alpha() > 0) {
        painter.setPen(outline);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx != 0 || dy != 0)
                    painter.drawText(baseline + QPointF(dx * outlineWidth, dy * outlineWidth), text);
    }
    painter.setPen(color);
    painter.drawText(baseline, text);
    return picture;
}

// The labels' nodes and the textures they show, which the node owns.
class LabelsNode : public QSGNode
{
public:
    ~LabelsNode() override { clear(); }

    // Nodes go before the textures they point to.
    void clear()
    {
        while (QSGNode* child = firstChild()) {
            removeChildNode(child);
            delete child;
        }
        textures.clear();
    }

    std::vector<std::unique_ptr<QSGTexture>> textures;
};

} // namespace

ProfileLabelsItem::ProfileLabelsItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

// Lays out at once if a layout is pending, so a caller need not wait for the polish. The
// rectangles are those of the text, without the outline; an altitude mark gives two entries.
std::vector<std::pair<QRectF, QString>> ProfileLabelsItem::labels()
{
    layOut();
    std::vector<std::pair<QRectF, QString>> labels;
    labels.reserve(m_labels.size());
    for (const Label& label : m_labels)
        labels.emplace_back(label.text, m_texts[label.picture]);
    return labels;
}

QObject* ProfileLabelsItem::marks() const
{
    return m_marks;
}

void ProfileLabelsItem::setMarks(QObject* object)
{
    // An object that is no item model becomes null and leaves the item without labels.
    auto* marks = qobject_cast<QAbstractItemModel*>(object);
    if (marks == m_marks)
        return;
    // Without this the former model would go on triggering layouts.
    if (m_marks)
        disconnect(m_marks, nullptr, this, nullptr);
    m_marks = marks;
    if (marks) {
        // A mark that moves, comes or goes lays the labels again; riding within the ruler's stretch changes none.
        connect(marks, &QAbstractItemModel::dataChanged, this, &ProfileLabelsItem::layAgain);
        connect(marks, &QAbstractItemModel::rowsInserted, this, &ProfileLabelsItem::layAgain);
        connect(marks, &QAbstractItemModel::rowsRemoved, this, &ProfileLabelsItem::layAgain);
        connect(marks, &QAbstractItemModel::modelReset, this, &ProfileLabelsItem::layAgain);
        connect(marks, &QAbstractItemModel::layoutChanged, this, &ProfileLabelsItem::layAgain);
    }
    emit marksChanged();
    layAgain();
}

void ProfileLabelsItem::setAltitudes(bool altitudes)
{
    if (altitudes == m_altitudes)
        return;
    m_altitudes = altitudes;
    emit looksChanged();
    layAgain();
}

void ProfileLabelsItem::setMoving(bool moving)
{
    if (moving == m_moving)
        return;
    m_moving = moving;
    emit looksChanged();
    layAgain();
}

// The colours are painted into the pictures, so a new one means new pictures, not just new nodes.
void ProfileLabelsItem::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit looksChanged();
    layAgain();
}

void ProfileLabelsItem::setOutlineColor(const QColor& color)
{
    if (color == m_outlineColor)
        return;
    m_outlineColor = color;
    emit looksChanged();
    layAgain();
}

void ProfileLabelsItem::setFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    emit looksChanged();
    layAgain();
}

void ProfileLabelsItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Moving the item moves its node; only a new size lays the labels again.
    if (newGeometry.size() != oldGeometry.size())
        layAgain();
}

void ProfileLabelsItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // The pictures are drawn for the window's pixels.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        layAgain();
}

void ProfileLabelsItem::layAgain()
{
    // A ruler laid anew announces its marks one by one: they are laid once, before the next frame.
    if (m_layoutPending)
        return;
    // Set before the signal, so a handler that calls labels() already gets the new layout; the
    // polish after it then finds nothing pending.
    m_layoutPending = true;
    emit labelsChanged();
    polish();
}

void ProfileLabelsItem::updatePolish()
{
    layOut();
}

void ProfileLabelsItem::layOut()
{
    if (!m_layoutPending)
        return;
    m_layoutPending = false;
    m_pictures.clear();
    m_texts.clear();
    m_labels.clear();
    if (m_marks) {
        const QHash<int, QByteArray> roles = m_marks->roleNames();
        // Roles are found by name, so the model's role numbers don't matter.
        const int posRole = roles.key("pos", -1);
        const int textRole = roles.key("text", -1);
        // Without a window the ratio is a stand-by: entering one lays the labels again.
        const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        for (int row = 0; row < m_marks->rowCount(); ++row) {
            const QModelIndex at = m_marks->index(row, 0);
            const QPointF pos = m_marks->data(at, posRole).toPointF();
            const QString text = m_marks->data(at, textRole).toString();
            // A mark below the floor has its gridlines clipped away and no label.
            if (m_altitudes && pos.y() > height())
                continue;
            const LineMetrics metrics = lineMetrics(text, m_font);
            // The index that the picture and the text are both about to get.
            const std::size_t picture = m_pictures.size();
            m_pictures.push_back(labelPicture(text, m_font, metrics, m_color, m_outlineColor, ratio));
            m_texts.push_back(text);
            const QSizeF size(metrics.width, metrics.height);
            if (m_altitudes) {
                // The baseline lies 2 above the mark, but the label stays above the item's lower
                // edge. With height 100, ascent 12 and line height 15, a mark at 50 puts the top
                // at 36; one at 100 would give 86 and is held at 85.
                const double y = std::min(pos.y() - metrics.ascent - 2.0, height() - metrics.height);
                // One label at each end of the gridline, both showing the same picture.
                m_labels.push_back({QRectF(QPointF(labelGap, y), size), picture});
                m_labels.push_back({QRectF(QPointF(width() - metrics.width - labelGap, y), size), picture});
            } else {
                // A label that would run past the right edge goes to the left of its mark, though
                // not beyond 0. With width 200 and a text of 30, a mark at 160 ends at 195 and
                // gets x 165; one at 180 would end at 215 and gets x 145. While moving, labels
                // stay on the right.
                const bool fits = m_moving || pos.x() + labelGap + metrics.width <= width();
                const double x = fits ? pos.x() + labelGap : std::max(0.0, pos.x() - metrics.width - labelGap);
                m_labels.push_back({QRectF(QPointF(x, pos.y()), size), picture});
            }
        }
    }
    // Set for an empty layout too, so that the old nodes are removed.
    m_dirty = true;
    update();
}

QSGNode* ProfileLabelsItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* root = static_cast<LabelsNode*>(oldNode);
    if (!root) {
        root = new LabelsNode;
        // A new node is empty and must be filled even if the layout has not changed.
        m_dirty = true;
    }
    if (!m_dirty || !window())
        return root;
    m_dirty = false;
    root->clear();
    // Small pictures share the scene graph's atlas, so all labels are drawn at once.
    for (const QImage& picture : m_pictures)
        root->textures.emplace_back(window()->createTextureFromImage(picture, QQuickWindow::TextureCanUseAtlas));
    const bool software = drawsInSoftware(window());
    for (const Label& label : m_labels) {
        const QImage& picture = m_pictures[label.picture];
        QSGTexture* texture = root->textures[label.picture].get();
        // Moved out by the outline and sized from the image's real pixels, so that rounding up
        // does not squeeze the picture: 33 item pixels at ratio 1.25 became 42 in the image, so
        // 33.6 here.
        const QRectF rect(label.text.topLeft() - QPointF(outlineWidth, outlineWidth),
                          QSizeF(picture.size()) / picture.devicePixelRatio());
        if (software) {
            QSGImageNode* node = window()->createImageNode();
            node->setTexture(texture);
            node->setFiltering(QSGTexture::Linear);
            node->setRect(rect);
            root->appendChildNode(node);
        } else {
            auto* node = new ListedPictureNode;
            node->show(texture, rect, QSGTexture::Linear);
            root->appendChildNode(node);
        }
    }
    return root;
}

} // namespace velomira::ridudegui
