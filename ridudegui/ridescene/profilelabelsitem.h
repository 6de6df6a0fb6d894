#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QAbstractItemModel;

namespace velomira::ridudegui {

// The labels of one ruler of a profile, drawn once into small pictures under
// one node: laid again only when a mark, the look or the size changes, so a
// moving profile moves the item as a whole and no text is laid out per frame.
// Each label is outlined in `outlineColor`, as the chart's colours run under it.
class ProfileLabelsItem : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ProfileLabels)
    // A list model with the roles "pos" (the mark's point) and "text".
    Q_PROPERTY(QObject* marks READ marks WRITE setMarks NOTIFY marksChanged)
    // Altitude marks: a label at both ends of the item, sitting on the mark's
    // line; otherwise distance marks, a label right of the mark.
    Q_PROPERTY(bool altitudes READ altitudes WRITE setAltitudes NOTIFY looksChanged)
    // A still profile keeps a distance label that would run past the item's
    // right end left of its mark; a moving one lays its ruler past the end.
    Q_PROPERTY(bool moving READ moving WRITE setMoving NOTIFY looksChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY looksChanged)
    Q_PROPERTY(QColor outlineColor READ outlineColor WRITE setOutlineColor NOTIFY looksChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY looksChanged)

public:
    explicit ProfileLabelsItem(QQuickItem* parent = nullptr);

    QObject* marks() const;
    bool altitudes() const { return m_altitudes; }
    bool moving() const { return m_moving; }
    QColor color() const { return m_color; }
    QColor outlineColor() const { return m_outlineColor; }
    QFont font() const { return m_font; }
    // Where each label's text stands in the item, and its text.
    std::vector<std::pair<QRectF, QString>> labels();

    void setMarks(QObject* marks);
    void setAltitudes(bool altitudes);
    void setMoving(bool moving);
    void setColor(const QColor& color);
    void setOutlineColor(const QColor& color);
    void setFont(const QFont& font);

signals:
    void marksChanged();
    void looksChanged();
    // A label moved, came or went, or took another look: the labels are laid anew before the next frame.
    void labelsChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void updatePolish() override;

private:
    struct Label
    {
        QRectF text;
        std::size_t picture = 0;
    };

    void layAgain();
    void layOut();

    QPointer<QAbstractItemModel> m_marks;
    bool m_altitudes = false;
    bool m_moving = false;
    QColor m_color = Qt::white;
    QColor m_outlineColor = Qt::black;
    QFont m_font;
    // One picture per mark, shared by its labels, with its text; and the labels.
    std::vector<QImage> m_pictures;
    std::vector<QString> m_texts;
    std::vector<Label> m_labels;
    bool m_layoutPending = false;
    bool m_dirty = true;
};

} // namespace velomira::ridudegui
