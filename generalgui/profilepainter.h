#pragma once

#include "model/profile.h"
#include "model/unitconverter.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QRect>

#include <optional>

class QPainter;

namespace velomira::generalgui {

// Paints a ride's elevation profile: segments coloured by their slope,
// dashed altitude lines, distance lines with labels along the top and,
// optionally, a translucent band over one course of the ride.
class ProfilePainter : public QObject
{
    Q_OBJECT

public:
    explicit ProfilePainter(QObject* parent = nullptr);

    void paintProfileWithMarkersForWholeRlv(QPainter& painter, const velomira::model::Profile& profile,
                                            const QRect& rect) const;
    void paintProfileWithoutMarkersForWholeRlv(QPainter& painter, const velomira::model::Profile& profile,
                                               const QRect& rect) const;
    void paintProfileWithHighLight(QPainter& painter, const velomira::model::Profile& profile, double startDistance,
                                   double endDistance, const QRect& rect, const QBrush& brush) const;
    void paintProfileWithMarkers(QPainter& painter, const velomira::model::Profile& profile, const QRect& rect,
                                 const velomira::model::Range& distanceRange, double distanceOffset,
                                 const velomira::model::Range& altitudeRange,
                                 const std::optional<QFont>& font = std::nullopt) const;
    void paintMarkers(QPainter& painter, const QRect& rect, const velomira::model::Range& distanceRange,
                      double distanceOffset, const velomira::model::Range& altitudeRange,
                      const std::optional<QFont>& font = std::nullopt) const;
    void drawProfilePixmap(QPainter& painter, const QRect& rect, const velomira::model::Profile& profile,
                           const velomira::model::Range& distanceRange,
                           const velomira::model::Range& altitudeRange) const;
    void drawDistanceMarkers(QPainter& painter, const QRect& rect, double low, double high,
                             double distanceOffset) const;
    void drawAltitudeMarkers(QPainter& painter, const QRect& rect, const velomira::model::Range& altitudeRange) const;

    double determineDistanceMarkers(double distanceSpan, int width) const;
    double determineAltitudeMarkers(double altitudeSpan) const;

    static QColor slopeColor(double slope);

    bool fillBackground = true;
    // One colour for the whole chart instead of the slope colours, where
    // labels are drawn over it and must read on it; invalid: by slope.
    QColor profileColor;
    // The ground each distance and altitude label is drawn on, so that it
    // reads over the slope colours and a course's band; invalid: the labels
    // stand straight on the chart.
    QColor labelGround;

private:
    void drawLabel(QPainter& painter, const QRectF& box, const QString& label) const;
    QString distanceLabel(double distance) const;
    QString altitudeLabel(double altitude) const;

    velomira::model::UnitConverter m_unitConverter;
};


// The training-zone colour of a power given as a fraction of the rider's FTP.
QColor colorForRelativePower(double ratio);

} // namespace velomira::generalgui
