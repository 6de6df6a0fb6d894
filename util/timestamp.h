#pragma once

#include <chrono>

namespace velomira::util::time {

// The ride clock: a wall-clock time point with microsecond resolution. The
// simulation time and the race's position time stamps use it.
using TimestampType = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;
// A span of ride time at the clock's resolution.
using DurationType = std::chrono::microseconds;

} // namespace velomira::util::time
