/*
 * Couples two parameters both ways by listening to each one's value and capture events: a value
 * change runs Transfer from that side into the other through Map, and a capture begin or end is
 * forwarded to the other side. Transfer counts its own nesting, so the change it causes, which
 * comes back through the other side's listener, is ignored unless the constraint is on and diff
 * mode off. previousFirst and previousSecond hold the values after the last transfer for diff
 * mode, and secondHeld and firstHeld mark the captures the connection started.
 */
#include "Quarn/DataModel/CaptureParamConnection.h"

#include "Quarn/Math/FunctionsLibrary.h"
#include "Quarn/Math/LibraryFunctions.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

namespace {
// NaN compared with anything, and equal values, count as not differing.
bool Differs(float a, float b)
{
    return a < b || a > b;
}
}  // namespace

CCaptureParamConnection::CCaptureParamConnection(ICaptureParam* second, ICaptureParam* first)
    : first(first), second(second), firstBeginListener(this, &CCaptureParamConnection::OnFirstCaptureBegin),
      firstValueListener(this, &CCaptureParamConnection::OnFirstValueChanged),
      firstEndListener(this, &CCaptureParamConnection::OnFirstCaptureEnd),
      secondBeginListener(this, &CCaptureParamConnection::OnSecondCaptureBegin),
      secondValueListener(this, &CCaptureParamConnection::OnSecondValueChanged),
      secondEndListener(this, &CCaptureParamConnection::OnSecondCaptureEnd), listening(false), enabled(false),
      responseFunction(nullptr), inverseFunction(nullptr), reverse(false), normalized(false), constraint(false),
      transferDepth(0), diffMode(false), previousFirst(0.0f), previousSecond(0.0f), paused(false), secondHeld(false),
      firstHeld(false)
{
    GetParamValueCurveFunctions(eParamValueCurveLinear, responseFunction, inverseFunction);
}

CCaptureParamConnection::~CCaptureParamConnection()
{
    SetEnabled(false);
}

bool CCaptureParamConnection::IsEnabled() const
{
    return enabled;
}

Core::IEventProvider& CCaptureParamConnection::GetEnabledChangedEvent() const
{
    return enabledChanged;
}

void CCaptureParamConnection::AddListeners(ICaptureParam& object, CListener& begin, CListener& changed, CListener& end)
{
    object.GetValueChangedEvent().AddListener(&changed);
    object.GetCaptureBeginEvent().AddListener(&begin);
    object.GetCaptureEndEvent().AddListener(&end);
}

void CCaptureParamConnection::RemoveListeners(ICaptureParam& object, CListener& begin, CListener& changed,
                                              CListener& end)
{
    object.GetValueChangedEvent().RemoveListener(&changed);
    object.GetCaptureBeginEvent().RemoveListener(&begin);
    object.GetCaptureEndEvent().RemoveListener(&end);
}

void CCaptureParamConnection::SetEnabled(bool on)
{
    // The enabled flag is stored even while a side is missing, so SetFirst and SetSecond attach
    // the listeners as soon as both are set.
    const bool wasEnabled = enabled;
    if (first != nullptr && second != nullptr)
    {
        if (!on)
        {
            if (listening)
            {
                RemoveListeners(*first, firstBeginListener, firstValueListener, firstEndListener);
                RemoveListeners(*second, secondBeginListener, secondValueListener, secondEndListener);
                listening = false;
            }
            // The listeners are removed first, so the end forwarded here does not call back into
            // the connection.
            if (secondHeld)
                OnFirstCaptureEnd();
            if (firstHeld)
                OnSecondCaptureEnd();
        }
        else if (!enabled)
        {
            // A running capture is forwarded before the listeners exist, so the begin it causes on
            // the other side does not come back here.
            if (first->IsCaptured())
                OnFirstCaptureBegin();
            AddListeners(*first, firstBeginListener, firstValueListener, firstEndListener);
            if (!first->IsCaptured() && second->IsCaptured())
                OnSecondCaptureBegin();
            AddListeners(*second, secondBeginListener, secondValueListener, secondEndListener);
            listening = true;
            enabled = true;
            previousFirst = first->GetValue();
            previousSecond = second->GetValue();
            // The second object follows the first; in diff mode previousFirst equals the current
            // value, so the mapped difference added is zero.
            Transfer(first, second, previousFirst);
        }
    }
    enabled = on;
    if (enabled != wasEnabled)
        enabledChanged.Notify();
}

void CCaptureParamConnection::Pause(bool pause)
{
    if (pause == paused)
        return;
    paused = pause;
    // Resuming cycles the connection off and on, which brings the second back in line with the
    // first and fires enabled-changed twice.
    if (!paused && enabled)
    {
        SetEnabled(false);
        SetEnabled(true);
    }
}

void CCaptureParamConnection::Disconnect()
{
    // Each side is cleared with the flag kept; with a side missing, the re-enable only stores the
    // flag, so the connection stays flagged as before and attaches again once both sides are set.
    bool wasEnabled = enabled;
    SetEnabled(false);
    first = nullptr;
    SetEnabled(wasEnabled);
    wasEnabled = enabled;
    SetEnabled(false);
    second = nullptr;
    SetEnabled(wasEnabled);
}

void CCaptureParamConnection::SetFirst(ICaptureParam* object)
{
    const bool wasEnabled = enabled;
    SetEnabled(false);
    first = object;
    SetEnabled(wasEnabled);
}

void CCaptureParamConnection::SetSecond(ICaptureParam* object)
{
    const bool wasEnabled = enabled;
    SetEnabled(false);
    second = object;
    SetEnabled(wasEnabled);
}

void CCaptureParamConnection::SetReverse(bool value)
{
    if (value == reverse)
        return;
    reverse = value;
    if (enabled)
        Transfer(first, second, previousFirst);
    reverseChanged.Notify();
}

bool CCaptureParamConnection::IsReverse() const
{
    return reverse;
}

Core::IEventProvider& CCaptureParamConnection::GetReverseChangedEvent() const
{
    return reverseChanged;
}

void CCaptureParamConnection::SetResponseCurve(EParamValueCurve curve)
{
    Math::IFunction* function = nullptr;
    Math::IFunction* inverse = nullptr;
    GetParamValueCurveFunctions(curve, function, inverse);
    responseFunction = function != nullptr ? function : Math::GetSharedIdentity();
    inverseFunction = inverse != nullptr ? inverse : Math::GetSharedIdentity();
    if (enabled)
        Transfer(first, second, previousFirst);
}

void CCaptureParamConnection::SetNormalized(bool value)
{
    if (value == normalized)
        return;
    normalized = value;
    if (enabled)
        Transfer(first, second, previousFirst);
}

void CCaptureParamConnection::SetDiffMode(bool value)
{
    if (value == diffMode)
        return;
    diffMode = value;
    // Turning diff mode on keeps the current offset; turning it off snaps the second to the first.
    if (!diffMode && enabled)
        Transfer(first, second, previousFirst);
}

void CCaptureParamConnection::SetConstraint(bool value)
{
    constraint = value;
}

// The held flags record only captures the connection really began: the echo of a forwarded
// begin finds its object captured already, and disabling must not end a user's own capture.
void CCaptureParamConnection::OnFirstCaptureBegin()
{
    if (second == nullptr || second->IsCaptured())
        return;
    secondHeld = true;
    second->BeginCapture();
}

void CCaptureParamConnection::OnFirstCaptureEnd()
{
    // Ends the second's capture whether or not the connection began it; disabling calls this only
    // when it did.
    secondHeld = false;
    if (second != nullptr)
        second->EndCapture();
}

void CCaptureParamConnection::OnSecondCaptureBegin()
{
    if (first == nullptr || first->IsCaptured())
        return;
    firstHeld = true;
    first->BeginCapture();
}

void CCaptureParamConnection::OnSecondCaptureEnd()
{
    firstHeld = false;
    if (first != nullptr)
        first->EndCapture();
}

void CCaptureParamConnection::OnFirstValueChanged()
{
    Transfer(first, second, previousFirst);
}

void CCaptureParamConnection::OnSecondValueChanged()
{
    Transfer(second, first, previousSecond);
}

float CCaptureParamConnection::Map(const ICaptureParam& from, const ICaptureParam& to, float x) const
{
    const IConstParamInfo& fromInfo = from.GetInfo();
    const IConstParamInfo& toInfo = to.GetInfo();
    // The direction follows from the object's address: from the first means the response function,
    // from the second the inverse.
    const bool forward = &from == first;
    const Math::IFunction& f = forward ? *responseFunction : *inverseFunction;
    if (normalized)
    {
        float n = Math::Normalize(x, fromInfo.GetMin(), fromInfo.GetMax());
        float y;
        if (forward)
        {
            y = f.GetValue(n);
            if (reverse)
                y = 1.0f - y;
        }
        else
        {
            // Going backward, the reversal is undone on the normalized value before the inverse is
            // applied.
            if (reverse)
                n = 1.0f - n;
            y = f.GetValue(n);
        }
        if (y < 0.0f)
            y = 0.0f;
        else if (y > 1.0f)
            y = 1.0f;
        return Math::Denormalize(y, toInfo.GetMin(), toInfo.GetMax());
    }
    if (forward)
    {
        const float y = f.GetValue(x);
        // Reversal mirrors within the target's bounds: with range [0, 10], y = 3 becomes 7.
        return reverse ? toInfo.GetMin() + toInfo.GetMax() - y : y;
    }
    // The forward mapping reversed with the second object's bounds: undo that first.
    const float unreversed = reverse ? fromInfo.GetMin() + fromInfo.GetMax() - x : x;
    return f.GetValue(unreversed);
}

void CCaptureParamConnection::Transfer(ICaptureParam* from, ICaptureParam* to, float previousFrom)
{
    // While paused, values are neither carried nor recorded; resuming re-enables and records them
    // afresh.
    if (paused)
        return;
    ++transferDepth;
    // Depth 1 is the outer call; deeper calls come back through the other side's value listener
    // while this one writes, and act only with the constraint on and diff mode off.
    const bool acts = first != nullptr && second != nullptr && ((constraint && !diffMode) || transferDepth == 1);
    if (acts)
    {
        if (!diffMode)
        {
            const float m = Map(*from, *to, from->GetValue());
            to->SetValue(m);
            // If the target clamped the value, for example a range [0, 1] storing 1 for a mapped
            // 1.5, the stored value is pushed back once into the source; that echo runs at depth
            // 2, so it does not echo again.
            if (Differs(to->GetValue(), m) && constraint && transferDepth == 1)
                Transfer(to, from, to == first ? previousFirst : previousSecond);
        }
        else
        {
            const float mappedNow = Map(*from, *to, from->GetValue());
            const float mappedBefore = Map(*from, *to, previousFrom);
            const float sum = to->GetValue() + mappedNow;
            // Diff mode adds the change of the mapped value: mapped 4 before and 9 now move a
            // target at 20 to 25.
            to->SetValue(sum - mappedBefore);
        }
        // Both previous values are refreshed after acting, also by a nested echo, so the next diff
        // step starts from what both sides hold.
        previousFirst = first->GetValue();
        previousSecond = second->GetValue();
    }
    --transferDepth;
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
