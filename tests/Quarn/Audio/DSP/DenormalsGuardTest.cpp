#include <cfloat>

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

}  // namespace
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
