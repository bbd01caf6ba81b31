/*
 * Exercises COSXThreadInvoker, which hands commands to a thread's run loop, and COSXTimerProvider,
 * which runs commands periodically on a run loop. CFunctionCommand wraps a lambda and counts its
 * own deletions through a shared atomic, so a test can check that an owned command is deleted
 * exactly once whether it ran, was cancelled or was refused. CGuiThread starts a worker whose run
 * loop is pumped only while its pumping flag is set, so tests can queue calls that cannot run yet.
 * The timer tests install a manual clock and run the current thread's run loop for fixed spans,
 * then count the ticks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Platform/Carbon/Log.h"
#include "Platform/CoreFoundation/Clock.h"
#include "Quarn/GUI/OSX/OSXThreadInvoker.h"
#include "Quarn/GUI/OSX/OSXTimerProvider.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;

// Test command that runs a stored function and, when given a counter, increments it on
// destruction, so the count shows whether an owner deleted it.
class CFunctionCommand : public Core::ICommand
{
public:
    CFunctionCommand(std::function<void()> function, std::atomic<int>* deletions = nullptr)
        : function(std::move(function)), deletions(deletions)
    {}
    ~CFunctionCommand() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }
    void Execute() override { function(); }

private:
    std::function<void()> function;
    // May be null, and then destruction is not counted; otherwise the counter must outlive the
    // command.
    std::atomic<int>* deletions;
};

// A thread with a run loop that runs while pumping is on, standing in for the GUI thread.
class CGuiThread
{
public:
    // Pumping can start later; it never stops in the middle of a run.
    explicit CGuiThread(bool pump = true) : pumping(pump)
    {
        // The promise hands the worker's NSThread back to the constructor. `made` is a local
        // captured by reference, which works only because ready.get() blocks until the worker has
        // called set_value.
        std::promise<id> made;
        std::future<id> ready = made.get_future();
        worker = std::thread([this, &made] {
            made.set_value(NSThread_currentThread());
            // Checks quit on every pass. Each CFRunLoopRunInMode call returns after at most 2 ms,
            // so End is noticed quickly. While pumping is off the loop only sleeps, and queued
            // run-loop work stays pending.
            while (!quit.load())
            {
                if (pumping.load())
                    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.002, false);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        thread = ready.get();
    }
    ~CGuiThread() { End(); }
    // Safe to call twice, because the second call finds the worker no longer joinable. Tests call
    // it directly when they need the thread gone while an invoker still names it.
    void End()
    {
        quit.store(true);
        if (worker.joinable())
            worker.join();
    }

    // After End this still holds the id of a thread that has exited, which invokers must refuse.
    id thread = nullptr;  // valid while the thread runs
    std::thread worker;
    // Read on every loop pass, so another thread can set it to start draining queued work.
    std::atomic<bool> pumping;
    std::atomic<bool> quit{false};
};

TEST(OSXThreadInvoker, CallsRunOnTheGuiThreadAndInvokeWaitsForThem)
{
    CGuiThread gui;
    COSXThreadInvoker invoker(gui.thread);
    std::atomic<int> deletions{0};
    std::thread::id ranOn;
    // The second argument gives the invoker ownership. Invoke returns only after the command has
    // run on the worker and been deleted, so both checks below hold at once.
    EXPECT_TRUE(invoker.Invoke(new CFunctionCommand([&] { ranOn = std::this_thread::get_id(); }, &deletions), true));
    EXPECT_EQ(ranOn, gui.worker.get_id());
    EXPECT_EQ(deletions.load(), 1);

    // Invoke on the invoker's own thread runs before it returns.
    std::vector<int> order;
    std::promise<void> done;
    // Post does not wait, so the promise tells the test when the outer call is finished. The inner
    // Invoke runs on the GUI thread itself and must execute inline: the order 1, 2, 3 shows it did
    // not queue and wait for itself.
    invoker.Post(new CFunctionCommand([&] {
                     order.push_back(1);
                     invoker.Invoke(new CFunctionCommand([&] { order.push_back(2); }), true);
                     order.push_back(3);
                     done.set_value();
                 }),
                 true);
    done.get_future().wait();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    // A command not owned is left to its caller.
    CFunctionCommand kept([] {}, &deletions);
    EXPECT_TRUE(invoker.Invoke(&kept, false));
    EXPECT_EQ(deletions.load(), 1);
}

TEST(OSXThreadInvoker, RefusesWithoutALiveThread)
{
    std::atomic<int> deletions{0};
    std::atomic<int> runs{0};
    COSXThreadInvoker none(nullptr);
    // A refused owned command is still deleted and never run. Posting nullptr adds no deletion, so
    // the count is 2 here, and 5 after the three later refusals.
    EXPECT_FALSE(none.Post(new CFunctionCommand([&] { ++runs; }, &deletions), true));
    EXPECT_FALSE(none.Invoke(new CFunctionCommand([&] { ++runs; }, &deletions), true));
    EXPECT_FALSE(none.Post(nullptr, true));
    EXPECT_EQ(deletions.load(), 2);

    CGuiThread gui;
    COSXThreadInvoker invoker(gui.thread);
    // Detaching refuses work until SetThread attaches a thread again.
    invoker.SetThread(nullptr);
    EXPECT_FALSE(invoker.Post(new CFunctionCommand([&] { ++runs; }, &deletions), true));
    invoker.SetThread(gui.thread);
    gui.End();  // the GUI thread has gone away
    EXPECT_FALSE(invoker.Invoke(new CFunctionCommand([&] { ++runs; }, &deletions), true));
    EXPECT_FALSE(invoker.Post(new CFunctionCommand([&] { ++runs; }, &deletions), true));
    EXPECT_EQ(deletions.load(), 5);
    EXPECT_EQ(runs.load(), 0);
}

// The GUI thread never pumps, so the command cannot run. Ending that thread while the caller waits
// must release Invoke, and the owned command is then deleted without running.
TEST(OSXThreadInvoker, AWaitingInvokeReturnsWhenTheGuiThreadEndsUnpumped)
{
    CGuiThread gui(false);
    std::atomic<int> deletions{0};
    std::atomic<int> runs{0};
    {
        COSXThreadInvoker invoker(gui.thread);
        std::thread caller([&] { invoker.Invoke(new CFunctionCommand([&] { ++runs; }, &deletions), true); });
        // Timing-based: this gives the caller time to enter its wait before the thread ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gui.End();
        caller.join();
    }
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(deletions.load(), 1);
}

TEST(OSXThreadInvoker, CancelledCallsNeverRunAndAreDeletedOnce)
{
    CGuiThread gui(false);
    std::atomic<int> deletions{0};
    std::atomic<int> runs{0};
    COSXThreadInvoker invoker(gui.thread);
    // Nothing pumps, so all five stay queued. CancelAll deletes them at once, before they run.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(invoker.Post(new CFunctionCommand([&] { ++runs; }, &deletions), true));
    invoker.CancelAll();
    EXPECT_EQ(deletions.load(), 5);
    gui.pumping.store(true);
    // Once pumping starts, the cancelled entries leave the run loop and run nothing. Only this
    // command runs, so runs is 1 and deletions 6.
    EXPECT_TRUE(invoker.Invoke(new CFunctionCommand([&] { ++runs; }, &deletions), true));  // drains the queue
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(deletions.load(), 6);
}

TEST(OSXThreadInvoker, CancellingWaitsForTheRunningCallWhilePostingDoesNot)
{
    CGuiThread gui;
    auto invoker = std::make_unique<COSXThreadInvoker>(gui.thread);
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> finished{false};
    // Runs on the GUI thread and blocks there until release, keeping a call in progress.
    invoker->Post(new CFunctionCommand([&] {
                      started.set_value();
                      released.wait();
                      finished.store(true);
                  }),
                  true);
    started.get_future().wait();

    // While a call runs (holding the run lock), posting takes only the set lock.
    std::atomic<int> runs{0};
    // Posting succeeds even while the first call is blocked.
    EXPECT_TRUE(invoker->Post(new CFunctionCommand([&] { ++runs; }), true));

    std::atomic<bool> cancelled{false};
    // Destroying the invoker on another thread must block until the running call returns, so
    // `cancelled` stays false through the 20 ms sleep.
    std::thread owner([&] {
        invoker.reset();  // the owner goes away: cancels, waiting for the running call
        cancelled.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(cancelled.load());
    // Lets the running call finish, after which the destructor can complete.
    release.set_value();
    owner.join();
    EXPECT_TRUE(finished.load());
    // The call posted behind it comes out of the run loop after the invoker is gone: nothing runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(runs.load(), 0);
}

TEST(OSXThreadInvoker, NoCommandRunsAfterItsOwnerIsGone)
{
    CGuiThread gui;
    // Twenty rounds, because a late run would show up only in some interleavings.
    for (int round = 0; round < 20; ++round)
    {
        std::atomic<bool> ownerAlive{true};
        std::atomic<int> lateRuns{0};
        {
            COSXThreadInvoker invoker(gui.thread);
            // Posts 50 calls while the GUI thread pumps, so some calls may still be queued when
            // the invoker is torn down.
            std::thread poster([&] {
                for (int i = 0; i < 50; ++i)
                    invoker.Post(new CFunctionCommand([&] {
                                     if (!ownerAlive.load())
                                         ++lateRuns;
                                 }),
                                 true);
            });
            poster.join();
            invoker.SetThread(nullptr);
            invoker.CancelAll();
            // Cleared only after SetThread(nullptr) and CancelAll return, so any call that sees
            // false ran after cancellation, which the test forbids.
            ownerAlive.store(false);
        }
        // Gives the GUI thread time to drain leftover run-loop entries before the check.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(lateRuns.load(), 0);
    }
}

TEST(OSXTimerProvider, TicksEveryPeriodOnTheRunLoop)
{
    // The clock starts at 1000 s, and each tick records its offset from that.
    Platform::CManualClock clock(1000.0);
    Platform::SetClock(&clock);
    std::vector<double> ticks;
    CFunctionCommand tick([&] { ticks.push_back(CFAbsoluteTimeGetCurrent() - 1000.0); });
    std::atomic<int> deletions{0};
    {
        COSXTimerProvider timers(CFRunLoopGetCurrent());
        timers.StartTimer(100, &tick);
        clock.Advance(0.05);
        // Restarting at 0.05 with a 100 ms period gives ticks at 0.15, 0.25 and 0.35. The 0.36 s
        // run ends before 0.45, and a surviving first timer would have added ticks at 0.1 and so
        // on.
        timers.StartTimer(100, &tick);  // restarted: one timer, from now
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.36, false);
        ASSERT_EQ(ticks.size(), 3u);
        EXPECT_NEAR(ticks[0], 0.15, 1e-9);
        EXPECT_NEAR(ticks[1], 0.25, 1e-9);
        EXPECT_NEAR(ticks[2], 0.35, 1e-9);

        Core::ICommand* stopped = &tick;
        // StopTimer takes the pointer by reference. A command it does not own is left untouched,
        // while an owned one is deleted and the pointer set to null.
        timers.StopTimer(stopped, false);
        EXPECT_EQ(stopped, &tick);
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.5, false);
        EXPECT_EQ(ticks.size(), 3u);

        Core::ICommand* owned = new CFunctionCommand([] {}, &deletions);
        timers.StopTimer(owned, true);  // no timer: deleted all the same
        EXPECT_EQ(owned, nullptr);
        EXPECT_EQ(deletions.load(), 1);

        timers.StartTimer(50, &tick);
        // A provider with no run loop accepts StartTimer and does nothing.
        COSXTimerProvider none(nullptr);
        none.StartTimer(50, &tick);
    }
    // The provider removed its timers when it went.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.5, false);
    EXPECT_EQ(ticks.size(), 3u);
    // Restores the global clock so later tests are not left on the manual one.
    Platform::SetClock(nullptr);
}

TEST(OSXTimerProvider, CommandRunningOutOfMemoryLosesItsTimerAndTheRunGoesOn)
{
    Platform::CManualClock clock(1000.0);
    Platform::SetClock(&clock);
    std::vector<std::string> logged;
    // Captures log lines. It is reset before `logged` goes out of scope.
    Platform::SetLogSink([&](const char* line) { logged.push_back(line); });
    int failures = 0;
    int others = 0;
    CFunctionCommand failing([&] {
        ++failures;
        throw std::bad_alloc();
    });
    CFunctionCommand other([&] { ++others; });
    {
        COSXTimerProvider timers(CFRunLoopGetCurrent());
        timers.StartTimer(100, &failing);
        timers.StartTimer(100, &other);
        // The failing command throws at its first tick: the provider drops that timer and logs
        // once, while the other timer keeps ticking at 0.1, 0.2 and 0.3.
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.35, false);
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(others, 3);
        // Its owner stops it as ever.
        Core::ICommand* command = &failing;
        // Stopping a timer that was already dropped is still accepted.
        timers.StopTimer(command, false);
    }
    Platform::SetLogSink(nullptr);
    Platform::SetClock(nullptr);
    EXPECT_EQ((std::vector<std::string>{"Out of memory: a timer's work was stopped."}), logged);
}

}  // namespace
