#pragma once

#include "config/saveduserprofile.h"
#include "model/course.h"
#include "model/reallifevideo.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <unordered_map>

namespace velomira::util {

// One course estimate running in the background; finished comes on the main
// thread. A child of the estimator until its caller deletes it.
class RideEtaEstimationReply : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    std::chrono::seconds result() const { return m_result; }
    void setResult(std::chrono::seconds result) { m_result = result; }

signals:
    void finished(std::chrono::seconds estimatedRideTimeSeconds);

private:
    std::chrono::seconds m_result{0};
};

// How long a ride or a course takes the signed-in rider, found by riding it
// in one-second physics steps. Whole-ride estimates are cached per ride; the
// cache lives on the main thread. Call onUserLoginCompleted after a sign-in
// (the composition root connects the account handler's userLoginCompleted).
class RideEtaEstimator : public QObject
{
    Q_OBJECT

public:
    struct RideTimeCalculationParameters
    {
        double riderWeight = 80.0;
        double bikeWeight = 9.0;
        double maximumSpeed = 25.0;
    };

    // No simulation rides longer than this: a rider who cannot climb a slope
    // at 25 W would otherwise never arrive.
    static constexpr std::chrono::seconds kMaximumRideTime{48 * 60 * 60};

    using UserProfileProvider = std::function<velomira::config::FullUserProfile()>;

    explicit RideEtaEstimator(UserProfileProvider currentUserProfile, QObject* parent = nullptr);

    void clear();
    int calculatedRideTimeInSeconds(const velomira::model::RealLifeVideo& rlv);
    RideEtaEstimationReply* calculatedRideTimeInSeconds(const velomira::model::RealLifeVideo& rlv, const model::Course& course);
    RideEtaEstimationReply* calculatedRideTimeInSecondsForPower(const velomira::model::RealLifeVideo& rlv, const model::Course& course,
                                                                int power);

    static std::chrono::seconds calculateRideTimeInSecondsForCourse(const velomira::model::RealLifeVideo& rlv,
                                                                    const model::Course& course,
                                                                    RideTimeCalculationParameters parameters,
                                                                    double power);
    // power gets the time ridden before each step; an empty function throws.
    static std::chrono::seconds calculateRideTimeInForCourseWithVariablePower(
        const velomira::model::RealLifeVideo& rlv, const model::Course& course, const RideTimeCalculationParameters& parameters,
        std::function<double(std::chrono::milliseconds)> power);

public slots:
    void onUserLoginCompleted();

signals:
    void cleared();

private:
    // Hashes exactly what the ride's equality compares, so equal rides land
    // in one bucket.
    struct RideHash
    {
        std::size_t operator()(const velomira::model::RealLifeVideo& rlv) const;
    };

    UserProfileProvider m_currentUserProfile;
    std::unordered_map<velomira::model::RealLifeVideo, std::chrono::seconds, RideHash> m_cache;
};

} // namespace velomira::util

