#include "quantitytexts.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace velomira::ridudegui {

namespace {

// QML hands numbers over as doubles; whatever is not a finite number counts as none.
qint64 wholeSecondsOf(double seconds)
{
    return std::isfinite(seconds) ? qint64(std::llround(std::clamp(seconds, 0.0, 1e12))) : 0;
}

} // namespace

QString localizedNumber(const QString& number)
{
    const QString text = number.trimmed();
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.([0-9]+))?$"));
    const QRegularExpressionMatch match = plain.match(text);
    if (!match.hasMatch())
        return text;
    return QLocale().toString(text.toDouble(), 'f', int(match.capturedLength(2)));
}

QString localizedDistanceText(double km, bool imperial)
{
    const double value = imperial ? km / 1.609344 : km;
    return QStringLiteral("%1 %2").arg(localizedNumber(QString::number(value, 'f', 2)),
                                       imperial ? QStringLiteral("mi") : QStringLiteral("km"));
}

QString localizedElevationText(double metres, bool imperial)
{
    const double value = imperial ? metres / 0.3048 : metres;
    return QStringLiteral("%1 %2").arg(localizedNumber(QString::number(qRound64(value))),
                                       imperial ? QStringLiteral("ft") : QStringLiteral("m"));
}

QString QuantityTexts::duration(double seconds) const
{
    return velomira::generalgui::QuantityPrinter::formatDuration(wholeSecondsOf(seconds));
}

QString QuantityTexts::clock(double seconds) const
{
    return velomira::generalgui::QuantityPrinter::formatClock(wholeSecondsOf(seconds));
}

} // namespace velomira::ridudegui
