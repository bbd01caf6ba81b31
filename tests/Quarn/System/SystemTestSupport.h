#pragma once

// Test doubles for the thread and timer tests: a clock that only moves when told to, a thread
// invoker whose posted commands run when the test says so, and small counting commands.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Ownership.h"
#include "Quarn/System/Clock.h"
#include "Quarn/System/ThreadInvoker.h"
#include "Quarn/System/TimerProvider.h"
#include "Quarn/System/WaitableEvent.h"

namespace QuarnTest {

// A clock whose time moves only by Advance. A timed wait ends when Advance reaches its
// deadline (or the event is set), so loops can be driven through time without sleeping.
class CFakeClock : public virtual Quarn::System::IClock
{
public:
    CFakeClock(uint32_t numer = 1, uint32_t denom = 1) : numer(numer), denom(denom), ticks(1000000) {}

    uint64_t GetTicks() const override
    {
        std::lock_guard<std::mutex> guard(mutex);
        return ticks;
    }
    void GetTimebase(uint32_t& n, uint32_t& d) const override
    {
        n = numer;
        d = denom;
    }

    bool Wait(Quarn::System::CWaitableEvent& event, int timeoutMs, uint64_t sinceTicks) override
    {
        if (timeoutMs == 0)
            return event.Wait(0);
        CWaiter waiter{&event, UINT64_MAX, false};
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (timeoutMs > 0)
            {
                waiter.deadline = sinceTicks + MsToTicks(timeoutMs);
                if (waiter.deadline <= ticks)
                    return true;  // timed out already
            }
            waiters.push_back(&waiter);
            changed.notify_all();
        }
        const bool result = event.Wait(-1);
        {
            std::lock_guard<std::mutex> guard(mutex);
            waiters.remove(&waiter);
            changed.notify_all();
        }
        return result;
    }

    // Moves time on and ends every wait whose deadline is reached.
    void Advance(int ms)
    {
        std::lock_guard<std::mutex> guard(mutex);
        ticks += MsToTicks(ms);
        for (CWaiter* waiter : waiters)
        {
            if (!waiter->woken && waiter->deadline <= ticks)
            {
                waiter->woken = true;
                waiter->event->Set();
            }
        }
        changed.notify_all();
    }

    // Waits (in real time, up to 10 s) until a loop waits on this clock for a deadline still
    // ahead and no wait that Advance ended is still winding up.
    bool WaitUntilIdle()
    {
        std::unique_lock<std::mutex> guard(mutex);
        return changed.wait_for(guard, std::chrono::seconds(10), [this] {
            bool idle = false;
            for (CWaiter* waiter : waiters)
            {
                if (waiter->woken)
                    return false;
                idle = true;
            }
            return idle;
        });
    }

    // Whether a loop waits for work without any time limit.
    bool IsWaitingWithoutLimit() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (CWaiter* waiter : waiters)
            if (waiter->deadline == UINT64_MAX)
                return true;
        return false;
    }

    uint64_t MsToTicks(int ms) const { return static_cast<uint64_t>(ms) * 1000000ULL * denom / numer; }

private:
    struct CWaiter
    {
        Quarn::System::CWaitableEvent* event;
        uint64_t deadline;
        bool woken;
    };

    const uint32_t numer;
    const uint32_t denom;
    mutable std::mutex mutex;
    std::condition_variable changed;
    uint64_t ticks;
    std::list<CWaiter*> waiters;
};

// Collects posted commands; RunPending runs them on the calling thread. Invoke runs inline.
class CQueueInvoker : public virtual Quarn::System::IThreadInvoker
{
public:
    ~CQueueInvoker() override { Discard(); }

    bool Invoke(Quarn::Core::ICommand* command, bool owned) override
    {
        ++invokes;
        Quarn::Core::TOwnership<Quarn::Core::ICommand> holder(command, owned);
        command->Execute();
        return true;
    }
    bool Post(Quarn::Core::ICommand* command, bool owned) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        queue.emplace_back(command, owned);
        posted.notify_all();
        return true;
    }

    // Runs what is queued now (and what those commands post); returns how many ran.
    int RunPending()
    {
        int count = 0;
        for (;;)
        {
            std::pair<Quarn::Core::ICommand*, bool> entry;
            {
                std::lock_guard<std::mutex> guard(mutex);
                if (queue.empty())
                    return count;
                entry = queue.front();
                queue.pop_front();
            }
            Quarn::Core::TOwnership<Quarn::Core::ICommand> holder(entry.first, entry.second);
            entry.first->Execute();
            ++count;
        }
    }

    void Discard()
    {
        std::deque<std::pair<Quarn::Core::ICommand*, bool>> dropped;
        {
            std::lock_guard<std::mutex> guard(mutex);
            dropped.swap(queue);
        }
        for (auto& entry : dropped)
            Quarn::Core::TOwnership<Quarn::Core::ICommand> holder(entry.first, entry.second);
    }

    int GetPendingCount() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return static_cast<int>(queue.size());
    }

    // Waits (real time, up to 10 s) until at least count commands are queued.
    bool WaitForPending(int count)
    {
        std::unique_lock<std::mutex> guard(mutex);
        return posted.wait_for(guard, std::chrono::seconds(10),
                               [&] { return static_cast<int>(queue.size()) >= count; });
    }

    std::atomic<int> invokes{0};

private:
    mutable std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::pair<Quarn::Core::ICommand*, bool>> queue;
};

// A command that runs a function; counts its runs and, when given a counter, its deletion.
class CFunctionCommand : public virtual Quarn::Core::ICommand
{
public:
    explicit CFunctionCommand(std::function<void()> body = {}, std::atomic<int>* deletions = nullptr)
        : body(std::move(body)), deletions(deletions)
    {}
    ~CFunctionCommand() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }
    void Execute() override
    {
        ++runs;
        if (body)
            body();
    }
    std::atomic<int> runs{0};

private:
    std::function<void()> body;
    std::atomic<int>* deletions;
};

// A timer command that stops its own timer with release from its tick, deleting itself, and
// touches nothing of itself afterwards.
class CSelfStoppingCommand : public virtual Quarn::Core::ICommand
{
public:
    CSelfStoppingCommand(Quarn::System::ITimerProvider* provider, std::atomic<int>* runs, std::atomic<int>* deletions)
        : self(this), provider(provider), runs(runs), deletions(deletions)
    {}
    ~CSelfStoppingCommand() override { ++*deletions; }
    void Execute() override
    {
        ++*runs;
        provider->StopTimer(self, true);
    }
    Quarn::Core::ICommand* self;

private:
    Quarn::System::ITimerProvider* provider;
    std::atomic<int>* runs;
    std::atomic<int>* deletions;
};

// A timer provider that records its calls; Tick runs the registered command like a timer.
class CRecordingTimerProvider : public virtual Quarn::System::ITimerProvider
{
public:
    void StartTimer(int periodMs, Quarn::Core::ICommand* command) override
    {
        if (startsRunOutOfMemory)
            throw std::bad_alloc();
        calls.push_back("start " + std::to_string(periodMs));
        this->command = command;
        currentPeriodMs = periodMs;
    }
    void StopTimer(Quarn::Core::ICommand*& command, bool release) override
    {
        calls.push_back("stop");
        if (command == this->command)
            this->command = nullptr;
        currentPeriodMs = -1;
        if (release)
        {
            // The pointer may live in the object itself: cleared before the deletion.
            auto* doomed = command;
            command = nullptr;
            delete doomed;
        }
    }
    // Runs the registered command n times.
    void Tick(int n = 1)
    {
        for (int i = 0; i < n && command != nullptr; ++i)
            command->Execute();
    }
    bool IsRunning() const { return command != nullptr; }
    int GetPeriod() const { return currentPeriodMs; }

    bool startsRunOutOfMemory = false;

    std::vector<std::string> calls;
    Quarn::Core::ICommand* command = nullptr;

private:
    int currentPeriodMs = -1;
};

// A timer provider for several commands whose ticks the test fires one command at a time.
class CManualTimerProvider : public virtual Quarn::System::ITimerProvider
{
public:
    void StartTimer(int periodMs, Quarn::Core::ICommand* command) override
    {
        ++starts;
        periods[command] = periodMs;
    }
    void StopTimer(Quarn::Core::ICommand*& command, bool release) override
    {
        ++stops;
        periods.erase(command);
        if (release)
        {
            auto* doomed = command;
            command = nullptr;
            delete doomed;
        }
    }
    // Ticks every command with a timer once.
    void TickAll()
    {
        std::vector<Quarn::Core::ICommand*> commands;
        for (auto& entry : periods)
            commands.push_back(entry.first);
        for (Quarn::Core::ICommand* command : commands)
            if (periods.count(command) != 0)
                command->Execute();
    }
    int GetTimerCount() const { return static_cast<int>(periods.size()); }

    std::map<Quarn::Core::ICommand*, int> periods;
    int starts = 0;
    int stops = 0;
};

}  // namespace QuarnTest
