/*
 * Checks that a RideStartModel hands back what it was built from, for the default constructor, the
 * two factory functions and the full constructor. Small helpers build the same ride, workout and
 * competitor on every call, so a test can compare the model with a freshly built value. The
 * remaining tests cover the two fields that are set after construction and the data a model shares
 * with the ride passed to it.
 */
#include "model/ridestartmodel.h"

#include <QTest>

using velomira::model::ActivitySummary;
using velomira::model::Profile;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::RideStartModel;

using namespace std::chrono_literals;
using velomira::model::Course;
using velomira::model::Interval;
using velomira::model::Workout;

namespace {

// Has no videos, mappings or profile points, as the tests look only at the details. The name
// "Coast" is checked in simModeRide().
RealLifeVideo startModelRide()
{
    const RealLifeVideoDetails details(12, "control.vmrt", "Coast", "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f,
                                       false, false, RealLifeVideoFileType::WEB, QUrl(), false,
                                       velomira::model::RideType::ROAD, 25.0);
    return RealLifeVideo(details, {}, {}, {}, Profile(), {}, {}, {});
}

// Every call builds a new object, so comparing two results tests equality of content and not
// identity.
Workout someWorkout()
{
    return Workout::createLocalWorkout("Tempo", "", "", {},
                                       {Interval::createSteadyStateInterval(600s, 0.8, Interval::RELATIVE, 0, {})}, {});
}

// The id 5 is what fullConstructorCopiesEverything() looks for.
std::vector<ActivitySummary> oneCompetitor()
{
    return {ActivitySummary::builder().id(5).rlvName("Coast").rideDuration(100s).build()};
}

} // namespace

class TestRideStartModel : public QObject {
    Q_OBJECT

private slots:
    void defaults();
    void simModeRide();
    void rideWithWorkout();
    void fullConstructorCopiesEverything();
    void sessionFieldsAreSetAfterConstruction();
    void rideDataIsSharedWithTheCatalogue();
};

void TestRideStartModel::defaults()
{
    const RideStartModel model;
    QVERIFY(!model.rlv().isValid());
    QCOMPARE(int(model.course().type()), 0);
    QCOMPARE(model.course().id(), -1);
    QVERIFY(model.competitors().empty());
    QVERIFY(!model.hasPacerAtStart());
    QCOMPARE(model.pacerPower(), 0);
    QVERIFY(!model.loopRide());
    QVERIFY(!model.hasWorkout());
    // workout() may be called without a workout being set; it then gives an empty one.
    QVERIFY(model.workout().isEmpty());
    QVERIFY(!model.skipWarmUp);
    QCOMPARE(model.trainingSessionId, 0);
}

// This factory takes pacer settings but no workout, so hasWorkout() has to be false.
void TestRideStartModel::simModeRide()
{
    const Course course = Course::createLocalCourse("c", 100, 2000);
    const RideStartModel model =
        RideStartModel::forSimModeRide(startModelRide(), course, oneCompetitor(), true, 180, false);
    QVERIFY(model.hasPacerAtStart());
    QCOMPARE(model.pacerPower(), 180);
    QVERIFY(!model.loopRide());
    QVERIFY(!model.hasWorkout());
    QVERIFY(model.course() == course);
    QCOMPARE(model.competitors().size(), 1u);
    QCOMPARE(model.rlv().name(), QStringLiteral("Coast"));
}

// The counterpart takes a workout but no pacer, so the pacer is off and its power is 0. The fourth
// argument is the loop setting.
void TestRideStartModel::rideWithWorkout()
{
    const RideStartModel model =
        RideStartModel::forRideWithWorkout(startModelRide(), Course(), {}, true, someWorkout());
    QVERIFY(model.hasWorkout());
    QVERIFY(model.workout() == someWorkout());
    QVERIFY(!model.hasPacerAtStart());
    QCOMPARE(model.pacerPower(), 0);
    QVERIFY(model.loopRide());

    // hasWorkout() depends on the content: an empty workout counts as none, even when it came
    // through this factory.
    const RideStartModel emptyWorkout =
        RideStartModel::forRideWithWorkout(startModelRide(), Course(), {}, false, Workout::createEmptyWorkout());
    QVERIFY(!emptyWorkout.hasWorkout());
}

// Only the full constructor can combine a pacer with a workout, so this is the test that sets both
// at once.
void TestRideStartModel::fullConstructorCopiesEverything()
{
    const RideStartModel model(startModelRide(), Course::createCompleteDistanceCourse("all", 5000), oneCompetitor(),
                               true, 250, true, someWorkout());
    QCOMPARE(model.course().end(), 5000.0);
    QCOMPARE(model.competitors().front().id(), 5);
    QVERIFY(model.hasPacerAtStart());
    QCOMPARE(model.pacerPower(), 250);
    QVERIFY(model.loopRide());
    QVERIFY(model.hasWorkout());
    // The constructor has no parameters for these two, so they keep their defaults.
    QVERIFY(!model.skipWarmUp);
    QCOMPARE(model.trainingSessionId, 0);
}

void TestRideStartModel::sessionFieldsAreSetAfterConstruction()
{
    RideStartModel second = RideStartModel::forSimModeRide(startModelRide(), Course(), {}, false, 0, false);
    second.skipWarmUp = true;
    second.trainingSessionId = 77;
    // Both fields must survive copying, or a model passed by value would lose its session.
    const RideStartModel copy = second;
    QVERIFY(copy.skipWarmUp);
    QCOMPARE(copy.trainingSessionId, 77);
}

// Copies of a RealLifeVideo share their data. Marking the caller's copy as a favorite after the
// model was built is therefore visible through the model; a deep copy would break this.
void TestRideStartModel::rideDataIsSharedWithTheCatalogue()
{
    RealLifeVideo catalogueCopy = startModelRide();
    const RideStartModel model = RideStartModel::forSimModeRide(catalogueCopy, Course(), {}, false, 0, false);
    catalogueCopy.setFavorite(true);
    QVERIFY(model.rlv().isFavorite());
}

// No display is needed, since the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TestRideStartModel)
#include "tst_ridestartmodel.moc"
