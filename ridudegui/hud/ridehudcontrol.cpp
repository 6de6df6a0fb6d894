/*
 * Turns stored settings and calls from the ride into properties the scene can bind to, and turns
 * scene input into signals. Centre messages all pass through showMessage, which resets two
 * one-shot timers that later dim or hide the text. The top message has its own text and a separate
 * timeout. View modes are held as enums and cross into QML as strings, so each mode has a getter
 * and a setter that must agree on the same constants. Most setters store first and emit
 * afterwards, because a binding reads the property again as soon as the signal arrives.
 */
#include "ridudegui/hud/ridehudcontrol.h"

#include "ridudegui/hud/ridehudtheme.h"
#include "util/logging.h"

#include <QGuiApplication>

using velomira::config::VelomiraSettings;
using namespace std::chrono_literals;

namespace velomira::ridudegui {

// The getters return these strings and the setters parse them. A new mode needs a constant and a
// branch in both directions, otherwise it falls into the default branch.
const QString RideGuiControl::offValue = QStringLiteral("off");
const QString RideGuiControl::streetValue = QStringLiteral("street");
const QString RideGuiControl::defaultValue = QStringLiteral("default");
const QString RideGuiControl::onlyCompleteValue = QStringLiteral("onlyComplete");
const QString RideGuiControl::onlyZoomedValue = QStringLiteral("onlyZoomed");
const QString RideGuiControl::workoutValue = QStringLiteral("workout");
const QString RideGuiControl::workoutAndCompleteProfileValue = QStringLiteral("workoutAndCompleteProfile");
const QString RideGuiControl::mainViewAllValue = QStringLiteral("all");
const QString RideGuiControl::mainViewAllProfileOnTopValue = QStringLiteral("allProfileOnTop");
const QString RideGuiControl::mainViewProfileAndVideoValue = QStringLiteral("profileAndVideo");
const QString RideGuiControl::mainViewDialsAndVideoValue = QStringLiteral("dialsAndVideo");
const QString RideGuiControl::mainViewOnlyVideoValue = QStringLiteral("onlyVideo");
// Qt reads these as #AARRGGBB, so just the first pair differs: 33 is 51/255 = 0.2 opacity, 66 is
// 0.4, 99 is 0.6, CC is 0.8 and FF is fully opaque.
const QString RideGuiControl::metricsOpacityLightValue = QStringLiteral("#33353839");
const QString RideGuiControl::metricsOpacityLighterValue = QStringLiteral("#66353839");
const QString RideGuiControl::metricsOpacityNormalValue = QStringLiteral("#99353839");
const QString RideGuiControl::metricsOpacityDarkerValue = QStringLiteral("#CC353839");
const QString RideGuiControl::metricsOpacityDarkValue = QStringLiteral("#FF353839");

// Settings are read once here and no reference to them is kept, so a later change to them does not
// reach this object. Controls placed below the video force a horizontal metrics bar, whatever
// orientation is stored, and also turn the transparent profile off at the start.
RideGuiControl::RideGuiControl(const VelomiraSettings& settings, QObject* parent)
    : QObject(parent)
    , m_debugItemObject(new DebugItemObject(this))
    , m_aspectRatioMode(settings.videoAspectRatio())
    , m_mainViewMode(settings.rideViewMainViewMode())
    , m_profileMode(settings.rideViewProfileMode())
    , m_profileWorkoutMode(settings.rideViewWorkoutProfileMode())
    , m_showTransparentProfile(!settings.rideControlsBelowVideo())
    , m_metricsOpacity(settings.metricsOpacity())
    , m_mapMode(settings.rideViewMapMode())
    , m_showPathOnMap(settings.pathOnMapEnabled())
    , m_mapSize(settings.rideMapSize())
    , m_metricsHorizontally(settings.rideControlsBelowVideo()
                            || settings.orientationMetricsBar() == VelomiraSettings::HORIZONTAL_BOTTOM)
    , m_rideControlsBelowVideo(settings.rideControlsBelowVideo())
    , m_metricsPreset(settings.metricsPreset())
    , m_showWattbikeIndicator(settings.vazeZuziduSettings().showWattbikeIndicator())
    , m_hudTheme(new RideHudTheme(settings.rideHudTheme(), this))
    , m_messageClearTimer(new QTimer(this))
    , m_messageTransparencyTimer(new QTimer(this))
{
    // Each start must give one timeout: a repeating timer would go on changing the opacity after
    // the message had been dealt with.
    m_messageClearTimer->setSingleShot(true);
    m_messageTransparencyTimer->setSingleShot(true);
    connect(m_messageClearTimer, &QTimer::timeout, this, &RideGuiControl::clearMessageText);
    connect(m_messageTransparencyTimer, &QTimer::timeout, this, &RideGuiControl::makeMessageHalfTransparent);
}

QString RideGuiControl::mainViewModeAsString() const
{
    switch (m_mainViewMode) {
    case VelomiraSettings::ALL_PROFILE_ON_TOP:
        return mainViewAllProfileOnTopValue;
    case VelomiraSettings::VIDEO_AND_PROFILE:
        return mainViewProfileAndVideoValue;
    case VelomiraSettings::VIDEO_AND_METRICS:
        return mainViewDialsAndVideoValue;
    case VelomiraSettings::VIDEO_ONLY:
        return mainViewOnlyVideoValue;
    // ALL, and a value without a case of its own, reads as "all". The setter's last branch mirrors
    // this.
    default:
        return mainViewAllValue;
    }
}

// Two stored modes share this one property. While a workout player is present the workout mode
// answers, otherwise the plain one does. With FULL stored for rides and WORKOUT for workouts, the
// result changes from "onlyComplete" to "workout" once a player is present.
QString RideGuiControl::profileModeAsString() const
{
    if (m_workoutPlayerPresent) {
        if (m_profileWorkoutMode == VelomiraSettings::FULL)
            return onlyCompleteValue;
        if (m_profileWorkoutMode == VelomiraSettings::WORKOUT_AND_FULL)
            return workoutAndCompleteProfileValue;
        return workoutValue;
    }
    if (m_profileMode == VelomiraSettings::FULL)
        return onlyCompleteValue;
    if (m_profileMode == VelomiraSettings::SHORT)
        return onlyZoomedValue;
    // BOTH ends here, as does a value that has no meaning without a workout.
    return defaultValue;
}

QString RideGuiControl::mapModeAsString() const
{
    return m_mapMode == VelomiraSettings::OFF ? offValue : streetValue;
}

QString RideGuiControl::metricsBackgroundColorString() const
{
    switch (m_metricsOpacity) {
    case VelomiraSettings::LIGHT:
        return metricsOpacityLightValue;
    case VelomiraSettings::LIGHTER:
        return metricsOpacityLighterValue;
    case VelomiraSettings::DARKER:
        return metricsOpacityDarkerValue;
    case VelomiraSettings::DARK:
        return metricsOpacityDarkValue;
    // The normal setting has no case of its own and shares this branch with unexpected values.
    default:
        return metricsOpacityNormalValue;
    }
}

// Text and opacity are handled apart, since a message is hidden by its opacity while its text
// remains.
void RideGuiControl::setMessageText(const QString& text)
{
    if (text != m_messageText) {
        m_messageText = text;
        emit messageTextChanged(text);
    }
    // This runs even for an unchanged text: repeating a message that has been dimmed or hidden
    // must make it fully visible again. An empty text gets opacity 0.
    m_messageOpacity = text.isEmpty() ? 0.0 : 1.0;
    emit messageOpacityChanged(m_messageOpacity);
}

void RideGuiControl::setQueueTotalsShown(bool shown)
{
    if (shown == m_queueTotalsShown)
        return;
    m_queueTotalsShown = shown;
    emit queueTotalsShownChanged(shown);
}

// Builds the short queue text: 2 of 5 gives "2/5", while a total of zero or less gives an empty
// string.
void RideGuiControl::setQueueProgress(int current, int total)
{
    const QString text = total > 0 ? QStringLiteral("%1/%2").arg(current).arg(total) : QString();
    if (text == m_queueShortText)
        return;
    m_queueShortText = text;
    // The short text has no signal of its own; its property is notified through the badge signal.
    // The argument is therefore the badge text, which has not changed here.
    emit queueBadgeTextChanged(m_queueBadgeText);
}

void RideGuiControl::requestRefocus()
{
    emit refocusRequested();
}

bool RideGuiControl::isModalDialogOpen() const
{
    // Qt returns null when no modal window of this application is showing.
    return QGuiApplication::modalWindow() != nullptr;
}

void RideGuiControl::boundaryContinueNow()
{
    emit boundaryContinueRequested();
}

void RideGuiControl::boundaryEndQueue()
{
    emit boundaryEndRequested();
}

void RideGuiControl::boundarySkipNext()
{
    emit boundarySkipRequested();
}

void RideGuiControl::onKeyPressed(Qt::Key key)
{
    emit keyPressed(key);
}

void RideGuiControl::onToggleFullscreen()
{
    emit fullscreenToggle();
}

void RideGuiControl::onEscapePressed()
{
    emit escapePressed();
}

void RideGuiControl::onSpacePressed()
{
    qCDebug(lcQml) << "Space pressed!";
    emit spacePressed();
}

void RideGuiControl::guiSetupCompleted()
{
    qCDebug(lcQml) << "GUI loading complete";
    emit guiLoadingCompleted();
}

// Takes a plain int because QML has no chrono type to pass, then goes on as a timed top message.
void RideGuiControl::showTopMessage(QString message, int milliseconds)
{
    displayTopMessageWithTimeout(message, std::chrono::milliseconds(milliseconds));
}

void RideGuiControl::increaseFixedPower()
{
    emit increaseFixedPowerRequested();
}

void RideGuiControl::decreaseFixedPower()
{
    emit decreaseFixedPowerRequested();
}

void RideGuiControl::displayMessage(QString message, std::chrono::milliseconds clearAfterMilliseconds,
                                    std::chrono::milliseconds transparentAfterMilliseconds)
{
    showMessage(message, clearAfterMilliseconds, transparentAfterMilliseconds, false);
}

// Zero for both delays means no timer is started, so the buffering message stays until another
// call replaces or clears it.
void RideGuiControl::displayBufferingMessage(QString message)
{
    showMessage(message, 0ms, 0ms, true);
}

// Common path of ordinary and buffering messages. With clearAfter 5 s and transparentAfter 2 s,
// the opacity is 1.0 at once, 0.5 after 2 s and 0.0 after 5 s.
void RideGuiControl::showMessage(const QString& text, std::chrono::milliseconds clearAfter,
                                 std::chrono::milliseconds transparentAfter, bool withBufferPercentage)
{
    // Both timers may still be running for the previous message. Without these stops they would
    // dim or hide the new one too early, even when it asked for no timeout.
    m_messageClearTimer->stop();
    m_messageTransparencyTimer->stop();
    if (withBufferPercentage != m_showVideoBufferPercentage) {
        m_showVideoBufferPercentage = withBufferPercentage;
        emit showVideoBufferPercentageChanged(withBufferPercentage);
    }
    setMessageText(text);
    if (clearAfter > 0ms) {
        m_messageClearTimer->setInterval(clearAfter);
        m_messageClearTimer->start();
    }
    if (transparentAfter > 0ms) {
        m_messageTransparencyTimer->setInterval(transparentAfter);
        m_messageTransparencyTimer->start();
    }
}

// Hides the message but leaves messageText as it was, so the property still returns the last text.
void RideGuiControl::clearMessageText()
{
    m_messageOpacity = 0.0;
    emit messageOpacityChanged(0.0);
}

void RideGuiControl::makeMessageHalfTransparent()
{
    // An empty message has opacity 0 and must not be raised to 0.5.
    if (m_messageText.isEmpty())
        return;
    m_messageOpacity = 0.5;
    emit messageOpacityChanged(0.5);
}

void RideGuiControl::displayTopMessageWithTimeout(QString message, std::chrono::milliseconds showDuration)
{
    m_topMessageText = message;
    emit topMessageTextChanged(message);
    // Passing this as context drops the callback if the controller is destroyed first. The message
    // is captured by value because the parameter is gone by the time it runs.
    QTimer::singleShot(showDuration, this, [this, message] {
        // If "A" is shown for 5 s and "B" replaces it after 2 s, A's callback finds "B" and leaves
        // it alone.
        if (m_topMessageText != message)
            return;
        m_topMessageText.clear();
        emit topMessageTextChanged(m_topMessageText);
    });
}

void RideGuiControl::displayTopMessage(QString message)
{
    // Callers may repeat the same message freely; the scene is notified just for a change.
    if (message == m_topMessageText)
        return;
    m_topMessageText = message;
    emit topMessageTextChanged(message);
}

void RideGuiControl::clearTopMessage()
{
    if (m_topMessageText.isEmpty())
        return;
    m_topMessageText.clear();
    emit topMessageTextChanged(m_topMessageText);
}

void RideGuiControl::clearTopMessageIfShowing(QString message)
{
    // The empty check ensures that an empty argument never counts as a match.
    if (!message.isEmpty() && m_topMessageText == message)
        clearTopMessage();
}

void RideGuiControl::setCrashUnprotected(bool unprotected)
{
    if (unprotected == m_crashUnprotected)
        return;
    m_crashUnprotected = unprotected;
    emit crashUnprotectedChanged(unprotected);
}

void RideGuiControl::setInitialBufferingPercentage(int percentage)
{
    m_initialBufferingPercentage = percentage;
    emit initialBufferingPercentageChanged(percentage);
    // The flag itself is unchanged. Emitting its signal makes bindings on
    // showVideoBufferPercentage run again with the new percentage.
    emit showVideoBufferPercentageChanged(m_showVideoBufferPercentage);
}

void RideGuiControl::setUsingVirtualSpeed(bool usingVirtualSpeed)
{
    if (usingVirtualSpeed == m_usingVirtualSpeed)
        return;
    m_usingVirtualSpeed = usingVirtualSpeed;
    emit usingVirtualSpeedChanged(usingVirtualSpeed);
}

// Parses the string back into the enum; an unknown string selects ALL. There is no check for an
// equal value, so the signal follows every call.
void RideGuiControl::setMainViewModeAsString(QString aMainViewModeString)
{
    if (aMainViewModeString == mainViewAllProfileOnTopValue)
        m_mainViewMode = VelomiraSettings::ALL_PROFILE_ON_TOP;
    else if (aMainViewModeString == mainViewOnlyVideoValue)
        m_mainViewMode = VelomiraSettings::VIDEO_ONLY;
    else if (aMainViewModeString == mainViewDialsAndVideoValue)
        m_mainViewMode = VelomiraSettings::VIDEO_AND_METRICS;
    else if (aMainViewModeString == mainViewProfileAndVideoValue)
        m_mainViewMode = VelomiraSettings::VIDEO_AND_PROFILE;
    else
        m_mainViewMode = VelomiraSettings::ALL;
    emit mainViewModeAsStringChanged(aMainViewModeString);
}

// Writes to the mode that profileModeAsString currently reads and leaves the other untouched, so a
// choice made during a workout does not alter the one for plain rides.
void RideGuiControl::setProfileModeAsString(QString aProfileModeString)
{
    if (m_workoutPlayerPresent) {
        if (aProfileModeString == onlyCompleteValue)
            m_profileWorkoutMode = VelomiraSettings::FULL;
        else if (aProfileModeString == workoutAndCompleteProfileValue)
            m_profileWorkoutMode = VelomiraSettings::WORKOUT_AND_FULL;
        else
            m_profileWorkoutMode = VelomiraSettings::WORKOUT;
    } else {
        // The accepted strings differ from the workout branch: "onlyZoomed" counts here, while
        // "workoutAndCompleteProfile" falls through to BOTH.
        if (aProfileModeString == onlyCompleteValue)
            m_profileMode = VelomiraSettings::FULL;
        else if (aProfileModeString == onlyZoomedValue)
            m_profileMode = VelomiraSettings::SHORT;
        else
            m_profileMode = VelomiraSettings::BOTH;
    }
    emit profileModeAsStringChanged(aProfileModeString);
}

// Just "off" turns the map off; any other string selects the street map.
void RideGuiControl::setMapModeAsString(QString aMapModeString)
{
    m_mapMode = aMapModeString == offValue ? VelomiraSettings::OFF : VelomiraSettings::STREET;
    emit mapModeAsStringChanged(aMapModeString);
}

// Steps small, medium, large and back to small. A stored size that is none of these also goes to
// small, so the cycle recovers from an unknown value.
void RideGuiControl::cycleMapSize()
{
    if (m_mapSize == QLatin1String("small"))
        m_mapSize = QStringLiteral("medium");
    else if (m_mapSize == QLatin1String("medium"))
        m_mapSize = QStringLiteral("large");
    else
        m_mapSize = QStringLiteral("small");
    emit mapSizeChanged();
}

void RideGuiControl::setShowTransparentProfile(bool showTransparentProfile)
{
    if (showTransparentProfile == m_showTransparentProfile)
        return;
    m_showTransparentProfile = showTransparentProfile;
    qCDebug(lcQml) << "toggle _showProfileAsOverlay -> " << (showTransparentProfile ? "true" : "false");
    emit showTransparentProfileChanged(showTransparentProfile);
}

void RideGuiControl::setQueueBadgeText(QString text)
{
    if (text == m_queueBadgeText)
        return;
    m_queueBadgeText = text;
    emit queueBadgeTextChanged(text);
}

// Fills in the whole panel before emitting, because one signal notifies the title, summary, next
// text, skip flag and active flag together. Emitting earlier would let bindings mix old and new
// values.
void RideGuiControl::showQueueBoundary(QString title, QString summary, QString nextText, int seconds, bool canSkip)
{
    m_queueBoundaryTitle = title;
    m_queueBoundarySummary = summary;
    m_queueBoundaryNextText = nextText;
    m_queueBoundaryCanSkip = canSkip;
    m_queueBoundaryCountdown = seconds;
    m_queueBoundaryActive = true;
    emit queueBoundaryChanged();
    // The countdown has its own signal and needs its own emit. It is sent even when the seconds
    // equal those of the previous boundary.
    emit queueBoundaryCountdownChanged(seconds);
}

void RideGuiControl::setQueueBoundaryCountdown(int seconds)
{
    if (seconds == m_queueBoundaryCountdown)
        return;
    m_queueBoundaryCountdown = seconds;
    emit queueBoundaryCountdownChanged(seconds);
}

// Lowers the active flag alone. The texts and the countdown keep their last values until the next
// showQueueBoundary.
void RideGuiControl::hideQueueBoundary()
{
    if (!m_queueBoundaryActive)
        return;
    m_queueBoundaryActive = false;
    emit queueBoundaryChanged();
}

} // namespace velomira::ridudegui
