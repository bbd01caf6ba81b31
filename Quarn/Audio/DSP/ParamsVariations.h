#pragma once

#include "Quarn/Audio/DSP/ParamsValues.h"

namespace Quarn {
namespace Audio {
namespace DSP {

// Parameter changes within one block of n samples, up to three sets of one value per parameter:
//   0 sets: no parameter changed;
//   1 set:  set 0 holds every parameter's value for the block;
//   2 sets: set 0 = the value at the first sample, set 1 = the increment per sample;
//   3 sets: as 2, plus set 2 = the increment of the increment per sample.
// A block following a variation uses set 0 at the first sample; after each sample, from the
// highest set down, set k += set k + 1.
class IParamsVariations
{
public:
    virtual int GetCount() const = 0;
    virtual const IConstParamsValues& Get(int set) const = 0;
    virtual ~IParamsVariations() {}
};

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
