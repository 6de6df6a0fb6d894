#include "ridudegui/ridescene/quickvideowidget.h"

#include "model/cyclist.h"
#include "model/unitconverter.h"
#include "ride/session/ridequantityprinter.h"
#include "ride/session/workoutplayer.h"
#include "util/desktop/screensaverblocker.h"
#include "util/errorreport.h"
#include "util/freeheap.h"
#include "util/logging.h"
#include "video/videoplayer.h"
#include "video/videourlchooser.h"

#include <QThreadPool>

#include <cmath>

using namespace std::chrono_literals;
using velomira::model::SimulationState;
using velomira::video::PlaybackHealthMonitor;

using velomira::video::VideoPlayer;

namespace velomira::ridudegui {

namespace {

constexpr auto messageTransparentAfter = 5000ms;

QString finishTimeText(QTime finishTime) { return finishTime.toString(QStringLiteral("hh:mm:ss")); }

QTime timeFromMilliseconds(int milliseconds) { return QTime(0, 0).addMSecs(std::max(0, milliseconds)); }

} // namespace

QuickVideoWidget::QuickVideoWidget(const RideSceneServices& services, velomira::ride::Actuators& actuators,
                                   velomira::config::ActivityMetrics& metrics,
                                   const velomira::model::RideStartModel& startModel,
                                   const velomira::config::FullUserProfile& profile,
                                   velomira::ride::WorkoutPlayer* workoutPlayer, QObject* parent)
    : RideScreen(parent)
    , m_services(services)
    , m_settings(*services.settings)
    , m_profile(profile)
    , m_startModel(startModel)
    , m_actuators(actuators)
    , m_metrics(metrics)
    , m_guiControl(*services.settings)
    , m_workoutPlayer(workoutPlayer)
{
    if (m_services.blockScreenSaver)
        m_screenSaverBlocker = new velomira::util::ScreenSaverBlocker(this);
    setupVideoPlayer();

    connect(&m_actuators, &velomira::ride::Actuators::modeChanged, this, &QuickVideoWidget::showActuatorModeChange);
    connect(&m_actuators, &velomira::ride::Actuators::ergModeUnavailable, this,
            &QuickVideoWidget::showErgModeUnavailable);
    connect(&m_actuators, &velomira::ride::Actuators::targetPowerChanged, this,
            &QuickVideoWidget::showActuatorTargetPowerChange);
    m_trainerWarningTimer.setInterval(60000);
    connect(&m_trainerWarningTimer, &QTimer::timeout, this, &QuickVideoWidget::showTrainerControlWarning);
    connect(&m_actuators, &velomira::ride::Actuators::trainerControlProblemChanged, this,
            &QuickVideoWidget::onTrainerControlProblemChanged);
    if (m_actuators.trainerControlProblem())
        onTrainerControlProblemChanged(true);

    m_loadStallTimer.setSingleShot(true);
    m_loadStallTimer.setInterval(30000);
    connect(&m_loadStallTimer, &QTimer::timeout, this, &QuickVideoWidget::onVideoLoadStalled);
    // A child with a name, so a ride on a test clock can run the watchdog out.
    m_noPowerTimer = new QTimer(this);
    m_noPowerTimer->setObjectName(QStringLiteral("noPowerTimer"));
    m_noPowerTimer->setSingleShot(true);
    m_noPowerTimer->setInterval(20000);
    connect(m_noPowerTimer, &QTimer::timeout, this, &QuickVideoWidget::onNoPowerData);

    m_rideWrapper.setRlv(m_startModel.rlv());
    m_rideWrapper.setCourse(m_startModel.course());
    m_rideWrapper.setLoopRide(m_startModel.loopRide());

    connect(&m_guiControl, &RideGuiControl::guiLoadingCompleted, this, &QuickVideoWidget::startLoadingVideo);
    connect(&m_guiControl, &RideGuiControl::increaseFixedPowerRequested, this, &RideScreen::increaseFixedPower);
    connect(&m_guiControl, &RideGuiControl::queueTotalsShownChanged, this, &QuickVideoWidget::queueTotalsShownChanged);
    connect(&m_guiControl, &RideGuiControl::decreaseFixedPowerRequested, this, &RideScreen::decreaseFixedPower);
    connect(&m_guiControl, &RideGuiControl::spacePressed, this, [this] {
        if (m_simulation)
            m_simulation->markInterval();
    });
    connect(&m_guiControl, &RideGuiControl::escapePressed, this, &RideScreen::activityStopRequested);
    connect(&m_guiControl, &RideGuiControl::boundaryContinueRequested, this, &RideScreen::queueBoundaryContinue);
    connect(&m_guiControl, &RideGuiControl::boundaryEndRequested, this, &RideScreen::queueBoundaryEnd);
    connect(&m_guiControl, &RideGuiControl::boundarySkipRequested, this, &RideScreen::queueBoundarySkip);
    connect(&m_guiControl, &RideGuiControl::fullscreenToggle, this, &QuickVideoWidget::toggleFullscreen);
    connect(&m_guiControl, &RideGuiControl::keyPressed, this, &QuickVideoWidget::onKey);
    if (m_workoutPlayer) {
        connect(m_workoutPlayer, &velomira::ride::WorkoutPlayer::finishedChanged, &m_guiControl, [this](bool finished) {
            if (finished)
                m_guiControl.displayTopMessageWithTimeout(tr("Workout finished<br>Changing to SIM mode at 0%."), 8000ms);
        });
        connect(m_workoutPlayer, &velomira::ride::WorkoutPlayer::ftpMultiplierChanged, &m_guiControl,
                [this](double multiplier) {
                    m_guiControl.displayTopMessageWithTimeout(
                        tr("Workout difficulty changed to %1%").arg(std::lround(multiplier * 100.0)), 3000ms);
                });
        m_guiControl.setWorkoutPlayerPresent(true);
    } else {
        connect(&m_metrics, &velomira::config::ActivityMetrics::lapMarked, this, &QuickVideoWidget::showLap);
    }
    // With a simulation the video follows the rider at the simulation's pace
    // (setSimulation), while the scene follows the published figures.
    connect(&m_metrics, &velomira::config::ActivityMetrics::distanceOnTrackChanged, this, [this] {
        if (m_simulation)
            m_rideWrapper.setDistance(m_metrics.distanceOnTrack());
        else
            setDistanceOnTrack(m_metrics.distanceOnTrack());
    });

    m_metrics.setPaced(true);
    connect(m_videoBridge, &VideoPlayerWrapper::pictureDelivered, this, &QuickVideoWidget::onPictureDelivered);
    m_publishTimer.setObjectName(QStringLiteral("publishTimer"));
    // Once a second while no picture comes (a rider standing still, a video
    // still loading): the clock's second and everything else change together.
    m_publishTimer.setInterval(1000);
    connect(&m_publishTimer, &QTimer::timeout, this, &QuickVideoWidget::onPublishTick);
    m_publishTimer.start();

    // What the pages let go of when the ride began, and what the ride frees
    // as it goes, goes back to the system instead of staying with the
    // allocator: soon after the start, then once a minute.
    const auto returnFreeHeap = [] { QThreadPool::globalInstance()->start(&velomira::util::returnFreeHeapToSystem); };
    QTimer::singleShot(10000, this, returnFreeHeap);
    m_heapTimer.setInterval(60000);
    connect(&m_heapTimer, &QTimer::timeout, this, returnFreeHeap);
    m_heapTimer.start();
}

QuickVideoWidget::~QuickVideoWidget()
{
    m_metrics.setPaced(false);
    delete m_currentPlayer;
    m_currentPlayer = nullptr;
    delete m_preparedPlayer;
    m_preparedPlayer = nullptr;
}

QVariantMap QuickVideoWidget::rideSceneProperties()
{
    const auto object = [](QObject* value) { return QVariant::fromValue(value); };
    return {{QStringLiteral("rideGuiControl"), object(&m_guiControl)},
            {QStringLiteral("rideWrapper"), object(&m_rideWrapper)},
            {QStringLiteral("activityMetrics"), object(&m_metrics)},
            // The race panels come with their own screen; until then the scene sees no race.
            {QStringLiteral("competitors"), object(&m_raceCompetitors)},
            {QStringLiteral("workoutPlayer"), object(m_workoutPlayer)},
            {QStringLiteral("videoBridge"), object(m_videoBridge)}};
}

QUrl QuickVideoWidget::rideSceneUrl() const { return QUrl(QStringLiteral("qrc:/qt/qml/velomira/ridudegui/RideGuiMain.qml")); }

void QuickVideoWidget::setQueueBadgeText(const QString& text) { m_guiControl.setQueueBadgeText(text); }

void QuickVideoWidget::setQueueTotalsShown(bool shown) { m_guiControl.setQueueTotalsShown(shown); }

void QuickVideoWidget::setQueueProgress(int current, int total) { m_guiControl.setQueueProgress(current, total); }

void QuickVideoWidget::showQueueBoundary(QString title, QString summary, QString nextText, int seconds, bool canSkip)
{
    m_guiControl.showQueueBoundary(title, summary, nextText, seconds, canSkip);
}

void QuickVideoWidget::setQueueBoundaryCountdown(int seconds) { m_guiControl.setQueueBoundaryCountdown(seconds); }

void QuickVideoWidget::hideQueueBoundary() { m_guiControl.hideQueueBoundary(); }

void QuickVideoWidget::restoreSceneKeyboardFocus() { emit m_guiControl.refocusRequested(); }

void QuickVideoWidget::pauseVideo()
{
    if (m_currentPlayer)
        m_currentPlayer->pause();
}

void QuickVideoWidget::checkSaveRideViewSettings()
{
    if (m_settings.rideViewDoRestore()) {
        qCDebug(lcQml) << "will save ride view settings";
        m_settings.setRideViewMainViewMode(m_guiControl.mainViewMode());
        if (m_guiControl.isWorkoutPlayerPresent())
            m_settings.setRideViewWorkoutProfileMode(m_guiControl.profileWorkoutMode());
        else
            m_settings.setRideViewProfileMode(m_guiControl.profileMode());
        m_settings.setRideViewMapMode(m_guiControl.mapMode());
    } else {
        qCDebug(lcQml) << "do not save ride view settings";
    }
    if (m_settings.rideMapSize() != m_guiControl.mapSize())
        m_settings.setRideMapSize(m_guiControl.mapSize());
}

void QuickVideoWidget::onKey(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Q:
        emit increasePacerPower();
        break;
    case Qt::Key_Minus:
    case Qt::Key_A:
        emit decreasePacerPower();
        break;
    case Qt::Key_C:
        emit coachToggled();
        break;
    case Qt::Key_E:
        m_actuators.toggleMode();
        break;
    case Qt::Key_Up:
        m_actuators.setTargetPower(m_actuators.targetPower() + 5);
        break;
    case Qt::Key_Down:
        m_actuators.setTargetPower(m_actuators.targetPower() - 5);
        break;
    default:
        break;
    }
}

// ---- video ----

void QuickVideoWidget::setupVideoPlayer()
{
    m_currentPlayer = new VideoPlayer(m_startModel.loopRide(), this);
    m_videoBridge = new VideoPlayerWrapper(this);
    m_videoBridge->setVideoPlayer(m_currentPlayer);
    connectVideoPlayerSignals();
}

void QuickVideoWidget::connectVideoPlayerSignals()
{
    DebugItemObject* debug = m_guiControl.debugItemObject();
    VideoPlayer* player = m_currentPlayer;
    connect(player, &VideoPlayer::videoLoaded, debug, &DebugItemObject::setCodec);
    // The video's health figures change in a picture's frame, as the ride's do.
    using Figure = void (VideoPlayer::*)(int);
    for (const auto& [figure, setter] : std::initializer_list<std::pair<Figure, DebugFigureSetter>>{
             {&VideoPlayer::downloadBufferFilledPercentageChanged, &DebugItemObject::setDownloadBuffer},
             {&VideoPlayer::frameBufferFilledPercentageChanged, &DebugItemObject::setFrameBuffer},
             {&VideoPlayer::averagePlayingBitRateChanged, &DebugItemObject::setPlayingKbps},
             {&VideoPlayer::currentFrameRateChanged, &DebugItemObject::setFrameRate},
             {&VideoPlayer::streamingBitRateChanged, &DebugItemObject::setDownloadKbps}}) {
        connect(player, figure, this, [this, setter](int value) { holdDebugFigure(setter, value); });
    }
    if (!m_bufferLowTimer) {
        m_bufferLowTimer = new QTimer(this);
        m_bufferLowTimer->setSingleShot(true);
        m_bufferLowTimer->setInterval(3000);
        connect(m_bufferLowTimer, &QTimer::timeout, this, [this] {
            m_bufferLowReported = true;
            if (m_startModel.rlv().isWebRide())
                sendLogLine(QStringLiteral("Download buffer low @%1m").arg(static_cast<qint64>(m_lastDistance)));
        });
    }
    connect(player, &VideoPlayer::downloadBufferIsLow, this, &QuickVideoWidget::onDownloadBufferLow);
    connect(player, &VideoPlayer::downloadBufferIsOk, this, &QuickVideoWidget::onDownloadBufferOk);
    connect(player, &VideoPlayer::playbackHealthStateChanged, this, &QuickVideoWidget::onPlaybackHealthChanged);
    connect(player, &VideoPlayer::playbackHealthRecovered, this, &QuickVideoWidget::onPlaybackHealthRecovered);
    connect(player, &VideoPlayer::preDownloadFellBackToStreaming, this, &QuickVideoWidget::onPreDownloadFellBack);
    connect(player, &VideoPlayer::initialBufferingPercentageChanged, this,
            &QuickVideoWidget::onInitialBufferingPercentageChanged);
}

QString QuickVideoWidget::preDownloadFolder() const { return m_settings.preDownloadSettings().downloadFolder(); }

void QuickVideoWidget::startLoadingVideo()
{
    m_currentPlayer->stop();
    velomira::network::VideoUrlChooserReply* reply = nullptr;
    if (m_services.retrieveVideoInformation)
        reply = m_services.retrieveVideoInformation(m_startModel.rlv());
    if (reply) {
        connect(reply, &velomira::network::VideoUrlChooserReply::finished, this, [this, reply] {
            reply->deleteLater();
            if (reply->statusOk())
                onCompleteVideoFileInformationReceived(reply->rlv(), reply->completeVideoInformation());
            else
                onCompleteVideoFileInformationError(reply->rlv(), reply->errorMessage());
        });
    }
    m_guiControl.displayMessage(tr("Getting Video Information"));
    m_loadStallTimer.start();
}

void QuickVideoWidget::onCompleteVideoFileInformationReceived(velomira::model::RealLifeVideo,
                                                              velomira::model::VideoInformation completeVideoInformation)
{
    m_completeVideoInformation = completeVideoInformation;
    m_currentPlayer->loadVideo(m_startModel.rlv(), m_startModel.course(), completeVideoInformation, preDownloadFolder());
    m_guiControl.displayMessage(tr("Loading Video"));
    if (m_services.downloadedResolutionMismatch) {
        if (const auto mismatch = m_services.downloadedResolutionMismatch(m_startModel.rlv())) {
            qCInfo(lcQml).noquote() << "Downloaded video resolution differs from the setting: setting " + mismatch->first
                    + ", downloaded " + mismatch->second;
            m_pendingResolutionNote =
                tr("Your settings are %1 but you are running a %2 downloaded version").arg(mismatch->first, mismatch->second);
        }
    }
    m_loadStallTimer.start();
    m_guiControl.debugItemObject()->setServerName(completeVideoInformation.serverName());
    emit openingVideo(completeVideoInformation);
    if (m_simulation && m_simulation->simulationState() == SimulationState::WAITING_FOR_VIDEO)
        onInitialBufferingPercentageChanged(m_currentPlayer->downloadBufferFilledPercentage());
    else
        showStartWarmUpMessage();
}

void QuickVideoWidget::onCompleteVideoFileInformationError(velomira::model::RealLifeVideo rlv, QString errorString)
{
    qCWarning(lcQml, "Unable to get video url for %s. Error is: %s", qPrintable(rlv.name()), qPrintable(errorString));
    m_loadStallTimer.stop();
    showVideoLoadProblemMessage();
}

void QuickVideoWidget::onInitialBufferingPercentageChanged(int percentage)
{
    if (!m_simulation || m_simulation->simulationState() != SimulationState::WAITING_FOR_VIDEO)
        return;
    m_guiControl.displayBufferingMessage(m_currentPlayer->isCustomCourseStart()
                                             ? tr("Buffering video for custom course start…")
                                             : tr("Buffering Video"));
    m_guiControl.setInitialBufferingPercentage(percentage);
    m_loadStallTimer.start();
}

void QuickVideoWidget::onVideoLoadStalled()
{
    if (!m_simulation)
        return;
    const SimulationState state = m_simulation->simulationState();
    if (state == SimulationState::WARMING_UP) {
        m_loadStallTimer.start();
    } else if (state == SimulationState::WAITING_FOR_VIDEO) {
        qCWarning(lcQml) << "Video load stalled in WAITING_FOR_VIDEO -- informing user";
        showVideoLoadProblemMessage();
    }
}

void QuickVideoWidget::showVideoLoadProblemMessage()
{
    m_guiControl.displayMessage(tr("The video is taking longer than usual to load.<br>This is usually a slow or "
                                   "interrupted internet connection.<br><br>Press <b>Esc</b> to exit and start the "
                                   "ride again."));
}

void QuickVideoWidget::onPictureDelivered()
{
    m_pictureSinceTick = true;
    publishFigures();
}

void QuickVideoWidget::onPublishTick()
{
    if (!m_pictureSinceTick)
        publishFigures();
    m_pictureSinceTick = false;
}

void QuickVideoWidget::holdDebugFigure(DebugFigureSetter setter, int value)
{
    for (auto& [held, heldValue] : m_heldDebugFigures) {
        if (held == setter) {
            heldValue = value;
            return;
        }
    }
    m_heldDebugFigures.emplace_back(setter, value);
}

void QuickVideoWidget::publishFigures()
{
    m_metrics.publish();
    DebugItemObject* debug = m_guiControl.debugItemObject();
    for (const auto& [setter, value] : std::exchange(m_heldDebugFigures, {}))
        (debug->*setter)(value);
    if (m_heldRaceTime) {
        const auto raceTime = *m_heldRaceTime;
        m_heldRaceTime.reset();
        m_raceCompetitors.setCurrentRaceTime(raceTime);
    }
}

void QuickVideoWidget::setDistanceOnTrack(double distance)
{
    m_rideWrapper.setDistance(distance);
    followRiderWithVideo(distance);
}

void QuickVideoWidget::followRiderWithVideo(double distance)
{
    const auto& rlv = m_startModel.rlv();
    const bool loop = m_startModel.loopRide();
    if (loop && m_preparedPlayer && distance < m_lastDistance - 0.5 * rlv.totalDistance()) {
        qCDebug(lcQml) << "switch video players (loop wrap)" << m_preparedPlayer;
        switchVideoPlayer();
    }
    m_lastDistance = distance;
    if (loop && !m_preparedPlayer && distance > rlv.totalDistance() - 250.0) {
        VideoPlayer* next = setupNextVideoPlayer();
        qCDebug(lcQml) << "prepare 2nd videoplayer" << next;
    }
    if (!m_currentPlayer)
        return;
    const double speed = m_metrics.speedMeasure() ? m_metrics.speedMeasure()->currentValue() : 0.0;
    const double power = m_metrics.powerMeasure() ? m_metrics.powerMeasure()->currentValue() : 0.0;
    const double cadence = m_metrics.cadenceMeasure() ? m_metrics.cadenceMeasure()->currentValue() : 0.0;
    m_currentPlayer->setRiderTelemetry(distance, speed > 0.0 ? 3.6 * speed : 0.0, m_metrics.slope(),
                                       static_cast<int>(std::max(0.0, power)), static_cast<int>(std::max(0.0, cadence)));
    m_videoBridge->setCurrentFrame(rlv.frameForDistance(distance));
}

VideoPlayer* QuickVideoWidget::setupNextVideoPlayer()
{
    m_preparedPlayer = new VideoPlayer(m_startModel.loopRide(), this);
    const auto course =
        velomira::model::Course::createCustomCourseWithStartAndEnd(0.0, m_startModel.rlv().totalDistance());
    m_preparedPlayer->loadVideo(m_startModel.rlv(), course, m_completeVideoInformation, preDownloadFolder());
    m_preparedPlayer->setBackgroundPrefetch(true);
    return m_preparedPlayer;
}

void QuickVideoWidget::switchVideoPlayer()
{
    if (!m_preparedPlayer) {
        qCWarning(lcQml) << "switchVideoPlayer called with no prepared successor -- ignoring (loop-swap guard)";
        return;
    }
    qCDebug(lcQml) << "Switching video player";
    VideoPlayer* old = m_currentPlayer;
    old->releaseForSwap();
    m_videoBridge->setVideoPlayer(m_preparedPlayer);
    m_currentPlayer = m_preparedPlayer;
    m_preparedPlayer = nullptr;
    m_currentPlayer->setBackgroundPrefetch(false);
    old->disconnect(this);
    old->deleteLater();
    // The old player's low buffer or lagging playback says nothing about the
    // new one, which would never send the signals that end them.
    if (m_bufferLowTimer)
        m_bufferLowTimer->stop();
    m_bufferLowReported = false;
    m_downloadBufferLow = false;
    m_bufferLowStart.invalidate();
    m_playbackLowReported = 0;
    m_guiControl.clearTopMessageIfShowing(m_bufferLowMessage);
    m_guiControl.clearTopMessageIfShowing(m_playbackLowMessage);
    connectVideoPlayerSignals();
}

void QuickVideoWidget::onDownloadBufferLow()
{
    QString message = tr("Download buffer is low or empty.<br>Please continue cycling while Velomira tries to "
                         "download the video.");
    if (m_settings.hdVideoEnabled() && m_settings.fourkVideoEnabled())
        message += tr("<br>If this problem persists, consider downloading the ride or disabling<br>4K UHD video in "
                      "Settings → Videos.");
    else if (m_settings.hdVideoEnabled())
        message += tr("<br>If this problem persists, consider downloading the ride or disabling<br>1080P video in "
                      "Settings → Videos.");
    else
        message += tr("<br>If this problem persists, consider downloading the ride before riding.");
    m_bufferLowMessage = message;
    m_downloadBufferLow = true;
    m_guiControl.displayTopMessage(message);
    m_bufferLowTimer->start();
    m_bufferLowStart.start();
}

void QuickVideoWidget::onDownloadBufferOk()
{
    m_downloadBufferLow = false;
    m_guiControl.clearTopMessageIfShowing(m_bufferLowMessage);
    if (!m_bufferLowTimer->isActive() && m_bufferLowReported && m_startModel.rlv().isWebRide()) {
        const qint64 seconds = m_bufferLowStart.isValid() ? (m_bufferLowStart.elapsed() + 500) / 1000 : 0;
        sendLogLine(QStringLiteral("Download buffer recovered @%1m, %2 sec")
                        .arg(static_cast<qint64>(m_lastDistance))
                        .arg(seconds));
    }
    m_bufferLowTimer->stop();
    m_bufferLowReported = false;
}

void QuickVideoWidget::onPlaybackHealthChanged(PlaybackHealthMonitor::State state, qlonglong dwellMs)
{
    if (state == PlaybackHealthMonitor::Idle || state == PlaybackHealthMonitor::Healthy) {
        m_guiControl.clearTopMessageIfShowing(m_playbackLowMessage);
        if (state == PlaybackHealthMonitor::Healthy && !m_pendingResolutionNote.isEmpty()) {
            m_guiControl.displayTopMessageWithTimeout(m_pendingResolutionNote, 10000ms);
            m_pendingResolutionNote.clear();
        }
        return;
    }
    if (state != PlaybackHealthMonitor::DecodeLag || dwellMs < 2000 || m_downloadBufferLow)
        return;
    const auto& rlv = m_startModel.rlv();
    if (m_lastDistance < rlv.totalDistance() && !m_playbackLowReported && rlv.isWebRide()) {
        sendLogLine(QStringLiteral("Video playback buffer low @%1m, %2fps")
                        .arg(static_cast<qint64>(m_lastDistance))
                        .arg(m_currentPlayer->currentFrameRate()));
        m_playbackLowReported = 1;
    }
    QString message =
        tr("Video playback buffer is low or empty.<br>Video may start lagging behind your actual position.");
    if (m_settings.hdVideoEnabled())
        message += m_settings.fourkVideoEnabled()
                       ? tr("<br>Please consider disabling 4K UHD video option for your next ride.<br>Configure this "
                            "in Settings → Videos.")
                       : tr("<br>Please consider disabling 1080P video option for your next ride.<br>Configure this "
                            "in Settings → Videos.");
    m_playbackLowMessage = message;
    m_guiControl.displayTopMessage(message);
}

void QuickVideoWidget::onPlaybackHealthRecovered(PlaybackHealthMonitor::State priorState, qlonglong totalMs)
{
    m_guiControl.clearTopMessageIfShowing(m_playbackLowMessage);
    if (priorState != PlaybackHealthMonitor::StreamingStall && m_lastDistance < m_startModel.rlv().totalDistance()
        && m_playbackLowReported && m_startModel.rlv().isWebRide())
        sendLogLine(QStringLiteral("Video playback buffer recovered @%1m, total %2s")
                        .arg(static_cast<qint64>(m_lastDistance))
                        .arg(totalMs / 1000));
    m_playbackLowReported = 0;
}

void QuickVideoWidget::onPreDownloadFellBack(const QString& reason)
{
    m_guiControl.displayTopMessage(
        tr("Downloaded video couldn't be read — switching to streaming. Your ride continues."));
    sendLogLine(QStringLiteral("Pre-download unreadable @%1m — falling back to streaming (%2)")
                    .arg(static_cast<qint64>(m_lastDistance))
                    .arg(reason));
    if (reason.contains(QLatin1String("returned no data")) && m_services.reportUnreadableDownload)
        m_services.reportUnreadableDownload(m_startModel.rlv().id(), m_completeVideoInformation.videoId());
}

void QuickVideoWidget::sendLogLine(const QString& text)
{
    const int rideId = m_startModel.rlv().id();
    const int videoFileId = m_completeVideoInformation.videoId();
    if (m_services.logLine)
        m_services.logLine(text, rideId, videoFileId);
    else
        velomira::util::logLineToApi(text, velomira::util::Normal, rideId, videoFileId);
}

// ---- messages ----

void QuickVideoWidget::setSimulation(velomira::model::Simulation& simulation)
{
    using velomira::model::Simulation;
    m_simulation = &simulation;
    connect(&simulation.cyclist(), &velomira::model::Cyclist::distanceOnTrackChanged, this,
            &QuickVideoWidget::followRiderWithVideo);
    connect(m_currentPlayer, &VideoPlayer::readyToPlayChanged, &simulation, [sim = &simulation](bool) {
        sim->setVideoReady();
    });
    connect(&simulation, &Simulation::waitingForStart, &m_loadStallTimer, qOverload<>(&QTimer::stop));
    connect(&simulation, &Simulation::warmUpStarted, this, &QuickVideoWidget::onWarmupStarted);
    connect(&simulation, &Simulation::remainingIdleDurationSecondsChanged, this, &QuickVideoWidget::onRiderIdle);
    connect(&simulation, &Simulation::waitingForStart, this, &QuickVideoWidget::showStartRiding);
    connect(&simulation, &Simulation::rideStarted, &m_guiControl, &RideGuiControl::clearMessageText);
    connect(&simulation, &Simulation::rideStarted, m_noPowerTimer, qOverload<>(&QTimer::stop));
    connect(&simulation, &Simulation::warmUpStarted, m_noPowerTimer, qOverload<>(&QTimer::stop));
    connect(&simulation, &Simulation::rideFinished, this, &QuickVideoWidget::showFinishedRide);
    connect(&simulation, &Simulation::rideFinished, &m_raceCompetitors, &RaceCompetitors::setRaceFinished);
    // The competitors move with the published figures, not at every step of the simulation.
    connect(&simulation, &Simulation::simulationTimeChanged, this,
            [this](velomira::util::time::TimestampType time) { m_heldRaceTime = time; });
    connect(&simulation, &Simulation::usingVirtualSpeedChanged, &m_guiControl, &RideGuiControl::setUsingVirtualSpeed);
}

void QuickVideoWidget::showStartWarmUpMessage()
{
    m_guiControl.displayMessage(
        QStringLiteral("Start warming up by turning the pedals<br><br>To skip warming up, press SPACE BAR"));
    m_noPowerTimer->start();
}

void QuickVideoWidget::onWarmupStarted()
{
    m_guiControl.displayMessage(
        QStringLiteral("Warming up<br><br>To end warming up, stop cycling<br>or press SPACE BAR<br>"), 0ms,
        messageTransparentAfter);
}

void QuickVideoWidget::showStartRiding()
{
    m_guiControl.displayMessage(
        tr("Begin cycling to start ride.<br>Press SPACE BAR to mark a lap.<br>Press ESC to end ride."));
    m_noPowerTimer->start();
}

void QuickVideoWidget::onNoPowerData()
{
    if (!m_simulation || m_simulation->hasReceivedPowerData())
        return;
    m_guiControl.displayMessage(tr("No power data from your trainer or power meter.<br><br>Pedalling cannot start "
                                   "the ride until one connects.<br>Check Settings → Sensors, or restart Velomira."));
}

void QuickVideoWidget::onRiderIdle(std::chrono::seconds remainingIdleSeconds, SimulationState simulationState)
{
    const QString countdown =
        remainingIdleSeconds.count() <= 15 ? QString::number(remainingIdleSeconds.count()) : QString();
    if (simulationState == SimulationState::WARMING_UP) {
        m_guiControl.displayMessage(
            QStringLiteral("Warming up<br><br>To end warming up, stop cycling<br>or press SPACE BAR<br>%1").arg(countdown),
            0ms, messageTransparentAfter);
    } else if (simulationState == SimulationState::COOLING_DOWN && m_simulation) {
        m_guiControl.displayMessage(
            QStringLiteral("%1%2%3%4<br>%5")
                .arg(tr("Ride Finished in %1<br>").arg(finishTimeText(timeFromMilliseconds(m_simulation->finishTime()))),
                     m_finishPositionText, tr("Continue cycling to perform cooling down.<br>"),
                     tr("Press ESC or stop cycling to end ride.<br>"), countdown),
            0ms, messageTransparentAfter);
    }
}

void QuickVideoWidget::showFinishedRide(bool riddenToEnd)
{
    const auto& rlv = m_startModel.rlv();
    const bool sharing = m_profile.apiUserProfile().activitySharingEnabled();
    qCInfo(lcQml).nospace() << "RIDE FINISH: showFinishedRide begin (riddenToEnd=" << riddenToEnd
                            << ", webRide=" << rlv.isWebRide() << ", sharing=" << sharing << ")";
    if (m_workoutPlayer && !m_workoutPlayer->finished()) {
        m_guiControl.displayTopMessageWithTimeout(
            tr("Ride has ended but workout is not finished. Please continue the workout."), 30000ms);
        return;
    }
    m_finishPositionText.clear();
    const QTime finishTime = timeFromMilliseconds(m_simulation ? m_simulation->finishTime() : 0);
    // A ride cut short for the cool-down has no place among whole rides: its
    // short time would rank as the fastest.
    if (!riddenToEnd) {
        showFinishedWithoutPosition(finishTime);
    } else if (sharing && rlv.isWebRide() && m_services.retrieveActivitiesForRide) {
        QPointer<QuickVideoWidget> guard(this);
        m_services.retrieveActivitiesForRide(
            rlv, m_startModel.course(), m_profile.id(),
            [guard, finishTime](bool ok, velomira::model::RealLifeVideo answered,
                                std::vector<velomira::model::ActivitySummary> summaries) {
                if (!guard)
                    return;
                qCInfo(lcQml).noquote() << QStringLiteral("RIDE FINISH: activities-for-ride reply received (%1 "
                                                          "summaries, web ride) — computing finish position")
                                               .arg(summaries.size());
                if (!(answered == guard->m_startModel.rlv()))
                    return;
                // Without the others' times the place is unknown: an empty
                // list would otherwise rank the rider first.
                if (!ok)
                    guard->showFinishedWithoutPosition(finishTime);
                else
                    guard->showFinishedRideWithPosition(finishTime, summaries);
            });
    } else if (sharing && !rlv.isWebRide() && m_services.localActivities) {
        showFinishedRideWithPosition(finishTime, m_services.localActivities(rlv, m_startModel.course()));
    } else {
        showFinishedWithoutPosition(finishTime);
    }
}

void QuickVideoWidget::showFinishedWithoutPosition(QTime finishTime)
{
    m_guiControl.displayMessage(tr("Ride Finished in %1.<br>Continue cycling to perform cooling down.<br>Press ESC "
                                   "or stop cycling to end ride.<br>")
                                    .arg(finishTimeText(finishTime)),
                                0ms, messageTransparentAfter);
}

void QuickVideoWidget::showFinishedRideWithPosition(QTime finishTime,
                                                    const std::vector<velomira::model::ActivitySummary>& activities)
{
    qCInfo(lcQml) << "RIDE FINISH: showFinishedRideWithPosition begin —" << activities.size() << "activities";
    int position = 1;
    int total = static_cast<int>(activities.size()) + 1;
    const qint64 finishMs = finishTime.msecsSinceStartOfDay();
    for (const auto& activity : activities) {
        if (!activity.isValid())
            --total;
        else if (std::chrono::duration_cast<std::chrono::milliseconds>(activity.rideDurationSeconds()).count() <= finishMs)
            ++position;
    }
    switch (position) {
    case 1:
        m_finishPositionText =
            tr("This is the fastest time!<br><img src='qrc:/qt/qml/velomira/ridudegui/p1s.png'><br>");
        break;
    case 2:
        m_finishPositionText =
            tr("This is the second fastest time!<br><img src='qrc:/qt/qml/velomira/ridudegui/p2s.png'><br>");
        break;
    case 3:
        m_finishPositionText =
            tr("This is the third fastest time!<br><img src='qrc:/qt/qml/velomira/ridudegui/p3s.png'><br>");
        break;
    default:
        m_finishPositionText = tr("Your position in the overall leaderboard: %1 of %2<br><br>").arg(position).arg(total);
    }
    m_guiControl.displayMessage(tr("%1%2%3%4").arg(tr("Ride Finished in %1 <br>").arg(finishTimeText(finishTime)),
                                                   m_finishPositionText,
                                                   tr("Continue cycling to perform cooling down.<br>"),
                                                   tr("Press ESC or stop cycling to end ride.<br>")),
                                0ms, messageTransparentAfter);
    qCInfo(lcQml) << "RIDE FINISH: finish position displayed (position" << position << "of" << total << ")";
}

void QuickVideoWidget::onTrainerControlProblemChanged(bool problem)
{
    if (problem) {
        qCWarning(lcRide) << "Trainer is refusing resistance commands -- warning the rider";
        showTrainerControlWarning();
        m_trainerWarningTimer.start();
        return;
    }
    if (!m_trainerWarningTimer.isActive())
        return;
    m_trainerWarningTimer.stop();
    qCInfo(lcRide) << "Trainer accepting resistance commands again";
    m_guiControl.displayTopMessageWithTimeout(tr("Trainer resistance is working again."), 4000ms);
}

void QuickVideoWidget::showTrainerControlWarning()
{
    const QString hint = m_actuators.mode() == velomira::ride::ActuatorMode::ERG
                             ? tr("The target power on screen isn't reaching it.")
                             : tr("The gradient on screen isn't reaching it.");
    m_guiControl.displayTopMessageWithTimeout(tr("<b>Your trainer isn't accepting resistance changes.</b><br>%1 Turn "
                                                 "the trainer off and on again to fix it;<br>restarting Velomira "
                                                 "won't help.")
                                                  .arg(hint),
                                              10000ms);
}

// A workout sets the mode itself at its start and between power and slope
// intervals, and E still switches it: the rider is told either way. Only the
// workout's own target powers, which change with every interval, go unsaid.
void QuickVideoWidget::showActuatorModeChange(velomira::ride::ActuatorMode mode)
{
    const QString text = mode == velomira::ride::ActuatorMode::ERG
                             ? tr("Changed to ERG MODE with target power %1W.<br>Use UP/Down keys to change target power.")
                                   .arg(m_actuators.targetPower())
                             : tr("Changed to SIMULATION MODE.<br>Will use grades of track.");
    m_guiControl.displayTopMessageWithTimeout(text, 3000ms);
}

void QuickVideoWidget::showErgModeUnavailable()
{
    m_guiControl.displayTopMessageWithTimeout(
        tr("<b>ERG mode needs a controllable trainer.</b><br>This sensor group has no Smart Trainer, so the power "
           "cannot be held at a target.<br>Set one up in Settings → Sensors."),
        6000ms);
}

void QuickVideoWidget::showActuatorTargetPowerChange(int targetPower)
{
    if (m_startModel.hasWorkout())
        return;
    m_guiControl.displayTopMessageWithTimeout(tr("Changed target power to %1W").arg(targetPower), 3000ms);
}

void QuickVideoWidget::showPacerActivated(int watts)
{
    m_guiControl.displayTopMessageWithTimeout(tr("Coach activated at %1W").arg(watts), 3000ms);
}

void QuickVideoWidget::showPacerDeactivated() { m_guiControl.displayTopMessageWithTimeout(tr("Coach deactivated"), 3000ms); }

void QuickVideoWidget::showPacerPowerChanged(int watts)
{
    m_guiControl.displayTopMessageWithTimeout(tr("Coach power changed to %1W").arg(watts), 3000ms);
}

void QuickVideoWidget::showLap(int lapNumber, QTime lapDuration)
{
    velomira::model::UnitConverter converter;
    QStringList lines{tr("Lap %1 — %2").arg(lapNumber).arg(converter.durationString(lapDuration, false))};
    const double distance = m_metrics.lapDistanceTravelled();
    const int seconds = lapDuration.isValid() ? lapDuration.msecsSinceStartOfDay() / 1000 : 0;
    if (distance > 0.0 && seconds > 0) {
        velomira::ride::RideQuantityPrinter printer;
        lines << tr("%1 at %2").arg(QStringLiteral("%1 %2").arg(printer.printDistance(distance).trimmed(),
                                                                printer.unitForDistance()),
                                    QStringLiteral("%1 km/h").arg(3.6 * distance / seconds, 0, 'f', 1));
    }
    QStringList averages;
    if (auto* power = m_metrics.powerMeasure(); power && power->lapAverageValue() > 0.0) {
        const double weight = m_profile.savedUserProfile().simulationSettings().userWeight();
        const long watts = std::lround(power->lapAverageValue());
        averages << (weight > 0.0 ? QStringLiteral("%1 W (%2 W/kg)").arg(watts).arg(watts / weight, 0, 'f', 1)
                                  : QStringLiteral("%1 W").arg(watts));
    }
    if (auto* cadence = m_metrics.cadenceMeasure(); cadence && cadence->lapAverageValue() > 0.0)
        averages << QStringLiteral("%1 rpm").arg(std::lround(cadence->lapAverageValue()));
    if (auto* heartRate = m_metrics.heartRateMeasure(); heartRate && heartRate->lapAverageValue() > 0.0)
        averages << QStringLiteral("%1 bpm").arg(std::lround(heartRate->lapAverageValue()));
    if (!averages.isEmpty())
        lines << tr("Avg %1").arg(averages.join(QStringLiteral(" · ")));
    // The message is rich text, where a line feed would not break the line.
    m_guiControl.displayMessage(lines.join(QStringLiteral("<br>")), 6000ms);
}

void QuickVideoWidget::showSensorNotResponding(QString names)
{
    qCInfo(lcRide).noquote() << "Sensor not responding -- telling the rider:" << names;
    m_guiControl.displayTopMessageWithTimeout(
        tr("<b>%1 isn't responding.</b><br>If it's connected to a phone or watch, disconnect it there;<br>Velomira "
           "keeps trying in the background.")
            .arg(names.toHtmlEscaped()),
        10000ms);
}

void QuickVideoWidget::showTrainerNotSetUp(QString trainerName)
{
    qCInfo(lcRide).noquote() << "Trainer not set up as Smart Trainer -- telling the rider:" << trainerName;
    m_guiControl.displayTopMessageWithTimeout(
        tr("<b>%1 is set up only as your power meter.</b><br>Velomira reads your watts but can't change the "
           "resistance, so it won't follow the road.<br>Set it as your Smart Trainer in Settings → Sensors.")
            .arg(trainerName.toHtmlEscaped()),
        15000ms);
}

QString QuickVideoWidget::crashProtectionLostText(const QString& reason)
{
    // Said before the ride as during it: a ride is saved only where there is room.
    return tr("<b>This ride is not protected against a crash.</b><br>%1<br>It is still recorded. Make room on that "
              "disk: the ride is protected again as soon as its file can be written, and it can only be saved where "
              "there is room.")
        .arg(reason.toHtmlEscaped());
}

QString QuickVideoWidget::crashProtectionRestoredText()
{
    return tr("<b>This ride is protected against a crash again.</b><br>Its auto-save file holds the whole ride.");
}

void QuickVideoWidget::showCrashProtectionLost(QString reason)
{
    // The notice tells why, for a while; the scene's sign stays until the ride is protected again.
    m_guiControl.setCrashUnprotected(true);
    m_guiControl.displayTopMessageWithTimeout(crashProtectionLostText(reason), 20000ms);
}

void QuickVideoWidget::showCrashProtectionRestored()
{
    m_guiControl.setCrashUnprotected(false);
    m_guiControl.displayTopMessageWithTimeout(crashProtectionRestoredText(), 8000ms);
}

void QuickVideoWidget::displayPointOfInterest(velomira::model::PointOfInterest pointOfInterest)
{
    m_guiControl.displayTopMessageWithTimeout(
        pointOfInterest.toHtml(), std::chrono::duration_cast<std::chrono::milliseconds>(pointOfInterest.displayDuration()));
}

void QuickVideoWidget::setRoadSurface(velomira::model::RoadSurface roadSurface)
{
    m_guiControl.debugItemObject()->setRoadSurface(velomira::model::roadSurfaceName(roadSurface));
}

void QuickVideoWidget::setPositionForCompetitor(velomira::model::Competitor competitor,
                                                velomira::model::RacePosition position,
                                                velomira::model::RacePosition next)
{
    m_raceCompetitors.setPositionForCompetitor(competitor, position, next);
}

void QuickVideoWidget::setCompetitorRemoved(velomira::model::Competitor competitor)
{
    m_raceCompetitors.setCompetitorRemoved(competitor);
}

void QuickVideoWidget::setRanking(velomira::model::Ranking ranking) { m_raceCompetitors.setRanking(ranking); }

std::function<velomira::ride::RideScreen*(const velomira::ride::RideScreenArguments&)>
rideScreenFactory(RideSceneServices services)
{
    return [services](const velomira::ride::RideScreenArguments& arguments) -> velomira::ride::RideScreen* {
        if (!services.settings || !arguments.actuators || !arguments.metrics)
            return nullptr;
        return new QuickVideoWidget(services, *arguments.actuators, *arguments.metrics, arguments.startModel,
                                    arguments.profile, arguments.workoutPlayer);
    };
}

} // namespace velomira::ridudegui
