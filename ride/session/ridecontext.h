/*
 * Holds the state of a mounted ride and tells its owner by signals how the ride goes on. The owner
 * fills in the public queue fields, calls start() and shows the screen it gets back. Pauses are
 * reported by rideInterrupted() and rideResumed(). A queue segment that ends sends its figures if
 * it was saved, then segmentEnded(), and last rideStopped(), after which the context may be
 * deleted.
 */
#pragma once

#include "config/activitymetrics.h"
#include "config/saveduserprofile.h"
#include "model/activitysummary.h"
#include "model/competitor.h"
#include "model/ridestartmodel.h"
#include "model/videoinformation.h"
#include "ride/session/ridesessionservices.h"
#include "ride/session/trainerlinks.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QThread;
class QTimer;

namespace velomira::sensor {
class ISensorHub;
}
namespace velomira::network {
class LiveSessionManager;
}

namespace velomira::ride {

class Race;
class RideScreen;
class Run;

// One mounted ride, a single ride or a segment of a ride queue: the run, the
// live figures, the race on its own thread, the ride screen, the stop dialogs
// and the warnings, from start() until the owner deletes it after rideStopped().
class RideContext : public QObject
{
    Q_OBJECT

public:
    // The hubs and the trainer links belong to the caller; any may be null. The
    // parent also becomes the parent of the ride screen and of background savers.
    RideContext(const velomira::model::RideStartModel& startModel, velomira::sensor::ISensorHub* antHub,
                velomira::sensor::ISensorHub* bleHub, const TrainerLinks& trainerLinks,
                velomira::network::LiveSessionManager& liveSessionManager, RideServices& services,
                const velomira::config::FullUserProfile& profile, QObject* parent, bool externalHost);
    ~RideContext() override;

    // Null means the ride was refused or no screen could be made. The screen becomes a child of
    // the parent given to the constructor.
    RideScreen* start();

    // Null until start() has passed its checks; the same goes for metrics().
    Run* run() const { return m_run; }
    velomira::config::ActivityMetrics* metrics() const { return m_metrics; }

    // Set by the code that mounts a queue segment, before start().
    bool queueMode = false;
    // Decides whether the finish line opens the card with the countdown or the end of the activity
    // closes the last segment.
    bool hasNextSegment = false;
    std::optional<velomira::config::QueueFigures> queueBase;
    int queueSegmentNumber = 0;
    // 0 leaves the segment numbers out of the card's title.
    int queueSegmentCount = 0;
    QString queueNextRideName;

    QString buildSegmentSummary() const;

public slots:
    void handleStopRideRequest();
    void onStopRequested();
    void onActivityFinished();
    // The argument is not looked at; reaching the line is enough.
    void onSegmentFinishLine(bool riddenToEnd);
    void onBoundaryContinue();
    void onBoundaryEnd();
    void onBoundarySkip();
    // Only the first call has an effect, and without a run there is none.
    void endSegment(bool endQueue, bool save);

signals:
    void rideStopped();
    void activitySaverCreated(velomira::ride::RideSaverInterface* saver);
    void segmentEnded(bool endQueueRequested);
    // This and the next two signals are sent only for a saved segment, and before segmentEnded().
    void segmentTotals(double distanceMeters, double elevationGainMeters, qlonglong durationSeconds, int averagePower);
    void segmentRide(int rideId, QString rideName, bool rateable);
    void segmentFigures(velomira::config::QueueFigures figures);
    void skipNextRequested();
    // Followed by rideResumed() if the rider cancels the stop, otherwise by the end of the ride.
    void rideInterrupted();
    void rideResumed();
    void pacerActivated(int powerWatts);
    void pacerDeactivated();
    void pacerPowerChanged(int powerWatts);

private slots:
    void onActivityReceived(velomira::model::ActivitySummary rideSummary, std::vector<velomira::model::ActivitySample> samples);
    void onCompleteVideoInformationReceived(velomira::model::VideoInformation videoInformation);
    void onPacerToggled();
    void increasePacerPower();
    void decreasePacerPower();
    void onBoundaryTick();
    void onStopRunHandled(bool ended);
    void onQueueStopAnswered(int answer);

private:
    void showNotAuthenticatedUser();
    bool isNoSensorProfileConfigured() const;
    void showNoSensorProfileConfigured();
    void setUpRace();
    void setUpVideoWidget();
    void setUpSignalsAndSlots();
    void loadCompetitors();
    void requestCompetitorActivity(const velomira::model::ActivitySummary& summary, int attempt);
    void watchTrainerSetup();
    void showTrainerNotSetUp(const QString& trainerName);
    void logRideLoading();
    void logRideStarted();
    void setPacerPower(int powerWatts);
    bool raceMovesWithTime() const;
    void keepRaceMoving();
    void replayDeferredEvents();
    void startWarningTimer(const QString& name, int milliseconds, std::function<void()> action);
    static QString competitorKey(const velomira::model::ActivitySummary& summary);

    bool m_trainerWatchInstalled = false;
    bool m_trainerWarningGiven = false;
    Run* m_run = nullptr;
    velomira::config::ActivityMetrics* m_metrics = nullptr;
    // Guarded, because the parent owns the screen and may delete it before this object.
    QPointer<RideScreen> m_rideScreen;
    velomira::sensor::ISensorHub* m_antHub = nullptr;
    velomira::sensor::ISensorHub* m_bleHub = nullptr;
    TrainerLinks m_trainerLinks;
    velomira::network::LiveSessionManager& m_liveSessionManager;
    RideServices& m_services;
    velomira::config::FullUserProfile m_profile;
    bool m_boundaryShowing = false;
    int m_boundaryCountdown = 5;
    bool m_segmentEnded = false;
    // Not reset after it stops: non-null also means that the card has been opened once.
    QTimer* m_boundaryTimer = nullptr;
    bool m_externalHost = true;
    velomira::model::RideStartModel m_startModel;
    Race* m_race = nullptr;
    QThread* m_raceThread = nullptr;
    std::map<QString, velomira::model::Competitor> m_competitorsAwaitingDownload;
    int m_competitorCount = 0;
    // Live riders in the race now, never below 0; as long as there are some, the clock keeps
    // running for them.
    int m_liveCompetitors = 0;
    bool m_pacerActive = false;
    // Watts; kept while the coach is switched off.
    int m_pacerPower = 0;
    // True while a stop question is open. In a queue, the finish line and the end of the activity
    // are then noted in the two flags below and handled if the rider cancels.
    bool m_stopDialogOpen = false;
    bool m_finishLineDeferred = false;
    bool m_activityFinishedDeferred = false;
};

} // namespace velomira::ride
