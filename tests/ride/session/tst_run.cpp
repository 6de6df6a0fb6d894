/*
 * Runs whole rides through Run on a fake clock, with fake sensors, trainer link, dialogs and
 * savers, and checks what is recorded, shown, sent to the trainer and kept on disk. Each test
 * builds a RunFixture, makes a Run from a start model, declares the video ready and then moves
 * time with ride_(). Ending a ride goes through handleStopRun(), which opens a dialog that the
 * test answers later. Much of the checking concerns the crash-recovery recording: it has to
 * outlive the run until a save is confirmed. The fixture owns everything a Run points to, so it is
 * declared first and destroyed last.
 */
#include "ride/session/run.h"

#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "config/velomirasettings.h"
#include "model/cyclist.h"
#include "model/ridesampler.h"
#include "model/workout.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "ride/session/workoutplayer.h"
#include "ride/storage/activityautosavemanager.h"
#include "tests/ride/fakerideservices.h"
#include "tests/ride/faketrainerlinks.h"
#include "tests/ride/ridesessiontesthelpers.h"
#include "tests/ride/uploadfixtures.h"
#include "tests/support/sensor/fakesensorhub.h"
#include "tests/support/testenvironment.h"
#include "util/errorreport.h"
#include "util/upload/activityuploadservices.h"
#include "util/upload/unstoredrides.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTime>

using velomira::config::ApiUserProfile;
using velomira::config::FullUserProfile;
using velomira::config::SavedUserProfile;
using velomira::config::VelomiraSettings;
using velomira::model::ActivityFile;
using velomira::model::RealLifeVideo;
using velomira::model::RideStartModel;

using namespace std::chrono_literals;
using velomira::ant::AntSensorType;
using velomira::config::NamedSensorConfigurationGroup;
using velomira::config::SensorConfiguration;
using velomira::config::SensorMap;
using velomira::model::Simulation;
using velomira::model::SimulationState;
using velomira::ride::ActivityAutoSaveManager;
using velomira::ride::EndRunDialogArguments;
using velomira::ride::EndRunResult;
using velomira::ride::Run;
using velomira::test::FakeSaver;

using velomira::test::POWER_METER;
using velomira::test::storedGroup;
using velomira::test::TRAINER;
using velomira::test::writeAndReadGpxRide;

namespace {

// One ride on a fake clock with a fake ANT power meter and a recording trainer link.
struct RunFixture
{
    explicit RunFixture(bool warmingUp = false,
                        velomira::config::SimulationSetting setting = velomira::config::MEASURED_POWER,
                        bool withTrainer = true)
        : antLink(trainerCalls)
        , autoSave(QFileInfo(env.path()))
    {
        // Settings and the stored sensor group are in place before a test can make a Run, which
        // picks its starting state from them.
        settings.setWarmingUpEnabled(warmingUp);
        settings.setPoiEnabled(false);
        storedGroup(setting, withTrainer);
        ride = writeAndReadGpxRide(env.path());
        services.settings = &settings;
        services.autoSaveManager = &autoSave;
        // The lambda reads the member when called, so a test may assign profile after the fixture
        // is built, as long as it does so before makeRun(). It also captures this, so a fixture
        // must not be copied or moved.
        services.userProfile = [this] { return profile; };
        // The simulation gets its time from here alone, so a test decides how much time passes,
        // however long it really takes.
        services.simulationClock = [this] { return now; };
        services.dialogs = &dialogs;
        services.saverFactory = &saverFactory;
        services.pendingSaves = &pendingSaves;
        // Sinks stay registered for good, so one sink serves every fixture in turn.
        static QStringList* lines = nullptr;
        // A static initialiser runs once per process, so later fixtures don't add a second sink
        // that would append each line twice.
        static const bool registered = [] {
            velomira::util::registerLogger(velomira::util::Normal, [](const QJsonObject& line) {
                // Between two fixtures the pointer is null and log lines are dropped.
                if (lines)
                    lines->append(line.value(QStringLiteral("logEntry")).toString());
            });
            return true;
        }();
        Q_UNUSED(registered);
        // The newest fixture takes over the sink, so two fixtures alive at once would not both
        // collect lines.
        lines = &apiLines;
        // The pointer is local to this constructor, so the destructor needs this function to reach
        // it.
        clearLines = [] { lines = nullptr; };
    }

    // Runs before the members are destroyed. Without it the sink would go on appending to an
    // apiLines that no longer exists.
    ~RunFixture() { clearLines(); }

    RideStartModel startModel(const velomira::model::Workout& workout = {}) const
    {
        const velomira::model::Course course = ride.courses().front();
        // An empty workout, the default, chooses the plain simulation ride, for which Run makes no
        // workout player.
        if (workout.isEmpty())
            return RideStartModel::forSimModeRide(ride, course, {}, false, 0, false);
        return RideStartModel::forRideWithWorkout(ride, course, {}, false, workout);
    }

    std::unique_ptr<Run> makeRun(const RideStartModel& model)
    {
        // The run receives raw pointers into this fixture and must be destroyed before it. Tests
        // get this by declaring the run after the fixture.
        return std::make_unique<Run>(&antHub, nullptr, velomira::ride::TrainerLinks{&antLink, nullptr, nullptr},
                                     services, model);
    }

    // Asks for the end-of-ride dialog and answers it; true when the ride ended.
    bool stopRun(Run& run, EndRunResult answer, std::function<void()> onSaveCommitted = {})
    {
        // The spy is set up before the request, so that an answer given too early would be caught
        // by the check below.
        QSignalSpy handled(&run, &Run::stopRunHandled);
        run.handleStopRun(std::move(onSaveCommitted));
        // Nothing is decided before the rider answers.
        if (!handled.isEmpty() || dialogs.openCount() != 1)
            return false;
        // The dialog stores the ride it saves before it closes.
        const EndRunDialogArguments& arguments = dialogs.endRunDialogs.last();
        // Turning commitOnSave off plays a save that was asked for but never confirmed. For the
        // other answers nothing is stored, so nothing is committed.
        if (commitOnSave && answer == EndRunResult::SAVE && arguments.onSaveCommitted)
            arguments.onSaveCommitted();
        dialogs.answer(int(answer));
        // The signal carries whether the ride ended. False therefore means that the ride goes on,
        // or that the dialog did not behave as expected.
        return handled.size() == 1 && handled.first().at(0).toBool();
    }

    // 20 ms steps of the simulation clock; the rider's power meter speaks
    // four times a second and the recorder takes its sample every second.
    void ride_(Run& run, std::chrono::milliseconds duration, int watts)
    {
        // The sampler is found as a child of the run and its takeSample is called by name, so
        // renaming that method breaks this at run time, not at compile time.
        auto* sampler = run.findChild<velomira::model::RideSampler*>();
        // A duration of zero takes no step, and one that is no multiple of 20 ms is rounded up to
        // the next step.
        for (auto t = 0ms; t < duration; t += 20ms) {
            now += 20ms;
            ++steps;
            // Every 12th step is one reading per 240 ms.
            if (steps % 12 == 0)
                antHub.sendPower(POWER_METER, AntSensorType::POWER, watts);
            // Every 50th step is one sample per 1000 ms. The count runs on across calls, so riding
            // 5500 ms leaves the last sample at step 250, half a second back.
            if (steps % 50 == 0)
                QMetaObject::invokeMethod(sampler, "takeSample");
            // Comes last, so the step already sees the new time and any power sent in this round,
            // while the sample was taken before it.
            run.simulation()->simulationStep();
        }
    }

    // Comes first because the auto-save and the ride file use its path; members are built in this
    // order and destroyed in reverse.
    velomira::test::TestEnvironment env;
    VelomiraSettings settings;
    // Must stay above antLink, which is constructed with a reference to it.
    QStringList trainerCalls;
    velomira::test::RecordingAntTrainerLink antLink;
    velomira::test::FakeSensorHub antHub;
    ActivityAutoSaveManager autoSave;
    velomira::ride::PendingRideSaves pendingSaves;
    velomira::test::FakeRideDialogs dialogs;
    velomira::test::FakeSaverFactory saverFactory;
    // Short names for lists that live in the fakes above, so the fakes have to be declared
    // earlier.
    QList<FakeSaver*>& savers = saverFactory.savers;
    QList<EndRunDialogArguments>& dialogArguments = dialogs.endRunDialogs;
    velomira::ride::RideServices services;
    FullUserProfile profile;
    RealLifeVideo ride;
    // An arbitrary fixed start. Time stands still unless a test moves this value, usually through
    // ride_().
    Simulation::TimestampType now{std::chrono::microseconds(1'700'000'000'000'000)};
    // Never reset within a fixture, which keeps the power and sample rhythm steady over several
    // ride_() calls and even over two runs.
    long steps = 0;
    bool commitOnSave = true;
    QStringList apiLines;
    std::function<void()> clearLines;
};

QString rideEndedText(const Run& run, const QString& saved)
{
    // Milliseconds are cut off, not rounded. 3725 s come out as 1:02:05: 3725 / 3600 = 1, then 62
    // % 60 = 2, then 3725 % 60 = 5. Hours are not padded.
    const int seconds = run.simulation()->totalRideTime() / 1000;
    return QStringLiteral("Local ride ended, hill, %1, %2 km, %3:%4:%5")
        .arg(saved)
        .arg(run.activityFile().totalDistance() / 1000.0, 0, 'f', 1)
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

class TestRun : public QObject
{
    Q_OBJECT

private slots:
    // The full path in one go: start, finish line, cool-down, end of activity, save and teardown.
    // Each stage relies on the state the one before it left behind.
    void ridesAGpxRideFromStartToSave()
    {
        RunFixture f;
        QVERIFY(f.ride.isValid());
        auto run = f.makeRun(f.startModel());
        QVERIFY(!run->workoutPlayer());
        // Recording begins with the run itself, before the video is ready and before any sample.
        QVERIFY(f.autoSave.isRecording());
        QVERIFY(f.trainerCalls.contains(QStringLiteral("ant pair %1").arg(TRAINER)));

        QSignalSpy rideFinished(run->simulation(), &Simulation::rideFinished);
        QSignalSpy activityFinished(run->simulation(), &Simulation::activityFinished);
        QSignalSpy samples(run.get(), &Run::activitySampleTaken);
        // Warm-up is off in this fixture, so the run waits for the video at once; setVideoReady()
        // lets the ride begin.
        QCOMPARE(run->simulation()->simulationState(), SimulationState::WAITING_FOR_VIDEO);
        run->simulation()->setVideoReady();
        // Drops the calls made while connecting, so the slope check further down sees just those
        // sent during the ride.
        f.trainerCalls.clear();
        // The limit of 60 simulated seconds keeps a ride that never finishes from looping forever;
        // the count after the loop then fails the test.
        for (int second = 0; second < 60 && rideFinished.isEmpty(); ++second)
            f.ride_(*run, 1s, 250);
        QCOMPARE(rideFinished.count(), 1);
        // The road climbs: the trainer was given the slope as the rider went.
        QVERIFY(std::any_of(f.trainerCalls.cbegin(), f.trainerCalls.cend(), [](const QString& call) {
            return call.startsWith(QStringLiteral("ant slope %1 ").arg(TRAINER))
                   && !call.startsWith("ant slope 4711 0 ");
        }));
        f.ride_(*run, 2s, 250); // the cool-down
        // With no power the rider rolls to a stop, which is what lets the activity end after the
        // finish.
        for (int second = 0; second < 30 && activityFinished.isEmpty(); ++second)
            f.ride_(*run, 1s, 0);
        QCOMPARE(activityFinished.count(), 1);

        const ActivityFile recorded = run->activityFile();
        QVERIFY(recorded.realActivity());
        QCOMPARE(recorded.rideName(), QStringLiteral("hill"));
        QVERIFY(samples.count() >= 10);
        // The whole recording also holds the cool-down, so the distance and power are checked on
        // the ride part, leaving out the metres and the zero watts that follow the finish.
        const ActivityFile ridePart = run->activityFileRidePart();
        QVERIFY2(qAbs(ridePart.totalDistance() - f.ride.totalDistance()) < 15.0,
                 qPrintable(QString::number(ridePart.totalDistance())));
        // The sample of the start, before the first reading, counts no power.
        QVERIFY2(ridePart.averagePower() >= 225 && ridePart.averagePower() <= 250,
                 qPrintable(QString::number(ridePart.averagePower())));
        // Every recorded sample reached the crash-recovery file as it was taken.
        QCOMPARE(int(f.autoSave.savedActivityFile().samples().size()), int(recorded.samples().size()));

        QSignalSpy stopped(run.get(), &Run::stopped);
        bool committed = false;
        QVERIFY(f.stopRun(*run, EndRunResult::SAVE, [&] { committed = true; }));
        QVERIFY(committed);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(f.dialogArguments.size(), 1);
        QCOMPARE(f.dialogArguments.first().activityFile.samples().size(), recorded.samples().size());
        // The dialog was opened after the finish line, so it has to report the cool-down and not
        // the ride.
        QCOMPARE(f.dialogArguments.first().phase, velomira::model::ActivityPhase::COOL_DOWN);
        QCOMPARE(f.apiLines.last(), rideEndedText(*run, QStringLiteral("saved")));
        // The save was committed, so tearing down the run must leave neither a current recording
        // nor one waiting for recovery.
        run.reset();
        QVERIFY(!f.autoSave.autoSaveFilePresent());
        QVERIFY(f.autoSave.pendingAutoSaveFiles().isEmpty());
    }

    void dialogAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<int>("phase");
        QTest::newRow("cancel") << int(EndRunResult::CANCEL) << false << int(velomira::model::ActivityPhase::RIDE);
        QTest::newRow("save") << int(EndRunResult::SAVE) << true << int(velomira::model::ActivityPhase::RIDE);
        QTest::newRow("discard") << int(EndRunResult::DISCARD) << true << int(velomira::model::ActivityPhase::RIDE);
        QTest::newRow("continue") << int(EndRunResult::CONTINUE) << false << int(velomira::model::ActivityPhase::RIDE);
        // The one answer here that changes the phase without ending the run: stopped() is not
        // emitted and riding goes on as cool-down.
        QTest::newRow("skip to the cool-down")
            << int(EndRunResult::SKIP_TO_COOLING_DOWN) << false << int(velomira::model::ActivityPhase::COOL_DOWN);
    }

    void dialogAnswers()
    {
        QFETCH(int, answer);
        QFETCH(bool, ended);
        QFETCH(int, phase);
        RunFixture f;
        auto run = f.makeRun(f.startModel());
        run->simulation()->setVideoReady();
        f.ride_(*run, 2s, 200);
        QSignalSpy stopped(run.get(), &Run::stopped);
        // The same table value drives both checks: an answer that ends the ride emits stopped()
        // once, the others not at all.
        QCOMPARE(f.stopRun(*run, EndRunResult(answer)), ended);
        QCOMPARE(stopped.count(), ended ? 1 : 0);
        QCOMPARE(int(run->simulation()->activityPhase()), phase);
        if (ended)
            QCOMPARE(f.apiLines.last(), rideEndedText(*run, answer == int(EndRunResult::SAVE) ? "saved" : "discarded"));
    }

    // The rider presses Esc between two of the recorder's samples: the end view
    // and the ride it saves stop at the key, with the live time and distance.
    void theRideEndsAtTheKey_data()
    {
        QTest::addColumn<int>("ridingMs");
        QTest::addColumn<int>("standingMs");
        // Samples fall on whole seconds. After 6020 ms the last one is 20 ms old, after 6980 ms it
        // is 980 ms old. The third row totals 5960 ms, 960 ms after the sample at 5000 ms, with no
        // power over the last 1960 ms.
        QTest::newRow("soon after a sample") << 6020 << 0;
        QTest::newRow("long after a sample") << 6980 << 0;
        QTest::newRow("standing since a while") << 4000 << 1960;
    }

    void theRideEndsAtTheKey()
    {
        QFETCH(int, ridingMs);
        QFETCH(int, standingMs);
        RunFixture f;
        auto run = f.makeRun(f.startModel());
        run->simulation()->setVideoReady();
        f.ride_(*run, std::chrono::milliseconds(ridingMs), 150);
        f.ride_(*run, std::chrono::milliseconds(standingMs), 0);
        // The live values are read before the stop is asked for. The clock does not move inside
        // stopRun(), so the dialog must show exactly these numbers.
        const int liveMs = run->simulation()->totalRideTime();
        const double liveDistance = run->simulation()->cyclist().distanceTravelled();
        // Makes sure there is real distance to compare; two zeros would match without proving
        // anything.
        QVERIFY(liveDistance > 10.0);

        QVERIFY(f.stopRun(*run, EndRunResult::SAVE));
        const EndRunDialogArguments& shown = f.dialogArguments.last();
        // Milliseconds must agree exactly. A recording cut at the last sample would be short by up
        // to 980 ms here.
        QCOMPARE(shown.activityFile.totalDuration(), qint64(liveMs));
        QCOMPARE(shown.rideTime, QTime(0, 0).addMSecs(liveMs));
        QVERIFY2(qAbs(shown.activityFile.onlyForRidePart().totalDistance() - liveDistance) < 1e-9,
                 qPrintable(QStringLiteral("%1 m shown, %2 m live")
                                .arg(shown.activityFile.onlyForRidePart().totalDistance())
                                .arg(liveDistance)));
    }

    // Cool down from the end-of-ride dialog counts the ride the dialog showed,
    // as Save would have: the time spent reading the dialog is cool-down.
    void coolDownCountsTheRideTheDialogShowed()
    {
        RunFixture f;
        auto run = f.makeRun(f.startModel());
        run->simulation()->setVideoReady();
        QSignalSpy rideFinished(run->simulation(), &Simulation::rideFinished);
        QSignalSpy activityFinished(run->simulation(), &Simulation::activityFinished);
        // 5500 ms ends half a second after a sample, so the key falls between two of them.
        f.ride_(*run, 5500ms, 150);
        run->handleStopRun();
        QCOMPARE(f.dialogs.openCount(), 1);
        // The ride time at the key is the reference for everything below.
        const int keyMs = run->simulation()->totalRideTime();
        const ActivityFile shown = f.dialogArguments.last().activityFile.onlyForRidePart();
        QCOMPARE(shown.totalDuration(), qint64(keyMs));

        f.ride_(*run, 4000ms, 150); // reading the dialog, still pedalling
        // An open dialog does not stop the simulation, nor does it finish the ride by itself.
        QVERIFY(rideFinished.isEmpty());
        QVERIFY(f.dialogs.answer(int(EndRunResult::SKIP_TO_COOLING_DOWN)));
        QCOMPARE(rideFinished.size(), 1);
        // The finish is set back to the key, although four more seconds have passed on the clock
        // by now.
        QCOMPARE(run->simulation()->finishTime(), keyMs);

        f.ride_(*run, 2s, 150); // the cool-down
        for (int second = 0; second < 30 && activityFinished.isEmpty(); ++second)
            f.ride_(*run, 1s, 0);
        QCOMPARE(activityFinished.size(), 1);
        QVERIFY(f.stopRun(*run, EndRunResult::SAVE));
        const ActivityFile saved = f.dialogArguments.last().activityFile;
        // The saved ride part must match what the dialog showed in time, distance and number of
        // samples, so none of the four seconds may leak into it.
        QCOMPARE(saved.onlyForRidePart().totalDuration(), shown.totalDuration());
        QCOMPARE(saved.onlyForRidePart().totalDistance(), shown.totalDistance());
        QCOMPARE(saved.onlyForRidePart().samples().size(), shown.samples().size());
        // What came after the key is in the file, as cool-down.
        QVERIFY(saved.totalDuration() >= keyMs + 6000);
        // Checks the split in both directions: a sample up to the key has to be ride, and one
        // after it must be something else.
        for (const velomira::model::ActivitySample& sample : saved.samples())
            QCOMPARE(sample.type() == velomira::model::ActivitySample::RIDE, sample.time().count() <= keyMs);
    }

    // The finish line passed while the dialog was open: Cool down keeps the
    // ride to its finish, which the rider rode.
    void coolDownAfterTheFinishKeepsTheFinish()
    {
        RunFixture f;
        auto run = f.makeRun(f.startModel());
        run->simulation()->setVideoReady();
        QSignalSpy rideFinished(run->simulation(), &Simulation::rideFinished);
        f.ride_(*run, 3s, 250);
        run->handleStopRun();
        // The dialog opened after 3 s stays unanswered while the rider crosses the line, so the
        // finish is found by the simulation and not set by the answer.
        for (int second = 0; second < 60 && rideFinished.isEmpty(); ++second)
            f.ride_(*run, 1s, 250);
        QCOMPARE(rideFinished.size(), 1);
        const int finishMs = run->simulation()->finishTime();
        QVERIFY(f.dialogs.answer(int(EndRunResult::SKIP_TO_COOLING_DOWN)));
        // The answer must not pull an existing finish back to the moment the dialog opened, which
        // would cut off road already ridden.
        QCOMPARE(run->simulation()->finishTime(), finishMs);
        const ActivityFile ridePart = run->activityFileRidePart();
        QVERIFY2(qAbs(ridePart.totalDistance() - f.ride.totalDistance()) < 15.0,
                 qPrintable(QString::number(ridePart.totalDistance())));
    }

    void runDeletedWhileTheDialogIsOpenTakesNoAnswer()
    {
        RunFixture f;
        auto run = f.makeRun(f.startModel());
        run->handleStopRun();
        QCOMPARE(f.dialogs.openCount(), 1);
        run.reset();
        // The dialog may outlive the run that asked for it. With the run gone the answer must find
        // no taker, rather than call into a deleted object.
        QVERIFY(!f.dialogs.answer(int(EndRunResult::SAVE)));
    }

    void savedRideWithoutConfirmedCopyKeepsItsRecording()
    {
        RunFixture f;
        // The dialog is answered with Save, but the stored copy is never confirmed.
        f.commitOnSave = false;
        auto run = f.makeRun(f.startModel());
        run->simulation()->setVideoReady();
        f.ride_(*run, 3s, 200);
        QVERIFY(f.stopRun(*run, EndRunResult::SAVE));
        run.reset();
        const QStringList pending = f.autoSave.pendingAutoSaveFiles();
        // An answer of Save alone is not enough to drop the recording; without the commit it has
        // to survive the run for a later recovery.
        QCOMPARE(pending.size(), 1);
        QVERIFY(f.autoSave.savedActivityFile(pending.first()).samples().size() >= 2);
    }

    // The recording ends where the saved ride ends: a save that waits (on a
    // held database, say) while the ride screen runs on behind it, and the
    // program killed meanwhile, recovers the ride that was saved, not the
    // minutes after it. Ridden on, the seconds the dialog was up are kept.
    void recordingEndsWithTheSavedRide_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("endsAtTheDialog");
        QTest::newRow("saved, the save held") << int(EndRunResult::SAVE) << true;
        QTest::newRow("ridden on") << int(EndRunResult::CONTINUE) << false;
    }

    void recordingEndsWithTheSavedRide()
    {
        QFETCH(int, answer);
        QFETCH(bool, endsAtTheDialog);
        RunFixture f;
        auto run = f.makeRun(f.startModel());
        run->simulation()->setVideoReady();
        f.ride_(*run, 15s, 200);
        run->handleStopRun();
        QCOMPARE(f.dialogs.openCount(), 1);
        const EndRunDialogArguments arguments = f.dialogs.endRunDialogs.last();
        const qint64 rideEnd = arguments.activityFile.totalDuration();
        // Leaves two seconds of room below the 15 s ridden; the check just makes sure a
        // substantial ride was recorded.
        QVERIFY(rideEnd >= 13000);
        f.ride_(*run, 5s, 200); // the rider reads the dialog
        if (answer == int(EndRunResult::SAVE)) {
            QVERIFY(arguments.onSaveStarted);
            // From this call on the recording has to be closed at the dialog's ride end, even
            // though the run still lives and the 45 s that follow produce samples.
            arguments.onSaveStarted();
            f.ride_(*run, 45s, 200); // the save waits behind its window
        } else {
            f.dialogs.answer(answer);
            // Five seconds behind the dialog and five after it make about 10 s past the ride end.
            // The check below asks for 9 s, which allows for one sample.
            f.ride_(*run, 5s, 200);
        }
        // Killed here: the file is what it holds now.
        const QString path = f.autoSave.autoSaveFilePath();
        // Read while the run still exists, so no teardown has had a chance to tidy the file, just
        // as after a sudden kill.
        const ActivityFile recovered = f.autoSave.savedActivityFile(path);
        if (endsAtTheDialog)
            QCOMPARE(recovered.totalDuration(), rideEnd);
        else
            QVERIFY2(recovered.totalDuration() >= rideEnd + 9000,
                     qPrintable(QString::number(recovered.totalDuration())));
        if (answer == int(EndRunResult::SAVE)) {
            // Torn down before the save is confirmed: the copy stays for the recovery.
            f.dialogs.answer(answer);
            // onSaveCommitted is never called in this test, so the teardown has to leave the
            // recording behind.
            run.reset();
            QCOMPARE(f.autoSave.pendingAutoSaveFiles().size(), 1);
        }
    }

    // Quitting while the end-of-ride dialog is up (its save may be running).
    void quitDuringTheDialogKeepsTheRecordingUntilStored_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("save not finished") << false;
        QTest::newRow("save stored") << true;
    }

    void quitDuringTheDialogKeepsTheRecordingUntilStored()
    {
        QFETCH(bool, stored);
        RunFixture f;
        auto run = f.makeRun(f.startModel());
        run->simulation()->setVideoReady();
        f.ride_(*run, 3s, 200);
        run->handleStopRun();
        QCOMPARE(f.dialogs.openCount(), 1);
        // Called with the dialog still open and unanswered, as when the save finishes just before
        // the program quits.
        if (stored)
            f.dialogs.endRunDialogs.last().onSaveCommitted();
        run.reset();
        // What counts is the commit, not the answer: a stored ride leaves nothing to recover, an
        // unfinished save leaves one recording.
        QCOMPARE(f.autoSave.pendingAutoSaveFiles().size(), stored ? 0 : 1);
    }

    void warmUpSkipping_data()
    {
        QTest::addColumn<bool>("warmingUp");
        QTest::addColumn<bool>("skipFlag");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("warm-up off") << false << false << true;
        QTest::newRow("warm-up on") << true << false << false;
        // A later segment of a queue starts without a warm-up even though the setting asks for
        // one.
        QTest::newRow("warm-up on, later segment") << true << true << true;
    }

    void warmUpSkipping()
    {
        QFETCH(bool, warmingUp);
        QFETCH(bool, skipFlag);
        QFETCH(bool, skipped);
        RunFixture f(warmingUp);
        RideStartModel model = f.startModel();
        // The flag belongs to the start model, so it has to be set before the run is made from it.
        model.skipWarmUp = skipFlag;
        auto run = f.makeRun(model);
        // INITIAL means that the warm-up is still ahead; a skipped warm-up goes straight to
        // waiting for the video.
        QCOMPARE(run->simulation()->simulationState(),
                 skipped ? SimulationState::WAITING_FOR_VIDEO : SimulationState::INITIAL);
    }

    void fixedPowerGroupRecordsNoRealActivity_data()
    {
        QTest::addColumn<bool>("permission");
        QTest::newRow("rider with the fixed-power permission") << true;
        QTest::newRow("rider without it") << false;
    }

    void fixedPowerGroupRecordsNoRealActivity()
    {
        QFETCH(bool, permission);
        RunFixture f(false, velomira::config::FIXED_POWER);
        QJsonObject user{{"userID", 7},
                         {"userName", "Rider"},
                         {"jwt_token", "x"},
                         {"fixed_power", permission ? 1 : 0},
                         {"accessLevel", 2}};
        // Assigned after the fixture is built but before makeRun(), so the run sees this rider and
        // the permission.
        f.profile =
            FullUserProfile(ApiUserProfile::fromJson(user), SavedUserProfile("r@example.org", "sub", "", QImage(), {}));
        // Without the permission the fixed-power group is not offered, so no
        // group is selected and nothing says the power is made up.
        auto run = f.makeRun(f.startModel());
        // With the permission the fixed-power group is in use and the ride must be marked as not
        // real. Without it the mark stays real, hence the negation.
        QCOMPARE(run->activityFile().realActivity(), !permission);
    }

    void workoutEffortsDriveTheTrainer()
    {
        using velomira::model::Interval;
        RunFixture f;
        // The workout lasts 6 s: 3 s at 212 W, then 3 s on a 4 % slope.
        const velomira::model::Workout workout = velomira::model::Workout::createLocalWorkout(
            "steady", "", "", {},
            {Interval::createSteadyStateInterval(3s, 212.0, Interval::ABSOLUTE, 0, {}),
             Interval::createFreeRide(3s, 4.0, 0, {})},
            {});
        auto run = f.makeRun(f.startModel(workout));
        QVERIFY(run->workoutPlayer());
        run->simulation()->setVideoReady();
        f.ride_(*run, 1s, 200);
        QCOMPARE(run->actuators()->mode(), velomira::ride::ActuatorMode::ERG);
        QCOMPARE(run->actuators()->targetPower(), 212);
        QVERIFY(f.trainerCalls.contains(QStringLiteral("ant power %1 212").arg(TRAINER)));
        // Efforts in fractions of a watt are sent in whole watts, cut off.
        emit run->workoutPlayer()->targetEffortChanged(Interval::Effort{Interval::Effort::POWER, 230.7, 0});
        // 230.7 W must arrive as 230, not 231.
        QCOMPARE(run->actuators()->targetPower(), 230);
        f.trainerCalls.clear();
        // Brings the workout to about 4 s, past the change at 3 s and into the slope interval.
        f.ride_(*run, 3s, 200);
        QCOMPARE(run->actuators()->mode(), velomira::ride::ActuatorMode::SIM);
        QVERIFY(std::any_of(f.trainerCalls.cbegin(), f.trainerCalls.cend(), [](const QString& call) {
            return call.startsWith(QStringLiteral("ant slope %1 4 ").arg(TRAINER));
        }));
        // The road is not linked to the trainer during a workout.
        f.trainerCalls.clear();
        // Emits the simulation's signal by hand with a slope no interval uses, so any trainer call
        // afterwards could come just from a link to the road.
        QMetaObject::invokeMethod(run->simulation(), "currentSlopeChanged", Q_ARG(double, 9.0));
        QVERIFY(f.trainerCalls.isEmpty());
        QCOMPARE(f.dialogArguments.size(), 0);
        QVERIFY(!f.stopRun(*run, EndRunResult::CANCEL));
        // About 4 s of the 6 s have been ridden; the bounds allow for where the workout clock
        // started.
        QVERIFY(f.dialogArguments.first().workoutSecondsDone <= 6);
        QVERIFY(f.dialogArguments.first().workoutSecondsDone >= 3);
    }

    // A workout's power intervals hold their target only on a controllable
    // trainer; without one the ride stays in SIM mode and says why once, at
    // the first of them, whatever slope intervals come between.
    void aWorkoutGoesErgOnlyOnAControllableTrainer_data()
    {
        using velomira::ride::ActuatorMode;
        QTest::addColumn<int>("setting");
        QTest::addColumn<bool>("withTrainer");
        QTest::addColumn<QList<ActuatorMode>>("modes");
        QTest::addColumn<int>("refusals");
        QTest::newRow("fixed power") << int(velomira::config::FIXED_POWER) << false
                                     << QList<ActuatorMode>{ActuatorMode::SIM, ActuatorMode::SIM, ActuatorMode::SIM}
                                     << 1;
        QTest::newRow("virtual power") << int(velomira::config::VIRTUAL_POWER) << false
                                       << QList<ActuatorMode>{ActuatorMode::SIM, ActuatorMode::SIM, ActuatorMode::SIM}
                                       << 1;
        QTest::newRow("smart trainer") << int(velomira::config::MEASURED_POWER) << true
                                       << QList<ActuatorMode>{ActuatorMode::ERG, ActuatorMode::SIM, ActuatorMode::ERG}
                                       << 0;
    }

    void aWorkoutGoesErgOnlyOnAControllableTrainer()
    {
        using velomira::model::Interval;
        using velomira::ride::ActuatorMode;
        QFETCH(int, setting);
        QFETCH(bool, withTrainer);
        QFETCH(QList<ActuatorMode>, modes);
        QFETCH(int, refusals);
        RunFixture f(false, velomira::config::SimulationSetting(setting), withTrainer);
        // Grants the fixed-power permission; without it the fixed-power row would run with no
        // group selected.
        const QJsonObject user{
            {"userID", 7}, {"userName", "Rider"}, {"jwt_token", "x"}, {"fixed_power", 1}, {"accessLevel", 2}};
        f.profile =
            FullUserProfile(ApiUserProfile::fromJson(user), SavedUserProfile("r@example.org", "sub", "", QImage(), {}));
        // Power, slope, power, 4 s each. The slope in the middle shows whether the second power
        // interval would complain again.
        const velomira::model::Workout workout = velomira::model::Workout::createLocalWorkout(
            "mixed", "", "", {},
            {Interval::createSteadyStateInterval(4s, 212.0, Interval::ABSOLUTE, 0, {}),
             Interval::createFreeRide(4s, 4.0, 0, {}),
             Interval::createSteadyStateInterval(4s, 180.0, Interval::ABSOLUTE, 0, {})},
            {});
        auto run = f.makeRun(f.startModel(workout));
        QCOMPARE(run->actuators()->hasControllableTrainer(), withTrainer);
        QSignalSpy refused(run->actuators(), &velomira::ride::Actuators::ergModeUnavailable);
        run->simulation()->setVideoReady();
        QList<ActuatorMode> seen;
        // The checks fall at about 2 s, 6 s and 10 s, in the middle of each interval, so a small
        // shift at the changes does not matter.
        f.ride_(*run, 2s, 200);
        seen << run->actuators()->mode();
        f.ride_(*run, 4s, 200);
        seen << run->actuators()->mode();
        f.ride_(*run, 4s, 200);
        seen << run->actuators()->mode();
        QCOMPARE(run->workoutPlayer()->currentIntervalNr(), 2);
        QCOMPARE(seen, modes);
        // Without a trainer two power intervals were refused but reported once; with one nothing
        // was refused.
        QCOMPARE(refused.count(), refusals);
        const bool powerSent = std::any_of(f.trainerCalls.cbegin(), f.trainerCalls.cend(), [](const QString& call) {
            return call.startsWith(QStringLiteral("ant power"));
        });
        QCOMPARE(powerSent, withTrainer);
        // E then says the same as the workout's start did.
        run->actuators()->toggleMode();
        // Without a trainer the rider's own request is refused and reported again, making 2 in
        // all. With one, switching modes is allowed and the count stays 0.
        QCOMPARE(refused.count(), refusals + (withTrainer ? 0 : 1));
        QVERIFY(!f.stopRun(*run, EndRunResult::CANCEL));
    }

    // A rider who stops in a workout: the clock keeps its pace while the
    // workout plays and rests only once it is paused (after the rider's
    // idle seconds), and the rider resuming it wakes the clock at once.
    void aPlayingWorkoutKeepsTheClockAtItsPace()
    {
        using velomira::model::Interval;
        RunFixture f;
        // At 600 s the interval outlasts the roughly 215 s this test can take, so the workout
        // cannot end and blur the result.
        const velomira::model::Workout workout = velomira::model::Workout::createLocalWorkout(
            "steady", "", "", {}, {Interval::createSteadyStateInterval(600s, 150.0, Interval::ABSOLUTE, 0, {})}, {});
        auto run = f.makeRun(f.startModel(workout));
        Simulation* simulation = run->simulation();
        velomira::ride::WorkoutPlayer* player = run->workoutPlayer();
        simulation->setVideoReady();
        f.ride_(*run, 12s, 150);
        // Goes on until the rider stands still and the workout has paused. Both are needed, since
        // they need not happen in the same second; 200 s is the limit.
        for (int i = 0; i < 200 && (simulation->cyclist().speed() > 0.0 || !player->paused()); ++i) {
            f.ride_(*run, 1s, 0);
            // The rule under test: as long as the workout plays, the clock may not rest, even with
            // the rider standing.
            QVERIFY(player->paused() || !simulation->restingUntil());
        }
        QVERIFY(player->paused());
        QCOMPARE(simulation->cyclist().speed(), 0.0);
        // One more step after the pause lets the simulation notice that nothing is left to do and
        // go to rest.
        f.ride_(*run, 20ms, 0);
        QVERIFY(simulation->restingUntil());

        const auto workoutTime = player->workoutDuration();
        // Moves the clock without a step, as if the rider resumed in the middle of a rest.
        f.now += 300ms;
        player->setPaused(false);
        // No step has run since resuming, so the wake-up has to come from setPaused() itself and
        // not from the next tick.
        QVERIFY(!simulation->restingUntil());
        f.ride_(*run, 2s, 0);
        QVERIFY(!simulation->restingUntil());
        // The workout time advances again with no power at all, which shows that it was resumed
        // and not paused anew.
        QVERIFY(player->workoutDuration() > workoutTime);
    }

    // E in a workout ride holds: the player's repeated effort does not take
    // the mode back, and ERG again sends the interval's own power.
    void riderModeHoldsAgainstTheWorkout()
    {
        using velomira::model::Interval;
        using velomira::ride::ActuatorMode;
        RunFixture f;
        const velomira::model::Workout workout = velomira::model::Workout::createLocalWorkout(
            "steady", "", "", {},
            {Interval::createSteadyStateInterval(10s, 212.0, Interval::ABSOLUTE, 0, {}),
             Interval::createSteadyStateInterval(10s, 240.0, Interval::ABSOLUTE, 0, {}),
             Interval::createFreeRide(10s, 4.0, 0, {})},
            {});
        auto run = f.makeRun(f.startModel(workout));
        run->simulation()->setVideoReady();
        f.ride_(*run, 2s, 200);
        QCOMPARE(run->actuators()->mode(), ActuatorMode::ERG);
        QCOMPARE(run->actuators()->targetPower(), 212);

        run->actuators()->toggleMode();
        f.ride_(*run, 3s, 200);
        QCOMPARE(run->actuators()->mode(), ActuatorMode::SIM);
        // The next power interval keeps the rider's SIM too.
        f.ride_(*run, 9s, 200);
        QCOMPARE(run->workoutPlayer()->currentIntervalNr(), 1);
        QCOMPARE(run->actuators()->mode(), ActuatorMode::SIM);

        f.trainerCalls.clear();
        run->actuators()->toggleMode();
        QCOMPARE(run->actuators()->mode(), ActuatorMode::ERG);
        // Back in ERG the target is the 240 W of the current interval, not the 212 W in force when
        // the rider left that mode.
        QCOMPARE(run->actuators()->targetPower(), 240);
        QCOMPARE(f.trainerCalls.last(), QStringLiteral("ant power %1 240").arg(TRAINER));
        f.ride_(*run, 2s, 200);
        QCOMPARE(run->actuators()->mode(), ActuatorMode::ERG);
        // A slope interval still takes the trainer to SIM.
        f.ride_(*run, 8s, 200);
        // At about 24 s the slope interval, which began at 20 s, is running and decides the mode
        // again.
        QCOMPARE(run->actuators()->mode(), ActuatorMode::SIM);
        QVERIFY(!f.stopRun(*run, EndRunResult::CANCEL));
    }

    void backgroundSaveKeepsTheSegmentUntilCommitted()
    {
        RunFixture f;
        QObject owner;
        auto first = f.makeRun(f.startModel());
        first->simulation()->setVideoReady();
        f.ride_(*first, 4s, 220);
        QSignalSpy created(first.get(), &Run::activitySaverCreated);
        // The saver becomes a child of owner, not of the run, so it can go on working once the run
        // is deleted.
        first->saveActivityInBackground(&owner);
        QCOMPARE(created.count(), 1);
        QCOMPARE(f.savers.size(), 1);
        FakeSaver* saver = f.savers.first();
        QCOMPARE(saver->parent(), &owner);
        QCOMPARE(saver->saved.size(), 1);
        QCOMPARE(f.pendingSaves.pendingCount(), 1);
        const QStringList kept = f.autoSave.pendingAutoSaveFiles();
        QCOMPARE(kept.size(), 1);
        // The file kept on disk must hold the same samples as the ride handed to the saver, or a
        // recovery would lose part of the segment.
        QCOMPARE(f.autoSave.savedActivityFile(kept.first()).samples().size(), saver->saved.first().samples().size());

        // The next segment starts before the first one is torn down.
        RideStartModel next = f.startModel();
        next.skipWarmUp = true;
        auto second = f.makeRun(next);
        second->simulation()->setVideoReady();
        f.ride_(*second, 2s, 220);
        // The first run is torn down while the second one records. It must not stop or remove a
        // recording that is no longer its own.
        first.reset();
        QVERIFY(f.autoSave.isRecording());
        QVERIFY(f.autoSave.autoSaveFilePresent());
        f.ride_(*second, 2s, 220);
        QVERIFY(f.autoSave.savedActivityFile().samples().size() >= 3);
        QVERIFY(QFileInfo::exists(kept.first()));

        QSignalSpy drained(&f.pendingSaves, &velomira::ride::PendingRideSaves::drained);
        // Commit and finish are separate steps: the commit alone releases the recording on disk,
        // while the pending count drains at the finish.
        saver->commit();
        QVERIFY(!QFileInfo::exists(kept.first()));
        saver->finish();
        QCOMPARE(drained.count(), 1);
        QVERIFY(f.pendingSaves.isEmpty());
        // The second run was never saved, and its teardown removes its own recording.
        second.reset();
        QVERIFY(!f.autoSave.autoSaveFilePresent());
    }

    // With the real saver: the segment's recording stays on disk until the
    // ride is in the database and its FIT file is written, so quitting in
    // between loses nothing. A segment the database refuses is held, saver
    // and ride, by the keeper of such rides until it is stored.
    void realSaverReleasesTheSegmentOnceStored_data()
    {
        QTest::addColumn<bool>("refusedFirst");
        QTest::newRow("stored") << false;
        QTest::newRow("refused, then stored again") << true;
    }

    void realSaverReleasesTheSegmentOnceStored()
    {
        QFETCH(bool, refusedFirst);
        RunFixture f;
        f.settings.setTcxFolder(f.env.filePath("rides"));
        velomira::test::ActivityStore store;
        velomira::config::MemoryCredentialStore credentials;
        velomira::config::ProfileSettings profiles(credentials);
        // The client's lambda returns a reference to this profile, so it has to be declared before
        // the client and outlive it.
        velomira::config::FullUserProfile nobody;
        velomira::network::VelomiraApiClient client(false, f.settings,
                                                    [&nobody]() -> const FullUserProfile& { return nobody; });
        velomira::network::VelomiraAccountHandler handler(client, profiles, f.settings);
        velomira::test::FakeUploadClients outside;
        velomira::util::ActivityUploadServices uploads(store.db(), client, handler, outside.strava,
                                                       outside.trainingPeaks, outside.intervalsIcu);
        // Replaces the fake factory, which has to happen before makeRun().
        f.services.saverFactory = &uploads;
        velomira::util::UnstoredRides keeper;
        keeper.setPendingSaves(&f.pendingSaves);
        uploads.keepUnstoredRides(&keeper, f.env.filePath("copies"));
        // SQLite refuses writes on a connection in query_only mode, so the save fails inside the
        // database while reading still works.
        if (refusedFirst)
            QVERIFY(QSqlQuery(store.manager().db()).exec("PRAGMA query_only = 1"));

        QObject owner;
        auto run = f.makeRun(f.startModel());
        run->simulation()->setVideoReady();
        f.ride_(*run, 4s, 220);
        QSignalSpy created(run.get(), &Run::activitySaverCreated);
        run->saveActivityInBackground(&owner);
        QCOMPARE(created.count(), 1);
        // A guarded pointer turns null when the saver is deleted, which lets the test tell a held
        // saver from one that is gone.
        QPointer<velomira::ride::RideSaverInterface> saver =
            created.first().first().value<velomira::ride::RideSaverInterface*>();
        const QStringList kept = f.autoSave.pendingAutoSaveFiles();
        QCOMPARE(kept.size(), 1);
        QVERIFY(QFileInfo::exists(kept.first())); // nothing is stored yet
        QCOMPARE(f.pendingSaves.pendingCount(), 1);

        QSignalSpy drained(&f.pendingSaves, &velomira::ride::PendingRideSaves::drained);
        // The real saver finishes through the event loop, so the test waits for it. Drained means
        // finished, not stored: it also comes when the database refused the ride.
        QVERIFY(drained.wait(15000));
        if (refusedFirst) {
            // Finished, but held with its ride: not deleted, its segment's recording kept.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(saver);
            QCOMPARE(keeper.count(), 1);
            // The keeper takes over the saver as its child, so the ride stays in memory even if
            // the first owner goes away.
            QCOMPARE(saver->parent(), &keeper);
            QVERIFY(QFileInfo::exists(kept.first()));
            QVERIFY(QSqlQuery(store.manager().db()).exec("PRAGMA query_only = 0"));
            keeper.storeAgain();
            // The same spy can be used again, because wait() waits for a new signal and ignores
            // the one already counted.
            QVERIFY(drained.wait(15000));
            QCOMPARE(keeper.count(), 0);
        }
        QVERIFY(!QFileInfo::exists(kept.first()));
        // Exactly one file: a second attempt must not leave a duplicate next to the first.
        QCOMPARE(QDir(f.env.filePath("rides")).entryList({"*.fit"}, QDir::Files).size(), 1);
        QTRY_VERIFY(saver.isNull()); // deleted later by its own finished()
        run.reset();
    }

    void lateTeardownOfAnEarlierRunLeavesTheNextRecording()
    {
        RunFixture f;
        auto first = f.makeRun(f.startModel());
        first->simulation()->setVideoReady();
        f.ride_(*first, 2s, 220);
        auto second = f.makeRun(f.startModel());
        second->simulation()->setVideoReady();
        // The second run has taken over the recording by now, so deleting the first one late must
        // leave it running.
        first.reset();
        QVERIFY(f.autoSave.isRecording());
        f.ride_(*second, 3s, 220);
        QVERIFY(f.autoSave.savedActivityFile().samples().size() >= 2);
        second.reset();
        // With no save asked for, the second run takes its recording with it.
        QVERIFY(!f.autoSave.autoSaveFilePresent());
    }

    void failedBackgroundSaveLeavesTheSegmentForRecovery()
    {
        RunFixture f;
        QObject owner;
        auto run = f.makeRun(f.startModel());
        run->simulation()->setVideoReady();
        f.ride_(*run, 3s, 220);
        run->saveActivityInBackground(&owner);
        QPointer<FakeSaver> saver = f.savers.first();
        // The run goes before its saver is done, so the result can no longer reach the run and the
        // recording has to stay by itself.
        run.reset();
        // Finishes without a commit, which stands for a failed save.
        saver->finish();
        QTRY_VERIFY(saver.isNull()); // deleted later by its own finished()
        QCOMPARE(f.autoSave.pendingAutoSaveFiles().size(), 1);
        // A failed save still counts as finished, so nothing waits for it any longer, while its
        // recording remains for recovery.
        QVERIFY(f.pendingSaves.isEmpty());
    }
};

QTEST_MAIN(TestRun)
#include "tst_run.moc"
