#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Enable.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/DisconnectAndPause.h"
#include "Quarn/DataModel/ParamValueCurve.h"
#include "Quarn/DataModel/Reverse.h"
#include "Quarn/Math/Function.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// Ties two parameters together both ways (skin element PARAM_CONNECTION): a change of either
// is mapped into the other and a capture of either captures the other. With the constraint on
// (and diff mode off), a value that one side cannot take is echoed back, so both stay
// consistent.
//
// Changes of the first object reach the second through the response curve's function; changes
// of the second reach the first through the curve's inverse, applied after undoing the
// reversal, so that the constraint's echo leaves an edited value where the user put it.
class CCaptureParamConnection : public virtual Core::IEnable,
                                public virtual IReverse,
                                public virtual IDisconnectAndPause
{
public:
    // Note the order: the second object first.
    CCaptureParamConnection(ICaptureParam* second = nullptr, ICaptureParam* first = nullptr);
    ~CCaptureParamConnection() override;

    CCaptureParamConnection(const CCaptureParamConnection&) = delete;
    CCaptureParamConnection& operator=(const CCaptureParamConnection&) = delete;

    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override;
    Core::IEventProvider& GetEnabledEvent() const { return enabledChanged; }
    // Disabling ends every capture the connection began; enabling adopts a running capture and
    // makes the second object follow the first.
    void SetEnabled(bool enabled) override;
    // While paused, transfers do nothing but captures are still forwarded; resuming re-enables.
    void Pause(bool paused) override;
    void Disconnect() override;

    void SetReverse(bool reverse) override;
    bool IsReverse() const override;
    Core::IEventProvider& GetReverseChangedEvent() const override;

    void SetFirst(ICaptureParam* object);
    void SetSecond(ICaptureParam* object);
    ICaptureParam* GetFirst() const { return first; }
    ICaptureParam* GetSecond() const { return second; }

    void SetResponseCurve(EParamValueCurve curve);
    void SetNormalized(bool normalized);
    bool IsNormalized() const { return normalized; }
    void SetDiffMode(bool diffMode);
    bool IsDiffMode() const { return diffMode; }
    void SetConstraint(bool constraint);
    bool IsConstraint() const { return constraint; }
    bool IsPaused() const { return paused; }

protected:
    virtual void OnFirstCaptureBegin();
    virtual void OnFirstValueChanged();
    virtual void OnFirstCaptureEnd();
    virtual void OnSecondCaptureBegin();
    virtual void OnSecondValueChanged();
    virtual void OnSecondCaptureEnd();

private:
    typedef Core::TCommand<CCaptureParamConnection> CListener;

    void AddListeners(ICaptureParam& object, CListener& begin, CListener& changed, CListener& end);
    void RemoveListeners(ICaptureParam& object, CListener& begin, CListener& changed, CListener& end);
    void Transfer(ICaptureParam* from, ICaptureParam* to, float previousFrom);
    float Map(const ICaptureParam& from, const ICaptureParam& to, float x) const;

    ICaptureParam* first;
    ICaptureParam* second;
    CListener firstBeginListener;
    CListener firstValueListener;
    CListener firstEndListener;
    CListener secondBeginListener;
    CListener secondValueListener;
    CListener secondEndListener;
    bool listening;
    bool enabled;
    Math::IFunction* responseFunction;
    Math::IFunction* inverseFunction;
    bool reverse;
    mutable Core::CEventProvider reverseChanged;
    bool normalized;
    bool constraint;
    int transferDepth;
    bool diffMode;
    float previousFirst;
    float previousSecond;
    mutable Core::CEventProvider enabledChanged;
    bool paused;
    bool secondHeld;
    bool firstHeld;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
