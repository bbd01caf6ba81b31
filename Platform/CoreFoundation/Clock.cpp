/*
 * Keeps one process-wide clock pointer, read with acquire and written with release, and falls back
 * to a system clock that is allocated once and never freed. The start time comes from whichever
 * clock is in use when it is first asked for, and is taken again each time SetClock swaps clocks.
 * Absolute time is system time shifted to the 2001 epoch.
 */
#include "Platform/CoreFoundation/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace Platform {
namespace {

// Seconds between 1 January 1970 and 1 January 2001.
const double unixToAbsolute = 978307200.0;

std::atomic<IClock*>& ClockInUse()
{
    static std::atomic<IClock*> clock{nullptr};
    return clock;
}

std::atomic<double>& ClockStart()
{
    static std::atomic<double> start{GetClock().Now()};
    return start;
}

// Ticks of the system clock count from the library's load.
[[maybe_unused]] const double startAtLoad = ClockStart().load();

}  // namespace

CFAbsoluteTime CSystemClock::Now()
{
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // For example, a system time of 978307260 seconds since 1970 gives 60.
    return std::chrono::duration<double>(sinceEpoch).count() - unixToAbsolute;
}

void CSystemClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                             CFAbsoluteTime deadline)
{
    // Deadlines more than 1e9 seconds away are waited for without limit, as infinite ones are.
    if (std::isinf(deadline) || deadline > Now() + 1e9)
    {
        condition.wait(lock);
        return;
    }
    double seconds = deadline - Now();
    if (seconds > 0)
    {
        condition.wait_for(lock, std::chrono::duration<double>(seconds));
    }
}

CFAbsoluteTime CManualClock::Now()
{
    std::lock_guard<std::mutex> guard(lock);
    return now;
}

void CManualClock::WaitUntil(std::unique_lock<std::mutex>& waitLock, std::condition_variable& condition,
                             CFAbsoluteTime deadline)
{
    if (std::isinf(deadline))
    {
        condition.wait(waitLock);
        return;
    }
    std::lock_guard<std::mutex> guard(lock);
    // Time never moves backwards: a deadline already passed leaves it unchanged, and the call
    // returns without waiting.
    if (deadline > now)
    {
        now = deadline;
    }
}

void CManualClock::Advance(CFTimeInterval seconds)
{
    std::lock_guard<std::mutex> guard(lock);
    now += seconds;
}

void CManualClock::Set(CFAbsoluteTime time)
{
    std::lock_guard<std::mutex> guard(lock);
    now = time;
}

IClock& GetClock()
{
    static CSystemClock* system = new CSystemClock();
    IClock* clock = ClockInUse().load(std::memory_order_acquire);
    return clock ? *clock : *system;
}

void SetClock(IClock* clock)
{
    ClockInUse().store(clock, std::memory_order_release);
    ClockStart().store(GetClock().Now());
}

CFAbsoluteTime GetClockStart()
{
    return ClockStart().load();
}

}  // namespace Platform

extern "C" CFAbsoluteTime CFAbsoluteTimeGetCurrent(void)
{
    return Platform::GetClock().Now();
}
