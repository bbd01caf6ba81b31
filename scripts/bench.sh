#!/usr/bin/env bash
# Builds the benchmarks in the Release folder the test command also builds (scripts/release-build.sh:
# -O2, x86-64-v2 unless QUARN_BENCH_MARCH says otherwise) and runs them: nanoseconds per
# channel-sample of the equalizer beside the plain references, in blocks of 64, 512 and 4096
# samples, the stereo bundle through the test host beside its DSP object run directly, the state
# save and restore through the host's chunk calls, then a summary table.
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=eq_).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

build=${QUARN_BENCH_BUILD_DIR:-${QUARN_RELEASE_BUILD_DIR:-build/release}}
QUARN_RELEASE_BUILD_DIR=$build QUARN_BUILD_JOBS=${QUARN_BENCH_JOBS:-$(nproc)} \
  bash scripts/release-build.sh quarn_bench

"$build/bench/quarn_bench" --benchmark_color=false "$@"
