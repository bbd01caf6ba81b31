#pragma once

#include <atomic>
#include <new>

#include "Quarn/Core/Command.h"

namespace Quarn {
namespace System {

// Work that timers start after a load runs with no caller to hand a failure to: memory running
// out there must not end the process. What runs out stops (its timer, or the object it feeds),
// so that it is said once, through the platform log.

// Logs text through the platform log. Never throws: when even the report cannot be made, it is
// dropped.
void ReportOutOfMemory(const char* text) noexcept;

// Runs a timer's command. False when it ran out of memory (said once): the caller stops that
// command's timer.
bool RunTimerCommand(Core::ICommand& command);

// Runs work the run loop hands to a skin's objects after the load (a paint, an input event, a
// posted call). Out of memory stops that one piece of work, which is lost; the window goes on
// and the next piece is tried afresh. Said through the platform log the first time at each
// place (said points at a flag of its own there), since a paint that cannot be done would
// otherwise say so for every frame. False when the work was stopped.
template <class TWork>
bool RunWithinMemory(TWork&& work, std::atomic<bool>& said, const char* text)
{
    try
    {
        work();
        return true;
    }
    catch (const std::bad_alloc&)
    {
    }
    if (!said.exchange(true))
        ReportOutOfMemory(text);
    return false;
}

}  // namespace System
}  // namespace Quarn
