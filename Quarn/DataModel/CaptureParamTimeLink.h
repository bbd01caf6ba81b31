#pragma once

#include "Quarn/DataModel/CaptureObjectTimeLink.h"
#include "Quarn/DataModel/CaptureParam.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// Glides a parameter linearly to its source's value (skin element PARAM_ANIMATED_LINK); the
// end value is the source's clamped into the target's range.
class CCaptureParamTimeLink : public TCaptureObjectTimeLink<IConstCaptureParam, ICaptureParam>
{
public:
    CCaptureParamTimeLink(System::ITimerProvider* timer, IConstCaptureParam* source = nullptr,
                          ICaptureParam* target = nullptr, const System::IClock* clock = nullptr);
    ~CCaptureParamTimeLink() override;

protected:
    bool BeginMove() override;
    bool StepMove(double fraction) override;

private:
    float startValue;
    float endValue;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
