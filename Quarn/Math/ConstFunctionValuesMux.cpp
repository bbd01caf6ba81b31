/*
 * Maps one index across both joined lists, left first.
 */
#include "Quarn/Math/ConstFunctionValuesMux.h"

#include "Quarn/Math/LibraryFunctions.h"

namespace Quarn {
namespace Math {

const IFunction& CConstFunctionValuesMux::GetValue(int index) const
{
    const int leftCount = CountOf(left);
    if (index >= 0 && index < leftCount)
        return left->GetValue(index);
    const int rightIndex = index - leftCount;
    // With 3 left and 2 right curves, index 4 reads right entry 1; the index >= 0 test keeps a
    // negative index away from the right list.
    if (index >= 0 && rightIndex < CountOf(right))
        return right->GetValue(rightIndex);
    return *GetSharedIdentity();
}

}  // namespace Math
}  // namespace Quarn
