#pragma once

#include <QImage>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QQmlEngine;

namespace velomira::ridudegui {

// Ride pictures ("image://rides/" + the encoded address) and flags
// ("image://flags/" + country) come from caches that live on the GUI thread.
// The engine asks from its loader thread, which must never wait for the GUI
// thread: the GUI thread may itself be waiting for the loader (closing the
// window), so the question is posted and the answer arrives later.
//
// A picture the cache is still fetching is answered when the fetch ends, not
// with an empty picture at once: the engine keeps an empty answer in its
// pixmap cache and hands it back to every later request of the address, so
// the picture would never show.
class CacheImageQmlProvider : public QQuickAsyncImageProvider
{
public:
    // Runs on the cache's thread; a null image when the cache has nothing.
    using Lookup = std::function<QImage(const QString& id)>;
    // Runs on the cache's thread after a null answer: whether the cache is
    // fetching the picture. Without it, a null answer is final.
    using Fetching = std::function<bool(const QString& id)>;
    // Calls the function on the cache's thread whenever a fetch of the cache
    // ends, for as long as the context object lives.
    using OnFetchEnded = std::function<void(QObject* context, std::function<void()> ended)>;

    CacheImageQmlProvider(QObject* cacheOwner, Lookup lookup, Fetching fetching = {}, OnFetchEnded onFetchEnded = {});
    ~CacheImageQmlProvider() override;
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    struct Waiting;

private:
    QObject* m_cacheOwner;
    Lookup m_lookup;
    Fetching m_fetching;
    std::shared_ptr<Waiting> m_waiting;
    QObject* m_context = nullptr;
};

class RideImageQmlProvider : public CacheImageQmlProvider
{
public:
    RideImageQmlProvider();
    // Pictures come over https only; local files and resources are ours.
    static bool isAllowedPictureUrl(const QUrl& url);
};

class FlagQmlProvider : public CacheImageQmlProvider
{
public:
    FlagQmlProvider();
};

// Null, unchanged, or fitted into the requested size keeping its shape.
QImage fittedImage(const QImage& image, const QSize& requestedSize);

void registerCatalogImageProviders(QQmlEngine* engine);

} // namespace velomira::ridudegui
