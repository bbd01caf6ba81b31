#pragma once

#include "Quarn/Audio/DSP/Algorithm/BiquadFrequencyResponse.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Algorithm {

// The phase lag of a biquad at a frequency in Hz, in turns: the angle of the numerator minus the
// angle of the denominator, each in [0, 1), not wrapped. 0 above half the sample rate.
class CBiquadPhaseShift : public CBiquadFrequencyResponse
{
public:
    CBiquadPhaseShift();
    CBiquadPhaseShift(const CBiquadPhaseShift& source);
    CBiquadPhaseShift& operator=(const CBiquadPhaseShift& source);
    ~CBiquadPhaseShift() override;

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
