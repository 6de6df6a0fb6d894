#pragma once

#include "model/activitysummary.h"
#include "model/course.h"
#include "model/reallifevideo.h"
#include "model/workout.h"

#include <vector>

namespace velomira::model {

// Everything a ride is started with, handed by value to the ride session.
// Nothing changes it once the session has it.
class RideStartModel {
public:
    RideStartModel();
    RideStartModel(const RealLifeVideo& rlv, const velomira::model::Course& course,
                   const std::vector<ActivitySummary>& competitors, bool hasPacerAtStart, int pacerPower,
                   bool loopRide, const velomira::model::Workout& workout);

    // The trainer follows the road.
    static RideStartModel forSimModeRide(const RealLifeVideo& rlv, const velomira::model::Course& course,
                                         const std::vector<ActivitySummary>& competitors, bool hasPacerAtStart,
                                         int pacerPower, bool loopRide);
    // A workout drives the trainer; there is no pacer.
    static RideStartModel forRideWithWorkout(const RealLifeVideo& rlv, const velomira::model::Course& course,
                                             const std::vector<ActivitySummary>& competitors, bool loopRide,
                                             const velomira::model::Workout& workout);

    RealLifeVideo rlv() const { return m_rlv; }
    velomira::model::Course course() const { return m_course; }
    const std::vector<ActivitySummary>& competitors() const { return m_competitors; }
    bool hasPacerAtStart() const { return m_hasPacerAtStart; }
    int pacerPower() const { return m_pacerPower; }
    bool loopRide() const { return m_loopRide; }
    velomira::model::Workout workout() const { return m_workout; }
    bool hasWorkout() const { return !m_workout.isEmpty(); }

    // Set by whoever builds the model, after construction: a ride-queue segment
    // after the first skips the warm-up; a ride from a training plan names its session (0 for none).
    bool skipWarmUp = false;
    int trainingSessionId = 0;

private:
    RealLifeVideo m_rlv;
    velomira::model::Course m_course;
    std::vector<ActivitySummary> m_competitors;
    bool m_hasPacerAtStart = false;
    int m_pacerPower = 0;
    bool m_loopRide = false;
    velomira::model::Workout m_workout;
};

} // namespace velomira::model
