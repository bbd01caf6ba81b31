/*
 * Tests the parameter value vectors. CParamsValues is a fixed-size float vector that reads 0 and
 * drops writes outside its range. CConstParamsValuesMux is a view joining two vectors end to end.
 * CDynamicParamsValues follows a step rule for its capacity. CDynamicParamsVariations holds a list
 * of sets: set 0 holds the values, and each later set is added to the one before it once per
 * sample, the rule the Follow helper applies. The variations tests cover dropping trailing
 * all-zero sets and getting them back, refilling without allocation, and AdaptToDoubleRate, which
 * rescales the sets so two samples at the doubled rate land where one did.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/ParamsValues.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace {

// Copies a vector through its interface into a std::vector, so whole contents compare in one
// EXPECT_EQ.
std::vector<float> Values(const IConstParamsValues& values)
{
    std::vector<float> result;
    for (int i = 0; i < values.GetCount(); ++i)
        result.push_back(values.GetValue(i));
    return result;
}

// Indices outside 0..count-1 read as 0 and writes there are dropped. A size of zero or below gives
// an empty vector.
TEST(ParamsValuesTest, GuardsItsIndexRange)
{
    CParamsValues values(3);
    EXPECT_EQ(std::vector<float>(3, 0.0f), Values(values));
    EXPECT_EQ(0.0f, values.GetValue(3));
    EXPECT_EQ(0.0f, values.GetValue(-1));
    values.SetValue(3, 5.0f);
    values.SetValue(-1, 5.0f);
    EXPECT_EQ(std::vector<float>(3, 0.0f), Values(values));

    CParamsValues none(0);
    EXPECT_EQ(0, none.GetCount());
    EXPECT_EQ(0.0f, none.GetValue(0));
    none.SetValue(0, 1.0f);
    EXPECT_EQ(0, CParamsValues(-4).GetCount());
}

// The copy is deep: a later change to the source does not show in it. Building from the interface
// takes the source's count, 2 here, and assignment replaces both count and values.
TEST(ParamsValuesTest, CopiesFromArraysAndOtherVectors)
{
    const float source[] = {1.0f, -2.0f, 3.5f};
    CParamsValues values(3, source);
    CParamsValues copy(values);
    values.SetValue(0, 9.0f);
    EXPECT_EQ((std::vector<float>{1.0f, -2.0f, 3.5f}), Values(copy));

    CDynamicParamsValues dynamic(2, source);
    CParamsValues fromInterface(static_cast<const IConstParamsValues&>(dynamic));
    EXPECT_EQ((std::vector<float>{1.0f, -2.0f}), Values(fromInterface));

    copy = fromInterface;
    EXPECT_EQ((std::vector<float>{1.0f, -2.0f}), Values(copy));
}

// Index i maps to the first vector while i is below its count, and to i minus that count in the
// second, so index 4 is b[2] = 5. The mux reads its sources in place.
TEST(ConstParamsValuesMuxTest, JoinsTwoVectorsEndToEnd)
{
    const float a[] = {1.0f, 2.0f};
    const float b[] = {3.0f, 4.0f, 5.0f};
    CParamsValues first(2, a);
    CParamsValues second(3, b);
    CConstParamsValuesMux mux(first, second);
    EXPECT_EQ(5, mux.GetCount());
    EXPECT_EQ(3.0f, mux.GetValue(2));
    EXPECT_EQ(5.0f, mux.GetValue(4));
    EXPECT_EQ(0.0f, mux.GetValue(5));  // the second vector's own range rule

    first.SetValue(1, 7.0f);  // a view, not a copy
    EXPECT_EQ(7.0f, mux.GetValue(1));

    // SetSources reorders the views: index 3 is now index 0 of first, which is 1.
    mux.SetSources(second, first);
    EXPECT_EQ(3.0f, mux.GetValue(0));
    EXPECT_EQ(1.0f, mux.GetValue(3));
}

// Assigning a count of 2 into capacity 10 shrinks the storage to 2, because 2 is below 10 - 1.
TEST(DynamicParamsValuesTest, AssignFollowsTheStepRule)
{
    const float source[] = {1.0f, 2.0f};
    CDynamicParamsValues values(2, source);
    CDynamicParamsValues big(10);
    big = values;
    EXPECT_EQ(2, big.GetCapacity());
    EXPECT_EQ((std::vector<float>{1.0f, 2.0f}), Values(big));

    CDynamicParamsValues three(3);
    three.Assign(values);  // 2 is not below 3 - 1: no reallocation
    EXPECT_EQ(3, three.GetCapacity());
    EXPECT_EQ(2, three.GetCount());

    // A default vector has no storage, so GetValues is null.
    CDynamicParamsValues fresh;
    EXPECT_EQ(0, fresh.GetCount());
    EXPECT_EQ(nullptr, fresh.GetValues());
}

// Growing keeps the existing values, and shrinking with false keeps the capacity. Passing true
// makes the capacity follow the count down, here from 5 to 1.
TEST(DynamicParamsValuesTest, SetCountKeepsValues)
{
    const float source[] = {1.0f, 2.0f, 3.0f};
    CDynamicParamsValues values(3, source);
    values.SetCount(5, false);
    EXPECT_EQ(1.0f, values.GetValue(0));
    EXPECT_EQ(3.0f, values.GetValue(2));
    values.SetCount(1, false);
    EXPECT_EQ(5, values.GetCapacity());
    values.SetCount(3, false);
    EXPECT_EQ(2.0f, values.GetValue(1));  // memory kept while the capacity holds
    values.SetCount(1, true);
    EXPECT_EQ(1, values.GetCapacity());
}

// Builds variations from rows of values.
CDynamicParamsVariations Make(const std::vector<std::vector<float>>& rows)
{
    const int values = rows.empty() ? 0 : int(rows[0].size());
    CDynamicParamsVariations variations(int(rows.size()), values);
    for (size_t s = 0; s < rows.size(); ++s)
        for (size_t i = 0; i < rows[s].size(); ++i)
            variations.Get(int(s)).SetValue(int(i), rows[s][i]);
    return variations;
}

// Named case; the lambda in the instantiation turns the name into the test's suffix.
struct CNullCase
{
    const char* name;
    std::vector<std::vector<float>> sets;
    int expectedCount;
};

class RemoveNullVariationsTest : public ::testing::TestWithParam<CNullCase>
{};

// RemoveNullVariations drops all-zero sets from the end and stops at the first set with a non-zero
// value. Set 0, the values, is kept even when it is all zero.
TEST_P(RemoveNullVariationsTest, DropsTrailingZeroSets)
{
    CDynamicParamsVariations variations = Make(GetParam().sets);
    variations.RemoveNullVariations();
    EXPECT_EQ(GetParam().expectedCount, variations.GetCount());
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Worked cases: {1,2},{0,0},{0,0} drops both zero sets and leaves 1. A zero set before a non-zero
// one stays, giving 3. A lone all-zero set is kept. -0.0f compares equal to zero, while NaN
// compares unequal and so keeps its set.
INSTANTIATE_TEST_SUITE_P(Cases, RemoveNullVariationsTest,
                         ::testing::Values(CNullCase{"ValuesZerosZeros", {{1, 2}, {0, 0}, {0, 0}}, 1},
                                           CNullCase{"ValuesZerosNonZero", {{1, 2}, {0, 0}, {0, 0.5f}}, 3},
                                           CNullCase{"ZerosOnly", {{0, 0}}, 1},
                                           CNullCase{"ZeroSetZeroIncrement", {{0, 0}, {0, 0}}, 1},
                                           CNullCase{"NoSets", {}, 0},
                                           CNullCase{"NegativeZeroIsZero", {{1}, {-0.0f}}, 1},
                                           CNullCase{"NaNIsNotZero", {{1}, {kNaN}}, 2}),
                         [](const ::testing::TestParamInfo<CNullCase>& info) { return info.param.name; });

// Removal only lowers the count. SetCount(2) brings back the dropped set with its two values still
// sized, and a hidden set keeps its old contents, 0.5 and 0.25, so callers that regrow must
// overwrite them.
TEST(DynamicParamsVariationsTest, DroppedSetsComeBackWithTheirValues)
{
    CDynamicParamsVariations variations = Make({{1, 2}, {0, 0}});
    variations.Get(1).SetValue(0, 0.0f);
    variations.RemoveNullVariations();
    ASSERT_EQ(1, variations.GetCount());
    variations.Get(0).SetValue(0, 4.0f);
    variations.SetCount(2);
    EXPECT_EQ(2, variations.GetCount());
    EXPECT_EQ(2, variations.Get(1).GetCount());

    CDynamicParamsVariations ramped = Make({{1, 2}, {0.5f, 0.25f}});
    ramped.SetCount(1);
    ramped.SetCount(2);
    EXPECT_EQ((std::vector<float>{0.5f, 0.25f}), Values(ramped.Get(1)));
}

TEST(DynamicParamsVariationsTest, SetValuesCountResizesEverySet)
{
    CDynamicParamsVariations variations = Make({{1, 2}, {3, 4}});
    variations.SetValuesCount(3, false);
    EXPECT_EQ(3, variations.Get(0).GetCount());
    EXPECT_EQ(3, variations.Get(1).GetCount());
    EXPECT_EQ(4.0f, variations.Get(1).GetValue(1));
}

// Fills two sets of 35 values for each of four blocks. The increment is zero on even blocks, so
// RemoveNullVariations drops it and SetCount brings it back. The counter starts after construction
// and must see no allocation.
TEST(DynamicParamsVariationsTest, RefillingForEveryBlockAllocatesNothing)
{
    CDynamicParamsVariations variations(2, 35);
    Quarn::Testing::CAllocationCounter allocations;
    for (int block = 0; block < 4; ++block)
    {
        variations.SetCount(2);
        for (int i = 0; i < 35; ++i)
        {
            variations.Get(0).SetValue(i, float(i));
            variations.Get(1).SetValue(i, block % 2 == 0 ? 0.0f : 0.1f);
        }
        variations.RemoveNullVariations();
    }
    EXPECT_EQ(0u, allocations.GetCount());
}

// With two sets, the increment is halved, 0.2 to 0.1, and the value is unchanged.
TEST(AdaptToDoubleRateTest, HalvesTheIncrement)
{
    CDynamicParamsVariations variations = Make({{5.0f}, {0.2f}});
    variations.AdaptToDoubleRate();
    EXPECT_EQ(5.0f, variations.Get(0).GetValue(0));
    EXPECT_FLOAT_EQ(0.1f, variations.Get(1).GetValue(0));
}

// With a second-order set d, the new d is d / 4 and the new increment is i / 2 + d / 8. For i =
// 0.2 and d = 0.04 that gives 0.105 and 0.01, which keeps value(2k) at the doubled rate equal to
// value(k) at the original rate.
TEST(AdaptToDoubleRateTest, RescalesSecondOrder)
{
    CDynamicParamsVariations variations = Make({{5.0f}, {0.2f}, {0.04f}});
    variations.AdaptToDoubleRate();
    EXPECT_EQ(5.0f, variations.Get(0).GetValue(0));
    EXPECT_FLOAT_EQ(0.105f, variations.Get(1).GetValue(0));
    EXPECT_FLOAT_EQ(0.01f, variations.Get(2).GetValue(0));
}

// With one set or none there is no increment to rescale.
TEST(AdaptToDoubleRateTest, OneSetIsLeftAlone)
{
    CDynamicParamsVariations variations = Make({{0.2f}});
    variations.AdaptToDoubleRate();
    EXPECT_EQ(0.2f, variations.Get(0).GetValue(0));
    CDynamicParamsVariations none;
    none.AdaptToDoubleRate();
    EXPECT_EQ(0, none.GetCount());
}

// Set 2 holds one value while sets 0 and 1 hold two. Value index 1 has no second-order term, so it
// only gets the halving to 0.1, and set 2 is not read past its count.
TEST(AdaptToDoubleRateTest, SetsOfUnequalCountsStayInRange)
{
    CDynamicParamsVariations variations(3, 2);
    variations.Get(2).SetCount(1);
    for (int i = 0; i < 2; ++i)
    {
        variations.Get(0).SetValue(i, 0.0f);
        variations.Get(1).SetValue(i, 0.2f);
    }
    variations.Get(2).SetValue(0, 0.04f);
    variations.AdaptToDoubleRate();
    EXPECT_FLOAT_EQ(0.105f, variations.Get(1).GetValue(0));
    EXPECT_FLOAT_EQ(0.1f, variations.Get(1).GetValue(1));  // no second-order term there
}

// Applies the per-sample rule and records the value before each sample.
std::vector<double> Follow(const std::vector<double>& start, int samples)
{
    std::vector<double> sets = start;
    std::vector<double> path;
    for (int k = 0; k < samples; ++k)
    {
        path.push_back(sets[0]);
        for (int s = int(sets.size()) - 2; s >= 0; --s)
            sets[s] += sets[s + 1];
    }
    path.push_back(sets[0]);
    return path;
}

// Sixteen samples at the doubled rate must pass through the original eight: doubled[2k] is
// compared with original[k] for k from 0 to 8, within 1e-5 for float rounding.
TEST(AdaptToDoubleRateTest, HalfStepsPassThroughTheOriginalValues)
{
    const float value = 1.0f, increment = 0.2f, second = 0.04f;
    CDynamicParamsVariations variations = Make({{value}, {increment}, {second}});
    variations.AdaptToDoubleRate();
    const std::vector<double> original = Follow({value, increment, second}, 8);
    const std::vector<double> doubled =
        Follow({variations.Get(0).GetValue(0), variations.Get(1).GetValue(0), variations.Get(2).GetValue(0)}, 16);
    for (int k = 0; k <= 8; ++k)
        EXPECT_NEAR(original[k], doubled[2 * k], 1e-5) << k;
}

}  // namespace
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
