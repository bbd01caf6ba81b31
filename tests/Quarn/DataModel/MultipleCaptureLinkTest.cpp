/*
 * Checks the multiple-capture links, which combine several sources into each of their targets: the
 * named mux functions that reduce a run of floats to one value, and the param, curve and string
 * links built on them. The param link tests cover enabling, pausing, reversing, normalising,
 * trigger ranges, sources that are also targets, and how a capture begun on a source spreads to
 * the targets and is ended when the link lets go. The curve link tests fold the sources with a
 * function operation, and the string link tests join them with a separator and bound the joined
 * length. Each test adds its sources and targets and sets its options, and enabling the link then
 * performs a full refresh.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "DataModelTestHelpers.h"
#include "LinkTestSupport.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/DataModel/MultipleCaptureCurveLink.h"
#include "Quarn/DataModel/MultipleCaptureParamLink.h"
#include "Quarn/DataModel/MultipleCaptureStringLink.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/FunctionsOperation.h"
#include "Quarn/Math/LibraryFunctions.h"

using Quarn::DataModel::Objects::CCaptureCurve;
using Quarn::DataModel::Objects::CCaptureParam;
using Quarn::DataModel::Objects::CCaptureString;
using Quarn::DataModel::Objects::CMultipleCaptureCurveLink;
using Quarn::DataModel::Objects::CMultipleCaptureParamLink;
using Quarn::DataModel::Objects::CMultipleCaptureStringLink;
using Quarn::DataModel::Objects::GetMuxFunction;
using Quarn::DataModel::Objects::MuxFunction;
using QuarnTest::CaptureRecorder;
using QuarnTest::EventCounter;
using QuarnTest::MakeParam;

namespace {

typedef Quarn::Core::TValue<float> CFloat;

struct CFloatToValue
{
    // Returns the list element's own address as its const-value interface, so the iterator reads
    // the values held in the list.
    static Quarn::Core::TIConstValue<float>* Convert(const CFloat& value) { return const_cast<CFloat*>(&value); }
};

// Runs the mux function of the given name over the values in order; -999 stands for an unknown
// name, and it fails every row of the table below because each expected value lies between -1 and
// 1.
float Mux(const char* name, std::vector<float> values)
{
    std::list<CFloat> list;
    for (float value : values)
        list.emplace_back(value);
    // As ValuesIteratorTest shows, the iterator starts out done, so the function has to call First
    // itself before it reads anything.
    Quarn::Containers::TStdConstIterator<Quarn::Core::TIConstValue<float>, std::list<CFloat>, CFloatToValue> it(list);
    MuxFunction function = GetMuxFunction(name);
    return function != nullptr ? function(it) : -999.0f;
}

// One row of the table: a mux function name, its inputs in order, and the result expected.
struct MuxCase
{
    const char* function;
    std::vector<float> values;
    float expected;
};

class MuxFunctionTest : public ::testing::TestWithParam<MuxCase>
{};

TEST_P(MuxFunctionTest, Combines)
{
    const MuxCase& c = GetParam();
    // A tolerance is needed because a mean such as 1.4 / 3 = 0.4666... has no exact float.
    EXPECT_NEAR(c.expected, Mux(c.function, c.values), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MuxFunctionTest,
    ::testing::Values(MuxCase{"max", {0.2f, 0.7f, 0.5f}, 0.7f}, MuxCase{"min", {0.2f, 0.7f, 0.5f}, 0.2f},
                      MuxCase{"mean", {0.2f, 0.7f, 0.5f}, 0.46666667f}, MuxCase{"-max", {0.2f, 0.7f, 0.5f}, -0.7f},
                      MuxCase{"-min", {0.2f, 0.7f, 0.5f}, -0.2f}, MuxCase{"-mean", {0.3f, 0.5f}, -0.4f},
                      MuxCase{"<", {0.1f, 0.2f, 0.2f}, 0.0f}, MuxCase{"<=", {0.1f, 0.2f, 0.2f}, 1.0f},
                      MuxCase{">", {0.3f, 0.2f, 0.1f}, 1.0f}, MuxCase{">=", {0.3f, 0.3f, 0.4f}, 0.0f},
                      MuxCase{"=", {0.3f, 0.3f, 0.3f}, 1.0f}, MuxCase{"=", {0.3f, 0.4f}, 0.0f},
                      MuxCase{"<", {0.5f}, 1.0f}, MuxCase{">", {0.5f}, 1.0f}, MuxCase{"=", {0.5f}, 1.0f},
                      MuxCase{"max", {}, 0.0f}, MuxCase{"mean", {}, 0.0f}, MuxCase{"<", {}, 0.0f}));

// Lookup is exact: case and a leading blank both matter, and a null name returns null rather than
// a function.
TEST(MuxFunctionTest, NamesMatchExactly)
{
    EXPECT_EQ(nullptr, GetMuxFunction("MAX"));
    EXPECT_EQ(nullptr, GetMuxFunction(" max"));
    EXPECT_EQ(nullptr, GetMuxFunction(nullptr));
    EXPECT_NE(nullptr, GetMuxFunction(">="));
}

// Current is null while the iterator is done, both before First and after Next has stepped past
// the last element.
TEST(ValuesIteratorTest, StartsAtItsEndAndReadsNothingThere)
{
    std::list<CFloat> list;
    list.emplace_back(1.0f);
    Quarn::Containers::TStdConstIterator<Quarn::Core::TIConstValue<float>, std::list<CFloat>, CFloatToValue> it(list);
    EXPECT_TRUE(it.IsDone());
    EXPECT_EQ(nullptr, it.Current());
    it.First();
    ASSERT_FALSE(it.IsDone());
    EXPECT_FLOAT_EQ(1.0f, it.Current()->GetValue());
    it.Next();
    // A second Next past the end still leaves the iterator done.
    it.Next();
    EXPECT_TRUE(it.IsDone());
    EXPECT_EQ(nullptr, it.Current());
}

// Three sources in [0, 1] at 0.2, 0.7 and 0.5, and two targets in [-1, 1] at 0; the link stays
// disabled so that each test can set its options before the first write.
class MultiParamLinkTest : public ::testing::Test
{
protected:
    MultiParamLinkTest()
    {
        for (float value : {0.2f, 0.7f, 0.5f})
            sources.push_back(MakeParam(0, 1, value));
        targets.push_back(MakeParam(-1, 1, 0));
        targets.push_back(MakeParam(-1, 1, 0));
        for (auto& source : sources)
            link.AddSource(source.get());
        for (auto& target : targets)
            link.AddTarget(target.get());
    }

    std::vector<std::unique_ptr<CCaptureParam>> sources;
    std::vector<std::unique_ptr<CCaptureParam>> targets;
    // Declared last, so it is destroyed first and releases the params while they still exist.
    CMultipleCaptureParamLink link;
};

TEST_F(MultiParamLinkTest, WritesTheMuxValueToEveryTarget)
{
    // The default mux is max, so both targets get 0.7.
    link.SetEnabled(true);
    EXPECT_FLOAT_EQ(0.7f, targets[0]->GetValue());
    EXPECT_FLOAT_EQ(0.7f, targets[1]->GetValue());
    link.SetMuxFunction(GetMuxFunction("-max"));
    EXPECT_FLOAT_EQ(-0.7f, targets[1]->GetValue());
    link.SetMuxFunction(GetMuxFunction("mean"));
    EXPECT_NEAR(0.4666667f, targets[0]->GetValue(), 1e-6f);
    // The new mean is (0.8 + 0.7 + 0.5) / 3 = 0.6667; a change to any source rewrites the targets
    // at once.
    sources[0]->SetValue(0.8f);
    EXPECT_NEAR(0.6666667f, targets[0]->GetValue(), 1e-6f);
}

TEST_F(MultiParamLinkTest, ReverseWithoutNormalisationWritesOneMinusValue)
{
    // Without normalisation, reverse writes 1 - max = 1 - 0.7 = 0.3.
    link.SetReverse(true);
    link.SetEnabled(true);
    EXPECT_NEAR(0.3f, targets[0]->GetValue(), 1e-6f);
}

TEST_F(MultiParamLinkTest, DisabledOrPausedLinkWritesNothing)
{
    // The link is still disabled, so the target keeps its 0.
    sources[0]->SetValue(0.9f);
    EXPECT_FLOAT_EQ(0.0f, targets[0]->GetValue());
    link.SetEnabled(true);
    // Enabling wrote 0.9, and while the link is paused the change to 0.95 is not passed on.
    link.Pause(true);
    sources[0]->SetValue(0.95f);
    EXPECT_FLOAT_EQ(0.9f, targets[0]->GetValue());
    // Resuming fires the enabled-changed event twice and writes the current max, 0.95.
    EventCounter enabledEvents(link.GetEnabledChangedEvent());
    link.Pause(false);
    EXPECT_FLOAT_EQ(0.95f, targets[0]->GetValue());
    EXPECT_EQ(2, enabledEvents.count);
}

// Normalised, a = 5 in [0, 10] reads 0.5 and b reads 0.2; the max of 0.5 maps to 0 in the target
// range [-1, 1], and reversed it is still 0.5, which also maps to 0. With a = 8: max 0.8, reversed
// 0.2, and -1 + 0.2 * 2 = -0.6.
TEST(MultiParamLinkNormalisedTest, NormalisesEachSourceWithItsOwnRange)
{
    auto a = MakeParam(0, 10, 5);
    auto b = MakeParam(0, 1, 0.2f);
    auto target = MakeParam(-1, 1, 0.7f);
    CMultipleCaptureParamLink link;
    link.AddSource(a.get());
    link.AddSource(b.get());
    link.AddTarget(target.get());
    link.SetNormalized(true);
    link.SetEnabled(true);
    EXPECT_FLOAT_EQ(0.0f, target->GetValue());
    link.SetReverse(true);
    EXPECT_FLOAT_EQ(0.0f, target->GetValue());
    a->SetValue(8);
    EXPECT_NEAR(-0.6f, target->GetValue(), 1e-6f);
}

// Radio buttons: every button is source and target; the one switched on turns the others off.
TEST(MultiParamLinkTriggerTest, BooleanSourcesSwitchOthersOnlyWhenTurnedOn)
{
    std::vector<std::unique_ptr<CCaptureParam>> buttons;
    for (int i = 0; i < 3; ++i)
        buttons.push_back(MakeParam(0, 1, i == 0 ? 1.0f : 0.3f));
    CMultipleCaptureParamLink link;
    for (auto& button : buttons)
    {
        link.AddSource(button.get());
        link.AddTarget(button.get());
    }
    link.SetMuxFunction(GetMuxFunction("min"));
    // With both bounds at 1, only the value 1 lies in the trigger range: a source that changes to
    // 1 writes the mux value to the other targets, while a refresh leaves alone the targets that
    // already hold 1.
    link.SetTriggerMin(1);
    link.SetTriggerMax(1);
    link.SetTriggerMinEnabled(true);
    link.SetTriggerMaxEnabled(true);
    link.SetEnabled(true);
    // A full refresh leaves the button that is on alone and writes the others.
    EXPECT_FLOAT_EQ(1.0f, buttons[0]->GetValue());
    EXPECT_FLOAT_EQ(0.3f, buttons[1]->GetValue());
    EXPECT_FLOAT_EQ(0.3f, buttons[2]->GetValue());

    // The min of 1, 1 and 0.3 is 0.3; it is written to buttons 0 and 2, and button 1, the source
    // that changed, keeps its 1.
    buttons[1]->SetValue(1);
    EXPECT_FLOAT_EQ(0.3f, buttons[0]->GetValue());
    EXPECT_FLOAT_EQ(1.0f, buttons[1]->GetValue());
    EXPECT_FLOAT_EQ(0.3f, buttons[2]->GetValue());

    // Switching a button off passes no trigger: nothing else changes.
    buttons[1]->SetValue(0);
    EXPECT_FLOAT_EQ(0.3f, buttons[0]->GetValue());
    EXPECT_FLOAT_EQ(0.3f, buttons[2]->GetValue());
}

TEST(MultiParamLinkTriggerTest, SwitchingOnWritesTheMuxValueToTheOthers)
{
    auto a = MakeParam(0, 1, 0);
    auto b = MakeParam(0, 1, 0.4f);
    auto c = MakeParam(0, 1, 0.4f);
    CMultipleCaptureParamLink link;
    link.AddSource(a.get());
    link.AddTarget(a.get());
    link.AddTarget(b.get());
    link.AddTarget(c.get());
    link.SetTriggerMin(1);
    link.SetTriggerMinEnabled(true);
    link.SetTriggerMax(1);
    link.SetTriggerMaxEnabled(true);
    link.SetMuxFunction(GetMuxFunction("-max"));
    link.SetEnabled(true);  // a full refresh: b and c are outside the trigger range, they are written
    // -max of a single 0 is 0, so b is set to 0.
    EXPECT_FLOAT_EQ(0.0f, b->GetValue());
    b->SetValue(0.4f);
    a->SetValue(1);
    // "-max" gives -1, clamped by the targets to 0; a, the changed source, is not written.
    EXPECT_FLOAT_EQ(1.0f, a->GetValue());
    EXPECT_FLOAT_EQ(0.0f, b->GetValue());
}

TEST(MultiParamLinkTriggerTest, FullRefreshLeavesTargetsInsideTheTriggerRange)
{
    // Only the minimum bound is on, so every value of 1 or more lies in the trigger range.
    auto source = MakeParam(0, 1, 0.5f);
    auto on = MakeParam(0, 1, 1.0f);
    auto off = MakeParam(0, 1, 0.0f);
    CMultipleCaptureParamLink link;
    link.AddSource(source.get());
    link.AddTarget(on.get());
    link.AddTarget(off.get());
    link.SetTriggerMin(1);
    link.SetTriggerMinEnabled(true);
    link.SetEnabled(true);
    // on holds 1 and lies in the range, so the refresh leaves it; off does not and gets the max,
    // 0.5.
    EXPECT_FLOAT_EQ(1.0f, on->GetValue());
    EXPECT_FLOAT_EQ(0.5f, off->GetValue());
}

TEST(MultiParamLinkFeedbackTest, SourceThatIsAlsoTargetIsNotWrittenFromItsOwnChange)
{
    auto a = MakeParam(0, 1, 0.1f);
    auto b = MakeParam(0, 1, 0.3f);
    CMultipleCaptureParamLink link;
    link.AddSource(a.get());
    link.AddSource(b.get());
    link.AddTarget(a.get());
    link.AddTarget(b.get());
    link.SetMuxFunction(GetMuxFunction("mean"));
    link.SetEnabled(true);
    // The full refresh wrote both with the mean of 0.1 and 0.3, then stopped.
    EXPECT_NEAR(0.2f, a->GetValue(), 1e-6f);
    EXPECT_NEAR(0.2f, b->GetValue(), 1e-6f);
    QuarnTest::ValueRecorder<CCaptureParam> aValues(*a);
    QuarnTest::ValueRecorder<CCaptureParam> bValues(*b);
    // The mean (0.6 + 0.2) / 2 = 0.4 goes to b only; each recorder sees exactly one value, so b's
    // own change does not feed back into a, which would have got (0.6 + 0.4) / 2.
    a->SetValue(0.6f);
    EXPECT_FLOAT_EQ(0.6f, a->GetValue());
    EXPECT_NEAR(0.4f, b->GetValue(), 1e-6f);
    EXPECT_EQ(1u, aValues.values.size());
    EXPECT_EQ(1u, bValues.values.size());
}

// sources[0] is made a target too, so the capture begins on a param that is both a source and a
// target.
TEST_F(MultiParamLinkTest, CaptureOfOneSourceCapturesEveryOtherTarget)
{
    link.AddTarget(sources[0].get());
    link.SetEnabled(true);
    CaptureRecorder first(*targets[0]);
    sources[0]->BeginCapture();
    EXPECT_TRUE(targets[0]->IsCaptured());
    EXPECT_TRUE(targets[1]->IsCaptured());
    sources[0]->EndCapture();
    EXPECT_FALSE(targets[0]->IsCaptured());
    EXPECT_FALSE(targets[1]->IsCaptured());
    // The recorder on targets[0] logs one begin and then one end.
    EXPECT_EQ("be", first.events);
}

TEST_F(MultiParamLinkTest, EnablingWhileASourceIsCapturedCapturesTheTargets)
{
    // The capture already under way when the link is enabled is carried to the targets.
    sources[2]->BeginCapture();
    link.SetEnabled(true);
    EXPECT_TRUE(targets[0]->IsCaptured());
    EXPECT_TRUE(targets[1]->IsCaptured());
}

// Targets the link captured must not stay captured once the link let go of them.
TEST_F(MultiParamLinkTest, DisablingDisconnectingOrDestroyingEndsTheCapturesItBegan)
{
    targets[1]->BeginCapture();  // someone else's capture, not the link's
    link.SetEnabled(true);
    sources[0]->BeginCapture();
    // Disabling ends only the captures the link began; targets[1] stays captured.
    link.SetEnabled(false);
    EXPECT_FALSE(targets[0]->IsCaptured());
    EXPECT_TRUE(targets[1]->IsCaptured());
    targets[1]->EndCapture();

    link.SetEnabled(true);
    EXPECT_TRUE(targets[0]->IsCaptured());
    // Disconnect ends the link's captures and empties both lists.
    link.Disconnect();
    EXPECT_FALSE(targets[0]->IsCaptured());
    EXPECT_EQ(0, link.GetSourcesCount());
    EXPECT_EQ(0, link.GetTargetsCount());
    sources[0]->EndCapture();

    auto target = MakeParam(0, 1);
    {
        CMultipleCaptureParamLink other;
        other.AddSource(sources[1].get());
        other.AddTarget(target.get());
        other.SetEnabled(true);
        sources[1]->BeginCapture();
        ASSERT_TRUE(target->IsCaptured());
        // The link is paused when it goes out of scope, yet destroying it still ends the capture
        // it began on target.
        other.Pause(true);
    }
    EXPECT_FALSE(target->IsCaptured());
    sources[1]->EndCapture();
}

// Once someone else has ended a capture the link began, the link no longer owns that target's
// capture: a capture begun there afterwards survives the link letting go, whichever way.
TEST(MultiParamLinkCaptureTest, LettingGoLeavesCapturesThatAreNoLongerItsOwn)
{
    enum ELetGo
    {
        eDisable,
        eDisconnect,
        eDestroy
    };
    for (ELetGo letGo : {eDisable, eDisconnect, eDestroy})
    {
        // Labels any failure with the way the link let go.
        SCOPED_TRACE(letGo);
        auto source = MakeParam(0, 1);
        auto takenOver = MakeParam(0, 1);
        auto stillHeld = MakeParam(0, 1);
        {
            CMultipleCaptureParamLink link;
            link.AddSource(source.get());
            link.AddTarget(takenOver.get());
            link.AddTarget(stillHeld.get());
            link.SetEnabled(true);
            source->BeginCapture();
            ASSERT_TRUE(takenOver->IsCaptured());
            // Once the capture is ended from outside and begun again, takenOver must keep it,
            // while stillHeld is still released by the link.
            takenOver->EndCapture();
            takenOver->BeginCapture();  // a user's own capture
            if (letGo == eDisable)
                link.SetEnabled(false);
            else if (letGo == eDisconnect)
                link.Disconnect();
        }
        EXPECT_TRUE(takenOver->IsCaptured());
        EXPECT_FALSE(stillHeld->IsCaptured());
    }
}

TEST_F(MultiParamLinkTest, NullEndsAndMissingMuxWriteNothing)
{
    // The counts stay at 3 and 2, so null sources and targets are not added.
    link.AddSource(nullptr);
    link.AddTarget(nullptr);
    EXPECT_EQ(3, link.GetSourcesCount());
    EXPECT_EQ(2, link.GetTargetsCount());
    // With no mux function, enabling leaves the targets at 0.
    link.SetMuxFunction(nullptr);
    link.SetEnabled(true);
    EXPECT_FLOAT_EQ(0.0f, targets[0]->GetValue());
}

TEST(MultiParamLinkEmptyTest, LinkWithoutSourcesWritesNothing)
{
    auto target = MakeParam(0, 1, 0.5f);
    CMultipleCaptureParamLink link;
    link.AddTarget(target.get());
    link.SetEnabled(true);
    EXPECT_FLOAT_EQ(0.5f, target->GetValue());
}

// With nothing to combine, curve and string targets keep what they hold as well.
TEST(MultiLinkEmptyTest, CurveAndStringLinksWithoutSourcesWriteNothing)
{
    CCaptureCurve curveTarget;
    curveTarget.SetValue(Quarn::Math::CConstantFunction(4.0f));
    CMultipleCaptureCurveLink curveLink;
    curveLink.AddTarget(&curveTarget);
    curveLink.SetEnabled(true);
    // Setting the operation after the link is enabled writes nothing either.
    curveLink.SetOperation(Quarn::Math::CFunctionsProduct(0, 0));
    EXPECT_FLOAT_EQ(4.0f, curveTarget.GetValue().GetValue(1.0f));

    CCaptureString stringTarget;
    stringTarget.SetValue("kept");
    CMultipleCaptureStringLink stringLink;
    stringLink.AddTarget(&stringTarget);
    stringLink.SetEnabled(true);
    stringLink.SetSeparator(", ");
    EXPECT_STREQ("kept", stringTarget.GetValue());
}

TEST(MultiParamLinkTriggerOnModificationTest, WaitsForASourceChange)
{
    auto a = MakeParam(0, 1, 0.5f);
    auto target = MakeParam(0, 1, 0);
    CMultipleCaptureParamLink link;
    // With this flag on, neither enabling nor SetReverse writes; the first write comes from a
    // source change, reversed as 1 - 0.25 = 0.75.
    link.triggerOnModification = true;
    link.AddSource(a.get());
    link.AddTarget(target.get());
    link.SetEnabled(true);
    link.SetReverse(true);
    EXPECT_FLOAT_EQ(0.0f, target->GetValue());
    a->SetValue(0.25f);
    EXPECT_FLOAT_EQ(0.75f, target->GetValue());
}

class MultiCurveLinkTest : public ::testing::Test
{
protected:
    MultiCurveLinkTest()
    {
        // f is the constant 5 and g is the identity, so their sum at x = 2 is 5 + 2 = 7.
        f.SetValue(Quarn::Math::CConstantFunction(5.0f));
        g.SetValue(*Quarn::Math::GetSharedIdentity());
        link.AddSource(&f);
        link.AddSource(&g);
        link.AddTarget(&target);
    }

    CCaptureCurve f;
    CCaptureCurve g;
    CCaptureCurve target;
    CMultipleCaptureCurveLink link;
};

TEST_F(MultiCurveLinkTest, SumsByDefault)
{
    link.SetEnabled(true);
    EXPECT_FLOAT_EQ(7.0f, target.GetValue().GetValue(2.0f));
    g.SetValue(Quarn::Math::CConstantFunction(1.0f));
    EXPECT_FLOAT_EQ(6.0f, target.GetValue().GetValue(2.0f));
    // The operation keeps no operands between updates.
    EXPECT_EQ(0, link.GetOperation().GetCount());
}

TEST_F(MultiCurveLinkTest, OperationsFoldFromTheFirstCurve)
{
    link.SetEnabled(true);
    // The fold runs in the order the sources were added, f before g: 5 - 2 = 3, 5 * 2 = 10, 5 / 2
    // = 2.5.
    link.SetOperation(Quarn::Math::CFunctionsDifference(0, 0));
    EXPECT_FLOAT_EQ(3.0f, target.GetValue().GetValue(2.0f));
    link.SetOperation(Quarn::Math::CFunctionsProduct(0, 0));
    EXPECT_FLOAT_EQ(10.0f, target.GetValue().GetValue(2.0f));
    link.SetOperation(Quarn::Math::CFunctionsDivision(0, 0));
    EXPECT_FLOAT_EQ(2.5f, target.GetValue().GetValue(2.0f));
}

TEST_F(MultiCurveLinkTest, SourceThatIsAlsoTargetKeepsItsOwnCurve)
{
    // f becomes f + g, which is 10 at x = 5. When g becomes 1, f reads 10 + 1 = 11. f's own change
    // is not written back to f, and the other target gets 2 + 1 = 3.
    link.AddTarget(&f);
    link.SetEnabled(true);
    EXPECT_FLOAT_EQ(10.0f, f.GetValue().GetValue(5.0f));
    g.SetValue(Quarn::Math::CConstantFunction(1.0f));
    EXPECT_FLOAT_EQ(11.0f, f.GetValue().GetValue(5.0f));
    f.SetValue(Quarn::Math::CConstantFunction(2.0f));
    EXPECT_FLOAT_EQ(2.0f, f.GetValue().GetValue(5.0f));
    EXPECT_FLOAT_EQ(3.0f, target.GetValue().GetValue(5.0f));
}

TEST(MultiStringLinkTest, JoinsWithTheSeparator)
{
    CCaptureString a, b, c, target;
    a.SetValue("a");
    b.SetValue("b");
    c.SetValue("c");
    CMultipleCaptureStringLink link;
    link.AddSource(&a);
    link.AddSource(&b);
    link.AddSource(&c);
    link.AddTarget(&target);
    link.SetEnabled(true);
    EXPECT_STREQ("abc", target.GetValue());
    link.SetSeparator(", ");
    EXPECT_STREQ("a, b, c", target.GetValue());
    b.SetValue("B");
    EXPECT_STREQ("a, B, c", target.GetValue());
    // A null separator joins like an empty one.
    link.SetSeparator(nullptr);
    EXPECT_STREQ("aBc", target.GetValue());
}

TEST(MultiStringLinkTest, SourceThatIsAlsoTargetSettlesAfterOneUpdate)
{
    CCaptureString a, b;
    a.SetValue("x");
    b.SetValue("y");
    CMultipleCaptureStringLink link;
    link.AddSource(&a);
    link.AddSource(&b);
    link.AddTarget(&a);
    link.SetSeparator("+");
    link.SetEnabled(true);
    EXPECT_STREQ("x+y", a.GetValue());
    b.SetValue("z");
    // The join starts from a's current value, "x+y", then adds "+" and "z"; writing a does not set
    // off another update.
    EXPECT_STREQ("x+y+z", a.GetValue());
}

// A join is bounded whatever its sources: many long sources (or one named many times) and a link
// feeding itself are cut at the longest text, at the start of a character.
TEST(MultiStringLinkTest, TheJoinIsHeldToTheLongestTextAtACharacterStart)
{
    // Worked example: with a limit of L bytes, "a" followed by two-byte characters reaches L
    // inside a character; that character is dropped, leaving L - 1 bytes.
    const int longest = CMultipleCaptureStringLink::kMaxJoinedLength;
    std::string accents;
    for (int i = 0; i < longest; ++i)
        accents += "\xC3\xA9";
    CCaptureString a, b, target;
    a.SetValue("a");
    b.SetValue(accents.c_str());
    CMultipleCaptureStringLink link;
    link.AddSource(&a);
    // The same source added 100 times is joined 100 times, yet the result is still cut at the
    // limit.
    for (int i = 0; i < 100; ++i)
        link.AddSource(&b);
    link.AddTarget(&target);
    link.SetEnabled(true);
    // "a" and then two-byte characters: the longest length falls inside one, which is left out.
    const std::string joined = target.GetValue();
    ASSERT_EQ(size_t(longest - 1), joined.size());
    EXPECT_EQ("a" + accents.substr(0, size_t(longest - 2)), joined);

    CCaptureString self, other;
    self.SetValue("x");
    CMultipleCaptureStringLink feeding;
    feeding.AddSource(&self);
    feeding.AddSource(&other);
    feeding.AddTarget(&self);
    feeding.SetSeparator(std::string(1000, '+').c_str());
    feeding.SetEnabled(true);
    // self feeds itself, so each change of other appends 1000 '+' and another letter; 400 changes
    // would go far past the limit, and because the text is single-byte it stops at exactly L.
    for (int i = 0; i < 400; ++i)
        other.SetValue(i % 2 == 0 ? "y" : "z");
    EXPECT_EQ(size_t(longest), std::strlen(self.GetValue()));
}

}  // namespace
