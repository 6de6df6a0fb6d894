/*
 * Declares the abstract link between a ride and its screen: slots carry the ride's state to the
 * screen, and signals carry the rider's requests back. The slots are pure virtual, so a concrete
 * screen has to implement each of them.
 */
#pragma once

#include "model/competitor.h"
#include "model/pointofinterest.h"
#include "model/raceposition.h"
#include "model/ranking.h"
#include "model/ridephysics.h"
#include "model/videoinformation.h"

#include <QObject>
#include <QString>

namespace velomira::model {
// A forward declaration is enough, as the class is used here only by reference.
class Simulation;
}

namespace velomira::ride {

// What the ride context feeds to and hears from the ride screen host.
class RideScreen : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setSimulation(velomira::model::Simulation& simulation) = 0;

public slots:
    virtual void setPositionForCompetitor(velomira::model::Competitor competitor, velomira::model::RacePosition position,
                                          velomira::model::RacePosition next) = 0;
    virtual void setCompetitorRemoved(velomira::model::Competitor competitor) = 0;
    virtual void setRanking(velomira::model::Ranking ranking) = 0;
    virtual void setRoadSurface(velomira::model::RoadSurface roadSurface) = 0;
    virtual void showPacerActivated(int watts) = 0;
    virtual void showPacerDeactivated() = 0;
    virtual void showPacerPowerChanged(int watts) = 0;
    virtual void displayPointOfInterest(velomira::model::PointOfInterest pointOfInterest) = 0;
    virtual void showSensorNotResponding(QString names) = 0;
    virtual void showTrainerNotSetUp(QString trainerName) = 0;
    // The ride's auto-save stopped being written: a crash now would lose the rest of the ride.
    virtual void showCrashProtectionLost(QString reason) = 0;
    // After showCrashProtectionLost(): the auto-save holds the whole ride again.
    virtual void showCrashProtectionRestored() = 0;
    virtual void showQueueBoundary(QString title, QString summary, QString nextText, int seconds, bool canSkip) = 0;
    virtual void setQueueBoundaryCountdown(int seconds) = 0;
    virtual void hideQueueBoundary() = 0;
    virtual void pauseVideo() = 0;
    virtual void restoreSceneKeyboardFocus() = 0;
    virtual void checkSaveRideViewSettings() = 0;

signals:
    // Carries no step size; Run's method of the same name hands such a request to its Sensors.
    void increaseFixedPower();
    void decreaseFixedPower();
    void coachToggled();
    void increasePacerPower();
    void decreasePacerPower();
    // Run::setVideoInformation() takes the same type and keeps it for the end-of-ride dialog.
    void openingVideo(velomira::model::VideoInformation videoInformation);
    // A request, not a decision: Run::handleStopRun() opens a dialog first, and its answer can let
    // the ride go on.
    void activityStopRequested();
    void queueBoundaryContinue();
    void queueBoundaryEnd();
    void queueBoundarySkip();
};

} // namespace velomira::ride
