#pragma once

#include <QString>

namespace velomira::ridudegui {

// How long a ride is expected to take, the same text on every screen that
// shows one: "~%1 min" under an hour (to the nearest minute, half a minute
// up), "~H:MM" from an hour on, and an empty text when there is no estimate
// (zero or fewer seconds).
QString estimatedRideTimeText(qint64 seconds);
// A length of ride time in the same words without the "~", for the ride
// time a rider picks: "0 min" for none.
QString rideTimeText(qint64 seconds);

} // namespace velomira::ridudegui
