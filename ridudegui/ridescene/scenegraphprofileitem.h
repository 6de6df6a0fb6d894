#pragma once

#include "model/profile.h"

#include <QColor>
#include <QQuickItem>
#include <QRectF>
#include <QSGGeometry>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <vector>

namespace velomira::ridudegui {

// An elevation profile as slope-coloured triangles under one transform. The
// triangles are in metres and built once per profile and scale: a band is
// one to two device pixels wide at the scale shown, or wider where the
// profile's points are further apart, so the whole of a long ride is a band
// a pixel, not thousands of slivers that the renderer takes through its
// every stage at each frame. The node holds only the bands of a stretch
// around the range shown (the whole profile when it is all shown): moving
// within that stretch, or a resize that keeps the scale within half and
// double, only changes the matrix, and the renderer, which lays its batches
// anew whenever a node comes or goes anywhere in the window, takes up a
// stretch's few hundred bands instead of the whole ride's.
//
// The item is the sheet those bands are drawn on: as wide as its stretch and
// cached in a texture, which is drawn again only when the bands, the scale,
// the altitude range or the place shown change. Following the rider within
// the stretch only moves the item, by whole device pixels, so the window
// draws one quad for the chart instead of its thousands of thin triangles.
class SceneGraphProfileItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr float floorAltitude = -413.0f;
    static constexpr std::size_t maxBands = 10922;

    explicit SceneGraphProfileItem(QQuickItem* parent = nullptr);

    velomira::model::Range distanceRange() const { return m_distanceRange; }
    // Where the chart is shown, in its parent's coordinates; the item itself
    // reaches over its whole stretch, and the parent clips it to that.
    QRectF view() const { return m_view; }
    void setView(const QRectF& view);
    velomira::model::Range altitudeRange() const { return m_altitudeRange; }
    const std::vector<QSGGeometry::ColoredPoint2D>& vertices() const { return m_vertices; }
    // How many times the node took bands anew: once per stretch, not per step.
    int geometryUploads() const { return m_geometryUploads.load(); }

    // The colour of a band from its slope in percent: blue downhill through
    // green on the flat to red and violet on the steepest climbs.
    static QColor colorForSlope(double slope);

signals:
    void distanceRangeChanged(velomira::model::Range distanceRange);
    void altitudeRangeChanged(velomira::model::Range altitudeRange);
    void profileChanged(velomira::model::Profile profile);

public slots:
    void setProfile(velomira::model::Profile profile);
    void setDistanceAndAltitudeRange(velomira::model::Range distanceRange, velomira::model::Range altitudeRange);

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void fillPoints();
    // The narrowest band worth drawing at the scale shown, in metres: a power
    // of two of them, so that the bands are built again only when the scale
    // halves or doubles, not with every resize.
    double narrowestBandShown() const;
    // Builds the bands again when the scale shown wants other ones; true if it did.
    bool fitBandsToScale();
    void addPolygon(QPointF left, QPointF right, const QColor& leftColour, const QColor& rightColour);
    // The smoothed top edge: for each band two triangles from its top to
    // `rise` metres above it, fading out.
    std::vector<QSGGeometry::ColoredPoint2D> edgeOf(double rise) const;
    // Chooses the bands the node holds for the range shown; a new choice is sent at the next frame.
    void chooseStretch();
    // Lays the sheet under the range shown: moves it when only the range's
    // start moved within the stretch, draws it anew otherwise.
    void placeSheet();
    // Has the sheet's layer shown by a LayerPicture, which Mesa's software
    // rasteriser draws as one rectangle; it needs the QML engine of the
    // scene the chart stands in.
    void showSheetAsListedQuad();

    // What the sheet was drawn for; any change of it draws the sheet again.
    struct Drawn
    {
        std::size_t firstBand = 0;
        std::size_t endBand = 0;
        double length = 0.0;
        velomira::model::Range altitudes;
        QRectF view;
        QPointF viewInScene;
        qreal ratio = 0.0;
        bool operator==(const Drawn&) const = default;
    };


    velomira::model::Range m_distanceRange;
    velomira::model::Range m_altitudeRange;
    velomira::model::Profile m_profile;
    std::vector<QSGGeometry::ColoredPoint2D> m_vertices;
    // The narrowest band the bands were built for; 0 before the first.
    double m_narrowestBand = 0.0;
    double m_edgeRise = -1.0;
    bool m_geometryDirty = true;
    // The stretch the node holds, its window length, and its bands [m_firstBand, m_endBand).
    velomira::model::Range m_stretch;
    double m_stretchWindow = 0.0;
    std::size_t m_firstBand = 0;
    std::size_t m_endBand = 0;
    std::atomic<int> m_geometryUploads{0};
    QRectF m_view;
    Drawn m_drawn;
    bool m_redraw = true;
    QObject* m_sheetPicture = nullptr;
    // The sheet as last drawn: the start of the range shown then, where the
    // item stood, and the point and scale of the node's matrix.
    double m_drawnLow = 0.0;
    QPointF m_drawnPosition;
    double m_sheetLow = 0.0;
    QPointF m_origin;
    QPointF m_scale;
};

} // namespace velomira::ridudegui
