/*
 * Each text is worked out from metres at the time of the call, and its unit name comes from a
 * separate method, so number and unit match as long as the converter's system is the same in both
 * calls.
 */
#include "ride/session/ridequantityprinter.h"

#include <cmath>

using velomira::model::UnitConverter;

namespace velomira::ride {

QString RideQuantityPrinter::printDistance(double metres, int fieldWidth) const
{
    const double value = m_converter.system() == UnitConverter::Imperial
                             ? UnitConverter::convertDistanceTo(metres, UnitConverter::Miles)
                             : UnitConverter::convertDistanceTo(metres, UnitConverter::Kilometers);
    return QStringLiteral("%1").arg(value, fieldWidth, 'f', 2);
}

QString RideQuantityPrinter::unitForDistance() const
{
    return m_converter.system() == UnitConverter::Imperial ? QStringLiteral("mi") : QStringLiteral("km");
}

QString RideQuantityPrinter::unitForAltitude() const
{
    return m_converter.system() == UnitConverter::Imperial ? QStringLiteral("ft") : QStringLiteral("m");
}

QString RideQuantityPrinter::printAltitude(double metres) const
{
    // std::lround rounds halves away from zero and gives an integer: 12.5 prints as 13.
    return QString::number(std::lround(m_converter.convertAltitudeToSystemUnit(metres)));
}

} // namespace velomira::ride
