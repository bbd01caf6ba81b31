#pragma once

#include <new>

#include "Quarn/Core/Command.h"
#include "Quarn/System/PreciseCPUWatch.h"
#include "Quarn/System/TimerProvider.h"

namespace Quarn {
namespace System {
class IClock;
}

namespace DataModel {
namespace Objects {

// The timing that the recorders over time share: the tick command they keep started with the
// timer provider, its period, whether they record, and the clock that times their samples.
class COverTimeTimer
{
public:
    // A null clock means the system clock; without a timer provider nothing ticks.
    COverTimeTimer(System::ITimerProvider* timer, const System::IClock* clock, float refreshTime);
    // Stops the tick command through the provider.
    ~COverTimeTimer();

    COverTimeTimer(const COverTimeTimer&) = delete;
    COverTimeTimer& operator=(const COverTimeTimer&) = delete;

    // Sets the period (below 1 ms, 1 ms) and replaces the tick command by a new one calling
    // owner's tick at that period.
    template <class Owner>
    void Restart(Owner* owner, void (Owner::*tick)(), int ms)
    {
        refreshTime = ms < 1 ? 1.0f : static_cast<float>(ms);
        Stop();
        if (timer == nullptr || outOfMemory)
            return;
        command = new Core::TCommand<Owner>(owner, tick);
        timer->StartTimer(static_cast<int>(refreshTime), command);
    }

    // Stops the tick command and has the provider delete it; the provider may leave the pointer
    // it was handed as it was, so it is never deleted here.
    void Stop();

    float GetRefreshTime() const { return refreshTime; }

    // One recording step, unless paused or stopped. A step that runs out of memory stops the
    // recording for good (the tick command goes; what was recorded stays) and says so once,
    // naming the recorder by kind and name: a tick has no caller to hand the failure to.
    template <class Step>
    void Record(Step step, const char* kind, const char* name)
    {
        if (!running || outOfMemory)
            return;
        try
        {
            step();
        }
        catch (const std::bad_alloc&)
        {
            StopForGood(kind, name, " stopped recording.", "Out of memory: ");
        }
    }
    // Stops the recording for good as running out of memory does, when a step finds that what it
    // would keep is more than the skin may hold, and says so once.
    void StopAtAccount(const char* kind, const char* name) noexcept
    {
        if (!outOfMemory)
            StopForGood(kind, name, " stopped recording: the skin holds as much history as it may.", "");
    }
    // Whether the recording stopped for good, out of memory or at the account.
    bool IsOutOfMemory() const { return outOfMemory; }

    void SetPaused(bool paused) { running = !paused; }
    bool IsPaused() const { return !running; }

    // Starts the clock; it runs for the recorder's whole life.
    void StartClock() { clock.Start(); }
    // Seconds since the clock started, the time of a sample.
    float GetElapsedSeconds() const;

    // A history length within [0, maximum]: the integer part of count, 0 for NaN or below.
    static unsigned int PointsCount(double count, int maximum);

private:
    // The report reads prefix, "the" (capitalised without a prefix), kind, the quoted name, ending.
    void StopForGood(const char* kind, const char* name, const char* ending, const char* prefix) noexcept;

    System::ITimerProvider* timer;
    Core::ICommand* command;
    float refreshTime;
    bool running;
    bool outOfMemory;
    System::CPreciseCPUWatch clock;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
