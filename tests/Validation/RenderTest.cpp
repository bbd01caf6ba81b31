#include "tests/Validation/ValidationSupport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <random>

namespace Validation {
namespace {

const char* const kBundles[] = {kStereoBundle, kMonoBundle};
const int32_t kRates[] = {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};

class Render : public ValidationTest
{
};

// Renders frames samples of noise in blocks of the given sizes, taken in turn, into one planar
// signal.
std::vector<std::vector<float>> RenderInBlocks(CInstance& instance, int frames, const std::vector<int>& sizes)
{
    SChannels input(instance.GetChannels(), frames + 1);
    FillNoise(input, 7);
    SChannels output(instance.GetChannels(), frames + 1);
    std::vector<float*> in(static_cast<size_t>(instance.GetChannels())), out(in.size());
    int done = 0;
    for (size_t k = 0; done < frames; ++k)
    {
        const int block = std::min(sizes[k % sizes.size()], frames - done);
        for (size_t c = 0; c < in.size(); ++c)
        {
            in[c] = input.data[c].data() + done;
            out[c] = output.data[c].data() + done;
        }
        EXPECT_TRUE(instance.Render(in.data(), out.data(), block)) << "block of " << block;
        done += block;
    }
    for (std::vector<float>& channel : output.data)
        channel.resize(static_cast<size_t>(frames));
    return output.data;
}

// Every common rate renders a sound signal, and the host may change the rate between any two
// blocks.
TEST_F(Render, EveryCommonSampleRateAndChangesBetweenBlocks)
{
    for (const char* name : kBundles)
    {
        SCOPED_TRACE(name);
        CBundle bundle(name);
        CInstance instance(bundle);
        ASSERT_TRUE(instance.IsValid());
        SChannels output(instance.GetChannels(), 256);
        for (int32_t rate : kRates)
        {
            SCOPED_TRACE(rate);
            ASSERT_TRUE(bundle.SetSampleRate(rate));
            ASSERT_TRUE(RenderNoise(instance, 2048, 256, output));
            const SAudioFaults faults = Inspect(output, 256);
            EXPECT_EQ(0, faults.nonFinite);
            EXPECT_EQ(0, faults.denormal);
            EXPECT_GT(Peak(output, 256), 0.05f);
            EXPECT_LT(Peak(output, 256), 1.0f);
        }
        for (int block = 0; block < 32; ++block)
        {
            ASSERT_TRUE(bundle.SetSampleRate(kRates[(block * 5) % 8]));
            ASSERT_TRUE(RenderNoise(instance, 64, 64, output, static_cast<uint32_t>(block)));
            EXPECT_EQ(0, Inspect(output, 64).nonFinite);
            EXPECT_LT(Peak(output, 64), 1.0f);
        }
    }
}

// Any block length the host hands over, from none to far beyond the largest it announced, gives
// the signal that the same input gives in regular blocks: nothing is dropped, repeated or
// reordered at the block edges.
TEST_F(Render, BlockSizesFromZeroToBeyondTheAnnouncedLength)
{
    const std::vector<int> odd = {0, 1, 2, 3, 7, 0, 13, 31, 127, 509, 1021, 4093, 4096, 4097, 8191, 16384, 1};
    for (const char* name : kBundles)
    {
        SCOPED_TRACE(name);
        CBundle bundle(name);
        ASSERT_TRUE(bundle.SetSampleRate(48000));
        CInstance regular(bundle), irregular(bundle);
        ASSERT_TRUE(regular.IsValid() && irregular.IsValid());
        ASSERT_TRUE(irregular.HasVariableBlockSize());
        const int frames = 40000;
        const std::vector<std::vector<float>> expected = RenderInBlocks(regular, frames, {512});
        const std::vector<std::vector<float>> actual = RenderInBlocks(irregular, frames, odd);
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t c = 0; c < expected.size(); ++c)
        {
            size_t firstDifference = 0;
            while (firstDifference < expected[c].size() && expected[c][firstDifference] == actual[c][firstDifference])
                ++firstDifference;
            EXPECT_EQ(expected[c].size(), firstDifference) << "channel " << c;
        }
    }
}

// Every input control at its minimum, its maximum, its default and random values, each set while
// the instance renders: the output stays finite and free of denormals. Then every control at
// once at each end of its range, and at random, for a longer stretch.
TEST_F(Render, EveryControlAtItsEndsDefaultAndRandomValues)
{
    std::mt19937 random(30);
    for (const char* name : kBundles)
    {
        SCOPED_TRACE(name);
        CBundle bundle(name);
        ASSERT_TRUE(bundle.SetSampleRate(44100));
        CInstance instance(bundle);
        ASSERT_TRUE(instance.IsValid());
        const int32_t controls = instance.GetInputControlCount();
        ASSERT_GT(controls, 1);
        SChannels output(instance.GetChannels(), 64);
        for (int32_t control = 1; control <= controls; ++control)
        {
            SCOPED_TRACE(control);
            const int32_t values[] = {INT32_MIN,
                                      INT32_MAX,
                                      instance.GetDefault(control),
                                      static_cast<int32_t>(random()),
                                      static_cast<int32_t>(random()),
                                      instance.GetDefault(control)};
            for (int32_t value : values)
            {
                ASSERT_TRUE(instance.SetControl(control, value));
                ASSERT_TRUE(RenderNoise(instance, 128, 64, output, static_cast<uint32_t>(value)));
                const SAudioFaults faults = Inspect(output, 64);
                EXPECT_EQ(0, faults.nonFinite) << value;
                EXPECT_EQ(0, faults.denormal) << value;
            }
        }
        for (int round = 0; round < 6; ++round)
        {
            SCOPED_TRACE(round);
            for (int32_t control = 1; control <= controls; ++control)
            {
                const int32_t value = round == 0 ? INT32_MIN : round == 1 ? INT32_MAX : static_cast<int32_t>(random());
                ASSERT_TRUE(instance.SetControl(control, value));
            }
            ASSERT_TRUE(RenderNoise(instance, 8192, 512, output, static_cast<uint32_t>(round)));
            const SAudioFaults faults = Inspect(output, 512);
            EXPECT_EQ(0, faults.nonFinite);
            EXPECT_EQ(0, faults.denormal);
        }
    }
}

// Bypass on fades to the dry input, which then comes out unchanged; off fades back to the
// equalizer; switching every few blocks never breaks the signal.
TEST_F(Render, BypassOnAndOff)
{
    for (const char* name : kBundles)
    {
        SCOPED_TRACE(name);
        CBundle bundle(name);
        ASSERT_TRUE(bundle.SetSampleRate(48000));
        CInstance instance(bundle);
        ASSERT_TRUE(instance.IsValid());
        // The output gain (the last input control) down, so the equalizer's output differs from
        // its input.
        ASSERT_TRUE(instance.SetControl(instance.GetInputControlCount(), ControlFromFraction(0.25)));
        const int block = 256;
        SChannels input(instance.GetChannels(), block), output(instance.GetChannels(), block);
        for (int round = 0; round < 40; ++round)
        {
            if (round % 3 == 0)
            {
                ASSERT_TRUE(instance.SetControl(1, round % 2 == 0 ? INT32_MAX : INT32_MIN));
            }
            FillNoise(input, static_cast<uint32_t>(round));
            ASSERT_TRUE(instance.Render(input.Get(), output.Get(), block));
            EXPECT_EQ(0, Inspect(output, block).nonFinite);
            EXPECT_LT(Peak(output, block), 1.0f);
        }
        ASSERT_TRUE(instance.SetControl(1, INT32_MIN));
        SChannels settled(instance.GetChannels(), block);
        ASSERT_TRUE(RenderNoise(instance, 48000 / 2, block, settled));
        FillNoise(input, 98);
        ASSERT_TRUE(instance.Render(input.Get(), output.Get(), block));
        EXPECT_LT(Peak(output, block), 0.5f * Peak(input, block));
        ASSERT_TRUE(instance.SetControl(1, INT32_MAX));
        SChannels bypassed(instance.GetChannels(), block);
        ASSERT_TRUE(RenderNoise(instance, 48000 / 2, block, bypassed));
        FillNoise(input, 99);
        ASSERT_TRUE(instance.Render(input.Get(), output.Get(), block));
        EXPECT_EQ(input.data, output.data);
    }
}

// Silence in gives silence out from a fresh instance, and after a signal the tail dies away to
// true zeros, never through denormals.
TEST_F(Render, SilenceInGivesSilenceOrTheTailOut)
{
    for (const char* name : kBundles)
    {
        SCOPED_TRACE(name);
        CBundle bundle(name);
        ASSERT_TRUE(bundle.SetSampleRate(48000));
        CInstance instance(bundle);
        ASSERT_TRUE(instance.IsValid());
        const int block = 512;
        SChannels silence(instance.GetChannels(), block), output(instance.GetChannels(), block, 1.0f);
        ASSERT_TRUE(instance.Render(silence.Get(), output.Get(), block));
        EXPECT_EQ(0.0f, Peak(output, block));

        ASSERT_TRUE(RenderNoise(instance, 4096, block, output));
        float lastPeak = 1.0f;
        for (int round = 0; round < 200; ++round)
        {
            ASSERT_TRUE(instance.Render(silence.Get(), output.Get(), block));
            EXPECT_EQ(0, Inspect(output, block).denormal) << round;
            lastPeak = Peak(output, block);
        }
        EXPECT_EQ(0.0f, lastPeak);
    }
}

struct SOddInput
{
    const char* what;
    float value;
};

// Blocks of noise with odd samples among them, then plain noise again.
void CheckOddInput(const SOddInput& odd)
{
    for (const char* name : kBundles)
    {
        SCOPED_TRACE(name);
        SCOPED_TRACE(odd.what);
        CBundle bundle(name);
        ASSERT_TRUE(bundle.SetSampleRate(48000));
        CInstance instance(bundle);
        ASSERT_TRUE(instance.IsValid());
        const int block = 256;
        SChannels input(instance.GetChannels(), block), output(instance.GetChannels(), block);
        for (int round = 0; round < 24; ++round)
        {
            FillNoise(input, static_cast<uint32_t>(round));
            if (round >= 4 && round < 12)
            {
                for (std::vector<float>& channel : input.data)
                {
                    for (size_t i = static_cast<size_t>(round); i < channel.size(); i += 5)
                        channel[i] = odd.value;
                }
            }
            ASSERT_TRUE(instance.Render(input.Get(), output.Get(), block));
            const SAudioFaults faults = Inspect(output, block);
            EXPECT_EQ(0, faults.nonFinite) << "block " << round;
            EXPECT_EQ(0, faults.denormal) << "block " << round;
        }
        // The blocks after the odd ones carry the signal again.
        EXPECT_GT(Peak(output, block), 0.01f);
    }
}

TEST_F(Render, DenormalInputGivesNoDenormalOrNaNOutput)
{
    CheckOddInput({"denormal", 1e-41f});
    CheckOddInput({"smallest denormal", std::numeric_limits<float>::denorm_min()});
}

// One such sample reaching the filters would poison their state for good.
TEST_F(Render, NaNOrInfiniteInputGivesNoNaNOutput)
{
    CheckOddInput({"NaN", std::numeric_limits<float>::quiet_NaN()});
    CheckOddInput({"+infinity", std::numeric_limits<float>::infinity()});
    CheckOddInput({"-infinity", -std::numeric_limits<float>::infinity()});
}

}  // namespace
}  // namespace Validation
