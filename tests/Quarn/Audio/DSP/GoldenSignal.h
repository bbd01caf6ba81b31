#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "Quarn/Audio/DSP/AudioStreams.h"

// A fixed signal with every kind of sample a block can meet, and a checksum of results taken bit
// for bit, so that a faster version of a block can be held to the exact output of the recorded
// one.

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Testing {

// Noise at changing levels: quiet passages that decay into subnormal range, loud ones above
// full scale, runs of silence, and scattered NaN, infinities, signed zeros and subnormals.
inline std::vector<float> GoldenSignal(int count, std::uint32_t seed = 0x9e3779b9u)
{
    std::vector<float> samples(count);
    for (int k = 0; k < count; ++k)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f;
        const int passage = (k / 397) % 6;
        static const float levels[6] = {0.25f, 1.5f, 1e-30f, 0.0f, 0.7f, 1e-3f};
        float s = noise * levels[passage];
        switch ((seed >> 3) % 61)
        {
        case 0: s = std::numeric_limits<float>::quiet_NaN(); break;
        case 1: s = std::numeric_limits<float>::infinity(); break;
        case 2: s = -std::numeric_limits<float>::infinity(); break;
        case 3: s = -0.0f; break;
        case 4: s = std::numeric_limits<float>::denorm_min() * float(seed >> 20); break;
        case 5: s = -std::numeric_limits<float>::min(); break;
        case 6: s = std::numeric_limits<float>::max(); break;
        default: break;
        }
        samples[k] = s;
    }
    return samples;
}

// How a one-channel block sees the golden signal: every stride-th float of its buffers, streams
// shortBy samples shorter than the block, output in place or into a separate buffer.
struct CGoldenLayout
{
    int stride;
    int shortBy;
    bool inPlace;
};

// Feeds the signal block by block, in the sizes 0, 1, 7, 64, 333, 512, 1024, 5 over and over.
// process(block index, sample count, input streams, output streams, input buffer, output buffer)
// runs the block and records what it wants; the buffers' unused floats hold 3 and 7, so a write
// past a stream shows in the checksum.
template <class TProcess>
void ForEachGoldenBlock(const std::vector<float>& signal, const CGoldenLayout& layout, TProcess process)
{
    const int sizes[] = {0, 1, 7, 64, 333, 512, 1024, 5};
    int block = 0;
    for (int start = 0; start < int(signal.size()); ++block)
    {
        int n = sizes[block % 8];
        if (n > int(signal.size()) - start)
            n = int(signal.size()) - start;
        const int held = n > layout.shortBy ? n - layout.shortBy : 0;
        std::vector<float> inBuffer(std::size_t(n) * layout.stride + 1, 3.0f);
        std::vector<float> outBuffer(std::size_t(n) * layout.stride + 1, 7.0f);
        for (int k = 0; k < n; ++k)
            inBuffer[std::size_t(k) * layout.stride] = signal[start + k];
        CAudioStream inRecord, outRecord;
        inRecord.buffer = inBuffer.data();
        inRecord.size = held * layout.stride;
        inRecord.stride = layout.stride;
        outRecord = inRecord;
        if (!layout.inPlace)
            outRecord.buffer = outBuffer.data();
        CAudioStreamToStreams in(&inRecord, false), out(&outRecord, false);
        process(block, n, in, out, inBuffer, outBuffer);
        start += n;
    }
}

// FNV-1a over the bit patterns of what is added.
class CChecksum
{
public:
    void Add(const void* data, std::size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
        {
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
    }
    void Add(float value) { Add(&value, sizeof(value)); }
    void Add(int value) { Add(&value, sizeof(value)); }
    void Add(bool value) { Add(value ? 1 : 0); }
    void Add(const std::vector<float>& values)
    {
        for (float v : values)
            Add(v);
    }

    std::uint64_t Get() const { return hash; }

private:
    std::uint64_t hash = 14695981039346656037ull;
};

}  // namespace Testing
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
