#pragma once

#include <cmath>
#include <limits>

#include "Quarn/Core/DynamicVector.h"
#include "Quarn/Core/Truncate.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Algorithm {

// -ln 10: a coefficient exp(-ln 10 / n) shrinks a distance to a tenth in n samples.
inline double MinusLn10()
{
    static const double value = -std::log(10.0);
    return value;
}

// The per-sample factor that shrinks a distance to a tenth (20 dB) in the given number of
// samples; 0 (follow at once) for no time at all. A negative or unreadable time counts as none,
// since a factor above 1 would drive the envelope away from the signal.
inline float TenthCoefficient(double samples)
{
    return samples > 0.0 ? static_cast<float>(std::exp(MinusLn10() / samples)) : 0.0f;
}

using Core::TruncateToInt;

// A multi-channel peak envelope with attack, hold and release. While the input magnitude is above
// the envelope, the distance shrinks by the attack coefficient per sample (0 jumps at once);
// once it is below, the envelope stays put for the hold length and then falls towards it by the
// release coefficient per sample. A clip flag per channel remembers any magnitude above 1.0.
// The user sets the coefficients and lengths directly; nothing here allocates after construction.
template <class T>
class TPeakEnvelopeFollower
{
public:
    explicit TPeakEnvelopeFollower(int channelCount = 1)
        : releaseCoeff(0), attackCoeff(0), holdLength(0), releaseLength(0),
          channelCount(channelCount > 0 ? channelCount : 0)
    {
        holdCounters.SetSize(this->channelCount);
        envelopes.SetSize(this->channelCount);
        clipFlags.SetSize(this->channelCount);
        for (int i = 0; i < this->channelCount; ++i)
        {
            holdCounters[i] = 0;
            envelopes[i] = 0;
            clipFlags[i] = false;
        }
    }

    TPeakEnvelopeFollower(const TPeakEnvelopeFollower&) = default;
    TPeakEnvelopeFollower& operator=(const TPeakEnvelopeFollower&) = default;
    virtual ~TPeakEnvelopeFollower() {}

    // One input value per channel.
    virtual void Process(const T* inputs)
    {
        for (int i = 0; i < channelCount; ++i)
            ProcessChannel(i, inputs[i]);
    }

    // Envelopes and hold counters back to 0; the clip flags stay.
    virtual void Reset()
    {
        for (int i = 0; i < channelCount; ++i)
        {
            envelopes[i] = 0;
            holdCounters[i] = 0;
        }
    }

    int GetChannelCount() const { return channelCount; }

    T GetReleaseCoeff() const { return releaseCoeff; }
    void SetReleaseCoeff(T coeff) { releaseCoeff = coeff; }
    T GetAttackCoeff() const { return attackCoeff; }
    void SetAttackCoeff(T coeff) { attackCoeff = coeff; }
    int GetHoldLength() const { return holdLength; }
    void SetHoldLength(int samples) { holdLength = samples; }
    // Kept for tail computations only.
    int GetReleaseLength() const { return releaseLength; }
    void SetReleaseLength(int samples) { releaseLength = samples; }

    T GetEnvelope(int channel) const { return envelopes[channel]; }
    const T* GetEnvelopes() const { return envelopes.GetData(); }
    int GetHoldCounter(int channel) const { return holdCounters[channel]; }
    bool GetClipFlag(int channel) const { return clipFlags[channel]; }
    void SetClipFlag(int channel, bool clipped) { clipFlags[channel] = clipped; }

    // What one step of a channel reads besides the channel's own values.
    struct CSettings
    {
        T attackCoeff;
        T releaseCoeff;
        int holdLength;
    };

    // One channel's running values, for a caller that runs a whole block of a channel in locals
    // (channels never influence each other) and stores them back afterwards.
    struct CChannelState
    {
        T envelope;
        int holdCounter;
        bool clipped;
    };

    CSettings GetSettings() const { return CSettings{attackCoeff, releaseCoeff, holdLength}; }
    CChannelState GetChannelState(int channel) const
    {
        return CChannelState{envelopes[channel], holdCounters[channel], clipFlags[channel]};
    }
    void SetChannelState(int channel, const CChannelState& state)
    {
        envelopes[channel] = state.envelope;
        holdCounters[channel] = state.holdCounter;
        clipFlags[channel] = state.clipped;
    }

    // One sample of one channel; Process runs exactly this for every channel.
    static void Step(CChannelState& state, T input, const CSettings& settings)
    {
        T b = std::fabs(input);
        if (__builtin_expect(!(b <= std::numeric_limits<T>::max()), 0))
        {
            // A broken sample (NaN or infinite) carries no level the envelope could follow and
            // would poison it for good; an infinite one still counts as clipping.
            if (b > T(1))
                state.clipped = true;
            b = 0;
        }
        T e = state.envelope;
        if (b > e)
        {
            state.holdCounter = 0;
            e = (e - b) * settings.attackCoeff + b;
        }
        else if (state.holdCounter < settings.holdLength)
        {
            ++state.holdCounter;
        }
        else
        {
            e = (e - b) * settings.releaseCoeff + b;
        }
        state.clipped = state.clipped | (b > T(1));
        // Coefficients set from outside could still drive the envelope beyond the float range;
        // it then restarts from the input instead of staying there.
        if (__builtin_expect(!(e <= std::numeric_limits<T>::max()), 0))
            e = b;
        // Zero or subnormal becomes 0. The magnitude test keeps the compiler from branching on
        // the sign, and the hint keeps the rare flush a branch instead of a select in the
        // envelope's dependency chain.
        if (__builtin_expect(std::fabs(e) < std::numeric_limits<T>::min(), 0))
            e = 0;
        state.envelope = e;
    }

protected:
    void ProcessChannel(int i, T input)
    {
        CChannelState state = GetChannelState(i);
        Step(state, input, GetSettings());
        SetChannelState(i, state);
    }

    typedef Core::TDynamicVector<int, Core::CStepGrowthStrategy, Core::TMemoryCopier> CInts;
    typedef Core::TDynamicVector<T, Core::CStepGrowthStrategy, Core::TMemoryCopier> CValues;
    typedef Core::TDynamicVector<bool, Core::CStepGrowthStrategy, Core::TMemoryCopier> CFlags;

    T releaseCoeff;
    T attackCoeff;
    int holdLength;
    int releaseLength;
    CInts holdCounters;
    CValues envelopes;
    CFlags clipFlags;
    int channelCount;
};

}  // namespace Algorithm
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
