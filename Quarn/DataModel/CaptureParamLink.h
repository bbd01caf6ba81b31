#pragma once

#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/Ownership.h"
#include "Quarn/DataModel/BaseCaptureObjectLink.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/ParamValueCurve.h"
#include "Quarn/DataModel/Reverse.h"
#include "Quarn/Math/Function.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// Drives a target parameter from a source parameter through a response function (skin element
// PARAM_LINK): plain or normalised to both ranges, optionally reversed, absolute or
// differential. In diff mode the link adds the change of the mapped source to whatever the
// target holds, so several links and direct edits can act on one target together.
class CCaptureParamLink : public TCaptureObjectLink<IConstCaptureParam, ICaptureParam>, public virtual IReverse
{
public:
    CCaptureParamLink(IConstCaptureParam* source = nullptr, ICaptureParam* target = nullptr);
    ~CCaptureParamLink() override;

    void Update() override;

    void SetReverse(bool reverse) override;
    bool IsReverse() const override;
    Core::IEventProvider& GetReverseChangedEvent() const override;

    // The mapping setters write the target at once, enabled or not, paused or not; only the
    // trigger-on-modification flag holds them back. A null function keeps the current one.
    void SetResponseFunction(Math::IFunction* function, bool owned);
    // Keeps the curve's position-to-value function (a shared one, never deleted).
    void SetResponseCurve(EParamValueCurve curve);
    void SetNormalized(bool normalized);
    bool IsNormalized() const { return normalized; }
    // Turning diff mode off makes the target jump to the mapped source; turning it on moves
    // nothing.
    void SetDiffMode(bool diffMode);
    bool IsDiffMode() const { return diffMode; }

    const Math::IFunction& GetResponseFunction() const { return *responseFunction.Get(); }

    // The source value mapped into the target's range as the settings say; the normalised
    // mapping needs both ends, the reversed one the target.
    float Map(float x) const;

protected:
    void OnActivate() override;

private:
    Core::TOwnership<Math::IFunction> responseFunction;
    bool reverse;
    mutable Core::CEventProvider reverseChanged;
    bool normalized;
    bool diffMode;
    float previousSourceValue;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
