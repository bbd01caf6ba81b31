/*
 * Tests TAsyncCommand, which binds a member function to its target and, on Execute, posts the call
 * through an invoker instead of making it. CQueueInvoker keeps posted calls until RunPending runs
 * them and returns how many it ran. The tests check that each Execute posts one call, that a call
 * still pending when the command is destroyed leaves the target untouched, and that the member
 * runs on a message loop's own thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "Quarn/System/AsyncCommand.h"
#include "Quarn/System/Event.h"
#include "Quarn/System/MessageLoop.h"
#include "SystemTestSupport.h"

using namespace Quarn;
using QuarnTest::CQueueInvoker;

namespace {
class CTarget
{
public:
    void Act() { ++acts; }
    std::atomic<int> acts{0};
};
}  // namespace

TEST(AsyncCommand, ExecutionOnlyPostsTheCallAndEachExecutionPostsOne)
{
    CQueueInvoker invoker;
    CTarget target;
    System::TAsyncCommand<CTarget> command(&target, &CTarget::Act, &invoker);
    command.Execute();
    command.Execute();
    EXPECT_EQ(0, target.acts.load());
    EXPECT_EQ(2, invoker.RunPending());
    EXPECT_EQ(2, target.acts.load());
}

TEST(AsyncCommand, PostedCallNeverRunsAfterTheCommandIsDestroyed)
{
    CQueueInvoker invoker;
    CTarget target;
    auto command = std::make_unique<System::TAsyncCommand<CTarget>>(&target, &CTarget::Act, &invoker);
    command->Execute();
    // The call queued before the reset still runs (RunPending counts it) but no longer reaches the
    // target.
    command.reset();
    EXPECT_EQ(1, invoker.RunPending());
    EXPECT_EQ(0, target.acts.load());
}

TEST(AsyncCommand, RunsTheMemberOnTheInvokersThread)
{
    System::CMessageLoop loop;
    ASSERT_TRUE(loop.StartThread());
    struct CLoopTarget
    {
        System::CMessageLoop* loop;
        std::atomic<int> onLoop{0};
        System::CEvent done{false};
        void Act()
        {
            onLoop += loop->IsLoopThread() ? 1 : 0;
            done.Set();
        }
    } target{&loop};
    System::TAsyncCommand<CLoopTarget> command(&target, &CLoopTarget::Act, &loop);
    command.Execute();
    // Wait(-1) has no time limit, so the check below runs only after Act has run on the loop.
    target.done.Wait(-1);
    EXPECT_EQ(1, target.onLoop.load());
    loop.StopThread();  // before the target goes
}
