#pragma once

#include "Quarn/Audio/DSP/Algorithm/PeakEnvelopeFollower.h"
#include "Quarn/Audio/DSP/BaseCoreDSPFilter.h"
#include "Quarn/Audio/DSP/ParamsValues.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

// Keeps one channel within +-1.0 (0 dBFS) with a soft knee, an instantaneous attack and a decay
// time, without latency or look-ahead. Inputs: 0 "Decay Time" (s), 1 "Knee" (dB). Output 0
// "Attenuation": the gain of the last processed sample in dB (-60 to 0).
class CBrickwallLimiter : public CBaseCoreDSPFilter
{
public:
    // The processing always handles one channel, whatever the count.
    explicit CBrickwallLimiter(const int& channelCount = 1);
    CBrickwallLimiter(const CBrickwallLimiter& source);
    CBrickwallLimiter& operator=(const CBrickwallLimiter&) = delete;
    ~CBrickwallLimiter() override;

    IFilter* Clone() const override;
    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
    // Ignored before the sample rate is set and with fewer than two values; a value that is not
    // a finite number keeps that parameter as it was.
    void SetInputParamValues(const IConstParamsValues& values) override;
    const IProcessInfo* GetProcessInfo() const override;
    // Four decay times.
    int GetTailLength() const override;
    const IConstParamsValues& GetOutputParamValues() const override;

    float GetCurrentGain() const;
    const Algorithm::TPeakEnvelopeFollower<float>& GetFollower() const;
    // Nothing left to let go of: the envelope is 0, no hold is counting and the gain is 1, so a
    // block of silence outputs silence and leaves the limiter as it is.
    bool IsAtRest() const;

    // The same as first.ProcessFlushed(firstContext), then second.ProcessFlushed(secondContext),
    // for the two channel limiters of a stereo composite. Where both run one contiguous stream
    // over the same block length without parameter sets, their steps alternate in one loop, so
    // that the two envelopes' chains of dependent operations overlap.
    static void ProcessFlushedPair(CBrickwallLimiter& first, CBrickwallLimiter& second,
                                   const CProcessContext& firstContext, const CProcessContext& secondContext);

    // For a composite that runs this block as one of its stages: idle blocks (nothing to
    // advance or clear here).
    using CBaseCoreDSPFilter::ProcessIdle;

protected:
    void UpdateOutputParamValues() override;
    // Clears the envelope and the gain; the follower's clip flag stays.
    void ResetState() override;
    void ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                      const IParamsVariations* variations) override;

private:
    // Decay length in samples and knee start T (linear): current values in record 0, per-sample
    // increment (added) and factor (multiplied) in records 1 and 2.
    struct CRecord
    {
        float decayLength;
        float kneeStart;
    };

    void StoreIncrements(const IConstParamsValues& set, int record);
    // A set of two values (decay time in s, knee in dB) as a record.
    void Convert(const IConstParamsValues& set, CRecord& record) const;
    void ConfigureGainComputer(const CRecord& record);

    typedef Algorithm::TPeakEnvelopeFollower<float> CFollower;

    // One block's running values in locals: the follower's channel and settings, the knee and
    // the gain of the last sample. Load, a Step per sample, Store.
    struct CRun
    {
        explicit CRun(const CBrickwallLimiter& limiter);
        void Store(CBrickwallLimiter& limiter) const;
        inline float Step(float x);

        CFollower::CChannelState state;
        CFollower::CSettings settings;
        float kneeStart;
        float gain;
    };

    // The block's samples when both streams hold it contiguously, else null.
    static bool ContiguousBlock(const CProcessContext& context, const float*& in, float*& out);

    CRecord records[3];
    // The gain computer.
    float kneeStart;
    Algorithm::TPeakEnvelopeFollower<float> follower;
    float currentGain;
    CParamsValues outputValues;
};

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
