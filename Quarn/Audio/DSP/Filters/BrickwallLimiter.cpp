/*
 * Limits one channel sample by sample. A peak envelope follower, with no hold and an instantaneous
 * attack, tracks the input, and a gain law turns its envelope into a gain that keeps the output
 * within 1.0. Parameter sets are converted into CRecord entries. Record 0 sets up the follower and
 * knee through ConfigureGainComputer, and records 1 and 2 ramp record 0 once per sample. CRun
 * copies the follower channel, settings, knee and gain into locals for a block. It must be stored
 * back at the end, or the envelope and the reported gain stay where they were.
 */
#include "Quarn/Audio/DSP/Filters/BrickwallLimiter.h"

#include <cmath>

#include "Quarn/Audio/DSP/Algorithm/GainTodBTable.h"
#include "Quarn/Audio/DSP/Algorithm/StreamReader.h"
#include "Quarn/Audio/DSP/DenormalsGuard.h"
#include "Quarn/Audio/DSP/ProcessContext.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/Math/FunctionsLibrary.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CProductInfo;
using DataModel::Objects::eParamTypeFloat;
using Math::FunctionsLibrary::FromdB;

namespace {

const CParamInfo* InputParamInfos()
{
    static const CParamInfo infos[2] = {
        CParamInfo(eParamTypeFloat, 0.0f, 5.0f, 0.7f, "Decay Time", "s", ""),
        CParamInfo(eParamTypeFloat, 0.0f, 30.0f, 0.0f, "Knee", "dB", ""),
    };
    return infos;
}

const CParamInfo& OutputParamInfo()
{
    static const CParamInfo info(eParamTypeFloat, -60.0f, 0.0f, 0.0f, "Attenuation", "dB", "");
    return info;
}

}  // namespace

CBrickwallLimiter::CBrickwallLimiter(const int&) : kneeStart(1.0f), follower(1), currentGain(1.0f), outputValues(1)
{
    // Until the first parameters arrive: no decay and the knee at full scale, a hard limit.
    for (CRecord& record : records)
    {
        record.decayLength = 0.0f;
        record.kneeStart = 1.0f;
    }
    SetInputParamInfos(2, InputParamInfos());
    SetOutputParamInfos(1, &OutputParamInfo());
    // The output table and the shared process description (which tail processing and bypass
    // managers read) are built here rather than on the audio thread.
    Algorithm::GetGainTodBTable();
    CBrickwallLimiter::GetProcessInfo();
}

CBrickwallLimiter::CBrickwallLimiter(const CBrickwallLimiter& source)
    : IFilter(), CBaseCoreDSPFilter(source), kneeStart(source.kneeStart), follower(source.follower),
      currentGain(source.currentGain), outputValues(source.outputValues)
{
    for (int k = 0; k < 3; ++k)
        records[k] = source.records[k];
}

CBrickwallLimiter::~CBrickwallLimiter() {}

IFilter* CBrickwallLimiter::Clone() const
{
    return new CBrickwallLimiter(*this);
}

const DataModel::Objects::IConstProductInfo& CBrickwallLimiter::GetProductInfo() const
{
    static const CProductInfo info("Brickwall Limiter", "1", "Copyright (c) Druvan Audio", "");
    return info;
}

void CBrickwallLimiter::SetInputParamValues(const IConstParamsValues& values)
{
    // sampleRate != sampleRate is true only for NaN, so a rate of 0 or NaN leaves the parameters
    // untouched. Decay lengths are derived from that rate.
    if (sampleRate == 0.0 || sampleRate != sampleRate || values.GetCount() < 2)
        return;
    Convert(values, records[0]);
    ConfigureGainComputer(records[0]);
}

const IProcessInfo* CBrickwallLimiter::GetProcessInfo() const
{
    static const CProcessInfo info(1, 1);
    return &info;
}

int CBrickwallLimiter::GetTailLength() const
{
    // This is four decay lengths in samples, truncated. For example, 0.7 s at 48000 Hz gives
    // decayLength 33600 and a tail of 134400. A negative decay time gives a negative product,
    // reported as 0.
    const int tail = Algorithm::TruncateToInt(4.0f * records[0].decayLength);
    return tail > 0 ? tail : 0;
}

const IConstParamsValues& CBrickwallLimiter::GetOutputParamValues() const
{
    return outputValues;
}

float CBrickwallLimiter::GetCurrentGain() const
{
    return currentGain;
}

const Algorithm::TPeakEnvelopeFollower<float>& CBrickwallLimiter::GetFollower() const
{
    return follower;
}

void CBrickwallLimiter::UpdateOutputParamValues()
{
    outputValues.SetValue(0, Algorithm::GetGainTodBTable().Lookup(currentGain));
}

void CBrickwallLimiter::ResetState()
{
    follower.Reset();
    currentGain = 1.0f;
}

void CBrickwallLimiter::StoreIncrements(const IConstParamsValues& set, int record)
{
    // A broken increment holds the parameter instead of ramping it away.
    records[record].decayLength = 0.0f;
    records[record].kneeStart = 1.0f;
    // A set with fewer than two values keeps the hold values above, so this record neither adds
    // nor scales. Knee increments also pass through FromdB(-knee), so a per-sample change in dB
    // becomes a per-sample factor.
    if (set.GetCount() >= 2)
        Convert(set, records[record]);
}

void CBrickwallLimiter::Convert(const IConstParamsValues& set, CRecord& record) const
{
    // Only what is a number before and after the conversion is taken.
    const float decayTime = set.GetValue(0);
    const float knee = set.GetValue(1);
    const float decayLength = static_cast<float>(double(decayTime) * sampleRate);
    // The knee is measured down from full scale. A knee of 0 dB puts the start at 1.0, a hard
    // limit, and 6 dB puts it near 0.5.
    const float kneeStart = FromdB(-knee);
    if (std::isfinite(decayTime) && std::isfinite(decayLength))
        record.decayLength = decayLength;
    if (std::isfinite(knee) && std::isfinite(kneeStart))
        record.kneeStart = kneeStart;
}

void CBrickwallLimiter::ConfigureGainComputer(const CRecord& record)
{
    // A knee starting above full scale (a negative knee) cannot be honoured by a limit at 1.0 and
    // would make silence divide by zero.
    float knee = record.kneeStart;
    // The test is written as !(knee <= 1.0f) so that a NaN knee start also falls to 1.0 instead of
    // passing through.
    if (!(knee <= 1.0f))
        knee = 1.0f;
    else if (knee < 0.0f)
        knee = 0.0f;
    kneeStart = knee;
    // With no hold and attack coefficient 0, only the release depends on the decay length. The
    // release length is that length truncated to whole samples.
    follower.SetHoldLength(0);
    follower.SetReleaseLength(Algorithm::TruncateToInt(record.decayLength));
    follower.SetReleaseCoeff(Algorithm::TenthCoefficient(record.decayLength));
    follower.SetAttackCoeff(0.0f);
}

CBrickwallLimiter::CRun::CRun(const CBrickwallLimiter& limiter)
    : state(limiter.follower.GetChannelState(0)), settings(limiter.follower.GetSettings()),
      kneeStart(limiter.kneeStart), gain(limiter.currentGain)
{}

void CBrickwallLimiter::CRun::Store(CBrickwallLimiter& limiter) const
{
    limiter.follower.SetChannelState(0, state);
    limiter.currentGain = gain;
}

inline float CBrickwallLimiter::CRun::Step(float x)
{
    // A broken sample is dropped rather than let through or followed.
    if (!std::isfinite(x))
        x = 0.0f;
    CFollower::Step(state, x, settings);
    const float e = state.envelope;
    const float t = kneeStart;
    float g = 1.0f;
    // Above 2 - t the gain is 1/e, holding e·g at 1.0. Between t and 2 - t a quadratic knee meets
    // both sides. With t = 0.5 and e = 1.0, g = (1 - 0.25 / 2) / 1 = 0.875, and at e = 1.5 the
    // knee gives 1/1.5. With t = 1 the knee range is empty, so 1 - t never divides. At or below t,
    // g stays 1.
    if (e > 2.0f - t)
        g = 1.0f / e;
    else if (e > t)
        g = (e - (e - t) * (e - t) / ((1.0f - t) * 4.0f)) / e;
    gain = g;
    return FlushDenormal(x * g);
}

bool CBrickwallLimiter::IsAtRest() const
{
    return follower.GetEnvelope(0) == 0.0f && follower.GetHoldCounter(0) >= follower.GetHoldLength() &&
           currentGain == 1.0f;
}

bool CBrickwallLimiter::ContiguousBlock(const CProcessContext& context, const float*& in, float*& out)
{
    if (context.inputs == nullptr || context.outputs == nullptr || context.inputs->GetCount() < 1 ||
        context.outputs->GetCount() < 1 || context.variations != nullptr)
        return false;
    const IAudioStream& input = context.inputs->Get(0);
    IAudioStream& output = context.outputs->Get(0);
    in = input.GetConstSamples();
    out = output.GetSamples();
    // Stride 1 and enough samples on both streams let the pair loop index raw pointers. Anything
    // else sends both limiters to their own ProcessFlushed.
    return in != nullptr && out != nullptr && input.GetStride() == 1 && output.GetStride() == 1 &&
           input.GetSampleCount() >= context.sampleCount && output.GetSampleCount() >= context.sampleCount;
}

void CBrickwallLimiter::ProcessFlushedPair(CBrickwallLimiter& first, CBrickwallLimiter& second,
                                           const CProcessContext& firstContext, const CProcessContext& secondContext)
{
    const int sampleCount = firstContext.sampleCount;
    const float* firstIn = nullptr;
    const float* secondIn = nullptr;
    float* firstOut = nullptr;
    float* secondOut = nullptr;
    if (sampleCount <= 0 || secondContext.sampleCount != sampleCount ||
        !ContiguousBlock(firstContext, firstIn, firstOut) || !ContiguousBlock(secondContext, secondIn, secondOut))
    {
        first.ProcessFlushed(firstContext);
        second.ProcessFlushed(secondContext);
        return;
    }
    // What ProcessFlushed does around each limiter's block (there is nothing after it).
    first.tailCounter = 0;
    second.tailCounter = 0;
    CRun firstRun(first);
    CRun secondRun(second);
    for (int i = 0; i < sampleCount; ++i)
    {
        firstOut[i] = firstRun.Step(firstIn[i]);
        secondOut[i] = secondRun.Step(secondIn[i]);
    }
    firstRun.Store(first);
    secondRun.Store(second);
}

void CBrickwallLimiter::ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                                     const IParamsVariations* variations)
{
    if (inputs.GetCount() < 1 || outputs.GetCount() < 1)
        return;

    int setCount = variations != nullptr ? variations->GetCount() : 0;
    if (setCount > 3)
        setCount = 3;
    // Parameters wait for a sample rate, ramps included.
    if (sampleRate == 0.0 || sampleRate != sampleRate)
        setCount = 0;
    // Increments are stored before set 0 is applied. A set that comes short resets its record to
    // hold values.
    for (int k = 1; k < setCount; ++k)
        StoreIncrements(variations->Get(k), k);
    if (setCount >= 1)
        SetInputParamValues(variations->Get(0));

    const Algorithm::CStreamReader input(inputs.Get(0));
    Algorithm::CStreamWriter output(outputs.Get(0));
    // With zero or one set nothing ramps, so the follower settings and knee stay fixed and one
    // CRun serves the whole block.
    if (setCount < 2)
    {
        // The follower's channel and the gain run in locals through the block.
        CRun run(*this);
        for (int i = 0; i < sampleCount; ++i)
            output.Set(i, run.Step(input.Get(i)));
        run.Store(*this);
        return;
    }
    for (int i = 0; i < sampleCount; ++i)
    {
        // CRun is rebuilt every sample because ConfigureGainComputer, below, changes the follower
        // settings and knee after each step.
        CRun run(*this);
        output.Set(i, run.Step(input.Get(i)));
        run.Store(*this);
        // Higher records advance first. For example, take decay 100, increment 0 and second-order
        // term 1. After sample 0 the increment is 1 and the decay is 101; after sample 1 they are
        // 2 and 103. With only two sets, only k = 0 runs, so record 2 plays no part.
        for (int k = setCount - 2; k >= 0; --k)
        {
            records[k].decayLength += records[k + 1].decayLength;
            records[k].kneeStart *= records[k + 1].kneeStart;
        }
        ConfigureGainComputer(records[0]);
    }
}

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
