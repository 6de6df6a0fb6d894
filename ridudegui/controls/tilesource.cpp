#include "ridudegui/controls/tilesource.h"

#include "util/logging.h"
#include "util/net/networkpolicy.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace velomira::ridudegui {

namespace {

std::atomic_bool loopbackHttpAllowed{false};

// What may be written down of a tile address: everything but its query,
// where the key travels.
QString shown(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

} // namespace

TileSource::TileSource(QString cacheFolder, qint64 byteBudget, QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_cacheFolder(std::move(cacheFolder))
    , m_byteBudget(byteBudget)
{
}

TileSource::~TileSource() = default;

void TileSource::setService(const QString& tileHost, const QString& key)
{
    m_host = tileHost.trimmed();
    while (m_host.endsWith(QLatin1Char('/')))
        m_host.chop(1);
    m_key = key.trimmed();
}

void TileSource::setLoopbackHttpAllowedForTesting(bool allowed)
{
    loopbackHttpAllowed = allowed;
}

bool TileSource::isAllowedTileAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return loopbackHttpAllowed && scheme == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

QUrl TileSource::addressOf(const Tile& tile) const
{
    QUrl url(QStringLiteral("%1/maps/%2/256/%3/%4/%5.png").arg(m_host, tile.style).arg(tile.z).arg(tile.x).arg(tile.y));
    url.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(m_key)));
    return url;
}

QString TileSource::fileOf(const Tile& tile) const
{
    return QStringLiteral("%1/%2/%3/%4/%5.png").arg(m_cacheFolder, tile.style).arg(tile.z).arg(tile.x).arg(tile.y);
}

QImage TileSource::tile(const Tile& tile)
{
    static const QRegularExpression plainStyle(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!plainStyle.match(tile.style).hasMatch() || tile.z < 0 || tile.x < 0 || tile.y < 0) {
        fail(tile, tr("Map tile of style \"%1\" at %2/%3/%4 is not a tile")
                       .arg(tile.style)
                       .arg(tile.z)
                       .arg(tile.x)
                       .arg(tile.y));
        return {};
    }
    const QString file = fileOf(tile);
    if (QFileInfo::exists(file)) {
        QImage image(file);
        if (!image.isNull())
            return image;
    }
    if (m_inFlight.contains(file))
        return {};
    const QUrl url = addressOf(tile);
    if (!isAllowedTileAddress(url)) {
        fail(tile, tr("Map tiles are only fetched over https: %1").arg(shown(url)));
        return {};
    }
    m_inFlight.insert(file);
    // A map painted on the render thread asks from there; the reply is made
    // and owned on the thread of the network manager.
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(
            this, [this, url, tile] { fetch(url, tile); }, Qt::QueuedConnection);
    else
        fetch(url, tile);
    return {};
}

void TileSource::fetch(const QUrl& url, const Tile& tile)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(15000);
    QNetworkReply* reply = velomira::util::NetworkPolicy().get(*m_network, request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, tile] { onFinished(reply, tile); });
}

void TileSource::onFinished(QNetworkReply* reply, const Tile& tile)
{
    reply->deleteLater();
    const QString file = fileOf(tile);
    m_inFlight.remove(file);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        // The reply's own error text repeats the whole address, key included.
        fail(tile, tr("Map tile %1 could not be fetched (status %2)").arg(shown(reply->url())).arg(status));
        return;
    }
    const QByteArray bytes = reply->readAll();
    if (QImage::fromData(bytes).isNull()) {
        fail(tile, tr("Map tile %1 is not a picture").arg(shown(reply->url())));
        return;
    }
    scanCache();
    QDir().mkpath(QFileInfo(file).absolutePath());
    const qint64 before = QFileInfo(file).size();
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit()) {
        m_cachedBytes += bytes.size() - before;
        keepWithinBudget();
    } else {
        qCWarning(lcGui).noquote() << "Map tile: could not store" << file;
    }
    emit tileReady(tile.style, tile.z, tile.x, tile.y);
}

void TileSource::fail(const Tile& tile, const QString& error)
{
    m_lastError = error;
    qCWarning(lcGui).noquote() << error;
    emit tileFailed(tile.style, tile.z, tile.x, tile.y);
}

void TileSource::scanCache()
{
    if (m_scanned)
        return;
    m_scanned = true;
    m_cachedBytes = 0;
    QDirIterator it(m_cacheFolder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        m_cachedBytes += it.fileInfo().size();
    }
}

void TileSource::keepWithinBudget()
{
    if (m_cachedBytes <= m_byteBudget)
        return;
    std::vector<QFileInfo> files;
    QDirIterator it(m_cacheFolder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.push_back(it.fileInfo());
    }
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    for (const QFileInfo& info : files) {
        if (m_cachedBytes <= m_byteBudget)
            break;
        if (QFile::remove(info.absoluteFilePath()))
            m_cachedBytes -= info.size();
    }
}

QString ApiKeys::maptilerApiKey() const
{
    return QSettings().value(QLatin1String(kTileKeySetting)).toString();
}

QString ApiKeys::tileHost() const
{
    return QSettings().value(QLatin1String(kTileHostSetting)).toString();
}

} // namespace velomira::ridudegui
