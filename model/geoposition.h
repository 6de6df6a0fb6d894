#pragma once

#include <QGeoCoordinate>
#include <QMetaType>

// A point of a ride's route: how far along the ride it lies, the direction of
// travel there (degrees clockwise from north, -1 when unknown) and its map
// coordinate.
class GeoPosition
{
    Q_GADGET
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate)
    Q_PROPERTY(double bearing READ bearing)

public:
    // Stands for the absence of a position.
    static const GeoPosition NULL_POSITION;

    GeoPosition() = default;
    GeoPosition(double distance, double bearing, const QGeoCoordinate& coordinate);

    double distance() const { return m_distance; }
    double bearing() const { return m_bearing; }
    QGeoCoordinate coordinate() const { return m_coordinate; }
    double altitude() const { return m_coordinate.altitude(); }
    bool isValid() const { return m_coordinate.isValid(); }

    GeoPosition withAltitude(double altitude) const;

    // The position at distance between a and b; a bearing of exactly -1 for
    // startBearing means "take the azimuth from a to b", and an endBearing
    // above -1 is blended in by the fraction covered.
    static GeoPosition interpolateBetween(const GeoPosition& a, const GeoPosition& b,
                                          double distance, double startBearing,
                                          double endBearing);

private:
    double m_distance = 0.0;
    double m_bearing = 0.0;
    QGeoCoordinate m_coordinate;
};

bool operator==(const GeoPosition& a, const GeoPosition& b);
bool operator!=(const GeoPosition& a, const GeoPosition& b);

Q_DECLARE_METATYPE(GeoPosition)
