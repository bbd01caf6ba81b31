#pragma once

// The equalizer settings every case of the table starts from, and the seven sections (low shelf,
// five peaks, high shelf) that they make, designed by the framework's own filters so that the
// plain references run exactly the equalizer's coefficients.

#include <vector>

#include "Quarn/Audio/DSP/Filters/BiquadFilter.h"

namespace QuarnBench {

enum EEqualizerParam
{
    eLimiter = 0,
    eOversample = 1,
    eNonLinear = 2,
    eCompDist = 3,
    eClipReset = 4,
    ePre = 5,
    eLowActive = 6,
    eLowFreq = 7,
    eLowGain = 8,
    eLowCut = 9,
    eHighActive = 10,
    eHighFreq = 11,
    eHighGain = 12,
    eHighCut = 13,
    eBand1Active = 14,  // then frequency, bandwidth and gain; 4 values per band
    ePost = 34,
    eEqualizerParamCount = 35
};

inline int BandParam(int band, int offset)  // band 0..4; offset 0 switch, 1 freq, 2 bandwidth, 3 gain
{
    return eBand1Active + 4 * band + offset;
}

// Both shelves and all five peaks active, the non-linear stage, limiter and oversampling off.
std::vector<float> StaticSettings();

// One section's coefficients as the biquad base stores them (feedback coefficients negated).
struct CSectionCoefficients
{
    double b0, b1, b2, a1, a2;
};

// The seven sections of StaticSettings at kSampleRate, in chain order.
std::vector<CSectionCoefficients> StaticSections();

}  // namespace QuarnBench
