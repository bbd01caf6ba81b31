/*
 * Compresses one channel. A peak envelope follower tracks the input, and a gain law with
 * threshold, slope and soft knee turns the envelope into a per-sample gain. Value sets are stored
 * converted in params: row 0 holds the current values, and rows 1 and 2 ramp them per sample.
 * Recompute derives the detector coefficients and the gain law from row 0. ProcessBlock runs the
 * detector channel and gain in locals and stores them at the block's end. GetStage, ProcessSample
 * and SetStage let another block run the same step and hand the moving parts back.
 */
#include "Quarn/Audio/DSP/Filters/FastCompressor.h"

#include <cmath>

#include "Quarn/Audio/DSP/Algorithm/GainTodBTable.h"
#include "Quarn/Audio/DSP/Algorithm/StreamReader.h"
#include "Quarn/Audio/DSP/DenormalsGuard.h"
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
    static const CParamInfo infos[CFastCompressor::eParamCount] = {
        CParamInfo(eParamTypeFloat, 0.0f, 5000.0f, 100.0f, "Attack Time", "ms", ""),
        CParamInfo(eParamTypeFloat, 0.0f, 5000.0f, 700.0f, "Decay Time", "ms", ""),
        CParamInfo(eParamTypeFloat, -60.0f, 0.0f, 0.0f, "Threshold", "dB", ""),
        CParamInfo(eParamTypeFloat, 0.0f, 30.0f, 0.0f, "Knee", "dB", ""),
        CParamInfo(eParamTypeFloat, 0.0f, 0.0f, 0.0f, "", "", ""),
    };
    return infos;
}

const CParamInfo& OutputParamInfo()
{
    static const CParamInfo info(eParamTypeFloat, -60.0f, 0.0f, 0.0f, "Compression", "dB", "");
    return info;
}

// Values 2 and 4 are linear factors and ramp by multiplication; the others add.
bool IsMultiplicative(int value)
{
    return value == 2 || value == 4;
}

}  // namespace

CFastCompressor::CFastCompressor()
    : detector(1), slope(1.0f), threshold(1.0f), kneeWidth(0.0f), currentGain(1.0f), outputValues(1),
      controlRateShift(0)
{
    // Until parameters arrive: instant detector, threshold at full scale, no compression; the
    // increments hold every value.
    for (int k = 0; k < eSetCount; ++k)
    {
        for (int v = 0; v < eParamCount; ++v)
            params[k][v] = IsMultiplicative(v) || (k == 0 && v == 3) ? 1.0f : 0.0f;
    }
    SetInputParamInfos(eParamCount, InputParamInfos());
    SetOutputParamInfos(1, &OutputParamInfo());
    // The output table and the shared process description (which tail processing and bypass
    // managers read) are built here rather than on the audio thread.
    Algorithm::GetGainTodBTable();
    CFastCompressor::GetProcessInfo();
}

CFastCompressor::CFastCompressor(const CFastCompressor& source)
    : IFilter(), CBaseCoreDSPFilter(source), detector(source.detector), slope(source.slope),
      threshold(source.threshold), kneeWidth(source.kneeWidth), currentGain(source.currentGain),
      outputValues(source.outputValues), controlRateShift(source.controlRateShift)
{
    for (int k = 0; k < eSetCount; ++k)
    {
        for (int v = 0; v < eParamCount; ++v)
            params[k][v] = source.params[k][v];
    }
}

CFastCompressor& CFastCompressor::operator=(const CFastCompressor& source)
{
    if (this != &source)
    {
        CBaseCoreDSPFilter::operator=(source);
        for (int k = 0; k < eSetCount; ++k)
        {
            for (int v = 0; v < eParamCount; ++v)
                params[k][v] = source.params[k][v];
        }
        // The detector keeps its envelope, but its coefficients and the gain law must follow
        // the values just taken over, or the copy would not compress until the next change.
        Recompute();
    }
    return *this;
}

CFastCompressor::~CFastCompressor() {}

IFilter* CFastCompressor::Clone() const
{
    return new CFastCompressor(*this);
}

const DataModel::Objects::IConstProductInfo& CFastCompressor::GetProductInfo() const
{
    static const CProductInfo info("Fast Compressor", "1", "Copyright (c) 2007 Druvan Audio", "");
    return info;
}

void CFastCompressor::SetInputParamValues(const IConstParamsValues& values)
{
    if (sampleRate == 0.0 || sampleRate != sampleRate || values.GetCount() < eParamCount)
        return;
    StoreParamSet(values, 0);
    // Recompute runs after every accepted set, so the detector and gain law change at once, with
    // no ramp.
    Recompute();
}

const IProcessInfo* CFastCompressor::GetProcessInfo() const
{
    static const CProcessInfo info(1, 1);
    return &info;
}

const IConstParamsValues& CFastCompressor::GetOutputParamValues() const
{
    return outputValues;
}

void CFastCompressor::SetControlRateShift(int shift)
{
    // A shift outside the int's bits would make the sample mask meaningless.
    controlRateShift = shift < 0 ? 0 : (shift > 30 ? 30 : shift);
}

int CFastCompressor::GetControlRateShift() const
{
    return controlRateShift;
}

void CFastCompressor::StoreParamSet(const IConstParamsValues& set, int index)
{
    if (index < 0 || index >= eSetCount)
        return;
    float* entry = params[index];
    // Row 0 is never reset. A short set, or a value that is not finite, leaves the current value
    // in place.
    if (index > 0)
    {
        // Until proven otherwise, an increment holds its value.
        for (int v = 0; v < eParamCount; ++v)
            entry[v] = IsMultiplicative(v) ? 1.0f : 0.0f;
    }
    if (set.GetCount() < eParamCount)
        return;
    // Values 0 and 1 become samples (value × sample rate), values 2 and 4 become linear factors,
    // and value 3 is taken as is. In an increment row, a change in dB per sample likewise becomes
    // a factor per sample.
    const float converted[eParamCount] = {
        static_cast<float>(double(set.GetValue(0)) * sampleRate),
        static_cast<float>(double(set.GetValue(1)) * sampleRate),
        FromdB(set.GetValue(2)),
        set.GetValue(3),
        FromdB(set.GetValue(4)),
    };
    // Only what is a number before and after the conversion is taken.
    for (int v = 0; v < eParamCount; ++v)
    {
        if (std::isfinite(set.GetValue(v)) && std::isfinite(converted[v]))
            entry[v] = converted[v];
    }
}

float CFastCompressor::GetParamEntry(int index, int value) const
{
    // An out-of-range lookup returns 0 instead of reading outside the array.
    if (index < 0 || index >= eSetCount || value < 0 || value >= eParamCount)
        return 0.0f;
    return params[index][value];
}

float CFastCompressor::GetCurrentGain() const
{
    return currentGain;
}

float CFastCompressor::GetSlope() const
{
    return slope;
}

float CFastCompressor::GetThreshold() const
{
    return threshold;
}

float CFastCompressor::GetKneeWidth() const
{
    return kneeWidth;
}

const Algorithm::TPeakEnvelopeFollower<float>& CFastCompressor::GetDetector() const
{
    return detector;
}

void CFastCompressor::UpdateOutputParamValues()
{
    outputValues.SetValue(0, Algorithm::GetGainTodBTable().Lookup(currentGain));
}

void CFastCompressor::ResetState()
{
    detector.Reset();
    currentGain = 1.0f;
}

void CFastCompressor::Recompute()
{
    const float* entry = params[0];
    detector.SetHoldLength(0);
    detector.SetReleaseCoeff(Algorithm::TenthCoefficient(entry[1]));
    detector.SetAttackCoeff(Algorithm::TenthCoefficient(entry[0]));
    slope = entry[3];
    threshold = entry[2];
    // The knee begins at o - w = o / knee factor. With o = 0.5 and a factor of 2, w = 0.25, so the
    // knee runs from 0.25 to 0.75. With slope 0.5, an envelope of 0.5 gets g = (0.5 - 0.5 · 0.0625
    // / 1) / 0.5 = 0.9375.
    kneeWidth = threshold - threshold / entry[4];
}

CFastCompressor::CStage CFastCompressor::GetStage() const
{
    // The stage is a snapshot. Parameter changes made after this call do not reach it.
    return CStage{detector.GetChannelState(0), detector.GetSettings(), CGainLaw{slope, threshold, kneeWidth},
                  currentGain};
}

void CFastCompressor::SetStage(const CStage& stage)
{
    // Only the channel state and the gain are written back; the stage's settings and law are not.
    detector.SetChannelState(0, stage.state);
    currentGain = stage.gain;
}

void CFastCompressor::ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                                   const IParamsVariations* variations)
{
    // The mask is computed before the early return. With shift 3 it is 7, so a ramping block
    // recomputes at samples 0, 8, 16 and so on, and the count starts again from 0 in every block.
    const int mask = (1 << controlRateShift) - 1;
    if (inputs.GetCount() < 1 || outputs.GetCount() < 1)
        return;

    int setCount = variations != nullptr ? variations->GetCount() : 0;
    if (setCount > eSetCount)
        setCount = eSetCount;
    // Parameters wait for a sample rate, ramps included.
    if (sampleRate == 0.0 || sampleRate != sampleRate)
        setCount = 0;
    // Increments are stored before set 0 is applied. A short set resets its row to hold values.
    for (int k = 1; k < setCount; ++k)
        StoreParamSet(variations->Get(k), k);
    if (setCount >= 1)
        SetInputParamValues(variations->Get(0));

    const Algorithm::CStreamReader input(inputs.Get(0));
    Algorithm::CStreamWriter output(outputs.Get(0));
    // The detector's channel and the gain run in locals through the block and are stored back at
    // its end.
    CDetector::CChannelState state = detector.GetChannelState(0);
    float g = currentGain;
    // With zero or one set nothing ramps, so the settings and the law are read once for the whole
    // block.
    if (setCount < 2)
    {
        const CDetector::CSettings settings = detector.GetSettings();
        const CGainLaw law = {slope, threshold, kneeWidth};
        for (int i = 0; i < sampleCount; ++i)
            output.Set(i, CompressSample(input.Get(i), state, settings, law, g));
    }
    else
    {
        for (int i = 0; i < sampleCount; ++i)
        {
            const CGainLaw law = {slope, threshold, kneeWidth};
            // The settings are read from the detector every sample, and the law is rebuilt every
            // sample, because Recompute below may have changed both.
            output.Set(i, CompressSample(input.Get(i), state, detector.GetSettings(), law, g));
            // Row 1 takes row 2 before row 0 takes row 1. Threshold and knee multiply, so a
            // threshold of 0.5 with factor 1.01 becomes 0.505 after one sample.
            for (int k = setCount - 2; k >= 0; --k)
            {
                float* entry = params[k];
                const float* next = params[k + 1];
                entry[0] += next[0];
                entry[1] += next[1];
                entry[2] *= next[2];
                entry[3] += next[3];
                entry[4] *= next[4];
            }
            // Between recomputes the rows keep ramping, while the detector and law stay at their
            // last values. Shift 0 recomputes on every sample.
            if ((i & mask) == 0)
                Recompute();
        }
    }
    detector.SetChannelState(0, state);
    currentGain = g;
}

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
