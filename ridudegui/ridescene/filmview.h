#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// The ride's film. A picture in a 32-bit RGB format is drawn here as a plain
// texture, scaled without turning, which a software rasteriser draws on its
// fast paths; any other picture goes on to `yuvSink`, a Qt video output laid
// under this item, which converts its colours on the graphics card. Once the
// window is seen to draw on a software rasteriser, `rgbPictures` asks the
// player for RGB pictures. The picture keeps its aspect ratio: fitted into
// the item, or filling it and cut (the fill modes of a VideoOutput).
class FilmView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVideoSink* videoSink READ videoSink CONSTANT)
    Q_PROPERTY(QVideoSink* yuvSink READ yuvSink WRITE setYuvSink NOTIFY yuvSinkChanged)
    Q_PROPERTY(bool cropped READ cropped WRITE setCropped NOTIFY croppedChanged)
    // The picture's own size, at (0, 0); empty before the first picture.
    Q_PROPERTY(QRectF sourceRect READ sourceRect NOTIFY sourceRectChanged)
    // Where the picture lies on the item; larger than the item when cut.
    Q_PROPERTY(QRectF contentRect READ contentRect NOTIFY contentRectChanged)
    // Whether the picture shown last went to `yuvSink`.
    Q_PROPERTY(bool showsYuv READ showsYuv NOTIFY showsYuvChanged)
    Q_PROPERTY(bool rgbPictures READ rgbPictures NOTIFY rgbPicturesChanged)

public:
    explicit FilmView(QQuickItem* parent = nullptr);

    // As a VideoOutput gives it, to a player that asks.
    Q_INVOKABLE QVideoSink* videoSink() const { return m_sink; }
    QVideoSink* yuvSink() const { return m_yuvSink; }
    void setYuvSink(QVideoSink* sink);
    bool cropped() const { return m_cropped; }
    void setCropped(bool cropped);
    QRectF sourceRect() const { return QRectF(QPointF(0, 0), QSizeF(m_pictureSize)); }
    QRectF contentRect() const { return m_contentRect; }
    bool showsYuv() const { return m_showsYuv; }
    bool rgbPictures() const { return m_rgbPictures; }

    // Whether the renderer's name is that of a rasteriser running on the processor.
    static bool isSoftwareRasteriser(const QByteArray& rendererName);

signals:
    void yuvSinkChanged();
    void croppedChanged();
    void sourceRectChanged();
    void contentRectChanged();
    void showsYuvChanged();
    void rgbPicturesChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void onFrame(const QVideoFrame& frame);
    void placePicture();
    // Render thread: whether the window's renderer runs on the processor.
    bool drawsInSoftware();

    QVideoSink* m_sink;
    QPointer<QVideoSink> m_yuvSink;
    bool m_cropped = false;
    QSize m_pictureSize;
    QRectF m_contentRect;
    bool m_showsYuv = false;
    bool m_rgbPictures = false;
    // The picture to draw next (GUI thread; read while it waits on the sync).
    QVideoFrame m_frame;
    bool m_frameChanged = false;
    // Render thread: whether the renderer was read in this window.
    bool m_rendererKnown = false;
};

} // namespace velomira::ridudegui
