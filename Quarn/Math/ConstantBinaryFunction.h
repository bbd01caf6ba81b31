/*
 * Defines a flat surface that answers one stored float for every (x, y) and, unlike the plain
 * constant, can take that float over from another object of its class through AssignFrom.
 */
#pragma once

#include "Quarn/Math/Assignable.h"
#include "Quarn/Math/Function.h"

namespace Quarn {
namespace Math {

// A flat surface: the same value for every (x, y).
class CConstantBinaryFunction : public virtual IBinaryFunction, public TIAssignable<IBinaryFunction>
{
public:
    explicit CConstantBinaryFunction(float value = 0.0f) : value(value) {}

    static const char* GetClassTypeId();

    void SetConstant(float newValue) { value = newValue; }
    float GetConstant() const { return value; }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return GetClassTypeId(); }
    float GetValue(float, float) const override { return value; }
    IBinaryFunction* Clone() const override { return new CConstantBinaryFunction(value); }

    bool AssignFrom(const IBinaryFunction& source) override
    {
        const CConstantBinaryFunction* other = dynamic_cast<const CConstantBinaryFunction*>(&source);
        // The cast and the identifier check must both pass; on refusal value is left as it was,
        // and false tells the caller nothing was copied.
        if (other == nullptr || !HaveSameTypeId<IBinaryFunction>(*this, source))
            return false;
        value = other->value;
        return true;
    }

private:
    float value;
};

}  // namespace Math
}  // namespace Quarn
