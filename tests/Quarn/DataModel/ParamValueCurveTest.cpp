/*
 * Tests the response-curve table. GetParamValueCurveFunctions fills a pair of function pointers
 * for a curve index. The tests check that the second function undoes the first over 0..1, that
 * listed out-of-range and other indices give the linear pair, and that repeated lookups return the
 * same pointers. Names are checked both ways: from an index to stored and display names, and from
 * a name or skin keyword back to an index.
 */
#include "Quarn/DataModel/ParamValueCurve.h"

#include <gtest/gtest.h>

#include "Quarn/Math/Function.h"

using namespace Quarn::DataModel::Objects;
using Quarn::Math::IFunction;

namespace {

// Both outputs are reset to null first, so the ASSERTs show that the lookup wrote them. An ASSERT
// failing inside this void helper returns only from the helper, so the calling test goes on
// running.
void Pair(int curve, IFunction*& first, IFunction*& second)
{
    first = second = nullptr;
    GetParamValueCurveFunctions(EParamValueCurve(curve), first, second);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
}

TEST(ParamValueCurve, LinearAndUnknownCurvesShareTheIdentityPair)
{
    IFunction *linearFirst, *linearSecond;
    Pair(eParamValueCurveLinear, linearFirst, linearSecond);
    // Linear uses one function for both directions, as an identity is its own inverse.
    EXPECT_EQ(linearFirst, linearSecond);
    // Besides negative and past-the-end indices, 3 and 9 are expected to give exactly the linear
    // pointers.
    for (int curve : {3, 9, 13, -1, 1000})
    {
        IFunction *first, *second;
        Pair(curve, first, second);
        EXPECT_EQ(linearFirst, first) << curve;
        EXPECT_EQ(linearSecond, second) << curve;
    }
    EXPECT_EQ(0.3f, linearFirst->GetValue(0.3f));
}

TEST(ParamValueCurve, SecondFunctionInvertsTheFirst)
{
    for (int curve = 0; curve < eParamValueCurveCount; ++curve)
    {
        IFunction *first, *second;
        Pair(curve, first, second);
        // Each curve must round-trip five sample positions within float rounding, and it must fix
        // the endpoints 0 and 1.
        for (float position : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
            EXPECT_NEAR(position, second->GetValue(first->GetValue(position)), 2e-6f)
                << "curve " << curve << " position " << position;
        EXPECT_NEAR(0.0f, first->GetValue(0.0f), 1e-7f) << curve;
        EXPECT_NEAR(1.0f, first->GetValue(1.0f), 1e-6f) << curve;
    }
}

TEST(ParamValueCurve, ShapesOfTheCurves)
{
    IFunction *first, *second;
    Pair(eParamValueCurveSquareRoot, first, second);
    // sqrt(0.25) = 0.5 and 0.25² = 0.0625. Log3 lies far above the diagonal at 0.5, and Exp3 lies
    // far below it.
    EXPECT_FLOAT_EQ(0.5f, first->GetValue(0.25f));
    Pair(eParamValueCurveSquare, first, second);
    EXPECT_FLOAT_EQ(0.0625f, first->GetValue(0.25f));
    Pair(eParamValueCurveLog3, first, second);
    EXPECT_GT(first->GetValue(0.5f), 0.89f);
    Pair(eParamValueCurveExp3, first, second);
    EXPECT_NEAR(0.03f, first->GetValue(0.5f), 0.01f);
    // The same singletons every time: callers never delete them.
    IFunction *again, *againSecond;
    Pair(eParamValueCurveExp3, again, againSecond);
    EXPECT_EQ(first, again);
}

TEST(ParamValueCurve, Names)
{
    EXPECT_STREQ("Log3", GetParamValueCurveName(0));
    EXPECT_STREQ("Square Root", GetParamValueCurveName(4));
    EXPECT_STREQ("Exp3", GetParamValueCurveName(12));
    // Exp3 sits at 12 and 13 gives null, so valid name indices run from 0 to 12.
    EXPECT_EQ(nullptr, GetParamValueCurveName(13));
    EXPECT_EQ(nullptr, GetParamValueCurveName(-1));
    EXPECT_STREQ("Fast 5", GetParamValueCurveDisplayName(0));
    EXPECT_STREQ("Linear", GetParamValueCurveDisplayName(6));
    EXPECT_STREQ("Slow 1", GetParamValueCurveDisplayName(8));

    for (int curve = 0; curve < eParamValueCurveCount; ++curve)
    {
        EParamValueCurve read = eParamValueCurveLinear;
        // Every stored name must parse back to its own index.
        EXPECT_TRUE(GetParamValueCurveFromName(ParamValueCurveNames[curve], read));
        EXPECT_EQ(curve, int(read));
    }
    EParamValueCurve untouched = eParamValueCurveExp;
    // Matching is case-sensitive, and a failed lookup leaves the output variable as it was.
    EXPECT_FALSE(GetParamValueCurveFromName("log3", untouched));
    EXPECT_FALSE(GetParamValueCurveFromName(nullptr, untouched));
    EXPECT_EQ(eParamValueCurveExp, untouched);
}

TEST(ParamValueCurve, SkinKeywords)
{
    EXPECT_EQ(eParamValueCurveLog3, GetParamValueCurveFromKeyword("log3"));
    EXPECT_EQ(eParamValueCurveSquareRoot, GetParamValueCurveFromKeyword("square_root"));
    EXPECT_EQ(eParamValueCurveLog, GetParamValueCurveFromKeyword("log"));
    EXPECT_EQ(eParamValueCurveExp2, GetParamValueCurveFromKeyword("exp2"));
    // Keywords are lower case with underscores. Anything unmatched, including the wrong case, an
    // empty string or null, yields linear rather than an error.
    EXPECT_EQ(eParamValueCurveLinear, GetParamValueCurveFromKeyword("log0"));
    EXPECT_EQ(eParamValueCurveLinear, GetParamValueCurveFromKeyword("Log3"));
    EXPECT_EQ(eParamValueCurveLinear, GetParamValueCurveFromKeyword(""));
    EXPECT_EQ(eParamValueCurveLinear, GetParamValueCurveFromKeyword(nullptr));
}

}  // namespace
