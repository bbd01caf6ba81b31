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
    // more gets this many, each a copy of its source charged to the load.
    static constexpr int kMaxPointsCount = 1 << 16;
    // What a copy of a curve costs: a plain curve, and each byte of a formula curve's formula
    // (its compiled tree is copied whole: the heap a clone takes is 47 to 63 bytes a byte of
    // formula, measured on formulas of 70 to 3,900 bytes).
    static constexpr size_t kCurveCopyBytes = 64;
    static constexpr size_t kCopyBytesPerFormulaByte = 64;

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

    // The recording step, normally run by the timer.
    void Tick();

    // What one slot of the history may come to cost: the curve's pointer, its time and a copy
    // of the heaviest source the recorder has had (copies of it may still be in the ring).
    size_t SlotBytes() const { return sizeof(Math::IFunction*) + sizeof(float) + copyBytes; }
    // What one copy of curve's current function costs.
    static size_t CopyBytes(const IConstCaptureCurveObject& curve);

private:
    IConstCaptureCurveObject* source;
    size_t copyBytes = kCurveCopyBytes;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
