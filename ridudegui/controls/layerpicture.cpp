/*
 * Shows the texture of another item's layer in a scene graph node of its own. Each sync takes the
 * source's current texture and puts it into a child of one root node: an image node under the
 * software renderer, a ListedPictureNode otherwise. The root refreshes the layer before each
 * frame, and a watched provider signal brings the item back when the texture is replaced.
 */
#include "layerpicture.h"

#include "ridudegui/controls/listedquad.h"

#include <QQuickWindow>
#include <QSGDynamicTexture>
#include <QSGImageNode>
#include <QSGTextureProvider>

namespace velomira::ridudegui {

namespace {

// Holds the picture's node and has the layer draw its item again, before
// the frame that shows it, as the layer's usual node does.
class LayerPictureRoot : public QSGNode
{
public:
    // Without this flag the renderer would not call preprocess().
    LayerPictureRoot() { setFlag(UsePreprocess); }

    QSGTexture* texture = nullptr;

    void preprocess() override
    {
        auto* layer = qobject_cast<QSGDynamicTexture*>(texture);
        // The child is marked only when the layer really drew something new, so an unchanged
        // source causes no extra work.
        if (layer && layer->updateTexture() && firstChild())
            firstChild()->markDirty(DirtyMaterial);
    }
};

} // namespace

LayerPicture::LayerPicture(QQuickItem* parent)
    : QQuickItem(parent)
{
    // Without this flag updatePaintNode() is not called.
    setFlag(ItemHasContents);
}

QObject* LayerPicture::source() const
{
    return m_source;
}

void LayerPicture::setSource(QObject* source)
{
    auto* item = qobject_cast<QQuickItem*>(source);
    if (item == m_source)
        return;
    m_source = item;
    update();
    emit sourceChanged();
}

void LayerPicture::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move needs no new node contents, as the rectangle is in the item's own coordinates.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode* LayerPicture::updatePaintNode(QSGNode* node, UpdatePaintNodeData*)
{
    QSGTextureProvider* provider = m_source && m_source->isTextureProvider() ? m_source->textureProvider() : nullptr;
    QSGTexture* texture = provider ? provider->texture() : nullptr;
    if (provider != m_watchedProvider) {
        // A provider whose texture comes only after this first sync, or is
        // replaced, calls for this item to take it.
        if (m_watchedProvider)
            disconnect(m_watchedProvider, nullptr, this, nullptr);
        m_watchedProvider = provider;
        // Queued, so that update() runs from the item's event loop and not inside the rendering
        // step that changed the texture.
        if (provider)
            connect(provider, &QSGTextureProvider::textureChanged, this, &QQuickItem::update, Qt::QueuedConnection);
    }
    // Returning null after deleting the node tells the scene graph that there is nothing to draw;
    // a later sync builds a new root.
    if (!texture || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    const QSGTexture::Filtering filtering = m_source->smooth() ? QSGTexture::Linear : QSGTexture::Nearest;
    const QRectF rect = boundingRect();
    auto* root = static_cast<LayerPictureRoot*>(node);
    if (!root)
        root = new LayerPictureRoot;
    // Set anew on each sync, because preprocess() uses this pointer and the provider may have
    // changed its texture.
    root->texture = texture;
    if (drawsInSoftware(window())) {
        auto* image = static_cast<QSGImageNode*>(root->firstChild());
        if (!image) {
            image = window()->createImageNode();
            root->appendChildNode(image);
        }
        image->setTexture(texture);
        image->setFiltering(filtering);
        image->setRect(rect);
        // The source rectangle is in texture pixels, the target rectangle in item units, so the
        // whole texture is stretched over the item.
        image->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
        // This renderer's layer leaves the mirroring to the node that shows it.
        const int mirroring = m_source->property("textureMirroring").toInt();
        image->setTextureCoordinatesTransform(
            QSGImageNode::TextureCoordinatesTransformMode(((mirroring & 1) ? QSGImageNode::MirrorHorizontally : 0)
                                                          | ((mirroring & 2) ? QSGImageNode::MirrorVertically : 0)));
        return root;
    }
    auto* picture = static_cast<ListedPictureNode*>(root->firstChild());
    if (!picture) {
        picture = new ListedPictureNode;
        root->appendChildNode(picture);
    }
    picture->show(texture, rect, filtering);
    return root;
}

} // namespace velomira::ridudegui
