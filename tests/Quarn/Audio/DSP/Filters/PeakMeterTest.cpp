/*
 * Tests CPeakMeter, a filter that reads its input channels, writes no audio and publishes four
 * values per channel: the peak in dB, the held peak, the largest peak, and a clip flag. Seven
 * input parameters set the attack, hold, release, meter hold and hold fall speed, plus two
 * triggers that reset the clip and maximum memories when their value changes. Inside, a peak
 * follower with maximum and clip memory feeds its envelope, sample by sample, into a hold
 * follower. UpdateOutputs turns the followers' state into the published values. Checksum, pair and
 * sample-by-sample tests pin the block loops to that definition bit for bit.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/DSP/DenormalsGuard.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/Filters/PeakMeter.h"
#include "Quarn/Audio/DSP/GoldenSignal.h"
#include "Quarn/Audio/DSP/MeterSignal.h"
#include "Quarn/Audio/DSP/StreamTestUtils.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {
namespace {

using DSP::Testing::CTestStreams;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Attack, Hold, Release, Meter Hold, Hold Reset Speed, Clip Reset, Max Peak Reset.
struct CMeterParams
{
    // The same defaults the meter reports for its inputs, in parameter order.
    float values[CPeakMeter::eParamCount] = {0.0f, 0.0f, 400.0f, 1500.0f, 15.0f, 0.0f, 0.0f};

    // Returns itself so settings chain, as in CMeterParams().With(...).With(...).
    CMeterParams& With(int index, float value)
    {
        values[index] = value;
        return *this;
    }
    CParamsValues Get() const { return CParamsValues(CPeakMeter::eParamCount, values); }
};

// Feeds one stream per vector, each as long as the first, with no output streams and no
// variations, which is how a meter is driven.
void Feed(CPeakMeter& meter, const std::vector<std::vector<float>>& channels)
{
    const int n = channels.empty() ? 0 : int(channels[0].size());
    CTestStreams in(int(channels.size()), n);
    for (size_t c = 0; c < channels.size(); ++c)
        in.Channel(int(c)) = channels[c];
    CTestStreams none(0, n);
    const CProcessContext context = {&in.Get(), &none.Get(), n, nullptr, 0};
    meter.Process(context);
}

void Feed(CPeakMeter& meter, float value, int count = 1)
{
    Feed(meter, {std::vector<float>(count, value)});
}

// Refreshes the published values from the followers before reading one.
float Output(CPeakMeter& meter, int index)
{
    meter.UpdateOutputs();
    return meter.GetOutputParamValues().GetValue(index);
}

// Copies the formatted text and frees the buffer ValueToText allocated.
std::string Text(const DataModel::Objects::IConstParamInfo& info, float value)
{
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, text);
    std::string result = text;
    delete[] text;
    return result;
}

class PeakMeterTest : public ::testing::Test
{
protected:
    // Every fixture test starts from a meter initialised at 44.1 kHz.
    void SetUp() override { meter.Initialize(44100.0, true); }

    CPeakMeter meter;
};

TEST_F(PeakMeterTest, DescribesItsInputs)
{
    struct CExpected
    {
        const char* name;
        int type;
        float maximum;
        float defaultValue;
        const char* unit;
        const char* comment;
    };
    const CExpected expected[] = {
        {"Attack", 2, 1000.0f, 0.0f, "ms", ""},
        {"Hold", 2, 500.0f, 0.0f, "ms", ""},
        {"Release", 2, 3000.0f, 400.0f, "ms", ""},
        {"Meter Hold", 2, 3000.0f, 1500.0f, "ms", ""},
        {"Hold Reset Speed", 2, 60.0f, 15.0f, "dB/s", ""},
        {"Clip Reset", 3, 1.0f, 0.0f, "", "Resets the Clip Memory when value changes"},
        {"Max Peak Reset", 3, 1.0f, 0.0f, "", "Resets the Max Value Memory when value changes"},
    };
    const IFilter::IConstParamInfos& infos = meter.GetInputParamInfos();
    ASSERT_EQ(7, infos.GetCount());
    for (int i = 0; i < 7; ++i)
    {
        const DataModel::Objects::IConstParamInfo& info = infos.Get(i);
        EXPECT_STREQ(expected[i].name, info.GetName());
        EXPECT_EQ(expected[i].type, info.GetType()) << i;
        EXPECT_EQ(0.0f, info.GetMin()) << i;
        EXPECT_EQ(expected[i].maximum, info.GetMax()) << i;
        EXPECT_EQ(expected[i].defaultValue, info.GetDefault()) << i;
        EXPECT_STREQ(expected[i].unit, info.GetUnit());
        EXPECT_STREQ(expected[i].comment, info.GetComment());
    }
    // Times show whole milliseconds, so 400.2 reads "400".
    EXPECT_EQ("400", Text(infos.Get(2), 400.2f));
    EXPECT_EQ("15", Text(infos.Get(4), 15.0f));
    EXPECT_EQ("1", Text(infos.Get(5), 1.0f));

    EXPECT_STREQ("Peak Meter", meter.GetProductInfo().GetName());
    EXPECT_STREQ("1.0", meter.GetProductInfo().GetVersion());
    EXPECT_STREQ("Peak Level Meter", meter.GetProductInfo().GetComment());
    EXPECT_EQ(1, meter.GetProcessInfo()->GetInputInfos().GetCount());
    EXPECT_EQ(0, meter.GetProcessInfo()->GetOutputInfos().GetCount());
    EXPECT_EQ(0, meter.GetLatency());
}

TEST_F(PeakMeterTest, DescribesItsOutputsWithEveryDefaultInsideItsRange)
{
    const IFilter::IConstParamInfos& infos = meter.GetOutputParamInfos();
    ASSERT_EQ(4, infos.GetCount());
    const char* names[] = {"Peak", "Peak Hold", "Peak Max", "Clipped"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(names[i], infos.Get(i).GetName());
        EXPECT_GE(infos.Get(i).GetDefault(), infos.Get(i).GetMin()) << i;
        EXPECT_LE(infos.Get(i).GetDefault(), infos.Get(i).GetMax()) << i;
    }
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(2, infos.Get(i).GetType());
        EXPECT_EQ(-60.0f, infos.Get(i).GetMin());
        EXPECT_EQ(0.0f, infos.Get(i).GetMax());
        EXPECT_EQ(-60.0f, infos.Get(i).GetDefault());
        EXPECT_STREQ("dB", infos.Get(i).GetUnit());
        // Levels show one decimal and a sign, so -6.02 reads "-6.0" and 0 reads "+0.0".
        EXPECT_EQ("-6.0", Text(infos.Get(i), -6.02f));
        EXPECT_EQ("+0.0", Text(infos.Get(i), 0.0f));
    }
    EXPECT_EQ(0, infos.Get(3).GetType());
    EXPECT_EQ(1.0f, infos.Get(3).GetMax());
    EXPECT_STREQ("", infos.Get(3).GetUnit());
    EXPECT_EQ("No Clip", Text(infos.Get(3), 0.0f));
    EXPECT_EQ("Clip", Text(infos.Get(3), 1.0f));
    EXPECT_EQ(4, meter.GetOutputParamValues().GetCount());
}

TEST(PeakMeterConfigurationTest, SeveralChannelsNumberTheirOutputs)
{
    // Two channels give eight outputs, four per channel, each suffixed with its channel index.
    CPeakMeter meter(CPeakMeter::CConfiguration(2));
    const IFilter::IConstParamInfos& infos = meter.GetOutputParamInfos();
    const char* names[] = {"Peak(0)", "Peak Hold(0)", "Peak Max(0)", "Clipped(0)",
                           "Peak(1)", "Peak Hold(1)", "Peak Max(1)", "Clipped(1)"};
    ASSERT_EQ(8, infos.GetCount());
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(names[i], infos.Get(i).GetName());
    EXPECT_EQ("Clip", Text(infos.Get(7), 1.0f));
    EXPECT_EQ(8, meter.GetOutputParamValues().GetCount());
    EXPECT_EQ(2, meter.GetProcessInfo()->GetInputInfos().GetCount());

    meter.Initialize(44100.0, true);
    Feed(meter, {{0.5f}, {0.25f}});
    // 0.5 is 20 log10(0.5) = -6.0206 dB and 0.25 twice that; channel 1's peak is output 4.
    EXPECT_NEAR(-6.0206f, Output(meter, 0), 1e-3);
    EXPECT_NEAR(-12.0412f, Output(meter, 4), 1e-3);

    // Fewer streams than channels: the block is ignored.
    Feed(meter, {{1.5f}});
    // The single stream of 1.5 never reaches the meter, so it neither clips nor moves the peak.
    EXPECT_EQ(0.0f, Output(meter, 3));
    EXPECT_NEAR(-6.0206f, Output(meter, 0), 1e-3);
}

TEST(PeakMeterConfigurationTest, EachMeterDescribesItsOwnRange)
{
    CPeakMeter equalizer;
    // Here -40 is the peak's floor and the maximum's default, 6 caps the peak, and 12 caps the
    // maximum.
    CPeakMeter wide(CPeakMeter::CConfiguration(1, -40.0f, 6.0f, 12.0f));
    const IFilter::IConstParamInfos& infos = wide.GetOutputParamInfos();
    EXPECT_EQ(-40.0f, infos.Get(0).GetMin());
    EXPECT_EQ(6.0f, infos.Get(0).GetMax());
    EXPECT_EQ(-40.0f, infos.Get(2).GetDefault());
    EXPECT_EQ(12.0f, infos.Get(2).GetMax());
    EXPECT_EQ(-60.0f, equalizer.GetOutputParamInfos().Get(0).GetMin());

    wide.Initialize(44100.0, true);
    // 3.0 is 20 log10(3) = 9.5424 dB: the peak is clamped to 6, the maximum keeps 9.54 under its
    // cap of 12, and the sample clips.
    Feed(wide, 3.0f);  // +9.5 dB
    EXPECT_EQ(6.0f, Output(wide, 0));
    EXPECT_NEAR(9.5424f, Output(wide, 2), 1e-3);
    EXPECT_EQ(1.0f, Output(wide, 3));
}

TEST_F(PeakMeterTest, SilenceShowsTheMinimumAndOverloadTheMaximum)
{
    CPeakMeter fresh;  // never initialised
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(-60.0f, fresh.GetOutputParamValues().GetValue(i)) << i;
    // A meter never initialised already publishes its defaults: the floor for the levels and no
    // clip.
    EXPECT_EQ(0.0f, fresh.GetOutputParamValues().GetValue(3));

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(-60.0f, Output(meter, i)) << i;
    EXPECT_EQ(0.0f, Output(meter, 3));
    Feed(meter, 2.0f);
    // 2.0 is about +6 dB, clamped to the 0 dB top of each level range.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0.0f, Output(meter, i)) << i;
}

TEST_F(PeakMeterTest, ConstantHalfReadsMinusSixDecibelsFromTheFirstSample)
{
    // With zero attack the first sample is reached at once: 0.5 reads -6.0206 dB.
    Feed(meter, 0.5f);
    EXPECT_NEAR(-6.0206f, Output(meter, CPeakMeter::ePeak), 1e-4);
    Feed(meter, 0.5f, 99);
    EXPECT_NEAR(-6.0206f, Output(meter, CPeakMeter::ePeak), 1e-4);
}

TEST_F(PeakMeterTest, ACompositeMetersItsOwnSignalWithoutChangingIt)
{
    CTestStreams signal(1, 3);
    signal.Channel(0) = {0.1f, -0.5f, 0.2f};
    // The same streams serve as input and output, and the meter must leave the samples as they
    // were.
    meter.ProcessBlock(signal.Get(), signal.Get(), 3, nullptr);
    EXPECT_EQ((std::vector<float>{0.1f, -0.5f, 0.2f}), signal.Channel(0));
    // The maximum follows the magnitude, so -0.5 counts as 0.5.
    EXPECT_NEAR(-6.0206f, Output(meter, CPeakMeter::ePeakMax), 1e-3);
    meter.ProcessIdle(3);  // nothing to advance
    EXPECT_NEAR(-6.0206f, Output(meter, CPeakMeter::ePeakMax), 1e-3);
}

TEST_F(PeakMeterTest, ReleaseFallsToATenthEveryFourHundredMilliseconds)
{
    Feed(meter, 1.0f);
    // 400 ms at 44.1 kHz is 17640 samples, after which the envelope has fallen from 1 to 0.1 (-20
    // dB).
    Feed(meter, 0.0f, 17640);
    EXPECT_NEAR(0.1f, meter.GetPeakFollower().GetEnvelope(0), 2e-4);
    Feed(meter, 0.0f, 17640);
    // A second 17640 samples fall another 20 dB, to 0.01 (-40 dB).
    EXPECT_NEAR(-40.0f, Output(meter, CPeakMeter::ePeak), 0.05);
}

TEST_F(PeakMeterTest, PeakHoldHoldsThenFallsAtTheResetSpeed)
{
    meter.Initialize(1000.0, true);
    // At 1000 Hz one sample is 1 ms: an impulse and then 1500 silent samples, exactly the meter
    // hold.
    std::vector<float> block(1501, 0.0f);
    block[0] = 1.0f;
    Feed(meter, {block});
    EXPECT_EQ(0.0f, Output(meter, CPeakMeter::ePeakHold));  // 1500 ms of hold
    // The peak has released for 1.5 s, 3.75 release times of 20 dB each, so it is below the -60 dB
    // floor.
    EXPECT_LT(Output(meter, CPeakMeter::ePeak), -60.0f + 1e-3f);
    Feed(meter, 0.0f, 1000);
    // At the 15 dB/s fall speed, one second after the hold ends the held value is at -15 dB.
    EXPECT_NEAR(-15.0f, Output(meter, CPeakMeter::ePeakHold), 0.01);  // 15 dB in one second
}

TEST_F(PeakMeterTest, WithoutResetSpeedThePeakHoldNeverFalls)
{
    meter.Initialize(1000.0, true);
    meter.SetInputParamValues(CMeterParams().With(CPeakMeter::eHoldResetSpeed, 0.0f).Get());
    // A fall speed of 0 gives a release coefficient of exactly 1, so the held value never decays.
    EXPECT_EQ(1.0f, meter.GetHoldFollower().GetReleaseCoeff());
    Feed(meter, 0.5f);
    Feed(meter, 0.0f, 5000);
    EXPECT_NEAR(-6.0206f, Output(meter, CPeakMeter::ePeakHold), 1e-4);
    // A negative speed is no fall either, rather than a climb.
    meter.SetInputParamValues(CMeterParams().With(CPeakMeter::eHoldResetSpeed, -20.0f).Get());
    Feed(meter, 0.0f, 5000);
    EXPECT_NEAR(-6.0206f, Output(meter, CPeakMeter::ePeakHold), 1e-4);
}

TEST_F(PeakMeterTest, HoldAndAttackShapeThePeak)
{
    meter.Initialize(1000.0, true);
    meter.SetInputParamValues(CMeterParams().With(CPeakMeter::eHold, 10.4f).With(CPeakMeter::eAttack, 5.0f).Get());
    // 10.4 ms at 1000 Hz is 10.4 samples, rounded to 10.
    EXPECT_EQ(10, meter.GetPeakFollower().GetHoldLength());
    // A 5 ms attack at 1000 Hz is five samples, with a coefficient whose fifth power is 0.1.
    EXPECT_NEAR(0.1, std::pow(double(meter.GetPeakFollower().GetAttackCoeff()), 5.0), 1e-6);
    Feed(meter, 1.0f, 5);
    // Five samples of 1.0 close 90% of the gap from 0: 1 - 0.1 = 0.9.
    EXPECT_NEAR(0.9f, meter.GetPeakFollower().GetEnvelope(0), 1e-5);
    meter.SetInputParamValues(CMeterParams().With(CPeakMeter::eHold, 10.5f).Get());
    EXPECT_EQ(11, meter.GetPeakFollower().GetHoldLength());  // rounded
    // Attack 0 gives coefficient 0, so the envelope jumps to the input.
    EXPECT_EQ(0.0f, meter.GetPeakFollower().GetAttackCoeff());
}

TEST_F(PeakMeterTest, PeakMaxKeepsTheLargestEnvelopeUntilItsTriggerChanges)
{
    Feed(meter, 0.8f);
    Feed(meter, 0.3f, 1000);
    // 0.8 is -1.9382 dB and stays the maximum while the 0.3 samples follow.
    EXPECT_NEAR(-1.9382f, Output(meter, CPeakMeter::ePeakMax), 1e-3);
    meter.Initialize(44100.0, false);  // clears the envelopes, not the maximum
    EXPECT_NEAR(-1.9382f, Output(meter, CPeakMeter::ePeakMax), 1e-3);

    // The trigger changing from 0 to 1 clears the maximum to the floor.
    meter.SetInputParamValues(CMeterParams().With(CPeakMeter::eMaxPeakReset, 1.0f).Get());
    EXPECT_EQ(-60.0f, Output(meter, CPeakMeter::ePeakMax));
    Feed(meter, 0.5f);
    // The same trigger value again is no change, so the 0.5 maximum stays.
    meter.SetInputParamValues(CMeterParams().With(CPeakMeter::eMaxPeakReset, 1.0f).Get());
    EXPECT_NEAR(-6.0206f, Output(meter, CPeakMeter::ePeakMax), 1e-3);  // no change, no reset
    // Changing back to 0 is a change too, so either direction resets.
    meter.SetInputParamValues(CMeterParams().Get());
    EXPECT_EQ(-60.0f, Output(meter, CPeakMeter::ePeakMax));
}

TEST_F(PeakMeterTest, ASingleSampleAboveFullScaleClipsUntilTheResetChanges)
{
    // Exactly full scale does not clip; only a magnitude above 1 does.
    Feed(meter, 1.0f);
    EXPECT_EQ(0.0f, Output(meter, CPeakMeter::eClipped));
    Feed(meter, 1.5f);
    Feed(meter, 0.0f, 44100);
    meter.Initialize(44100.0, false);
    // The clip flag outlives a second of silence and an Initialize that keeps the memories.
    EXPECT_EQ(1.0f, Output(meter, CPeakMeter::eClipped));

    meter.SetInputParamValues(CMeterParams().With(CPeakMeter::eClipReset, 1.0f).Get());
    EXPECT_EQ(0.0f, Output(meter, CPeakMeter::eClipped));
    Feed(meter, -1.5f);
    // Only a change across 0.5 counts: 1 to 0.9 keeps the trigger high and the flag set.
    meter.SetInputParamValues(CMeterParams().With(CPeakMeter::eClipReset, 0.9f).Get());
    EXPECT_EQ(1.0f, Output(meter, CPeakMeter::eClipped));  // still above 0.5
    meter.SetInputParamValues(CMeterParams().With(CPeakMeter::eClipReset, 0.0f).Get());
    EXPECT_EQ(0.0f, Output(meter, CPeakMeter::eClipped));

    // Set 0 of a block's variations goes the same way.
    Feed(meter, 1.5f);
    // Set 0 carries the trigger at 1, a change from the 0 left above, so the clip from the 1.5 is
    // cleared.
    CDynamicParamsVariations sets(2, CPeakMeter::eParamCount);
    for (int s = 0; s < 2; ++s)
        for (int v = 0; v < CPeakMeter::eParamCount; ++v)
            sets.Get(s).SetValue(v, CMeterParams().With(CPeakMeter::eClipReset, 1.0f).values[v]);
    CTestStreams in(1, 4);
    CTestStreams none(0, 4);
    const CProcessContext context = {&in.Get(), &none.Get(), 4, &sets, 0};
    meter.Process(context);
    EXPECT_EQ(0.0f, Output(meter, CPeakMeter::eClipped));
}

TEST_F(PeakMeterTest, BrokenSamplesKeepTheDisplayFinite)
{
    // A NaN and both infinities among ordinary samples.
    Feed(meter, {{0.5f, kNaN, -kInf, kInf, 0.25f}});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(Output(meter, i))) << i;
    // The infinities count as over full scale, while the maximum stays at 0.5's -6.02 dB.
    EXPECT_EQ(1.0f, Output(meter, CPeakMeter::eClipped));
    EXPECT_NEAR(-6.0206f, Output(meter, CPeakMeter::ePeakMax), 1e-3);

    const float before = meter.GetPeakFollower().GetReleaseCoeff();
    // A NaN release is rejected and the previous coefficient stays.
    meter.SetInputParamValues(CMeterParams().With(CPeakMeter::eRelease, kNaN).Get());
    EXPECT_EQ(before, meter.GetPeakFollower().GetReleaseCoeff());
}

TEST_F(PeakMeterTest, TailCoversTheDisplayRangeAndNeverExceedsTenSeconds)
{
    // Hold: 1500 ms + (1 / t) x 0.05 x 60 samples, t = 15 / (20 x 44100), where 1 / t truncates
    // to 58799 in single precision; peak: 17640 x 0.05 x 70.
    EXPECT_EQ(66150 + 3 * 58799, meter.GetTailLength());
    meter.SetInputParamValues(CMeterParams().With(CPeakMeter::eHoldResetSpeed, 0.0f).Get());
    // Without a fall the hold tail is the 1500 ms of meter hold alone, 1.5 x 44100 = 66150.
    EXPECT_EQ(66150, meter.GetTailLength());
    meter.SetInputParamValues(
        CMeterParams().With(CPeakMeter::eMeterHold, 0.0f).With(CPeakMeter::eHoldResetSpeed, 0.0f).Get());
    // With neither hold nor fall only the peak's release remains, 61740 samples; the tail is the
    // longer of the two.
    EXPECT_EQ(61740, meter.GetTailLength());
    meter.SetInputParamValues(CMeterParams().With(CPeakMeter::eHoldResetSpeed, 0.001f).Get());
    // A very slow fall and a huge meter hold both cap at ten seconds, 441000 samples at 44.1 kHz.
    EXPECT_EQ(441000, meter.GetTailLength());
    meter.SetInputParamValues(CMeterParams().With(CPeakMeter::eMeterHold, 1e30f).Get());
    EXPECT_EQ(441000, meter.GetTailLength());
    // A meter with no sample rate reports no tail.
    EXPECT_EQ(0, CPeakMeter().GetTailLength());
}

TEST_F(PeakMeterTest, CloneCarriesTheWholeState)
{
    Feed(meter, 1.5f);
    Feed(meter, 0.2f, 100);
    std::unique_ptr<IFilter> clone(meter.Clone());
    CPeakMeter& copy = dynamic_cast<CPeakMeter&>(*clone);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Output(meter, i), Output(copy, i)) << i;
    EXPECT_EQ(meter.GetTailLength(), copy.GetTailLength());
    // Feeding only the copy lowers its peak alone, so the two hold separate state.
    Feed(copy, 0.0f, 44100);
    EXPECT_LT(Output(copy, 0), Output(meter, 0));
}

// The recorded results of the meter over a signal with every kind of sample, in blocks of changing
// size: every published value, envelope, hold counter, clip flag and maximum after every block,
// bit for bit. Holds faster versions of the block loop to exactly what it computed before.
struct CGoldenMeterCase
{
    const char* name;
    int channels;
    int stride;     // 1: a buffer per channel; 2: two channels interleaved
    int shortBy;    // the streams hold this many samples fewer than the block
    bool triggers;  // set 0 of the variations every block, toggling both triggers
    // Applied once before the first block.
    CMeterParams params;
    // Checksum recorded from a run of these settings.
    std::uint64_t expected;
};

// Runs a golden case: each channel gets its own golden signal, blocks cycle through eight sizes
// including 0, and every block is rebuilt in a fresh buffer in the case's layout before the
// outputs and both followers' per-channel state are summed.
std::uint64_t RunGoldenMeter(const CGoldenMeterCase& c)
{
    using DSP::Testing::CChecksum;
    using DSP::Testing::GoldenSignal;
    CPeakMeter meter(CPeakMeter::CConfiguration(c.channels, -60.0f, 0.0f, 0.0f));
    meter.Initialize(44100.0, true);
    meter.SetInputParamValues(c.params.Get());
    const int total = 12000;
    std::vector<std::vector<float>> signal;
    for (int ch = 0; ch < c.channels; ++ch)
        signal.push_back(GoldenSignal(total, 0x1234567u + 977u * ch));
    CDynamicParamsVariations sets(1, CPeakMeter::eParamCount);
    CChecksum sum;
    const int sizes[] = {0, 1, 7, 64, 333, 512, 1024, 5};
    int block = 0;
    for (int start = 0; start < total; ++block)
    {
        int n = sizes[block % 8];
        if (n > total - start)
            n = total - start;
        // The samples a stream holds, never negative; e.g. a block of 7 with shortBy 5 holds 2, a
        // block of 1 holds 0.
        const int held = n > c.shortBy ? n - c.shortBy : 0;
        // Each channel gets n + 1 floats, so even a block of 0 has a buffer.
        std::vector<float> buffer(std::size_t(c.channels) * (n + 1), 0.0f);
        std::vector<CAudioStream> records(c.channels);
        for (int ch = 0; ch < c.channels; ++ch)
        {
            for (int k = 0; k < n; ++k)
                buffer[c.stride == 1 ? std::size_t(ch) * (n + 1) + k : std::size_t(k) * c.channels + ch] =
                    signal[ch][start + k];
            records[ch].buffer = buffer.data();
            records[ch].offset = c.stride == 1 ? ch * (n + 1) : ch;
            // Size counts buffer elements, so an interleaved stream of held samples spans held x
            // stride.
            records[ch].size = held * c.stride;
            records[ch].stride = c.stride;
        }
        CAudioStreams in(c.channels, records.data(), false);
        CTestStreams none(0, n);
        for (int v = 0; v < CPeakMeter::eParamCount; ++v)
            sets.Get(0).SetValue(v, c.params.values[v]);
        // The clip trigger toggles every 3 blocks and the maximum trigger every 5, so resets land
        // on different blocks.
        sets.Get(0).SetValue(CPeakMeter::eClipReset, float((block / 3) % 2));
        sets.Get(0).SetValue(CPeakMeter::eMaxPeakReset, float((block / 5) % 2));
        // Only triggering cases pass the sets; the others keep the settings applied before the
        // first block.
        const CProcessContext context = {&in, &none.Get(), n, c.triggers ? &sets : nullptr, 0};
        meter.Process(context);
        meter.UpdateOutputs();
        for (int i = 0; i < meter.GetOutputParamValues().GetCount(); ++i)
            sum.Add(meter.GetOutputParamValues().GetValue(i));
        for (int ch = 0; ch < c.channels; ++ch)
        {
            sum.Add(meter.GetPeakFollower().GetEnvelope(ch));
            sum.Add(meter.GetPeakFollower().GetHoldCounter(ch));
            sum.Add(meter.GetPeakFollower().GetClipFlag(ch));
            sum.Add(meter.GetPeakFollower().GetMaximum(ch));
            sum.Add(meter.GetHoldFollower().GetEnvelope(ch));
            sum.Add(meter.GetHoldFollower().GetHoldCounter(ch));
        }
        start += n;
    }
    return sum.Get();
}

TEST(PeakMeterGoldenTest, MatchesTheRecordedResultsBitForBit)
{
    const CMeterParams fast = CMeterParams()
                                  .With(CPeakMeter::eAttack, 2.0f)
                                  .With(CPeakMeter::eHold, 1.0f)
                                  .With(CPeakMeter::eRelease, 1.0f)
                                  .With(CPeakMeter::eMeterHold, 5.0f)
                                  .With(CPeakMeter::eHoldResetSpeed, 60.0f);
    const CGoldenMeterCase cases[] = {
        {"defaults", 1, 1, 0, false, CMeterParams(), 10965515286855508047ull},
        {"fast", 1, 1, 0, false, fast, 12029272118043785244ull},
        {"interleaved pair, no fall", 2, 2, 0, false, CMeterParams(fast).With(CPeakMeter::eHoldResetSpeed, 0.0f),
         10199498475248631388ull},
        {"three channels", 3, 1, 0, true, fast, 8541877904070497224ull},
        {"short streams", 1, 1, 5, false, fast, 11538556952374144396ull},
        {"triggers every block", 1, 1, 0, true, CMeterParams().With(CPeakMeter::eRelease, 3.0f),
         2005346842497074580ull},
    };
    for (const CGoldenMeterCase& c : cases)
        EXPECT_EQ(c.expected, RunGoldenMeter(c)) << c.name;
}

// Everything a meter shows or carries to its next block, as bits.
std::vector<std::uint32_t> MeterState(CPeakMeter& meter)
{
    meter.UpdateOutputs();
    std::vector<float> values;
    for (int i = 0; i < meter.GetOutputParamValues().GetCount(); ++i)
        values.push_back(meter.GetOutputParamValues().GetValue(i));
    values.push_back(meter.GetPeakFollower().GetEnvelope(0));
    values.push_back(meter.GetPeakFollower().GetMaximum(0));
    values.push_back(meter.GetHoldFollower().GetEnvelope(0));
    std::vector<std::uint32_t> bits(values.size());
    // Comparing bits rather than floats tells 0 from -0 and makes NaN equal to itself.
    std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
    bits.push_back(std::uint32_t(meter.GetPeakFollower().GetHoldCounter(0)));
    bits.push_back(std::uint32_t(meter.GetHoldFollower().GetHoldCounter(0)));
    bits.push_back(meter.GetPeakFollower().GetClipFlag(0) ? 1u : 0u);
    return bits;
}

// Two meters with different settings over different signals with every kind of sample: the pair
// against each meter on its own, block by block, in the blocks it runs side by side and in those
// it hands to the meters one after the other.
TEST(PeakMeterPairTest, MatchesTwoMetersOnTheirOwnToTheBit)
{
    const CMeterParams fast = CMeterParams()
                                  .With(CPeakMeter::eAttack, 2.0f)
                                  .With(CPeakMeter::eHold, 1.0f)
                                  .With(CPeakMeter::eRelease, 1.0f)
                                  .With(CPeakMeter::eMeterHold, 5.0f)
                                  .With(CPeakMeter::eHoldResetSpeed, 60.0f);
    CPeakMeter pair[2];
    CPeakMeter alone[2];
    for (int c = 0; c < 2; ++c)
    {
        for (CPeakMeter* meter : {&pair[c], &alone[c]})
        {
            meter->Initialize(44100.0, true);
            // Meter 0 of each pair runs the defaults and meter 1 the fast settings.
            meter->SetInputParamValues(c == 0 ? CMeterParams().Get() : fast.Get());
        }
    }
    const int total = 6000;
    std::vector<float> signal[2] = {DSP::Testing::GoldenSignal(total, 0x2468aceu),
                                    DSP::Testing::GoldenSignal(total, 0x13579bdu)};
    // Long enough a silence for the fast release to fall through the smallest normal level.
    std::fill(signal[1].begin() + 2500, signal[1].begin() + 4800, 0.0f);
    // Blocks that pass sets hand both meters the fast settings.
    CDynamicParamsVariations sets(1, CPeakMeter::eParamCount);
    for (int v = 0; v < CPeakMeter::eParamCount; ++v)
        sets.Get(0).SetValue(v, fast.values[v]);
    // Block length, right channel's length, samples the right stream lacks, parameter sets.
    struct CBlock
    {
        int n;
        int rightN;
        int shortBy;
        bool withSets;
    };
    // Covers a single sample, an empty block, a right channel half as long as the left, a right
    // stream 7 samples short, and a block with sets.
    const CBlock blocks[] = {{64, 64, 0, false},   {1, 1, 0, false},  {333, 333, 0, false}, {0, 0, 0, false},
                             {64, 32, 0, false},   {50, 50, 7, false}, {20, 20, 0, true},    {512, 512, 0, false}};
    int start = 0;
    // Stops 1024 samples before the end, more than the longest block of 512, so every copy stays
    // inside the signal.
    for (int round = 0; start < total - 1024; ++round)
    {
        const CBlock& b = blocks[round % 8];
        const int n[2] = {b.n, b.rightN};
        // The right stream holds n - shortBy samples, e.g. 50 - 7 = 43, while its context still
        // says 50.
        const int held[2] = {n[0], n[1] - b.shortBy};
        CTestStreams in[2] = {CTestStreams(1, held[0]), CTestStreams(1, held[1])};
        for (int c = 0; c < 2; ++c)
            std::copy(signal[c].begin() + start, signal[c].begin() + start + held[c], in[c].Channel(0).begin());
        CTestStreams none(0, 0);
        const IParamsVariations* variations = b.withSets ? &sets : nullptr;
        const CProcessContext contexts[2] = {{&in[0].Get(), &none.Get(), n[0], variations, 0},
                                             {&in[1].Get(), &none.Get(), n[1], variations, 0}};
        {
            // Only the pair runs under the guard; the lone meters run outside it and must still
            // agree bit for bit.
            CDenormalsGuard denormals;
            CPeakMeter::ProcessFlushedPair(pair[0], pair[1], contexts[0], contexts[1]);
        }
        alone[0].Process(contexts[0]);
        alone[1].Process(contexts[1]);
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(MeterState(alone[c]), MeterState(pair[c])) << "block " << round << " channel " << c;
        // Both channels read from the same start; the right one simply takes fewer samples in some
        // blocks.
        start += b.n;
    }
}

// The kinds of signal of MeterSignal, and the golden signal's NaN, infinities, subnormals and
// overs ("broken").
std::vector<float> MeterTestSignal(const std::string& kind, int count, std::uint32_t seed)
{
    return kind == "broken" ? DSP::Testing::GoldenSignal(count, seed) : DSP::Testing::MeterSignal(kind, count, seed);
}

// Block sizes from 1 to 4096: every size up to 128, every 127th beyond (sizes of every remainder
// modulo the lanes and the vectors), and 4096; in a scrambled order, so that blocks of every size
// meet every state. (Every size up to 4096 would take minutes under the sanitizers.)
std::vector<int> EveryBlockSize()
{
    std::vector<int> sizes;
    // Every size from 1 to 128, then 255, 382 and on by 127 up to 4065: 159 sizes, and 4096 makes
    // 160.
    for (int n = 1; n <= 4096; n += (n < 128 ? 1 : 127))
        sizes.push_back(n);
    sizes.push_back(4096);
    std::vector<int> order(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i)
        order[i] = sizes[(i * 97) % sizes.size()];
    return order;
}

// A meter's running values against the same followers stepped sample by sample as the meter is
// defined: the peak follower, its maximum, then the hold follower on the peak's envelope.
struct CSampleBySample
{
    // Starts from copies of the meter's two followers, so settings and state match the meter's as
    // of construction.
    explicit CSampleBySample(const CPeakMeter& meter) : peak(meter.GetPeakFollower()), held(meter.GetHoldFollower()) {}

    void Run(const float* samples, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            peak.Process(samples + i);
            const float envelope = peak.GetEnvelope(0);
            // The hold follower takes the peak's envelope after each sample, in the order the
            // meter is defined.
            held.Process(&envelope);
        }
    }

    // Packs both followers' levels as bits together with their hold counters and clip flags.
    static std::vector<std::uint32_t> Bits(const Algorithm::TMemPeakEnvelopeFollower<float>& peak,
                                           const Algorithm::TPeakEnvelopeFollower<float>& held, int channel)
    {
        const float values[3] = {peak.GetEnvelope(channel), peak.GetMaximum(channel), held.GetEnvelope(channel)};
        std::vector<std::uint32_t> bits(3);
        std::memcpy(bits.data(), values, sizeof values);
        bits.push_back(std::uint32_t(peak.GetHoldCounter(channel)));
        bits.push_back(std::uint32_t(held.GetHoldCounter(channel)));
        bits.push_back(peak.GetClipFlag(channel) ? 1u : 0u);
        bits.push_back(held.GetClipFlag(channel) ? 1u : 0u);
        return bits;
    }
    std::vector<std::uint32_t> Bits() const { return Bits(peak, held, 0); }

    Algorithm::TMemPeakEnvelopeFollower<float> peak;
    Algorithm::TPeakEnvelopeFollower<float> held;
};

// The meter's block loops (one channel, and the stereo pair) against the step sample by sample,
// bit for bit after every block: every kind of signal, blocks of every size from 1 to 4096, the
// equalizer's settings and settings whose levels fall through the smallest normal float (the held
// value too, long after the peak has come to 0) or whose held value never falls, with the processor
// flushing subnormals (as while rendering) and not.
TEST(PeakMeterBlockTest, MatchesTheStepSampleBySampleOnEverySignalAndBlockSize)
{
    const char* const kinds[] = {"noise", "quiet noise", "music", "sine", "silence", "tail", "broken"};
    const struct
    {
        const char* name;
        CMeterParams params;
        double rate;
    } settings[] = {
        {"defaults", CMeterParams(), 48000.0},
        {"short", CMeterParams()
                      .With(CPeakMeter::eRelease, 1.0f)
                      .With(CPeakMeter::eMeterHold, 5.0f)
                      .With(CPeakMeter::eHoldResetSpeed, 60.0f),
         48000.0},
        {"no fall", CMeterParams().With(CPeakMeter::eMeterHold, 2.0f).With(CPeakMeter::eHoldResetSpeed, 0.0f), 48000.0},
        // At a low rate the held value falls through the smallest normal float within the signal,
        // long after the peak has.
        {"held falls alone",
         CMeterParams().With(CPeakMeter::eRelease, 1.0f).With(CPeakMeter::eMeterHold, 0.0f).With(CPeakMeter::eHoldResetSpeed, 60.0f),
         1000.0},
    };
    const std::vector<int> sizes = EveryBlockSize();
    int total = 0;
    // The signals are exactly as long as all the blocks together.
    for (int n : sizes)
        total += n;
    std::vector<std::vector<float>> signals[2];
    for (const char* kind : kinds)
    {
        signals[0].push_back(MeterTestSignal(kind, total, 0x1234567u));
        signals[1].push_back(MeterTestSignal(kind, total, 0x7654321u));
    }
    CTestStreams none(0, 0);
    for (const bool flushing : {true, false})
    {
        for (const auto& setting : settings)
        {
            for (std::size_t kind = 0; kind < std::size(kinds); ++kind)
            {
                // The pair's right channel meets another kind of signal than its left.
                const std::vector<float>* const signal[2] = {&signals[0][kind],
                                                             &signals[1][(kind + 3) % std::size(kinds)]};
                CPeakMeter mono, pair[2];
                for (CPeakMeter* meter : {&mono, &pair[0], &pair[1]})
                {
                    meter->Initialize(setting.rate, true);
                    meter->SetInputParamValues(setting.params.Get());
                }
                // Both references start from the mono meter, which has the same settings as each
                // meter of the pair.
                CSampleBySample expected[2] = {CSampleBySample(mono), CSampleBySample(mono)};
                int start = 0;
                for (std::size_t b = 0; b < sizes.size(); ++b)
                {
                    const int n = sizes[b];
                    CAudioStream records[2];
                    for (int c = 0; c < 2; ++c)
                    {
                        // The streams point straight into the signal at start, with no copy.
                        records[c].buffer = const_cast<float*>(signal[c]->data());
                        records[c].offset = start;
                        records[c].size = n;
                        records[c].stride = 1;
                    }
                    CAudioStreams in[2] = {CAudioStreams(1, &records[0], false), CAudioStreams(1, &records[1], false)};
                    const CProcessContext contexts[2] = {{&in[0], &none.Get(), n, nullptr, 0},
                                                         {&in[1], &none.Get(), n, nullptr, 0}};
                    {
                        // The guard is made only when flushing, and it covers the meters and the
                        // reference step alike, so all run in the same float mode.
                        std::unique_ptr<CDenormalsGuard> denormals(flushing ? new CDenormalsGuard : nullptr);
                        mono.ProcessBlock(in[0], none.Get(), n, nullptr);
                        CPeakMeter::ProcessFlushedPair(pair[0], pair[1], contexts[0], contexts[1]);
                        for (int c = 0; c < 2; ++c)
                            expected[c].Run(signal[c]->data() + start, n);
                    }
                    // Builds the failure message as a lambda, called only on the assertion's
                    // message path.
                    auto where = [&] {
                        return std::string(setting.name) + ", " + kinds[kind] + ", " +
                               (flushing ? "flushing" : "IEEE") + ", block " + std::to_string(b) + " of " +
                               std::to_string(n);
                    };
                    ASSERT_EQ(expected[0].Bits(),
                              CSampleBySample::Bits(mono.GetPeakFollower(), mono.GetHoldFollower(), 0))
                        << "one channel, " << where();
                    for (int c = 0; c < 2; ++c)
                    {
                        ASSERT_EQ(expected[c].Bits(),
                                  CSampleBySample::Bits(pair[c].GetPeakFollower(), pair[c].GetHoldFollower(), 0))
                            << "pair channel " << c << ", " << where();
                    }
                    start += n;
                }
            }
        }
    }
}

TEST_F(PeakMeterTest, ProcessingAllocatesNothing)
{
    CTestStreams in(1, 256, 0.7f);
    CTestStreams none(0, 256);
    CDynamicParamsVariations sets(1, CPeakMeter::eParamCount);
    for (int v = 0; v < CPeakMeter::eParamCount; ++v)
        sets.Get(0).SetValue(v, CMeterParams().values[v]);
    // Alternates with set 0's trigger of 0, so each block the clip trigger changes and a reset
    // runs.
    const CParamsValues params = CMeterParams().With(CPeakMeter::eClipReset, 1.0f).Get();
    const CProcessContext context = {&in.Get(), &none.Get(), 256, &sets, 0};
    Quarn::Testing::CAllocationCounter counter;
    for (int block = 0; block < 4; ++block)
    {
        meter.Process(context);
        meter.SetInputParamValues(params);
        meter.UpdateOutputs();
        meter.ProcessTail(context);
    }
    // Stops counting before the check.
    counter.Disarm();
    EXPECT_EQ(0u, counter.GetCount());
}

}  // namespace
}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
