#pragma once

#include "Quarn/Audio/DSP/Filters/BiquadFilter.h"
#include "Quarn/Audio/DSP/Filters/BiquadParams.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

// Second-order low shelf with slope 1: boosts or cuts below the frequency by the gain.
// Input parameters: 0 "Frequency", 10 to 22000 Hz; 1 "Gain", -40 to 40 dB.
class CLowShelfFilter : public CBiquadFilter
{
public:
    CLowShelfFilter();
    CLowShelfFilter(const CLowShelfFilter& source);
    CLowShelfFilter& operator=(const CLowShelfFilter& source);
    ~CLowShelfFilter() override;

    IFilter* Clone() const override;
    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
    // Ignored while the sample rate is 0 and unless every parameter has a value.
    void SetInputParamValues(const IConstParamsValues& values) override;

protected:
    void ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                      const IParamsVariations* variations) override;

private:
    void Design(const CShelfParams& values);

    // Current values, per-sample increments and their per-sample increments.
    CShelfParams params[3];
};

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
