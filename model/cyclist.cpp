/*
 * Keeps the live state of a rider and announces it by signals. Each setter stores first and emits
 * afterwards, even if the value is unchanged, so receivers must not rely on a real change.
 */
#include "model/cyclist.h"

namespace velomira::model {

Cyclist::Cyclist(double riderWeight, double bikeWeight, QObject* parent)
    : QObject(parent), m_riderWeight(riderWeight), m_bikeWeight(bikeWeight)
{
}

void Cyclist::setHeartRate(int heartRate)
{
    m_heartRate = heartRate;
    emit heartRateChanged(m_heartRate);
}

void Cyclist::setCadence(int cadence)
{
    m_cadence = cadence;
    emit cadenceChanged(m_cadence);
}

void Cyclist::setPower(int power)
{
    m_power = power;
    emit powerChanged(m_power);
}

void Cyclist::setBalance(int leftPercent)
{
    m_pedalBalance = leftPercent;
    emit pedalBalanceChanged(m_pedalBalance);
}

void Cyclist::setDistanceOnTrack(double distanceOnTrack)
{
    // A position lower than the last means that start/finish was passed: 398 m followed by 3 m
    // adds a lap. The lap signal goes out while m_distanceOnTrack still holds 398.
    if (distanceOnTrack < m_distanceOnTrack) {
        ++m_nrOfLapsDone;
        emit startFinishPassed(m_nrOfLapsDone);
    }
    m_distanceOnTrack = distanceOnTrack;
    emit distanceOnTrackChanged(m_distanceOnTrack);
}

void Cyclist::resetDistanceOnTrack(double startDistance)
{
    setDistanceOnTrack(startDistance);
}

// Feeds two totals with one step; resetDistanceInRideToZero() clears just the second. During the
// first signal the second total does not yet include the step.
void Cyclist::increaseDistanceTravelled(double deltaMeters)
{
    m_distanceTravelled += deltaMeters;
    emit distanceTravelledChanged(m_distanceTravelled);
    m_distanceInRide += deltaMeters;
    emit distanceInRideChanged(m_distanceInRide);
}

void Cyclist::resetDistanceInRideToZero()
{
    m_distanceInRide = 0.0;
    emit distanceInRideChanged(m_distanceInRide);
}

void Cyclist::setAltitude(double altitude)
{
    m_altitude = altitude;
    emit altitudeChanged(m_altitude);
}

void Cyclist::setSpeed(double speed)
{
    m_speed = speed;
    emit speedChanged(m_speed);
}

void Cyclist::setGeoPosition(const GeoPosition& position)
{
    m_geoPosition = position;
    emit geoPositionChanged(m_geoPosition);
}

} // namespace velomira::model
