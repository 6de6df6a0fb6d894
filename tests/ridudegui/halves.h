#pragma once

#include <QImage>

#include <algorithm>

// The largest difference in a colour channel between the left half of a
// picture and its right half, over every pixel: a test draws the thing it
// checks beside what it must look like.
inline int halvesDiffer(const QImage& image)
{
    const QImage picture = image.convertToFormat(QImage::Format_ARGB32);
    const int half = picture.width() / 2;
    int worst = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < half; ++x) {
            const QRgb left = picture.pixel(x, y);
            const QRgb right = picture.pixel(x + half, y);
            worst = std::max({worst, qAbs(qRed(left) - qRed(right)), qAbs(qGreen(left) - qGreen(right)),
                              qAbs(qBlue(left) - qBlue(right))});
        }
    }
    return worst;
}
