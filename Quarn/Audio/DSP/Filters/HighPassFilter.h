#pragma once

#include "Quarn/Audio/DSP/Filters/BiquadDesignFilter.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

// Second-order high pass (the equalizer's low cut), 12 dB per octave, quality factor 1 / sqrt(2).
// Input parameter 0: "Frequency", 10 to 22000 Hz.
class CHighPassFilter : public TBiquadDesignFilter<CHighPassFilter, CPassParams>
{
public:
    CHighPassFilter();

    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override;

private:
    friend TBiquadDesignFilter<CHighPassFilter, CPassParams>;
    void Design(const CPassParams& values);
};

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
