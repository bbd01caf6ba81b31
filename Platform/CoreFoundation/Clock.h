#pragma once

// The one clock behind absolute time, run-loop timers, TickCount and Delay. Tests replace it with
// a manual clock, so that timers fire and delays end exactly when the test moves time on.

#include <condition_variable>
#include <mutex>

#include "Platform/CoreFoundation/CoreFoundation.h"

namespace Platform {

class IClock
{
public:
    // Seconds since 1 January 2001.
    virtual CFAbsoluteTime Now() = 0;
    // Blocks the caller, who holds lock, until deadline (no limit when deadline is infinite) or
    // until condition is notified; the caller re-checks what it waits for. A manual clock does
    // not sleep towards a finite deadline: it moves its time there.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                           CFAbsoluteTime deadline) = 0;
    virtual ~IClock() {}
};

// The system's real-time clock.
class CSystemClock : public IClock
{
public:
    CFAbsoluteTime Now() override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                   CFAbsoluteTime deadline) override;
};

// A clock that stands still until it is moved: by Advance and Set, or by a wait towards a
// deadline, which jumps there at once.
class CManualClock : public IClock
{
public:
    explicit CManualClock(CFAbsoluteTime start = 0.0) : now(start) {}
    CFAbsoluteTime Now() override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                   CFAbsoluteTime deadline) override;
    void Advance(CFTimeInterval seconds);
    void Set(CFAbsoluteTime time);

private:
    std::mutex lock;
    CFAbsoluteTime now;
};

// The clock in use (the system clock unless one was set).
IClock& GetClock();
// Sets the clock for the whole process; null returns to the system clock. The caller keeps the
// clock alive while it is set.
void SetClock(IClock* clock);
// The time at which the clock in use was set (for the system clock: when the library loaded);
// TickCount counts from there.
CFAbsoluteTime GetClockStart();

}  // namespace Platform
