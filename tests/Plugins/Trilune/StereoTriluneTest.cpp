/*
 * Tests the stereo Trilune, which wraps two mono CTrilune equalizers (reached through
 * GetLeftFilter and GetRightFilter) in TStereoFromMonoFilter. The tests check that the 35 input
 * parameters are shared by both channels, while outputs and curves are published twice: the left
 * channel's first, then the right's, each with a suffix. They also cover processing, tail, clone,
 * odd stream vectors and allocation. Defaults and Busy build parameter sets from a filter's own
 * descriptions, and Signal gives a waveform that depends only on the sample index. Each test calls
 * Initialize before setting parameters or processing, and UpdateOutputs before reading meters or
 * curves.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/StereoFromMonoFilter.h"
#include "Quarn/Audio/DSP/StreamTestUtils.h"
#include "Quarn/Math/Function.h"

namespace PluginsFilters {
namespace {

using Quarn::Audio::DSP::CDynamicParamsVariations;
using Quarn::Audio::DSP::CParamsValues;
using Quarn::Audio::DSP::CProcessContext;
using Quarn::Audio::DSP::IAudioStreams;
using Quarn::Audio::DSP::IFilter;
using Quarn::Audio::DSP::IParamsVariations;
using Quarn::Audio::DSP::TStereoFromMonoFilter;
using Quarn::Audio::DSP::Testing::CTestStreams;

// The filter under test: one CTrilune per channel.
typedef TStereoFromMonoFilter<CTrilune> CStereoTrilune;

// Sample rate given to every Initialize in this file.
const double kRate = 44100.0;

// Blocks with no parameter change pass null variations.
CProcessContext Context(const IAudioStreams* in, IAudioStreams* out, int n,
                        const IParamsVariations* variations = nullptr)
{
    return CProcessContext{in, out, n, variations, 0};
}

// Reads the count from the filter it is given, so it serves both the mono and the stereo filter,
// which both describe 35 inputs.
CParamsValues Defaults(const IFilter& filter)
{
    const int count = filter.GetInputParamInfos().GetCount();
    CParamsValues values(count);
    for (int i = 0; i < count; ++i)
        values.SetValue(i, filter.GetInputParamInfos().Get(i).GetDefault());
    return values;
}

// Every stage in use: both outer bands, all five peaks, the non-linear stage and the limiter,
// with a hot pre gain so that the limiter and the compressors work.
CParamsValues Busy(const IFilter& filter, bool oversample)
{
    // Parameters not set below keep their default values.
    CParamsValues values = Defaults(filter);
    values.SetValue(CTrilune::eLimiter, 1.0f);
    values.SetValue(CTrilune::eOversample, oversample ? 1.0f : 0.0f);
    values.SetValue(CTrilune::eNonLinear, 60.0f);
    values.SetValue(CTrilune::ePre, 12.0f);
    values.SetValue(CTrilune::eLowActive, 1.0f);
    values.SetValue(CTrilune::eLowGain, 6.0f);
    values.SetValue(CTrilune::eHighActive, 1.0f);
    values.SetValue(CTrilune::eHighCut, 1.0f);
    // Each band's parameters sit 4 ids after the previous band's. For example, k = 2 sets
    // eBand1Active + 8 and gives band 3 +9 dB, because even bands get +9 dB and odd bands get -7
    // dB.
    for (int k = 0; k < CTrilune::eBandCount; ++k)
    {
        values.SetValue(CTrilune::eBand1Active + 4 * k, 1.0f);
        values.SetValue(CTrilune::eBand1Gain + 4 * k, k % 2 == 0 ? 9.0f : -7.0f);
    }
    return values;
}

// A slow sine plus a faster, weaker one, scaled so its magnitude stays below 0.6 × 1.4 = 0.84. The
// value depends only on k, so for example Signal(0) = 0.6 × 0.4 × sin(0.3) ≈ 0.071.
float Signal(int k)
{
    return 0.6f * float(std::sin(0.031 * k) + 0.4 * std::sin(0.77 * k + 0.3));
}

// offset is the index of the first sample, so filling block b with offset b × n continues the same
// waveform without a jump.
void FillSignal(std::vector<float>& channel, int offset)
{
    for (size_t k = 0; k < channel.size(); ++k)
        channel[k] = Signal(offset + int(k));
}

// The mono filter's 3 meters become 6: left then right. Index i maps back to mono meter i % 3 for
// unit, minimum and default.
TEST(StereoTriluneTest, PublishesEveryOutputAndCurvePerChannel)
{
    CStereoTrilune stereo;
    CTrilune mono;

    const IFilter::IConstParamInfos& outputs = stereo.GetOutputParamInfos();
    const int n = mono.GetOutputParamInfos().GetCount();
    ASSERT_EQ(3, n);
    ASSERT_EQ(6, outputs.GetCount());
    const char* const names[] = {"Compression (L)", "Peak (L)", "Clip (L)", "Compression (R)", "Peak (R)", "Clip (R)"};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(names[i], outputs.Get(i).GetName());
        EXPECT_STREQ(mono.GetOutputParamInfos().Get(i % 3).GetUnit(), outputs.Get(i).GetUnit());
        EXPECT_EQ(mono.GetOutputParamInfos().Get(i % 3).GetMin(), outputs.Get(i).GetMin());
        EXPECT_EQ(mono.GetOutputParamInfos().Get(i % 3).GetDefault(), outputs.Get(i).GetDefault());
    }

    // Skins address the curves by these names.
    const IFilter::IConstCurveInfos& curves = stereo.GetOutputCurveInfos();
    // The 9 mono curves become 18. Indices 0–8 are the left channel and 9–17 the right, and i % 9
    // gives the mono curve.
    const char* const curveNames[] = {
        "Frequency Response (Gain)", "Frequency Response (Gain dB)", "Low Frequency Response",
        "High Frequency Response",   "Mid 1 Frequency Response",     "Mid 2 Frequency Response",
        "Mid 3 Frequency Response",  "Mid 4 Frequency Response",     "Mid 5 Frequency Response"};
    ASSERT_EQ(18, curves.GetCount());
    for (int i = 0; i < 18; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string(curveNames[i % 9]) + (i < 9 ? " (L)" : " (R)"), curves.Get(i).GetName());
        EXPECT_STREQ("Frequency", curves.Get(i).GetXInfo().GetName());
        EXPECT_STREQ("Gain", curves.Get(i).GetYInfo().GetName());
        EXPECT_EQ(mono.GetOutputCurveInfos().Get(i % 9).GetYInfo().GetMax(), curves.Get(i).GetYInfo().GetMax());
    }
    // The value and change-flag tables are sized like the curve and meter descriptions. The filter
    // has no string or surface outputs.
    EXPECT_EQ(18, stereo.GetOutputCurveValues().GetCount());
    EXPECT_EQ(18, stereo.GetOutputCurveChangeFlags().GetCount());
    EXPECT_EQ(6, stereo.GetOutputParamValues().GetCount());
    EXPECT_EQ(0, stereo.GetOutputStringInfos().GetCount());
    EXPECT_EQ(0, stereo.GetOutputStringValues().GetCount());
    EXPECT_EQ(0, stereo.GetOutputSurfaceInfos().GetCount());
    EXPECT_EQ(0, stereo.GetOutputSurfaceValues().GetCount());
    EXPECT_EQ(0, stereo.GetOutputSurfaceChangeFlags().GetCount());
}

TEST(StereoTriluneTest, SharesTheMonoParametersAndDescriptions)
{
    CStereoTrilune stereo;
    CTrilune mono;
    ASSERT_EQ(35, stereo.GetInputParamInfos().GetCount());
    for (int i = 0; i < 35; ++i)
    {
        EXPECT_STREQ(mono.GetInputParamInfos().Get(i).GetName(), stereo.GetInputParamInfos().Get(i).GetName()) << i;
        EXPECT_EQ(mono.GetInputParamInfos().Get(i).GetDefault(), stereo.GetInputParamInfos().Get(i).GetDefault()) << i;
    }
    EXPECT_STREQ("Trilune", stereo.GetProductInfo().GetName());
    ASSERT_EQ(1, stereo.GetLegacyPresets().GetCount());
    EXPECT_STREQ("Flat", stereo.GetLegacyPresets().Get(0)->GetName());
    EXPECT_EQ(nullptr, stereo.GetOutputDataSync());
    EXPECT_EQ(0, stereo.GetLatency());

    const Quarn::Audio::DSP::IProcessInfo* info = stereo.GetProcessInfo();
    ASSERT_NE(nullptr, info);
    ASSERT_EQ(2, info->GetInputInfos().GetCount());
    ASSERT_EQ(2, info->GetOutputInfos().GetCount());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_STREQ("In", info->GetInputInfos().Get(i).GetName());
        EXPECT_STREQ("Out", info->GetOutputInfos().Get(i).GetName());
    }

    stereo.Initialize(kRate, true);
    CParamsValues values = Busy(stereo, false);
    values.SetValue(CTrilune::eBand1Freq + 8, 1234.0f);  // band 3
    stereo.SetInputParamValues(values);
    // One SetInputParamValues on the stereo filter reaches both channel filters with the same
    // value.
    EXPECT_EQ(1234.0f, stereo.GetLeftFilter().GetCurrentValues().GetValue(CTrilune::eBand1Freq + 8));
    EXPECT_EQ(1234.0f, stereo.GetRightFilter().GetCurrentValues().GetValue(CTrilune::eBand1Freq + 8));
}

// The parameter is the oversampling switch, run with both false and true.
class StereoTriluneProcessingTest : public ::testing::TestWithParam<bool>
{};

// With the same signal on both sides, each channel gives exactly what one equalizer gives, also
// while the parameters ramp and with oversampling.
TEST_P(StereoTriluneProcessingTest, EqualInputGivesWhatOneEqualizerGives)
{
    const bool oversample = GetParam();
    const int n = 256;
    CTrilune mono;
    CStereoTrilune stereo;
    mono.Initialize(kRate, true);
    stereo.Initialize(kRate, true);
    const CParamsValues busy = Busy(mono, oversample);
    mono.SetInputParamValues(busy);
    stereo.SetInputParamValues(busy);

    // A ramp of the pre gain and of band 2's gain over the second block.
    CDynamicParamsVariations ramp(2, 35);
    for (int i = 0; i < 35; ++i)
    {
        ramp.Get(0).SetValue(i, busy.GetValue(i));
        ramp.Get(1).SetValue(i, 0.0f);
    }
    ramp.Get(1).SetValue(CTrilune::ePre, -0.02f);
    // eBand1Gain + 4 is band 2's gain, by the 4-id stride.
    ramp.Get(1).SetValue(CTrilune::eBand1Gain + 4, 0.05f);

    CTestStreams monoIn(1, n), monoOut(1, n), in(2, n), out(2, n);
    // ASSERT_EQ on whole vectors demands bit-identical samples, so each stereo channel must do the
    // same arithmetic as the lone filter. The ramp is only used in block 1, the second block.
    for (int block = 0; block < 6; ++block)
    {
        SCOPED_TRACE(block);
        FillSignal(monoIn.Channel(0), block * n);
        in.Channel(0) = in.Channel(1) = monoIn.Channel(0);
        const IParamsVariations* variations = block == 1 ? &ramp : nullptr;
        mono.Process(Context(&monoIn.Get(), &monoOut.Get(), n, variations));
        stereo.Process(Context(&in.Get(), &out.Get(), n, variations));
        ASSERT_EQ(monoOut.Channel(0), out.Channel(0));
        ASSERT_EQ(monoOut.Channel(0), out.Channel(1));
    }
    EXPECT_NE(monoIn.Channel(0), out.Channel(0));  // the equalizer did change the signal

    // Stereo meter i is the left channel's and 3 + i the right's. Both must equal the mono meter.
    mono.UpdateOutputs();
    stereo.UpdateOutputs();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(mono.GetOutputParamValues().GetValue(i), stereo.GetOutputParamValues().GetValue(i)) << i;
        EXPECT_EQ(mono.GetOutputParamValues().GetValue(i), stereo.GetOutputParamValues().GetValue(3 + i)) << i;
    }
    // Each curve is sampled at 1000 Hz. Stereo curve c is the left channel's and 9 + c the
    // right's.
    for (int c = 0; c < 9; ++c)
    {
        const float expected = mono.GetOutputCurveValues().GetValue(c).GetValue(1000.0f);
        EXPECT_EQ(expected, stereo.GetOutputCurveValues().GetValue(c).GetValue(1000.0f)) << c;
        EXPECT_EQ(expected, stereo.GetOutputCurveValues().GetValue(9 + c).GetValue(1000.0f)) << c;
    }
}

// A signal on the left never reaches the right, through any stage.
TEST_P(StereoTriluneProcessingTest, ChannelsAreIndependent)
{
    const int n = 512;
    CStereoTrilune stereo;
    stereo.Initialize(kRate, true);
    stereo.SetInputParamValues(Busy(stereo, GetParam()));
    // The output starts at 5.0f everywhere, so a right channel the filter never writes would fail
    // the zero check below.
    CTestStreams in(2, n), out(2, n, 5.0f);
    for (int block = 0; block < 4; ++block)
    {
        // Only the left input is filled; the right input is never written.
        FillSignal(in.Channel(0), block * n);
        stereo.Process(Context(&in.Get(), &out.Get(), n));
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(0.0f, out.At(1, k)) << block << ":" << k;
    }
    // Energy of the last left block shows that the left channel really carried signal while the
    // right stayed at zero.
    double energy = 0.0;
    for (int k = 0; k < n; ++k)
        energy += double(out.At(0, k)) * out.At(0, k);
    EXPECT_GT(energy, 1.0);

    // "Peak" is published twice: output 1 is the left meter, output 4 the right one.
    stereo.UpdateOutputs();
    const float leftPeak = stereo.GetOutputParamValues().GetValue(CTrilune::ePeak);
    const float rightPeak = stereo.GetOutputParamValues().GetValue(3 + CTrilune::ePeak);
    EXPECT_EQ(stereo.GetLeftFilter().GetOutputParamValues().GetValue(CTrilune::ePeak), leftPeak);
    EXPECT_EQ(stereo.GetRightFilter().GetOutputParamValues().GetValue(CTrilune::ePeak), rightPeak);
    // The right meter reads -60 because its channel only ever saw silence.
    EXPECT_GT(leftPeak, -20.0f);
    EXPECT_EQ(-60.0f, rightPeak);
    // The limiter works on the left only.
    EXPECT_LT(stereo.GetOutputParamValues().GetValue(CTrilune::eCompression), 0.0f);
    EXPECT_EQ(0.0f, stereo.GetOutputParamValues().GetValue(3 + CTrilune::eCompression));
}

INSTANTIATE_TEST_SUITE_P(Oversampling, StereoTriluneProcessingTest, ::testing::Values(false, true));

// Curves and their change flags are kept per channel.
TEST(StereoTriluneTest, CurvesAndTheirFlagsArePerChannel)
{
    CStereoTrilune stereo;
    stereo.Initialize(kRate, true);
    IFilter::IChangeFlags& flags = stereo.GetOutputCurveChangeFlags();
    // Flags are cleared first, so only the change made below marks them dirty.
    for (int i = 0; i < flags.GetCount(); ++i)
        flags.Get(i).ResetDirty();

    CParamsValues values = Defaults(stereo);
    values.SetValue(CTrilune::eBand1Active, 1.0f);
    values.SetValue(CTrilune::eBand1Gain, 12.0f);
    stereo.SetInputParamValues(values);
    stereo.UpdateOutputs();

    // The curve index of the total response in dB within one channel; the right channel's copy is
    // 9 + total.
    const int total = CTrilune::eResponseGaindB;
    EXPECT_TRUE(flags.Get(total).IsDirty());
    EXPECT_TRUE(flags.Get(9 + total).IsDirty());
    // Clearing the stereo flag at 9 + total clears the right filter's own flag but leaves the left
    // filter's flag set. The stereo table hands out the channels' flags themselves.
    flags.Get(9 + total).ResetDirty();
    EXPECT_TRUE(stereo.GetLeftFilter().GetOutputCurveChangeFlags().Get(total).IsDirty());
    EXPECT_FALSE(stereo.GetRightFilter().GetOutputCurveChangeFlags().Get(total).IsDirty());

    // Band 1 peaks at 200 Hz with +12 dB, on both channels' curves.
    const IFilter::IConstCurveValues& curves = stereo.GetOutputCurveValues();
    EXPECT_NEAR(12.0f, curves.GetValue(total).GetValue(200.0f), 0.1f);
    EXPECT_NEAR(12.0f, curves.GetValue(9 + total).GetValue(200.0f), 0.1f);
    // Stereo curve 9 + k is the right filter's curve object itself, the same address.
    EXPECT_EQ(&stereo.GetRightFilter().GetOutputCurveValues().GetValue(CTrilune::eMid1Response),
              &curves.GetValue(9 + CTrilune::eMid1Response));
}

TEST(StereoTriluneTest, TailRunsOnBothChannels)
{
    const int n = 512;
    CStereoTrilune stereo;
    stereo.Initialize(kRate, true);
    stereo.SetInputParamValues(Busy(stereo, false));
    // The stereo tail length is the channel filter's tail length.
    const int tail = stereo.GetTailLength();
    EXPECT_EQ(stereo.GetLeftFilter().GetTailLength(), tail);
    ASSERT_GT(tail, 0);

    CTestStreams in(2, n), out(2, n);
    FillSignal(in.Channel(1), 0);  // the right channel only
    stereo.Process(Context(&in.Get(), &out.Get(), n));
    CTestStreams silence(2, n);
    int tailBlocks = 0;
    // ProcessTail returns true while tail remains. The 10000 cap keeps the loop finite if it never
    // returns false.
    while (stereo.ProcessTail(Context(&silence.Get(), &out.Get(), n)) && tailBlocks < 10000)
        ++tailBlocks;
    // The expected count is the tail rounded up to whole blocks. For example, a tail of 1000 with
    // n = 512 gives (1000 + 511) / 512 = 2 blocks.
    EXPECT_EQ((tail + n - 1) / n, tailBlocks);
    // After the tail both channels are silent, though only the right one had input.
    for (int k = 0; k < n; ++k)
    {
        ASSERT_EQ(0.0f, out.At(0, k)) << k;
        ASSERT_EQ(0.0f, out.At(1, k)) << k;
    }
}

// twin is set and fed exactly like stereo. Its output is the reference for what stereo must still
// produce after the clone is used.
TEST(StereoTriluneTest, CloneIsIndependentAndKeepsTheSettings)
{
    const int n = 256;
    CStereoTrilune stereo, twin;
    CTestStreams in(2, n), out(2, n), twinOut(2, n), cloneOut(2, n);
    for (CStereoTrilune* filter : {&stereo, &twin})
    {
        filter->Initialize(kRate, true);
        filter->SetInputParamValues(Busy(*filter, true));
    }
    FillSignal(in.Channel(0), 0);
    FillSignal(in.Channel(1), 1000);
    stereo.Process(Context(&in.Get(), &out.Get(), n));
    twin.Process(Context(&in.Get(), &twinOut.Get(), n));

    std::unique_ptr<IFilter> clone(stereo.Clone());
    // A reference dynamic_cast throws std::bad_cast if the clone is not a CStereoTrilune.
    CStereoTrilune& copy = dynamic_cast<CStereoTrilune&>(*clone);
    ASSERT_EQ(6, clone->GetOutputParamInfos().GetCount());
    EXPECT_STREQ("Clip (R)", clone->GetOutputParamInfos().Get(5).GetName());
    ASSERT_EQ(18, clone->GetOutputCurveInfos().GetCount());
    EXPECT_EQ(2, clone->GetProcessInfo()->GetInputInfos().GetCount());
    // Both of the clone's channels keep oversampling and all 35 values of the original.
    for (const CTrilune* channel : {&copy.GetLeftFilter(), &copy.GetRightFilter()})
    {
        EXPECT_TRUE(channel->IsOversampling());
        for (int i = 0; i < 35; ++i)
            EXPECT_EQ(stereo.GetLeftFilter().GetCurrentValues().GetValue(i), channel->GetCurrentValues().GetValue(i))
                << i;
    }

    // Processing and setting the clone leaves the original alone: it goes on exactly as its twin.
    CTestStreams loud(2, n, 0.9f);
    // The clone is given different settings and a loud input, to disturb any state it might share
    // with the original.
    clone->SetInputParamValues(Defaults(*clone));
    clone->Process(Context(&loud.Get(), &cloneOut.Get(), n));
    clone->UpdateOutputs();
    // The clone's right-channel curves point into its own right filter, not into the original's.
    EXPECT_EQ(&copy.GetRightFilter().GetOutputCurveValues().GetValue(0), &clone->GetOutputCurveValues().GetValue(9));
    EXPECT_TRUE(stereo.GetRightFilter().IsOversampling());
    // The next block continues both channels' waveforms from where block 0 ended.
    FillSignal(in.Channel(0), n);
    FillSignal(in.Channel(1), 1000 + n);
    stereo.Process(Context(&in.Get(), &out.Get(), n));
    twin.Process(Context(&in.Get(), &twinOut.Get(), n));
    EXPECT_EQ(twinOut.Channel(0), out.Channel(0));
    EXPECT_EQ(twinOut.Channel(1), out.Channel(1));
}

// Hosts and bypass managers hand over whatever stream vectors they have.
TEST(StereoTriluneTest, MissingOrShortStreamVectorsAreSafe)
{
    // Tests missing, empty and short stream vectors.
    const int n = 128;
    struct Case
    {
        const char* what;
        // 0 gives an empty vector and a positive count that many channels.
        int inputs;   // -1: no vector
        int outputs;  // -1: no vector
    };
    const Case cases[] = {{"no inputs", -1, 2}, {"no outputs", 2, -1}, {"neither", -1, -1},  {"empty", 0, 0},
                          {"one input", 1, 2},  {"one output", 2, 1},  {"one of each", 1, 1}};
    for (bool oversample : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.what << (oversample ? " oversampled" : ""));
            CStereoTrilune stereo;
            stereo.Initialize(kRate, true);
            stereo.SetInputParamValues(Busy(stereo, oversample));
            // A count of -1 still builds an empty stream set, but its pointer is not passed on.
            CTestStreams in(c.inputs > 0 ? c.inputs : 0, n), out(c.outputs > 0 ? c.outputs : 0, n, 3.0f);
            for (int i = 0; i < c.inputs; ++i)
                FillSignal(in.Channel(i), 0);
            const IAudioStreams* inputs = c.inputs >= 0 ? &in.Get() : nullptr;
            IAudioStreams* outputs = c.outputs >= 0 ? &out.Get() : nullptr;
            for (int block = 0; block < 3; ++block)
                stereo.Process(Context(inputs, outputs, n));
            stereo.ProcessTail(Context(inputs, outputs, n));
            stereo.UpdateOutputs();
            for (int i = 0; i < 6; ++i)
                EXPECT_TRUE(std::isfinite(stereo.GetOutputParamValues().GetValue(i))) << i;
            // Output samples are only checked when there are channels to check; the meters are
            // checked in every case.
            for (int channel = 0; channel < c.outputs; ++channel)
            {
                for (int k = 0; k < n; ++k)
                    ASSERT_TRUE(std::isfinite(out.At(channel, k))) << channel << ":" << k;
            }
        }
    }
}

// Tests that no allocation happens on the audio path after the first block of a size.
TEST(StereoTriluneTest, AudioPathAllocatesNothingAfterTheFirstBlockOfASize)
{
    const int n = 300;
    CStereoTrilune stereo;
    stereo.Initialize(kRate, true);
    const CParamsValues plain = Busy(stereo, false);
    const CParamsValues oversampled = Busy(stereo, true);
    stereo.SetInputParamValues(plain);

    CDynamicParamsVariations switchOn(1, 35), ramp(2, 35);
    for (int i = 0; i < 35; ++i)
    {
        switchOn.Get(0).SetValue(i, oversampled.GetValue(i));
        ramp.Get(0).SetValue(i, oversampled.GetValue(i));
        ramp.Get(1).SetValue(i, 0.0f);
    }
    ramp.Get(1).SetValue(CTrilune::ePost, -0.01f);

    CTestStreams in(2, n), out(2, n), shortIn(1, n), silence(2, n);
    FillSignal(in.Channel(0), 0);
    FillSignal(in.Channel(1), 77);
    FillSignal(shortIn.Channel(0), 5);
    // This block runs before the counter exists, so buffers for blocks of 300 samples may be sized
    // here.
    stereo.Process(Context(&in.Get(), &out.Get(), n));  // the first block of this size

    // The test expects the counter to read zero after every call below.
    Quarn::Testing::CAllocationCounter counter;
    // The oversampling switch fades over a fifth of a second: enough blocks to pass through it.
    for (int block = 0; block < 80; ++block)
    {
        // Oversampling turns on at block 2, and a ramp of the post gain runs at block 50.
        const IParamsVariations* variations = block == 2 ? &switchOn : (block == 50 ? &ramp : nullptr);
        stereo.Process(Context(&in.Get(), &out.Get(), n, variations));
        // At blocks 5, 15, … 75 a one-channel input and a null input are processed as well.
        // Neither may allocate.
        if (block % 10 == 5)
        {
            stereo.Process(Context(&shortIn.Get(), &out.Get(), n));
            stereo.Process(Context(nullptr, &out.Get(), n));
        }
        // Meters and curves are updated at blocks 9, 29, 49 and 69.
        if (block % 20 == 9)
            stereo.UpdateOutputs();
    }
    for (int block = 0; block < 20; ++block)
        stereo.ProcessTail(Context(&silence.Get(), &out.Get(), n));
    stereo.UpdateOutputs();
    EXPECT_EQ(0u, counter.GetCount());
    // Both channels finished the switch to oversampling inside the counted blocks.
    EXPECT_TRUE(stereo.GetLeftFilter().IsOversampling());
    EXPECT_TRUE(stereo.GetRightFilter().IsOversampling());
}

}  // namespace
}  // namespace PluginsFilters
