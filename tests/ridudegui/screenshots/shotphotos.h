#pragma once

#include "tests/support/imagefixtures.h"

#include <QQmlEngine>
#include <QQuickImageProvider>

// Serves the test photo (velomira::test::photo) for every address, at the size
// asked for, as the service's picture host would: a scene's pictures show a
// real photo, so a layer or a mask that hides one shows in the picture and in
// pictureFaults.
class ShotPhotos : public QQuickImageProvider
{
public:
    ShotPhotos()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }
    QImage requestImage(const QString&, QSize* size, const QSize& requested) override
    {
        const QImage picture = velomira::test::photo(
            QSize(requested.width() > 0 ? requested.width() : 640, requested.height() > 0 ? requested.height() : 360));
        if (size)
            *size = picture.size();
        return picture;
    }
};

// The ride-image cache's provider ("image://rides/…", the pages' small
// pictures) and "image://photos/…" for the large ones, both serving the photo.
inline void addShotPhotos(QQmlEngine* engine)
{
    engine->addImageProvider(QStringLiteral("rides"), new ShotPhotos);
    engine->addImageProvider(QStringLiteral("photos"), new ShotPhotos);
}
