/*
 * Designs a second-order high-shelf biquad. The constructor registers the frequency and gain
 * parameters. Design builds five coefficients from the design angle and values.root, each divided
 * by a0, before SetCoefficients.
 */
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

// Sizes the array below and is the count given to SetInputParamInfos, so the two stay in step.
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
    SetInputParamInfos(kParamCount, ParamInfos());
}

const DataModel::Objects::IConstProductInfo& CHighShelfFilter::GetProductInfo() const
{
    static const CProductInfo info("High Shelf Filter", "1.0", "Copyright (c) Druvan Audio", "");
    return info;
}

void CHighShelfFilter::Design(const CShelfParams& values)
{
    double s, c;
    GetDesignSinCos(values.angle, s, c);
    // Shelf slope 1: A = 10^(gain / 40), k = 2 sqrt(A) alpha.
    const double A = double(values.root * values.root);
    const double k = s * 1.4142135623730951 * double(values.root);
    const double a0 = (A + 1.0) - (A - 1.0) * c + k;
    // At 0 dB, root and A are 1, giving b0 = 1, b1 = -4c / a0 and b2 = (2 - k) / a0, with the last
    // two arguments equal to -b1 and -b2: numerator and denominator match, so the shelf is flat.
    SetCoefficients(A * ((A + 1.0) + (A - 1.0) * c + k) / a0, -2.0 * A * ((A + 1.0) * c + (A - 1.0)) / a0,
                    A * ((A + 1.0) + (A - 1.0) * c - k) / a0, 2.0 * ((A + 1.0) * c - (A - 1.0)) / a0,
                    -((A + 1.0) - (A - 1.0) * c - k) / a0);
}

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
