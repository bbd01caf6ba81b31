#pragma once

// The perform queue of a run loop: functions queued from any thread run on the loop's thread,
// in queue order, the next time it runs (in any mode). A run that ran some returns early when
// it was asked to return after a handled source.

#include <functional>

#include "Platform/CoreFoundation/CoreFoundation.h"

namespace Platform {

// False (and nothing queued) without a loop or a function.
bool PerformOnRunLoop(CFRunLoopRef loop, std::function<void()> function);

}  // namespace Platform
