#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/RefreshTime.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CurveInfo.h"
#include "Quarn/Math/SweptValues.h"
#include "Quarn/DataModel/OverTimeTimer.h"
#include "Quarn/System/TimerProvider.h"

namespace Quarn {
namespace System {
class IClock;
}

namespace DataModel {
namespace Objects {

// Records a parameter on a timer and shows its recent history as a read-only curve (skin
// element CURVE_FROM_PARAM_OVER_TIME): x is the time in seconds from minus the duration to 0
// (the newest sample), y the parameter's value. Never captured.
class CCurveFromParamOverTime : public virtual TIConstCaptureObjectWrapper<const Math::IFunction&, IConstCurveInfo>,
                                public virtual Core::IRefreshTime {
public:
  // The longest history kept, in samples: a skin asking for more gets this many.
  static constexpr int kMaxPointsCount = 1 << 20;

  // Records every 50 ms for 10 s. Ticks run on the timer provider's thread; a null clock means
  // the system clock.
  CCurveFromParamOverTime(IConstCaptureParam* source, System::ITimerProvider* timer,
                          const System::IClock* clock = nullptr);
  ~CCurveFromParamOverTime() override;

  CCurveFromParamOverTime(const CCurveFromParamOverTime&) = delete;
  CCurveFromParamOverTime& operator=(const CCurveFromParamOverTime&) = delete;

  // Leaves the source; the history stays and reads 0 where it has nothing. No event.
  void Disconnect() override;
  // Periods below 1 ms are taken as 1 ms; the history restarts.
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() const override;
  const IConstCurveInfo& GetInfo() const override;
  IConstCurveInfo& GetInfo() override;
  // The same swept-values function for the recorder's whole life.
  const Math::IFunction& GetValue() const override;
  Core::IEventProvider& GetValueChangedEvent() const override;
  Core::IEventProvider& GetCaptureBeginEvent() const override;
  Core::IEventProvider& GetCaptureEndEvent() const override;
  bool IsCaptured() const override;

  // Moves to another parameter without clearing the history. No event.
  void Connect(IConstCaptureParam& source);
  // The history's length; the history restarts. A negative duration counts as 0.
  void SetDuration(int ms);
  void SetPaused(bool paused);
  bool IsPaused() const;

  // The recording step, normally run by the timer.
  void Tick();

private:
  IConstCaptureParam* source;
  COverTimeTimer timing;
  mutable Core::CEventProvider valueChanged;
  mutable Core::CEventProvider captureBegin;
  mutable Core::CEventProvider captureEnd;
  Math::CSweptValues history;
  CCurveInfo info;
};

} // namespace Objects
} // namespace DataModel
} // namespace Quarn
