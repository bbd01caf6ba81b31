// The block conversions keep the histories in locals and run the flush to 0 only where it changes
// a result; they must equal the per-sample conversions bit for bit, histories included.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Plugins/Trilune/HalfBandFilter.h"

namespace PluginsFilters {
namespace {

std::uint32_t Bits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::uint64_t Bits(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void ExpectSameState(const CHalfBandFilter& expected, const CHalfBandFilter& actual)
{
    EXPECT_EQ(Bits(expected.GetDelay()), Bits(actual.GetDelay()));
    for (int p = 0; p < 2; ++p)
    {
        for (int i = 0; i < expected.GetCapacity(); ++i)
        {
            const CAllPassSection& e = expected.GetSection(p, i);
            const CAllPassSection& a = actual.GetSection(p, i);
            EXPECT_EQ(Bits(e.x1), Bits(a.x1)) << "path " << p << " section " << i;
            EXPECT_EQ(Bits(e.x2), Bits(a.x2)) << "path " << p << " section " << i;
            EXPECT_EQ(Bits(e.y1), Bits(a.y1)) << "path " << p << " section " << i;
            EXPECT_EQ(Bits(e.y2), Bits(a.y2)) << "path " << p << " section " << i;
        }
    }
}

// Noise that decays through the range where the sections flush (down to 1e-320 and exact zeros),
// with negative zeros, and a NaN and an infinity in the middle.
std::vector<float> Signal()
{
    std::vector<float> samples;
    std::uint32_t seed = 99;
    float level = 0.8f;
    for (int k = 0; k < 3000; ++k)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f;
        samples.push_back(level * noise);
        if (k > 200 && k < 1400)
            level *= 0.92f;  // below the smallest normal float after about 1000 samples
        if (k == 1400)
            level = 0.5f;
    }
    for (int k = 1500; k < 1600; ++k)
        samples[k] = -0.0f;
    for (int k = 1600; k < 1700; ++k)
        samples[k] = 0.0f;
    samples[2000] = std::numeric_limits<float>::quiet_NaN();
    samples[2500] = std::numeric_limits<float>::infinity();
    return samples;
}

TEST(HalfBandBlockTest, BlocksEqualSampleBySampleConversionsToTheBit)
{
    const std::vector<float> input = Signal();
    const int n = int(input.size());
    for (int steep = 0; steep < 2; ++steep)
    {
        for (unsigned type = 1; type <= 6; ++type)
        {
            CHalfBandFilter up(6), down(6);
            up.Design(type, steep != 0);
            down.Design(type, steep != 0);
            CHalfBandFilter upSingle(up), downSingle(down);

            // Blocks of uneven sizes, so that histories cross block boundaries.
            std::vector<float> high(2 * n), low(n);
            for (int start = 0; start < n;)
            {
                const int count = start % 7 == 0 ? 333 : 64;
                const int length = start + count < n ? count : n - start;
                up.Upsample(&input[start], 1, &high[2 * start], length);
                down.Downsample(&high[2 * start], &low[start], 1, length);
                start += length;
            }
            for (int k = 0; k < n; ++k)
            {
                float a, b;
                upSingle.Upsample(input[k], a, b);
                ASSERT_EQ(Bits(a), Bits(high[2 * k])) << "type " << type << " steep " << steep << " sample " << k;
                ASSERT_EQ(Bits(b), Bits(high[2 * k + 1])) << "type " << type << " steep " << steep << " sample " << k;
                ASSERT_EQ(Bits(downSingle.Downsample(a, b)), Bits(low[k]))
                    << "type " << type << " steep " << steep << " sample " << k;
            }
            ExpectSameState(upSingle, up);
            ExpectSameState(downSingle, down);
        }
    }
}

// The tail of a loud sample decays into the flush range inside the sections themselves.
TEST(HalfBandBlockTest, DecayingTailsFlushAsSampleBySample)
{
    std::vector<float> input(4000, 0.0f);
    input[0] = 1.0f;
    CHalfBandFilter up(6), down(6);
    up.Design(3, false);
    down.Design(3, false);
    CHalfBandFilter upSingle(up), downSingle(down);
    std::vector<float> high(8000), low(4000);
    up.Upsample(input.data(), 1, high.data(), 4000);
    down.Downsample(high.data(), low.data(), 1, 4000);
    for (int k = 0; k < 4000; ++k)
    {
        float a, b;
        upSingle.Upsample(input[k], a, b);
        ASSERT_EQ(Bits(a), Bits(high[2 * k])) << k;
        ASSERT_EQ(Bits(b), Bits(high[2 * k + 1])) << k;
        ASSERT_EQ(Bits(downSingle.Downsample(a, b)), Bits(low[k])) << k;
    }
    EXPECT_EQ(0.0f, low[3999]) << "the tail has decayed to exact zeros";
    ExpectSameState(upSingle, up);
    ExpectSameState(downSingle, down);
}

// Negative zeros into silent sections give negative zero sums, which the flush turns into +0.
TEST(HalfBandBlockTest, NegativeZerosBecomePositiveZerosInTheHistories)
{
    const std::vector<float> input(16, -0.0f);
    CHalfBandFilter up(6), down(6);
    up.Design(3, false);
    down.Design(3, false);
    CHalfBandFilter upSingle(up), downSingle(down);
    std::vector<float> high(32), low(16);
    up.Upsample(input.data(), 1, high.data(), 16);
    down.Downsample(input.data(), low.data(), 1, 8);
    for (int k = 0; k < 16; ++k)
    {
        float a, b;
        upSingle.Upsample(input[k], a, b);
        ASSERT_EQ(Bits(a), Bits(high[2 * k])) << k;
        ASSERT_EQ(Bits(b), Bits(high[2 * k + 1])) << k;
    }
    for (int k = 0; k < 8; ++k)
        ASSERT_EQ(Bits(downSingle.Downsample(input[2 * k], input[2 * k + 1])), Bits(low[k])) << k;
    ExpectSameState(upSingle, up);
    ExpectSameState(downSingle, down);
}

// A filter that downsampled last holds a delay; the first upsampled sample adds it, in blocks as
// sample by sample.
TEST(HalfBandBlockTest, UpsamplingAfterDownsamplingStartsWithTheDelay)
{
    const std::vector<float> input = Signal();
    CHalfBandFilter filter(6);
    filter.Design(3, false);
    std::vector<float> low(40), high(80);
    filter.Downsample(input.data(), low.data(), 1, 40);
    ASSERT_NE(0.0, filter.GetDelay());
    CHalfBandFilter single(filter);
    filter.Upsample(&input[100], 1, high.data(), 40);
    for (int k = 0; k < 40; ++k)
    {
        float a, b;
        single.Upsample(input[100 + k], a, b);
        ASSERT_EQ(Bits(a), Bits(high[2 * k])) << k;
        ASSERT_EQ(Bits(b), Bits(high[2 * k + 1])) << k;
    }
    ExpectSameState(single, filter);
}

// A NaN or an infinity at every position within the block's pairs of samples, into both
// conversions: the restart clears the histories after the same sample, as sample by sample.
TEST(HalfBandBlockTest, RestartsAtEveryPositionAsSampleBySample)
{
    const std::vector<float> noise = Signal();
    for (int offset = 0; offset < 8; ++offset)
    {
        for (int blockSize : {5, 8, 64})
        {
            std::vector<float> input(noise.begin(), noise.begin() + 400);
            input[100 + offset] = std::numeric_limits<float>::quiet_NaN();
            input[251 + offset] = -std::numeric_limits<float>::infinity();
            CHalfBandFilter up(6), down(6);
            up.Design(3, offset % 2 != 0);
            down.Design(3, offset % 2 != 0);
            CHalfBandFilter upSingle(up), downSingle(down);
            std::vector<float> high(800), low(200);
            for (int start = 0; start < 400; start += blockSize)
            {
                const int length = start + blockSize < 400 ? blockSize : 400 - start;
                up.Upsample(&input[start], 1, &high[2 * start], length);
            }
            // The raw samples as the high-rate signal, so that the downsampling sees them too.
            for (int start = 0; start < 200; start += blockSize)
            {
                const int length = start + blockSize < 200 ? blockSize : 200 - start;
                down.Downsample(&input[2 * start], &low[start], 1, length);
            }
            for (int k = 0; k < 400; ++k)
            {
                float a, b;
                upSingle.Upsample(input[k], a, b);
                ASSERT_EQ(Bits(a), Bits(high[2 * k]))
                    << "offset " << offset << " block " << blockSize << " sample " << k;
                ASSERT_EQ(Bits(b), Bits(high[2 * k + 1]))
                    << "offset " << offset << " block " << blockSize << " sample " << k;
            }
            for (int k = 0; k < 200; ++k)
            {
                ASSERT_EQ(Bits(downSingle.Downsample(input[2 * k], input[2 * k + 1])), Bits(low[k]))
                    << "offset " << offset << " block " << blockSize << " sample " << k;
            }
            ExpectSameState(upSingle, up);
            ExpectSameState(downSingle, down);
        }
    }
}

}  // namespace
}  // namespace PluginsFilters
