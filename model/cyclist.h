#pragma once

#include "model/geoposition.h"

#include <QObject>

namespace velomira::model {

// The rider's live state in one ride. The simulation moves it; sensor values
// arrive through the slots. Every setter emits, even when the value is unchanged,
// because listeners count updates (the sampler, the live figures).
class Cyclist : public QObject {
    Q_OBJECT

public:
    Cyclist(double riderWeight, double bikeWeight, QObject* parent = nullptr);

    int heartRate() const { return m_heartRate; }
    int cadence() const { return m_cadence; }
    int power() const { return m_power; }
    int pedalBalance() const { return m_pedalBalance; }
    double speed() const { return m_speed; }
    double distanceOnTrack() const { return m_distanceOnTrack; }
    double distanceTravelled() const { return m_distanceTravelled; }
    double altitude() const { return m_altitude; }
    const GeoPosition& geoPosition() const { return m_geoPosition; }
    int nrOfLapsDone() const { return m_nrOfLapsDone; }
    double totalWeight() const { return m_riderWeight + m_bikeWeight; }

signals:
    void heartRateChanged(int heartRate);
    void cadenceChanged(int cadence);
    void powerChanged(int power);
    void pedalBalanceChanged(int leftPercent);
    void speedChanged(double speed);
    void distanceOnTrackChanged(double distanceOnTrack);
    void distanceTravelledChanged(double distanceTravelled);
    void distanceInRideChanged(double distanceOnRide);
    void altitudeChanged(double altitude);
    void geoPositionChanged(const GeoPosition& geoPosition);
    void startFinishPassed(int nrOfLapsDone);

public slots:
    void setHeartRate(int heartRate);
    void setCadence(int cadence);
    void setPower(int power);
    void setBalance(int leftPercent);
    // A move backwards along the track is a pass of the start/finish line.
    void setDistanceOnTrack(double distanceOnTrack);
    void resetDistanceOnTrack(double startDistance);
    void increaseDistanceTravelled(double deltaMeters);
    void resetDistanceInRideToZero();
    void setAltitude(double altitude);
    void setSpeed(double speed);
    void setGeoPosition(const GeoPosition& position);

private:
    double m_riderWeight;
    double m_bikeWeight;
    int m_heartRate = -1;
    int m_cadence = -1;
    int m_power = 0;
    int m_pedalBalance = -1;
    double m_speed = 0.0;
    double m_distanceOnTrack = 0.0;
    double m_distanceTravelled = 0.0;
    double m_distanceInRide = 0.0;
    double m_altitude = 0.0;
    GeoPosition m_geoPosition;
    int m_nrOfLapsDone = 0;
};

} // namespace velomira::model
