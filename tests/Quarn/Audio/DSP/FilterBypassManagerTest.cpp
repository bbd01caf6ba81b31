/*
 * Tests CFilterBypassManager and CFilterBypassManagerBase, which run a filter over a block and
 * crossfade its output with the dry input when bypass is switched, moving a gain linearly by a
 * step derived from the sample rate and the fade time. The fixture sets the probe's parameter 0 to
 * 1, so the processed signal is input plus 1 and the output for silent input equals the gain of
 * each sample. Tests cover the fade length and its reversal, what ends a fade early or skips it,
 * idle and tail blocks while bypassed, missing streams or channels, and scratch buffers that stop
 * allocating or are shared between managers.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/DSP/FilterBypassManager.h"
#include "Quarn/Audio/DSP/ProbeFilter.h"
#include "Quarn/Audio/DSP/StreamTestUtils.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace {

using Testing::CProbeFilter;
using Testing::CTestStreams;

// A probe whose output is input + 1: fed with silence, the manager's output is its fade gain.
class BypassManagerTest : public ::testing::Test
{
protected:
    // The tail defaults to 0, so the probe idles once bypassed; a 10 ms fade at 44100 Hz gives a
    // step of 1/441, about 0.0022676.
    explicit BypassManagerTest(int tail = 0) : filter(tail)
    {
        filter.Initialize(44100.0, true);
        const float one[] = {1.0f, 0.0f};
        // Parameter 0 set to 1 makes the processed output input plus 1; parameter 1 is set to 0.
        filter.SetInputParamValues(CParamsValues(2, one));
        manager.SetSampleRate(44100.0);
        manager.SetFadeTime(10.0f);
    }

    // Outputs are prefilled with -9 so any sample the manager leaves unwritten stands out; each
    // call uses fresh streams of n samples.
    std::vector<float> Run(int n, float input = 0.0f)
    {
        CTestStreams in(1, n, input);
        CTestStreams out(1, n, -9.0f);
        const CProcessContext context = {&in.Get(), &out.Get(), n, nullptr, 0};
        manager.Process(filter, context);
        return out.Channel(0);
    }

    CProbeFilter filter;
    CFilterBypassManager manager;
};

TEST_F(BypassManagerTest, StartsProcessingAtFullGain)
{
    EXPECT_TRUE(manager.IsActive());
    EXPECT_FALSE(manager.IsFading());
    EXPECT_EQ(1.0f, manager.GetGain());
    EXPECT_FLOAT_EQ(0.0022675735f, manager.GetStep());
    // At full gain the output is the processed signal, 0 + 1.
    EXPECT_EQ(std::vector<float>(16, 1.0f), Run(16));
}

TEST_F(BypassManagerTest, TenMillisecondFadeTakes441Samples)
{
    manager.SetBypass(true);
    EXPECT_TRUE(manager.IsFading());
    // Sample k gets gain 1 - k/441, so sample 440 still carries 1/441 and sample 441 reaches 0.
    std::vector<float> out = Run(600);
    EXPECT_EQ(1.0f, out[0]);
    EXPECT_GT(out[440], 0.0f);
    for (int k = 441; k < 600; ++k)
        ASSERT_EQ(0.0f, out[k]) << "pure dry signal from sample 441, at " << k;
    EXPECT_EQ(0.0f, manager.GetGain());
    EXPECT_FALSE(manager.IsFading());

    // The fade back runs the same 441 samples, from 0 up to 1.
    manager.SetBypass(false);
    out = Run(600);
    EXPECT_EQ(0.0f, out[0]);
    EXPECT_LT(out[440], 1.0f);
    for (int k = 441; k < 600; ++k)
        ASSERT_EQ(1.0f, out[k]) << k;
    EXPECT_FALSE(manager.IsFading());
}

TEST_F(BypassManagerTest, FadeSpreadOverManySmallBlocksEndsAtTheSameSample)
{
    manager.SetBypass(true);
    std::vector<float> joined;
    // Twenty blocks of 32 cover 640 samples; the fade state carries across block borders, so the
    // gain still reaches 0 at sample 441.
    for (int block = 0; block < 20; ++block)
    {
        const std::vector<float> out = Run(32);
        joined.insert(joined.end(), out.begin(), out.end());
    }
    EXPECT_GT(joined[440], 0.0f);
    EXPECT_EQ(0.0f, joined[441]);
}

TEST_F(BypassManagerTest, ReversedFadeTurnsAroundWithoutAJump)
{
    manager.SetBypass(true);
    const std::vector<float> first = Run(100);
    // After 100 samples the gain is 1 - 100/441, about 0.773.
    EXPECT_NEAR(0.773f, manager.GetGain(), 0.001f);
    manager.SetBypass(false);
    const std::vector<float> second = Run(400);
    // The turned fade starts from the gain already reached, so the first new sample differs from
    // the last old one by about one step, and it then climbs back to 1 well within the 400
    // samples.
    EXPECT_NEAR(first.back(), second.front(), manager.GetStep() * 1.01f);
    EXPECT_GT(second[1], second[0]);
    EXPECT_EQ(1.0f, second.back());
    EXPECT_FALSE(manager.IsFading());
}

TEST_F(BypassManagerTest, SettingTheCurrentStateChangesNothing)
{
    // Asking for the state already in force keeps the step and starts no fade.
    const float step = manager.GetStep();
    manager.SetBypass(false);
    EXPECT_EQ(step, manager.GetStep());
    EXPECT_FALSE(manager.IsFading());
}

TEST_F(BypassManagerTest, SampleRateChangeEndsAFadeAtItsTarget)
{
    manager.SetBypass(true);
    Run(100);
    // Mid fade, at a gain near 0.773, a rate change jumps the gain straight to the fade's target,
    // 0, and stops fading.
    manager.SetSampleRate(48000.0);
    EXPECT_FALSE(manager.IsFading());
    EXPECT_EQ(0.0f, manager.GetGain());
    manager.SetFadeTime(10.0f);
    EXPECT_LT(manager.GetStep(), 0.0f);  // bypassed: the next fade goes towards processed
    manager.SetBypass(false);
    // Ten samples into the fade back, another rate change jumps the gain to 1.
    Run(10);
    manager.SetSampleRate(48000.0);
    EXPECT_EQ(1.0f, manager.GetGain());
}

TEST_F(BypassManagerTest, WithoutFadeTimeTheSwitchIsImmediate)
{
    // A manager given no fade time switches at once, so with bypass on the first block is already
    // the dry input 0.25.
    CFilterBypassManager immediate;
    immediate.SetSampleRate(44100.0);
    immediate.SetBypass(true);
    EXPECT_FALSE(immediate.IsFading());
    CTestStreams in(1, 8, 0.25f);
    CTestStreams out(1, 8);
    const CProcessContext context = {&in.Get(), &out.Get(), 8, nullptr, 0};
    immediate.Process(filter, context);
    EXPECT_EQ(std::vector<float>(8, 0.25f), out.Channel(0));
}

TEST_F(BypassManagerTest, InvalidRatesAndFadeTimesGiveImmediateSwitches)
{
    // A rate of 0, below 0 or NaN yields a step of 0 even with a 10 ms fade time; a step of 0
    // means an immediate switch, as the previous test shows.
    for (double rate : {0.0, -44100.0, std::nan("")})
    {
        CFilterBypassManager other;
        other.SetSampleRate(rate);
        other.SetFadeTime(10.0f);
        EXPECT_EQ(0.0f, other.GetStep()) << rate;
    }
    // The same holds for a fade time of 0, below 0, NaN or infinity.
    for (float ms : {0.0f, -5.0f, std::nanf(""), INFINITY})
    {
        manager.SetFadeTime(ms);
        EXPECT_EQ(0.0f, manager.GetStep()) << ms;
    }
}

TEST_F(BypassManagerTest, BypassedFilterWithoutTailIdlesAndOutputIsDry)
{
    manager.SetBypass(true);
    // 512 samples exceed the 441 of the fade.
    Run(512);  // fade out completes
    const int blocks = filter.blocks;
    std::vector<std::string> log;
    filter.SetLog(&log);
    // The output is the dry input 0.3, and the probe, having no tail, only receives ProcessIdle
    // instead of a block.
    EXPECT_EQ(std::vector<float>(64, 0.3f), Run(64, 0.3f));
    EXPECT_EQ(blocks, filter.blocks);  // tail 0: idles without processing
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("ProcessIdle(64)", log.back());
}

TEST_F(BypassManagerTest, ProcessTailWhileBypassedWritesSilence)
{
    manager.SetBypass(true);
    Run(512);
    CTestStreams in(1, 32, 0.7f);
    CTestStreams out(1, 32, 4.0f);
    const CProcessContext context = {&in.Get(), &out.Get(), 32, nullptr, 0};
    // Fully bypassed, the tail call returns false and overwrites the 4.0 prefill with silence.
    EXPECT_FALSE(manager.ProcessTail(filter, context));
    EXPECT_EQ(std::vector<float>(32, 0.0f), out.Channel(0));
}

// The fade has begun at gain 1, but the tail output is still zeros because the dry side is silence
// and the probe's tail is over; the fade still advances.
TEST_F(BypassManagerTest, ProcessTailWhileFadingFadesFromSilence)
{
    manager.SetBypass(true);
    CTestStreams out(1, 16, 4.0f);
    const CProcessContext context = {nullptr, &out.Get(), 16, nullptr, 0};
    manager.ProcessTail(filter, context);  // the probe's tail is over: scratch cleared
    EXPECT_EQ(std::vector<float>(16, 0.0f), out.Channel(0));
    EXPECT_TRUE(manager.IsFading());
    EXPECT_LT(manager.GetGain(), 1.0f);
}

TEST_F(BypassManagerTest, MissingStreamVectorsAreSafe)
{
    manager.SetBypass(true);
    CTestStreams out(1, 64, 4.0f);
    const CProcessContext noInputs = {nullptr, &out.Get(), 64, nullptr, 0};
    manager.Process(filter, noInputs);  // fading from silence
    // Missing inputs are read as silence: the processed output 0 + 1 at the first sample's gain of
    // 1.
    EXPECT_FLOAT_EQ(1.0f, out.At(0, 0));
    const float gain = manager.GetGain();
    const CProcessContext noOutputs = {&out.Get(), nullptr, 64, nullptr, 0};
    manager.Process(filter, noOutputs);
    EXPECT_EQ(gain, manager.GetGain());  // nothing written, the fade waits
    // Only completion is checked for these last two calls.
    manager.ProcessTail(filter, noOutputs);
    const CProcessContext nothing = {nullptr, nullptr, 64, nullptr, 0};
    manager.Process(filter, nothing);
}

// With a one-channel probe only output channel 0 is faded, 0.5 + 1 at gain 1; channel 1 keeps its
// 8.0.
TEST_F(BypassManagerTest, MoreOutputChannelsThanTheFilterHasAreLeftAlone)
{
    manager.SetBypass(true);
    CTestStreams in(2, 16, 0.5f);
    CTestStreams out(2, 16, 8.0f);
    const CProcessContext context = {&in.Get(), &out.Get(), 16, nullptr, 0};
    manager.Process(filter, context);
    EXPECT_FLOAT_EQ(1.5f, out.At(0, 0));
    EXPECT_EQ(std::vector<float>(16, 8.0f), out.Channel(1));
}

TEST(BypassManagerChannelsTest, StereoFilterGivenOneStreamStaysWithinIt)
{
    // This probe keeps parameter 0 at its default 0.5.
    CProbeFilter stereo(0, 2);
    stereo.Initialize(44100.0, true);
    CFilterBypassManager manager;
    manager.SetSampleRate(44100.0);
    manager.SetFadeTime(10.0f);
    manager.SetBypass(true);
    CTestStreams in(1, 32, 0.25f);
    CTestStreams out(1, 32);
    const CProcessContext context = {&in.Get(), &out.Get(), 32, nullptr, 0};
    manager.Process(stereo, context);  // fading: scratch has two channels, the fade uses one
    // 0.25 + 0.5 at the first sample's gain of 1.
    EXPECT_FLOAT_EQ(0.75f, out.At(0, 0));
    manager.ProcessTail(stereo, context);
    // Ends the fade at its target: bypassed and not fading, so the next block is the dry 0.25.
    manager.SetSampleRate(44100.0);  // bypassed, not fading
    manager.Process(stereo, context);
    EXPECT_EQ(std::vector<float>(32, 0.25f), out.Channel(0));
    manager.ProcessTail(stereo, context);
    // The bypassed tail writes silence into the single output stream.
    EXPECT_EQ(std::vector<float>(32, 0.0f), out.Channel(0));
}

// The warm-up grows the scratch to 1024 samples; the loop then mixes block sizes up to 1024 with
// bypass switches (on for 1024, 0 and 1000, off for 7), and none of these may allocate.
TEST_F(BypassManagerTest, ScratchBuffersStopAllocatingOnceTheyFitTheLargestBlock)
{
    manager.SetBypass(true);
    Run(256);
    Run(1024);  // a larger block than any before grows the scratch once
    manager.SetBypass(false);
    CTestStreams in(1, 1024, 0.1f);
    CTestStreams out(1, 1024);
    // Created after the warm-up so only the loop is counted.
    Quarn::Testing::CAllocationCounter allocations;
    for (int n : {1024, 7, 0, 1000})
    {
        const CProcessContext context = {&in.Get(), &out.Get(), n, nullptr, 0};
        manager.SetBypass(n % 2 == 0);
        manager.Process(filter, context);
        manager.ProcessTail(filter, context);
    }
    EXPECT_EQ(0u, allocations.GetCount());
}

TEST(SharedBypassScratchTest, ManagersUsedOneAfterAnotherShareBuffers)
{
    // Both managers are handed this one stream vector as their scratch.
    CDynamicAudioStreams scratch;
    CFilterBypassManagerBase first(&scratch);
    CFilterBypassManagerBase second(&scratch);
    CProbeFilter filter;
    filter.Initialize(44100.0, true);
    for (CFilterBypassManagerBase* manager : {&first, &second})
    {
        manager->SetSampleRate(44100.0);
        // A 60 ms fade, 2646 samples at 44100 Hz, keeps both managers fading across the 128-sample
        // block.
        manager->SetFadeTime(60.0f);
        manager->SetBypass(true);
    }
    CTestStreams in(1, 128, 0.0f);
    CTestStreams out(1, 128);
    const CProcessContext context = {&in.Get(), &out.Get(), 128, nullptr, 0};
    first.Process(filter, context);
    second.Process(filter, context);
    // After both managers ran, the shared scratch has one channel of 128 samples, matching the
    // probe and the block.
    EXPECT_EQ(1, scratch.GetCount());
    EXPECT_EQ(128, scratch.Get(0).GetSampleCount());
    // With the same settings and input, both managers reach the same gain.
    EXPECT_FLOAT_EQ(first.GetGain(), second.GetGain());
}

TEST(BypassManagerWithoutScratchTest, SwitchesAtOnce)
{
    // With a null scratch pointer the switch happens at once despite the 10 ms fade time: the
    // first block is dry, and the tail call returns false and writes silence.
    CFilterBypassManagerBase manager(nullptr);
    CProbeFilter filter;
    filter.Initialize(44100.0, true);
    manager.SetSampleRate(44100.0);
    manager.SetFadeTime(10.0f);
    manager.SetBypass(true);
    CTestStreams in(1, 8, 0.25f);
    CTestStreams out(1, 8);
    const CProcessContext context = {&in.Get(), &out.Get(), 8, nullptr, 0};
    manager.Process(filter, context);
    EXPECT_EQ(std::vector<float>(8, 0.25f), out.Channel(0));
    EXPECT_FALSE(manager.ProcessTail(filter, context));
    EXPECT_EQ(std::vector<float>(8, 0.0f), out.Channel(0));
}

}  // namespace
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
