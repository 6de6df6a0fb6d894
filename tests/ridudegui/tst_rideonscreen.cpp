/*
 * Rides a local GPX route on the real ride screen and checks the opening video, the frame shown,
 * the start message and the Escape key. Fixture supplies settings, fakes and a clock, RideContext
 * builds the run and its screen from them, and pedal() drives the simulation. The test first lets
 * the screen finish its setup, then marks the video as ready, and only then pedals, so each check
 * rests on the state left by the one before.
 */
#include "config/velomirasettings.h"
#include "model/ridesampler.h"
#include "network/livesessionmanager.h"
#include "network/vmraliveclient.h"
#include "ride/session/ridecontext.h"
#include "ride/session/run.h"
#include "ride/storage/activityautosavemanager.h"
#include "ridudegui/ridescene/quickvideowidget.h"
#include "tests/ride/fakerideservices.h"
#include "tests/ride/ridesessiontesthelpers.h"
#include "tests/support/testenvironment.h"
#include "video/videourlchooser.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using velomira::model::RideStartModel;
using velomira::model::Simulation;
using velomira::ride::RideContext;
using velomira::ridudegui::QuickVideoWidget;
using namespace std::chrono_literals;

namespace {

class FakeLiveClient : public velomira::network::VmraLiveClient
{
public:
    // Reports success without passing the message on, so nothing leaves the process through this
    // call.
    bool sendTextMessage(QJsonObject) override { return true; }
};

// A local ride run by the ride session on the real ride screen, with the
// rider's power fed by hand and the clock stepped by the test.
struct Fixture
{
    Fixture()
        : autoSave(QFileInfo(env.path()))
        , liveSessions(liveClient)
    {
        settings.setWarmingUpEnabled(false);
        settings.setPoiEnabled(false);
        velomira::test::storedGroup(velomira::config::MEASURED_POWER, true);
        ride = velomira::test::writeAndReadGpxRide(env.path());
        sceneServices.settings = &settings;
        sceneServices.blockScreenSaver = false;
        sceneServices.retrieveVideoInformation = [this](const velomira::model::RealLifeVideo& rlv) {
            auto* reply = new velomira::network::VideoUrlChooserReply(rlv);
            // front() needs at least one video information item in the ride.
            reply->setCompleteVideoInformation(rlv.videoInformationItems().front());
            // The zero timer emits finished from the event loop, after the caller has received the
            // reply and had a chance to connect to it.
            QTimer::singleShot(0, reply, &velomira::network::VideoUrlChooserReply::finished);
            return reply;
        };
        services.settings = &settings;
        services.autoSaveManager = &autoSave;
        services.userProfile = [] { return velomira::config::FullUserProfile(); };
        services.simulationClock = [this] { return now; };
        services.dialogs = &dialogs;
        services.saverFactory = &saverFactory;
        services.createRideScreen = velomira::ridudegui::rideScreenFactory(sceneServices);
    }

    // Advances the ride in 20 ms steps without real waiting: 4 s makes 200 steps. Power is set on
    // every 12th step (240 ms) and a sample taken on every 50th (1 s). The step count carries over
    // between calls, so the rhythm does not restart.
    void pedal(RideContext& context, std::chrono::milliseconds duration, int watts)
    {
        Run* run = context.run();
        auto* sampler = run->findChild<velomira::model::RideSampler*>();
        for (auto t = 0ms; t < duration; t += 20ms) {
            // The clock moves before simulationStep(), so the step sees the new time.
            now += 20ms;
            ++steps;
            if (steps % 12 == 0)
                run->simulation()->setPower(watts);
            // The slot is looked up by name at run time, so a rename of takeSample has to be
            // carried over here by hand.
            if (steps % 50 == 0)
                QMetaObject::invokeMethod(sampler, "takeSample");
            run->simulation()->simulationStep();
        }
    }

    using Run = velomira::ride::Run;
    // Members are built in this order: env must precede autoSave, which takes its path, and
    // liveClient must precede liveSessions.
    velomira::test::TestEnvironment env;
    velomira::config::VelomiraSettings settings;
    velomira::ride::ActivityAutoSaveManager autoSave;
    FakeLiveClient liveClient;
    velomira::network::LiveSessionManager liveSessions;
    velomira::test::FakeRideDialogs dialogs;
    velomira::test::FakeSaverFactory saverFactory;
    velomira::ridudegui::RideSceneServices sceneServices;
    velomira::ride::RideServices services;
    velomira::model::RealLifeVideo ride;
    // A fixed start time, so that the timestamps do not depend on when the test runs.
    Simulation::TimestampType now{std::chrono::microseconds(1'700'000'000'000'000)};
    long steps = 0;
};

} // namespace

class TestRideOnScreen : public QObject
{
    Q_OBJECT

private slots:
    void aLocalRideRunsOnTheRideScreen()
    {
        Fixture f;
        QVERIFY(f.ride.isValid());
        // The validity check above comes first because front() on an empty course list is
        // undefined.
        const auto model = RideStartModel::forSimModeRide(f.ride, f.ride.courses().front(), {}, false, 0, false);
        // Declared after the fixture and so destroyed before it, while the settings and fakes that
        // the services point to still exist.
        RideContext context(model, nullptr, nullptr, velomira::ride::TrainerLinks{}, f.liveSessions, f.services,
                            velomira::config::FullUserProfile(), nullptr, true);
        auto* screen = qobject_cast<QuickVideoWidget*>(context.start());
        QVERIFY(screen);

        QSignalSpy opening(screen, &velomira::ride::RideScreen::openingVideo);
        screen->guiControl().guiSetupCompleted();
        // wait() counts only signals that arrive while it runs, so openingVideo has to come from
        // the event loop and not from within guiSetupCompleted().
        QVERIFY(opening.wait());
        QVERIFY(!screen->guiControl().messageText().isEmpty());

        context.run()->simulation()->setVideoReady();
        f.pedal(context, 4s, 250);
        const qint64 frameAfterRiding = screen->videoBridge()->currentFrame();
        // Guards the next comparison, which two zeros would also pass if the ride had not moved.
        QVERIFY2(frameAfterRiding > 0, qPrintable(QString::number(frameAfterRiding)));
        QCOMPARE(frameAfterRiding, f.ride.frameForDistance(context.metrics()->distanceOnTrack()));
        // Riding clears the start messages.
        QCOMPARE(screen->guiControl().messageOpacity(), 0.0);

        QSignalSpy interrupted(&context, &RideContext::rideInterrupted);
        screen->guiControl().onEscapePressed();
        // No event loop runs in between, so the signal must be emitted within onEscapePressed()
        // itself.
        QCOMPARE(interrupted.count(), 1);
        QCOMPARE(f.dialogs.endRunDialogs.size(), 1);
    }
};

QTEST_MAIN(TestRideOnScreen)
#include "tst_rideonscreen.moc"
