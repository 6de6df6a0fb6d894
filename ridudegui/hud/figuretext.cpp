/*
 * Paints a text's glyphs into one image at the window's pixel resolution and hands the scene graph
 * a single textured node. updatePaintNode chooses between that and the base class's drawing,
 * measures the item's scale and position, and calls paintPicture, which walks the laid-out lines
 * and composes cached glyph images. The setters only mark the item as stale; the painting waits
 * for the next updatePaintNode. Glyph images are reused only while scale, colours and style stay
 * the same.
 */
#include "ridudegui/hud/figuretext.h"

#include "ridudegui/controls/listedquad.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRawFont>
#include <QSGImageNode>
#include <QTextLayout>
#include <QtQuick/private/qquicktext_p_p.h>

#include <cmath>

namespace velomira::ridudegui {

namespace {

// Each side of a glyph's outline, in the window's pixels for each pixel of
// the font's size, and at least: about as wide as a distance-field outline.
constexpr double kOutlineShare = 0.025;
// For a 16 pixel font at scale 1 the share gives 0.4, so this floor applies; for 24 pixels at
// scale 2 it gives 1.2 and wins.
constexpr double kLeastOutline = 1.0;
// A picture's glyphs are kept for the texts that follow; a figure needs a
// dozen, so this many means a font or scale that keeps changing.
constexpr int kMostGlyphs = 512;

// Content of 40 in a room of 100 is set at 0 for the start, 60 for the end and 30 for the centre.
// Content wider than the room gets a negative offset unless it sits at the start.
qreal alignedOffset(qreal content, qreal room, bool atStart, bool atEnd)
{
    if (atStart)
        return 0;
    return atEnd ? room - content : (room - content) / 2;
}

} // namespace

FigureText::FigureText(QQuickItem* parent)
    : QQuickText(parent)
{
}

void FigureText::setPixelScale(double scale)
{
    // A relative comparison, so rounding noise in the host's scale does not cause a repaint.
    if (qFuzzyCompare(scale, m_pixelScale))
        return;
    m_pixelScale = scale;
    repaint();
    emit pixelScaleChanged();
}

void FigureText::setDrawnAsPicture(bool drawn)
{
    if (drawn == m_drawnAsPicture)
        return;
    m_drawnAsPicture = drawn;
    repaint();
    emit drawnAsPictureChanged();
}

void FigureText::repaint()
{
    // update() alone is not enough: without this flag updatePaintNode would find its node and
    // return it as it is.
    QQuickTextPrivate::get(this)->updateType = QQuickTextPrivate::UpdatePaintNode;
    update();
}

const FigureText::Glyph& FigureText::glyph(const QRawFont& font, quint32 index, int quarter, double scale)
{
    // Scale, colours and style are absent from the key because paintPicture empties the cache when
    // one of them changes.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(font.familyName(), font.styleName())
                            .arg(font.pixelSize())
                            .arg(index)
                            .arg(quarter);
    if (auto found = m_glyphs.constFind(key); found != m_glyphs.constEnd())
        return *found;
    if (m_glyphs.size() >= kMostGlyphs)
        m_glyphs.clear();

    Glyph glyph;
    QTransform toDevice;
    // The shift takes effect after the scaling, in device pixels: quarter 2 moves the glyph by
    // half a pixel at whatever scale.
    toDevice.translate(quarter / 4.0, 0);
    toDevice.scale(scale, scale);
    const QPainterPath path = toDevice.map(font.pathForGlyph(index));
    // A glyph without a path, such as a space, is stored with null images, and paintPicture passes
    // over it.
    if (!path.isEmpty()) {
        const bool outlined = style() == QQuickText::Outline;
        const double outline = outlined ? std::max(kLeastOutline, font.pixelSize() * scale * kOutlineShare) : 0.0;
        // One pixel beyond the outline leaves room for antialiased edges; the box is then rounded
        // outwards to whole pixels.
        const QRectF reach = path.boundingRect().adjusted(-outline - 1, -outline - 1, outline + 1, outline + 1);
        const QRect box(QPoint(int(std::floor(reach.left())), int(std::floor(reach.top()))),
                        QPoint(int(std::ceil(reach.right())), int(std::ceil(reach.bottom()))));
        glyph.offset = box.topLeft();
        const auto paint = [&](QImage& image, auto&& draw) {
            image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(-box.topLeft());
            draw(painter);
        };
        if (outlined) {
            paint(glyph.outline, [&](QPainter& painter) {
                // A stroke is centred on the path, so half its width lies outside: a pen of twice
                // the outline gives a ring of the wanted width.
                painter.strokePath(path, QPen(styleColor(), 2 * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.fillPath(path, styleColor());
            });
        }
        paint(glyph.body, [&](QPainter& painter) { painter.fillPath(path, color()); });
    }
    return *m_glyphs.insert(key, glyph);
}

QImage FigureText::paintPicture(double scale, const QPointF& origin, QRect& deviceRect)
{
    QQuickTextPrivate* d = QQuickTextPrivate::get(this);
    const QString paint =
        QStringLiteral("%1/%2/%3/%4").arg(scale).arg(color().rgba()).arg(styleColor().rgba()).arg(int(style()));
    if (paint != m_glyphPaint) {
        m_glyphs.clear();
        m_glyphPaint = paint;
    }

    // Where the Text itself sets its lines in the item.
    const int hAlign = effectiveHAlign();
    const QPointF at(alignedOffset(d->lineWidth, d->availableWidth(), hAlign == AlignLeft || hAlign == AlignJustify,
                                   hAlign == AlignRight)
                         + leftPadding(),
                     alignedOffset(d->layedOutTextRect.height() + d->lineHeightOffset(), d->availableHeight(),
                                   d->vAlign == AlignTop, d->vAlign == AlignBottom)
                         + topPadding());

    struct Placed
    {
        const Glyph* glyph;
        QPoint at;
    };
    std::vector<Placed> placed;
    QRect reach;
    const auto place = [&](const QTextLayout& layout, int lines) {
        for (int i = 0; i < lines && i < layout.lineCount(); ++i) {
            for (const QGlyphRun& run : layout.lineAt(i).glyphRuns()) {
                const QRawFont font = run.rawFont();
                const QList<quint32> indexes = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype g = 0; g < indexes.size() && g < positions.size(); ++g) {
                    const QPointF pen = origin + (at + positions.at(g)) * scale;
                    const double left = std::floor(pen.x());
                    // A pen at x = 12.6 gives left 12 and int(2.4) = 2, so the glyph painted half
                    // a pixel across is used. Four variants of a glyph thus keep the spacing even,
                    // while vertically the pen is rounded to a whole pixel.
                    const int quarter = std::clamp(int((pen.x() - left) * 4), 0, 3);
                    const Glyph& drawn = glyph(font, indexes.at(g), quarter, scale);
                    if (drawn.body.isNull())
                        continue;
                    const QPoint corner = QPoint(int(left), int(std::round(pen.y()))) + drawn.offset;
                    placed.push_back({&drawn, corner});
                    reach |= QRect(corner, drawn.body.size());
                }
            }
        }
    };
    // With elision the last visible line comes from elideLayout, so the main layout stops one line
    // earlier.
    place(d->layout, d->elideLayout ? d->lineCount - 1 : d->lineCount);
    if (d->elideLayout)
        place(*d->elideLayout, d->elideLayout->lineCount());

    deviceRect = reach;
    // A text without a drawable glyph, such as one of spaces, gives a null picture.
    if (reach.isEmpty())
        return {};
    QImage picture(reach.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Every outline first, so that no glyph's outline covers its neighbour's body.
    for (const Placed& each : placed) {
        if (!each.glyph->outline.isNull())
            painter.drawImage(each.at - reach.topLeft(), each.glyph->outline);
    }
    for (const Placed& each : placed)
        painter.drawImage(each.at - reach.topLeft(), each.glyph->body);
    return picture;
}

QSGNode* FigureText::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data)
{
    QQuickTextPrivate* d = QQuickTextPrivate::get(this);
    const bool painted = m_drawnAsPicture && !d->richText && (style() == Normal || style() == Outline);
    // The picture's node: an image node under the software renderer, a listed quad otherwise.
    const bool ours = dynamic_cast<QSGImageNode*>(oldNode) || dynamic_cast<ListedPictureNode*>(oldNode);
    // The base class expects a node of its own kind, so the picture's node must be gone before it
    // is called.
    if (!painted) {
        if (ours) {
            delete oldNode;
            oldNode = nullptr;
        }
        return QQuickText::updatePaintNode(oldNode, data);
    }
    // A node left from the Text's own drawing cannot take a picture, so a new one is made below.
    if (oldNode && !ours) {
        delete oldNode;
        oldNode = nullptr;
    }
    QSGNode* node = oldNode;
    // Without a request to repaint, the existing picture stands; a missing node is painted
    // regardless.
    if (d->updateType != QQuickTextPrivate::UpdatePaintNode && node)
        return node;
    d->updateType = QQuickTextPrivate::UpdateNone;

    // The item's own scale on the window's pixels, and where its corner lies there.
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QPointF corner = mapToScene(QPointF(0, 0));
    // The length of one item unit in device pixels: an item scaled by 1.5 in a window of ratio 2
    // gives 3. The floor keeps the divisions below away from zero when the item is scaled to
    // nothing.
    const double scale = std::max(0.01, QLineF(corner, mapToScene(QPointF(1, 0))).length() * ratio);
    const QPointF origin = corner * ratio;

    QRect deviceRect;
    const QImage picture = d->text.isEmpty() ? QImage() : paintPicture(scale, origin, deviceRect);
    // The layout's font caches were filled on the render thread: the GUI thread must not read them.
    invalidateFontCaches();
    ++m_picturesPainted;
    m_pictureSize = picture.size();
    // With nothing to show, the old node is deleted here and null leaves the item without one.
    if (picture.isNull()) {
        delete node;
        return nullptr;
    }
    // From the window's shared atlas, so that the bar's figures are one draw
    // and not one each: a software rasteriser pays for every draw it sets up.
    QSGTexture* texture = window()->createTextureFromImage(
        picture, drawsInSoftware(window()) ? QQuickWindow::CreateTextureOptions() : QQuickWindow::TextureCanUseAtlas);
    // Goes back from device pixels to item units: with origin 100.5, left edge 103 and scale 2 the
    // rectangle starts at 1.25, which lands on pixel 103 again when drawn.
    const QPointF topLeft = (QPointF(deviceRect.topLeft()) - origin) / scale;
    const QRectF rect(topLeft, QSizeF(deviceRect.size()) / scale);
    if (drawsInSoftware(window())) {
        auto* image = static_cast<QSGImageNode*>(node);
        if (!image) {
            image = window()->createImageNode();
            image->setOwnsTexture(true);
            // The picture has one texel for each device pixel, so nearest sampling shows it
            // without blurring.
            image->setFiltering(QSGTexture::Nearest);
            node = image;
        }
        image->setTexture(texture);
        image->setRect(rect);
    } else {
        auto* listed = static_cast<ListedPictureNode*>(node);
        if (!listed) {
            listed = new ListedPictureNode;
            listed->setOwnsTexture(true);
            node = listed;
        }
        listed->show(texture, rect, QSGTexture::Nearest);
    }
    return node;
}

} // namespace velomira::ridudegui
