/*
 * Turns seconds into ride time text, rounded to the nearest minute; the estimate adds a "~" and
 * leaves out empty values.
 */
#include "ridetimetext.h"

#include <QCoreApplication>

#include <algorithm>

namespace velomira::ridudegui {

QString rideTimeText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    if (seconds < 3600)
        return QCoreApplication::translate("RideTimeText", "%1 min").arg((seconds + 30) / 60);
    qint64 hours = seconds / 3600;
    qint64 minutes = (seconds % 3600 + 30) / 60;
    // Rounding can fill the hour: 7175 s is 1 h and 60 min, shown as 2:00.
    if (minutes == 60) {
        ++hours;
        minutes = 0;
    }
    return QStringLiteral("%1:%2").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'));
}

QString estimatedRideTimeText(qint64 seconds)
{
    if (seconds <= 0)
        return {};
    return QStringLiteral("~") + rideTimeText(seconds);
}

} // namespace velomira::ridudegui
