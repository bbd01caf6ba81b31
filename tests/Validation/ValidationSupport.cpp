/*
 * Helpers the validation tests share: the host environment is set up before each test and undone
 * after it, instances are driven with seeded noise in fixed-size blocks, and the output is checked
 * for non-finite and subnormal samples and for its peak. Saved state and control values are also
 * formed here.
 */
#include "tests/Validation/ValidationSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include "tests/ScratchFolder.h"

namespace Validation {

const char* const kStereoBundle = "TriluneStereo";
const char* const kMonoBundle = "TriluneMono";

std::string BundlePath(const char* bundle)
{
    return std::string(TRILUNE_BUNDLE_DIR) + "/" + bundle + ".so";
}

CState SaveState(const CInstance& instance)
{
    CState state;
    for (uint32_t id : instance.GetChunkIDs())
    {
        // Empty chunks are left out, and the expectation only records a failure, so the state is
        // still returned.
        std::vector<uint8_t> chunk = instance.SaveChunk(id);
        if (!chunk.empty())
            state[id] = chunk;
    }
    EXPECT_FALSE(state.empty());
    return state;
}

void SetUpHostEnvironment()
{
    TestSupport::UseScratchConfigurationFolder("trilune-validation");
    Platform::RegisterStandInFrameworks();
    Platform::SetHostTakesAnyBlockLength(true);
}

void TearDownHostEnvironment()
{
    // Undoes the set-up steps in reverse order.
    Platform::SetHostTakesAnyBlockLength(false);
    Platform::UnregisterStandInFrameworks();
}

SChannels::SChannels(int channels, int frames, float value)
    : data(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames), value))
{
    for (std::vector<float>& channel : data)
    {
        // These pointers point into each vector's own heap buffer, which a move keeps, so a moved
        // SChannels stays valid.
        pointers.push_back(channel.data());
    }
}

void FillNoise(SChannels& channels, uint32_t seed)
{
    uint32_t state = 0x2545f491u ^ (seed * 0x9e3779b9u);
    for (std::vector<float>& channel : channels.data)
    {
        for (float& sample : channel)
        {
            // A linear congruential step wrapping modulo 2^32; the top 24 bits become a fraction
            // in [0, 1), mapped to [-0.25, 0.25).
            state = state * 1664525u + 1013904223u;
            sample = 0.25f * (static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f);
        }
    }
}

SAudioFaults Inspect(const SChannels& channels, int frames)
{
    SAudioFaults faults;
    for (const std::vector<float>& channel : channels.data)
    {
        for (int i = 0; i < frames && static_cast<size_t>(i) < channel.size(); ++i)
        {
            const int kind = std::fpclassify(channel[static_cast<size_t>(i)]);
            faults.nonFinite += kind == FP_NAN || kind == FP_INFINITE ? 1 : 0;
            faults.denormal += kind == FP_SUBNORMAL ? 1 : 0;
        }
    }
    return faults;
}

float Peak(const SChannels& channels, int frames)
{
    float peak = 0.0f;
    for (const std::vector<float>& channel : channels.data)
    {
        for (int i = 0; i < frames && static_cast<size_t>(i) < channel.size(); ++i)
        {
            peak = std::max(peak, std::fabs(channel[static_cast<size_t>(i)]));
        }
    }
    return peak;
}

bool RenderNoise(CInstance& instance, int frames, int block, SChannels& output, uint32_t seed)
{
    // Buffers hold at least one frame. A non-positive block skips the loop and returns true. The
    // last block may pass frames: 1000 frames in blocks of 300 renders 1200.
    SChannels input(instance.GetChannels(), std::max(block, 1));
    output = SChannels(instance.GetChannels(), std::max(block, 1));
    for (int done = 0; block > 0 && done < frames; done += block)
    {
        FillNoise(input, seed + static_cast<uint32_t>(done));
        if (!instance.Render(input.Get(), output.Get(), block))
        {
            return false;
        }
    }
    return true;
}

int32_t ControlFromFraction(double fraction)
{
    // 0 gives -2147483648, 0.5 gives 0 and 1 gives 2147483647. The clamp keeps the cast in range.
    const double value = std::floor(std::min(1.0, std::max(0.0, fraction)) * 4294967295.0 - 2147483648.0 + 0.5);
    return static_cast<int32_t>(std::min(2147483647.0, std::max(-2147483648.0, value)));
}

}  // namespace Validation
