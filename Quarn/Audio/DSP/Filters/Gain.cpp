#include "Quarn/Audio/DSP/Filters/Gain.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "Quarn/Audio/DSP/DenormalsGuard.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/DataModel/ParamValueToText.h"
#include "Quarn/Math/FunctionsLibrary.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::CProductInfo;
using DataModel::Objects::eParamTypeFloat;
using Math::FunctionsLibrary::FromdB;

namespace {

const CParamInfo& GainParamInfo()
{
    static const CParamInfo info(eParamTypeFloat, -60.0f, 60.0f, 0.0f, "Gain", "dB", "",
                                 new CParamValueToText("%+.1f", false, "{value}"), true);
    return info;
}

const CCurveInfo* GainCurveInfos()
{
    static const CParamInfo frequency(eParamTypeFloat, 20.0f, 22000.0f, 20.0f, "Frequency", "Hz", "");
    // Linear factors on an axis whose unit reads "dB".
    static const CParamInfo gain(eParamTypeFloat, FromdB(-40.0f), FromdB(40.0f), FromdB(0.0f), "Gain", "dB", "");
    static const CParamInfo phase(eParamTypeFloat, 0.0f, 1.0f, 0.0f, "Phase", "", "");
    static const CCurveInfo curves[2] = {
        CCurveInfo("Frequency Response (Gain)", "", frequency, gain, nullptr),
        CCurveInfo("Frequency Response (Phase)", "", frequency, phase, nullptr),
    };
    return curves;
}

bool Differs(float a, float b)
{
    return a < b || a > b;
}

}  // namespace

CGain::CGain() : curveValues(2), curveChangeFlags(2)
{
    gainState[0] = gainState[1] = gainState[2] = 1.0f;
    BuildCurves();
    SetInputParamInfos(1, &GainParamInfo());
    SetOutputCurveInfos(2, GainCurveInfos());
    // The shared process description, which tail processing and bypass managers read, is built
    // here rather than on the audio thread.
    CGain::GetProcessInfo();
}

CGain::CGain(const CGain& source) : IFilter(), CBaseCoreDSPFilter(source), curveValues(2), curveChangeFlags(2)
{
    for (int i = 0; i < 3; ++i)
        gainState[i] = source.gainState[i];
    BuildCurves();
}

CGain::~CGain() {}

void CGain::BuildCurves()
{
    magnitudeCurve.SetConstant(0.0f);
    phaseCurve.SetConstant(0.0f);
    curveValues.SetPointer(0, &magnitudeCurve);
    curveValues.SetPointer(1, &phaseCurve);
}

IFilter* CGain::Clone() const
{
    return new CGain(*this);
}

const DataModel::Objects::IConstProductInfo& CGain::GetProductInfo() const
{
    static const CProductInfo info("Gain", "1", "Copyright (c) Druvan Audio", "");
    return info;
}

void CGain::SetInputParamValues(const IConstParamsValues& values)
{
    if (sampleRate == 0.0 || values.GetCount() != 1)
        return;
    const float value = values.GetValue(0);
    // A value that is not a finite number would silence or blow up every later sample.
    if (!std::isfinite(value))
        return;
    gainState[0] = FromdB(value);
}

const IProcessInfo* CGain::GetProcessInfo() const
{
    static const CProcessInfo info(1, 1);
    return &info;
}

const IFilter::IConstCurveValues& CGain::GetOutputCurveValues() const
{
    return curveValues;
}

IFilter::IChangeFlags& CGain::GetOutputCurveChangeFlags()
{
    return curveChangeFlags;
}

float CGain::GetLinearGain() const
{
    return gainState[0];
}

void CGain::UpdateOutputCurves()
{
    if (Differs(magnitudeCurve.GetConstant(), gainState[0]))
    {
        magnitudeCurve.SetConstant(gainState[0]);
        curveChangeFlags.GetElement(0).SetDirty();
    }
    phaseCurve.SetConstant(0.0f);
}

namespace {

// How many of a block's samples a stream can take part in: none without samples, all of them for
// a single repeated float (stride 0), else no more than the stream holds.
int Reach(bool hasSamples, int stride, const IAudioStream& stream, int sampleCount)
{
    if (!hasSamples || sampleCount <= 0)
        return 0;
    if (stride == 0)
        return sampleCount;
    const int available = stream.GetSampleCount();
    return available <= 0 ? 0 : (available < sampleCount ? available : sampleCount);
}

// out[k] = in[k] * gain over plain buffers, four samples per instruction. The same buffer works in
// place; only an output starting less than four samples after its input (where a sample written
// would be read again within the same four) goes one sample at a time, as the plain loop would.
void ScaleContiguous(const float* in, float* out, int count, float gain)
{
    int k = 0;
#if defined(__SSE__)
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(in);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(out);
    if (!(to > from && to - from < 4 * sizeof(float)))
    {
        const __m128 g = _mm_set1_ps(gain);
        for (; k + 4 <= count; k += 4)
            _mm_storeu_ps(out + k, _mm_mul_ps(_mm_loadu_ps(in + k), g));
    }
#endif
    for (; k < count; ++k)
        out[k] = in[k] * gain;
}

}  // namespace

void CGain::ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                         const IParamsVariations* variations)
{
    if (inputs.GetCount() < 1 || outputs.GetCount() < 1)
        return;

    int setCount = variations != nullptr ? variations->GetCount() : 0;
    if (setCount > 3)
        setCount = 3;
    for (int k = 0; k < setCount; ++k)
    {
        const IConstParamsValues& set = variations->Get(k);
        if (set.GetCount() != 1)
            continue;
        const float value = set.GetValue(0);
        if (std::isfinite(value))
            gainState[k] = FromdB(value);
        else if (k > 0)
            gainState[k] = 1.0f;  // a broken increment holds the gain instead of ramping it away
    }

    // Stream 0 only; never past either stream's end (a shorter input reads as silence, and the
    // ramp still runs the whole block so that the gain ends where the block says).
    const IAudioStream& inStream = inputs.Get(0);
    IAudioStream& outStream = outputs.Get(0);
    const float* in = inStream.GetConstSamples();
    const int inStride = inStream.GetStride();
    float* out = outStream.GetSamples();
    const int outStride = outStream.GetStride();
    const int inReach = Reach(in != nullptr, inStride, inStream, sampleCount);
    const int outReach = Reach(out != nullptr, outStride, outStream, sampleCount);
    const int common = inReach < outReach ? inReach : outReach;

    float gain = gainState[0];
    float factor = gainState[1];
    const float factorFactor = gainState[2];
    if (setCount < 2)
    {
        if (inStride == 1 && outStride == 1)
            ScaleContiguous(in, out, common, gain);
        else
            for (int k = 0; k < common; ++k)
                out[std::ptrdiff_t(k) * outStride] = in[std::ptrdiff_t(k) * inStride] * gain;
        const float silence = 0.0f * gain;
        for (int k = common; k < outReach; ++k)
            out[std::ptrdiff_t(k) * outStride] = silence;
    }
    else
    {
        // Each sample's gain depends on the one before: one sample at a time.
        int k = 0;
        if (setCount == 2)
        {
            for (; k < common; ++k)
            {
                out[std::ptrdiff_t(k) * outStride] = in[std::ptrdiff_t(k) * inStride] * gain;
                gain = gain * factor;
            }
        }
        else
        {
            for (; k < common; ++k)
            {
                out[std::ptrdiff_t(k) * outStride] = in[std::ptrdiff_t(k) * inStride] * gain;
                factor = factor * factorFactor;
                gain = gain * factor;
            }
        }
        for (; k < sampleCount; ++k)
        {
            if (k < outReach)
                out[std::ptrdiff_t(k) * outStride] = 0.0f * gain;
            if (setCount == 3)
                factor = factor * factorFactor;
            gain = gain * factor;
        }
    }

    gainState[0] = FlushDenormal(gain);
    if (setCount >= 2)
        gainState[1] = FlushDenormal(factor);
}

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
