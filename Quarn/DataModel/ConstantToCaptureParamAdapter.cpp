/*
 * Adapts a constant function object to the read-only capture-param interface. Each read evaluates
 * the held constant, and the description starts as a float parameter whose three numbers are 0
 * until the creator fills it through GetParamInfo. Nothing in this code changes the value or the
 * capture flag, and none of the three events is fired here.
 */
#include "Quarn/DataModel/ConstantToCaptureParamAdapter.h"

#include "Quarn/Math/Constant.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter(const Math::IConstant* value, bool owned)
    : description(eParamTypeFloat, 0.0f, 0.0f, 0.0f), constant(value, owned), captured(false)
{
    // Replacing a null constant here keeps GetValue from ever dereferencing null; the replacement
    // is passed as owned.
    if (value == nullptr)
        constant.Set(new Math::CConstant(0.0f), true);
}

CConstantToCaptureParamAdapter::~CConstantToCaptureParamAdapter() {}

Core::IEventProvider& CConstantToCaptureParamAdapter::GetValueChangedEvent() const
{
    return valueChanged;
}

float CConstantToCaptureParamAdapter::GetValue() const
{
    // The constant is evaluated on each call, so a constant changed elsewhere shows at the next
    // read, though valueChanged does not fire.
    return constant.Get()->GetValue();
}

const IConstParamInfo& CConstantToCaptureParamAdapter::GetInfo() const
{
    return description;
}

IConstParamInfo& CConstantToCaptureParamAdapter::GetInfo()
{
    return description;
}

Core::IEventProvider& CConstantToCaptureParamAdapter::GetCaptureBeginEvent() const
{
    return captureBegin;
}

Core::IEventProvider& CConstantToCaptureParamAdapter::GetCaptureEndEvent() const
{
    return captureEnd;
}

bool CConstantToCaptureParamAdapter::IsCaptured() const
{
    // captured starts false and nothing here sets it, so the adapter always reads as not captured.
    return captured;
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
