#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QSize>

namespace velomira::ridudegui {

// Teardrop pins of the maps: "image://mappin/" + six hex digits,
// "/sel" appended for the selected pin. Any thread.
class MapPinQmlProvider : public QQuickImageProvider
{
public:
    MapPinQmlProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    // The teardrop at a size, also for the pin layer of the map item.
    static QImage pinImage(const QColor& color, bool selected, const QSize& size);
};

} // namespace velomira::ridudegui
