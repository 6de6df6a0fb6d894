#pragma once

#include "model/ridephysics.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <type_traits>

class QSettings;

namespace velomira::config {

// A bound that a stored setting does not have.
struct NoLimit
{};
inline constexpr NoLimit noLimit;

// Brings a setting's value inside its range; a number that is not one counts as the minimum.
template <typename T, typename Minimum, typename Maximum>
T limited(T value, Minimum minimum, Maximum maximum)
{
    if constexpr (!std::is_same_v<Minimum, NoLimit>) {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(value))
                return T(minimum);
        }
        value = std::max(value, T(minimum));
    }
    if constexpr (!std::is_same_v<Maximum, NoLimit>)
        value = std::min(value, T(maximum));
    return value;
}

// The rider's simulation settings, each declared once by one row:
//   X(Type, getter, with-er, "group", "key", default, minimum, maximum[, PaneType, pane property, pane setter])
// From the rows come the members, getters and with-ers of UserSimulationSettings, its load() and
// save(), and the properties of the pane named by the list (ridudegui/settings/settingspane.h),
// which shows the value as PaneType. A value outside [minimum, maximum] is brought inside by the
// with-er, on load and on save. The key stays as riders' files hold it; "" is the rider's own group.

// Shown by the Rider Profile pane in forms of its own (the display unit, the slider's steps).
#define VELOMIRA_SIMULATION_OWN_FORM_SETTINGS(X)                                                                       \
    X(double, userWeight, withUserWeight, "", "user.weight", USER_WEIGHT_KILOGRAMS_DEFAULT, USER_WEIGHT_MINIMUM_KG,    \
      noLimit)                                                                                                         \
    X(double, roadBikeWeight, withRoadBikeWeight, "", "bike.weight", 8.0, ROAD_BIKE_WEIGHT_MINIMUM_KG, noLimit)        \
    X(double, gravelBikeWeight, withGravelBikeWeight, "", "gravelbike.weight", 9.0, GRAVEL_BIKE_WEIGHT_MINIMUM_KG,     \
      noLimit)                                                                                                         \
    X(double, mountainBikeWeight, withMountainBikeWeight, "", "mountainbike.weight", 12.0,                             \
      MOUNTAIN_BIKE_WEIGHT_MINIMUM_KG, noLimit)                                                                        \
    X(double, pacerSlopePowerFactor, withPacerSlopePowerFactor, "simulation", "pacerSlopePowerFactor",                 \
      DEFAULT_PACER_SLOPE_POWER_FACTOR, noLimit, noLimit)

// The Rider Profile pane's FTP override.
#define VELOMIRA_RIDER_PROFILE_SETTINGS(X)                                                                             \
    X(int, userSuppliedFtp, withUserSuppliedFtp, "simulation", "overrideFtp", DEFAULT_FTP, noLimit, noLimit, int,      \
      userSuppliedFtp, setUserSuppliedFtp)                                                                             \
    X(bool, useUserSuppliedFtp, withUseUserSuppliedFtp, "simulation", "useOverrideFtp", false, noLimit, noLimit, bool, \
      useUserSuppliedFtp, setUseUserSuppliedFtp)

// The Trainer pane: the slope limits (whole percents on the pane), difficulty, ERG target and road feel.
#define VELOMIRA_TRAINER_SETTINGS(X)                                                                                   \
    X(double, maximumUphillForSmartTrainer, withMaximumUphillForSmartTrainer, "simulation",                            \
      "maximumUphillForSmartTrainer", DEFAULT_UP_AND_DOWNHILL_CAPS, noLimit, noLimit, int, maxUphill, setMaxUphill)    \
    X(double, maximumDownhillForSmartTrainer, withMaximumDownhillForSmartTrainer, "simulation",                        \
      "maximumDownhillForSmartTrainer", -DEFAULT_UP_AND_DOWNHILL_CAPS, noLimit, noLimit, int, maxDownhill,             \
      setMaxDownhill)                                                                                                  \
    X(int, difficultySetting, withDifficultySetting, "simulation", "difficultySetting", DEFAULT_DIFFICULTY_SETTING, 0, \
      150, int, difficultySetting, setDifficultySetting)                                                               \
    X(bool, useUserSuppliedDefaultTargetPower, withUseUserSuppliedTargetPower, "simulation",                           \
      "useOverrideDefaultTargetPower", false, noLimit, noLimit, bool, useUserSuppliedTargetPower,                      \
      setUseUserSuppliedTargetPower)                                                                                   \
    X(int, userSuppliedDefaultTargetPower, withUserSuppliedDefaultTargetPower, "simulation",                           \
      "overrideDefaultTargetPower", DEFAULT_TARGET_POWER, noLimit, noLimit, int, userSuppliedTargetPower,              \
      setUserSuppliedTargetPower)                                                                                      \
    X(bool, tacxNeoRoadFeelEnabled, withTacxNeoRoadFeelEnabled, "simulation", "tacxNeoRoadFeelEnabled", true, noLimit, \
      noLimit, bool, tacxNeoRoadFeelEnabled, setTacxNeoRoadFeelEnabled)                                                \
    X(int, powerForElevationCorrection, withPowerForElevationCorrection, "simulation", "powerForElevationCorrection",  \
      DEFAULT_POWER_FOR_ELEVATION_CORRECTION, noLimit, noLimit, int, powerForElevationCorrection,                      \
      setPowerForElevationCorrection)

#define VELOMIRA_SIMULATION_SETTINGS(X)                                                                                \
    VELOMIRA_SIMULATION_OWN_FORM_SETTINGS(X) VELOMIRA_RIDER_PROFILE_SETTINGS(X) VELOMIRA_TRAINER_SETTINGS(X)

// What the ride simulation and the trainer control know about one rider.
class UserSimulationSettings
{
public:
    static constexpr double USER_WEIGHT_MINIMUM_KG = 45.0;
    static constexpr double ROAD_BIKE_WEIGHT_MINIMUM_KG = 6.8;
    static constexpr double GRAVEL_BIKE_WEIGHT_MINIMUM_KG = 7.5;
    static constexpr double MOUNTAIN_BIKE_WEIGHT_MINIMUM_KG = 7.5;
    // The most a box that edits a weight takes, in kilograms whatever unit it shows:
    // the store itself keeps any weight above the minimum.
    static constexpr double USER_WEIGHT_MAXIMUM_KG = 400.0;
    static constexpr double ROAD_BIKE_WEIGHT_MAXIMUM_KG = 60.0;
    static constexpr double GRAVEL_BIKE_WEIGHT_MAXIMUM_KG = 99.0;
    static constexpr double MOUNTAIN_BIKE_WEIGHT_MAXIMUM_KG = 99.0;
    static constexpr double USER_WEIGHT_KILOGRAMS_DEFAULT = 75.0;
    static constexpr double DEFAULT_UP_AND_DOWNHILL_CAPS = 25.0;
    static constexpr int DEFAULT_DIFFICULTY_SETTING = 100;
    static constexpr int DEFAULT_POWER_FOR_ELEVATION_CORRECTION = 0;
    static constexpr int DEFAULT_FTP = 220;
    static constexpr int DEFAULT_TARGET_POWER = 176;
    static constexpr double DEFAULT_PACER_SLOPE_POWER_FACTOR = 0.0;

    UserSimulationSettings() = default;

#define VELOMIRA_SIMULATION_ACCESSORS(Type, getter, withName, group, key, fallback, minimum, maximum, ...)             \
    Type getter() const                                                                                                \
    {                                                                                                                  \
        return m_##getter;                                                                                             \
    }                                                                                                                  \
    UserSimulationSettings withName(Type value) const                                                                  \
    {                                                                                                                  \
        UserSimulationSettings copy = *this;                                                                           \
        copy.m_##getter = limited(value, minimum, maximum);                                                            \
        return copy;                                                                                                   \
    }
    VELOMIRA_SIMULATION_SETTINGS(VELOMIRA_SIMULATION_ACCESSORS)
#undef VELOMIRA_SIMULATION_ACCESSORS

    double bikeWeight(velomira::model::RideType rideType) const;
    double totalWeight(velomira::model::RideType rideType) const;

    // Both work in the settings object's current group, which they leave as
    // they found it.
    void save(QSettings& settings) const;
    static UserSimulationSettings load(QSettings& settings);

private:
#define VELOMIRA_SIMULATION_MEMBER(Type, getter, withName, group, key, fallback, minimum, maximum, ...)                \
    Type m_##getter = fallback;
    VELOMIRA_SIMULATION_SETTINGS(VELOMIRA_SIMULATION_MEMBER)
#undef VELOMIRA_SIMULATION_MEMBER
};

} // namespace velomira::config
