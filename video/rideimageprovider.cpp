/*
 * Serves small ride pictures by address, trying memory, then the disk folder, then a background
 * fetch. A miss returns a null pixmap at once; onFetchFinished() later stores the picture in both
 * caches and emits imageLoaded(), upon which the caller asks again. An address is in m_inFlight
 * while its fetch runs and moves to m_failedUrls if that fails, so it is not fetched twice at a
 * time nor again after a failure. The QML adapter at the end forwards its requests to the
 * provider's own thread and waits for the answer.
 */
#include "video/rideimageprovider.h"

#include "util/logging.h"
#include "util/net/networkpolicy.h"
#include "video/cachefilenames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QThread>

#include <utility>

namespace velomira::util {

namespace {

// Scales down only, keeping the proportions: 960x640 becomes 480x320, while a picture 200 high
// comes back as it is.
QImage limitHeight(const QImage& image)
{
    if (image.height() <= RideImageProvider::MAX_HEIGHT)
        return image;
    return image.scaledToHeight(RideImageProvider::MAX_HEIGHT, Qt::SmoothTransformation);
}

// Cost in bytes, the unit of the memory cache's limit: 480x320 at 32 bits costs 614400, so about
// 109 such pictures fit into 64 MiB. QCache refuses an object that costs more than the whole
// limit, hence the upper clamp; the lower one gives even an empty pixmap a cost.
int pixmapCost(const QPixmap& pixmap)
{
    const qint64 bytes = qint64(pixmap.width()) * pixmap.height() * std::max(pixmap.depth(), 8) / 8;
    return int(std::clamp<qint64>(bytes, 1, RideImageProvider::MEMORY_CACHE_BYTES));
}

RideImageProvider* sharedRideImageProvider = nullptr;

void deleteSharedRideImageProvider()
{
    delete std::exchange(sharedRideImageProvider, nullptr);
}

} // namespace

RideImageProvider* RideImageProvider::instance()
{
    static RideImageProvider* provider = [] {
        auto* p = new RideImageProvider;
        // Gone with the application, so no network object outlives its
        // thread; and first thing in its end, while it still is: its network
        // thread's last events still reach an application.
        if (QCoreApplication::instance()) {
            sharedRideImageProvider = p;
            // Without an application there is no end to hook into, and the provider then stays
            // until the process ends.
            qAddPostRoutine(deleteSharedRideImageProvider);
        }
        return p;
    }();
    return provider;
}

RideImageProvider::RideImageProvider()
{
    m_memory.setMaxCost(qsizetype(MEMORY_CACHE_BYTES));
    m_burstTimer.setSingleShot(true);
    // Each counted result restarts this timer, so the summary comes three seconds after the last
    // one of a burst.
    m_burstTimer.setInterval(3000);
    connect(&m_burstTimer, &QTimer::timeout, this, &RideImageProvider::logBurstSummary);
}

QUrl RideImageProvider::smallVersion(const QUrl& url)
{
    QString text = url.toString();
    text.replace(QLatin1String("/Images/lowres/"), QLatin1String("/Images/thumb/"));
    return QUrl(text);
}

QString RideImageProvider::diskCacheFolder()
{
    if (!m_diskFolderReady) {
        // Set before the folder is made, so a failure is logged once. The path is returned all the
        // same; saving then fails and pictures stay in memory only.
        m_diskFolderReady = true;
        m_diskFolder = QStringLiteral("%1/%2").arg(QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
                                                   QStringLiteral("thumbnails/vmra-thumb"));
        if (!QDir().mkpath(m_diskFolder))
            qCCritical(lcUtil, "RideImageProvider: failed to create disk cache dir %s",
                       qPrintable(QFileInfo(m_diskFolder).absoluteFilePath()));
    }
    return m_diskFolder;
}

void RideImageProvider::countAndRestart(int& counter)
{
    ++counter;
    m_burstTimer.start();
}

void RideImageProvider::remember(const QUrl& url, const QPixmap& pixmap)
{
    // The cache owns this heap copy and deletes it when newer entries need the room.
    m_memory.insert(url, new QPixmap(pixmap), pixmapCost(pixmap));
}

QPixmap RideImageProvider::pixmapFor(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return {};
    // Nothing takes an address out of this set, so one failed fetch keeps its picture blank for
    // the provider's lifetime.
    if (m_failedUrls.contains(url))
        return {};
    if (const QPixmap* cached = m_memory.object(url)) {
        countAndRestart(m_memoryHits);
        // Returned by value, because a later insert may evict the cached object.
        return *cached;
    }

    // Memory is keyed by the address asked for, the disk file by its thumb form, so the lowres and
    // thumb addresses of one picture share a file.
    const QUrl small = smallVersion(url);
    const QString diskFile = QStringLiteral("%1/%2").arg(diskCacheFolder(), velomira::video::cacheFileNameForUrl(small));
    if (QFileInfo::exists(diskFile)) {
        const QImage image(diskFile);
        if (!image.isNull()) {
            const QPixmap pixmap = QPixmap::fromImage(limitHeight(image));
            remember(url, pixmap);
            countAndRestart(m_diskHits);
            return pixmap;
        }
        // Falls through to the fetch, whose save writes over the unreadable file.
        qCDebug(lcUtil) << "RideImageProvider: corrupt disk cache entry, refetching" << diskFile;
    }
    if (m_inFlight.contains(url))
        return {};

    m_inFlight.insert(url);
    QNetworkRequest request(small);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, true);
    request.setTransferTimeout(FETCH_TIMEOUT_MS);
    QNetworkReply* reply = velomira::util::NetworkPolicy().get(m_network, request);
    connect(reply, &QNetworkReply::finished, this, [this, url, reply, diskFile] { onFetchFinished(url, reply, diskFile); });
    return {};
}

void RideImageProvider::onFetchFinished(const QUrl& url, QNetworkReply* reply, const QString& diskFile)
{
    // The reply is still emitting finished() here, so it may only be deleted later.
    reply->deleteLater();
    m_inFlight.remove(url);
    struct EndAnnouncer
    {
        // The destructor announces the end on every return path. By then the address has left
        // m_inFlight, so a slot that calls isFetching() gets false; after a success it runs behind
        // imageLoaded().
        RideImageProvider* provider;
        ~EndAnnouncer() { emit provider->fetchEnded(); }
    } announceEnd{this};
    const QString shownUrl = url.toDisplayString(QUrl::RemoveQuery);
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcUtil) << "RideImageProvider:" << shownUrl << "fetch failed:"
                        << velomira::util::NetworkPolicy::errorText(reply);
        m_failedUrls.insert(url);
        countAndRestart(m_failed);
        return;
    }
    const QImage decoded = QImage::fromData(reply->readAll());
    if (decoded.isNull()) {
        qCDebug(lcUtil) << "RideImageProvider:" << shownUrl << "decoded empty image";
        m_failedUrls.insert(url);
        countAndRestart(m_failed);
        return;
    }
    const QImage image = limitHeight(decoded);
    // Saved after scaling, so a later disk hit needs no second reduction. A failed save costs only
    // the disk copy.
    if (!image.save(diskFile))
        qCDebug(lcUtil) << "RideImageProvider: failed to save disk cache for" << shownUrl << "to" << diskFile;
    remember(url, QPixmap::fromImage(image));
    countAndRestart(m_fetched);
    emit imageLoaded(url);
}

void RideImageProvider::logBurstSummary()
{
    const int total = m_memoryHits + m_diskHits + m_fetched + m_failed;
    if (total == 0)
        return;
    if (m_failed == 0)
        qCDebug(lcUtil, "RideImageProvider: %d thumbnails -- %d memory, %d disk, %d fetched, 0 failed", total,
                m_memoryHits, m_diskHits, m_fetched);
    else
        qCWarning(lcUtil, "RideImageProvider: %d thumbnails -- %d memory, %d disk, %d fetched, %d FAILED", total,
                  m_memoryHits, m_diskHits, m_fetched, m_failed);
    // The counters cover one burst, so the public getters also fall back to zero here.
    m_memoryHits = m_diskHits = m_fetched = m_failed = 0;
}

RideQuickImageProvider::RideQuickImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage RideQuickImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    RideImageProvider* provider = RideImageProvider::instance();
    const QUrl url(id);
    QImage image;
    // Captures locals by reference, which holds because both ways of calling it below return only
    // after it has run.
    auto ask = [&] { image = provider->pixmapFor(url).toImage(); };
    // A blocking queued call to one's own thread would dead-lock.
    if (QThread::currentThread() == provider->thread())
        ask();
    else
        QMetaObject::invokeMethod(provider, ask, Qt::BlockingQueuedConnection);
    // Reports the size before the scaling below. Fitting keeps the proportions: 480x320 asked for
    // at 240x240 gives 240x160.
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.isValid() && requestedSize != image.size())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace velomira::util
