// A render through the mono bundle, as the host drives it, against the equalizer run directly
// with the same values as the adapter hands them over.

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "Platform/Host/Tool/FactoryPresets.h"
#include "Platform/Host/Tool/TestHostSession.h"
#include "Platform/Host/Tool/ToolTestSupport.h"
#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/DSP/AudioStreams.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/ProcessContext.h"

namespace {

using namespace Platform::HostTool;

// Same count and seed give the same samples, so both renders get identical input; seed is a copy
// advanced once per sample.
std::vector<float> Noise(size_t count, uint32_t seed)
{
    std::vector<float> samples(count);
    for (float& sample : samples)
    {
        seed = seed * 1664525u + 1013904223u;
        // seed >> 8 keeps 24 bits, 0 to 16777215; divided by 8388608 that is 0 up to 2, less 1 is
        // -1 up to 1, and a quarter of it lies in [-0.25, 0.25).
        sample = 0.25f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return samples;
}

TEST(TriluneBundleRender, EqualsTheEqualizerRunDirectlyBitForBit)
{
    ToolTest::CScratchFolder folder;
    // Points the config home into the scratch folder, so whatever goes there during the session
    // lands in the folder.
    setenv("XDG_CONFIG_HOME", folder.path.c_str(), 1);
    const std::string bundle = std::string(TRILUNE_BUNDLE_DIR) + "/TriluneMono.so";
    std::vector<SFactoryPreset> presets;
    std::string error;
    ASSERT_TRUE(LoadFactoryPresets(GetFactoryPresetsPath(bundle), presets, error)) << error;
    int loudness = -1;
    // The last preset of that name wins; loudness stays -1 if there is none.
    for (size_t i = 0; i < presets.size(); ++i)
        loudness = presets[i].name == "Loudness Curve" ? static_cast<int>(i) : loudness;
    ASSERT_GE(loudness, 0);

    CTestHostSession session;
    ASSERT_TRUE(session.Open(bundle, 44100, 1, error)) << error;
    ASSERT_TRUE(session.LoadPreset(loudness, error)) << error;

    PluginsFilters::CTrilune reference;
    reference.Initialize(44100.0, true);
    reference.Initialize(44100.0, true);
    const int count = reference.GetInputParamInfos().GetCount();
    std::vector<float> before(static_cast<size_t>(count)), after(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        before[static_cast<size_t>(i)] = after[static_cast<size_t>(i)] = reference.GetInputParamInfos().Get(i).GetDefault();
    const std::string& state = presets[static_cast<size_t>(loudness)].state;
    // Captures the index and the value text of each <paramN>value</paramN> pair in the preset's
    // state.
    const std::regex param("<param([0-9]+)>([^<]*)</param[0-9]+>");
    for (auto match = std::sregex_iterator(state.begin(), state.end(), param); match != std::sregex_iterator(); ++match)
    {
        const int index = std::stoi((*match)[1]);
        ASSERT_LT(index, count);
        after[static_cast<size_t>(index)] = std::strtof((*match)[2].str().c_str(), nullptr);
    }
    // A preset equal to the defaults would show nothing of how preset values reach the equalizer.
    ASSERT_NE(before, after);

    Quarn::Audio::DSP::CDynamicParamsVariations ramps(2, count);
    // Uneven lengths, a single sample, an empty block and a long one, in the order the host gets
    // them.
    const int sizes[] = {512, 333, 1, 4096, 0, 77};
    for (int b = 0; b < static_cast<int>(sizeof(sizes) / sizeof(sizes[0])); ++b)
    {
        SCOPED_TRACE(b);
        const int n = sizes[b];
        // A different seed per block, so no two blocks share input.
        std::vector<float> input = Noise(static_cast<size_t>(n), static_cast<uint32_t>(b + 1));
        std::vector<float> expected(input.size()), rendered(input.size());
        // The preset was loaded before the first block, which carries its values at once (nothing
        // was heard to ramp from); then no values at all.
        ramps.SetCount(b == 0 ? 1 : 0);
        // Only the first block carries values; later blocks pass none.
        for (int i = 0; i < count && b == 0; ++i)
            ramps.Get(0).SetValue(i, after[static_cast<size_t>(i)]);
        Quarn::Audio::DSP::CAudioStream in, out;
        in.buffer = input.data();
        in.size = n;
        out.buffer = expected.data();
        out.size = n;
        Quarn::Audio::DSP::CAudioStreams ins(1, &in, false), outs(1, &out, false);
        const Quarn::Audio::DSP::CProcessContext context = {&ins, &outs, n, &ramps, 0};
        reference.Process(context);

        const float* inputs[] = {input.data()};
        float* outputs[] = {rendered.data()};
        ASSERT_TRUE(session.Render(inputs, outputs, n, error)) << error;
        // Exact float equality: the bundle must match the direct run bit for bit, not within a
        // tolerance.
        ASSERT_EQ(expected, rendered);
    }
}

}  // namespace
