#pragma once

#include <memory>
#include <unordered_map>

#include "Quarn/Core/Command.h"
#include "Quarn/System/CriticalSection.h"
#include "Quarn/System/ThreadInvoker.h"
#include "Quarn/System/TimerProvider.h"

namespace Quarn {
namespace System {

// Runs a timer on one thread (the underlying provider's) while the clients' commands execute
// on the invoker's thread, with at most one tick per client waiting in the invoker's queue:
// a tick is dropped while the previous one is pending, unless 16 were dropped in a row.
//
// StartTimer, StopTimer, the client runs and the destructor use the client map without a lock
// and must all come from the invoker's thread.
class CTimerWithThreadSynchronization : public virtual ITimerProvider
{
public:
    CTimerWithThreadSynchronization(ITimerProvider* timer, IThreadInvoker* invoker);
    // Stops the underlying timer of every client and deletes the adapters, so that no tick can
    // reach a deleted adapter; ticks already posted to the invoker find the owner gone and do
    // nothing.
    ~CTimerWithThreadSynchronization() override;

    CTimerWithThreadSynchronization(const CTimerWithThreadSynchronization&) = delete;
    CTimerWithThreadSynchronization& operator=(const CTimerWithThreadSynchronization&) = delete;

    void StartTimer(int periodMs, Core::ICommand* client) override;
    // With release set, deletes the client and clears the caller's pointer.
    void StopTimer(Core::ICommand*& client, bool release) override;

    // Runs a client on the invoker's thread unless its timer was stopped meanwhile.
    void RunClient(Core::ICommand* client);

    // Number of clients with a timer.
    int GetClientCount() const { return static_cast<int>(adapters.size()); }

    // The tick adapter registered with the underlying timer for one client.
    class CThreadSyncCommandAdapter : public virtual Core::ICommand
    {
    public:
        CThreadSyncCommandAdapter(Core::ICommand* client, CTimerWithThreadSynchronization* owner);
        ~CThreadSyncCommandAdapter() override;
        // The underlying tick: posts the client run unless the previous one is still pending.
        void Execute() override;

    private:
        friend class CTimerWithThreadSynchronization;
        Core::ICommand* client;                  // borrowed
        CTimerWithThreadSynchronization* owner;  // borrowed
        bool ready;
        CCriticalSection lock;
        int skippedTicks;
    };

    // What posted client runs hold of their owner: the owner clears it when it is destroyed, so
    // that a run still queued in the invoker does nothing.
    struct COwnerLink
    {
        CCriticalSection lock;
        CTimerWithThreadSynchronization* owner;
    };

private:
    ITimerProvider* timer;
    IThreadInvoker* invoker;
    std::unordered_map<Core::ICommand*, CThreadSyncCommandAdapter*> adapters;
    std::shared_ptr<COwnerLink> link;
};

}  // namespace System
}  // namespace Quarn
