/*
 * Tests CGain, a filter that turns its one decibel parameter into a linear factor and multiplies
 * the first input stream by it into the first output stream. The helpers build a gain from a
 * single value, a process context, and parameter variations with one value per set. Per block, set
 * 0 of the variations gives the starting level, set 1 the per-sample change and set 2 the change
 * of that change, as the ramp tests below trace. Initialize must run first, because values set
 * before it are dropped. The golden checksums pin the arithmetic bit for bit, and the last test
 * checks that processing allocates no memory.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/Filters/Gain.h"
#include "Quarn/Audio/DSP/GoldenSignal.h"
#include "Quarn/Audio/DSP/StreamTestUtils.h"
#include "Quarn/DataModel/CurveInfo.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/FunctionsLibrary.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {
namespace {

using DSP::Testing::CTestStreams;
using Math::FunctionsLibrary::FromdB;

// Returns the linear factor a freshly initialised gain takes for dB; Initialize comes first
// because a gain with no sample rate ignores its values.
float Single(float dB)
{
    const float value[] = {dB};
    CGain gain;
    gain.Initialize(44100.0, true);
    gain.SetInputParamValues(CParamsValues(1, value));
    return gain.GetLinearGain();
}

// Bundles the streams, block length and optional variations into a context; the last field is left
// at 0.
CProcessContext Context(IAudioStreams& in, IAudioStreams& out, int n, const IParamsVariations* variations)
{
    return CProcessContext{&in, &out, n, variations, 0};
}

// Makes one parameter set per entry, each holding its entry at index 0; e.g. {0.0f, 0.1f} starts
// the block at 0 dB and climbs 0.1 dB per sample.
CDynamicParamsVariations Sets(const std::vector<float>& values)
{
    CDynamicParamsVariations variations(int(values.size()), 1);
    for (size_t s = 0; s < values.size(); ++s)
        variations.Get(int(s)).SetValue(0, values[s]);
    return variations;
}

TEST(GainTest, DescribesItself)
{
    CGain gain;
    ASSERT_EQ(1, gain.GetInputParamInfos().GetCount());
    const DataModel::Objects::IConstParamInfo& info = gain.GetInputParamInfos().Get(0);
    EXPECT_STREQ("Gain", info.GetName());
    EXPECT_STREQ("dB", info.GetUnit());
    EXPECT_EQ(2, info.GetType());
    EXPECT_EQ(-60.0f, info.GetMin());
    EXPECT_EQ(60.0f, info.GetMax());
    EXPECT_EQ(0.0f, info.GetDefault());
    char* text = nullptr;
    // ValueToText allocates the text and hands it to the caller, who frees it with delete[];
    // positive values get an explicit plus sign and one decimal.
    info.GetValueToText().ValueToText(6.0f, text);
    EXPECT_STREQ("+6.0", text);
    delete[] text;

    ASSERT_EQ(2, gain.GetOutputCurveInfos().GetCount());
    const DataModel::Objects::IConstCurveInfo& magnitude = gain.GetOutputCurveInfos().Get(0);
    EXPECT_STREQ("Frequency Response (Gain)", magnitude.GetName());
    EXPECT_STREQ("Frequency", magnitude.GetXInfo().GetName());
    EXPECT_EQ(22000.0f, magnitude.GetXInfo().GetMax());
    // The magnitude curve is linear, so 0.01 to 100 spans -40 dB to +40 dB around the default of
    // 1.
    EXPECT_FLOAT_EQ(0.01f, magnitude.GetYInfo().GetMin());
    EXPECT_FLOAT_EQ(100.0f, magnitude.GetYInfo().GetMax());
    EXPECT_EQ(1.0f, magnitude.GetYInfo().GetDefault());
    EXPECT_STREQ("Frequency Response (Phase)", gain.GetOutputCurveInfos().Get(1).GetName());
    EXPECT_STREQ("Phase", gain.GetOutputCurveInfos().Get(1).GetYInfo().GetName());

    EXPECT_EQ(1, gain.GetProcessInfo()->GetInputInfos().GetCount());
    EXPECT_EQ(1, gain.GetProcessInfo()->GetOutputInfos().GetCount());
    EXPECT_STREQ("Gain", gain.GetProductInfo().GetName());
    EXPECT_STREQ("1", gain.GetProductInfo().GetVersion());
    EXPECT_EQ(0, gain.GetTailLength());
    EXPECT_EQ(0, gain.GetLatency());
    EXPECT_EQ(0, gain.GetOutputParamValues().GetCount());
}

TEST(GainTest, InitializeGivesUnityGainAndPublishesItOnce)
{
    CGain gain;
    gain.Initialize(44100.0, true);
    EXPECT_EQ(1.0f, gain.GetLinearGain());
    // At unity gain the magnitude curve reads 1 and the phase 0, shown here at 1000 Hz.
    EXPECT_EQ(1.0f, gain.GetOutputCurveValues().GetValue(0).GetValue(1000.0f));
    EXPECT_EQ(0.0f, gain.GetOutputCurveValues().GetValue(1).GetValue(1000.0f));
    Core::IDirty& flag = gain.GetOutputCurveChangeFlags().Get(0);
    // Initialize marks only the magnitude curve dirty; the phase of a plain gain is 0 and its flag
    // stays clear.
    EXPECT_TRUE(flag.IsDirty());
    EXPECT_FALSE(gain.GetOutputCurveChangeFlags().Get(1).IsDirty());
    flag.ResetDirty();
    gain.UpdateOutputs();
    EXPECT_FALSE(flag.IsDirty());  // no change, no flag

    CTestStreams in(1, 4, 0.5f);
    CTestStreams out(1, 4);
    // Without variations the block runs at the current factor, so 0.5 passes through unchanged at
    // unity gain.
    gain.Process(Context(in.Get(), out.Get(), 4, nullptr));
    EXPECT_EQ(std::vector<float>(4, 0.5f), out.Channel(0));
}

struct CValueCase
{
    float dB;
    float expected;
};

class GainValueTest : public ::testing::TestWithParam<CValueCase>
{};

TEST_P(GainValueTest, DecibelsBecomeLinearFactors)
{
    // The factor is 10^(dB/20); e.g. 6 dB gives 10^0.3 ≈ 1.9952623, checked within four ULPs.
    EXPECT_FLOAT_EQ(GetParam().expected, Single(GetParam().dB));
}

INSTANTIATE_TEST_SUITE_P(Values, GainValueTest,
                         ::testing::Values(CValueCase{0.0f, 1.0f}, CValueCase{6.0f, 1.9952623f},
                                           CValueCase{-6.0f, 0.50118723f}, CValueCase{-60.0f, 0.001f},
                                           CValueCase{60.0f, 1000.0f}, CValueCase{20.0f, 10.0f}));

TEST(GainTest, ValuesAreIgnoredBeforeInitialisationOrWithTheWrongCount)
{
    const float two[] = {6.0f, 12.0f};
    CGain gain;
    // One value passed from a two-value array: the count fits, but the gain has no sample rate
    // yet.
    gain.SetInputParamValues(CParamsValues(1, two));
    EXPECT_EQ(1.0f, gain.GetLinearGain());  // no sample rate yet
    gain.Initialize(44100.0, true);
    // A count other than the single parameter is rejected; so is the empty list below.
    gain.SetInputParamValues(CParamsValues(2, two));
    EXPECT_EQ(1.0f, gain.GetLinearGain());
    gain.SetInputParamValues(CParamsValues(0));
    EXPECT_EQ(1.0f, gain.GetLinearGain());
}

TEST(GainTest, NonFiniteValuesKeepTheGain)
{
    CGain gain;
    gain.Initialize(44100.0, true);
    // NaN and both infinities are each rejected, so the factor stays at the 1 it had.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()})
    {
        const float value[] = {bad};
        gain.SetInputParamValues(CParamsValues(1, value));
        EXPECT_EQ(1.0f, gain.GetLinearGain());
    }
}

TEST(GainTest, RampOfTenthDecibelPerSample)
{
    CGain gain;
    gain.Initialize(44100.0, true);
    CDynamicParamsVariations ramp = Sets({0.0f, 0.1f});
    CTestStreams in(1, 100, 1.0f);
    CTestStreams out(1, 100);
    gain.Process(Context(in.Get(), out.Get(), 100, &ramp));
    for (int k = 0; k < 100; ++k)
        EXPECT_NEAR(std::pow(10.0, 0.005 * k), out.At(0, k), 5e-5 * std::pow(10.0, 0.005 * k)) << k;
    // After 100 steps the level is 10 dB, so the gain carried into the next block is 10^0.5 =
    // sqrt(10).
    EXPECT_NEAR(std::sqrt(10.0), gain.GetLinearGain(), 1e-4);
}

TEST(GainTest, HostRampReachesTheNewValue)
{
    // A host ramp from -12 dB to +6 dB over 512 samples: set 1 = (new - old) / n.
    CGain gain;
    gain.Initialize(44100.0, true);
    CDynamicParamsVariations ramp = Sets({-12.0f, 18.0f / 512.0f});
    CTestStreams in(1, 512, 1.0f);
    CTestStreams out(1, 512);
    gain.Process(Context(in.Get(), out.Get(), 512, &ramp));
    // The first sample is played at the start value: -12 dB is 0.25118864.
    EXPECT_FLOAT_EQ(0.25118864f, out.At(0, 0));
    // 512 steps of 18/512 dB land on +6 dB, only within 1e-4 because the increments add up in
    // floats.
    EXPECT_NEAR(1.9952623f, gain.GetLinearGain(), 1e-4);

    // The next block brings the final value as set 0 and restarts from it exactly.
    CDynamicParamsVariations final = Sets({6.0f});
    // A lone set 0 is a static level that replaces the accumulated one, so the output is exactly
    // FromdB(6) with no drift.
    gain.Process(Context(in.Get(), out.Get(), 512, &final));
    EXPECT_EQ(FromdB(6.0f), gain.GetLinearGain());
    EXPECT_EQ(std::vector<float>(512, FromdB(6.0f)), out.Channel(0));
}

TEST(GainTest, SecondOrderRampGrowsTheIncrement)
{
    CGain gain;
    gain.Initialize(44100.0, true);
    CDynamicParamsVariations ramp = Sets({0.0f, 0.0f, 0.01f});
    CTestStreams in(1, 50, 1.0f);
    CTestStreams out(1, 50);
    gain.Process(Context(in.Get(), out.Get(), 50, &ramp));
    // After k samples the increment is 0.01 k dB and the value sum_{j=1..k} 0.01 j dB.
    for (int k = 0; k < 50; ++k)
    {
        // For k = 3 this gives 0.01 x 3 x 4 / 2 = 0.06 dB; sample 0 is at 0 dB.
        const double dB = 0.01 * k * (k + 1) / 2.0;
        EXPECT_NEAR(std::pow(10.0, dB / 20.0), out.At(0, k), 1e-4 * std::pow(10.0, dB / 20.0)) << k;
    }
}

TEST(GainTest, OnlyTheFirstStreamIsWritten)
{
    CGain gain;
    gain.Initialize(44100.0, true);
    CDynamicParamsVariations level = Sets({20.0f});
    CTestStreams in(2, 8, 0.5f);
    CTestStreams out(2, 8, 3.0f);
    // 20 dB is a factor of 10, so 0.5 becomes 5 in stream 0 while stream 1 keeps its prefilled 3.
    gain.Process(Context(in.Get(), out.Get(), 8, &level));
    EXPECT_EQ(std::vector<float>(8, 5.0f), out.Channel(0));
    EXPECT_EQ(std::vector<float>(8, 3.0f), out.Channel(1));
}

TEST(GainTest, NoStreamsMeansNoVariationsEither)
{
    CGain gain;
    gain.Initialize(44100.0, true);
    CDynamicParamsVariations level = Sets({20.0f});
    CTestStreams in(1, 8, 0.5f);
    CTestStreams none(0, 0);
    // With no output stream the block is dropped before its variations are read, so the 20 dB
    // never arrives.
    gain.Process(Context(in.Get(), none.Get(), 8, &level));
    EXPECT_EQ(1.0f, gain.GetLinearGain());
}

TEST(GainTest, SetsOfAnotherCountAreSkipped)
{
    CGain gain;
    gain.Initialize(44100.0, true);
    CDynamicParamsVariations wide(1, 2);
    wide.Get(0).SetValue(0, 20.0f);
    wide.Get(0).SetValue(1, 20.0f);
    CTestStreams in(1, 4, 1.0f);
    CTestStreams out(1, 4);
    // The gain has one parameter, so sets of two values are not applied at all.
    gain.Process(Context(in.Get(), out.Get(), 4, &wide));
    EXPECT_EQ(1.0f, gain.GetLinearGain());
}

TEST(GainTest, BrokenRampValuesHoldTheGain)
{
    CGain gain;
    gain.Initialize(44100.0, true);
    CDynamicParamsVariations ramp = Sets({6.0f, std::numeric_limits<float>::quiet_NaN()});
    CTestStreams in(1, 16, 1.0f);
    CTestStreams out(1, 16);
    // A NaN increment cancels the ramp, and the whole block holds the 6 dB start value.
    gain.Process(Context(in.Get(), out.Get(), 16, &ramp));
    EXPECT_EQ(std::vector<float>(16, FromdB(6.0f)), out.Channel(0));
}

TEST(GainTest, NonFiniteSamplesPassThroughAlone)
{
    CGain gain;
    gain.Initialize(44100.0, true);
    CTestStreams in(1, 3, 1.0f);
    in.Channel(0)[1] = std::numeric_limits<float>::quiet_NaN();
    CTestStreams out(1, 3);
    // A NaN sample gives a NaN output sample, but neither its neighbours nor the gain state
    // change.
    gain.Process(Context(in.Get(), out.Get(), 3, nullptr));
    EXPECT_EQ(1.0f, out.At(0, 0));
    EXPECT_TRUE(std::isnan(out.At(0, 1)));
    EXPECT_EQ(1.0f, out.At(0, 2));
    EXPECT_EQ(1.0f, gain.GetLinearGain());
}

TEST(GainTest, ShortStreamsAreNotOverrun)
{
    CGain gain;
    gain.Initialize(44100.0, true);
    std::vector<float> inBuffer = {1.0f, 1.0f, 123.0f};
    std::vector<float> outBuffer = {7.0f, 7.0f, 7.0f, 7.0f, 99.0f};
    CAudioStream inRecord, outRecord;
    inRecord.buffer = inBuffer.data();
    // The input holds 2 samples and the output 4, against a block of 10; inBuffer[2] lies beyond
    // the input's size.
    inRecord.size = 2;
    outRecord.buffer = outBuffer.data();
    outRecord.size = 4;
    CAudioStreamToStreams in(&inRecord, false), out(&outRecord, false);
    CDynamicParamsVariations ramp = Sets({0.0f, 1.0f});
    gain.Process(Context(in, out, 10, &ramp));
    // Output samples past the input's end are written as 0 instead of reading 123, and nothing
    // past the output's 4 samples is touched.
    EXPECT_EQ(0.0f, outBuffer[2]);
    EXPECT_EQ(0.0f, outBuffer[3]);
    EXPECT_EQ(99.0f, outBuffer[4]);
    EXPECT_NEAR(std::pow(10.0, 0.5), gain.GetLinearGain(), 1e-4);  // the ramp ran all 10 samples
}

TEST(GainTest, CopyHasItsOwnCurvesAndFlags)
{
    CGain gain;
    gain.Initialize(44100.0, true);
    const float value[] = {6.0f};
    gain.SetInputParamValues(CParamsValues(1, value));
    // Clone carries the 6 dB factor into a filter with its own curve objects and change flags.
    std::unique_ptr<IFilter> copy(gain.Clone());
    EXPECT_EQ(FromdB(6.0f), dynamic_cast<CGain&>(*copy).GetLinearGain());
    EXPECT_NE(&gain.GetOutputCurveValues().GetValue(0), &copy->GetOutputCurveValues().GetValue(0));
    // The copy's flag starts clear; its first UpdateOutputs publishes the 6 dB curve and sets it.
    EXPECT_FALSE(copy->GetOutputCurveChangeFlags().Get(0).IsDirty());
    copy->UpdateOutputs();
    EXPECT_TRUE(copy->GetOutputCurveChangeFlags().Get(0).IsDirty());
    EXPECT_EQ(FromdB(6.0f), copy->GetOutputCurveValues().GetValue(0).GetValue(20.0f));
    EXPECT_STREQ("Gain", copy->GetInputParamInfos().Get(0).GetName());
}

// The recorded output of the gain over a signal with every kind of sample, in blocks of changing
// size, bit for bit, with the gain reached after every block: static, ramped and second-order
// ramped, in place, interleaved, and with streams shorter than the block.
struct CGoldenGainCase
{
    // Reported with a failing case.
    const char* name;
    std::vector<float> sets;  // one value per set; none for a static gain
    bool inPlace;
    int stride;   // of both streams
    int shortBy;  // input and output hold this many samples fewer than the block
    // Checksum recorded from a run of these settings.
    std::uint64_t expected;
};

// Runs one golden case at 48 kHz from a starting level of 4.5 dB over a 9000-sample golden signal,
// cut into blocks by ForEachGoldenBlock with the case's stride, shortening and in-place layout,
// and sums every block's input, output and resulting gain.
std::uint64_t RunGoldenGain(const CGoldenGainCase& c)
{
    using DSP::Testing::CChecksum;
    CGain gain;
    gain.Initialize(48000.0, true);
    const float initial[] = {4.5f};
    gain.SetInputParamValues(CParamsValues(1, initial));
    const std::vector<float> signal = DSP::Testing::GoldenSignal(9000, 0xabcdefu);
    CChecksum sum;
    DSP::Testing::ForEachGoldenBlock(signal, {c.stride, c.shortBy, c.inPlace},
                                     [&](int block, int n, IAudioStreams& in, IAudioStreams& out,
                                         const std::vector<float>& inBuffer, const std::vector<float>& outBuffer) {
                                         // Set 0 moves by 0.25 x (block % 7) - 1 dB, from -1 to
                                         // +0.5; e.g. block 3 of the ramp case starts at 2.0 -
                                         // 0.25 = 1.75 dB.
                                         std::vector<float> values = c.sets;
                                         if (!values.empty())
                                             values[0] += 0.25f * float(block % 7) -
                                                          1.0f;  // every block restarts from its own value
                                         CDynamicParamsVariations variations = Sets(values);
                                         // A case with no sets runs every block without
                                         // variations, at the static 4.5 dB.
                                         gain.Process(Context(in, out, n, values.empty() ? nullptr : &variations));
                                         // The input is summed too, so any write into it, as the
                                         // in-place output is, enters the checksum.
                                         sum.Add(inBuffer);
                                         sum.Add(outBuffer);
                                         sum.Add(gain.GetLinearGain());
                                     });
    return sum.Get();
}

TEST(GainGoldenTest, MatchesTheRecordedOutputBitForBit)
{
    const CGoldenGainCase cases[] = {
        {"static", {}, false, 1, 0, 14511778561862945624ull},
        {"static in place", {}, true, 1, 0, 11286143683003374315ull},
        {"static interleaved", {}, false, 2, 0, 15036167677392770504ull},
        {"static short", {}, false, 1, 3, 3678043989982162281ull},
        {"start value only", {-7.0f}, true, 1, 0, 10452020317632211030ull},
        {"ramp", {2.0f, 0.003f}, false, 1, 0, 4043459931940257038ull},
        {"ramp in place, short", {2.0f, -0.002f}, true, 1, 2, 15330480600303369268ull},
        {"second order, interleaved", {-3.0f, 0.001f, 0.00001f}, false, 2, 0, 1573330230963995800ull},
    };
    // Any change to the order or precision of the gain arithmetic alters these checksums.
    for (const CGoldenGainCase& c : cases)
        EXPECT_EQ(c.expected, RunGoldenGain(c)) << c.name;
}

TEST(GainTest, ProcessingAllocatesNothingForAnyBlockSize)
{
    CGain gain;
    gain.Initialize(44100.0, true);
    CDynamicParamsVariations ramp = Sets({-3.0f, 0.001f, 0.0001f});
    CTestStreams in(1, 4096, 0.5f);
    CTestStreams out(1, 4096);
    Quarn::Testing::CAllocationCounter allocations;
    // Sizes 0, 1, 64, the full 4096 and an odd 3, each also through ProcessTail and UpdateOutputs,
    // with a second-order ramp running.
    for (int n : {0, 1, 64, 4096, 3})
    {
        gain.Process(Context(in.Get(), out.Get(), n, &ramp));
        gain.ProcessTail(Context(in.Get(), out.Get(), n, &ramp));
        gain.UpdateOutputs();
    }
    EXPECT_EQ(0u, allocations.GetCount());
}

}  // namespace
}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
