/*
 * Checks CTimerWithThreadSynchronization, which gives each client an adapter with its own timer on
 * the provider. Every tick becomes a run posted to the invoker rather than a direct call.
 * CManualTimerProvider fires all its timers on TickAll, and CQueueInvoker holds posted runs until
 * RunPending, so the tests control both sides. A tick is dropped while the client's previous run
 * is still pending, and stopping or destroying removes adapters so that runs already queued find
 * no one to call.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "Quarn/System/TimerWithThreadSynchronization.h"
#include "SystemTestSupport.h"

using namespace Quarn;
using QuarnTest::CFunctionCommand;
using QuarnTest::CManualTimerProvider;
using QuarnTest::CQueueInvoker;

namespace {
class TimerWithThreadSynchronizationFixture : public ::testing::Test
{
protected:
    CManualTimerProvider timer;
    CQueueInvoker invoker;
    // Held by pointer so a test can destroy it while runs are still queued; TearDown checks for
    // that case.
    std::unique_ptr<System::CTimerWithThreadSynchronization> synchronization{
        new System::CTimerWithThreadSynchronization(&timer, &invoker)};
    CFunctionCommand client;

    void TearDown() override
    {
        Core::ICommand* command = &client;
        if (synchronization)
            synchronization->StopTimer(command, false);
    }
};
}  // namespace

TEST_F(TimerWithThreadSynchronizationFixture, DropsTicksWhileOneIsPendingUnlessSixteenWereDropped)
{
    synchronization->StartTimer(10, &client);
    EXPECT_EQ(1, timer.GetTimerCount());
    timer.TickAll();
    EXPECT_EQ(1, invoker.GetPendingCount());
    // Ticks 2 to 17 are the sixteen dropped while the first run waits; tick 18 is posted anyway.
    for (int tick = 2; tick <= 17; ++tick)
        timer.TickAll();
    EXPECT_EQ(1, invoker.GetPendingCount());  // ticks 2 to 17 dropped
    timer.TickAll();
    EXPECT_EQ(2, invoker.GetPendingCount());  // tick 18 posted
    EXPECT_EQ(2, invoker.RunPending());
    EXPECT_EQ(2, client.runs.load());
}

TEST_F(TimerWithThreadSynchronizationFixture, NextTickIsPostedAtOnceAfterTheClientRan)
{
    synchronization->StartTimer(10, &client);
    // The second tick is dropped; once the pending run has executed, the next tick posts at once.
    timer.TickAll();
    timer.TickAll();
    EXPECT_EQ(1, invoker.RunPending());
    timer.TickAll();
    EXPECT_EQ(1, invoker.GetPendingCount());
    invoker.RunPending();
    EXPECT_EQ(2, client.runs.load());
}

TEST_F(TimerWithThreadSynchronizationFixture, StartingAgainKeepsOneAdapter)
{
    synchronization->StartTimer(10, &client);
    synchronization->StartTimer(30, &client);
    // A second start of the same client only changes its period to 30; a null client adds nothing.
    synchronization->StartTimer(30, nullptr);
    EXPECT_EQ(1, synchronization->GetClientCount());
    EXPECT_EQ(1, timer.GetTimerCount());
    EXPECT_EQ(30, timer.periods.begin()->second);
}

TEST_F(TimerWithThreadSynchronizationFixture, StoppedClientIgnoresItsQueuedTick)
{
    synchronization->StartTimer(10, &client);
    timer.TickAll();
    Core::ICommand* command = &client;
    // Without release the pointer is kept; the queued run still executes but no longer reaches the
    // client.
    synchronization->StopTimer(command, false);
    EXPECT_EQ(&client, command);
    EXPECT_EQ(0, timer.GetTimerCount());  // adapter stopped and deleted
    EXPECT_EQ(1, invoker.RunPending());
    EXPECT_EQ(0, client.runs.load());
}

TEST_F(TimerWithThreadSynchronizationFixture, StopWithReleaseDeletesTheClientBeforeItsQueuedTick)
{
    std::atomic<int> deletions{0};
    Core::ICommand* doomed = new CFunctionCommand({}, &deletions);
    synchronization->StartTimer(10, doomed);
    timer.TickAll();
    synchronization->StopTimer(doomed, true);
    EXPECT_EQ(nullptr, doomed);
    EXPECT_EQ(1, deletions.load());
    invoker.RunPending();  // finds no adapter and touches nothing
}

TEST_F(TimerWithThreadSynchronizationFixture, DestructionStopsEveryTimerAndOrphansQueuedTicks)
{
    CFunctionCommand other;
    synchronization->StartTimer(10, &client);
    synchronization->StartTimer(20, &other);
    timer.TickAll();
    EXPECT_EQ(2, invoker.GetPendingCount());
    // Both adapters and their timers go; the two queued runs still execute but call neither
    // client.
    synchronization.reset();
    EXPECT_EQ(0, timer.GetTimerCount());  // no tick can reach a deleted adapter
    EXPECT_EQ(2, invoker.RunPending());   // the queued runs find their owner gone
    EXPECT_EQ(0, client.runs.load());
    EXPECT_EQ(0, other.runs.load());
}

TEST_F(TimerWithThreadSynchronizationFixture, ClientMayStopItselfFromItsRun)
{
    std::atomic<int> runs{0}, deletions{0};
    auto* selfStopping = new QuarnTest::CSelfStoppingCommand(synchronization.get(), &runs, &deletions);
    synchronization->StartTimer(10, selfStopping);
    timer.TickAll();
    invoker.RunPending();
    EXPECT_EQ(1, runs.load());
    EXPECT_EQ(1, deletions.load());
    EXPECT_EQ(0, synchronization->GetClientCount());
    EXPECT_EQ(0, timer.GetTimerCount());
}
