/*
 * Tests a time link that glides a target parameter toward its source's value over a duration, in
 * steps from a manual timer. Each step's position comes from the clock time since the change. A
 * new change restarts the glide from where the target stands. A capture on the source is forwarded
 * to the target and released only once the glide finishes, or at once when there is nothing to
 * move. Disabling lets a running glide finish but starts no new one. Disconnecting or destroying
 * the link stops both the glide and the capture.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DataModelTestHelpers.h"
#include "LinkTestSupport.h"
#include "Quarn/DataModel/CaptureParamTimeLink.h"

using Quarn::DataModel::Objects::CCaptureParam;
using Quarn::DataModel::Objects::CCaptureParamTimeLink;
using QuarnTest::CaptureRecorder;
using QuarnTest::CManualClock;
using QuarnTest::CManualTimerProvider;
using QuarnTest::MakeParam;

namespace {

// Declaration order gives the timer its clock before the link is built on all of them, and
// destroys the link first.
class TimeLinkTest : public ::testing::Test
{
protected:
    TimeLinkTest()
        : timer(clock), source(MakeParam(0, 1, 0)), target(MakeParam(0, 1, 0)),
          link(new CCaptureParamTimeLink(&timer, source.get(), target.get(), &clock))
    {
        link->SetEnabled(true);
    }

    CManualClock clock;
    CManualTimerProvider timer;
    std::unique_ptr<CCaptureParam> source;
    std::unique_ptr<CCaptureParam> target;
    std::unique_ptr<CCaptureParamTimeLink> link;
};

TEST_F(TimeLinkTest, GlidesLinearlyAndArrivesAtTheDuration)
{
    // The default refresh period is 50 ms; with a 250 ms duration a glide takes five steps of 0.2.
    EXPECT_EQ(50, timer.GetOnlyPeriod());
    source->SetValue(1);
    EXPECT_FLOAT_EQ(0.0f, target->GetValue());
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    for (float value : expected)
    {
        timer.Advance(50);
        EXPECT_NEAR(value, target->GetValue(), 1e-6f);
    }
    EXPECT_FLOAT_EQ(1.0f, target->GetValue());
    EXPECT_FALSE(link->IsMoving());
}

TEST_F(TimeLinkTest, StepsFollowTheTimeElapsedSinceTheChange)
{
    timer.Advance(20);
    source->SetValue(1);
    // The step position is 30 / 250 = 0.12, measured from the change and not from the tick count.
    timer.Advance(30);  // the tick comes 30 ms after the change
    EXPECT_NEAR(0.12f, target->GetValue(), 1e-6f);
}

TEST_F(TimeLinkTest, ValueOutsideTargetRangeGlidesToItsBound)
{
    auto wide = MakeParam(0, 10, 0);
    // The source spans 0 to 10 while the target spans 0 to 1, so 5 glides to the target's maximum
    // 1.
    link->SetSource(wide.get());
    wide->SetValue(5);
    timer.Advance(250);
    EXPECT_FLOAT_EQ(1.0f, target->GetValue());
    // The source is restored because this test's own parameter is destroyed before the fixture's
    // link.
    link->SetSource(source.get());
}

TEST_F(TimeLinkTest, ZeroOrNegativeDurationCopiesAtOnce)
{
    for (int duration : {0, -10})
    {
        link->SetDuration(duration);
        // Each pass uses a different value so the source write is a real change.
        const float value = duration == 0 ? 0.7f : 0.3f;
        source->SetValue(value);
        EXPECT_FLOAT_EQ(value, target->GetValue());
        EXPECT_FALSE(link->IsMoving());
    }
}

// start + 1 * (end - start) in single precision can miss the end by a step: from 0.7 to 0.1
// it gives 0.100000024.
TEST_F(TimeLinkTest, FinishedMoveLeavesTheTargetExactlyOnTheEndValue)
{
    for (int duration : {250, 0})
    {
        SCOPED_TRACE(duration);
        link->SetDuration(duration);
        target->SetValue(0.7f);
        source->SetValue(0.1f);
        timer.Advance(250);
        EXPECT_EQ(0.1f, target->GetValue());
        EXPECT_FALSE(link->IsMoving());
        // Moving the source to 0 lets the next pass's write of 0.1 be a real change.
        source->SetValue(0.0f);
        timer.Advance(250);
    }
}

TEST_F(TimeLinkTest, NewChangeRestartsFromWhereTheTargetStands)
{
    source->SetValue(1);
    timer.Advance(100);
    ASSERT_NEAR(0.4f, target->GetValue(), 1e-6f);
    source->SetValue(0);
    timer.Advance(50);
    // The new glide runs from 0.4 to 0 over 250 ms, so after 50 ms it stands at 0.4 - 0.2 * 0.4 =
    // 0.32.
    EXPECT_NEAR(0.32f, target->GetValue(), 1e-6f);
    timer.Advance(200);
    EXPECT_FLOAT_EQ(0.0f, target->GetValue());
}

TEST_F(TimeLinkTest, SourceCaptureEndReleasesTargetWhenTheGlideCompletes)
{
    CaptureRecorder captures(*target);
    source->BeginCapture();
    EXPECT_TRUE(target->IsCaptured());
    source->SetValue(1);
    source->EndCapture();
    timer.Advance(200);
    EXPECT_TRUE(target->IsCaptured());
    timer.Advance(50);
    EXPECT_FALSE(target->IsCaptured());
    EXPECT_EQ("be", captures.events);
}

// Waiting for a later move would keep the target captured after the gesture ended, possibly for
// ever.
TEST_F(TimeLinkTest, CaptureWithoutAnyMoveEndsWithTheSourceCapture)
{
    source->BeginCapture();
    ASSERT_TRUE(target->IsCaptured());
    source->EndCapture();
    EXPECT_FALSE(target->IsCaptured());
}

TEST_F(TimeLinkTest, PendingCaptureEndsWhenAChangeFindsNothingToMove)
{
    source->BeginCapture();
    source->SetValue(1);
    source->EndCapture();
    timer.Advance(50);
    // The target is set directly, in the middle of the glide toward 1.
    target->SetValue(0.5f);
    // The source changes back to where the target stands: no move, the capture ends.
    source->SetValue(0.5f);
    EXPECT_FALSE(target->IsCaptured());
}

TEST_F(TimeLinkTest, DisabledLinkFinishesItsMoveButStartsNoNewOne)
{
    source->BeginCapture();
    source->SetValue(1);
    link->SetEnabled(false);
    EXPECT_TRUE(target->IsCaptured());
    timer.Advance(250);
    EXPECT_FLOAT_EQ(1.0f, target->GetValue());
    EXPECT_FALSE(target->IsCaptured());
    // With the link disabled, this change starts no glide.
    source->SetValue(0);
    timer.Advance(250);
    EXPECT_FLOAT_EQ(1.0f, target->GetValue());
}

// A begin that the disabled link ignores must not cancel the release it owes when its last
// move ends, whether the source's capture ended before or after the link was disabled.
TEST_F(TimeLinkTest, SourceCapturedAgainWhileDisabledStillReleasesTheTargetWhenTheMoveEnds)
{
    for (bool endBeforeDisabling : {true, false})
    {
        SCOPED_TRACE(endBeforeDisabling);
        link->SetEnabled(true);
        source->BeginCapture();
        // Alternates the direction, 0 to 1 and then 1 to 0, so each pass starts a move.
        source->SetValue(source->GetValue() < 0.5f ? 1.0f : 0.0f);
        if (endBeforeDisabling)
            source->EndCapture();
        link->SetEnabled(false);
        if (!endBeforeDisabling)
            source->EndCapture();
        source->BeginCapture();
        ASSERT_TRUE(link->IsMoving());
        timer.Advance(250);
        EXPECT_FALSE(link->IsMoving());
        EXPECT_FALSE(target->IsCaptured());
        // Ends the second capture so the next pass starts with the source free.
        source->EndCapture();
    }
}

TEST_F(TimeLinkTest, DisablingWithoutAMoveEndsTheCaptureAtOnce)
{
    source->BeginCapture();
    ASSERT_TRUE(target->IsCaptured());
    link->SetEnabled(false);
    EXPECT_FALSE(target->IsCaptured());
}

TEST_F(TimeLinkTest, DisconnectDuringAMoveEndsTheCaptureAndTheMove)
{
    source->BeginCapture();
    source->SetValue(1);
    timer.Advance(50);
    link->Disconnect();
    EXPECT_FALSE(target->IsCaptured());
    EXPECT_FALSE(link->IsMoving());
    const float value = target->GetValue();
    timer.Advance(250);
    EXPECT_FLOAT_EQ(value, target->GetValue());
}

TEST_F(TimeLinkTest, DestructionDuringAMoveEndsTheCaptureAndStopsTheTimer)
{
    source->BeginCapture();
    source->SetValue(1);
    timer.Advance(50);
    link.reset();
    EXPECT_FALSE(target->IsCaptured());
    EXPECT_EQ(0, timer.GetRunningCount());
    source->EndCapture();
    timer.Advance(500);
    // The target keeps the one step it reached: 50 / 250 of the way from 0 to 1.
    EXPECT_NEAR(0.2f, target->GetValue(), 1e-6f);
}

TEST_F(TimeLinkTest, RefreshTimeRestartsTheTimer)
{
    link->SetRefreshTime(20);
    EXPECT_EQ(20, link->GetRefreshTime());
    EXPECT_EQ(20, timer.GetOnlyPeriod());
    source->SetValue(1);
    timer.Advance(20);
    // 20 / 250 = 0.08 after one tick.
    EXPECT_NEAR(0.08f, target->GetValue(), 1e-6f);
    link->SetRefreshTime(0);
    // A zero refresh time gives a 1 ms period.
    EXPECT_EQ(1, timer.GetOnlyPeriod());
}

TEST_F(TimeLinkTest, SomeoneElseSettingTheEndValueEndsTheMoveEarly)
{
    source->BeginCapture();
    source->SetValue(1);
    source->EndCapture();
    // The target reaches the end value by an outside write, and the next tick finds nothing left
    // to move.
    target->SetValue(1);
    timer.Advance(50);
    EXPECT_FALSE(link->IsMoving());
    EXPECT_FALSE(target->IsCaptured());
}

TEST_F(TimeLinkTest, PausedLinkStartsNoMoveAndResumeGlidesToTheSource)
{
    link->Pause(true);
    source->SetValue(1);
    timer.Advance(250);
    EXPECT_FLOAT_EQ(0.0f, target->GetValue());
    // Resuming starts a full glide from 0 to the source's 1.
    link->Pause(false);
    timer.Advance(250);
    EXPECT_FLOAT_EQ(1.0f, target->GetValue());
}

TEST(TimeLinkWithoutTimerTest, EveryMoveCompletesAtOnce)
{
    auto source = MakeParam(0, 1, 0);
    auto target = MakeParam(0, 1, 0);
    // Without a timer provider, every change is copied at once.
    CCaptureParamTimeLink link(nullptr, source.get(), target.get());
    link.SetEnabled(true);
    source->SetValue(0.6f);
    EXPECT_FLOAT_EQ(0.6f, target->GetValue());
}

}  // namespace
