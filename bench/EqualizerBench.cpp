// The equalizer's cases of the table: (a) the mono equalizer with both shelves and all five peaks
// on, static; (b) with the non-linear stage at 50 % and the limiter on; (c) (b) with oversampling;
// (d) (a) with every band's frequency and gain ramping in every block; (e), (f), (g) the stereo
// equalizer on (a), (b), (c); and the oversampling switch going on and off, for its allocations.

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/DSP/AudioStreams.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/Audio/DSP/ProcessContext.h"
#include "Quarn/Audio/DSP/StereoFromMonoFilter.h"
#include "bench/BenchSupport.h"
#include "bench/EqualizerSettings.h"
#include "bench/References.h"

namespace QuarnBench {
namespace {

using namespace Quarn::Audio::DSP;
using PluginsFilters::CTrilune;
typedef TStereoFromMonoFilter<CTrilune> CStereoTrilune;

enum ECase
{
    eStatic,
    eNonLinearLimiter,
    eOversampling,
    eRamped,
    eSwitching
};

std::vector<float> Settings(ECase which)
{
    std::vector<float> v = StaticSettings();
    if (which == eNonLinearLimiter || which == eOversampling)
    {
        v[eNonLinear] = 50.0f;
        v[eLimiter] = 1.0f;
    }
    if (which == eOversampling)
        v[eOversample] = 1.0f;
    return v;
}

// Host-like blocks of one or two channels: input streams over the noise, output streams over
// buffers of their own.
struct CBlock
{
    CBlock(int channels, int n) : buffers(channels, std::vector<float>(n)), inStreams(channels), outStreams(channels)
    {
        for (int c = 0; c < channels; ++c)
        {
            inStreams[c].buffer = const_cast<float*>(Noise(c));
            inStreams[c].size = n;
            outStreams[c].buffer = buffers[c].data();
            outStreams[c].size = n;
        }
        inputs.reset(new CAudioStreams(channels, inStreams.data(), false));
        outputs.reset(new CAudioStreams(channels, outStreams.data(), false));
    }
    std::vector<std::vector<float>> buffers;
    std::vector<CAudioStream> inStreams;
    std::vector<CAudioStream> outStreams;
    std::unique_ptr<CAudioStreams> inputs;
    std::unique_ptr<CAudioStreams> outputs;
};

// The parameter sets of every block, as the host adapter hands them: none while nothing moves;
// for the ramped case the values at the block's start and their per-sample increments, every band
// sweeping its frequency by a third of an octave and its gain by 6 dB up and down over 64 blocks;
// for the switching case the whole values every block with "Oversample" toggled every 96 blocks.
class CParameterFeed
{
public:
    CParameterFeed(ECase which, int n) : which(which), n(n), base(Settings(which)), sets(2, eEqualizerParamCount) {}

    const IParamsVariations* Next()
    {
        const int blockIndex = index++;
        if (which == eRamped)
        {
            sets.SetCount(2);
            sets.SetValuesCount(eEqualizerParamCount, false);
            const int phase = blockIndex & 63;
            const float direction = phase < 32 ? 1.0f : -1.0f;
            const float position = phase < 32 ? float(phase) : float(64 - phase);
            for (int p = 0; p < eEqualizerParamCount; ++p)
            {
                sets.Get(0).SetValue(p, base[p]);
                sets.Get(1).SetValue(p, 0.0f);
            }
            const int freqs[7] = {eLowFreq,        eHighFreq,       BandParam(0, 1), BandParam(1, 1),
                                  BandParam(2, 1), BandParam(3, 1), BandParam(4, 1)};
            for (int f : freqs)
            {
                const float step = base[f] * 0.26f / 32.0f;
                sets.Get(0).SetValue(f, base[f] + position * step);
                sets.Get(1).SetValue(f, direction * step / float(n));
                // The gain follows its frequency.
                const float gainStep = 6.0f / 32.0f;
                sets.Get(0).SetValue(f + 1, base[f + 1] + position * gainStep);
                sets.Get(1).SetValue(f + 1, direction * gainStep / float(n));
            }
        }
        else if (which == eSwitching)
        {
            sets.SetCount(1);
            sets.SetValuesCount(eEqualizerParamCount, false);
            for (int p = 0; p < eEqualizerParamCount; ++p)
                sets.Get(0).SetValue(p, base[p]);
            sets.Get(0).SetValue(eOversample, (blockIndex / 96) % 2 == 0 ? 0.0f : 1.0f);
        }
        else
        {
            sets.SetCount(0);
        }
        return &sets;
    }

private:
    ECase which;
    int n;
    int index = 0;
    std::vector<float> base;
    CDynamicParamsVariations sets;
};

template <class TFilter>
void Prepare(TFilter& filter, ECase which)
{
    const bool reset = true;
    filter.Initialize(kSampleRate, reset);
    const std::vector<float> v = Settings(which);
    filter.SetInputParamValues(CParamsValues(int(v.size()), v.data()));
}

void SetFastChain(CTrilune& filter, bool enabled)
{
    filter.SetFastChain(enabled);
}

void SetFastChain(CStereoTrilune&, bool) {}

void SetWideLanes(CTrilune&, bool) {}

void SetWideLanes(CStereoTrilune& filter, bool enabled)
{
    filter.GetLeftFilter().SetWideLanes(enabled);
    filter.GetRightFilter().SetWideLanes(enabled);
}

template <class TFilter>
void Equalizer(benchmark::State& state, ECase which, int channels, bool fastChain = true)
{
    const int n = int(state.range(0));
    TFilter filter;
    SetFastChain(filter, fastChain);
    Prepare(filter, which);
    CBlock block(channels, n);
    CParameterFeed feed(which, n);
    auto run = [&] {
        const CProcessContext context{block.inputs.get(), block.outputs.get(), n, feed.Next(), 0};
        filter.Process(context);
    };
    // Long enough for the bands switched on by the first values to have faded in (60 ms) and for
    // the switching case to go through a whole cycle (on and off) before the count starts, and
    // for every buffer to reach its size.
    const int warmUp = which == eSwitching ? 200 : 8 + int(0.1 * kSampleRate) / n;
    TimeBlocks(state, channels, warmUp, run);
}

// Blocks of one kind run in a row in a paired measurement: enough for each kind to run with its
// code and data in the caches, as it does in the table's rows.
const int kBurst = 8;

// One kind of block of a paired measurement, timed on its own.
class CTimedRunner
{
public:
    template <class TRun>
    void Run(TRun run)
    {
        const auto start = std::chrono::steady_clock::now();
        run();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double seconds = 0.0;
};

// An equalizer (mono, or the stereo one) ready to process blocks of one case.
template <class TFilter = CTrilune, int kChannels = 1>
class CEqualizerRunner
{
public:
    CEqualizerRunner(ECase which, int n, bool wide = true) : block(kChannels, n), feed(which, n), n(n)
    {
        SetWideLanes(filter, wide);
        Prepare(filter, which);
        for (int i = 0; i < 8 + int(0.1 * kSampleRate) / n; ++i)
            operator()();
    }
    void operator()()
    {
        const CProcessContext context{block.inputs.get(), block.outputs.get(), n, feed.Next(), 0};
        filter.Process(context);
    }

private:
    TFilter filter;
    CBlock block;
    CParameterFeed feed;
    int n;
};

// Two kinds of block in turn, kBurst of each, each timed on its own; the ratio is the numerator's
// time per sample (scaled) over the denominator's.
template <class TNumerator, class TDenominator>
void RunPaired(benchmark::State& state, TNumerator numerator, TDenominator denominator, double scale)
{
    CTimedRunner top, bottom;
    for (auto _ : state)
    {
        top.Run([&] {
            for (int i = 0; i < kBurst; ++i)
                numerator();
        });
        bottom.Run([&] {
            for (int i = 0; i < kBurst; ++i)
                denominator();
        });
        benchmark::ClobberMemory();
    }
    SetRatio(state, scale * top.seconds, bottom.seconds);
}

// (a) against the interleaved reference, block for block.
void PairStaticWithReference(benchmark::State& state)
{
    const int n = int(state.range(0));
    CEqualizerRunner<> equalizer(eStatic, n);
    std::vector<CRefSection> sections = RefSections();
    std::vector<float> out(n);
    RunPaired(
        state, [&] { equalizer(); }, [&] { RefInterleaved(sections, Noise(0), out.data(), n); }, 1.0);
}

// (c) against (b), block for block.
void PairOversampledWithPlain(benchmark::State& state)
{
    const int n = int(state.range(0));
    CEqualizerRunner<> plain(eNonLinearLimiter, n);
    CEqualizerRunner<> oversampled(eOversampling, n);
    RunPaired(
        state, [&] { oversampled(); }, [&] { plain(); }, 1.0);
}

// (e) against (a), block for block, per channel-sample: a stereo block holds twice the samples.
// kWide false keeps the stereo sections in two lanes where the processor would take four.
template <bool kWide>
void PairStereoWithMono(benchmark::State& state)
{
    const int n = int(state.range(0));
    CEqualizerRunner<> mono(eStatic, n);
    CEqualizerRunner<CStereoTrilune, 2> stereo(eStatic, n, kWide);
    RunPaired(
        state, [&] { stereo(); }, [&] { mono(); }, 0.5);
}

// A stereo case against its mono case, block for block, per channel-sample: (f) against (b) or (g)
// against (c). Two channels should never cost more per channel than one.
template <ECase kWhich>
void PairStereoWithMonoCase(benchmark::State& state)
{
    const int n = int(state.range(0));
    CEqualizerRunner<> mono(kWhich, n);
    CEqualizerRunner<CStereoTrilune, 2> stereo(kWhich, n);
    RunPaired(
        state, [&] { stereo(); }, [&] { mono(); }, 0.5);
}

// The oversampling on its own: up to twice the rate and back down through the equalizer's pair
// of half-band filters, per input sample.
void HalfBandPair(benchmark::State& state)
{
    const int n = int(state.range(0));
    PluginsFilters::COversamplingFilters filters(CTrilune::eMaxHalfBandSections);
    filters.Design(CTrilune::eHalfBandType, false);
    std::vector<float> high(2 * n);
    std::vector<float> out(n);
    auto run = [&] {
        filters.GetUpsampling().Upsample(Noise(0), 1, high.data(), n);
        filters.GetDownsampling().Downsample(high.data(), out.data(), 1, n);
    };
    TimeBlocks(state, 1, 8, run);
}

}  // namespace

std::function<void()> StereoEqualizerBlocks(int n)
{
    std::shared_ptr<CEqualizerRunner<CStereoTrilune, 2>> runner(new CEqualizerRunner<CStereoTrilune, 2>(eStatic, n));
    return [runner] { (*runner)(); };
}

namespace {

struct CRegistration
{
    CRegistration()
    {
        RegisterCase(30, "halfband_pair", "half-band up and down (3 sections per path), alone", HalfBandPair);
        RegisterCase(20, "eq_a_static", "a. mono, shelves and 5 peaks, static",
                     [](benchmark::State& s) { Equalizer<CTrilune>(s, eStatic, 1); });
        RegisterCase(21, "eq_a_general", "a, fast path off (every item block by block)",
                     [](benchmark::State& s) { Equalizer<CTrilune>(s, eStatic, 1, false); });
        RegisterCase(22, "eq_b_nonlinear_limiter", "b. a + Non Linear 50 + limiter",
                     [](benchmark::State& s) { Equalizer<CTrilune>(s, eNonLinearLimiter, 1); });
        RegisterCase(23, "eq_c_oversampling", "c. b + oversampling",
                     [](benchmark::State& s) { Equalizer<CTrilune>(s, eOversampling, 1); });
        RegisterCase(24, "eq_d_ramped", "d. a + every band's frequency and gain ramping",
                     [](benchmark::State& s) { Equalizer<CTrilune>(s, eRamped, 1); });
        RegisterCase(25, "eq_e_stereo", "e. stereo equalizer on a (per channel-sample)",
                     [](benchmark::State& s) { Equalizer<CStereoTrilune>(s, eStatic, 2); });
        RegisterCase(27, "eq_f_stereo_nonlinear", "f. stereo equalizer on b (per channel-sample)",
                     [](benchmark::State& s) { Equalizer<CStereoTrilune>(s, eNonLinearLimiter, 2); });
        RegisterCase(28, "eq_g_stereo_oversampling", "g. stereo equalizer on c (per channel-sample)",
                     [](benchmark::State& s) { Equalizer<CStereoTrilune>(s, eOversampling, 2); });
        RegisterPair("pair_a_ref", PairStaticWithReference);
        RegisterPair("pair_a_ref", PairStaticWithReference, 64);
        RegisterPair("pair_e_a", PairStereoWithMono<true>);
        RegisterPair("pair_e_a_two_lanes", PairStereoWithMono<false>);
        RegisterPair("pair_c_b", PairOversampledWithPlain);
        for (int block : {512, 4096})
        {
            RegisterPair("pair_f_b", PairStereoWithMonoCase<eNonLinearLimiter>, block);
            RegisterPair("pair_g_c", PairStereoWithMonoCase<eOversampling>, block);
        }
        RegisterCase(26, "eq_switching", "a + oversampling switched on and off (whole values)",
                     [](benchmark::State& s) { Equalizer<CTrilune>(s, eSwitching, 1); });
    }
} registration;

}  // namespace
}  // namespace QuarnBench
