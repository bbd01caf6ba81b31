#pragma once

#include <atomic>
#include <list>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Ownership.h"
#include "Quarn/Core/RefreshTime.h"
#include "Quarn/System/CriticalSection.h"
#include "Quarn/System/ThreadInvoker.h"
#include "Quarn/System/TimerProvider.h"

namespace Quarn {
namespace System {

// Collects commands posted from any thread and runs them in a batch on each tick of a timer,
// so that model updates reach the target thread at a fixed refresh rate. Invoke goes straight
// to the target invoker.
class CThreadInvokerSerializer : public virtual IThreadInvoker,
                                 private virtual Core::ICommand,
                                 public virtual Core::IRefreshTime
{
public:
    CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timer, int periodMs);
    // Clear(); does not stop the timer (the owner calls Stop first).
    ~CThreadInvokerSerializer() override;

    CThreadInvokerSerializer(const CThreadInvokerSerializer&) = delete;
    CThreadInvokerSerializer& operator=(const CThreadInvokerSerializer&) = delete;

    // Forwards to the target at once and returns its result.
    bool Invoke(Core::ICommand* command, bool owned) override;
    // Queues the command for the next tick; true.
    bool Post(Core::ICommand* command, bool owned) override;

    void SetRefreshTime(int ms) override;
    int GetRefreshTime() const override;

    void Start();
    void Stop();
    // Releases every pending command unrun (owned ones are deleted).
    void Clear();

private:
    // The tick: runs the pending commands in posting order, also those posted meanwhile.
    void Execute() override;

    std::list<Core::TOwnership<Core::ICommand>*> pending;
    ITimerProvider* timer;
    IThreadInvoker* target;
    CCriticalSection listLock;
    CCriticalSection batchLock;
    int periodMs;
    std::atomic<bool> running;
};

}  // namespace System
}  // namespace Quarn
