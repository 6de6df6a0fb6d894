/*
 * Serves one shared picture to QML: setPixmap() replaces it, and later image requests get a copy,
 * scaled when a size is asked for.
 */
#include "ridudegui/controls/heroimageprovider.h"

#include <QQmlEngine>

namespace velomira::ridudegui {

HeroImageQmlProvider::HeroImageQmlProvider()
    : QQuickImageProvider(QQuickImageProvider::Pixmap)
{
}

QPixmap HeroImageQmlProvider::requestPixmap(const QString&, QSize* size, const QSize& requestedSize)
{
    QPixmap pixmap;
    {
        // The lock covers only the cheap, implicitly shared copy, so slow scaling does not hold up
        // setPixmap().
        QMutexLocker lock(&m_mutex);
        pixmap = m_pixmap;
    }
    if (size)
        *size = pixmap.size();
    if (pixmap.isNull() || requestedSize.width() <= 0 || requestedSize.height() <= 0 || pixmap.size() == requestedSize)
        return pixmap;
    // The shape is kept: a 1600x900 picture asked for at 400x400 comes back as 400x225.
    return pixmap.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void HeroImageQmlProvider::setPixmap(const QPixmap& pixmap)
{
    QMutexLocker lock(&m_mutex);
    m_pixmap = pixmap;
}

HeroImageQmlProvider* registerHeroImageProvider(QQmlEngine* engine)
{
    if (!engine)
        return nullptr;
    auto* provider = new HeroImageQmlProvider;
    engine->addImageProvider(QStringLiteral("hero"), provider);
    return provider;
}

} // namespace velomira::ridudegui
