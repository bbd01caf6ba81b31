#pragma once

#include "Quarn/Audio/DSP/BaseCoreDSPFilter.h"
#include "Quarn/Containers/PointersValueVector.h"
#include "Quarn/Core/Dirty.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/Math/ConstantFunction.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

// Multiplies one channel by a gain in decibels (input parameter 0, "Gain", -60 to 60 dB), ramps
// it smoothly within a block, and publishes its frequency response: a flat magnitude (the linear
// gain) and a zero phase.
class CGain : public CBaseCoreDSPFilter
{
public:
    CGain();
    // Copies the descriptions and the gain; the curves and flags are the copy's own.
    CGain(const CGain& source);
    CGain& operator=(const CGain&) = delete;
    ~CGain() override;

    IFilter* Clone() const override;
    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
    // Ignored before the sample rate is set and unless exactly one value is given.
    void SetInputParamValues(const IConstParamsValues& values) override;
    const IProcessInfo* GetProcessInfo() const override;
    const IConstCurveValues& GetOutputCurveValues() const override;
    IChangeFlags& GetOutputCurveChangeFlags() override;

    // The current linear gain.
    float GetLinearGain() const;

protected:
    void UpdateOutputCurves() override;
    void ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                      const IParamsVariations* variations) override;

private:
    void BuildCurves();

    // Linear gain, its per-sample factor and that factor's per-sample factor.
    float gainState[3];
    Math::CConstantFunction magnitudeCurve;
    Math::CConstantFunction phaseCurve;
    Containers::TPointersValueVector<Math::IFunction> curveValues;
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> curveChangeFlags;
};

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
