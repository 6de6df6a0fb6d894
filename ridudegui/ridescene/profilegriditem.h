#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace velomira::ridudegui {

// The gridlines of a profile: a line at each distance mark across the
// strip's height and at each altitude mark across its width, each a wide
// line under a thin one. All lines are one node, laid again only when a mark,
// a colour or the size changes; a moving profile moves the item as a whole.
class ProfileGridItem : public QQuickItem
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY looksChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY looksChanged)
    Q_PROPERTY(QColor minorColor READ minorColor WRITE setMinorColor NOTIFY looksChanged)
    Q_PROPERTY(double minorLineWidth READ minorLineWidth WRITE setMinorLineWidth NOTIFY looksChanged)

public:
    explicit ProfileGridItem(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    double lineWidth() const { return m_lineWidth; }
    QColor minorColor() const { return m_minorColor; }
    double minorLineWidth() const { return m_minorLineWidth; }
    const std::vector<double>& verticals() const { return m_verticals; }
    const std::vector<double>& horizontals() const { return m_horizontals; }

    void setColor(const QColor& color);
    void setLineWidth(double width);
    void setMinorColor(const QColor& color);
    void setMinorLineWidth(double width);
    // The lines' places: x of the distance marks, y of the altitude marks.
    void setLines(std::vector<double> verticals, std::vector<double> horizontals);

signals:
    void looksChanged();
    // A line moved, came or went, or took another look: the node is laid anew at the next frame.
    void linesChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void layAgain();

    QColor m_color = Qt::transparent;
    double m_lineWidth = 2.0;
    QColor m_minorColor = Qt::transparent;
    double m_minorLineWidth = 1.0;
    std::vector<double> m_verticals;
    std::vector<double> m_horizontals;
    bool m_dirty = true;
};

} // namespace velomira::ridudegui
