/*
 * Draws the teardrop map pins with QPainter, without any image files. requestImage() reads colour,
 * selection and size from an image id and hands them to the static pinImage(), which keeps no
 * state and can be called directly.
 */
#include "ridudegui/controls/mappins.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace velomira::ridudegui {

MapPinQmlProvider::MapPinQmlProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage MapPinQmlProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    const QColor color = QColor::fromString(QStringLiteral("#") + parts.value(0));
    const bool selected = parts.size() > 1 && parts.at(1) == QLatin1String("sel");
    // A request that gives only one dimension, such as 44x0, also falls back to 44x68.
    const QSize imageSize = requestedSize.width() > 0 && requestedSize.height() > 0 ? requestedSize : QSize(44, 68);
    if (size)
        *size = imageSize;
    return pinImage(color, selected, imageSize);
}

QImage MapPinQmlProvider::pinImage(const QColor& color, bool selected, const QSize& imageSize)
{
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    const double w = imageSize.width();
    const double h = imageSize.height();
    const double s = std::max(0.07 * w, 1.5);
    // Half the outline and half a pixel stay free around the shape. At 44x68: s = 3.08, r = 19.96,
    // the centre is at y = 22 and the tip at y = 65.96.
    const double r = w / 2 - s / 2 - 0.5;
    const double cx = w / 2;
    const double cy = s / 2 + r + 0.5;
    const QPointF tip(cx, h - s / 2 - 0.5);
    const double d = tip.y() - cy;
    // The tail's sides touch the circle as tangents, where cos(a) = r / d, about 63 degrees at
    // 44x68. When the tip lies inside the circle, acos() would have no result, so the tail
    // collapses to a line.
    const double a = d > r ? std::acos(r / d) : 0.0;

    QPainterPath head;
    head.addEllipse(QRectF(cx - r, cy - r, 2 * r, 2 * r));
    QPainterPath tail;
    tail.moveTo(tip);
    tail.lineTo(cx + r * std::cos(M_PI / 2 - a), cy + r * std::sin(M_PI / 2 - a));
    tail.lineTo(cx + r * std::cos(M_PI / 2 + a), cy + r * std::sin(M_PI / 2 + a));
    tail.lineTo(tip);
    const QPainterPath shape = head.united(tail);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(selected ? QColor(255, 255, 255, 0xEB) : QColor(0x35, 0x38, 0x39, 0xB0));
    pen.setWidthF(selected ? 1.4 * s : s);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(color);
    painter.drawPath(shape);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 0xE6));
    painter.drawEllipse(QPointF(cx, cy), 0.36 * r, 0.36 * r);
    return image;
}

} // namespace velomira::ridudegui
