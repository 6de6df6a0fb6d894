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

namespace {

// The printer's figure with its number in the rider's locale: one rounding,
// one conversion and one unit spacing for every screen.
QString withLocalizedNumber(const QString& figure)
{
    const qsizetype gap = figure.indexOf(QChar(0x00a0));
    return gap < 0 ? figure : localizedNumber(figure.left(gap)) + figure.mid(gap);
}

} // namespace

QString localizedDistanceText(double km, bool imperial)
{
    return withLocalizedNumber(velomira::generalgui::QuantityPrinter::formatDistance(km * 1000.0, imperial));
}

QString localizedElevationText(double metres, bool imperial)
{
    return withLocalizedNumber(velomira::generalgui::QuantityPrinter::formatAltitude(metres, imperial));
}

QString ratingText(double rating)
{
    return rating > 0 ? QString::number(rating, 'f', 2) : QString();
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
