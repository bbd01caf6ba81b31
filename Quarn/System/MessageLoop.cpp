/*
 * Runs a worker thread that serves a queue of posted commands, blocking Invoke calls and periodic
 * timers, all woken through one event. Post and Invoke file their work under queueLock, Invoke
 * entries ahead of posts, and set the event; StartTimer files a record under timerLock. Each pass
 * of Run waits on the clock, then serves one queued command and one due timer in turn until
 * neither remains. ComputeNextWait then marks the records whose period has passed as due and
 * derives the next time-out. StopTimer and Clear coordinate with a timer command running on the
 * loop through runningRecord and the finishedTicks counter.
 */
#include "Quarn/System/MessageLoop.h"

#include <climits>
#include <cstdint>
#include <memory>

#include "Quarn/Core/AutoLock.h"
#include "Quarn/System/TimerTick.h"

namespace Quarn {
namespace System {

CMessageLoop::CMessageLoop(IClock* clock)
    : firstDue(nullptr), lastDue(nullptr), running(false), started(false), wakeEvent(false), startedEvent(false),
      clock(clock != nullptr ? clock : &CSystemClock::Get()), numer(1), denom(1),
      thread(new Core::TCommand<CMessageLoop>(this, &CMessageLoop::Run), true, false), waitTimeoutMs(-1),
      waitSinceTicks(0), serializer(this), hasLoopThreadId(false), loopThreadId(pthread_t()), runningRecord(nullptr),
      finishedTicks(0)
{
    // A zero in the time base would divide by zero in PeriodToTicks or ComputeNextWait, so each
    // part is forced to 1.
    this->clock->GetTimebase(numer, denom);
    if (numer == 0)
        numer = 1;
    if (denom == 0)
        denom = 1;
}

CMessageLoop::~CMessageLoop()
{
    // The loop is stopped before Clear so that no command or timer runs while their records are
    // released.
    if (started.load())
        StopThread();
    JoinFinishedThread();
    Clear();
}

bool CMessageLoop::IsLoopThread() const
{
    // The stored id is compared only while hasLoopThreadId is set, since a finished loop's
    // pthread_t may be reused by another thread.
    return hasLoopThreadId.load() && pthread_equal(loopThreadId.load(), pthread_self()) != 0;
}

void CMessageLoop::JoinFinishedThread()
{
    // A loop stopped from its own thread was not joined then.
    if (thread.HasThread() && !IsLoopThread())
        thread.Join(-1);
}

bool CMessageLoop::StartThread()
{
    if (started.load())
        return true;
    // A thread left behind by a stop on the loop thread is joined here before the same thread
    // object starts again.
    JoinFinishedThread();
    {
        Core::CAutoLock guard(queueLock);
        // Set under queueLock, where Invoke reads it, so an Invoke caller is either filed before a
        // stop or refused.
        running.store(true);
    }
    startedEvent.Reset();
    // The first pass looks at the queue and the timers before waiting: the wake-up of commands
    // left queued by the last stop may have been taken by that stop.
    wakeEvent.Set();
    if (thread.Start() != 0)
    {
        {
            Core::CAutoLock guard(queueLock);
            running.store(false);
        }
        // An Invoke caller that was filed while running was briefly true is woken with false,
        // since no loop will serve it.
        ReleaseInvokeWaiters();
        return false;
    }
    // Waits until Run has recorded its thread id and started flag, so IsLoopThread and a following
    // StopThread see them.
    startedEvent.Wait(-1);
    return true;
}

void CMessageLoop::StopThread()
{
    if (!started.load())
        return;
    {
        Core::CAutoLock guard(queueLock);
        running.store(false);
    }
    wakeEvent.Set();
    // From the loop's own thread a join would wait on itself; Run ends once the current command
    // returns and the inner loop sees running false.
    if (!IsLoopThread())
        thread.Join(-1);
}

bool CMessageLoop::Invoke(Core::ICommand* command, bool owned)
{
    if (command == nullptr)
        return false;
    // On the loop thread the command runs at once: filing it and waiting would never return.
    if (IsLoopThread())
    {
        Core::TOwnership<Core::ICommand> holder(command, owned);
        command->Execute();
        return true;
    }
    // The wait record lives on this stack; the loop unlinks it and sets done before this frame can
    // unwind.
    CInvokeWait wait(command, owned);
    bool queued = false;
    {
        Core::CAutoLock guard(queueLock);
        if (running.load())
        {
            // Served before commands posted earlier.
            wait.next = firstInvoke;
            firstInvoke = &wait;
            queued = true;
        }
    }
    if (!queued)
    {
        // Nobody would ever run it: release it unrun and report the failure.
        Core::TOwnership<Core::ICommand> discard(command, owned);
        return false;
    }
    wakeEvent.Set();
    wait.done.Wait(-1);
    return wait.ran;
}

bool CMessageLoop::Post(Core::ICommand* command, bool owned)
{
    if (command == nullptr)
        return false;
    bool queued = false;
    {
        Core::CAutoLock guard(queueLock);
        queued = Enqueue(command, owned);
    }
    if (!queued)
    {
        Core::TOwnership<Core::ICommand> discard(command, owned);
        return false;
    }
    wakeEvent.Set();
    return true;
}

bool CMessageLoop::Enqueue(Core::ICommand* command, bool owned)
{
    // The entry and the queue's node are made before the entry takes the command over, so that
    // memory running out leaves the command with the caller.
    std::list<CQueuedCommand*> node;
    static std::atomic<bool> said(false);
    return RunWithinMemory(
        [&] {
            // push_back makes the node before the entry exists, so if new then throws the node
            // holds only nullptr; splice moves the node without allocating.
            node.push_back(nullptr);
            node.front() = new CQueuedCommand(command, owned);
            queue.splice(queue.end(), node);
        },
        said, "Out of memory: a command was not queued on a worker thread.");
}

uint64_t CMessageLoop::PeriodToTicks(int periodMs) const
{
    if (periodMs <= 0)
        return 0;
    // With the system clock's 1/1 time base, 16 ms gives 16,000,000 ticks; with numer 125 and
    // denom 3 it gives 16 × 1,000,000 × 3 / 125 = 384,000.
    return static_cast<uint64_t>(static_cast<double>(periodMs) * 1000000.0 * denom / numer);
}

void CMessageLoop::StartTimer(int periodMs, Core::ICommand* command)
{
    if (command == nullptr)
        return;
    // Ours until the table holds it: deleted, outside the lock, when it is not filed.
    std::unique_ptr<CTimerRecord> fresh(new CTimerRecord(clock));
    fresh->periodTicks = PeriodToTicks(periodMs);
    fresh->command = command;
    {
        Core::CAutoLock guard(timerLock);
        const uint64_t now = clock->GetTicks();
        auto found = timers.find(command);
        // A command already timed keeps its one record: its period is replaced and restarted from
        // now, and a pending due mark is dropped, so fresh goes unused.
        if (found != timers.end())
        {
            CTimerRecord* record = found->second;
            record->periodTicks = fresh->periodTicks;
            record->watch.StartAt(now);
            RemoveDue(record);
        }
        else
        {
            fresh->watch.StartAt(now);
            timers.emplace(command, fresh.get());
            fresh.release();
        }
    }
    fresh.reset();
    wakeEvent.Set();
}

void CMessageLoop::StopTimer(Core::ICommand*& command, bool release)
{
    CTimerRecord* deleteNow = nullptr;
    bool waitForTick = false;
    uint64_t finishedBefore = 0;
    {
        Core::CAutoLock guard(timerLock);
        auto found = timers.find(command);
        if (found != timers.end())
        {
            CTimerRecord* record = found->second;
            timers.erase(found);
            RemoveDue(record);
            if (record == runningRecord)
            {
                // Its command runs now: the loop deletes the record when the command returns.
                record->stopped = true;
                // On the loop thread the running command is this caller itself, so waiting for it
                // to end would never return.
                waitForTick = !IsLoopThread();
                // The counter before the running tick ends; RunDueTimer raises it when that
                // command returns.
                finishedBefore = finishedTicks.load();
            }
            else
            {
                deleteNow = record;
            }
        }
    }
    delete deleteNow;
    // On return the command no longer runs, so the caller may delete it.
    if (waitForTick)
        WaitForTickEnd(finishedBefore);
    if (release)
    {
        // The pointer may live in the object itself: cleared before the deletion.
        auto* doomed = command;
        command = nullptr;
        delete doomed;
    }
}

int CMessageLoop::GetTimerCount() const
{
    Core::CAutoLock guard(timerLock);
    return static_cast<int>(timers.size());
}

int CMessageLoop::GetQueuedCount() const
{
    Core::CAutoLock guard(queueLock);
    int count = static_cast<int>(queue.size());
    for (const CInvokeWait* wait = firstInvoke; wait != nullptr; wait = wait->next)
        ++count;
    return count;
}

void CMessageLoop::Finish(CQueuedCommand* entry)
{
    delete entry;
}

void CMessageLoop::Finish(CInvokeWait* wait, bool ran)
{
    // The command is released before the caller is woken, so that an owned command is gone
    // when Invoke returns.
    {
        Core::TOwnership<Core::ICommand> release(wait->command, wait->owned);
        wait->command = nullptr;
    }
    wait->ran = ran;
    wait->done.Set();
}

void CMessageLoop::ReleaseInvokeWaiters()
{
    CInvokeWait* waiters = nullptr;
    {
        Core::CAutoLock guard(queueLock);
        waiters = firstInvoke;
        firstInvoke = nullptr;
    }
    while (waiters != nullptr)
    {
        // Read before the caller is woken: its entry goes with its stack.
        CInvokeWait* next = waiters->next;
        Finish(waiters, false);
        waiters = next;
    }
}

void CMessageLoop::Clear()
{
    std::list<CQueuedCommand*> entries;
    {
        Core::CAutoLock guard(queueLock);
        // Entries are taken out under the lock and released outside it, so commands are destroyed
        // without queueLock held.
        entries.swap(queue);
    }
    for (CQueuedCommand* entry : entries)
        Finish(entry);
    ReleaseInvokeWaiters();

    // Taken whole (a swap allocates nothing), since a destructor clears too.
    std::unordered_map<Core::ICommand*, CTimerRecord*> records;
    bool waitForTick = false;
    uint64_t finishedBefore = 0;
    {
        Core::CAutoLock guard(timerLock);
        records.swap(timers);
        ClearDue();
        for (auto& entry : records)
        {
            CTimerRecord* record = entry.second;
            if (record == runningRecord)
            {
                // The loop deletes it when its command returns.
                record->stopped = true;
                // Nulled so the deletion below skips the record the loop thread still uses;
                // deleting nullptr does nothing.
                entry.second = nullptr;
                waitForTick = !IsLoopThread();
                finishedBefore = finishedTicks.load();
            }
        }
    }
    for (auto& entry : records)
        delete entry.second;
    if (waitForTick)
        WaitForTickEnd(finishedBefore);
}

void CMessageLoop::WaitForTickEnd(uint64_t finishedBefore)
{
    std::unique_lock<std::mutex> guard(tickMutex);
    // finishedTicks changes only after the running command has returned and its record has been
    // handled.
    tickFinished.wait(guard, [&] { return finishedTicks.load() != finishedBefore; });
}

void CMessageLoop::Run()
{
    // Recorded before startedEvent is set, so StartThread returns only once IsLoopThread can
    // recognise this thread.
    loopThreadId.store(pthread_self());
    hasLoopThreadId.store(true);
    started.store(true);
    startedEvent.Set();

    for (;;)
    {
        clock->Wait(wakeEvent, waitTimeoutMs, waitSinceTicks);
        bool stop = false;
        // One queued command, then one due timer, per round, so neither starves the other; running
        // is checked each round, so a stop takes effect after the current command.
        for (;;)
        {
            if (!running.load())
            {
                stop = true;
                break;
            }
            const bool ranQueued = RunQueuedCommand();
            if (RunDueTimer())
                continue;
            if (!ranQueued)
                break;
        }
        if (stop || !running.load())
            break;
        // Timers are marked due only here, so a period that ends during a pass is found after this
        // computation, which then waits zero.
        ComputeNextWait();
    }

    // Nobody will serve a caller still waiting in Invoke: release it with false.
    ReleaseInvokeWaiters();
    hasLoopThreadId.store(false);
    started.store(false);
}

bool CMessageLoop::RunQueuedCommand()
{
    CInvokeWait* wait = nullptr;
    CQueuedCommand* entry = nullptr;
    {
        Core::CAutoLock guard(queueLock);
        // Invoke callers are served before any posted command.
        if (firstInvoke != nullptr)
        {
            wait = firstInvoke;
            firstInvoke = wait->next;
        }
        else if (!queue.empty())
        {
            entry = queue.front();
            queue.pop_front();
        }
        else
        {
            return false;
        }
    }
    static std::atomic<bool> said(false);
    Core::ICommand* command = wait != nullptr ? wait->command : entry->command.Get();
    bool ran = true;
    // An entry with no command still counts as served and is finished.
    if (command != nullptr)
        ran = RunWithinMemory([command] { command->Execute(); }, said,
                              "Out of memory: a command on a worker thread was stopped.");
    if (wait != nullptr)
        Finish(wait, ran);
    else
        Finish(entry);
    return true;
}

bool CMessageLoop::RunDueTimer()
{
    CTimerRecord* record = nullptr;
    Core::ICommand* command = nullptr;
    {
        Core::CAutoLock guard(timerLock);
        record = TakeFirstDue();
        if (record == nullptr)
            return false;
        // Restarted as the command begins, so the next period is measured from the start of this
        // run, not from when it became due.
        record->watch.StartAt(clock->GetTicks());
        command = record->command;
        // Marks the record as running, so StopTimer and Clear leave its deletion to this method.
        runningRecord = record;
    }
    // Runs outside timerLock, so other threads may start and stop timers meanwhile.
    const bool ran = RunTimerCommand(*command);

    bool stopped = false;
    {
        Core::CAutoLock guard(timerLock);
        runningRecord = nullptr;
        if (!ran && !record->stopped)
        {
            // Out of memory: its timer stops, as StopTimer would stop it.
            timers.erase(command);
            record->stopped = true;
        }
        stopped = record->stopped;
        if (!stopped && record->periodTicks > 0)
        {
            // A command that outlasted its period runs next at the first of its due times still
            // ahead, as a platform timer does, rather than again at once: the times it missed
            // are skipped.
            const uint64_t elapsed = record->watch.GetElapsedTicks();
            // Period 10 ms, command took 25 ms: elapsed is 25,000,000 ticks, 25 mod 10 leaves 5
            // ms, so the watch restarts 5 ms in the past and the next run is 5 ms ahead, skipping
            // the times at 10 and 20 ms.
            if (elapsed >= record->periodTicks)
                record->watch.StartAt(clock->GetTicks() - elapsed % record->periodTicks);
        }
        // Raised under timerLock after runningRecord is cleared, so a stopper that saw this record
        // running waits until this change.
        ++finishedTicks;
    }
    {
        // Pairs with the predicate check in WaitForTickEnd, so that no wake-up is lost.
        std::lock_guard<std::mutex> guard(tickMutex);
    }
    tickFinished.notify_all();
    if (stopped)
        delete record;
    return true;
}

void CMessageLoop::AppendDue(CTimerRecord* record)
{
    // The due list is a first-in, first-out chain; the flag lets RemoveDue skip records not in it.
    record->due = true;
    record->nextDue = nullptr;
    if (lastDue != nullptr)
        lastDue->nextDue = record;
    else
        firstDue = record;
    lastDue = record;
}

CMessageLoop::CTimerRecord* CMessageLoop::TakeFirstDue()
{
    CTimerRecord* record = firstDue;
    if (record != nullptr)
        RemoveDue(record);
    return record;
}

void CMessageLoop::RemoveDue(CTimerRecord* record)
{
    if (!record->due)
        return;
    CTimerRecord* before = nullptr;
    // Walks from the head to find the record's predecessor, which the singly linked chain does not
    // store.
    for (CTimerRecord* at = firstDue; at != nullptr && at != record; at = at->nextDue)
        before = at;
    (before != nullptr ? before->nextDue : firstDue) = record->nextDue;
    if (lastDue == record)
        lastDue = before;
    record->nextDue = nullptr;
    record->due = false;
}

void CMessageLoop::ClearDue()
{
    // Each taken record also loses its due flag, so the chain and the flags stay in step.
    while (TakeFirstDue() != nullptr)
    {
    }
}

void CMessageLoop::ComputeNextWait()
{
    // A second watch measures how long the scan itself takes, so the time-out can subtract it.
    CPreciseCPUWatch scan(clock);
    const uint64_t scanStart = clock->GetTicks();
    scan.StartAt(scanStart);
    bool any = false;
    int64_t deadline = INT64_MAX;
    {
        Core::CAutoLock guard(timerLock);
        for (auto& entry : timers)
        {
            CTimerRecord* record = entry.second;
            any = true;
            const int64_t elapsed = static_cast<int64_t>(record->watch.GetElapsedTicks());
            int64_t remaining = static_cast<int64_t>(record->periodTicks) - elapsed;
            if (remaining <= 0)
            {
                if (!record->due)
                {
                    // Shows no elapsed time while it waits to run.
                    record->watch.Freeze(clock->GetTicks());
                    AppendDue(record);
                }
                remaining = 0;
            }
            // The remainder is placed on the scan's time line by adding the ticks spent scanning
            // so far.
            const int64_t candidate = remaining + static_cast<int64_t>(scan.GetElapsedTicks());
            if (candidate < deadline)
                deadline = candidate;
        }
        // A record already due makes the wait zero, so RunDueTimer runs it at once.
        if (firstDue != nullptr)
            deadline = 0;
    }
    const uint64_t scanElapsed = scan.GetElapsedTicks();
    // The time-out counts from the scan's end, and this tick count is what Run hands to the
    // clock's Wait.
    waitSinceTicks = scanStart + scanElapsed;
    if (!any)
    {
        // With no timers the loop waits without limit until a post, invoke, timer start or stop
        // wakes it.
        waitTimeoutMs = -1;
        return;
    }
    int64_t waitTicks = deadline - static_cast<int64_t>(scanElapsed);
    if (waitTicks < 0)
        waitTicks = 0;
    // 2,500,000 ticks on a 1/1 base is 2.5 ms, truncated to 2; a wait that ends early finds the
    // timer not yet due and the next scan waits for what remains, while anything under 1 ms waits
    // zero.
    const double ms = static_cast<double>(waitTicks) * numer / (1000000.0 * denom);
    if (ms < 1.0)
        waitTimeoutMs = 0;
    else if (ms >= static_cast<double>(INT_MAX))
        waitTimeoutMs = INT_MAX;
    else
        waitTimeoutMs = static_cast<int>(ms);
}

}  // namespace System
}  // namespace Quarn
