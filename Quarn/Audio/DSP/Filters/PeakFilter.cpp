#include "Quarn/Audio/DSP/Filters/PeakFilter.h"

#include <cmath>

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

const int kParamCount = 3;

const CParamInfo* ParamInfos()
{
    static const CParamInfo infos[kParamCount] = {
        CParamInfo(eParamTypeFloat, 20.0f, 16000.0f, 500.0f, "Frequency", "Hz", ""),
        CParamInfo(eParamTypeFloat, 0.01f, 5.0f, 1.0f, "Bandwidth", "Octave", ""),
        CParamInfo(eParamTypeFloat, -40.0f, 40.0f, 0.0f, "Gain", "dB", ""),
    };
    return infos;
}

}  // namespace

CPeakFilter::CPeakFilter()
{
    SetInputParamInfos(kParamCount, ParamInfos());
}

const DataModel::Objects::IConstProductInfo& CPeakFilter::GetProductInfo() const
{
    static const CProductInfo info("Peak Filter", "1.0", "Copyright (c) Druvan Audio", "");
    return info;
}

void CPeakFilter::Design(const CPeakParams& values)
{
    // A bandwidth of 0 passes the signal through. Designed literally, with its poles on the unit
    // circle, a section with history would ring for ever; a negative one (outside the parameter's
    // range) would put them outside. Both get the plain pass-through. A value that is not a number
    // falls through to a design that is not finite, so the last good one stays.
    if (values.halfBandwidth <= 0.0f && std::isfinite(values.angle) && std::isfinite(values.amplitude))
    {
        SetCoefficients(1.0, 0.0, 0.0, 0.0, 0.0);
        return;
    }
    double s, c;
    GetDesignSinCos(values.angle, s, c);
    // The bandwidth is the reciprocal of the quality factor.
    const double h = values.halfBandwidth;
    const double A = values.amplitude;
    const double alpha = s * h;
    const double a0 = 1.0 + alpha / A;
    const double b1 = -2.0 * c / a0;
    SetCoefficients((1.0 + alpha * A) / a0, b1, (1.0 - alpha * A) / a0, -b1, (alpha / A - 1.0) / a0);
}

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
