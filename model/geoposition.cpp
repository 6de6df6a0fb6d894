#include "model/geoposition.h"

#include "model/fuzzyequal.h"

const GeoPosition GeoPosition::NULL_POSITION{0.0, 0.0, QGeoCoordinate()};

GeoPosition::GeoPosition(double distance, double bearing, const QGeoCoordinate& coordinate)
    : m_distance(distance), m_bearing(bearing), m_coordinate(coordinate)
{
}

GeoPosition GeoPosition::withAltitude(double altitude) const
{
    GeoPosition copy = *this;
    copy.m_coordinate.setAltitude(altitude);
    return copy;
}

GeoPosition GeoPosition::interpolateBetween(const GeoPosition& a, const GeoPosition& b,
                                            double distance, double startBearing,
                                            double endBearing)
{
    // Two points at one distance (a duplicated track point, or a jump in the
    // source file) give no direction to interpolate in: the fraction would be
    // a division by zero.
    if (a.m_coordinate == b.m_coordinate || a.m_distance == b.m_distance)
        return a;

    const double f = (distance - a.m_distance) / (b.m_distance - a.m_distance);
    const double latitude =
        a.m_coordinate.latitude() + (b.m_coordinate.latitude() - a.m_coordinate.latitude()) * f;
    const double longitude = a.m_coordinate.longitude()
        + (b.m_coordinate.longitude() - a.m_coordinate.longitude()) * f;

    double bearing = startBearing;
    if (bearing == -1.0)
        bearing = a.m_coordinate.azimuthTo(b.m_coordinate);

    if (endBearing > -1.0 && f > 0.0) {
        double diff = endBearing - bearing;
        if (diff < -180.0)
            diff += 360.0;
        else if (diff > 180.0)
            diff -= 360.0;
        bearing = bearing + diff * f;
        if (bearing < 0.0)
            bearing += 360.0;
        else if (bearing > 360.0)
            bearing -= 360.0;
    }
    return GeoPosition(distance, bearing, QGeoCoordinate(latitude, longitude));
}

bool operator==(const GeoPosition& a, const GeoPosition& b)
{
    return velomira::model::fuzzyEqual(a.distance(), b.distance())
        && velomira::model::fuzzyEqual(a.bearing(), b.bearing())
        && a.coordinate() == b.coordinate();
}

bool operator!=(const GeoPosition& a, const GeoPosition& b)
{
    return !(a == b);
}
