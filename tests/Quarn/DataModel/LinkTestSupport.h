#pragma once

// Test doubles for links, animations and recorders: a clock and a timer provider that move only
// when a test advances them, parameters with a range, and a recorder of capture events.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/System/Clock.h"
#include "Quarn/System/TimerProvider.h"

namespace QuarnTest {

// Nanosecond ticks that move only by Advance.
class CManualClock : public virtual Quarn::System::IClock
{
public:
    uint64_t GetTicks() const override { return ticks; }
    void GetTimebase(uint32_t& numer, uint32_t& denom) const override
    {
        numer = 1;
        denom = 1;
    }
    bool Wait(Quarn::System::CWaitableEvent&, int, uint64_t) override { return true; }

    void AdvanceTicks(uint64_t count) { ticks += count; }
    uint64_t GetNowMs() const { return ticks / 1000000ULL; }

private:
    uint64_t ticks = 5000000000ULL;
};

// Runs started commands when the test advances time, each at its own period, in order of due
// time; the clock moves to every due time before the command runs. Commands may start and stop
// timers while they run.
class CManualTimerProvider : public virtual Quarn::System::ITimerProvider
{
public:
    explicit CManualTimerProvider(CManualClock& clock) : clock(clock) {}
    ~CManualTimerProvider() override {}

    void StartTimer(int periodMs, Quarn::Core::ICommand* command) override
    {
        if (command == nullptr)
            return;
        Remove(command);
        timers.push_back(CTimer{command, periodMs, Now() + static_cast<uint64_t>(periodMs) * kTicksPerMs});
        ++starts;
    }

    void StopTimer(Quarn::Core::ICommand*& command, bool release) override
    {
        if (command == nullptr)
            return;
        const bool found = Remove(command);
        ++stops;
        if (found && release)
        {
            Quarn::Core::ICommand* doomed = command;
            command = nullptr;
            delete doomed;
        }
    }

    // Moves the clock on by ms, running every timer that falls due on the way.
    void Advance(int ms)
    {
        const uint64_t end = Now() + static_cast<uint64_t>(ms) * kTicksPerMs;
        for (;;)
        {
            CTimer* next = nullptr;
            for (CTimer& timer : timers)
                if (timer.due <= end && (next == nullptr || timer.due < next->due))
                    next = &timer;
            if (next == nullptr)
                break;
            clock.AdvanceTicks(next->due - Now());
            Quarn::Core::ICommand* command = next->command;
            next->due += static_cast<uint64_t>(next->period > 0 ? next->period : 1) * kTicksPerMs;
            command->Execute();
        }
        clock.AdvanceTicks(end - Now());
    }

    int GetPeriod(const Quarn::Core::ICommand* command) const
    {
        for (const CTimer& timer : timers)
            if (timer.command == command)
                return timer.period;
        return -1;
    }
    int GetRunningCount() const { return static_cast<int>(timers.size()); }
    // The period of the only running timer, -1 when none or several run.
    int GetOnlyPeriod() const { return timers.size() == 1 ? timers.front().period : -1; }

    int starts = 0;
    int stops = 0;

private:
    static constexpr uint64_t kTicksPerMs = 1000000ULL;

    struct CTimer
    {
        Quarn::Core::ICommand* command;
        int period;
        uint64_t due;
    };

    uint64_t Now() const { return clock.GetTicks(); }

    bool Remove(Quarn::Core::ICommand* command)
    {
        for (auto it = timers.begin(); it != timers.end(); ++it)
        {
            if (it->command == command)
            {
                timers.erase(it);
                return true;
            }
        }
        return false;
    }

    CManualClock& clock;
    std::vector<CTimer> timers;
};

// A parameter with a range and a start value, set without events reaching anyone yet.
inline std::unique_ptr<Quarn::DataModel::Objects::CCaptureParam> MakeParam(float min, float max, float value = 0.0f,
                                                                           const char* name = "", const char* unit = "")
{
    std::unique_ptr<Quarn::DataModel::Objects::CCaptureParam> param(new Quarn::DataModel::Objects::CCaptureParam());
    Quarn::DataModel::Objects::CParamInfo& info = param->GetParamInfo();
    info.SetMin(min);
    info.SetMax(max);
    info.SetName(name);
    info.SetUnit(unit);
    param->SetValue(value);
    return param;
}

// Records the begin and end events of a capture object as "b" and "e", in order.
class CaptureRecorder
{
public:
    explicit CaptureRecorder(Quarn::Core::IConstCapture& object)
        : object(object), begin(this, &CaptureRecorder::OnBegin), end(this, &CaptureRecorder::OnEnd)
    {
        object.GetCaptureBeginEvent().AddListener(&begin);
        object.GetCaptureEndEvent().AddListener(&end);
    }
    ~CaptureRecorder()
    {
        object.GetCaptureBeginEvent().RemoveListener(&begin);
        object.GetCaptureEndEvent().RemoveListener(&end);
    }

    std::string events;

private:
    void OnBegin() { events += "b"; }
    void OnEnd() { events += "e"; }

    Quarn::Core::IConstCapture& object;
    Quarn::Core::TCommand<CaptureRecorder> begin;
    Quarn::Core::TCommand<CaptureRecorder> end;
};

// Records every value a float object reports through its value-changed event.
template <class Object>
class ValueRecorder
{
public:
    explicit ValueRecorder(Object& object) : object(object), command(this, &ValueRecorder::OnChanged)
    {
        object.GetValueChangedEvent().AddListener(&command);
    }
    ~ValueRecorder() { object.GetValueChangedEvent().RemoveListener(&command); }

    std::vector<float> values;

private:
    void OnChanged() { values.push_back(object.GetValue()); }

    Object& object;
    Quarn::Core::TCommand<ValueRecorder> command;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace QuarnTest
