// The equalizer's peak meter on its own, with the equalizer's settings, per channel-sample: one
// channel as the mono equalizer runs it, and the two channels of the stereo equalizer side by
// side, on the kinds of signal a meter meets. The blocks walk through ten seconds of each signal,
// so that the meter goes through its holds and releases as it does on a real one. Beside them, the
// exact steps that any setting takes (here a peak hold of 1 ms), as the meter ran before its quick
// steps, and the floor under any exact step of one channel: the release's three operations alone.

#include <emmintrin.h>

#include <memory>
#include <string>
#include <vector>

#include "Quarn/Audio/DSP/AudioStreams.h"
#include "Quarn/Audio/DSP/DenormalsGuard.h"
#include "Quarn/Audio/DSP/Filters/PeakMeter.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/Audio/DSP/ProcessContext.h"
#include "bench/BenchSupport.h"
#include "tests/Quarn/Audio/DSP/MeterSignal.h"

namespace QuarnBench {
namespace {

using namespace Quarn::Audio::DSP;
using Filters::CPeakMeter;

const int kSignalLength = 10 * int(kSampleRate);

// The signal of a kind for a channel, made once.
const std::vector<float>& Signal(const std::string& kind, int channel)
{
    static std::vector<std::pair<std::string, std::vector<float>>> made;
    const std::string key = kind + char('0' + channel);
    for (const auto& m : made)
    {
        if (m.first == key)
            return m.second;
    }
    made.emplace_back(key, Testing::MeterSignal(kind, kSignalLength, 0x2545f491u + 977u * channel));
    return made.back().second;
}

// Meters as the equalizer makes them (one channel each, -60 to 0 dB) with their default settings.
struct CMeters
{
    CMeters(int channels, bool exact) : meters(channels)
    {
        const bool reset = true;
        for (auto& meter : meters)
        {
            meter.reset(new CPeakMeter(CPeakMeter::CConfiguration(1, -60.0f, 0.0f, 0.0f)));
            meter->Initialize(kSampleRate, reset);
            if (exact)
            {
                // Attack, Hold, Release, Meter Hold, Hold Reset Speed, Clip Reset, Max Peak Reset.
                const float values[CPeakMeter::eParamCount] = {0.0f, 1.0f, 400.0f, 1500.0f, 15.0f, 0.0f, 0.0f};
                meter->SetInputParamValues(CParamsValues(CPeakMeter::eParamCount, values));
            }
        }
    }
    std::vector<std::unique_ptr<CPeakMeter>> meters;
};

void Meter(benchmark::State& state, const std::string& kind, int channels, bool exact)
{
    const int n = int(state.range(0));
    CMeters meters(channels, exact);
    std::vector<CAudioStream> records(channels);
    std::vector<std::unique_ptr<CAudioStreams>> streams;
    for (int c = 0; c < channels; ++c)
    {
        records[c].buffer = const_cast<float*>(Signal(kind, c).data());
        records[c].size = n;
        records[c].stride = 1;
        streams.emplace_back(new CAudioStreams(1, &records[c], false));
    }
    int start = 0;
    auto run = [&] {
        for (auto& r : records)
            r.offset = start;
        const CProcessContext left{streams[0].get(), streams[0].get(), n, nullptr, 0};
        if (channels == 1)
        {
            meters.meters[0]->ProcessFlushed(left);
        }
        else
        {
            const CProcessContext right{streams[1].get(), streams[1].get(), n, nullptr, 0};
            CPeakMeter::ProcessFlushedPair(*meters.meters[0], *meters.meters[1], left, right);
        }
        start += n;
        if (start + n > kSignalLength)
            start = 0;
    };
    CDenormalsGuard denormals;
    TimeBlocks(state, channels, 8, run);
}

// Each sample's release rounds from the last sample's envelope, so one channel's steps can go no
// faster than its subtraction, multiplication and addition one after the other: here alone, on the
// noise, with nothing else to do.
void ReleaseChain(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<float>& signal = Signal("noise", 0);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 rate = _mm_set_ss(0.99988f);
    __m128 level = _mm_setzero_ps();
    int start = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < n; ++i)
        {
            const __m128 b = _mm_and_ps(_mm_load_ss(signal.data() + start + i), absMask);
            level = _mm_add_ss(_mm_mul_ss(_mm_sub_ss(level, b), rate), b);
        }
        benchmark::DoNotOptimize(level);
        start += n;
        if (start + n > kSignalLength)
            start = 0;
    }
    SetCounters(state, 1, 0);
}

const char* const kKinds[] = {"noise", "music", "sine", "silence", "tail"};

struct CRegistration
{
    CRegistration()
    {
        // Beside the filter sections' rows, in the order registered.
        const int rank = 13;
        for (const int channels : {1, 2})
        {
            for (const char* kind : kKinds)
            {
                const std::string label =
                    std::string("peak meter, per channel-sample, ") + (channels == 1 ? "mono: " : "stereo pair: ") + kind;
                const std::string key = std::string("meter_") + (channels == 1 ? "mono_" : "pair_") + kind;
                const std::string k = kind;
                RegisterCase(rank, key.c_str(), label.c_str(),
                             [k, channels](benchmark::State& s) { Meter(s, k, channels, false); });
            }
            RegisterCase(rank, channels == 1 ? "exact_mono_noise" : "exact_pair_noise",
                         channels == 1 ? "peak meter, per channel-sample, mono: noise, exact steps"
                                       : "peak meter, per channel-sample, stereo pair: noise, exact steps",
                         [channels](benchmark::State& s) { Meter(s, "noise", channels, true); });
        }
        RegisterCase(rank, "release_chain", "peak meter, per channel-sample, mono: the release alone (the floor)",
                     ReleaseChain);
    }
} registration;

}  // namespace
}  // namespace QuarnBench
