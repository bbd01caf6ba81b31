#pragma once

#include "Quarn/Audio/DSP/Algorithm/BiquadFrequencyResponse.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Algorithm {

// The magnitude |H| of a biquad's response at a frequency in Hz (a linear factor); 0 above half
// the sample rate.
class CBiquadGain : public CBiquadFrequencyResponse
{
public:
    CBiquadGain();
    CBiquadGain(const CBiquadGain& source);
    CBiquadGain& operator=(const CBiquadGain& source);
    ~CBiquadGain() override;

    static const char* GetClassTypeId();

    const char* GetTypeId() const override;
    float GetValue(float x) const override;
    Math::IFunction* Clone() const override;
    size_t GetHeldBytes() const override { return Math::HeapBlockBytes(sizeof(*this)); }
};

}  // namespace Algorithm
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
