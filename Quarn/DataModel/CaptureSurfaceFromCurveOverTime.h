#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/RefreshTime.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/SurfaceInfo.h"
#include "Quarn/Math/SweptCurvesFunction.h"
#include "Quarn/DataModel/OverTimeTimer.h"
#include "Quarn/System/TimerProvider.h"

namespace Quarn {
namespace System {
class IClock;
}

namespace DataModel {
namespace Objects {

// Records a curve on a timer and shows its recent history as a read-only surface (skin element
// SURFACE_FROM_CURVE_OVER_TIME): x is the time in seconds from minus the duration to 0, y the
// curve's own x axis, z the curve's value. Never captured.
class CCaptureSurfaceFromCurveOverTime
    : public virtual TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, IConstSurfaceInfo>,
      public virtual Core::IRefreshTime {
public:
  // The longest history kept, in curves: a skin asking for more gets this many.
  static constexpr int kMaxPointsCount = 1 << 16;

  // Records every 100 ms for 10 s. Ticks run on the timer provider's thread; a null clock
  // means the system clock.
  CCaptureSurfaceFromCurveOverTime(IConstCaptureCurveObject* source, System::ITimerProvider* timer,
                                   const System::IClock* clock = nullptr);
  ~CCaptureSurfaceFromCurveOverTime() override;

  CCaptureSurfaceFromCurveOverTime(const CCaptureSurfaceFromCurveOverTime&) = delete;
  CCaptureSurfaceFromCurveOverTime& operator=(const CCaptureSurfaceFromCurveOverTime&) = delete;

  // Leaves the source; the history stays and reads the constant 0 curve where it has nothing.
  void Disconnect() override;
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() const override;
  const IConstSurfaceInfo& GetInfo() const override;
  IConstSurfaceInfo& GetInfo() override;
  const Math::IBinaryFunction& GetValue() const override;
  Core::IEventProvider& GetValueChangedEvent() const override;
  Core::IEventProvider& GetCaptureBeginEvent() const override;
  Core::IEventProvider& GetCaptureEndEvent() const override;
  bool IsCaptured() const override;

  void Connect(IConstCaptureCurveObject& source);
  void SetDuration(int ms);
  void SetPaused(bool paused);
  bool IsPaused() const;

  void Tick();

private:
  IConstCaptureCurveObject* source;
  COverTimeTimer timing;
  mutable Core::CEventProvider valueChanged;
  mutable Core::CEventProvider captureBegin;
  mutable Core::CEventProvider captureEnd;
  Math::CSweptCurvesFunction history;
  CSurfaceInfo info;
};

} // namespace Objects
} // namespace DataModel
} // namespace Quarn
