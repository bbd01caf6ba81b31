/*
 * Drives CBaseCoreDSPFilter through CProbeFilter, a test filter that appends a text entry to a
 * caller-supplied log for each hook it receives, so a test can check both the order of hook calls
 * and the samples written. Initialize is checked for its hook order and for restoring or keeping
 * parameter values. Process and ProcessTail are checked for the tail counter, silent tail input,
 * idle blocks, zeroed outputs, missing streams and negative sample counts. Further tests check
 * that processing restores the masked MXCSR bits, allocates nothing once warmed up, and that an
 * unconfigured or cloned probe reports the expected descriptions.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/DSP/BaseCoreDSPFilter.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/ProbeFilter.h"
#include "Quarn/Audio/DSP/StreamTestUtils.h"
#include "Quarn/Math/Function.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace {

using Testing::CProbeFilter;
using Testing::CTestStreams;
using ::testing::ElementsAre;

// Builds a context with the given streams and sample count; variations default to none and the
// last field is always 0 in these tests.
CProcessContext Context(IAudioStreams* inputs, IAudioStreams* outputs, int n,
                        const IParamsVariations* variations = nullptr)
{
    return CProcessContext{inputs, outputs, n, variations, 0};
}

// Each log entry carries the sample rate current at that hook, so "@48000" on the parameter entry
// shows the rate is set before the defaults 0.5 and -3 are sent, and state is reset only after
// both.
TEST(BaseCoreDSPFilterTest, InitializeWithResetSendsDefaultsBetweenRateChangeAndStateReset)
{
    CProbeFilter filter;
    std::vector<std::string> log;
    // The log is attached before Initialize so that every hook of the call is recorded.
    filter.SetLog(&log);
    filter.Initialize(48000.0, true);
    EXPECT_THAT(log, ElementsAre("OnSampleRateChanged(true)@48000", "SetInputParamValues(0.5,-3)@48000", "ResetState",
                                 "UpdateOutputParamValues", "UpdateOutputCurves"));
    EXPECT_EQ(48000.0, filter.GetSampleRate());
}

TEST(BaseCoreDSPFilterTest, InitializeWithoutResetKeepsParameterValues)
{
    CProbeFilter filter;
    filter.Initialize(44100.0, true);
    const float values[] = {0.25f, 1.0f};
    filter.SetInputParamValues(CParamsValues(2, values));
    std::vector<std::string> log;
    filter.SetLog(&log);
    // Without reset the defaults are not sent again, so the 0.25 set earlier survives the rate
    // change.
    filter.Initialize(48000.0, false);
    EXPECT_THAT(log, ElementsAre("OnSampleRateChanged(false)@48000", "ResetState", "UpdateOutputParamValues",
                                 "UpdateOutputCurves"));
    EXPECT_EQ(0.25f, filter.GetValue(0));
}

// One row of the tail table: the probe's tail length, the block size used for every call, and the
// expected return of each ProcessTail call in turn; name becomes the test-name suffix.
struct CTailCase
{
    const char* name;
    int tailLength;
    int blockSize;
    std::vector<bool> results;  // of consecutive ProcessTail calls after Process
};

class TailSequenceTest : public ::testing::TestWithParam<CTailCase>
{};

TEST_P(TailSequenceTest, ProcessesSilenceUntilTheTailIsUsedUpThenIdles)
{
    const CTailCase& c = GetParam();
    CProbeFilter filter(c.tailLength);
    filter.Initialize(44100.0, true);
    CTestStreams in(1, c.blockSize, 1.0f);
    CTestStreams out(1, c.blockSize, 5.0f);
    filter.Process(Context(&in.Get(), &out.Get(), c.blockSize));
    // Process restarts the tail, so counting begins from zero.
    EXPECT_EQ(0, filter.GetTailCounter());

    for (size_t call = 0; call < c.results.size(); ++call)
    {
        // Outputs are refilled with 5 before each call so that both a processed block and a zeroed
        // one are visible.
        out.Channel(0).assign(c.blockSize, 5.0f);
        const int blocksBefore = filter.blocks;
        EXPECT_EQ(c.results[call], filter.ProcessTail(Context(&in.Get(), &out.Get(), c.blockSize))) << call;
        // The counter grows by the block size on every call, even after ProcessTail starts
        // returning false; with 256-sample blocks the sixth call expects 1536.
        EXPECT_EQ(int64_t(c.blockSize) * int64_t(call + 1), filter.GetTailCounter()) << call;
        // A call returns true while the counter before it is below the tail: for 1000 and 256 the
        // counts 0, 256, 512 and 768 give true and 1024 gives false; 512 with 256 stops at the
        // third call; a tail of 1 is covered by the first block; tails of 0 or -5 never are;
        // 0-sample blocks never advance the counter, so they keep returning true.
        if (c.results[call])
        {
            EXPECT_EQ(blocksBefore + 1, filter.blocks);
            // An empty block has no sample to read.
            if (c.blockSize > 0)
            {
                // The probe writes input plus parameter 0, whose default is 0.5, so 0.5 shows the
                // tail was fed silence rather than the 1.0 held in the input streams.
                EXPECT_EQ(0.5f, out.At(0, 0)) << "silence in, parameter 0 added";
            }
        }
        else
        {
            // A false return skips the probe's block entirely and leaves zeros behind.
            EXPECT_EQ(blocksBefore, filter.blocks);
            EXPECT_EQ(std::vector<float>(c.blockSize, 0.0f), out.Channel(0)) << "outputs zeroed";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tails, TailSequenceTest,
    ::testing::Values(CTailCase{"Tail1000Blocks256", 1000, 256, {true, true, true, true, false, false}},
                      CTailCase{"NoTail", 0, 64, {false, false}}, CTailCase{"ExactFit", 512, 256, {true, true, false}},
                      CTailCase{"OneSample", 1, 512, {true, false}}, CTailCase{"NegativeTail", -5, 16, {false}},
                      CTailCase{"EmptyBlocks", 100, 0, {true, true, true}}),
    [](const ::testing::TestParamInfo<CTailCase>& info) { return info.param.name; });

// Built with tail 100 and two channels: the tail block reaches ProcessBlock with two channels of 8
// silent samples although the inputs hold 1.0, followed by PostProcess.
TEST(BaseCoreDSPFilterTest, TailFeedsSilenceShapedByTheProcessInformation)
{
    CProbeFilter filter(100, 2);
    filter.Initialize(44100.0, true);
    CTestStreams in(2, 8, 1.0f);
    CTestStreams out(2, 8);
    std::vector<std::string> log;
    filter.SetLog(&log);
    EXPECT_TRUE(filter.ProcessTail(Context(&in.Get(), &out.Get(), 8)));
    EXPECT_THAT(log, ElementsAre("ProcessBlock(2,8,silent)", "PostProcess(8)"));
}

// With tail 0 ProcessTail returns false, yet the first variation set, 0.75 and 2, is still applied
// before ProcessIdle; the second set's values never appear in the log.
TEST(BaseCoreDSPFilterTest, IdleBlocksStillReceiveParameterChanges)
{
    CProbeFilter filter(0);
    filter.Initialize(44100.0, true);
    CDynamicParamsVariations variations(2, 2);
    variations.Get(0).SetValue(0, 0.75f);
    variations.Get(0).SetValue(1, 2.0f);
    variations.Get(1).SetValue(0, 0.01f);
    variations.Get(1).SetValue(1, 0.0f);
    CTestStreams out(1, 32, 3.0f);
    std::vector<std::string> log;
    filter.SetLog(&log);
    // No inputs are given; the idle path zeroes the outputs that were prefilled with 3.
    EXPECT_FALSE(filter.ProcessTail(Context(nullptr, &out.Get(), 32, &variations)));
    EXPECT_THAT(log, ElementsAre("SetInputParamValues(0.75,2)@44100", "ProcessIdle(32)"));
    EXPECT_EQ(std::vector<float>(32, 0.0f), out.Channel(0));

    log.clear();
    // A variations object with no sets sends no parameter values, only the idle call.
    CDynamicParamsVariations none(0, 2);
    filter.ProcessTail(Context(nullptr, &out.Get(), 32, &none));
    EXPECT_THAT(log, ElementsAre("ProcessIdle(32)"));
}

// With no outputs the call returns false before any hook and leaves the counter at 0 instead of
// adding 16.
TEST(BaseCoreDSPFilterTest, ProcessTailWithoutOutputsDoesNothing)
{
    CProbeFilter filter(1000);
    filter.Initialize(44100.0, true);
    std::vector<std::string> log;
    filter.SetLog(&log);
    CTestStreams in(1, 16);
    EXPECT_FALSE(filter.ProcessTail(Context(&in.Get(), nullptr, 16)));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(0, filter.GetTailCounter());
}

// Each tail call without inputs still adds 16 to the counter; Process with either stream vector
// missing skips ProcessBlock, still runs PostProcess, and resets the counter from 32 to 0.
TEST(BaseCoreDSPFilterTest, ProcessWithoutStreamsSkipsTheBlockButRestartsTheTail)
{
    CProbeFilter filter(10);
    filter.Initialize(44100.0, true);
    CTestStreams out(1, 16);
    filter.ProcessTail(Context(nullptr, &out.Get(), 16));
    filter.ProcessTail(Context(nullptr, &out.Get(), 16));
    EXPECT_EQ(32, filter.GetTailCounter());

    std::vector<std::string> log;
    filter.SetLog(&log);
    filter.Process(Context(nullptr, &out.Get(), 16));
    // out's streams serve as inputs here so that only the outputs are missing.
    filter.Process(Context(&out.Get(), nullptr, 16));
    EXPECT_THAT(log, ElementsAre("PostProcess(16)", "PostProcess(16)"));
    EXPECT_EQ(0, filter.GetTailCounter());
}

// A count of -7 is handled as 0 samples: both hooks see an empty block, the outputs keep their
// 2.0, the counter stays at 0, and the tail call returns true because 0 is below the tail of 10.
TEST(BaseCoreDSPFilterTest, NegativeSampleCountsCountAsEmptyBlocks)
{
    CProbeFilter filter(10);
    filter.Initialize(44100.0, true);
    CTestStreams in(1, 4, 1.0f);
    CTestStreams out(1, 4, 2.0f);
    std::vector<std::string> log;
    filter.SetLog(&log);
    filter.Process(Context(&in.Get(), &out.Get(), -7));
    EXPECT_TRUE(filter.ProcessTail(Context(&in.Get(), &out.Get(), -7)));
    EXPECT_EQ(0, filter.GetTailCounter());
    EXPECT_THAT(
        log, ElementsAre("ProcessBlock(1,0,silent)", "PostProcess(0)", "ProcessBlock(1,0,silent)", "PostProcess(0)"));
    EXPECT_EQ(std::vector<float>(4, 2.0f), out.Channel(0));
}

// The probe's flushedWhileProcessing records the flush mode seen inside its block; the masked
// control bits must read the same before and after each call.
TEST(BaseCoreDSPFilterTest, DenormalsAreFlushedOnlyWhileProcessing)
{
    CProbeFilter filter(100);
    filter.Initialize(44100.0, true);
    CTestStreams in(1, 4);
    CTestStreams out(1, 4);
    const unsigned int before = _mm_getcsr() & 0x8040u;
    filter.Process(Context(&in.Get(), &out.Get(), 4));
    EXPECT_TRUE(filter.flushedWhileProcessing);
    EXPECT_EQ(before, _mm_getcsr() & 0x8040u);
    // Cleared so that the tail call has to set it again on its own.
    filter.flushedWhileProcessing = false;
    filter.ProcessTail(Context(&in.Get(), &out.Get(), 4));
    EXPECT_TRUE(filter.flushedWhileProcessing);
    EXPECT_EQ(before, _mm_getcsr() & 0x8040u);
}

// Tail 300 with 128-sample blocks: after the three Process calls reset the counter, the five tail
// calls start at 0, 128 and 256, which are processed, then 384 and 512, which are past the tail,
// so both the processing and the idle paths are counted.
TEST(BaseCoreDSPFilterTest, ProcessingAllocatesNothing)
{
    CProbeFilter filter(300, 2);
    filter.Initialize(44100.0, true);
    CTestStreams in(2, 128, 0.5f);
    CTestStreams out(2, 128);
    CDynamicParamsVariations variations(1, 2);
    variations.Get(0).SetValue(0, 0.1f);
    variations.Get(0).SetValue(1, 0.2f);
    // The first tail block builds the probe's shared descriptions; only later blocks count.
    filter.ProcessTail(Context(&in.Get(), &out.Get(), 128, &variations));
    // Created after the warm-up call, so only the calls in the loops below are counted.
    Quarn::Testing::CAllocationCounter allocations;
    for (int block = 0; block < 3; ++block)
        filter.Process(Context(&in.Get(), &out.Get(), 128, &variations));
    for (int block = 0; block < 5; ++block)
        filter.ProcessTail(Context(&in.Get(), &out.Get(), 128, &variations));
    EXPECT_EQ(0u, allocations.GetCount());
}

// A probe that was never initialized reports empty output vectors, no sync object, no latency and
// a sample rate of 0.
TEST(BaseCoreDSPFilterTest, BlocksWithoutOutputsReportNone)
{
    CProbeFilter filter;
    EXPECT_EQ(0, filter.GetOutputParamValues().GetCount());
    EXPECT_EQ(0, filter.GetOutputParamInfos().GetCount());
    EXPECT_EQ(0, filter.GetOutputStringValues().GetCount());
    EXPECT_EQ(0, filter.GetOutputStringInfos().GetCount());
    EXPECT_EQ(0, filter.GetOutputCurveValues().GetCount());
    EXPECT_EQ(0, filter.GetOutputCurveInfos().GetCount());
    EXPECT_EQ(0, filter.GetOutputCurveChangeFlags().GetCount());
    EXPECT_EQ(0, filter.GetOutputSurfaceValues().GetCount());
    EXPECT_EQ(0, filter.GetOutputSurfaceInfos().GetCount());
    EXPECT_EQ(0, filter.GetOutputSurfaceChangeFlags().GetCount());
    // A reader that indexes an empty curve or surface vector anyway reads a flat zero.
    EXPECT_EQ(0.0f, filter.GetOutputCurveValues().GetValue(0).GetValue(1000.0f));
    EXPECT_EQ(0.0f, filter.GetOutputSurfaceValues().GetValue(0).GetValue(1.0f, 2.0f));
    // A missing string reads as an empty string.
    EXPECT_STREQ("", filter.GetOutputStringValues().GetValue(0));
    EXPECT_EQ(0, filter.GetLegacyPresets().GetCount());
    EXPECT_EQ(0, filter.GetLegacyPresets().GetValuesPresetCount());
    EXPECT_EQ(nullptr, filter.GetOutputDataSync());
    EXPECT_EQ(0, filter.GetLatency());
    EXPECT_EQ(0.0, filter.GetSampleRate());
}

// A clone keeps the parameter descriptions, the tail length and the sample rate of its source.
TEST(BaseCoreDSPFilterTest, CopiesCarryDescriptionsAndState)
{
    CProbeFilter filter(77);
    filter.Initialize(96000.0, true);
    std::unique_ptr<IFilter> copy(filter.Clone());
    ASSERT_EQ(2, copy->GetInputParamInfos().GetCount());
    EXPECT_STREQ("Shift", copy->GetInputParamInfos().Get(1).GetName());
    EXPECT_EQ(-3.0f, copy->GetInputParamInfos().Get(1).GetDefault());
    EXPECT_EQ(77, copy->GetTailLength());
    EXPECT_EQ(96000.0, dynamic_cast<CProbeFilter&>(*copy).GetSampleRate());
    // The copy holds its own description objects rather than addresses into the source, and the
    // source keeps its two descriptions.
    EXPECT_NE(&filter.GetInputParamInfos().Get(0), &copy->GetInputParamInfos().Get(0));
    EXPECT_EQ(2, filter.EditInputParamInfos().GetCount());
}

}  // namespace
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
