#!/usr/bin/env bash
# Builds the benchmarks in Release (-O2, x86-64-v2 unless QUARN_BENCH_MARCH says otherwise) in
# their own build folder and runs them: nanoseconds per channel-sample of the equalizer beside the
# plain references, in blocks of 64, 512 and 4096 samples, the stereo bundle through the test host
# beside its DSP object run directly, the state save and restore through the host's chunk calls,
# then a summary table.
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=eq_).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

build=${QUARN_BENCH_BUILD_DIR:-build/bench}
march=${QUARN_BENCH_MARCH:-x86-64-v2}
march_flag=""
[ -n "$march" ] && march_flag="-march=$march"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="$march_flag" -DCMAKE_C_FLAGS="$march_flag" \
  -DQUARN_BUILD_BENCH=ON -DQUARN_BUILD_TESTS=OFF
cmake --build "$build" --target quarn_bench -j "${QUARN_BENCH_JOBS:-$(nproc)}"

"$build/bench/quarn_bench" --benchmark_color=false "$@"
