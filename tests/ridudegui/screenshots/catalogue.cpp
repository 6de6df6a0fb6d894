// Draws every shared control, the message dialog, the rail and the splash in
// their named states and each colour theme, one PNG per state, for people to
// look at. Usage: velomira_screenshots OUTDIR [--gl] [--only REGEX] | --index OUTDIR
// --only draws just the states whose "screen--state" name matches, to look at one screen quickly;
// the shell, catalogue, details and settings groups are drawn when the pattern matches their group name.
#include "catalogstates.h"
#include "shotfiles.h"
#include "detailsstates.h"
#include "config/themes.h"
#include "ridestates.h"
#include "workoutchooserstates.h"
#include "hudstates.h"
#include "settingsstates.h"
#include "shellstates.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/ridescene/ridehudcontrol.h"
#include "ridudegui/ridescene/sceneobjects.h"
#include "config/activitymetrics.h"
#include "model/raceposition.h"
#include "model/workout.h"
#include "ride/session/workoutplayer.h"
#include "ridudegui/panels/racecompetitors.h"
#include <cmath>
#include "util/desktop/displayhelpers.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include "ridudegui/setup/termsandconditionsdialogbackend.h"

#include <QQuickView>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextStream>
#include <QTime>
#include <QTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Stands in for the message-box model: same properties, no answer.
class FakeMessageBox : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int iconType MEMBER iconType CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString informativeText MEMBER informativeText CONSTANT)
    Q_PROPERTY(bool richText MEMBER richText CONSTANT)
    Q_PROPERTY(QVariantList buttons MEMBER buttons CONSTANT)

public:
    int iconType = 1;
    QString title;
    QString text;
    QString informativeText;
    bool richText = false;
    QVariantList buttons;
    Q_INVOKABLE void clicked(int) {}
};

class FakeSplash : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString message MEMBER message CONSTANT)
    Q_PROPERTY(QString version MEMBER version CONSTANT)

public:
    QString message;
    QString version = QStringLiteral("1.2.3.4");
};

// Stands in for the sign-in dialog's back-end: same properties, no sign-in.
class FakeLoginDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString statusText MEMBER statusText CONSTANT)
    Q_PROPERTY(bool signInButtonEnabled MEMBER signInButtonEnabled CONSTANT)
    Q_PROPERTY(bool okButtonEnabled MEMBER okButtonEnabled CONSTANT)

public:
    QString statusText;
    bool signInButtonEnabled = true;
    bool okButtonEnabled = true;
    Q_INVOKABLE void signInWithGoogle() {}
    Q_INVOKABLE void signInWithApple() {}
    Q_INVOKABLE void requestClose() {}
};

struct State
{
    QString screen;
    QString state;
    QString scene;
    QVariantMap properties;
    bool themed = true;
    bool needsGl = false;
    std::function<void(QQmlContext*, QObject* owner)> setup;
};

QVariantList buttons(std::initializer_list<std::pair<const char*, bool>> list)
{
    QVariantList result;
    int value = 1;
    for (const auto& [text, isDefault] : list)
        result << QVariantMap{{"text", QString::fromUtf8(text)}, {"value", value++}, {"isDefault", isDefault}};
    return result;
}

std::function<void(QQmlContext*, QObject*)> messageBox(int icon, const QString& title, const QString& text,
                                                       const QString& info, const QVariantList& buttonList)
{
    return [=](QQmlContext* context, QObject* owner) {
        auto* model = new FakeMessageBox;
        model->setParent(owner);
        model->iconType = icon;
        model->title = title;
        model->text = text;
        model->informativeText = info;
        model->richText = Qt::mightBeRichText(text) || Qt::mightBeRichText(info);
        model->buttons = buttonList;
        context->setContextProperty(QStringLiteral("msgbox"), model);
    };
}

std::function<void(QQmlContext*, QObject*)> splash(const QString& message, bool present = true)
{
    return [=](QQmlContext* context, QObject* owner) {
        if (!present)
            return;
        auto* model = new FakeSplash;
        model->setParent(owner);
        model->message = message;
        context->setContextProperty(QStringLiteral("splash"), model);
    };
}

QString pictureDataUrl()
{
    QImage image(200, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 100, 100, QColor("#e06030"));
    painter.fillRect(100, 0, 100, 100, QColor("#3070e0"));
    painter.setBrush(QColor("#ffd040"));
    painter.drawEllipse(QPoint(100, 50), 30, 30);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Stands in for the ride's video bridge: shows one still picture as the
// video's frame once the scene hands over its video output.
class StillVideoBridge : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void setVideoOutput(QObject* output)
    {
        auto* sink = output ? output->property("videoSink").value<QVideoSink*>() : nullptr;
        const QImage image = QImage(QStringLiteral(":/res/splash-screen.jpg")).convertToFormat(QImage::Format_ARGB32);
        if (!sink || image.isNull())
            return;
        QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRA8888));
        if (!frame.map(QVideoFrame::WriteOnly))
            return;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), size_t(image.width()) * 4);
        frame.unmap();
        sink->setVideoFrame(frame);
    }
};

// The ride scene at a moment of a ride: the controller in a given state,
// read from settings of the catalogue's own.
std::function<void(QQmlContext*, QObject*)> rideScene(bool controlsBelow,
                                                      std::function<void(velomira::ridudegui::RideGuiControl&)> state)
{
    return [=](QQmlContext* context, QObject* owner) {
        static QTemporaryDir settingsDir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        velomira::config::VelomiraSettings settings;
        settings.setRideControlsPlacement(controlsBelow ? velomira::config::VelomiraSettings::BELOW_VIDEO : 0);
        auto* control = new velomira::ridudegui::RideGuiControl(settings, owner);
        state(*control);
        auto* bridge = new StillVideoBridge;
        bridge->setParent(owner);
        context->setContextProperty(QStringLiteral("rideGuiControl"), control);
        context->setContextProperty(QStringLiteral("videoPlayer"), bridge);
        context->setContextProperty(QStringLiteral("workoutPlayerProperty"), nullptr);
    };
}


// A race for the profile pictures: its competitors' places arrive once the
// scene has bound the profiles to it, as the race thread's first update would.
class DemoRace : public QObject
{
    Q_OBJECT

public:
    DemoRace(const velomira::model::Profile& profile, double riderDistance, QObject* parent) : QObject(parent)
    {
        using namespace velomira::model;
        for (int i = 0; i < 12; ++i) {
            const double d = riderDistance + (i - 6) * 90.0 + 400.0 * (i % 3 == 0 ? -1 : 0);
            m_positions.push_back({Competitor(i + 1, QStringLiteral("Rider %1").arg(i), 70, QDate(),
                                              colorForCompetitor(i), i == 4 ? Competitor::PACER : Competitor::RECORDED),
                                   RacePosition({}, d, profile.altitudeForDistance(d), 220, 8.0, GeoPosition())});
        }
        QTimer::singleShot(150, this, [this] { emit currentCompetitorPositionsUpdated(m_positions); });
    }

signals:
    void currentCompetitorPositionsUpdated(std::vector<velomira::model::CompetitorRacePosition> positions);

private:
    std::vector<velomira::model::CompetitorRacePosition> m_positions;
};

// The ride scene with the elevation profiles of a climb, the rider 6.2 km in
// and the competitors around; over the video or docked below it.
std::function<void(QQmlContext*, QObject*)> rideSceneWithProfiles(bool controlsBelow)
{
    return [=](QQmlContext* context, QObject* owner) {
        rideScene(controlsBelow, [](velomira::ridudegui::RideGuiControl& control) {
            control.setMainViewModeAsString(QStringLiteral("profileAndVideo"));
            control.setProfileModeAsString(QStringLiteral("default"));
        })(context, owner);
        using namespace velomira::model;
        std::vector<ProfileEntry> entries;
        double altitude = 420.0;
        for (int i = 0; i <= 1200; ++i) {
            const double slope = 5.0 + 4.0 * std::sin(i / 90.0) + 2.5 * std::sin(i / 13.0);
            entries.emplace_back(i * 10.0, slope, altitude);
            altitude += 10.0 * slope / 100.0;
        }
        const Profile profile(ProfileType::SLOPE, entries);
        const RealLifeVideoDetails details(3, "climb.vmrt", QStringLiteral("Demo climb"), "", "France",
                                           QDate(2024, 5, 1), QUrl(), 4, 3600, false, 1, 4.0f, false, false,
                                           RealLifeVideoFileType::WEB, QUrl(), false, RideType::ROAD, 25.0);
        auto* ride = new velomira::ridudegui::RideWrapper(owner);
        ride->setRlv(RealLifeVideo(details, {VideoInformation()},
                                   {Course::createCompleteDistanceCourse(QStringLiteral("Full"), 12000.0)},
                                   {DistanceMappingEntry(0.0, 0, 1.0)}, profile, {}, {}, {}));
        auto* metrics = new velomira::config::ActivityMetrics(owner);
        metrics->setDistanceOnTrack(6200.0);
        metrics->setElevation(profile.altitudeForDistance(6200.0));
        context->setContextProperty(QStringLiteral("rideWrapper"), ride);
        context->setContextProperty(QStringLiteral("metrics"), metrics);
        context->setContextProperty(QStringLiteral("raceCompetitors"), new DemoRace(profile, 6200.0, owner));
    };
}

// A moment of a ride with everything on: the picture, the figures of the
// ride so far, both profiles with the competitors, a lap summary in the
// middle and a coach notice on top.
std::function<void(QQmlContext*, QObject*)> rideSceneRiding()
{
    return [](QQmlContext* context, QObject* owner) {
        rideSceneWithProfiles(false)(context, owner);
        auto* control = qobject_cast<velomira::ridudegui::RideGuiControl*>(
            context->contextProperty(QStringLiteral("rideGuiControl")).value<QObject*>());
        auto* metrics = qobject_cast<velomira::config::ActivityMetrics*>(
            context->contextProperty(QStringLiteral("metrics")).value<QObject*>());
        if (!control || !metrics)
            return;
        using namespace std::chrono_literals;
        control->setMainViewModeAsString(QStringLiteral("all"));
        control->displayMessage(QStringLiteral("Lap 3 \u2014 04:12<br>1.52 km at 21.7 km/h<br>"
                                               "Avg 214 W (3.1 W/kg) \u00b7 88 rpm \u00b7 142 bpm"));
        control->displayTopMessageWithTimeout(QStringLiteral("Coach activated at 200W"), 1h);
        metrics->speedMeasure()->setCurrentValue(6.0);
        metrics->powerMeasure()->setCurrentValue(228);
        metrics->cadenceMeasure()->setCurrentValue(86);
        metrics->heartRateMeasure()->setCurrentValue(148);
        // The ride's clock first: the average speed is the distance over it.
        metrics->setRideTime(QTime(0, 31, 48));
        metrics->setDistanceTravelled(6200);
        metrics->setSlope(6.4);
        metrics->setLapDurationString(QStringLiteral("00:04:12"));
    };
}

QList<State> rideSceneStates()
{
    using velomira::ridudegui::RideGuiControl;
    using namespace std::chrono_literals;
    QList<State> list;
    list << State{"ride-scene", "warm-up-with-top-message", "RideScene.qml", {}, false, true,
                  rideScene(false, [](RideGuiControl& control) {
                      control.displayMessage(QStringLiteral("Warming up<br><br>To end warming up, stop cycling<br>or "
                                                            "press SPACE BAR<br>12"));
                      control.displayTopMessageWithTimeout(QStringLiteral("Coach activated at 200W"), 1h);
                      control.setQueueBadgeText(QStringLiteral("Segment 2 of 3"));
                  })};
    list << State{"ride-scene", "buffering", "RideScene.qml", {}, false, true,
                  rideScene(false, [](RideGuiControl& control) {
                      control.displayBufferingMessage(QStringLiteral("Buffering Video"));
                      control.setInitialBufferingPercentage(45);
                  })};
    list << State{"ride-scene", "controls-below-finish-and-warning", "RideScene.qml", {}, false, true,
                  rideScene(true, [](RideGuiControl& control) {
                      control.displayMessage(QStringLiteral(
                          "Ride Finished in 00:42:17 <br>Your position in the overall leaderboard: 4 of 27<br><br>"
                          "Continue cycling to perform cooling down.<br>Press ESC or stop cycling to end ride.<br>"));
                      control.displayTopMessage(QStringLiteral(
                          "Download buffer is low or empty.<br>Please continue cycling while Velomira tries to "
                          "download the video.<br>If this problem persists, consider downloading the ride or "
                          "disabling<br>1080P video in Settings \u2192 Videos."));
                  })};
    list << State{"ride-scene", "only-video-help", "RideScene.qml", {{"helpShown", true}}, false, true,
                  rideScene(false, [](RideGuiControl& control) {
                      control.setMainViewModeAsString(QStringLiteral("onlyVideo"));
                  })};
    list << State{"ride-scene", "context-menu", "RideScene.qml", {{"menuOpen", true}}, false, true,
                  rideScene(false, [](RideGuiControl&) {})};
    list << State{"ride-scene", "profiles-over-video", "RideScene.qml", {}, false, true, rideSceneWithProfiles(false)};
    list << State{"ride-scene", "profiles-docked", "RideScene.qml", {}, false, true, rideSceneWithProfiles(true)};
    list << State{"ride-scene", "debug-line", "RideScene.qml", {{"debugShown", true}}, false, true,
                  rideScene(false, [](RideGuiControl& control) {
                      control.debugItemObject()->setDownloadBuffer(87);
                      control.debugItemObject()->setFrameBuffer(64);
                      control.debugItemObject()->setDownloadKbps(23500);
                      control.debugItemObject()->setPlayingKbps(45000);
                      control.debugItemObject()->setFrameRate(30);
                  })};
    list << State{"ride-scene", "queue-badge", "RideScene.qml", {}, false, true,
                  rideScene(false, [](RideGuiControl& control) {
                      control.setQueueBadgeText(QStringLiteral("Segment 2 of 3"));
                      control.setQueueTotalsShown(true);
                  })};
    list << State{"ride-scene", "queue-boundary-card", "RideScene.qml", {}, false, true,
                  rideScene(false, [](RideGuiControl& control) {
                      control.setQueueBadgeText(QStringLiteral("Segment 1 of 3"));
                      control.showQueueBoundary(QStringLiteral("Segment 1 of 3 finished"),
                                                QStringLiteral("12.40 km in 0:25:10 \u00b7 avg 215 W"),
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
    return [](QQmlContext* context, QObject* owner) {
        rideScene(false, [](velomira::ridudegui::RideGuiControl& control) {
            control.setMainViewModeAsString(QStringLiteral("dialsAndVideo"));
            control.setMapModeAsString(QStringLiteral("off"));
        })(context, owner);
        using namespace velomira::model;
        auto* race = new velomira::ridudegui::RaceCompetitors(owner);
        const QStringList names{"Anna", "Ben", "Chloe", "You", "Dario", "Eva", "Finn"};
        std::vector<RankingLine> lines;
        Competitor me;
        for (int i = 0; i < names.size(); ++i) {
            const Competitor rider(i + 1, names[i], 70, QDate(2024, 5, 1), colorForCompetitor(i),
                                   i == 3 ? Competitor::THIS_RIDER : Competitor::LIVE);
            if (i == 3)
                me = rider;
            lines.push_back(RankingLine::createWithoutTimeDifferenceWithRankingNr(i + 1, rider, 6400.0 - i * 120.0,
                                                                                  8.5, 230 - i * 6));
        }
        race->setRanking(Ranking(me, lines));
        context->setContextProperty(QStringLiteral("raceCompetitors"), race);
    };
}

std::function<void(QQmlContext*, QObject*)> rideSceneWithWorkout()
{
    return [](QQmlContext* context, QObject* owner) {
        rideScene(false, [](velomira::ridudegui::RideGuiControl& control) {
            control.setWorkoutPlayerPresent(true);
            control.setMainViewModeAsString(QStringLiteral("profileAndVideo"));
            control.setProfileModeAsString(QStringLiteral("workout"));
        })(context, owner);
        using namespace std::chrono_literals;
        using velomira::model::Interval;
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
        player->setActivityDuration(std::chrono::microseconds(742'500'000));
        auto* metrics = new velomira::config::ActivityMetrics(owner);
        metrics->powerMeasure()->setCurrentValue(221);
        context->setContextProperty(QStringLiteral("metrics"), metrics);
        context->setContextProperty(QStringLiteral("workoutPlayerProperty"), player);
    };
}

QList<State> rideScenePanelStates()
{
    QList<State> list;
    list << State{"ride-scene", "race-ranking", "RideScene.qml", {}, false, true, rideSceneWithRanking()};
    list << State{"ride-scene", "workout-strip-cue-sheet-message", "RideScene.qml", {}, false, true,
                  rideSceneWithWorkout()};
    return list;
}

std::function<void(QQmlContext*, QObject*)> terms(bool agreed)
{
    return [=](QQmlContext* context, QObject* owner) {
        auto* backend = new velomira::ridudegui::TermsAndConditionsDialogBackend(owner);
        backend->setAgreed(agreed);
        context->setContextProperty(QStringLiteral("tac"), backend);
    };
}

std::function<void(QQmlContext*, QObject*)> signIn(const QString& status, bool signInEnabled)
{
    return [=](QQmlContext* context, QObject* owner) {
        auto* backend = new FakeLoginDialog;
        backend->setParent(owner);
        backend->statusText = status;
        backend->signInButtonEnabled = signInEnabled;
        context->setContextProperty(QStringLiteral("loginDialog"), backend);
    };
}

QList<State> states()
{
    const QString longText = QStringLiteral(
        "The ride could not be saved to the activity database. Your ride is kept in the auto-save file and "
        "will be offered again at the next start.");
    QList<State> list;
    list << State{"controls", "buttons", "Buttons.qml", {}, true, false, {}};
    list << State{"controls", "inputs", "Inputs.qml", {}, true, false, {}};
    list << State{"controls", "settings-card", "SettingsCard.qml", {}, true, false, {}};
    list << State{"controls", "settings-card-narrow-stacked", "SettingsCard.qml", {{"cardWidth", 460}}, true,
                  false, {}};
    list << State{"controls", "icons", "Icons.qml", {}, true, false, {}};
    list << State{"controls", "dropdown-open-and-tooltip", "Menus.qml", {}, true, false, {}};

    list << State{"rail", "full", "Rail.qml", {}, true, false, {}};
    list << State{"rail", "compact", "Rail.qml", {{"railHeight", 560}}, true, false, {}};
    list << State{"rail", "short-window-scrolls", "Rail.qml", {{"railHeight", 300}}, true, false, {}};
    list << State{"rail", "signed-out-no-lights", "Rail.qml",
                  {{"signedIn", false}, {"lightCount", 0}, {"page", 0}}, true, false, {}};
    list << State{"rail", "account-shown", "Rail.qml", {{"accountShown", true}}, true, false, {}};
    list << State{"rail", "theme-menu-open", "Rail.qml", {{"openThemeMenu", true}}, true, false, {}};
    list << State{"rail", "with-picture", "Rail.qml", {{"picture", pictureDataUrl()}}, true, true, {}};

    const QVariantList okCancel = buttons({{"OK", true}, {"Cancel", false}});
    list << State{"message-dialog", "shell-information", "ShellDialog.qml", {}, true, false,
                  messageBox(1, "Ride saved", "Your ride was saved and will be uploaded.", "", okCancel)};
    list << State{"message-dialog", "shell-warning-four-buttons", "ShellDialog.qml", {}, true, false,
                  messageBox(2, "Unsaved changes", longText, "Choose what happens to the changes.",
                             buttons({{"Save to the database", true}, {"Discard changes", false},
                                      {"Keep editing", false}, {"Cancel", false}}))};
    list << State{"message-dialog", "shell-critical-rich-link", "ShellDialog.qml", {}, true, false,
                  messageBox(3, "Sensor problem",
                             "The trainer <b>" + QStringLiteral("Garage <Kickr>").toHtmlEscaped()
                                 + "</b> stopped answering. Check it in "
                                   "<a href=\"velomira:settings/sensors\">Settings \u2192 Sensors</a>.",
                             "<a href=\"https://www.velomira.com/help\">Help</a>", okCancel)};
    list << State{"message-dialog", "shell-no-icon-plain", "ShellDialog.qml", {}, true, false,
                  messageBox(0, "", "Plain text keeps <tags> & line breaks\nas typed.", "", okCancel)};
    list << State{"message-dialog", "window-question", "WindowDialog.qml", {}, true, false,
                  messageBox(4, "Quit", "Do you want to stop the ride?", "", buttons({{"Yes", true}, {"No", false}}))};

    // Sensor configuration dialog: a plain map stands in for its back-end.
    const auto sensorConfig = [](const QVariantMap& changes) {
        return [=](QQmlContext* context, QObject*) {
            QVariantMap m{{"configurationName", "Garage"}, {"saveButtonEnabled", true},
                          {"antUsbStickVisible", true}, {"antUsbStickStatusText", "Found"},
                          {"smartTrainerOptions", QStringList{"Don't use", "[BLE] Garage <i>Trainer</i>  -  C0:FF:EE:00:00:02",
                                                              "[BLE] Garage <i>Trainer</i>  -  C0:FF:EE:00:00:02  (Tacx road feel)"}},
                          {"powerMeterOptions", QStringList{"Don't use", "[BLE] Garage <i>Trainer</i>  -  C0:FF:EE:00:00:02",
                                                            "Wahoo Fitness - ANT+ Id: 4242 (Smart Trainer)"}},
                          {"cadenceOptions", QStringList{"Don't use", "[ANT+] 31"}},
                          {"speedOptions", QStringList{"Searching…"}},
                          {"heartRateOptions", QStringList{"Don't use", "[BLE] Chest <b>Strap</b>  -  C0:FF:EE:00:00:01"}},
                          {"smartTrainerIndex", 0}, {"powerMeterIndex", 1}, {"cadenceIndex", 1}, {"speedIndex", 0},
                          {"heartRateIndex", 1}, {"trainerSuggestionName", "Garage <i>Trainer</i>"},
                          {"fixedPowerVisible", true}, {"simulationMode", "direct"}, {"directPowerEnabled", true},
                          {"virtualPowerEnabled", false},
                          {"virtualPowerTooltip", "No virtual power needed, because a power sensor is paired."},
                          {"fixedPower", 100}, {"virtualPowerOptions", QStringList{"Generic Fluid Trainer"}},
                          {"virtualPowerIndex", 0}, {"wheelOverride", false},
                          {"wheelCircumferenceOptions", QStringList{"20-622 (700x20C) 2086 mm"}},
                          {"wheelCircumferenceIndex", 0}, {"customWheelSize", 2096}, {"wheelControlsVisible", false},
                          {"wheelOverrideEnabled", false}, {"overwriteName", ""}, {"saveBlockedReason", ""}};
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                m.insert(it.key(), it.value());
            context->setContextProperty(QStringLiteral("addSensorConfig"), m);
            context->setContextProperty(QStringLiteral("addSensorConfigTitle"),
                                        QStringLiteral("Create New Sensor Configuration"));
        };
    };
    list << State{"sensor-config", "without-back-end", "SensorConfigDialog.qml", {}, true, false, {}};
    list << State{"sensor-config", "paired-with-suggestion", "SensorConfigDialog.qml", {}, true, false,
                  sensorConfig({})};
    list << State{"sensor-config", "virtual-wheel-override", "SensorConfigDialog.qml", {}, false, false,
                  sensorConfig({{"powerMeterIndex", 0}, {"trainerSuggestionName", ""}, {"simulationMode", "virtual"},
                                {"directPowerEnabled", false}, {"virtualPowerEnabled", true}, {"virtualPowerTooltip", ""},
                                {"speedOptions", QStringList{"Don't use", "[ANT+] 8"}}, {"speedIndex", 1},
                                {"wheelControlsVisible", true}, {"wheelOverrideEnabled", true}, {"wheelOverride", true},
                                {"customWheelSize", 2105}})};
    list << State{"sensor-config", "asks-before-replacing", "SensorConfigDialog.qml", {}, false, false,
                  sensorConfig({{"overwriteName", "Garage"}})};
    list << State{"sensor-config", "no-fixed-power-right-short-window", "SensorConfigDialog.qml",
                  {{"overlayHeight", 560}}, false, false,
                  sensorConfig({{"powerMeterIndex", 0}, {"trainerSuggestionName", ""}, {"simulationMode", "fixed"},
                                {"directPowerEnabled", false}, {"fixedPowerVisible", false},
                                {"saveButtonEnabled", false},
                                {"saveBlockedReason", "Choose a power meter, smart trainer or speed sensor: fixed "
                                                      "power is not available for your account"}})};

    // Bluetooth test bench: a plain map stands in for its back-end.
    const auto bleScan = [](const QVariantMap& changes) {
        return [=](QQmlContext* context, QObject*) {
            QVariantList devices;
            for (const char* text : {"Garage <b>Trainer</b>  —  C0:FF:EE:00:00:02", "Strap  —  C0:FF:EE:00:00:01",
                                     "(unnamed)  —  C0:FF:EE:00:00:03"})
                devices << QVariantMap{{"displayText", QString::fromUtf8(text)}, {"address", ""}};
            QVariantMap m{{"modeOptions", QVariantList{"Fitness Sensors", "Heart Rate", "Power", "Speed & Cadence",
                                                       "Smart Trainer (FTMS)"}},
                          {"currentMode", 0}, {"showAll", false},
                          {"statusText", "Connected — subscribed to FTMS characteristics."},
                          {"scanButtonEnabled", true}, {"connectButtonEnabled", false},
                          {"disconnectButtonEnabled", true}, {"devices", devices}, {"currentDeviceIndex", 0},
                          {"bpmValue", "128"}, {"powerValue", "212"}, {"cadenceValue", "88"}, {"speedValue", "31.4"},
                          {"wheelRpmValue", "—"}, {"distanceValue", "12650"}, {"elapsedValue", "1534"},
                          {"ftmsControlVisible", true}, {"ftmsControlEnabled", true}};
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                m.insert(it.key(), it.value());
            context->setContextProperty(QStringLiteral("bleScan"), m);
        };
    };
    list << State{"ble-test", "without-back-end", "BleScanDialog.qml", {}, false, false, {}};
    list << State{"ble-test", "trainer-connected", "BleScanDialog.qml", {}, true, false, bleScan({})};
    list << State{"ble-test", "refused-long-status", "BleScanDialog.qml", {}, false, false,
                  bleScan({{"disconnectButtonEnabled", false}, {"connectButtonEnabled", true},
                           {"ftmsControlVisible", false}, {"currentDeviceIndex", 1},
                           {"statusText", "“Strap” is already connected through your active Sensor "
                                          "Configuration, and Bluetooth LE allows only one connection per device. "
                                          "To test it here, switch to a configuration without it in Settings → "
                                          "Sensors, then reopen this dialog."}})};
    // Video settings test: a plain map stands in for its back-end.
    const auto downloadTest = [](const QVariantMap& changes) {
        return [=](QQmlContext* context, QObject*) {
            QVariantMap m{{"startButtonEnabled", false}, {"okButtonEnabled", false},
                          {"currentDownloadRegionText", "North America"}, {"currentSpeedText", "18342 kb/s"},
                          {"testProgressPercent", 45}, {"europeSpeedText", "48210 kb/s"},
                          {"northAmericaSpeedText", "18342 kb/s"}, {"bestDownloadRegionText", "-"},
                          {"decodingStatusText", ""}, {"decodingProgressPercent", 0}, {"decodingSpeedText", "-"},
                          {"optimalVideoQualityText", "-"}};
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                m.insert(it.key(), it.value());
            context->setContextProperty(QStringLiteral("downloadTest"), m);
        };
    };
    const QVariantMap downloadDone{{"currentSpeedText", "21507 kb/s"}, {"northAmericaSpeedText", "21507 kb/s"},
                                   {"testProgressPercent", 100},
                                   {"bestDownloadRegionText", "<b>Europe @ 48210 kb/s</b>"}};
    QVariantMap decodingDone = downloadDone;
    decodingDone.insert({{"startButtonEnabled", true}, {"okButtonEnabled", true}, {"decodingStatusText", "Ready"},
                         {"decodingProgressPercent", 100}, {"decodingSpeedText", "87 frames per second"},
                         {"optimalVideoQualityText", "1080 HD"}});
    QVariantMap decodingFailed = downloadDone;
    decodingFailed.insert({{"startButtonEnabled", true}, {"decodingProgressPercent", 0},
                           {"decodingStatusText", "The test video could not be decoded"}});
    list << State{"video-test", "without-back-end", "DownloadTestDialog.qml", {}, false, false, {}};
    list << State{"video-test", "downloading", "DownloadTestDialog.qml", {}, true, false, downloadTest({})};
    list << State{"video-test", "complete", "DownloadTestDialog.qml", {}, true, false, downloadTest(decodingDone)};
    list << State{"video-test", "decoding-failed", "DownloadTestDialog.qml", {}, false, false,
                  downloadTest(decodingFailed)};
    list << State{"video-test", "servers-unreachable-short-window", "DownloadTestDialog.qml",
                  {{"overlayHeight", 560}}, false, false,
                  downloadTest({{"startButtonEnabled", true}, {"currentDownloadRegionText", ""},
                                {"currentSpeedText", "Unable to reach the Velomira server. Check your connection "
                                                     "and try again."},
                                {"testProgressPercent", 0}, {"europeSpeedText", "-"},
                                {"northAmericaSpeedText", "-"}})};
    // First-run wizard: each page, over a plain map standing in for its back-end.
    const auto wizard = [](const QVariantMap& changes) {
        return [=](QQmlContext* context, QObject*) {
            QVariantMap m{{"unitSystem", "Metric"}, {"riderWeight", 75.0}, {"bikeWeight", 8.0},
                          {"weightSuffix", " kg"}, {"riderWeightMin", 40}, {"riderWeightMax", 200},
                          {"bikeWeightMin", 5}, {"bikeWeightMax", 25},
                          {"sensorSummaryHtml", "<p><b>Saved configurations:</b></p>&bull; Garage &lt;Kickr&gt;<br/>"
                                                "&bull; Road bike + HR strap<p>You can edit or add more from "
                                                "Settings → Sensors after the wizard.</p>"},
                          {"networkSummaryHtml", "<p><b>Current settings:</b><br/>Download region: Europe<br/>Video "
                                                 "quality: 1080 HD</p><p><i>Click <b>Run Test</b> above to "
                                                 "auto-detect optimal settings, or skip to keep these values.</i></p>"},
                          {"controlsBelowVideo", true}, {"poiEnabled", true}, {"powerZoneEnabled", false},
                          {"mapModeIndex", 1}, {"mapModeOptions", QStringList{"Off (no map)", "Outdoor map"}}};
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                m.insert(it.key(), it.value());
            context->setContextProperty(QStringLiteral("wizard"), m);
        };
    };
    const char* wizardPages[] = {"welcome", "rider-profile", "sensors", "network-video", "ride-display", "done"};
    for (int page = 0; page < 6; ++page)
        list << State{"setup-wizard", wizardPages[page], "FirstRunWizard.qml", {{"page", page}}, page < 2, false,
                      wizard({})};
    list << State{"setup-wizard", "rider-profile-imperial", "FirstRunWizard.qml", {{"page", 1}}, false, false,
                  wizard({{"unitSystem", "Imperial"}, {"riderWeight", 75 * 2.20462262}, {"bikeWeight", 8 * 2.20462262},
                          {"weightSuffix", " lbs"}, {"riderWeightMin", 88}, {"riderWeightMax", 440},
                          {"bikeWeightMin", 11}, {"bikeWeightMax", 55}})};
    list << State{"setup-wizard", "sensors-none-yet", "FirstRunWizard.qml", {{"page", 2}}, false, false,
                  wizard({{"sensorSummaryHtml", "<i>No sensor configurations yet. Click <b>Configure Sensors</b> "
                                                "above, or skip this step (you can always set sensors up later "
                                                "from Settings → Sensors).</i>"}})};
    list << State{"setup-wizard", "rider-profile-without-back-end", "FirstRunWizard.qml", {{"page", 1}}, false,
                  false, {}};
    list << State{"setup-wizard", "ride-display-compact-overlay", "FirstRunWizard.qml",
                  {{"page", 4}, {"overlayWidth", 700}, {"overlayHeight", 560}}, false, false, wizard({})};
    list << State{"setup-wizard", "done-own-window", "FirstRunWizard.qml",
                  {{"page", 5}, {"card", false}, {"overlayWidth", 640}, {"overlayHeight", 560}}, false, false,
                  wizard({})};
    list << State{"setup-wizard", "welcome-narrow-overlay", "FirstRunWizard.qml",
                  {{"page", 0}, {"overlayWidth", 240}, {"overlayHeight", 700}}, false, false, wizard({})};
    list << State{"ride-start", "loop-with-coach", "RideStart.qml", {}, true, false, rideStartPage(true, false, false)};
    list << State{"ride-start", "workout", "RideStart.qml", {}, true, false, rideStartPage(false, true, false)};
    list << State{"ride-start", "download-in-progress", "RideStart.qml", {}, false, false,
                  rideStartPage(false, false, true)};
    list << State{"ride-start", "recorded-competitors-picked", "RideStart.qml", {}, true, false,
                  rideStartWithCompetitors()};
    // The Choose Workout window, and the ride-start page's Workout and Coach tabs.
    list << State{"workout-chooser", "library", "WorkoutChooser.qml", {}, true, false, workoutChooserWindow()};
    list << State{"workout-chooser", "compact", "WorkoutChooser.qml", {{"windowHeight", 600}}, false, false,
                  workoutChooserWindow()};
    list << State{"ride-start", "workout-tab-library-workout", "RideStartTabs.qml", {}, true, true,
                  rideStartWithLibraryWorkout(true)};
    list << State{"ride-start", "workout-tab-no-workout", "RideStartTabs.qml", {}, false, true,
                  rideStartWithLibraryWorkout(false)};
    list << State{"ride-start", "coach-tab", "RideStartTabs.qml", {{"tab", "coachTab"}}, true, true,
                  rideStartWithLibraryWorkout(false)};
    list << State{"ride-start", "compact-workout-tab", "RideStartTabs.qml", {{"pageHeight", 500}}, false, true,
                  rideStartWithLibraryWorkout(true)};
    list << State{"competitor-tables", "wide", "CompetitorTables.qml", {}, true, false, competitorTables(true)};
    list << State{"competitor-tables", "compact", "CompetitorTables.qml", {{"compact", true}}, false, false,
                  competitorTables(true)};
    list << State{"competitor-tables", "empty", "CompetitorTables.qml", {}, false, false, competitorTables(false)};
    const auto loadCompetitor = [](bool ok) {
        return [=](QQmlContext* context, QObject*) {
            context->setContextProperty(QStringLiteral("ltcx"),
                                        QVariantMap{{"rideName", "Col du Mont Blanc <b>North</b>"},
                                                    {"courseName", "Full ride"},
                                                    {"riderName", "Marta Kowalska"},
                                                    {"okEnabled", ok}});
        };
    };
    list << State{"load-competitor", "no-file-yet", "LoadCompetitor.qml", {}, true, false, loadCompetitor(false)};
    list << State{"load-competitor", "file-accepted", "LoadCompetitor.qml", {}, false, false, loadCompetitor(true)};
    list << State{"create-course", "opened", "CreateCourse.qml", {}, true, false, createCourseWindow(false)};
    list << State{"create-course", "named-range", "CreateCourse.qml", {}, false, false, createCourseWindow(true)};
    list << State{"end-run", "riding", "EndRun.qml", {}, true, false, endRunWindow(EndRunShot::Riding)};
    list << State{"end-run", "web-ride-rated-with-standings", "EndRun.qml", {}, true, false,
                  endRunWindow(EndRunShot::WebRated)};
    list << State{"end-run", "personal-best-narrow", "EndRun.qml", {{"width", 760}, {"height", 900}}, false, false,
                  endRunWindow(EndRunShot::PersonalBest)};
    list << State{"end-run", "without-back-end", "EndRun.qml", {}, false, false, {}};
    list << State{"save-ride", "saving", "SaveRide.qml", {}, true, false, saveRideWindow("FIT file saved", 62, "saving")};
    list << State{"save-ride", "saved", "SaveRide.qml", {}, true, false,
                  saveRideWindow("Ride has been saved successfully", 100, "saved")};
    list << State{"save-ride", "local-save-failed", "SaveRide.qml", {}, false, false,
                  saveRideWindow("Error saving activity", 75, "saveFailed")};
    list << State{"save-ride", "upload-failed", "SaveRide.qml", {}, false, false,
                  saveRideWindow("Error uploading activity", 100, "uploadFailed")};

    // The workouts pane: its three forms, a menu and the ranges open, a selection, nothing found.
    const auto workouts = [](const char* mode, int width, int height) {
        return QVariantMap{{"mode", mode}, {"width", width}, {"height", height}};
    };
    list << State{"workouts-pane", "wide", "WorkoutsPane.qml", workouts("", 1400, 860), true, false, {}};
    list << State{"workouts-pane", "wide-selected-with-description", "WorkoutsPane.qml",
                  workouts("selected", 1400, 860), false, false, {}};
    list << State{"workouts-pane", "wide-second-page-of-ten", "WorkoutsPane.qml", workouts("paged", 1400, 860), false,
                  false, {}};
    list << State{"workouts-pane", "narrow", "WorkoutsPane.qml", workouts("", 820, 1200), false, false, {}};
    list << State{"workouts-pane", "tag-menu-open", "WorkoutsPane.qml", workouts("menu", 1400, 860), false, false, {}};
    list << State{"workouts-pane", "ranges-open-own-files", "WorkoutsPane.qml", workouts("ranges", 1400, 860), false,
                  false, {}};
    list << State{"workouts-pane", "empty-result", "WorkoutsPane.qml", workouts("empty", 1400, 860), false, false, {}};
    list << State{"workouts-pane", "compact", "WorkoutsPane.qml", workouts("compact", 1100, 480), false, false, {}};
    list << State{"workouts-pane", "compact-filters-open", "WorkoutsPane.qml", workouts("compact-filters", 1100, 480),
                  false, false, {}};
    list << State{"workouts-pane", "compact-details", "WorkoutsPane.qml", workouts("compact-details", 1100, 480), false,
                  false, {}};

    list << State{"splash", "starting", "Splash.qml", {}, false, false, splash("Signing in")};
    list << State{"splash", "long-message-elided", "Splash.qml", {}, false, false,
                  splash("Importing the ride catalogue and downloading control files for every ride")};
    list << State{"splash", "without-host", "Splash.qml", {}, false, false, splash({}, false)};
    list << rideSceneStates();
    list << rideScenePanelStates();
    // The ride HUD: every preset with and without a workout, docked, in a column and with a message.
    for (const QString& preset : {QStringLiteral("full"), QStringLiteral("essentials"), QStringLiteral("training"),
                                 QStringLiteral("route")}) {
        list << State{"ride-hud", preset + "-free-ride", "RideHud.qml", {}, false, false, rideHud(preset, false, false)};
        list << State{"ride-hud", preset + "-workout", "RideHud.qml", {}, false, false, rideHud(preset, true, false)};
    }
    list << State{"ride-hud", "full-docked", "RideHud.qml", {}, false, false, rideHud("full", false, true)};
    list << State{"ride-hud", "workout-docked-classic", "RideHud.qml", {}, false, false,
                  rideHud("full", true, true, false, "classic")};
    list << State{"ride-hud", "route-daylight-docked", "RideHud.qml", {}, false, false,
                  rideHud("route", false, true, false, "daylight")};
    list << State{"ride-hud", "vertical-with-message", "RideHud.qml",
                  {{"message", "Coach activated at <b>200 W</b>"}, {"height", 720}}, false, false,
                  rideHud("essentials", false, false, true, "classic")};

    list << State{"home", "feed", "HomeScreen.qml", {}, true, false, {}};
    list << State{"home", "empty-feed", "HomeScreen.qml", {{"empty", true}}, false, false, {}};
    list << State{"home", "failed", "HomeScreen.qml", {{"empty", true}, {"failed", true}}, false, false, {}};
    list << State{"home", "article", "HomeScreen.qml", {{"article", true}}, true, false, {}};
    list << State{"home", "training-today", "HomeScreen.qml", {{"plan", "today"}, {"height", 2000}}, true, false, {}};
    list << State{"home", "training-next-top-level", "HomeScreen.qml",
                  {{"plan", "next"}, {"levelCase", "top"}, {"height", 2000}}, false, false, {}};
    list << State{"home", "training-nothing-ahead-narrow", "HomeScreen.qml",
                  {{"plan", "nothing-ahead"}, {"width", 740}, {"height", 2400}}, false, false, {}};
    list << State{"challenges", "list", "ChallengesScreen.qml", {}, true, false, {}};
    list << State{"challenges", "empty", "ChallengesScreen.qml", {{"empty", true}}, false, false, {}};
    list << State{"challenges", "detail-fastest", "ChallengesScreen.qml", {{"open", true}}, true, false, {}};
    list << State{"challenges", "detail-distance-with-you", "ChallengesScreen.qml",
                  {{"open", true}, {"tab", 1}, {"height", 2000}}, false, false, {}};
    list << State{"challenges", "detail-narrow", "ChallengesScreen.qml", {{"open", true}, {"width", 600}, {"height", 2600}},
                  false, false, {}};
    list << State{"challenges", "detail-past-with-badge", "ChallengesScreen.qml", {{"open", true}, {"past", true}}, false,
                  false, {}};

    list << State{"terms", "not-agreed", "TermsDialog.qml", {}, true, false, terms(false)};
    list << State{"terms", "agreed", "TermsDialog.qml", {}, true, false, terms(true)};
    list << State{"sign-in", "idle", "SignInDialog.qml", {}, true, false, signIn({}, true)};
    list << State{"sign-in", "signing-in", "SignInDialog.qml", {}, true, false,
                  signIn(QStringLiteral("Performing sign in a web browser window."), false)};
    list << State{"sign-in", "timed-out", "SignInDialog.qml", {}, true, false,
                  signIn(QStringLiteral("Sign-in didn't complete. You can try again, or close this window and sign "
                                        "in later."),
                         true)};
    list << State{"sign-in", "done", "SignInDialog.qml", {}, true, false,
                  signIn(QStringLiteral("Signing in complete, this dialog will close automatically."), false)};
    return list;
}

int writeIndex(const QString& outDir)
{
    QDir dir(outDir);
    const QStringList files = dir.entryList({"*.png"}, QDir::Files, QDir::Name);
    QFile file(dir.filePath("index.html"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&file);
    out << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Velomira screenshots</title>"
           "<style>body{font-family:sans-serif;background:#888}figure{display:inline-block;margin:8px;"
           "vertical-align:top}figcaption{font-size:12px}img{max-width:760px;border:1px solid #444}</style>"
           "</head><body><h1>Velomira screenshots</h1>\n";
    QString group;
    for (const QString& name : files) {
        const QString screen = name.section("--", 0, 0);
        if (screen != group) {
            group = screen;
            out << "<h2>" << group.toHtmlEscaped() << "</h2>\n";
        }
        out << "<figure><img src=\"" << name.toHtmlEscaped() << "\" alt=\"\"><figcaption>"
            << name.chopped(4).toHtmlEscaped() << "</figcaption></figure>\n";
    }
    out << "</body></html>\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--index"))
        return writeIndex(args.at(2));
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: velomira_screenshots OUTDIR [--gl] [--only REGEX] | --index OUTDIR\n");
        return 2;
    }
    const QString outDir = args.at(1);
    const bool glPass = args.contains(QStringLiteral("--gl"));
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    const QRegularExpression only(onlyAt > 0 && onlyAt + 1 < args.size() ? args.at(onlyAt + 1) : QString());
    const auto wanted = [&only](const QString& name) { return only.pattern().isEmpty() || only.match(name).hasMatch(); };
    QDir().mkpath(outDir);
    velomira::util::registerFonts();
    QFont font(QStringLiteral("Inter"));
    font.setPointSize(10);
    QApplication::setFont(font);

    int failures = 0;
    const auto& themes = velomira::config::availableThemes();
    for (const State& state : states()) {
        if (state.needsGl != glPass || !wanted(state.screen + "--" + state.state))
            continue;
        const int themeCount = state.themed ? int(themes.size()) : 1;
        for (int t = 0; t < themeCount; ++t) {
            const QByteArray themeId = state.themed ? themes.at(t).id : velomira::config::defaultThemeId();
            velomira::config::applyTheme(app, themeId);
            QObject owner;
            QQuickView view;
            velomira::ridudegui::prepareQmlEngine(*view.engine());
            view.setResizeMode(QQuickView::SizeViewToRootObject);
            if (state.setup)
                state.setup(view.rootContext(), &owner);
            view.setInitialProperties(state.properties);
            view.setSource(QUrl(QStringLiteral("qrc:/catalogue/") + state.scene));
            if (view.status() != QQuickView::Ready || !view.rootObject()) {
                for (const QQmlError& error : view.errors())
                    std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
                ++failures;
                continue;
            }
            view.show();
            wait(400);
            failures += saveShot(view.grabWindow(), outDir,
                                 shotName(state.screen + "--" + state.state, state.themed, themeId));
        }
    }
    if (!glPass) {
        if (wanted(QStringLiteral("shell")))
            failures += drawShellStates(app, outDir);
        if (wanted(QStringLiteral("catalog")))
            failures += drawCatalogStates(app, outDir);
        if (wanted(QStringLiteral("details")))
            failures += drawDetailsStates(app, outDir);
        if (wanted(QStringLiteral("settings")))
            failures += drawSettingsStates(app, outDir);
    }
    return failures == 0 ? 0 : 1;
}

#include "catalogue.moc"
