#pragma once

#include <QRectF>
#include <QSGGeometry>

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

} // namespace velomira::ridudegui
