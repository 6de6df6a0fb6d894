/*
 * Runs a QuickVideoWidget through whole ride situations under Qt Test and reads back what the
 * rider would see. Each test builds its own Fixture, which holds the settings, services,
 * actuators, metrics and ride model that the widget is constructed with. Input goes in as player
 * signals, key presses, distances or simulation signals; results are read from the message texts,
 * the video bridge, the actuators and the race object. The ride services are lambdas, so a test
 * decides when and how a request is answered. A test that changes the model or a service after
 * construction calls rebuild() to get a widget that works with the change.
 */
#include "config/activitymetrics.h"
#include "config/velomirasettings.h"
#include "model/cyclist.h"
#include "model/simulation.h"
#include "model/workout.h"
#include "ride/session/actuators.h"
#include "ridudegui/ridescene/quickvideowidget.h"
#include "tests/ride/ridetesthelpers.h"
#include "tests/support/testenvironment.h"
#include "video/videoplayer.h"
#include "video/videourlchooser.h"

#include <QImage>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using velomira::config::ApiUserProfile;
using velomira::config::FullUserProfile;
using velomira::config::SavedUserProfile;
using velomira::config::VelomiraSettings;
using velomira::model::ActivitySummary;
using velomira::model::RealLifeVideo;
using velomira::model::RideStartModel;
using velomira::ridudegui::QuickVideoWidget;
using velomira::ridudegui::RideSceneServices;
using velomira::video::PlaybackHealthMonitor;
using velomira::video::VideoPlayer;
using namespace std::chrono_literals;

namespace {

// Activity sharing is switched on in this profile, and every widget built in these tests gets it.
FullUserProfile sharingProfile()
{
    const QJsonObject user{{"userID", 7}, {"userName", "Rider"}, {"jwt_token", "x"}, {"accessLevel", 2},
                           {"activity_sharing", 1}};
    return FullUserProfile(ApiUserProfile::fromJson(user), SavedUserProfile("r@example.org", "sub", "", QImage(), {}));
}

// A two-kilometre web ride whose video runs at ten frames per metre.
RealLifeVideo webRideWithVideo()
{
    // The bare ride lends only its details here; the video, the frame mapping and the height
    // profile are put together below.
    const RealLifeVideo bare = velomira::test::webRide(12, "Alpe");
    // The single mapping entry starts at 0 m and frame 0 with 0.1 m per frame, so 100 m falls on
    // frame 100 / 0.1 = 1000. The profile agrees with itself: 2 % over 2000 m climbs 40 m, from
    // 100 to 140. Tests that check frames or the end of a lap depend on these numbers.
    return RealLifeVideo(bare.details(), {velomira::model::VideoInformation()}, {},
                         {velomira::model::DistanceMappingEntry(0.0, 0, 0.1)},
                         velomira::model::Profile(velomira::model::ProfileType::SLOPE, {{0.0, 2.0, 100.0}, {2000.0, 0.0, 140.0}}),
                         {}, {}, {});
}

// Only the duration is set, since the tests tell the other riders apart by nothing else.
ActivitySummary finishedIn(std::chrono::seconds duration)
{
    return ActivitySummary::builder().rideDuration(duration).build();
}

// A sensor group with an ANT+ smart trainer, or one of fixed power alone.
velomira::config::NamedSensorConfigurationGroup sensorGroup(bool withTrainer)
{
    using namespace velomira::config;
    SensorMap sensors;
    // Without a trainer the map stays empty and the group falls back to fixed power, which is how
    // the tests get a ride that cannot enter ERG mode.
    if (withTrainer)
        sensors[velomira::ant::AntSensorType::SMART_TRAINER] =
            SensorConfiguration(velomira::ant::AntSensorType::SMART_TRAINER, 4711, velomira::ant::ProductInformation());
    return NamedSensorConfigurationGroup(QStringLiteral("group"), sensors, withTrainer ? MEASURED_POWER : FIXED_POWER);
}

// Members are destroyed in reverse order, so the host goes before the model, metrics, actuators,
// services and settings it was built with; keep it declared after them. The test environment comes
// first so that it exists before the settings are constructed and outlives them. Two service
// lambdas capture this, so a fixture has to stay where it was created.
struct Fixture
{
    // The defaults give a web ride with video, no loop and a smart trainer. The 200 is the
    // starting target power in watts, which the key tests count from.
    explicit Fixture(const RealLifeVideo& ride = webRideWithVideo(), bool loop = false, bool withTrainer = true)
        : actuators({}, {}, sensorGroup(withTrainer), 200, velomira::model::RideType::ROAD)
    {
        settings.setHdVideoEnabled(true);
        // The services hold a plain pointer, so the settings have to live as long as the services
        // are used.
        services.settings = &settings;
        services.blockScreenSaver = false;
        services.logLine = [this](const QString& text, int, int) { logLines << text; };
        // The request is not answered here. It leaves behind a function that the test calls later
        // with the outcome it wants, along with the ride the request was made for. As long as no
        // request has been made, answerActivities is empty, and tests use that to prove that
        // nobody asked.
        services.retrieveActivitiesForRide = [this](const RealLifeVideo& rlv, const velomira::model::Course&, int,
                                                    RideSceneServices::ActivitiesAnswer answer) {
            answerActivities = [rlv, answer](bool ok, std::vector<ActivitySummary> summaries) {
                answer(ok, rlv, std::move(summaries));
            };
        };
        // A ride may come without courses, and calling front() on an empty list is undefined, so
        // such a ride starts with a default course.
        const auto& courses = ride.courses();
        model = RideStartModel::forSimModeRide(ride, courses.empty() ? velomira::model::Course() : courses.front(), {},
                                               false, 0, loop);
        rebuild();
    }

    // The old host is destroyed before the new one is made. With the assignment alone the new
    // widget would be constructed while the old one was still connected to the same actuators and
    // metrics.
    void rebuild()
    {
        host.reset();
        host = std::make_unique<QuickVideoWidget>(services, actuators, metrics, model, sharingProfile(), nullptr);
    }

    // Both helpers read the message text afresh on each call, so a test that wants to compare with
    // an earlier message has to keep a copy.
    QString top() { return host->guiControl().topMessageText(); }
    QString centre() { return host->guiControl().messageText(); }

    velomira::test::TestEnvironment env;
    VelomiraSettings settings;
    RideSceneServices services;
    velomira::ride::Actuators actuators;
    velomira::config::ActivityMetrics metrics;
    RideStartModel model;
    std::unique_ptr<QuickVideoWidget> host;
    QStringList logLines;
    std::function<void(bool, std::vector<ActivitySummary>)> answerActivities;
};

} // namespace

// Qt Test runs each private slot as a test of its own. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestRideSceneHost : public QObject
{
    Q_OBJECT

private slots:
    // The rider's own time is 00:00:00 because no ride time has passed, so other riders with 0
    // seconds tie with it. A tie counts as being ahead: one such rider makes the place second, two
    // make it third, and three give "4 of 4" without a rosette.
    void finishShowsThePlaceOnlyWhenTheOthersAreKnown_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<int>>("otherSeconds");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("absent");
        QTest::addColumn<QString>("rosette");
        // An empty list with a failed request differs from the next row only in the flag. It must
        // not be read as having no rivals, which would announce a fastest time.
        QTest::newRow("request failed") << false << QList<int>{} << "Ride Finished in 00:00:00." << "fastest" << "";
        QTest::newRow("nobody else") << true << QList<int>{} << "This is the fastest time!" << "leaderboard"
                                     << "p1s.png";
        QTest::newRow("one faster") << true << QList<int>{0} << "This is the second fastest time!" << "leaderboard"
                                    << "p2s.png";
        QTest::newRow("two faster") << true << QList<int>{0, 0} << "This is the third fastest time!" << "leaderboard"
                                    << "p3s.png";
        QTest::newRow("three faster") << true << QList<int>{0, 0, 0} << "leaderboard: 4 of 4" << "fastest" << "";
    }

    void finishShowsThePlaceOnlyWhenTheOthersAreKnown()
    {
        QFETCH(bool, ok);
        QFETCH(QList<int>, otherSeconds);
        Fixture f;
        // The method is called by name through the meta-object, so a renamed slot still compiles
        // and shows up only as a failed check here.
        QVERIFY(QMetaObject::invokeMethod(f.host.get(), "showFinishedRide", Q_ARG(bool, true)));
        // Calling an empty std::function throws, so the test first makes sure that the finish did
        // ask for the other riders' times.
        QVERIFY(f.answerActivities);
        std::vector<ActivitySummary> others;
        for (int seconds : otherSeconds)
            others.push_back(finishedIn(std::chrono::seconds(seconds)));
        f.answerActivities(ok, others);
        QFETCH(QString, expected);
        QVERIFY2(f.centre().contains(expected), qPrintable(f.centre()));
        QFETCH(QString, absent);
        QVERIFY2(!f.centre().contains(absent), qPrintable(f.centre()));
        // The place's rosette is a picture the scene carries, not a broken image.
        QFETCH(QString, rosette);
        // The capture leaves out "qrc" but keeps the colon, because QImage opens resources by
        // paths such as ":/dir/p1s.png" and not by qrc URLs.
        static const QRegularExpression image(QStringLiteral("<img src='qrc(:[^']*)'>"));
        const QRegularExpressionMatch shown = image.match(f.centre());
        QCOMPARE(shown.hasMatch(), !rosette.isEmpty());
        if (shown.hasMatch()) {
            // The slash in front makes the whole file name count, so a name that merely ends in
            // the same letters does not pass.
            QVERIFY2(shown.captured(1).endsWith(QLatin1Char('/') + rosette), qPrintable(shown.captured(1)));
            const QImage picture(shown.captured(1));
            // A resource that cannot be loaded gives a null image of size 0 x 0, so the size also
            // proves that the picture exists.
            QCOMPARE(picture.size(), QSize(76, 100));
        }
    }

    // Skipping to the cool-down early ends the ride without a place: its
    // short time is no fastest time, and nobody else's times are asked for.
    void coolDownChosenEarlyShowsNoPlace()
    {
        Fixture f;
        QVERIFY(QMetaObject::invokeMethod(f.host.get(), "showFinishedRide", Q_ARG(bool, false)));
        // Still being empty shows that no request went out, not merely that its answer was
        // ignored.
        QVERIFY(!f.answerActivities);
        QVERIFY2(f.centre().contains(QStringLiteral("Continue cycling to perform cooling down.")), qPrintable(f.centre()));
        QVERIFY2(!f.centre().contains(QStringLiteral("fastest")), qPrintable(f.centre()));
        QVERIFY2(!f.centre().contains(QStringLiteral("leaderboard")), qPrintable(f.centre()));
    }

    // The three messages come from different paths: a low download buffer, a trainer that is not
    // set up and lagging playback. Each is copied at once because the next one takes its place.
    void messagesCarryRealArrows()
    {
        Fixture f;
        emit f.host->currentPlayer()->downloadBufferIsLow();
        const QString buffer = f.top();
        f.host->showTrainerNotSetUp(QStringLiteral("Kickr <Core>"));
        const QString trainer = f.top();
        // The low download buffer is ended first, so that the lagging playback is judged on its
        // own and not alongside a buffer still known to be low.
        emit f.host->currentPlayer()->downloadBufferIsOk();
        emit f.host->currentPlayer()->playbackHealthStateChanged(PlaybackHealthMonitor::DecodeLag, 2500);
        const QString playback = f.top();
        for (const QString& text : {buffer, trainer, playback}) {
            QVERIFY2(text.contains(QStringLiteral("Settings → ")), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("&rarr;")), qPrintable(text));
        }
        // The message is rich text, so a device name with angle brackets has to be escaped;
        // otherwise "<Core>" would be taken for a tag and vanish from the text.
        QVERIFY(trainer.contains(QStringLiteral("Kickr &lt;Core&gt;")));
    }

    // The loss of crash protection reaches the rider as a notice over the
    // video, the disk's own words shown as written, and so does its return.
    // Neither promises a save the disk cannot take.
    void crashProtectionLossIsShown()
    {
        Fixture f;
        f.host->showCrashProtectionLost(QStringLiteral("The disk /media/<usb> is full."));
        QVERIFY2(f.top().startsWith(QStringLiteral("<b>This ride is not protected against a crash.</b>")),
                 qPrintable(f.top()));
        QVERIFY(f.top().contains(QStringLiteral("The disk /media/&lt;usb&gt; is full.")));
        QVERIFY2(!f.top().contains(QStringLiteral("saved as usual")), qPrintable(f.top()));
        // The notice of return is shown in the same place and has to replace the notice of loss,
        // since the text is checked from its first character.
        f.host->showCrashProtectionRestored();
        QVERIFY2(f.top().startsWith(QStringLiteral("<b>This ride is protected against a crash again.</b>")),
                 qPrintable(f.top()));
    }

    void bufferRecoveryClearsOnlyItsOwnMessage()
    {
        Fixture f;
        // The sensor message replaces the buffer message while the buffer is still low. When the
        // buffer recovers, the text on show is no longer its own and has to stay.
        emit f.host->currentPlayer()->downloadBufferIsLow();
        f.host->showSensorNotResponding(QStringLiteral("HRM"));
        const QString sensor = f.top();
        emit f.host->currentPlayer()->downloadBufferIsOk();
        QCOMPARE(f.top(), sensor);

        // This is the plain case: the buffer message is still the one on show, so recovery leaves
        // the place empty.
        emit f.host->currentPlayer()->downloadBufferIsLow();
        QVERIFY(f.top().startsWith(QStringLiteral("Download buffer is low")));
        emit f.host->currentPlayer()->downloadBufferIsOk();
        QCOMPARE(f.top(), QString());
    }

    void loopSwapLeavesNoStaleBufferState()
    {
        Fixture f(webRideWithVideo(), true);
        // The lap is 2000 m long. With 300 m to go there is no second player yet, with 200 m to go
        // there is one, so preparation starts somewhere between the two.
        f.host->setDistanceOnTrack(1700.0);
        QVERIFY(!f.host->preparedPlayer());
        f.host->setDistanceOnTrack(1800.0);
        VideoPlayer* first = f.host->currentPlayer();
        QVERIFY(f.host->preparedPlayer());
        // The first player reports a low buffer and never takes it back, which leaves a state
        // behind that must not survive the swap.
        emit first->downloadBufferIsLow();

        // Going from 1800 m back to 20 m on a looped ride means a new lap. The other player takes
        // over, the bridge has to point to it, and the old player's message has to be gone.
        f.host->setDistanceOnTrack(20.0);
        VideoPlayer* second = f.host->currentPlayer();
        QVERIFY(second != first);
        QCOMPARE(f.host->videoBridge()->videoPlayer(), second);
        QCOMPARE(f.top(), QString());

        // The new player's lagging playback is reported even though the old
        // player never said its download buffer was fine again.
        emit second->playbackHealthStateChanged(PlaybackHealthMonitor::DecodeLag, 2500);
        QVERIFY2(f.top().startsWith(QStringLiteral("Video playback buffer is low")), qPrintable(f.top()));
        // A log line about the old player's buffer could also come with a delay, so the test waits
        // before checking that there is none. Checking at once would miss a late one.
        QTest::qWait(3200);
        QVERIFY2(!f.logLines.join('|').contains(QStringLiteral("Download buffer low")), qPrintable(f.logLines.join('|')));
    }

    void theVideoFollowsTheRidersDistance()
    {
        Fixture f;
        // Only the metrics are changed; the host has to pick up the distance by itself. At 0.1 m
        // per frame, 100 m is frame 1000. The ride is not looped, so no second player is prepared.
        f.metrics.setDistanceOnTrack(100.0);
        QCOMPARE(f.host->videoBridge()->currentFrame(), qint64(1000));
        QVERIFY(!f.host->preparedPlayer());
    }

    // The video follows the rider at once; the scene's figures change with the
    // next picture, or once a second while none comes, and a rider standing
    // still changes nothing on the scene.
    void theFiguresReachTheSceneWithThePictures()
    {
        using Time = velomira::util::time::TimestampType;
        using velomira::config::ActivityMetrics;
        Fixture f;
        // This test needs metrics fed by a simulation, so it builds its own set and a second host
        // beside the fixture's. The clock function returns the same time on each call, so no
        // simulated time passes by itself.
        velomira::model::Cyclist cyclist(75.0, 8.0);
        velomira::model::Simulation simulation(cyclist, velomira::model::Simulation::SimulationConfig{}, f.model,
                                               [] { return Time(); });
        ActivityMetrics metrics(f.model, &simulation, f.settings, 250);
        auto host =
            std::make_unique<QuickVideoWidget>(f.services, f.actuators, metrics, f.model, sharingProfile(), nullptr);
        // With the host built and given the simulation, the metrics are paced: changes are held
        // back until the host publishes them.
        host->setSimulation(simulation);
        QVERIFY(metrics.paced());
        QSignalSpy distance(&metrics, &ActivityMetrics::distanceOnTrackChanged);

        auto* debug = host->guiControl().debugItemObject();
        QSignalSpy downloadBuffer(debug, &velomira::ridudegui::DebugItemObject::downloadBufferChanged);

        // The cyclist's new distance moves the video frame immediately, while both spies stay at
        // zero because no picture has been delivered yet.
        cyclist.setDistanceOnTrack(100.0);
        emit host->currentPlayer()->downloadBufferFilledPercentageChanged(40);
        emit host->currentPlayer()->downloadBufferFilledPercentageChanged(45);
        QCOMPARE(host->videoBridge()->currentFrame(), qint64(1000));
        QCOMPARE(distance.count(), 0);
        QCOMPARE(downloadBuffer.count(), 0);
        // One picture publishes all that was held back. The two buffer values, 40 and 45, come out
        // as a single change carrying the latest.
        emit host->videoBridge()->pictureDelivered();
        QCOMPARE(distance.count(), 1);
        QCOMPARE(metrics.distanceOnTrack(), 100.0);
        QCOMPARE(downloadBuffer.count(), 1);
        QCOMPARE(debug->downloadBuffer(), 45);

        // Standing still: the publishing timer finds nothing to show.
        QVERIFY(!distance.wait(1500));

        cyclist.setDistanceOnTrack(110.0);
        // No picture is delivered this time, so the change can only arrive through the timer.
        QVERIFY(distance.wait(3000));
        QCOMPARE(metrics.distanceOnTrack(), 110.0);

        // The pacing has to end with the host; otherwise the metrics would go on holding back
        // changes that nobody publishes any more.
        host.reset();
        QVERIFY(!metrics.paced());
    }

    void aRideWithoutCoursesKeepsTheDefaultCourse()
    {
        // A local ride has no courses, so this takes the fixture's fallback to the default course.
        Fixture f(velomira::test::localRide(QStringLiteral("Garden loop")));
        QCOMPARE(f.host->rideWrapper().course().id(), velomira::model::Course().id());
        QVERIFY(!f.host->rideWrapper().trackAvailable());
        // Nothing is checked after this call; the point is that setting a distance without a track
        // returns normally.
        f.host->setDistanceOnTrack(10.0);
    }

    // The signals are kept as text made by the SIGNAL macro, because that is the form QSignalSpy
    // takes by name. A misspelt signal therefore compiles and fails only at run time, with a count
    // of zero. Q and = share one signal.
    void keysAndSceneRequestsReachTheSession_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("Q") << int(Qt::Key_Q) << QByteArray(SIGNAL(increasePacerPower()));
        QTest::newRow("=") << int(Qt::Key_Equal) << QByteArray(SIGNAL(increasePacerPower()));
        QTest::newRow("-") << int(Qt::Key_Minus) << QByteArray(SIGNAL(decreasePacerPower()));
        QTest::newRow("C") << int(Qt::Key_C) << QByteArray(SIGNAL(coachToggled()));
    }

    void keysAndSceneRequestsReachTheSession()
    {
        QFETCH(int, key);
        QFETCH(QByteArray, signal);
        Fixture f;
        QSignalSpy spy(f.host.get(), signal.constData());
        f.host->guiControl().onKeyPressed(Qt::Key(key));
        QCOMPARE(spy.count(), 1);
    }

    // The arrows step the target by 5 W: up from 200 to 205, then down twice through 200 to 195.
    // Each key goes in through the GUI control, and the result is read from the actuators.
    void arrowKeysStepTheTargetPowerAndEscapeStops()
    {
        Fixture f;
        f.host->guiControl().onKeyPressed(Qt::Key_E);
        QCOMPARE(f.actuators.mode(), velomira::ride::ActuatorMode::ERG);
        QVERIFY(f.top().startsWith(QStringLiteral("Changed to ERG MODE with target power 200W")));
        f.host->guiControl().onKeyPressed(Qt::Key_Up);
        QCOMPARE(f.actuators.targetPower(), 205);
        QCOMPARE(f.top(), QStringLiteral("Changed target power to 205W"));
        f.host->guiControl().onKeyPressed(Qt::Key_Down);
        f.host->guiControl().onKeyPressed(Qt::Key_Down);
        QCOMPARE(f.actuators.targetPower(), 195);
        // Escape and the fullscreen request only have to come out of the host as signals, once
        // each; whoever listens does the stopping or switching.
        QSignalSpy stop(f.host.get(), &velomira::ride::RideScreen::activityStopRequested);
        QSignalSpy fullscreen(f.host.get(), &QuickVideoWidget::toggleFullscreen);
        f.host->guiControl().onEscapePressed();
        f.host->guiControl().onToggleFullscreen();
        QCOMPARE(stop.count(), 1);
        QCOMPARE(fullscreen.count(), 1);
    }

    // Fixed power holds no target: the ERG key says what it needs instead of
    // announcing a target power the rider never feels.
    void ergKeyWithoutATrainerSaysWhatItNeeds()
    {
        Fixture f(webRideWithVideo(), false, false);
        f.host->guiControl().onKeyPressed(Qt::Key_E);
        QCOMPARE(f.actuators.mode(), velomira::ride::ActuatorMode::SIM);
        QVERIFY2(f.top().startsWith(QStringLiteral("<b>ERG mode needs a controllable trainer.</b>")),
                 qPrintable(f.top()));
        QVERIFY(!f.top().contains(QStringLiteral("ERG MODE")));
        // The up arrow must not move the target either, so it stays at the starting 200 W.
        f.host->guiControl().onKeyPressed(Qt::Key_Up);
        QCOMPARE(f.actuators.targetPower(), 200);
    }

    // A workout's start puts a smart trainer in ERG mode and says so as E
    // does; without a controllable trainer the ride stays in SIM mode and its
    // start says what E says. E then switches as on a ride without a workout,
    // and the workout's own target powers go unsaid.
    void aWorkoutSaysItsModeChanges_data()
    {
        QTest::addColumn<bool>("withTrainer");
        QTest::addColumn<int>("startMode");
        QTest::addColumn<QString>("atStart");
        QTest::addColumn<int>("firstEMode");
        QTest::addColumn<QString>("firstE");
        QTest::addColumn<QString>("secondE");
        const QString erg = QStringLiteral("Changed to ERG MODE with target power 150W");
        const QString sim = QStringLiteral("Changed to SIMULATION MODE.<br>Will use grades of track.");
        const QString needsTrainer = QStringLiteral("<b>ERG mode needs a controllable trainer.</b>");
        // E toggles from the mode the workout started in: ERG at the start, SIM after the first
        // press, ERG with the same 150 W after the second.
        QTest::newRow("smart trainer") << true << int(velomira::ride::ActuatorMode::ERG) << erg
                                       << int(velomira::ride::ActuatorMode::SIM) << sim << erg;
        // Without a trainer no press changes the mode, so the same explanation is expected all
        // three times.
        QTest::newRow("fixed power") << false << int(velomira::ride::ActuatorMode::SIM) << needsTrainer
                                     << int(velomira::ride::ActuatorMode::SIM) << needsTrainer << needsTrainer;
    }

    void aWorkoutSaysItsModeChanges()
    {
        QFETCH(bool, withTrainer);
        QFETCH(int, startMode);
        QFETCH(QString, atStart);
        QFETCH(int, firstEMode);
        QFETCH(QString, firstE);
        QFETCH(QString, secondE);
        using velomira::model::Interval;
        Fixture f(webRideWithVideo(), false, withTrainer);
        // One steady minute at an absolute 150 W is enough, as the test needs a ride that has a
        // workout and does not play the interval.
        const auto workout = velomira::model::Workout::createLocalWorkout(
            "steady", "", "", {}, {Interval::createSteadyStateInterval(60s, 150.0, Interval::ABSOLUTE, 0, {})}, {});
        f.model = RideStartModel::forRideWithWorkout(f.model.rlv(), f.model.course(), {}, false, workout);
        // The workout's start: its target comes with the mode, as the run
        // sets it, which is made before the ride's screen.
        const QMetaObject::Connection target = QObject::connect(&f.actuators, &velomira::ride::Actuators::modeChanged,
                                                                [&f] { f.actuators.setTargetPower(150); });
        // Qt calls slots in the order they were connected. The connection above is made before the
        // new host exists, so the target is already 150 W when the host's own slots run; the other
        // way round the message could name the old 200 W.
        f.rebuild();
        QVERIFY(f.model.hasWorkout());
        f.actuators.setWorkoutMode(velomira::ride::ActuatorMode::ERG);
        // From here on the E key alone changes the mode, without the helper setting the target
        // again each time.
        QObject::disconnect(target);
        QCOMPARE(int(f.actuators.mode()), startMode);
        QVERIFY2(f.top().startsWith(atStart), qPrintable(f.top()));
        f.host->guiControl().onKeyPressed(Qt::Key_E);
        QCOMPARE(int(f.actuators.mode()), firstEMode);
        QVERIFY2(f.top().startsWith(firstE), qPrintable(f.top()));
        f.host->guiControl().onKeyPressed(Qt::Key_E);
        QVERIFY2(f.top().startsWith(secondE), qPrintable(f.top()));
        if (withTrainer) {
            // A new target set on the actuators, as a workout does between intervals, must leave
            // the last mode message in place. The arrow keys, by contrast, do announce their
            // change.
            f.actuators.setTargetPower(160);
            QVERIFY2(f.top().startsWith(secondE), qPrintable(f.top()));
        }
    }

    void theRaceReachesTheScenesCompetitors()
    {
        using namespace velomira::model;
        using Time = velomira::util::time::TimestampType;
        Fixture f;
        auto& race = f.host->raceCompetitors();
        // The scene has to be handed the very object the host updates; a different one would leave
        // the scene without the race.
        QCOMPARE(f.host->rideSceneProperties().value(QStringLiteral("competitors")).value<QObject*>(), &race);

        const Time t0 = Time(std::chrono::seconds(1'000'000));
        const auto at = [](Time time, double metres) {
            return RacePosition(time, metres, metres / 10, 200, 8, GeoPosition(metres, -1, QGeoCoordinate(46, 7)));
        };
        const Competitor me(1, QStringLiteral("Me"), 70, QDate(2024, 1, 1), Qt::red, Competitor::THIS_RIDER);
        const Competitor other(2, QStringLiteral("Ann"), 70, QDate(2024, 1, 1), Qt::blue, Competitor::LIVE);
        // Each competitor gets two positions one second apart, and the place in between is worked
        // out from the simulation time.
        f.host->setPositionForCompetitor(me, at(t0, 0), at(t0 + 1s, 10));
        f.host->setPositionForCompetitor(other, at(t0, 100), at(t0 + 1s, 110));

        Cyclist cyclist(75.0, 8.0);
        Simulation simulation(cyclist, Simulation::SimulationConfig{}, f.model, [] { return Time(); });
        f.host->setSimulation(simulation);
        QSignalSpy positions(&race, &velomira::ridudegui::RaceCompetitors::currentCompetitorPositionsUpdated);
        // The competitors move when the scene publishes its figures, here on its timer without pictures.
        emit simulation.simulationTimeChanged(t0 + 400ms);
        // Two time steps arrive before anything is published, so only one update may follow, and
        // it has to use the later time. Half a second between 100 m and 110 m gives 105 m, whereas
        // the first step would have given 104 m.
        emit simulation.simulationTimeChanged(t0 + 500ms);
        QVERIFY(positions.wait());
        QCOMPARE(positions.count(), 1);
        const auto placed = race.currentCompetitorPositions();
        // Two competitors were given, but only one is placed. It is the other one, since this
        // rider would be at 5 m.
        QCOMPARE(placed.size(), std::size_t(1));
        QCOMPARE(placed.front().racePosition.distance(), 105.0);

        // The removal becomes visible with the next publication, which is why another time step
        // and another wait follow. The spy keeps its earlier signal, hence a count of 2.
        f.host->setCompetitorRemoved(other);
        emit simulation.simulationTimeChanged(t0 + 600ms);
        QVERIFY(positions.wait());
        QCOMPARE(positions.count(), 2);
        QVERIFY(race.currentCompetitorPositions().empty());

        // The ranking is set independently of the positions, so the removed competitor still fills
        // a row in it.
        f.host->setRanking(Ranking(me, {RankingLine::createWithoutTimeDifferenceWithRankingNr(1, me, 100, 8, 200),
                                        RankingLine::createWithoutTimeDifferenceWithRankingNr(2, other, 90, 8, 200)}));
        QVERIFY(race.rankingAvailable());
        QCOMPARE(race.rankingListModel()->rowCount(), 2);

        QVERIFY(!race.raceFinished());
        emit simulation.rideFinished(true);
        QVERIFY(race.raceFinished());
    }

    void videoInformationErrorTellsTheRider()
    {
        Fixture f;
        auto* reply = new velomira::network::VideoUrlChooserReply(f.model.rlv());
        reply->setErrorMessage(QStringLiteral("no server"));
        // The service hands out a reply the test holds on to, so the test chooses the moment it
        // finishes. The host is rebuilt after the service is set.
        f.services.retrieveVideoInformation = [reply](const RealLifeVideo&) { return reply; };
        f.rebuild();
        // The completed GUI setup starts the request, and the waiting text stays until the reply
        // finishes.
        f.host->guiControl().guiSetupCompleted();
        QCOMPARE(f.centre(), QStringLiteral("Getting Video Information"));
        // The error message was set beforehand, so finishing now means failure, and the waiting
        // text has to give way to an explanation.
        emit reply->finished();
        QVERIFY2(f.centre().startsWith(QStringLiteral("The video is taking longer")), qPrintable(f.centre()));
    }
};

// The test class is declared in this source file, so the moc output has to be included after it;
// without that include its meta-object would be undefined at link time.
QTEST_MAIN(TestRideSceneHost)
#include "tst_ridescenehost.moc"
