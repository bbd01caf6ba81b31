#include "Quarn/DataModel/CurveFromParamOverTime.h"

#include "Quarn/DataModel/ParamInfo.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

namespace {

// A sample count within [0, maximum]; NaN and negative counts give 0.
unsigned int PointsCount(double count, int maximum) {
  if (!(count > 0.0))
    return 0;
  if (count > maximum)
    return static_cast<unsigned int>(maximum);
  return static_cast<unsigned int>(count);
}

// Seconds since the clock's start, as the recorders time their samples.
float ElapsedSeconds(const System::CPreciseCPUWatch& clock) {
  const double ms = static_cast<double>(clock.GetElapsedTicks()) * clock.GetNumer() /
                    (static_cast<double>(clock.GetDenom()) * 1000000.0);
  return static_cast<float>(ms * 0.001);
}

} // namespace

CCurveFromParamOverTime::CCurveFromParamOverTime(IConstCaptureParam* source, System::ITimerProvider* timer,
                                                 const System::IClock* clock)
    : source(nullptr), timer(timer), timerCommand(nullptr), refreshTime(50.0f), running(true), clock(clock) {
  if (source != nullptr)
    Connect(*source);
  SetRefreshTime(50);
  SetDuration(10000);
  this->clock.Start();
}

CCurveFromParamOverTime::~CCurveFromParamOverTime() {
  if (timer != nullptr)
    timer->StopTimer(timerCommand, true);
  delete timerCommand;
}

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
  refreshTime = ms < 1 ? 1.0f : static_cast<float>(ms);
  if (timer != nullptr) {
    timer->StopTimer(timerCommand, true);
    delete timerCommand;
    timerCommand = new Core::TCommand<CCurveFromParamOverTime>(this, &CCurveFromParamOverTime::Tick);
    timer->StartTimer(static_cast<int>(refreshTime), timerCommand);
  }
  const double ms1000 = static_cast<double>(static_cast<long long>(1000.0 * history.GetDuration()));
  history.SetPointsCount(PointsCount(ms1000 / refreshTime, kMaxPointsCount));
}

int CCurveFromParamOverTime::GetRefreshTime() const { return static_cast<int>(refreshTime); }

void CCurveFromParamOverTime::SetDuration(int ms) {
  if (ms < 0)
    ms = 0;
  const float seconds = static_cast<float>(ms * 0.001);
  history.SetDuration(seconds);
  history.SetPointsCount(PointsCount(static_cast<double>(seconds) * 1000.0 / refreshTime, kMaxPointsCount));
  info.SetXInfo(CParamInfo(eParamTypeFloat, -seconds, 0.0f, 0.0f, "time", "s"));
}

void CCurveFromParamOverTime::SetPaused(bool paused) { running = !paused; }

bool CCurveFromParamOverTime::IsPaused() const { return !running; }

void CCurveFromParamOverTime::Tick() {
  if (!running || source == nullptr)
    return;
  history.AddValue(ElapsedSeconds(clock), source->GetValue());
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
