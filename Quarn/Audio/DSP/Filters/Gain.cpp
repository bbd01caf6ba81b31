#include "Quarn/Audio/DSP/Filters/Gain.h"

#include <cmath>

#include "Quarn/Audio/DSP/Algorithm/StreamReader.h"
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

CGain::CGain(const CGain& source)
    : IFilter(), CBaseCoreDSPFilter(source), curveValues(2), curveChangeFlags(2)
{
    for (int i = 0; i < 3; ++i)
        gainState[i] = source.gainState[i];
    BuildCurves();
}

CGain::~CGain()
{
}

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
    const Algorithm::CStreamReader input(inputs.Get(0));
    Algorithm::CStreamWriter output(outputs.Get(0));
    float gain = gainState[0];
    float factor = gainState[1];
    const float factorFactor = gainState[2];
    for (int k = 0; k < sampleCount; ++k)
    {
        output.Set(k, input.Get(k) * gain);
        if (setCount == 3)
            factor = factor * factorFactor;
        if (setCount >= 2)
            gain = gain * factor;
    }

    gainState[0] = FlushDenormal(gain);
    if (setCount >= 2)
        gainState[1] = FlushDenormal(factor);
}

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
