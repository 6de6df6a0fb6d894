/*
 * Converts figures between metric units and the rider's chosen system, using fixed factors. The
 * static functions take the unit as an argument, while the others ask system(), which reads the
 * setting once and keeps it in a cache shared by all converters. After a change of the setting,
 * invalidateSystemCache() has to be called; it empties the cache and then has UnitSystemWatch
 * signal the change.
 */
#include "model/unitconverter.h"

#include <QSettings>

namespace velomira::model {

namespace {
constexpr double metresPerKilometre = 1000.0;
// Both directions use the same factor, so its rounding cancels out when a value is converted and
// back.
constexpr double yardsPerMetre = 1.0936;
constexpr double metresPerMile = 1609.344;
constexpr double feetPerMetre = 3.2808399;
constexpr double kmhPerMs = 3.6;
constexpr double mphPerMs = 2.236936292054402;
constexpr double poundsPerKilogram = 2.20462262;
} // namespace

// -1 means not read yet; other values are those of UnitSystem.
int UnitConverter::_cachedSystem = -1;

UnitConverter::UnitConverter(QObject* parent) : QObject(parent) {}

namespace {

UnitConverter::UnitSystem storedSystem()
{
    const QSettings settings;
    const QString units = settings.value(QStringLiteral("units")).toString();
    // The comparison is exact and case-sensitive; a missing setting or any other text means
    // Metric.
    return units == QLatin1String("Imperial") ? UnitConverter::Imperial : UnitConverter::Metric;
}

} // namespace

UnitConverter::UnitSystem UnitConverter::system() const
{
    if (_cachedSystem == Metric || _cachedSystem == Imperial)
        return static_cast<UnitSystem>(_cachedSystem);
    _cachedSystem = storedSystem();
    return static_cast<UnitSystem>(_cachedSystem);
}

UnitSystemWatch& UnitSystemWatch::instance()
{
    // Created on first use and never deleted, so it stays valid for objects destroyed late at
    // exit.
    static UnitSystemWatch* const watch = new UnitSystemWatch;
    return *watch;
}

void UnitConverter::invalidateSystemCache()
{
    const int before = _cachedSystem;
    // Emptied before the signal, so a listener that calls system() reads the new setting.
    _cachedSystem = -1;
    // A system not read since the last change may be either: tell of it.
    if (before >= 0 && storedSystem() == before)
        return;
    emit UnitSystemWatch::instance().systemChanged();
}

// Metres, and any value outside the enum, come back unchanged. For example, 5000 m is 5 km or
// about 3.107 miles.
double UnitConverter::convertDistanceTo(double metres, DistanceUnit unit)
{
    switch (unit) {
    case Kilometers:
        return metres / metresPerKilometre;
    case Yards:
        return metres * yardsPerMetre;
    case Miles:
        return metres / metresPerMile;
    case Feet:
        return metres * feetPerMetre;
    case Meters:
        break;
    }
    return metres;
}

// The inverse of convertDistanceTo(), with multiplication and division swapped unit by unit.
double UnitConverter::convertDistanceFrom(double value, DistanceUnit unit)
{
    switch (unit) {
    case Kilometers:
        return value * metresPerKilometre;
    case Yards:
        return value / yardsPerMetre;
    case Miles:
        return value * metresPerMile;
    case Feet:
        return value / feetPerMetre;
    case Meters:
        break;
    }
    return value;
}

double UnitConverter::convertSpeedTo(double metresPerSecond, SpeedUnit unit)
{
    switch (unit) {
    case KilometersPerHour:
        // 10 m/s gives 36 km/h, or about 22.37 mph below.
        return metresPerSecond * kmhPerMs;
    case MilesPerHour:
        return metresPerSecond * mphPerMs;
    case MetersPerSecond:
        break;
    }
    return metresPerSecond;
}

double UnitConverter::convertDistanceFromSystemUnit(double value) const
{
    // An entered 10 becomes 16093.44 m in Imperial and 10000 m in Metric.
    return convertDistanceFrom(value, system() == Imperial ? Miles : Kilometers);
}

double UnitConverter::convertSpeedToSystemUnit(double metresPerSecond) const
{
    return convertSpeedTo(metresPerSecond, system() == Imperial ? MilesPerHour : KilometersPerHour);
}

double UnitConverter::convertAltitudeToSystemUnit(double metres) const
{
    // Altitudes use feet and metres, not the miles and kilometres of distances: 100 m reads as
    // about 328.08 ft.
    return system() == Imperial ? convertDistanceTo(metres, Feet) : metres;
}

double UnitConverter::convertAltitudeFromSystemUnit(double value) const
{
    return system() == Imperial ? convertDistanceFrom(value, Feet) : value;
}

double UnitConverter::convertWeightToSystemUnit(double kilograms) const
{
    // 75 kg gives about 165.35 lb.
    return system() == Imperial ? kilograms * poundsPerKilogram : kilograms;
}

double UnitConverter::convertWeightFromSystemUnit(double value) const
{
    return system() == Imperial ? value / poundsPerKilogram : value;
}

QString UnitConverter::durationString(QTime time, bool alwaysLong) const
{
    // 5 min 9 s reads "05:09", or "00:05:09" with alwaysLong. An invalid time has hour -1, takes
    // this branch and gives an empty text.
    if (alwaysLong || time.hour() != 0)
        return time.toString(QStringLiteral("hh:mm:ss"));
    return time.toString(QStringLiteral("mm:ss"));
}

} // namespace velomira::model
