/*
 * Exercises CBrickwallLimiter through its IFilter interface: the parameter and product
 * description, the static knee curve, the decay of the envelope follower, the published
 * attenuation, the tail length and tail processing, what reset, clone and pair processing keep,
 * and how broken samples and parameters are absorbed. The helpers feed one-channel CTestStreams
 * into Process with an optional CDynamicParamsVariations, whose first set holds the start values
 * and whose later sets hold per-sample increments, as the ramp tests show. Parameters only take
 * hold after Initialize has given a sample rate, so the fixture initialises at 44100 Hz before
 * each test, leaving the defaults of decay 0.7 s and knee 0 dB.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/Filters/BrickwallLimiter.h"
#include "Quarn/Audio/DSP/StreamTestUtils.h"
#include "Quarn/Math/FunctionsLibrary.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {
namespace {

using DSP::Testing::CTestStreams;
using Math::FunctionsLibrary::FromdB;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Index 0 is the decay time in seconds and index 1 the knee in dB, the order DescribesItself
// checks.
void SetParams(IFilter& filter, float decay, float knee)
{
    const float values[] = {decay, knee};
    filter.SetInputParamValues(CParamsValues(2, values));
}

// Runs one block of input.size() samples on channel 0. The output is prefilled with 123, so any
// sample the limiter fails to write shows up in the returned copy.
std::vector<float> RunBlock(IFilter& filter, const std::vector<float>& input,
                            const IParamsVariations* variations = nullptr)
{
    const int n = int(input.size());
    CTestStreams in(1, n);
    in.Channel(0) = input;
    CTestStreams out(1, n, 123.0f);
    const CProcessContext context = {&in.Get(), &out.Get(), n, variations, 0};
    filter.Process(context);
    return out.Channel(0);
}

// Builds a variation list with two values per set. The ramp tests use set 0 as the starting decay
// and knee, and each later set as a per-sample increment of the set before it.
CDynamicParamsVariations Sets(const std::vector<std::vector<float>>& sets)
{
    CDynamicParamsVariations variations(int(sets.size()), 2);
    for (size_t s = 0; s < sets.size(); ++s)
        for (size_t v = 0; v < 2; ++v)
            variations.Get(int(s)).SetValue(int(v), sets[s][v]);
    return variations;
}

// The level a knee of start T gives an envelope e inside it.
float KneeLevel(float e, float t)
{
    // Inside the knee the level bends quadratically from T up to full scale. At e = T it gives T.
    // At e = 2 - T the squared term (2 - 2T)^2 / (4(1 - T)) equals 1 - T, which gives exactly 1.
    // For T = FromdB(-6) ≈ 0.5012 and e = 1, the term is 0.4988^2 / 1.9953 ≈ 0.1247, so the level
    // is 0.8753.
    return e - (e - t) * (e - t) / ((1.0f - t) * 4.0f);
}

class BrickwallLimiterTest : public ::testing::Test
{
protected:
    void SetUp() override { limiter.Initialize(44100.0, true); }

    CBrickwallLimiter limiter;
};

TEST_F(BrickwallLimiterTest, DescribesItself)
{
    const IFilter::IConstParamInfos& inputs = limiter.GetInputParamInfos();
    ASSERT_EQ(2, inputs.GetCount());
    EXPECT_STREQ("Decay Time", inputs.Get(0).GetName());
    EXPECT_STREQ("s", inputs.Get(0).GetUnit());
    EXPECT_EQ(0.0f, inputs.Get(0).GetMin());
    EXPECT_EQ(5.0f, inputs.Get(0).GetMax());
    EXPECT_EQ(0.7f, inputs.Get(0).GetDefault());
    EXPECT_STREQ("Knee", inputs.Get(1).GetName());
    EXPECT_STREQ("dB", inputs.Get(1).GetUnit());
    EXPECT_EQ(30.0f, inputs.Get(1).GetMax());
    EXPECT_EQ(0.0f, inputs.Get(1).GetDefault());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(2, inputs.Get(i).GetType());
        EXPECT_STREQ("", inputs.Get(i).GetComment());
    }

    const IFilter::IConstParamInfos& outputs = limiter.GetOutputParamInfos();
    ASSERT_EQ(1, outputs.GetCount());
    EXPECT_STREQ("Attenuation", outputs.Get(0).GetName());
    // The attenuation is published in dB and bounded to [-60, 0], which
    // AttenuationIsTheLastGainInDecibels relies on.
    EXPECT_EQ(-60.0f, outputs.Get(0).GetMin());
    EXPECT_EQ(0.0f, outputs.Get(0).GetMax());
    EXPECT_EQ(0.0f, outputs.Get(0).GetDefault());
    EXPECT_STREQ("dB", outputs.Get(0).GetUnit());
    EXPECT_EQ(1, limiter.GetOutputParamValues().GetCount());

    EXPECT_STREQ("Brickwall Limiter", limiter.GetProductInfo().GetName());
    EXPECT_STREQ("1", limiter.GetProductInfo().GetVersion());
    EXPECT_STREQ("", limiter.GetProductInfo().GetComment());
    EXPECT_EQ(1, limiter.GetProcessInfo()->GetInputInfos().GetCount());
    EXPECT_EQ(1, limiter.GetProcessInfo()->GetOutputInfos().GetCount());
    EXPECT_EQ(0, limiter.GetLatency());
    EXPECT_EQ(0, limiter.GetOutputCurveInfos().GetCount());
}

TEST_F(BrickwallLimiterTest, KneeOfSixDecibels)
{
    SetParams(limiter, 0.0f, 6.0f);  // no decay: every sample on its own
    // With a 6 dB knee T ≈ 0.5012. So 0.4 lies below the knee and passes unchanged, 1.0 lands
    // inside it, and 2 - T is the knee's upper end, where the level reaches exactly 1.
    const float t = FromdB(-6.0f);
    const std::vector<float> out = RunBlock(limiter, {0.4f, -0.4f, 1.0f, -1.0f, 2.0f - t, 3.0f, -100.0f});
    EXPECT_EQ(0.4f, out[0]);
    EXPECT_EQ(-0.4f, out[1]);
    EXPECT_NEAR(0.8753f, out[2], 1e-4);
    EXPECT_FLOAT_EQ(KneeLevel(1.0f, t), out[2]);
    EXPECT_NEAR(-0.8753f, out[3], 1e-4);
    EXPECT_NEAR(1.0f, out[4], 1e-6);
    // Above the knee the limit is hard and keeps the sign: 3 and -100 come out as exactly 1 and
    // -1.
    EXPECT_EQ(1.0f, out[5]);
    EXPECT_EQ(-1.0f, out[6]);
}

TEST_F(BrickwallLimiterTest, KneeZeroHoldsASineOfAmplitudeTwoToPeaksOfExactlyOne)
{
    // The defaults: decay 0.7 s, knee 0.
    std::vector<float> sine(4410);
    // 4410 samples at 44100 Hz hold ten periods of 100 Hz. The peaks at 2 must be held at exactly
    // 1, with no sample above it on the way up.
    for (size_t k = 0; k < sine.size(); ++k)
        sine[k] = 2.0f * float(std::sin(2.0 * M_PI * 100.0 * double(k) / 44100.0));
    const std::vector<float> out = RunBlock(limiter, sine);
    float peak = 0.0f;
    for (float y : out)
    {
        ASSERT_LE(std::fabs(y), 1.0f);
        peak = std::max(peak, std::fabs(y));
    }
    EXPECT_EQ(1.0f, peak);
}

TEST_F(BrickwallLimiterTest, OutputNeverExceedsFullScaleAcrossTheKnee)
{
    // A fine sweep through every knee and level, sample by sample.
    for (float knee : {0.0f, 0.5f, 3.0f, 6.0f, 12.0f, 30.0f})
    {
        SetParams(limiter, 0.0f, knee);
        // Alternating signs with a magnitude rising from 0.5 to just under 2.5 cross every knee
        // from below to well above. With decay 0, each sample is limited on its own.
        std::vector<float> sweep(20000);
        for (size_t k = 0; k < sweep.size(); ++k)
            sweep[k] = (k % 2 ? -1.0f : 1.0f) * (0.5f + 2.0f * float(k) / float(sweep.size()));
        for (float y : RunBlock(limiter, sweep))
            ASSERT_LE(std::fabs(y), 1.0f) << knee;
    }
}

TEST_F(BrickwallLimiterTest, EnvelopeFallsToATenthOfItsDistanceInTheDecayTime)
{
    // At 1000 Hz a decay of 0.1 s is 100 samples. A single peak of 20 is held to 1, and after the
    // 100 silent samples that follow, the envelope has fallen to a tenth of 20, which is 2.
    limiter.Initialize(1000.0, false);
    SetParams(limiter, 0.1f, 0.0f);  // 100 samples
    std::vector<float> input(101, 0.0f);
    input[0] = 20.0f;
    const std::vector<float> out = RunBlock(limiter, input);
    EXPECT_EQ(1.0f, out[0]);
    EXPECT_NEAR(2.0f, limiter.GetFollower().GetEnvelope(0), 2e-4);
    // The gain stays reduced while the envelope is above full scale.
    const std::vector<float> later = RunBlock(limiter, {0.5f});
    // While the envelope is above 1 the gain is 1 / envelope, so the 0.5 sample comes out as 0.5
    // divided by the current envelope.
    EXPECT_NEAR(0.5f / limiter.GetFollower().GetEnvelope(0), later[0], 1e-6);
}

TEST_F(BrickwallLimiterTest, AttenuationIsTheLastGainInDecibels)
{
    EXPECT_NEAR(0.0f, limiter.GetOutputParamValues().GetValue(0), 1e-5);  // after Initialize
    SetParams(limiter, 0.0f, 0.0f);
    // A peak of 2 needs a gain of 0.5, which is 20 log10(0.5) ≈ -6.02 dB. A peak of 1000 needs
    // 0.001, which is -60 dB. A peak of 1e6 would need -120 dB, but the reading stays at the -60
    // dB floor. A later 0.5 needs no reduction and returns to 0 dB. UpdateOutputs must run before
    // each reading.
    RunBlock(limiter, {2.0f});
    limiter.UpdateOutputs();
    EXPECT_NEAR(-6.0206f, limiter.GetOutputParamValues().GetValue(0), 1e-3);
    RunBlock(limiter, {1000.0f});
    limiter.UpdateOutputs();
    EXPECT_NEAR(-60.0f, limiter.GetOutputParamValues().GetValue(0), 1e-4);
    RunBlock(limiter, {1e6f});
    limiter.UpdateOutputs();
    EXPECT_NEAR(-60.0f, limiter.GetOutputParamValues().GetValue(0), 1e-4);
    RunBlock(limiter, {0.5f});
    limiter.UpdateOutputs();
    EXPECT_NEAR(0.0f, limiter.GetOutputParamValues().GetValue(0), 1e-5);
}

struct CTailCase
{
    // Sample rate, decay in seconds, and the expected tail length in samples.
    double rate;
    float decay;
    int tail;
};

class BrickwallLimiterTailTest : public ::testing::TestWithParam<CTailCase>
{};

TEST_P(BrickwallLimiterTailTest, TailIsFourDecayLengths)
{
    CBrickwallLimiter limiter;
    EXPECT_EQ(0, limiter.GetTailLength());
    limiter.Initialize(GetParam().rate, true);
    SetParams(limiter, GetParam().decay, 0.0f);
    // The tail is four decay lengths in samples: 4 × 0.7 × 44100 = 123480. Zero and negative
    // decays give no tail, and 4 × 1e30 × 44100 saturates at the int maximum 2147483647. Before
    // Initialize there is no rate, so the tail is 0.
    EXPECT_EQ(GetParam().tail, limiter.GetTailLength());
}

INSTANTIATE_TEST_SUITE_P(Cases, BrickwallLimiterTailTest,
                         ::testing::Values(CTailCase{44100.0, 0.7f, 123480}, CTailCase{48000.0, 0.7f, 134400},
                                           CTailCase{44100.0, 0.0f, 0}, CTailCase{96000.0, 5.0f, 1920000},
                                           CTailCase{44100.0, -1.0f, 0}, CTailCase{44100.0, 1e30f, 2147483647}));

TEST_F(BrickwallLimiterTest, TailRunsOnSilenceForFourDecayTimesThenIdles)
{
    limiter.Initialize(1000.0, false);
    SetParams(limiter, 0.01f, 0.0f);  // 10 samples, a tail of 40
    ASSERT_EQ(40, limiter.GetTailLength());
    // The input is held at 4, so the envelope is well above full scale when the tail starts.
    CTestStreams in(1, 16, 4.0f);
    CTestStreams out(1, 16);
    const CProcessContext context = {&in.Get(), &out.Get(), 16, nullptr, 0};
    limiter.Process(context);
    EXPECT_GT(limiter.GetFollower().GetEnvelope(0), 1.0f);
    // The output comes back all zeros even though the input stream still holds 4. Three 16-sample
    // blocks cover the 40-sample tail, and the test expects the fourth call to report nothing
    // left. After 48 samples, nearly five decay times, the envelope must be below 1e-3.
    EXPECT_TRUE(limiter.ProcessTail(context));
    EXPECT_TRUE(limiter.ProcessTail(context));
    EXPECT_TRUE(limiter.ProcessTail(context));
    EXPECT_FALSE(limiter.ProcessTail(context));
    EXPECT_EQ(std::vector<float>(16, 0.0f), out.Channel(0));
    EXPECT_LT(limiter.GetFollower().GetEnvelope(0), 1e-3f);  // decayed over the tail
}

TEST(BrickwallLimiterStateTest, ValuesWaitForASampleRate)
{
    CBrickwallLimiter limiter;
    // Without Initialize these values are dropped. The tail stays 0, and the fresh limiter keeps
    // its knee-less hard limit, clipping 3 to 1.
    SetParams(limiter, 1.0f, 12.0f);
    EXPECT_EQ(0, limiter.GetTailLength());
    // Still the hard limit of a fresh limiter.
    EXPECT_EQ((std::vector<float>{0.9f, 1.0f}), RunBlock(limiter, {0.9f, 3.0f}));
}

TEST_F(BrickwallLimiterTest, ResetKeepsTheClipFlag)
{
    RunBlock(limiter, {1.5f});
    EXPECT_TRUE(limiter.GetFollower().GetClipFlag(0));
    EXPECT_LT(limiter.GetCurrentGain(), 1.0f);
    // Initialize with false returns the envelope to 0 and the gain to 1, but the clip flag raised
    // by the 1.5 sample survives.
    limiter.Initialize(44100.0, false);  // clears the processing state
    EXPECT_EQ(0.0f, limiter.GetFollower().GetEnvelope(0));
    EXPECT_EQ(1.0f, limiter.GetCurrentGain());
    EXPECT_TRUE(limiter.GetFollower().GetClipFlag(0));
}

TEST_F(BrickwallLimiterTest, KneeRampIsAppliedAfterEverySample)
{
    // From knee 0 dB, +6 dB per sample: sample 0 sees T = 1, sample 1 T = FromdB(-6).
    CDynamicParamsVariations ramp = Sets({{0.0f, 0.0f}, {0.0f, 6.0f}});
    // Set 0 fixes decay at 0, so each 1.0 sample is limited alone. The outputs follow the knee
    // after 0, 1 and 2 increments, that is at 0, 6 and 12 dB.
    const std::vector<float> out = RunBlock(limiter, {1.0f, 1.0f, 1.0f}, &ramp);
    EXPECT_EQ(1.0f, out[0]);
    EXPECT_NEAR(KneeLevel(1.0f, FromdB(-6.0f)), out[1], 1e-6);
    EXPECT_NEAR(KneeLevel(1.0f, FromdB(-12.0f)), out[2], 1e-5);
}

TEST_F(BrickwallLimiterTest, DecayRampAddsPerSampleAndOneSetDoesNotRamp)
{
    limiter.Initialize(1000.0, false);
    // At 1000 Hz the decay starts at 0.1 s and grows by 0.001 s per sample. After 10 samples it is
    // 0.11 s, which is 110 samples, so the tail is 440.
    CDynamicParamsVariations ramp = Sets({{0.1f, 0.0f}, {0.001f, 0.0f}});
    RunBlock(limiter, std::vector<float>(10, 0.0f), &ramp);
    EXPECT_EQ(4 * 110, limiter.GetTailLength());

    // The third set adds 0.001 to the increment before each sample's step. The decay therefore
    // grows by 0.001, 0.002 and 0.003, reaching 0.006 s: 6 samples, a tail of 24.
    CDynamicParamsVariations second = Sets({{0.0f, 0.0f}, {0.0f, 0.0f}, {0.001f, 0.0f}});
    RunBlock(limiter, std::vector<float>(3, 0.0f), &second);
    EXPECT_EQ(4 * 6, limiter.GetTailLength());  // increments 1, 2, 3

    // A single set replaces the values without ramping: 0.2 s is 200 samples, a tail of 800. A
    // block without variations then keeps that value.
    CDynamicParamsVariations whole = Sets({{0.2f, 0.0f}});
    RunBlock(limiter, std::vector<float>(10, 0.0f), &whole);
    EXPECT_EQ(800, limiter.GetTailLength());
    RunBlock(limiter, std::vector<float>(10, 0.0f));
    EXPECT_EQ(800, limiter.GetTailLength());
}

TEST_F(BrickwallLimiterTest, BrokenSamplesAreDroppedAndLeaveNoTrace)
{
    // NaN and both infinities come out as 0, and so does 1e-40, which is below the smallest normal
    // float. The 0.5 after them passes unchanged and the gain ends at 1, so none of them raised
    // the envelope.
    const std::vector<float> out = RunBlock(limiter, {0.5f, kNaN, kInf, -kInf, 0.5f, 1e-40f});
    EXPECT_EQ(0.5f, out[0]);
    EXPECT_EQ(0.0f, out[1]);
    EXPECT_EQ(0.0f, out[2]);
    EXPECT_EQ(0.0f, out[3]);
    EXPECT_EQ(0.5f, out[4]);
    EXPECT_EQ(0.0f, out[5]);
    EXPECT_TRUE(std::isfinite(limiter.GetFollower().GetEnvelope(0)));
    EXPECT_EQ(1.0f, limiter.GetCurrentGain());
    limiter.UpdateOutputs();
    EXPECT_TRUE(std::isfinite(limiter.GetOutputParamValues().GetValue(0)));
}

TEST_F(BrickwallLimiterTest, BrokenParametersKeepTheLastGoodOnes)
{
    // Non-finite values are rejected, so the tail keeps the 0.5 s decay and a 1.0 sample still
    // lands on the 6 dB knee level of 0.8753.
    SetParams(limiter, 0.5f, 6.0f);
    const int tail = limiter.GetTailLength();
    SetParams(limiter, kNaN, kInf);
    EXPECT_EQ(tail, limiter.GetTailLength());
    EXPECT_NEAR(0.8753f, RunBlock(limiter, {1.0f})[0], 1e-4);

    // Broken increments hold; a negative knee (T above 1) never divides silence by zero.
    limiter.Initialize(44100.0, false);
    // Set 0 brings back a 0.5 s decay, so the tail matches the one recorded above. The NaN
    // increments are ignored. Silence stays 0 and 3 is limited to 1.
    CDynamicParamsVariations broken = Sets({{0.5f, -20.0f}, {kNaN, kNaN}});
    const std::vector<float> out = RunBlock(limiter, {0.0f, 0.0f, 3.0f, 0.0f}, &broken);
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f}), out);
    EXPECT_EQ(tail, limiter.GetTailLength());
    EXPECT_TRUE(std::isfinite(limiter.GetCurrentGain()));
}

TEST_F(BrickwallLimiterTest, StreamsShorterThanTheBlockAreNeverLeft)
{
    // The input stream holds 2 samples and the output stream 3, against a block of 4. Past its end
    // the input reads as silence, so out[2] is 0. Writing stops at the output's size, leaving the
    // fourth 7 untouched.
    std::vector<float> inBuffer = {2.0f, 0.5f};
    std::vector<float> outBuffer(4, 7.0f);
    CAudioStream* inRecord = new CAudioStream[1];
    inRecord[0].buffer = inBuffer.data();
    inRecord[0].offset = 0;
    inRecord[0].size = 2;
    inRecord[0].stride = 1;
    CAudioStream* outRecord = new CAudioStream[1];
    outRecord[0].buffer = outBuffer.data();
    outRecord[0].offset = 0;
    outRecord[0].size = 3;
    outRecord[0].stride = 1;
    CAudioStreams in(1, inRecord, true);
    CAudioStreams out(1, outRecord, true);
    SetParams(limiter, 0.0f, 0.0f);
    const CProcessContext context = {&in, &out, 4, nullptr, 0};
    limiter.Process(context);
    EXPECT_EQ((std::vector<float>{1.0f, 0.5f, 0.0f, 7.0f}), outBuffer);
}

TEST_F(BrickwallLimiterTest, CloneCarriesTheWholeState)
{
    SetParams(limiter, 0.3f, 6.0f);
    // After a 3.0 peak with a 0.3 s decay, the envelope is well above 1. The clone must copy the
    // envelope, gain and tail, not only the parameters, for the next block to match bit for bit.
    RunBlock(limiter, {3.0f, 0.2f});
    std::unique_ptr<IFilter> clone(limiter.Clone());
    CBrickwallLimiter& copy = dynamic_cast<CBrickwallLimiter&>(*clone);
    EXPECT_EQ(limiter.GetTailLength(), copy.GetTailLength());
    EXPECT_EQ(limiter.GetFollower().GetEnvelope(0), copy.GetFollower().GetEnvelope(0));
    EXPECT_EQ(limiter.GetCurrentGain(), copy.GetCurrentGain());
    EXPECT_EQ(RunBlock(limiter, {0.7f, 0.9f}), RunBlock(copy, {0.7f, 0.9f}));
    EXPECT_STREQ("Decay Time", copy.GetInputParamInfos().Get(0).GetName());
}

TEST_F(BrickwallLimiterTest, ComesToRestOnSilenceOnceItsEnvelopeIsGone)
{
    limiter.Initialize(1000.0, false);
    // A fresh limiter is at rest. The 2.0 sample wakes its envelope, and with a 10-sample decay
    // the 64-sample silent blocks keep the output exactly silent until the envelope reaches
    // exactly 0 and the gain is back at 1.
    SetParams(limiter, 0.01f, 3.0f);
    EXPECT_TRUE(limiter.IsAtRest());
    RunBlock(limiter, {0.5f, 2.0f});
    EXPECT_FALSE(limiter.IsAtRest());
    // Silence lets the envelope go until it flushes to 0.
    const std::vector<float> silence(64, 0.0f);
    while (!limiter.IsAtRest())
        ASSERT_EQ(silence, RunBlock(limiter, silence));
    EXPECT_EQ(1.0f, limiter.GetCurrentGain());
    EXPECT_EQ(0.0f, limiter.GetFollower().GetEnvelope(0));
    EXPECT_EQ(silence, RunBlock(limiter, silence));
    EXPECT_TRUE(limiter.IsAtRest());
}

// Two limiters in one loop give what each gives on its own, to the bit, on contiguous streams;
// anything else takes the limiters one after the other.
TEST(BrickwallLimiterPairTest, PairMatchesTwoLimitersToTheBit)
{
    // The pair limiters run together through ProcessFlushedPair, and the lone ones through
    // Process. Both must agree bit for bit on the output and on gain, envelope, clip flag and tail
    // counter.
    CBrickwallLimiter pair[2], lone[2];
    const float settings[2][2] = {{0.05f, 3.0f}, {0.2f, 0.0f}};
    for (int c = 0; c < 2; ++c)
    {
        for (CBrickwallLimiter* limiter : {&pair[c], &lone[c]})
        {
            limiter->Initialize(8000.0, true);
            SetParams(*limiter, settings[c][0], settings[c][1]);
        }
    }
    CDynamicParamsVariations ramp = Sets({{0.1f, 6.0f}, {0.0001f, 0.001f}});
    // Block sizes cycle through 1, 64, 0, 37 and 256, where 0 checks an empty block. Variations go
    // in on blocks 3, 10, 17, 24, 31 and 38. Blocks 4, 13, 22 and 31 start with NaN on channel 0
    // and infinity on channel 1.
    const int sizes[] = {1, 64, 0, 37, 256};
    uint32_t seed = 7;
    for (int block = 0; block < 40; ++block)
    {
        const int n = sizes[block % 5];
        const bool withSets = block % 7 == 3;
        CTestStreams in[2] = {CTestStreams(1, n), CTestStreams(1, n)};
        for (int c = 0; c < 2; ++c)
        {
            for (float& sample : in[c].Channel(0))
            {
                seed = seed * 1664525u + 1013904223u;
                // The top 24 bits of each linear congruential step scale to [0, 1), then to [-3,
                // 3), so samples reach three times full scale.
                sample = 3.0f * (float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f);
            }
            if (n > 0 && block % 9 == 4)
                in[c].Channel(0)[0] = c == 0 ? kNaN : kInf;
        }
        CTestStreams pairOut[2] = {CTestStreams(1, n), CTestStreams(1, n)};
        CTestStreams loneOut[2] = {CTestStreams(1, n), CTestStreams(1, n)};
        CProcessContext pairContexts[2], loneContexts[2];
        for (int c = 0; c < 2; ++c)
        {
            pairContexts[c] = {&in[c].Get(), &pairOut[c].Get(), n, withSets ? &ramp : nullptr, 0};
            loneContexts[c] = {&in[c].Get(), &loneOut[c].Get(), n, withSets ? &ramp : nullptr, 0};
        }
        CBrickwallLimiter::ProcessFlushedPair(pair[0], pair[1], pairContexts[0], pairContexts[1]);
        for (int c = 0; c < 2; ++c)
        {
            lone[c].Process(loneContexts[c]);
            ASSERT_EQ(loneOut[c].Channel(0), pairOut[c].Channel(0)) << "block " << block << " channel " << c;
            EXPECT_EQ(lone[c].GetCurrentGain(), pair[c].GetCurrentGain());
            EXPECT_EQ(lone[c].GetFollower().GetEnvelope(0), pair[c].GetFollower().GetEnvelope(0));
            EXPECT_EQ(lone[c].GetFollower().GetClipFlag(0), pair[c].GetFollower().GetClipFlag(0));
            EXPECT_EQ(lone[c].GetTailCounter(), pair[c].GetTailCounter());
        }
    }
}

TEST_F(BrickwallLimiterTest, ProcessingAllocatesNothing)
{
    CTestStreams in(1, 256, 1.5f);
    CTestStreams out(1, 256);
    CDynamicParamsVariations ramp = Sets({{0.5f, 3.0f}, {0.0001f, 0.01f}, {0.0f, 0.001f}});
    const float values[] = {0.2f, 1.0f};
    const CParamsValues params(2, values);
    const CProcessContext context = {&in.Get(), &out.Get(), 256, &ramp, 0};
    // Allocations are counted from here until Disarm. The streams, variations and parameter values
    // are built before it, so only four rounds of Process, SetInputParamValues, UpdateOutputs and
    // ProcessTail are counted.
    Quarn::Testing::CAllocationCounter counter;
    for (int block = 0; block < 4; ++block)
    {
        limiter.Process(context);
        limiter.SetInputParamValues(params);
        limiter.UpdateOutputs();
        limiter.ProcessTail(context);
    }
    counter.Disarm();
    EXPECT_EQ(0u, counter.GetCount());
}

}  // namespace
}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
