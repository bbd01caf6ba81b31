#pragma once

#include "Quarn/System/MessageLoop.h"

namespace Quarn {
namespace System {

// The process-wide worker loop shared by the plug-in models through
// Core::TSingletonInstance<CMessageLoopThread, CCriticalSection>.
class CMessageLoopThread : public CMessageLoop
{
public:
    explicit CMessageLoopThread(IClock* clock = nullptr) : CMessageLoop(clock) {}

    // Constructs a loop and starts its thread, waiting until it runs. When the thread cannot be
    // created the loop is returned stopped: posted commands wait, Invoke reports failure.
    static CMessageLoopThread* CreateInstance();
};

}  // namespace System
}  // namespace Quarn
