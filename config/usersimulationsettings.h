#pragma once

#include "model/ridephysics.h"

class QSettings;

namespace velomira::config {

// What the ride simulation and the trainer control know about one rider.
class UserSimulationSettings
{
public:
    static constexpr double USER_WEIGHT_MINIMUM_KG = 45.0;
    static constexpr double ROAD_BIKE_WEIGHT_MINIMUM_KG = 6.8;
    static constexpr double GRAVEL_BIKE_WEIGHT_MINIMUM_KG = 7.5;
    static constexpr double MOUNTAIN_BIKE_WEIGHT_MINIMUM_KG = 7.5;
    static constexpr double USER_WEIGHT_KILOGRAMS_DEFAULT = 75.0;
    static constexpr double DEFAULT_UP_AND_DOWNHILL_CAPS = 25.0;
    static constexpr int DEFAULT_DIFFICULTY_SETTING = 100;
    static constexpr int DEFAULT_POWER_FOR_ELEVATION_CORRECTION = 0;
    static constexpr int DEFAULT_FTP = 220;
    static constexpr int DEFAULT_TARGET_POWER = 176;
    static constexpr double DEFAULT_PACER_SLOPE_POWER_FACTOR = 0.0;

    UserSimulationSettings() = default;

    double userWeight() const { return m_userWeight; }
    double roadBikeWeight() const { return m_roadBikeWeight; }
    double gravelBikeWeight() const { return m_gravelBikeWeight; }
    double mountainBikeWeight() const { return m_mountainBikeWeight; }
    double maximumUphillForSmartTrainer() const { return m_maximumUphill; }
    double maximumDownhillForSmartTrainer() const { return m_maximumDownhill; }
    int difficultySetting() const { return m_difficultySetting; }
    int powerForElevationCorrection() const { return m_powerForElevationCorrection; }
    int userSuppliedFtp() const { return m_userSuppliedFtp; }
    bool useUserSuppliedFtp() const { return m_useUserSuppliedFtp; }
    int userSuppliedDefaultTargetPower() const { return m_userSuppliedTargetPower; }
    bool useUserSuppliedDefaultTargetPower() const { return m_useUserSuppliedTargetPower; }
    bool tacxNeoRoadFeelEnabled() const { return m_roadFeelEnabled; }
    double pacerSlopePowerFactor() const { return m_pacerSlopePowerFactor; }

    double bikeWeight(velomira::model::RideType rideType) const;
    double totalWeight(velomira::model::RideType rideType) const;

    UserSimulationSettings withUserWeight(double kg) const;
    UserSimulationSettings withRoadBikeWeight(double kg) const;
    UserSimulationSettings withGravelBikeWeight(double kg) const;
    UserSimulationSettings withMountainBikeWeight(double kg) const;
    UserSimulationSettings withMaximumUphillForSmartTrainer(double percent) const;
    UserSimulationSettings withMaximumDownhillForSmartTrainer(double percent) const;
    UserSimulationSettings withDifficultySetting(int percent) const;
    UserSimulationSettings withPowerForElevationCorrection(int percent) const;
    UserSimulationSettings withUserSuppliedFtp(int watts) const;
    UserSimulationSettings withUseUserSuppliedFtp(bool use) const;
    UserSimulationSettings withUserSuppliedDefaultTargetPower(int watts) const;
    UserSimulationSettings withUseUserSuppliedTargetPower(bool use) const;
    UserSimulationSettings withTacxNeoRoadFeelEnabled(bool enabled) const;
    UserSimulationSettings withPacerSlopePowerFactor(double factor) const;

    // Both work in the settings object's current group, which they leave as
    // they found it.
    void save(QSettings& settings) const;
    static UserSimulationSettings load(QSettings& settings);

private:
    double m_userWeight = USER_WEIGHT_KILOGRAMS_DEFAULT;
    double m_roadBikeWeight = 8.0;
    double m_gravelBikeWeight = 9.0;
    double m_mountainBikeWeight = 12.0;
    double m_maximumUphill = DEFAULT_UP_AND_DOWNHILL_CAPS;
    double m_maximumDownhill = -DEFAULT_UP_AND_DOWNHILL_CAPS;
    int m_difficultySetting = DEFAULT_DIFFICULTY_SETTING;
    int m_powerForElevationCorrection = DEFAULT_POWER_FOR_ELEVATION_CORRECTION;
    int m_userSuppliedFtp = DEFAULT_FTP;
    bool m_useUserSuppliedFtp = false;
    int m_userSuppliedTargetPower = DEFAULT_TARGET_POWER;
    bool m_useUserSuppliedTargetPower = false;
    bool m_roadFeelEnabled = true;
    double m_pacerSlopePowerFactor = DEFAULT_PACER_SLOPE_POWER_FACTOR;
};

} // namespace velomira::config
