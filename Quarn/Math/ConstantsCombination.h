#pragma once

#include "Quarn/Math/NFunctionsCombination.h"

namespace Quarn {
namespace Math {

// Two constants joined by a binary function.
class CConstantsCombination : public TNFunctionsCombination<IConstant>
{
public:
    // Two owned zero constants joined by a clone of Average.
    CConstantsCombination();
    CConstantsCombination(IConstant* func1, IConstant* func2, IBinaryFunction* combineFunction, int owned);

    static const char* GetClassTypeId();

    const char* GetTypeId() const override { return GetClassTypeId(); }
    float GetValue() const override
    {
        const float a = func1->GetValue();
        const float b = func2->GetValue();
        return combineFunction->GetValue(a, b);
    }
    IConstant* Clone() const override;
    size_t GetHeldBytes() const override { return HeapBlockBytes(sizeof(*this)) + GetMembersHeldBytes(); }
    IConstant* CreateDefaultOperand() const override;
};

}  // namespace Math
}  // namespace Quarn
