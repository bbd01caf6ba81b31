#pragma once

#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/OverTimeRecorder.h"
#include "Quarn/DataModel/SurfaceInfo.h"
#include "Quarn/Math/SweptCurvesFunction.h"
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
    : public TOverTimeRecorder<CCaptureSurfaceFromCurveOverTime, Math::IBinaryFunction, IConstSurfaceInfo, CSurfaceInfo,
                               Math::CSweptCurvesFunction>
{
public:
    // The longest history kept, in curves (the element's default keeps 64): a skin asking for
    // more gets this many, each a copy of its source charged to the load when it is recorded.
    static constexpr int kMaxPointsCount = 1 << 16;

    // Records every 100 ms for 10 s. Ticks run on the timer provider's thread; a null clock
    // means the system clock.
    CCaptureSurfaceFromCurveOverTime(IConstCaptureCurveObject* source, System::ITimerProvider* timer,
                                     const System::IClock* clock = nullptr);
    ~CCaptureSurfaceFromCurveOverTime() override;

    // Leaves the source; the history stays and reads the constant 0 curve where it has nothing.
    void Disconnect() override;

    void Connect(IConstCaptureCurveObject& source);
    // As for every recorder, then fires valueChanged: the surface's time axis has changed.
    void SetDuration(int ms);

    // The recording step, normally run by the timer. The copy it records is charged what it
    // holds first; one the account cannot pay stops the recording for good, and says so once.
    void Tick();

    // What one slot of the history costs itself: the curve's pointer and its time. The copy it
    // holds is charged apart, when it is recorded.
    size_t SlotBytes() const { return sizeof(Math::IFunction*) + sizeof(float); }

private:
    IConstCaptureCurveObject* source;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
