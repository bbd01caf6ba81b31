/*
 * Exercises CFastCompressor: its self-description, how Initialize converts the defaults into
 * parameter entries (times multiplied by the sample rate, dB values turned into linear factors),
 * and the static law built from threshold, slope and knee. It also covers the attack and decay of
 * its detector, and variation ramps that advance the entries every sample but recompute the law
 * only at the control rate. Further tests compare copy with assignment, check that broken samples
 * and values leave everything finite, pin golden checksums over several stream layouts, and
 * confirm processing does not allocate. Values go in either as plain CSet values or as variation
 * sets, where the first set holds start values and later sets hold per-sample increments.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/DSP/AudioStreams.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/Filters/FastCompressor.h"
#include "Quarn/Audio/DSP/GoldenSignal.h"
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

typedef std::vector<float> CSet;  // attack, decay, threshold dB, slope, knee dB

// Passes values.size() values, so every CSet in this file supplies all five.
void SetParams(IFilter& filter, const CSet& values)
{
    filter.SetInputParamValues(CParamsValues(int(values.size()), values.data()));
}

// Each set carries five values, in the CSet order.
CDynamicParamsVariations Sets(const std::vector<CSet>& sets)
{
    CDynamicParamsVariations variations(int(sets.size()), 5);
    for (size_t s = 0; s < sets.size(); ++s)
        for (int v = 0; v < 5; ++v)
            variations.Get(int(s)).SetValue(v, sets[s][v]);
    return variations;
}

// Runs one block on channel 0. The output is prefilled with 123, so an unwritten sample shows in
// the returned copy.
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

class FastCompressorTest : public ::testing::Test
{
protected:
    // Rate 1000: a time value of 0.01 spans 10 samples.
    void SetUp() override { compressor.Initialize(1000.0, true); }

    CFastCompressor compressor;
};

TEST_F(FastCompressorTest, DescribesItself)
{
    struct CExpected
    {
        const char* name;
        float minimum;
        float maximum;
        float defaultValue;
        const char* unit;
    };
    // The fifth row is expected to have an empty name and unit, with zero range and default.
    const CExpected expected[] = {
        {"Attack Time", 0.0f, 5000.0f, 100.0f, "ms"},
        {"Decay Time", 0.0f, 5000.0f, 700.0f, "ms"},
        {"Threshold", -60.0f, 0.0f, 0.0f, "dB"},
        {"Knee", 0.0f, 30.0f, 0.0f, "dB"},
        {"", 0.0f, 0.0f, 0.0f, ""},
    };
    const IFilter::IConstParamInfos& inputs = compressor.GetInputParamInfos();
    ASSERT_EQ(5, inputs.GetCount());
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(expected[i].name, inputs.Get(i).GetName());
        EXPECT_EQ(2, inputs.Get(i).GetType());
        EXPECT_EQ(expected[i].minimum, inputs.Get(i).GetMin());
        EXPECT_EQ(expected[i].maximum, inputs.Get(i).GetMax());
        EXPECT_EQ(expected[i].defaultValue, inputs.Get(i).GetDefault());
        EXPECT_STREQ(expected[i].unit, inputs.Get(i).GetUnit());
        EXPECT_STREQ("", inputs.Get(i).GetComment());
    }
    const IFilter::IConstParamInfos& outputs = compressor.GetOutputParamInfos();
    ASSERT_EQ(1, outputs.GetCount());
    EXPECT_STREQ("Compression", outputs.Get(0).GetName());
    EXPECT_EQ(-60.0f, outputs.Get(0).GetMin());
    EXPECT_EQ(0.0f, outputs.Get(0).GetMax());
    EXPECT_EQ(0.0f, outputs.Get(0).GetDefault());
    EXPECT_STREQ("dB", outputs.Get(0).GetUnit());

    EXPECT_STREQ("Fast Compressor", compressor.GetProductInfo().GetName());
    EXPECT_STREQ("1", compressor.GetProductInfo().GetVersion());
    EXPECT_STREQ("Copyright (c) 2007 Druvan Audio", compressor.GetProductInfo().GetCopyright());
    EXPECT_STREQ("", compressor.GetProductInfo().GetComment());
    EXPECT_EQ(1, compressor.GetProcessInfo()->GetInputInfos().GetCount());
    EXPECT_EQ(1, compressor.GetProcessInfo()->GetOutputInfos().GetCount());
    EXPECT_EQ(0, compressor.GetTailLength());
    EXPECT_EQ(0, compressor.GetLatency());
    // The control-rate shift starts at 0, so the law is recomputed every sample until
    // SetControlRateShift changes it.
    EXPECT_EQ(0, compressor.GetControlRateShift());
}

TEST(FastCompressorStateTest, DefaultsConvertIntoTheParameterEntry)
{
    CFastCompressor compressor;
    // Before Initialize the law is neutral: slope 1 and threshold 1 pass every level unchanged,
    // and the gain is 1.
    EXPECT_EQ(1.0f, compressor.GetSlope());
    EXPECT_EQ(1.0f, compressor.GetThreshold());
    EXPECT_EQ(0.0f, compressor.GetKneeWidth());
    EXPECT_EQ(1.0f, compressor.GetCurrentGain());
    SetParams(compressor, {0.0f, 0.0f, -20.0f, 0.5f, 6.0f});  // no rate yet: ignored
    EXPECT_EQ(1.0f, compressor.GetThreshold());

    compressor.Initialize(44100.0, true);
    // The default times 100 and 700 become entries multiplied by 44100. The 0 dB threshold and 0
    // dB knee both become 1, and index 3 stays 0. The law then has slope 0, threshold 1 and a
    // zero-width knee.
    EXPECT_EQ(100.0f * 44100.0f, compressor.GetParamEntry(0, 0));
    EXPECT_EQ(700.0f * 44100.0f, compressor.GetParamEntry(0, 1));
    EXPECT_EQ(1.0f, compressor.GetParamEntry(0, 2));
    EXPECT_EQ(0.0f, compressor.GetParamEntry(0, 3));
    EXPECT_EQ(1.0f, compressor.GetParamEntry(0, 4));
    EXPECT_EQ(0.0f, compressor.GetSlope());
    EXPECT_EQ(1.0f, compressor.GetThreshold());
    EXPECT_EQ(0.0f, compressor.GetKneeWidth());
    EXPECT_EQ(0, compressor.GetDetector().GetHoldLength());
    // An attack entry of 4.41 million gives a coefficient just under 1.
    EXPECT_GT(compressor.GetDetector().GetAttackCoeff(), 0.999999f);
    EXPECT_LT(compressor.GetDetector().GetAttackCoeff(), 1.0f);
}

TEST_F(FastCompressorTest, SlopeOneNeverCompresses)
{
    // Slope 1 leaves every level unchanged within a relative 1e-6, even 100, far above the
    // threshold and knee.
    SetParams(compressor, {0.0f, 0.0f, -20.0f, 1.0f, 6.0f});
    const std::vector<float> levels = {0.001f, 0.05f, 0.1f, 0.12f, 0.3f, -1.0f, 4.0f, 100.0f};
    const std::vector<float> out = RunBlock(compressor, levels);
    for (size_t k = 0; k < levels.size(); ++k)
        EXPECT_NEAR(levels[k], out[k], 1e-6f * std::fabs(levels[k])) << k;
}

TEST_F(FastCompressorTest, KneeOfZeroDecibelsIsAHardKneeAtTheThreshold)
{
    // With threshold o = FromdB(-6) ≈ 0.5012 and slope 0.5, the part of a level above o is halved.
    // So 1.0 becomes o + (1 - o)/2 ≈ 0.7506, and -2 becomes -(o + (2 - o)/2) ≈ -1.2506 with its
    // sign kept. The published Compression is the last gain in dB: 1.2506 / 2 ≈ 0.6253, about
    // -4.08 dB.
    SetParams(compressor, {0.0f, 0.0f, -6.0f, 0.5f, 0.0f});
    const float o = FromdB(-6.0f);
    EXPECT_EQ(0.0f, compressor.GetKneeWidth());
    const std::vector<float> out = RunBlock(compressor, {0.4f, o, 1.0f, -2.0f});
    EXPECT_EQ(0.4f, out[0]);
    EXPECT_EQ(o, out[1]);
    EXPECT_FLOAT_EQ(o + (1.0f - o) * 0.5f, out[2]);
    EXPECT_FLOAT_EQ(-(o + (2.0f - o) * 0.5f), out[3]);
    compressor.UpdateOutputs();
    EXPECT_NEAR(20.0 * std::log10((o + (2.0 - o) * 0.5) / 2.0), compressor.GetOutputParamValues().GetValue(0), 2e-3);
}

TEST_F(FastCompressorTest, SoftKneeJoinsBothSidesWithoutSteps)
{
    SetParams(compressor, {0.0f, 0.0f, -12.0f, 0.25f, 6.0f});
    // At -12 dB, o ≈ 0.2512. A 6 dB knee gives w = o - o / FromdB(6) ≈ 0.1253, so the knee runs
    // from o - w ≈ 0.1259 to o + w ≈ 0.3765.
    const float o = compressor.GetThreshold();
    const float w = compressor.GetKneeWidth();
    EXPECT_FLOAT_EQ(o - o / FromdB(6.0f), w);
    // Just below and above each end of the knee the level hardly moves.
    for (float edge : {o - w, o + w})
    {
        // Levels 0.01% either side of a knee edge must differ by no more than 0.1% of the edge, so
        // neither end has a step.
        const std::vector<float> out = RunBlock(compressor, {edge * 0.9999f, edge * 1.0001f});
        EXPECT_NEAR(out[0], out[1], 1e-3f * edge) << edge;
    }
    // Inside the knee the gain lies between 1 and the slope's.
    const std::vector<float> mid = RunBlock(compressor, {o});
    EXPECT_LT(mid[0], o);
    EXPECT_GT(mid[0], o - w);
}

TEST_F(FastCompressorTest, KneeGainIsComputedExactlyInSinglePrecision)
{
    // The distance into the knee is squared before the slope term scales it; any other order
    // rounds differently at some levels.
    SetParams(compressor, {0.0f, 0.0f, -12.0f, 0.3f, 9.0f});
    const float u = compressor.GetSlope();
    const float o = compressor.GetThreshold();
    const float w = compressor.GetKneeWidth();
    // This checks 399 levels spaced 2w/400 apart across the knee, with ASSERT_EQ tolerating no
    // rounding difference. At d = 0 the knee level is m. At d = 2w it is m + (u - 1) w = o + u w,
    // the hard law's value, which is why the two sides meet.
    for (int k = 1; k < 400; ++k)
    {
        const float m = (o - w) + 2.0f * w * float(k) / 400.0f;
        RunBlock(compressor, {m});
        const float d = m - o + w;
        const float expected = (m + (u - 1.0f) * (d * d) / (4.0f * w)) / m;
        ASSERT_EQ(expected, compressor.GetCurrentGain()) << m;
    }
}

TEST_F(FastCompressorTest, AttackAndDecayTimes)
{
    // Attack and decay 0: the envelope is the magnitude of every sample.
    SetParams(compressor, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f});
    for (float x : {0.5f, -0.1f, 0.7f})
    {
        RunBlock(compressor, {x});
        EXPECT_EQ(std::fabs(x), compressor.GetDetector().GetEnvelope(0));
    }
    // Decay 0.01 at 1000 Hz: a tenth in 10 samples.
    SetParams(compressor, {0.0f, 0.01f, 0.0f, 1.0f, 0.0f});
    // Attack 0 puts the envelope at 1 on this sample. The ten silent samples then decay it.
    RunBlock(compressor, {1.0f});
    RunBlock(compressor, std::vector<float>(10, 0.0f));
    EXPECT_NEAR(0.1f, compressor.GetDetector().GetEnvelope(0), 1e-6);
    // Attack 0.01: a tenth of the distance left after 10 samples.
    compressor.Initialize(1000.0, false);
    SetParams(compressor, {0.01f, 0.0f, 0.0f, 1.0f, 0.0f});
    RunBlock(compressor, std::vector<float>(10, 1.0f));
    EXPECT_NEAR(0.9f, compressor.GetDetector().GetEnvelope(0), 1e-6);
}

TEST_F(FastCompressorTest, SilenceDecaysTheEnvelopeToExactlyZero)
{
    // A 10-sample decay followed by 500 silent samples is 50 decay times. The envelope must reach
    // exactly 0, and the gain and published Compression must return to 1 and 0 dB.
    SetParams(compressor, {0.0f, 0.01f, -20.0f, 0.5f, 0.0f});
    RunBlock(compressor, {1.0f});
    EXPECT_LT(compressor.GetCurrentGain(), 1.0f);
    RunBlock(compressor, std::vector<float>(500, 0.0f));
    EXPECT_EQ(0.0f, compressor.GetDetector().GetEnvelope(0));
    EXPECT_EQ(1.0f, compressor.GetCurrentGain());
    compressor.UpdateOutputs();
    EXPECT_NEAR(0.0f, compressor.GetOutputParamValues().GetValue(0), 1e-5);
}

TEST_F(FastCompressorTest, VariationsStoreSetsAndRampAtTheControlRate)
{
    // Threshold from 0 dB, falling by 0.1 dB per sample: a factor per sample.
    const float factor = FromdB(-0.1f);
    // Set 0 starts the threshold at 0 dB with slope 0.5, and set 1 moves the threshold by -0.1 dB
    // per sample. Each block restarts from set 0, so 20 samples always end with the entry at
    // FromdB(-2) = factor^20.
    CDynamicParamsVariations ramp = Sets({{0.0f, 0.0f, 0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, -0.1f, 0.0f, 0.0f}});
    RunBlock(compressor, std::vector<float>(20, 0.0f), &ramp);
    // Every sample recomputes with a shift of 0.
    EXPECT_NEAR(std::pow(factor, 20.0f), compressor.GetThreshold(), 1e-5);
    EXPECT_NEAR(std::pow(factor, 20.0f), compressor.GetParamEntry(0, 2), 1e-5);

    // With a shift of 4 the entry still advances every sample, the law only after samples 0
    // and 16.
    compressor.SetControlRateShift(4);
    // With shift 4 the law is recomputed when the sample index is a multiple of 16. By sample 16
    // the entry has taken 17 steps, and no later recompute falls inside 20 samples.
    RunBlock(compressor, std::vector<float>(20, 0.0f), &ramp);
    EXPECT_NEAR(std::pow(factor, 20.0f), compressor.GetParamEntry(0, 2), 1e-5);
    EXPECT_NEAR(std::pow(factor, 17.0f), compressor.GetThreshold(), 1e-5);

    // One set: values applied, no ramp.
    CDynamicParamsVariations whole = Sets({{0.0f, 0.0f, -6.0f, 0.5f, 0.0f}});
    RunBlock(compressor, std::vector<float>(20, 0.0f), &whole);
    EXPECT_EQ(FromdB(-6.0f), compressor.GetThreshold());
    EXPECT_EQ(FromdB(-6.0f), compressor.GetParamEntry(0, 2));
    // None: the last parameters stay.
    RunBlock(compressor, std::vector<float>(20, 0.0f));
    EXPECT_EQ(FromdB(-6.0f), compressor.GetThreshold());

    // Second order: the increment grows first.
    CDynamicParamsVariations second =
        Sets({{0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.01f, 0.0f}});
    compressor.SetControlRateShift(0);
    RunBlock(compressor, std::vector<float>(3, 0.0f), &second);
    EXPECT_NEAR(0.06f, compressor.GetSlope(), 1e-7);  // 0.01 + 0.02 + 0.03
}

TEST_F(FastCompressorTest, ControlRateShiftStaysWithinTheIntBits)
{
    // The shift is clamped to [0, 30]. At 30, only sample 0 of the 8-sample block recomputes the
    // law, after a single -0.1 dB step.
    compressor.SetControlRateShift(-3);
    EXPECT_EQ(0, compressor.GetControlRateShift());
    compressor.SetControlRateShift(40);
    EXPECT_EQ(30, compressor.GetControlRateShift());
    CDynamicParamsVariations ramp = Sets({{0.0f, 0.0f, 0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, -0.1f, 0.0f, 0.0f}});
    RunBlock(compressor, std::vector<float>(8, 0.5f), &ramp);
    EXPECT_NEAR(FromdB(-0.1f), compressor.GetThreshold(), 1e-6);  // only after sample 0
}

TEST_F(FastCompressorTest, CopyTakesEverythingAssignmentOnlyTheParameters)
{
    SetParams(compressor, {0.0f, 0.05f, -12.0f, 0.3f, 3.0f});
    compressor.SetControlRateShift(4);
    RunBlock(compressor, {0.9f, 0.2f});

    // The copy constructor carries the processing state and the control-rate shift, so the next
    // block matches bit for bit.
    CFastCompressor copy(compressor);
    EXPECT_EQ(4, copy.GetControlRateShift());
    EXPECT_EQ(compressor.GetDetector().GetEnvelope(0), copy.GetDetector().GetEnvelope(0));
    EXPECT_EQ(compressor.GetCurrentGain(), copy.GetCurrentGain());
    EXPECT_EQ(RunBlock(compressor, {0.5f, 0.6f}), RunBlock(copy, {0.5f, 0.6f}));

    CFastCompressor assigned;
    // Assignment takes the sample rate and all three rows of entries, but resets the shift to 0,
    // the envelope to 0 and the gain to 1. The law and release coefficient are rebuilt from the
    // entries taken over.
    assigned = compressor;
    EXPECT_EQ(0, assigned.GetControlRateShift());
    EXPECT_EQ(0.0f, assigned.GetDetector().GetEnvelope(0));
    EXPECT_EQ(1.0f, assigned.GetCurrentGain());
    EXPECT_EQ(1000.0, assigned.GetSampleRate());
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 5; ++v)
            EXPECT_EQ(compressor.GetParamEntry(k, v), assigned.GetParamEntry(k, v));
    // The law follows the values taken over.
    EXPECT_EQ(compressor.GetThreshold(), assigned.GetThreshold());
    EXPECT_EQ(compressor.GetSlope(), assigned.GetSlope());
    EXPECT_EQ(compressor.GetKneeWidth(), assigned.GetKneeWidth());
    EXPECT_EQ(compressor.GetDetector().GetReleaseCoeff(), assigned.GetDetector().GetReleaseCoeff());

    std::unique_ptr<IFilter> clone(compressor.Clone());
    EXPECT_EQ(4, dynamic_cast<CFastCompressor&>(*clone).GetControlRateShift());
}

TEST_F(FastCompressorTest, BrokenSamplesAndValuesNeverLeaveTheGainNonFinite)
{
    SetParams(compressor, {0.0f, 0.01f, -12.0f, 0.5f, 6.0f});
    // NaN, both infinities and 1e-40 come out as 0. The 0.1 sample after them must still give a
    // finite output.
    const std::vector<float> out = RunBlock(compressor, {0.5f, kNaN, kInf, -kInf, 1e-40f, 0.1f});
    EXPECT_EQ(0.0f, out[1]);
    EXPECT_EQ(0.0f, out[2]);
    EXPECT_EQ(0.0f, out[3]);
    EXPECT_EQ(0.0f, out[4]);
    EXPECT_TRUE(std::isfinite(out[5]));
    EXPECT_TRUE(std::isfinite(compressor.GetDetector().GetEnvelope(0)));
    EXPECT_TRUE(std::isfinite(compressor.GetCurrentGain()));

    const float threshold = compressor.GetThreshold();
    // Non-finite values are rejected one by one, so the threshold and slope keep -12 dB and 0.5.
    SetParams(compressor, {kNaN, kInf, kNaN, -kInf, kNaN});
    EXPECT_EQ(threshold, compressor.GetThreshold());
    EXPECT_EQ(0.5f, compressor.GetSlope());

    // A slope ramp that overflows, and increments that are not numbers.
    CDynamicParamsVariations wild =
        Sets({{0.0f, 0.0f, 0.0f, 1e30f, 0.0f}, {kNaN, 0.0f, kNaN, 1e38f, 0.0f}, {0.0f, 0.0f, 0.0f, 1e38f, 0.0f}});
    for (float y : RunBlock(compressor, std::vector<float>(64, 2.0f), &wild))
        EXPECT_TRUE(std::isfinite(y));
    EXPECT_TRUE(std::isfinite(compressor.GetCurrentGain()));
    compressor.UpdateOutputs();
    EXPECT_TRUE(std::isfinite(compressor.GetOutputParamValues().GetValue(0)));

    // A knee far below the threshold puts the knee's lower end below zero; silence stays silent.
    SetParams(compressor, {0.0f, 0.0f, 0.0f, 0.5f, -30.0f});
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f}), RunBlock(compressor, {0.0f, 0.0f}));
    EXPECT_EQ(1.0f, compressor.GetCurrentGain());
}

// Blocks of changing sizes over the golden signal: the output, the input left behind, and after
// every block the gain, the detector's channel state and the published "Compression", bit for bit.
struct CGoldenCompressorCase
{
    const char* name;
    int setCount;  // 0 without variations, 1 whole values, 2 and 3 ramps
    // Control-rate shift set before the run.
    int shift;
    bool inPlace;
    int stride;   // of both streams
    int shortBy;  // input and output hold this many samples fewer than the block
    // Checksum recorded for this case.
    std::uint64_t expected;
};

std::uint64_t RunGoldenCompressor(const CGoldenCompressorCase& c)
{
    using DSP::Testing::CChecksum;
    // The compressor runs at 48000 Hz with fixed starting values. ForEachGoldenBlock cuts the
    // 9000-sample golden signal into blocks and lays out each block's streams by the case's
    // stride, shortfall and in-place choice.
    CFastCompressor compressor;
    compressor.Initialize(48000.0, true);
    compressor.SetControlRateShift(c.shift);
    SetParams(compressor, {0.0005f, 0.05f, -14.0f, 0.3f, 6.0f});
    const std::vector<float> signal = DSP::Testing::GoldenSignal(9000, 0x5eed1u);
    CChecksum sum;
    DSP::Testing::ForEachGoldenBlock(
        signal, {c.stride, c.shortBy, c.inPlace},
        [&](int block, int n, IAudioStreams& in, IAudioStreams& out, const std::vector<float>& inBuffer,
            const std::vector<float>& outBuffer) {
            // Every block restarts from its own values; the ramps move the threshold, slope, knee
            // and times.
            const float offset = 0.5f * float(block % 5);
            // The offset is 0, 0.5, 1, 1.5 or 2 by block. The start values therefore run attack
            // 0.0005 to 0.0007, threshold -14 to -16 dB and knee 6 to 4 dB. resize keeps only the
            // first setCount sets: 0 gives none, 1 whole values, and 2 or 3 first- and
            // second-order ramps.
            std::vector<CSet> sets = {{0.0005f + 0.0001f * offset, 0.05f, -14.0f - offset, 0.3f, 6.0f - offset},
                                      {1e-8f, -2e-6f, 0.002f, -0.00005f, -0.001f},
                                      {0.0f, 1e-9f, -1e-6f, 1e-8f, 0.0f}};
            sets.resize(std::size_t(c.setCount));
            const CDynamicParamsVariations variations = Sets(sets);
            // Without variations the compressor keeps the values it already has. UpdateOutputs
            // runs every block, so the published value enters the checksum.
            const CProcessContext context = {&in, &out, n, c.setCount > 0 ? &variations : nullptr, 0};
            compressor.Process(context);
            compressor.UpdateOutputs();
            sum.Add(inBuffer);
            sum.Add(outBuffer);
            sum.Add(compressor.GetCurrentGain());
            sum.Add(compressor.GetDetector().GetEnvelope(0));
            sum.Add(compressor.GetDetector().GetHoldCounter(0));
            sum.Add(compressor.GetDetector().GetClipFlag(0));
            sum.Add(compressor.GetOutputParamValues().GetValue(0));
        });
    return sum.Get();
}

TEST(FastCompressorGoldenTest, MatchesTheRecordedOutputBitForBit)
{
    // Each checksum folds every block's buffers and state, so any change in arithmetic order, zero
    // flushing or stream handling alters it. Stride 2 interleaves the streams, and shortBy 3 or 2
    // makes them shorter than the block.
    const CGoldenCompressorCase cases[] = {
        {"steady", 0, 4, false, 1, 0, 6709975669003025909ull},
        {"steady in place", 0, 4, true, 1, 0, 5796739492454273276ull},
        {"steady interleaved", 0, 4, false, 2, 0, 13242799211915451781ull},
        {"steady short, in place", 0, 4, true, 1, 3, 12807087881885276581ull},
        {"whole values every block", 1, 4, true, 1, 0, 10492483031196503481ull},
        {"ramp", 2, 4, false, 1, 0, 17757833709457942716ull},
        {"ramp every sample, short", 2, 0, true, 1, 2, 8762264148093902685ull},
        {"second order, interleaved", 3, 4, false, 2, 0, 13908229715095028881ull},
    };
    for (const CGoldenCompressorCase& c : cases)
        EXPECT_EQ(c.expected, RunGoldenCompressor(c)) << c.name;
}

TEST_F(FastCompressorTest, ProcessingAllocatesNothing)
{
    // Shift 4 makes both the per-sample entry advance and the control-rate recompute run inside
    // the counted region.
    compressor.SetControlRateShift(4);
    CTestStreams in(1, 256, 0.8f);
    CTestStreams out(1, 256);
    CDynamicParamsVariations ramp = Sets({{0.001f, 0.05f, -12.0f, 0.3f, 3.0f},
                                          {0.0f, 0.0001f, -0.01f, 0.001f, 0.0f},
                                          {0.0f, 0.0f, 0.0f, 0.00001f, 0.0f}});
    const CSet values = {0.0f, 0.1f, -6.0f, 0.5f, 6.0f};
    const CParamsValues params(5, values.data());
    const CProcessContext context = {&in.Get(), &out.Get(), 256, &ramp, 0};
    // Streams, variations and values are built before counting starts. Only the four rounds of
    // Process, SetInputParamValues, UpdateOutputs and ProcessTail are counted up to Disarm.
    Quarn::Testing::CAllocationCounter counter;
    for (int block = 0; block < 4; ++block)
    {
        compressor.Process(context);
        compressor.SetInputParamValues(params);
        compressor.UpdateOutputs();
        compressor.ProcessTail(context);
    }
    counter.Disarm();
    EXPECT_EQ(0u, counter.GetCount());
}

}  // namespace
}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
