#pragma once

#include <cmath>

#include "Quarn/Audio/DSP/Algorithm/PeakEnvelopeFollower.h"
#include "Quarn/Audio/DSP/BaseCoreDSPFilter.h"
#include "Quarn/Audio/DSP/DenormalsGuard.h"
#include "Quarn/Audio/DSP/ParamsValues.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

// A one-channel envelope compressor with a soft knee in the linear amplitude domain whose
// parameters can ramp sample by sample; while they ramp, the detector coefficients and the gain
// law are recomputed every 2^shift samples. Values: 0 attack and 1 decay (time constants of
// value x sample rate samples), 2 threshold (dB), 3 slope above the threshold (1 = none,
// 0 = flat ceiling), 4 knee (dB below the threshold where the knee begins). Output 0
// "Compression": the gain of the last processed sample in dB (-60 to 0).
class CFastCompressor : public CBaseCoreDSPFilter
{
public:
    enum
    {
        eParamCount = 5,
        eSetCount = 3
    };

    CFastCompressor();
    // Everything, detector state and control-rate shift included.
    CFastCompressor(const CFastCompressor& source);
    // The base and the 15 parameter values only: the detector keeps its own state.
    CFastCompressor& operator=(const CFastCompressor& source);
    ~CFastCompressor() override;

    IFilter* Clone() const override;
    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
    // Ignored before the sample rate is set and with fewer than five values; otherwise stored as
    // set 0 and the detector and gain law follow. A value that is not a finite number keeps that
    // parameter as it was.
    void SetInputParamValues(const IConstParamsValues& values) override;
    const IProcessInfo* GetProcessInfo() const override;
    const IConstParamsValues& GetOutputParamValues() const override;

    // Coefficients are recomputed every 2^shift samples while parameters ramp (0 to 30).
    void SetControlRateShift(int shift);
    int GetControlRateShift() const;
    // Converts a value set into parameter entry index (0 current values, 1 increments, 2
    // second-order terms). An increment that is not a finite number holds its parameter.
    void StoreParamSet(const IConstParamsValues& set, int index);

    float GetParamEntry(int index, int value) const;
    float GetCurrentGain() const;
    float GetSlope() const;
    float GetThreshold() const;
    float GetKneeWidth() const;
    const Algorithm::TPeakEnvelopeFollower<float>& GetDetector() const;

    // For a composite that runs this block as one of its stages: idle blocks (nothing to
    // advance or clear here).
    using CBaseCoreDSPFilter::ProcessIdle;

    // The gain law's constants: slope u, threshold o, knee half-width w.
    struct CGainLaw
    {
        float slope;
        float threshold;
        float kneeWidth;
    };

    // What one sample of a steady block reads and moves: the detector's channel and settings, the
    // gain law and the current gain. A caller that runs this compressor's samples itself (the
    // equalizer's chain, beside its other stages) takes it with GetStage, runs ProcessSample on it
    // and hands it back with SetStage, which stores the moving parts.
    struct CStage
    {
        Algorithm::TPeakEnvelopeFollower<float>::CChannelState state;
        Algorithm::TPeakEnvelopeFollower<float>::CSettings settings;
        CGainLaw law;
        float gain;
    };

    CStage GetStage() const;
    void SetStage(const CStage& stage);
    // One sample through the detector and the gain law: the block's own step, so that both give
    // the same numbers. Always inlined, as the biquad sections' step is beside it.
    __attribute__((always_inline)) static inline float ProcessSample(CStage& stage, float x);

protected:
    void UpdateOutputParamValues() override;
    void ResetState() override;
    void ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                      const IParamsVariations* variations) override;

private:
    typedef Algorithm::TPeakEnvelopeFollower<float> CDetector;

    void Recompute();
    // One sample through the detector's channel and the gain law; g takes the sample's gain.
    // Working on the caller's copies lets a block keep them in registers.
    static inline float CompressSample(float x, CDetector::CChannelState& state, const CDetector::CSettings& settings,
                                       const CGainLaw& law, float& g);

    float params[eSetCount][eParamCount];
    Algorithm::TPeakEnvelopeFollower<float> detector;
    // Gain law: slope u, threshold o, knee half-width w; the current gain g.
    float slope;
    float threshold;
    float kneeWidth;
    float currentGain;
    CParamsValues outputValues;
    int controlRateShift;
};

inline float CFastCompressor::CompressSample(float x, CDetector::CChannelState& state,
                                             const CDetector::CSettings& settings, const CGainLaw& law, float& g)
{
    // A broken sample is dropped rather than let through or followed.
    if (!std::isfinite(x))
        x = 0.0f;
    CDetector::Step(state, x, settings);
    const float m = state.envelope;
    const float u = law.slope;
    const float o = law.threshold;
    const float w = law.kneeWidth;
    g = 1.0f;
    // Silence needs no gain, and a threshold pushed below zero would divide it by zero.
    if (m > 0.0f)
    {
        if (m > o + w)
            g = (o + (m - o) * u) / m;
        else if (m > o - w)
        {
            // The distance into the knee is squared first, then scaled by the slope term.
            const float d = m - o + w;
            g = (m + (u - 1.0f) * (d * d) / (4.0f * w)) / m;
        }
    }
    // Extreme ramps can push the law past the float range; a broken gain passes the signal.
    if (!std::isfinite(g))
        g = 1.0f;
    return FlushDenormal(x * g);
}

inline float CFastCompressor::ProcessSample(CStage& stage, float x)
{
    return CompressSample(x, stage.state, stage.settings, stage.law, stage.gain);
}

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
