/*
 * Builds the demo signal in memory at a given rate, white noise from a fixed xorshift generator
 * followed by a logarithmic sine sweep, and writes it through CAudioFileWriter in one block once
 * the rate is checked.
 */
#include "Platform/Host/Tool/DemoSignal.h"

#include <cmath>
#include <cstdint>

#include "Platform/Host/Tool/AudioFile.h"
#include "Platform/Host/Tool/ToolArguments.h"

namespace Platform {
namespace HostTool {

std::vector<std::vector<float>> GenerateDemoSignal(int sampleRate)
{
    const double rate = sampleRate;
    // At 48000 Hz that is 96000 noise frames and 192000 sweep frames, 288000 in each channel.
    const size_t noise = static_cast<size_t>(kDemoNoiseSeconds * rate);
    const size_t sweep = static_cast<size_t>(kDemoSweepSeconds * rate);
    std::vector<std::vector<float>> channels(2, std::vector<float>(noise + sweep));
    // A fixed xorshift generator, not the library's, so that the signal never changes.
    uint32_t state = 0x2545F491u;
    const float noiseLevel = 0.25f;  // about -12 dBFS peak
    for (size_t frame = 0; frame < noise; ++frame)
    {
        // Each channel takes its own draw, so left and right noise differ.
        for (auto& channel : channels)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Dividing by 2^31 maps the 32-bit state onto [0, 2); less 1 and scaled, samples lie
            // in [-0.25, 0.25).
            channel[frame] = noiseLevel * (static_cast<float>(state) / 2147483648.0f - 1.0f);
        }
    }
    // The phase of a logarithmic sweep: f(t) = f0 * k^(t/T), phase = 2 pi f0 T (k^(t/T) - 1) / ln k.
    const double low = 20.0, high = std::min(20000.0, 0.45 * rate), span = kDemoSweepSeconds;
    // The top stays below half the rate: 0.45 * 44100 = 19845 Hz at 44100 Hz, 20000 Hz at 48000
    // Hz.
    const double logRatio = std::log(high / low);
    const float sweepLevel = 0.5f;
    for (size_t frame = 0; frame < sweep; ++frame)
    {
        double t = static_cast<double>(frame) / rate;
        double phase = 2.0 * M_PI * low * span * (std::exp(logRatio * t / span) - 1.0) / logRatio;
        float value = sweepLevel * static_cast<float>(std::sin(phase));
        channels[0][noise + frame] = value;
        channels[1][noise + frame] = value;
    }
    return channels;
}

bool WriteDemoFile(const std::string& path, int sampleRate, std::string& error)
{
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate)
    {
        error = "the demo's sample rate must be from " + SampleRateRange();
        return false;
    }
    std::vector<std::vector<float>> signal = GenerateDemoSignal(sampleRate);
    const float* buffers[2] = {signal[0].data(), signal[1].data()};
    CAudioFileWriter writer;
    // The chain stops at the first failure with its message set; an unfinished writer is abandoned
    // as it goes out of scope.
    return writer.Open(path, sampleRate, 2, error) && writer.Write(buffers, static_cast<int>(signal[0].size()), error) &&
           writer.Finish(error);
}

}  // namespace HostTool
}  // namespace Platform
