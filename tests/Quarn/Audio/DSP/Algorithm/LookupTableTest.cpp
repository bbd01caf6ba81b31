/*
 * Checks CFloatLookupTable, which samples a function at count points evenly spaced from minimum to
 * maximum, stores the value at the maximum again as one extra entry, and reads values by linear
 * interpolation. Reads are clamped: below the range, and for NaN, they give the first entry; above
 * the range they give the last. Further tests cover a missing function, a later SetCount, tables
 * of one point or none, and the shared gain-to-decibel table.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/Algorithm/GainTodBTable.h"
#include "Quarn/Audio/DSP/Algorithm/LookupTable.h"
#include "Quarn/Math/FunctionsLibrary.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Algorithm {
namespace {

float Double(float x)
{
    return 2.0f * x;
}

float Square(float x)
{
    return x * x;
}

TEST(LookupTableTest, SamplesTheFunctionEvenlyWithTheMaximumAsExtraEntry)
{
    // The five points 0..4 are one unit apart; entry 5 is f(4) = 16 again.
    CFloatLookupTable table(5, &Square, 0.0f, 4.0f);
    EXPECT_EQ(5, table.GetCount());
    const float expected[] = {0.0f, 1.0f, 4.0f, 9.0f, 16.0f, 16.0f};
    for (int j = 0; j <= 5; ++j)
        EXPECT_FLOAT_EQ(expected[j], table.GetEntry(j)) << j;
}

struct CLookupCase
{
    float x;
    float expected;
};

class LookupTableReadTest : public ::testing::TestWithParam<CLookupCase>
{};

TEST_P(LookupTableReadTest, ReadsLinearlyBetweenEntriesWithinTheRange)
{
    const CFloatLookupTable table(5, &Square, 0.0f, 4.0f);
    const float value = table.Lookup(GetParam().x);
    EXPECT_FLOAT_EQ(GetParam().expected, value);
}

INSTANTIATE_TEST_SUITE_P(Cases, LookupTableReadTest,
                         ::testing::Values(CLookupCase{0.0f, 0.0f}, CLookupCase{1.0f, 1.0f}, CLookupCase{1.5f, 2.5f},
                                           CLookupCase{3.25f, 10.75f}, CLookupCase{4.0f, 16.0f},
                                           CLookupCase{9.0f, 16.0f}, CLookupCase{-1.0f, 0.0f},
                                           CLookupCase{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                           CLookupCase{-std::numeric_limits<float>::infinity(), 0.0f},
                                           CLookupCase{std::numeric_limits<float>::infinity(), 16.0f}));

TEST(LookupTableTest, WithoutFunctionEveryEntryIsZero)
{
    // With no function, every entry, the extra one included, is 0.
    const CFloatLookupTable table(4, nullptr, -1.0f, 1.0f);
    for (int j = 0; j <= 4; ++j)
        EXPECT_EQ(0.0f, table.GetEntry(j));
    EXPECT_EQ(0.0f, table.Lookup(0.3f));
}

TEST(LookupTableTest, SetCountKeepsEntriesAndRescales)
{
    CFloatLookupTable table(5, &Double, 0.0f, 4.0f);
    Containers::ICount& count = table;
    // SetCount works through the ICount interface, and the entries are not recomputed afterwards.
    count.SetCount(9);
    EXPECT_EQ(9, count.GetCount());
    // The six old entries stay, the maximum's included; the new ones are not computed.
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(2.0f * j, table.GetEntry(j));
    EXPECT_EQ(8.0f, table.GetEntry(5));
    for (int j = 6; j <= 9; ++j)
        EXPECT_EQ(0.0f, table.GetEntry(j));
    // Scale 8 / 4 = 2 entries per unit: x = 1 reads entry 2.
    EXPECT_EQ(4.0f, table.Lookup(1.0f));
}

TEST(LookupTableTest, TablesOfOneOrNoPointReadTheirFirstEntry)
{
    // One point: entry 0 is f(1) = 2 and the extra entry is f(3) = 6, and any read returns entry
    // 0.
    const CFloatLookupTable one(1, &Double, 1.0f, 3.0f);
    EXPECT_EQ(2.0f, one.GetEntry(0));
    EXPECT_EQ(6.0f, one.GetEntry(1));
    EXPECT_EQ(2.0f, one.Lookup(2.5f));
    // A negative count becomes 0, and entry 0 is then the extra entry f(3) = 6.
    const CFloatLookupTable none(-4, &Double, 1.0f, 3.0f);
    EXPECT_EQ(0, none.GetCount());
    EXPECT_EQ(6.0f, none.Lookup(2.0f));
}

TEST(GainTodBTableTest, CoversMinusSixtyToZeroDecibels)
{
    const CFloatLookupTable& table = GetGainTodBTable();
    EXPECT_EQ(2048, table.GetCount());
    // -60 dB is a gain of 0.001, so reads of 0.001 and of 0 both give -60.
    EXPECT_EQ(Math::FunctionsLibrary::FromdB(-60.0f), table.GetMinimum());
    EXPECT_EQ(1.0f, table.GetMaximum());
    EXPECT_NEAR(-60.0f, table.Lookup(0.001f), 1e-4);
    EXPECT_NEAR(-60.0f, table.Lookup(0.0f), 1e-4);
    EXPECT_NEAR(0.0f, table.Lookup(1.0f), 1e-5);
    // A gain above 1 clamps to 0 dB.
    EXPECT_NEAR(0.0f, table.Lookup(4.0f), 1e-5);
    for (float g : {0.002f, 0.01f, 0.1f, 0.25f, 0.5f, 0.9f, 0.999f})
        EXPECT_NEAR(20.0 * std::log10(g), table.Lookup(g), 0.1) << g;  // coarsest near the bottom
    // Every call returns the same table object.
    EXPECT_EQ(&table, &GetGainTodBTable());
}

}  // namespace
}  // namespace Algorithm
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
