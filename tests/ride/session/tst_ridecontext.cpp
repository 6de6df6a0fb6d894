/*
 * Drives a RideContext from start to stop against fakes and checks what it did by the strings,
 * savers and signals it leaves behind. ContextFixture holds the fakes, hands them on through
 * RideServices and collects the calls to the ride screen and the log entries in two lists. Time is
 * simulated: pedal() moves the fixture's clock, steps the simulation and takes the samples, while
 * timers are restarted with no delay or their slots are called by name. Dialogs do not block; a
 * test opens one, checks what happens meanwhile and then answers it through the host. Profile and
 * services have to be set before the context is made, since they are passed on there.
 */
#include "ride/session/ridecontext.h"

#include "config/velomirasettings.h"
#include "model/ridesampler.h"
#include "network/livesessionmanager.h"
#include "network/vmraliveclient.h"
#include "ride/session/ridescreen.h"
#include "ride/session/run.h"
#include "ride/storage/activityautosavemanager.h"
#include "tests/ride/fakerideservices.h"
#include "tests/ride/faketrainerlinks.h"
#include "tests/ride/ridesessiontesthelpers.h"
#include "tests/ride/ridetesthelpers.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testenvironment.h"
#include "util/errorreport.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using velomira::config::ApiUserProfile;
using velomira::config::FullUserProfile;
using velomira::config::SavedUserProfile;
using velomira::config::VelomiraSettings;
using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;
using velomira::model::Competitor;
using velomira::model::Ranking;
using velomira::model::RealLifeVideo;
using velomira::model::RideStartModel;
using velomira::model::VideoInformation;

using namespace std::chrono_literals;
using velomira::model::Simulation;
using velomira::ride::CompetitorTraceReply;
using velomira::ride::EndRunDialogArguments;
using velomira::ride::EndRunResult;
using velomira::ride::MessageButton;
using velomira::ride::RideContext;
using velomira::ride::RideScreen;
using velomira::ride::Run;
using velomira::test::FakeSaver;

namespace {

// Reports each text message as sent without sending it, so the live session manager has a client
// and the tests need no network.
class FakeLiveClient : public velomira::network::VmraLiveClient
{
public:
    bool sendTextMessage(QJsonObject) override { return true; }
};

// Writes every call it gets into one list.
class FakeRideScreen : public RideScreen
{
public:
    // Keeps a reference to the caller's list, so the list has to outlive the screen. The fixture's
    // screenCalls does, because each test declares the fixture before its context.
    explicit FakeRideScreen(QStringList& calls)
        : m_calls(calls)
    {
    }
    void setSimulation(Simulation&) override { m_calls << "simulation"; }
    // The empty overrides leave no entry. Positions, rankings, road surface and points of interest
    // may arrive at any step of the simulation and would otherwise push aside the entry that a
    // check on screenCalls.last() looks for.
    void setPositionForCompetitor(Competitor, velomira::model::RacePosition, velomira::model::RacePosition) override {}
    void setCompetitorRemoved(Competitor) override {}
    void setRanking(Ranking) override {}
    void setRoadSurface(velomira::model::RoadSurface) override {}
    void showPacerActivated(int watts) override { m_calls << QStringLiteral("pacer on %1").arg(watts); }
    void showPacerDeactivated() override { m_calls << "pacer off"; }
    void showPacerPowerChanged(int watts) override { m_calls << QStringLiteral("pacer %1").arg(watts); }
    void displayPointOfInterest(velomira::model::PointOfInterest) override {}
    void showSensorNotResponding(QString names) override { m_calls << "silent " + names; }
    void showTrainerNotSetUp(QString name) override { m_calls << "trainer " + name; }
    void showCrashProtectionLost(QString reason) override { m_calls << "unprotected " + reason; }
    void showCrashProtectionRestored() override { m_calls << "protected again"; }
    void showQueueBoundary(QString title, QString summary, QString nextText, int seconds, bool canSkip) override
    {
        // The flag ends up as 1 or 0. A title "Segment 2 of 3 complete", the next text "Next up:
        // Col", 5 seconds and true give "boundary Segment 2 of 3 complete|Next up: Col|5|1". The
        // summary has figures that depend on the ride, so it is held apart in lastSummary.
        m_calls << QStringLiteral("boundary %1|%2|%3|%4").arg(title, nextText).arg(seconds).arg(canSkip);
        lastSummary = summary;
    }
    void setQueueBoundaryCountdown(int seconds) override { m_calls << QStringLiteral("countdown %1").arg(seconds); }
    void hideQueueBoundary() override { m_calls << "hide boundary"; }
    void pauseVideo() override { m_calls << "pause video"; }
    void restoreSceneKeyboardFocus() override { m_calls << "focus"; }
    void checkSaveRideViewSettings() override { m_calls << "view settings"; }
    QString lastSummary;

private:
    QStringList& m_calls;
};

// A reply that carries a fixed status and no samples. It ends when the test calls finish(), which
// lets a test look at the state between the request and its end.
class FakeTraceReply : public CompetitorTraceReply
{
public:
    explicit FakeTraceReply(int status)
        : m_status(status)
    {
    }
    int statusCode() const override { return m_status; }
    std::vector<velomira::model::ActivitySample> samples() const override { return {}; }
    QString timingSummary() const override { return QStringLiteral("12 ms"); }
    void finish() { emit finished(); }

private:
    int m_status;
};

class FakeBleSensorWatch : public velomira::ride::BleSensorWatch
{
public:
    QStringList notRespondingSensorNames() const override { return silent; }
    QString powerDeviceTrainerName() const override { return {}; }
    QStringList silent;
};

// Passes each request on to the function in retrieve. That function has to be set before the first
// request, as calling an empty std::function throws.
class FakeTraceSource : public velomira::ride::CompetitorTraceSource
{
public:
    CompetitorTraceReply* retrieveActivity(const ActivitySummary& summary) override { return retrieve(summary); }
    std::function<CompetitorTraceReply*(const ActivitySummary&)> retrieve;
};

// Builds a signed-in rider with the id 7. competitorTraceIsRetriedOnce relies on that number: a
// ride summary with rider id 7 counts as the rider's own, one with id 8 as somebody else's.
FullUserProfile validProfile(bool activitySharing = false)
{
    const QJsonObject user{{"userID", 7},
                           {"userName", "Rider"},
                           {"jwt_token", "x"},
                           {"accessLevel", 2},
                           {"activity_sharing", activitySharing ? 1 : 0}};
    return FullUserProfile(ApiUserProfile::fromJson(user), SavedUserProfile("r@example.org", "sub", "", QImage(), {}));
}

// Everything a RideContext needs, built anew for each test. The services hold pointers to members
// and lambdas that capture this, so the fixture must stay at its address and outlive the contexts
// made from it.
struct ContextFixture
{
    // With storeGroup false no sensor group is stored, which makes start() refuse the ride. With
    // withTrainer false a group is stored without a trainer, the case in which the trainer
    // warnings appear.
    explicit ContextFixture(bool storeGroup = true, bool withTrainer = true)
        : autoSave(QFileInfo(env.path()))
        , liveSessions(liveClient)
    {
        settings.setWarmingUpEnabled(false);
        settings.setPoiEnabled(false);
        if (storeGroup)
            velomira::test::storedGroup(velomira::config::MEASURED_POWER, withTrainer);
        ride = velomira::test::writeAndReadGpxRide(env.path());
        services.settings = &settings;
        services.autoSaveManager = &autoSave;
        // The lambdas read the members at the time of the call. A clock that copied the value of
        // now would stand still while pedal() moves the member on.
        services.userProfile = [this] { return profile; };
        services.simulationClock = [this] { return now; };
        services.dialogs = &host;
        services.saverFactory = &saverFactory;
        services.createRideScreen = [this](const velomira::ride::RideScreenArguments&) {
            return new FakeRideScreen(screenCalls);
        };
        // Sinks stay registered for good, so one sink serves every fixture in turn.
        static QStringList* lines = nullptr;
        // A static local is initialised once per process, so the first fixture registers the sink
        // and later ones skip it. The sink looks at lines for each entry: it appends to the list
        // of the current fixture and drops the entry while lines is null.
        static const bool registered = [] {
            velomira::util::registerLogger(velomira::util::Normal, [](const QJsonObject& line) {
                if (lines)
                    lines->append(line.value(QStringLiteral("logEntry")).toString());
            });
            return true;
        }();
        Q_UNUSED(registered);
        // One pointer serves all fixtures, so two of them must not be alive at once: the second
        // would take over the log of the first, and the end of either would cut it off for both.
        lines = &apiLines;
        // The pointer is a static local of this constructor and out of the destructor's reach. The
        // lambda carries the access there.
        clearLines = [] { lines = nullptr; };
    }

    // Without this the sink would keep a pointer to a destroyed apiLines and write to it at the
    // next log entry.
    ~ContextFixture() { clearLines(); }

    // Passes the profile as it is now, so a test that needs another one sets it first. The trainer
    // links are empty; tests that need a link or a sensor watch construct their RideContext
    // themselves.
    std::unique_ptr<RideContext> makeContext(const RideStartModel& model)
    {
        return std::make_unique<RideContext>(model, nullptr, nullptr, velomira::ride::TrainerLinks{}, liveSessions,
                                             services, profile, nullptr, true);
    }

    // The buttons of the last question, as "text=value".
    QStringList questionButtons() const
    {
        QStringList buttons;
        // Reads the latest question, so one must have been asked; last() may not be called on an
        // empty list. Answered questions stay in the list, and the buttons can still be read after
        // the answer.
        for (const MessageButton& button : host.questions.last().buttons)
            buttons << QStringLiteral("%1=%2").arg(button.text).arg(button.value);
        return buttons;
    }

    RideStartModel startModel(bool pacer = false, int pacerPower = 200,
                              const std::vector<ActivitySummary>& competitors = {}) const
    {
        return RideStartModel::forSimModeRide(ride, ride.courses().front(), competitors, pacer, pacerPower, false);
    }

    // A queue segment started, its ride under way.
    std::unique_ptr<RideContext> startSegment(bool next, int number = 1, int count = 2)
    {
        auto context = makeContext(startModel());
        // The queue fields are set before start(), so the context knows from the outset that it
        // rides a segment, whether another follows and what the boundary card is to show.
        context->queueMode = true;
        context->hasNextSegment = next;
        context->queueSegmentNumber = number;
        context->queueSegmentCount = count;
        context->queueNextRideName = next ? QStringLiteral("Col") : QString();
        // QVERIFY leaves the function with a plain return and cannot be used where a value is due.
        // An empty pointer tells the caller instead, and each test checks it before going on.
        if (!context->start())
            return {};
        context->run()->simulation()->setVideoReady();
        // Three seconds are 150 steps of 20 ms. With a fresh fixture that sets the power 12 times
        // and takes 3 samples, at steps 50, 100 and 150, which is the number the saver check in
        // the boundary test counts on.
        pedal(*context, 3s, 250);
        return context;
    }

    // Rides for the given simulated time in steps of 20 ms, without waiting. start() must have
    // succeeded before, because the run is used without a check.
    void pedal(RideContext& context, std::chrono::milliseconds duration, int watts)
    {
        Run* run = context.run();
        auto* sampler = run->findChild<velomira::model::RideSampler*>();
        for (auto t = 0ms; t < duration; t += 20ms) {
            // The clock moves before the step, so simulationStep() finds 20 ms gone by when it
            // asks the simulation clock.
            now += 20ms;
            ++steps;
            // Power arrives every 12 steps, or 240 ms, and a sample is taken every 50 steps, or 1
            // s. The count runs on across calls: after a ride of 3 s it is 150, and the next
            // sample falls at step 200.
            if (steps % 12 == 0)
                run->simulation()->setPower(watts);
            if (steps % 50 == 0)
                QMetaObject::invokeMethod(sampler, "takeSample");
            run->simulation()->simulationStep();
        }
    }

    // Members are built in this order. The environment comes first because autoSave takes its
    // path, and it is destroyed last, after everything that may still use its directory.
    velomira::test::TestEnvironment env;
    VelomiraSettings settings;
    velomira::ride::ActivityAutoSaveManager autoSave;
    FakeLiveClient liveClient;
    // Built from liveClient, which therefore has to be declared above it.
    velomira::network::LiveSessionManager liveSessions;
    velomira::test::FakeRideDialogs host;
    velomira::test::FakeSaverFactory saverFactory;
    // Another name for the factory's own list, so savers made during a ride show up here without
    // copying.
    QList<FakeSaver*>& savers = saverFactory.savers;
    FakeTraceSource traces;
    velomira::ride::RideServices services;
    FullUserProfile profile = validProfile();
    RealLifeVideo ride;
    // A fixed start, so that ride times do not depend on the wall clock. pedal() is what moves it.
    Simulation::TimestampType now{std::chrono::microseconds(1'700'000'000'000'000)};
    long steps = 0;
    QStringList screenCalls;
    QStringList apiLines;
    std::function<void()> clearLines;
};

} // namespace

// Qt Test runs each private slot as a test; a slot with the suffix _data fills the rows for the
// test of the same name. Each test makes its own fixture ahead of the context, so the context is
// destroyed while its services are still there.
class TestRideContext : public QObject
{
    Q_OBJECT

private slots:
    void webRideNeedsASignedInRider()
    {
        ContextFixture f;
        // The empty profile has to be in place before makeContext() passes it on. A refused start
        // returns null, tells the rider why and leaves no run behind.
        f.profile = FullUserProfile();
        auto context =
            f.makeContext(RideStartModel::forSimModeRide(velomira::test::webRide(12, "Alpe"), {}, {}, false, 0, false));
        QVERIFY(!context->start());
        QCOMPARE(f.host.information,
                 QStringList({"Not authenticated|Velomira is in offline mode. Please restart and authenticate."}));
        QVERIFY(!context->run());
    }

    void noSensorConfigurationRefusesEvenALocalRide()
    {
        // The profile is valid and the ride is a local file, so the missing sensor group is the
        // one thing left that can refuse the start.
        ContextFixture f(false);
        auto context = f.makeContext(f.startModel());
        QVERIFY(!context->start());
        QCOMPARE(f.host.information,
                 QStringList({"No sensors configured|Open <a href=\"sensors\">Settings → Sensors</a> and "
                              "click <b>Create New Configuration (ANT+ / BLE)…</b> to set up your trainer "
                              "and sensors."}));
    }

    // Follows a single ride through both ways to the end dialog: a stop request that is cancelled,
    // then the end of the activity, answered with save.
    void singleRideStopDialog()
    {
        ContextFixture f;
        auto context = f.makeContext(f.startModel());
        QVERIFY(context->start());
        QVERIFY(f.screenCalls.contains("simulation"));
        QCOMPARE(f.apiLines.last(), QStringLiteral("Local ride loading, hill"));
        context->run()->simulation()->setVideoReady();
        f.pedal(*context, 1s, 200);
        // The log says "loading" after start() and "started" once the video is ready and the rider
        // has moved. The second line also names the sensor type.
        QCOMPARE(f.apiLines.last(), QStringLiteral("Local ride started, hill, ANT+"));

        QSignalSpy interrupted(context.get(), &RideContext::rideInterrupted);
        QSignalSpy resumed(context.get(), &RideContext::rideResumed);
        QSignalSpy stopped(context.get(), &RideContext::rideStopped);
        context->onStopRequested();
        QCOMPARE(f.host.endRunDialogs.size(), 1);
        // The ride is interrupted when the dialog opens, not when it is answered. The resumed
        // signal has to wait for Cancel.
        QCOMPARE(interrupted.count(), 1);
        // A second stop request and the end of the activity while the dialog is open do nothing.
        context->onStopRequested();
        context->onActivityFinished();
        QCOMPARE(f.host.openCount(), 1);
        QCOMPARE(resumed.count(), 0);
        QVERIFY(f.host.answer(int(EndRunResult::CANCEL)));
        // Still one dialog: the end of the activity reported while it was open is dropped, not
        // kept for after the answer. The last segment of a queue behaves differently, see
        // lastSegmentIsSavedWhenTheActivityFinishes.
        QCOMPARE(f.host.endRunDialogs.size(), 1);
        QCOMPARE(interrupted.count(), 1);
        QCOMPARE(resumed.count(), 1);
        QVERIFY(f.screenCalls.contains("focus"));
        QCOMPARE(stopped.count(), 0);

        // The end of the activity opens the dialog by itself.
        context->onActivityFinished();
        QCOMPARE(f.host.endRunDialogs.size(), 2);
        QCOMPARE(stopped.count(), 0);
        QVERIFY(f.host.answer(int(EndRunResult::SAVE)));
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(f.screenCalls.last(), QStringLiteral("view settings"));
        // Saving ends the ride without resuming it, so the count stays at the one from the
        // cancelled dialog.
        QCOMPARE(resumed.count(), 1);
    }

    void openedVideoIsLogged_data()
    {
        QTest::addColumn<VideoInformation>("video");
        QTest::addColumn<QString>("line");
        // A local video is logged with its file name without the folder, and its size. For a
        // streamed one the line ends in the video's id, 77, and leaves out the address.
        QTest::newRow("local") << VideoInformation::createForLocalVideo(QUrl::fromLocalFile("/rides/hill.mp4"), 30.0,
                                                                        1234)
                               << "Playing local video, hill.mp4. Size 1234";
        const VideoInformation web = VideoInformation::createForWebVideo(77, 1080, "h264", 30.0, 1000, 5000, 0);
        QTest::newRow("streamed") << web.withWebVideoData(QUrl("https://video.example.org/77.mp4"), 1080, QUrl(), 1,
                                                          "eu", QByteArray())
                                  << "Playing streaming video, 0/77";
    }

    void openedVideoIsLogged()
    {
        QFETCH(VideoInformation, video);
        QFETCH(QString, line);
        ContextFixture f;
        auto context = f.makeContext(f.startModel());
        RideScreen* screen = context->start();
        QVERIFY(screen);
        // The test takes the screen's part and emits its signal. The log line must be there
        // straight after, so the context has to be connected by the time start() returns.
        emit screen->openingVideo(video);
        QCOMPARE(f.apiLines.last(), line);
    }

    void pacerSteps_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("expected");
        // A key press changes the power by 5 W and the result is held between 25 and 1000 W: 30 -
        // 5 = 25, while 997 + 5 = 1002 becomes 1000.
        QTest::newRow("30 down") << 30 << false << 25;
        QTest::newRow("25 down") << 25 << false << 25;
        // A start power outside the range is pulled in by the first key press, even against the
        // key's direction: 20 - 5 = 15 is lifted to 25, and 1200 + 5 comes down to 1000.
        QTest::newRow("20 down") << 20 << false << 25;
        QTest::newRow("994 up") << 994 << true << 999;
        QTest::newRow("997 up") << 997 << true << 1000;
        QTest::newRow("1000 up") << 1000 << true << 1000;
        QTest::newRow("1200 up") << 1200 << true << 1000;
    }

    void pacerSteps()
    {
        QFETCH(int, start);
        QFETCH(bool, up);
        QFETCH(int, expected);
        ContextFixture f;
        auto context = f.makeContext(f.startModel(true, start));
        RideScreen* screen = context->start();
        QVERIFY(screen);
        QSignalSpy changed(context.get(), &RideContext::pacerPowerChanged);
        if (up)
            emit screen->increasePacerPower();
        else
            emit screen->decreasePacerPower();
        // The signal comes even if the limit leaves the power as it was, as with 25 down and 1000
        // up.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toInt(), expected);
        QCOMPARE(f.screenCalls.last(), QStringLiteral("pacer %1").arg(expected));

        // Without an active pacer the keys do nothing.
        emit screen->coachToggled();
        QCOMPARE(f.screenCalls.last(), QStringLiteral("pacer off"));
        QCOMPARE(f.apiLines.last(), QStringLiteral("Coach deactivated"));
        emit screen->increasePacerPower();
        emit screen->decreasePacerPower();
        QCOMPARE(changed.count(), 1);
        // Toggling the coach back on brings back the power it had when it was switched off, not
        // the one the ride started with.
        emit screen->coachToggled();
        QCOMPARE(f.screenCalls.last(), QStringLiteral("pacer on %1").arg(expected));
    }

    // A trace that fails is requested a second time without a word in the log; when that fails
    // too, the context gives up and logs one line.
    void competitorTraceIsRetriedOnce()
    {
        ContextFixture f;
        f.profile = validProfile(false);
        QList<FakeTraceReply*> requests;
        QStringList requestedRiders;
        f.services.competitorTraces = &f.traces;
        f.traces.retrieve = [&](const ActivitySummary& summary) {
            // Noting the rider shows both whose trace was asked for and how often.
            requestedRiders << summary.riderName();
            auto* reply = new FakeTraceReply(0);
            requests << reply;
            return reply;
        };
        const auto summary = [](int riderId, const QString& name) {
            return ActivitySummary::builder()
                .type(ActivitySummary::WEB_RIDE)
                .riderId(riderId)
                .riderName(name)
                .rlvName("hill")
                .startTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC))
                .build();
        };
        // Another rider's ride is not fetched without activity sharing; this rider's own is.
        auto context = f.makeContext(f.startModel(false, 0, {summary(8, "Other"), summary(7, "Rider")}));
        QVERIFY(context->start());
        QCOMPARE(requestedRiders, QStringList({"Rider"}));
        // takeFirst() empties the list before finish() runs. The retry is requested inside
        // finish() and lands in the same list, so the next takeFirst() gets the second reply and
        // not the first again.
        requests.takeFirst()->finish();
        QCOMPARE(requestedRiders.size(), 2);
        QVERIFY(!f.apiLines.contains("Unable to download competitor ride (12 ms)"));
        requests.takeFirst()->finish();
        QCOMPARE(requestedRiders.size(), 2);
        // The text in brackets is the reply's timingSummary().
        QCOMPARE(f.apiLines.count("Unable to download competitor ride (12 ms)"), 1);
    }

    // A stored power meter that turns out to be a smart trainer means the ride cannot control its
    // resistance. The rider is told once, ten seconds after the first sighting, however often the
    // sensor is seen.
    void trainerSetUpAsPowerMeterIsWarnedOnce()
    {
        ContextFixture f(true, false);
        QStringList trainerCalls;
        // Declared before the context that holds a pointer to it, so it is destroyed after it.
        velomira::test::RecordingAntTrainerLink dispatch(trainerCalls);
        RideContext context(f.startModel(), nullptr, nullptr, velomira::ride::TrainerLinks{&dispatch}, f.liveSessions,
                            f.services, f.profile, nullptr, true);
        QVERIFY(context.start());
        QVERIFY(!context.findChild<QTimer*>("trainerWarningTimer"));
        // Neither another id with the right type nor the right id with another type may start the
        // warning; both have to match the stored sensor.
        emit dispatch.sensorFound(velomira::test::POWER_METER + 1, velomira::ant::AntSensorType::SMART_TRAINER);
        emit dispatch.sensorFound(velomira::test::POWER_METER, velomira::ant::AntSensorType::HEART_RATE);
        QVERIFY(!context.findChild<QTimer*>("trainerWarningTimer"));
        emit dispatch.sensorFound(velomira::test::POWER_METER, velomira::ant::AntSensorType::SMART_TRAINER);
        // A repeated sighting adds neither a log line nor a second timer.
        emit dispatch.sensorFound(velomira::test::POWER_METER, velomira::ant::AntSensorType::SMART_TRAINER);
        const QString name = QStringLiteral("Your trainer (ANT+ %1)").arg(velomira::test::POWER_METER);
        QCOMPARE(f.apiLines.count(QStringLiteral("Smart trainer set up as power meter only (%1): resistance not "
                                                 "controlled")
                                      .arg(name)),
                 1);
        const QList<QTimer*> timers = context.findChildren<QTimer*>("trainerWarningTimer");
        QCOMPARE(timers.size(), 1);
        // Interval and kind are checked before the restart below, since start(0) replaces the
        // interval. Being single-shot, the timer then fires once and the warning appears once.
        QCOMPARE(timers.first()->interval(), 10000);
        QVERIFY(timers.first()->isSingleShot());
        QVERIFY(!f.screenCalls.contains("trainer " + name));
        timers.first()->start(0); // the ten seconds are up
        QTRY_VERIFY(f.screenCalls.contains("trainer " + name));
        QCOMPARE(f.screenCalls.count("trainer " + name), 1);
    }

    void trainerSeenBeforeTheRideIsWarnedAtStart()
    {
        ContextFixture f(true, false);
        QStringList trainerCalls;
        velomira::test::RecordingAntTrainerLink dispatch(trainerCalls);
        // The link saw the trainer before the context existed, so no sensorFound signal will come.
        // start() has to look at the trainers already seen.
        dispatch.seenTrainers << velomira::test::POWER_METER;
        RideContext context(f.startModel(), nullptr, nullptr, velomira::ride::TrainerLinks{&dispatch}, f.liveSessions,
                            f.services, f.profile, nullptr, true);
        QVERIFY(context.start());
        QCOMPARE(context.findChildren<QTimer*>("trainerWarningTimer").size(), 1);
    }

    // A disk that fills mid-ride stops the auto-save; the ride screen says so
    // once, and the samples written before stay in the file. Once the disk
    // has room, the file takes the rest and the screen says the ride is
    // protected again.
    void autoSaveFailureIsShownOnce()
    {
        ContextFixture f;
        auto context = f.makeContext(f.startModel());
        QVERIFY(context->start());
        context->run()->simulation()->setVideoReady();
        f.pedal(*context, 3s, 250);
        const QString path = f.autoSave.autoSaveFilePath();
        const qint64 written = QFileInfo(path).size();
        // The file must hold at least 45 + 2 * 80 = 205 bytes before the disk fills, otherwise the
        // later comparison would not show that earlier samples survive.
        QVERIFY2(written >= 45 + 2 * 80, qPrintable(QString::number(written)));
        QVERIFY(f.screenCalls.filter(QRegularExpression("^unprotected ")).isEmpty());
        {
            // Leaves room for 30 more bytes. The limit lasts for the inner block and is gone
            // before the ride goes on below.
            velomira::test::FileSizeLimit limit(written + 30);
            QVERIFY(limit.isActive());
            f.pedal(*context, 5s, 250);
        }
        // Five samples fall due under the limit, yet the screen is told once and not for each
        // failed write.
        QCOMPARE(f.screenCalls.filter(QRegularExpression("^unprotected ")).size(), 1);
        QVERIFY(!context->run()->crashProtectionLostReason().isEmpty());
        // The size is the old one although 30 bytes would have fitted: no part of a failed write
        // stays in the file. Recording stays on, which is what lets the file catch up later.
        QCOMPARE(QFileInfo(path).size(), written);
        QVERIFY(f.autoSave.isRecording());
        QVERIFY(!f.screenCalls.contains("protected again"));

        f.pedal(*context, 2s, 250);
        QCOMPARE(f.screenCalls.count("protected again"), 1);
        QVERIFY(context->run()->crashProtectionLostReason().isEmpty());
        // Seven samples fell due since written was read, five under the limit and two after it.
        // The floor of 6 * 80 = 480 more bytes expects the held-back samples in the file along
        // with the new ones.
        QVERIFY(QFileInfo(path).size() >= written + 6 * 80);
    }

    // A disk full before the ride: the ride screen says so as it opens,
    // before the rider pedals off, and the ride holds its recording.
    void fullDiskBeforeTheRideIsToldAtTheStart()
    {
        ContextFixture f;
        auto context = f.makeContext(f.startModel());
        {
            // The limit covers start() alone and no pedalling follows, so the warning can come
            // from nowhere but the opening of the ride.
            velomira::test::FileSizeLimit full(20);
            QVERIFY(full.isActive());
            QVERIFY(context->start());
        }
        QCOMPARE(f.screenCalls.filter(QRegularExpression("^unprotected ")).size(), 1);
        QVERIFY(f.autoSave.isRecording());
        // The failed first write leaves no file at all, not even a short one.
        QVERIFY(!QFileInfo::exists(f.autoSave.autoSaveFilePath()));
    }

    void silentBluetoothSensorsAreShown()
    {
        ContextFixture f;
        FakeBleSensorWatch watch;
        // Both names are shown in one message, joined by a comma, once the timer set up by start()
        // runs out.
        watch.silent = QStringList({"Heart", "Cadence"});
        velomira::ride::TrainerLinks links;
        links.bleWatch = &watch;
        RideContext context(f.startModel(), nullptr, nullptr, links, f.liveSessions, f.services, f.profile, nullptr,
                            true);
        QVERIFY(context.start());
        auto* timer = context.findChild<QTimer*>("sensorWarningTimer");
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 8000);
        timer->start(0); // the eight seconds are up
        QTRY_VERIFY(f.screenCalls.contains("silent Heart, Cadence"));
        // A sensor that goes silent later is shown at once, without the delay at the start; the
        // check follows without running the event loop.
        emit watch.sensorNotResponding("Power");
        QVERIFY(f.screenCalls.contains("silent Power"));
    }

    // Crossing the finish line with another segment to come shows a card that counts down from 5,
    // then saves the segment and lets the queue go on without a question.
    void boundaryCardEndsTheSegmentAfterFiveSeconds()
    {
        ContextFixture f;
        auto context = f.startSegment(true, 2, 3);
        QVERIFY(context);
        QSignalSpy totals(context.get(), &RideContext::segmentTotals);
        QSignalSpy rides(context.get(), &RideContext::segmentRide);
        QSignalSpy figures(context.get(), &RideContext::segmentFigures);
        QSignalSpy ended(context.get(), &RideContext::segmentEnded);
        QSignalSpy stopped(context.get(), &RideContext::rideStopped);
        context->run()->simulation()->finishRide(true);
        QCOMPARE(f.screenCalls.last(), QStringLiteral("boundary Segment 2 of 3 complete|Next up: Col|5|1"));
        auto* timer = context->findChild<QTimer*>("boundaryTimer");
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(!timer->isSingleShot());
        // A second finish line changes nothing.
        context->onSegmentFinishLine(true);
        // The slot is called by name, so no second passes and no real tick gets in between. Four
        // ticks show 4, 3, 2 and 1; the fifth reaches zero and ends the segment instead of showing
        // 0.
        for (int tick = 0; tick < 4; ++tick)
            QMetaObject::invokeMethod(context.get(), "onBoundaryTick");
        QCOMPARE(f.screenCalls.mid(f.screenCalls.size() - 4),
                 QStringList({"countdown 4", "countdown 3", "countdown 2", "countdown 1"}));
        QCOMPARE(ended.count(), 0);
        QMetaObject::invokeMethod(context.get(), "onBoundaryTick");
        QCOMPARE(ended.count(), 1);
        // False means that the queue goes on; the End button and a stop request give true.
        QCOMPARE(ended.first().at(0).toBool(), false);
        QCOMPARE(totals.count(), 1);
        QCOMPARE(rides.count(), 1);
        QCOMPARE(rides.first().at(1).toString(), QStringLiteral("hill"));
        QCOMPARE(rides.first().at(2).toBool(), false);
        QCOMPARE(figures.count(), 1);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(f.savers.size(), 1);
        // Three seconds of riding give three samples, so the saved activity holds the whole
        // segment.
        QVERIFY(f.savers.first()->saved.first().samples().size() >= 3);
        QVERIFY(f.screenCalls.contains("hide boundary"));
        QVERIFY(f.screenCalls.contains("pause video"));
        // A timer still running would go on ticking after the segment has ended.
        QVERIFY(!timer->isActive());
        QVERIFY(f.host.endRunDialogs.isEmpty());
    }

    void boundarySummaryAndTitle()
    {
        ContextFixture f;
        // With a segment count of 0 the title leaves out the numbers and reads "Segment complete",
        // although a segment number was given.
        auto context = f.startSegment(true, 1, 0);
        QVERIFY(context);
        context->run()->simulation()->finishRide(true);
        QVERIFY(f.screenCalls.last().startsWith("boundary Segment complete|Next up: Col|5|1"));
        const QString summary = context->buildSegmentSummary();
        // Distance with two decimals, time and average power, with a no-break space before each
        // unit so that a figure is not parted from it. The time pattern takes anything below ten
        // seconds, enough for the three ridden.
        QVERIFY2(QRegularExpression("^\\d+\\.\\d\\d\u00a0km  ·  0:0\\d  ·  \\d+\u00a0W avg$").match(summary).hasMatch(),
                 qPrintable(summary));
    }

    void boundaryButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("endQueue");
        QTest::addColumn<bool>("skipNext");
        QTest::newRow("continue") << "continue" << false << false;
        QTest::newRow("end") << "end" << true << false;
        QTest::newRow("skip") << "skip" << false << true;
        // While the card is up a stop request counts as its End button. The segment is over by
        // then, so the rider is not asked whether to stop.
        QTest::newRow("stop request") << "stop" << true << false;
    }

    void boundaryButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, endQueue);
        QFETCH(bool, skipNext);
        ContextFixture f;
        auto context = f.startSegment(true);
        QVERIFY(context);
        QSignalSpy ended(context.get(), &RideContext::segmentEnded);
        QSignalSpy skip(context.get(), &RideContext::skipNextRequested);
        QSignalSpy totals(context.get(), &RideContext::segmentTotals);
        context->run()->simulation()->finishRide(true);
        if (button == "continue")
            context->onBoundaryContinue();
        else if (button == "end")
            context->onBoundaryEnd();
        else if (button == "skip")
            context->onBoundarySkip();
        else
            context->onStopRequested();
        QVERIFY(f.host.questions.isEmpty());
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.first().at(0).toBool(), endQueue);
        // Skipping still ends and counts the ridden segment as Continue does; the extra signal
        // concerns the segment after it.
        QCOMPARE(skip.count(), skipNext ? 1 : 0);
        QCOMPARE(totals.count(), 1);
        QVERIFY(f.screenCalls.contains("hide boundary"));
        // Every later end request is ignored.
        context->onBoundaryContinue();
        QMetaObject::invokeMethod(context.get(), "onBoundaryTick");
        QCOMPARE(ended.count(), 1);
    }

    void queueStopChoice_data()
    {
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("answer");
        // The column holds two things: whether segmentEnded comes at all and, as 0 or 1, the value
        // it carries.
        QTest::addColumn<int>("ended"); // -1: not ended
        QTest::addColumn<bool>("saved");
        QTest::newRow("save and continue") << true << 1 << 0 << true;
        QTest::newRow("save and end queue") << true << 2 << 1 << true;
        QTest::newRow("discard and end queue") << true << 3 << 1 << false;
        QTest::newRow("cancel") << true << 0 << -1 << false;
        // Without a next segment there is nothing to continue to, so the button with value 1 is
        // missing. The other values keep their meaning: 2 saves and ends, 3 discards and ends, 0
        // cancels.
        QTest::newRow("save and finish") << false << 2 << 1 << true;
        QTest::newRow("discard and finish") << false << 3 << 1 << false;
    }

    void queueStopChoice()
    {
        QFETCH(bool, next);
        QFETCH(int, answer);
        QFETCH(int, ended);
        QFETCH(bool, saved);
        ContextFixture f;
        auto context = f.startSegment(next);
        QVERIFY(context);
        QSignalSpy endedSpy(context.get(), &RideContext::segmentEnded);
        QSignalSpy totals(context.get(), &RideContext::segmentTotals);
        QSignalSpy rides(context.get(), &RideContext::segmentRide);
        QSignalSpy figures(context.get(), &RideContext::segmentFigures);
        QSignalSpy resumed(context.get(), &RideContext::rideResumed);
        context->onStopRequested();
        QCOMPARE(f.host.questions.size(), 1);
        QCOMPARE(f.host.questions.last().title, QStringLiteral("Stop the queue?"));
        // Nothing happens before the rider answers.
        QCOMPARE(endedSpy.count(), 0);
        QCOMPARE(resumed.count(), 0);
        QVERIFY(f.host.answer(answer));
        if (next)
            QCOMPARE(f.questionButtons(), QStringList({"Save and continue=1", "Save and end queue=2",
                                                       "Discard and end queue=3", "Cancel=0"}));
        else
            QCOMPARE(f.questionButtons(), QStringList({"Save and finish=2", "Discard and finish=3", "Cancel=0"}));
        QCOMPARE(endedSpy.count(), ended < 0 ? 0 : 1);
        if (ended >= 0)
            QCOMPARE(endedSpy.first().at(0).toBool(), bool(ended));
        // Discarding leaves no trace in the queue's figures: none of the three signals is sent and
        // no saver is made.
        QCOMPARE(totals.count(), saved ? 1 : 0);
        QCOMPARE(rides.count(), saved ? 1 : 0);
        QCOMPARE(figures.count(), saved ? 1 : 0);
        QCOMPARE(f.savers.size(), saved ? 1 : 0);
        // Cancel alone resumes the ride. Each of the other answers ends the segment, so there is
        // nothing to resume.
        QCOMPARE(resumed.count(), ended < 0 ? 1 : 0);
        QVERIFY(f.host.endRunDialogs.isEmpty());
    }

    void finishLineDuringStopChoice_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("boundaryShown");
        QTest::newRow("cancel shows the card afterwards") << 0 << true;
        QTest::newRow("save and continue ends by the answer") << 1 << false;
    }

    // The finish line crossed while the stop question is open must not put the card on top of it.
    // The card is held back until the answer: Cancel brings it up, an answer that ends the segment
    // makes it needless.
    void finishLineDuringStopChoice()
    {
        QFETCH(int, answer);
        QFETCH(bool, boundaryShown);
        ContextFixture f;
        auto context = f.startSegment(true);
        QVERIFY(context);
        QSignalSpy ended(context.get(), &RideContext::segmentEnded);
        context->onStopRequested();
        context->run()->simulation()->finishRide(true);
        QVERIFY(!f.screenCalls.join(",").contains("boundary Segment"));
        context->onStopRequested(); // no second dialog
        QVERIFY(f.host.answer(answer));
        QCOMPARE(f.host.questions.size(), 1);
        QCOMPARE(f.screenCalls.join(",").contains("boundary Segment"), boundaryShown);
        QCOMPARE(ended.count(), boundaryShown ? 0 : 1);
    }

    void lastSegmentIsSavedWhenTheActivityFinishes()
    {
        ContextFixture f;
        auto context = f.startSegment(false, 2, 2);
        QVERIFY(context);
        QSignalSpy ended(context.get(), &RideContext::segmentEnded);
        // With no segment to follow, the finish line brings neither card nor countdown; the end of
        // the activity closes the segment instead.
        context->run()->simulation()->finishRide(true);
        QVERIFY(!f.screenCalls.join(",").contains("boundary"));
        QVERIFY(!context->findChild<QTimer*>("boundaryTimer"));
        // The end of the activity while the stop choice is open waits for its answer.
        context->onStopRequested();
        context->onActivityFinished();
        QCOMPARE(ended.count(), 0);
        // Cancel turns down the stop, not the end of the activity that came in meanwhile. The
        // segment is therefore saved and ended as soon as the question is out of the way.
        QVERIFY(f.host.answer(0));
        QCOMPARE(ended.count(), 1);
        // False even for the last segment, as the rider did not ask to end the queue. "Save and
        // finish" on the same segment gives true.
        QCOMPARE(ended.first().at(0).toBool(), false);
        QCOMPARE(f.savers.size(), 1);
        QVERIFY(f.host.endRunDialogs.isEmpty());
    }

    // When a segment follows, the boundary card is what ends the current one. Acting on the end of
    // the activity as well would end the segment without the card or open the dialog of a single
    // ride.
    void segmentWithNextIgnoresTheActivityEnd()
    {
        ContextFixture f;
        auto context = f.startSegment(true);
        QVERIFY(context);
        QSignalSpy ended(context.get(), &RideContext::segmentEnded);
        context->onActivityFinished();
        QCOMPARE(ended.count(), 0);
        QVERIFY(f.host.endRunDialogs.isEmpty());
    }

    void contextDeletedWhileTheStopChoiceIsOpen()
    {
        ContextFixture f;
        auto context = f.startSegment(true);
        QVERIFY(context);
        context->onStopRequested();
        QCOMPARE(f.host.openCount(), 1);
        // Deletes the context while its question is still open. An answer arriving afterwards must
        // not reach the deleted object, and nothing may be saved.
        context.reset();
        // The answer has nobody left to reach.
        QVERIFY(!f.host.answer(1));
        QCOMPARE(f.savers.size(), 0);
    }
};

// Supplies main() and runs the slots. The .moc file is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestRideContext)
#include "tst_ridecontext.moc"
