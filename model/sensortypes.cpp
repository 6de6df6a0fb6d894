/*
 * Fills the two global lookup tables that turn a sensor kind or a trainer model into its display
 * text; including the header gives these const maps the external linkage other code needs.
 */
#include "model/sensortypes.h"

using velomira::ant::AntSensorType;
using namespace velomira::model;

// QMap sorts by key, so the order of the rows here has no effect; if a key were listed twice, the
// later row would win.
const QMap<AntSensorType, QString> SENSOR_TYPE_NAMES = {
    {AntSensorType::POWER, QStringLiteral("Power")},
    {AntSensorType::SMART_TRAINER, QStringLiteral("ANT+ Smart Trainer")},
    {AntSensorType::HEART_RATE, QStringLiteral("HeartRate")},
    {AntSensorType::SPEED_AND_CADENCE, QStringLiteral("Speed And Cadence")},
    {AntSensorType::CADENCE, QStringLiteral("Cadence")},
    {AntSensorType::SPEED, QStringLiteral("Speed")},
};

// The two Tacx Satori levels are separate models with their own keys, not one model with a
// setting.
const QMap<VirtualPowerTrainer, QString> TRAINER_MODEL_NAMES = {
    {KURT_KINETIC_ROAD_MACHINE, QStringLiteral("Kurt Kinetic Road Machine & Rock 'n' Roll")},
    {KURT_KINETIC_CYCLONE, QStringLiteral("Kurt Kinetic Cyclone")},
    {CYCLEOPS_FLUID_2, QStringLiteral("Saris Cycleops Fluid2")},
    {CYCLEOPS_JET_FLUID_PRO, QStringLiteral("Saris Cycleops Jet Fluid Pro")},
    {ELITE_QUBO_POWER_FLUID, QStringLiteral("Elite Qubo Power Fluid")},
    {ELITE_TURBO_MUIN_2013, QStringLiteral("Elite Turbo Muin 2013 Model")},
    {TACX_SATORI_SETTING_4, QStringLiteral("Tacx Satori (Non-Smart) level 4")},
    {TACX_SATORI_SETTING_6, QStringLiteral("Tacx Satori (Non-Smart) level 6")},
    {GENERIC_FLUID_TRAINER, QStringLiteral("Generic Fluid Trainer")},
    {GENERIC_MAGNETIC_TRAINER_MEDIUM, QStringLiteral("Generic Magnetic Trainer (Medium resistance)")},
};
