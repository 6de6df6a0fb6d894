#pragma once

#include <algorithm>
#include <cmath>

namespace velomira::ridudegui {

// The length of a window taken from its ends differs in the last bits as it
// moves: within this tolerance it is the same window for choosing a stretch,
// drawing the sheet or laying the ruler.
inline bool sameWindowLength(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b));
}

} // namespace velomira::ridudegui
