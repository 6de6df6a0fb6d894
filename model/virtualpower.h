#pragma once

#include <functional>

namespace velomira::model {

// Classic trainer models with a known power curve; the values are stored in
// the sensor configuration.
enum VirtualPowerTrainer : int {
    KURT_KINETIC_ROAD_MACHINE = 1,
    KURT_KINETIC_CYCLONE = 2,
    CYCLEOPS_FLUID_2 = 100,
    CYCLEOPS_JET_FLUID_PRO = 101,
    ELITE_QUBO_POWER_FLUID = 200,
    ELITE_TURBO_MUIN_2013 = 201,
    TACX_SATORI_SETTING_4 = 300,
    TACX_SATORI_SETTING_6 = 301,
    GENERIC_FLUID_TRAINER = 99998,
    GENERIC_MAGNETIC_TRAINER_MEDIUM = 99999,
};

// The function turning wheel speed (m/s) into watts for a trainer model. It
// carries its own copy of the curve. Unknown models give a constant 1 W.
std::function<double(double)> virtualPowerFunctionForTrainer(VirtualPowerTrainer trainer);

} // namespace velomira::model
