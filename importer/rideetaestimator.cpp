/*
 * Works out riding times by stepping a physics model along a course, one second at a time, until
 * the end is passed. Whole-ride requests answer at once and are cached, while course requests run
 * on the thread pool and answer through a reply object; both end in the same simulate function.
 * Profile values are fetched on the calling thread before the work starts, so the background task
 * holds copies only. The cache key is the ride alone, not the rider, so cached times must be
 * dropped when another user signs in.
 */
#include "importer/rideetaestimator.h"

#include "model/ridephysics.h"

#include <QFutureWatcher>
#include <QHash>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <functional>

using velomira::config::FullUserProfile;
using velomira::model::Profile;
using velomira::model::RealLifeVideo;

namespace velomira::util {

namespace {

constexpr double kMinimumPower = 25.0;
constexpr double kDefaultPower = 220.0;
constexpr std::chrono::milliseconds kStep{1000};

std::chrono::seconds simulate(const RealLifeVideo& rlv, const model::Course& course,
                              const RideEtaEstimator::RideTimeCalculationParameters& parameters,
                              const std::function<double(std::chrono::milliseconds)>& power)
{
    // Without this check the loop below, which runs its body before testing, would count one
    // second for an empty course and run to the step limit for an infinite end.
    if (!std::isfinite(course.start()) || !std::isfinite(course.end()) || !(course.end() > course.start()))
        return std::chrono::seconds(0);
    const model::RoadSectionLookup sections(rlv.roadSections());
    const double mass = parameters.riderWeight + parameters.bikeWeight;
    const Profile& profile = rlv.profile();
    double speed = 0.0;
    double distance = course.start();
    std::chrono::milliseconds ridden{0};
    // The limit in seconds serves as a step count because kStep is one second: 48 hours are 172800
    // steps. The return value rests on the same equality, so a different kStep needs a conversion
    // in both places.
    const std::int64_t maximumSteps = RideEtaEstimator::kMaximumRideTime.count();
    std::int64_t steps = 0;
    do {
        // The floor is the first argument, and std::max returns that one when the comparison
        // fails, so a NaN from the power function also becomes 25 W.
        const double stepPower = std::max(kMinimumPower, power(ridden));
        // Slope and rolling resistance are read where the step starts, so a change within the step
        // takes effect in the next one. Speed carries over from step to step, beginning at
        // standstill.
        const auto result = model::calculateSpeed(kStep, speed, mass, stepPower, profile.slopeForDistance(distance),
                                                  sections.sectionForDistance(distance).crr(), rlv.rideType(),
                                                  parameters.maximumSpeed);
        speed = result.speed;
        distance += result.distance;
        ridden += kStep;
        ++steps;
    } while (course.end() > distance && steps < maximumSteps);
    // Whole steps are counted, so a course that ends partway through a second is charged the full
    // second.
    return std::chrono::seconds(steps);
}

} // namespace

std::size_t RideEtaEstimator::RideHash::operator()(const RealLifeVideo& rlv) const
{
    // The factors keep equal parts from cancelling out: without them a ride whose description
    // repeats its name would contribute zero for both.
    return qHash(rlv.name(), 0) ^ (qHash(rlv.description(), 0) * 2) ^ (std::size_t(rlv.fileType()) * 4);
}

RideEtaEstimator::RideEtaEstimator(UserProfileProvider currentUserProfile, QObject* parent)
    : QObject(parent), m_currentUserProfile(std::move(currentUserProfile))
{
    m_cache.max_load_factor(1.0f);
}

// Estimates depend on the rider's FTP and weights, so those of the previous user must go. Unlike
// clear(), this does not emit cleared.
void RideEtaEstimator::onUserLoginCompleted()
{
    m_cache.clear();
}

void RideEtaEstimator::clear()
{
    m_cache.clear();
    // The zero timer emits cleared from the event loop, after the caller has returned, and not at
    // all if the estimator is destroyed first.
    QTimer::singleShot(0, this, &RideEtaEstimator::cleared);
}

int RideEtaEstimator::calculatedRideTimeInSeconds(const RealLifeVideo& rlv)
{
    const auto cached = m_cache.find(rlv);
    if (cached != m_cache.end())
        return int(cached->second.count());
    // The profile is fetched on a cache miss only; a hit returns before the provider is called.
    const FullUserProfile profile = m_currentUserProfile();
    const auto settings = profile.savedUserProfile().simulationSettings();
    const int ftp = profile.ftp();
    const auto course = model::Course::createCustomCourseWithStartAndEnd(0, rlv.totalDistance());
    double power = kDefaultPower;
    RideTimeCalculationParameters parameters{80.0, 9.0, rlv.maximumSpeed()};
    // Without an FTP the default power and weights stay in use, even if the profile holds weights.
    // Otherwise the corrected FTP is cut to a whole number before 80 percent is taken: FTP 200
    // with a correction of 25 gives 1.25 * 200 = 250, then 200 W.
    if (ftp > 0) {
        const double correction = settings.powerForElevationCorrection() * 0.01 + 1.0;
        power = int(correction * ftp) * 0.8;
        parameters = {settings.userWeight(), settings.bikeWeight(rlv.rideType()), rlv.maximumSpeed()};
    }
    const auto estimate = calculateRideTimeInSecondsForCourse(rlv, course, parameters, power);
    // An invalid ride equals no key, so it would only pile up in the cache.
    if (rlv.isValid())
        m_cache.emplace(rlv, estimate);
    return int(estimate.count());
}

RideEtaEstimationReply* RideEtaEstimator::calculatedRideTimeInSeconds(const RealLifeVideo& rlv,
                                                                      const model::Course& course)
{
    // Here the 80 percent is cut to a whole number first and the correction follows in the called
    // method. FTP 201 with a correction of 25 gives 160, then 200 W. An FTP of 0 passes 0, which
    // selects the defaults there.
    return calculatedRideTimeInSecondsForPower(rlv, course, int(m_currentUserProfile().ftp() * 0.8));
}

RideEtaEstimationReply* RideEtaEstimator::calculatedRideTimeInSecondsForPower(const RealLifeVideo& rlv,
                                                                              const model::Course& course, int power)
{
    auto* watcher = new QFutureWatcher<std::chrono::seconds>();
    auto* reply = new RideEtaEstimationReply(this);
    // Connected before setFuture, so a task that ends quickly cannot finish unnoticed. With reply
    // as the context object, the lambda is not run once the reply is gone. The result is stored
    // before the signal, so slots can also read it through result().
    connect(watcher, &QFutureWatcher<std::chrono::seconds>::finished, reply, [watcher, reply] {
        reply->setResult(watcher->result());
        emit reply->finished(reply->result());
        watcher->deleteLater();
    });
    // A reply deleted before its answer must not leave the watcher behind.
    connect(reply, &QObject::destroyed, watcher, &QObject::deleteLater);

    const auto settings = m_currentUserProfile().savedUserProfile().simulationSettings();
    double riderPower = kDefaultPower;
    RideTimeCalculationParameters parameters{80.0, 9.0, rlv.maximumSpeed()};
    if (power > 0) {
        riderPower = int((settings.powerForElevationCorrection() * 0.01 + 1.0) * power);
        parameters = {settings.userWeight(), settings.bikeWeight(rlv.rideType()), rlv.maximumSpeed()};
    }
    // Everything is captured by value and the called function is static, so the task does not
    // touch the estimator, which may be destroyed while it runs.
    watcher->setFuture(QtConcurrent::run([rlv, course, parameters, riderPower] {
        return calculateRideTimeInSecondsForCourse(rlv, course, parameters, riderPower);
    }));
    return reply;
}

std::chrono::seconds RideEtaEstimator::calculateRideTimeInSecondsForCourse(const RealLifeVideo& rlv,
                                                                           const model::Course& course,
                                                                           RideTimeCalculationParameters parameters,
                                                                           double power)
{
    return simulate(rlv, course, parameters, [power](std::chrono::milliseconds) { return power; });
}

std::chrono::seconds RideEtaEstimator::calculateRideTimeInForCourseWithVariablePower(
    const RealLifeVideo& rlv, const model::Course& course, const RideTimeCalculationParameters& parameters,
    std::function<double(std::chrono::milliseconds)> power)
{
    // Checked up front, so an empty function throws even for a course that simulate would answer
    // with zero before asking for any power.
    if (!power)
        throw std::bad_function_call();
    return simulate(rlv, course, parameters, power);
}

} // namespace velomira::util
