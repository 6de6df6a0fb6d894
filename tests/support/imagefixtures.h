#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <QRadialGradient>
#include <QSize>

namespace velomira::test {

// A small PNG of one colour, as a picture server would send it.
inline QByteArray pngBytes(int width, int height, const QColor& colour = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The hue of the photos the screens' pictures are checked with: a magenta that
// no theme uses for its window, its surfaces or its accent.
constexpr int kPhotoHue = 300;

// A landscape photo made at test time: a sky that darkens towards the
// horizon, a sun and two ridges, every pixel of it in `hue` and saturated,
// so that a look at the drawn window tells the photo from the page behind
// it, its placeholder or a layer that hid it (isPhotoColour).
inline QImage photo(QSize size, int hue = kPhotoHue)
{
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width();
    const int h = size.height();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor::fromHsv(hue, 150, 245));
    sky.setColorAt(1, QColor::fromHsv(hue, 210, 175));
    painter.fillRect(image.rect(), sky);
    QRadialGradient sun(0.72 * w, 0.3 * h, 0.12 * h);
    sun.setColorAt(0, QColor::fromHsv(hue, 90, 255));
    sun.setColorAt(1, QColor::fromHsv(hue, 150, 245, 0));
    painter.fillRect(image.rect(), sun);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(hue, 190, 150));
    painter.drawPolygon(QPolygon({{0, h},
                                  {0, int(0.62 * h)},
                                  {int(0.25 * w), int(0.42 * h)},
                                  {int(0.45 * w), int(0.6 * h)},
                                  {int(0.7 * w), int(0.38 * h)},
                                  {w, int(0.58 * h)},
                                  {w, h}}));
    painter.setBrush(QColor::fromHsv(hue, 230, 100));
    painter.drawPolygon(QPolygon({{0, h},
                                  {0, int(0.8 * h)},
                                  {int(0.35 * w), int(0.68 * h)},
                                  {int(0.6 * w), int(0.82 * h)},
                                  {int(0.85 * w), int(0.7 * h)},
                                  {w, int(0.78 * h)},
                                  {w, h}}));
    painter.end();
    return image;
}

// The photo encoded as a picture host sends it ("PNG" or "JPG").
inline QByteArray photoBytes(QSize size, int hue = kPhotoHue, const char* format = "JPG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo(size, hue).save(&buffer, format);
    return bytes;
}

// Whether a drawn pixel comes from a photo of that hue, seen bare or under a
// dark scrim: the hue within a few degrees and clearly coloured.
inline bool isPhotoColour(const QColor& colour, int hue = kPhotoHue)
{
    const QColor hsv = colour.toHsv();
    const int apart = qAbs(hsv.hsvHue() - hue);
    return hsv.hsvHue() >= 0 && qMin(apart, 360 - apart) <= 12 && hsv.hsvSaturation() >= 70 && hsv.value() >= 40;
}

} // namespace velomira::test
