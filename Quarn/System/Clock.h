#pragma once

#include <cstdint>

namespace Quarn {
namespace System {

class CWaitableEvent;

// The monotonic clock behind the precise watches, the message loops and the threaded timers.
// Ticks convert to nanoseconds as ticks * numer / denom. Timed waits of the message loop go
// through the clock too, so that a replacement clock controls when a wait times out.
class IClock
{
public:
    virtual uint64_t GetTicks() const = 0;
    virtual void GetTimebase(uint32_t& numer, uint32_t& denom) const = 0;
    // Waits until the event is set or timeoutMs of this clock's time have passed since the tick
    // count sinceTicks, at which the time-out was computed (timeoutMs < 0: no limit). The result
    // is that of CWaitableEvent::Wait.
    virtual bool Wait(CWaitableEvent& event, int timeoutMs, uint64_t sinceTicks) = 0;
    virtual ~IClock() {}
};

// The system's monotonic clock (nanosecond ticks, time base 1/1).
class CSystemClock : public virtual IClock
{
public:
    uint64_t GetTicks() const override;
    void GetTimebase(uint32_t& numer, uint32_t& denom) const override;
    // The event's own timed wait, counted from now: a time-out computed a moment ago is at most
    // that moment late.
    bool Wait(CWaitableEvent& event, int timeoutMs, uint64_t sinceTicks) override;

    // The process-wide instance, used wherever no other clock is given.
    static IClock& Get();
};

}  // namespace System
}  // namespace Quarn
