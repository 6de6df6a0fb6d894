#include "config/usersimulationsettings.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

namespace velomira::config {

namespace {

// A value that is not a number counts as the minimum.
double atLeast(double value, double minimum)
{
    if (std::isnan(value))
        return minimum;
    return std::max(value, minimum);
}

int limitedDifficulty(int percent)
{
    return std::clamp(percent, 0, 150);
}

} // namespace

double UserSimulationSettings::bikeWeight(velomira::model::RideType rideType) const
{
    switch (rideType) {
    case velomira::model::RideType::MOUNTAIN_BIKE:
        return m_mountainBikeWeight;
    case velomira::model::RideType::GRAVEL:
        return m_gravelBikeWeight;
    default:
        return m_roadBikeWeight;
    }
}

double UserSimulationSettings::totalWeight(velomira::model::RideType rideType) const
{
    return m_userWeight + bikeWeight(rideType);
}

#define VELOMIRA_WITH(name, type, member)                                                                          \
    UserSimulationSettings UserSimulationSettings::name(type value) const                                          \
    {                                                                                                              \
        UserSimulationSettings copy = *this;                                                                       \
        copy.member = value;                                                                                       \
        return copy;                                                                                               \
    }

VELOMIRA_WITH(withUserWeight, double, m_userWeight)
VELOMIRA_WITH(withRoadBikeWeight, double, m_roadBikeWeight)
VELOMIRA_WITH(withGravelBikeWeight, double, m_gravelBikeWeight)
VELOMIRA_WITH(withMountainBikeWeight, double, m_mountainBikeWeight)
VELOMIRA_WITH(withMaximumUphillForSmartTrainer, double, m_maximumUphill)
VELOMIRA_WITH(withMaximumDownhillForSmartTrainer, double, m_maximumDownhill)
VELOMIRA_WITH(withPowerForElevationCorrection, int, m_powerForElevationCorrection)
VELOMIRA_WITH(withUserSuppliedFtp, int, m_userSuppliedFtp)
VELOMIRA_WITH(withUseUserSuppliedFtp, bool, m_useUserSuppliedFtp)
VELOMIRA_WITH(withUserSuppliedDefaultTargetPower, int, m_userSuppliedTargetPower)
VELOMIRA_WITH(withUseUserSuppliedTargetPower, bool, m_useUserSuppliedTargetPower)
VELOMIRA_WITH(withTacxNeoRoadFeelEnabled, bool, m_roadFeelEnabled)
VELOMIRA_WITH(withPacerSlopePowerFactor, double, m_pacerSlopePowerFactor)

#undef VELOMIRA_WITH

UserSimulationSettings UserSimulationSettings::withDifficultySetting(int percent) const
{
    UserSimulationSettings copy = *this;
    copy.m_difficultySetting = limitedDifficulty(percent);
    return copy;
}

void UserSimulationSettings::save(QSettings& settings) const
{
    settings.setValue(QStringLiteral("user.weight"), atLeast(m_userWeight, USER_WEIGHT_MINIMUM_KG));
    settings.setValue(QStringLiteral("bike.weight"), atLeast(m_roadBikeWeight, ROAD_BIKE_WEIGHT_MINIMUM_KG));
    settings.setValue(QStringLiteral("gravelbike.weight"), atLeast(m_gravelBikeWeight, GRAVEL_BIKE_WEIGHT_MINIMUM_KG));
    settings.setValue(QStringLiteral("mountainbike.weight"),
                      atLeast(m_mountainBikeWeight, MOUNTAIN_BIKE_WEIGHT_MINIMUM_KG));
    settings.beginGroup(QStringLiteral("simulation"));
    settings.setValue(QStringLiteral("maximumDownhillForSmartTrainer"), m_maximumDownhill);
    settings.setValue(QStringLiteral("maximumUphillForSmartTrainer"), m_maximumUphill);
    settings.setValue(QStringLiteral("difficultySetting"), m_difficultySetting);
    settings.setValue(QStringLiteral("powerForElevationCorrection"), m_powerForElevationCorrection);
    settings.setValue(QStringLiteral("overrideFtp"), m_userSuppliedFtp);
    settings.setValue(QStringLiteral("useOverrideFtp"), m_useUserSuppliedFtp);
    settings.setValue(QStringLiteral("overrideDefaultTargetPower"), m_userSuppliedTargetPower);
    settings.setValue(QStringLiteral("useOverrideDefaultTargetPower"), m_useUserSuppliedTargetPower);
    settings.setValue(QStringLiteral("tacxNeoRoadFeelEnabled"), m_roadFeelEnabled);
    settings.setValue(QStringLiteral("pacerSlopePowerFactor"), m_pacerSlopePowerFactor);
    settings.endGroup();
}

UserSimulationSettings UserSimulationSettings::load(QSettings& settings)
{
    UserSimulationSettings result;
    result.m_userWeight = atLeast(settings.value(QStringLiteral("user.weight"), 75.0).toDouble(), USER_WEIGHT_MINIMUM_KG);
    result.m_roadBikeWeight =
        atLeast(settings.value(QStringLiteral("bike.weight"), 8.0).toDouble(), ROAD_BIKE_WEIGHT_MINIMUM_KG);
    result.m_gravelBikeWeight =
        atLeast(settings.value(QStringLiteral("gravelbike.weight"), 9.0).toDouble(), GRAVEL_BIKE_WEIGHT_MINIMUM_KG);
    result.m_mountainBikeWeight =
        atLeast(settings.value(QStringLiteral("mountainbike.weight"), 12.0).toDouble(), MOUNTAIN_BIKE_WEIGHT_MINIMUM_KG);
    settings.beginGroup(QStringLiteral("simulation"));
    result.m_maximumDownhill = settings.value(QStringLiteral("maximumDownhillForSmartTrainer"), -25.0).toDouble();
    result.m_maximumUphill = settings.value(QStringLiteral("maximumUphillForSmartTrainer"), 25.0).toDouble();
    result.m_difficultySetting = limitedDifficulty(settings.value(QStringLiteral("difficultySetting"), 100).toInt());
    result.m_powerForElevationCorrection = settings.value(QStringLiteral("powerForElevationCorrection"), 0).toInt();
    result.m_userSuppliedFtp = settings.value(QStringLiteral("overrideFtp"), DEFAULT_FTP).toInt();
    result.m_useUserSuppliedFtp = settings.value(QStringLiteral("useOverrideFtp"), false).toBool();
    result.m_userSuppliedTargetPower = settings.value(QStringLiteral("overrideDefaultTargetPower"), DEFAULT_TARGET_POWER).toInt();
    result.m_useUserSuppliedTargetPower = settings.value(QStringLiteral("useOverrideDefaultTargetPower"), false).toBool();
    result.m_roadFeelEnabled = settings.value(QStringLiteral("tacxNeoRoadFeelEnabled"), true).toBool();
    result.m_pacerSlopePowerFactor = settings.value(QStringLiteral("pacerSlopePowerFactor"), 0.0).toDouble();
    settings.endGroup();
    return result;
}

} // namespace velomira::config
