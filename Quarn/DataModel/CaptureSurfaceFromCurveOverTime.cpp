#include "Quarn/DataModel/CaptureSurfaceFromCurveOverTime.h"

#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/Math/ConstantFunction.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(IConstCaptureCurveObject* source,
                                                                   System::ITimerProvider* timer,
                                                                   const System::IClock* clock)
    : source(nullptr), timing(timer, clock, 100.0f) {
  if (source != nullptr)
    Connect(*source);
  SetRefreshTime(100);
  SetDuration(10000);
  timing.StartClock();
}

CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime() { timing.Stop(); }

void CCaptureSurfaceFromCurveOverTime::Connect(IConstCaptureCurveObject& curve) {
  Disconnect();
  source = &curve;
  const IConstCurveInfo& curveInfo = curve.GetInfo();
  history.SetDefaultValue(Math::CConstantFunction(curveInfo.GetYInfo().GetDefault()));
  info.SetYInfo(curveInfo.GetXInfo());
  info.SetZInfo(curveInfo.GetYInfo());
}

void CCaptureSurfaceFromCurveOverTime::Disconnect() {
  source = nullptr;
  history.SetDefaultValue(Math::CConstantFunction(0.0f));
  valueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::SetRefreshTime(int ms) {
  timing.Restart(this, &CCaptureSurfaceFromCurveOverTime::Tick, ms);
  const double ms1000 = static_cast<double>(static_cast<long long>(1000.0 * history.GetDuration()));
  history.SetPointsCount(COverTimeTimer::PointsCount(ms1000 / timing.GetRefreshTime(), kMaxPointsCount));
}

int CCaptureSurfaceFromCurveOverTime::GetRefreshTime() const { return static_cast<int>(timing.GetRefreshTime()); }

void CCaptureSurfaceFromCurveOverTime::SetDuration(int ms) {
  if (ms < 0)
    ms = 0;
  const float seconds = static_cast<float>(ms * 0.001);
  history.SetDuration(seconds);
  const double count = static_cast<double>(seconds) * 1000.0 / timing.GetRefreshTime();
  history.SetPointsCount(COverTimeTimer::PointsCount(count, kMaxPointsCount));
  info.SetXInfo(CParamInfo(eParamTypeFloat, -seconds, 0.0f, 0.0f, "time", "s"));
  valueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::SetPaused(bool paused) { timing.SetPaused(paused); }

bool CCaptureSurfaceFromCurveOverTime::IsPaused() const { return timing.IsPaused(); }

void CCaptureSurfaceFromCurveOverTime::Tick() {
  if (timing.IsPaused() || source == nullptr)
    return;
  history.AddCurve(timing.GetElapsedSeconds(), source->GetValue());
  valueChanged.Notify();
}

const IConstSurfaceInfo& CCaptureSurfaceFromCurveOverTime::GetInfo() const { return info; }

IConstSurfaceInfo& CCaptureSurfaceFromCurveOverTime::GetInfo() { return info; }

const Math::IBinaryFunction& CCaptureSurfaceFromCurveOverTime::GetValue() const { return history; }

Core::IEventProvider& CCaptureSurfaceFromCurveOverTime::GetValueChangedEvent() const { return valueChanged; }

Core::IEventProvider& CCaptureSurfaceFromCurveOverTime::GetCaptureBeginEvent() const { return captureBegin; }

Core::IEventProvider& CCaptureSurfaceFromCurveOverTime::GetCaptureEndEvent() const { return captureEnd; }

bool CCaptureSurfaceFromCurveOverTime::IsCaptured() const { return false; }

} // namespace Objects
} // namespace DataModel
} // namespace Quarn
