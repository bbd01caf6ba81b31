/*
 * Tests links that copy a source object's value to a target and mirror the source's capture onto
 * the target. A link starts disabled and moves nothing; enabling it copies the value, then follows
 * value changes and capture begin and end. The link remembers whether the target's current capture
 * is one it began (IsTargetHeld), and on disable, disconnect, retarget or destruction it ends only
 * that capture. Pausing stops following; resuming catches up on value and capture without firing
 * the enabled event. The curve link is checked to give the target its own copy of each function.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DataModelTestHelpers.h"
#include "LinkTestSupport.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureCurveLink.h"
#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/DataModel/CaptureStringLink.h"
#include "Quarn/Math/ConstantFunction.h"

using Quarn::DataModel::Objects::CCaptureCurve;
using Quarn::DataModel::Objects::CCaptureCurveLink;
using Quarn::DataModel::Objects::CCaptureString;
using Quarn::DataModel::Objects::CCaptureStringLink;
using QuarnTest::CaptureRecorder;
using QuarnTest::EventCounter;

namespace {

class StringLinkTest : public ::testing::Test
{
protected:
    // The source starts as "abc" and the target as empty, so any copy shows in the target.
    StringLinkTest() { source.SetValue("abc"); }

    CCaptureString source;
    CCaptureString target;
};

TEST_F(StringLinkTest, NeverEnabledLinkTransfersAndCapturesNothing)
{
    CCaptureStringLink link(&source, &target);
    source.SetValue("def");
    source.BeginCapture();
    EXPECT_STREQ("", target.GetValue());
    EXPECT_FALSE(target.IsCaptured());
    EXPECT_FALSE(link.IsEnabled());
}

TEST_F(StringLinkTest, EnablingCopiesAndFollowsChangesAndCaptures)
{
    CCaptureStringLink link(&source, &target);
    // The recorder keeps the target's capture begins and ends as a string; "be" below means one
    // begin followed by one end.
    CaptureRecorder captures(target);
    EventCounter enabledEvents(link.GetEnabledChangedEvent());
    link.SetEnabled(true);
    EXPECT_STREQ("abc", target.GetValue());
    EXPECT_EQ(1, enabledEvents.count);

    source.BeginCapture();
    source.SetValue("xyz");
    EXPECT_STREQ("xyz", target.GetValue());
    EXPECT_TRUE(target.IsCaptured());
    source.EndCapture();
    EXPECT_FALSE(target.IsCaptured());
    EXPECT_EQ("be", captures.events);

    // Enabling an already enabled link fires no enabled-changed event.
    link.SetEnabled(true);
    EXPECT_EQ(1, enabledEvents.count);
}

TEST_F(StringLinkTest, EnablingWhileSourceCapturedBeginsTargetCaptureBeforeTransfer)
{
    CCaptureStringLink link(&source, &target);
    source.BeginCapture();
    bool capturedAtTransfer = false;
    // A listener on the target's value change records whether the target was already captured at
    // the moment of transfer.
    struct Probe
    {
        CCaptureString* target;
        bool* seen;
        void Run() { *seen = target->IsCaptured(); }
    } probe{&target, &capturedAtTransfer};
    Quarn::Core::TCommand<Probe> command(&probe, &Probe::Run);
    target.GetValueChangedEvent().AddListener(&command);
    link.SetEnabled(true);
    // The listener is removed before the local command goes out of scope, so the target keeps no
    // listener to a destroyed command.
    target.GetValueChangedEvent().RemoveListener(&command);
    EXPECT_TRUE(target.IsCaptured());
    EXPECT_TRUE(capturedAtTransfer);
    EXPECT_TRUE(link.IsTargetHeld());
}

TEST_F(StringLinkTest, DisablingEndsTheCaptureItHolds)
{
    CCaptureStringLink link(&source, &target);
    link.SetEnabled(true);
    source.BeginCapture();
    ASSERT_TRUE(target.IsCaptured());
    link.SetEnabled(false);
    EXPECT_FALSE(target.IsCaptured());
    // A later end of the source's capture changes nothing.
    target.BeginCapture();
    source.EndCapture();
    EXPECT_TRUE(target.IsCaptured());
}

// Once someone else has ended the capture the link began, it is no longer the link's: a capture
// begun on the target since survives the link letting go, whichever way.
TEST_F(StringLinkTest, LettingGoLeavesACaptureThatIsNoLongerItsOwn)
{
    // eDestroy needs no call: the link simply leaves its scope.
    enum ELetGo
    {
        eDisable,
        eDisconnect,
        eRetarget,
        eDestroy
    };
    for (ELetGo letGo : {eDisable, eDisconnect, eRetarget, eDestroy})
    {
        SCOPED_TRACE(letGo);
        CCaptureString other;
        {
            CCaptureStringLink link(&source, &target);
            link.SetEnabled(true);
            source.BeginCapture();
            ASSERT_TRUE(link.IsTargetHeld());
            // Ending the link's capture from outside and beginning a new one makes the target's
            // capture no longer the link's.
            target.EndCapture();
            target.BeginCapture();  // a user's own capture
            EXPECT_FALSE(link.IsTargetHeld());
            if (letGo == eDisable)
                link.SetEnabled(false);
            else if (letGo == eDisconnect)
                link.Disconnect();
            else if (letGo == eRetarget)
                link.SetTarget(&other);
        }
        EXPECT_TRUE(target.IsCaptured());
        EXPECT_FALSE(other.IsCaptured());
        // The fixture's source and target are shared by every loop pass, so both captures are
        // ended to start the next pass free.
        source.EndCapture();
        target.EndCapture();
    }
}

TEST_F(StringLinkTest, PausedLinkIgnoresSourceAndResumeCatchesUpSilently)
{
    CCaptureStringLink link(&source, &target);
    link.SetEnabled(true);
    EventCounter enabledEvents(link.GetEnabledChangedEvent());
    // While paused the link neither copies "paused" nor mirrors the source's capture.
    link.Pause(true);
    source.SetValue("paused");
    source.BeginCapture();
    EXPECT_STREQ("abc", target.GetValue());
    EXPECT_FALSE(target.IsCaptured());
    // Resuming copies the current source value and begins the capture the source has, without an
    // enabled-changed event.
    link.Pause(false);
    EXPECT_STREQ("paused", target.GetValue());
    EXPECT_TRUE(target.IsCaptured());
    EXPECT_EQ(0, enabledEvents.count);
}

TEST_F(StringLinkTest, PausedLinkKeepsItsCaptureUntilResumed)
{
    CCaptureStringLink link(&source, &target);
    link.SetEnabled(true);
    source.BeginCapture();
    // The source's capture ends during the pause, but the target stays captured until resume
    // brings it in line.
    link.Pause(true);
    source.EndCapture();
    EXPECT_TRUE(target.IsCaptured());
    link.Pause(false);
    EXPECT_FALSE(target.IsCaptured());
}

TEST_F(StringLinkTest, RebindingSourceNotifiesTwiceAndTransfersFromNewSource)
{
    CCaptureString other;
    other.SetValue("other");
    CCaptureStringLink link(&source, &target);
    link.SetEnabled(true);
    EventCounter enabledEvents(link.GetEnabledChangedEvent());
    // Rebinding the source reports the enabled change twice and copies from the new source; the
    // old source is no longer followed.
    link.SetSource(&other);
    EXPECT_EQ(2, enabledEvents.count);
    EXPECT_STREQ("other", target.GetValue());
    source.SetValue("old source");
    EXPECT_STREQ("other", target.GetValue());
}

TEST_F(StringLinkTest, TriggerOnModificationTransfersOnlyOnSourceChanges)
{
    CCaptureStringLink link(&source, nullptr);
    // With triggerOnModification set, binding a target and pausing then resuming copy nothing;
    // only a later source change does.
    link.triggerOnModification = true;
    link.SetEnabled(true);
    link.SetTarget(&target);
    link.Pause(true);
    link.Pause(false);
    EXPECT_STREQ("", target.GetValue());
    source.SetValue("changed");
    EXPECT_STREQ("changed", target.GetValue());
}

TEST_F(StringLinkTest, SetTargetTransfersAtOnceWhenEnabled)
{
    CCaptureStringLink link(&source, nullptr);
    link.SetEnabled(true);
    // Without that flag, binding a target to an enabled link copies the value at once.
    link.SetTarget(&target);
    EXPECT_STREQ("abc", target.GetValue());
}

// A link that lets go of its target must not leave it captured: the host would keep its
// control touched for ever.
TEST_F(StringLinkTest, DisconnectEndsTheCaptureItHolds)
{
    CCaptureStringLink link(&source, &target);
    link.SetEnabled(true);
    source.BeginCapture();
    ASSERT_TRUE(target.IsCaptured());
    link.Disconnect();
    EXPECT_FALSE(target.IsCaptured());
    EXPECT_EQ(nullptr, link.GetSource());
    EXPECT_EQ(nullptr, link.GetTarget());
    // Disconnect clears both ends but keeps the enabled state, so later source changes reach no
    // target.
    EXPECT_TRUE(link.IsEnabled());
    source.SetValue("after");
    EXPECT_STREQ("abc", target.GetValue());
}

TEST_F(StringLinkTest, DestroyingEndsTheCaptureItHoldsAndLeavesTheSource)
{
    {
        CCaptureStringLink link(&source, &target);
        link.SetEnabled(true);
        source.BeginCapture();
        ASSERT_TRUE(target.IsCaptured());
    }
    EXPECT_FALSE(target.IsCaptured());
    source.SetValue("after");
    source.EndCapture();
    // The target keeps "abc", so the destroyed link stopped listening to the source.
    EXPECT_STREQ("abc", target.GetValue());
}

TEST_F(StringLinkTest, DisablingOrDestroyingPausedLinkEndsItsCapture)
{
    CCaptureStringLink link(&source, &target);
    link.SetEnabled(true);
    source.BeginCapture();
    link.Pause(true);
    link.SetEnabled(false);
    EXPECT_FALSE(target.IsCaptured());

    CCaptureString other;
    {
        CCaptureStringLink second(&source, &other);
        second.SetEnabled(true);
        ASSERT_TRUE(other.IsCaptured());
        second.Pause(true);
    }
    EXPECT_FALSE(other.IsCaptured());
}

TEST_F(StringLinkTest, NewTargetTakesOverTheCaptureOfTheOldOne)
{
    CCaptureString other;
    CCaptureStringLink link(&source, &target);
    link.SetEnabled(true);
    source.BeginCapture();
    // Retargeting ends the capture on the old target and begins one on the new, and the source's
    // later end reaches the new target.
    link.SetTarget(&other);
    EXPECT_FALSE(target.IsCaptured());
    EXPECT_TRUE(other.IsCaptured());
    source.EndCapture();
    EXPECT_FALSE(other.IsCaptured());
}

TEST_F(StringLinkTest, UnboundLinkRecordsEnableOnly)
{
    // A link with no ends records only its enabled state; the other calls have nothing to act on.
    CCaptureStringLink link;
    link.SetEnabled(true);
    EXPECT_TRUE(link.IsEnabled());
    link.Update();
    link.Pause(true);
    link.Pause(false);
    link.Disconnect();
    EXPECT_TRUE(link.IsEnabled());
}

TEST(CurveLinkTest, TargetKeepsItsOwnCopyOfEachFunction)
{
    CCaptureCurve source;
    CCaptureCurve target;
    CCaptureCurveLink link(&source, &target);
    link.SetEnabled(true);
    source.SetValue(Quarn::Math::CConstantFunction(4.0f));
    EXPECT_FLOAT_EQ(4.0f, target.GetValue().GetValue(1.0f));
    // Different addresses show the target holds its own function object rather than the source's.
    EXPECT_NE(&source.GetValue(), &target.GetValue());
    EventCounter changes(target.GetValueChangedEvent());
    // Writing the source's own function back still fires the target's change event once and keeps
    // the value 4.
    source.SetValue(source.GetValue());
    EXPECT_EQ(1, changes.count);
    EXPECT_FLOAT_EQ(4.0f, target.GetValue().GetValue(-3.0f));
}

}  // namespace
