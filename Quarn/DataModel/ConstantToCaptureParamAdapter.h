#pragma once

#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/OwnershipWithClone.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/Math/Function.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// A read-only parameter whose value is a constant function object, evaluated at every read and
// never clamped to the description.
class CConstantToCaptureParamAdapter : public virtual TIConstCaptureObject<float, IConstParamInfo>
{
public:
    // A null constant is replaced by an owned constant 0.
    explicit CConstantToCaptureParamAdapter(const Math::IConstant* constant = nullptr, bool owned = true);
    ~CConstantToCaptureParamAdapter() override;

    CConstantToCaptureParamAdapter(const CConstantToCaptureParamAdapter&) = delete;
    CConstantToCaptureParamAdapter& operator=(const CConstantToCaptureParamAdapter&) = delete;

    Core::IEventProvider& GetValueChangedEvent() const override;
    float GetValue() const override;
    const IConstParamInfo& GetInfo() const override;
    IConstParamInfo& GetInfo() override;
    Core::IEventProvider& GetCaptureBeginEvent() const override;
    Core::IEventProvider& GetCaptureEndEvent() const override;
    bool IsCaptured() const override;

    // Write access for the creator of the parameter.
    CParamInfo& GetParamInfo() { return description; }

protected:
    CParamInfo description;
    Core::TOwnershipWithClone<const Math::IConstant> constant;
    bool captured;
    mutable Core::CEventProvider valueChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
