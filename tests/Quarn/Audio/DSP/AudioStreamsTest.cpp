/*
 * Unit tests for audio stream records and the helpers that copy, crossfade, ramp and clear whole
 * collections of them, plus CDynamicAudioStream's resizing. View builds CAudioStream records by
 * hand over plain arrays, so a test can set any offset, size and stride, including the zero and
 * negative strides the helpers must tolerate. Multichannel cases use CTestStreams through Get,
 * Channel and At. Each test pins one rule with small worked numbers, and the allocation counter
 * shows that the stream operations, and resizing within capacity, allocate nothing.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/DSP/AudioStreams.h"
#include "Quarn/Audio/DSP/DynamicAudioStream.h"
#include "Quarn/Audio/DSP/StreamTestUtils.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace {

using Testing::CTestStreams;

// Sets the public fields directly rather than through any setter, so odd combinations reach the
// helpers unchanged.
CAudioStream View(float* buffer, int offset, int size, int stride)
{
    CAudioStream stream;
    stream.buffer = buffer;
    stream.offset = offset;
    stream.size = size;
    stream.stride = stride;
    return stream;
}

TEST(AudioStreamTest, DefaultRecordIsEmptyMonoView)
{
    CAudioStream stream;
    EXPECT_EQ(nullptr, stream.GetConstSamples());
    EXPECT_EQ(nullptr, stream.GetSamples());
    EXPECT_EQ(0, stream.GetSampleCount());
    EXPECT_EQ(1, stream.GetStride());
}

TEST(AudioStreamTest, InterleavedChannelReadsEverySecondFloatFromOffset)
{
    float interleaved[8] = {0, 10, 1, 11, 2, 12, 3, 13};
    // Size counts floats of the buffer, not samples: 8 floats at stride 2 make 4 samples, and
    // offset 1 starts on the second channel, so the copy reads floats 1, 3, 5 and 7.
    CAudioStream right = View(interleaved, 1, 8, 2);
    EXPECT_EQ(4, right.GetSampleCount());
    EXPECT_EQ(interleaved + 1, right.GetConstSamples());

    float mono[4] = {};
    CAudioStream out = View(mono, 0, 4, 1);
    CopyStream(right, out, 4);
    EXPECT_EQ((std::vector<float>{10, 11, 12, 13}), std::vector<float>(mono, mono + 4));
}

TEST(AudioStreamTest, StrideZeroSourceRepeatsItsSingleFloat)
{
    float value = 0.25f;
    // With stride 0 the one float is read at every position, so a single-float record serves as a
    // constant source for a 6-sample copy.
    CAudioStream single = View(&value, 0, 1, 0);
    EXPECT_EQ(1, single.GetSampleCount());

    std::vector<float> target(6, -1.0f);
    CAudioStream out = View(target.data(), 0, 6, 1);
    CopyStream(single, out, 6);
    EXPECT_EQ(std::vector<float>(6, 0.25f), target);
}

TEST(AudioStreamTest, OwnedRecordFreesItsBufferAndCopiesNeverOwn)
{
    // The owner is on the heap so that deleting it runs its destructor while the copy is still
    // alive; the copy shares the pointer with owned false.
    CAudioStream* owner = new CAudioStream;
    owner->buffer = new float[4]();
    owner->size = 4;
    owner->owned = true;
    CAudioStream copy(*owner);
    EXPECT_FALSE(copy.owned);
    EXPECT_EQ(owner->buffer, copy.buffer);
    delete owner;  // frees the buffer once; the copy's destruction must not free it again
}

TEST(CopyStreamTest, NullReadPointerWritesZeros)
{
    CAudioStream empty;
    std::vector<float> target(5, 3.0f);
    CAudioStream out = View(target.data(), 0, 5, 1);
    // A default record has no read pointer, so the copy must overwrite the target's 3.0 with zeros
    // rather than leave it.
    CopyStream(empty, out, 5);
    EXPECT_EQ(std::vector<float>(5, 0.0f), target);
}

TEST(CopyStreamTest, UnwritableOutputIsSkipped)
{
    float source[3] = {1, 2, 3};
    CAudioStream in = View(source, 0, 3, 1);
    // CEmptyStream reads a zero and offers no write pointer; reading that zero afterwards shows
    // the copy wrote nothing through it.
    CEmptyStream silentSink(3);
    CopyStream(in, silentSink, 3);  // no write pointer: nothing happens
    EXPECT_EQ(0.0f, *silentSink.GetConstSamples());
}

TEST(CopyStreamTest, SameSamplesAndStrideIsInPlace)
{
    float buffer[3] = {1, 2, 3};
    // Two records over the same floats with the same stride: the values must come through
    // unchanged.
    CAudioStream a = View(buffer, 0, 3, 1);
    CAudioStream b = View(buffer, 0, 3, 1);
    CopyStream(a, b, 3);
    EXPECT_EQ((std::vector<float>{1, 2, 3}), std::vector<float>(buffer, buffer + 3));
}

TEST(CopyStreamTest, NeverReadsOrWritesPastAStreamsEnd)
{
    // Buffers one float larger than the streams, with a sentinel behind each.
    std::vector<float> source = {1, 2, 3, 99};
    // Each buffer holds its stream plus a sentinel. For a block of 100, source samples 3 to 5 read
    // as silence, writing stops at the output's sixth sample, and the 77 behind it survives.
    std::vector<float> target = {-1, -1, -1, -1, -1, -1, 77};
    CAudioStream in = View(source.data(), 0, 3, 1);
    CAudioStream out = View(target.data(), 0, 6, 1);
    CopyStream(in, out, 100);  // a block longer than both streams
    EXPECT_EQ((std::vector<float>{1, 2, 3, 0, 0, 0, 77}), target);

    CAudioStream shortOut = View(target.data(), 0, 2, 1);
    target.assign(7, -1.0f);
    // An output of 2 samples takes only the first two of the three, leaving the rest of the buffer
    // at -1.
    CopyStream(in, shortOut, 3);
    EXPECT_EQ((std::vector<float>{1, 2, -1, -1, -1, -1, -1}), target);
}

TEST(CopyStreamsTest, CopiesCommonChannelsOnly)
{
    // One input channel against two output channels: only channel 0 is copied and channel 1 keeps
    // its 9.0.
    CTestStreams in(1, 4, 0.5f);
    CTestStreams out(2, 4, 9.0f);
    CopyStreams(in.Get(), out.Get(), 4);
    EXPECT_EQ(std::vector<float>(4, 0.5f), out.Channel(0));
    EXPECT_EQ(std::vector<float>(4, 9.0f), out.Channel(1));
}

TEST(CopyStreamsTest, NegativeOrZeroCountWritesNothing)
{
    CTestStreams in(1, 4, 0.5f);
    CTestStreams out(1, 4, 9.0f);
    // A count of 0 and a negative count both leave the output's 9.0 in place.
    CopyStreams(in.Get(), out.Get(), 0);
    CopyStreams(in.Get(), out.Get(), -3);
    EXPECT_EQ(std::vector<float>(4, 9.0f), out.Channel(0));
}

// One row per fade; the instantiation's lambda turns name into the test's suffix.
struct CFadeCase
{
    const char* name;
    float gain;
    float step;
    int samples;
    float expectedGain;
    bool expectedRunning;
};

class CrossfadeRampTest : public ::testing::TestWithParam<CFadeCase>
{};

TEST_P(CrossfadeRampTest, GainMovesByStepClampedToUnitRange)
{
    const CFadeCase& c = GetParam();
    CTestStreams first(1, c.samples, 1.0f);
    CTestStreams second(1, c.samples, 3.0f);
    CTestStreams out(1, c.samples);
    float gain = c.gain;
    // In the rows, false comes only where the gain ended clamped at 0 or 1; a gain still between
    // the bounds, a zero step or an empty block returns true.
    const bool running = CrossfadeStreams(first.Get(), second.Get(), out.Get(), c.samples, gain, c.step);
    EXPECT_FLOAT_EQ(c.expectedGain, gain);
    EXPECT_EQ(c.expectedRunning, running);

    // Sample k uses the clamped g0 + k * step, computed the same way.
    float g = c.gain;
    for (int k = 0; k < c.samples; ++k)
    {
        // The expected sample is (second - first) * g + first, here 2g + 1, compared exactly, so
        // it repeats the function's arithmetic. In HalfWay sample 3 mixes at g of about 0.3,
        // giving about 1.6.
        EXPECT_EQ((3.0f - 1.0f) * g + 1.0f, out.At(0, k)) << "sample " << k;
        // The clamp follows each step, so UpToProcessed reaches 1 after 10 steps and holds it for
        // the last 10 samples.
        g = std::min(1.0f, g + c.step);
        g = std::max(0.0f, g);
    }
}

INSTANTIATE_TEST_SUITE_P(Fades, CrossfadeRampTest,
                         ::testing::Values(CFadeCase{"UpToProcessed", 0.0f, 0.1f, 20, 1.0f, false},
                                           CFadeCase{"DownToDry", 1.0f, -0.25f, 8, 0.0f, false},
                                           CFadeCase{"HalfWay", 0.0f, 0.1f, 5, 0.5f, true},
                                           CFadeCase{"Holding", 0.4f, 0.0f, 5, 0.4f, true},
                                           CFadeCase{"NoSamples", 0.3f, 0.1f, 0, 0.3f, true}),
                         [](const ::testing::TestParamInfo<CFadeCase>& info) { return info.param.name; });

TEST(CrossfadeStreamsTest, FirstAtZeroGainSecondFromSampleTen)
{
    CTestStreams first(1, 20, 1.0f);
    CTestStreams second(1, 20, 3.0f);
    CTestStreams out(1, 20);
    float gain = 0.0f;
    // Sample 0 mixes at gain 0 and gives the first stream's 1.0; from sample 10 the gain has
    // clamped to 1, so every sample is the second's 3.0.
    EXPECT_FALSE(CrossfadeStreams(first.Get(), second.Get(), out.Get(), 20, gain, 0.1f));
    EXPECT_EQ(1.0f, out.At(0, 0));
    for (int k = 10; k < 20; ++k)
        EXPECT_EQ(3.0f, out.At(0, k)) << k;
    EXPECT_EQ(1.0f, gain);
}

TEST(CrossfadeStreamsTest, EveryChannelStartsFromTheSameGain)
{
    CTestStreams first(2, 4, 0.0f);
    CTestStreams second(2, 4, 1.0f);
    CTestStreams out(2, 4);
    float gain = 0.2f;
    // Both channels ramp from the same 0.2, and the gain advances once per sample, not per
    // channel: 0.2 + 4 * 0.1 = 0.6, where advancing per channel would reach 1.0.
    EXPECT_TRUE(CrossfadeStreams(first.Get(), second.Get(), out.Get(), 4, gain, 0.1f));
    EXPECT_EQ(out.Channel(0), out.Channel(1));
    EXPECT_FLOAT_EQ(0.2f, out.At(1, 0));
    EXPECT_FLOAT_EQ(0.6f, gain);
}

TEST(CrossfadeStreamsTest, NoCommonChannelKeepsGain)
{
    CTestStreams first(0, 4);
    CTestStreams second(1, 4);
    CTestStreams out(1, 4, 5.0f);
    float gain = 0.5f;
    // With no channel in common nothing is mixed: the output keeps 5.0 and the gain stays at 0.5.
    EXPECT_TRUE(CrossfadeStreams(first.Get(), second.Get(), out.Get(), 4, gain, 0.1f));
    EXPECT_EQ(0.5f, gain);
    EXPECT_EQ(std::vector<float>(4, 5.0f), out.Channel(0));
}

TEST(CrossfadeStreamsTest, ShortStreamsReadSilenceAndGainStillRunsTheWholeBlock)
{
    CTestStreams first(1, 2, 1.0f);
    CTestStreams second(1, 4, 3.0f);
    CTestStreams out(1, 3, -1.0f);
    float gain = 0.0f;
    // The block of 10 is longer than all three streams, yet the gain still moves 10 steps, from 0
    // to 1. At output sample 2 the gain is 0.2 and the first stream has ended, so (3 - 0) * 0.2 +
    // 0 = 0.6.
    CrossfadeStreams(first.Get(), second.Get(), out.Get(), 10, gain, 0.1f);
    EXPECT_FLOAT_EQ(1.0f, gain);
    EXPECT_FLOAT_EQ(1.0f, out.At(0, 0));
    EXPECT_FLOAT_EQ(0.2f * 3.0f, out.At(0, 2));  // first stream ended: its side is silence
}

TEST(CrossfadeStreamsTest, NonFiniteSamplesStayInTheirOwnSample)
{
    CTestStreams first(1, 4, 1.0f);
    CTestStreams second(1, 4, 2.0f);
    first.Channel(0)[1] = std::numeric_limits<float>::quiet_NaN();
    second.Channel(0)[2] = std::numeric_limits<float>::infinity();
    CTestStreams out(1, 4);
    float gain = 0.5f;
    // With step 0 and gain 0.5 the clean samples are 1.5; the NaN and infinity must appear only at
    // their own samples 1 and 2, with samples 0 and 3 still 1.5.
    CrossfadeStreams(first.Get(), second.Get(), out.Get(), 4, gain, 0.0f);
    EXPECT_FLOAT_EQ(1.5f, out.At(0, 0));
    EXPECT_TRUE(std::isnan(out.At(0, 1)));
    EXPECT_TRUE(std::isinf(out.At(0, 2)));
    EXPECT_FLOAT_EQ(1.5f, out.At(0, 3));
    EXPECT_EQ(0.5f, gain);
}

TEST(CopyStreamsWithGainRampTest, FallsToExactlyZeroAndStaysThere)
{
    CTestStreams in(1, 8, 2.0f);
    CTestStreams out(1, 8);
    float gain = 1.0f;
    // Three samples from gain 1 at step -0.25 leave 0.25, still running.
    EXPECT_TRUE(CopyStreamsWithGainRamp(in.Get(), out.Get(), 3, gain, -0.25f));
    EXPECT_FLOAT_EQ(0.25f, gain);
    // The second call writes 2 * 0.25 = 0.5 at sample 0, then the gain clamps at exactly 0 and
    // stays there, every later sample is exactly 0, and the call returns false.
    EXPECT_FALSE(CopyStreamsWithGainRamp(in.Get(), out.Get(), 8, gain, -0.25f));
    EXPECT_EQ(0.0f, gain);
    EXPECT_FLOAT_EQ(0.5f, out.At(0, 0));
    for (int k = 1; k < 8; ++k)
        EXPECT_EQ(0.0f, out.At(0, k)) << k;
}

TEST(CopyStreamsWithGainRampTest, WorksInPlace)
{
    CTestStreams io(1, 4, 1.0f);
    float gain = 0.0f;
    // In place from gain 0 at step 0.25, the samples of 1.0 become 0, 0.25, 0.5 and 0.75; the gain
    // ends clamped at 1, so the call returns false.
    EXPECT_FALSE(CopyStreamsWithGainRamp(io.Get(), io.Get(), 4, gain, 0.25f));
    EXPECT_EQ((std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}), io.Channel(0));
    EXPECT_EQ(1.0f, gain);
}

TEST(EmptyStreamsTest, ReportsShapeAndReadsSilence)
{
    // Every stream of CEmptyStreams reports the given length at stride 0, reads a zero and has no
    // write pointer; a negative count gives no streams.
    CEmptyStreams silence(2, 64);
    ASSERT_EQ(2, silence.GetCount());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(64, silence.Get(i).GetSampleCount());
        EXPECT_EQ(0, silence.Get(i).GetStride());
        EXPECT_EQ(0.0f, *silence.Get(i).GetConstSamples());
        EXPECT_EQ(nullptr, silence.Get(i).GetSamples());
    }
    EXPECT_EQ(0, CEmptyStreams(-1, 10).GetCount());
}

TEST(AudioStreamToStreamsTest, OneStreamAtEveryIndex)
{
    float buffer[2] = {};
    CAudioStream stream = View(buffer, 0, 2, 1);
    // The single record is returned at any index, even 5, past its count of 1; a null pointer
    // gives a count of 0.
    CAudioStreamToStreams one(&stream, false);
    EXPECT_EQ(1, one.GetCount());
    EXPECT_EQ(&stream, &one.Get(0));
    EXPECT_EQ(&stream, &one.Get(5));
    EXPECT_EQ(0, CAudioStreamToStreams(nullptr, false).GetCount());
}

TEST(AudioStreamsTest, NullArrayHasNoStreams)
{
    // A null array gives no streams even though 4 were asked for.
    CAudioStreams none(4, nullptr, true);
    EXPECT_EQ(0, none.GetCount());
}

TEST(ClearStreamsTest, ZeroesEachStreamOverItsOwnLength)
{
    CTestStreams streams(2, 3, 7.0f);
    streams.Channel(1).assign(3, 5.0f);
    // Each channel is zeroed over its own length, whatever value it held.
    ClearStreams(streams.Get());
    EXPECT_EQ(std::vector<float>(3, 0.0f), streams.Channel(0));
    EXPECT_EQ(std::vector<float>(3, 0.0f), streams.Channel(1));

    CTestStreams none(0, 0);
    // No channels, unwritable streams and a zero-sample dynamic stream must all pass through
    // without writing or failing.
    ClearStreams(none.Get());

    CEmptyStreams unwritable(2, 8);
    ClearStreams(unwritable);  // no write pointer: skipped

    CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream> dynamic(1);
    ClearStreams(dynamic);  // 0 samples: nothing written
    EXPECT_EQ(0, dynamic.Get(0).GetSampleCount());
}

// Each stride clears exactly its own samples: a plain buffer from its offset on, one channel of an
// interleaved buffer, a single repeated float; a negative -0.0 becomes +0.0 like any other value.
TEST(ClearStreamsTest, ClearsOnlyTheStreamsOwnSamplesWhateverTheStride)
{
    std::vector<float> plain(9, 3.0f);
    plain[4] = -0.0f;
    std::vector<float> interleaved(10, 4.0f);
    std::vector<float> single(3, 5.0f);
    std::vector<float> negative(4, 6.0f);
    // Plain: offset 2, 6 floats, so indices 2 to 7. Interleaved: offset 1, 9 floats at stride 2
    // makes 4 samples, so indices 1, 3, 5 and 7, leaving 9. Single: stride 0 covers index 1 only.
    // Negative: 4 / -1 is -4 samples, so nothing.
    CAudioStream records[4] = {View(plain.data(), 2, 6, 1), View(interleaved.data(), 1, 9, 2),
                               View(single.data(), 1, 1, 0), View(negative.data(), 3, 4, -1)};
    CAudioStreams streams(4, records, false);
    ClearStreams(streams);
    EXPECT_EQ((std::vector<float>{3, 3, 0, 0, 0, 0, 0, 0, 3}), plain);
    // Checked with signbit because -0.0 compares equal to 0.0.
    EXPECT_FALSE(std::signbit(plain[4]));
    EXPECT_EQ((std::vector<float>{4, 0, 4, 0, 4, 0, 4, 0, 4, 4}), interleaved);
    EXPECT_EQ((std::vector<float>{5, 0, 5}), single);
    EXPECT_EQ((std::vector<float>{6, 6, 6, 6}), negative);  // no samples: size / stride is negative
}

TEST(StreamOperationsTest, AllocateNothing)
{
    CTestStreams a(2, 256, 1.0f);
    CTestStreams b(2, 256, 2.0f);
    CTestStreams out(2, 256);
    float gain = 0.0f;
    // Armed after the buffers exist, so only what the operations themselves allocate is counted;
    // the CEmptyStreams built below must allocate nothing either.
    Quarn::Testing::CAllocationCounter allocations;
    CopyStreams(a.Get(), out.Get(), 256);
    CrossfadeStreams(a.Get(), b.Get(), out.Get(), 256, gain, 0.01f);
    CopyStreamsWithGainRamp(a.Get(), out.Get(), 256, gain, -0.01f);
    ClearStreams(out.Get());
    CEmptyStreams silence(2, 256);
    CopyStreams(silence, out.Get(), 256);
    EXPECT_EQ(0u, allocations.GetCount());
}

// CDynamicAudioStream

TEST(DynamicAudioStreamTest, NewStreamIsEmptyMono)
{
    CDynamicAudioStream stream;
    EXPECT_EQ(nullptr, stream.GetSamples());
    EXPECT_EQ(0, stream.GetSampleCount());
    EXPECT_EQ(1, stream.GetStride());
    EXPECT_EQ(0, stream.GetCapacity());
}

TEST(DynamicAudioStreamTest, SetSampleCountGrowsKeepingSamplesAndNeverShrinks)
{
    CDynamicAudioStream stream;
    stream.SetSampleCount(4);
    for (int k = 0; k < 4; ++k)
        stream.GetSamples()[k] = float(k + 1);
    // Growing past capacity 4 takes the larger of the request and capacity + 1, here 5, and keeps
    // the first 4 samples.
    stream.SetSampleCount(5);  // step rule: max(5, 4 + 1)
    EXPECT_EQ(5, stream.GetCapacity());
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), std::vector<float>(stream.GetSamples(), stream.GetSamples() + 4));
    // Shrinking the count keeps capacity 5.
    stream.SetSampleCount(1);
    EXPECT_EQ(5, stream.GetCapacity());
    EXPECT_EQ(1, stream.GetSampleCount());

    // Armed once capacity is 5, so growing back to 5 and shrinking to 3 must reuse the buffer.
    Quarn::Testing::CAllocationCounter allocations;
    stream.SetSampleCount(5);
    stream.SetSampleCount(3);
    EXPECT_EQ(0u, allocations.GetCount());
    // A negative count is taken as 0.
    stream.SetSampleCount(-2);
    EXPECT_EQ(0, stream.GetSampleCount());
}

TEST(DynamicAudioStreamTest, AssignCopiesSamplesAndFollowsTheStepRule)
{
    CDynamicAudioStream source;
    source.SetSampleCount(3);
    source.GetSamples()[0] = 1.0f;
    source.GetSamples()[1] = 2.0f;
    source.GetSamples()[2] = 3.0f;

    CDynamicAudioStream target;
    target.SetSampleCount(10);
    // Assigning from a source of 3 samples reallocates only when 3 is below capacity - 1: for
    // capacity 10 the buffer becomes exactly 3.
    target = source;  // 3 < 10 - 1: shrinks to exactly 3
    EXPECT_EQ(3, target.GetCapacity());
    EXPECT_EQ(3, target.GetSampleCount());
    EXPECT_EQ(2.0f, target.GetSamples()[1]);

    CDynamicAudioStream small;
    small.SetSampleCount(4);
    // With capacity 4 the limit is 3, and 3 is not below it, so the buffer of 4 stays.
    small = source;  // 3 is not below 4 - 1: keeps 4
    EXPECT_EQ(4, small.GetCapacity());

    CDynamicAudioStream empty;
    // The empty source has a null buffer, so nothing is copied and the count becomes 0.
    small = empty;  // nothing to copy from a null buffer
    EXPECT_EQ(0, small.GetSampleCount());
}

}  // namespace
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
