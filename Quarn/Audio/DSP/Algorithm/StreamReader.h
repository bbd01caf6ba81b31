#pragma once

#include <climits>
#include <cstddef>

#include "Quarn/Audio/DSP/AudioStream.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Algorithm {

// Sample-by-sample access to one stream that never leaves it: a stream shorter than the block
// reads as silence past its end, and a stream with a stride of 0 is one float every sample reads.
class CStreamReader
{
public:
    CStreamReader() : samples(nullptr), stride(0), reach(0) {}
    explicit CStreamReader(const IAudioStream& stream) { Attach(stream); }

    void Attach(const IAudioStream& stream)
    {
        samples = stream.GetConstSamples();
        stride = stream.GetStride();
        reach = samples == nullptr ? 0 : (stride == 0 ? INT_MAX : stream.GetSampleCount());
    }

    float Get(int k) const { return k < reach ? samples[std::ptrdiff_t(k) * stride] : 0.0f; }

private:
    const float* samples;
    int stride;
    int reach;
};

// The writing side: samples past the stream's end are dropped, a stream that cannot be written
// takes nothing.
class CStreamWriter
{
public:
    explicit CStreamWriter(IAudioStream& stream)
        : samples(stream.GetSamples()), stride(stream.GetStride()),
          reach(samples == nullptr ? 0 : (stride == 0 ? INT_MAX : stream.GetSampleCount()))
    {}

    void Set(int k, float value)
    {
        if (k < reach)
            samples[std::ptrdiff_t(k) * stride] = value;
    }

private:
    float* samples;
    int stride;
    int reach;
};

}  // namespace Algorithm
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
