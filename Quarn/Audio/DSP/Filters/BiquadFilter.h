#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Quarn/Audio/DSP/Algorithm/BiquadGain.h"
#include "Quarn/Audio/DSP/Algorithm/BiquadPhaseShift.h"
#include "Quarn/Audio/DSP/AudioStreams.h"
#include "Quarn/Audio/DSP/BaseCoreDSPFilter.h"
#include "Quarn/Audio/DSP/ParamsVariations.h"
#include "Quarn/Containers/PointersValueVector.h"
#include "Quarn/Core/Dirty.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/Math/FunctionsComposition.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

// The coefficients and history of one second-order section, all double precision. The feedback
// coefficients are stored with the sign with which the recursion adds them (the negatives of the
// usual normalised denominator), so H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2).
struct CBiquadRecord
{
    double inputCoeff0;
    double inputCoeff1;
    double inputCoeff2;
    double outputCoeff1;
    double outputCoeff2;
    double x1;
    double x2;
    double y1;
    double y2;
    // 1 / sample rate; 0 while the rate is 0.
    double invSampleRate;
};

// The base of the second-order recursive filters: one channel (input stream 0 into output stream
// 0) through a direct form I section, the ramped block loop that recomputes the coefficients per
// sample while parameters move, and three published curves of the current response (magnitude,
// magnitude in dB, phase in turns). A subclass supplies its parameters, its coefficient design,
// SetInputParamValues, ProcessBlock, GetProductInfo and Clone.
//
// Everything stays 0 until the subclass computes coefficients, so a filter that was never
// initialised outputs silence.
class CBiquadFilter : public CBaseCoreDSPFilter
{
public:
    ~CBiquadFilter() override;

    const IProcessInfo* GetProcessInfo() const override;
    const IConstCurveValues& GetOutputCurveValues() const override;
    IChangeFlags& GetOutputCurveChangeFlags() override;

    // The section's current coefficients, history and inverse rate.
    const CBiquadRecord& GetBiquad() const { return biquad; }
    // The same for callers that run the section themselves with ProcessSample(section, sample),
    // such as the equalizer's chain, which runs several steady sections sample by sample at once.
    // They move the history only.
    CBiquadRecord& EditBiquad() { return biquad; }

    // One sample through a section: the difference equation of every biquad block, shared by
    // the block loop and by callers that run sections themselves, so that both compute the same
    // numbers. A result that is zero or subnormal in single precision is output and kept as 0; a
    // NaN or infinite result restarts the section from silence. Always inlined: callers run it in
    // tight loops over several sections, where a call per sample would cost more than the step.
    __attribute__((always_inline)) static inline float ProcessSample(CBiquadRecord& section, float sample);

    // The highest angle a design uses: a section designed at or above half the sample rate has
    // its poles on or outside the unit circle, which the equalizer's frequency ranges reach at
    // low sample rates.
    static constexpr float kMaxDesignAngle = float(6.283185307179586 * 0.499);
    // The lowest angle a design uses: at 0 the pass designs put a double pole on the unit circle.
    static constexpr float kMinDesignAngle = 1e-6f;

protected:
    CBiquadFilter();
    // Takes over the coefficients, history and inverse rate; the curves are the copy's own.
    CBiquadFilter(const CBiquadFilter& source);
    // The base part, the coefficients, history and inverse rate and the published curves' values;
    // a curve whose values changed is flagged.
    CBiquadFilter& operator=(const CBiquadFilter& source);

    void ProcessIdle(int sampleCount) override;
    void UpdateOutputCurves() override;
    void OnSampleRateChanged(const bool& reset) override;
    void ResetState() override;

    // True once a sample rate (not 0, not a NaN) is set; designs are ignored before.
    bool HasSampleRate() const;

    // One sample through this filter's section.
    float ProcessSample(float sample) { return ProcessSample(biquad, sample); }

    // Stores a design and marks the curves for refreshing. A design with a value that is not a
    // finite number is not stored: the section keeps its last good coefficients.
    void SetCoefficients(double b0, double b1, double b2, double a1, double a2);

    // sin and cos (double precision) of the single-precision design angle, held within
    // [kMinDesignAngle, kMaxDesignAngle]. A NaN angle stays NaN, so its design is not stored.
    static void GetDesignSinCos(float angle, double& sine, double& cosine);

    // The block loop of every subclass. TParams is the subclass's parameter record with
    //   static const int kValueCount;                           values a set must hold
    //   void Convert(const IConstParamsValues&, double inv);    a set (or increments) into the record
    //   void Advance(const TParams& by);                        one sample of ramp
    // records[0] holds the current values and records[1], records[2] the per-sample first and
    // second differences. design(records[0]) recomputes the coefficients (through
    // SetCoefficients); it runs every 2^controlRateShift samples while a ramp moves.
    template <class TParams, class TDesign>
    void ProcessRampedBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                            const IParamsVariations* variations, int controlRateShift, TParams (&records)[3],
                            TDesign design);

    CBiquadRecord biquad;

private:
    void ConnectOutputCurves();

    Algorithm::CBiquadGain magnitudeFunction;
    Math::CFunctionsComposition dBFunction;
    Algorithm::CBiquadPhaseShift phaseFunction;
    // Set whenever coefficients are computed; consumed by UpdateOutputCurves.
    bool coefficientsChanged;
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> curveChangeFlags;
    Containers::TPointersValueVector<Math::IFunction> curveValues;
};

inline float CBiquadFilter::ProcessSample(CBiquadRecord& biquad, float sample)
{
    const double x = sample;
    // Direct form I, summed in this order.
    const double y = biquad.inputCoeff2 * biquad.x2 + biquad.inputCoeff1 * biquad.x1 + biquad.outputCoeff1 * biquad.y1 +
                     biquad.outputCoeff2 * biquad.y2 + biquad.inputCoeff0 * x;
    float out = float(y);
    double kept = y;
    std::uint32_t bits;
    std::memcpy(&bits, &out, sizeof bits);
    const std::uint32_t exponent = bits & 0x7f800000u;
    if (exponent == 0u)
    {
        // Zero or subnormal: keep the recursion out of denormal arithmetic.
        out = 0.0f;
        kept = 0.0;
    }
    else if (exponent == 0x7f800000u)
    {
        // A NaN or infinite input (or an overflow) would otherwise stay in the history and the
        // section would emit it forever: restart from silence.
        biquad.x1 = biquad.x2 = biquad.y1 = biquad.y2 = 0.0;
        return 0.0f;
    }
    biquad.x2 = biquad.x1;
    biquad.x1 = x;
    biquad.y2 = biquad.y1;
    biquad.y1 = kept;
    return out;
}

template <class TParams, class TDesign>
void CBiquadFilter::ProcessRampedBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                                       const IParamsVariations* variations, int controlRateShift, TParams (&records)[3],
                                       TDesign design)
{
    if (inputs.GetCount() <= 0 || outputs.GetCount() <= 0)
        return;

    int setCount = variations != nullptr ? variations->GetCount() : 0;
    if (setCount > 3)
        setCount = 3;
    if (setCount < 0)
        setCount = 0;
    // A set of increments without a value for every parameter ends the ramp below it.
    for (int k = 1; k < setCount; ++k)
    {
        if (variations->Get(k).GetCount() < TParams::kValueCount)
        {
            setCount = k;
            break;
        }
    }
    for (int k = 1; k < setCount; ++k)
        records[k].Convert(variations->Get(k), biquad.invSampleRate);
    if (setCount >= 1)
        SetInputParamValues(variations->Get(0));

    const IAudioStream& input = inputs.Get(0);
    IAudioStream& output = outputs.Get(0);
    const float* in = input.GetConstSamples();
    int inStride = input.GetStride();
    float* out = output.GetSamples();
    const int outStride = output.GetStride();

    // Never past either stream's end (a stride of 0 is a single float that every sample reads);
    // past the input's end, or without input, the section runs on silence so that its history
    // and the ramp end where the block says.
    static const float silence = 0.0f;
    int inReach = sampleCount;
    if (in == nullptr)
    {
        in = &silence;
        inStride = 0;
    }
    else if (inStride != 0 && input.GetSampleCount() < inReach)
    {
        inReach = input.GetSampleCount();
    }
    int outReach = out == nullptr ? 0 : sampleCount;
    if (out != nullptr && outStride != 0 && output.GetSampleCount() < outReach)
        outReach = output.GetSampleCount();

    int shift = controlRateShift < 0 ? 0 : (controlRateShift > 30 ? 30 : controlRateShift);
    const int mask = (1 << shift) - 1;

    for (int i = 0; i < sampleCount; ++i)
    {
        const float x = i < inReach ? in[std::ptrdiff_t(i) * inStride] : 0.0f;
        const float y = ProcessSample(x);
        if (i < outReach)
            out[std::ptrdiff_t(i) * outStride] = y;
        if (setCount > 1)
        {
            for (int k = setCount - 2; k >= 0; --k)
                records[k].Advance(records[k + 1]);
            if ((i & mask) == 0)
                design(records[0]);
        }
    }
}

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
