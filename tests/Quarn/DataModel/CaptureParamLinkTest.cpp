/*
 * Tests a one-way link that maps a source parameter into a target. The mapping can normalise
 * between ranges, reverse, pass through a response function or curve, clamp to the target, or add
 * only the change in diff mode. A table-driven test checks the value mappings. Single tests check
 * edge cases, events, the ownership of response functions, missing ends and capture forwarding.
 * Setting changes write to the target even while the link is disabled, while source changes are
 * carried only when it is enabled.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DataModelTestHelpers.h"
#include "LinkTestSupport.h"
#include "Quarn/DataModel/CaptureParamLink.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/SkinEngine/Formula/FormulaCompiler.h"

using Quarn::DataModel::Objects::CCaptureParam;
using Quarn::DataModel::Objects::CCaptureParamLink;
using QuarnTest::EventCounter;
using QuarnTest::MakeParam;

namespace {

// Each case gives both ranges, the flags, an optional formula in x and one input with its expected
// target value.
struct MappingCase
{
    const char* name;
    float sourceMin, sourceMax, targetMin, targetMax;
    bool normalized, reverse;
    const char* formula;  // null: identity
    float input;
    float expected;
};

class ParamLinkMappingTest : public ::testing::TestWithParam<MappingCase>
{};

TEST_P(ParamLinkMappingTest, MapsSourceIntoTarget)
{
    const MappingCase& c = GetParam();
    // Both parameters start at their minimum, so the input is always a real change.
    auto source = MakeParam(c.sourceMin, c.sourceMax, c.sourceMin);
    auto target = MakeParam(c.targetMin, c.targetMax, c.targetMin);
    CCaptureParamLink link(source.get(), target.get());
    if (c.formula != nullptr)
        link.SetResponseFunction(Quarn::SkinEngine::CompileFormulaFunction(c.formula, "x"), true);
    link.SetNormalized(c.normalized);
    link.SetReverse(c.reverse);
    link.SetEnabled(true);
    source->SetValue(c.input);
    EXPECT_FLOAT_EQ(c.expected, target->GetValue());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParamLinkMappingTest,
    ::testing::Values(MappingCase{"NormalisedRanges", 0, 10, 100, 200, true, false, nullptr, 2.5f, 125.0f},
                      MappingCase{"NormalisedReversed", 0, 10, 100, 200, true, true, nullptr, 2.5f, 175.0f},
                      MappingCase{"NormalisedAboveOneIsMaximum", 0, 1, 100, 200, true, false, "x * 3", 0.5f, 200.0f},
                      MappingCase{"NormalisedBelowZeroIsMinimum", 0, 1, 100, 200, true, false, "x - 1", 0.5f, 100.0f},
                      MappingCase{"PlainReversed", 0, 100, 0, 50, false, true, nullptr, 10.0f, 40.0f},
                      MappingCase{"PlainReversedClampedByTarget", 0, 100, 0, 50, false, true, nullptr, 80.0f, 0.0f},
                      MappingCase{"PlainThroughFormula", 0, 10, 0, 100, false, false, "x * x", 3.0f, 9.0f}),
    [](const ::testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.name); });

TEST(ParamLinkTest, EmptySourceRangeNormalisesToDifference)
{
    auto source = MakeParam(0, 10, 5);
    auto target = MakeParam(0, 10);
    CCaptureParamLink link(source.get(), target.get());
    link.SetNormalized(true);
    source->GetParamInfo().SetMin(5);
    source->GetParamInfo().SetMax(5);
    // Normalize(5, 5, 5) = 0, so the target takes its minimum.
    target->SetValue(7);
    // Update writes even though the link was never enabled.
    link.Update();
    EXPECT_FLOAT_EQ(0.0f, target->GetValue());
    // With an empty range, normalising gives the offset from the minimum: 5.5 - 5 = 0.5, which
    // maps to 0.5 * 10 = 5 in the target's 0 to 10 range.
    EXPECT_FLOAT_EQ(0.5f, link.Map(5.5f) / 10.0f);
}

TEST(ParamLinkTest, DiffModeAddsTheMappedChange)
{
    auto source = MakeParam(0, 1, 0.2f);
    auto target = MakeParam(0, 1, 0.3f);
    CCaptureParamLink link(source.get(), target.get());
    link.SetDiffMode(true);
    link.SetEnabled(true);
    EXPECT_FLOAT_EQ(0.3f, target->GetValue());
    source->SetValue(0.5f);
    // The source change +0.3 is added to the target's 0.3.
    EXPECT_NEAR(0.6f, target->GetValue(), 1e-6f);
    // Direct edits of the target stay: the next change is added to them.
    target->SetValue(0.1f);
    source->SetValue(0.6f);
    // Only the change is added, +0.1 onto the edited 0.1, so the direct edit stays in the result.
    EXPECT_NEAR(0.2f, target->GetValue(), 1e-6f);
    link.SetDiffMode(false);
    // Leaving diff mode copies the source's 0.6.
    EXPECT_FLOAT_EQ(0.6f, target->GetValue());
}

TEST(ParamLinkTest, SwitchingDiffModeOnMovesNothing)
{
    auto source = MakeParam(0, 1, 0.2f);
    auto target = MakeParam(0, 1, 0.9f);
    CCaptureParamLink link(source.get(), target.get());
    link.SetDiffMode(true);
    // Other setting changes write a disabled link at once, but switching diff mode on leaves 0.9
    // in place.
    EXPECT_FLOAT_EQ(0.9f, target->GetValue());
}

TEST(ParamLinkTest, TriggerOnModificationWritesOnlyRealChanges)
{
    auto source = MakeParam(0, 1, 0.4f);
    auto target = MakeParam(0, 1, 0.0f);
    CCaptureParamLink link(source.get(), target.get());
    // The flag is set directly as a field. With it set, neither enabling nor the two setting
    // changes move the target while the source stays at 0.4.
    link.triggerOnModification = true;
    link.SetEnabled(true);
    link.SetReverse(true);
    link.SetNormalized(true);
    EXPECT_FLOAT_EQ(0.0f, target->GetValue());

    // A notification that leaves the source equal to the last transfer writes nothing.
    target->SetValue(0.9f);
    // Fires the source's value-changed event without changing its value.
    dynamic_cast<Quarn::Core::INotify&>(source->GetValueChangedEvent()).Notify();
    EXPECT_FLOAT_EQ(0.9f, target->GetValue());

    source->SetValue(0.25f);
    // Reversed and normalised: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(0.75f, target->GetValue());
}

TEST(ParamLinkTest, SettingsWriteDisabledLinkAtOnce)
{
    auto source = MakeParam(0, 10, 2.5f);
    auto target = MakeParam(100, 200, 100);
    CCaptureParamLink link(source.get(), target.get());
    ASSERT_FALSE(link.IsEnabled());
    link.SetNormalized(true);
    EXPECT_FLOAT_EQ(125.0f, target->GetValue());
    link.SetReverse(true);
    EXPECT_FLOAT_EQ(175.0f, target->GetValue());
    link.SetResponseFunction(new Quarn::Math::CConstantFunction(0.0f), true);
    // Reverse is applied after the function: the constant 0 becomes 1 - 0 = 1, the top of 100 to
    // 200.
    EXPECT_FLOAT_EQ(200.0f, target->GetValue());
    link.SetResponseCurve(Quarn::DataModel::Objects::eParamValueCurveLinear);
    EXPECT_FLOAT_EQ(175.0f, target->GetValue());
    // The value-changed listener of a disabled link still does nothing.
    source->SetValue(5.0f);
    EXPECT_FLOAT_EQ(175.0f, target->GetValue());
}

TEST(ParamLinkTest, ReverseChangeNotifiesOnlyWhenFlagChanges)
{
    CCaptureParamLink link;
    EventCounter changes(link.GetReverseChangedEvent());
    link.SetReverse(true);
    link.SetReverse(true);
    link.SetReverse(false);
    // The repeated true raises nothing, so only the two real flips are counted.
    EXPECT_EQ(2, changes.count);
    EXPECT_FALSE(link.IsReverse());
}

TEST(ParamLinkTest, ResponseCurveKeepsSharedPositionToValueFunction)
{
    auto source = MakeParam(0, 1, 0.5f);
    auto target = MakeParam(0, 1);
    CCaptureParamLink link(source.get(), target.get());
    link.SetResponseCurve(Quarn::DataModel::Objects::eParamValueCurveSquare);
    // The square curve maps 0.5 to 0.25.
    EXPECT_FLOAT_EQ(0.25f, target->GetValue());
    // Replacing an owned function deletes it; the shared one is left alone (checked by ASan).
    link.SetResponseFunction(new Quarn::Math::CConstantFunction(0.5f), true);
    link.SetResponseFunction(nullptr, true);
    // A null function leaves the plain normalised mapping, 0.5 to 0.5.
    EXPECT_FLOAT_EQ(0.5f, target->GetValue());
    // Selecting the curve again reaches the shared function after the owned ones were replaced.
    link.SetResponseCurve(Quarn::DataModel::Objects::eParamValueCurveSquare);
}

TEST(ParamLinkTest, MissingEndsWriteNothing)
{
    auto source = MakeParam(0, 1, 0.5f);
    // The link without a target and the one without a source (which has the parameter as its
    // target) must both leave the parameter untouched.
    CCaptureParamLink noTarget(source.get(), nullptr);
    noTarget.SetEnabled(true);
    noTarget.SetReverse(true);
    source->SetValue(0.7f);
    CCaptureParamLink noSource(nullptr, source.get());
    noSource.SetEnabled(true);
    noSource.SetNormalized(true);
    EXPECT_FLOAT_EQ(0.7f, source->GetValue());
}

TEST(ParamLinkTest, CapturesFollowTheSourceAndEndWhenDestroyed)
{
    auto source = MakeParam(0, 1);
    auto target = MakeParam(0, 1);
    QuarnTest::CaptureRecorder captures(*target);
    {
        CCaptureParamLink link(source.get(), target.get());
        link.SetEnabled(true);
        source->BeginCapture();
        source->SetValue(0.5f);
        EXPECT_TRUE(target->IsCaptured());
        EXPECT_FLOAT_EQ(0.5f, target->GetValue());
    }
    // Destroying the link ended the forwarded capture, so the source's later end adds nothing.
    EXPECT_EQ("be", captures.events);
    source->EndCapture();
    EXPECT_EQ("be", captures.events);
}

}  // namespace
