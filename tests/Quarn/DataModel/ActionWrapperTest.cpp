/*
 * Tests the wrappers that turn an owner's member functions into actions: a work function, an
 * optional state query, an optional state event and an optional enable hook. The plain wrapper
 * runs the work at once even while disabled. The async wrapper posts the work to an invoker;
 * CQueueInvoker holds posted work until RunPending, so tests can see nothing ran before it. Both
 * wrappers listen to the owner's state event, pass it on as their own enabled event, and stop
 * listening when destroyed.
 */
#include "Quarn/DataModel/ActionWrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DataModelTestHelpers.h"
#include "tests/Quarn/System/SystemTestSupport.h"

namespace {

using Quarn::DataModel::Objects::TActionWrapper;
using Quarn::DataModel::Objects::TConstAsyncActionWrapper;
using QuarnTest::CQueueInvoker;
using QuarnTest::EventCounter;

// An owner whose work, state and state event an action wraps.
class COwner
{
public:
    // Counts the work it runs, the state queries it answers and each value its enable hook
    // receives.
    void Work() { ++works; }
    bool CanWork() const
    {
        ++queries;
        return can;
    }
    void Enable(bool value) { hooked.push_back(value); }
    Quarn::Core::IEventProvider& StateEvent() { return stateEvent; }

    int works = 0;
    // mutable lets the const CanWork count the queries made to it.
    mutable int queries = 0;
    bool can = true;
    std::vector<bool> hooked;
    Quarn::Core::CEventProvider stateEvent;
};

typedef TActionWrapper<COwner> CWrapper;
typedef TConstAsyncActionWrapper<COwner> CAsyncWrapper;

TEST(ActionWrapper, ExecutionRunsTheWorkAtOnceWhateverTheState)
{
    COwner owner;
    CWrapper action(&owner, &COwner::Work);
    action.GetInfo().SetName("Save");
    EXPECT_STREQ("Save", action.GetInfo().GetName());
    action.SetEnabled(false);
    EXPECT_FALSE(action.IsEnabled());
    action.Execute();
    EXPECT_EQ(1, owner.works);

    // With a query the owner decides, and its answer is kept as the state.
    owner.can = false;
    CWrapper asked(&owner, &COwner::Work, &COwner::CanWork);
    EXPECT_FALSE(asked.IsEnabled());
    asked.Execute();
    EXPECT_EQ(2, owner.works);
    owner.can = true;
    EXPECT_TRUE(asked.IsEnabled());
}

// Who reports a change of the state: the wrapper, unless the owner has a hook and an event of
// its own, which then reports it.
TEST(ActionWrapper, SetEnabledReachesTheHookAndIsReportedOnce)
{
    struct SCase
    {
        const char* name;
        bool hook;
        bool event;
        int wrapperReports;
    };
    // Only with both a hook and an event does the wrapper stay silent on a change, leaving the
    // owner's event to report it.
    const SCase cases[] = {
        {"plain", false, false, 1},
        {"hook", true, false, 1},
        {"event", false, true, 1},
        {"hook and event", true, true, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        COwner owner;
        CWrapper action(&owner, &COwner::Work, nullptr, c.event ? &COwner::StateEvent : nullptr,
                        c.hook ? &COwner::Enable : nullptr);
        EventCounter changes(action.GetEnabledEvent());
        action.SetEnabled(true);  // no change: nothing at all
        EXPECT_EQ(0, changes.count);
        EXPECT_TRUE(owner.hooked.empty());
        action.SetEnabled(false);
        EXPECT_FALSE(action.IsEnabled());
        EXPECT_EQ(c.wrapperReports, changes.count);
        // The hook receives the new state false once; the earlier no-change call never reached it.
        EXPECT_EQ(c.hook ? std::vector<bool>{false} : std::vector<bool>{}, owner.hooked);
        // The owner's own event is passed on as the wrapper's.
        owner.stateEvent.Notify();
        // Notifying the owner's event adds one report only when that event is bound.
        EXPECT_EQ(c.wrapperReports + (c.event ? 1 : 0), changes.count);
    }
}

TEST(ActionWrapper, LeavesTheOwnersEventWhenDestroyed)
{
    COwner owner;
    {
        CWrapper action(&owner, &COwner::Work, nullptr, &COwner::StateEvent);
        CAsyncWrapper posted(nullptr, &owner, &COwner::Work, nullptr, &COwner::StateEvent);
        // Each wrapper bound to the state event adds one listener, and both are gone once the
        // wrappers leave scope.
        EXPECT_EQ(2, owner.stateEvent.GetListenerCount());
    }
    EXPECT_EQ(0, owner.stateEvent.GetListenerCount());
    owner.stateEvent.Notify();
}

TEST(ConstAsyncActionWrapper, ExecutionPostsTheWorkWhateverTheState)
{
    CQueueInvoker invoker;
    COwner owner;
    owner.can = false;
    CAsyncWrapper action(&invoker, &owner, &COwner::Work, &COwner::CanWork, &COwner::StateEvent);
    action.GetInfo().SetName("Undo");
    EXPECT_FALSE(action.IsEnabled());
    owner.can = true;
    EXPECT_TRUE(action.IsEnabled());  // always the owner's answer, never kept
    // With a query bound, SetEnabled changes nothing: IsEnabled still returns the owner's answer,
    // true.
    action.SetEnabled(false);
    EXPECT_TRUE(action.IsEnabled());
    EventCounter changes(action.GetEnabledEvent());
    owner.stateEvent.Notify();
    EXPECT_EQ(1, changes.count);

    owner.can = false;
    // Both calls are queued although the owner answers false, and they run only when the invoker
    // drains them; RunPending returns how many it ran.
    action.Execute();
    action.Execute();
    EXPECT_EQ(0, owner.works);
    EXPECT_EQ(2, invoker.RunPending());
    EXPECT_EQ(2, owner.works);

    // Without a query it is always enabled.
    CAsyncWrapper plain(&invoker, &owner, &COwner::Work);
    owner.queries = 0;
    EXPECT_TRUE(plain.IsEnabled());
    EXPECT_EQ(0, owner.queries);
}

TEST(ConstAsyncActionWrapper, PostedWorkNeverRunsAfterTheActionIsGone)
{
    CQueueInvoker invoker;
    COwner owner;
    // Held in a unique_ptr so the action can be destroyed while its work is still queued.
    auto action = std::make_unique<CAsyncWrapper>(&invoker, &owner, &COwner::Work);
    action->Execute();
    action.reset();
    // The queued item still runs, but it no longer reaches the owner, so works stays 0.
    EXPECT_EQ(1, invoker.RunPending());
    EXPECT_EQ(0, owner.works);
}

}  // namespace
