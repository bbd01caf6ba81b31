#pragma once

#include "Quarn/Audio/DSP/Algorithm/MemPeakEnvelopeFollower.h"
#include "Quarn/Audio/DSP/Algorithm/PeakEnvelopeFollower.h"
#include "Quarn/Audio/DSP/BaseCoreDSPFilter.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/Core/DynamicVector.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

// Measures the peak level of one or more channels for display: a peak envelope with attack, hold
// and release ("Peak"), a peak-hold value that holds and then falls at a set speed ("Peak Hold"),
// the largest envelope since the last reset ("Peak Max") and a clip indicator ("Clipped"). A
// sink: one input per channel, no output. Outputs come four per channel, value 4k + position.
class CPeakMeter : public CBaseCoreDSPFilter
{
public:
    // Input parameter indexes.
    enum EParam
    {
        eAttack = 0,
        eHold,
        eRelease,
        eMeterHold,
        eHoldResetSpeed,
        eClipReset,
        eMaxPeakReset,
        eParamCount
    };

    // Output positions within a channel's four values.
    enum EOutput
    {
        ePeak = 0,
        ePeakHold,
        ePeakMax,
        eClipped,
        eOutputsPerChannel
    };

    // What a meter measures and the dB range it shows; the defaults are the equalizer's.
    struct CConfiguration
    {
        CConfiguration(int channelCount = 1, float minimum = -60.0f, float maximum = 0.0f, float peakMaxMaximum = 0.0f)
            : channelCount(channelCount), minimum(minimum), maximum(maximum), peakMaxMaximum(peakMaxMaximum)
        {}

        int channelCount;
        float minimum;         // dB
        float maximum;         // dB
        float peakMaxMaximum;  // dB, the top of "Peak Max"
    };

    explicit CPeakMeter(const CConfiguration& configuration = CConfiguration());
    CPeakMeter(const CPeakMeter& source);
    CPeakMeter& operator=(const CPeakMeter&) = delete;
    ~CPeakMeter() override;

    IFilter* Clone() const override;
    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
    // Ignored before the sample rate is set and with fewer than seven values. A time or speed
    // that is not a finite number leaves what it sets as it was. A change of either trigger
    // across 0.5, in either direction, clears the clip flags or the maxima.
    void SetInputParamValues(const IConstParamsValues& values) override;
    const IProcessInfo* GetProcessInfo() const override;
    // Samples of silence after which the display has settled, at most ten seconds.
    int GetTailLength() const override;
    // Converts the envelopes, maxima and clip flags into the output values (no curves).
    void UpdateOutputs() override;
    const IConstParamsValues& GetOutputParamValues() const override;

    int GetChannelCount() const;
    const Algorithm::TMemPeakEnvelopeFollower<float>& GetPeakFollower() const;
    const Algorithm::TPeakEnvelopeFollower<float>& GetHoldFollower() const;

    // A composite runs the meter on its own signal directly (the meter only reads it) and passes
    // its idle blocks on. Reads one sample of every channel per step; outputs are not touched.
    // Only set 0 of the variations is used: the meter does not ramp.
    void ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                      const IParamsVariations* variations) override;
    using CBaseCoreDSPFilter::ProcessIdle;

    // The same as first.ProcessFlushed(firstContext), then second.ProcessFlushed(secondContext),
    // for the two channel meters of a stereo composite. Where both meters have one channel over
    // contiguous samples of the same block length, and no parameter sets, their steps alternate
    // in one loop so that the two envelopes' chains of dependent operations overlap.
    static void ProcessFlushedPair(CPeakMeter& first, CPeakMeter& second, const CProcessContext& firstContext,
                                   const CProcessContext& secondContext);

protected:
    // Clears both envelopes and hold counters; maxima and clip flags stay.
    void ResetState() override;

private:
    typedef Algorithm::TPeakEnvelopeFollower<float> CFollower;

    // One channel's block with its running values in locals (channels never influence each
    // other): Load, a Step per sample, Store.
    struct CChannelRun
    {
        CChannelRun(const CPeakMeter& meter, int channel);
        void Store(CPeakMeter& meter, int channel) const;
        void Step(float sample)
        {
            CFollower::Step(peak, sample, peakSettings);
            if (peak.envelope > largest)
                largest = peak.envelope;
            CFollower::Step(held, peak.envelope, holdSettings);
        }

        CFollower::CSettings peakSettings;
        CFollower::CSettings holdSettings;
        CFollower::CChannelState peak;
        CFollower::CChannelState held;
        float largest;
    };

    // One or two channels' runs (second may be null) over count samples of contiguous streams,
    // side by side in the lanes of the envelope steps: RunQuickLanes where it can, else
    // RunExactLanes.
    static void RunLanes(CChannelRun& first, CChannelRun* second, const float* firstSamples, const float* secondSamples,
                         int count);
    // CChannelRun::Step in the lanes, for any settings and any signal.
    static void RunExactLanes(CChannelRun& first, CChannelRun* second, const float* firstSamples,
                              const float* secondSamples, int count);
    // The same results for the settings a meter almost always runs with (a peak that follows any
    // higher input at once and never holds, releases that never overshoot), in fewer operations;
    // false, with the runs untouched, where the block needs the exact steps after all (a level
    // that falls below the smallest normal float, or leaves the float range).
    static bool RunQuickLanes(CChannelRun& first, CChannelRun* second, const float* firstSamples,
                              const float* secondSamples, int count);

    // The stream's samples when it holds the block contiguously, else null.
    static const float* ContiguousSamples(const IAudioStreams* streams, int sampleCount);

    void BuildOutputParamInfos();
    float ToDisplay(float level, float top) const;

    int channelCount;
    CProcessInfo processInfo;
    Algorithm::TMemPeakEnvelopeFollower<float> peakFollower;
    Algorithm::TPeakEnvelopeFollower<float> holdFollower;
    bool lastClipReset;
    bool lastMaxPeakReset;
    float minimum;
    float maximum;
    float peakMaxMaximum;
    CParamsValues outputValues;
};

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
