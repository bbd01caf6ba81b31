#pragma once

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

}  // namespace System
}  // namespace Quarn
