#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Testing {

// The kinds of signal a level meter meets, at 48 kHz: "noise" (full scale), "quiet noise" (a
// quarter of it), "music" (notes of changing pitch that decay over a bass line, with rests and an
// occasional over), "sine" (1 kHz at half scale), "silence", "tail" (a loud burst of 0.1 s, then
// silence while the meter decays). Shared by the meter's tests and its benchmark.
inline std::vector<float> MeterSignal(const std::string& kind, int count, std::uint32_t seed)
{
    std::vector<float> s(count, 0.0f);
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    const double pi = 3.14159265358979;
    if (kind == "noise" || kind == "quiet noise")
    {
        const float level = kind == "noise" ? 1.0f : 0.25f;
        for (float& v : s)
            v = level * (2.0f * next() - 1.0f);
    }
    else if (kind == "sine")
    {
        for (int k = 0; k < count; ++k)
            s[k] = float(0.5 * std::sin(2.0 * pi * 1000.0 * k / 48000.0));
    }
    else if (kind == "music")
    {
        double pitch = 220.0, amplitude = 0.0;
        int noteEnd = 0;
        for (int k = 0; k < count; ++k)
        {
            if (k >= noteEnd)
            {
                const bool rest = next() < 0.15f;
                pitch = 110.0 * std::pow(2.0, 3.0 * next());
                amplitude = rest ? 0.0 : 0.2 + (next() < 0.05f ? 1.0 : 0.7 * next());
                noteEnd = k + 2400 + int(28000 * next());
            }
            amplitude *= 0.99993;
            const double bass = 0.2 * std::sin(2.0 * pi * 55.0 * k / 48000.0);
            s[k] = float(amplitude * (std::sin(2.0 * pi * pitch * k / 48000.0) + 0.3 * bass) +
                         0.01 * amplitude * (2.0 * next() - 1.0));
        }
    }
    else if (kind == "tail")
    {
        for (int k = 0; k < count && k < 4800; ++k)
            s[k] = 0.9f * (2.0f * next() - 1.0f);
    }
    return s;
}

}  // namespace Testing
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
