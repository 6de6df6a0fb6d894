#pragma once

#include "config/activitymetrics.h"
#include "config/saveduserprofile.h"
#include "model/activitysummary.h"
#include "model/ridestartmodel.h"
#include "model/simulation.h"
#include "model/videoinformation.h"
#include "ride/session/actuators.h"
#include "ride/session/ridescreen.h"
#include "ride/session/ridesessionservices.h"
#include "ridudegui/hud/ridehudcontrol.h"
#include "ridudegui/panels/racecompetitors.h"
#include "ridudegui/ridescene/sceneobjects.h"
#include "video/playbackhealthmonitor.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velomira::video {
class VideoPlayer;
}
namespace velomira::network {
class VideoUrlChooserReply;
}
namespace velomira::ride {
class WorkoutPlayer;
}
namespace velomira::util {
class ScreenSaverBlocker;
}

namespace velomira::ridudegui {

// What the ride scene host asks of the rest of the application.
struct RideSceneServices
{
    velomira::config::VelomiraSettings* settings = nullptr;
    // Where the ride's video comes from; the host deletes the reply. Null, or
    // a null reply: the video never arrives and the load watchdog tells the rider.
    std::function<velomira::network::VideoUrlChooserReply*(const velomira::model::RealLifeVideo&)> retrieveVideoInformation;
    // The stored quality's label and the downloaded file's, when they differ.
    std::function<std::optional<std::pair<QString, QString>>(const velomira::model::RealLifeVideo&)>
        downloadedResolutionMismatch;
    // The activities recorded on a web ride: calls back once, on the GUI thread,
    // with whether the request succeeded, the ride answered for and the summaries.
    using ActivitiesAnswer =
        std::function<void(bool ok, velomira::model::RealLifeVideo rlv, std::vector<velomira::model::ActivitySummary>)>;
    std::function<void(const velomira::model::RealLifeVideo&, const velomira::model::Course&, int userId,
                       ActivitiesAnswer)>
        retrieveActivitiesForRide;
    // The activities recorded on a local ride's course.
    std::function<std::vector<velomira::model::ActivitySummary>(const velomira::model::RealLifeVideo&,
                                                                const velomira::model::Course&)>
        localActivities;
    // A pre-downloaded copy that returned no data, to be removed after the ride.
    std::function<void(int rideId, int videoFileId)> reportUnreadableDownload;
    // Remote log lines of video trouble; the application's remote log when empty.
    std::function<void(const QString& text, int rideId, int videoFileId)> logLine;
    // Keeps the display awake for the ride; not done when false (tests).
    bool blockScreenSaver = true;
};

// The native host of one ride's scene: it owns the scene's back-end objects,
// hands them to the scene it names, keeps the video in step with the
// rider and turns the ride's events into messages on the screen.
class QuickVideoWidget : public velomira::ride::RideScreen
{
    Q_OBJECT

public:
    QuickVideoWidget(const RideSceneServices& services, velomira::ride::Actuators& actuators,
                     velomira::config::ActivityMetrics& metrics, const velomira::model::RideStartModel& startModel,
                     const velomira::config::FullUserProfile& profile, velomira::ride::WorkoutPlayer* workoutPlayer,
                     QObject* parent = nullptr);
    ~QuickVideoWidget() override;

    RideGuiControl& guiControl() { return m_guiControl; }
    RideWrapper& rideWrapper() { return m_rideWrapper; }
    VideoPlayerWrapper* videoBridge() const { return m_videoBridge; }
    RaceCompetitors& raceCompetitors() { return m_raceCompetitors; }
    velomira::video::VideoPlayer* currentPlayer() const { return m_currentPlayer; }
    velomira::video::VideoPlayer* preparedPlayer() const { return m_preparedPlayer; }
    QString finishPositionText() const { return m_finishPositionText; }

    // The scene's root properties: the objects it shows, by the names it reads.
    Q_INVOKABLE QVariantMap rideSceneProperties();
    Q_INVOKABLE QUrl rideSceneUrl() const;
    void showFinishedRideWithPosition(QTime finishTime, const std::vector<velomira::model::ActivitySummary>& activities);
    // The notice over the video when the ride's auto-save stopped being written.
    static QString crashProtectionLostText(const QString& reason);
    static QString crashProtectionRestoredText();

signals:
    void queueTotalsShownChanged(bool shown);
    void toggleFullscreen();

public slots:
    void setQueueBadgeText(const QString& text);
    void setQueueTotalsShown(bool shown);
    void setQueueProgress(int current, int total);

    void setSimulation(velomira::model::Simulation& simulation) override;
    void setPositionForCompetitor(velomira::model::Competitor competitor, velomira::model::RacePosition position,
                                  velomira::model::RacePosition next) override;
    void setCompetitorRemoved(velomira::model::Competitor competitor) override;
    void setRanking(velomira::model::Ranking ranking) override;
    void setRoadSurface(velomira::model::RoadSurface roadSurface) override;
    void showPacerActivated(int watts) override;
    void showPacerDeactivated() override;
    void showPacerPowerChanged(int watts) override;
    void displayPointOfInterest(velomira::model::PointOfInterest pointOfInterest) override;
    void showSensorNotResponding(QString names) override;
    void showTrainerNotSetUp(QString trainerName) override;
    void showCrashProtectionLost(QString reason) override;
    void showCrashProtectionRestored() override;
    void showQueueBoundary(QString title, QString summary, QString nextText, int seconds, bool canSkip) override;
    void setQueueBoundaryCountdown(int seconds) override;
    void hideQueueBoundary() override;
    void pauseVideo() override;
    void restoreSceneKeyboardFocus() override;
    void checkSaveRideViewSettings() override;

    void setDistanceOnTrack(double distance);
    void showStartWarmUpMessage();
    void onNoPowerData();
    void onWarmupStarted();
    void onRiderIdle(std::chrono::seconds remainingIdleSeconds, velomira::model::SimulationState simulationState);

private slots:
    void startLoadingVideo();
    void onCompleteVideoFileInformationReceived(velomira::model::RealLifeVideo rlv,
                                                velomira::model::VideoInformation completeVideoInformation);
    void onCompleteVideoFileInformationError(velomira::model::RealLifeVideo rlv, QString errorString);
    void onInitialBufferingPercentageChanged(int percentage);
    void onVideoLoadStalled();
    void showVideoLoadProblemMessage();
    void showStartRiding();
    void showFinishedRide(bool riddenToEnd);
    void showActuatorModeChange(velomira::ride::ActuatorMode mode);
    void showErgModeUnavailable();
    void showActuatorTargetPowerChange(int targetPower);
    void onTrainerControlProblemChanged(bool problem);
    void showTrainerControlWarning();

private:
    void setupVideoPlayer();
    void followRiderWithVideo(double distance);
    void onPictureDelivered();
    void onPublishTick();
    void publishFigures();
    using DebugFigureSetter = void (DebugItemObject::*)(int);
    void holdDebugFigure(DebugFigureSetter setter, int value);
    void connectVideoPlayerSignals();
    velomira::video::VideoPlayer* setupNextVideoPlayer();
    void switchVideoPlayer();
    void onKey(Qt::Key key);
    void onDownloadBufferLow();
    void onDownloadBufferOk();
    void onPlaybackHealthChanged(velomira::video::PlaybackHealthMonitor::State state, qlonglong dwellMs);
    void onPlaybackHealthRecovered(velomira::video::PlaybackHealthMonitor::State priorState, qlonglong totalMs);
    void onPreDownloadFellBack(const QString& reason);
    void showLap(int lapNumber, QTime lapDuration);
    void sendLogLine(const QString& text);
    void showFinishedWithoutPosition(QTime finishTime);
    QString preDownloadFolder() const;

    RideSceneServices m_services;
    velomira::config::VelomiraSettings& m_settings;
    velomira::config::FullUserProfile m_profile;
    QString m_pendingResolutionNote;
    velomira::model::RideStartModel m_startModel;
    QPointer<velomira::model::Simulation> m_simulation;
    velomira::ride::Actuators& m_actuators;
    velomira::config::ActivityMetrics& m_metrics;
    velomira::model::VideoInformation m_completeVideoInformation;
    QTimer m_loadStallTimer;
    QTimer* m_noPowerTimer = nullptr;
    QTimer m_trainerWarningTimer;
    RideWrapper m_rideWrapper;
    RideGuiControl m_guiControl;
    RaceCompetitors m_raceCompetitors;
    velomira::ride::WorkoutPlayer* m_workoutPlayer;
    velomira::video::VideoPlayer* m_currentPlayer = nullptr;
    VideoPlayerWrapper* m_videoBridge = nullptr;
    velomira::video::VideoPlayer* m_preparedPlayer = nullptr;
    double m_lastDistance = 0.0;
    int m_playbackLowReported = 0;
    QTimer* m_bufferLowTimer = nullptr;
    bool m_bufferLowReported = false;
    bool m_downloadBufferLow = false;
    QString m_bufferLowMessage;
    QString m_playbackLowMessage;
    QElapsedTimer m_bufferLowStart;
    velomira::util::ScreenSaverBlocker* m_screenSaverBlocker = nullptr;
    QString m_finishPositionText;
    // The ride figures reach the screen with its pictures, or at this pace while none come.
    QTimer m_publishTimer;
    QTimer m_heapTimer;
    bool m_pictureSinceTick = false;
    std::optional<velomira::util::time::TimestampType> m_heldRaceTime;
    std::vector<std::pair<DebugFigureSetter, int>> m_heldDebugFigures; // the latest of each, until published
};

// The ride session's maker of ride screens: a scene host per ride over these services.
std::function<velomira::ride::RideScreen*(const velomira::ride::RideScreenArguments&)>
rideScreenFactory(RideSceneServices services);

} // namespace velomira::ridudegui
