#include "Quarn/Audio/DSP/Filters/HighPassFilter.h"

#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/DataModel/ProductInfo.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CProductInfo;
using DataModel::Objects::eParamTypeFloat;

namespace {

const int kParamCount = 1;

const CParamInfo* ParamInfos()
{
    static const CParamInfo infos[kParamCount] = {
        CParamInfo(eParamTypeFloat, 10.0f, 22000.0f, 500.0f, "Frequency", "Hz", ""),
    };
    return infos;
}

}  // namespace

CHighPassFilter::CHighPassFilter()
{
    for (int i = 0; i < 3; ++i)
        params[i] = CPassParams();
    SetInputParamInfos(kParamCount, ParamInfos());
}

CHighPassFilter::CHighPassFilter(const CHighPassFilter& source) : IFilter(), CBiquadFilter(source)
{
    for (int i = 0; i < 3; ++i)
        params[i] = source.params[i];
}

CHighPassFilter& CHighPassFilter::operator=(const CHighPassFilter& source)
{
    if (this != &source)
    {
        CBiquadFilter::operator=(source);
        for (int i = 0; i < 3; ++i)
            params[i] = source.params[i];
    }
    return *this;
}

CHighPassFilter::~CHighPassFilter()
{
}

IFilter* CHighPassFilter::Clone() const
{
    return new CHighPassFilter(*this);
}

const DataModel::Objects::IConstProductInfo& CHighPassFilter::GetProductInfo() const
{
    static const CProductInfo info("High Pass Filter", "1.0", "Copyright (c) Druvan Audio", "");
    return info;
}

void CHighPassFilter::SetInputParamValues(const IConstParamsValues& values)
{
    if (!HasSampleRate() || values.GetCount() < CPassParams::kValueCount)
        return;
    params[0].Convert(values, biquad.invSampleRate);
    Design(params[0]);
}

void CHighPassFilter::ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                           const IParamsVariations* variations)
{
    ProcessRampedBlock(inputs, outputs, sampleCount, variations, 0, params,
                       [this](const CPassParams& values) { Design(values); });
}

void CHighPassFilter::Design(const CPassParams& values)
{
    double s, c;
    GetDesignSinCos(values.angle, s, c);
    // Quality factor 1 / sqrt(2).
    const double alpha = s * 0.7071067811865476;
    const double a0 = 1.0 + alpha;
    const double b0 = (1.0 + c) * 0.5 / a0;
    SetCoefficients(b0, (-1.0 - c) / a0, b0, 2.0 * c / a0, (alpha - 1.0) / a0);
}

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
