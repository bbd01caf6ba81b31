#pragma once

#include "Quarn/Math/NFunctionsCombination.h"

namespace Quarn {
namespace Math {

// Two curves joined by a binary function: combineFunction(func1(x), func2(x)).
class CFunctionsCombination : public TNFunctionsCombination<IFunction>
{
public:
    // Borrows the shared Identity (twice) and Average.
    CFunctionsCombination();
    CFunctionsCombination(IFunction* func1, IFunction* func2, IBinaryFunction* combineFunction, int owned);

    static const char* GetClassTypeId();

    const char* GetTypeId() const override { return GetClassTypeId(); }
    float GetValue(float x) const override
    {
        const float a = func1->GetValue(x);
        const float b = func2->GetValue(x);
        return combineFunction->GetValue(a, b);
    }
    IFunction* Clone() const override;
    size_t GetHeldBytes() const override { return HeapBlockBytes(sizeof(*this)) + GetMembersHeldBytes(); }
    IFunction* CreateDefaultOperand() const override;
};

}  // namespace Math
}  // namespace Quarn
