#include "ridudegui/catalog/catalogimageproviders.h"

#include "ridudegui/controls/mappins.h"
#include "util/desktop/flagprovider.h"
#include "video/rideimageprovider.h"

#include <QHostAddress>
#include <QMutex>
#include <QQmlEngine>
#include <QThread>

#include <memory>
#include <utility>
#include <vector>

namespace velomira::ridudegui {

// Lives in the loader thread; answered from the cache's thread. The lock
// keeps the answer and the response's end apart. Not file-local: the
// provider's waiting requests, a type of its header, hold its link.
class CacheImageResponse : public QQuickImageResponse
{
public:
    struct Link
    {
        QMutex mutex;
        CacheImageResponse* response = nullptr;
    };

    CacheImageResponse() : m_link(std::make_shared<Link>()) { m_link->response = this; }
    ~CacheImageResponse() override
    {
        QMutexLocker lock(&m_link->mutex);
        m_link->response = nullptr;
    }

    std::shared_ptr<Link> link() const { return m_link; }

    QQuickTextureFactory* textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    static void deliver(const std::shared_ptr<Link>& link, const QImage& image)
    {
        QMutexLocker lock(&link->mutex);
        if (!link->response)
            return;
        link->response->m_image = image;
        emit link->response->finished();
    }

private:
    std::shared_ptr<Link> m_link;
    QImage m_image;
};

// Requests waiting for the end of a fetch; touched on the cache's thread only.
struct CacheImageQmlProvider::Waiting
{
    struct Request
    {
        QString id;
        QSize requestedSize;
        std::shared_ptr<CacheImageResponse::Link> link;
    };
    Lookup lookup;
    Fetching fetching;
    std::vector<Request> requests;

    // Answers the request unless the cache is still fetching its picture.
    bool answer(const Request& request) const
    {
        const QImage image = lookup(request.id);
        if (image.isNull() && fetching && fetching(request.id))
            return false;
        CacheImageResponse::deliver(request.link, fittedImage(image, request.requestedSize));
        return true;
    }

    void fetchEnded()
    {
        std::vector<Request> still;
        for (const Request& request : std::exchange(requests, {})) {
            {
                QMutexLocker lock(&request.link->mutex);
                if (!request.link->response)
                    continue; // the engine no longer wants it
            }
            if (!answer(request))
                still.push_back(request);
        }
        requests.insert(requests.end(), still.begin(), still.end());
    }
};

QImage fittedImage(const QImage& image, const QSize& requestedSize)
{
    if (image.isNull() || requestedSize.width() <= 0 || requestedSize.height() <= 0 || image.size() == requestedSize)
        return image;
    return image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

CacheImageQmlProvider::CacheImageQmlProvider(QObject* cacheOwner, Lookup lookup, Fetching fetching,
                                             OnFetchEnded onFetchEnded)
    : m_cacheOwner(cacheOwner)
    , m_lookup(std::move(lookup))
    , m_fetching(std::move(fetching))
    , m_waiting(std::make_shared<Waiting>())
{
    m_waiting->lookup = m_lookup;
    if (!onFetchEnded)
        return; // no word of a fetch's end: a null answer is final
    m_waiting->fetching = m_fetching;
    m_context = new QObject;
    m_context->moveToThread(cacheOwner->thread());
    onFetchEnded(m_context, [waiting = m_waiting] { waiting->fetchEnded(); });
}

CacheImageQmlProvider::~CacheImageQmlProvider()
{
    if (m_context && m_context->thread() == QThread::currentThread())
        delete m_context;
    else if (m_context)
        m_context->deleteLater();
}

QQuickImageResponse* CacheImageQmlProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    auto* response = new CacheImageResponse();
    auto link = response->link();
    // Posted even from the cache's own thread: the response is not in the
    // engine's hands before this returns.
    auto ask = [cacheOwner = m_cacheOwner, waiting = m_waiting, id, requestedSize, link] {
        QMetaObject::invokeMethod(
            cacheOwner,
            [waiting, id, requestedSize, link] {
                const Waiting::Request request{id, requestedSize, link};
                if (!waiting->answer(request))
                    waiting->requests.push_back(request);
            },
            Qt::QueuedConnection);
    };
    // The engine's loader thread connects to the response only after this
    // returns, while the cache's thread answers a picture it holds at once:
    // asked from here, the answer could end before anyone listened, and the
    // engine would keep the picture loading for good, for every item that
    // shows it. So the question leaves once the loader is back in its loop.
    QThread* asking = QThread::currentThread();
    if (asking != m_cacheOwner->thread() && asking->eventDispatcher())
        QMetaObject::invokeMethod(response, ask, Qt::QueuedConnection);
    else
        ask();
    return response;
}

bool RideImageQmlProvider::isAllowedPictureUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // Plain http only from this machine itself (a local service, as the demo's).
    const bool local = scheme == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("file")
                             || scheme == QLatin1String("qrc") || local);
}

namespace {

QUrl ridePictureUrlFromId(const QString& id)
{
    return QUrl(QUrl::fromPercentEncoding(id.toUtf8()), QUrl::TolerantMode);
}

} // namespace

RideImageQmlProvider::RideImageQmlProvider()
    : CacheImageQmlProvider(
          velomira::util::RideImageProvider::instance(),
          [](const QString& id) {
              const QUrl url = ridePictureUrlFromId(id);
              if (!isAllowedPictureUrl(url))
                  return QImage();
              return velomira::util::RideImageProvider::instance()->pixmapFor(url).toImage();
          },
          [](const QString& id) { return velomira::util::RideImageProvider::instance()->isFetching(ridePictureUrlFromId(id)); },
          [](QObject* context, std::function<void()> ended) {
              QObject::connect(velomira::util::RideImageProvider::instance(),
                               &velomira::util::RideImageProvider::fetchEnded, context, std::move(ended));
          })
{
}

FlagQmlProvider::FlagQmlProvider()
    : CacheImageQmlProvider(
          &velomira::util::FlagProvider::instance(),
          [](const QString& id) { return velomira::util::FlagProvider::instance().flagFor(id).toImage(); },
          [](const QString& id) { return velomira::util::FlagProvider::instance().isFetching(id); },
          [](QObject* context, std::function<void()> ended) {
              QObject::connect(&velomira::util::FlagProvider::instance(), &velomira::util::FlagProvider::fetchEnded,
                               context, std::move(ended));
          })
{
}

void registerCatalogImageProviders(QQmlEngine* engine)
{
    if (!engine)
        return;
    engine->addImageProvider(QStringLiteral("rides"), new RideImageQmlProvider);
    engine->addImageProvider(QStringLiteral("flags"), new FlagQmlProvider);
    engine->addImageProvider(QStringLiteral("mappin"), new MapPinQmlProvider);
}

} // namespace velomira::ridudegui
