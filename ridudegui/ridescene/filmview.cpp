#include "ridudegui/ridescene/filmview.h"

#include "ridudegui/controls/listedquad.h"

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGMaterial>
#include <QSGMaterialShader>
#include <QSGRendererInterface>
#include <QSGTexture>

#include <cstring>
#include <memory>
#include <utility>

namespace velomira::ridudegui {

namespace {

// The image format of a picture drawn here; invalid for one drawn elsewhere.
QImage::Format imageFormatOf(const QVideoFrame& frame)
{
    switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_BGRA8888:
        return QImage::Format_ARGB32;
    case QVideoFrameFormat::Format_BGRX8888:
        return QImage::Format_RGB32;
    case QVideoFrameFormat::Format_RGBA8888:
        return QImage::Format_RGBA8888;
    case QVideoFrameFormat::Format_RGBX8888:
        return QImage::Format_RGBX8888;
    default:
        return QImage::Format_Invalid;
    }
}

bool isRgb(const QVideoFrame& frame)
{
    return imageFormatOf(frame) != QImage::Format_Invalid;
}

// The mapped picture's memory as an image, without a copy; null for a format drawn elsewhere.
QImage wrapped(const QVideoFrame& frame)
{
    const QImage::Format format = imageFormatOf(frame);
    if (format == QImage::Format_Invalid)
        return {};
    return QImage(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), format);
}

bool isOpaque(const QVideoFrame& frame)
{
    const QImage::Format format = imageFormatOf(frame);
    return format == QImage::Format_RGB32 || format == QImage::Format_RGBX8888;
}

// An opaque picture written over what lies under it, without blending: the
// film is the scene's lowest layer and, drawn without a depth buffer, would
// otherwise be blended at every pixel, which a software rasteriser pays for
// by reading the window's pixels back. Qt's own shaders for an opaque texture.
class UnblendedPictureMaterial : public QSGMaterial
{
public:
    UnblendedPictureMaterial() = default;
    QSGMaterialType* type() const override
    {
        static QSGMaterialType type;
        return &type;
    }
    QSGMaterialShader* createShader(QSGRendererInterface::RenderMode) const override;
    int compare(const QSGMaterial* other) const override
    {
        const auto* that = static_cast<const UnblendedPictureMaterial*>(other);
        return texture == that->texture ? 0 : texture < that->texture ? -1 : 1;
    }

    QSGTexture* texture = nullptr;
};

class UnblendedPictureShader : public QSGMaterialShader
{
public:
    UnblendedPictureShader()
    {
        setShaderFileName(VertexStage, QStringLiteral(":/qt-project.org/scenegraph/shaders_ng/opaquetexture.vert.qsb"));
        setShaderFileName(FragmentStage,
                          QStringLiteral(":/qt-project.org/scenegraph/shaders_ng/opaquetexture.frag.qsb"));
        setFlag(UpdatesGraphicsPipelineState);
    }
    bool updateUniformData(RenderState& state, QSGMaterial*, QSGMaterial*) override
    {
        if (!state.isMatrixDirty())
            return false;
        const QMatrix4x4 matrix = state.combinedMatrix();
        std::memcpy(state.uniformData()->data(), matrix.constData(), 64);
        return true;
    }
    void updateSampledImage(RenderState& state, int binding, QSGTexture** texture, QSGMaterial* material,
                            QSGMaterial*) override
    {
        auto* picture = static_cast<UnblendedPictureMaterial*>(material);
        if (binding != 1 || !picture->texture)
            return;
        picture->texture->commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
        *texture = picture->texture;
    }
    bool updateGraphicsPipelineState(RenderState&, GraphicsPipelineState* pipeline, QSGMaterial*, QSGMaterial*) override
    {
        pipeline->blendEnable = false;
        return true;
    }
};

QSGMaterialShader* UnblendedPictureMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new UnblendedPictureShader;
}

// The picture's quad: where it lies and the part of the texture it shows.
class UnblendedPictureNode : public QSGGeometryNode
{
public:
    UnblendedPictureNode()
        : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4, 6)
    {
        makeListedQuad(m_geometry);
        setGeometry(&m_geometry);
        setMaterial(&m_material);
    }
    void setTexture(QSGTexture* texture)
    {
        m_material.texture = texture;
        markDirty(DirtyMaterial);
    }
    void setRects(const QRectF& rect, const QRectF& source, QSize pictureSize)
    {
        const QRectF normalised(source.x() / pictureSize.width(), source.y() / pictureSize.height(),
                                source.width() / pictureSize.width(), source.height() / pictureSize.height());
        if (rect == m_rect && normalised == m_source)
            return;
        m_rect = rect;
        m_source = normalised;
        setListedQuad(m_geometry, rect, normalised);
        markDirty(DirtyGeometry);
    }

private:
    QSGGeometry m_geometry;
    UnblendedPictureMaterial m_material;
    QRectF m_rect;
    QRectF m_source;
};

// The picture drawn, its texture and the frame whose memory the texture is
// uploaded from: all go together. An opaque picture on a renderer with
// shaders is drawn by an UnblendedPictureNode, any other by an image node.
class FilmNode : public QSGNode
{
public:
    explicit FilmNode(QSGImageNode* image)
        : image(image)
    {
        appendChildNode(image);
    }
    explicit FilmNode(UnblendedPictureNode* unblended)
        : unblended(unblended)
    {
        appendChildNode(unblended);
    }
    ~FilmNode() override
    {
        QSGNode* child = image ? static_cast<QSGNode*>(image) : unblended;
        removeChildNode(child);
        delete child;
    }

    // False, with the picture before kept, when this one cannot be drawn.
    bool show(const QVideoFrame& picture, QQuickWindow* window)
    {
        QVideoFrame mapped = picture;
        if (!mapped.map(QVideoFrame::ReadOnly))
            return false;
        // A fresh texture for every picture: the one drawn last may still be
        // in use by the frame before, and a new one waits for nothing.
        std::unique_ptr<QSGTexture> made(window->createTextureFromImage(wrapped(mapped)));
        if (!made) {
            mapped.unmap();
            return false;
        }
        if (image)
            image->setTexture(made.get());
        else
            unblended->setTexture(made.get());
        texture = std::move(made);
        if (frame.isMapped())
            frame.unmap();
        frame = mapped;
        return true;
    }

    QSGImageNode* const image = nullptr;
    UnblendedPictureNode* const unblended = nullptr;
    std::unique_ptr<QSGTexture> texture;
    QVideoFrame frame;
};

} // namespace

FilmView::FilmView(QQuickItem* parent)
    : QQuickItem(parent)
    , m_sink(new QVideoSink(this))
{
    setFlag(ItemHasContents, true);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &FilmView::onFrame);
}

bool FilmView::isSoftwareRasteriser(const QByteArray& rendererName)
{
    const QByteArray name = rendererName.toLower();
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"}) {
        if (name.contains(software))
            return true;
    }
    return false;
}

void FilmView::setYuvSink(QVideoSink* sink)
{
    if (sink == m_yuvSink)
        return;
    m_yuvSink = sink;
    emit yuvSinkChanged();
}

void FilmView::setCropped(bool cropped)
{
    if (cropped == m_cropped)
        return;
    m_cropped = cropped;
    placePicture();
    emit croppedChanged();
}

void FilmView::onFrame(const QVideoFrame& frame)
{
    const bool yuv = frame.isValid() && !isRgb(frame);
    // An empty frame clears both.
    if ((yuv || !frame.isValid()) && m_yuvSink)
        m_yuvSink->setVideoFrame(frame);
    const QSize size = frame.isValid() ? frame.size() : QSize();
    if (size != m_pictureSize) {
        m_pictureSize = size;
        placePicture();
        emit sourceRectChanged();
    }
    if (!yuv || m_frame.isValid()) {
        m_frame = yuv ? QVideoFrame() : frame;
        m_frameChanged = true;
        update();
    }
    if (yuv != m_showsYuv) {
        m_showsYuv = yuv;
        emit showsYuvChanged();
    }
}

void FilmView::placePicture()
{
    QRectF rect;
    if (!m_pictureSize.isEmpty() && width() > 0 && height() > 0) {
        const QSizeF fitted =
            QSizeF(m_pictureSize).scaled(size(), m_cropped ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        rect = QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    }
    if (rect == m_contentRect)
        return;
    m_contentRect = rect;
    update();
    emit contentRectChanged();
}

void FilmView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        placePicture();
}

void FilmView::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // The first sync in a window tells which renderer draws it.
    if (change == ItemSceneChange && value.window) {
        m_rendererKnown = false;
        update();
    }
}

bool FilmView::drawsInSoftware()
{
    QSGRendererInterface* renderer = window()->rendererInterface();
    if (!renderer)
        return false;
    if (renderer->graphicsApi() == QSGRendererInterface::Software)
        return true;
    if (renderer->graphicsApi() != QSGRendererInterface::OpenGL)
        return false;
    auto* context =
        static_cast<QOpenGLContext*>(renderer->getResource(window(), QSGRendererInterface::OpenGLContextResource));
    if (!context || QOpenGLContext::currentContext() != context)
        return false;
    const auto* name = context->functions()->glGetString(GL_RENDERER);
    return name && isSoftwareRasteriser(QByteArray(reinterpret_cast<const char*>(name)));
}

QSGNode* FilmView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    if (!std::exchange(m_rendererKnown, true)) {
        // The GUI thread waits meanwhile; the player is told on it.
        QMetaObject::invokeMethod(
            this,
            [this, software = drawsInSoftware()] {
                if (software == m_rgbPictures)
                    return;
                m_rgbPictures = software;
                emit rgbPicturesChanged();
            },
            Qt::QueuedConnection);
    }
    auto* node = static_cast<FilmNode*>(oldNode);
    if (!m_frame.isValid() || m_contentRect.isEmpty()) {
        delete node;
        return nullptr;
    }
    const bool unblended =
        isOpaque(m_frame) && QSGRendererInterface::isApiRhiBased(window()->rendererInterface()->graphicsApi());
    if (node && unblended != (node->unblended != nullptr)) {
        delete node;
        node = nullptr;
    }
    if (!node) {
        if (unblended) {
            node = new FilmNode(new UnblendedPictureNode);
        } else {
            node = new FilmNode(window()->createImageNode());
            node->image->setFiltering(QSGTexture::Linear);
        }
        m_frameChanged = true;
    }
    if (std::exchange(m_frameChanged, false) && !node->show(m_frame, window()) && !node->texture) {
        delete node;
        return nullptr;
    }
    const QRectF item = boundingRect();
    const QRectF shown = m_contentRect.intersected(item);
    // The part of the picture that falls on the item.
    const double scale = m_pictureSize.width() / m_contentRect.width();
    const QRectF source((shown.x() - m_contentRect.x()) * scale, (shown.y() - m_contentRect.y()) * scale,
                        shown.width() * scale, shown.height() * scale);
    if (node->image) {
        node->image->setRect(shown);
        node->image->setSourceRect(source);
    } else {
        // The sampler is made from the texture's own filtering.
        node->texture->setFiltering(QSGTexture::Linear);
        node->unblended->setRects(shown, source, m_pictureSize);
    }
    return node;
}

} // namespace velomira::ridudegui
