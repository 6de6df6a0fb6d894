#include "ridetimetext.h"

#include <QCoreApplication>

namespace velomira::ridudegui {

QString estimatedRideTimeText(qint64 seconds)
{
    if (seconds <= 0)
        return {};
    if (seconds < 3600)
        return QCoreApplication::translate("RideTimeText", "~%1 min").arg((seconds + 30) / 60);
    qint64 hours = seconds / 3600;
    qint64 minutes = (seconds % 3600 + 30) / 60;
    if (minutes == 60) {
        ++hours;
        minutes = 0;
    }
    return QStringLiteral("~%1:%2").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'));
}

} // namespace velomira::ridudegui
