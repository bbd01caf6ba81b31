#pragma once

#include "Quarn/Math/FunctionsLibrary.h"
#include "Quarn/Math/NFunctionsAggregate.h"

namespace Quarn {
namespace Math {

template <float (*Op)(float, float)>
struct TFunctionsOperationTypeId;

template <>
struct TFunctionsOperationTypeId<&FunctionsLibrary::Sum>
{
    static constexpr char value[] = "{B8280134-87FF-44ae-809E-1B645160B214}";
};
template <>
struct TFunctionsOperationTypeId<&FunctionsLibrary::Difference>
{
    static constexpr char value[] = "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}";
};
template <>
struct TFunctionsOperationTypeId<&FunctionsLibrary::Product>
{
    static constexpr char value[] = "{3D5E106B-C306-476c-8817-24E755168A5C}";
};
template <>
struct TFunctionsOperationTypeId<&FunctionsLibrary::Division>
{
    static constexpr char value[] = "{41B8F3B2-540C-4c85-B874-FFA435C71129}";
};

// A curve that folds the values of its entries at x from the left with Op (Sum, Difference,
// Product or Division): ((f0 Op f1) Op f2) ... Null entries are skipped, except that a null
// first entry starts the fold at 0; no entries give 0.
template <float (*Op)(float, float)>
class TFunctionsOperation : public TNFunctionsAggregate<IFunction>
{
public:
    explicit TFunctionsOperation(int count = 0, int owned = 0) : TNFunctionsAggregate<IFunction>(count, owned) {}

    static const char* GetClassTypeId() { return TFunctionsOperationTypeId<Op>::value; }

    const char* GetTypeId() const override { return GetClassTypeId(); }

    float GetValue(float x) const override
    {
        const int count = functions.GetSize();
        if (count == 0)
            return 0.0f;
        float result = functions[0] != nullptr ? functions[0]->GetValue(x) : 0.0f;
        for (int i = 1; i < count; ++i)
        {
            if (functions[i] != nullptr)
                result = Op(result, functions[i]->GetValue(x));
        }
        return result;
    }

    // A copy that owns clones of the entries.
    TFunctionsOperation* Clone() const override
    {
        return this->template CloneWithEntries<TFunctionsOperation>();
    }
    size_t GetHeldBytes() const override { return HeapBlockBytes(sizeof(*this)) + GetEntriesHeldBytes(); }
};

typedef TFunctionsOperation<&FunctionsLibrary::Sum> CFunctionsSum;
typedef TFunctionsOperation<&FunctionsLibrary::Difference> CFunctionsDifference;
typedef TFunctionsOperation<&FunctionsLibrary::Product> CFunctionsProduct;
typedef TFunctionsOperation<&FunctionsLibrary::Division> CFunctionsDivision;

}  // namespace Math
}  // namespace Quarn
