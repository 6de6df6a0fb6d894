#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QSGTextureProvider>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// An item's cached layer drawn over the window as two triangles of a list,
// which Mesa's software rasteriser takes for one rectangle: it then blends
// only the layer's own pixels, where the usual strip of two triangles puts
// every tile along the picture's edges, and the video under them, on its
// general path. Set as the layer's effect (`layer.effect: LayerPicture {}`);
// the layer still draws its item only when the item changes. Under the
// software renderer it is the usual image node.
class LayerPicture : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The layer's texture provider; the layer sets it.
    Q_PROPERTY(QObject* source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit LayerPicture(QQuickItem* parent = nullptr);

    QObject* source() const;
    void setSource(QObject* source);

signals:
    void sourceChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QPointer<QQuickItem> m_source;
    // Read and written in the scene graph's sync only.
    QPointer<QSGTextureProvider> m_watchedProvider;
};

} // namespace velomira::ridudegui
