/*
 * Records a curve's history as a surface: each timer tick copies the source's current curve into a
 * history stamped with the elapsed seconds, then fires value-changed. Each copy is charged to a
 * byte account first, and a refused charge stops the recording. Connecting takes the history's
 * fallback value and the axis descriptions from the curve.
 */
#include "Quarn/DataModel/CaptureSurfaceFromCurveOverTime.h"

#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/HeldBytes.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

namespace {
const char kKind[] = "surface over time";
}  // namespace

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(IConstCaptureCurveObject* source,
                                                                   System::ITimerProvider* timer,
                                                                   const System::IClock* clock)
    : TOverTimeRecorder(timer, clock, 100.0f), source(nullptr)
{
    if (source != nullptr)
        Connect(*source);
    SetRefreshTime(100);
    SetDuration(10000);
    timing.StartClock();
}

// The tick stops while the whole recorder still stands.
CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime()
{
    timing.Stop();
}

void CCaptureSurfaceFromCurveOverTime::Connect(IConstCaptureCurveObject& curve)
{
    Disconnect();
    source = &curve;
    const IConstCurveInfo& curveInfo = curve.GetInfo();
    history.SetDefaultValue(Math::CConstantFunction(curveInfo.GetYInfo().GetDefault()));
    // The curve's x description becomes the surface's y axis, and its y description the z axis.
    info.SetYInfo(curveInfo.GetXInfo());
    info.SetZInfo(curveInfo.GetYInfo());
}

void CCaptureSurfaceFromCurveOverTime::Disconnect()
{
    source = nullptr;
    history.SetDefaultValue(Math::CConstantFunction(0.0f));
    valueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::SetDuration(int ms)
{
    TOverTimeRecorder::SetDuration(ms);
    valueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::Tick()
{
    if (source == nullptr)
        return;
    timing.Record(
        [this] {
            // Weighed on the source before it is copied: a copy holds what its original does.
            const Math::IFunction& curve = source->GetValue();
            const size_t bytes = Math::HeldBytesOf(&curve);
            // A refused charge stops the recording, accounted under this kind and the surface's
            // name, and nothing is added.
            if (!TakeCopy(bytes))
            {
                timing.StopAtAccount(kKind, info.GetName());
                return;
            }
            // Weighed before the add: the entry that the add would push out of the history.
            const size_t dropped = Math::HeldBytesOf(history.GetNextDropped());
            bool added = false;
            try
            {
                added = history.AddCurve(timing.GetElapsedSeconds(), curve);
            }
            catch (...)
            {
                DropCopy(bytes);
                throw;
            }
            // After an add, the pushed-out entry's bytes go back and the copy stays charged;
            // otherwise the copy's reservation goes back.
            DropCopy(added ? dropped : bytes);
            valueChanged.Notify();
        },
        kKind, info.GetName());
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
