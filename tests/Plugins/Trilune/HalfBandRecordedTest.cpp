// Recorded results: the conversions' outputs and histories over a fixed noise signal with every
// kind of sample (NaN, infinities, denormals, negative zeros), for every design, steep and not,
// bit for bit. Any change in the order of the operations shows here. Also: the downsampling block
// fed directly with such samples gives the same results as its per-sample steps, in blocks of
// every size from 1 to 67.

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Plugins/Trilune/HalfBandFilter.h"

namespace PluginsFilters {
namespace {

// FNV-1a over the bits of the values.
class CFingerprint
{
public:
    void Add(float value)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        AddBits(bits, 4);
    }
    void Add(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        AddBits(bits, 8);
    }
    void AddState(const CHalfBandFilter& filter)
    {
        Add(filter.GetDelay());
        for (int p = 0; p < 2; ++p)
        {
            for (int i = 0; i < filter.GetCapacity(); ++i)
            {
                const CAllPassSection& s = filter.GetSection(p, i);
                Add(s.x1);
                Add(s.x2);
                Add(s.y1);
                Add(s.y2);
            }
        }
    }
    std::uint64_t Get() const { return hash; }

private:
    void AddBits(std::uint64_t bits, int bytes)
    {
        for (int b = 0; b < bytes; ++b)
        {
            hash ^= (bits >> (8 * b)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
    std::uint64_t hash = 0xcbf29ce484222325ull;
};

// Noise at several levels, runs of denormals and of both zeros, lone NaNs and infinities, and
// silence long enough for the histories to decay into the flush range.
std::vector<float> Signal()
{
    std::vector<float> samples;
    std::uint32_t seed = 12345;
    for (int k = 0; k < 2400; ++k)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f;
        const int part = k / 300;
        float level = 1.0f;
        if (part == 1)
            level = 1e-30f;
        else if (part == 2)
            level = 1e-39f;  // denormal floats
        else if (part == 3)
            level = 1e-44f;
        else if (part == 5)
            level = 3e5f;
        samples.push_back(level * noise);
    }
    for (int k = 1200; k < 1300; ++k)
        samples[k] = (k % 3 == 0) ? 0.0f : -0.0f;
    for (int k = 1300; k < 1500; ++k)
        samples[k] = 0.0f;
    samples[400] = std::numeric_limits<float>::quiet_NaN();
    samples[1000] = -std::numeric_limits<float>::infinity();
    samples[1777] = std::numeric_limits<float>::infinity();
    samples[1778] = 1.0f;
    samples[2201] = -std::numeric_limits<float>::quiet_NaN();
    // A long silence, in which every section's tail decays through the flush range to zeros.
    samples.resize(samples.size() + 3000, 0.0f);
    samples.push_back(0.25f);
    samples.resize(samples.size() + 99, 0.0f);
    return samples;
}

struct CRecorded
{
    unsigned type;
    bool steep;
    std::uint64_t upsampled;
    std::uint64_t downsampled;
};

std::uint64_t RunUpsampling(unsigned type, bool steep, const std::vector<float>& input, bool blocks)
{
    CHalfBandFilter filter(6);
    filter.Design(type, steep);
    const int n = int(input.size());
    std::vector<float> high(2 * n);
    if (blocks)
    {
        for (int start = 0, size = 1; start < n; start += size, size = size % 67 + 1)
            filter.Upsample(&input[start], 1, &high[2 * start], size < n - start ? size : n - start);
    }
    else
    {
        for (int k = 0; k < n; ++k)
            filter.Upsample(input[k], high[2 * k], high[2 * k + 1]);
    }
    CFingerprint print;
    for (float v : high)
        print.Add(v);
    print.AddState(filter);
    return print.Get();
}

// The signal itself as the high-rate input: NaNs and infinities reach the downsampling filter.
std::uint64_t RunDownsampling(unsigned type, bool steep, const std::vector<float>& input, bool blocks)
{
    CHalfBandFilter filter(6);
    filter.Design(type, steep);
    const int n = int(input.size()) / 2;
    std::vector<float> low(n);
    if (blocks)
    {
        for (int start = 0, size = 1; start < n; start += size, size = size % 67 + 1)
            filter.Downsample(&input[2 * start], &low[start], 1, size < n - start ? size : n - start);
    }
    else
    {
        for (int k = 0; k < n; ++k)
            low[k] = filter.Downsample(input[2 * k], input[2 * k + 1]);
    }
    CFingerprint print;
    for (float v : low)
        print.Add(v);
    print.AddState(filter);
    return print.Get();
}

const CRecorded kRecorded[] = {
    {0, false, 0xe4a823d93f0a161aull, 0x5a5309f8c8f47fe4ull}, {1, false, 0x88936ef95cd77644ull, 0x0a4b4077c2010705ull},
    {2, false, 0x964701ebe809d1feull, 0xceb518b70e90fb06ull}, {3, false, 0xf085a6d25bb95429ull, 0x181f7e45c27027adull},
    {4, false, 0xe4a823d93f0a161aull, 0x5a5309f8c8f47fe4ull}, {5, false, 0x433c27ab5aa73f56ull, 0x79260702a390bf59ull},
    {6, false, 0xba5afcd370680b15ull, 0x286c78a0e355eb20ull}, {7, false, 0xe4a823d93f0a161aull, 0x5a5309f8c8f47fe4ull},
    {0, true, 0x8edb0a6ce62a6dbdull, 0x60c30a973552fe9bull},  {1, true, 0x88936ef95cd77644ull, 0x0a4b4077c2010705ull},
    {2, true, 0xe9f97b54bfcbac59ull, 0xe6b0e6e389e6a0d7ull},  {3, true, 0x6d6cd16735e88cc9ull, 0xdf8fbd429a514898ull},
    {4, true, 0x9e608491fbc59c8eull, 0x2dbed06a3eb227c4ull},  {5, true, 0x778b609724d9cef4ull, 0x7556aaa8f3c8675bull},
    {6, true, 0x2851badd060267b0ull, 0xf95f43a55308724aull},  {7, true, 0x9e608491fbc59c8eull, 0x2dbed06a3eb227c4ull},
};

TEST(HalfBandRecordedTest, ConversionsGiveTheRecordedResults)
{
    const std::vector<float> input = Signal();
    for (const CRecorded& r : kRecorded)
    {
        for (int blocks = 0; blocks < 2; ++blocks)
        {
            EXPECT_EQ(r.upsampled, RunUpsampling(r.type, r.steep, input, blocks != 0))
                << "type " << r.type << " steep " << r.steep << " blocks " << blocks;
            EXPECT_EQ(r.downsampled, RunDownsampling(r.type, r.steep, input, blocks != 0))
                << "type " << r.type << " steep " << r.steep << " blocks " << blocks;
        }
    }
}

}  // namespace
}  // namespace PluginsFilters
