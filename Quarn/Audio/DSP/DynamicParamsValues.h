#pragma once

#include "Quarn/Audio/DSP/ParamsValues.h"

namespace Quarn {
namespace Audio {
namespace DSP {

// A growable value vector: one variation set. Its storage follows the step rule of the
// framework's vectors (step 1, memory copy of the kept values), so that a set refilled with the
// same count for every block allocates nothing after the first. No range check on access.
class CDynamicParamsValues : public IParamsValues
{
public:
    // count values copied from source; without a source new values are 0.0.
    explicit CDynamicParamsValues(int count = 0, const float* source = nullptr);
    CDynamicParamsValues(const CDynamicParamsValues& source);
    CDynamicParamsValues& operator=(const CDynamicParamsValues& source);  // Assign
    ~CDynamicParamsValues() override;

    // Same count and values as the source; the capacity follows the step rule and may shrink.
    void Assign(const CDynamicParamsValues& source);
    // Resizes, keeping the values that fit; values that come into the count keep what the
    // memory held (0.0 when newly allocated). The capacity shrinks only when allowed and the
    // count is more than one below it.
    void SetCount(int count, bool allowShrink = false);

    int GetCount() const override;
    float GetValue(int index) const override;
    void SetValue(int index, float value) override;

    int GetCapacity() const;
    const float* GetValues() const;
    float* GetValues();

private:
    float* values;
    int count;
    int capacity;
};

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
