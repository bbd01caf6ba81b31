#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Ownership.h"
#include "Quarn/System/Clock.h"
#include "Quarn/System/CommandThread.h"
#include "Quarn/System/CriticalSection.h"
#include "Quarn/System/Event.h"
#include "Quarn/System/PreciseCPUWatch.h"
#include "Quarn/System/ThreadInvoker.h"
#include "Quarn/System/TimerProvider.h"
#include "Quarn/System/TimerSerializer.h"
#include "Quarn/System/WaitableEvent.h"

namespace Quarn {
namespace System {

// A thread with a command queue and precise timers: commands run on its thread, synchronously
// (Invoke) or later (Post), and timer commands are called periodically on it. A timer first
// runs one period after StartTimer; each later period counts from the moment its command last
// started to run (no catch-up), and a command that outlasted its period runs next at the first
// of those due times still ahead. A timer command that runs out of memory loses its timer; a
// queued command that runs out of memory is dropped (an Invoke of it reports false). Either is
// said once through the platform log and the loop goes on: the loop's own bookkeeping allocates
// nothing on its thread, so memory running out never ends it.
class CMessageLoop : public virtual IThreadInvoker, public virtual ITimerProvider
{
public:
    // The clock times the timers and the waits; null means the system clock.
    explicit CMessageLoop(IClock* clock = nullptr);
    // Stops and joins the thread, then releases every queued command unrun (a caller waiting in
    // Invoke is released with false) and every timer record; timer commands are not deleted.
    ~CMessageLoop() override;

    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;

    // Starts the thread and waits until it runs. False when the thread could not be created;
    // the loop then stays stopped (posted commands stay queued, Invoke reports failure).
    bool StartThread();
    // Ends the loop after the command that runs now; joins the thread unless called on it.
    void StopThread();
    bool IsStarted() const { return started.load(); }
    // Whether the loop should keep going (false once a stop was asked for).
    bool IsRunning() const { return running.load(); }
    bool IsLoopThread() const;

    // Runs the command on the loop thread and waits for it (inline when called on the loop
    // thread). When the loop is not running, or stops, is cleared or is destroyed before the
    // command ran, or memory runs out before it is queued or while it runs on the loop thread,
    // the caller is released with false and the command is released (unrun, or stopped).
    bool Invoke(Core::ICommand* command, bool owned) override;
    // Queues the command at the end; it runs on the loop thread, after a later StartThread when
    // the loop is stopped now. False for a null command, and when memory ran out before it was
    // queued (an owned command is then released unrun).
    bool Post(Core::ICommand* command, bool owned) override;

    // A command that already has a timer gets the new period and restarts its timing.
    void StartTimer(int periodMs, Core::ICommand* command) override;
    // After it returns the command is not called again: from another thread it waits until a
    // running tick of the command has finished. A command may stop its own timer from its tick.
    // With release set, deletes the command (also when it had no timer) and clears the pointer.
    void StopTimer(Core::ICommand*& command, bool release) override;

    // The loop's timer serializer (10 ms granularity), whose ticks run on the loop thread. Its
    // clients must be started and stopped on the loop thread.
    CTimerSerializer* GetTimerProvider() { return &serializer; }

    // Releases every queued command unrun and every timer record.
    void Clear();

    // Number of commands with a timer, and of queued commands.
    int GetTimerCount() const;
    int GetQueuedCount() const;

private:
    // A caller waiting in Invoke, on the caller's stack: the loop files it with no allocation, so
    // that a teardown that hands its last work to the loop (an unload, a release) is always heard
    // while memory runs out.
    struct CInvokeWait
    {
        CInvokeWait(Core::ICommand* command, bool owned)
            : done(false), ran(false), command(command), owned(owned), next(nullptr)
        {}
        CEvent done;
        bool ran;
        Core::ICommand* command;
        bool owned;
        CInvokeWait* next;  // the next waiting caller (under queueLock)
    };

    struct CQueuedCommand
    {
        CQueuedCommand(Core::ICommand* command, bool owned) : command(command, owned) {}
        Core::TOwnership<Core::ICommand> command;
    };

    struct CTimerRecord
    {
        explicit CTimerRecord(const IClock* clock)
            : watch(clock), periodTicks(0), command(nullptr), due(false), stopped(false), nextDue(nullptr)
        {}
        CPreciseCPUWatch watch;
        uint64_t periodTicks;
        Core::ICommand* command;  // borrowed
        bool due;                 // waits in the due list
        bool stopped;             // stopped while its command runs; deleted by the loop afterwards
        CTimerRecord* nextDue;    // the next in the due list
    };

    // The timers whose period has run out, in the order they fell due, linked through their
    // records (under timerLock): the loop thread files a timer as due with no allocation, so
    // memory running out cannot stop it there.
    void AppendDue(CTimerRecord* record);
    CTimerRecord* TakeFirstDue();
    void RemoveDue(CTimerRecord* record);
    void ClearDue();

    void Run();
    // Files a new entry for a posted command last in the queue (under queueLock); false, with the
    // command not taken over, when memory ran out.
    bool Enqueue(Core::ICommand* command, bool owned);
    bool RunQueuedCommand();
    bool RunDueTimer();
    void ComputeNextWait();
    uint64_t PeriodToTicks(int periodMs) const;
    static void Finish(CQueuedCommand* entry);
    static void Finish(CInvokeWait* wait, bool ran);
    void ReleaseInvokeWaiters();
    void JoinFinishedThread();
    void WaitForTickEnd(uint64_t finishedBefore);

    mutable CCriticalSection queueLock;
    std::list<CQueuedCommand*> queue;
    // The callers waiting in Invoke, served before posted commands, the latest first.
    CInvokeWait* firstInvoke = nullptr;
    std::unordered_map<Core::ICommand*, CTimerRecord*> timers;
    CTimerRecord* firstDue;
    CTimerRecord* lastDue;
    mutable CCriticalSection timerLock;
    std::atomic<bool> running;
    std::atomic<bool> started;
    CWaitableEvent wakeEvent;
    // Set by the thread body when it starts; reset by StartThread, not when the loop ends, so
    // that StartThread also returns for a loop that stops at once.
    CEvent startedEvent;
    IClock* clock;
    uint32_t numer;
    uint32_t denom;
    CCommandThread thread;
    int waitTimeoutMs;
    uint64_t waitSinceTicks;  // when waitTimeoutMs was computed
    CTimerSerializer serializer;
    std::atomic<bool> hasLoopThreadId;
    std::atomic<pthread_t> loopThreadId;
    // The record whose command runs now, and the count of finished ticks (both changed under
    // timerLock): StopTimer from another thread waits on tickFinished until the count moves on.
    // No lock is held while waiting or while a command runs.
    CTimerRecord* runningRecord;
    std::atomic<uint64_t> finishedTicks;
    std::mutex tickMutex;
    std::condition_variable tickFinished;
};

}  // namespace System
}  // namespace Quarn
