#pragma once

#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/RefreshTime.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/OverTimeTimer.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/System/TimerProvider.h"

namespace Quarn {
namespace System {
class IClock;
}

namespace DataModel {
namespace Objects {

// What the recorders over time share: a history function fed on a timer and shown as a
// read-only capture object, its x axis the time in seconds from minus the duration to 0 (the
// newest sample). Never captured.
//
// Recorder is the recording class, with its Tick and its kMaxPointsCount; F the function kind
// shown, IInfo and Info its description, History the function that keeps the samples.
template <class Recorder, class F, class IInfo, class Info, class History>
class TOverTimeRecorder : public virtual TIConstCaptureObjectWrapper<const F&, IInfo>, public virtual Core::IRefreshTime
{
public:
    // The tick stops before the history goes.
    ~TOverTimeRecorder() override { timing.Stop(); }

    TOverTimeRecorder(const TOverTimeRecorder&) = delete;
    TOverTimeRecorder& operator=(const TOverTimeRecorder&) = delete;

    // Periods below 1 ms are taken as 1 ms; the history restarts.
    void SetRefreshTime(int ms) override
    {
        timing.Restart(static_cast<Recorder*>(this), &Recorder::Tick, ms);
        const double ms1000 = static_cast<double>(static_cast<long long>(1000.0 * history.GetDuration()));
        history.SetPointsCount(
            COverTimeTimer::PointsCount(ms1000 / timing.GetRefreshTime(), Recorder::kMaxPointsCount));
    }

    int GetRefreshTime() const override { return static_cast<int>(timing.GetRefreshTime()); }
    const IInfo& GetInfo() const override { return info; }
    IInfo& GetInfo() override { return info; }
    // The same history function for the recorder's whole life.
    const F& GetValue() const override { return history; }
    Core::IEventProvider& GetValueChangedEvent() const override { return valueChanged; }
    Core::IEventProvider& GetCaptureBeginEvent() const override { return captureBegin; }
    Core::IEventProvider& GetCaptureEndEvent() const override { return captureEnd; }
    bool IsCaptured() const override { return false; }

    // The history's length; the history restarts. A negative duration counts as 0.
    void SetDuration(int ms)
    {
        if (ms < 0)
            ms = 0;
        const float seconds = static_cast<float>(ms * 0.001);
        history.SetDuration(seconds);
        const double count = static_cast<double>(seconds) * 1000.0 / timing.GetRefreshTime();
        history.SetPointsCount(COverTimeTimer::PointsCount(count, Recorder::kMaxPointsCount));
        info.SetXInfo(CParamInfo(eParamTypeFloat, -seconds, 0.0f, 0.0f, "time", "s"));
    }

    void SetPaused(bool paused) { timing.SetPaused(paused); }
    bool IsPaused() const { return timing.IsPaused(); }

protected:
    // A null clock means the system clock. The recorder sets its period and duration, then
    // starts the clock.
    TOverTimeRecorder(System::ITimerProvider* timer, const System::IClock* clock, float refreshTime)
        : timing(timer, clock, refreshTime)
    {}

    COverTimeTimer timing;
    mutable Core::CEventProvider valueChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    History history;
    Info info;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
