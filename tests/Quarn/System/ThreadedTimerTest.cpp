/*
 * Checks CThreadedTimer, which runs a timer loop on a thread of its own and delivers each client
 * tick through an invoker. CQueueInvoker only queues those deliveries until the test calls
 * RunPending. CFakeClock lets the test decide when time passes, so tick order is fixed except in
 * the teardown test, which uses the real clock. Enabling starts the loop's thread, disabling joins
 * it, and the enabled-changed event fires once per real change.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Quarn/System/ThreadedTimer.h"
#include "SystemTestSupport.h"
#include "ThreadCreationFailure.h"

using namespace Quarn;
using QuarnTest::CFakeClock;
using QuarnTest::CFunctionCommand;
using QuarnTest::CQueueInvoker;

TEST(ThreadedTimer, EnablingStartsOneThreadAndEachChangeNotifiesOnce)
{
    CQueueInvoker invoker;
    CFakeClock clock;
    // Second argument false means the timer starts disabled; the other tests pass true and rely on
    // it being enabled at construction.
    System::CThreadedTimer timer(&invoker, false, &clock);
    std::atomic<int> changes{0};
    CFunctionCommand listener([&] { ++changes; });
    timer.GetEnabledChangedEvent().AddListener(&listener);
    EXPECT_FALSE(timer.IsEnabled());
    EXPECT_FALSE(timer.GetLoop().IsStarted());

    timer.SetEnabled(true);
    // Already enabled, so there is no second notification.
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.GetLoop().IsStarted());
    EXPECT_EQ(1, changes.load());
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.GetLoop().IsStarted());  // joined
    EXPECT_EQ(2, changes.load());
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.GetLoop().IsStarted());
    EXPECT_EQ(3, changes.load());
    timer.GetEnabledChangedEvent().RemoveListener(&listener);
}

TEST(ThreadedTimer, TicksReachTheClientOnTheInvokersThread)
{
    CQueueInvoker invoker;  // its queue is run here, on the test thread
    CFakeClock clock;
    System::CThreadedTimer timer(&invoker, true, &clock);
    std::atomic<int> onTestThread{0};
    const std::thread::id testThread = std::this_thread::get_id();
    CFunctionCommand client([&] { onTestThread += std::this_thread::get_id() == testThread ? 1 : 0; });
    timer.StartTimer(20, &client);
    timer.GetLoop().Invoke(new CFunctionCommand(), true);
    ASSERT_TRUE(clock.WaitUntilIdle());
    clock.Advance(20);
    // Advancing 20 ms makes one tick due; it waits in the invoker's queue until RunPending calls
    // the client on this thread.
    ASSERT_TRUE(invoker.WaitForPending(1));
    invoker.RunPending();
    EXPECT_EQ(1, client.runs.load());
    EXPECT_EQ(1, onTestThread.load());
    Core::ICommand* command = &client;
    // StopTimer takes the pointer itself, which a release would set to null, so a named variable
    // is passed.
    timer.StopTimer(command, false);
    EXPECT_EQ(0, timer.GetLoop().GetTimerCount());
}

TEST(ThreadedTimer, StaysDisabledWhenItsThreadCannotStart)
{
    CQueueInvoker invoker;
    CFakeClock clock;
    QuarnTest::CThreadCreationFailure failure;
    System::CThreadedTimer timer(&invoker, true, &clock);
    EXPECT_FALSE(timer.IsEnabled());
    timer.SetEnabled(true);
    EXPECT_FALSE(timer.IsEnabled());
}

TEST(ThreadedTimer, TearDownWhileTicksAreInFlight)
{
    // Real clock: clients tick every few milliseconds on the timer thread while the timer is
    // destroyed; runs still queued in the invoker afterwards must find nothing to reach.
    CQueueInvoker invoker;
    for (int round = 0; round < 5; ++round)
    {
        std::vector<std::unique_ptr<CFunctionCommand>> clients;
        auto timer = std::make_unique<System::CThreadedTimer>(&invoker, true);
        for (int i = 0; i < 4; ++i)
        {
            clients.emplace_back(new CFunctionCommand());
            timer->StartTimer(1 + i, clients.back().get());
        }
        invoker.WaitForPending(2);
        invoker.RunPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        timer.reset();
        // Runs still queued after the timer is gone reach clients that are still alive, since the
        // vector is destroyed only at the end of the round.
        invoker.RunPending();
    }
}

TEST(ThreadedTimer, ClientStoppedWithReleaseFromTheInvokersThread)
{
    CQueueInvoker invoker;
    System::CThreadedTimer timer(&invoker, true);
    std::atomic<int> deletions{0};
    Core::ICommand* client = new CFunctionCommand({}, &deletions);
    timer.StartTimer(1, client);
    ASSERT_TRUE(invoker.WaitForPending(1));
    // A tick is already queued when the client is released: it is deleted and the pointer is
    // nulled, and the later RunPending must not reach it.
    timer.StopTimer(client, true);
    EXPECT_EQ(nullptr, client);
    EXPECT_EQ(1, deletions.load());
    invoker.RunPending();
    EXPECT_EQ(0, timer.GetLoop().GetTimerCount());
}
