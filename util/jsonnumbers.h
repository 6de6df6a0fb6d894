#pragma once

#include <QJsonValue>
#include <QLoggingCategory>

#include <limits>
#include <optional>

// Numbers from outside (the web service's answers, sign-in tokens, stored
// records) become integers only through these: a double past an integer's
// range has no integer value, and converting it anyway gives a wrapped number
// or undefined behaviour.
namespace velomira::util::json {

// A logging category as the category macros declare it (lcNet, lcImport, ...).
using LoggingCategory = const QLoggingCategory& (*)();

// The last second of the year 9999: a time in seconds since the epoch past it
// is no time any date can show.
inline constexpr qint64 LATEST_EPOCH_SECOND = 253402300799;

// The whole number a JSON number holds when it lies in [minimum, maximum].
// Nothing for a missing value, null, a string or any other type: the reader's
// default applies, quietly. Nothing for a number with a fraction or out of the
// range either, and that is logged as a warning in `category`, naming `what`.
std::optional<qint64> wholeNumber(const QJsonValue& value, qint64 minimum, qint64 maximum, LoggingCategory category,
                                  const char* what);

// For values the service sends with a fraction that is meant to be cut off
// (59.9 s of ride time are 59 s): the number truncated toward zero, when that
// lies in [minimum, maximum]; otherwise as wholeNumber.
std::optional<qint64> truncatedNumber(const QJsonValue& value, qint64 minimum, qint64 maximum,
                                      LoggingCategory category, const char* what);

// For figures with a fraction (distances, ratings, training stress): the
// number when it lies in [minimum, maximum]; otherwise as wholeNumber.
std::optional<double> realNumber(const QJsonValue& value, double minimum, double maximum, LoggingCategory category,
                                 const char* what);

// The common case: a whole number within an int, or fallback.
inline int wholeInt(const QJsonValue& value, int fallback, LoggingCategory category, const char* what)
{
    return int(wholeNumber(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), category, what)
                   .value_or(fallback));
}

} // namespace velomira::util::json
