#pragma once

#include "model/reallifevideo.h"

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QThread;

namespace velomira::network {
class VideoUrlChooser;
}

namespace velomira::video {

class ThumbnailCreatingVideoReader;

// Pictures of a ride for the details panes: a web ride's title image, or a
// preview frame of the video at a distance. Answers at once from disk or with
// a placeholder and makes missing pictures in the background: title images
// are downloaded, frames are grabbed on a worker thread. Files live under
// "thumbnails/vmra" and "thumbnails/previews" in the root folder.
class Thumbnailer : public QObject
{
    Q_OBJECT
public:
    enum PixmapCacheState {
        SaveAndShow = 0,
        ShowOnly = 1,
    };

    // The network access object and the chooser are borrowed.
    Thumbnailer(QNetworkAccessManager* network, velomira::network::VideoUrlChooser* chooser,
                const QString& rootFolder, QObject* parent = nullptr);
    ~Thumbnailer() override;

    QPixmap thumbnailFor(velomira::model::RealLifeVideo& rlv, std::optional<double> distance);

    // Whether a pixmap it answered is one of its stand-ins rather than the
    // ride's picture: the screens draw their own placeholder in its place,
    // sized for where it stands, since the stand-in's words shrink to
    // nothing in a small picture.
    enum class StandIn { None, Loading, Failed };
    StandIn standInOf(const QPixmap& pixmap) const;

    QString createPreviewFilePathFor(const velomira::model::RealLifeVideo& rlv, double distance) const;
    QString titleImageFilePathFor(const velomira::model::RealLifeVideo& rlv) const;

    static constexpr int TITLE_IMAGE_TIMEOUT_MS = 10000;

signals:
    void titleImagePixmapUpdated(velomira::model::RealLifeVideo rlv, QPixmap pixmap);
    void previewPixmapUpdated(velomira::model::RealLifeVideo rlv, double distance, QPixmap pixmap);

private slots:
    void onThumbnailFrameReady(velomira::model::RealLifeVideo rlv, double distance, QImage frame);

private:
    QPixmap loadTitleImageForWebRide(const velomira::model::RealLifeVideo& rlv);
    void loadTitleImageForRide(const velomira::model::RealLifeVideo& rlv, const QString& filePath);
    void saveTitleImageForWebRide(const velomira::model::RealLifeVideo& rlv, const QString& filePath, const QImage& image);
    QPixmap loadPreviewImage(const velomira::model::RealLifeVideo& rlv, double distance);
    bool doesPreviewExistsFor(const velomira::model::RealLifeVideo& rlv, double distance) const;
    QPixmap loadPreviewThumbnailFor(const velomira::model::RealLifeVideo& rlv, double distance) const;
    void saveAndEmitThumbnail(const velomira::model::RealLifeVideo& rlv, double distance, const QImage& image, PixmapCacheState state);
    QString titleImageFolder() const;
    QString previewFolder() const;

    static QPixmap createPlaceholderPixmap(const QString& text);
    static QPixmap createLoadingScreenshotPixmap();
    static QPixmap createUnableToLoadScreenshotPixmap();

    QPointer<ThumbnailCreatingVideoReader> m_reader; // lives on m_thread
    QThread* m_thread;
    QNetworkAccessManager* m_network;
    velomira::network::VideoUrlChooser* m_chooser;
    QString m_rootFolder;
    QPixmap m_loadingPixmap;
    QPixmap m_failedPixmap;
    QSet<QUrl> m_inFlight;
    QSet<QUrl> m_failed;
};

} // namespace velomira::video
