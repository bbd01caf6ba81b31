#pragma once

#include "Quarn/Math/NFunctionsCombination.h"

namespace Quarn {
namespace Math {

// Two surfaces joined by a binary function: combineFunction(func1(x, y), func2(x, y)).
class CBinaryFunctionsCombination : public TNFunctionsCombination<IBinaryFunction>
{
public:
    // Borrows the shared Average three times.
    CBinaryFunctionsCombination();
    CBinaryFunctionsCombination(IBinaryFunction* func1, IBinaryFunction* func2, IBinaryFunction* combineFunction,
                                int owned);

    static const char* GetClassTypeId();

    const char* GetTypeId() const override { return GetClassTypeId(); }
    float GetValue(float x, float y) const override
    {
        const float a = func1->GetValue(x, y);
        const float b = func2->GetValue(x, y);
        return combineFunction->GetValue(a, b);
    }
    IBinaryFunction* Clone() const override;
    size_t GetHeldBytes() const override { return HeapBlockBytes(sizeof(*this)) + GetMembersHeldBytes(); }
    IBinaryFunction* CreateDefaultOperand() const override;
};

}  // namespace Math
}  // namespace Quarn
