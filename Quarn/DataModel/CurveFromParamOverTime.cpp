/*
 * Samples a parameter on a timer into a swept history. The constructor connects the source, sets a
 * 50 ms refresh and a 10 s duration, then starts the clock. Each Tick appends the elapsed time and
 * the current value and fires valueChanged. Connect and Disconnect only swap the source and the
 * history's default value.
 */
#include "Quarn/DataModel/CurveFromParamOverTime.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CCurveFromParamOverTime::CCurveFromParamOverTime(IConstCaptureParam* source, System::ITimerProvider* timer,
                                                 const System::IClock* clock)
    : TOverTimeRecorder(timer, clock, 50.0f), source(nullptr)
{
    // With a null source the recorder stays idle, and Tick returns at once until Connect.
    if (source != nullptr)
        Connect(*source);
    SetRefreshTime(50);
    SetDuration(10000);
    timing.StartClock();
}

// The tick stops while the whole recorder still stands.
CCurveFromParamOverTime::~CCurveFromParamOverTime()
{
    timing.Stop();
}

void CCurveFromParamOverTime::Connect(IConstCaptureParam& param)
{
    source = nullptr;
    history.SetDefaultValue(0.0f);
    source = &param;
    // After this, gaps in the history read the new parameter's default instead of 0, and the
    // curve's y axis copies the parameter's description.
    history.SetDefaultValue(param.GetInfo().GetDefault());
    info.SetYInfo(param.GetInfo());
}

void CCurveFromParamOverTime::Disconnect()
{
    source = nullptr;
    history.SetDefaultValue(0.0f);
}

void CCurveFromParamOverTime::Tick()
{
    // This is checked on every tick because Disconnect may clear the source between ticks.
    if (source == nullptr)
        return;
    timing.Record(
        [this] {
            history.AddValue(timing.GetElapsedSeconds(), source->GetValue());
            valueChanged.Notify();
        },
        "curve over time", info.GetName());
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
