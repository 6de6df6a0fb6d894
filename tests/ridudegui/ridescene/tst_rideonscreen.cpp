/*
 * Rides three kinds of ride, a local GPX, a local RLV and a web ride, on the real ride screen and
 * checks what the rider sees. The struct holding a ride wires fakes for sensors, trainer, dialogs
 * and saving into a real ride context, loads the screen's QML scene and steps the simulation by
 * hand. Simulated time moves only while the test pedals, whereas the video player and the scene's
 * fades run in real time, so the checks on those two poll with a timeout. The web ride's video
 * comes from a local TLS host that is set up once, before the first test.
 */
#include "config/velomirasettings.h"
#include "importer/rlvfileparser.h"
#include "importer/vmrtfileparser.h"
#include "model/cyclist.h"
#include "model/ridesampler.h"
#include "network/livesessionmanager.h"
#include "network/vmraliveclient.h"
#include "ride/session/ridecontext.h"
#include "ride/session/run.h"
#include "ride/storage/activityautosavemanager.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/ridescene/quickvideowidget.h"
#include "tests/importer/ridefixtures.h"
#include "tests/support/fakehttpserver.h"
#include "tests/ride/fakerideservices.h"
#include "tests/ride/faketrainerlinks.h"
#include "tests/ride/ridesessiontesthelpers.h"
#include "tests/support/sensor/fakesensorhub.h"
#include "tests/support/testenvironment.h"
#include "tests/support/video/mediafixtures.h"
#include "tests/support/web/webclientfixture.h"
#include "video/predownloadlookup.h"
#include "video/videoplayer.h"
#include "video/videourlchooser.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVideoSink>

using velomira::ant::AntSensorType;
using velomira::model::RealLifeVideo;
using velomira::model::RideStartModel;
using velomira::model::Simulation;
using velomira::model::SimulationState;
using velomira::ride::RideContext;
using velomira::ridudegui::QuickVideoWidget;
using velomira::test::MediaFixtures;
using namespace std::chrono_literals;

namespace {

// An upper limit for waits on the video player, in real milliseconds. The polling checks go on as
// soon as their condition holds, so a quick machine doesn't spend the twenty seconds.
constexpr int kLongWaitMs = 20000;
// The web ride's id, from which its video file id is made by multiplying by ten: 9101 gives 91010.
// The handler that hands out video addresses divides by ten again to get back to the route for
// 9101.mp4.
constexpr int kWebRideId = 9101;

class FakeLiveClient : public velomira::network::VmraLiveClient
{
public:
    // Reports each message as sent and drops it, so the live session manager has a client to talk
    // to without a connection.
    bool sendTextMessage(QJsonObject) override { return true; }
};

// Answers that no ride was downloaded beforehand, which leaves the URL chooser without a local
// copy of the web ride's video from this source.
class NoPreDownloads : public velomira::video::PreDownloadLookup
{
public:
    velomira::model::PreDownload findPreDownloadForRlvOnThisComputer(const RealLifeVideo&) const override { return {}; }
    bool isPreDownloadPresentOnThisComputer(const RealLifeVideo&) const override { return false; }
    bool isDownloadComplete(const RealLifeVideo&) const override { return false; }
};

// The Bluetooth hub's word on sensors that went silent.
class FakeSensorWatch : public velomira::ride::BleSensorWatch
{
public:
    QStringList notRespondingSensorNames() const override { return {}; }
    QString powerDeviceTrainerName() const override { return {}; }
};

enum class RideKind { Gpx, Rlv, Web };

} // namespace

// The macro has to stand at global scope, which is why the unnamed namespace closes before it and
// opens again after it. The test table keeps its values as variants, and they need the enum known
// as a metatype.
Q_DECLARE_METATYPE(RideKind)

namespace {

velomira::importer::ControlFileKeyPieces catalogueKey()
{
    return {QByteArray(32, '\x21'), QByteArray(32, '\x42'), QByteArray(32, '\x63')};
}

// A local ride folder: the numbered test video beside a GPX track of 150 m.
RealLifeVideo gpxRide(const QString& folder, const QString& video)
{
    // QFile::copy() doesn't overwrite an existing file. That does no harm here because each ride
    // gets a new temporary folder. The video is put in place before the ride is written and read.
    QFile::copy(video, QDir(folder).filePath(QStringLiteral("hill.mp4")));
    return velomira::test::writeAndReadGpxRide(folder);
}

// A local ride folder: an RLV file at 0.3 m a frame, its program of a 2 %
// climb, one course and the numbered test video it names.
RealLifeVideo rlvRide(const QString& folder, const QString& video)
{
    // The figures belong together: 180 m at 0.3 m a frame is 600 frames, the number given for the
    // video below, and at 30 frames a second that is 20 seconds. The course and the climb both use
    // the same 180 m. Change one of them and the others have to follow.
    const QDir dir(folder);
    QFile::copy(video, dir.filePath(QStringLiteral("climb.mp4")));
    const QByteArray rlv = fixtures::rlv(QStringLiteral("climb.mp4"), 30.0f, {{0, 0.3f}}, {},
                                         {{0.0f, 180.0f, QStringLiteral("Whole climb")}});
    fixtures::writeFile(dir.filePath(QStringLiteral("Climb.rlv")), rlv);
    fixtures::writeFile(dir.filePath(QStringLiteral("Climb.pgmf")), fixtures::pgmf({{180.0f, 2.0f}}));
    const QUrl videoUrl = QUrl::fromLocalFile(dir.filePath(QStringLiteral("climb.mp4")));
    // The parser gets the program file and the video as lists of candidates, and a callback for
    // the video's details. The callback answers with fixed figures and reads only the file's size
    // from disk, so the video isn't probed while the ride is parsed.
    const velomira::importer::RlvFileParser parser(
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("Climb.pgmf")))}, {videoUrl}, [](const QUrl& url) {
            using velomira::model::VideoInformation;
            return VideoInformation::createForLocalVideoExtended(url, 30.0, QStringLiteral("h264"), 600,
                                                                 QFileInfo(url.toLocalFile()).size());
        });
    return parser.parseRlvFile(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Climb.rlv"))));
}

// A catalogue ride as the demo catalogue seals it: one point a second of
// video, heading north about 8 m a second up a gentle slope.
RealLifeVideo webRide(qint64 videoSize)
{
    // Only the first coordinate grows, so the track runs straight north. Twenty points have 19
    // gaps between them, at about 8 m each some 150 m in all.
    std::vector<fixtures::VmrtPoint> track;
    for (int i = 0; i < 20; ++i)
        track.push_back({470500000 + i * 720, 85000000, 20000 + i * 15});
    // One parser both seals the track and opens it again, so the two steps share the same key
    // pieces. The sealed bytes go through the remote parsing path, as a catalogue ride's would.
    const velomira::importer::VmrtFileParser parser({}, {}, catalogueKey());
    const QByteArray sealed = parser.encryptBytes(fixtures::vmrtBody(track, {{0, 0, 0, 0}}));
    const velomira::model::RealLifeVideoDetails details(
        kWebRideId, QStringLiteral("lakeside.vmrt"), QStringLiteral("Demo Lakeside Loop"), QString(), QString(),
        QDate(), QUrl(), 0, 0, false, 0, 0.0f, false, false, velomira::model::RealLifeVideoFileType::WEB, QUrl(), false,
        velomira::model::RideType::ROAD, 25.0);
    // The video gets its file id, ten times the ride's, and its size, but no address. The address
    // is asked for later through the chooser, which is how the request handler of this test comes
    // into play.
    return parser.parseRemoteVmrtFile(
        details, sealed,
        {velomira::model::VideoInformation::createForWebVideo(kWebRideId * 10, 1280, QStringLiteral("H264"), 30.0,
                                                             2000000, videoSize, 100)});
}

velomira::config::FullUserProfile signedInRider()
{
    // Only the web ride is given this profile. The local rides run with a default-constructed one.
    const QJsonObject user{{"userID", 7}, {"userName", "Rider"}, {"jwt_token", "x"}, {"accessLevel", 2}};
    using namespace velomira::config;
    return FullUserProfile(ApiUserProfile::fromJson(user), SavedUserProfile("r@example.org", "sub", "", QImage(), {}));
}

// One ride run by the ride session on the real ride screen: the scene loaded
// as the shell loads it, the video found the way the application finds it
// and played by the real player, the rider's power sent by a fake ANT power
// meter and the simulation clock stepped by the test.
struct Ride
{
    // Members are initialised in the order they are declared below, not in the order of this list.
    // The auto-save manager needs the folder, the trainer needs its call list, and the chooser
    // needs the settings and the pre-download lookup, so each of those is declared first.
    Ride(RideKind kind, velomira::test::WebClientFixture& web, const QString& video)
        : trainer(QStringLiteral("ble"), trainerCalls)
        , autoSave(QFileInfo(folder.path()))
        , liveSessions(liveClient)
        , chooser(web.client(), preDownloads, settings)
    {
        settings.setWarmingUpEnabled(false);
        settings.setPoiEnabled(false);
        settings.setHdVideoEnabled(true);
        velomira::test::storedGroup(velomira::config::MEASURED_POWER, true);
        switch (kind) {
        case RideKind::Gpx:
            ride = gpxRide(folder.path(), video);
            break;
        case RideKind::Rlv:
            ride = rlvRide(folder.path(), video);
            break;
        case RideKind::Web:
            ride = webRide(QFileInfo(video).size());
            profile = signedInRider();
            web.profile = profile;
            break;
        }
        sceneServices.settings = &settings;
        sceneServices.blockScreenSaver = false;
        // This callback and the ones below capture this, so a ride has to stay at the address
        // where it was built. They read the members when called: the clock callback returns
        // whatever time pedal() has reached by then.
        sceneServices.retrieveVideoInformation = [this](const RealLifeVideo& rlv) {
            return chooser.retrieveDefinitiveVideoInformation(rlv);
        };
        services.settings = &settings;
        services.autoSaveManager = &autoSave;
        services.userProfile = [this] { return profile; };
        services.simulationClock = [this] { return now; };
        services.dialogs = &dialogs;
        services.saverFactory = &saverFactory;
        // Comes last because the factory is made from the scene services, which have to be filled
        // in by now.
        services.createRideScreen = velomira::ridudegui::rideScreenFactory(sceneServices);
    }

    // Builds the context, starts it and loads the scene of the screen it returns. Gives null when
    // the screen is of another type or the scene doesn't load. The ride needs at least one course,
    // as the first is taken without a check. The other methods use the context or the loaded
    // scene, so call this before them.
    QuickVideoWidget* start()
    {
        const auto model = RideStartModel::forSimModeRide(ride, ride.courses().front(), {}, false, 0, false);
        const velomira::ride::TrainerLinks links{nullptr, &trainer, nullptr, &watch};
        context = std::make_unique<RideContext>(model, &antHub, nullptr, links, liveSessions, services, profile,
                                                nullptr, true);
        auto* screen = qobject_cast<QuickVideoWidget*>(context->start());
        if (!screen)
            return nullptr;
        velomira::ridudegui::prepareQmlEngine(*view.engine());
        // Initial properties only take effect when they are set before the source, since they are
        // applied as the root object is created.
        view.setInitialProperties(screen->rideSceneProperties());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1280, 720);
        view.setSource(screen->rideSceneUrl());
        // Nothing here waits for loading, so a view that is still loading counts as a failure just
        // as one with errors does.
        return view.status() == QQuickView::Ready ? screen : nullptr;
    }

    // 20 ms steps of the simulation clock; the power meter speaks four times
    // a second and the recorder takes its sample every second.
    void pedal(std::chrono::milliseconds duration, int watts)
    {
        // The loop turns no event loop of its own, so timers and fades in the scene don't advance
        // between its steps. A check that depends on them has to poll afterwards. Simulated time
        // isn't tied to real time: four seconds are simply 200 steps.
        auto* run = context->run();
        auto* sampler = run->findChild<velomira::model::RideSampler*>();
        for (auto t = 0ms; t < duration; t += 20ms) {
            // The clock moves on before the simulation steps, so each step finds 20 ms gone by.
            // Power due at this step is sent first and is there when the step runs.
            now += 20ms;
            ++steps;
            // Every 12th step is every 240 ms and every 50th is a full second. The counter carries
            // on from one call to the next, so several short calls keep the same rhythm as one
            // long one. Four seconds from the start give 16 power messages and 4 samples.
            if (steps % 12 == 0)
                antHub.sendPower(velomira::test::POWER_METER, AntSensorType::POWER, watts);
            // The slot is called by its name, so renaming it in the sampler would still compile
            // and only show when the test runs.
            if (steps % 50 == 0)
                QMetaObject::invokeMethod(sampler, "takeSample");
            run->simulation()->simulationStep();
        }
    }

    Simulation* simulation() const { return context->run()->simulation(); }
    // The rider's own distance: the screen's figures follow it with the next picture.
    double distance() const { return context->run()->simulation()->cyclist().distanceOnTrack(); }
    // Looks an item up by its object name and gives null when the scene has none of that name. The
    // callers use the result directly, so those names in the QML are part of what this test relies
    // on.
    QQuickItem* item(const char* name) const { return view.rootObject()->findChild<QQuickItem*>(name); }

    QTemporaryDir folder;
    QStringList trainerCalls;
    velomira::test::RecordingBleTrainerLink trainer;
    velomira::config::VelomiraSettings settings;
    velomira::ride::ActivityAutoSaveManager autoSave;
    FakeLiveClient liveClient;
    velomira::network::LiveSessionManager liveSessions;
    NoPreDownloads preDownloads;
    velomira::network::VideoUrlChooser chooser;
    velomira::test::FakeSensorHub antHub;
    FakeSensorWatch watch;
    velomira::test::FakeRideDialogs dialogs;
    velomira::test::FakeSaverFactory saverFactory;
    velomira::ridudegui::RideSceneServices sceneServices;
    velomira::ride::RideServices services;
    velomira::config::FullUserProfile profile;
    RealLifeVideo ride;
    // A fixed starting time instead of the system's, so each run steps through the same
    // timestamps.
    Simulation::TimestampType now{std::chrono::microseconds(1'700'000'000'000'000)};
    long steps = 0;
    // Declared after the services and fakes it was given, so it is destroyed before them. The view
    // comes after it and goes first, while the screen behind the scene's properties still exists.
    std::unique_ptr<RideContext> context;
    QQuickView view;
};

} // namespace

class TestRideOnScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_env;
    velomira::test::WebClientFixture m_web;
    velomira::test::FakeHttpServer m_videoHost;
    QString m_video;

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<velomira::test::TestEnvironment>();
        m_video = MediaFixtures::numberedVideo();
        QVERIFY(!m_video.isEmpty());
        QVERIFY(m_web.startService());
        m_web.makeClient();
        // The catalogue hands out its videos on a host of their own, over
        // TLS as every video address must be; each ride's file is ten times its id.
        const auto tls = velomira::test::FakeTlsIdentity::create(m_env->path());
        QVERIFY(tls);
        QVERIFY(m_videoHost.listen(tls));
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificate(tls->caCertificate);
        // Sets the default for the whole process: connections made from here on with the default
        // settings accept the test host's certificate.
        QSslConfiguration::setDefaultConfiguration(trusting);
        const QString video = m_video;
        m_videoHost.route("GET", QStringLiteral("/videos/%1.mp4").arg(kWebRideId), [video](const auto&) {
            QFile file(video);
            file.open(QIODevice::ReadOnly);
            auto response = velomira::test::FakeHttpResponse::ok(file.readAll(), "video/mp4");
            // Tells the player that it may ask for parts of the file.
            response.acceptRanges = true;
            return response;
        });
        const QString videoRoot = m_videoHost.url(QStringLiteral("/videos/")).toString();
        // Stands in for the service that turns a file id into an address: 91010 becomes 9101.mp4
        // under the video host's folder, the path routed above.
        m_web.service().setHandler(QStringLiteral("retrieveVideoFilesForVideo"), [videoRoot](const auto& request) {
            const int fileId =
                QJsonDocument::fromJson(request.body).object().value(QStringLiteral("videofileID")).toInt();
            const QJsonObject file{{"fileName", videoRoot + QStringLiteral("%1.mp4").arg(fileId / 10)},
                                   {"resolution", 1280},
                                   {"serverID", 1},
                                   {"LocationName", "Demo"}};
            return velomira::test::FakeHttpResponse::json(
                QJsonDocument(QJsonObject{{"videoFile", QJsonArray{file}}}).toJson(QJsonDocument::Compact));
        });
    }

    // Drops the environment here, ahead of the other fixtures, which last until the test object
    // itself is destroyed.
    void cleanupTestCase() { m_env.reset(); }

    void aRideRunsOnTheRideScreen_data()
    {
        QTest::addColumn<RideKind>("kind");
        QTest::newRow("local GPX ride") << RideKind::Gpx;
        QTest::newRow("local RLV ride") << RideKind::Rlv;
        QTest::newRow("demo web ride") << RideKind::Web;
    }

    void aRideRunsOnTheRideScreen()
    {
        QFETCH(RideKind, kind);
        Ride r(kind, m_web, m_video);
        QVERIFY(r.ride.isValid());
        QCOMPARE(r.ride.isWebRide(), kind == RideKind::Web);
        QuickVideoWidget* screen = r.start();
        QVERIFY(screen);
        const auto& gui = screen->guiControl();

        // The scene asks for the video; once the player holds its first
        // picture the ride waits for the rider, and says so.
        QTRY_COMPARE_WITH_TIMEOUT(r.simulation()->simulationState(), SimulationState::WAITING_FOR_START, kLongWaitMs);
        QVERIFY2(gui.messageText().startsWith(QStringLiteral("Begin cycling to start ride.")),
                 qPrintable(gui.messageText()));
        QCOMPARE(gui.messageOpacity(), 1.0);
        QTRY_COMPARE(r.item("centreMessage")->opacity(), 1.0);
        auto* sink = r.item("videoOutput")->property("videoSink").value<QVideoSink*>();
        QVERIFY(sink);
        QTRY_VERIFY_WITH_TIMEOUT(MediaFixtures::frameNumber(sink->videoFrame()) >= 0, kLongWaitMs);

        // The power meter stays silent: the watchdog tells the rider.
        auto* noPower = screen->findChild<QTimer*>(QStringLiteral("noPowerTimer"));
        QVERIFY(noPower && noPower->isActive());
        // Has to be checked before the next line, because start(0) replaces the interval as well
        // as restarting the timer.
        QCOMPARE(noPower->interval(), 20000);
        noPower->start(0); // the twenty seconds are up
        QTRY_VERIFY2(gui.messageText().startsWith(QStringLiteral("No power data from your trainer or power meter.")),
                     qPrintable(gui.messageText()));

        // Pedalling starts the ride and clears the messages; the video steps
        // with the rider's distance.
        r.pedal(4s, 250);
        QCOMPARE(r.simulation()->simulationState(), SimulationState::RIDING);
        // The text stays behind the panel as it fades out.
        QCOMPARE(gui.messageOpacity(), 0.0);
        // The control's opacity is at its new value at once, while the item in the scene takes
        // time to fade, so only the item is polled for.
        QTRY_COMPARE(r.item("centreMessage")->opacity(), 0.0);
        QVERIFY(!noPower->isActive());
        // Three things have to agree on the frame: the bridge, the ride's own conversion of
        // distance to frame, and the last target given to the player.
        const qint64 frameWhileRiding = screen->videoBridge()->currentFrame();
        QVERIFY2(frameWhileRiding > 0, qPrintable(QString::number(frameWhileRiding)));
        QCOMPARE(frameWhileRiding, r.ride.frameForDistance(r.distance()));
        QCOMPARE(screen->currentPlayer()->inStepControl().lastTargetFrame(), frameWhileRiding);

        // The rider stops: the ride stands still and so does the video.
        for (int second = 0; second < 30 && r.simulation()->cyclist().speed() > 0.0; ++second)
            r.pedal(1s, 0);
        // The loop above allows up to 30 simulated seconds for rolling out and ends early once the
        // speed is zero. The frame and distance noted now are what the next three seconds without
        // power must leave unchanged.
        QCOMPARE(r.simulation()->cyclist().speed(), 0.0);
        const double stoppedAt = r.distance();
        const qint64 stoppedFrame = screen->videoBridge()->currentFrame();
        QCOMPARE(stoppedFrame, r.ride.frameForDistance(stoppedAt));
        r.pedal(3s, 0);
        QCOMPARE(r.distance(), stoppedAt);
        QCOMPARE(screen->videoBridge()->currentFrame(), stoppedFrame);
        // Standing still before the finish doesn't end the ride. After the finish it does, as the
        // other test shows.
        QCOMPARE(r.simulation()->simulationState(), SimulationState::RIDING);
        const auto& inStep = screen->currentPlayer()->inStepControl();
        // The player pauses in its own time after the target frame has stopped moving, so this is
        // waited for.
        QTRY_VERIFY_WITH_TIMEOUT(inStep.stopPaused(), kLongWaitMs);

        // The power meter falls silent: the warning is on top of the video.
        emit r.watch.sensorNotResponding(QStringLiteral("Power <meter>"));
        const QString topText = r.item("topMessage")->property("messageText").toString();
        // The sensor's name has angle brackets in it to show that they are escaped. The message is
        // rich text, and an unescaped name would be read as a tag and vanish.
        QVERIFY2(topText.startsWith(QStringLiteral("<b>Power &lt;meter&gt; isn't responding.</b>")),
                 qPrintable(topText));

        // The trainer refuses the road's resistance for a while.
        auto topMessage = [&r] { return r.item("topMessage")->property("messageText").toString(); };
        r.trainer.setControlProblem(true);
        QVERIFY2(topMessage().startsWith(QStringLiteral("<b>Your trainer isn't accepting resistance changes.</b>")),
                 qPrintable(topMessage()));
        r.trainer.setControlProblem(false);
        QCOMPARE(topMessage(), QStringLiteral("Trainer resistance is working again."));

        // Pedalling again moves the ride and the video on from where they stood.
        r.pedal(3s, 250);
        QVERIFY(r.distance() > stoppedAt);
        const qint64 frameAfterResuming = screen->videoBridge()->currentFrame();
        QVERIFY(frameAfterResuming > stoppedFrame);
        QCOMPARE(frameAfterResuming, r.ride.frameForDistance(r.distance()));
        QCOMPARE(inStep.lastTargetFrame(), frameAfterResuming);
        QVERIFY(!inStep.stopPaused());

        // The context menu's end action asks how to end; discarding stops the ride.
        QSignalSpy interrupted(r.context.get(), &RideContext::rideInterrupted);
        QSignalSpy stopped(r.context.get(), &RideContext::rideStopped);
        QVERIFY(triggerMenuEntry(r.view, QStringLiteral("Stop Ride  [Esc]")));
        // Choosing the entry only interrupts the ride and opens one dialog. The ride counts as
        // stopped after the dialog has been answered, so the answer has to come before the last
        // check.
        QCOMPARE(interrupted.count(), 1);
        QCOMPARE(r.dialogs.endRunDialogs.size(), 1);
        QVERIFY(r.dialogs.answer(int(velomira::ride::EndRunResult::DISCARD)));
        QCOMPARE(stopped.count(), 1);
    }

    void aRideRiddenToItsEndFinishesAndCoolsDownOnScreen()
    {
        Ride r(RideKind::Gpx, m_web, m_video);
        QuickVideoWidget* screen = r.start();
        QVERIFY(screen);
        const auto& gui = screen->guiControl();
        QTRY_COMPARE_WITH_TIMEOUT(r.simulation()->simulationState(), SimulationState::WAITING_FOR_START, kLongWaitMs);

        QSignalSpy finished(r.simulation(), &Simulation::rideFinished);
        // The track is 150 m long, and 90 simulated seconds are the limit for reaching its end.
        // The loop looks for the signal after each full second, so the rider may be up to a second
        // past the finish when it ends.
        for (int second = 0; second < 90 && finished.isEmpty(); ++second)
            r.pedal(1s, 250);
        QCOMPARE(finished.count(), 1);
        // Turns milliseconds into a clock time by adding them to midnight: 42500 ms reads
        // 00:00:42.
        const QString finishTime =
            QTime(0, 0).addMSecs(r.simulation()->finishTime()).toString(QStringLiteral("hh:mm:ss"));
        const QString finishMessage = QStringLiteral("Ride Finished in %1.<br>Continue cycling to perform cooling "
                                                     "down.<br>Press ESC or stop cycling to end ride.<br>")
                                          .arg(finishTime);
        QCOMPARE(gui.messageText(), finishMessage);
        QCOMPARE(gui.messageOpacity(), 1.0);
        // The last frame stays on the finish line.
        QCOMPARE(screen->videoBridge()->currentFrame(), r.ride.frameForDistance(r.distance()));

        // Cooling down, then the rider stops: the countdown to the end runs on
        // screen and the ride session asks how to end the ride.
        r.pedal(2s, 250);
        QCOMPARE(r.simulation()->simulationState(), SimulationState::COOLING_DOWN);
        // Collects each text as it changes, because the countdown moves on within the loop and the
        // final text alone wouldn't show that 15 had been on screen.
        QSignalSpy texts(&screen->guiControl(), &velomira::ridudegui::RideGuiControl::messageTextChanged);
        for (int second = 0; second < 40 && r.dialogs.endRunDialogs.isEmpty(); ++second)
            r.pedal(1s, 0);
        QCOMPARE(r.simulation()->simulationState(), SimulationState::FINISHED);
        QCOMPARE(r.dialogs.endRunDialogs.size(), 1);
        QStringList shown;
        for (const auto& arguments : texts)
            shown << arguments.first().toString();
        const QString coolDown = QStringLiteral("Ride Finished in %1<br>Continue cycling to perform cooling down.<br>"
                                                "Press ESC or stop cycling to end ride.<br><br>")
                                     .arg(finishTime);
        // The cooling-down text differs from the finish message above: no full stop after the
        // time, and an extra line break at the end, where the countdown's number is added.
        QVERIFY2(shown.contains(coolDown), qPrintable(shown.join('\n')));
        QVERIFY2(shown.contains(coolDown + QStringLiteral("15")), qPrintable(shown.join('\n')));
        QVERIFY(r.dialogs.answer(int(velomira::ride::EndRunResult::DISCARD)));
    }

private:
    // Opens the ride's context menu and sets off the entry with exactly this text, key hint
    // included. Gives false when there is no menu or no such entry.
    static bool triggerMenuEntry(QQuickView& view, const QString& text)
    {
        QObject* menu = view.rootObject()->findChild<QObject*>(QStringLiteral("rideContextMenu"));
        if (!menu)
            return false;
        QMetaObject::invokeMethod(view.rootObject(), "openContextMenu", Q_ARG(QVariant, 200), Q_ARG(QVariant, 200));
        // Another object in the menu may carry the same text, so the entry must also have a
        // triggered() signal. Invoking that signal by name acts as a click would for whatever is
        // connected to it.
        for (QObject* entry : menu->findChildren<QObject*>())
            if (entry->property("text").toString() == text && entry->metaObject()->indexOfSignal("triggered()") >= 0)
                return QMetaObject::invokeMethod(entry, "triggered");
        return false;
    }
};

QTEST_MAIN(TestRideOnScreen)
#include "tst_rideonscreen.moc"
