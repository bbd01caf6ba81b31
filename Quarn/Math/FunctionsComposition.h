#pragma once

#include "Quarn/Math/NFunctionsAggregate.h"

namespace Quarn {
namespace Math {

// A curve that applies its entries one after the other, entry 0 first: entries (f, g) give
// g(f(x)). Null entries are skipped; no entries give x.
class CFunctionsComposition : public TNFunctionsAggregate<IFunction>
{
public:
    explicit CFunctionsComposition(int count = 0, int owned = 0) : TNFunctionsAggregate<IFunction>(count, owned) {}

    static const char* GetClassTypeId();

    const char* GetTypeId() const override { return GetClassTypeId(); }

    float GetValue(float x) const override
    {
        float value = x;
        const int count = functions.GetSize();
        for (int i = 0; i < count; ++i)
        {
            if (functions[i] != nullptr)
                value = functions[i]->GetValue(value);
        }
        return value;
    }

    // A copy that owns clones of the entries.
    CFunctionsComposition* Clone() const override;
    size_t GetHeldBytes() const override { return HeapBlockBytes(sizeof(*this)) + GetEntriesHeldBytes(); }
};

}  // namespace Math
}  // namespace Quarn
