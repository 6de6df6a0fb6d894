#pragma once

#include "model/pointofinterest.h"
#include "model/reallifevideo.h"
#include "model/unitconverter.h"
#include "ride/session/ridequantityprinter.h"

#include <QList>
#include <QObject>

#include <vector>

namespace velomira::ride {

class PoiApiClient;

// Announces the points of interest of a ride once each, as the rider passes
// them; for web rides the points come from the web service, with markers
// counting down to the top of each climb.
class PointOfInterestManager : public QObject
{
    Q_OBJECT

public:
    PointOfInterestManager(const velomira::model::RealLifeVideo& ride, QObject* parent = nullptr);

    QList<velomira::model::PointOfInterest> pointsOfInterest() const { return m_pointsOfInterest; }

    QList<velomira::model::PointOfInterest>
    generatePoisWithClimbMarkers(std::vector<velomira::model::PointOfInterest> points) const;
    QList<velomira::model::PointOfInterest> createMarkersForClimb(const velomira::model::PointOfInterest& bottom,
                                                                  const velomira::model::PointOfInterest& top) const;
    QString descriptionForCompleteClimb(const velomira::model::PointOfInterest& bottom,
                                        const velomira::model::PointOfInterest& top) const;

public slots:
    void loadPoi(velomira::ride::PoiApiClient& apiClient);
    void setDistance(double distanceOnTrack);

signals:
    void showPoiMessage(velomira::model::PointOfInterest pointOfInterest);

private:
    // A copy shares the ride's data, so the manager cannot outlive what it reads.
    velomira::model::RealLifeVideo m_ride;
    QList<velomira::model::PointOfInterest> m_pointsOfInterest;
    velomira::model::PointOfInterest m_lastShownPoint;
    double m_lastDistance = 0.0;
    velomira::model::UnitConverter m_unitConverter;
    RideQuantityPrinter m_quantityPrinter;
};

} // namespace velomira::ride
