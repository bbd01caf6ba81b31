/*
 * Table-driven checks of the FunctionsLibrary free functions and of Normalize and Denormalize,
 * mostly at edge inputs: signed zeros, NaN, infinities and overflow. Matches compares results bit
 * for bit, with any NaN matching NaN, or within a relative tolerance. Unary and binary cases run
 * as parameterized suites whose operator<< prints the failing call. The NormLog/NormExp pairs
 * share one parameterized check, and a separate test pins which steps run in float and which in
 * double.
 */
#include "Quarn/Math/FunctionsLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>

namespace FL = Quarn::Math::FunctionsLibrary;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Expected values are compared bit for bit (so -0 and +0 differ and NaN equals NaN), or
// within a relative tolerance for the results of transcendental routines.
struct Expectation
{
    float value;
    float tolerance;  // 0: exact bit pattern
};

::testing::AssertionResult Matches(float actual, const Expectation& expected)
{
    // The exact branch compares bytes, so -0 and +0 differ; NaN is checked with isnan instead,
    // because NaN never compares equal and its bits may vary.
    if (expected.tolerance == 0.0f)
    {
        const bool same =
            std::isnan(expected.value) ? std::isnan(actual) : std::memcmp(&actual, &expected.value, sizeof actual) == 0;
        if (same)
            return ::testing::AssertionSuccess();
    }
    else if (std::fabs(actual - expected.value) <= expected.tolerance * std::fabs(expected.value))
    {
        return ::testing::AssertionSuccess();
    }
    // The sign bit is printed because -0 and +0 print the same.
    return ::testing::AssertionFailure() << "got " << actual << " (signbit " << std::signbit(actual) << "), expected "
                                         << expected.value;
}

// Tolerance 0 selects the bit-exact comparison.
Expectation Exactly(float v)
{
    return {v, 0.0f};
}
// A relative tolerance of 1e-5, for results of transcendental routines.
Expectation About(float v)
{
    return {v, 1e-5f};
}

struct UnaryCase
{
    const char* name;
    float (*function)(float);
    float x;
    Expectation expected;
};

// Lets gtest print a failing case as name(x).
std::ostream& operator<<(std::ostream& os, const UnaryCase& c)
{
    return os << c.name << "(" << c.x << ")";
}

class UnaryLibraryTest : public ::testing::TestWithParam<UnaryCase>
{};

TEST_P(UnaryLibraryTest, GivesTheDocumentedValue)
{
    const UnaryCase& c = GetParam();
    EXPECT_TRUE(Matches(c.function(c.x), c.expected)) << c;
}

// Round takes halves away from zero and gives +0 for -0 and -0.4. Inputs beyond the 32-bit int
// range, infinities and NaN all expect -2147483648, while 2147483520, the largest float below
// 2^31, is kept. 0.49999997 is the largest float below 0.5. Negative roots give 0. Not gives 1
// only for zero of either sign and NaN. TodB and Log give -inf at 0 and NaN below it.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, UnaryLibraryTest,
    ::testing::Values(
        UnaryCase{"Round", FL::Round, 2.5f, Exactly(3.0f)}, UnaryCase{"Round", FL::Round, -2.5f, Exactly(-3.0f)},
        UnaryCase{"Round", FL::Round, 0.49999997f, Exactly(0.0f)}, UnaryCase{"Round", FL::Round, 0.0f, Exactly(0.0f)},
        UnaryCase{"Round", FL::Round, -0.0f, Exactly(0.0f)}, UnaryCase{"Round", FL::Round, -0.4f, Exactly(0.0f)},
        UnaryCase{"Round", FL::Round, 3e9f, Exactly(-2147483648.0f)},
        UnaryCase{"Round", FL::Round, -3e9f, Exactly(-2147483648.0f)},
        UnaryCase{"Round", FL::Round, 2147483520.0f, Exactly(2147483520.0f)},
        UnaryCase{"Round", FL::Round, 2147483648.0f, Exactly(-2147483648.0f)},
        UnaryCase{"Round", FL::Round, -2147483648.0f, Exactly(-2147483648.0f)},
        UnaryCase{"Round", FL::Round, kInf, Exactly(-2147483648.0f)},
        UnaryCase{"Round", FL::Round, -kInf, Exactly(-2147483648.0f)},
        UnaryCase{"Round", FL::Round, kNaN, Exactly(-2147483648.0f)},
        UnaryCase{"SquareRoot", FL::SquareRoot, -4.0f, Exactly(0.0f)},
        UnaryCase{"SquareRoot", FL::SquareRoot, -0.0f, Exactly(0.0f)},
        UnaryCase{"SquareRoot", FL::SquareRoot, 4.0f, Exactly(2.0f)},
        UnaryCase{"SquareRoot", FL::SquareRoot, kNaN, Exactly(kNaN)}, UnaryCase{"Not", FL::Not, 0.0f, Exactly(1.0f)},
        UnaryCase{"Not", FL::Not, -0.0f, Exactly(1.0f)}, UnaryCase{"Not", FL::Not, 0.001f, Exactly(0.0f)},
        UnaryCase{"Not", FL::Not, kNaN, Exactly(1.0f)}, UnaryCase{"Negate", FL::Negate, 0.0f, Exactly(-0.0f)},
        UnaryCase{"Negate", FL::Negate, -0.0f, Exactly(0.0f)}, UnaryCase{"Negate", FL::Negate, 2.5f, Exactly(-2.5f)},
        UnaryCase{"Abs", FL::Abs, -0.0f, Exactly(0.0f)}, UnaryCase{"Abs", FL::Abs, -kInf, Exactly(kInf)},
        UnaryCase{"Abs", FL::Abs, -3.0f, Exactly(3.0f)}, UnaryCase{"TodB", FL::TodB, 1.0f, Exactly(0.0f)},
        UnaryCase{"TodB", FL::TodB, 10.0f, Exactly(20.0f)}, UnaryCase{"TodB", FL::TodB, 0.0f, Exactly(-kInf)},
        UnaryCase{"TodB", FL::TodB, -1.0f, Exactly(kNaN)}, UnaryCase{"FromdB", FL::FromdB, 20.0f, Exactly(10.0f)},
        UnaryCase{"FromdB", FL::FromdB, -6.0f, About(0.501187f)},
        UnaryCase{"FromdB", FL::FromdB, 1000.0f, Exactly(kInf)}, UnaryCase{"Log", FL::Log, 0.0f, Exactly(-kInf)},
        UnaryCase{"Log", FL::Log, -1.0f, Exactly(kNaN)}, UnaryCase{"Exp", FL::Exp, 1000.0f, Exactly(kInf)},
        UnaryCase{"Square", FL::Square, -3.0f, Exactly(9.0f)}, UnaryCase{"Floor", FL::Floor, -1.5f, Exactly(-2.0f)},
        UnaryCase{"Ceil", FL::Ceil, -1.5f, Exactly(-1.0f)},
        UnaryCase{"Identity", FL::Identity, -0.0f, Exactly(-0.0f)}));

// Every NormLog/NormExp pair fixes 0 and 1 and is a pair of inverses.
struct NormPair
{
    const char* name;
    float (*normLog)(float);
    float (*normExp)(float);
};

class NormPairTest : public ::testing::TestWithParam<NormPair>
{};

TEST_P(NormPairTest, FixesTheEndsAndInvertsEachOther)
{
    const NormPair& p = GetParam();
    // The ends are exact at 0 and within 1e-6 at 1.
    EXPECT_EQ(p.normLog(0.0f), 0.0f) << p.name;
    EXPECT_NEAR(p.normLog(1.0f), 1.0f, 1e-6f) << p.name;
    EXPECT_EQ(p.normExp(0.0f), 0.0f) << p.name;
    EXPECT_NEAR(p.normExp(1.0f), 1.0f, 1e-6f) << p.name;
    for (float x : {0.1f, 0.25f, 0.5f, 0.9f})
    {
        // NormExp undoes NormLog to within 1e-5, and NormLog lies above the diagonal between 0 and
        // 1.
        EXPECT_NEAR(p.normExp(p.normLog(x)), x, 1e-5f) << p.name << " at " << x;
        // The curve bends [0, 1] above the diagonal.
        EXPECT_GT(p.normLog(x), x) << p.name << " at " << x;
    }
    // Every base is expected to give NaN at -2.
    EXPECT_TRUE(std::isnan(p.normLog(-2.0f))) << p.name;
}

INSTANTIATE_TEST_SUITE_P(AllBases, NormPairTest,
                         ::testing::Values(NormPair{"base 2", FL::NormLog, FL::NormExp},
                                           NormPair{"base 11", FL::NormLog1, FL::NormExp1},
                                           NormPair{"base 101", FL::NormLog2, FL::NormExp2},
                                           NormPair{"base 1001", FL::NormLog3, FL::NormExp3}));

TEST(FunctionsLibraryTest, NormLogBendsMoreAsTheBaseGrows)
{
    // At 0.25 each larger base gives a larger value.
    EXPECT_LT(FL::NormLog(0.25f), FL::NormLog1(0.25f));
    EXPECT_LT(FL::NormLog1(0.25f), FL::NormLog2(0.25f));
    EXPECT_LT(FL::NormLog2(0.25f), FL::NormLog3(0.25f));
}

// Every step is rounded to float, except the logarithm and product of TodB (and the half of
// Round), which are double: the inputs are chosen where the other precision gives another result.
TEST(FunctionsLibraryTest, StepsAreSinglePrecisionExceptWhereNamed)
{
    // With volatile, the expectations are computed at run time in the stated precision rather than
    // folded at compile time.
    volatile float x = 0.0010137f;  // volatile: the expectations are computed at run time
    // TodB matches 20 * log10 taken in double and rounded once to float; at this input the
    // all-float formula gives another result.
    EXPECT_EQ(FL::TodB(x), static_cast<float>(20.0 * std::log10(static_cast<double>(x))));
    EXPECT_NE(FL::TodB(x), 20.0f * std::log10(static_cast<float>(x)));

    volatile float y = 0.01f;
    // NormLog is log(y + 1) / log(2) in float throughout, which differs here from the double
    // result.
    const float normLog = std::log(y + 1.0f) / std::log(2.0f);
    EXPECT_EQ(FL::NormLog(y), normLog);
    EXPECT_NE(FL::NormLog(y), static_cast<float>(std::log(static_cast<double>(y) + 1.0) / std::log(2.0)));
    const float normExp3 = (std::exp(y * std::log(1001.0f)) - 1.0f) * 0.001f;
    EXPECT_EQ(FL::NormExp3(y), normExp3);

    // Intermediates overflow as floats.
    EXPECT_EQ(FL::Average(3e38f, 3e38f), kInf);
    // Squaring 2e19 gives 4e38, already beyond the float range, so the result is infinity.
    EXPECT_EQ(FL::Module(2e19f, 2e19f), kInf);
}

struct BinaryCase
{
    const char* name;
    float (*function)(float, float);
    float x;
    float y;
    Expectation expected;
};

std::ostream& operator<<(std::ostream& os, const BinaryCase& c)
{
    return os << c.name << "(" << c.x << ", " << c.y << ")";
}

class BinaryLibraryTest : public ::testing::TestWithParam<BinaryCase>
{};

TEST_P(BinaryLibraryTest, GivesTheDocumentedValue)
{
    const BinaryCase& c = GetParam();
    EXPECT_TRUE(Matches(c.function(c.x, c.y), c.expected)) << c;
}

// Min and Max keep a NaN second argument and drop a NaN first one; for equal zeros of opposite
// sign they return the first argument. With NaN, Equality and both LowerThan forms give 1, while
// NotEqual, both GreaterThan forms, And and Or give 0. 0 / 0 is NaN and 10^100 overflows to
// infinity.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, BinaryLibraryTest,
    ::testing::Values(
        BinaryCase{"Module", FL::Module, 3.0f, 4.0f, Exactly(5.0f)},
        BinaryCase{"Module", FL::Module, 0.0f, 0.0f, Exactly(0.0f)},
        BinaryCase{"Distance", FL::Distance, 3.0f, 5.0f, Exactly(2.0f)},
        BinaryCase{"Min", FL::Min, 1.0f, 1.0f, Exactly(1.0f)}, BinaryCase{"Min", FL::Min, -0.0f, 0.0f, Exactly(-0.0f)},
        BinaryCase{"Max", FL::Max, 0.0f, -0.0f, Exactly(0.0f)}, BinaryCase{"Min", FL::Min, 1.0f, kNaN, Exactly(kNaN)},
        BinaryCase{"Min", FL::Min, kNaN, 2.0f, Exactly(2.0f)}, BinaryCase{"Max", FL::Max, kNaN, 2.0f, Exactly(2.0f)},
        BinaryCase{"Max", FL::Max, 1.0f, kNaN, Exactly(kNaN)}, BinaryCase{"Max", FL::Max, 1.0f, 2.0f, Exactly(2.0f)},
        BinaryCase{"Min", FL::Min, 1.0f, 2.0f, Exactly(1.0f)},
        BinaryCase{"Equality", FL::Equality, kNaN, 1.0f, Exactly(1.0f)},
        BinaryCase{"Equality", FL::Equality, 1.0f, 2.0f, Exactly(0.0f)},
        BinaryCase{"Equality", FL::Equality, -0.0f, 0.0f, Exactly(1.0f)},
        BinaryCase{"NotEqual", FL::NotEqual, kNaN, 1.0f, Exactly(0.0f)},
        BinaryCase{"NotEqual", FL::NotEqual, 1.0f, 2.0f, Exactly(1.0f)},
        BinaryCase{"LowerThan", FL::LowerThan, kNaN, 1.0f, Exactly(1.0f)},
        BinaryCase{"LowerThan", FL::LowerThan, 1.0f, kNaN, Exactly(1.0f)},
        BinaryCase{"LowerThan", FL::LowerThan, 2.0f, 1.0f, Exactly(0.0f)},
        BinaryCase{"LowerThanEqual", FL::LowerThanEqual, kNaN, 1.0f, Exactly(1.0f)},
        BinaryCase{"LowerThanEqual", FL::LowerThanEqual, 1.0f, 1.0f, Exactly(1.0f)},
        BinaryCase{"GreaterThan", FL::GreaterThan, kNaN, 1.0f, Exactly(0.0f)},
        BinaryCase{"GreaterThan", FL::GreaterThan, 2.0f, 1.0f, Exactly(1.0f)},
        BinaryCase{"GreaterThanEqual", FL::GreaterThanEqual, kNaN, 1.0f, Exactly(0.0f)},
        BinaryCase{"GreaterThanEqual", FL::GreaterThanEqual, 1.0f, 1.0f, Exactly(1.0f)},
        BinaryCase{"And", FL::And, 2.0f, -3.0f, Exactly(1.0f)}, BinaryCase{"And", FL::And, kNaN, 1.0f, Exactly(0.0f)},
        BinaryCase{"And", FL::And, 1.0f, 0.0f, Exactly(0.0f)}, BinaryCase{"Or", FL::Or, 0.0f, 0.0f, Exactly(0.0f)},
        BinaryCase{"Or", FL::Or, 0.0f, 5.0f, Exactly(1.0f)}, BinaryCase{"Or", FL::Or, kNaN, -0.0f, Exactly(0.0f)},
        BinaryCase{"Division", FL::Division, 1.0f, 0.0f, Exactly(kInf)},
        BinaryCase{"Division", FL::Division, 0.0f, 0.0f, Exactly(kNaN)},
        BinaryCase{"Division", FL::Division, 1.0f, 4.0f, Exactly(0.25f)},
        BinaryCase{"Difference", FL::Difference, 5.0f, 3.0f, Exactly(2.0f)},
        BinaryCase{"Average", FL::Average, 1.0f, 2.0f, Exactly(1.5f)},
        BinaryCase{"Power", FL::Power, 3.0f, 2.0f, Exactly(9.0f)},
        BinaryCase{"Power", FL::Power, 10.0f, 100.0f, Exactly(kInf)}, BinaryCase{"X", FL::X, 5.0f, 3.0f, Exactly(5.0f)},
        BinaryCase{"Y", FL::Y, 5.0f, 3.0f, Exactly(3.0f)}));

TEST(RangeFunctionsTest, NormalizeSkipsTheDivisionForAnEmptyOrUnorderedRange)
{
    // An empty range returns x - min without dividing: 5 - 2 = 3.
    EXPECT_EQ(Quarn::Math::Normalize(5.0f, 2.0f, 2.0f), 3.0f);
    // In range: (3 - 2) / (4 - 2) = 0.5.
    EXPECT_EQ(Quarn::Math::Normalize(3.0f, 2.0f, 4.0f), 0.5f);
    // A NaN max is treated like an empty range (5 - 2 = 3), but a NaN min makes the result NaN.
    EXPECT_EQ(Quarn::Math::Normalize(5.0f, 2.0f, kNaN), 3.0f);
    EXPECT_TRUE(std::isnan(Quarn::Math::Normalize(5.0f, kNaN, 2.0f)));
    // Denormalize maps 0.5 in [2, 4] back to 2 + 0.5 * 2 = 3.
    EXPECT_EQ(Quarn::Math::Denormalize(0.5f, 2.0f, 4.0f), 3.0f);
    // 7 in [-10, 30] normalizes to 17 / 40 = 0.425, and -10 + 0.425 * 40 gives 7 again.
    EXPECT_EQ(Quarn::Math::Denormalize(Quarn::Math::Normalize(7.0f, -10.0f, 30.0f), -10.0f, 30.0f), 7.0f);
}

}  // namespace
