#pragma once

#include <QMutex>
#include <QPixmap>
#include <QQuickImageProvider>

class QQmlEngine;

namespace velomira::ridudegui {

// The one large picture of a ride ("image://hero/"), whatever the id: the
// details pane and the ride start page hand it the picture they show. The
// engine asks from its loader thread, hence the lock.
class HeroImageQmlProvider : public QQuickImageProvider
{
public:
    HeroImageQmlProvider();
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;
    void setPixmap(const QPixmap& pixmap);

private:
    QMutex m_mutex;
    QPixmap m_pixmap;
};

// The engine owns the provider.
HeroImageQmlProvider* registerHeroImageProvider(QQmlEngine* engine);

} // namespace velomira::ridudegui
