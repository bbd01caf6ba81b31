#include "Quarn/DataModel/CaptureSurfaceFromCurveOverTime.h"

#include "Quarn/DataModel/ParametrizedCaptureObject.h"
#include "Quarn/Math/ConstantFunction.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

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

size_t CCaptureSurfaceFromCurveOverTime::CopyBytes(const IConstCaptureCurveObject& curve)
{
    auto* formula = dynamic_cast<const CParametrizedCaptureCurve*>(&curve);
    if (formula == nullptr || formula->GetFormula() == nullptr)
        return kCurveCopyBytes;
    return kCurveCopyBytes + formula->GetFormula()->GetSourceLength() * kCopyBytesPerFormulaByte;
}

void CCaptureSurfaceFromCurveOverTime::Connect(IConstCaptureCurveObject& curve)
{
    Disconnect();
    source = &curve;
    // Every copy the history may come to hold weighs what a copy of the new source does.
    const size_t bytes = CopyBytes(curve);
    if (bytes > copyBytes)
    {
        copyBytes = bytes;
        RechargeHistory();
    }
    const IConstCurveInfo& curveInfo = curve.GetInfo();
    history.SetDefaultValue(Math::CConstantFunction(curveInfo.GetYInfo().GetDefault()));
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
            history.AddCurve(timing.GetElapsedSeconds(), source->GetValue());
            valueChanged.Notify();
        },
        "surface over time", info.GetName());
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
