/*
 * Designs a second-order high-pass biquad. The constructor registers one frequency parameter.
 * Design turns the design angle into five coefficients, each divided by a0, and hands them to
 * SetCoefficients.
 */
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
    // Static, so the array outlives every filter that keeps its pointer.
    static const CParamInfo infos[kParamCount] = {
        CParamInfo(eParamTypeFloat, 10.0f, 22000.0f, 500.0f, "Frequency", "Hz", ""),
    };
    return infos;
}

}  // namespace

CHighPassFilter::CHighPassFilter()
{
    SetInputParamInfos(kParamCount, ParamInfos());
}

const DataModel::Objects::IConstProductInfo& CHighPassFilter::GetProductInfo() const
{
    static const CProductInfo info("High Pass Filter", "1.0", "Copyright (c) Druvan Audio", "");
    return info;
}

void CHighPassFilter::Design(const CPassParams& values)
{
    double s, c;
    GetDesignSinCos(values.angle, s, c);
    // Quality factor 1 / sqrt(2).
    const double alpha = s * 0.7071067811865476;
    const double a0 = 1.0 + alpha;
    const double b0 = (1.0 + c) * 0.5 / a0;
    // b1 is -2 * b0 and b2 equals b0, so b0 + b1 + b2 = 0 and DC is fully blocked; e.g. c = 0.5
    // gives b0 = 0.75 / a0 and b1 = -1.5 / a0.
    SetCoefficients(b0, (-1.0 - c) / a0, b0, 2.0 * c / a0, (alpha - 1.0) / a0);
}

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
