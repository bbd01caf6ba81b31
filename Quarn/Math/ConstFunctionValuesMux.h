#pragma once

#include "Quarn/Containers/ValueVector.h"
#include "Quarn/Math/Function.h"

namespace Quarn {
namespace Math {

// A read-only list of curves that joins two such lists, left first: the stereo wrapper presents
// the output curves of its two channels as one list this way. It borrows both lists and keeps
// no copy of them.
class CConstFunctionValuesMux : public virtual Containers::IConstValueVector<const IFunction&>
{
public:
    typedef Containers::IConstValueVector<const IFunction&> IConstCurves;

    CConstFunctionValuesMux(const IConstCurves* left, const IConstCurves* right) : left(left), right(right) {}

    void Set(const IConstCurves* newLeft, const IConstCurves* newRight)
    {
        left = newLeft;
        right = newRight;
    }

    // Asked anew on every call, so the joined lists may change their counts.
    int GetCount() const override { return CountOf(left) + CountOf(right); }

    // The curve at index; an index outside the list answers the shared Identity object rather
    // than reading past either list.
    const IFunction& GetValue(int index) const override;

private:
    static int CountOf(const IConstCurves* curves) { return curves != nullptr ? curves->GetCount() : 0; }

    const IConstCurves* left;
    const IConstCurves* right;
};

}  // namespace Math
}  // namespace Quarn
