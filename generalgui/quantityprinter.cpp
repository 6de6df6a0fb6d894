/*
 * Turns values in base units into display text. The print methods give the bare number and the
 * unit methods the matching unit, so a caller can place them separately, while the format methods
 * return both in one text. The instance methods take the unit system from the converter, and the
 * static forms are handed it. Number and unit of a distance agree because both sides ask
 * showsSmallUnit with the same threshold. Names and abbreviations are kept untranslated in tables
 * and translated when asked for.
 */
#include "generalgui/quantityprinter.h"

#include "util/texthelpers.h"

#include <QCoreApplication>
#include <QLocale>

#include <map>

namespace velomira::generalgui {

using velomira::model::UnitConverter;
namespace q = velomira::model::quantities;

namespace {

// This and the mile below only decide when adaptive precision changes unit; conversions go through
// UnitConverter.
constexpr double metresPerKilometre = 1000.0;
constexpr double metresPerMile = 1609.344;
// A very thin space, set around the slash of an altitude pair.
const QChar hairSpace(0x200A);
// Keeps a number and its unit from being split over two lines.
const QChar noBreakSpace(0x00A0);

// Field widths follow QString::arg: positive pads on the left, negative on the right.
QString fixed(double value, int decimals, int fieldWidth)
{
    // A plain %1 formats in the C locale, so the decimal separator is a point in every language.
    return QStringLiteral("%1").arg(value, fieldWidth, 'f', decimals, QLatin1Char(' '));
}

QString rounded(double value, int fieldWidth)
{
    // qRound64 rounds halves away from zero and never yields "-0".
    return QStringLiteral("%1").arg(qRound64(value), fieldWidth, 10, QLatin1Char(' '));
}

// QT_TRANSLATE_NOOP only marks the texts for extraction and leaves them in the source language.
// The static table therefore never holds a translation that could go stale when the language
// changes.
const std::map<q::Quantity, const char*>& names()
{
    static const std::map<q::Quantity, const char*> table{
        {q::Altitude, QT_TRANSLATE_NOOP("QuantityPrinter", "Altitude")},
        {q::Distance, QT_TRANSLATE_NOOP("QuantityPrinter", "Distance")},
        {q::Speed, QT_TRANSLATE_NOOP("QuantityPrinter", "Speed")},
        {q::Power, QT_TRANSLATE_NOOP("QuantityPrinter", "Power")},
        {q::HeartRate, QT_TRANSLATE_NOOP("QuantityPrinter", "Heart rate")},
        {q::Cadence, QT_TRANSLATE_NOOP("QuantityPrinter", "Cadence")},
        {q::Grade, QT_TRANSLATE_NOOP("QuantityPrinter", "Slope")},
    };
    return table;
}

// Translated by the same route as the names; a quantity missing here has an empty abbreviation.
const std::map<q::Quantity, const char*>& abbreviations()
{
    static const std::map<q::Quantity, const char*> table{
        {q::Altitude, QT_TRANSLATE_NOOP("QuantityPrinter", "ALT")},
        {q::Distance, QT_TRANSLATE_NOOP("QuantityPrinter", "DST")},
        {q::Speed, QT_TRANSLATE_NOOP("QuantityPrinter", "SPD")},
        {q::Power, QT_TRANSLATE_NOOP("QuantityPrinter", "PWR")},
        {q::HeartRate, QT_TRANSLATE_NOOP("QuantityPrinter", "HR")},
        {q::Cadence, QT_TRANSLATE_NOOP("QuantityPrinter", "CAD")},
        {q::Grade, QT_TRANSLATE_NOOP("QuantityPrinter", "SLP")},
    };
    return table;
}

// The context given to translate has to equal the one in the tables' QT_TRANSLATE_NOOP marks, or
// no translation is found. A quantity without an entry, such as Weight, gives an empty text.
QString translatedFrom(const std::map<q::Quantity, const char*>& table, q::Quantity quantity)
{
    const auto found = table.find(quantity);
    return found == table.end() ? QString() : QCoreApplication::translate("QuantityPrinter", found->second);
}

// LowPrecision never gets the small unit. The comparison uses the unrounded value and its
// magnitude: exactly 1000 m already counts as kilometres, while 999.6 m stays in metres and prints
// as 1000.
bool showsSmallUnit(QuantityPrinter::Precision precision, double metres, double threshold)
{
    return precision == QuantityPrinter::HighPrecision
        || (precision == QuantityPrinter::AdaptivePrecision && std::abs(metres) < threshold);
}

} // namespace

QuantityPrinter::QuantityPrinter(QObject* parent) : QObject(parent) {}

bool QuantityPrinter::imperial() const
{
    return m_converter.system() == UnitConverter::Imperial;
}

// Precision and value matter only for distances. With AdaptivePrecision the caller must pass the
// same value here as to print, or the unit may not fit the number; the default of 0 gives the
// small unit.
QString QuantityPrinter::unitString(Quantity quantity, Precision precision, double value) const
{
    switch (quantity) {
    case q::Altitude:
        return unitForAltitude();
    case q::Distance:
        return unitForDistance(precision, value);
    case q::Speed:
        return imperial() ? QStringLiteral("mph") : QStringLiteral("km/h");
    case q::Power:
        return tr("W");
    case q::HeartRate:
        return tr("bpm");
    case q::Cadence:
        return tr("rpm");
    case q::Grade:
        return QStringLiteral("%");
    case q::FramesPerSecond:
        return QStringLiteral("FPS");
    // Also reached by quantities that print handles but that have no unit case here.
    default:
        return QStringLiteral("#");
    }
}

// Must use the same thresholds as printDistance: in adaptive precision 850 m pairs "850" with "m",
// and 1234 m pairs "1.23" with "km".
QString QuantityPrinter::unitForDistance(Precision precision, double metres) const
{
    if (imperial())
        return showsSmallUnit(precision, metres, metresPerMile) ? QStringLiteral("y") : QStringLiteral("mi");
    return showsSmallUnit(precision, metres, metresPerKilometre) ? QStringLiteral("m") : QStringLiteral("km");
}

QString QuantityPrinter::unitForAltitude() const
{
    return imperial() ? QStringLiteral("ft") : QStringLiteral("m");
}

QString QuantityPrinter::unitForWeight() const
{
    return imperial() ? QStringLiteral("lbs") : QStringLiteral("kg");
}

// Precision affects distances only. Altitude and weight do not use the field width: altitudes are
// never padded and weights have a width of their own.
QString QuantityPrinter::print(double value, Quantity quantity, Precision precision, int fieldWidth) const
{
    switch (quantity) {
    case q::Altitude:
        return printAltitude(value);
    case q::Distance:
        return printDistance(value, precision, fieldWidth);
    case q::Speed:
        return printSpeed(value, fieldWidth);
    case q::Power:
    case q::HeartRate:
    case q::Cadence:
    case q::FramesPerSecond:
        return rounded(value, fieldWidth);
    case q::Grade:
        return fixed(value, 1, fieldWidth);
    case q::Weight:
        return printWeight(value);
    case q::Float:
        // The shortest digits that read back as the same double, so 0.1 prints as 0.1 and not as a
        // long fraction.
        return QStringLiteral("%1").arg(QString::number(value, 'g', QLocale::FloatingPointShortest), fieldWidth);
    default:
        return QString();
    }
}

QString QuantityPrinter::printAltitude(double metres) const
{
    return rounded(m_converter.convertAltitudeToSystemUnit(metres), 0);
}

// Small units print without decimals, large ones with two: 850 m is "850" in high precision and
// "0.85" in low. In imperial units 1000 m lies below a mile, so adaptive precision prints it in
// yards, as 1094.
QString QuantityPrinter::printDistance(double metres, Precision precision, int fieldWidth) const
{
    if (imperial()) {
        if (showsSmallUnit(precision, metres, metresPerMile))
            return fixed(UnitConverter::convertDistanceTo(metres, UnitConverter::Yards), 0, fieldWidth);
        return fixed(UnitConverter::convertDistanceTo(metres, UnitConverter::Miles), 2, fieldWidth);
    }
    if (showsSmallUnit(precision, metres, metresPerKilometre))
        return fixed(metres, 0, fieldWidth);
    return fixed(UnitConverter::convertDistanceTo(metres, UnitConverter::Kilometers), 2, fieldWidth);
}

QString QuantityPrinter::printSpeed(double metresPerSecond, int fieldWidth) const
{
    // In metric units 10 metres per second print as "36.0".
    return fixed(m_converter.convertSpeedToSystemUnit(metresPerSecond), 1, fieldWidth);
}

QString QuantityPrinter::printWeight(double kilograms) const
{
    // Padded to four characters, so 7.5 lines up with 75.0; a weight such as 102.5 is longer and
    // stays whole.
    return fixed(m_converter.convertWeightToSystemUnit(kilograms), 1, 4);
}

// The precision and the width are accepted to match print but have no effect.
QString QuantityPrinter::printPair(double first, double second, Quantity quantity, Precision, int) const
{
    return quantity == q::Altitude ? printAltitudePair(first, second) : QString();
}

// Both numbers are converted and rounded separately, and neither carries a unit.
QString QuantityPrinter::printAltitudePair(double first, double second) const
{
    return printAltitude(first) + hairSpace + QLatin1Char('/') + hairSpace + printAltitude(second);
}

QString QuantityPrinter::formatDistance(double metres) const
{
    return formatDistance(metres, imperial());
}

// Never switches to the small unit, unlike printDistance: 850 m gives "0.85 km". The parameter
// hides the member function of the same name, which a static method could not call.
QString QuantityPrinter::formatDistance(double metres, bool imperial)
{
    const double value =
        UnitConverter::convertDistanceTo(metres, imperial ? UnitConverter::Miles : UnitConverter::Kilometers);
    return fixed(value, 2, 0) + noBreakSpace + (imperial ? QStringLiteral("mi") : QStringLiteral("km"));
}

QString QuantityPrinter::formatAltitude(double metres) const
{
    return formatAltitude(metres, imperial());
}

// Rounds after converting, so 100 m reads "328 ft".
QString QuantityPrinter::formatAltitude(double metres, bool imperial)
{
    const double value = imperial ? UnitConverter::convertDistanceTo(metres, UnitConverter::Feet) : metres;
    return rounded(value, 0) + noBreakSpace + (imperial ? QStringLiteral("ft") : QStringLiteral("m"));
}

QString QuantityPrinter::formatDuration(qint64 seconds)
{
    return velomira::util::time::durationText(std::chrono::seconds(seconds));
}

QString QuantityPrinter::formatClock(qint64 seconds)
{
    return velomira::util::time::clockText(std::chrono::seconds(seconds));
}

// Rounds to whole kilojoules, so 812.6 reads "813 kJ". The unit goes through tr, unlike those of
// distance and altitude.
QString QuantityPrinter::formatEnergy(double kilojoules)
{
    return QStringLiteral("%1").arg(qRound64(kilojoules)) + noBreakSpace + tr("kJ");
}

QString QuantityPrinter::formatPower(int watts)
{
    return QString::number(watts) + noBreakSpace + tr("W");
}

// Zero takes the plural form, giving "0 rides".
QString QuantityPrinter::formatRideCount(int rides)
{
    // Spelled out as a pair, so that it reads right in a language whose
    // translation is missing too, where "%n ride(s)" would keep its "(s)";
    // the count and its word stay on one line.
    return rides == 1 ? tr("1\u00a0ride") : tr("%1\u00a0rides").arg(rides);
}

QString QuantityPrinter::nameString(velomira::model::quantities::Quantity quantity) const
{
    return translatedFrom(names(), quantity);
}

QString QuantityPrinter::abbreviationString(velomira::model::quantities::Quantity quantity) const
{
    return translatedFrom(abbreviations(), quantity);
}

} // namespace velomira::generalgui
