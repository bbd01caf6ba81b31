#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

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
