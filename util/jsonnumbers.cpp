/*
 * Reads numbers from JSON values and accepts them only within the caller's range. The two integer
 * readers share read() and differ only in how they treat a fraction; realNumber checks a double
 * directly. A value that is no number gives an empty result silently, while a refused number is
 * also logged.
 */
#include "util/jsonnumbers.h"

#include <QLocale>

#include <cmath>

namespace velomira::util::json {

namespace {

// 2^63: every double from it on, and every one below -2^63, lies outside a qint64.
constexpr double INTEGER_LIMIT = 9223372036854775808.0;

enum class Fraction { Refused, CutOff };

std::optional<qint64> read(const QJsonValue& value, qint64 minimum, qint64 maximum, LoggingCategory category,
                           const char* what, Fraction fraction)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // toInteger is exact for numbers the parser kept as integers (also past
    // 2^53) and answers 0 for a double without a whole 64-bit value.
    std::optional<qint64> whole;
    // A 0 from toInteger is ambiguous, so the double decides: 0 is a real zero, while 2.5 also
    // answers 0 but is no whole number.
    if (const qint64 integer = value.toInteger(0); integer != 0 || number == 0.0) {
        whole = integer;
    } else if (fraction == Fraction::CutOff && std::isfinite(number)) {
        // Cuts toward zero: 2.7 gives 2 and -2.7 gives -2. The bounds are uneven because -2^63
        // fits a qint64 and 2^63 does not; converting a double outside them is undefined.
        const double cut = std::trunc(number);
        if (cut >= -INTEGER_LIMIT && cut < INTEGER_LIMIT)
            whole = qint64(cut);
    }
    // The range applies after the cut, so 10.9 passes a maximum of 10 as 10.
    if (whole && *whole >= minimum && *whole <= maximum)
        return whole;
    qCWarning(category).nospace().noquote()
        << "Refusing " << what << " "
        << (whole ? QString::number(*whole) : QString::number(number, 'g', QLocale::FloatingPointShortest)) << ": not a "
        << (fraction == Fraction::Refused ? "whole " : "") << "number from " << minimum << " to " << maximum;
    return std::nullopt;
}

} // namespace

std::optional<qint64> wholeNumber(const QJsonValue& value, qint64 minimum, qint64 maximum, LoggingCategory category,
                                  const char* what)
{
    return read(value, minimum, maximum, category, what, Fraction::Refused);
}

std::optional<qint64> truncatedNumber(const QJsonValue& value, qint64 minimum, qint64 maximum,
                                      LoggingCategory category, const char* what)
{
    return read(value, minimum, maximum, category, what, Fraction::CutOff);
}

std::optional<double> realNumber(const QJsonValue& value, double minimum, double maximum, LoggingCategory category,
                                 const char* what)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // NaN fails both comparisons and is refused.
    if (number >= minimum && number <= maximum)
        return number;
    qCWarning(category).nospace().noquote()
        << "Refusing " << what << " " << QString::number(number, 'g', QLocale::FloatingPointShortest)
        << ": not a number from " << minimum << " to " << maximum;
    return std::nullopt;
}

} // namespace velomira::util::json
