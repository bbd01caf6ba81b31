/*
 * Puts its own value, capture flag and description copy in front of a parameter, while the
 * embedded time link uses the animation as its source and steps the connected parameter toward it.
 * Connect copies the parameter's description and value before handing the link its source, then
 * listens for the parameter's value and description changes. Disconnect removes those listeners
 * and is called again by the destructor. Enabling and disabling switch the link between the stored
 * duration and zero.
 */
#include "Quarn/DataModel/CaptureParamAnimation.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CCaptureParamAnimation::CCaptureParamAnimation(System::ITimerProvider* timer, ICaptureParam* param,
                                               const System::IClock* clock)
    : value(0.0f), captured(false), enabled(true), duration(250), timeLink(timer, nullptr, nullptr, clock),
      targetValueListener(this, &CCaptureParamAnimation::OnTargetValueChanged),
      targetDescriptionListener(this, &CCaptureParamAnimation::OnTargetDescriptionChanged), setting(false),
      connected(nullptr)
{
    timeLink.SetEnabled(true);
    if (param != nullptr)
        Connect(*param);
}

CCaptureParamAnimation::~CCaptureParamAnimation()
{
    Disconnect();
}

void CCaptureParamAnimation::Disconnect()
{
    if (connected != nullptr)
    {
        connected->GetValueChangedEvent().RemoveListener(&targetValueListener);
        connected->GetInfo().GetChangedEvent().RemoveListener(&targetDescriptionListener);
        connected = nullptr;
    }
    // The time link ends a capture it holds on the parameter before letting go of it.
    timeLink.Disconnect();
}

void CCaptureParamAnimation::Connect(ICaptureParam& param)
{
    Disconnect();
    // The description comes first so that the SetValue below clamps to the parameter's range, and
    // the value is taken before SetSource so the link's source already stands where the parameter
    // does.
    description.CopyFrom(param.GetInfo());
    timeLink.SetTarget(&param);
    SetValue(param.GetValue());
    timeLink.SetSource(this);
    connected = &param;
    param.GetValueChangedEvent().AddListener(&targetValueListener);
    param.GetInfo().GetChangedEvent().AddListener(&targetDescriptionListener);
}

const IConstParamInfo& CCaptureParamAnimation::GetInfo() const
{
    return description;
}

IConstParamInfo& CCaptureParamAnimation::GetInfo()
{
    return description;
}

float CCaptureParamAnimation::GetValue() const
{
    return value;
}

void CCaptureParamAnimation::SetValue(float newValue)
{
    // The setting flag keeps OnTargetValueChanged from copying the parameter back while listeners
    // of this change run.
    setting = true;
    // The comparison uses the unclamped input: with maximum 1 and stored 1, a write of 2 passes
    // here, is clamped to 1 and still notifies.
    if (!(newValue < value || newValue > value))
    {
        setting = false;
        return;
    }
    value = newValue;
    if (value > description.GetMax())
        value = description.GetMax();
    else if (value < description.GetMin())
        value = description.GetMin();
    valueChanged.Notify();
    setting = false;
}

void CCaptureParamAnimation::BeginCapture()
{
    if (captured)
        return;
    captured = true;
    captureBegin.Notify();
}

void CCaptureParamAnimation::EndCapture()
{
    if (!captured)
        return;
    captured = false;
    captureEnd.Notify();
}

Core::IEventProvider& CCaptureParamAnimation::GetValueChangedEvent() const
{
    return valueChanged;
}

Core::IEventProvider& CCaptureParamAnimation::GetCaptureBeginEvent() const
{
    return captureBegin;
}

Core::IEventProvider& CCaptureParamAnimation::GetCaptureEndEvent() const
{
    return captureEnd;
}

bool CCaptureParamAnimation::IsCaptured() const
{
    return captured;
}

void CCaptureParamAnimation::SetEnabled(bool on)
{
    if (on == enabled)
        return;
    enabled = on;
    // Disabled, the link gets duration 0 while the enabled duration is kept for the next enable.
    const int linkDuration = enabled ? duration : 0;
    if (timeLink.GetDuration() != linkDuration)
        timeLink.SetDuration(linkDuration);
    enabledChanged.Notify();
}

bool CCaptureParamAnimation::IsEnabled() const
{
    return enabled;
}

Core::IEventProvider& CCaptureParamAnimation::GetEnabledChangedEvent() const
{
    return enabledChanged;
}

void CCaptureParamAnimation::SetRefreshTime(int ms)
{
    if (ms != timeLink.GetRefreshTime())
        timeLink.SetRefreshTime(ms);
}

int CCaptureParamAnimation::GetRefreshTime() const
{
    return timeLink.GetRefreshTime();
}

void CCaptureParamAnimation::Pause(bool paused)
{
    timeLink.Pause(paused);
}

void CCaptureParamAnimation::SetDuration(int ms)
{
    duration = ms;
    // While disabled, the length is only stored and reaches the link when enabled again.
    if (enabled)
        timeLink.SetDuration(ms);
}

void CCaptureParamAnimation::OnTargetValueChanged()
{
    // The link's own steps and the animation's own writes are not fed back.
    if (connected == nullptr || setting || timeLink.stepping)
        return;
    // A change made elsewhere is taken as the animation's own value, so the animation stands where
    // the parameter now is.
    SetValue(connected->GetValue());
}

void CCaptureParamAnimation::OnTargetDescriptionChanged()
{
    // Keeps the copied range in step with the parameter; the stored value is not clamped again
    // here.
    if (connected != nullptr)
        description.CopyFrom(connected->GetInfo());
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
