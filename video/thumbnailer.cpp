#include "video/thumbnailer.h"

#include "util/logging.h"
#include "util/net/networkpolicy.h"
#include "video/cachefilenames.h"
#include "video/thumbnailcreatingvideoreader.h"
#include "video/videourlchooser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

using velomira::model::RealLifeVideo;

namespace velomira::video {

Thumbnailer::Thumbnailer(QNetworkAccessManager* network, velomira::network::VideoUrlChooser* chooser,
                         const QString& rootFolder, QObject* parent)
    : QObject(parent)
    , m_reader(new ThumbnailCreatingVideoReader)
    , m_thread(new QThread)
    , m_network(network)
    , m_chooser(chooser)
    , m_rootFolder(rootFolder)
    , m_loadingPixmap(createLoadingScreenshotPixmap())
    , m_failedPixmap(createUnableToLoadScreenshotPixmap())
{
    // The reader is built without a parent because Qt refuses to move an object that has one to
    // another thread.
    m_reader->moveToThread(m_thread);
    // The reader emits on the worker thread; the queued connection runs the slot on this object's
    // own thread, since QPixmap belongs on the GUI thread.
    connect(m_reader, &ThumbnailCreatingVideoReader::newFrameReady, this, &Thumbnailer::onThumbnailFrameReady,
            Qt::QueuedConnection);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    m_thread->start(QThread::InheritPriority);
}

Thumbnailer::~Thumbnailer()
{
    // quit() takes effect only after the event in hand returns, so a long step can outlast the
    // one-second wait. Then neither object is deleted here: destroying a QThread that is still
    // running aborts the program.
    m_thread->quit();
    qCInfo(lcVideo) << "RIDE TEARDOWN: waiting for Thumbnailer thread (<=1000 ms)";
    QElapsedTimer clock;
    clock.start();
    const bool done = m_thread->wait(1000);
    qCInfo(lcVideo) << "RIDE TEARDOWN: Thumbnailer thread wait returned" << done << "in" << clock.elapsed() << "ms";
    if (done) {
        // The thread flushes its deferred deletes as it ends; whatever is
        // left goes with this object.
        delete m_reader.data();
        // The finished signal has also posted a deferred delete for the thread object. Deleting it
        // here drops that event, so it is not deleted twice.
        delete m_thread;
    }
}

QPixmap Thumbnailer::thumbnailFor(RealLifeVideo& rlv, std::optional<double> distance)
{
    if (!rlv.isValid())
        return m_loadingPixmap;
    // The test is on the optional and not on its value: a web ride with an explicit 0.0 gets a
    // preview, and only one without a distance gets its title image.
    if (rlv.isWebRide() && !distance) {
        qCDebug(lcPerf) << "Thumbnailer: title image requested for" << rlv.name();
        return loadTitleImageForWebRide(rlv);
    }
    const double at = distance.value_or(0.0);
    qCDebug(lcPerf) << "Thumbnailer: preview requested for" << rlv.name() << "at distance" << at;
    return loadPreviewImage(rlv, at);
}

Thumbnailer::StandIn Thumbnailer::standInOf(const QPixmap& pixmap) const
{
    if (pixmap.cacheKey() == m_loadingPixmap.cacheKey())
        return StandIn::Loading;
    if (pixmap.cacheKey() == m_failedPixmap.cacheKey())
        return StandIn::Failed;
    return StandIn::None;
}

QString Thumbnailer::titleImageFolder() const
{
    const QString folder = QStringLiteral("%1/%2").arg(m_rootFolder, QStringLiteral("thumbnails/vmra"));
    if (!QDir(folder).exists()) {
        qCDebug(lcVideo) << "Title image thumbnail folder does not exist. Creating it";
        if (!QDir().mkpath(folder))
            qCCritical(lcVideo) << "Unable to title image thumbnail folder. Title images cannot be saved";
    }
    return folder;
}

QString Thumbnailer::previewFolder() const
{
    const QString folder = QStringLiteral("%1/%2").arg(m_rootFolder, QStringLiteral("thumbnails/previews"));
    if (!QDir(folder).exists()) {
        qCDebug(lcVideo) << "Preview image thumbnail folder does not exist. Creating it";
        if (!QDir().mkpath(folder))
            qCCritical(lcVideo) << "Unable to create preview image thumbnail folder" << folder;
    }
    return folder;
}

QString Thumbnailer::titleImageFilePathFor(const RealLifeVideo& rlv) const
{
    return QStringLiteral("%1/%2").arg(titleImageFolder(), cacheFileNameForUrl(rlv.imageUrl()));
}

// Web rides are keyed by id, others by their cleaned name. The distance keeps six significant
// digits, so 12345.67 becomes "12345.7" and distances that round alike share one file. Looking up,
// loading and saving all take the path from here; a new format would leave the stored previews
// unfound.
QString Thumbnailer::createPreviewFilePathFor(const RealLifeVideo& rlv, double distance) const
{
    const QString key = rlv.isWebRide() ? QString::number(rlv.id()) : safeFileNamePart(rlv.name());
    return QStringLiteral("%1/%2").arg(previewFolder(),
                                       QStringLiteral("%1_%2.jpg").arg(key, QString::number(distance, 'g', 6)));
}

QPixmap Thumbnailer::loadTitleImageForWebRide(const RealLifeVideo& rlv)
{
    const QUrl url = rlv.imageUrl();
    // A ride the catalogue gives no picture has none to fetch.
    if (url.isEmpty() || !url.isValid() || url.scheme().isEmpty()) {
        qCDebug(lcVideo) << "Thumbnailer: no title image address for" << rlv.name();
        return m_failedPixmap;
    }
    const QString filePath = titleImageFilePathFor(rlv);
    if (QFileInfo::exists(filePath)) {
        QPixmap pixmap;
        if (pixmap.load(filePath))
            return pixmap;
        m_failed.insert(url);
        return m_failedPixmap;
    }
    // Reached only when there is no file on disk. The set lives in memory, so a failed address is
    // tried again after a restart.
    if (m_failed.contains(url))
        return m_failedPixmap;
    if (!m_inFlight.contains(url)) {
        m_inFlight.insert(url);
        loadTitleImageForRide(rlv, filePath);
    }
    return m_loadingPixmap;
}

void Thumbnailer::loadTitleImageForRide(const RealLifeVideo& rlv, const QString& filePath)
{
    const QUrl url = rlv.imageUrl();
    QNetworkRequest request(url);
    request.setTransferTimeout(TITLE_IMAGE_TIMEOUT_MS);
    QNetworkReply* reply = velomira::util::NetworkPolicy().get(*m_network, request);
    connect(reply, &QNetworkReply::finished, reply, [this, reply, rlv, url, filePath] {
        reply->deleteLater();
        // Taken out on success and failure alike, so that a picture whose file could not be saved
        // can be fetched again.
        m_inFlight.remove(url);
        QImage image;
        if (reply->error() != QNetworkReply::NoError)
            qCDebug(lcVideo) << "error loading image" << velomira::util::NetworkPolicy::errorText(reply);
        else
            image = QImage::fromData(reply->readAll());
        // A network error and a body that is no picture both end as a null image, so one test
        // covers them.
        if (image.isNull()) {
            m_failed.insert(url);
            qCWarning(lcVideo).noquote() << "Thumbnailer: title image failed to load, negative-caching for this session: "
                                         << url.toDisplayString(QUrl::RemoveQuery);
        }
        saveTitleImageForWebRide(rlv, filePath, image);
    });
}

// After a failure the signal carries a null pixmap, not m_failedPixmap as the preview signal does,
// so receivers tell it by isNull().
void Thumbnailer::saveTitleImageForWebRide(const RealLifeVideo& rlv, const QString& filePath, const QImage& image)
{
    QPixmap pixmap;
    if (!image.isNull()) {
        image.save(filePath);
        pixmap = QPixmap::fromImage(image);
    }
    emit titleImagePixmapUpdated(rlv, pixmap);
}

bool Thumbnailer::doesPreviewExistsFor(const RealLifeVideo& rlv, double distance) const
{
    const QFileInfo file(createPreviewFilePathFor(rlv, distance));
    // An empty file counts as missing, so that its preview is made again.
    return file.exists() && file.size() > 0;
}

namespace {

// Written into a stored stand-in's file, so that it reads as one when loaded again.
constexpr auto kStandInKey = "VelomiraStandIn";

} // namespace

QPixmap Thumbnailer::loadPreviewThumbnailFor(const RealLifeVideo& rlv, double distance) const
{
    const QImage image(createPreviewFilePathFor(rlv, distance));
    if (!image.text(QLatin1String(kStandInKey)).isEmpty())
        return m_failedPixmap;
    return QPixmap::fromImage(image);
}

QPixmap Thumbnailer::loadPreviewImage(const RealLifeVideo& rlv, double distance)
{
    if (doesPreviewExistsFor(rlv, distance)) {
        qCDebug(lcVideo) << "preview thumbnail already exists for" << rlv.name() << "at distance" << distance;
        return loadPreviewThumbnailFor(rlv, distance);
    }
    qCDebug(lcVideo) << "creating preview thumbnail from video for" << rlv.name() << "at distance" << distance;
    auto* reply = m_chooser->retrieveDefinitiveVideoInformation(rlv, 1, true, false);
    connect(reply, &velomira::network::VideoUrlChooserReply::finished, this, [this, reply, distance] {
        reply->deleteLater();
        if (reply->statusOk())
            m_reader->createImageForFrame(reply->rlv(), reply->completeVideoInformation(), distance);
    });
    return m_loadingPixmap;
}

void Thumbnailer::onThumbnailFrameReady(RealLifeVideo rlv, double distance, QImage frame)
{
    saveAndEmitThumbnail(rlv, distance, frame, SaveAndShow);
}

void Thumbnailer::saveAndEmitThumbnail(const RealLifeVideo& rlv, double distance, const QImage& image,
                                       PixmapCacheState state)
{
    QPixmap pixmap;
    if (!image.isNull()) {
        image.save(createPreviewFilePathFor(rlv, distance));
        pixmap = QPixmap::fromImage(image);
    } else {
        pixmap = m_failedPixmap;
        if (state == SaveAndShow) {
            QImage stored = pixmap.toImage();
            stored.setText(QLatin1String(kStandInKey), QStringLiteral("failed"));
            stored.save(createPreviewFilePathFor(rlv, distance));
        }
    }
    emit previewPixmapUpdated(rlv, distance, pixmap);
}

// A quiet picture in the place of a ride's: a slate sky over the outline of
// hills and a road, with the text small beneath, so a missing picture reads
// as "no picture" in light and dark themes alike, never as a black screen.
QPixmap Thumbnailer::createPlaceholderPixmap(const QString& text)
{
    // The shapes below are drawn in the coordinates of this fixed size. A new QPixmap has
    // undefined content, so the sky has to fill all of it before anything else is painted.
    QPixmap pixmap(1920, 1080);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 1080);
    sky.setColorAt(0.0, QColor(0x8f, 0x99, 0xa6));
    sky.setColorAt(1.0, QColor(0x6b, 0x75, 0x82));
    painter.fillRect(pixmap.rect(), sky);
    QPainterPath hills;
    hills.moveTo(0, 760);
    hills.cubicTo(300, 560, 560, 560, 820, 700);
    hills.cubicTo(1040, 820, 1260, 470, 1560, 560);
    hills.cubicTo(1760, 620, 1860, 690, 1920, 700);
    hills.lineTo(1920, 1080);
    hills.lineTo(0, 1080);
    hills.closeSubpath();
    painter.fillPath(hills, QColor(0x5d, 0x66, 0x72));
    QPainterPath road;
    road.moveTo(880, 1080);
    road.cubicTo(930, 930, 1010, 850, 1090, 780);
    road.lineTo(1120, 780);
    road.cubicTo(1080, 860, 1060, 960, 1120, 1080);
    road.closeSubpath();
    painter.fillPath(road, QColor(0x7d, 0x87, 0x93));
    QFont font = painter.font();
    font.setPointSize(40);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 200));
    painter.drawText(QRect(0, 220, 1920, 200), Qt::AlignCenter, text);
    return pixmap;
}

QPixmap Thumbnailer::createLoadingScreenshotPixmap()
{
    return createPlaceholderPixmap(tr("Loading screenshot"));
}

QPixmap Thumbnailer::createUnableToLoadScreenshotPixmap()
{
    return createPlaceholderPixmap(tr("Unable to create screenshot"));
}

} // namespace velomira::video
