/*
 * Checks that a curve description keeps a name, a comment, x and y axis descriptions and a default
 * function, and how that default behaves. With none given, the default is a constant that follows
 * the y axis default; an explicit one is cloned and then kept. EventCounter pins how many change
 * events each setter, CopyFrom and assignment fire. Comparing the address of the default function
 * shows whether it was kept or replaced.
 */
#include "Quarn/DataModel/CurveInfo.h"

#include <memory>

#include <gtest/gtest.h>

#include "DataModelTestHelpers.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/FunctionsLibrary.h"
#include "Quarn/Math/LibraryFunctions.h"

using Quarn::DataModel::Objects::CCurveInfo;
using Quarn::DataModel::Objects::CParamInfo;
using Quarn::DataModel::Objects::IConstCurveInfo;
using Quarn::Math::CConstantFunction;
using QuarnTest::EventCounter;

namespace {

class CurveInfoTest : public ::testing::Test
{
protected:
    // The fourth argument is the axis default; gain's 3 is what the implicit default function is
    // expected to return.
    CParamInfo frequency{2, 20.0f, 20000.0f, 1000.0f, "Frequency", "Hz", "", nullptr, true};
    CParamInfo gain{2, -24.0f, 24.0f, 3.0f, "Gain", "dB", "", nullptr, true};
};

TEST_F(CurveInfoTest, EmptyDescription)
{
    CCurveInfo info;
    EXPECT_STREQ("", info.GetName());
    EXPECT_EQ(2, info.GetXInfo().GetType());
    EXPECT_EQ(0.0f, info.GetDefaultFunction().GetValue(5.0f));
    // Null name and comment stay null rather than becoming empty strings.
    CCurveInfo nulls(nullptr, nullptr);
    EXPECT_EQ(nullptr, nulls.GetName());
    EXPECT_EQ(nullptr, nulls.GetComment());
}

TEST_F(CurveInfoTest, ConstantDefaultFollowsTheYDefault)
{
    CCurveInfo info("Response", "", frequency, gain);
    EventCounter changes(info.GetChangedEvent());
    EXPECT_EQ(3.0f, info.GetDefaultFunction().GetValue(100.0f));
    // Every call returns the same object, so the default is not rebuilt on each read.
    EXPECT_EQ(&info.GetDefaultFunction(), &info.GetDefaultFunction());

    CParamInfo newGain(gain);
    newGain.SetDefault(-6.0f);
    // Replacing the y axis fires one change, and the following constant takes the new default, -6.
    info.SetYInfo(newGain);
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(-6.0f, info.GetDefaultFunction().GetValue(100.0f));
    EXPECT_EQ(-6.0f, info.GetYInfo().GetDefault());
}

TEST_F(CurveInfoTest, ExplicitDefaultFunctionIsAClone)
{
    CConstantFunction flat(7.0f);
    CCurveInfo info("Response", "", frequency, gain, &flat);
    // Changing the original after construction must not reach the curve, so the curve holds its
    // own copy.
    flat.SetConstant(1.0f);
    EXPECT_EQ(7.0f, info.GetDefaultFunction().GetValue(0.0f));
    EXPECT_NE(static_cast<const Quarn::Math::IFunction*>(&flat), &info.GetDefaultFunction());
    // A y axis with a default of 1000 still leaves the explicit default at 7; only an implicit
    // default follows the axis.
    info.SetYInfo(frequency);
    EXPECT_EQ(7.0f, info.GetDefaultFunction().GetValue(0.0f));
}

TEST_F(CurveInfoTest, CopyThroughTheInterfaceMakesTheDefaultExplicit)
{
    CCurveInfo source("Response", "comment", frequency, gain);
    // The cast picks the constructor that takes the interface instead of the copy constructor.
    CCurveInfo copy(static_cast<const IConstCurveInfo&>(source));
    EXPECT_STREQ("Response", copy.GetName());
    EXPECT_STREQ("comment", copy.GetComment());
    EXPECT_STREQ("Frequency", copy.GetXInfo().GetName());
    // The copy owns a constant of the source's y default, which no longer follows its axis.
    CParamInfo newGain(gain);
    newGain.SetDefault(10.0f);
    copy.SetYInfo(newGain);
    EXPECT_EQ(3.0f, copy.GetDefaultFunction().GetValue(0.0f));

    // The copy constructor only clones an explicit default.
    CCurveInfo plain(source);
    plain.SetYInfo(newGain);
    // plain still follows its axis, so the new default of 10 shows through.
    EXPECT_EQ(10.0f, plain.GetDefaultFunction().GetValue(0.0f));
}

TEST_F(CurveInfoTest, CopyFromFiresOnceAndRejoinsTheAxes)
{
    CCurveInfo info("a", "b");
    CCurveInfo source("Response", "c", frequency, gain);
    EventCounter changes(info.GetChangedEvent());
    // One change event covers the whole copy, not one per field.
    info.CopyFrom(source);
    EXPECT_EQ(1, changes.count);
    EXPECT_STREQ("Response", info.GetName());
    EXPECT_STREQ("Gain", info.GetYInfo().GetName());
    EXPECT_EQ(3.0f, info.GetDefaultFunction().GetValue(0.0f));

    info.SetXInfo(gain);
    EXPECT_EQ(2, changes.count);
    info = CCurveInfo("x", "y");
    EXPECT_EQ(3, changes.count);
    // SetName fires even with the name the curve already has, so the count goes from 3 to 5 over
    // these two calls.
    info.SetName("x");
    info.SetComment(nullptr);
    EXPECT_EQ(5, changes.count);
    EXPECT_EQ(nullptr, info.GetComment());

    // A copy of itself keeps everything and still fires once.
    const Quarn::Math::IFunction* before = &info.GetDefaultFunction();
    info.CopyFrom(info);
    EXPECT_EQ(6, changes.count);
    // Copying from itself keeps the same default function object instead of rebuilding it.
    EXPECT_EQ(before, &info.GetDefaultFunction());
    EXPECT_STREQ("x", info.GetName());
}

TEST_F(CurveInfoTest, CopyFromReplacesTheDefaultFunction)
{
    CConstantFunction flat(7.0f);
    CCurveInfo info("Response", "", frequency, gain, &flat);
    // The source's default squares its input, so after CopyFrom 3 maps to 9 and the explicit
    // constant 7 is gone.
    CCurveInfo source("Other", "", frequency, gain,
                      Quarn::Math::TFunction<&Quarn::Math::FunctionsLibrary::Square>::GetInstance());
    info.CopyFrom(source);
    EXPECT_EQ(9.0f, info.GetDefaultFunction().GetValue(3.0f));
}

}  // namespace
