#pragma once

#include <QGeoCoordinate>
#include <QMetaType>

#include <limits>

namespace velomira::model {

// A point of a ride's route: how far along the ride it lies, the direction of
// travel there (degrees clockwise from north, -1 when unknown) and its map
// coordinate.
//
// The coordinate is kept as three plain doubles, stored as QGeoCoordinate
// stores them, and a QGeoCoordinate is built only when one is asked for: the
// simulation makes a position every tick, and each QGeoCoordinate costs an
// allocation. Validity, equality and azimuths answer as QGeoCoordinate does.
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
    QGeoCoordinate coordinate() const;
    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    double altitude() const { return m_altitude; }
    bool isValid() const;

    GeoPosition withAltitude(double altitude) const;

    // QGeoCoordinate::azimuthTo between the two coordinates: 0 when either is
    // not valid.
    double azimuthTo(const GeoPosition& other) const;

    // The position at distance between a and b; a bearing of exactly -1 for
    // startBearing means "take the azimuth from a to b", and an endBearing
    // above -1 is blended in by the fraction covered.
    static GeoPosition interpolateBetween(const GeoPosition& a, const GeoPosition& b,
                                          double distance, double startBearing,
                                          double endBearing);

private:
    friend bool operator==(const GeoPosition& a, const GeoPosition& b);

    // The coordinates alone, compared as QGeoCoordinate compares them.
    bool hasSameCoordinate(const GeoPosition& other) const;

    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    double m_distance = 0.0;
    double m_bearing = 0.0;
    double m_latitude = NaN;
    double m_longitude = NaN;
    double m_altitude = NaN;
};

bool operator==(const GeoPosition& a, const GeoPosition& b);
bool operator!=(const GeoPosition& a, const GeoPosition& b);

} // namespace velomira::model

Q_DECLARE_METATYPE(velomira::model::GeoPosition)
