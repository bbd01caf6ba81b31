#pragma once

// What every benchmark of the audio path shares: registration of a case over the block sizes of
// the table, the per-channel-sample time and allocation counters, a fixed noise signal, and a
// count of heap allocations (this program replaces the global operator new, as the tests do).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace QuarnBench {

const double kSampleRate = 48000.0;
// Longest block of the table; the noise signal holds this many samples per channel.
const int kMaxBlock = 4096;

// Heap allocations of the calling thread, the one that runs the timed loops (differences only).
std::size_t AllocationCount();

// Registers a case, measured in blocks of 64, 512 and 4096 samples (state.range(0)). rank orders
// the summary table; label names the row.
void RegisterCase(int rank, const char* key, const char* label, std::function<void(benchmark::State&)> body);

// Registers a paired measurement in blocks of the given size (state.range(0)): body runs two kinds
// of block alternately, timing each, and reports their ratio with SetRatio; alternating keeps both
// under the same conditions of a shared machine.
// realTime: iterations are counted in wall time (the timed work runs on a thread of the body's).
void RegisterPair(const char* key, std::function<void(benchmark::State&)> body, int block = 512,
                  bool realTime = false);
void SetRatio(benchmark::State& state, double numeratorSeconds, double denominatorSeconds);

// Call after the timed loop: channels x block samples were processed per iteration, and
// allocations is the count of heap allocations made inside the loop (steady state: must be 0).
void SetCounters(benchmark::State& state, int channels, std::size_t allocations);

// A case's timed loop: block runs warmUp times untimed (filters settle, buffers reach their size),
// then once per iteration, and the counters follow with the allocations made inside the loop.
template <class TBlock>
void TimeBlocks(benchmark::State& state, int channels, int warmUp, TBlock block)
{
    for (int i = 0; i < warmUp; ++i)
        block();
    const std::size_t before = AllocationCount();
    for (auto _ : state)
    {
        block();
        benchmark::ClobberMemory();
    }
    SetCounters(state, channels, AllocationCount() - before);
}

// Registers a measurement of one operation (not per sample): the summary lists its time in
// microseconds (fastest repetition) and its allocations.
void RegisterOperation(int rank, const char* key, const char* label, std::function<void(benchmark::State&)> body);
// Call after the timed loop of an operation: allocations made inside the loop.
void SetOperationCounters(benchmark::State& state, std::size_t allocations);

// Figures that are neither per sample nor a ratio (milliseconds of an editor's load, a share of a
// core): body calls SetFigure once after its timed loop and SetIterationTime in every iteration
// (the iterations are counted in that time, the main thread's CPU time may be idle). The summary lists the lowest repetition
// (best, for times on a shared machine) or the median, against its upper limit.
// iterations: each repetition runs the body's loop that many times, whatever time it takes (for a
// row whose iteration holds the editor open for seconds beyond the time it records); 0 counts them
// in the recorded time. parts: further counters of the row (SetFigurePart) that the summary lists
// after the figure, each the median of the repetitions, named by its label.
struct CFigurePart
{
    std::string counter;
    std::string label;
};
void RegisterFigure(int rank, const char* key, const char* label, const char* unit, double limit, bool median,
                    int repetitions, std::function<void(benchmark::State&)> body, int iterations = 0,
                    std::vector<CFigurePart> parts = {});
void SetFigure(benchmark::State& state, double value);
void SetFigurePart(benchmark::State& state, const std::string& counter, double value);
// Stops the figure's row that is running (SkipWithError) for good: its later repetitions stop at
// once with the same message, and the summary lists it. Google Benchmark crashes aggregating a
// row whose first repetition stopped and whose later ones ran, and hides a stopped repetition
// beside two that ran.
void StopFigure(benchmark::State& state, const std::string& message);

// Registrations that run after every other (in main, before the benchmarks start), so that their
// benchmarks come last: the editor's instances, made by this program's own process group, are
// published in the host's registry under the same identity as the loaded stereo bundle's, and
// must not be there while the host path looks its instances up.
void RegisterLast(std::function<void()> registrations);

// A measurement that needs a fresh process (a first load, before any cache of the process is
// filled): RunChild starts this program again with the child's name and returns what its body
// printed on standard output, or "" when it failed. Registered children run before the library
// reads the arguments.
void RegisterChild(const char* name, std::function<int()> body);
std::string RunChild(const char* name);
// Runs the registered child that the arguments name; false when they name none.
bool RunChildOf(int argc, char** argv, int& exitCode);

// Points the per-user folders (global settings of the plug-ins) at a folder of this run, shared
// with the children it starts, so that no setting of the user's changes a figure.
void UseTemporaryUserFolder();

// The host control values (control 2 onwards, after the bypass) of the static settings of case a.
std::vector<int32_t> StaticSettingsAsControls();

// The stereo equalizer (the stereo bundle's DSP object, run directly) on the static settings of
// case a, warmed up: each call processes one block of n samples of noise in both channels.
std::function<void()> StereoEqualizerBlocks(int n);

// Deterministic white noise at about -12 dBFS peak, kMaxBlock samples per channel, channels 0 and
// 1 different.
const float* Noise(int channel);

}  // namespace QuarnBench
