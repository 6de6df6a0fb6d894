#pragma once

#include <QCache>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPixmap>
#include <QQuickImageProvider>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

namespace velomira::util {

// The one source of the small ride pictures of the catalogue: from memory,
// from the disk cache "thumbnails/vmra-thumb", or fetched in the background
// and announced by imageLoaded(). Lives on the GUI thread.
class RideImageProvider : public QObject
{
    Q_OBJECT
public:
    static RideImageProvider* instance();

    // Null while the picture is not there yet (a fetch may have started) or never will be.
    QPixmap pixmapFor(const QUrl& url);
    // A fetch of the picture is under way; imageLoaded() follows if it succeeds.
    bool isFetching(const QUrl& url) const { return m_inFlight.contains(url); }

    // The burst counters, for the summary line and for tests.
    int memoryHits() const { return m_memoryHits; }
    int diskHits() const { return m_diskHits; }
    int fetched() const { return m_fetched; }
    int failed() const { return m_failed; }

    static constexpr int MAX_HEIGHT = 320;
    static constexpr int FETCH_TIMEOUT_MS = 15000;
    static constexpr qint64 MEMORY_CACHE_BYTES = 64ll * 1024 * 1024;

signals:
    void imageLoaded(QUrl imageUrl);
    // A fetch ended, loaded or failed: isFetching() has changed.
    void fetchEnded();

public slots:
    void logBurstSummary();

private:
    RideImageProvider();
    static QUrl smallVersion(const QUrl& url);
    QString diskCacheFolder();
    void onFetchFinished(const QUrl& url, QNetworkReply* reply, const QString& diskFile);
    void countAndRestart(int& counter);
    void remember(const QUrl& url, const QPixmap& pixmap);

    QNetworkAccessManager m_network;
    QCache<QUrl, QPixmap> m_memory;
    QSet<QUrl> m_inFlight;
    QSet<QUrl> m_failedUrls;
    QString m_diskFolder;
    bool m_diskFolderReady = false;
    int m_memoryHits = 0;
    int m_diskHits = 0;
    int m_fetched = 0;
    int m_failed = 0;
    QTimer m_burstTimer;
};

// The QML image provider "rides": asks the instance on its own thread. The id
// is the picture address.
class RideQuickImageProvider : public QQuickImageProvider
{
public:
    RideQuickImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace velomira::util
