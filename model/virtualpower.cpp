/*
 * Turns wheel speed into watts by evaluating a polynomial chosen by trainer model. The lookup of
 * curve and speed conversion happens once, when the function is requested; the returned function
 * holds both and only does the arithmetic on each call.
 */
#include "model/virtualpower.h"

#include "model/unitconverter.h"

#include <QList>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace velomira::model {
namespace {

struct PowerCurve
{
    int speedUnit; // a UnitConverter::SpeedUnit code
    // The position in the list is the exponent of the speed, so a missing power needs an explicit
    // 0 to keep the later ones in place.
    QList<double> coefficients; // c0, c1, c2, ... in watts
};

// Coefficients hold only for the unit beside them; changing one without the other gives wrong
// watts.
const QMap<VirtualPowerTrainer, PowerCurve> curves = {
    {KURT_KINETIC_ROAD_MACHINE, {UnitConverter::MilesPerHour, {0, 5.24482, 0, 0.019168}}},
    {KURT_KINETIC_CYCLONE, {UnitConverter::MilesPerHour, {0, 6.48109, 0, 0.020106}}},
    {CYCLEOPS_FLUID_2, {UnitConverter::MilesPerHour, {0, 8.9788, 0.0137, 0.0115}}},
    {CYCLEOPS_JET_FLUID_PRO,
     {UnitConverter::MilesPerHour, {-46.511, 15.468, -1.0988, 0.0736, -0.0008}}},
    {ELITE_QUBO_POWER_FLUID,
     {UnitConverter::KilometersPerHour, {0, 4.31746, -0.0259259, 0.00941799}}},
    {ELITE_TURBO_MUIN_2013, {UnitConverter::KilometersPerHour, {0, -0.16669, 0.125, 0.00791667}}},
    {TACX_SATORI_SETTING_4, {UnitConverter::KilometersPerHour, {-47.33, 8.27, 0, 0}}},
    {TACX_SATORI_SETTING_6, {UnitConverter::KilometersPerHour, {-67.0, 11.4, 0, 0}}},
    {GENERIC_FLUID_TRAINER,
     {UnitConverter::KilometersPerHour, {0.6489789, 2.181367, 0.1629162, 0.0009639832}}},
    {GENERIC_MAGNETIC_TRAINER_MEDIUM,
     {UnitConverter::KilometersPerHour, {0.2394933, 5.858337, 0.007419794, 0.0005559915}}},
};

// Without a curve the rider still shows as pedalling, never as stopped.
const PowerCurve fallbackCurve{UnitConverter::MetersPerSecond, {1.0}};

std::function<double(double)> determineSpeedConversionFunction(int speedUnit)
{
    switch (speedUnit) {
    case UnitConverter::KilometersPerHour:
        return [](double v) { return UnitConverter::convertSpeedTo(v, UnitConverter::KilometersPerHour); };
    case UnitConverter::MilesPerHour:
        return [](double v) { return UnitConverter::convertSpeedTo(v, UnitConverter::MilesPerHour); };
    // Metres per second is the incoming unit, so it passes through unchanged, as does any other
    // code.
    default:
        return [](double v) { return v; };
    }
}

} // namespace

std::function<double(double)> virtualPowerFunctionForTrainer(VirtualPowerTrainer trainer)
{
    const PowerCurve curve = curves.value(trainer, fallbackCurve);
    auto convert = determineSpeedConversionFunction(curve.speedUnit);
    return [convert = std::move(convert), coefficients = curve.coefficients](double speed) {
        // For the KURT_KINETIC_ROAD_MACHINE curve, a speed equal to 10 mph gives 52.4482 + 19.168,
        // about 71.6 W.
        const double u = convert(speed);
        double sum = 0.0;
        for (qsizetype i = 0; i < coefficients.size(); ++i)
            sum += (i == 0 ? 1.0 : std::pow(u, static_cast<double>(i))) * coefficients[i];
        // Curves with a negative constant fall below zero at low speed: TACX_SATORI_SETTING_4 at 5
        // km/h gives -47.33 + 41.35, about -6, which becomes 0 W.
        return std::max(sum, 0.0);
    };
}

} // namespace velomira::model
