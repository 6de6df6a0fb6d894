#pragma once

#include <algorithm>
#include <cmath>

namespace velomira::model {

// Relative comparison used by the value types: x and y are equal when their
// difference is at most a millionth of a millionth of the smaller magnitude,
// so 0 equals only 0.
inline bool fuzzyEqual(double x, double y)
{
    return std::abs(x - y) * 1e12 <= std::min(std::abs(x), std::abs(y));
}

} // namespace velomira::model
