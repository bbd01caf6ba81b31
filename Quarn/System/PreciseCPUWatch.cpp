/*
 * Measures intervals in a clock's ticks and converts ticks to nanoseconds by the clock's timebase
 * ratio numer/denom.
 */
#include "Quarn/System/PreciseCPUWatch.h"

#include "Quarn/System/Clock.h"

namespace Quarn {
namespace System {

CPreciseCPUWatch::CPreciseCPUWatch(const IClock* clock)
    : startTicks(0), stopTicks(0), running(false), numer(1), denom(1),
      clock(clock != nullptr ? clock : &CSystemClock::Get())
{
    this->clock->GetTimebase(numer, denom);
    // A zero denominator becomes 1, so the conversion never divides by zero.
    if (denom == 0)
        denom = 1;
}

uint64_t CPreciseCPUWatch::GetTicks() const
{
    return clock->GetTicks();
}

void CPreciseCPUWatch::Start()
{
    StartAt(GetTicks());
}

void CPreciseCPUWatch::Stop()
{
    StopAt(GetTicks());
}

void CPreciseCPUWatch::StartAt(uint64_t ticks)
{
    startTicks = ticks;
    running = true;
}

void CPreciseCPUWatch::StopAt(uint64_t ticks)
{
    // Stopping a watch that is already stopped keeps its first stop time.
    if (running)
    {
        stopTicks = ticks;
        running = false;
    }
}

void CPreciseCPUWatch::Freeze(uint64_t ticks)
{
    startTicks = ticks;
    stopTicks = ticks;
    running = false;
}

uint64_t CPreciseCPUWatch::GetElapsedTicks() const
{
    const uint64_t end = running ? GetTicks() : stopTicks;
    // A reading earlier than the start gives 0 rather than wrapping around.
    return end > startTicks ? end - startTicks : 0;
}

uint64_t CPreciseCPUWatch::TicksToNanoseconds(uint64_t ticks) const
{
    // Multiplying in 128 bits before dividing keeps large tick counts from overflowing; 1000 ticks
    // at 125/3 gives 41666.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(ticks) * numer / denom);
}

}  // namespace System
}  // namespace Quarn
