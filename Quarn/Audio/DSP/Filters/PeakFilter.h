#pragma once

#include "Quarn/Audio/DSP/Filters/BiquadDesignFilter.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

// Peaking (bell) filter: boosts or cuts a band around a centre frequency; its response at the
// centre is the gain. Input parameters: 0 "Frequency", 20 to 16000 Hz; 1 "Bandwidth", 0.01 to 5,
// used directly as the reciprocal of the quality factor; 2 "Gain", -40 to 40 dB. The equalizer
// keeps its bands in a vector that copies them by assignment.
class CPeakFilter : public TBiquadDesignFilter<CPeakFilter, CPeakParams>
{
public:
    CPeakFilter();

    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override;

private:
    friend TBiquadDesignFilter<CPeakFilter, CPeakParams>;
    void Design(const CPeakParams& values);
};

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
