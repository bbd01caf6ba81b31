#pragma once

#include "Quarn/Core/OwnershipWithClone.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/HeldBytes.h"

namespace Quarn {
namespace Math {

// A curve that forwards every evaluation to a replaceable held curve: the placeholder of a
// named curve in a formula, bound later to a model value. It never holds null: a missing curve
// is replaced by the shared Identity object, borrowed.
class CFunctionProxy : public virtual IFunction, public virtual IHeldBytes
{
public:
    explicit CFunctionProxy(IFunction* function = nullptr, int owned = 0);

    CFunctionProxy(const CFunctionProxy&) = delete;
    CFunctionProxy& operator=(const CFunctionProxy&) = delete;

    static const char* GetClassTypeId();

    // Releases the held curve (deleted only when owned) and holds the new one.
    void SetFunction(IFunction* function, int owned);
    const IFunction* GetFunction() const { return value.Get(); }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return GetClassTypeId(); }
    float GetValue(float x) const override { return value.Get()->GetValue(x); }
    IFunction* Clone() const override;
    size_t GetHeldBytes() const override
    {
        return HeapBlockBytes(sizeof(*this)) + HeldBytesOf(value.Get());
    }

private:
    Core::TOwnershipWithClone<IFunction> value;
};

}  // namespace Math
}  // namespace Quarn
