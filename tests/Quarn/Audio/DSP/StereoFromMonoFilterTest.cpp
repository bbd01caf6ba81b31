/*
 * Tests TStereoFromMonoFilter, which runs two copies of a mono filter, left and right, as one
 * two-channel filter. Audio, parameter values and variations go to both channels. Published
 * outputs are joined left items first, with (L) and (R) added to the names, and the joined value,
 * curve, surface and flag views refer to the channels' own objects. Tail and latency are the
 * larger of the two channels, and the output data sync follows a channel that offers one. Clones
 * carry both channels' state, and the tests also cover missing or short stream vectors and
 * allocation on the audio path.
 */
#include "Quarn/Audio/DSP/StereoFromMonoFilter.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/DSP/BaseCoreDSPFilter.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/Filters/Gain.h"
#include "Quarn/Audio/DSP/StreamTestUtils.h"
#include "Quarn/Containers/PointersValueVector.h"
#include "Quarn/Math/ConstantBinaryFunction.h"
#include "Quarn/Math/ConstantFunction.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::eParamTypeFloat;
using Testing::CTestStreams;

// A mono block with one sample of memory and one of everything a filter can publish, so that
// the channels' independence and the index alignment of the joined outputs show:
// y[k] = gain * (x[k] + 0.5 * x[k - 1]). Outputs: "Peak" (largest |y| since the last update)
// and "Blocks"; string "State"; curve "Response" and surface "Map", both the gain.
class CEchoFilter : public CBaseCoreDSPFilter
{
public:
    // Starts with gain 1 and state silent. The static infos are shared by all instances, and Bind
    // points the curve and surface views at this object's own functions.
    CEchoFilter()
        : gain(1.0f), memory(0.0f), peak(0.0f), blocks(0), idles(0), lastVariations(nullptr), offersSync(false),
          outputValues(2), stringValues(&state), state("silent"), response(1.0f), map(1.0f), curveValues(1),
          surfaceValues(1), curveFlags(1), surfaceFlags(1)
    {
        static const CParamInfo inputs[] = {CParamInfo(eParamTypeFloat, 0.0f, 4.0f, 1.0f, "Gain", "x")};
        static const CParamInfo outputs[] = {CParamInfo(eParamTypeFloat, -60.0f, 0.0f, -60.0f, "Peak", "dB"),
                                             CParamInfo(eParamTypeFloat, 0.0f, 1000.0f, 0.0f, "Blocks")};
        static const DataModel::Objects::CCurveInfo curves[] = {DataModel::Objects::CCurveInfo("Response", "gain")};
        SetInputParamInfos(1, inputs);
        SetOutputParamInfos(2, outputs);
        SetOutputCurveInfos(1, curves);
        // Adds one string output, State, with default silent, and one surface, Map, by writing the
        // collections directly.
        outputStringInfos.SetSize(1, true);
        outputStringInfos.GetElement(0) = DataModel::Objects::CStringInfo("State", "", "silent");
        outputSurfaceInfos.SetSize(1, true);
        outputSurfaceInfos.GetElement(0) = DataModel::Objects::CSurfaceInfo("Map", "");
        Bind();
    }

    // lastVariations is not copied. The curve and surface views are rebuilt and bound again, so
    // the copy's views point at its own response and map; stringValues likewise points at the
    // copy's state.
    CEchoFilter(const CEchoFilter& source)
        : CBaseCoreDSPFilter(source), gain(source.gain), memory(source.memory), peak(source.peak),
          blocks(source.blocks), idles(source.idles), lastVariations(nullptr), offersSync(source.offersSync),
          outputValues(source.outputValues), stringValues(&state), state(source.state), response(source.response),
          map(source.map), curveValues(1), surfaceValues(1), curveFlags(source.curveFlags),
          surfaceFlags(source.surfaceFlags)
    {
        Bind();
    }

    IFilter* Clone() const override { return new CEchoFilter(*this); }
    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override
    {
        static const DataModel::Objects::CProductInfo info("Echo", "1.0", "", "one sample of memory");
        return info;
    }
    const IProcessInfo* GetProcessInfo() const override
    {
        static const CInputInfo input("Signal In", "mono source");
        static const COutputInfo output("Signal Out", "mono result");
        static const CProcessInfo info(1, 1, &input, &output);
        return &info;
    }
    // Values are taken only once a sample rate is set and only from a one-value vector, so before
    // Initialize the gain stays 1.
    void SetInputParamValues(const IConstParamsValues& values) override
    {
        if (sampleRate > 0.0 && values.GetCount() == 1)
            gain = values.GetValue(0);
    }
    // The sync is offered only after a test sets offersSync.
    IOutputDataSync* GetOutputDataSync() override { return offersSync ? &sync : nullptr; }
    const IConstParamsValues& GetOutputParamValues() const override { return outputValues; }
    const IConstStringValues& GetOutputStringValues() const override { return stringValues; }
    const IConstCurveValues& GetOutputCurveValues() const override { return curveValues; }
    IChangeFlags& GetOutputCurveChangeFlags() override { return curveFlags; }
    const IConstSurfaceValues& GetOutputSurfaceValues() const override { return surfaceValues; }
    IChangeFlags& GetOutputSurfaceChangeFlags() override { return surfaceFlags; }
    const ILegacyPresets& GetLegacyPresets() const override { return presets; }

    // These expose the protected base setters to the tests.
    void SetTail(int samples) { SetTailLength(samples); }
    void SetDelay(int samples) { SetLatency(samples); }

    float gain;
    float memory;
    float peak;
    int blocks;
    int idles;
    const IParamsVariations* lastVariations;
    bool offersSync;
    COutputDataSync sync;

protected:
    // Counts idle calls and clears the memory, so no echo follows an idle stretch.
    void ProcessIdle(int) override
    {
        ++idles;
        memory = 0.0f;
    }
    void ResetState() override { memory = 0.0f; }
    // Publishes the peak since the last update and the block count, then restarts the peak, so
    // each update covers only the blocks since the previous one.
    void UpdateOutputParamValues() override
    {
        outputValues.SetValue(0, peak);
        outputValues.SetValue(1, float(blocks));
        state = peak > 0.0f ? "sounding" : "silent";
        peak = 0.0f;
    }
    // Both flags are marked dirty only when the gain differs from the published constant, so a
    // reader sees one change per new gain.
    void UpdateOutputCurves() override
    {
        if (response.GetConstant() != gain)
        {
            response.SetConstant(gain);
            map.SetConstant(gain);
            curveFlags.GetElement(0).SetDirty();
            surfaceFlags.GetElement(0).SetDirty();
        }
    }
    // Copes with fewer streams than it expects: a missing input is silence, a missing output
    // leaves the result unwritten, and the memory advances either way.
    void ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int n,
                      const IParamsVariations* variations) override
    {
        ++blocks;
        lastVariations = variations;
        const IAudioStream* input = inputs.GetCount() > 0 ? &inputs.Get(0) : nullptr;
        IAudioStream* output = outputs.GetCount() > 0 ? &outputs.Get(0) : nullptr;
        const float* in = input != nullptr ? input->GetConstSamples() : nullptr;
        float* out = output != nullptr ? output->GetSamples() : nullptr;
        for (int k = 0; k < n; ++k)
        {
            // With stride 0, one sample serves every k. Otherwise, reads past the stream's sample
            // count are silence.
            const float x = in != nullptr && (input->GetStride() == 0 || k < input->GetSampleCount())
                                ? in[k * input->GetStride()]
                                : 0.0f;
            // For example, gain 1, x 0 and memory 1 give 0.5, the echo of an impulse one sample
            // later.
            const float y = gain * (x + 0.5f * memory);
            memory = x;
            if (std::fabs(y) > peak)
                peak = std::fabs(y);
            if (out != nullptr && k < output->GetSampleCount())
                out[k * output->GetStride()] = y;
        }
    }

private:
    // A single text that the filter replaces.
    class CStateText : public Containers::IConstValueVector<const char*>
    {
    public:
        // Holds the address of the filter's state pointer, so each GetValue reads whatever text
        // the filter currently points state at.
        explicit CStateText(const char* const* text) : text(text) {}
        int GetCount() const override { return 1; }
        const char* GetValue(int) const override { return *text; }

    private:
        const char* const* text;
    };

    // Must run after every construction, copies included, because the pointer vectors hold
    // addresses of members.
    void Bind()
    {
        curveValues.SetPointer(0, &response);
        surfaceValues.SetPointer(0, &map);
    }

    CParamsValues outputValues;
    CStateText stringValues;
    const char* state;
    Math::CConstantFunction response;
    Math::CConstantBinaryFunction map;
    Containers::TPointersValueVector<Math::IFunction> curveValues;
    Containers::TPointersValueVector<Math::IBinaryFunction> surfaceValues;
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> curveFlags;
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> surfaceFlags;
    CLegacyPresets presets;
};

typedef TStereoFromMonoFilter<CEchoFilter> CStereoEcho;

// Packs streams, sample count and variations into a CProcessContext, leaving its last field 0.
CProcessContext Context(const IAudioStreams* in, IAudioStreams* out, int n,
                        const IParamsVariations* variations = nullptr)
{
    return CProcessContext{in, out, n, variations, 0};
}

// Passes a one-value vector, the only form CEchoFilter::SetInputParamValues takes.
void SetGain(IFilter& filter, float value)
{
    filter.SetInputParamValues(CParamsValues(1, &value));
}

// A repeating pattern from -0.15 up to 0.21 in steps of 0.01 with period 37, so consecutive blocks
// differ.
float Ramp(int k)
{
    return 0.01f * float(k % 37) - 0.15f;
}

class StereoFromMonoFilterTest : public ::testing::Test
{
protected:
    // Initialize with reset true gives each channel a sample rate, which CEchoFilter needs before
    // it accepts a gain.
    void SetUp() override { stereo.Initialize(44100.0, true); }

    CStereoEcho stereo;
};

// The four params are each channel's two in order, left first, so right's Peak is index 2 and
// keeps the mono unit and default.
TEST_F(StereoFromMonoFilterTest, OutputsArePublishedPerChannelLeftItemsFirst)
{
    const IFilter& filter = stereo;
    const IFilter::IConstParamInfos& params = filter.GetOutputParamInfos();
    ASSERT_EQ(4, params.GetCount());
    const char* const paramNames[] = {"Peak (L)", "Blocks (L)", "Peak (R)", "Blocks (R)"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(paramNames[i], params.Get(i).GetName()) << i;
    EXPECT_STREQ("dB", params.Get(2).GetUnit());
    EXPECT_EQ(-60.0f, params.Get(2).GetDefault());

    ASSERT_EQ(2, filter.GetOutputStringInfos().GetCount());
    EXPECT_STREQ("State (L)", filter.GetOutputStringInfos().Get(0).GetName());
    EXPECT_STREQ("State (R)", filter.GetOutputStringInfos().Get(1).GetName());
    ASSERT_EQ(2, filter.GetOutputCurveInfos().GetCount());
    EXPECT_STREQ("Response (L)", filter.GetOutputCurveInfos().Get(0).GetName());
    EXPECT_STREQ("Response (R)", filter.GetOutputCurveInfos().Get(1).GetName());
    ASSERT_EQ(2, filter.GetOutputSurfaceInfos().GetCount());
    EXPECT_STREQ("Map (R)", filter.GetOutputSurfaceInfos().Get(1).GetName());

    EXPECT_EQ(4, filter.GetOutputParamValues().GetCount());
    EXPECT_EQ(2, filter.GetOutputStringValues().GetCount());
    EXPECT_EQ(2, filter.GetOutputCurveValues().GetCount());
    EXPECT_EQ(2, filter.GetOutputSurfaceValues().GetCount());
    EXPECT_EQ(2, stereo.GetOutputCurveChangeFlags().GetCount());
    EXPECT_EQ(2, stereo.GetOutputSurfaceChangeFlags().GetCount());

    // The editable views are the published collections.
    EXPECT_EQ(&stereo.EditOutputParamInfos(), &filter.GetOutputParamInfos());
    EXPECT_EQ(&stereo.EditOutputCurveInfos(), &filter.GetOutputCurveInfos());
}

// The input infos and presets are the left channel's own objects, not copies, and values set on
// the wrapper reach both channels.
TEST_F(StereoFromMonoFilterTest, SharesTheMonoInputParametersAndDescriptions)
{
    ASSERT_EQ(1, stereo.GetInputParamInfos().GetCount());
    EXPECT_STREQ("Gain", stereo.GetInputParamInfos().Get(0).GetName());
    EXPECT_EQ(&stereo.GetLeftFilter().GetInputParamInfos(), &stereo.GetInputParamInfos());
    EXPECT_STREQ("Echo", stereo.GetProductInfo().GetName());
    EXPECT_EQ(&stereo.GetLeftFilter().GetLegacyPresets(), &stereo.GetLegacyPresets());

    SetGain(stereo, 2.5f);
    EXPECT_EQ(2.5f, stereo.GetLeftFilter().gain);
    EXPECT_EQ(2.5f, stereo.GetRightFilter().gain);

    // Defaults return to both channels on a reset.
    stereo.Initialize(48000.0, false);
    // With reset false, the gain set earlier survives.
    EXPECT_EQ(2.5f, stereo.GetRightFilter().gain);
    stereo.Initialize(48000.0, true);
    EXPECT_EQ(1.0f, stereo.GetLeftFilter().gain);
    EXPECT_EQ(1.0f, stereo.GetRightFilter().gain);
    EXPECT_EQ(48000.0, stereo.GetRightFilter().GetSampleRate());

    // Editing the descriptions reaches the left channel only.
    dynamic_cast<DataModel::Objects::IParamInfo&>(stereo.EditInputParamInfos().Get(0)).SetName("Level");
    EXPECT_STREQ("Level", stereo.GetLeftFilter().GetInputParamInfos().Get(0).GetName());
    EXPECT_STREQ("Gain", stereo.GetRightFilter().GetInputParamInfos().Get(0).GetName());
}

// Every channel of the stereo description repeats the mono filter's first input and output
// description. CGain, with default descriptions, gives In and Out.
TEST_F(StereoFromMonoFilterTest, DescribesEveryChannelByTheMonoFirstChannel)
{
    const IProcessInfo* info = stereo.GetProcessInfo();
    ASSERT_NE(nullptr, info);
    ASSERT_EQ(2, info->GetInputInfos().GetCount());
    ASSERT_EQ(2, info->GetOutputInfos().GetCount());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_STREQ("Signal In", info->GetInputInfos().Get(i).GetName());
        EXPECT_STREQ("mono source", info->GetInputInfos().Get(i).GetComment());
        EXPECT_STREQ("Signal Out", info->GetOutputInfos().Get(i).GetName());
    }

    TStereoFromMonoFilter<Filters::CGain> gains;
    const IProcessInfo* gainInfo = gains.GetProcessInfo();
    ASSERT_EQ(2, gainInfo->GetInputInfos().GetCount());
    EXPECT_STREQ("In", gainInfo->GetInputInfos().Get(1).GetName());
    EXPECT_STREQ("Out", gainInfo->GetOutputInfos().Get(1).GetName());
}

// An impulse on the left gives 1, then 0.5, on the left, and zeros on the right that overwrite the
// 9 the outputs started with.
TEST_F(StereoFromMonoFilterTest, ChannelsAreIndependent)
{
    const int n = 64;
    CTestStreams in(2, n), out(2, n, 9.0f);
    in.Channel(0)[0] = 1.0f;  // an impulse on the left only
    stereo.Process(Context(&in.Get(), &out.Get(), n));
    EXPECT_EQ(1.0f, out.At(0, 0));
    EXPECT_EQ(0.5f, out.At(0, 1));
    for (int k = 0; k < n; ++k)
        ASSERT_EQ(0.0f, out.At(1, k)) << k;

    // The left memory does not reach the right channel in the next block either.
    in.Channel(0)[0] = 0.0f;
    // An impulse at the block's last sample leaves the left memory at 1, so the next block opens
    // with 0.5 on the left while the right stays 0.
    in.Channel(0)[n - 1] = 1.0f;
    stereo.Process(Context(&in.Get(), &out.Get(), n));
    CTestStreams next(2, n), nextOut(2, n);
    stereo.Process(Context(&next.Get(), &nextOut.Get(), n));
    EXPECT_EQ(0.5f, nextOut.At(0, 0));
    EXPECT_EQ(0.0f, nextOut.At(1, 0));
    EXPECT_EQ(0.0f, stereo.GetRightFilter().memory);

    // The meters follow their own channel.
    stereo.UpdateOutputs();
    // Over three blocks, the left peak is 1, from either impulse, and each channel counts 3
    // blocks.
    const IConstParamsValues& values = stereo.GetOutputParamValues();
    EXPECT_EQ(1.0f, values.GetValue(0));  // left peak
    EXPECT_EQ(0.0f, values.GetValue(2));  // right peak
    EXPECT_EQ(3.0f, values.GetValue(1));
    EXPECT_EQ(3.0f, values.GetValue(3));
    EXPECT_STREQ("sounding", stereo.GetOutputStringValues().GetValue(0));
    EXPECT_STREQ("silent", stereo.GetOutputStringValues().GetValue(1));
}

// Both channels fed the mono filter's input give its output bit for bit over three blocks, so the
// memory carried between blocks matches too.
TEST_F(StereoFromMonoFilterTest, EqualInputGivesWhatOneMonoFilterGives)
{
    const int n = 100;
    CEchoFilter mono;
    mono.Initialize(44100.0, true);
    SetGain(mono, 0.75f);
    SetGain(stereo, 0.75f);
    CTestStreams monoIn(1, n), monoOut(1, n), in(2, n), out(2, n);
    for (int block = 0; block < 3; ++block)
    {
        for (int k = 0; k < n; ++k)
            monoIn.Channel(0)[k] = in.Channel(0)[k] = in.Channel(1)[k] = Ramp(block * n + k);
        mono.Process(Context(&monoIn.Get(), &monoOut.Get(), n));
        stereo.Process(Context(&in.Get(), &out.Get(), n));
        EXPECT_EQ(monoOut.Channel(0), out.Channel(0)) << block;
        EXPECT_EQ(monoOut.Channel(0), out.Channel(1)) << block;
    }
}

// The same holds for CGain under a gain ramp: all three apply identical variations, so the outputs
// match exactly, differ from the input, and end at the same linear gain.
TEST(StereoGainTest, EqualInputGivesWhatOneGainGivesWhileRamping)
{
    const int n = 256;
    Filters::CGain mono;
    TStereoFromMonoFilter<Filters::CGain> stereo;
    mono.Initialize(44100.0, true);
    stereo.Initialize(44100.0, true);
    // A ramp from 0 dB down by 0.05 dB per sample: both channels receive the same variations.
    CDynamicParamsVariations variations(2, 1);
    variations.Get(0).SetValue(0, 0.0f);
    variations.Get(1).SetValue(0, -0.05f);
    CTestStreams monoIn(1, n), monoOut(1, n), in(2, n), out(2, n);
    monoIn.Fill(0, Ramp);
    in.Fill(0, Ramp);
    in.Fill(1, Ramp);
    mono.Process(Context(&monoIn.Get(), &monoOut.Get(), n, &variations));
    stereo.Process(Context(&in.Get(), &out.Get(), n, &variations));
    EXPECT_EQ(monoOut.Channel(0), out.Channel(0));
    EXPECT_EQ(monoOut.Channel(0), out.Channel(1));
    EXPECT_NE(in.Channel(0), out.Channel(0));
    EXPECT_FLOAT_EQ(mono.GetLinearGain(), stereo.GetRightFilter().GetLinearGain());
}

// The wrapper hands the caller's variations pointer itself to each channel.
TEST_F(StereoFromMonoFilterTest, BothChannelsSeeTheCallersVariations)
{
    CDynamicParamsVariations variations(1, 1);
    variations.Get(0).SetValue(0, 1.0f);
    CTestStreams in(2, 8), out(2, 8);
    stereo.Process(Context(&in.Get(), &out.Get(), 8, &variations));
    EXPECT_EQ(&variations, stereo.GetLeftFilter().lastVariations);
    EXPECT_EQ(&variations, stereo.GetRightFilter().lastVariations);
}

// Joined curve index 1 is the right channel's response function, and with gain 3 it returns 3 at
// any x.
TEST_F(StereoFromMonoFilterTest, OutputViewsAreIndexAlignedWithTheChannels)
{
    SetGain(stereo, 3.0f);
    stereo.UpdateOutputs();
    const IFilter::IConstCurveValues& curves = stereo.GetOutputCurveValues();
    EXPECT_EQ(&stereo.GetLeftFilter().GetOutputCurveValues().GetValue(0), &curves.GetValue(0));
    EXPECT_EQ(&stereo.GetRightFilter().GetOutputCurveValues().GetValue(0), &curves.GetValue(1));
    EXPECT_EQ(3.0f, curves.GetValue(1).GetValue(100.0f));
    EXPECT_EQ(&stereo.GetRightFilter().GetOutputSurfaceValues().GetValue(0),
              &stereo.GetOutputSurfaceValues().GetValue(1));

    // The reader clears flags through the joined view, and they are the channels' own.
    IFilter::IChangeFlags& flags = stereo.GetOutputCurveChangeFlags();
    EXPECT_TRUE(flags.Get(0).IsDirty());
    EXPECT_TRUE(flags.Get(1).IsDirty());
    flags.Get(1).ResetDirty();
    EXPECT_TRUE(stereo.GetLeftFilter().GetOutputCurveChangeFlags().Get(0).IsDirty());
    EXPECT_FALSE(stereo.GetRightFilter().GetOutputCurveChangeFlags().Get(0).IsDirty());
    EXPECT_TRUE(stereo.GetOutputSurfaceChangeFlags().Get(1).IsDirty());
    EXPECT_EQ(&stereo.GetLeftFilter().GetOutputSurfaceChangeFlags().Get(0),
              &stereo.GetOutputSurfaceChangeFlags().Get(0));
}

// The maximum is taken over the tails as set, so -5 on the right lets the left's 100 count again.
TEST_F(StereoFromMonoFilterTest, TailAndLatencyAreTheLargerChannels)
{
    stereo.GetLeftFilter().SetTail(100);
    stereo.GetRightFilter().SetDelay(12);
    EXPECT_EQ(100, stereo.GetTailLength());
    EXPECT_EQ(12, stereo.GetLatency());
    stereo.GetRightFilter().SetTail(130);
    EXPECT_EQ(130, stereo.GetTailLength());
    stereo.GetRightFilter().SetTail(-5);
    EXPECT_EQ(100, stereo.GetTailLength());
}

// Input 0.25 leaves the left memory at 0.25, so the first tail sample is 0.5 × 0.25 = 0.125. The
// right has no tail, so it idles in every tail block and its outputs are cleared.
TEST_F(StereoFromMonoFilterTest, TailRunsWhileEitherChannelHasTailLeft)
{
    stereo.GetLeftFilter().SetTail(100);  // the right channel has none
    const int n = 40;
    CTestStreams in(2, n, 0.25f), out(2, n);
    stereo.Process(Context(&in.Get(), &out.Get(), n));

    // ceil(100 / 40) = 3 blocks of tail on the left; the right idles from the first.
    for (int block = 0; block < 3; ++block)
    {
        CTestStreams tailOut(2, n, 7.0f);
        EXPECT_TRUE(stereo.ProcessTail(Context(&in.Get(), &tailOut.Get(), n))) << block;
        EXPECT_EQ(block + 1, stereo.GetRightFilter().idles);
        EXPECT_EQ(0.0f, tailOut.At(1, 0));  // idle outputs are cleared
        if (block == 0)
        {
            EXPECT_EQ(0.125f, tailOut.At(0, 0));  // the left memory of 0.25 rings out
        }
    }
    // Once the left's tail is spent, ProcessTail returns false, the left idles once, and its
    // output is cleared too.
    CTestStreams tailOut(2, n, 7.0f);
    EXPECT_FALSE(stereo.ProcessTail(Context(&in.Get(), &tailOut.Get(), n)));
    EXPECT_EQ(1, stereo.GetLeftFilter().idles);
    EXPECT_EQ(0.0f, tailOut.At(0, n - 1));
}

// No channel offers a sync by default. Once the right does, the wrapper's sync reads that
// channel's counter: due after the rate change, clear after Reset, and due again after 882 samples
// at 44100 / 50.
TEST_F(StereoFromMonoFilterTest, OutputDataSyncOnlyWhenAChannelHasOne)
{
    EXPECT_EQ(nullptr, stereo.GetOutputDataSync());

    stereo.GetRightFilter().offersSync = true;
    COutputDataSync& right = stereo.GetRightFilter().sync;
    right.SetRefreshRate(50.0);
    right.SetSampleRate(44100.0);
    IOutputDataSync* sync = stereo.GetOutputDataSync();
    ASSERT_NE(nullptr, sync);
    EXPECT_TRUE(sync->IsDue());
    sync->Reset();
    EXPECT_FALSE(sync->IsDue());
    right.AddSamples(882);
    EXPECT_TRUE(sync->IsDue());
}

// Impulses of ±1 at the last of four samples leave the memories at 1 and -1. The clone carries
// them, along with gain 2 and the joined names.
TEST_F(StereoFromMonoFilterTest, CloneCarriesTheChannelsStateIndependently)
{
    SetGain(stereo, 2.0f);
    CTestStreams in(2, 4), out(2, 4);
    in.Channel(0)[3] = 1.0f;
    in.Channel(1)[3] = -1.0f;
    stereo.Process(Context(&in.Get(), &out.Get(), 4));

    std::unique_ptr<IFilter> clone(stereo.Clone());
    CStereoEcho& copy = dynamic_cast<CStereoEcho&>(*clone);
    EXPECT_EQ(1.0f, copy.GetLeftFilter().memory);
    EXPECT_EQ(-1.0f, copy.GetRightFilter().memory);
    EXPECT_EQ(2.0f, copy.GetRightFilter().gain);
    ASSERT_EQ(4, clone->GetOutputParamInfos().GetCount());
    EXPECT_STREQ("Blocks (R)", clone->GetOutputParamInfos().Get(3).GetName());
    EXPECT_STREQ("Signal In", clone->GetProcessInfo()->GetInputInfos().Get(1).GetName());

    // The clone's views are over its own channels.
    clone->UpdateOutputs();
    EXPECT_EQ(&copy.GetRightFilter().GetOutputCurveValues().GetValue(0), &clone->GetOutputCurveValues().GetValue(1));
    EXPECT_EQ(&copy.GetLeftFilter().GetOutputCurveChangeFlags().Get(0), &clone->GetOutputCurveChangeFlags().Get(0));

    // With gain 0.5 in the clone, silence gives 0.5 × 0.5 × ±1 = ±0.25. The original, still at
    // gain 2, gives 2 × 0.5 × ±1 = ±1, so the clone shares no channel state with the original.
    CTestStreams silence(2, 4), cloneOut(2, 4), originalOut(2, 4);
    SetGain(*clone, 0.5f);
    EXPECT_EQ(2.0f, stereo.GetLeftFilter().gain);
    clone->Process(Context(&silence.Get(), &cloneOut.Get(), 4));
    EXPECT_EQ(0.25f, cloneOut.At(0, 0));
    EXPECT_EQ(-0.25f, cloneOut.At(1, 0));
    EXPECT_EQ(1.0f, stereo.GetLeftFilter().memory);  // untouched by the clone
    stereo.Process(Context(&silence.Get(), &originalOut.Get(), 4));
    EXPECT_EQ(1.0f, originalOut.At(0, 0));
    EXPECT_EQ(-1.0f, originalOut.At(1, 0));
}

// Hosts and bypass managers hand over whatever stream vectors they have: none, or fewer streams
// than the wrapper's channels. Nothing may be read or written out of range; a channel without
// streams skips its block as a mono filter would.
TEST_F(StereoFromMonoFilterTest, MissingOrShortStreamVectorsAreSafe)
{
    const int n = 16;
    struct Case
    {
        const char* what;
        int inputs;   // -1: no vector
        int outputs;  // -1: no vector
        int leftBlocks;
        int rightBlocks;
    };
    // With either vector missing, no channel runs its block. With both present, even empty, short
    // or longer ones, each channel runs once.
    const Case cases[] = {
        {"no inputs", -1, 2, 0, 0},    {"no outputs", 2, -1, 0, 0},  {"neither", -1, -1, 0, 0},
        {"empty vectors", 0, 0, 1, 1}, {"one input", 1, 2, 1, 1},    {"one output", 2, 1, 1, 1},
        {"one of each", 1, 1, 1, 1},   {"more streams", 3, 3, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CStereoEcho filter;
        filter.Initialize(44100.0, true);
        // Outputs start at 9 so untouched samples show. Inputs are 0.5, so a processed first
        // sample, at gain 1 with zero memory, is 0.5.
        CTestStreams in(c.inputs > 0 ? c.inputs : 0, n, 0.5f), out(c.outputs > 0 ? c.outputs : 0, n, 9.0f);
        const IAudioStreams* inputs = c.inputs >= 0 ? &in.Get() : nullptr;
        IAudioStreams* outputs = c.outputs >= 0 ? &out.Get() : nullptr;
        filter.Process(Context(inputs, outputs, n));
        EXPECT_EQ(c.leftBlocks, filter.GetLeftFilter().blocks);
        EXPECT_EQ(c.rightBlocks, filter.GetRightFilter().blocks);
        for (int channel = 0; channel < c.outputs && channel < 2; ++channel)
        {
            // A channel with both streams is processed; one without its input hears silence.
            const float expected = c.inputs < 0 ? 9.0f : (channel < c.inputs ? 0.5f : 0.0f);
            EXPECT_EQ(expected, out.At(channel, 0)) << channel;
        }
        if (c.outputs > 2)
        {
            EXPECT_EQ(9.0f, out.At(2, 0));  // streams past the wrapper's channels are left alone
        }

        // Both channels get a tail so ProcessTail has work; it reports output exactly when an
        // output vector is present.
        filter.GetLeftFilter().SetTail(n);
        filter.GetRightFilter().SetTail(n);
        const bool produced = filter.ProcessTail(Context(inputs, outputs, n));
        EXPECT_EQ(c.outputs >= 0, produced);
        filter.UpdateOutputs();
        // The joined params keep four entries whatever streams were given.
        EXPECT_EQ(4, filter.GetOutputParamValues().GetCount());
    }
}

// When the mono filter describes no channels, each channel gets empty stream vectors, so no caller
// sample is read or written, yet both channels run their blocks.
TEST_F(StereoFromMonoFilterTest, WithoutChannelsOfItsOwnEveryChannelGetsEmptyVectors)
{
    // A mono filter without audio channels (a meter-less analyser, say) gives a wrapper of none.
    class CSilentFilter : public CEchoFilter
    {
    public:
        IFilter* Clone() const override { return new CSilentFilter(*this); }
        const IProcessInfo* GetProcessInfo() const override
        {
            static const CProcessInfo none(0, 0);
            return &none;
        }
    };
    TStereoFromMonoFilter<CSilentFilter> filter;
    filter.Initialize(44100.0, true);
    EXPECT_EQ(0, filter.GetProcessInfo()->GetInputInfos().GetCount());
    EXPECT_EQ(0, filter.GetProcessInfo()->GetOutputInfos().GetCount());
    CTestStreams in(2, 8, 1.0f), out(2, 8, 9.0f);
    filter.Process(Context(&in.Get(), &out.Get(), 8));
    EXPECT_EQ(1, filter.GetLeftFilter().blocks);
    EXPECT_EQ(1, filter.GetRightFilter().blocks);
    EXPECT_EQ(9.0f, out.At(0, 0));
    EXPECT_EQ(9.0f, out.At(1, 0));

    // Nothing is read from the caller's vectors, so missing ones change nothing: every channel
    // still gets its empty vectors and runs its block and its tail.
    filter.Process(Context(nullptr, nullptr, 8));
    // Each channel has now run two blocks, the one with null vectors included.
    EXPECT_EQ(2, filter.GetLeftFilter().blocks);
    EXPECT_EQ(2, filter.GetRightFilter().blocks);
    // A tail on the right alone is enough for ProcessTail to report output.
    filter.GetRightFilter().SetTail(8);
    EXPECT_TRUE(filter.ProcessTail(Context(nullptr, nullptr, 8)));
}

// A channel filter may hand out another value vector each time it has updated its outputs.
TEST(StereoFromMonoOutputsTest, ValuesAreReadFromTheVectorsTheChannelsHandOutAfterAnUpdate)
{
    // Moves to another of three value buffers on each update, so the wrapper must ask each channel
    // for its vector again after every update.
    class CRotatingEcho : public CEchoFilter
    {
    public:
        CRotatingEcho() : buffers{CParamsValues(2), CParamsValues(2), CParamsValues(2)}, current(0) {}
        CRotatingEcho(const CRotatingEcho& source)
            : CEchoFilter(source), buffers{source.buffers[0], source.buffers[1], source.buffers[2]},
              current(source.current)
        {}
        IFilter* Clone() const override { return new CRotatingEcho(*this); }
        const IConstParamsValues& GetOutputParamValues() const override { return buffers[current]; }

    protected:
        void UpdateOutputParamValues() override
        {
            current = (current + 1) % 3;
            buffers[current].SetValue(0, peak);
            buffers[current].SetValue(1, float(blocks));
            peak = 0.0f;
        }

    private:
        CParamsValues buffers[3];
        int current;
    };

    TStereoFromMonoFilter<CRotatingEcho> filter;
    filter.Initialize(44100.0, true);
    CTestStreams in(2, 4), out(2, 4);
    in.Channel(0)[0] = 0.5f;
    in.Channel(1)[0] = -0.25f;
    filter.Process(Context(&in.Get(), &out.Get(), 4));
    filter.UpdateOutputs();
    // The left peak is 0.5 and the right peak is |-0.25| = 0.25, one block each, read from the
    // buffers the channels handed out after the update.
    const IConstParamsValues& values = filter.GetOutputParamValues();
    EXPECT_EQ(0.5f, values.GetValue(0));
    EXPECT_EQ(1.0f, values.GetValue(1));
    EXPECT_EQ(0.25f, values.GetValue(2));
    EXPECT_EQ(1.0f, values.GetValue(3));
}

// Each wrapper first runs every call once to warm up. Then four rounds of full, short,
// missing-input and missing-output calls, updates and queries must allocate nothing.
TEST(StereoFromMonoAllocationTest, AudioPathAllocatesNothingAfterTheFirstBlock)
{
    const int n = 128;
    CStereoEcho echo;
    TStereoFromMonoFilter<Filters::CGain> gains;
    IFilter* filters[] = {&echo, &gains};
    CDynamicParamsVariations variations(2, 1);
    variations.Get(0).SetValue(0, 1.0f);
    variations.Get(1).SetValue(0, 0.001f);
    CTestStreams in(2, n, 0.25f), out(2, n), shortIn(1, n), shortOut(1, n);
    const float value = 1.5f;
    const CParamsValues values(1, &value);
    for (IFilter* filter : filters)
    {
        filter->Initialize(44100.0, true);
        filter->Process(Context(&in.Get(), &out.Get(), n, &variations));
        filter->ProcessTail(Context(&in.Get(), &out.Get(), n, &variations));
        filter->UpdateOutputs();

        Quarn::Testing::CAllocationCounter counter;
        for (int block = 0; block < 4; ++block)
        {
            filter->SetInputParamValues(values);
            filter->Process(Context(&in.Get(), &out.Get(), n, &variations));
            filter->Process(Context(&shortIn.Get(), &shortOut.Get(), n, &variations));
            filter->Process(Context(nullptr, &out.Get(), n, &variations));
            filter->ProcessTail(Context(&in.Get(), &out.Get(), n, &variations));
            filter->ProcessTail(Context(&in.Get(), nullptr, n, &variations));
            filter->UpdateOutputs();
            filter->GetOutputParamValues().GetValue(0);
            filter->GetOutputDataSync();
        }
        EXPECT_EQ(0u, counter.GetCount());
    }
}

}  // namespace
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
