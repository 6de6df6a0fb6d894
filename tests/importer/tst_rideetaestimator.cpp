/*
 * Compares the times given by an estimator with times from the static simulation, so the tests
 * check which power, weights and course the estimator chooses instead of fixed numbers of seconds.
 * The rider in m_rider reaches the estimator through a provider function, and a test can change
 * the rider while the estimator lives. Whole-ride estimates are returned directly and cached,
 * while course estimates come through a reply that finishes in the event loop. Other tests give
 * the simulation unusual input, such as infinite courses or zero power.
 */
#include "importer/rideetaestimator.h"

#include "etafixtures.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using velomira::config::ApiUserProfile;
using velomira::config::FullUserProfile;
using velomira::model::RealLifeVideo;
using velomira::config::SavedUserProfile;

using velomira::config::UserSimulationSettings;
using velomira::model::Course;
using velomira::util::RideEtaEstimationReply;
using velomira::util::RideEtaEstimator;
using Parameters = RideEtaEstimator::RideTimeCalculationParameters;

namespace {

// The weights 100 and 12 differ from the 80 and 9 expected for the default rider, so a time shows
// which pair was used. An ftp of 0 means a rider without one, although the flag to use it stays
// set.
FullUserProfile rider(int ftp, int correction = 0, double weight = 100.0)
{
    auto settings = UserSimulationSettings()
                        .withUserWeight(weight)
                        .withRoadBikeWeight(12.0)
                        .withPowerForElevationCorrection(correction)
                        .withUserSuppliedFtp(ftp)
                        .withUseUserSuppliedFtp(true);
    return FullUserProfile(ApiUserProfile(), SavedUserProfile(QStringLiteral("r@example.org"), QStringLiteral("sub"),
                                                              QString(), QImage(), settings));
}

// Gives the reference time. The power is passed as finally ridden, with the 80 % share and the
// correction already worked in by the caller.
std::chrono::seconds constant(const RealLifeVideo& ride, const Course& course, Parameters parameters, double power)
{
    return RideEtaEstimator::calculateRideTimeInSecondsForCourse(ride, course, parameters, power);
}

Course whole(const RealLifeVideo& ride)
{
    return Course::createCustomCourseWithStartAndEnd(0, ride.totalDistance());
}

} // namespace

class TestRideEtaEstimator : public QObject
{
    Q_OBJECT

private:
    FullUserProfile m_rider;
    // The function reads m_rider at each call, not once when the estimator is made. It holds this,
    // so the estimator must not outlive the test object.
    RideEtaEstimator::UserProfileProvider provider()
    {
        return [this] { return m_rider; };
    }

private slots:
    void wholeRide_data()
    {
        QTest::addColumn<int>("ftp");
        QTest::addColumn<int>("correction");
        QTest::addColumn<double>("power");
        QTest::addColumn<bool>("ownWeights");
        QTest::newRow("no FTP rides the default rider") << 0 << 10 << 220.0 << false;
        // 80 % of 250 W is 200 W, and the correction of 10 % makes it 220 W.
        QTest::newRow("FTP 250 with 10 % correction") << 250 << 10 << 220.0 << true;
        // The column holds 1 × 0.8 = 0.8 W, and wholeRide() raises it to 25 W for the expected
        // time.
        QTest::newRow("FTP 1 is raised to 25 W") << 1 << 0 << 0.8 << true;
    }

    void wholeRide()
    {
        QFETCH(int, ftp);
        QFETCH(int, correction);
        QFETCH(double, power);
        QFETCH(bool, ownWeights);
        m_rider = rider(ftp, correction);
        RideEtaEstimator estimator(provider());
        const RealLifeVideo ride = fixtures::etaRide(QStringLiteral("Hills"), 1, 8000);
        const Parameters parameters = ownWeights ? Parameters{100.0, 12.0, 25.0} : Parameters{80.0, 9.0, 25.0};
        const auto expected = constant(ride, whole(ride), parameters, std::max(25.0, power));
        // Without this check, two times of 0 would pass as equal.
        QVERIFY(expected.count() > 0);
        QCOMPARE(estimator.calculatedRideTimeInSeconds(ride), int(expected.count()));
    }

    void courseEstimates_data()
    {
        QTest::addColumn<int>("power"); // -1: at 80 % of FTP
        QTest::addColumn<double>("ridden");
        QTest::addColumn<bool>("ownWeights");
        QTest::newRow("80 % of FTP 250 with 10 %") << -1 << 220.0 << true;
        // A given power is not reduced to 80 % but is still corrected: 150 × 1.1 = 165 W.
        QTest::newRow("given power with 10 %") << 150 << 165.0 << true;
        // Power 0 brings the default weights as well, although this rider has an FTP and weights
        // of his own.
        QTest::newRow("power 0 takes the defaults") << 0 << 220.0 << false;
    }

    void courseEstimates()
    {
        QFETCH(int, power);
        QFETCH(double, ridden);
        QFETCH(bool, ownWeights);
        m_rider = rider(250, 10);
        RideEtaEstimator estimator(provider());
        const RealLifeVideo ride = fixtures::etaRide(QStringLiteral("Hills"), 1, 8000);
        const Course course = Course::createCustomLocalCourse(QStringLiteral("Middle"), 1500, 6500);
        RideEtaEstimationReply* reply = power < 0 ? estimator.calculatedRideTimeInSeconds(ride, course)
                                                  : estimator.calculatedRideTimeInSecondsForPower(ride, course, power);
        QCOMPARE(reply->parent(), &estimator);
        // The spy is attached after the estimate was requested, so the reply may finish only from
        // the event loop. The time is then available both from the signal and from result().
        QSignalSpy finished(reply, &RideEtaEstimationReply::finished);
        QVERIFY(finished.wait());
        const Parameters parameters = ownWeights ? Parameters{100.0, 12.0, 25.0} : Parameters{80.0, 9.0, 25.0};
        const auto expected = constant(ride, course, parameters, ridden);
        QCOMPARE(finished.at(0).at(0).value<std::chrono::seconds>(), expected);
        QCOMPARE(reply->result(), expected);
        // As the parent, the estimator would delete the reply in the end. Deleting it earlier is
        // allowed, because a destroyed QObject removes itself from its parent.
        delete reply;
    }

    void emptyCourseTakesNoTime()
    {
        m_rider = rider(250);
        RideEtaEstimator estimator(provider());
        const RealLifeVideo ride = fixtures::etaRide(QStringLiteral("Hills"), 1, 8000);
        // Start and end are equal, so there is nothing to ride, yet the reply still has to finish,
        // with 0 seconds. It is left for its parent, the estimator, to delete.
        auto* reply = estimator.calculatedRideTimeInSecondsForPower(
            ride, Course::createCustomLocalCourse(QStringLiteral("Point"), 3000, 3000), 200);
        QSignalSpy finished(reply, &RideEtaEstimationReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(finished.at(0).at(0).value<std::chrono::seconds>(), std::chrono::seconds(0));
        QCOMPARE(estimator.calculatedRideTimeInSeconds(fixtures::etaRide(QStringLiteral("Nothing"), 2, 0)), 0);
    }

    void variablePower()
    {
        const RealLifeVideo ride = fixtures::etaRide(QStringLiteral("Hills"), 1, 3000);
        const Parameters parameters{75.0, 8.0, 25.0};
        // A power of 0 W is ridden as 25 W, the third value of the parameters, so the simulation
        // does not stall when the function gives nothing.
        QCOMPARE(RideEtaEstimator::calculateRideTimeInForCourseWithVariablePower(
                     ride, whole(ride), parameters, [](std::chrono::milliseconds) { return 0.0; }),
                 constant(ride, whole(ride), parameters, 25.0));

        // Collects the times for which the simulation asks the power. It starts at 0, and the
        // third question at 2000 ms shows steps of one second.
        std::vector<std::chrono::milliseconds> asked;
        RideEtaEstimator::calculateRideTimeInForCourseWithVariablePower(
            ride, whole(ride), parameters, [&asked](std::chrono::milliseconds time) {
                asked.push_back(time);
                return 300.0;
            });
        QVERIFY(asked.size() > 3);
        QCOMPARE(asked[0], std::chrono::milliseconds(0));
        QCOMPARE(asked[2], std::chrono::milliseconds(2000));
        // The {} makes an empty std::function. It is called like any other, and the exception it
        // throws reaches the caller.
        QVERIFY_THROWS_EXCEPTION(std::bad_function_call,
                                 RideEtaEstimator::calculateRideTimeInForCourseWithVariablePower(
                                     ride, whole(ride), parameters, {}));
    }

    void boundedSimulation_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<qint64>("seconds");
        const double inf = std::numeric_limits<double>::infinity();
        // A course whose start or end is not a finite number cannot be ridden to its end, so the
        // result is 0 and the simulation does not loop.
        QTest::newRow("infinite end") << 0.0 << inf << qint64(0);
        QTest::newRow("not-a-number end") << 0.0 << std::nan("") << qint64(0);
        QTest::newRow("infinite start") << -inf << 1000.0 << qint64(0);
        // The limit is 48 × 3600 = 172800 seconds. Even at 100 units of distance a second, 1e9
        // would take 10,000,000 seconds, so the time is cut off there.
        QTest::newRow("beyond 48 hours") << 0.0 << 1e9 << qint64(48 * 3600);
    }

    void boundedSimulation()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(qint64, seconds);
        const RealLifeVideo ride = fixtures::etaRide(QStringLiteral("Hills"), 1, 3000);
        const auto course = Course::createCustomCourseWithStartAndEnd(start, end);
        QCOMPARE(constant(ride, course, Parameters{}, 200.0).count(), seconds);
    }

    void cacheFollowsClearAndSignIn()
    {
        m_rider = rider(0);
        RideEtaEstimator estimator(provider());
        QSignalSpy cleared(&estimator, &RideEtaEstimator::cleared);
        const RealLifeVideo ride = fixtures::etaRide(QStringLiteral("Hills"), 1, 8000);
        const int atDefault = estimator.calculatedRideTimeInSeconds(ride);

        // The new rider has no effect yet, because the estimate for this ride is still in the
        // cache.
        m_rider = rider(400);
        QCOMPARE(estimator.calculatedRideTimeInSeconds(ride), atDefault);

        // clear() drops the estimates at once but emits cleared later, from the event loop, hence
        // the count of 0 here and the wait further down.
        estimator.clear();
        QCOMPARE(cleared.count(), 0);
        // Now 400 × 0.8 = 320 W is used, which gives a shorter time even with the heavier rider
        // and bicycle.
        const int faster = estimator.calculatedRideTimeInSeconds(ride);
        QVERIFY(faster < atDefault);
        QVERIFY(cleared.wait());

        // Signing in drops the estimates too, or the faster time for FTP 400 would be returned
        // here.
        m_rider = rider(0);
        estimator.onUserLoginCompleted();
        QCOMPARE(estimator.calculatedRideTimeInSeconds(ride), atDefault);
        QCOMPARE(cleared.count(), 1);
    }

    void equalRidesShareOneEstimate()
    {
        m_rider = rider(0);
        RideEtaEstimator estimator(provider());
        // Equal by name, description and file type, whatever their ids and profiles.
        const RealLifeVideo first = fixtures::etaRide(QStringLiteral("Twin"), 1, 8000);
        const RealLifeVideo second = fixtures::etaRide(QStringLiteral("Twin"), 2, 2000);
        QVERIFY(first == second);
        const int estimate = estimator.calculatedRideTimeInSeconds(first);
        // The second ride is much shorter, 2000 against 8000, but it finds the estimate of the
        // first because the two compare equal. The order matters: asked first, the second would
        // give both its own shorter time.
        QCOMPARE(estimator.calculatedRideTimeInSeconds(second), estimate);

        // This ride has the name of the twins but does not count as equal to them, so it gets an
        // estimate of its own.
        const RealLifeVideo other = fixtures::etaRide(QStringLiteral("Twin"), 1, 2000, 3.0, QStringLiteral("short"));
        QVERIFY(estimator.calculatedRideTimeInSeconds(other) < estimate);
        // A default-constructed ride is accepted and takes no time.
        QCOMPARE(estimator.calculatedRideTimeInSeconds(RealLifeVideo()), 0);
    }
};

QTEST_GUILESS_MAIN(TestRideEtaEstimator)
#include "tst_rideetaestimator.moc"
