#pragma once

#include "model/ridephysics.h"

#include <QByteArray>

namespace velomira::ant {

// The FE-C control pages, eight bytes each, byte-identical for ANT+ and for
// FE-C over Bluetooth.
namespace fec {

QByteArray userConfigurationPage(double cyclistWeightInKilograms, double bikeWeightInKilograms);
QByteArray windResistancePage(double frontalArea);
// Out-of-range values are clamped rather than wrapped into the field: the
// slope to ±200 %, the coefficient to 0…255 units of 5·10⁻⁵.
QByteArray trackResistancePage(double slope, velomira::model::crr rollingResistanceCoefficient);
// The target is clamped to the field's 0…16383.75 W; a negative one is 0 W.
QByteArray targetPowerPage(double targetPower);
QByteArray roadSurfacePage(velomira::model::RoadSurface roadSurface);

} // namespace fec
} // namespace velomira::ant
