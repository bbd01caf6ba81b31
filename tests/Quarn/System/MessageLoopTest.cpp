/*
 * Tests CMessageLoop: Invoke runs a command on the loop's thread and waits for it, Post queues a
 * command, and timers rerun commands on the loop's clock. Most tests build the loop on a
 * CFakeClock. They move time with Advance, then Settle to wait until the loop has handled that
 * move and is waiting on the clock again. Other tests check that stopping, clearing or destroying
 * the loop, a thread that cannot be created, or memory running out each release pending work and
 * answer the caller. The last tests cover a CMessageLoopThread shared through TSingletonInstance.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Carbon/Log.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Core/SingletonInstance.h"
#include "Quarn/System/CancellablePost.h"
#include "Quarn/System/CriticalSection.h"
#include "Quarn/System/Event.h"
#include "Quarn/System/MessageLoop.h"
#include "Quarn/System/MessageLoopThread.h"
#include "SystemTestSupport.h"
#include "ThreadCreationFailure.h"

using namespace Quarn;
using QuarnTest::CFakeClock;
using QuarnTest::CFunctionCommand;

namespace {

// Waits (real time, up to 10 s) until the predicate holds.
template <class Predicate>
bool Eventually(Predicate predicate)
{
    // 5000 tries at 2 ms is about 10 s. The final check after the loop counts a predicate that
    // became true during the last sleep.
    for (int i = 0; i < 5000; ++i)
    {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return predicate();
}

class MessageLoopFixture : public ::testing::Test
{
protected:
    CFakeClock clock;
    // On the fake clock, timers fire only when a test calls clock.Advance, never on real time.
    std::unique_ptr<System::CMessageLoop> loop{new System::CMessageLoop(&clock)};

    void SetUp() override { ASSERT_TRUE(loop->StartThread()); }

    // Lets the loop take in everything asked of it so far, then waits until it waits for time.
    void Settle()
    {
        // Invoke returns once the loop has run the empty command. WaitUntilIdle then waits until
        // the loop is back waiting on the clock.
        ASSERT_TRUE(loop->Invoke(new CFunctionCommand(), true));
        ASSERT_TRUE(clock.WaitUntilIdle());
    }
    void Advance(int ms)
    {
        // The Settle after moving the clock lets due timers run before the caller checks their
        // counts.
        clock.Advance(ms);
        Settle();
    }
};

// A log that commands on several threads write to.
class CLog
{
public:
    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> guard(mutex);
        entries.push_back(entry);
    }
    // Returns a copy taken under the mutex, so callers can compare it while commands keep adding.
    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return entries;
    }

private:
    std::mutex mutex;
    std::vector<std::string> entries;
};

typedef std::vector<std::string> Log;

}  // namespace

TEST_F(MessageLoopFixture, InvokeRunsOnTheLoopThreadAndDeletesAnOwnedCommand)
{
    std::atomic<int> deletions{0};
    std::atomic<bool> onLoop{false};
    // Passing true hands the command to the loop, which deletes it after the run; deletions counts
    // that.
    EXPECT_TRUE(loop->Invoke(new CFunctionCommand([&] { onLoop = loop->IsLoopThread(); }, &deletions), true));
    EXPECT_TRUE(onLoop.load());
    EXPECT_EQ(1, deletions.load());
    EXPECT_FALSE(loop->IsLoopThread());
    // A null command is refused.
    EXPECT_FALSE(loop->Invoke(nullptr, false));
}

TEST_F(MessageLoopFixture, InvokeOnTheLoopThreadRunsAtOnce)
{
    CLog log;
    loop->Invoke(new CFunctionCommand([&] {
                     log.Add("outer");
                     // This Invoke is made on the loop's own thread. It runs at once rather than
                     // being queued behind the running command, so "inner" comes before "after".
                     loop->Invoke(new CFunctionCommand([&] { log.Add("inner"); }), true);
                     log.Add("after");
                 }),
                 true);
    EXPECT_EQ((Log{"outer", "inner", "after"}), log.Get());
}

TEST_F(MessageLoopFixture, InvokeIsServedBeforeEarlierPosts)
{
    CLog log;
    System::CEvent running(false);
    System::CEvent release(false);
    loop->Post(new CFunctionCommand([&] {
                   running.Set();
                   release.Wait(-1);
               }),
               true);
    running.Wait(-1);  // the loop is busy: nothing below is taken before the release
    loop->Post(new CFunctionCommand([&] { log.Add("A"); }), true);
    loop->Post(new CFunctionCommand([&] { log.Add("B"); }), true);
    std::thread invoker([&] { loop->Invoke(new CFunctionCommand([&] { log.Add("D"); }), true); });
    // Three queued items means the two posts and the Invoke are all filed while the loop is still
    // held.
    ASSERT_TRUE(Eventually([&] { return loop->GetQueuedCount() == 3; }));
    release.Set();
    invoker.join();
    Settle();
    // D was queued last but runs first.
    EXPECT_EQ((Log{"D", "A", "B"}), log.Get());
}

TEST_F(MessageLoopFixture, ConcurrentInvokesAllRunAndReturnTrue)
{
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                if (!loop->Invoke(new CFunctionCommand([&] { ++runs; }), true))
                    ++failures;
        });
    for (std::thread& thread : threads)
        thread.join();
    // Four threads with 50 invokes each give 200 runs.
    EXPECT_EQ(200, runs.load());
    EXPECT_EQ(0, failures.load());
}

TEST_F(MessageLoopFixture, TimerFirstRunsOnePeriodAfterStart)
{
    CFunctionCommand tick;
    // The Settle after StartTimer files the timer at fake time 0. At 99 it is not due, at 100 it
    // runs, and at 200 it runs again.
    loop->StartTimer(100, &tick);
    Settle();
    Advance(99);
    EXPECT_EQ(0, tick.runs.load());
    Advance(1);
    EXPECT_EQ(1, tick.runs.load());
    Advance(100);
    EXPECT_EQ(2, tick.runs.load());
    // StopTimer takes the pointer by reference. With release false it leaves the pointer as it
    // was, as the next check shows.
    Core::ICommand* command = &tick;
    loop->StopTimer(command, false);
    EXPECT_EQ(&tick, command);
    Advance(500);
    EXPECT_EQ(2, tick.runs.load());
}

TEST(MessageLoop, TimerPeriodsConvertThroughTheClockTimebase)
{
    CFakeClock clock(125, 3);  // ticks of 41.67 ns
    System::CMessageLoop loop(&clock);
    ASSERT_TRUE(loop.StartThread());
    CFunctionCommand tick;
    // The 30 ms period has to pass through the clock's 125/3 timebase. The timer must not fire at
    // 29 ms and must fire at 30 ms.
    loop.StartTimer(30, &tick);
    loop.Invoke(new CFunctionCommand(), true);
    ASSERT_TRUE(clock.WaitUntilIdle());
    clock.Advance(29);
    loop.Invoke(new CFunctionCommand(), true);
    ASSERT_TRUE(clock.WaitUntilIdle());
    EXPECT_EQ(0, tick.runs.load());
    clock.Advance(1);
    loop.Invoke(new CFunctionCommand(), true);
    ASSERT_TRUE(clock.WaitUntilIdle());
    EXPECT_EQ(1, tick.runs.load());
    Core::ICommand* command = &tick;
    loop.StopTimer(command, false);
}

TEST_F(MessageLoopFixture, RestartingATimerReplacesItsPeriodAndTiming)
{
    CFunctionCommand tick;
    loop->StartTimer(100, &tick);
    Advance(50);
    // Restarted at fake time 50 with period 200, so it is next due at 250. Advancing to 200 passes
    // the old due times of 100 and 200 without a run, and 250 brings the first one.
    loop->StartTimer(200, &tick);
    EXPECT_EQ(1, loop->GetTimerCount());
    Settle();
    Advance(150);  // the old period would have run it
    EXPECT_EQ(0, tick.runs.load());
    Advance(50);
    EXPECT_EQ(1, tick.runs.load());
    Core::ICommand* command = &tick;
    loop->StopTimer(command, false);
}

TEST_F(MessageLoopFixture, PeriodsCountFromTheLastRunWithoutCatchUp)
{
    CFunctionCommand tick;
    loop->StartTimer(100, &tick);
    Settle();
    Advance(350);  // one late run, not three
    EXPECT_EQ(1, tick.runs.load());
    // After the late run at 350 the next is due at 450: 449 does not run it, and 450 does.
    Advance(99);
    EXPECT_EQ(1, tick.runs.load());
    Advance(1);
    EXPECT_EQ(2, tick.runs.load());
    Core::ICommand* command = &tick;
    loop->StopTimer(command, false);
}

TEST_F(MessageLoopFixture, CommandOutlastingItsPeriodRunsNextAtItsFirstDueTimeAhead)
{
    // The first run costs two and a half periods of the loop's clock.
    std::atomic<int> runs{0};
    CFunctionCommand tick([&] {
        if (++runs == 1)
            clock.Advance(250);
    });
    loop->StartTimer(100, &tick);
    Settle();
    Advance(100);  // runs from 100 to 350: due again at 400, not at once, nor for 200 and 300
    EXPECT_EQ(1, runs.load());
    Advance(49);
    EXPECT_EQ(1, runs.load());
    Advance(1);
    EXPECT_EQ(2, runs.load());
    Advance(100);
    EXPECT_EQ(3, runs.load());
    Core::ICommand* command = &tick;
    loop->StopTimer(command, false);
}

TEST_F(MessageLoopFixture, TimerCommandRunningOutOfMemoryLosesItsTimerAndIsSaidOnce)
{
    std::mutex lock;
    std::vector<std::string> logged;
    Platform::SetLogSink([&](const char* line) {
        std::lock_guard<std::mutex> guard(lock);
        logged.push_back(line);
    });
    // The first run throws bad_alloc. The loop drops that timer and logs once, while the other
    // timer goes on: after three 10 ms steps, one run against three, and one timer left.
    CFunctionCommand failing([] { throw std::bad_alloc(); });
    CFunctionCommand other;
    loop->StartTimer(10, &failing);
    loop->StartTimer(10, &other);
    Settle();
    for (int i = 0; i < 3; ++i)
        Advance(10);
    EXPECT_EQ(1, failing.runs.load());
    EXPECT_EQ(3, other.runs.load());
    EXPECT_EQ(1, loop->GetTimerCount());
    // Its owner stops it as ever, with nothing left to stop.
    Core::ICommand* command = &failing;
    // Stopping a timer the loop already dropped needs no special handling by its owner.
    loop->StopTimer(command, false);
    command = &other;
    loop->StopTimer(command, false);
    Platform::SetLogSink(nullptr);
    EXPECT_EQ((std::vector<std::string>{"Out of memory: a timer's work was stopped."}), logged);
}

TEST_F(MessageLoopFixture, StopTimerWithReleaseDeletesACommandWithoutTimer)
{
    std::atomic<int> deletions{0};
    // This command was never started as a timer. Release true still deletes it and sets the
    // pointer to null.
    Core::ICommand* command = new CFunctionCommand({}, &deletions);
    loop->StopTimer(command, true);
    EXPECT_EQ(nullptr, command);
    EXPECT_EQ(1, deletions.load());
}

TEST_F(MessageLoopFixture, IdleLoopWaitsWithoutTimeLimit)
{
    Settle();
    // With no timer the loop waits on its clock without a time limit; once a timer exists, the
    // wait gets a deadline.
    EXPECT_TRUE(clock.IsWaitingWithoutLimit());
    CFunctionCommand tick;
    loop->StartTimer(100, &tick);
    Settle();
    EXPECT_FALSE(clock.IsWaitingWithoutLimit());
    Core::ICommand* command = &tick;
    loop->StopTimer(command, false);
}

TEST_F(MessageLoopFixture, TimerCommandStoppingAndDeletingItself)
{
    std::atomic<int> runs{0}, deletions{0};
    // A helper whose run stops its own timer and deletes it, as the run and deletion counts below
    // show.
    auto* command = new QuarnTest::CSelfStoppingCommand(loop.get(), &runs, &deletions);
    loop->StartTimer(10, command);
    Settle();
    Advance(10);
    EXPECT_EQ(1, runs.load());
    EXPECT_EQ(1, deletions.load());
    EXPECT_EQ(0, loop->GetTimerCount());
    Advance(100);  // nothing left to run
    EXPECT_EQ(1, runs.load());
}

TEST_F(MessageLoopFixture, TimerCommandStoppingItselfThroughTheSerializer)
{
    // The last client going away stops the serializer's own loop timer from inside its tick.
    std::atomic<int> runs{0}, deletions{0};
    auto* client = new QuarnTest::CSelfStoppingCommand(loop->GetTimerProvider(), &runs, &deletions);
    // The provider's StartTimer is called inside an Invoke, so it runs on the loop's thread. The
    // provider then holds one loop timer for its client.
    loop->Invoke(new CFunctionCommand([&] { loop->GetTimerProvider()->StartTimer(20, client); }), true);
    EXPECT_EQ(1, loop->GetTimerCount());
    Settle();
    Advance(20);
    EXPECT_EQ(1, runs.load());
    EXPECT_EQ(1, deletions.load());
    EXPECT_EQ(0, loop->GetTimerCount());
    // -1 shared period once no client is left.
    EXPECT_EQ(-1, loop->GetTimerProvider()->GetSharedPeriod());
    Advance(100);
    EXPECT_EQ(1, runs.load());
}

TEST_F(MessageLoopFixture, SerializerClientsRunOnTheLoopThread)
{
    std::atomic<int> onLoop{0};
    CFunctionCommand fast([&] { onLoop += loop->IsLoopThread() ? 1 : 0; });
    CFunctionCommand slow;
    loop->Invoke(new CFunctionCommand([&] {
                     loop->GetTimerProvider()->StartTimer(30, &fast);
                     loop->GetTimerProvider()->StartTimer(50, &slow);
                 }),
                 true);
    Settle();
    for (int i = 0; i < 15; ++i)
        Advance(10);
    // In 10 ms steps up to 150 ms, the 30 ms client runs at 30, 60, 90, 120 and 150 (5 runs) and
    // the 50 ms client at 50, 100 and 150 (3 runs).
    EXPECT_EQ(5, fast.runs.load());
    EXPECT_EQ(5, onLoop.load());
    EXPECT_EQ(3, slow.runs.load());
    // The clients are stopped through an Invoke, so the provider is changed only on the loop's
    // thread.
    loop->Invoke(new CFunctionCommand([&] {
                     Core::ICommand* a = &fast;
                     Core::ICommand* b = &slow;
                     loop->GetTimerProvider()->StopTimer(a, false);
                     loop->GetTimerProvider()->StopTimer(b, false);
                 }),
                 true);
    EXPECT_EQ(0, loop->GetTimerCount());
}

TEST_F(MessageLoopFixture, StopTimerFromAnotherThreadWaitsForTheRunningTick)
{
    System::CEvent entered(false);
    System::CEvent release(false);
    CFunctionCommand tick([&] {
        entered.Set();
        release.Wait(-1);
    });
    loop->StartTimer(10, &tick);
    Settle();
    // The clock is advanced without Settle, because Settle's Invoke would block behind the tick
    // until release.
    clock.Advance(10);
    entered.Wait(-1);
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        Core::ICommand* command = &tick;
        loop->StopTimer(command, false);
        stopped = true;
    });
    // The sleep gives the stopper time to reach StopTimer; it must still be blocked while the tick
    // runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(stopped.load());
    release.Set();
    stopper.join();
    EXPECT_EQ(0, loop->GetTimerCount());
    Advance(100);
    EXPECT_EQ(1, tick.runs.load());
}

TEST_F(MessageLoopFixture, StopThreadFromALoopCommandEndsTheLoopAfterIt)
{
    CLog log;
    loop->Post(new CFunctionCommand([&] {
                   // StopThread called from a loop command returns, so the command finishes and
                   // logs before the loop ends.
                   loop->StopThread();
                   log.Add("stopping");
               }),
               true);
    ASSERT_TRUE(Eventually([&] { return !loop->IsStarted(); }));
    EXPECT_EQ((Log{"stopping"}), log.Get());
    // Later posts wait for the next start.
    loop->Post(new CFunctionCommand([&] { log.Add("after restart"); }), true);
    // A post made while the loop is stopped stays queued until the next start.
    EXPECT_EQ(1, loop->GetQueuedCount());
    ASSERT_TRUE(loop->StartThread());
    Settle();
    EXPECT_EQ((Log{"stopping", "after restart"}), log.Get());
}

TEST_F(MessageLoopFixture, TimersSurviveAStopAndCountTheStoppedTime)
{
    CFunctionCommand tick;
    loop->StartTimer(100, &tick);
    Settle();
    loop->StopThread();
    EXPECT_FALSE(loop->IsStarted());
    // Time that passes while the loop is stopped still counts. At 150 the timer is past its due
    // time of 100 and runs once after the restart.
    clock.Advance(150);
    EXPECT_EQ(0, tick.runs.load());
    ASSERT_TRUE(loop->StartThread());
    Settle();
    EXPECT_EQ(1, tick.runs.load());
    Core::ICommand* command = &tick;
    loop->StopTimer(command, false);
}

TEST(MessageLoop, DestroyingReleasesOwnedPostedCommandsUnrun)
{
    std::atomic<int> deletions{0};
    CFunctionCommand* posted = new CFunctionCommand({}, &deletions);
    CFunctionCommand timerCommand;
    {
        CFakeClock clock;
        System::CMessageLoop loop(&clock);
        loop.Post(posted, true);
        // The timer's command is borrowed. It is neither run (no thread) nor deleted when the loop
        // goes.
        loop.StartTimer(10, &timerCommand);  // timer commands are not deleted
    }
    EXPECT_EQ(1, deletions.load());
    EXPECT_EQ(0, timerCommand.runs.load());
}

TEST(MessageLoop, InvokeOnALoopThatDoesNotRunFailsAtOnce)
{
    std::atomic<int> deletions{0};
    CFakeClock clock;
    System::CMessageLoop loop(&clock);
    CFunctionCommand* command = new CFunctionCommand({}, &deletions);
    // With no thread running, Invoke fails at once. It deletes an owned command and leaves a
    // borrowed one unrun.
    EXPECT_FALSE(loop.Invoke(command, true));
    EXPECT_EQ(1, deletions.load());
    CFunctionCommand borrowed;
    EXPECT_FALSE(loop.Invoke(&borrowed, false));
    EXPECT_EQ(0, borrowed.runs.load());
}

namespace {

// A loop busy with a command that waits for a signal, and another thread whose Invoke is
// queued behind it.
class PendingInvoke : public ::testing::Test
{
protected:
    CFakeClock clock;
    std::unique_ptr<System::CMessageLoop> loop{new System::CMessageLoop(&clock)};
    System::CEvent blockerRunning{false};
    System::CEvent releaseBlocker{false};
    std::atomic<int> deletions{0};
    CFunctionCommand* invoked = nullptr;
    std::atomic<int> invokeResult{-1};
    std::thread invoker;

    void SetUp() override
    {
        ASSERT_TRUE(loop->StartThread());
        loop->Post(new CFunctionCommand([this] {
                       blockerRunning.Set();
                       releaseBlocker.Wait(-1);
                   }),
                   true);
        blockerRunning.Wait(-1);
        invoked = new CFunctionCommand({}, &deletions);
        // This Invoke is queued behind the blocker, so invokeResult stays -1 until the loop
        // answers.
        invoker = std::thread([this] { invokeResult = loop->Invoke(invoked, true) ? 1 : 0; });
        // One queued item means the Invoke is filed before the test body clears, stops or destroys
        // the loop.
        ASSERT_TRUE(Eventually([this] { return loop->GetQueuedCount() == 1; }));
    }
    void TearDown() override
    {
        // Releasing the blocker first lets the loop thread and the invoker finish before the join.
        releaseBlocker.Set();
        if (invoker.joinable())
            invoker.join();
        loop.reset();  // the blocker may still be leaving its wait on releaseBlocker
    }
};

}  // namespace

TEST_F(PendingInvoke, ClearingTheLoopReleasesTheCallerWithFailure)
{
    // Clear drops the queued Invoke: its owned command is deleted unrun, and the waiting caller
    // gets false.
    loop->Clear();
    invoker.join();
    EXPECT_EQ(0, invokeResult.load());
    EXPECT_EQ(1, deletions.load());  // released unrun
}

TEST_F(PendingInvoke, StoppingTheLoopReleasesTheCallerWithFailure)
{
    // StopThread waits for the blocker, so it runs on its own thread. IsRunning turning false
    // shows the stop has begun before the blocker is released.
    std::thread stopper([this] { loop->StopThread(); });
    ASSERT_TRUE(Eventually([this] { return !loop->IsRunning(); }));
    releaseBlocker.Set();
    stopper.join();
    invoker.join();
    EXPECT_EQ(0, invokeResult.load());
    EXPECT_EQ(1, deletions.load());
}

TEST_F(PendingInvoke, DestroyingTheLoopReleasesTheCallerWithFailure)
{
    System::CMessageLoop* raw = loop.get();
    // loop.reset() blocks in the destructor until the blocker returns. This thread releases the
    // blocker once the loop stops running.
    std::thread releaser([this, raw] {
        Eventually([raw] { return !raw->IsRunning(); });
        releaseBlocker.Set();
    });
    loop.reset();
    releaser.join();
    invoker.join();
    EXPECT_EQ(0, invokeResult.load());
    EXPECT_EQ(1, deletions.load());
}

namespace {

// A fake clock that holds the loop's first wait at a gate before it looks at the wake-up
// event, so that a test can signal the event twice before the loop takes the signal.
class CGatedClock : public CFakeClock
{
public:
    // exchange lets only the very first Wait stop at the gate; every later wait goes straight on.
    bool Wait(System::CWaitableEvent& event, int timeoutMs, uint64_t sinceTicks) override
    {
        if (!passedGate.exchange(true))
        {
            atGate.Set();
            gate.Wait(-1);
        }
        return CFakeClock::Wait(event, timeoutMs, sinceTicks);
    }
    std::atomic<bool> passedGate{false};
    System::CEvent atGate{false};
    System::CEvent gate{false};
};

}  // namespace

TEST(MessageLoop, CommandLeftQueuedByAStopRunsAfterTheNextStart)
{
    CGatedClock clock;
    System::CMessageLoop loop(&clock);
    ASSERT_TRUE(loop.StartThread());
    clock.atGate.Wait(-1);
    // The post and the stop both wake the loop before it waits: one signal for the two.
    CFunctionCommand posted;
    loop.Post(&posted, false);
    std::thread stopper([&] { loop.StopThread(); });
    ASSERT_TRUE(Eventually([&] { return !loop.IsRunning(); }));
    // Opening the gate lets the loop see a single signal. It takes that as the stop and ends
    // without running the post.
    clock.gate.Set();
    stopper.join();
    EXPECT_EQ(0, posted.runs.load());
    // The post is still queued and runs after the restart.
    EXPECT_EQ(1, loop.GetQueuedCount());

    ASSERT_TRUE(loop.StartThread());
    EXPECT_TRUE(Eventually([&] { return posted.runs.load() == 1; }));
}

TEST(MessageLoop, StartThreadReportsAThreadThatCannotBeCreated)
{
    CFakeClock clock;
    System::CMessageLoop loop(&clock);
    std::atomic<int> deletions{0};
    CFunctionCommand posted;
    {
        // While this object lives, StartThread fails, as the check below shows.
        QuarnTest::CThreadCreationFailure failure;
        EXPECT_FALSE(loop.StartThread());
    }
    EXPECT_FALSE(loop.IsStarted());
    // With no thread, Invoke refuses and deletes its owned command, while Post still accepts and
    // queues a borrowed one.
    EXPECT_FALSE(loop.Invoke(new CFunctionCommand({}, &deletions), true));
    EXPECT_EQ(1, deletions.load());
    EXPECT_TRUE(loop.Post(&posted, false));
    System::CEvent done(false);
    loop.Post(new CFunctionCommand([&] { done.Set(); }), true);
    ASSERT_TRUE(loop.StartThread());
    done.Wait(-1);  // posts run in order
    EXPECT_EQ(1, posted.runs.load());
}

TEST(MessageLoop, RealTimeTimerRunsRepeatedly)
{
    // Real clock, wide margins: a 20 ms timer runs several times within two seconds.
    System::CMessageLoop loop;
    ASSERT_TRUE(loop.StartThread());
    std::atomic<int> runs{0};
    System::CEvent thirdRun(false);
    CFunctionCommand tick([&] {
        if (++runs == 3)
            thirdRun.Set();
    });
    const auto start = std::chrono::steady_clock::now();
    loop.StartTimer(20, &tick);
    // Waits at most 5 s for the third run. Three 20 ms periods take at least 60 ms, so the 50 ms
    // floor leaves some margin.
    thirdRun.Wait(5000);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    Core::ICommand* command = &tick;
    loop.StopTimer(command, false);
    EXPECT_GE(runs.load(), 3);
    EXPECT_GE(elapsed, std::chrono::milliseconds(50));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

// Memory running out on the loop's thread stops only the piece of work it hits: the loop files a
// due timer without allocating, so the timer goes on ticking, and a queued command that runs out
// is dropped (its Invoke answers false), said once; the loop goes on with the next.
TEST(MessageLoop, MemoryRunningOutOnItsThreadStopsOnlyTheCommandItHits)
{
    std::mutex lock;
    std::vector<std::string> logged;
    Platform::SetLogSink([&](const char* line) {
        std::lock_guard<std::mutex> guard(lock);
        logged.push_back(line);
    });
    System::CMessageLoop loop;
    ASSERT_TRUE(loop.StartThread());
    CFunctionCommand tick;
    std::vector<int> kept;
    {
        // Every allocation of the loop's thread would fail from the first on.
        Testing::CAllocationFailure failure(1, Testing::CAllocationFailure::eOtherThreads);
        loop.StartTimer(1, &tick);
        ASSERT_TRUE(Eventually([&] { return tick.runs.load() >= 3; }));
        // Three ticks with no failed allocation show that filing a due timer allocates nothing on
        // the loop's thread.
        EXPECT_FALSE(failure.HasFailed());
        // The command's push_back on the loop's thread is the allocation that fails. The command
        // is dropped, so kept never gets 1, and Invoke answers false.
        EXPECT_FALSE(loop.Invoke(new CFunctionCommand([&] { kept.push_back(1); }), true));
        EXPECT_TRUE(failure.HasFailed());
        // With the failure disarmed, the timer is expected to go on ticking and the next Invoke to
        // run.
        failure.Disarm();
        const int ticked = tick.runs.load();
        EXPECT_TRUE(Eventually([&] { return tick.runs.load() >= ticked + 3; }));
        EXPECT_TRUE(loop.Invoke(new CFunctionCommand([&] { kept.push_back(2); }), true));
    }
    Core::ICommand* command = &tick;
    loop.StopTimer(command, false);
    Platform::SetLogSink(nullptr);
    EXPECT_EQ(std::vector<int>{2}, kept);
    EXPECT_EQ((std::vector<std::string>{"Out of memory: a command on a worker thread was stopped."}), logged);
}

// A command that cannot be queued for want of memory is refused at once, and an owned one is
// released: nothing is left for the loop to run or to leak.
// A posted command needs an entry of the queue; a caller waiting in Invoke is filed on its own
// stack, so that a teardown handing its last work to a loop (an unload) reaches it however short
// memory is.
TEST(MessageLoop, ACommandThatCannotBeQueuedIsRefusedAndReleasedAndAnInvokeNeedsNoMemory)
{
    Platform::SetLogSink([](const char*) {});
    System::CMessageLoop loop;
    ASSERT_TRUE(loop.StartThread());
    std::atomic<int> deletions{0};
    CFunctionCommand* posted = new CFunctionCommand({}, &deletions);
    {
        // The first allocation fails. Post needs a queue entry, so it is refused and the owned
        // command is deleted.
        Testing::CAllocationFailure failure(1);
        EXPECT_FALSE(loop.Post(posted, true));
    }
    EXPECT_EQ(1, deletions.load());
    EXPECT_EQ(0, loop.GetQueuedCount());

    bool ran = false;
    // A borrowed command on the stack. With failure armed, this Invoke has to allocate nothing to
    // succeed.
    System::TCallCommand<std::function<void()>> invoked([&] { ran = true; });
    {
        Testing::CAllocationFailure failure(1);
        EXPECT_TRUE(loop.Invoke(&invoked, false));
        EXPECT_FALSE(failure.HasFailed());
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(0, loop.GetQueuedCount());
    Platform::SetLogSink(nullptr);
}

TEST(MessageLoopThread, SharedByItsHoldersAndDeletedWithTheLast)
{
    // The first GetInstance gives a started loop thread, and both holders share that instance.
    // PeekInstance reports the current instance and is null once the last holder is gone.
    typedef Core::TSingletonInstance<System::CMessageLoopThread, System::CCriticalSection> CHolder;
    auto first = std::make_unique<CHolder>();
    auto second = std::make_unique<CHolder>();
    System::CMessageLoopThread* loop = first->GetInstance();
    ASSERT_NE(nullptr, loop);
    EXPECT_TRUE(loop->IsStarted());
    EXPECT_EQ(loop, second->GetInstance());
    std::atomic<bool> onLoop{false};
    EXPECT_TRUE(loop->Invoke(new CFunctionCommand([&] { onLoop = loop->IsLoopThread(); }), true));
    EXPECT_TRUE(onLoop.load());
    first.reset();
    EXPECT_EQ(loop, CHolder::PeekInstance());
    second.reset();
    EXPECT_EQ(nullptr, CHolder::PeekInstance());
}

TEST(MessageLoopThread, HoldersOnTwoThreadsAcquireAndReleaseSafely)
{
    typedef Core::TSingletonInstance<System::CMessageLoopThread, System::CCriticalSection> CHolder;
    std::atomic<int> failures{0};
    std::thread threads[2];
    for (std::thread& thread : threads)
        thread = std::thread([&] {
            for (int i = 0; i < 20; ++i)
            {
                // Each pass takes and drops a holder, so the shared instance may be created and
                // deleted many times while the other thread does the same.
                CHolder holder;
                System::CMessageLoopThread* loop = holder.GetInstance();
                if (loop == nullptr || !loop->Invoke(new CFunctionCommand(), true))
                    ++failures;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(nullptr, CHolder::PeekInstance());
}
