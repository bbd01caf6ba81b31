/*
 * Checks CTimerSerializer, which puts many clients on one underlying timer. Each requested period
 * is rounded up to a multiple of 10 ms, and the underlying timer runs at the greatest common
 * divisor of them all. Each client runs when its own count of shared periods comes round, in the
 * order it was started. CRecordingTimerProvider records every stop and start and fires ticks on
 * demand; the fixture's clients log their names into runs, so each test compares the order of runs
 * and of provider calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "Platform/Carbon/Log.h"
#include "Quarn/System/TimerSerializer.h"
#include "SystemTestSupport.h"

using namespace Quarn;
using QuarnTest::CFunctionCommand;
using QuarnTest::CRecordingTimerProvider;

namespace {

typedef std::vector<std::string> Log;

class TimerSerializerFixture : public ::testing::Test
{
protected:
    CRecordingTimerProvider underlying;
    System::CTimerSerializer serializer{&underlying};
    Log runs;
    int enabledChanges = 0;
    // Counts enabled-changed notifications; it is registered in SetUp and removed in TearDown,
    // before the fixture's members are destroyed.
    CFunctionCommand enabledListener{[this] { ++enabledChanges; }};

    void SetUp() override { serializer.GetEnabledChangedEvent().AddListener(&enabledListener); }
    void TearDown() override { serializer.GetEnabledChangedEvent().RemoveListener(&enabledListener); }

    // A client that logs its name and then does what the test asks.
    CFunctionCommand* Client(const std::string& name, std::function<void()> then = {})
    {
        // name and then are captured by value, so each client keeps its own; then lets a test
        // stop, start or throw from inside a run.
        clients.emplace_back(new CFunctionCommand([this, name, then] {
            runs.push_back(name);
            if (then)
                then();
        }));
        return clients.back().get();
    }
    // Returns only the names run during these n ticks.
    Log Ticks(int n)
    {
        runs.clear();
        underlying.Tick(n);
        return runs;
    }
    void Stop(Core::ICommand* command) { serializer.StopTimer(command, false); }

private:
    std::vector<std::unique_ptr<CFunctionCommand>> clients;
};

}  // namespace

TEST(TimerSerializer, RoundsPeriodsUpToTensOfMilliseconds)
{
    // Periods below 10 become 10, and others go up to the next multiple of 10. Near the int limit
    // this changes: 2147483647 would round to 2147483650, which does not fit, so it goes down to
    // 2147483640.
    const int cases[][2] = {{-5, 10},
                            {0, 10},
                            {5, 10},
                            {9, 10},
                            {10, 10},
                            {11, 20},
                            {25, 30},
                            {30, 30},
                            {101, 110},
                            {2147483630, 2147483630},
                            {2147483631, 2147483640},
                            {2147483640, 2147483640},
                            {2147483647, 2147483640}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], System::CTimerSerializer::RoundPeriod(c[0])) << c[0];
}

TEST_F(TimerSerializerFixture, SharedPeriodIsTheGreatestCommonDivisor)
{
    CFunctionCommand* every30 = Client("30");
    CFunctionCommand* every50 = Client("50");
    // 25 rounds to 30; adding 50 makes the shared period gcd(30, 50) = 10, and each change
    // restarts the provider as a stop then a start.
    serializer.StartTimer(25, every30);
    EXPECT_EQ(30, serializer.GetSharedPeriod());
    serializer.StartTimer(50, every50);
    EXPECT_EQ(10, serializer.GetSharedPeriod());
    EXPECT_EQ((Log{"stop", "start 30", "stop", "start 10"}), underlying.calls);
    EXPECT_EQ(4, enabledChanges);  // two per restart

    // At 10 ms per tick, 30 runs on ticks 3, 6 and 9, and 50 runs on tick 5.
    EXPECT_EQ((Log{"30", "50", "30", "30"}), Ticks(9));

    underlying.calls.clear();
    Stop(every50);
    EXPECT_EQ(30, serializer.GetSharedPeriod());
    EXPECT_EQ((Log{"stop", "start 30"}), underlying.calls);

    underlying.calls.clear();
    Stop(every30);
    EXPECT_EQ(-1, serializer.GetSharedPeriod());
    EXPECT_EQ((Log{"stop"}), underlying.calls);
    EXPECT_FALSE(underlying.IsRunning());
}

TEST_F(TimerSerializerFixture, SamePeriodDoesNotRestartTheUnderlyingTimer)
{
    serializer.StartTimer(20, Client("a"));
    // gcd(20, 40) is still 20, so there is no restart; b runs every second tick, after a, which
    // started first.
    serializer.StartTimer(40, Client("b"));
    EXPECT_EQ((Log{"stop", "start 20"}), underlying.calls);
    EXPECT_EQ((Log{"a", "a", "b", "a", "a", "b"}), Ticks(4));
}

TEST_F(TimerSerializerFixture, StartingTwiceMakesTwoEntriesAndStopRemovesTheFirst)
{
    CFunctionCommand* twice = Client("twice");
    serializer.StartTimer(10, twice);
    // The same command started twice is two entries and runs twice per tick.
    serializer.StartTimer(10, twice);
    EXPECT_EQ((Log{"twice", "twice"}), Ticks(1));
    Stop(twice);
    EXPECT_EQ((Log{"twice"}), Ticks(1));
    EXPECT_TRUE(underlying.IsRunning());
}

TEST_F(TimerSerializerFixture, StopWithReleaseLeavesNoEntryOfTheDeletedCommand)
{
    std::atomic<int> deletions{0};
    int released = 0;
    Core::ICommand* doomed = new CFunctionCommand([&] { ++released; }, &deletions);
    CFunctionCommand* other = Client("other");
    serializer.StartTimer(10, doomed);
    serializer.StartTimer(10, other);
    // doomed is first and third in the list. The release removes both entries, deletes the command
    // once and nulls the pointer; the command never ran.
    serializer.StartTimer(10, doomed);
    serializer.StopTimer(doomed, true);
    EXPECT_EQ(1, deletions.load());
    EXPECT_EQ(nullptr, doomed);
    // Only the other client is left; the duplicate entry would run a deleted command.
    EXPECT_EQ((Log{"other", "other"}), Ticks(2));
    EXPECT_EQ(0, released);
}

TEST_F(TimerSerializerFixture, DisabledSerializerKeepsCountingButStartsNothing)
{
    serializer.SetEnabled(false);
    EXPECT_EQ(1, enabledChanges);
    underlying.calls.clear();
    // While disabled, starts still set the shared period but reach the provider only on
    // re-enabling.
    serializer.StartTimer(20, Client("a"));
    EXPECT_EQ(20, serializer.GetSharedPeriod());
    EXPECT_TRUE(underlying.calls.empty());
    serializer.SetEnabled(false);  // unchanged: nothing
    EXPECT_EQ(1, enabledChanges);
    serializer.SetEnabled(true);
    EXPECT_EQ((Log{"start 20"}), underlying.calls);
    EXPECT_EQ(2, enabledChanges);
    EXPECT_TRUE(serializer.IsEnabled());
}

TEST_F(TimerSerializerFixture, ClientStoppingItselfDuringTheTick)
{
    CFunctionCommand* b = nullptr;
    serializer.StartTimer(10, Client("a"));
    // b stops itself in its own run: a and c still run that tick, and b is gone from the next.
    b = Client("b", [&] { Stop(b); });
    serializer.StartTimer(10, b);
    serializer.StartTimer(10, Client("c"));
    EXPECT_EQ((Log{"a", "b", "c"}), Ticks(1));
    EXPECT_EQ((Log{"a", "c"}), Ticks(1));
}

TEST_F(TimerSerializerFixture, LastClientStoppingAndDeletingItselfDuringTheTick)
{
    std::atomic<int> runs{0}, deletions{0};
    auto* client = new QuarnTest::CSelfStoppingCommand(&serializer, &runs, &deletions);
    serializer.StartTimer(10, client);
    underlying.Tick(1);
    EXPECT_EQ(1, runs.load());
    EXPECT_EQ(1, deletions.load());
    EXPECT_EQ(-1, serializer.GetSharedPeriod());
    EXPECT_FALSE(underlying.IsRunning());
}

TEST_F(TimerSerializerFixture, ClientStoppingALaterClientDuringTheTick)
{
    CFunctionCommand* c = Client("c");
    // a stops c earlier in the same tick, so c does not run in it.
    serializer.StartTimer(10, Client("a", [&] { Stop(c); }));
    serializer.StartTimer(10, Client("b"));
    serializer.StartTimer(10, c);
    EXPECT_EQ((Log{"a", "b"}), Ticks(1));
}

TEST_F(TimerSerializerFixture, ClientRunningOutOfMemoryLosesItsTimerAndIsSaidOnce)
{
    std::vector<std::string> logged;
    Platform::SetLogSink([&](const char* line) { logged.push_back(line); });
    serializer.StartTimer(30, Client("a"));
    // The shared period is gcd(30, 20) = 10. Tick 1 runs nothing and tick 2 runs b, which throws;
    // b loses its timer, the provider restarts at 30, and a then runs on each tick.
    serializer.StartTimer(20, Client("b", [] { throw std::bad_alloc(); }));
    EXPECT_EQ(10, serializer.GetSharedPeriod());
    EXPECT_EQ((Log{"b"}), Ticks(2));
    // The others keep their timers, on the period they share without it.
    EXPECT_EQ(30, serializer.GetSharedPeriod());
    EXPECT_EQ(30, underlying.GetPeriod());
    EXPECT_EQ((Log{"a", "a"}), Ticks(2));
    Platform::SetLogSink(nullptr);
    EXPECT_EQ((std::vector<std::string>{"Out of memory: a timer's work was stopped."}), logged);
}

// A stop runs in teardown: when restarting at the longer period runs out of memory, it still
// stops, and says so once; the next client's start puts the period of every client in force.
TEST_F(TimerSerializerFixture, AStopWhoseRestartRunsOutOfMemoryStillStops)
{
    std::vector<std::string> logged;
    Platform::SetLogSink([&](const char* line) { logged.push_back(line); });
    CFunctionCommand* every50 = Client("50");
    serializer.StartTimer(30, Client("30"));
    serializer.StartTimer(50, every50);
    // Every provider start now throws, so stopping 50 stops the provider, fails to restart at 30,
    // logs once and does not throw. The start of 60 then restarts at gcd(30, 60) = 30, where tick
    // 2 runs 30 before 60.
    underlying.startsRunOutOfMemory = true;
    EXPECT_NO_THROW(Stop(every50));
    EXPECT_FALSE(underlying.IsRunning());
    underlying.startsRunOutOfMemory = false;
    serializer.StartTimer(60, Client("60"));
    EXPECT_EQ(30, serializer.GetSharedPeriod());
    EXPECT_EQ(30, underlying.GetPeriod());
    EXPECT_EQ((Log{"30", "30", "60"}), Ticks(2));
    Platform::SetLogSink(nullptr);
    EXPECT_EQ((std::vector<std::string>{"Out of memory: a timer was not restarted."}), logged);
}

TEST_F(TimerSerializerFixture, ClientStartedDuringATickCountsFromTheNextOne)
{
    CFunctionCommand* late = Client("late");
    bool started = false;
    serializer.StartTimer(10, Client("a", [&] {
                              // late is started from inside a's first run; it runs first on the
                              // next tick, not in this one.
                              if (!started)
                                  serializer.StartTimer(10, late);
                              started = true;
                          }));
    EXPECT_EQ((Log{"a"}), Ticks(1));
    EXPECT_EQ((Log{"a", "late"}), Ticks(1));
}

TEST_F(TimerSerializerFixture, ResetCountersRestartsEveryClientsCount)
{
    serializer.StartTimer(30, Client("a"));
    serializer.StartTimer(10, Client("b"));  // shared period 10
    Ticks(2);
    // a had counted 2 of its 3 ticks; the reset starts it again from zero, so it runs on the third
    // tick after.
    serializer.ResetCounters();
    EXPECT_EQ((Log{"b", "b"}), Ticks(2));
    EXPECT_EQ((Log{"a", "b"}), Ticks(1));
}

TEST_F(TimerSerializerFixture, SetTimerProviderMovesTheTimerAndEnables)
{
    serializer.StartTimer(20, Client("a"));
    serializer.SetEnabled(false);
    CRecordingTimerProvider other;
    // The serializer was disabled; moving it to another provider enables it and starts at 20
    // there, and the old provider is left not running.
    serializer.SetTimerProvider(&other);
    EXPECT_TRUE(serializer.IsEnabled());
    EXPECT_EQ((Log{"start 20"}), other.calls);
    EXPECT_FALSE(underlying.IsRunning());
    runs.clear();
    other.Tick(2);
    EXPECT_EQ((Log{"a", "a"}), runs);
    // nullptr is not a client, so the provider keeps running.
    Stop(nullptr);  // an unknown command changes nothing
    EXPECT_TRUE(other.IsRunning());
}

TEST(TimerSerializer, DestructionNeitherStopsTheUnderlyingTimerNorDeletesClients)
{
    CRecordingTimerProvider underlying;
    CFunctionCommand client;
    {
        // Destroying the serializer makes no provider call and leaves the client it borrowed
        // alive.
        System::CTimerSerializer serializer(&underlying);
        serializer.StartTimer(10, &client);
        underlying.calls.clear();
    }
    EXPECT_TRUE(underlying.calls.empty());
    client.Execute();  // still alive
}
