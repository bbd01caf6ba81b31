#pragma once

#include "Quarn/Audio/DSP/Filters/BiquadDesignFilter.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

// Second-order low pass (the equalizer's high cut), 12 dB per octave, quality factor 1 / sqrt(2).
// Input parameter 0: "Frequency", 10 to 22000 Hz.
class CLowPassFilter : public TBiquadDesignFilter<CLowPassFilter, CPassParams>
{
public:
    CLowPassFilter();

    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override;

private:
    friend TBiquadDesignFilter<CLowPassFilter, CPassParams>;
    void Design(const CPassParams& values);
};

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
