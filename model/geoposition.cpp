#include "model/geoposition.h"

#include "model/fuzzyequal.h"

#include <QtMath>

#include <cmath>

namespace velomira::model {

namespace {

bool isValidLatitude(double latitude)
{
    return !std::isnan(latitude) && latitude >= -90.0 && latitude <= 90.0;
}

bool isValidLongitude(double longitude)
{
    return !std::isnan(longitude) && longitude >= -180.0 && longitude <= 180.0;
}

// Two unknown values are equal; otherwise the relative comparison.
bool sameCoordinateValue(double x, double y)
{
    return (std::isnan(x) && std::isnan(y)) || velomira::model::fuzzyEqual(x, y);
}

} // namespace

const GeoPosition GeoPosition::NULL_POSITION{0.0, 0.0, QGeoCoordinate()};

GeoPosition::GeoPosition(double distance, double bearing, const QGeoCoordinate& coordinate)
    : m_distance(distance), m_bearing(bearing), m_latitude(coordinate.latitude()),
      m_longitude(coordinate.longitude()), m_altitude(coordinate.altitude())
{
}

QGeoCoordinate GeoPosition::coordinate() const
{
    // The setters store any value, so even a coordinate that is not valid
    // (an altitude without a place) comes back as it went in.
    QGeoCoordinate coordinate;
    coordinate.setLatitude(m_latitude);
    coordinate.setLongitude(m_longitude);
    coordinate.setAltitude(m_altitude);
    return coordinate;
}

bool GeoPosition::isValid() const
{
    return isValidLatitude(m_latitude) && isValidLongitude(m_longitude);
}

GeoPosition GeoPosition::withAltitude(double altitude) const
{
    GeoPosition copy = *this;
    copy.m_altitude = altitude;
    return copy;
}

double GeoPosition::azimuthTo(const GeoPosition& other) const
{
    if (!isValid() || !other.isValid())
        return 0.0;

    // The great-circle initial bearing, with QGeoCoordinate's own steps and
    // rounding, so that both give the same bearing for the same points.
    const double dlon = qDegreesToRadians(other.m_longitude - m_longitude);
    const double lat1 = qDegreesToRadians(m_latitude);
    const double lat2 = qDegreesToRadians(other.m_latitude);
    const double sinLat1 = std::sin(lat1);
    const double cosLat1 = std::cos(lat1);
    const double sinLat2 = std::sin(lat2);
    const double cosLat2 = std::cos(lat2);

    const double y = std::sin(dlon) * cosLat2;
    const double x = cosLat1 * sinLat2 - sinLat1 * cosLat2 * std::cos(dlon);

    const double azimuth = qRadiansToDegrees(std::atan2(y, x)) + 360.0;
    double whole;
    const double fraction = std::modf(azimuth, &whole);
    return static_cast<double>((static_cast<int>(whole) + 360) % 360) + fraction;
}

bool GeoPosition::hasSameCoordinate(const GeoPosition& other) const
{
    if (!sameCoordinateValue(m_latitude, other.m_latitude))
        return false;
    // At a pole every longitude is the same place.
    const bool atPole = m_latitude == 90.0 || m_latitude == -90.0;
    if (!atPole && !sameCoordinateValue(m_longitude, other.m_longitude))
        return false;
    return sameCoordinateValue(m_altitude, other.m_altitude);
}

GeoPosition GeoPosition::interpolateBetween(const GeoPosition& a, const GeoPosition& b,
                                            double distance, double startBearing,
                                            double endBearing)
{
    // Two points at one distance (a duplicated track point, or a jump in the
    // source file) give no direction to interpolate in: the fraction would be
    // a division by zero.
    if (a.hasSameCoordinate(b) || a.m_distance == b.m_distance)
        return a;

    const double f = (distance - a.m_distance) / (b.m_distance - a.m_distance);
    const double latitude = a.m_latitude + (b.m_latitude - a.m_latitude) * f;
    const double longitude = a.m_longitude + (b.m_longitude - a.m_longitude) * f;

    double bearing = startBearing;
    if (bearing == -1.0)
        bearing = a.azimuthTo(b);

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

    GeoPosition result;
    result.m_distance = distance;
    result.m_bearing = bearing;
    // Like QGeoCoordinate(latitude, longitude): no altitude, and a place off
    // the globe is no place at all.
    if (isValidLatitude(latitude) && isValidLongitude(longitude)) {
        result.m_latitude = latitude;
        result.m_longitude = longitude;
    }
    return result;
}

bool operator==(const GeoPosition& a, const GeoPosition& b)
{
    return velomira::model::fuzzyEqual(a.distance(), b.distance())
        && velomira::model::fuzzyEqual(a.bearing(), b.bearing()) && a.hasSameCoordinate(b);
}

bool operator!=(const GeoPosition& a, const GeoPosition& b)
{
    return !(a == b);
}

} // namespace velomira::model
