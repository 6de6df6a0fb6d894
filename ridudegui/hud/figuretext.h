#pragma once

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/private/qquicktext_p.h>

class QRawFont;

namespace velomira::ridudegui {

// A Text whose glyphs are painted once into a picture of its own, and painted
// again only when what it shows changes (its text, font, size, colour, style
// or place in its box) or when `pixelScale` says it is drawn larger or
// smaller. A frame in between draws the picture as one texture instead of
// every glyph, twice for an outline: on a software rasteriser that is a
// third of the work. It lays out, sizes and fits its text as a Text does;
// the Raised and Sunken styles keep the Text's own drawing.
class FigureText : public QQuickText
{
    Q_OBJECT
    QML_ELEMENT
    // How much larger than its own units the item is drawn on the window's
    // pixels, as its host knows it (its scale times the screen's pixel
    // ratio). The picture follows the item's real scale when it is painted;
    // a change here has it painted again at the new one.
    Q_PROPERTY(double pixelScale READ pixelScale WRITE setPixelScale NOTIFY pixelScaleChanged)
    // Whether the glyphs are painted into the picture; otherwise the Text draws them itself.
    Q_PROPERTY(bool drawnAsPicture READ drawnAsPicture WRITE setDrawnAsPicture NOTIFY drawnAsPictureChanged)

public:
    explicit FigureText(QQuickItem* parent = nullptr);

    double pixelScale() const { return m_pixelScale; }
    void setPixelScale(double scale);
    bool drawnAsPicture() const { return m_drawnAsPicture; }
    void setDrawnAsPicture(bool drawn);

    // How many pictures the item has painted so far.
    int picturesPainted() const { return m_picturesPainted; }
    // The size of the last picture, in the window's pixels.
    QSize pictureSize() const { return m_pictureSize; }

signals:
    void pixelScaleChanged();
    void drawnAsPictureChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    // One glyph's outline (its ring and body in the style colour) and body,
    // painted at one quarter of a pixel across.
    struct Glyph
    {
        QImage outline;
        QImage body;
        QPoint offset;
    };
    const Glyph& glyph(const QRawFont& font, quint32 index, int quarter, double scale);
    QImage paintPicture(double scale, const QPointF& origin, QRect& deviceRect);

    // Asks for the item to be drawn afresh at the next frame.
    void repaint();

    double m_pixelScale = 1.0;
    bool m_drawnAsPicture = true;
    int m_picturesPainted = 0;
    QSize m_pictureSize;
    // The glyphs painted for the paint they were painted with; a change of
    // font, scale, colour or style starts afresh.
    QHash<QString, Glyph> m_glyphs;
    QString m_glyphPaint;
};

} // namespace velomira::ridudegui
