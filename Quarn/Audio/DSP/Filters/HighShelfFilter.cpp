#include "Quarn/Audio/DSP/Filters/HighShelfFilter.h"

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

const int kParamCount = 2;

const CParamInfo* ParamInfos()
{
    static const CParamInfo infos[kParamCount] = {
        CParamInfo(eParamTypeFloat, 10.0f, 22000.0f, 500.0f, "Frequency", "Hz", ""),
        CParamInfo(eParamTypeFloat, -40.0f, 40.0f, 0.0f, "Gain", "dB", ""),
    };
    return infos;
}

}  // namespace

CHighShelfFilter::CHighShelfFilter()
{
    for (int i = 0; i < 3; ++i)
        params[i] = CShelfParams();
    SetInputParamInfos(kParamCount, ParamInfos());
}

CHighShelfFilter::CHighShelfFilter(const CHighShelfFilter& source) : IFilter(), CBiquadFilter(source)
{
    for (int i = 0; i < 3; ++i)
        params[i] = source.params[i];
}

CHighShelfFilter& CHighShelfFilter::operator=(const CHighShelfFilter& source)
{
    if (this != &source)
    {
        CBiquadFilter::operator=(source);
        for (int i = 0; i < 3; ++i)
            params[i] = source.params[i];
    }
    return *this;
}

CHighShelfFilter::~CHighShelfFilter()
{
}

IFilter* CHighShelfFilter::Clone() const
{
    return new CHighShelfFilter(*this);
}

const DataModel::Objects::IConstProductInfo& CHighShelfFilter::GetProductInfo() const
{
    static const CProductInfo info("High Shelf Filter", "1.0", "Copyright (c) Druvan Audio", "");
    return info;
}

void CHighShelfFilter::SetInputParamValues(const IConstParamsValues& values)
{
    if (!HasSampleRate() || values.GetCount() < CShelfParams::kValueCount)
        return;
    params[0].Convert(values, biquad.invSampleRate);
    Design(params[0]);
}

void CHighShelfFilter::ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                           const IParamsVariations* variations)
{
    ProcessRampedBlock(inputs, outputs, sampleCount, variations, 0, params,
                       [this](const CShelfParams& values) { Design(values); });
}

void CHighShelfFilter::Design(const CShelfParams& values)
{
    double s, c;
    GetDesignSinCos(values.angle, s, c);
    // Shelf slope 1: A = 10^(gain / 40), k = 2 sqrt(A) alpha.
    const double A = double(values.root * values.root);
    const double k = s * 1.4142135623730951 * double(values.root);
    const double a0 = (A + 1.0) - (A - 1.0) * c + k;
    SetCoefficients(A * ((A + 1.0) + (A - 1.0) * c + k) / a0, -2.0 * A * ((A + 1.0) * c + (A - 1.0)) / a0,
                    A * ((A + 1.0) + (A - 1.0) * c - k) / a0, 2.0 * ((A + 1.0) * c - (A - 1.0)) / a0,
                    -((A + 1.0) - (A - 1.0) * c - k) / a0);
}

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
