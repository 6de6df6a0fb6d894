#pragma once

#include "model/unitconverter.h"

#include <QString>

namespace velomira::ride {

// Distance and altitude texts in the rider's unit system, for the ride's
// announcements.
class RideQuantityPrinter
{
public:
    // Kilometres or miles with two decimals, right-aligned in fieldWidth.
    QString printDistance(double metres, int fieldWidth = 0) const;
    // "km" or "mi".
    QString unitForDistance() const;
    // "m" or "ft".
    QString unitForAltitude() const;
    // Converted to the unit system and rounded to whole units.
    QString printAltitude(double metres) const;

private:
    velomira::model::UnitConverter m_converter;
};

} // namespace velomira::ride
