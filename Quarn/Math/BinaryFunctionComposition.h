#pragma once

#include "Quarn/Core/OwnershipWithClone.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/HeldBytes.h"

namespace Quarn {
namespace Math {

// A surface made by applying a curve to the value of another surface:
// function(binaryFunction(x, y)).
class CBinaryFunctionComposition : public virtual IBinaryFunction, public virtual IHeldBytes
{
public:
    // Borrows the shared Identity and Average.
    CBinaryFunctionComposition();
    // Holds both as given, owned when owned is 1; a missing one is replaced by the shared
    // Identity or Average, borrowed.
    CBinaryFunctionComposition(IFunction* function, IBinaryFunction* binaryFunction, int owned);

    CBinaryFunctionComposition(const CBinaryFunctionComposition&) = delete;
    CBinaryFunctionComposition& operator=(const CBinaryFunctionComposition&) = delete;

    static const char* GetClassTypeId();

    const IFunction* GetFunction() const { return function.Get(); }
    const IBinaryFunction* GetBinaryFunction() const { return binaryFunction.Get(); }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return GetClassTypeId(); }
    float GetValue(float x, float y) const override
    {
        return function.Get()->GetValue(binaryFunction.Get()->GetValue(x, y));
    }
    IBinaryFunction* Clone() const override;
    size_t GetHeldBytes() const override
    {
        return HeapBlockBytes(sizeof(*this)) + HeldBytesOf(function.Get()) + HeldBytesOf(binaryFunction.Get());
    }

private:
    Core::TOwnershipWithClone<IFunction> function;
    Core::TOwnershipWithClone<IBinaryFunction> binaryFunction;
};

}  // namespace Math
}  // namespace Quarn
