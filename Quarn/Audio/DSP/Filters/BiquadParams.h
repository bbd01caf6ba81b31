#pragma once

#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/Math/FunctionsLibrary.h"

// The internal parameter records of the biquad filters: what a set of parameter values (or of
// per-sample increments) becomes, and how one sample of ramp advances it. Angles add; amplitudes,
// ramped in dB, multiply.

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

// The normalised angle of a frequency in Hz, computed in double precision and kept in single.
inline float FrequencyToAngle(float frequency, double invSampleRate)
{
    return float(6.283185307179586 * invSampleRate * double(frequency));
}

// High and low pass: value 0 is the frequency.
struct CPassParams
{
    static const int kValueCount = 1;

    void Convert(const IConstParamsValues& values, double invSampleRate)
    {
        angle = FrequencyToAngle(values.GetValue(0), invSampleRate);
    }
    void Advance(const CPassParams& by) { angle += by.angle; }

    float angle;
};

// Shelves: value 0 the frequency, value 1 the gain in dB; the amplitude root is 10^(gain / 80).
struct CShelfParams
{
    static const int kValueCount = 2;

    void Convert(const IConstParamsValues& values, double invSampleRate)
    {
        angle = FrequencyToAngle(values.GetValue(0), invSampleRate);
        root = Math::FunctionsLibrary::FromdB(0.25f * values.GetValue(1));
    }
    void Advance(const CShelfParams& by)
    {
        angle += by.angle;
        root *= by.root;
    }

    float angle;
    float root;
};

// Peak: value 0 the centre frequency, value 1 the bandwidth (the reciprocal of the quality
// factor), value 2 the gain in dB; the amplitude is 10^(gain / 40).
struct CPeakParams
{
    static const int kValueCount = 3;

    void Convert(const IConstParamsValues& values, double invSampleRate)
    {
        angle = FrequencyToAngle(values.GetValue(0), invSampleRate);
        halfBandwidth = 0.5f * values.GetValue(1);
        amplitude = Math::FunctionsLibrary::FromdB(0.5f * values.GetValue(2));
    }
    void Advance(const CPeakParams& by)
    {
        angle += by.angle;
        halfBandwidth += by.halfBandwidth;
        amplitude *= by.amplitude;
    }

    float angle;
    float halfBandwidth;
    float amplitude;
};

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
