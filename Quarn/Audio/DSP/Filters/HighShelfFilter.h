#pragma once

#include "Quarn/Audio/DSP/Filters/BiquadDesignFilter.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

// Second-order high shelf with slope 1: boosts or cuts above the frequency by the gain.
// Input parameters: 0 "Frequency", 10 to 22000 Hz; 1 "Gain", -40 to 40 dB.
class CHighShelfFilter : public TBiquadDesignFilter<CHighShelfFilter, CShelfParams>
{
public:
    CHighShelfFilter();

    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override;

private:
    friend TBiquadDesignFilter<CHighShelfFilter, CShelfParams>;
    void Design(const CShelfParams& values);
};

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
