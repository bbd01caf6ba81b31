#pragma once

#include "Quarn/Audio/DSP/AudioStream.h"
#include "Quarn/Containers/Vector.h"

// Stream vectors (one stream per channel) and the whole-vector operations blocks use to copy,
// cross-fade, ramp and clear audio. Nothing here allocates or locks.
//
// The sample count passed to the operations bounds their loops. A stream is never read or
// written past its own sample count: a stream with a stride of 0 (one repeated float) has no
// such limit, an input shorter than the block reads as silence beyond its end, and an output
// shorter than the block is left alone beyond its end.

namespace Quarn {
namespace Audio {
namespace DSP {

using IAudioStreams = Containers::IVector<IAudioStream>;
using IConstAudioStreams = Containers::IConstVector<IAudioStream>;

// A view of an array of stream records.
class CAudioStreams : public IAudioStreams
{
public:
    // The count is 0 when the array is null. When owned, the array was made with new[].
    CAudioStreams(int count, CAudioStream* streams, bool owned);
    ~CAudioStreams() override;
    CAudioStreams(const CAudioStreams&) = delete;
    CAudioStreams& operator=(const CAudioStreams&) = delete;

    int GetCount() const override;
    // No range check.
    const IAudioStream& Get(int index) const override;
    IAudioStream& Get(int index) override;

private:
    CAudioStream* streams;
    bool owned;
    int count;
};

// One stream seen as a vector of one; every index gives that stream.
class CAudioStreamToStreams : public IAudioStreams
{
public:
    // The count is 0 when the stream is null.
    CAudioStreamToStreams(IAudioStream* stream, bool owned);
    ~CAudioStreamToStreams() override;
    CAudioStreamToStreams(const CAudioStreamToStreams&) = delete;
    CAudioStreamToStreams& operator=(const CAudioStreamToStreams&) = delete;

    int GetCount() const override;
    const IAudioStream& Get(int index) const override;
    IAudioStream& Get(int index) override;

private:
    IAudioStream* stream;
    bool owned;
    int count;
};

// Silence of a given length: reads 0.0 at every sample, cannot be written.
class CEmptyStream : public IAudioStream
{
public:
    explicit CEmptyStream(int sampleCount);

    const float* GetConstSamples() const override;
    float* GetSamples() override;  // null
    int GetSampleCount() const override;
    int GetStride() const override;  // 0

private:
    float zero;
    int sampleCount;
};

// Silent input of a given shape: every channel is the same silent stream.
class CEmptyStreams : public IAudioStreams
{
public:
    CEmptyStreams(int channelCount, int sampleCount);

    int GetCount() const override;
    const IAudioStream& Get(int index) const override;
    IAudioStream& Get(int index) override;

private:
    int channelCount;
    CEmptyStream stream;
};

// Copies n samples; a null input gives silence, a null output or an in-place copy (same samples
// and stride) does nothing.
void CopyStream(const IAudioStream& input, IAudioStream& output, int sampleCount);

// Copies the first min(input count, output count) channels; further outputs are left alone.
void CopyStreams(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount);

// outputs = first + (second - first) * g, with g starting at gain for every channel and moving
// by step per sample, clamped to [0, 1]. gain receives the value reached at the end of the last
// channel. Returns true while the fade has reached neither 0 nor 1.
bool CrossfadeStreams(const IAudioStreams& first, const IAudioStreams& second, IAudioStreams& outputs, int sampleCount,
                      float& gain, float step);

// outputs = inputs * g with the same ramp as CrossfadeStreams; may work in place.
bool CopyStreamsWithGainRamp(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount, float& gain,
                             float step);

// Zeroes every writable stream over its own sample count.
void ClearStreams(IAudioStreams& streams);

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
