/*
 * Checks that CHSVColorRange interpolates between its end colours in hue, saturation and value. It
 * covers a default range and set ends at several positions, float output, and positions outside 0
 * to 1.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Quarn/Graphics/HSVColorRange.h"

using Quarn::Graphics::CColor;
using Quarn::Graphics::CHSVColorRange;

TEST(HSVColorRange, InterpolatesInHueSaturationAndValue)
{
    // Each case either sets both ends or keeps the default black-to-white range. Red to blue
    // passes hue through yellow and green, so 0.5 gives green and 0.25 gives yellow. Grey (128) to
    // red halves saturation at a value of about 191, giving 191 * 0.5 = 95 in green and blue.
    struct
    {
        bool setEnds;
        CColor start, end;
        float position;
        CColor expected;
    } cases[] = {
        {false, {}, {}, 0.0f, {0, 0, 0}},
        {false, {}, {}, 1.0f, {255, 255, 255}},
        {false, {}, {}, 0.5f, {127, 127, 127}},
        {true, {255, 0, 0}, {0, 0, 255}, 0.5f, {0, 255, 0}},
        {true, {255, 0, 0}, {0, 0, 255}, 0.25f, {255, 255, 0}},
        {true, {128, 128, 128}, {255, 0, 0}, 0.5f, {191, 95, 95}},
        {true, {200, 200, 0}, {200, 200, 0}, 0.5f, {200, 200, 0}},
        {true, {0, 0, 0}, {0, 0, 0}, 0.5f, {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        CHSVColorRange range;
        if (c.setEnds)
        {
            range.SetStartColor(c.start);
            range.SetEndColor(c.end);
        }
        // Starting from (1, 2, 3) makes any case that writes nothing fail.
        CColor out(1, 2, 3);
        range.GetColor(c.position, out);
        EXPECT_EQ(c.expected, out) << int(c.expected.red) << "," << int(c.expected.green) << "," << int(c.expected.blue);
    }
}

TEST(HSVColorRange, FloatsAndPositionsOutsideTheRange)
{
    CHSVColorRange range;
    range.SetStartColor(CColor(0, 0, 255));
    range.SetEndColor(CColor(255, 128, 0));
    float out[3] = {-1, -1, -1};
    // Position 1 gives the end colour as fractions of 255, so 128 becomes about 0.502.
    range.GetColorF(1, out);
    EXPECT_FLOAT_EQ(1.0f, out[0]);
    EXPECT_NEAR(128.0f / 255.0f, out[1], 1e-6);
    EXPECT_FLOAT_EQ(0.0f, out[2]);
    // Hue 4 down to about 0.5: far beyond the ends there is no sextant and nothing is written.
    for (float position : {3.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f})
    {
        CColor colour(7, 8, 9);
        range.GetColor(position, colour);
        EXPECT_EQ(CColor(7, 8, 9), colour) << position;
        float f[3] = {5, 5, 5};
        range.GetColorF(position, f);
        EXPECT_EQ(5.0f, f[0]) << position;
    }
}
