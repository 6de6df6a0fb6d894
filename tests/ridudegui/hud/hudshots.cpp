// The ride HUD: every preset of a free ride and the workout's bar, docked, in
// a column and with a message.
#include "screenshots/shotregistry.h"

#include "config/activitymetrics.h"
#include "config/measure.h"
#include "config/velomirasettings.h"
#include "model/reallifevideo.h"
#include "model/workout.h"
#include "ride/session/workoutplayer.h"
#include "ridudegui/hud/ridehudcontrol.h"
#include "tests/ridudegui/ridescene/ridefigures.h"
#include "tests/ridudegui/ridescene/ridepicturecheck.h"

#include <QColor>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QTime>

namespace {

// The ride HUD at a moment of a ride: the dial bar in a preset, placement and
// theme, with or without a workout, over a still of the video.
std::function<void(QQmlContext*, QObject*)> rideHud(const QString& preset, bool workout, bool docked,
                                                    bool vertical = false, const QString& theme = {})
{
    return [=](QQmlContext* context, QObject* owner) {
        using namespace std::chrono_literals;
        using velomira::config::VelomiraSettings;
        using velomira::model::Interval;
        static QTemporaryDir settingsDir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        VelomiraSettings settings;
        settings.setMetricsPreset(preset);
        settings.setRideControlsPlacement(docked ? VelomiraSettings::BELOW_VIDEO : 0);
        settings.setOrientationMetricsBar(vertical ? VelomiraSettings::VERTICAL_LEFT
                                                   : VelomiraSettings::HORIZONTAL_BOTTOM);
        settings.setRideHudTheme(theme.isEmpty() ? QStringLiteral("modern") : theme);
        auto* control = new velomira::ridudegui::RideGuiControl(settings, owner);
        control->setShowTransparentProfile(!docked);

        // A 30 km climb of 1290 m, ridden 12.3 km of: the distance and the
        // climb to go read what is left of its course.
        using namespace velomira::model;
        std::vector<ProfileEntry> entries;
        for (int km = 0; km <= 30; ++km)
            entries.emplace_back(km * 1000.0, 4.3, 400.0 + km * 43.0);
        const Course course = Course::createCompleteDistanceCourse(QStringLiteral("Full"), 30000.0);
        const RealLifeVideo climb(
            RealLifeVideoDetails("climb.gpx", QStringLiteral("Demo climb"), "", RealLifeVideoFileType::GPX),
            {VideoInformation()}, {course}, {DistanceMappingEntry(0.0, 0, 1.0)}, Profile(ProfileType::SLOPE, entries),
            {}, {}, {});
        auto* figures =
            new velomira::test::RideFigures(RideStartModel::forSimModeRide(climb, course, {}, false, 0, false), owner);
        auto* metrics = figures->metrics();
        metrics->setDistanceOnTrack(12346);
        metrics->speedMeasure()->setCurrentValue(9.2);
        metrics->powerMeasure()->setCurrentValue(workout ? 190 : 214);
        metrics->cadenceMeasure()->setCurrentValue(workout ? 79 : 88);
        metrics->heartRateMeasure()->setCurrentValue(142);
        metrics->balanceMeasure()->setCurrentValue(48);
        // The ride's clock first: the average speed is the distance over it.
        metrics->setRideTime(QTime(0, 42, 17));
        figures->setDistanceTravelled(12346);
        metrics->setSlope(4.3);
        metrics->setElevation(climb.profile().altitudeForDistance(12346));
        metrics->setRideDurationString(QStringLiteral("00:42:17"));
        metrics->setLapDurationString(QStringLiteral("00:12:05"));
        context->setContextProperty(QStringLiteral("hudMetrics"), metrics);
        context->setContextProperty(QStringLiteral("hudControl"), control);

        velomira::ride::WorkoutPlayer* player = nullptr;
        if (workout) {
            const auto steady = [](std::chrono::seconds duration, double power, int cadence) {
                return Interval::createSteadyStateInterval(duration, power, Interval::RELATIVE, cadence, {});
            };
            player = new velomira::ride::WorkoutPlayer(
                velomira::model::Workout::createLocalWorkout(
                    "Sweet spot", "", "", {},
                    {steady(600s, 0.55, 0), steady(480s, 0.9, 90), steady(120s, 0.5, 0), steady(480s, 0.9, 90),
                     Interval::createRampInterval(300s, 0.6, 0.4, Interval::RELATIVE, 0, {})},
                    {}),
                250, owner);
            player->setActivityDuration(std::chrono::microseconds(742'500'000));
        }
        context->setContextProperty(QStringLiteral("hudWorkoutPlayer"), player);
    };
}

QStringList checkHud(QQuickWindow& window)
{
    return rideTextsReadAtAGlance(window, {QStringLiteral("rideDialBar"), QStringLiteral("topMessage")}, "hudStill");
}

// Over a plain frame every text of the bar and the message reads at 4.5:1
// against the pixels drawn behind it.
QStringList checkHudOverFrame(QQuickWindow& window)
{
    return checkHud(window) << velomira::test::textsOverFrameProblems(
               &window, {QStringLiteral("rideDialBar"), QStringLiteral("topMessage")});
}

// The bar over the video in each HUD theme, and a message, over a white, a
// black, a green and a yellow frame in the two usual window sizes.
QList<State> hudFrameStates()
{
    QList<State> scenes;
    for (const QString& theme : {QStringLiteral("modern"), QStringLiteral("classic"), QStringLiteral("daylight")})
        scenes << State{"ride-hud",
                        "full-free-ride-" + theme,
                        "RideHud.qml",
                        {},
                        false,
                        false,
                        rideHud("full", false, false, false, theme)};
    scenes << State{"ride-hud", "workout", "RideHud.qml", {}, false, false, rideHud("full", true, false)};
    scenes << State{"ride-hud",
                    "vertical-with-message",
                    "RideHud.qml",
                    {{"message", "Coach activated at <b>200 W</b>"}},
                    false,
                    false,
                    rideHud("essentials", false, false, true, "classic")};
    QList<State> list;
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)})
        for (const auto& [frameName, frame] : velomira::test::plainVideoFrames())
            for (State state : scenes) {
                state.state += QStringLiteral("-over-%1-%2x%3").arg(frameName).arg(size.width()).arg(size.height());
                state.properties.insert(QStringLiteral("width"), size.width());
                state.properties.insert(QStringLiteral("height"), size.height());
                state.properties.insert(QStringLiteral("frame"), frame);
                state.check = checkHudOverFrame;
                list << state;
            }
    return list;
}

// Each state in the windows a rider has: the usual screens and the smallest
// window the shell allows, read by the layout check.
QList<State> hudStates()
{
    QList<State> one;
    for (const QString& preset :
         {QStringLiteral("full"), QStringLiteral("essentials"), QStringLiteral("training"), QStringLiteral("route")})
        one << State{"ride-hud", preset + "-free-ride", "RideHud.qml", {}, false, false, rideHud(preset, false, false)};
    // A workout's bar holds the workout's own figures whatever the preset: one picture of it.
    one << State{"ride-hud", "workout", "RideHud.qml", {}, false, false, rideHud("full", true, false)};
    // Every HUD theme over the video, where a bright frame tests its panel and outlines.
    for (const QString& theme : {QStringLiteral("classic"), QStringLiteral("daylight")}) {
        one << State{"ride-hud",
                     "full-free-ride-" + theme,
                     "RideHud.qml",
                     {},
                     false,
                     false,
                     rideHud("full", false, false, false, theme)};
        one << State{"ride-hud",
                     "workout-" + theme,
                     "RideHud.qml",
                     {},
                     false,
                     false,
                     rideHud("full", true, false, false, theme)};
    }
    one << State{"ride-hud", "full-docked", "RideHud.qml", {}, false, false, rideHud("full", false, true)};
    one << State{"ride-hud", "workout-docked-classic", "RideHud.qml", {}, false, false,
                 rideHud("full", true, true, false, "classic")};
    one << State{"ride-hud", "route-daylight-docked", "RideHud.qml", {}, false, false,
                 rideHud("route", false, true, false, "daylight")};
    one << State{"ride-hud", "vertical-with-message", "RideHud.qml",
                 {{"message", "Coach activated at <b>200 W</b>"}}, false, false,
                 rideHud("essentials", false, false, true, "classic")};
    QList<State> list;
    for (const QSize size : rideWindowSizes()) {
        for (State state : one) {
            state.state += QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
            state.properties.insert(QStringLiteral("width"), size.width());
            state.properties.insert(QStringLiteral("height"), size.height());
            state.check = checkHud;
            list << state;
        }
    }
    return list + hudFrameStates();
}

[[maybe_unused]] const bool hudShotsRegistered = addShots({QStringLiteral("hud"), hudStates, {}});

} // namespace
