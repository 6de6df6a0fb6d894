#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QQuickImageProvider>

// Made-up flags, three stripes in colours of the country code, so Home's
// pictures and layout checks show where a flag stands without the flag host.
class HomeShotFlags : public QQuickImageProvider
{
public:
    HomeShotFlags() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize&) override
    {
        QImage flag(60, 40, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&flag);
        const size_t seed = qHash(id);
        for (int stripe = 0; stripe < 3; ++stripe)
            painter.fillRect(stripe * 20, 0, 20, 40, QColor::fromHsv(int((seed >> (stripe * 8)) % 360), 170, 220));
        painter.end();
        if (size)
            *size = flag.size();
        return flag;
    }
};
