#include "Quarn/Audio/DSP/Filters/PeakMeter.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Quarn/Audio/DSP/Algorithm/PeakEnvelopeLanes.h"
#include "Quarn/DataModel/EnumToText.h"
#include "Quarn/DataModel/ParamValueToText.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

using Algorithm::TenthCoefficient;
using Algorithm::TruncateToInt;
using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::CProductInfo;
using DataModel::Objects::eParamTypeBoolean;
using DataModel::Objects::eParamTypeFloat;
using DataModel::Objects::eParamTypeTrigger;

namespace {

const CParamInfo* InputParamInfos()
{
    static const CParamInfo infos[CPeakMeter::eParamCount] = {
        CParamInfo(eParamTypeFloat, 0.0f, 1000.0f, 0.0f, "Attack", "ms", "",
                   new CParamValueToText("%.0f", false, "{value}"), true),
        CParamInfo(eParamTypeFloat, 0.0f, 500.0f, 0.0f, "Hold", "ms", "",
                   new CParamValueToText("%.0f", false, "{value}"), true),
        CParamInfo(eParamTypeFloat, 0.0f, 3000.0f, 400.0f, "Release", "ms", "",
                   new CParamValueToText("%.0f", false, "{value}"), true),
        CParamInfo(eParamTypeFloat, 0.0f, 3000.0f, 1500.0f, "Meter Hold", "ms", "",
                   new CParamValueToText("%.0f", false, "{value}"), true),
        CParamInfo(eParamTypeFloat, 0.0f, 60.0f, 15.0f, "Hold Reset Speed", "dB/s", "",
                   new CParamValueToText("%.0f", false, "{value}"), true),
        CParamInfo(eParamTypeTrigger, 0.0f, 1.0f, 0.0f, "Clip Reset", "", "Resets the Clip Memory when value changes"),
        CParamInfo(eParamTypeTrigger, 0.0f, 1.0f, 0.0f, "Max Peak Reset", "",
                   "Resets the Max Value Memory when value changes"),
    };
    return infos;
}

}  // namespace

CPeakMeter::CPeakMeter(const CConfiguration& configuration)
    : channelCount(configuration.channelCount > 0 ? configuration.channelCount : 0), processInfo(channelCount, 0),
      peakFollower(channelCount), holdFollower(channelCount), lastClipReset(false), lastMaxPeakReset(false),
      minimum(configuration.minimum), maximum(configuration.maximum), peakMaxMaximum(configuration.peakMaxMaximum),
      outputValues(eOutputsPerChannel * channelCount)
{
    SetInputParamInfos(eParamCount, InputParamInfos());
    BuildOutputParamInfos();
    // A meter read before it ever ran shows silence, not 0 dB.
    CPeakMeter::UpdateOutputs();
}

CPeakMeter::CPeakMeter(const CPeakMeter& source)
    : IFilter(), CBaseCoreDSPFilter(source), channelCount(source.channelCount), processInfo(source.processInfo),
      peakFollower(source.peakFollower), holdFollower(source.holdFollower), lastClipReset(source.lastClipReset),
      lastMaxPeakReset(source.lastMaxPeakReset), minimum(source.minimum), maximum(source.maximum),
      peakMaxMaximum(source.peakMaxMaximum), outputValues(source.outputValues)
{}

CPeakMeter::~CPeakMeter() {}

// The four descriptions follow this meter's own range, so that meters of different ranges each
// describe what they publish. "Peak Max" defaults to the minimum like the others: its value
// reads as the minimum after construction and after every reset.
void CPeakMeter::BuildOutputParamInfos()
{
    const CParamInfo infos[eOutputsPerChannel] = {
        CParamInfo(eParamTypeFloat, minimum, maximum, minimum, "Peak", "dB", "",
                   new CParamValueToText("%+.1f", false, "{value}"), true),
        CParamInfo(eParamTypeFloat, minimum, maximum, minimum, "Peak Hold", "dB", "",
                   new CParamValueToText("%+.1f", false, "{value}"), true),
        CParamInfo(eParamTypeFloat, minimum, peakMaxMaximum, minimum, "Peak Max", "dB", "",
                   new CParamValueToText("%+.1f", false, "{value}"), true),
        CParamInfo(eParamTypeBoolean, 0.0f, 1.0f, 0.0f, "Clipped", "", "", new CEnumToText("No Clip;Clip", 0), true),
    };
    if (channelCount == 1)
    {
        SetOutputParamInfos(eOutputsPerChannel, infos);
        return;
    }
    outputParamInfos.SetSize(eOutputsPerChannel * channelCount, true);
    for (int k = 0; k < channelCount; ++k)
    {
        for (int position = 0; position < eOutputsPerChannel; ++position)
        {
            CParamInfo& info = outputParamInfos.GetElement(eOutputsPerChannel * k + position);
            info.CopyFrom(infos[position]);
            char name[64];
            std::snprintf(name, sizeof(name), "%s(%d)", infos[position].GetName(), k);
            info.SetName(name);
        }
    }
}

IFilter* CPeakMeter::Clone() const
{
    return new CPeakMeter(*this);
}

const DataModel::Objects::IConstProductInfo& CPeakMeter::GetProductInfo() const
{
    static const CProductInfo info("Peak Meter", "1.0", "Copyright (c) Druvan Audio", "Peak Level Meter");
    return info;
}

void CPeakMeter::SetInputParamValues(const IConstParamsValues& values)
{
    const double rate = sampleRate;
    if (rate == 0.0 || rate != rate || values.GetCount() < eParamCount)
        return;

    const float attack = values.GetValue(eAttack);
    const float hold = values.GetValue(eHold);
    const float release = values.GetValue(eRelease);
    const float meterHold = values.GetValue(eMeterHold);
    const float speed = values.GetValue(eHoldResetSpeed);

    if (std::isfinite(release))
    {
        const float releaseSamples = static_cast<float>(0.001 * rate * release);
        peakFollower.SetReleaseLength(TruncateToInt(releaseSamples));
        peakFollower.SetReleaseCoeff(TenthCoefficient(releaseSamples));
    }
    if (std::isfinite(attack))
        peakFollower.SetAttackCoeff(TenthCoefficient(static_cast<float>(0.001 * rate * attack)));
    if (std::isfinite(hold))
        peakFollower.SetHoldLength(TruncateToInt(0.001 * rate * hold + 0.5));

    if (std::isfinite(meterHold))
        holdFollower.SetHoldLength(TruncateToInt(0.001 * rate * meterHold));
    if (std::isfinite(speed))
    {
        const float t = static_cast<float>(speed / (20.0 * rate));
        if (t > 0.0f)
        {
            // 10^-t per sample: a fall of the speed in dB per second.
            holdFollower.SetReleaseLength(TruncateToInt(1.0f / t));
            holdFollower.SetReleaseCoeff(static_cast<float>(std::exp(Algorithm::MinusLn10() * t)));
        }
        else
        {
            // No fall; a negative speed would make the hold value climb away from the peak.
            holdFollower.SetReleaseLength(0);
            holdFollower.SetReleaseCoeff(1.0f);
        }
    }
    holdFollower.SetAttackCoeff(0.0f);

    const bool clipReset = values.GetValue(eClipReset) > 0.5f;
    if (clipReset != lastClipReset)
    {
        lastClipReset = clipReset;
        for (int i = 0; i < channelCount; ++i)
            peakFollower.SetClipFlag(i, false);
    }
    const bool maxPeakReset = values.GetValue(eMaxPeakReset) > 0.5f;
    if (maxPeakReset != lastMaxPeakReset)
    {
        lastMaxPeakReset = maxPeakReset;
        for (int i = 0; i < channelCount; ++i)
            peakFollower.SetMaximum(i, 0.0f);
    }
}

const IProcessInfo* CPeakMeter::GetProcessInfo() const
{
    return &processInfo;
}

int CPeakMeter::GetTailLength() const
{
    const float range = maximum - minimum;
    const int holdRelease = holdFollower.GetReleaseLength();
    const int peakRelease = peakFollower.GetReleaseLength();
    // In double: the parts must not wrap however long the times are.
    const double holdPart = double(holdFollower.GetHoldLength()) +
                            (holdRelease != 0 ? double(TruncateToInt(holdRelease * 0.05 * std::fabs(range))) : 0.0);
    const double peakPart =
        double(peakFollower.GetHoldLength()) +
        (peakRelease != 0 ? double(TruncateToInt(peakRelease * 0.05 * std::fabs(range + 10.0f))) : 0.0);
    double tail = holdPart > peakPart ? holdPart : peakPart;
    const double limit = double(TruncateToInt(10.0 * sampleRate));
    if (tail > limit)
        tail = limit;
    return tail > 0.0 ? static_cast<int>(tail) : 0;
}

float CPeakMeter::ToDisplay(float level, float top) const
{
    double v = minimum;
    if (level > 0.0f)
    {
        const double dB = 20.0 * std::log10(double(level));
        if (dB > v)
            v = dB;
    }
    float value = static_cast<float>(v);
    if (value > top)
        value = top;
    if (value < minimum)
        value = minimum;
    return value;
}

void CPeakMeter::UpdateOutputs()
{
    for (int k = 0; k < channelCount; ++k)
    {
        const int base = eOutputsPerChannel * k;
        outputValues.SetValue(base + ePeak, ToDisplay(peakFollower.GetEnvelope(k), maximum));
        outputValues.SetValue(base + ePeakHold, ToDisplay(holdFollower.GetEnvelope(k), maximum));
        outputValues.SetValue(base + ePeakMax, ToDisplay(peakFollower.GetMaximum(k), peakMaxMaximum));
        outputValues.SetValue(base + eClipped, peakFollower.GetClipFlag(k) ? 1.0f : 0.0f);
    }
}

const IConstParamsValues& CPeakMeter::GetOutputParamValues() const
{
    return outputValues;
}

int CPeakMeter::GetChannelCount() const
{
    return channelCount;
}

const Algorithm::TMemPeakEnvelopeFollower<float>& CPeakMeter::GetPeakFollower() const
{
    return peakFollower;
}

const Algorithm::TPeakEnvelopeFollower<float>& CPeakMeter::GetHoldFollower() const
{
    return holdFollower;
}

void CPeakMeter::ResetState()
{
    peakFollower.Reset();
    holdFollower.Reset();
}

void CPeakMeter::ProcessBlock(const IAudioStreams& inputs, IAudioStreams&, int sampleCount,
                              const IParamsVariations* variations)
{
    if (inputs.GetCount() < channelCount)
        return;
    if (variations != nullptr && variations->GetCount() >= 1)
        SetInputParamValues(variations->Get(0));
    if (channelCount == 0)
        return;

    // Channels never influence each other, so each runs its whole block with its values in
    // registers: the same steps in the same order per channel as sample by sample over all
    // channels.
    for (int c = 0; c < channelCount; ++c)
    {
        // Never past the stream's end: a stream shorter than the block reads as silence beyond
        // it, and a stride of 0 is one float every sample reads.
        const IAudioStream& stream = inputs.Get(c);
        const float* samples = stream.GetConstSamples();
        const int stride = stream.GetStride();
        int reach = samples == nullptr ? 0 : (stride == 0 ? sampleCount : stream.GetSampleCount());
        if (reach > sampleCount)
            reach = sampleCount;
        if (reach < 0)
            reach = 0;

        CChannelRun run(*this, c);
        if (stride == 1)
        {
            RunLanes(run, nullptr, samples, nullptr, reach);
        }
        else
        {
            for (int i = 0; i < reach; ++i)
                run.Step(samples[std::ptrdiff_t(i) * stride]);
        }
        for (int i = reach; i < sampleCount; ++i)
            run.Step(0.0f);
        run.Store(*this, c);
    }
}

CPeakMeter::CChannelRun::CChannelRun(const CPeakMeter& meter, int channel)
    : peakSettings(meter.peakFollower.GetSettings()), holdSettings(meter.holdFollower.GetSettings()),
      peak(meter.peakFollower.GetChannelState(channel)), held(meter.holdFollower.GetChannelState(channel)),
      largest(meter.peakFollower.GetMaximum(channel))
{}

void CPeakMeter::CChannelRun::Store(CPeakMeter& meter, int channel) const
{
    meter.peakFollower.SetChannelState(channel, peak);
    meter.holdFollower.SetChannelState(channel, held);
    meter.peakFollower.SetMaximum(channel, largest);
}

void CPeakMeter::RunLanes(CChannelRun& first, CChannelRun* second, const float* firstSamples,
                          const float* secondSamples, int count)
{
    if (count <= 0)
        return;
    if (!RunQuickLanes(first, second, firstSamples, secondSamples, count))
        RunExactLanes(first, second, firstSamples, secondSamples, count);
}

void CPeakMeter::RunExactLanes(CChannelRun& first, CChannelRun* second, const float* firstSamples,
                               const float* secondSamples, int count)
{
    // CChannelRun::Step in the lanes: the peak envelope, its largest value and the held value.
    Algorithm::CPeakEnvelopeLanes peak, held;
    peak.Load(0, first.peak, first.peakSettings);
    held.Load(0, first.held, first.holdSettings);
    __m128 largest = _mm_set_ss(first.largest);
    if (second != nullptr)
    {
        peak.Load(1, second->peak, second->peakSettings);
        held.Load(1, second->held, second->holdSettings);
        largest = _mm_setr_ps(first.largest, second->largest, 0.0f, 0.0f);
        for (int i = 0; i < count; ++i)
        {
            const __m128 e = peak.Step(_mm_unpacklo_ps(_mm_load_ss(firstSamples + i), _mm_load_ss(secondSamples + i)));
            largest = Algorithm::CPeakEnvelopeLanes::Select(_mm_cmpgt_ps(e, largest), e, largest);
            held.Step(e);
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            const __m128 e = peak.Step(_mm_load_ss(firstSamples + i));
            largest = Algorithm::CPeakEnvelopeLanes::Select(_mm_cmpgt_ps(e, largest), e, largest);
            held.Step(e);
        }
    }
    alignas(16) float most[4];
    _mm_store_ps(most, largest);
    first.peak = peak.Get(0);
    first.held = held.Get(0);
    first.largest = most[0];
    if (second != nullptr)
    {
        second->peak = peak.Get(1);
        second->held = held.Get(1);
        second->largest = most[1];
    }
}

namespace {

// Whether every sample of the block is zero (either sign), by its bits: a subnormal sample is not
// silence, whatever the processor's denormal mode makes of it in a comparison.
bool IsSilent(const float* samples, int count)
{
    const __m128i magnitudeBits = _mm_set1_epi32(0x7fffffff);
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128i bits = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i)), magnitudeBits);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(bits, zero)) != 0xffff)
            return false;
    }
    for (; i < count; ++i)
    {
        std::uint32_t bits;
        std::memcpy(&bits, samples + i, sizeof bits);
        if ((bits & 0x7fffffffu) != 0)
            return false;
    }
    return true;
}

// The running values of one or two channels (lanes 0 and 1) in the quick steps. What the other
// lanes hold is never read: every test of a lane's values looks at the channels' lanes only.
struct CQuickLanes
{
    __m128 envelope, release, held, heldRelease;
    __m128i heldCounter, heldLength;
    // Of the block's samples and envelopes: the largest magnitude (for the clip flag), the largest
    // and the smallest envelope.
    __m128 loudest, largest, quietest;
};

// What the steps make of a level and a target: the release's three operations, rounded as the
// exact step rounds them.
inline __m128 Release(__m128 level, __m128 target, __m128 rate)
{
    return _mm_add_ps(_mm_mul_ps(_mm_sub_ps(level, target), rate), target);
}

template <bool kPair>
inline __m128 LoadSample(const float* firstSamples, const float* secondSamples, int i)
{
    return kPair ? _mm_unpacklo_ps(_mm_load_ss(firstSamples + i), _mm_load_ss(secondSamples + i))
                 : _mm_load_ss(firstSamples + i);
}

// The input level of one sample, noting its magnitude for the clip flag: anything above 1.0 clips,
// an infinite sample too (a NaN leaves the maximum as it was); a broken sample counts as silence.
inline __m128 InputLevel(__m128 x, __m128& loudest)
{
    const __m128 magnitude = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
    loudest = _mm_max_ps(magnitude, loudest);
    return _mm_and_ps(magnitude, _mm_cmple_ps(magnitude, _mm_set1_ps(std::numeric_limits<float>::max())));
}

// The largest of the four lanes, in every lane.
inline __m128 LargestLane(__m128 values)
{
    const __m128 pairs = _mm_max_ps(values, _mm_shuffle_ps(values, values, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_max_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(2, 3, 0, 1)));
}

// The held value's exact step after the peak has become e, for any state of its counter. Rising:
// the counter restarts; holding: it counts (minus minus one); else it stays.
inline void HeldStep(CQuickLanes& lanes, __m128 e)
{
    const __m128i rising = _mm_castps_si128(_mm_cmpgt_ps(e, lanes.held));
    const __m128i holding = _mm_cmplt_epi32(lanes.heldCounter, lanes.heldLength);
    lanes.heldCounter = _mm_andnot_si128(rising, _mm_sub_epi32(lanes.heldCounter, holding));
    const __m128 released = Release(lanes.held, e, lanes.heldRelease);
    lanes.held = _mm_max_ps(e, Algorithm::CPeakEnvelopeLanes::Select(_mm_castsi128_ps(holding), lanes.held, released));
}

// One sample by the quick steps, for any state of the held value.
template <bool kPair>
inline void QuickStep(CQuickLanes& lanes, const float* firstSamples, const float* secondSamples, int i)
{
    const __m128 b = InputLevel(LoadSample<kPair>(firstSamples, secondSamples, i), lanes.loudest);
    const __m128 e = _mm_max_ps(b, Release(lanes.envelope, b, lanes.release));
    lanes.envelope = e;
    lanes.largest = _mm_max_ps(e, lanes.largest);
    lanes.quietest = _mm_min_ps(e, lanes.quietest);
    HeldStep(lanes, e);
}

// Samples per group of the quick steps: a multiple of four.
const int kGroup = 8;

// What the held values of the lanes do throughout a run of groups: all hold, none holds (each
// releases until it rises), or some of each.
enum EHeldMode
{
    eAllHolding,
    eAllReleasing,
    eSomeHolding
};

// CChannelRun::Step in the lanes where the peak's attack coefficient is 0 and it does not hold,
// both release coefficients lie in [0, 1] and the hold follower's attack is 0, a group of kGroup
// samples at a time from i while a whole group fits before end. Returns where it stopped: at the
// last whole group before end, or just after a group in which a releasing held value rose (whose
// lane then holds, so the caller decides the modes again).
//
// Then a higher input gives (e - b) * 0 + b = b, and a release towards a lower input never ends
// below it, so each new peak is the larger of the input and the release of the last. Rounding is
// monotonic, so the release of a maximum is the maximum of the releases, and the peak after k
// samples is the larger of the peak those k samples make from nothing (m) and the release of the
// last peak through them without any maximum (p). Only p carries through the group, so the chain
// every sample waits on is the release's three operations and not a fourth (one maximum per
// group); m and the group's peaks are worked out beside it. The values are the exact step's to the
// bit.
//
// The held value is likewise the larger of the peak and what it keeps or releases to. A lane
// that holds keeps the larger of the two; a lane that releases releases towards the peak, which
// lies below it until the peak rises above it: a group in which that happens has its held steps
// run again exactly. The mode decides nothing in a lane whose counter would change it within the
// groups: the caller runs no further than the first holding lane's counter allows.
//
// The flush of subnormal levels and the test for levels beyond the float range are not steps
// here: the caller checks afterwards that no envelope came below the smallest normal float and
// that both ended finite (a level that leaves the range never comes back within one block), and
// runs the exact steps otherwise.
template <bool kPair, EHeldMode kMode>
int RunQuickGroups(CQuickLanes& lanes, const float* firstSamples, const float* secondSamples, int i, int end,
                   __m128 holdingLanes, int activeLanes)
{
    const __m128 release = lanes.release;
    const __m128 heldRelease = lanes.heldRelease;
    const __m128i one = _mm_set1_epi32(1);
    const __m128i holdingOne = _mm_and_si128(_mm_castps_si128(holdingLanes), one);
    const __m128i holdingGroup = _mm_and_si128(_mm_castps_si128(holdingLanes), _mm_set1_epi32(kGroup));
    __m128 e = lanes.envelope;
    // The held values as the holding lanes make them and as the releasing lanes make them: each
    // lane takes its own at the end, so that no choice between the two waits in either chain.
    __m128 kept = lanes.held;
    __m128 falling = lanes.held;
    __m128i heldCounter = lanes.heldCounter;
    // The largest magnitude of each channel's samples, over the four lanes of its samples.
    __m128 firstLoudest = _mm_setzero_ps();
    __m128 secondLoudest = _mm_setzero_ps();
    __m128 largest = lanes.largest;
    __m128 quietest = lanes.quietest;
    for (; i + kGroup <= end; i += kGroup)
    {
        // Each four samples' levels of a channel in one register, then each sample's levels in
        // the lanes of the steps: the first channel's in lane 0, the second's in lane 1.
        const __m128 zero = _mm_setzero_ps();
        __m128 b[kGroup];
        for (int q = 0; q < kGroup; q += 4)
        {
            const __m128 firstLevels = InputLevel(_mm_loadu_ps(firstSamples + i + q), firstLoudest);
            if (kPair)
            {
                const __m128 secondLevels = InputLevel(_mm_loadu_ps(secondSamples + i + q), secondLoudest);
                const __m128 low = _mm_unpacklo_ps(firstLevels, secondLevels);
                const __m128 high = _mm_unpackhi_ps(firstLevels, secondLevels);
                b[q] = _mm_movelh_ps(low, zero);
                b[q + 1] = _mm_movehl_ps(zero, low);
                b[q + 2] = _mm_movelh_ps(high, zero);
                b[q + 3] = _mm_movehl_ps(zero, high);
            }
            else
            {
                // Lane 1 repeats lane 0.
                b[q] = _mm_shuffle_ps(firstLevels, zero, _MM_SHUFFLE(0, 0, 0, 0));
                b[q + 1] = _mm_shuffle_ps(firstLevels, zero, _MM_SHUFFLE(0, 0, 1, 1));
                b[q + 2] = _mm_shuffle_ps(firstLevels, zero, _MM_SHUFFLE(0, 0, 2, 2));
                b[q + 3] = _mm_shuffle_ps(firstLevels, zero, _MM_SHUFFLE(0, 0, 3, 3));
            }
        }
        __m128 any = b[0];
#pragma GCC unroll 8
        for (int q = 1; q < kGroup; ++q)
            any = _mm_or_ps(any, b[q]);
        __m128 peaks[kGroup];
        if (_mm_movemask_ps(_mm_cmpneq_ps(any, zero)) == 0)
        {
            // Silence: each release is the multiplication alone (subtracting and adding 0 change
            // nothing the caller keeps: a level that is not above 0 fails its test anyway).
            __m128 level = e;
#pragma GCC unroll 8
            for (int q = 0; q < kGroup; ++q)
                peaks[q] = level = _mm_mul_ps(level, release);
        }
        else
        {
            __m128 m = b[0];
            __m128 p = Release(e, b[0], release);
            peaks[0] = _mm_max_ps(b[0], p);
#pragma GCC unroll 8
            for (int q = 1; q < kGroup; ++q)
            {
                m = _mm_max_ps(b[q], Release(m, b[q], release));
                p = Release(p, b[q], release);
                peaks[q] = _mm_max_ps(m, p);
            }
        }
        e = peaks[kGroup - 1];
        __m128 groupPeak = peaks[0];
        __m128 groupLeast = peaks[0];
#pragma GCC unroll 8
        for (int q = 1; q < kGroup; ++q)
        {
            groupPeak = _mm_max_ps(peaks[q], groupPeak);
            groupLeast = _mm_min_ps(peaks[q], groupLeast);
        }
        largest = _mm_max_ps(groupPeak, largest);
        quietest = _mm_min_ps(groupLeast, quietest);

        const __m128 keptBefore = kept;
        const __m128 fallingBefore = falling;
        const __m128i counterBefore = heldCounter;
        if (kMode != eAllReleasing)
        {
            // Holding lanes: a peak above the kept value restarts the counter and is kept, which
            // a real signal does now and then; otherwise the counter only counts.
            if ((_mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(groupPeak, kept), holdingLanes)) & activeLanes) != 0)
            {
                for (const __m128 peak : peaks)
                {
                    const __m128i rising =
                        _mm_and_si128(_mm_castps_si128(_mm_cmpgt_ps(peak, kept)), _mm_castps_si128(holdingLanes));
                    heldCounter = _mm_andnot_si128(rising, _mm_add_epi32(heldCounter, holdingOne));
                    kept = _mm_max_ps(peak, kept);
                }
            }
            else
            {
                heldCounter = _mm_add_epi32(heldCounter, holdingGroup);
            }
        }
        if (kMode != eAllHolding)
        {
            // Releasing lanes: the release towards the peak, which stays below until it rises.
            __m128 rising = _mm_setzero_ps();
            for (const __m128 peak : peaks)
            {
                rising = _mm_or_ps(rising, _mm_cmpgt_ps(peak, falling));
                falling = Release(falling, peak, heldRelease);
            }
            if ((_mm_movemask_ps(_mm_andnot_ps(holdingLanes, rising)) & activeLanes) != 0)
            {
                CQuickLanes redo = lanes;
                redo.held = Algorithm::CPeakEnvelopeLanes::Select(holdingLanes, keptBefore, fallingBefore);
                redo.heldCounter = counterBefore;
                for (const __m128 peak : peaks)
                    HeldStep(redo, peak);
                kept = redo.held;
                falling = redo.held;
                heldCounter = redo.heldCounter;
                i += kGroup;
                break;
            }
        }
    }
    const __m128 held = Algorithm::CPeakEnvelopeLanes::Select(holdingLanes, kept, falling);
    lanes.envelope = e;
    lanes.held = held;
    lanes.heldCounter = heldCounter;
    lanes.loudest = _mm_max_ps(_mm_unpacklo_ps(LargestLane(firstLoudest), LargestLane(secondLoudest)), lanes.loudest);
    lanes.largest = largest;
    lanes.quietest = quietest;
    return i;
}

// The quick steps over a whole block: runs of groups in the modes the held values allow, single
// steps where less than a group is left before a mode may change.
template <bool kPair>
void RunQuick(CQuickLanes& lanes, const float* firstSamples, const float* secondSamples, int count)
{
    const int activeLanes = kPair ? 3 : 1;
    int i = 0;
    while (i < count)
    {
        alignas(16) std::int32_t counter[4], length[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(counter), lanes.heldCounter);
        _mm_store_si128(reinterpret_cast<__m128i*>(length), lanes.heldLength);
        // A holding lane holds at least until its counter reaches the length (a rise only
        // restarts it); a releasing lane changes only where the groups notice it.
        std::int64_t span = count - i;
        int holding = 0;
        for (int k = 0; k < (kPair ? 2 : 1); ++k)
        {
            if (counter[k] < length[k])
            {
                holding |= 1 << k;
                const std::int64_t left = std::int64_t(length[k]) - counter[k];
                if (left < span)
                    span = left;
            }
        }
        const int end = i + int(span);
        if (span < kGroup)
        {
            for (; i < end; ++i)
                QuickStep<kPair>(lanes, firstSamples, secondSamples, i);
            continue;
        }
        const __m128 holdingLanes = _mm_castsi128_ps(_mm_cmplt_epi32(lanes.heldCounter, lanes.heldLength));
        if (holding == activeLanes)
            i = RunQuickGroups<kPair, eAllHolding>(lanes, firstSamples, secondSamples, i, end, holdingLanes,
                                                   activeLanes);
        else if (holding == 0)
            i = RunQuickGroups<kPair, eAllReleasing>(lanes, firstSamples, secondSamples, i, end, holdingLanes,
                                                     activeLanes);
        else
            i = RunQuickGroups<kPair, eSomeHolding>(lanes, firstSamples, secondSamples, i, end, holdingLanes,
                                                    activeLanes);
    }
}

}  // namespace

bool CPeakMeter::RunQuickLanes(CChannelRun& first, CChannelRun* second, const float* firstSamples,
                               const float* secondSamples, int count)
{
    CChannelRun* const runs[2] = {&first, second};
    const int laneCount = second != nullptr ? 2 : 1;
    alignas(16) float envelope[4] = {}, release[4] = {}, held[4] = {}, heldRelease[4] = {};
    alignas(16) int32_t heldCounter[4] = {}, heldLength[4] = {};
    bool settled = true;
    for (int k = 0; k < laneCount; ++k)
    {
        const CChannelRun& run = *runs[k];
        const CFollower::CSettings& peak = run.peakSettings;
        const CFollower::CSettings& hold = run.holdSettings;
        // A counter left from an earlier hold length would still count down in the exact steps.
        if (!(peak.attackCoeff == 0.0f && peak.holdLength <= 0 && run.peak.holdCounter == 0 &&
              peak.releaseCoeff >= 0.0f && peak.releaseCoeff <= 1.0f && hold.attackCoeff == 0.0f &&
              hold.releaseCoeff >= 0.0f && hold.releaseCoeff <= 1.0f))
            return false;
        envelope[k] = run.peak.envelope;
        release[k] = peak.releaseCoeff;
        held[k] = run.held.envelope;
        heldRelease[k] = hold.releaseCoeff;
        heldCounter[k] = run.held.holdCounter;
        heldLength[k] = hold.holdLength;
        settled = settled && run.peak.envelope == 0.0f && run.held.envelope == 0.0f;
    }

    // A settled meter on silence: nothing moves but the hold counter, up to the hold length.
    if (settled && IsSilent(firstSamples, count) && (second == nullptr || IsSilent(secondSamples, count)))
    {
        for (int k = 0; k < laneCount; ++k)
        {
            CChannelRun& run = *runs[k];
            const std::int64_t length = run.holdSettings.holdLength;
            if (run.held.holdCounter < length)
            {
                const std::int64_t counter = std::int64_t(run.held.holdCounter) + count;
                run.held.holdCounter = int(counter < length ? counter : length);
            }
        }
        return true;
    }

    CQuickLanes lanes;
    lanes.envelope = _mm_load_ps(envelope);
    lanes.release = _mm_load_ps(release);
    lanes.held = _mm_load_ps(held);
    lanes.heldRelease = _mm_load_ps(heldRelease);
    lanes.heldCounter = _mm_load_si128(reinterpret_cast<const __m128i*>(heldCounter));
    lanes.heldLength = _mm_load_si128(reinterpret_cast<const __m128i*>(heldLength));
    lanes.loudest = _mm_setzero_ps();
    lanes.largest = _mm_setzero_ps();
    lanes.quietest = _mm_set1_ps(std::numeric_limits<float>::max());
    if (second != nullptr)
        RunQuick<true>(lanes, firstSamples, secondSamples, count);
    else
        RunQuick<false>(lanes, firstSamples, nullptr, count);

    alignas(16) float loudest[4], largest[4], quietest[4];
    _mm_store_ps(envelope, lanes.envelope);
    _mm_store_ps(held, lanes.held);
    _mm_store_si128(reinterpret_cast<__m128i*>(heldCounter), lanes.heldCounter);
    _mm_store_ps(loudest, lanes.loudest);
    _mm_store_ps(largest, lanes.largest);
    _mm_store_ps(quietest, lanes.quietest);
    const float top = std::numeric_limits<float>::max();
    for (int k = 0; k < laneCount; ++k)
    {
        if (!(quietest[k] >= std::numeric_limits<float>::min() && envelope[k] <= top && held[k] <= top))
            return false;
    }
    for (int k = 0; k < laneCount; ++k)
    {
        CChannelRun& run = *runs[k];
        run.peak.envelope = envelope[k];
        run.peak.clipped = run.peak.clipped || loudest[k] > 1.0f;
        run.held.envelope = held[k];
        run.held.holdCounter = heldCounter[k];
        run.held.clipped = run.held.clipped || largest[k] > 1.0f;
        if (largest[k] > run.largest)
            run.largest = largest[k];
    }
    return true;
}

const float* CPeakMeter::ContiguousSamples(const IAudioStreams* streams, int sampleCount)
{
    if (streams == nullptr || streams->GetCount() < 1)
        return nullptr;
    const IAudioStream& stream = streams->Get(0);
    if (stream.GetStride() != 1 || stream.GetSampleCount() < sampleCount)
        return nullptr;
    return stream.GetConstSamples();
}

void CPeakMeter::ProcessFlushedPair(CPeakMeter& first, CPeakMeter& second, const CProcessContext& firstContext,
                                    const CProcessContext& secondContext)
{
    const int sampleCount = firstContext.sampleCount;
    const float* firstSamples = ContiguousSamples(firstContext.inputs, sampleCount);
    const float* secondSamples = ContiguousSamples(secondContext.inputs, sampleCount);
    const bool paired = first.channelCount == 1 && second.channelCount == 1 && sampleCount > 0 &&
                        secondContext.sampleCount == sampleCount && firstSamples != nullptr &&
                        secondSamples != nullptr && firstContext.outputs != nullptr &&
                        secondContext.outputs != nullptr && firstContext.variations == nullptr &&
                        secondContext.variations == nullptr;
    if (!paired)
    {
        first.ProcessFlushed(firstContext);
        second.ProcessFlushed(secondContext);
        return;
    }
    // What ProcessFlushed does around each meter's block.
    first.tailCounter = 0;
    second.tailCounter = 0;
    CChannelRun firstRun(first, 0);
    CChannelRun secondRun(second, 0);
    RunLanes(firstRun, &secondRun, firstSamples, secondSamples, sampleCount);
    firstRun.Store(first, 0);
    secondRun.Store(second, 0);
    first.PostProcess(firstContext);
    second.PostProcess(secondContext);
}

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
