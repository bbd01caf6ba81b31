#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Connect.h"
#include "Quarn/Core/Enable.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/RefreshTime.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureParamTimeLink.h"
#include "Quarn/DataModel/DisconnectAndPause.h"
#include "Quarn/DataModel/ParamInfo.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// A smooth transition in front of a parameter (skin element PARAM_ANIMATOR): whatever is
// written into the animation is carried to the connected parameter over a duration by an
// embedded time link. Changes that reach the parameter from elsewhere are adopted, so both
// always end on the same value. Switched off, changes pass in one step.
class CCaptureParamAnimation : public virtual TICaptureObjectWrapper<float, IConstParamInfo>,
                               public virtual Core::TIConnect<ICaptureParam>,
                               public virtual Core::IEnable,
                               public virtual IDisconnectAndPause,
                               public virtual Core::IRefreshTime
{
public:
    // Everything runs on the timer provider's thread. A null clock means the system clock.
    explicit CCaptureParamAnimation(System::ITimerProvider* timer, ICaptureParam* param = nullptr,
                                    const System::IClock* clock = nullptr);
    ~CCaptureParamAnimation() override;

    CCaptureParamAnimation(const CCaptureParamAnimation&) = delete;
    CCaptureParamAnimation& operator=(const CCaptureParamAnimation&) = delete;

    // Ends a capture the animation carries to the parameter, then lets go of it; the animation
    // keeps its value and description.
    void Disconnect() override;
    // Starts where the parameter stands, with a copy of its description.
    void Connect(ICaptureParam& param) override;

    const IConstParamInfo& GetInfo() const override;
    IConstParamInfo& GetInfo() override;
    float GetValue() const override;
    // Ignores a NaN and the stored value; clamps to the description's range (maximum first).
    void SetValue(float value) override;
    void BeginCapture() override;
    void EndCapture() override;
    Core::IEventProvider& GetValueChangedEvent() const override;
    Core::IEventProvider& GetCaptureBeginEvent() const override;
    Core::IEventProvider& GetCaptureEndEvent() const override;
    bool IsCaptured() const override;

    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override;
    Core::IEventProvider& GetEnabledEvent() const { return enabledChanged; }

    void SetRefreshTime(int ms) override;
    int GetRefreshTime() const override;
    void Pause(bool paused) override;

    // The length of a transition while enabled.
    void SetDuration(int ms);
    int GetDuration() const { return duration; }

    ICaptureParam* GetConnected() const { return connected; }
    const CCaptureParamTimeLink& GetTimeLink() const { return timeLink; }

private:
    void OnTargetValueChanged();
    void OnTargetDescriptionChanged();

    float value;
    bool captured;
    bool enabled;
    int duration;
    mutable Core::CEventProvider valueChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    mutable Core::CEventProvider enabledChanged;
    CCaptureParamTimeLink timeLink;
    CParamInfo description;
    Core::TCommand<CCaptureParamAnimation> targetValueListener;
    Core::TCommand<CCaptureParamAnimation> targetDescriptionListener;
    bool setting;
    ICaptureParam* connected;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
