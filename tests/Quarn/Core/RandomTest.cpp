/*
 * Checks that RandomFloat keeps to its inclusive bounds, that a thousand draws are not all equal
 * to the first, and that equal bounds return exactly the bound.
 */
#include "Quarn/Core/Random.h"

#include <gtest/gtest.h>

namespace {

using Quarn::Core::CRandom;

TEST(RandomTest, ValuesStayInsideTheRange)
{
    CRandom random;
    bool sawDifferent = false;
    const float first = random.RandomFloat(-2.0f, 3.0f);
    for (int i = 0; i < 1000; ++i)
    {
        const float value = random.RandomFloat(-2.0f, 3.0f);
        EXPECT_GE(value, -2.0f);
        EXPECT_LE(value, 3.0f);
        sawDifferent = sawDifferent || value != first;
    }
    EXPECT_TRUE(sawDifferent);
}

TEST(RandomTest, EqualBoundsGiveTheBound)
{
    CRandom random;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(random.RandomFloat(1.25f, 1.25f), 1.25f);
}

}  // namespace
