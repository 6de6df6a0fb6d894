// The ride scene at moments of a ride: messages, buffering, profiles with
// competitors, the debug line, the queue, the ranking and a workout.
#include "screenshots/shotphotos.h"
#include "screenshots/shotregistry.h"

#include "config/activitymetrics.h"
#include "config/velomirasettings.h"
#include "model/pointofinterest.h"
#include "model/raceposition.h"
#include "model/workout.h"
#include "ride/session/workoutplayer.h"
#include "ridudegui/hud/ridehudcontrol.h"
#include "ridudegui/panels/racecompetitors.h"
#include "ridudegui/ridescene/profilelabelsitem.h"
#include "ridudegui/ridescene/quickvideowidget.h"
#include "ridudegui/ridescene/sceneobjects.h"
#include "tests/ridudegui/ridescene/ridefigures.h"
#include "tests/ridudegui/ridescene/ridepicturecheck.h"
#include "tests/support/layout/layoutcheck.h"
#include "tests/support/video/videoframes.h"

#include <QColor>
#include <QImage>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <functional>
#include <utility>

namespace {

// Stands in for the ride's video bridge: shows one still picture as the
// video's frame once the scene hands over its video output; with a colour,
// a frame all of that colour (a white sky, a green field).
class StillVideoBridge : public QObject
{
    Q_OBJECT

public:
    // The default colour is an invalid one, and that is what selects the still picture in
    // setVideoOutput.
    explicit StillVideoBridge(QColor frame = {})
        : m_frame(frame)
    {
    }

    // Invokable, so the scene can call it by name on an object it knows only as a QObject. The
    // frame is made at each call and shown at once; nothing of it is kept here.
    Q_INVOKABLE void setVideoOutput(QObject* output)
    {
        QImage image;
        if (m_frame.isValid()) {
            // A new image holds undefined pixels, so the fill has to cover it before it is shown.
            image = QImage(1280, 720, QImage::Format_ARGB32);
            image.fill(m_frame);
        } else {
            image = QImage(QStringLiteral(":/res/splash-screen.jpg"));
        }
        velomira::test::showVideoFrame(output, image);
    }

private:
    // Invalid means the still picture; a valid colour means a plain frame.
    QColor m_frame;
};

// Stands in for the ride's video bridge before the first picture: the
// output stays empty and the player has buffered part of the film.
class LoadingVideoBridge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool pictureShown READ pictureShown CONSTANT)
    Q_PROPERTY(int loadingPercentage READ loadingPercentage CONSTANT)

public:
    // Both properties are constant and have no change signal, so the scene stays in its loading
    // state however long the picture takes to settle.
    bool pictureShown() const { return false; }
    int loadingPercentage() const { return 37; }
    // Takes the output and leaves it alone: the scene can make the same call as on the other
    // bridge, but no frame ever arrives.
    Q_INVOKABLE void setVideoOutput(QObject*) {}
};

// The ride scene at a moment of a ride: the controller in a given state,
// read from settings of the catalogue's own. Over the video the bar may
// stand upright, and the whole picture may be shown with its black bands.
std::function<void(QQmlContext*, QObject*)> rideScene(bool controlsBelow,
                                                      std::function<void(velomira::ridudegui::RideGuiControl&)> state,
                                                      bool verticalBar = false, bool wholeVideo = false,
                                                      const QString& hudTheme = {})
{
    // Captures by copy, as the returned function runs after this call's arguments are gone and may
    // run more than once.
    return [=](QQmlContext* context, QObject* owner) {
        using velomira::config::VelomiraSettings;
        // One folder serves the states of the whole run and is removed when the program ends. The
        // path has to be set before the settings object below is made, or that object would read
        // and write the user's own settings.
        static QTemporaryDir settingsDir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        VelomiraSettings settings;
        // These four settings are written each time, defaults included. The folder is shared, so a
        // value left out here would carry over from the state set up before.
        settings.setRideControlsPlacement(controlsBelow ? VelomiraSettings::BELOW_VIDEO : 0);
        settings.setOrientationMetricsBar(verticalBar ? VelomiraSettings::VERTICAL_LEFT
                                                      : VelomiraSettings::HORIZONTAL_BOTTOM);
        settings.setVideoAspectRatio(wholeVideo ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        settings.setRideHudTheme(hudTheme.isEmpty() ? QStringLiteral("modern") : hudTheme);
        // Made only after the settings are written, as it is built from them. The owner deletes
        // it.
        auto* control = new velomira::ridudegui::RideGuiControl(settings, owner);
        // Runs before the control is handed to the scene, so the scene finds the finished state
        // and not the steps towards it.
        state(*control);
        auto* bridge = new StillVideoBridge;
        // The bridge's constructor takes no parent, so ownership is given here.
        bridge->setParent(owner);
        setSceneProperty(context, QStringLiteral("rideGuiControl"), control);
        setSceneProperty(context, QStringLiteral("videoBridge"), bridge);
        // The scene takes every object of a ride; the states give the ones they show.
        for (const char* none : {"rideWrapper", "activityMetrics", "competitors", "workoutPlayer"})
            setSceneProperty(context, QString::fromLatin1(none), nullptr);
    };
}

// The ride's first seconds: the warm-up message while the film's first
// pictures are still loading; with a title picture, the ride's picture
// from the catalogue behind it.
std::function<void(QQmlContext*, QObject*)> rideSceneLoadingVideo(bool titlePicture = false)
{
    return [=](QQmlContext* context, QObject* owner) {
        // The base scene comes first because it installs the still picture's bridge and null
        // objects; what follows replaces some of them.
        rideScene(false, [](velomira::ridudegui::RideGuiControl& control) {
            control.displayMessage(
                QStringLiteral("Start warming up by turning the pedals<br><br>To skip warming up, press SPACE BAR"));
        })(context, owner);
        auto* bridge = new LoadingVideoBridge;
        bridge->setParent(owner);
        // Takes the place of the still picture's bridge under the same name. That one stays with
        // the owner until the owner goes.
        setSceneProperty(context, QStringLiteral("videoBridge"), bridge);
        // Without a title picture the scene keeps the null ride that rideScene gave it.
        if (!titlePicture)
            return;
        using namespace velomira::model;
        // Added to the engine before the ride that names a picture address reaches the scene.
        addShotPhotos(context->engine());
        const RealLifeVideoDetails details(9101, "lakeside.vmrt", QStringLiteral("Demo Lakeside Loop"), "", "",
                                           QDate(2024, 5, 1), QUrl(QStringLiteral("https://pictures.example/9101.jpg")),
                                           2, 1800, false, 1, 4.0f, false, false, RealLifeVideoFileType::WEB, QUrl(),
                                           false, RideType::ROAD, 25.0);
        // Only the details matter to this state: the ride has no courses, no distance mapping and
        // an empty profile. It is filled before the scene gets it.
        auto* ride = new velomira::ridudegui::RideWrapper(owner);
        ride->setRlv(RealLifeVideo(details, {VideoInformation()}, {}, {}, Profile(), {}, {}, {}));
        setSceneProperty(context, QStringLiteral("rideWrapper"), ride);
    };
}

// A race for the profile pictures: its competitors' places arrive once the
// scene has bound the profiles to it, as the race thread's first update would.
class DemoRace : public QObject
{
    Q_OBJECT

public:
    // The profile and distance are used only while constructing; the race keeps the finished
    // positions, not a reference to the profile.
    DemoRace(const velomira::model::Profile& profile, double riderDistance, QObject* parent) : QObject(parent)
    {
        using namespace velomira::model;
        // Competitors stand 90 m apart around the rider, and those with an index divisible by
        // three fall back another 400 m, so that the field is uneven. For a rider at 6200 m, index
        // 0 is at 5260 m, index 6 at 5800 m, index 7 at 6290 m and index 11 at 6650 m. The list is
        // therefore not in order of distance.
        for (int i = 0; i < 12; ++i) {
            const double d = riderDistance + (i - 6) * 90.0 + 400.0 * (i % 3 == 0 ? -1 : 0);
            // The altitude is read from the profile at the competitor's own distance, so the two
            // agree. Index 4 is the one pacer; the others are recorded riders.
            m_positions.push_back({Competitor(i + 1, QStringLiteral("Rider %1").arg(i), 70, QDate(),
                                              colorForCompetitor(i), i == 4 ? Competitor::PACER : Competitor::RECORDED),
                                   RacePosition({}, d, profile.altitudeForDistance(d), 220, 8.0, GeoPosition())});
        }
        // The timer fires from the event loop, so never during setup, and passing this object as
        // its context drops the call if the race is deleted within the 150 ms.
        QTimer::singleShot(150, this, [this] { emit currentCompetitorPositionsUpdated(m_positions); });
    }

signals:
    // Sent once in the race's life. A listener that connects after it gets no positions, as there
    // is no other way to read them.
    void currentCompetitorPositionsUpdated(std::vector<velomira::model::CompetitorRacePosition> positions);

private:
    // Filled in the constructor and unchanged from then on; the delayed signal reads it from here.
    std::vector<velomira::model::CompetitorRacePosition> m_positions;
};

// The ride scene with the elevation profiles of a climb, the rider 6.2 km in
// and the competitors around; over the video or docked below it.
std::function<void(QQmlContext*, QObject*)> rideSceneWithProfiles(bool controlsBelow, const QString& hudTheme = {})
{
    return [=](QQmlContext* context, QObject* owner) {
        // Has to run before the objects below are set: rideScene puts null in their places, and
        // run later it would blank them again.
        rideScene(
            controlsBelow,
            [](velomira::ridudegui::RideGuiControl& control) {
                // The scene's view needs both: the main view that has a profile in it, and which
                // profile that is.
                control.setMainViewModeAsString(QStringLiteral("profileAndVideo"));
                control.setProfileModeAsString(QStringLiteral("default"));
            },
            false, false, hudTheme)(context, owner);
        using namespace velomira::model;
        // One entry every 10 m from 0 to 12000 m, 1201 in all. The last one matches the length of
        // the course made below, so both have to change together.
        std::vector<ProfileEntry> entries;
        double altitude = 420.0;
        for (int i = 0; i <= 1200; ++i) {
            // Two waves around 5 %: a long one repeating about every 5.7 km and a short one about
            // every 0.8 km. The slope stays between -1.5 % and 11.5 %, so the climb has easy and
            // steep parts and can even dip.
            const double slope = 5.0 + 4.0 * std::sin(i / 90.0) + 2.5 * std::sin(i / 13.0);
            // The entry takes the altitude at its start, and the slope then raises the next one:
            // the first is at 420 m with 5 %, so the second is at 420.5 m.
            entries.emplace_back(i * 10.0, slope, altitude);
            altitude += 10.0 * slope / 100.0;
        }
        const Profile profile(ProfileType::SLOPE, entries);
        const RealLifeVideoDetails details(3, "climb.vmrt", QStringLiteral("Demo climb"), "", "France",
                                           QDate(2024, 5, 1), QUrl(), 4, 3600, false, 1, 4.0f, false, false,
                                           RealLifeVideoFileType::WEB, QUrl(), false, RideType::ROAD, 25.0);
        auto* ride = new velomira::ridudegui::RideWrapper(owner);
        // The course's 12000 m less the 6200 m set on the metrics gives the distance to go.
        const Course course = Course::createCompleteDistanceCourse(QStringLiteral("Full"), 12000.0);
        const RealLifeVideo climb(details, {VideoInformation()}, {course}, {DistanceMappingEntry(0.0, 0, 1.0)}, profile,
                                  {}, {}, {});
        // The same ride goes to the wrapper and to the figures' start model, so the profile and
        // the distances describe one course.
        ride->setRlv(climb);
        // Over the ride's course: 5.8 km to go.
        auto* metrics =
            (new velomira::test::RideFigures(RideStartModel::forSimModeRide(climb, course, {}, false, 0, false), owner))
                ->metrics();
        // The metrics belong to the RideFigures made above, which belongs to the owner. Keep that
        // chain: rideSceneRiding finds the figures again as the parent of the metrics.
        metrics->setDistanceOnTrack(6200.0);
        // Read from the profile at the same 6200 m, so the elevation figure fits the rider's place
        // on it.
        metrics->setElevation(profile.altitudeForDistance(6200.0));
        setSceneProperty(context, QStringLiteral("rideWrapper"), ride);
        setSceneProperty(context, QStringLiteral("activityMetrics"), metrics);
        // The race gets the same distance, so the competitors gather around the rider. Change 6200
        // in all of these places at once.
        setSceneProperty(context, QStringLiteral("competitors"), new DemoRace(profile, 6200.0, owner));
    };
}

// A moment of a ride with everything on: the picture, the figures of the
// ride so far, both profiles with the competitors, a lap summary in the
// middle and a coach notice on top.
std::function<void(QQmlContext*, QObject*)> rideSceneRiding()
{
    // Captures nothing: it builds the profile scene and then changes the objects that scene has
    // set, rather than making its own.
    return [](QQmlContext* context, QObject* owner) {
        rideSceneWithProfiles(false)(context, owner);
        // Scene properties hold plain QObject pointers, so the type is asked for again here. A
        // missing or different object gives null, which is caught below.
        auto* control = qobject_cast<velomira::ridudegui::RideGuiControl*>(
            sceneProperties(context).value(QStringLiteral("rideGuiControl")).value<QObject*>());
        auto* metrics = qobject_cast<velomira::config::ActivityMetrics*>(
            sceneProperties(context).value(QStringLiteral("activityMetrics")).value<QObject*>());
        // RideFigures has no Q_OBJECT macro, so qobject_cast cannot be used on it; dynamic_cast
        // works through the class's virtual functions. Metrics made without figures give null.
        auto* figures = metrics ? dynamic_cast<velomira::test::RideFigures*>(metrics->parent()) : nullptr;
        // Leaves the plain profile scene standing if either object is not found. A null metrics
        // needs no test of its own, as it makes the figures null too.
        if (!control || !figures)
            return;
        using namespace std::chrono_literals;
        // Replaces the profileAndVideo view that rideSceneWithProfiles has set.
        control->setMainViewModeAsString(QStringLiteral("all"));
        control->displayMessage(QStringLiteral("Lap 3 \u2014 04:12<br>1.52 km at 21.7 km/h<br>"
                                               "Avg 214 W (3.1 W/kg) \u00b7 88 rpm \u00b7 142 bpm"));
        // An hour is far longer than a picture takes, so the notice cannot time out before the
        // scene is drawn.
        control->displayTopMessageWithTimeout(QStringLiteral("Coach activated at 200W"), 1h);
        // The figures' clock moves on two seconds at each reading of these measures, so a value
        // set here counts as the current one without waiting.
        metrics->speedMeasure()->setCurrentValue(6.0);
        metrics->powerMeasure()->setCurrentValue(228);
        metrics->cadenceMeasure()->setCurrentValue(86);
        metrics->heartRateMeasure()->setCurrentValue(148);
        // The ride's clock first: the average speed is the distance over it.
        metrics->setRideTime(QTime(0, 31, 48));
        // Equal to the distance on the track, as for a ride from the course's start. Over the 1908
        // s set above it makes an average of about 3.25 m/s.
        figures->setDistanceTravelled(6200);
        // A fixed figure, not worked out from the profile.
        metrics->setSlope(6.4);
        // The same 4:12 as in the lap message above; keep the two alike.
        metrics->setLapDurationString(QStringLiteral("00:04:12"));
    };
}

// States with their content only: the window size, the check and the settling time are added by
// rideSceneAllStates. The first of the two flags says whether a state is drawn in every colour
// theme, and none of these is.
QList<State> rideSceneStates()
{
    using velomira::ridudegui::RideGuiControl;
    using namespace std::chrono_literals;
    QList<State> list;
    // Centre message, top notice and queue badge stand together here, so the check can find them
    // overlapping.
    list << State{"ride-scene", "warm-up-with-top-message", "RideScene.qml", {}, false, true,
                  rideScene(false, [](RideGuiControl& control) {
                      control.displayMessage(QStringLiteral("Warming up<br><br>To end warming up, stop cycling<br>or "
                                                            "press SPACE BAR<br>12"));
                      control.displayTopMessageWithTimeout(QStringLiteral("Coach activated at 200W"), 1h);
                      control.setQueueBadgeText(QStringLiteral("Segment 2 of 3"));
                  })};
    // The percentage is a fixed value, as nothing downloads while the picture is drawn.
    list << State{"ride-scene", "buffering", "RideScene.qml", {}, false, true,
                  rideScene(false, [](RideGuiControl& control) {
                      control.displayBufferingMessage(QStringLiteral("Buffering Video"));
                      control.setInitialBufferingPercentage(45);
                  })};
    // Here the loading bridge stands in for the still one, so the message is read over an empty
    // video output.
    list << State{"ride-scene", "video-loading-behind-warm-up", "RideScene.qml", {}, false,
                  true,         rideSceneLoadingVideo()};
    list << State{"ride-scene", "video-loading-over-title-picture", "RideScene.qml", {}, false,
                  true,         rideSceneLoadingVideo(true)};
    // Long texts in the centre and on top at once, with the controls docked below the video: the
    // case that leaves the messages the least height.
    list << State{"ride-scene", "controls-below-finish-and-warning", "RideScene.qml", {}, false, true,
                  rideScene(true, [](RideGuiControl& control) {
                      control.displayMessage(QStringLiteral(
                          "Ride Finished in 00:42:17 <br>Your position in the overall leaderboard: 4 of 27<br><br>"
                          "Continue cycling to perform cooling down.<br>Press ESC or stop cycling to end ride.<br>"));
                      // Given no timeout, unlike the notices in the other states.
                      control.displayTopMessage(QStringLiteral(
                          "Download buffer is low or empty.<br>Please continue cycling while Velomira tries to "
                          "download the video.<br>If this problem persists, consider downloading the ride or "
                          "disabling<br>1080P video in Settings \u2192 Videos."));
                  })};
    list << State{"ride-scene",
                  "crash-protection-lost",
                  "RideScene.qml",
                  {},
                  false,
                  true,
                  rideScene(false, [](RideGuiControl& control) {
                      // The sign and the notice are set separately: the flag shows the sign, and
                      // the text below is only a notice that another one may replace.
                      control.setCrashUnprotected(true);
                      // The words around the reason come from the widget's own function, so the
                      // picture follows when that text changes. The long path tests how the notice
                      // wraps.
                      control.displayTopMessageWithTimeout(
                          velomira::ridudegui::QuickVideoWidget::crashProtectionLostText(QStringLiteral(
                              "The disk /home (/dev/nvme0n1p2) is full: "
                              "/home/anna/Documents/Velomira/activity-autosave.dat needs 80 B more, and 0 B is free.")),
                          1h);
                  })};
    // The sign stays while a point of interest takes the notice.
    list << State{"ride-scene",
                  "crash-unprotected-point-of-interest",
                  "RideScene.qml",
                  {},
                  false,
                  true,
                  rideScene(false, [](RideGuiControl& control) {
                      control.setCrashUnprotected(true);
                      // The notice takes the text the point itself produces. The hour given here
                      // decides how long it stays, not the ten seconds of the point.
                      control.displayTopMessageWithTimeout(
                          velomira::model::PointOfInterest(
                              velomira::model::PointOfInterest::CLIMB_TOP, 1200.0, QStringLiteral("Col de la Croix"),
                              QStringLiteral("1,778 m, the top of the climb"), std::chrono::seconds(10))
                              .toHtml(),
                          1h);
                  })};
    list << State{"ride-scene",
                  "crash-protection-restored",
                  "RideScene.qml",
                  {},
                  false,
                  true,
                  rideScene(false, [](RideGuiControl& control) {
                      // Leaves the unprotected flag alone, so this state differs from the lost one
                      // by its sign as well as its text.
                      control.displayTopMessageWithTimeout(
                          velomira::ridudegui::QuickVideoWidget::crashProtectionRestoredText(), 1h);
                  })};
    list << State{"ride-scene", "finish-fastest-time", "RideScene.qml", {}, false, true,
                  rideScene(false, [](RideGuiControl& control) {
                      // The badge is loaded by its resource address from inside the message's
                      // markup, so the picture also depends on that file being in the module.
                      control.displayMessage(QStringLiteral(
                          "Ride Finished in 00:04:55 <br>This is the fastest time!<br>"
                          "<img src='qrc:/qt/qml/velomira/ridudegui/p1s.png'><br>"
                          "Continue cycling to perform cooling down.<br>Press ESC or stop cycling to end ride.<br>"));
                  })};
    // The braces hold properties for the scene's root, here the one that opens the help; what the
    // controller shows is set in the function.
    list << State{"ride-scene", "only-video-help", "RideScene.qml", {{"helpShown", true}}, false, true,
                  rideScene(false, [](RideGuiControl& control) {
                      control.setMainViewModeAsString(QStringLiteral("onlyVideo"));
                  })};
    // The one state with an upright bar and the whole video. The empty function leaves the
    // controller as the settings made it.
    list << State{"ride-scene", "vertical-bar-whole-video-help", "RideScene.qml", {{"helpShown", true}}, false, true,
                  rideScene(
                      false, [](RideGuiControl&) {}, true, true)};
    // The menuOpen property does two jobs: it opens the menu, and rideSceneAllStates picks the
    // stricter menu check by its presence.
    list << State{"ride-scene", "context-menu", "RideScene.qml", {{"menuOpen", true}}, false, true,
                  rideScene(false, [](RideGuiControl&) {})};
    list << State{"ride-scene", "profiles-over-video", "RideScene.qml", {}, false, true, rideSceneWithProfiles(false)};
    list << State{"ride-scene", "profiles-docked", "RideScene.qml", {}, false, true, rideSceneWithProfiles(true)};
    // The profile's labels over the video in the other HUD themes.
    for (const QString& theme : {QStringLiteral("classic"), QStringLiteral("daylight")})
        list << State{"ride-scene", "profiles-over-video-" + theme,     "RideScene.qml", {}, false,
                      true,         rideSceneWithProfiles(false, theme)};
    // The line is shown by the scene's property; its figures are fixed and come from the
    // controller's debug item.
    list << State{"ride-scene", "debug-line", "RideScene.qml", {{"debugShown", true}}, false, true,
                  rideScene(false, [](RideGuiControl& control) {
                      control.debugItemObject()->setDownloadBuffer(87);
                      control.debugItemObject()->setFrameBuffer(64);
                      control.debugItemObject()->setDownloadKbps(23500);
                      control.debugItemObject()->setPlayingKbps(45000);
                      control.debugItemObject()->setFrameRate(30);
                  })};
    // The badge and the totals are switched separately, so this state sets both.
    list << State{"ride-scene", "queue-badge", "RideScene.qml", {}, false, true,
                  rideScene(false, [](RideGuiControl& control) {
                      control.setQueueBadgeText(QStringLiteral("Segment 2 of 3"));
                      control.setQueueTotalsShown(true);
                  })};
    list << State{"ride-scene", "queue-boundary-card", "RideScene.qml", {}, false, true,
                  rideScene(false, [](RideGuiControl& control) {
                      control.setQueueBadgeText(QStringLiteral("Segment 1 of 3"));
                      // The no-break spaces keep each number on one line with its unit when the
                      // card wraps.
                      control.showQueueBoundary(QStringLiteral("Segment 1 of 3 finished"),
                                                QStringLiteral("12.40\u00a0km  \u00b7  25:10  \u00b7  215\u00a0W avg"),
                                                QStringLiteral("Next: Col du Galibier \u2014 Full course (18.1 km)"), 5,
                                                true);
                  })};
    list << State{"ride-scene", "riding-figures-lap-and-coach", "RideScene.qml", {}, false, true, rideSceneRiding()};
    return list;
}

// The ride scene's panels: the ranking of a race on a plain ride, and on a
// workout ride the cue sheet, the workout strip and the workout's texts.
std::function<void(QQmlContext*, QObject*)> rideSceneWithRanking()
{
    // Builds the plain scene, then puts a race where rideScene left a null.
    return [](QQmlContext* context, QObject* owner) {
        rideScene(false, [](velomira::ridudegui::RideGuiControl& control) {
            // The view and the map mode leave the dials and the ranking as the panels to be read.
            control.setMainViewModeAsString(QStringLiteral("dialsAndVideo"));
            control.setMapModeAsString(QStringLiteral("off"));
        })(context, owner);
        using namespace velomira::model;
        auto* race = new velomira::ridudegui::RaceCompetitors(owner);
        // The position in this list matters: the loop takes index 3, "You", as the rider. A name
        // added before it moves the rider's row to someone else.
        const QStringList names{"Anna", "Ben", "Chloe", "You", "Dario", "Eva", "Finn"};
        std::vector<RankingLine> lines;
        Competitor me;
        for (int i = 0; i < names.size(); ++i) {
            const Competitor rider(i + 1, names[i], 70, QDate(2024, 5, 1), colorForCompetitor(i),
                                   i == 3 ? Competitor::THIS_RIDER : Competitor::LIVE);
            if (i == 3)
                me = rider;
            // Each place is 120 m and 6 W behind the one before: the leader has 6400 m and 230 W,
            // the rider in fourth place 6040 m and 212 W, the last 5680 m and 194 W.
            lines.push_back(RankingLine::createWithoutTimeDifferenceWithRankingNr(i + 1, rider, 6400.0 - i * 120.0,
                                                                                  8.5, 230 - i * 6));
        }
        // The rider is passed beside the lines, so the same competitor has to be in both. The
        // ranking is complete before the scene gets the race.
        race->setRanking(Ranking(me, lines));
        setSceneProperty(context, QStringLiteral("competitors"), race);
    };
}

std::function<void(QQmlContext*, QObject*)> rideSceneWithWorkout()
{
    // The workout's player and figures replace the nulls that rideScene has set, so they come
    // after it.
    return [](QQmlContext* context, QObject* owner) {
        rideScene(false, [](velomira::ridudegui::RideGuiControl& control) {
            // The controller only learns that there is a player; the player itself reaches the
            // scene as a property further down.
            control.setWorkoutPlayerPresent(true);
            control.setMainViewModeAsString(QStringLiteral("profileAndVideo"));
            control.setProfileModeAsString(QStringLiteral("workout"));
        })(context, owner);
        using namespace std::chrono_literals;
        using velomira::model::Interval;
        // Makes an interval without messages when the text is empty, and otherwise with one
        // message whose 3600 s outlast the longest interval used here.
        const auto steady = [](std::chrono::seconds duration, double power, int cadence, const QString& message) {
            return Interval::createSteadyStateInterval(duration, power, Interval::RELATIVE, cadence,
                                                       message.isEmpty() ? std::vector<velomira::model::WorkoutMessage>{}
                                                                         : std::vector<velomira::model::WorkoutMessage>{
                                                                               {0s, 3600s, message}});
        };
        auto* player = new velomira::ride::WorkoutPlayer(
            velomira::model::Workout::createLocalWorkout(
                "Sweet spot", "", "", {},
                {steady(600s, 0.55, 0, {}), steady(480s, 0.9, 90, QStringLiteral("Hold it <b>steady</b>")),
                 steady(120s, 0.5, 0, {}), steady(480s, 0.9, 90, {}),
                 Interval::createRampInterval(300s, 0.6, 0.4, Interval::RELATIVE, 0, {})},
                {}),
            250, owner);
        // 742.5 s is past the first interval's 600 s and 142.5 s into the second, the 480 s one
        // that carries the message. Changing the durations above can move this moment out of it
        // and empty the message from the picture.
        player->setActivityDuration(std::chrono::microseconds(742'500'000));
        // Made without a simulation, so its distances are the preview's fixed ones; only the
        // values set here are this state's own.
        auto* metrics = new velomira::config::ActivityMetrics(owner);
        // A ride under way: its speed is measured from the start.
        metrics->speedMeasure()->setCurrentValue(8.4);
        metrics->powerMeasure()->setCurrentValue(221);
        // Set after the values, so the scene binds to figures that are already there.
        setSceneProperty(context, QStringLiteral("activityMetrics"), metrics);
        setSceneProperty(context, QStringLiteral("workoutPlayer"), player);
    };
}

QList<State> rideScenePanelStates()
{
    QList<State> list;
    // The rider's row takes the colour theme's accent: the one state drawn in every theme.
    list << State{"ride-scene", "race-ranking", "RideScene.qml", {}, true, true, rideSceneWithRanking()};
    // This state has both the strip and the message, as its player stands in the interval with the
    // text.
    list << State{"ride-scene", "workout-strip-cue-sheet-message", "RideScene.qml", {}, false, true,
                  rideSceneWithWorkout()};
    return list;
}

// The texts a rider reads on the ride screen, by their items' names.
QStringList checkRideScene(QQuickWindow& window)
{
    // Names that are not found, hidden or not opened are skipped, so one list serves every state.
    // The other side of it: an item renamed in the scene drops out of the check without a fault,
    // so rename it here too.
    return rideTextsReadAtAGlance(
        window,
        {QStringLiteral("rideDialBar"), QStringLiteral("topMessage"), QStringLiteral("queueBadge"),
         QStringLiteral("workoutMessageLoader"), QStringLiteral("helpMessage"), QStringLiteral("centreMessage"),
         QStringLiteral("workoutCueSheetLoader"), QStringLiteral("ranking"), QStringLiteral("profileRowPlace"),
         QStringLiteral("map"), QStringLiteral("rideContextMenu"), QStringLiteral("videoLoading")},
        "videoOutput");
}

// The menu's picture shows the menu open, with all its entries' texts.
QStringList checkRideSceneMenu(QQuickWindow& window)
{
    QStringList faults = checkRideScene(window);
    // Looked up as a QObject, as a pop-up is not an item in the scene's tree.
    const QObject* menu = window.contentItem()->findChild<QObject*>(QStringLiteral("rideContextMenu"));
    // The text check passes over a closed pop-up, so without this test a menu that failed to open
    // would go unnoticed. The later tests need an open menu, hence the early return.
    if (!menu || !menu->property("opened").toBool())
        return faults << QStringLiteral("the ride menu is not open");
    // Nothing of the ride shows through it, and a list longer than the
    // window tells that it scrolls.
    const auto* ground = menu->property("background").value<QQuickItem*>();
    if (!ground || ground->property("color").value<QColor>().alpha() < 255)
        faults << QStringLiteral("the ride menu is see-through");
    const auto* list = menu->property("contentItem").value<QQuickItem*>();
    // A list that cannot be dragged fits the window and needs no scroll bar.
    if (list && list->property("interactive").toBool()) {
        const auto* bar = list->findChild<QQuickItem*>(QStringLiteral("rideContextMenuScrollBar"));
        // Below half its opacity the bar counts as not shown, even though the item is still
        // visible.
        if (!bar || !bar->isVisible() || bar->opacity() < 0.5)
            faults << QStringLiteral("the ride menu scrolls without showing it");
    }
    return faults;
}

// A state's scene with the video showing one plain frame.
std::function<void(QQmlContext*, QObject*)> overFrame(std::function<void(QQmlContext*, QObject*)> setup, QColor frame)
{
    // Copies the setup and the colour, as the result outlives the loop in rideSceneFrameStates
    // that makes it.
    return [=](QQmlContext* context, QObject* owner) {
        // The setup has to run first: it installs a bridge of its own, and run second it would put
        // the splash picture back in place of the plain frame.
        setup(context, owner);
        auto* bridge = new StillVideoBridge(frame);
        bridge->setParent(owner);
        setSceneProperty(context, QStringLiteral("videoBridge"), bridge);
    };
}

// The profiles' ruler labels are pictures, not texts: each carries its own
// outline, so it reads where its ink and outline stand apart at 4.5:1 and
// both are drawn around every label. Returns the faults and how many labels
// were read.
std::pair<QStringList, int> profileLabelProblems(QQuickWindow& window)
{
    using velomira::ridudegui::ProfileLabelsItem;
    QStringList faults;
    int read = 0;
    // Drawn once for all labels. The conversion drops transparency, so each pixel can be compared
    // as a plain colour.
    const QImage drawn = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    // Items are placed in logical units and the grabbed image in device pixels: at a ratio of 2 a
    // label at 100,50 is read from pixel 200,100.
    const double scale = drawn.devicePixelRatio();
    // The differences of the three channels are added up, which leaves room for smoothed edges.
    // Against white, a grey of 240 adds up to 45 and counts as near, while 235 adds up to 60 and
    // does not.
    const auto near = [](QRgb pixel, const QColor& colour) {
        return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green())
                   + std::abs(qBlue(pixel) - colour.blue())
               < 60;
    };
    for (ProfileLabelsItem* item : window.contentItem()->findChildren<ProfileLabelsItem*>()) {
        if (!item->isVisible() || item->opacity() <= 0)
            continue;
        const QColor ink = item->color();
        const QColor outline = item->outlineColor();
        // Worked out once for each item, as its labels share one ink and one outline.
        const double ratio = velomira::test::contrastRatio(ink, outline);
        // A moving ruler lays labels past the ends of the stretch shown.
        QRectF shown(QPointF(0, 0), window.size());
        // Starts with the item itself and narrows the window's area by each ancestor that clips,
        // leaving the part where a label can be seen whole.
        for (const QQuickItem* clip = item; clip; clip = clip->parentItem())
            if (clip->clip())
                shown &= clip->mapRectToScene(clip->boundingRect());
        for (const auto& [rect, text] : item->labels()) {
            const QRectF placed = item->mapRectToScene(rect);
            // A label cut by an edge is left out altogether: it is neither counted nor reported.
            if (!shown.contains(placed))
                continue;
            // Rounds outwards, so pixels that the label covers only in part are read as well.
            const QRect area = QRectF(placed.topLeft() * scale, placed.size() * scale).toAlignedRect();
            // Counted before the tests, so a label with a fault still counts as read.
            ++read;
            if (ratio < 4.5)
                faults << QStringLiteral("low contrast: profile label \"%1\" %2:1 between ink and outline")
                              .arg(text)
                              .arg(ratio, 0, 'f', 2);
            bool inked = false;
            bool outlined = false;
            // The bottom and right of a QRect are its last pixels, not one past them, hence the
            // inclusive bounds.
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QRgb pixel = drawn.pixel(x, y);
                    // Once true it stays true: a single pixel near the colour is enough.
                    inked = inked || near(pixel, ink);
                    outlined = outlined || near(pixel, outline);
                }
            // Catches labels that have good colours but did not reach the picture, which the ratio
            // alone cannot tell.
            if (!inked || !outlined)
                faults << QStringLiteral("profile label \"%1\" is not drawn with its ink and outline").arg(text);
        }
    }
    // The count lets the caller tell that no label was there from labels that were all in order.
    return {faults, read};
}

// Over a plain frame every text of the screen reads at 4.5:1 against the
// pixels drawn behind it, large ones too: a plate or an outline carries it.
QStringList checkRideSceneOverFrame(QQuickWindow& window)
{
    // Read first, because the number of labels goes into the text check below; their faults are
    // added at the end.
    const auto [labelFaults, labels] = profileLabelProblems(window);
    // The usual check runs as well. The names here leave out the help, the menu and the loading
    // panel, which none of the frame states opens.
    return checkRideScene(window) << velomira::test::textsOverFrameProblems(
               &window,
               {QStringLiteral("rideDialBar"), QStringLiteral("topMessage"), QStringLiteral("queueBadge"),
                QStringLiteral("workoutMessageLoader"), QStringLiteral("centreMessage"),
                QStringLiteral("workoutCueSheetLoader"), QStringLiteral("ranking"), QStringLiteral("profileRowPlace"),
                QStringLiteral("map")},
               4.5, labels) << labelFaults;
}

// The states with words over the film, each over the plain frames in the
// two usual window sizes.
QList<State> rideSceneFrameStates()
{
    using velomira::ridudegui::RideGuiControl;
    // Each scene is kept as a name and a setup, so the loops below can combine it with every frame
    // and size.
    QList<std::pair<QString, std::function<void(QQmlContext*, QObject*)>>> scenes;
    scenes.append({QStringLiteral("workout-strip"), rideSceneWithWorkout()});
    scenes.append({QStringLiteral("race-ranking"), rideSceneWithRanking()});
    // Only the profiles over the video are taken: the ruler labels of this scene are what
    // profileLabelProblems reads.
    scenes.append({QStringLiteral("profiles"), rideSceneWithProfiles(false)});
    scenes.append({QStringLiteral("warm-up-top-message"), rideScene(false, [](RideGuiControl& control) {
                       control.displayMessage(QStringLiteral("Warming up<br><br>To end warming up, stop cycling"));
                       control.displayTopMessageWithTimeout(QStringLiteral("Coach activated at 200W"),
                                                            std::chrono::hours(1));
                       control.setQueueBadgeText(QStringLiteral("Segment 2 of 3"));
                   })});
    // The finish's card a moment later, let fade to show the film.
    scenes.append({QStringLiteral("finished-faded"), rideScene(false, [](RideGuiControl& control) {
                       // With times of 0 and 1 ms the card is due to fade almost at once, well
                       // within the second the picture waits to settle.
                       control.displayMessage(QStringLiteral("Ride Finished in 00:42:17 <br>"
                                                             "Continue cycling to perform cooling down."),
                                              std::chrono::milliseconds(0), std::chrono::milliseconds(1));
                   })});
    QList<State> list;
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)})
        for (const auto& [frameName, frame] : velomira::test::plainVideoFrames())
            for (const auto& [sceneName, setup] : scenes) {
                // The frame and the size go into the name, as the same scene comes back once for
                // each pair and the pictures need names of their own.
                State state{
                    "ride-scene",
                    QStringLiteral("%1-over-%2-%3x%4").arg(sceneName, frameName).arg(size.width()).arg(size.height()),
                    "RideScene.qml",
                    {},
                    false,
                    true,
                    overFrame(setup, frame)};
                // The size is given as properties of the scene's root, as in rideSceneAllStates,
                // and has to agree with the name.
                state.properties.insert(QStringLiteral("width"), size.width());
                state.properties.insert(QStringLiteral("height"), size.height());
                state.themed = false;
                // Replaces the usual check, which it calls itself, so nothing is lost by setting
                // only this one.
                state.check = checkRideSceneOverFrame;
                // Long enough for the fades and for the race's positions, which arrive 150 ms
                // after its setup.
                state.settleMs = 1000;
                list << state;
            }
    return list;
}

// Each state in the windows a rider has, read by the layout check; a state
// that follows the colour theme is drawn in each theme at 1280 x 720 only.
QList<State> rideSceneAllStates()
{
    QList<State> list;
    for (const QSize size : rideWindowSizes()) {
        // Taken by value, so each state can be changed for its window; the lists are built anew
        // for the next size.
        for (State state : rideSceneStates() + rideScenePanelStates()) {
            // Without the size in its name, a state would be listed under the same name for every
            // window.
            state.state += QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
            state.properties.insert(QStringLiteral("width"), size.width());
            state.properties.insert(QStringLiteral("height"), size.height());
            // Both conditions are needed: a state not marked as themed stays so at 1280 x 720, and
            // the ranking loses its mark in the other sizes.
            state.themed = state.themed && size == QSize(1280, 720);
            // Looks only for the property's presence, not its value: a state with menuOpen set to
            // false would still get the menu check.
            state.check = state.properties.contains(QStringLiteral("menuOpen")) ? checkRideSceneMenu : checkRideScene;
            // The messages and the queue badge fade in over half a second.
            state.settleMs = 1000;
            list << state;
        }
    }
    // Added after the loop, as these states already have their size, name and check; inside it
    // they would be given a second size.
    return list + rideSceneFrameStates();
}

// The initialiser registers the pictures while the program starts, before main runs; the flag
// itself is not read. The function is passed, not called, so no state is built at that point.
[[maybe_unused]] const bool rideSceneShotsRegistered = addShots({QStringLiteral("ridescene"), rideSceneAllStates, {}});

} // namespace

#include "ridesceneshots.moc"
