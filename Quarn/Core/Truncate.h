#pragma once

#include <climits>

namespace Quarn {
namespace Core {

// Toward zero, held inside the int range; NaN gives 0. A plain conversion of a float beyond the
// int range (a size, coordinate or length computed from what a file or a user gave) is undefined.
inline int TruncateToInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace Core
}  // namespace Quarn
