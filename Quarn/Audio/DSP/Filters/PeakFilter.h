#pragma once

#include "Quarn/Audio/DSP/Filters/BiquadFilter.h"
#include "Quarn/Audio/DSP/Filters/BiquadParams.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

// Peaking (bell) filter: boosts or cuts a band around a centre frequency; its response at the
// centre is the gain. Input parameters: 0 "Frequency", 20 to 16000 Hz; 1 "Bandwidth", 0.01 to 5,
// used directly as the reciprocal of the quality factor; 2 "Gain", -40 to 40 dB. The equalizer
// keeps its bands in a vector that copies them by assignment.
class CPeakFilter : public CBiquadFilter
{
public:
    CPeakFilter();
    CPeakFilter(const CPeakFilter& source);
    CPeakFilter& operator=(const CPeakFilter& source);
    ~CPeakFilter() override;

    IFilter* Clone() const override;
    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
    // Ignored while the sample rate is 0 and unless every parameter has a value.
    void SetInputParamValues(const IConstParamsValues& values) override;

protected:
    void ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                      const IParamsVariations* variations) override;

private:
    void Design(const CPeakParams& values);

    // Current values, per-sample increments and their per-sample increments.
    CPeakParams params[3];
};

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
