/*
 * Tests actions that run a command only while enabled, report enabled changes through an event,
 * and own their command and picture only when told to. The helper command and picture count runs
 * and destructions in ints the test owns, so ownership shows as deletion counts after each object
 * leaves scope. CActionInfo is checked for graphics replacement, which fires no event, and for
 * name changes, which do.
 */
#include "Quarn/DataModel/Action.h"

#include <gtest/gtest.h>

#include "DataModelTestHelpers.h"
#include "Quarn/Graphics/2DGraphicsBase.h"

using Quarn::DataModel::Objects::CAction;
using Quarn::DataModel::Objects::CActionInfo;
using QuarnTest::EventCounter;

namespace {

// Counts each Execute and its own destruction in counters the test owns, so deletions can be
// counted after the object is gone.
class CountingCommand : public Quarn::Core::ICommand
{
public:
    CountingCommand(int* runs, int* deletions) : runs(runs), deletions(deletions) {}
    ~CountingCommand() override { ++*deletions; }
    void Execute() override { ++*runs; }

private:
    int* runs;
    int* deletions;
};

// A minimal transparent picture that draws nothing and only records its destruction.
class Picture : public Quarn::Graphics::C2DGraphicsBase
{
public:
    explicit Picture(int* deletions) : deletions(deletions) {}
    ~Picture() override { ++*deletions; }
    void Draw(Quarn::Graphics::IDrawSurface&, const Quarn::Graphics::ISimple2DRegion*) override {}
    bool HitTest(const Quarn::Core::C2DPoint&) const override { return false; }
    bool IsTransparent() const override { return true; }

private:
    int* deletions;
};

TEST(Action, EnabledEventFiresOnlyOnChange)
{
    int runs = 0, deletions = 0;
    // The second argument hands the command to the action, which deletes it when destroyed.
    CAction action(new CountingCommand(&runs, &deletions), true);
    EventCounter changes(action.GetEnabledEvent());
    EXPECT_TRUE(action.IsEnabled());
    // Setting the state it already has fires no event; only the change to false fires, once.
    action.SetEnabled(true);
    EXPECT_EQ(0, changes.count);
    action.SetEnabled(false);
    EXPECT_EQ(1, changes.count);
    EXPECT_FALSE(action.IsEnabled());
    action.SetEnabled(false);
    EXPECT_EQ(1, changes.count);
}

TEST(Action, ExecuteRunsTheCommandOnlyWhenEnabled)
{
    int runs = 0, deletions = 0;
    CAction action(new CountingCommand(&runs, &deletions), true);
    action.SetEnabled(false);
    action.Execute();
    EXPECT_EQ(0, runs);
    action.SetEnabled(true);
    action.Execute();
    action.Execute();
    EXPECT_EQ(2, runs);
}

// A null command makes Execute a no-op and leaves the action enabled.
TEST(Action, WithoutCommandExecuteDoesNothing)
{
    CAction action(nullptr, true);
    action.Execute();
    EXPECT_TRUE(action.IsEnabled());
}

TEST(Action, DeletesOnlyOwnedCommandsAndPictures)
{
    int runs = 0, deletions = 0, pictures = 0;
    CountingCommand borrowed(&runs, &deletions);
    {
        // With false the action only borrows the command: it runs it but must leave deleting it to
        // the test.
        CAction action(&borrowed, false);
        action.Execute();
    }
    EXPECT_EQ(0, deletions);
    EXPECT_EQ(1, runs);
    {
        CAction action(new CountingCommand(&runs, &deletions), true);
        action.GetInfo().SetGraphics(new Picture(&pictures), true);
        EXPECT_NE(nullptr, action.GetInfo().GetGraphics());
    }
    // Leaving scope deleted the owned command and the owned picture exactly once each.
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(1, pictures);
}

TEST(ActionInfo, SetGraphicsReplacesWithoutEvent)
{
    int pictures = 0;
    Picture borrowed(&pictures);
    CActionInfo info;
    EXPECT_EQ(nullptr, info.GetGraphics());
    EXPECT_STREQ("", info.GetName());
    EventCounter changes(info.GetChangedEvent());
    // Replacing an owned picture deletes it, which makes pictures 1; the borrowed one and the null
    // that follows delete nothing more.
    info.SetGraphics(new Picture(&pictures), true);
    info.SetGraphics(&borrowed, false);
    EXPECT_EQ(1, pictures);
    EXPECT_EQ(&borrowed, info.GetGraphics());
    info.SetGraphics(nullptr, false);
    EXPECT_EQ(1, pictures);
    // Graphics changes fire no changed event; only the name change below does.
    EXPECT_EQ(0, changes.count);
    info.SetName("Undo");
    EXPECT_EQ(1, changes.count);
}

TEST(Action, InfoIsAnEmptyDescription)
{
    CAction action(nullptr, false);
    // The cast picks the const GetInfo overload, so the read-only view is also checked to be
    // empty.
    const auto& info = static_cast<const CAction&>(action).GetInfo();
    EXPECT_STREQ("", info.GetName());
    EXPECT_STREQ("", info.GetComment());
    EXPECT_EQ(nullptr, info.GetGraphics());
}

}  // namespace
