#pragma once

#include <atomic>
#include <memory>
#include <set>

#include "Platform/ObjC/Runtime.h"
#include "Quarn/Core/Ownership.h"
#include "Quarn/System/CriticalSection.h"
#include "Quarn/System/ThreadInvoker.h"

namespace Quarn {
namespace GUI {

// Runs commands on the thread of a native widget or window (the GUI thread) through that
// thread's run loop. The owner sets the thread when its native object exists and clears it (then
// cancels every pending call) when the object closes; calls are refused while no thread is set.
class COSXThreadInvoker : public System::IThreadInvoker
{
public:
    struct CallbackStruct;

    // thread: an NSThread, or null.
    explicit COSXThreadInvoker(void* thread);
    // Cancels every pending call, waiting for one that runs.
    ~COSXThreadInvoker() override;

    COSXThreadInvoker(const COSXThreadInvoker&) = delete;
    COSXThreadInvoker& operator=(const COSXThreadInvoker&) = delete;

    // Returns after the command has run (at once on the invoker's thread itself), or after it was
    // dropped; false (and an owned command deleted) when no live thread is set.
    bool Invoke(Core::ICommand* command, bool owned) override;
    bool Post(Core::ICommand* command, bool owned) override;

    void SetThread(void* thread);
    // Drops every pending call: none of them runs, owned commands are deleted.
    void CancelAll();
    // Runs the call unless it was dropped (the callback object's "OnCallback").
    static void RunCallback(CallbackStruct* callback);

    // The run-time class of the callback objects.
    static Class GetCallbackClass();

private:
    struct CShared;

    bool Send(Core::ICommand* command, bool owned, bool wait);

    // The pending calls and both locks, shared with the queued calls so that a call that comes
    // out of the run loop after the invoker is gone finds them and does nothing.
    std::shared_ptr<CShared> shared;
};

}  // namespace GUI
}  // namespace Quarn
