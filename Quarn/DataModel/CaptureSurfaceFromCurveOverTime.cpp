#include "Quarn/DataModel/CaptureSurfaceFromCurveOverTime.h"

#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/Math/ConstantFunction.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

namespace {

unsigned int PointsCount(double count, int maximum) {
  if (!(count > 0.0))
    return 0;
  if (count > maximum)
    return static_cast<unsigned int>(maximum);
  return static_cast<unsigned int>(count);
}

float ElapsedSeconds(const System::CPreciseCPUWatch& clock) {
  const double ms = static_cast<double>(clock.GetElapsedTicks()) * clock.GetNumer() /
                    (static_cast<double>(clock.GetDenom()) * 1000000.0);
  return static_cast<float>(ms * 0.001);
}

} // namespace

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(IConstCaptureCurveObject* source,
                                                                   System::ITimerProvider* timer,
                                                                   const System::IClock* clock)
    : source(nullptr), timer(timer), timerCommand(nullptr), refreshTime(100.0f), running(true), clock(clock) {
  if (source != nullptr)
    Connect(*source);
  SetRefreshTime(100);
  SetDuration(10000);
  this->clock.Start();
}

CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime() {
  if (timer != nullptr)
    timer->StopTimer(timerCommand, true);
  delete timerCommand;
}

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
  refreshTime = ms < 1 ? 1.0f : static_cast<float>(ms);
  if (timer != nullptr) {
    timer->StopTimer(timerCommand, true);
    delete timerCommand;
    timerCommand =
        new Core::TCommand<CCaptureSurfaceFromCurveOverTime>(this, &CCaptureSurfaceFromCurveOverTime::Tick);
    timer->StartTimer(static_cast<int>(refreshTime), timerCommand);
  }
  const double ms1000 = static_cast<double>(static_cast<long long>(1000.0 * history.GetDuration()));
  history.SetPointsCount(PointsCount(ms1000 / refreshTime, kMaxPointsCount));
}

int CCaptureSurfaceFromCurveOverTime::GetRefreshTime() const { return static_cast<int>(refreshTime); }

void CCaptureSurfaceFromCurveOverTime::SetDuration(int ms) {
  if (ms < 0)
    ms = 0;
  const float seconds = static_cast<float>(ms * 0.001);
  history.SetDuration(seconds);
  history.SetPointsCount(PointsCount(static_cast<double>(seconds) * 1000.0 / refreshTime, kMaxPointsCount));
  info.SetXInfo(CParamInfo(eParamTypeFloat, -seconds, 0.0f, 0.0f, "time", "s"));
  valueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::SetPaused(bool paused) { running = !paused; }

bool CCaptureSurfaceFromCurveOverTime::IsPaused() const { return !running; }

void CCaptureSurfaceFromCurveOverTime::Tick() {
  if (!running || source == nullptr)
    return;
  history.AddCurve(ElapsedSeconds(clock), source->GetValue());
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
