/*
 * Checks CThreadInvokerSerializer, which queues posted commands and runs them in batches from a
 * timer tick. The target is a queue invoker and the timer a recording provider, so the test fires
 * each tick itself with no real time passing. The cases cover posting order, posts made during a
 * batch, posts made while stopped, Invoke going straight to the target, changes to the refresh
 * period, the release of owned commands, and posting from several threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Quarn/System/ThreadInvokerSerializer.h"
#include "SystemTestSupport.h"

using namespace Quarn;
using QuarnTest::CFunctionCommand;
using QuarnTest::CQueueInvoker;
using QuarnTest::CRecordingTimerProvider;

namespace {

typedef std::vector<std::string> Log;

class ThreadInvokerSerializerFixture : public ::testing::Test
{
protected:
    CQueueInvoker target;
    CRecordingTimerProvider timer;
    // The 50 is the refresh period in milliseconds, which shows up as "start 50" once Start runs.
    System::CThreadInvokerSerializer serializer{&target, &timer, 50};
    Log log;

    Core::ICommand* Logging(const std::string& name, std::atomic<int>* deletions = nullptr)
    {
        // The optional counter goes up when the command is deleted, so a test can check that the
        // serializer released an owned command.
        return new CFunctionCommand([this, name] { log.push_back(name); }, deletions);
    }
};

}  // namespace

TEST_F(ThreadInvokerSerializerFixture, PostsRunAtTheNextTickInPostingOrder)
{
    serializer.Start();
    EXPECT_EQ((Log{"start 50"}), timer.calls);
    serializer.Post(Logging("1"), true);
    serializer.Post(Logging("2"), true);
    serializer.Post(Logging("3"), true);
    EXPECT_TRUE(log.empty());  // nothing is woken
    timer.Tick();
    EXPECT_EQ((Log{"1", "2", "3"}), log);
    serializer.Stop();
}

TEST_F(ThreadInvokerSerializerFixture, CommandsPostedDuringABatchRunInTheSameBatch)
{
    serializer.Start();
    serializer.Post(new CFunctionCommand([this] {
                        log.push_back("first");
                        // A command posted from inside a running batch still runs in that same
                        // tick, after the command that posted it.
                        serializer.Post(Logging("posted meanwhile"), true);
                    }),
                    true);
    timer.Tick();
    EXPECT_EQ((Log{"first", "posted meanwhile"}), log);
    serializer.Stop();
}

TEST_F(ThreadInvokerSerializerFixture, PostsWhileStoppedNeverRunAndClearDeletesThem)
{
    std::atomic<int> deletions{0};
    CFunctionCommand borrowed;
    serializer.Post(Logging("owned", &deletions), true);
    // The borrowed command is posted with owned false, so Clear must not delete it and the
    // deletion count stays at one.
    serializer.Post(&borrowed, false);
    // Before Start no command is registered with the recording timer, so Tick runs nothing.
    timer.Tick();  // not started: nothing is registered with the timer
    serializer.Start();
    // Starting and stopping with no tick in between leaves both posts in the queue, still unrun.
    serializer.Stop();
    EXPECT_TRUE(log.empty());
    serializer.Clear();
    EXPECT_EQ(1, deletions.load());
    EXPECT_EQ(0, borrowed.runs.load());
}

TEST_F(ThreadInvokerSerializerFixture, InvokeGoesStraightToTheTarget)
{
    serializer.Post(Logging("posted"), true);
    // Invoke hands the command to the target, which runs it inline, while "posted" stays queued.
    EXPECT_TRUE(serializer.Invoke(Logging("invoked"), true));
    EXPECT_EQ((Log{"invoked"}), log);
    EXPECT_EQ(1, target.invokes.load());
}

TEST_F(ThreadInvokerSerializerFixture, RefreshTimeRestartsARunningTimer)
{
    // The stored 80 is the period that Start then uses.
    serializer.SetRefreshTime(80);  // stopped: only stored
    EXPECT_TRUE(timer.calls.empty());
    serializer.Start();
    serializer.SetRefreshTime(80);  // unchanged
    serializer.SetRefreshTime(100);
    // A changed period stops the running timer and starts it again, and a repeat of the same
    // period makes no timer call.
    EXPECT_EQ((Log{"start 80", "stop", "start 100"}), timer.calls);
    EXPECT_EQ(100, serializer.GetRefreshTime());
    serializer.Stop();
}

TEST_F(ThreadInvokerSerializerFixture, DestructionReleasesPendingOwnedCommands)
{
    std::atomic<int> deletions{0};
    {
        // This serializer is never started, so its posts are only released at destruction and
        // never run.
        System::CThreadInvokerSerializer local(&target, &timer, 50);
        local.Post(Logging("a", &deletions), true);
        local.Post(Logging("b", &deletions), true);
    }
    EXPECT_EQ(2, deletions.load());
    EXPECT_TRUE(log.empty());
}

TEST_F(ThreadInvokerSerializerFixture, PostsFromManyThreadsAllRunOnTheTimerThread)
{
    serializer.Start();
    std::atomic<int> runs{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                serializer.Post(new CFunctionCommand([&] { ++runs; }), true);
        });
    // Ticks run here while the posters post.
    for (int i = 0; i < 50; ++i)
        timer.Tick();
    for (std::thread& poster : posters)
        poster.join();
    // One last tick after the joins runs whatever was posted after the fiftieth tick, which brings
    // the total to 4 threads times 100 posts, or 400.
    timer.Tick();
    EXPECT_EQ(400, runs.load());
    serializer.Stop();
}
