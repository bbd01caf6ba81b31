// The two plain references of the table (direct form I sections in double precision, single
// precision samples between sections) and the framework's single biquad blocks.

#include <vector>

#include "Quarn/Audio/DSP/AudioStreams.h"
#include "Quarn/Audio/DSP/DenormalsGuard.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/Filters/HighShelfFilter.h"
#include "Quarn/Audio/DSP/Filters/LowShelfFilter.h"
#include "Quarn/Audio/DSP/Filters/PeakFilter.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/Audio/DSP/ProcessContext.h"
#include "bench/BenchSupport.h"
#include "bench/EqualizerSettings.h"
#include "bench/References.h"

namespace QuarnBench {
namespace {

using namespace Quarn::Audio::DSP;

template <void (*Run)(std::vector<CRefSection>&, const float*, float*, int)>
void Reference(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<CRefSection> sections = RefSections();
    std::vector<float> out(n);
    CDenormalsGuard denormals;
    TimeBlocks(state, 1, 4, [&] { Run(sections, Noise(0), out.data(), n); });
}

// One mono block as the host hands it: input and output buffers of the block.
struct CMonoBlock
{
    explicit CMonoBlock(int n) : buffer(n), inputs(1, &inStream, false), outputs(1, &outStream, false)
    {
        inStream.buffer = const_cast<float*>(Noise(0));
        inStream.size = n;
        outStream.buffer = buffer.data();
        outStream.size = n;
    }
    std::vector<float> buffer;
    CAudioStream inStream;
    CAudioStream outStream;
    CAudioStreams inputs;
    CAudioStreams outputs;
};

// One peak filter of the equalizer's settings, static or with frequency and gain ramping in
// every block (up and down a third of an octave and 6 dB over 64 blocks).
void PeakBlock(benchmark::State& state, bool ramped)
{
    const int n = int(state.range(0));
    const std::vector<float> v = StaticSettings();
    Filters::CPeakFilter peak;
    const bool reset = true;
    peak.Initialize(kSampleRate, reset);
    const float values[3] = {v[BandParam(2, 1)], v[BandParam(2, 2)], v[BandParam(2, 3)]};
    peak.SetInputParamValues(CParamsValues(3, values));
    CMonoBlock block(n);
    CDynamicParamsVariations ramps(ramped ? 2 : 0, 3);
    int blockIndex = 0;
    auto run = [&] {
        if (ramped)
        {
            const int phase = blockIndex++ & 63;
            const float direction = phase < 32 ? 1.0f : -1.0f;
            const float position = phase < 32 ? float(phase) : float(64 - phase);
            const float freqStep = values[0] * 0.26f / 32.0f;
            ramps.Get(0).SetValue(0, values[0] + position * freqStep);
            ramps.Get(0).SetValue(1, values[1]);
            ramps.Get(0).SetValue(2, values[2] + position * 6.0f / 32.0f);
            ramps.Get(1).SetValue(0, direction * freqStep / float(n));
            ramps.Get(1).SetValue(1, 0.0f);
            ramps.Get(1).SetValue(2, direction * 6.0f / 32.0f / float(n));
        }
        const CProcessContext context{&block.inputs, &block.outputs, n, &ramps, 0};
        peak.Process(context);
    };
    TimeBlocks(state, 1, 4, run);
}

// The seven framework sections of the equalizer's settings, each block through one filter after
// the other in place: what the chain's general path costs without its bypass managers.
void SevenBlocks(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<float> v = StaticSettings();
    const bool reset = true;
    Filters::CLowShelfFilter low;
    Filters::CPeakFilter peaks[5];
    Filters::CHighShelfFilter high;
    std::vector<IFilter*> filters;
    low.Initialize(kSampleRate, reset);
    const float lowValues[2] = {v[eLowFreq], v[eLowGain]};
    low.SetInputParamValues(CParamsValues(2, lowValues));
    filters.push_back(&low);
    for (int k = 0; k < 5; ++k)
    {
        peaks[k].Initialize(kSampleRate, reset);
        const float values[3] = {v[BandParam(k, 1)], v[BandParam(k, 2)], v[BandParam(k, 3)]};
        peaks[k].SetInputParamValues(CParamsValues(3, values));
        filters.push_back(&peaks[k]);
    }
    high.Initialize(kSampleRate, reset);
    const float highValues[2] = {v[eHighFreq], v[eHighGain]};
    high.SetInputParamValues(CParamsValues(2, highValues));
    filters.push_back(&high);

    CMonoBlock block(n);
    auto run = [&] {
        CopyStreams(block.inputs, block.outputs, n);
        const CProcessContext context{&block.outputs, &block.outputs, n, nullptr, 0};
        for (IFilter* f : filters)
            f->Process(context);
    };
    TimeBlocks(state, 1, 4, run);
}

struct CRegistration
{
    CRegistration()
    {
        RegisterCase(0, "ref_sequential", "reference: 7 DF-I sections one after another", Reference<RefSequential>);
        RegisterCase(1, "ref_interleaved", "reference: 7 DF-I sections interleaved per sample",
                     Reference<RefInterleaved>);
        RegisterCase(2, "ref_skewed", "reference: 7 DF-I sections skewed (section k on sample i-k)",
                     Reference<RefSkewed>);
        RegisterCase(10, "peak_static", "one peak filter block, static",
                     [](benchmark::State& s) { PeakBlock(s, false); });
        RegisterCase(11, "peak_ramped", "one peak filter block, frequency and gain ramping",
                     [](benchmark::State& s) { PeakBlock(s, true); });
        RegisterCase(12, "seven_blocks", "the 7 framework filter blocks one after another", SevenBlocks);
    }
} registration;

}  // namespace
}  // namespace QuarnBench
