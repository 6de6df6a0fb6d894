/*
 * Checks how the ride details backend turns a ride, a course and a workout into the texts, flags
 * and signals a view reads, and into its rideStartModel. Each test builds a backend from
 * services(), gives it a ride with setRlv or a workout with setWorkout, and compares the getters,
 * often with signal spies beside them. The settings and the pre-download lookup are members shared
 * by the tests and passed by pointer, so a test can change them after the backend has been built.
 */
#include "ridudegui/ridestart/ridedetailsbackend.h"

#include "config/velomirasettings.h"
#include "importer/workoutmanager.h"
#include "ridestartfixtures.h"
#include "tests/support/testenvironment.h"
#include "video/predownloadlookup.h"
#include "training/workoutlibraryfixture.h"

#include <QJsonDocument>

#include <QSignalSpy>
#include <QTest>

using velomira::model::Course;
using velomira::model::RealLifeVideo;
using velomira::model::Workout;
using velomira::ridudegui::RideDetailsBackend;
using velomira::ridudegui::RideDetailsServices;

namespace {

RealLifeVideo ride(const QString& name, bool loop)
{
    return velomira::test::startableRide(name, loop);
}

// Builds a workout of one interval at constant absolute power, so its length is the interval's and
// its highest power equals watts. The tags hold one word twice, differing in spaces and case, to
// exercise the clean-up of tags.
Workout steadyWorkout(int seconds, double watts = 200)
{
    using velomira::model::Interval;
    return Workout::createLocalWorkout("Tempo", "Steady", "Coach Ann", {" Tempo ", "tempo", "Base"},
                                       {Interval::createSteadyStateInterval(std::chrono::seconds(seconds), watts,
                                                                            Interval::ABSOLUTE, 0, {})},
                                       {});
}

// Answers from two lists of ride names in place of real downloads. A name in present but not in
// complete is a download still under way.
class FakePreDownloads : public velomira::video::PreDownloadLookup
{
public:
    velomira::model::PreDownload findPreDownloadForRlvOnThisComputer(const RealLifeVideo&) const override { return {}; }
    bool isPreDownloadPresentOnThisComputer(const RealLifeVideo& rlv) const override { return present.contains(rlv.name()); }
    bool isDownloadComplete(const RealLifeVideo& rlv) const override { return complete.contains(rlv.name()); }
    QStringList present;
    QStringList complete;
};

} // namespace

class TestRideDetailsBackend : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    velomira::config::VelomiraSettings m_settings;
    FakePreDownloads m_preDownloads;

    // Values are matched by position, so their order must follow that of RideDetailsServices. The
    // second service is null, and the tests here do without it.
    RideDetailsServices services() { return {&m_settings, nullptr, &m_preDownloads}; }

private slots:
    // One test object serves all the slots, so names listed by one test would carry over into the
    // next. Assigning a new value keeps the address that services() hands out. The settings are
    // not reset here, which is why the tests on laps set their value first.
    void init() { m_preDownloads = FakePreDownloads(); }

    void lapsFollowTheRideAndTheSetting_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("loop, laps wanted") << true << true << true << "Select to ride multiple laps of the course";
        QTest::newRow("loop, laps not wanted") << true << false << false << "Select to ride multiple laps of the course";
        // The setting is on, yet the box stays unchecked: it takes both a loop and the setting.
        QTest::newRow("not a loop") << false << true << false << "Ride is not a loop";
    }

    void lapsFollowTheRideAndTheSetting()
    {
        QFETCH(bool, loop);
        QFETCH(bool, setting);
        QFETCH(bool, checked);
        QFETCH(QString, tooltip);
        m_settings.setRideLapsOnLoopRides(setting);
        RideDetailsBackend backend(services());
        backend.setRlv(ride("Loop", loop));
        QCOMPARE(backend.multipleLapsChecked(), checked);
        QCOMPARE(backend.multipleLapsVisible(), loop);
        QCOMPARE(backend.multipleLapsTooltip(), tooltip);
        // Preparing a ride must not write the setting. For the ride that is no loop the box is off
        // while the setting stays true, so the wish survives for a later loop ride.
        QCOMPARE(m_settings.rideLapsOnLoopRides(), setting);
        QCOMPARE(backend.rideStartModel().loopRide(), checked);
    }

    void checkingLapsIsRememberedForTheNextLoopRide()
    {
        m_settings.setRideLapsOnLoopRides(false);
        RideDetailsBackend backend(services());
        backend.setRlv(ride("Loop", true));
        // Ticking the box writes through to the settings, and the next setRlv reads the value back
        // from there.
        backend.setMultipleLapsChecked(true);
        QVERIFY(m_settings.rideLapsOnLoopRides());
        backend.setRlv(ride("Other loop", true));
        QVERIFY(backend.multipleLapsChecked());
    }

    void courseTextsShowLengthAndRise()
    {
        RideDetailsBackend backend(services());
        QCOMPARE(backend.courseDistanceText(), QString());
        backend.setRlv(ride("Climb", false));
        // No setCourse call came before, so setRlv has picked this course itself.
        QCOMPARE(backend.courseName(), QString("Full"));
        QVERIFY2(backend.courseDistanceText().contains("1.00"), qPrintable(backend.courseDistanceText()));
        // Whitespace is evened out first, so the check does not hang on the kind of space between
        // number and unit.
        QCOMPARE(backend.courseElevationText().simplified(), QString("50 m"));
        backend.setCourse(Course());
        QCOMPARE(backend.courseDistanceText(), QString());
    }

    void workoutSessionIdIsKeptOnlyForARealWorkout_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("sessionId");
        QTest::addColumn<int>("stored");
        QTest::newRow("plan workout") << 60 << 12 << 12;
        // Zero stands for no session: a negative id ends up as 0 even though the workout is real.
        QTest::newRow("negative id") << 60 << -3 << 0;
        // An empty workout cannot belong to a session, so the otherwise valid id 12 is dropped.
        QTest::newRow("empty workout") << 0 << 12 << 0;
    }

    void workoutSessionIdIsKeptOnlyForARealWorkout()
    {
        QFETCH(int, seconds);
        QFETCH(int, sessionId);
        QFETCH(int, stored);
        RideDetailsBackend backend(services());
        backend.setRlv(ride("Climb", false));
        QSignalSpy coach(&backend, &RideDetailsBackend::coachEnabledChanged);
        backend.setWorkout(seconds > 0 ? steadyWorkout(seconds) : Workout::createEmptyWorkout(), sessionId);
        QCOMPARE(backend.trainingSessionId(), stored);
        // Coach and workout exclude each other: the coach is enabled while no workout is set.
        // Setting an empty workout leaves that as it was, hence no signal in that case.
        QCOMPARE(backend.coachEnabled(), seconds == 0);
        QCOMPARE(coach.count(), seconds > 0 ? 1 : 0);
        QCOMPARE(backend.rideStartModel().trainingSessionId, stored);
    }

    void powerSeriesHasOneSampleASecond()
    {
        RideDetailsBackend backend(services());
        backend.setWorkout(steadyWorkout(60, 210));
        // Both ends are sampled, from t = 0 to t = 60, so 60 seconds give 61 samples.
        QCOMPARE(backend.workoutPowerSamples().size(), 61);
        QCOMPARE(backend.workoutPowerSamples().last().toMap().value("t").toInt(), 60);
        QCOMPARE(backend.workoutMaxPowerWatts(), 210);
        // Tags come out trimmed, in lower case and without repeats, in the order first seen: "
        // Tempo ", "tempo", "Base" become "tempo", "base".
        QCOMPARE(backend.workoutInfo().value("tags").toStringList(), QStringList({"tempo", "base"}));
        QCOMPARE(backend.workoutAuthorLine(), QString("Created by Coach Ann"));

        // A peak of 1 W is passed on as it is, with no lower bound applied.
        backend.setWorkout(steadyWorkout(30, 1));
        QCOMPARE(backend.workoutMaxPowerWatts(), 1);
        backend.clearWorkout();
        QVERIFY(backend.workoutPowerSamples().isEmpty());
        QCOMPARE(backend.workoutName(), QString("No workout selected"));
        QVERIFY(backend.workoutInfo().isEmpty());
    }

    void chosenWorkoutReplacesThePreparedOne()
    {
        RideDetailsBackend backend(services());
        backend.setRlv(ride("Climb", false));
        backend.setWorkout(steadyWorkout(60), 12);
        bool answer = false;
        int runs = 0;
        QString offeredRide;
        int offeredFtp = 0;
        // Takes the place of the chooser window: it writes to chosen and returns true when a
        // workout was picked, and returns false on cancel. The locals are captured by reference,
        // so changing answer later switches the same runner from cancel to accept.
        backend.setWorkoutChooserRunner([&](const RealLifeVideo& offered, const Course&, int ftp, Workout* chosen) {
            ++runs;
            offeredRide = offered.name();
            offeredFtp = ftp;
            if (answer)
                *chosen = steadyWorkout(120, 230).withName("Picked");
            return answer;
        });
        QSignalSpy workout(&backend, &RideDetailsBackend::workoutChanged);
        QSignalSpy info(&backend, &RideDetailsBackend::workoutInfoChanged);
        QSignalSpy coach(&backend, &RideDetailsBackend::coachEnabledChanged);

        backend.chooseWorkout(); // cancelled
        QCOMPARE(runs, 1);
        QCOMPARE(offeredRide, QStringLiteral("Climb"));
        QCOMPARE(offeredFtp, backend.ftp());
        // Counts cannot be negative, so a sum of zero proves that none of the three signals came.
        // A cancel leaves the prepared workout's session 12 in place as well.
        QCOMPARE(workout.count() + info.count() + coach.count(), 0);
        QCOMPARE(backend.trainingSessionId(), 12);

        answer = true;
        backend.chooseWorkout();
        QCOMPARE(backend.workoutName(), QString("Picked"));
        QCOMPARE(backend.trainingSessionId(), 0); // a chosen workout belongs to no plan
        QCOMPARE(backend.workoutPowerSamples().size(), 121);
        QCOMPARE(backend.workoutMaxPowerWatts(), 230);
        QCOMPARE(workout.count(), 1);
        QCOMPARE(info.count(), 1);
        QCOMPARE(coach.count(), 1); // emitted although a workout was set before
        QCOMPARE(backend.rideStartModel().workout().name(), QString("Picked"));
    }

    void workoutCardTakesTheLibraryFigures()
    {
        // The entry is matched to the workout by the name "Tempo". Its 90 s differ from the
        // workout's own 60 s, so the card shows which of the two it took.
        const QJsonArray entries = QJsonDocument::fromJson(R"([
            {"workoutID":3,"name":"Tempo","durationSec":90,"typeName":"Endurance","tssAt100":41.6,
             "intensityFactor":0.7,"description":"From the library"}])").array();
        // Declared before the backend, which is given a pointer to it, so that it is destroyed
        // after the backend.
        velomira::util::WorkoutManager manager(QFileInfo(m_environment.filePath("data")),
                                               m_environment.filePath("cache"),
                                               std::make_unique<velomira::test::FakeLibraryRequests>(entries));
        RideDetailsBackend backend(services());
        backend.setWorkoutManager(&manager);
        backend.setWorkout(steadyWorkout(60));
        QVERIFY(!backend.workoutInfo().contains("typeName")); // no library yet

        QSignalSpy info(&backend, &RideDetailsBackend::workoutInfoChanged);
        // The count is checked with no wait in between, so the library has to be loaded and the
        // signal sent before this call returns.
        manager.refreshTrainingLibrary();
        QCOMPARE(info.count(), 1);
        const QVariantMap card = backend.workoutInfo();
        QCOMPARE(card.value("typeName").toString(), QString("Endurance"));
        QCOMPARE(card.value("tss").toDouble(), 41.6);
        // The library's figures win where it has them: 90 s replaces 60 s, and 0.7 is written with
        // two decimals. The entry names no author, so that comes from the workout.
        QCOMPARE(card.value("ifText").toString(), QString("0.70"));
        QCOMPARE(card.value("durationSec").toInt(), 90);
        QCOMPARE(card.value("description").toString(), QString("From the library"));
        QCOMPARE(card.value("author").toString(), QString("Coach Ann"));

        // A rider's own file of another name has no entry: no type, TSS or intensity.
        backend.setWorkout(steadyWorkout(60).withName("Own file"));
        // QVariantMap returns its keys sorted, so the expected list has to be alphabetical.
        QCOMPARE(backend.workoutInfo().keys(), QStringList({"author", "description", "durationSec", "tags"}));
    }

    // A new ride starts without the coach or the workout of the one before.
    void preparingARideDropsCoachAndWorkout()
    {
        RideDetailsBackend backend(services());
        backend.setRlv(ride("Climb", false));
        backend.setUsePacer(true);
        backend.setPacerPower(250);
        QVERIFY(backend.rideStartModel().hasPacerAtStart());
        QCOMPARE(backend.rideStartModel().pacerPower(), 250);
        // Setting a workout takes the pacer out of the start, though it was switched on with 250 W
        // just before.
        backend.setWorkout(steadyWorkout(60), 5);
        QVERIFY(!backend.rideStartModel().hasPacerAtStart());
        QVERIFY(!backend.rideStartModel().workout().isEmpty());

        // The ride has the same name as before, yet setRlv starts over and drops coach, workout
        // and session id.
        backend.setRlv(ride("Climb", false));
        QVERIFY(!backend.usePacer());
        QVERIFY(!backend.hasWorkout());
        QCOMPARE(backend.trainingSessionId(), 0);
        QVERIFY(backend.rideStartModel().workout().isEmpty());
    }

    void startButtonWaitsForAPreDownload()
    {
        m_preDownloads.present = {"Climb"};
        RideDetailsBackend backend(services());
        // With no ride prepared there is nothing to wait for, so the unfinished download in the
        // lookup does not disable the button.
        QVERIFY(backend.startButtonEnabled());
        backend.setRlv(ride("Climb", false));
        QVERIFY(!backend.startButtonEnabled());
        QVERIFY(backend.startButtonText().endsWith("Download in progress"));
        QVERIFY(backend.startButtonTooltip().startsWith("Climb is still downloading"));

        QSignalSpy changed(&backend, &RideDetailsBackend::startButtonStateChanged);
        QSignalSpy starts(&backend, &RideDetailsBackend::startRequested);
        // startRequested is emitted even while the button is disabled; the button state is for the
        // view to honour.
        backend.requestStart();
        QCOMPARE(starts.count(), 1);
        // The lookup reports "Climb" as complete before either notice arrives. The notice for
        // "Other" must still cause no signal, which shows that a notice counts for the prepared
        // ride and not for just any download.
        m_preDownloads.complete = {"Climb"};
        backend.onPreDownloadFinished(ride("Other", false), true);
        QCOMPARE(changed.count(), 0);
        backend.onPreDownloadFinished(ride("Climb", false), true);
        QCOMPARE(changed.count(), 1);
        QVERIFY(backend.startButtonEnabled());
        QCOMPARE(backend.startButtonText(), QString::fromUtf8("\u25B6  Start Ride"));
    }
};

QTEST_MAIN(TestRideDetailsBackend)
#include "tst_ridedetailsbackend.moc"
