#pragma once

#include <climits>

#include "Quarn/Core/Truncate.h"
#include "Quarn/Layout/LayoutCell.h"

namespace Quarn {
namespace Layout {
namespace Private {

// Layout sums stop at the ends of the int range instead of overflowing, so that huge sizes
// and margins give huge (not wrapped or undefined) results.
inline int Saturate(long long value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}
inline int Sum(int a, int b)
{
    return Saturate(static_cast<long long>(a) + b);
}
inline int Diff(int a, int b)
{
    return Saturate(static_cast<long long>(a) - b);
}
inline int Twice(int a)
{
    return Saturate(2LL * a);
}
inline int Half(int a)
{
    return a / 2;
}
// Toward zero, held inside the int range; NaN gives 0.
inline int Trunc(double value)
{
    return Core::TruncateToInt(value);
}

// Takes part in its parent's layout (its own display flag, not its ancestors').
inline bool IsLaidOut(ILayoutCell* cell)
{
    return cell != nullptr && cell->GetDisplay();
}
// Where content of the given extent starts inside a cell by the cell's internal alignment
// (0 start, 1 centre, 2 end).
inline int ContentShift(int internalAlign, int extent, int content)
{
    if (extent == content)
        return 0;
    if (internalAlign == 1)
        return Half(Diff(extent, content));
    if (internalAlign == 2)
        return Diff(extent, content);
    return 0;
}

}  // namespace Private
}  // namespace Layout
}  // namespace Quarn
