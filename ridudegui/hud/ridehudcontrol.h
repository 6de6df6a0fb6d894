/*
 * Holds the state that a ride scene binds to and offers slots through which both QML and C++
 * change it. Values marked CONSTANT are fixed at construction; the others change through setters
 * that emit the matching NOTIFY signal. Input travels the other way: the scene calls a slot such
 * as onKeyPressed, and the slot emits a signal for whoever is connected. The controller does not
 * act on those requests itself. The theme, the debug object and both message timers are children
 * of this object and are deleted with it.
 */
#pragma once

#include "config/velomirasettings.h"
#include "ridudegui/hud/debugitemobject.h"
#include "ridudegui/hud/ridehudtheme.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace velomira::ridudegui {


// The ride scene's controller: its view state read from the settings, the
// centre and top messages, the ride-queue state and the relays of the
// scene's keys, buttons and menu entries to the scene host.
class RideGuiControl : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Qt::AspectRatioMode aspectRatioMode READ aspectRatioMode CONSTANT)
    Q_PROPERTY(bool usingVirtualSpeed READ usingVirtualSpeed NOTIFY usingVirtualSpeedChanged)
    Q_PROPERTY(QString mainViewModeVal READ mainViewModeAsString WRITE setMainViewModeAsString NOTIFY
                   mainViewModeAsStringChanged)
    Q_PROPERTY(
        QString profileModeVal READ profileModeAsString WRITE setProfileModeAsString NOTIFY profileModeAsStringChanged)
    Q_PROPERTY(bool showTransparentProfile READ showTransparentProfile NOTIFY showTransparentProfileChanged)
    Q_PROPERTY(QString mapModeVal READ mapModeAsString WRITE setMapModeAsString NOTIFY mapModeAsStringChanged)
    Q_PROPERTY(QString mapSizeVal READ mapSize NOTIFY mapSizeChanged)
    Q_PROPERTY(bool showPathOnMap READ showPathOnMap CONSTANT)
    Q_PROPERTY(bool metricsHorizontally READ metricsHorizontally CONSTANT)
    Q_PROPERTY(bool rideControlsBelowVideo READ rideControlsBelowVideo CONSTANT)
    Q_PROPERTY(QString metricsBackgroundColorVal READ metricsBackgroundColorString CONSTANT)
    Q_PROPERTY(QString metricsPresetVal READ metricsPreset CONSTANT)
    Q_PROPERTY(velomira::ridudegui::RideHudTheme* hudTheme READ hudTheme CONSTANT)
    Q_PROPERTY(bool showWattbikeIndicatorItem READ showWattBikeIndicatorItem CONSTANT)
    Q_PROPERTY(QString messageText READ messageText WRITE setMessageText NOTIFY messageTextChanged)
    Q_PROPERTY(double messageOpacity READ messageOpacity NOTIFY messageOpacityChanged)
    Q_PROPERTY(QString topMessageText READ topMessageText NOTIFY topMessageTextChanged)
    // The ride is not protected against a crash (its auto-save file cannot
    // be written): the scene says so for as long as it lasts.
    Q_PROPERTY(bool crashUnprotected READ crashUnprotected NOTIFY crashUnprotectedChanged)
    Q_PROPERTY(int initialBufferingPercentage READ initialBufferingPercentage WRITE setInitialBufferingPercentage NOTIFY
                   initialBufferingPercentageChanged)
    Q_PROPERTY(bool showVideoBufferPercentage READ showVideoBufferPercentage NOTIFY showVideoBufferPercentageChanged)
    Q_PROPERTY(velomira::ridudegui::DebugItemObject* debugItemObject READ debugItemObject CONSTANT)
    Q_PROPERTY(QString queueBadgeText MEMBER m_queueBadgeText NOTIFY queueBadgeTextChanged)
    Q_PROPERTY(QString queueShortText MEMBER m_queueShortText NOTIFY queueBadgeTextChanged)
    Q_PROPERTY(bool queueTotalsShown MEMBER m_queueTotalsShown WRITE setQueueTotalsShown NOTIFY queueTotalsShownChanged)
    Q_PROPERTY(bool queueBoundaryActive MEMBER m_queueBoundaryActive NOTIFY queueBoundaryChanged)
    Q_PROPERTY(QString queueBoundaryTitle MEMBER m_queueBoundaryTitle NOTIFY queueBoundaryChanged)
    Q_PROPERTY(QString queueBoundarySummary MEMBER m_queueBoundarySummary NOTIFY queueBoundaryChanged)
    Q_PROPERTY(QString queueBoundaryNextText MEMBER m_queueBoundaryNextText NOTIFY queueBoundaryChanged)
    Q_PROPERTY(bool queueBoundaryCanSkip MEMBER m_queueBoundaryCanSkip NOTIFY queueBoundaryChanged)
    Q_PROPERTY(int queueBoundaryCountdown MEMBER m_queueBoundaryCountdown NOTIFY queueBoundaryCountdownChanged)

public:
    // These are defined in the source file and built during static initialisation, so initialisers
    // of statics in other source files cannot rely on them being ready.
    static const QString offValue;
    static const QString streetValue;
    static const QString defaultValue;
    static const QString onlyCompleteValue;
    static const QString onlyZoomedValue;
    static const QString workoutValue;
    static const QString workoutAndCompleteProfileValue;
    static const QString mainViewAllValue;
    static const QString mainViewAllProfileOnTopValue;
    static const QString mainViewProfileAndVideoValue;
    static const QString mainViewDialsAndVideoValue;
    static const QString mainViewOnlyVideoValue;
    // Background colours for the metrics, from most to least transparent. They share one colour
    // and differ in the alpha pair at the front.
    static const QString metricsOpacityLightValue;
    static const QString metricsOpacityLighterValue;
    static const QString metricsOpacityNormalValue;
    static const QString metricsOpacityDarkerValue;
    static const QString metricsOpacityDarkValue;

    // Both arguments have defaults, which lets QML create the type without any. It then works from
    // default-constructed settings.
    explicit RideGuiControl(const velomira::config::VelomiraSettings& settings = velomira::config::VelomiraSettings(),
                            QObject* parent = nullptr);

    // Read by a CONSTANT property: QML does not look for later changes, so a setter for such a
    // value would also need a NOTIFY signal.
    Qt::AspectRatioMode aspectRatioMode() const { return m_aspectRatioMode; }
    bool usingVirtualSpeed() const { return m_usingVirtualSpeed; }
    QString mainViewModeAsString() const;
    // The result depends on isWorkoutPlayerPresent as well as on the stored modes.
    QString profileModeAsString() const;
    bool showTransparentProfile() const { return m_showTransparentProfile; }
    QString mapModeAsString() const;
    QString mapSize() const { return m_mapSize; }
    bool showPathOnMap() const { return m_showPathOnMap; }
    bool metricsHorizontally() const { return m_metricsHorizontally; }
    bool rideControlsBelowVideo() const { return m_rideControlsBelowVideo; }
    QString metricsBackgroundColorString() const;
    QString metricsPreset() const { return m_metricsPreset; }
    RideHudTheme* hudTheme() const { return m_hudTheme; }
    bool showWattBikeIndicatorItem() const { return m_showWattbikeIndicator; }
    // May still return a text that is no longer visible; messageOpacity tells whether it shows.
    QString messageText() const { return m_messageText; }
    double messageOpacity() const { return m_messageOpacity; }
    QString topMessageText() const { return m_topMessageText; }
    bool crashUnprotected() const { return m_crashUnprotected; }
    int initialBufferingPercentage() const { return m_initialBufferingPercentage; }
    bool showVideoBufferPercentage() const { return m_showVideoBufferPercentage; }
    DebugItemObject* debugItemObject() const { return m_debugItemObject; }
    QString queueBadgeText() const { return m_queueBadgeText; }
    // Progress in the form "2/5", or empty when there is no queue total.
    QString queueShortText() const { return m_queueShortText; }
    bool queueTotalsShown() const { return m_queueTotalsShown; }
    bool queueBoundaryActive() const { return m_queueBoundaryActive; }

    // These return the stored enums for C++ callers; QML gets the string forms instead.
    velomira::config::VelomiraSettings::MainViewMode mainViewMode() const { return m_mainViewMode; }
    velomira::config::VelomiraSettings::ProfileMode profileMode() const { return m_profileMode; }
    velomira::config::VelomiraSettings::ProfileMode profileWorkoutMode() const { return m_profileWorkoutMode; }
    velomira::config::VelomiraSettings::MapMode mapMode() const { return m_mapMode; }
    bool isWorkoutPlayerPresent() const { return m_workoutPlayerPresent; }
    // Selects which of the two profile modes the string getter and setter work on. Neither stored
    // mode is changed, so each is back in use when its state returns.
    void setWorkoutPlayerPresent(bool present) { m_workoutPlayerPresent = present; }

    // Changes text and opacity but not the message timers. Use displayMessage when timers of an
    // earlier message must be stopped as well.
    void setMessageText(const QString& text);
    void setQueueTotalsShown(bool shown);
    // A total of zero or less empties the short text.
    void setQueueProgress(int current, int total);

signals:
    void guiLoadingCompleted();
    void usingVirtualSpeedChanged(bool usingVirtualSpeed);
    void showTransparentProfileChanged(bool showTransparentProfile);
    void mainViewModeAsStringChanged(QString mode);
    void profileModeAsStringChanged(QString mode);
    void mapModeAsStringChanged(QString mode);
    void mapSizeChanged();
    // From here to decreaseFixedPowerRequested the signals are pure requests: the controller
    // stores nothing when it emits them.
    void fullscreenToggle();
    void escapePressed();
    void spacePressed();
    void keyPressed(Qt::Key key);
    void increaseFixedPowerRequested();
    void decreaseFixedPowerRequested();
    void messageTextChanged(QString messageText);
    void messageOpacityChanged(double messageOpacity);
    void topMessageTextChanged(QString messageText);
    void crashUnprotectedChanged(bool unprotected);
    void initialBufferingPercentageChanged(int percentage);
    // Can arrive without a change of value, because setInitialBufferingPercentage emits it too.
    void showVideoBufferPercentageChanged(bool show);
    // Notifies both queueBadgeText and queueShortText. The argument is the badge text in either
    // case, so a handler interested in the short text must read the property.
    void queueBadgeTextChanged(QString text);
    void queueTotalsShownChanged(bool shown);
    // Covers the five boundary properties other than the countdown. That one changes more often
    // and has its own signal, so a tick does not make the texts evaluate again.
    void queueBoundaryChanged();
    void queueBoundaryCountdownChanged(int seconds);
    // These three carry the rider's answer at a boundary. Emitting them does not hide the panel;
    // that takes a call to hideQueueBoundary.
    void boundaryContinueRequested();
    void boundaryEndRequested();
    void boundarySkipRequested();
    void refocusRequested();

public slots:
    // Being slots, these can be invoked from QML as well as connected to signals.
    void requestRefocus();
    bool isModalDialogOpen() const;
    void boundaryContinueNow();
    void boundaryEndQueue();
    void boundarySkipNext();
    void onKeyPressed(Qt::Key key);
    void onToggleFullscreen();
    void onEscapePressed();
    void onSpacePressed();
    void guiSetupCompleted();
    void showTopMessage(QString message, int milliseconds);
    void increaseFixedPower();
    void decreaseFixedPower();
    // A delay of zero means never: by default the message neither dims nor disappears by itself.
    // The delays both count from this call, not one after the other.
    void displayMessage(QString message,
                        std::chrono::milliseconds clearAfterMilliseconds = std::chrono::milliseconds(0),
                        std::chrono::milliseconds transparentAfterMilliseconds = std::chrono::milliseconds(0));
    // Also raises showVideoBufferPercentage, which the next displayMessage lowers again.
    void displayBufferingMessage(QString message);
    // Also the target of the clear timer.
    void clearMessageText();
    // Notifies even if the same text is already showing, unlike displayTopMessage.
    void displayTopMessageWithTimeout(QString message, std::chrono::milliseconds showDuration);
    // Starts no timeout of its own.
    void displayTopMessage(QString message);
    void clearTopMessage();
    // Clears the top message only while it is still this one, so a warning
    // shown meanwhile by someone else stays up.
    void clearTopMessageIfShowing(QString message);
    void setCrashUnprotected(bool unprotected);
    // Has no equality check and does not limit the range; the number is stored as given.
    void setInitialBufferingPercentage(int percentage);
    void setUsingVirtualSpeed(bool usingVirtualSpeed);
    void setMainViewModeAsString(QString aMainViewModeString);
    void setProfileModeAsString(QString aProfileModeString);
    void setMapModeAsString(QString aMapModeString);
    // Changes the size held here; the settings are not written.
    void cycleMapSize();
    void setShowTransparentProfile(bool showTransparentProfile);
    void setQueueBadgeText(QString text);
    // Opens the panel, or refills it if it is already open. The seconds are the starting value of
    // the countdown.
    void showQueueBoundary(QString title, QString summary, QString nextText, int seconds, bool canSkip);
    // The caller drives the countdown, as no timer in this class does. A repeated value emits
    // nothing, and reaching zero triggers no action here.
    void setQueueBoundaryCountdown(int seconds);
    void hideQueueBoundary();

private:
    // Restarts the message from full opacity and replaces the timers of the previous one. An empty
    // text is shown with opacity 0.
    void showMessage(const QString& text, std::chrono::milliseconds clearAfter,
                     std::chrono::milliseconds transparentAfter, bool withBufferPercentage);
    // Private, as it is meant for the transparency timer: it sets half opacity without regard to
    // the current one.
    void makeMessageHalfTransparent();

    // The constructor's initialisers run in the order of these declarations, whatever order they
    // are written in. A member that needs another must be declared after it.
    DebugItemObject* m_debugItemObject;
    Qt::AspectRatioMode m_aspectRatioMode;
    bool m_workoutPlayerPresent = false;
    velomira::config::VelomiraSettings::MainViewMode m_mainViewMode;
    // Mode for rides without a workout player; kept apart from the workout mode below so that each
    // survives changes to the other.
    velomira::config::VelomiraSettings::ProfileMode m_profileMode;
    velomira::config::VelomiraSettings::ProfileMode m_profileWorkoutMode;
    bool m_showTransparentProfile;
    velomira::config::VelomiraSettings::MetricsOpacity m_metricsOpacity;
    velomira::config::VelomiraSettings::MapMode m_mapMode;
    bool m_showPathOnMap;
    // Kept as a string, with "small", "medium" and "large" as the steps that cycleMapSize knows.
    QString m_mapSize;
    bool m_metricsHorizontally;
    bool m_rideControlsBelowVideo;
    QString m_metricsPreset;
    bool m_showWattbikeIndicator;
    RideHudTheme* m_hudTheme;
    QString m_messageText;
    // 1.0 when just shown, 0.5 when dimmed and 0.0 when hidden or empty.
    double m_messageOpacity = 0.0;
    // Doubles as the identity of the message: timeouts and clearTopMessageIfShowing compare this
    // text to decide whether the message is still theirs to clear.
    QString m_topMessageText;
    bool m_crashUnprotected = false;
    QString m_queueBadgeText;
    QString m_queueShortText;
    bool m_queueTotalsShown = false;
    // Tells whether the boundary panel is up. The fields below may hold values of an earlier
    // boundary while this is false.
    bool m_queueBoundaryActive = false;
    QString m_queueBoundaryTitle;
    QString m_queueBoundarySummary;
    QString m_queueBoundaryNextText;
    bool m_queueBoundaryCanSkip = false;
    int m_queueBoundaryCountdown = 0;
    // Both timers are single-shot and are stopped whenever showMessage puts up a new message.
    QTimer* m_messageClearTimer;
    QTimer* m_messageTransparencyTimer;
    int m_initialBufferingPercentage = 0;
    // True while the message came from displayBufferingMessage; each pass through showMessage sets
    // it anew.
    bool m_showVideoBufferPercentage = false;
    bool m_usingVirtualSpeed = false;
};

} // namespace velomira::ridudegui
