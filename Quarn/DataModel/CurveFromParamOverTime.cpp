#include "Quarn/DataModel/CurveFromParamOverTime.h"

#include "Quarn/DataModel/ParamInfo.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CCurveFromParamOverTime::CCurveFromParamOverTime(IConstCaptureParam* source, System::ITimerProvider* timer,
                                                 const System::IClock* clock)
    : source(nullptr), timing(timer, clock, 50.0f) {
  if (source != nullptr)
    Connect(*source);
  SetRefreshTime(50);
  SetDuration(10000);
  timing.StartClock();
}

CCurveFromParamOverTime::~CCurveFromParamOverTime() { timing.Stop(); }

void CCurveFromParamOverTime::Connect(IConstCaptureParam& param) {
  source = nullptr;
  history.SetDefaultValue(0.0f);
  source = &param;
  history.SetDefaultValue(param.GetInfo().GetDefault());
  info.SetYInfo(param.GetInfo());
}

void CCurveFromParamOverTime::Disconnect() {
  source = nullptr;
  history.SetDefaultValue(0.0f);
}

void CCurveFromParamOverTime::SetRefreshTime(int ms) {
  timing.Restart(this, &CCurveFromParamOverTime::Tick, ms);
  const double ms1000 = static_cast<double>(static_cast<long long>(1000.0 * history.GetDuration()));
  history.SetPointsCount(COverTimeTimer::PointsCount(ms1000 / timing.GetRefreshTime(), kMaxPointsCount));
}

int CCurveFromParamOverTime::GetRefreshTime() const { return static_cast<int>(timing.GetRefreshTime()); }

void CCurveFromParamOverTime::SetDuration(int ms) {
  if (ms < 0)
    ms = 0;
  const float seconds = static_cast<float>(ms * 0.001);
  history.SetDuration(seconds);
  const double count = static_cast<double>(seconds) * 1000.0 / timing.GetRefreshTime();
  history.SetPointsCount(COverTimeTimer::PointsCount(count, kMaxPointsCount));
  info.SetXInfo(CParamInfo(eParamTypeFloat, -seconds, 0.0f, 0.0f, "time", "s"));
}

void CCurveFromParamOverTime::SetPaused(bool paused) { timing.SetPaused(paused); }

bool CCurveFromParamOverTime::IsPaused() const { return timing.IsPaused(); }

void CCurveFromParamOverTime::Tick() {
  if (timing.IsPaused() || source == nullptr)
    return;
  history.AddValue(timing.GetElapsedSeconds(), source->GetValue());
  valueChanged.Notify();
}

const IConstCurveInfo& CCurveFromParamOverTime::GetInfo() const { return info; }

IConstCurveInfo& CCurveFromParamOverTime::GetInfo() { return info; }

const Math::IFunction& CCurveFromParamOverTime::GetValue() const { return history; }

Core::IEventProvider& CCurveFromParamOverTime::GetValueChangedEvent() const { return valueChanged; }

Core::IEventProvider& CCurveFromParamOverTime::GetCaptureBeginEvent() const { return captureBegin; }

Core::IEventProvider& CCurveFromParamOverTime::GetCaptureEndEvent() const { return captureEnd; }

bool CCurveFromParamOverTime::IsCaptured() const { return false; }

} // namespace Objects
} // namespace DataModel
} // namespace Quarn
