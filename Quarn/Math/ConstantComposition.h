#pragma once

#include "Quarn/Core/OwnershipWithClone.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/HeldBytes.h"

namespace Quarn {
namespace Math {

// A constant made by applying a curve to another constant: function(constFunction()).
class CConstantComposition : public virtual IConstant, public virtual IHeldBytes
{
public:
    // Owns a clone of the identity and a zero constant.
    CConstantComposition();
    // Holds both as given, owned when owned is 1. A missing function is replaced by the shared
    // identity (borrowed) and a missing constant by an owned zero, so the object always
    // evaluates.
    CConstantComposition(IFunction* function, IConstant* constFunction, int owned);

    CConstantComposition(const CConstantComposition&) = delete;
    CConstantComposition& operator=(const CConstantComposition&) = delete;

    static const char* GetClassTypeId();

    const IFunction* GetFunction() const { return function.Get(); }
    const IConstant* GetConstFunction() const { return constFunction.Get(); }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return GetClassTypeId(); }
    float GetValue() const override { return function.Get()->GetValue(constFunction.Get()->GetValue()); }
    IConstant* Clone() const override;
    size_t GetHeldBytes() const override
    {
        return HeapBlockBytes(sizeof(*this)) + HeldBytesOf(function.Get()) + HeldBytesOf(constFunction.Get());
    }

private:
    Core::TOwnershipWithClone<IFunction> function;
    Core::TOwnershipWithClone<IConstant> constFunction;
};

}  // namespace Math
}  // namespace Quarn
