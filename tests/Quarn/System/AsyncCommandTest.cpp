#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "Quarn/System/AsyncCommand.h"
#include "Quarn/System/MessageLoop.h"
#include "SystemTestSupport.h"

using namespace Quarn;
using QuarnTest::CQueueInvoker;

namespace {
class CTarget {
public:
  void Act() { ++acts; }
  std::atomic<int> acts{0};
};
} // namespace

TEST(AsyncCommand, ExecutionOnlyPostsTheCallAndEachExecutionPostsOne) {
  CQueueInvoker invoker;
  CTarget target;
  System::TAsyncCommand<CTarget> command(&target, &CTarget::Act, &invoker);
  command.Execute();
  command.Execute();
  EXPECT_EQ(0, target.acts.load());
  EXPECT_EQ(2, invoker.RunPending());
  EXPECT_EQ(2, target.acts.load());
}

TEST(AsyncCommand, PostedCallNeverRunsAfterTheCommandIsDestroyed) {
  CQueueInvoker invoker;
  CTarget target;
  auto command = std::make_unique<System::TAsyncCommand<CTarget>>(&target, &CTarget::Act, &invoker);
  command->Execute();
  command.reset();
  EXPECT_EQ(1, invoker.RunPending());
  EXPECT_EQ(0, target.acts.load());
}

TEST(AsyncCommand, RunsTheMemberOnTheInvokersThread) {
  System::CMessageLoop loop;
  ASSERT_TRUE(loop.StartThread());
  struct CLoopTarget {
    System::CMessageLoop* loop;
    std::atomic<int> onLoop{0};
    void Act() { onLoop += loop->IsLoopThread() ? 1 : 0; }
  } target{&loop};
  System::TAsyncCommand<CLoopTarget> command(&target, &CLoopTarget::Act, &loop);
  command.Execute();
  loop.Invoke(new QuarnTest::CFunctionCommand(), true);  // after the posted call
  EXPECT_EQ(1, target.onLoop.load());
}
