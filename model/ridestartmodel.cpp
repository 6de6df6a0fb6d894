/*
 * Builds the bundle of values that a ride starts from. Both factories go through the full
 * constructor and differ in what they fix: one supplies an empty workout, the other rules out a
 * pacer. The public members skipWarmUp and trainingSessionId keep their defaults until the caller
 * sets them.
 */
#include "model/ridestartmodel.h"

namespace velomira::model {

RideStartModel::RideStartModel() : m_workout(velomira::model::Workout::createEmptyWorkout())
{
}

RideStartModel::RideStartModel(const RealLifeVideo& rlv, const velomira::model::Course& course,
                               const std::vector<ActivitySummary>& competitors, bool hasPacerAtStart, int pacerPower,
                               bool loopRide, const velomira::model::Workout& workout)
    : m_rlv(rlv), m_course(course), m_competitors(competitors), m_hasPacerAtStart(hasPacerAtStart),
      m_pacerPower(pacerPower), m_loopRide(loopRide), m_workout(workout)
{
}

RideStartModel RideStartModel::forSimModeRide(const RealLifeVideo& rlv, const velomira::model::Course& course,
                                              const std::vector<ActivitySummary>& competitors, bool hasPacerAtStart,
                                              int pacerPower, bool loopRide)
{
    return RideStartModel(rlv, course, competitors, hasPacerAtStart, pacerPower, loopRide,
                          velomira::model::Workout::createEmptyWorkout());
}

RideStartModel RideStartModel::forRideWithWorkout(const RealLifeVideo& rlv, const velomira::model::Course& course,
                                                  const std::vector<ActivitySummary>& competitors, bool loopRide,
                                                  const velomira::model::Workout& workout)
{
    // No pacer and 0 for its power. The workout is not checked here: if it is empty, hasWorkout()
    // returns false for this ride too.
    return RideStartModel(rlv, course, competitors, false, 0, loopRide, workout);
}

} // namespace velomira::model
