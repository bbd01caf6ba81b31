#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include "Quarn/Audio/DSP/DenormalsGuard.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace {

// Keeps the compiler from folding the arithmetic at compile time.
float Halve(volatile float value)
{
    return value * 0.5f;
}

TEST(DenormalsGuardTest, FlushesSubnormalResultsOnlyWhileItLives)
{
    const unsigned int before = _mm_getcsr();
    EXPECT_NE(0.0f, Halve(FLT_MIN));  // subnormal without the guard
    {
        CDenormalsGuard outer;
        EXPECT_EQ(0.0f, Halve(FLT_MIN));
        {
            CDenormalsGuard nested;
            EXPECT_EQ(0.0f, Halve(FLT_MIN));
        }
        EXPECT_EQ(0.0f, Halve(FLT_MIN));  // the nested guard leaves the outer mode in place
    }
    EXPECT_NE(0.0f, Halve(FLT_MIN));
    EXPECT_EQ(before & 0x8040u, _mm_getcsr() & 0x8040u);
}

TEST(DenormalsGuardTest, FlushDenormalStoresTinyResultsAsZero)
{
    EXPECT_EQ(0.0f, FlushDenormal(FLT_MIN / 4.0f));
    EXPECT_EQ(0.0f, FlushDenormal(-FLT_MIN / 4.0f));
    EXPECT_EQ(FLT_MIN, FlushDenormal(FLT_MIN));
    EXPECT_EQ(-1.5f, FlushDenormal(-1.5f));
    EXPECT_EQ(0.0, FlushDenormal(1e-40));  // subnormal once in single precision
    EXPECT_EQ(1e-30, FlushDenormal(1e-30));
}

template <class T>
bool SameBits(T a, T b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every kind of value against the rule "zero or subnormal in single precision becomes +0, anything
// else passes untouched", bit for bit: signed zeros, the edges of the normal range, infinities and
// NaN (which passes with its payload).
TEST(DenormalsGuardTest, FlushDenormalKeepsEveryOtherValueBitForBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float denorm = std::numeric_limits<float>::denorm_min();
    const float singles[] = {0.0f,
                             -0.0f,
                             denorm,
                             -denorm,
                             FLT_MIN / 2.0f,
                             -FLT_MIN / 2.0f,
                             std::nextafter(FLT_MIN, 0.0f),
                             -std::nextafter(FLT_MIN, 0.0f),
                             FLT_MIN,
                             -FLT_MIN,
                             1.0f,
                             -1.0f,
                             FLT_MAX,
                             -FLT_MAX,
                             inf,
                             -inf,
                             nan,
                             -nan};
    for (float v : singles)
    {
        const float expected = (v > -FLT_MIN && v < FLT_MIN) ? 0.0f : v;
        EXPECT_TRUE(SameBits(expected, FlushDenormal(v))) << v;
    }
    const double doubles[] = {0.0,
                              -0.0,
                              1e-40,
                              -1e-40,
                              1e-300,
                              -1e-300,
                              double(FLT_MIN),
                              -double(FLT_MIN),
                              std::nextafter(double(FLT_MIN), 0.0),
                              -std::nextafter(double(FLT_MIN), 0.0),
                              1.0e-30,
                              1e300,
                              -1e300,
                              double(inf),
                              -double(inf),
                              double(nan),
                              -double(nan)};
    for (double v : doubles)
    {
        const float single = static_cast<float>(v);
        const double expected = (single > -FLT_MIN && single < FLT_MIN) ? 0.0 : v;
        EXPECT_TRUE(SameBits(expected, FlushDenormal(v))) << v;
    }
}

}  // namespace
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
