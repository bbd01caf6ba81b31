#pragma once

#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CurveInfo.h"
#include "Quarn/DataModel/OverTimeRecorder.h"
#include "Quarn/Math/SweptValues.h"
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
class CCurveFromParamOverTime : public TOverTimeRecorder<CCurveFromParamOverTime, Math::IFunction, IConstCurveInfo,
                                                         CCurveInfo, Math::CSweptValues>
{
public:
    // The longest history kept, in samples (65,536: 512 KB; the element's default keeps 128): a
    // skin asking for more gets this many.
    static constexpr int kMaxPointsCount = 1 << 16;

    // Records every 50 ms for 10 s. Ticks run on the timer provider's thread; a null clock means
    // the system clock.
    CCurveFromParamOverTime(IConstCaptureParam* source, System::ITimerProvider* timer,
                            const System::IClock* clock = nullptr);
    ~CCurveFromParamOverTime() override;

    // Leaves the source; the history stays and reads 0 where it has nothing. No event.
    void Disconnect() override;

    // Moves to another parameter without clearing the history. No event.
    void Connect(IConstCaptureParam& source);

    // The recording step, normally run by the timer.
    void Tick();

    // What one slot of the history costs: a value and a time.
    size_t SlotBytes() const { return 2 * sizeof(float); }

private:
    IConstCaptureParam* source;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
