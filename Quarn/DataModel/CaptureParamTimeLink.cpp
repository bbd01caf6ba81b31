#include "Quarn/DataModel/CaptureParamTimeLink.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

namespace {
bool Differs(float a, float b)
{
    return a < b || a > b;
}
}  // namespace

CCaptureParamTimeLink::CCaptureParamTimeLink(System::ITimerProvider* timer, IConstCaptureParam* source,
                                             ICaptureParam* target, const System::IClock* clock)
    : TCaptureObjectTimeLink<IConstCaptureParam, ICaptureParam>(timer, source, target, clock), startValue(0.0f),
      endValue(0.0f)
{}

CCaptureParamTimeLink::~CCaptureParamTimeLink() {}

bool CCaptureParamTimeLink::BeginMove()
{
    if (target == nullptr || source == nullptr)
        return false;
    startValue = target->GetValue();
    float value = source->GetValue();
    const IConstParamInfo& info = target->GetInfo();
    if (value > info.GetMax())
        value = info.GetMax();
    if (value < info.GetMin())
        value = info.GetMin();
    endValue = value;
    return Differs(endValue, startValue);
}

bool CCaptureParamTimeLink::StepMove(double fraction)
{
    if (target == nullptr)
        return true;
    if (!Differs(target->GetValue(), endValue))
        return false;
    // The last step writes the end value itself: start + 1 * (end - start) can miss it by a
    // rounding step, and the target would settle beside its source.
    if (fraction >= 1.0)
    {
        target->SetValue(endValue);
        return true;
    }
    const float f = static_cast<float>(fraction);
    target->SetValue(startValue + f * (endValue - startValue));
    return true;
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
