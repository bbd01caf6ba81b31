#include "Quarn/System/Clock.h"

#include <new>

#include <time.h>

#include "Quarn/System/WaitableEvent.h"

namespace Quarn {
namespace System {

uint64_t CSystemClock::GetTicks() const
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<uint64_t>(now.tv_nsec);
}

void CSystemClock::GetTimebase(uint32_t& numer, uint32_t& denom) const
{
    numer = 1;
    denom = 1;
}

bool CSystemClock::Wait(CWaitableEvent& event, int timeoutMs, uint64_t)
{
    return event.Wait(timeoutMs);
}

IClock& CSystemClock::Get()
{
    // Never destroyed: loops and watches may still read it during static destruction. Built in
    // static storage, so that an unloaded module (a plug-in bundle) leaves no allocation behind.
    alignas(CSystemClock) static unsigned char storage[sizeof(CSystemClock)];
    static CSystemClock* clock = new (storage) CSystemClock();
    return *clock;
}

}  // namespace System
}  // namespace Quarn
