#pragma once

// What every benchmark of the audio path shares: registration of a case over the block sizes of
// the table, the per-channel-sample time and allocation counters, a fixed noise signal, and a
// count of heap allocations (this program replaces the global operator new).

#include <cstddef>
#include <functional>

#include <benchmark/benchmark.h>

namespace QuarnBench {

const double kSampleRate = 48000.0;
// Longest block of the table; the noise signal holds this many samples per channel.
const int kMaxBlock = 4096;

// Heap allocations since the program started.
std::size_t AllocationCount();

// Registers a case, measured in blocks of 64, 512 and 4096 samples (state.range(0)). rank orders
// the summary table; label names the row.
void RegisterCase(int rank, const char* key, const char* label, std::function<void(benchmark::State&)> body);

// Registers a paired measurement in blocks of the given size (state.range(0)): body runs two kinds
// of block alternately, timing each, and reports their ratio with SetRatio; alternating keeps both
// under the same conditions of a shared machine.
void RegisterPair(const char* key, std::function<void(benchmark::State&)> body, int block = 512);
void SetRatio(benchmark::State& state, double numeratorSeconds, double denominatorSeconds);

// Call after the timed loop: channels x block samples were processed per iteration, and
// allocations is the count of heap allocations made inside the loop (steady state: must be 0).
void SetCounters(benchmark::State& state, int channels, std::size_t allocations);

// Registers a measurement of one operation (not per sample): the summary lists its time in
// microseconds (fastest repetition) and its allocations.
void RegisterOperation(int rank, const char* key, const char* label, std::function<void(benchmark::State&)> body);
// Call after the timed loop of an operation: allocations made inside the loop.
void SetOperationCounters(benchmark::State& state, std::size_t allocations);

// The stereo equalizer (the stereo bundle's DSP object, run directly) on the static settings of
// case a, warmed up: each call processes one block of n samples of noise in both channels.
std::function<void()> StereoEqualizerBlocks(int n);

// Deterministic white noise at about -12 dBFS peak, kMaxBlock samples per channel, channels 0 and
// 1 different.
const float* Noise(int channel);

}  // namespace QuarnBench
