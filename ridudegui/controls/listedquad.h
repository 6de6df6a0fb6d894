#pragma once

#include <QQuickWindow>
#include <QRectF>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSGTextureMaterial>

#include <algorithm>
#include <iterator>

namespace velomira::ridudegui {

// A textured rectangle as two triangles of a list, four corners and six
// indices. Mesa's software rasteriser takes such a list for one rectangle
// and draws it on its fast path, tile by tile; the usual strip of two
// triangles puts every tile along the picture's edges, and whatever lies
// under them, on its general path. The geometry must hold 4 vertices of
// TexturedPoint2D and 6 indices.
inline void makeListedQuad(QSGGeometry& geometry)
{
    geometry.setDrawingMode(QSGGeometry::DrawTriangles);
    const quint16 corners[6] = {0, 1, 2, 2, 1, 3};
    std::copy(std::begin(corners), std::end(corners), geometry.indexDataAsUShort());
}

// Lays the rectangle's corners and the part of the texture (normalised) they show.
inline void setListedQuad(QSGGeometry& geometry, const QRectF& rect, const QRectF& source)
{
    QSGGeometry::TexturedPoint2D* v = geometry.vertexDataAsTexturedPoint2D();
    v[0].set(float(rect.left()), float(rect.top()), float(source.left()), float(source.top()));
    v[1].set(float(rect.right()), float(rect.top()), float(source.right()), float(source.top()));
    v[2].set(float(rect.left()), float(rect.bottom()), float(source.left()), float(source.bottom()));
    v[3].set(float(rect.right()), float(rect.bottom()), float(source.right()), float(source.bottom()));
}

// Whether the window draws with Qt's software renderer, which leaves out
// geometry nodes with texture materials: there a picture is an image node.
inline bool drawsInSoftware(const QQuickWindow* window)
{
    const QSGRendererInterface* renderer = window ? window->rendererInterface() : nullptr;
    return renderer && renderer->graphicsApi() == QSGRendererInterface::Software;
}

// A texture drawn premultiplied on a listed quad, as an image node draws it
// otherwise: the opaque material while nothing above makes it see-through,
// the one that carries the opacity otherwise. Nodes showing one atlas with
// one filtering have equal materials, so the renderer draws them in one call.
class ListedPictureNode : public QSGGeometryNode
{
public:
    ListedPictureNode()
        : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4, 6)
    {
        makeListedQuad(m_geometry);
        setGeometry(&m_geometry);
        setOpaqueMaterial(&m_opaqueMaterial);
        setMaterial(&m_material);
    }
    ~ListedPictureNode() override
    {
        if (m_ownsTexture)
            delete m_opaqueMaterial.texture();
    }
    ListedPictureNode(const ListedPictureNode&) = delete;
    ListedPictureNode& operator=(const ListedPictureNode&) = delete;

    // A texture the node owns is deleted when another replaces it and with the node.
    void setOwnsTexture(bool owns) { m_ownsTexture = owns; }
    QSGTexture* texture() const { return m_opaqueMaterial.texture(); }

    // Shows the texture's part of its atlas, or all of it, in the rectangle.
    void show(QSGTexture* texture, const QRectF& rect, QSGTexture::Filtering filtering)
    {
        show(texture, rect, texture->normalizedTextureSubRect(), filtering);
    }

    // Shows the part of the texture given in its normalised coordinates.
    void show(QSGTexture* texture, const QRectF& rect, const QRectF& source, QSGTexture::Filtering filtering)
    {
        QSGTexture* const before = m_opaqueMaterial.texture();
        if (before != texture || m_opaqueMaterial.filtering() != filtering) {
            for (QSGOpaqueTextureMaterial* material :
                 {&m_opaqueMaterial, static_cast<QSGOpaqueTextureMaterial*>(&m_material)}) {
                material->setTexture(texture);
                material->setFiltering(filtering);
                material->setFlag(QSGMaterial::Blending, texture->hasAlphaChannel());
            }
            markDirty(DirtyMaterial);
            if (m_ownsTexture && before != texture)
                delete before;
        }
        if (rect != m_rect || source != m_sourceRect) {
            m_rect = rect;
            m_sourceRect = source;
            setListedQuad(m_geometry, rect, source);
            markDirty(DirtyGeometry);
        }
    }

private:
    QSGGeometry m_geometry;
    QSGOpaqueTextureMaterial m_opaqueMaterial;
    QSGTextureMaterial m_material;
    QRectF m_rect;
    QRectF m_sourceRect;
    bool m_ownsTexture = false;
};

} // namespace velomira::ridudegui
