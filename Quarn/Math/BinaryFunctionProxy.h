#pragma once

#include "Quarn/Core/OwnershipWithClone.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/HeldBytes.h"

namespace Quarn {
namespace Math {

// A surface that forwards every evaluation to a replaceable held surface; a missing surface is
// replaced by the shared Average object, borrowed.
class CBinaryFunctionProxy : public virtual IBinaryFunction, public virtual IHeldBytes
{
public:
    explicit CBinaryFunctionProxy(IBinaryFunction* function = nullptr, int owned = 0);

    CBinaryFunctionProxy(const CBinaryFunctionProxy&) = delete;
    CBinaryFunctionProxy& operator=(const CBinaryFunctionProxy&) = delete;

    static const char* GetClassTypeId();

    void SetFunction(IBinaryFunction* function, int owned);
    const IBinaryFunction* GetFunction() const { return value.Get(); }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return GetClassTypeId(); }
    float GetValue(float x, float y) const override { return value.Get()->GetValue(x, y); }
    IBinaryFunction* Clone() const override;
    size_t GetHeldBytes() const override
    {
        return HeapBlockBytes(sizeof(*this)) + HeldBytesOf(value.Get());
    }

private:
    Core::TOwnershipWithClone<IBinaryFunction> value;
};

}  // namespace Math
}  // namespace Quarn
