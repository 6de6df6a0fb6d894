#pragma once

#include <QtGlobal>

namespace velomira::model {

// A ride's average speed in metres per second: the distance ridden over the
// time ridden, to the millisecond, so that the ride screen, the summary at
// its end and the files it is saved to show one figure. 0 without time.
inline double averageSpeed(double metres, qint64 milliseconds)
{
    return milliseconds > 0 ? metres / (double(milliseconds) * 0.001) : 0.0;
}

} // namespace velomira::model
