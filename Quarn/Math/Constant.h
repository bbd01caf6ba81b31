/*
 * Defines a settable constant that answers one stored float, zero by default, and clones into a
 * new caller-owned copy carrying only that float.
 */
#pragma once

#include "Quarn/Math/Function.h"

namespace Quarn {
namespace Math {

// A constant holding one float.
class CConstant : public virtual IConstant
{
public:
    explicit CConstant(float value = 0.0f) : value(value) {}

    static const char* GetClassTypeId();

    // Takes effect on the next GetValue, so every holder of this object sees the new value.
    void SetConstant(float newValue) { value = newValue; }
    float GetConstant() const { return value; }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return GetClassTypeId(); }
    float GetValue() const override { return value; }
    IConstant* Clone() const override { return new CConstant(value); }

private:
    float value;
};

}  // namespace Math
}  // namespace Quarn
