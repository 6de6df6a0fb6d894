/*
 * Chooses weights by ride type and moves a rider's settings to and from a store. Saving and
 * loading expand the same list of rows, so a new row is stored and read back without a change
 * here.
 */
#include "config/usersimulationsettings.h"

#include <QSettings>

namespace velomira::config {

double UserSimulationSettings::bikeWeight(velomira::model::RideType rideType) const
{
    switch (rideType) {
    case velomira::model::RideType::MOUNTAIN_BIKE:
        return m_mountainBikeWeight;
    case velomira::model::RideType::GRAVEL:
        return m_gravelBikeWeight;
    // Any ride type without a case of its own is ridden on the road bike.
    default:
        return m_roadBikeWeight;
    }
}

double UserSimulationSettings::totalWeight(velomira::model::RideType rideType) const
{
    return m_userWeight + bikeWeight(rideType);
}

namespace {

// A key of the rider's own group or of one below it.
QString simulationKeyPath(const char* group, const char* key)
{
    // An empty group gives the bare key, "user.weight" for instance; otherwise the parts are
    // joined, as in "simulation/overrideFtp".
    return *group ? QLatin1String(group) + QLatin1Char('/') + QLatin1String(key) : QString::fromLatin1(key);
}

} // namespace

void UserSimulationSettings::save(QSettings& settings) const
{
#define VELOMIRA_SIMULATION_SAVE(Type, getter, withName, group, key, fallback, minimum, maximum, ...)                  \
    settings.setValue(simulationKeyPath(group, key), limited(m_##getter, minimum, maximum));
    VELOMIRA_SIMULATION_SETTINGS(VELOMIRA_SIMULATION_SAVE)
#undef VELOMIRA_SIMULATION_SAVE
}

UserSimulationSettings UserSimulationSettings::load(QSettings& settings)
{
    // The result starts from the defaults, and each row then replaces its member. A stored weight
    // that is not a number converts to 0 and is raised to the minimum, 45 kg for the rider.
    UserSimulationSettings result;
#define VELOMIRA_SIMULATION_LOAD(Type, getter, withName, group, key, fallback, minimum, maximum, ...)                  \
    result.m_##getter =                                                                                                \
        limited(settings.value(simulationKeyPath(group, key), Type(fallback)).value<Type>(), minimum, maximum);
    VELOMIRA_SIMULATION_SETTINGS(VELOMIRA_SIMULATION_LOAD)
#undef VELOMIRA_SIMULATION_LOAD
    return result;
}

} // namespace velomira::config
