/*
 * Implements the stream vectors and the block operations over them. Each operation reads a
 * channel's pointer, stride and reach once. It then runs a tight loop over the samples that every
 * stream involved can address, followed by a tail loop that reads silence past an input's end and
 * skips writes past an output's end. The crossfade and the ramp start every channel at the same
 * gain, so all channels follow one ramp. Outputs without writable samples are never touched.
 */
#include "Quarn/Audio/DSP/AudioStreams.h"

#include <algorithm>
#include <cstddef>

namespace Quarn {
namespace Audio {
namespace DSP {

namespace {

// The one zero that a null input's reader points at, so the tight loops need no null check.
const float kSilence = 0.0f;

int Min(int a, int b)
{
    return a < b ? a : b;
}

// How many of n samples can be addressed in the stream: all of them for a single repeated float
// (stride 0), else no more than the stream holds.
int Reach(const IAudioStream& stream, int sampleCount)
{
    if (stream.GetStride() == 0)
        return sampleCount;
    const int available = stream.GetSampleCount();
    // A stream of 64 samples in a 128-sample block reaches 64, and a stream reporting 0 or fewer
    // reaches none.
    return available <= 0 ? 0 : Min(available, sampleCount);
}

// One channel's read side, fetched once before the sample loop. A stream without samples reads
// as silence.
struct CReader
{
    CReader(const IAudioStream& stream, int sampleCount)
        : samples(stream.GetConstSamples()), stride(stream.GetStride()), reach(0)
    {
        // A null input becomes the shared zero at stride 0, reachable over the whole block, so it
        // behaves as a silent stream.
        if (samples == nullptr)
        {
            samples = &kSilence;
            stride = 0;
            reach = sampleCount;
        }
        else
        {
            reach = Reach(stream, sampleCount);
        }
    }

    // Silence beyond the stream's end.
    float At(int k) const { return k < reach ? samples[std::ptrdiff_t(k) * stride] : 0.0f; }

    const float* samples;
    int stride;
    int reach;
};

// The clamp is applied after each step: gain 0.98 with step 0.05 gives exactly 1.0 and stays there
// for the rest of the block.
float NextGain(float gain, float step)
{
    gain += step;
    if (gain > 1.0f)
        gain = 1.0f;
    if (gain < 0.0f)
        gain = 0.0f;
    return gain;
}

// Runs the ramp over n samples and returns the gain reached, writing only where the output can be
// written.
float CrossfadeChannel(const IAudioStream& firstStream, const IAudioStream& secondStream, IAudioStream& output,
                       int sampleCount, float gain, float step)
{
    const CReader first(firstStream, sampleCount);
    const CReader second(secondStream, sampleCount);
    float* out = output.GetSamples();
    const int outStride = output.GetStride();
    const int outReach = out != nullptr ? Reach(output, sampleCount) : 0;
    // The tight loop runs only where both inputs and the output are addressable: inputs of 64 and
    // 128 samples into a 128-sample output make common 64.
    const int common = Min(Min(first.reach, second.reach), outReach);

    float g = gain;
    int k = 0;
    for (; k < common; ++k)
    {
        const float a = first.samples[std::ptrdiff_t(k) * first.stride];
        const float b = second.samples[std::ptrdiff_t(k) * second.stride];
        // At g 0 the output is the first input, and at g 1 it is the second.
        out[std::ptrdiff_t(k) * outStride] = (b - a) * g + a;
        g = NextGain(g, step);
    }
    // Past the common span the gain still advances on every sample, so the gain returned matches a
    // full block whether or not the output takes the sample.
    for (; k < sampleCount; ++k)
    {
        if (k < outReach)
        {
            const float a = first.At(k);
            out[std::ptrdiff_t(k) * outStride] = (second.At(k) - a) * g + a;
        }
        g = NextGain(g, step);
    }
    return g;
}

float RampChannel(const IAudioStream& inputStream, IAudioStream& output, int sampleCount, float gain, float step)
{
    const CReader input(inputStream, sampleCount);
    float* out = output.GetSamples();
    const int outStride = output.GetStride();
    const int outReach = out != nullptr ? Reach(output, sampleCount) : 0;
    const int common = Min(input.reach, outReach);

    float g = gain;
    int k = 0;
    for (; k < common; ++k)
    {
        out[std::ptrdiff_t(k) * outStride] = g * input.samples[std::ptrdiff_t(k) * input.stride];
        g = NextGain(g, step);
    }
    // Past the input's end the output gets zeros, because silence times any gain is zero, and the
    // gain keeps moving.
    for (; k < sampleCount; ++k)
    {
        if (k < outReach)
            out[std::ptrdiff_t(k) * outStride] = 0.0f;
        g = NextGain(g, step);
    }
    return g;
}

}  // namespace

// CAudioStreams

CAudioStreams::CAudioStreams(int count, CAudioStream* streams, bool owned)
    : streams(streams), owned(owned), count(streams != nullptr && count > 0 ? count : 0)
{}

CAudioStreams::~CAudioStreams()
{
    if (owned && streams != nullptr)
        delete[] streams;
    streams = nullptr;
}

int CAudioStreams::GetCount() const
{
    return count;
}

const IAudioStream& CAudioStreams::Get(int index) const
{
    return streams[index];
}

IAudioStream& CAudioStreams::Get(int index)
{
    return streams[index];
}

// CEmptyStream and CEmptyStreams

CEmptyStream::CEmptyStream(int sampleCount) : zero(0.0f), sampleCount(sampleCount) {}

const float* CEmptyStream::GetConstSamples() const
{
    return &zero;
}

float* CEmptyStream::GetSamples()
{
    return nullptr;
}

int CEmptyStream::GetSampleCount() const
{
    return sampleCount;
}

int CEmptyStream::GetStride() const
{
    return 0;
}

// Every channel index shares this one stream, and a negative channel count is taken as no
// channels.
CEmptyStreams::CEmptyStreams(int channelCount, int sampleCount)
    : channelCount(channelCount > 0 ? channelCount : 0), stream(sampleCount)
{}

int CEmptyStreams::GetCount() const
{
    return channelCount;
}

const IAudioStream& CEmptyStreams::Get(int) const
{
    return stream;
}

IAudioStream& CEmptyStreams::Get(int)
{
    return stream;
}

// Whole-vector operations

void CopyStream(const IAudioStream& input, IAudioStream& output, int sampleCount)
{
    float* out = output.GetSamples();
    if (out == nullptr || sampleCount <= 0)
        return;
    const int outStride = output.GetStride();
    // The same start and stride means input and output are the same samples, so copying would
    // change nothing.
    if (input.GetConstSamples() == out && input.GetStride() == outStride)
        return;

    const CReader in(input, sampleCount);
    const int outReach = Reach(output, sampleCount);
    const int common = Min(in.reach, outReach);
    int k = 0;
    for (; k < common; ++k)
        out[std::ptrdiff_t(k) * outStride] = in.samples[std::ptrdiff_t(k) * in.stride];
    // Where the input ends before the output, the rest of the reachable output is zeroed, matching
    // an input that reads as silence.
    for (; k < outReach; ++k)
        out[std::ptrdiff_t(k) * outStride] = 0.0f;
}

void CopyStreams(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount)
{
    const int count = Min(inputs.GetCount(), outputs.GetCount());
    for (int i = 0; i < count; ++i)
        CopyStream(inputs.Get(i), outputs.Get(i), sampleCount);
}

bool CrossfadeStreams(const IAudioStreams& first, const IAudioStreams& second, IAudioStreams& outputs, int sampleCount,
                      float& gain, float step)
{
    const int count = Min(Min(first.GetCount(), second.GetCount()), outputs.GetCount());
    // Every channel starts from this gain and takes exactly sampleCount steps, so each channel
    // ends at the same value and keeping the last one loses nothing.
    const float startGain = gain;
    float endGain = startGain;
    // With no samples or no channels the gain is handed back unchanged.
    if (sampleCount > 0)
    {
        for (int i = 0; i < count; ++i)
            endGain = CrossfadeChannel(first.Get(i), second.Get(i), outputs.Get(i), sampleCount, startGain, step);
    }
    gain = endGain;
    // Example: gain 0.5 with step 0.01 over 64 samples clamps to exactly 1.0, which returns false
    // because the fade is finished.
    return gain != 0.0f && gain != 1.0f;
}

bool CopyStreamsWithGainRamp(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount, float& gain,
                             float step)
{
    const int count = Min(inputs.GetCount(), outputs.GetCount());
    const float startGain = gain;
    float endGain = startGain;
    if (sampleCount > 0)
    {
        for (int i = 0; i < count; ++i)
            endGain = RampChannel(inputs.Get(i), outputs.Get(i), sampleCount, startGain, step);
    }
    gain = endGain;
    return gain != 0.0f && gain != 1.0f;
}

void ClearStreams(IAudioStreams& streams)
{
    const int count = streams.GetCount();
    for (int i = 0; i < count; ++i)
    {
        IAudioStream& stream = streams.Get(i);
        float* samples = stream.GetSamples();
        if (samples == nullptr)
            continue;
        const int stride = stream.GetStride();
        const int sampleCount = stream.GetSampleCount();
        if (sampleCount <= 0)
            continue;
        // Switched-off stages clear their scratch every block: a plain buffer in one go, a single
        // repeated float once.
        if (stride == 1)
            std::fill(samples, samples + sampleCount, 0.0f);
        else if (stride == 0)
            samples[0] = 0.0f;
        else
            for (int k = 0; k < sampleCount; ++k)
                samples[std::ptrdiff_t(k) * stride] = 0.0f;
    }
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
