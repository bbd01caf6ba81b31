/*
 * Defines a flat curve that answers one stored float for every x, serializes and clones it, and
 * copies it from another flat curve through AssignFrom.
 */
#pragma once

#include "Quarn/Math/Assignable.h"
#include "Quarn/Math/Function.h"

namespace Quarn {
namespace Math {

// A flat curve: the same value for every x.
class CConstantFunction : public virtual IFunction, public TIAssignable<IFunction>
{
public:
    explicit CConstantFunction(float value = 0.0f) : value(value) {}

    static const char* GetClassTypeId();

    void SetConstant(float newValue) { value = newValue; }
    float GetConstant() const { return value; }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return GetClassTypeId(); }
    float GetValue(float) const override { return value; }
    IFunction* Clone() const override { return new CConstantFunction(value); }

    bool AssignFrom(const IFunction& source) override
    {
        const CConstantFunction* other = dynamic_cast<const CConstantFunction*>(&source);
        // A source of another class, or one whose identifier differs, is refused with false and
        // leaves value unchanged; a match copies only the float.
        if (other == nullptr || !HaveSameTypeId<IFunction>(*this, source))
            return false;
        value = other->value;
        return true;
    }

private:
    float value;
};

}  // namespace Math
}  // namespace Quarn
