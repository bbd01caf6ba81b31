/*
 * Carries a read-only source parameter into a writable target: Update maps the source value
 * through the response function, optionally normalized between both ranges and reversed, and
 * writes it to the target, or in diff mode adds only the change of the mapped value.
 * previousSourceValue is seeded on activation and refreshed after every update. With the base
 * class's triggerOnModification set, Update writes only when the source moved, and the setters
 * leave updating to later changes.
 */
#include "Quarn/DataModel/CaptureParamLink.h"

#include "Quarn/Math/FunctionsLibrary.h"
#include "Quarn/Math/LibraryFunctions.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

namespace {
bool Differs(float a, float b)
{
    return a < b || a > b;
}
}  // namespace

CCaptureParamLink::CCaptureParamLink(IConstCaptureParam* source, ICaptureParam* target)
    : TCaptureObjectLink<IConstCaptureParam, ICaptureParam>(source, target),
      responseFunction(Math::GetSharedIdentity(), false), reverse(false), normalized(false), diffMode(false),
      previousSourceValue(0.0f)
{}

CCaptureParamLink::~CCaptureParamLink() {}

// Only the forward function is used. Normalized, the reversal mirrors within [0, 1] and is clamped
// before denormalizing; otherwise it mirrors within the target's bounds, so range [0, 10] turns 3
// into 7.
float CCaptureParamLink::Map(float x) const
{
    const Math::IFunction& f = *responseFunction.Get();
    if (normalized)
    {
        const IConstParamInfo& sourceInfo = source->GetInfo();
        float y = f.GetValue(Math::Normalize(x, sourceInfo.GetMin(), sourceInfo.GetMax()));
        if (reverse)
            y = 1.0f - y;
        if (y < 0.0f)
            y = 0.0f;
        else if (y > 1.0f)
            y = 1.0f;
        const IConstParamInfo& targetInfo = target->GetInfo();
        return Math::Denormalize(y, targetInfo.GetMin(), targetInfo.GetMax());
    }
    const float y = f.GetValue(x);
    if (!reverse)
        return y;
    const IConstParamInfo& targetInfo = target->GetInfo();
    return targetInfo.GetMin() + targetInfo.GetMax() - y;
}

void CCaptureParamLink::OnActivate()
{
    // Seeding here means a diff-mode update right after activation moves the target only by
    // changes made since then.
    if (source != nullptr)
        previousSourceValue = source->GetValue();
}

void CCaptureParamLink::Update()
{
    if (source == nullptr)
        return;
    const float a = source->GetValue();
    // An unchanged source, NaN included since Differs is false for it, writes nothing.
    if (triggerOnModification && !Differs(a, previousSourceValue))
    {
        previousSourceValue = a;
        return;
    }
    if (target != nullptr)
    {
        if (diffMode)
        {
            const float mappedNow = Map(a);
            const float mappedBefore = Map(previousSourceValue);
            const float sum = target->GetValue() + mappedNow;
            target->SetValue(sum - mappedBefore);
        }
        else
        {
            target->SetValue(Map(a));
        }
    }
    // The source value is recorded even when there is no target.
    previousSourceValue = a;
}

void CCaptureParamLink::SetReverse(bool value)
{
    if (value == reverse)
        return;
    reverse = value;
    if (!triggerOnModification)
        Update();
    reverseChanged.Notify();
}

bool CCaptureParamLink::IsReverse() const
{
    return reverse;
}

Core::IEventProvider& CCaptureParamLink::GetReverseChangedEvent() const
{
    return reverseChanged;
}

void CCaptureParamLink::SetResponseFunction(Math::IFunction* function, bool owned)
{
    // A null function is ignored and the current one kept.
    if (function == nullptr)
        return;
    responseFunction.Set(function, owned);
    if (!triggerOnModification)
        Update();
}

void CCaptureParamLink::SetResponseCurve(EParamValueCurve curve)
{
    Math::IFunction* first = nullptr;
    Math::IFunction* second = nullptr;
    GetParamValueCurveFunctions(curve, first, second);
    // The link uses only the forward function; a curve without one falls back to the shared
    // identity.
    if (first == nullptr)
        first = Math::GetSharedIdentity();
    responseFunction.Set(first, false);
    if (!triggerOnModification)
        Update();
}

void CCaptureParamLink::SetNormalized(bool value)
{
    if (value == normalized)
        return;
    normalized = value;
    if (!triggerOnModification)
        Update();
}

void CCaptureParamLink::SetDiffMode(bool value)
{
    if (value == diffMode)
        return;
    diffMode = value;
    // Switching diff mode on moves nothing; switching it off snaps the target to the mapped
    // source.
    if (!diffMode && !triggerOnModification)
        Update();
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
