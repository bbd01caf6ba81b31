// The chain's fast path against the general path: two equalizers, one of them with the fast path
// off, get the same audio and the same parameter changes, and every output sample must be the
// same to the bit.

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Plugins/Trilune/Trilune.h"
#include "Plugins/Trilune/WideStereoSections.h"
#include "Quarn/Audio/DSP/AudioStreams.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/Audio/DSP/ProcessContext.h"
#include "Quarn/Audio/DSP/StereoFromMonoFilter.h"

namespace PluginsFilters {
namespace {

using Quarn::Audio::DSP::CAudioStream;
using Quarn::Audio::DSP::CAudioStreams;
using Quarn::Audio::DSP::CDynamicParamsVariations;
using Quarn::Audio::DSP::CParamsValues;
using Quarn::Audio::DSP::CProcessContext;

const double kRate = 48000.0;

int BandParam(int band, int offset)
{
    return CTrilune::eBand1Active + 4 * (band - 1) + offset;
}

class CRandom
{
public:
    explicit CRandom(std::uint32_t seed) : state(seed) {}
    std::uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int Below(int n) { return int(Next() % std::uint32_t(n)); }
    float Uniform(float low, float high) { return low + (high - low) * float(Next()) / float(1u << 24); }

private:
    std::uint32_t state;
};

// Both shelves and all five peaks on, everything else off.
std::vector<float> SevenSections()
{
    std::vector<float> v(CTrilune::eParamCount, 0.0f);
    v[CTrilune::eCompDist] = 30.0f;
    v[CTrilune::ePre] = -2.0f;
    v[CTrilune::eLowActive] = 1.0f;
    v[CTrilune::eLowFreq] = 90.0f;
    v[CTrilune::eLowGain] = 4.0f;
    v[CTrilune::eHighActive] = 1.0f;
    v[CTrilune::eHighFreq] = 8000.0f;
    v[CTrilune::eHighGain] = -3.0f;
    for (int k = 1; k <= 5; ++k)
    {
        v[BandParam(k, 0)] = 1.0f;
        v[BandParam(k, 1)] = 150.0f * float(1 << k);
        v[BandParam(k, 2)] = 0.4f * float(k);
        v[BandParam(k, 3)] = k % 2 == 0 ? 6.0f : -5.0f;
    }
    v[CTrilune::ePost] = 1.5f;
    return v;
}

// One equalizer on the fast path and one on the general path, fed alike.
class TriluneFastChainTest : public ::testing::Test
{
protected:
    TriluneFastChainTest() : values(SevenSections()), sets(3, CTrilune::eParamCount) { general.SetFastChain(false); }

    void SetUp() override
    {
        const bool reset = true;
        fast.Initialize(kRate, reset);
        general.Initialize(kRate, reset);
        ApplyWhole();
    }

    void ApplyWhole()
    {
        const CParamsValues whole(CTrilune::eParamCount, values.data());
        fast.SetInputParamValues(whole);
        general.SetInputParamValues(whole);
    }

    // Set 0 holds the values; sets 1 and 2 (when setCount says so) the given increments.
    void SetSets(int setCount, const std::vector<float>& first = {}, const std::vector<float>& second = {})
    {
        sets.SetCount(setCount);
        sets.SetValuesCount(CTrilune::eParamCount, false);
        for (int p = 0; p < CTrilune::eParamCount; ++p)
        {
            if (setCount > 0)
                sets.Get(0).SetValue(p, values[p]);
            if (setCount > 1)
                sets.Get(1).SetValue(p, first.empty() ? 0.0f : first[p]);
            if (setCount > 2)
                sets.Get(2).SetValue(p, second.empty() ? 0.0f : second[p]);
        }
    }

    // One block of input through both equalizers (outputs with the given stride and length);
    // returns whether every output sample is the same to the bit. variations null: no sets.
    ::testing::AssertionResult Block(const std::vector<float>& input, bool withSets, int outStride = 1,
                                     int outLength = -1)
    {
        const int n = int(input.size());
        const int length = outLength < 0 ? n : outLength;
        std::vector<float> outFast(size_t(length) * outStride + 1, 0.0f);
        std::vector<float> outGeneral(outFast.size(), 0.0f);
        Run(fast, input, outFast, outStride, length, withSets);
        Run(general, input, outGeneral, outStride, length, withSets);
        if (std::memcmp(outFast.data(), outGeneral.data(), outFast.size() * sizeof(float)) != 0)
        {
            for (size_t k = 0; k < outFast.size(); ++k)
            {
                std::uint32_t a, b;
                std::memcpy(&a, &outFast[k], sizeof a);
                std::memcpy(&b, &outGeneral[k], sizeof b);
                if (a != b)
                    return ::testing::AssertionFailure()
                           << "sample " << k << " of " << n << ": fast " << outFast[k] << ", general " << outGeneral[k];
            }
        }
        return ::testing::AssertionSuccess();
    }

    void Run(CTrilune& eq, const std::vector<float>& input, std::vector<float>& output, int outStride, int length,
             bool withSets)
    {
        const int n = int(input.size());
        CAudioStream in;
        in.buffer = const_cast<float*>(input.data());
        in.size = n;
        CAudioStream out;
        out.buffer = output.data();
        out.size = length * outStride;
        out.stride = outStride;
        CAudioStreams inputs(1, &in, false);
        CAudioStreams outputs(1, &out, false);
        const CProcessContext context = {&inputs, &outputs, n, withSets ? &sets : nullptr, 0};
        eq.Process(context);
    }

    std::vector<float> Noise(CRandom& random, int n, float level = 0.5f)
    {
        std::vector<float> samples(n);
        for (float& s : samples)
            s = random.Uniform(-level, level);
        return samples;
    }

    CTrilune fast;
    CTrilune general;
    std::vector<float> values;
    CDynamicParamsVariations sets;
};

TEST_F(TriluneFastChainTest, SteadySectionsRunTogetherAndOnlyThey)
{
    CRandom random(7);
    // Past any fade of the first values (60 ms, 2880 samples).
    ASSERT_TRUE(Block(Noise(random, 4000), false));
    ASSERT_TRUE(Block(Noise(random, 512), false));
    EXPECT_EQ(7, fast.GetFastChainItemCount());
    EXPECT_EQ(0, general.GetFastChainItemCount());

    // A ramp on band 2's gain takes that peak out of the fast path for the block.
    std::vector<float> ramp(CTrilune::eParamCount, 0.0f);
    ramp[BandParam(2, 3)] = 0.01f;
    SetSets(2, ramp);
    ASSERT_TRUE(Block(Noise(random, 512), true));
    EXPECT_EQ(6, fast.GetFastChainItemCount());

    // Switching band 3 off fades it out over 60 ms: it stays out while the fade runs, and its
    // compressor-free neighbours still run fast around it.
    values[BandParam(3, 0)] = 0.0f;
    SetSets(1);
    ASSERT_TRUE(Block(Noise(random, 512), true));
    EXPECT_EQ(6, fast.GetFastChainItemCount());
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(Block(Noise(random, 512), false));
    EXPECT_EQ(6, fast.GetFastChainItemCount()) << "a steadily bypassed band neither runs fast nor breaks the run";

    // The non-linear stage puts a compressor after every active band. While they fade in, they
    // split the run; once steady they run in it, sample by sample beside the sections.
    values[CTrilune::eNonLinear] = 40.0f;
    ApplyWhole();
    ASSERT_TRUE(Block(Noise(random, 512), false));
    EXPECT_EQ(6, fast.GetFastChainItemCount());
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(Block(Noise(random, 512), false));
    EXPECT_EQ(12, fast.GetFastChainItemCount());
    // A ramp of "Non Linear" takes the compressors out for the block, not the sections.
    std::vector<float> drive(CTrilune::eParamCount, 0.0f);
    drive[CTrilune::eNonLinear] = 0.01f;
    SetSets(2, drive);
    ASSERT_TRUE(Block(Noise(random, 512), true));
    EXPECT_EQ(6, fast.GetFastChainItemCount());
    values[CTrilune::eNonLinear] = 40.0f + 512 * 0.01f;
    SetSets(1);
    ASSERT_TRUE(Block(Noise(random, 512), true));
    EXPECT_EQ(12, fast.GetFastChainItemCount());

    // Oversampled, the chain runs on its own contiguous buffer at twice the length.
    values[CTrilune::eNonLinear] = 0.0f;
    values[CTrilune::eOversample] = 1.0f;
    ApplyWhole();
    ASSERT_TRUE(Block(Noise(random, 100), false));
    EXPECT_EQ(6, fast.GetFastChainItemCount());
}

TEST_F(TriluneFastChainTest, OutputsThatAreNotOneContiguousBlockTakeTheGeneralPath)
{
    CRandom random(11);
    ASSERT_TRUE(Block(Noise(random, 4000), false));
    ASSERT_TRUE(Block(Noise(random, 64), false, 2));
    EXPECT_EQ(0, fast.GetFastChainItemCount());
    // An output shorter than the block: the sections past its end run on silence.
    ASSERT_TRUE(Block(Noise(random, 64), false, 1, 40));
    EXPECT_EQ(0, fast.GetFastChainItemCount());
    ASSERT_TRUE(Block(Noise(random, 64), false));
    EXPECT_EQ(7, fast.GetFastChainItemCount());
    ASSERT_TRUE(Block({}, false));
    EXPECT_EQ(0, fast.GetFastChainItemCount());
}

// A long random session: block sizes from 1 to 700 samples (and empty blocks), whole values,
// switches from processing (fades of the bands, the limiter and the oversampling), ramps of
// frequencies, gains and bandwidths with one and two sets of increments, and audio with silence,
// tiny values, overloads, infinities and NaNs in it.
TEST_F(TriluneFastChainTest, RandomSessionMatchesTheGeneralPathToTheBit)
{
    CRandom random(20261212);
    const int switches[] = {CTrilune::eLowActive, CTrilune::eLowCut,  CTrilune::eHighActive, CTrilune::eHighCut,
                            BandParam(1, 0),      BandParam(2, 0),    BandParam(3, 0),       BandParam(4, 0),
                            BandParam(5, 0),      CTrilune::eLimiter, CTrilune::eOversample};
    const int continuous[] = {CTrilune::eLowFreq, CTrilune::eLowGain, CTrilune::eHighFreq, CTrilune::eHighGain,
                              BandParam(1, 1),    BandParam(2, 3),    BandParam(3, 1),     BandParam(3, 2),
                              BandParam(4, 3),    BandParam(5, 1),    CTrilune::ePre,      CTrilune::ePost};
    const int sizes[] = {1, 2, 3, 7, 31, 64, 100, 256, 512, 700, 0};

    int fastItems = 0;
    int blocksWithManyFastItems = 0;
    for (int block = 0; block < 1500; ++block)
    {
        const int n = sizes[random.Below(int(sizeof sizes / sizeof sizes[0]))];
        std::vector<float> input = Noise(random, n, random.Below(4) == 0 ? 1e-36f : 0.7f);
        if (n > 0 && random.Below(40) == 0)
        {
            const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                      -3e38f, 1e-40f, 0.0f};
            input[random.Below(n)] = specials[random.Below(5)];
        }
        if (n > 0 && random.Below(10) == 0)
            std::fill(input.begin(), input.end(), 0.0f);

        bool withSets = false;
        switch (random.Below(8))
        {
        case 0:  // whole values, switches at once
            values[switches[random.Below(11)]] = float(random.Below(2));
            if (random.Below(3) == 0)
                values[CTrilune::eNonLinear] = random.Below(2) == 0 ? 0.0f : 60.0f;
            ApplyWhole();
            break;
        case 1:  // a switch from processing: fades
            values[switches[random.Below(11)]] = float(random.Below(2));
            SetSets(1);
            withSets = true;
            break;
        case 2:
        case 3:  // ramps
        {
            std::vector<float> first(CTrilune::eParamCount, 0.0f);
            std::vector<float> second(CTrilune::eParamCount, 0.0f);
            const int moving = 1 + random.Below(3);
            for (int m = 0; m < moving; ++m)
            {
                const int p = continuous[random.Below(12)];
                first[p] = random.Uniform(-1e-3f, 1e-3f) * (p == CTrilune::eLowFreq || p == CTrilune::eHighFreq ||
                                                                    p == BandParam(1, 1) || p == BandParam(3, 1) ||
                                                                    p == BandParam(5, 1)
                                                                ? 100.0f
                                                                : 1.0f);
                second[p] = random.Below(2) == 0 ? 0.0f : first[p] * 1e-3f;
            }
            SetSets(random.Below(2) == 0 ? 2 : 3, first, second);
            withSets = true;
            break;
        }
        case 4:  // the values again, nothing moving
            SetSets(1);
            withSets = true;
            break;
        default: break;
        }
        ASSERT_TRUE(Block(input, withSets)) << "block " << block;
        // The stages the fast path runs or idles itself keep the same block bookkeeping.
        for (int item = 0; item < CTrilune::eChainItemCount; ++item)
        {
            ASSERT_EQ(dynamic_cast<const Quarn::Audio::DSP::CBaseCoreDSPFilter&>(*general.GetChainItem(item).filter)
                          .GetTailCounter(),
                      dynamic_cast<const Quarn::Audio::DSP::CBaseCoreDSPFilter&>(*fast.GetChainItem(item).filter)
                          .GetTailCounter())
                << "block " << block << " item " << item;
        }
        fastItems += fast.GetFastChainItemCount();
        if (fast.GetFastChainItemCount() >= 4)
            ++blocksWithManyFastItems;
    }
    EXPECT_GT(fastItems, 1500);
    EXPECT_GT(blocksWithManyFastItems, 100);
}

// Two channels of a stereo pair against two lone equalizers on the general path, over a long
// random session: the channels get different audio (with non-finite samples), mostly the same
// parameter sets (so that their chains pair up), sometimes different ones, values for one channel
// only, different block sizes per channel's stream, switches with fades, ramps and oversampling.
// Every output sample of each channel must be the lone equalizer's to the bit.
TEST(TriluneStereoPairTest, RandomSessionMatchesTwoMonoEqualizersToTheBit)
{
    CTrilune left, right, loneLeft, loneRight;
    loneLeft.SetFastChain(false);
    loneRight.SetFastChain(false);
    CTrilune* const all[4] = {&left, &right, &loneLeft, &loneRight};
    std::vector<float> values[2] = {SevenSections(), SevenSections()};
    for (CTrilune* eq : all)
        eq->Initialize(kRate, true);
    const auto applyWhole = [&](int channel) {
        const CParamsValues whole(CTrilune::eParamCount, values[channel].data());
        (channel == 0 ? left : right).SetInputParamValues(whole);
        (channel == 0 ? loneLeft : loneRight).SetInputParamValues(whole);
    };
    applyWhole(0);
    applyWhole(1);

    CRandom random(31);
    const int switches[] = {CTrilune::eLowActive, CTrilune::eLowCut,  CTrilune::eHighActive, CTrilune::eHighCut,
                            BandParam(1, 0),      BandParam(2, 0),    BandParam(3, 0),       BandParam(4, 0),
                            BandParam(5, 0),      CTrilune::eLimiter, CTrilune::eOversample, CTrilune::eNonLinear};
    const int continuous[] = {CTrilune::eLowFreq,   CTrilune::eLowGain, CTrilune::eHighFreq, CTrilune::eHighGain,
                              BandParam(1, 3),      BandParam(2, 3),    BandParam(3, 2),     BandParam(4, 3),
                              CTrilune::eNonLinear, CTrilune::ePre,     CTrilune::ePost};
    const int sizes[] = {1, 2, 5, 31, 64, 64, 128, 256, 512, 700, 0};
    CDynamicParamsVariations sets[2] = {CDynamicParamsVariations(3, CTrilune::eParamCount),
                                        CDynamicParamsVariations(3, CTrilune::eParamCount)};
    const auto fillSets = [&](int channel, int setCount, const std::vector<float>& first) {
        sets[channel].SetCount(setCount);
        sets[channel].SetValuesCount(CTrilune::eParamCount, false);
        for (int p = 0; p < CTrilune::eParamCount; ++p)
        {
            if (setCount > 0)
                sets[channel].Get(0).SetValue(p, values[channel][p]);
            if (setCount > 1)
                sets[channel].Get(1).SetValue(p, first[p]);
            if (setCount > 2)
                sets[channel].Get(2).SetValue(p, first[p] * 1e-3f);
        }
    };

    int paired = 0, pairedBlocks = 0;
    for (int block = 0; block < 1500; ++block)
    {
        const int n = sizes[random.Below(int(sizeof sizes / sizeof sizes[0]))];
        std::vector<float> input[2];
        for (std::vector<float>& channelInput : input)
        {
            channelInput.resize(n);
            // Now and then loud enough for the compressors' knees and ceilings and the limiter.
            const int loudness = random.Below(10);
            const float level = loudness < 2 ? 1e-36f : (loudness < 4 ? 6.0f : 0.8f);
            for (float& sample : channelInput)
                sample = random.Uniform(-level, level);
            if (n > 0 && random.Below(30) == 0)
            {
                const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                                          std::numeric_limits<float>::infinity(), -3e38f, 1e-40f};
                channelInput[random.Below(n)] = specials[random.Below(4)];
            }
        }

        bool withSets[2] = {false, false};
        const int action = random.Below(10);
        // Most changes reach both channels alike, as the stereo wrapper hands them on.
        const bool both = random.Below(6) != 0;
        const int first = random.Below(2);
        for (int channel = 0; channel < 2; ++channel)
        {
            if (!both && channel != first)
                continue;
            if (channel == 1 && both)
            {
                values[1] = values[0];
                sets[1] = sets[0];
                withSets[1] = withSets[0];
                if (action == 0)
                    applyWhole(1);
                continue;
            }
            switch (action)
            {
            case 0:
                values[channel][switches[random.Below(12)]] = float(random.Below(2)) * 50.0f;
                applyWhole(channel);
                break;
            case 1:
                values[channel][switches[random.Below(12)]] = float(random.Below(2));
                fillSets(channel, 1, {});
                withSets[channel] = true;
                break;
            case 2:
            case 3:
            {
                std::vector<float> increments(CTrilune::eParamCount, 0.0f);
                increments[continuous[random.Below(11)]] = random.Uniform(-2e-3f, 2e-3f);
                fillSets(channel, 2 + random.Below(2), increments);
                withSets[channel] = true;
                break;
            }
            case 4:
            case 5:
                fillSets(channel, 1, {});
                withSets[channel] = true;
                break;
            default: break;
            }
        }
        if (both && action == 0)
            values[1] = values[0];

        std::vector<float> output[4];
        CAudioStream inStreams[4], outStreams[4];
        std::unique_ptr<CAudioStreams> inVectors[4], outVectors[4];
        CProcessContext contexts[4];
        for (int e = 0; e < 4; ++e)
        {
            const int channel = e % 2;
            output[e].assign(n + 1, 0.0f);
            inStreams[e].buffer = input[channel].data();
            inStreams[e].size = n;
            outStreams[e].buffer = output[e].data();
            outStreams[e].size = n;
            inVectors[e].reset(new CAudioStreams(1, &inStreams[e], false));
            outVectors[e].reset(new CAudioStreams(1, &outStreams[e], false));
            contexts[e] = CProcessContext{inVectors[e].get(), outVectors[e].get(), n,
                                          withSets[channel] ? &sets[channel] : nullptr, 0};
        }
        CTrilune::ProcessPair(left, right, contexts[0], contexts[1]);
        loneLeft.Process(contexts[2]);
        loneRight.Process(contexts[3]);
        for (int channel = 0; channel < 2; ++channel)
        {
            ASSERT_EQ(0, std::memcmp(output[channel].data(), output[channel + 2].data(), output[channel].size() * 4))
                << "block " << block << " channel " << channel;
        }
        paired += left.GetPairedChainItemCount();
        if (left.GetPairedChainItemCount() > 0)
            ++pairedBlocks;
        EXPECT_EQ(left.GetPairedChainItemCount(), right.GetPairedChainItemCount());
    }
    EXPECT_GT(pairedBlocks, 300);
    EXPECT_GT(paired, 2000);
    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ((channel == 0 ? loneLeft : loneRight).GetCurrentValues().GetValue(CTrilune::eNonLinear),
                  (channel == 0 ? left : right).GetCurrentValues().GetValue(CTrilune::eNonLinear));
    }
}

// Where the processor has AVX2 the steady sections of a pair run in four lanes: the output is the
// two-lane kernel's to the bit, with odd and even numbers of sections, blocks shorter than the
// chain, and samples that make sections flush or restart.
TEST(TriluneStereoPairTest, WideLanesMatchTheTwoLaneKernelToTheBit)
{
    if (!PluginsFilters::HasWideStereoSections())
        GTEST_SKIP() << "no AVX2 on this processor";
    CTrilune wide[2], narrow[2];
    std::vector<float> values = SevenSections();
    for (CTrilune* eq : {&wide[0], &wide[1], &narrow[0], &narrow[1]})
    {
        eq->SetWideLanes(eq == &wide[0] || eq == &wide[1]);
        eq->Initialize(kRate, true);
        eq->SetInputParamValues(CParamsValues(CTrilune::eParamCount, values.data()));
    }
    ASSERT_TRUE(wide[0].IsWideLanes());
    ASSERT_FALSE(narrow[0].IsWideLanes());
    CRandom random(77);
    const int sizes[] = {1, 3, 6, 7, 8, 64, 512, 333};
    for (int block = 0; block < 400; ++block)
    {
        if (block % 40 == 39)
        {
            // Another number of sections: a band or a shelf on or off.
            const int switches[] = {CTrilune::eLowActive, CTrilune::eHighActive, BandParam(2, 0), BandParam(4, 0)};
            float& value = values[switches[random.Below(4)]];
            value = value > 0.5f ? 0.0f : 1.0f;
            for (CTrilune* eq : {&wide[0], &wide[1], &narrow[0], &narrow[1]})
                eq->SetInputParamValues(CParamsValues(CTrilune::eParamCount, values.data()));
        }
        const int n = sizes[random.Below(int(sizeof sizes / sizeof sizes[0]))];
        std::vector<float> input[2];
        for (std::vector<float>& channel : input)
        {
            channel.resize(n);
            const float level = random.Below(6) == 0 ? 1e-37f : 0.9f;
            for (float& sample : channel)
                sample = random.Uniform(-level, level);
            if (n > 0 && random.Below(20) == 0)
            {
                const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                                          std::numeric_limits<float>::infinity(), 3e38f, 1e-40f};
                channel[random.Below(n)] = specials[random.Below(4)];
            }
        }
        std::vector<float> output[4];
        CAudioStream inStreams[4], outStreams[4];
        std::unique_ptr<CAudioStreams> inVectors[4], outVectors[4];
        CProcessContext contexts[4];
        for (int e = 0; e < 4; ++e)
        {
            output[e].assign(n, 0.0f);
            inStreams[e].buffer = input[e % 2].data();
            inStreams[e].size = n;
            outStreams[e].buffer = output[e].data();
            outStreams[e].size = n;
            inVectors[e].reset(new CAudioStreams(1, &inStreams[e], false));
            outVectors[e].reset(new CAudioStreams(1, &outStreams[e], false));
            contexts[e] = CProcessContext{inVectors[e].get(), outVectors[e].get(), n, nullptr, 0};
        }
        CTrilune::ProcessPair(wide[0], wide[1], contexts[0], contexts[1]);
        CTrilune::ProcessPair(narrow[0], narrow[1], contexts[2], contexts[3]);
        for (int channel = 0; channel < 2; ++channel)
        {
            ASSERT_EQ(0, std::memcmp(output[channel].data(), output[channel + 2].data(), size_t(n) * 4))
                << "block " << block << " channel " << channel;
        }
    }
}

// The stereo equalizer runs its channels as a pair: steady chains run in two lanes.
TEST(TriluneStereoPairTest, StereoWrapperRunsItsChannelsAsAPair)
{
    Quarn::Audio::DSP::TStereoFromMonoFilter<CTrilune> stereo;
    stereo.Initialize(kRate, true);
    std::vector<float> settings = SevenSections();
    settings[CTrilune::eNonLinear] = 50.0f;
    stereo.SetInputParamValues(CParamsValues(CTrilune::eParamCount, settings.data()));
    const int n = 256;
    std::vector<float> in(2 * n), out(2 * n);
    CRandom random(5);
    for (float& sample : in)
        sample = random.Uniform(-0.5f, 0.5f);
    CAudioStream inStreams[2], outStreams[2];
    for (int c = 0; c < 2; ++c)
    {
        inStreams[c].buffer = in.data() + c * n;
        inStreams[c].size = n;
        outStreams[c].buffer = out.data() + c * n;
        outStreams[c].size = n;
    }
    CAudioStreams inputs(2, inStreams, false), outputs(2, outStreams, false);
    const CProcessContext context = {&inputs, &outputs, n, nullptr, 0};
    stereo.Process(context);
    EXPECT_EQ(14, stereo.GetLeftFilter().GetPairedChainItemCount());
    EXPECT_EQ(14, stereo.GetRightFilter().GetPairedChainItemCount());
}

TEST_F(TriluneFastChainTest, CopiesKeepTheirSourcesPathAndMatchIt)
{
    CRandom random(3);
    ASSERT_TRUE(Block(Noise(random, 4000), false));
    CTrilune fastCopy(fast);
    CTrilune generalCopy(general);
    EXPECT_TRUE(fastCopy.IsFastChain());
    EXPECT_FALSE(generalCopy.IsFastChain());
    // The copies go on where their sources are, each on its own path.
    const std::vector<float> input = Noise(random, 300);
    std::vector<float> a(301), b(301);
    Run(fastCopy, input, a, 1, 300, false);
    Run(generalCopy, input, b, 1, 300, false);
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
    EXPECT_EQ(7, fastCopy.GetFastChainItemCount());
}

}  // namespace
}  // namespace PluginsFilters
