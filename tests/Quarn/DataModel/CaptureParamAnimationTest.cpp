/*
 * Tests an animation object that keeps its own value and carries it to one connected parameter in
 * timed steps. The steps are driven by a manual clock and timer, so the tests can advance time
 * exactly. Changes made to the parameter from elsewhere are taken into the animation's value.
 * Captures begun on the animation are passed to the parameter and held until the transition ends.
 * Disconnecting, destroying or pausing the animation stops what it carries.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DataModelTestHelpers.h"
#include "LinkTestSupport.h"
#include "Quarn/DataModel/CaptureParamAnimation.h"

using Quarn::DataModel::Objects::CCaptureParam;
using Quarn::DataModel::Objects::CCaptureParamAnimation;
using QuarnTest::CaptureRecorder;
using QuarnTest::CManualClock;
using QuarnTest::CManualTimerProvider;
using QuarnTest::EventCounter;
using QuarnTest::MakeParam;

namespace {

// Members are built in declaration order and destroyed in reverse, so the animation goes first and
// can still reach its parameter, timer and clock while it stops its steps and ends any capture.
class AnimationTest : public ::testing::Test
{
protected:
    // The parameter spans 0 to 1 and starts at 0, as the first test's checks on the maximum and
    // value confirm.
    AnimationTest()
        : timer(clock), param(MakeParam(0, 1, 0, "Level", "dB")),
          animation(new CCaptureParamAnimation(&timer, param.get(), &clock))
    {}

    CManualClock clock;
    CManualTimerProvider timer;
    std::unique_ptr<CCaptureParam> param;
    std::unique_ptr<CCaptureParamAnimation> animation;
};

TEST_F(AnimationTest, StartsWithTheParameterAndItsDescription)
{
    EXPECT_TRUE(animation->IsEnabled());
    // With these defaults a transition takes five steps: 250 / 50.
    EXPECT_EQ(250, animation->GetDuration());
    EXPECT_EQ(50, animation->GetRefreshTime());
    EXPECT_STREQ("Level", animation->GetInfo().GetName());
    EXPECT_FLOAT_EQ(1.0f, animation->GetInfo().GetMax());
    EXPECT_FLOAT_EQ(0.0f, animation->GetValue());
    // The unit is changed on the parameter after construction and still shows through the
    // animation, so the description is read through the connected parameter.
    param->GetParamInfo().SetUnit("%");
    EXPECT_STREQ("%", animation->GetInfo().GetUnit());
}

TEST_F(AnimationTest, ParameterGlidesToTheAnimationsValue)
{
    // The recorder sees the animation's value changes, so its single entry is the SetValue call
    // and none of the five steps.
    QuarnTest::ValueRecorder<CCaptureParamAnimation> values(*animation);
    animation->SetValue(1);
    EXPECT_FLOAT_EQ(1.0f, animation->GetValue());
    EXPECT_FLOAT_EQ(0.0f, param->GetValue());
    // Each 50 ms step covers a fifth of the 250 ms duration, moving 0 toward 1 by 0.2.
    for (float expected : {0.2f, 0.4f, 0.6f, 0.8f, 1.0f})
    {
        timer.Advance(50);
        EXPECT_NEAR(expected, param->GetValue(), 1e-6f);
    }
    // The link's own steps are not fed back into the animation.
    EXPECT_EQ(1u, values.values.size());
    EXPECT_FLOAT_EQ(1.0f, animation->GetValue());
}

TEST_F(AnimationTest, DisabledAnimationPassesChangesInOneStep)
{
    EventCounter enabledEvents(animation->GetEnabledChangedEvent());
    animation->SetEnabled(false);
    EXPECT_EQ(1, enabledEvents.count);
    animation->SetValue(1);
    EXPECT_FLOAT_EQ(1.0f, param->GetValue());
    EXPECT_FLOAT_EQ(1.0f, animation->GetValue());

    // The duration set while disabled takes effect once the animation is enabled again: after 500
    // of 1000 ms the parameter stands half-way at 0.5.
    animation->SetDuration(1000);
    animation->SetValue(0);
    EXPECT_FLOAT_EQ(0.0f, param->GetValue());
    animation->SetEnabled(true);
    animation->SetValue(1);
    timer.Advance(500);
    EXPECT_NEAR(0.5f, param->GetValue(), 1e-6f);
}

// The parameter ends on the animation's value exactly, not a float step beside it (from 0.7 to
// 0.1, start + 1 * (end - start) gives 0.100000024).
TEST_F(AnimationTest, ParameterEndsExactlyOnTheAnimationsValue)
{
    // Both the stepped and the one-step paths must land on the exact end value.
    for (bool enabled : {true, false})
    {
        SCOPED_TRACE(enabled);
        animation->SetEnabled(enabled);
        // The direct write on the parameter is adopted, so each pass starts from 0.7.
        param->SetValue(0.7f);
        ASSERT_EQ(0.7f, animation->GetValue());
        animation->SetValue(0.1f);
        timer.Advance(250);
        EXPECT_EQ(0.1f, param->GetValue());
        EXPECT_EQ(animation->GetValue(), param->GetValue());
    }
}

TEST_F(AnimationTest, ChangesFromElsewhereAreAdopted)
{
    param->SetValue(0.3f);
    EXPECT_FLOAT_EQ(0.3f, animation->GetValue());
    // 300 ms is longer than the default duration, and the parameter still has not moved, so
    // adopting a value starts no transition.
    timer.Advance(300);
    EXPECT_FLOAT_EQ(0.3f, param->GetValue());
}

TEST_F(AnimationTest, ChangeFromElsewhereDuringATransitionStopsIt)
{
    animation->SetValue(1);
    // After two of five steps the parameter stands at 0.4 when the outside write replaces it.
    timer.Advance(100);
    param->SetValue(0.1f);
    EXPECT_FLOAT_EQ(0.1f, animation->GetValue());
    timer.Advance(300);
    EXPECT_FLOAT_EQ(0.1f, param->GetValue());
}

TEST_F(AnimationTest, ClampingAndIgnoredValues)
{
    animation->SetValue(1);
    EventCounter changes(animation->GetValueChangedEvent());
    // 5 is clamped to the maximum 1. After this, NaN and a repeated 1 leave the notification count
    // where it is.
    animation->SetValue(5);
    EXPECT_FLOAT_EQ(1.0f, animation->GetValue());
    EXPECT_EQ(1, changes.count);
    animation->SetValue(QuarnTest::kNaN);
    EXPECT_EQ(1, changes.count);
    animation->SetValue(1);
    EXPECT_EQ(1, changes.count);
}

// The animation is built with no parameter and connected afterwards.
TEST(AnimationRangeTest, MinimumAboveMaximum)
{
    CManualClock clock;
    CManualTimerProvider timer(clock);
    CCaptureParamAnimation animation(&timer, nullptr, &clock);
    auto param = MakeParam(0, 10, 0);
    animation.Connect(*param);
    param->GetParamInfo().SetMin(5);
    param->GetParamInfo().SetMax(2);
    // A value above the maximum takes the maximum, otherwise a value below the minimum takes the
    // minimum: 3 exceeds 2 and gives 2, while 1 does not exceed 2 but is below 5 and gives 5.
    animation.SetValue(3);
    EXPECT_FLOAT_EQ(2.0f, animation.GetValue());
    animation.SetValue(1);
    EXPECT_FLOAT_EQ(5.0f, animation.GetValue());
    // The parameter is declared after the animation and so is destroyed first; disconnecting here
    // keeps the animation's destruction from reaching it.
    animation.Disconnect();
}

TEST_F(AnimationTest, ConnectingAnotherParameterLeavesTheFirst)
{
    auto other = MakeParam(0, 10, 4, "Other");
    animation->Connect(*other);
    EXPECT_FLOAT_EQ(4.0f, animation->GetValue());
    EXPECT_STREQ("Other", animation->GetInfo().GetName());
    // 8 fits the new parameter's 0 to 10 range and reaches it after the full 250 ms.
    animation->SetValue(8);
    timer.Advance(250);
    EXPECT_FLOAT_EQ(8.0f, other->GetValue());
    EXPECT_FLOAT_EQ(0.0f, param->GetValue());
    param->SetValue(0.5f);
    EXPECT_FLOAT_EQ(8.0f, animation->GetValue());
    // The other parameter is destroyed before the fixture's animation, so it is disconnected
    // first.
    animation->Disconnect();
}

TEST_F(AnimationTest, CaptureEndsWhenTheTransitionHasFinished)
{
    CaptureRecorder captures(*param);
    animation->BeginCapture();
    EXPECT_TRUE(param->IsCaptured());
    animation->SetValue(1);
    // Ending the capture mid-transition only marks it; the parameter stays captured until the last
    // of the five steps.
    animation->EndCapture();
    timer.Advance(200);
    EXPECT_TRUE(param->IsCaptured());
    timer.Advance(50);
    EXPECT_FALSE(param->IsCaptured());
    // Exactly one begin and one end reach the parameter.
    EXPECT_EQ("be", captures.events);
}

TEST_F(AnimationTest, CaptureWithoutChangeEndsAtOnce)
{
    animation->BeginCapture();
    animation->EndCapture();
    EXPECT_FALSE(param->IsCaptured());
}

TEST_F(AnimationTest, DisconnectOrDestructionEndsTheCarriedCapture)
{
    animation->BeginCapture();
    // Setting the value starts a transition that, after 50 ms, has carried the parameter one step
    // toward 1.
    animation->SetValue(1);
    timer.Advance(50);
    animation->Disconnect();
    EXPECT_FALSE(param->IsCaptured());
    EXPECT_EQ(nullptr, animation->GetConnected());
    const float value = param->GetValue();
    timer.Advance(500);
    EXPECT_FLOAT_EQ(value, param->GetValue());
    EXPECT_FLOAT_EQ(1.0f, animation->GetValue());

    // The transition started by SetValue captures the parameter by itself, without BeginCapture.
    animation->Connect(*param);
    animation->SetValue(0.0f);
    ASSERT_TRUE(param->IsCaptured());
    animation.reset();
    EXPECT_FALSE(param->IsCaptured());
    EXPECT_EQ(0, timer.GetRunningCount());
}

TEST_F(AnimationTest, PausedAnimationCarriesNothingUntilResumed)
{
    // While paused the timer steps change nothing; on resuming, the full 250 ms transition runs
    // from where the parameter stands.
    animation->Pause(true);
    animation->SetValue(1);
    timer.Advance(500);
    EXPECT_FLOAT_EQ(0.0f, param->GetValue());
    animation->Pause(false);
    timer.Advance(250);
    EXPECT_FLOAT_EQ(1.0f, param->GetValue());
}

TEST_F(AnimationTest, RefreshTimeChangesTheStepPeriod)
{
    // 25 ms steps over the unchanged 250 ms duration give ten steps of 0.1 each.
    animation->SetRefreshTime(25);
    EXPECT_EQ(25, animation->GetRefreshTime());
    EXPECT_EQ(25, timer.GetOnlyPeriod());
    animation->SetValue(1);
    timer.Advance(25);
    EXPECT_NEAR(0.1f, param->GetValue(), 1e-6f);
}

}  // namespace
