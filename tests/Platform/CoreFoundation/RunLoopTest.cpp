#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "Platform/CoreFoundation/Clock.h"
#include "Platform/CoreFoundation/RunLoop.h"

namespace {

class RunLoopFixture : public ::testing::Test
{
protected:
    void SetUp() override { Platform::SetClock(&clock); }
    void TearDown() override
    {
        for (CFRunLoopTimerRef timer : timers)
        {
            CFRunLoopTimerInvalidate(timer);
            CFRelease(timer);
        }
        Platform::SetClock(nullptr);
    }

    static void Record(CFRunLoopTimerRef, void* info)
    {
        auto* self = static_cast<RunLoopFixture*>(info);
        self->fired.push_back(self->clock.Now());
    }

    CFRunLoopTimerRef AddTimer(CFAbsoluteTime fireDate, CFTimeInterval interval,
                               CFStringRef mode = kCFRunLoopDefaultMode)
    {
        CFRunLoopTimerContext context = {0, this, nullptr, nullptr, nullptr};
        CFRunLoopTimerRef timer =
            CFRunLoopTimerCreate(kCFAllocatorDefault, fireDate, interval, 0, 0, &RunLoopFixture::Record, &context);
        CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, mode);
        timers.push_back(timer);
        return timer;
    }

    Platform::CManualClock clock{1000.0};
    std::vector<CFAbsoluteTime> fired;
    std::vector<CFRunLoopTimerRef> timers;
};

TEST_F(RunLoopFixture, AbsoluteTimeAndTimersFollowTheClock)
{
    EXPECT_EQ(CFAbsoluteTimeGetCurrent(), 1000.0);
    CFRunLoopTimerRef timer = AddTimer(1000.5, 0.5);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut);
    EXPECT_TRUE(fired.empty());
    clock.Advance(0.5);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(CFRunLoopTimerGetNextFireDate(timer), 1001.0);
    // Missed due times are skipped: one tick, then the next due time after now.
    clock.Advance(1.7);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_EQ(CFRunLoopTimerGetNextFireDate(timer), 1002.5);
    // A run with a time limit moves the manual clock through every due time up to its end.
    fired.clear();
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 2.0, false), kCFRunLoopRunTimedOut);
    EXPECT_EQ(fired, (std::vector<CFAbsoluteTime>{1002.5, 1003.0, 1003.5, 1004.0}));
    EXPECT_DOUBLE_EQ(clock.Now(), 1004.2);
}

TEST_F(RunLoopFixture, OneShotTimersFireOnceAndInvalidTimersNever)
{
    CFRunLoopTimerRef once = AddTimer(1001.0, 0);
    CFRunLoopTimerRef cancelled = AddTimer(1001.0, 1.0);
    CFRunLoopTimerInvalidate(cancelled);
    EXPECT_FALSE(CFRunLoopTimerIsValid(cancelled));
    EXPECT_FALSE(CFRunLoopContainsTimer(CFRunLoopGetCurrent(), cancelled, kCFRunLoopDefaultMode));
    clock.Advance(5);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    clock.Advance(5);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_FALSE(CFRunLoopTimerIsValid(once));
    // An invalid timer cannot be added again.
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), cancelled, kCFRunLoopDefaultMode);
    EXPECT_FALSE(CFRunLoopContainsTimer(CFRunLoopGetCurrent(), cancelled, kCFRunLoopDefaultMode));
}

TEST_F(RunLoopFixture, TimersFireOnlyInTheirModes)
{
    CFStringRef modal = CFSTR("ModalMode");
    AddTimer(1001.0, 1.0, modal);
    AddTimer(1001.0, 1.0, kCFRunLoopCommonModes);
    clock.Advance(1);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(fired.size(), 1u);  // the common-modes timer
    CFRunLoopRunInMode(modal, 0, false);
    EXPECT_EQ(fired.size(), 2u);
    CFRunLoopRemoveTimer(CFRunLoopGetCurrent(), timers[0], modal);
    EXPECT_FALSE(CFRunLoopContainsTimer(CFRunLoopGetCurrent(), timers[0], modal));
    clock.Advance(1);
    CFRunLoopRunInMode(modal, 0, false);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(RunLoopFixture, TimerInvalidatingItselfInItsCallout)
{
    struct CState
    {
        int calls = 0;
    } state;
    CFRunLoopTimerContext context = {0, &state, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
        kCFAllocatorDefault, 1000.0, 1.0, 0, 0,
        [](CFRunLoopTimerRef self, void* info) {
            ++static_cast<CState*>(info)->calls;
            CFRunLoopTimerInvalidate(self);
        },
        &context);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
    CFRelease(timer);  // the loop holds it until it is invalidated
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 3.0, false);
    EXPECT_EQ(state.calls, 1);
}

// Work that costs more than the period: each callout moves the clock on by its cost, as real
// work would move the system clock, for a bounded number of calls (so that a loop that fired
// once per missed period, or never looked at its deadline, ends and fails rather than hangs).
struct CCostlyWork
{
    CCostlyWork(Platform::CManualClock* clock, CFTimeInterval cost) : clock(clock), cost(cost) {}

    Platform::CManualClock* clock;
    CFTimeInterval cost;
    int calls = 0;
    std::vector<CFAbsoluteTime> starts;

    void Run()
    {
        starts.push_back(clock->Now());
        if (++calls <= 200)
        {
            clock->Advance(cost);
        }
    }
};

TEST_F(RunLoopFixture, TimerOutlastingItsPeriodSkipsWhatItMissedAndTheRunEndsOnTime)
{
    CCostlyWork work(&clock, 0.035);
    CFRunLoopTimerContext context = {0, &work, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
        kCFAllocatorDefault, 1000.01, 0.01, 0, 0,
        [](CFRunLoopTimerRef, void* info) { static_cast<CCostlyWork*>(info)->Run(); }, &context);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
    timers.push_back(timer);

    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false), kCFRunLoopRunTimedOut);
    // The run ends within one callout of its time, however much its timer costs.
    EXPECT_GE(clock.Now(), 1001.0);
    EXPECT_LE(clock.Now(), 1001.0 + work.cost + 1e-9);
    // Fired at 10 ms, then each time at the first multiple of 10 ms after the last callout
    // returned: every 40 ms, not once for each of the 100 periods.
    ASSERT_GE(work.starts.size(), 2u);
    EXPECT_LE(work.starts.size(), 26u);
    for (size_t i = 1; i < work.starts.size(); ++i)
    {
        if (std::fabs(work.starts[i] - work.starts[i - 1] - 0.04) > 1e-6)
        {
            ADD_FAILURE() << "fired " << work.starts[i] - work.starts[i - 1] << " s after the fire before, at " << i;
            break;
        }
    }
    EXPECT_GT(CFRunLoopTimerGetNextFireDate(timer), clock.Now());
}

TEST_F(RunLoopFixture, WorkPostingMoreWorkCannotKeepATimedRunInside)
{
    CCostlyWork work(&clock, 0.3);
    bool again = true;
    std::function<void()> repost = [&] {
        work.Run();
        if (again && work.calls < 300)
        {
            Platform::PerformOnRunLoop(CFRunLoopGetCurrent(), repost);
        }
    };
    Platform::PerformOnRunLoop(CFRunLoopGetCurrent(), repost);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false), kCFRunLoopRunTimedOut);
    EXPECT_EQ(work.calls, 4);
    EXPECT_DOUBLE_EQ(clock.Now(), 1001.2);
    // What was posted last runs in the next run.
    again = false;
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true);
    EXPECT_EQ(work.calls, 5);
}

TEST_F(RunLoopFixture, ARunNestedInACalloutDoesNotFireThatTimerAgain)
{
    struct CState
    {
        int calls = 0;
    } state;
    CFRunLoopTimerContext context = {0, &state, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
        kCFAllocatorDefault, 1000.5, 0.5, 0, 0,
        [](CFRunLoopTimerRef, void* info) {
            // As a modal run inside a timer's work would turn the loop (bounded, should it recur).
            if (++static_cast<CState*>(info)->calls < 3)
            {
                CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
            }
        },
        &context);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
    timers.push_back(timer);
    clock.Advance(0.5);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(state.calls, 1);
    EXPECT_EQ(CFRunLoopTimerGetNextFireDate(timer), 1001.0);
}

TEST_F(RunLoopFixture, PerformQueueDrainsOnTheLoopsThread)
{
    std::atomic<CFRunLoopRef> workerLoop{nullptr};
    std::atomic<bool> stop{false};
    std::vector<int> order;
    std::thread::id ranOn;
    std::thread worker([&] {
        workerLoop = CFRunLoopGetCurrent();
        while (!stop)
        {
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1e10, true);
        }
    });
    while (!workerLoop)
    {
        std::this_thread::yield();
    }
    EXPECT_NE(workerLoop.load(), CFRunLoopGetCurrent());
    for (int i = 0; i < 3; ++i)
    {
        Platform::PerformOnRunLoop(workerLoop, [&order, &ranOn, i] {
            order.push_back(i);
            ranOn = std::this_thread::get_id();
        });
    }
    Platform::PerformOnRunLoop(workerLoop, [&stop] { stop = true; });
    std::thread::id workerID = worker.get_id();
    worker.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ranOn, workerID);
    EXPECT_FALSE(Platform::PerformOnRunLoop(nullptr, [] {}));
}

TEST_F(RunLoopFixture, StopEndsARunFromAnotherThread)
{
    std::atomic<CFRunLoopRef> workerLoop{nullptr};
    std::atomic<int> result{0};
    std::thread worker([&] {
        workerLoop = CFRunLoopGetCurrent();
        // Nothing to do until stopped: the perform queue tells when the run has started.
        result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1e10, false);
    });
    while (!workerLoop)
    {
        std::this_thread::yield();
    }
    std::atomic<bool> running{false};
    Platform::PerformOnRunLoop(workerLoop, [&running] { running = true; });
    while (!running)
    {
        std::this_thread::yield();
    }
    CFRunLoopStop(workerLoop);
    worker.join();
    EXPECT_EQ(result, kCFRunLoopRunStopped);
}

TEST(RunLoop, MainLoopIsTheMainThreadsCurrentLoop)
{
    CFRunLoopRef main = CFRunLoopGetMain();
    CFRunLoopRef other = nullptr;
    std::thread([&] { other = CFRunLoopGetMain(); }).join();
    EXPECT_EQ(main, other);
    // gtest runs its tests on the main thread.
    EXPECT_EQ(CFRunLoopGetCurrent(), main);
}

}  // namespace
