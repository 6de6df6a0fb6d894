#pragma once

#include <QString>

#include <chrono>

namespace velomira::util::time {

// "h:mm:ss" from one hour on, else "mm:ss" with the minutes padded by a blank.
QString durationToString(std::chrono::microseconds duration);
// Whole seconds of an "HH:mm:ss" or "mm:ss" text; 0 when it fits neither.
std::chrono::seconds stringToDurationS(const QString& text);
// UTC ISO 8601 with milliseconds.
QString timestampToString(std::chrono::system_clock::time_point time);
// The time point of an ISO 8601 text with milliseconds; the epoch when invalid.
std::chrono::system_clock::time_point stringToTimestamp(const QString& text);
// A signed gap: "+ 1h02m03s", "- 2m05s", " 0m00s" under one second.
QString durationToDifferenceString(std::chrono::microseconds difference);
// A length of time to read, to the nearest minute (half a minute up): "41 min"
// under an hour, "2 h" for whole hours, else "1 h 5 min"; a negative length
// reads as none. Every screen that words a length of time uses this rule.
QString durationText(std::chrono::seconds duration);
// A clock's reading: "m:ss" under an hour, "h:mm:ss" from one on; a negative
// length reads 0:00.
QString clockText(std::chrono::seconds duration);

} // namespace velomira::util::time

namespace velomira::util {

// The slug of a ride's country and name for its web page: accents dropped,
// separators to single underscores, part labels removed.
QString rideSlug(const QString& country, const QString& name);
// "/ride/<id>/<slug>", or "/ride/<id>" when the slug is empty.
QString ridePath(int rideId, const QString& country, const QString& name);

} // namespace velomira::util
