/*
 * Tests two events and a deadline helper. CEvent stays set until Reset and lets every waiter
 * through. CWaitableEvent lets one Wait through per Set, and several Sets with nobody waiting
 * count as one. A Wait that times out returns true on both. MakeWaitDeadline adds a millisecond
 * time-out to a timeval and returns an absolute timespec, carrying whole seconds out of the
 * nanoseconds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Quarn/System/Event.h"
#include "Quarn/System/WaitableEvent.h"

using namespace Quarn::System;

namespace {
// One input time (seconds and microseconds), a time-out in milliseconds, and the timespec expected
// back.
struct CDeadlineCase
{
    long seconds;
    long microseconds;
    int timeoutMs;
    long expectedSeconds;
    long expectedNanoseconds;
};
}  // namespace

TEST(Event, DeadlineCarriesNanosecondsIntoSeconds)
{
    // First row: 600000 µs is 600 ms, and adding 1500 ms gives 2100 ms, so 2 s carry into 102 with
    // 100 ms left, which is 100000000 ns. Third row: 999999 µs plus 1000 µs is 1000999 µs, giving
    // 101 s and 999000 ns.
    const CDeadlineCase cases[] = {
        {100, 600000, 1500, 102, 100000000},  // 0.6 s + 0.5 s carries
        {100, 0, 1500, 101, 500000000},
        {100, 999999, 1, 101, 999000},
        {100, 400000, 600, 101, 0},  // exactly one second: carried
        {100, 400000, 599, 100, 999000000},
        {100, 250000, 0, 100, 250000000},
        {100, 0, 61000, 161, 0},
    };
    for (const CDeadlineCase& c : cases)
    {
        timeval now;
        now.tv_sec = c.seconds;
        now.tv_usec = c.microseconds;
        const timespec deadline = MakeWaitDeadline(now, c.timeoutMs);
        EXPECT_EQ(c.expectedSeconds, deadline.tv_sec) << c.microseconds << " + " << c.timeoutMs;
        EXPECT_EQ(c.expectedNanoseconds, deadline.tv_nsec) << c.microseconds << " + " << c.timeoutMs;
    }
}

TEST(Event, SetReleasesEveryWaiterAndStaysSetUntilReset)
{
    CEvent event(false);
    std::atomic<int> released{0};
    // Each thread may begin waiting before or after Set; either way both waits return true.
    std::thread first([&] { released += event.Wait(-1) ? 1 : 0; });
    std::thread second([&] { released += event.Wait(-1) ? 1 : 0; });
    EXPECT_TRUE(event.Set());
    first.join();
    second.join();
    EXPECT_EQ(2, released.load());
    EXPECT_TRUE(event.Wait(-1));  // still set
    EXPECT_TRUE(event.Wait(-1));
    EXPECT_TRUE(event.Reset());
    // A time-out is reported as true as well: callers rely on it.
    EXPECT_TRUE(event.Wait(0));
}

TEST(Event, InitiallySetEventDoesNotBlock)
{
    CEvent event(true);
    EXPECT_TRUE(event.Wait(-1));
}

TEST(Event, TimedWaitReturnsTrueAfterTheTimeOut)
{
    CEvent event(false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(event.Wait(30));
    const auto waited = std::chrono::steady_clock::now() - start;
    // Wide margins: the wait ends, and not before most of its time.
    EXPECT_GE(waited, std::chrono::milliseconds(20));
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST(WaitableEvent, SetWithoutWaiterIsConsumedByOneWait)
{
    CWaitableEvent event(false);
    EXPECT_TRUE(event.Set());
    EXPECT_TRUE(event.Set());  // several sets count as one
    EXPECT_TRUE(event.Wait(-1));

    // The second wait blocks until a new Set.
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        event.Wait(-1);
        returned = true;
    });
    // The sleep only gives the waiter time to block. If the wait had returned early, returned
    // would already be true.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned.load());
    event.Set();
    waiter.join();
    EXPECT_TRUE(returned.load());
}

TEST(WaitableEvent, OneSetReleasesOneOfTwoWaiters)
{
    CWaitableEvent event(false);
    std::atomic<int> released{0};
    std::thread first([&] {
        event.Wait(-1);
        ++released;
    });
    std::thread second([&] {
        event.Wait(-1);
        ++released;
    });
    event.Set();
    // Wide margin: give the released waiter time, the other one must still be waiting.
    for (int i = 0; i < 500 && released.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(1, released.load());
    event.Set();
    first.join();
    second.join();
    EXPECT_EQ(2, released.load());
}

TEST(WaitableEvent, TimedWaitOnAnUnsetEventReturnsTrueWithoutBlocking)
{
    CWaitableEvent event(false);
    const auto start = std::chrono::steady_clock::now();
    // Both waits time out on an unset event and return true; the 5 s bound just checks that they
    // do come back.
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(10));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(WaitableEvent, InitiallySetIsConsumed)
{
    CWaitableEvent event(true);
    EXPECT_TRUE(event.Wait(-1));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(event.Wait(20));  // times out: the signal was consumed
    // The 10 ms floor shows the second wait really waited, rather than finding the signal still
    // there.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
}
