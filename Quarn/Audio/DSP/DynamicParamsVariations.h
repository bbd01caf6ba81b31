#pragma once

#include "Quarn/Audio/DSP/DynamicParamsValues.h"
#include "Quarn/Audio/DSP/ParamsVariations.h"

namespace Quarn {
namespace Audio {
namespace DSP {

// The variations a producer refills for every block. The set vector follows the step rule of the
// framework's vectors and is never shrunk in capacity by SetCount: dropped sets keep their
// memory, and growing back within the capacity brings them back with their old counts and values.
class CDynamicParamsVariations : public IParamsVariations
{
public:
    explicit CDynamicParamsVariations(int setCount = 0, int valuesPerSet = 0);
    CDynamicParamsVariations(const CDynamicParamsVariations& source);
    CDynamicParamsVariations& operator=(const CDynamicParamsVariations& source);
    ~CDynamicParamsVariations() override;

    int GetCount() const override;
    // No range check.
    const IConstParamsValues& Get(int set) const override;
    CDynamicParamsValues& Get(int set);

    // Resizes the set vector (the vector's own resize). New sets, beyond any memory kept from
    // earlier sets, are empty.
    void SetCount(int setCount, bool allowShrink = false);
    // Resizes every set to the given number of values, keeping the existing values.
    void SetValuesCount(int values, bool allowShrink);

    // Drops trailing sets that are entirely zero (a NaN counts as non-zero); set 0 always stays.
    void RemoveNullVariations();
    // Rescales the increments for a block processed at twice the sample rate, so that the ramp
    // over 2n samples passes through the values the original reaches after each of its n samples.
    void AdaptToDoubleRate();

    int GetCapacity() const;

private:
    CDynamicParamsValues* sets;
    int count;
    int capacity;
};

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
