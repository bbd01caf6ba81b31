#!/usr/bin/env bash
# Configures the one Release build folder that the test command and the benchmarks share, and
# builds the targets given (everything when none is given); scripts/run.sh configures it here too:
#
#   scripts/release-build.sh [TARGET...]
#   scripts/release-build.sh --configure     configures only
#
# -O2 and x86-64-v2 unless QUARN_BENCH_MARCH says otherwise: the benchmarks' figures are taken at
# these flags, and GCC's flow analysis already sees at -O2 what only the optimiser finds (possibly
# uninitialised values). Tests and benchmarks are both configured, so the test command's full
# Release build leaves the benchmarks nothing to compile but their own sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}

build=${QUARN_RELEASE_BUILD_DIR:-build/release}
march=${QUARN_BENCH_MARCH:-x86-64-v2}
march_flag=""
[ -n "$march" ] && march_flag="-march=$march"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="$march_flag" -DCMAKE_C_FLAGS="$march_flag" \
  -DQUARN_BUILD_BENCH=ON -DQUARN_BUILD_TESTS=ON >/dev/null
[ "${1:-}" = "--configure" ] && exit 0
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "${QUARN_BUILD_JOBS:-$(nproc)}" "${targets[@]}"
