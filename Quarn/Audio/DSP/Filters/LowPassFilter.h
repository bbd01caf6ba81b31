#pragma once

#include "Quarn/Audio/DSP/Filters/BiquadFilter.h"
#include "Quarn/Audio/DSP/Filters/BiquadParams.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

// Second-order low pass (the equalizer's high cut), 12 dB per octave, quality factor 1 / sqrt(2).
// Input parameter 0: "Frequency", 10 to 22000 Hz.
class CLowPassFilter : public CBiquadFilter
{
public:
    CLowPassFilter();
    CLowPassFilter(const CLowPassFilter& source);
    CLowPassFilter& operator=(const CLowPassFilter& source);
    ~CLowPassFilter() override;

    IFilter* Clone() const override;
    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
    // Ignored while the sample rate is 0 and unless every parameter has a value.
    void SetInputParamValues(const IConstParamsValues& values) override;

protected:
    void ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                      const IParamsVariations* variations) override;

private:
    void Design(const CPassParams& values);

    // Current values, per-sample increments and their per-sample increments.
    CPassParams params[3];
};

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
