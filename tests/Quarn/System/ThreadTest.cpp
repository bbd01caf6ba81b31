/*
 * Checks the thread wrappers by what they do. CThread runs a plain callback with its user data and
 * refuses a second Start with EBUSY until it is joined. It reports ETIMEDOUT from a timed Join
 * while the callback is blocked, and it leaves no thread when creation fails. CCommandThread runs
 * an ICommand body on its own thread, deletes the body only when it owns it, and logs a body's
 * std::bad_alloc once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <errno.h>
#include <new>
#include <string>
#include <vector>

#include "Platform/Carbon/Log.h"

#include "Quarn/System/CommandThread.h"
#include "Quarn/System/Event.h"
#include "Quarn/System/Thread.h"
#include "SystemTestSupport.h"
#include "ThreadCreationFailure.h"

using namespace Quarn;
using QuarnTest::CFunctionCommand;

namespace {
struct CThreadData
{
    std::atomic<int> calls{0};
    std::atomic<bool> wasCurrent{false};
    System::CThread* thread = nullptr;
    // As constructed, the event lets Body's Wait(-1) pass, since the first test's Join returns;
    // the timeout test resets it to hold Body until it calls Set.
    System::CEvent mayFinish{true};
};

int Body(void* userData)
{
    CThreadData* data = static_cast<CThreadData*>(userData);
    data->mayFinish.Wait(-1);
    ++data->calls;
    // Join(-1) still returns 0 in the tests, so Join reports its own status, not this value.
    return 7;
}
}  // namespace

TEST(Thread, RunsTheCallbackWithItsUserData)
{
    CThreadData data;
    // Third argument false means there is no thread until Start; the timeout test passes true and
    // has a thread at once.
    System::CThread thread(&Body, &data, false);
    EXPECT_FALSE(thread.HasThread());
    EXPECT_EQ(0, thread.Start());
    // The first run has not been joined yet, so its thread still counts.
    EXPECT_EQ(EBUSY, thread.Start());  // not started twice
    EXPECT_FALSE(thread.IsCurrentThread());
    EXPECT_EQ(0, thread.Join(-1));
    EXPECT_EQ(1, data.calls.load());
    // Joined: it can run again.
    EXPECT_EQ(0, thread.Start());
    EXPECT_EQ(0, thread.Join(-1));
    EXPECT_EQ(2, data.calls.load());
}

TEST(Thread, JoinWithATimeOutReturnsAtOnceWithoutJoining)
{
    CThreadData data;
    data.mayFinish.Reset();
    System::CThread thread(&Body, &data, true);
    // Body is blocked on the reset event, so the 100 ms wait ends with ETIMEDOUT and the thread
    // stays joinable for the later Join(-1).
    EXPECT_EQ(ETIMEDOUT, thread.Join(100));
    EXPECT_TRUE(thread.HasThread());
    data.mayFinish.Set();
    EXPECT_EQ(0, thread.Join(-1));
}

TEST(Thread, ReportsAFailedCreation)
{
    CThreadData data;
    System::CThread thread(&Body, &data, false);
    {
        QuarnTest::CThreadCreationFailure failure;
        EXPECT_NE(0, thread.Start());
    }
    EXPECT_FALSE(thread.HasThread());
    EXPECT_EQ(0, data.calls.load());
}

TEST(Thread, StaticsIdentifyThreads)
{
    const System::CThread::ThreadId self = System::CThread::GetCurrentThreadId();
    EXPECT_TRUE(System::CThread::IsSameThread(self, System::CThread::GetCurrentThreadId()));
    std::atomic<bool> same{true};
    std::thread other([&] { same = System::CThread::IsSameThread(self, System::CThread::GetCurrentThreadId()); });
    other.join();
    EXPECT_FALSE(same.load());
}

TEST(CommandThread, RunsItsBodyOnItsOwnThreadAndDeletesAnOwnedBody)
{
    std::atomic<int> deletions{0};
    std::atomic<bool> onItsThread{false};
    System::CCommandThread* thread = nullptr;
    // The lambda reads thread by reference only when it runs, after the next line has stored the
    // pointer and Start has been called.
    CFunctionCommand* body = new CFunctionCommand([&] { onItsThread = thread->IsCurrentThread(); }, &deletions);
    thread = new System::CCommandThread(body, true, false);
    EXPECT_EQ(0, thread->Start());
    EXPECT_EQ(0, thread->Join(-1));
    EXPECT_EQ(1, body->runs.load());
    EXPECT_TRUE(onItsThread.load());
    delete thread;
    EXPECT_EQ(1, deletions.load());
}

TEST(CommandThread, KeepsABorrowedBodyAndIgnoresNullUserData)
{
    CFunctionCommand body;
    {
        System::CCommandThread thread(&body, false, true);
        thread.Join(-1);
    }
    EXPECT_EQ(1, body.runs.load());
    EXPECT_EQ(0, System::CCommandThread::RunCommand(nullptr));
}

// A body that runs out of memory has no caller to hand it to: it ends there, said once through
// the platform log, and the process goes on.
TEST(CommandThread, ABodyRunningOutOfMemoryEndsAloneAndIsSaidOnce)
{
    std::vector<std::string> logged;
    Platform::SetLogSink([&](const char* line) { logged.push_back(line); });
    CFunctionCommand body([] { throw std::bad_alloc(); });
    // Two threads share one body that throws each time: runs reaches 2, but the log holds a single
    // line.
    for (int i = 0; i < 2; ++i)
    {
        System::CCommandThread thread(&body, false, true);
        EXPECT_EQ(0, thread.Join(-1));
    }
    Platform::SetLogSink(nullptr);
    EXPECT_EQ(2, body.runs.load());
    EXPECT_EQ((std::vector<std::string>{"Out of memory: a thread's work was stopped."}), logged);
}
