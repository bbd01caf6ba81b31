#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build/fuzz and runs each over its seed corpus.
#
#   scripts/fuzz.sh                       every target over its seeds, then 2000 runs each
#   scripts/fuzz.sh TARGET [libFuzzer options]
#                                         one target for as long as the options say, e.g.
#                                         scripts/fuzz.sh PluginStateFuzzer -max_total_time=3600
#
# A longer session writes what it finds to build/fuzz/findings/TARGET and grows a working copy of
# the corpus in build/fuzz/corpus/TARGET; the seeds in fuzz/corpus stay as they are.
#
# TinyXML is compiled from its sources when they can be had (QUARN_TINYXML_SOURCE_DIR, or
# Debian's source package through apt-get source), so that the sanitizers see inside it;
# otherwise the system's uninstrumented library is linked and a note says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=${QUARN_FUZZ_BUILD_DIR:-build/fuzz}
jobs=${QUARN_FUZZ_JOBS:-$(nproc)}
mkdir -p "$build"

tinyxml=${QUARN_TINYXML_SOURCE_DIR:-}
if [ -z "$tinyxml" ]; then
  found=$(ls -d "$build"/tinyxml-src/tinyxml*/ 2>/dev/null | head -n 1 || true)
  if [ -z "$found" ] && command -v apt-get >/dev/null 2>&1; then
    mkdir -p "$build/tinyxml-src"
    (cd "$build/tinyxml-src" && apt-get source -qq tinyxml >/dev/null 2>&1) || true
    found=$(ls -d "$build"/tinyxml-src/tinyxml*/ 2>/dev/null | head -n 1 || true)
  fi
  [ -n "$found" ] && tinyxml=$(cd "$found" && pwd)
fi
if [ -z "$tinyxml" ] || [ ! -f "$tinyxml/tinyxmlparser.cpp" ]; then
  echo "fuzz: TinyXML's sources are not available; the XML targets link the uninstrumented system library" >&2
  tinyxml=""
fi

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUARN_SANITIZE=address,undefined -DQUARN_BUILD_FUZZ=ON -DQUARN_BUILD_TESTS=OFF \
  -DQUARN_TINYXML_SOURCE_DIR="$tinyxml" >/dev/null
cmake --build "$build" -j "$jobs" --target quarn_fuzzers

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The seed folders of each target.
seeds() {
  case "$1" in
    XmlDataObjectFuzzer) echo fuzz/corpus/XmlDataObject tests/Quarn/Serialization/corpus/xml ;;
    PluginStateFuzzer) echo fuzz/corpus/PluginState ;;
    GlobalPrefFuzzer) echo fuzz/corpus/GlobalPref ;;
    FactoryPresetsFuzzer) echo fuzz/corpus/FactoryPresets ;;
    ChunkDataFuzzer) echo fuzz/corpus/ChunkData ;;
    FormulaFuzzer) echo fuzz/corpus/Formula ;;
    *) echo "fuzz: unknown target $1" >&2; exit 2 ;;
  esac
}
targets=(XmlDataObjectFuzzer PluginStateFuzzer GlobalPrefFuzzer FactoryPresetsFuzzer ChunkDataFuzzer FormulaFuzzer)

if [ $# -gt 0 ]; then
  target=$1
  shift
  read -r -a dirs <<<"$(seeds "$target")"
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  exec "$build/fuzz/$target" -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" "${dirs[@]}" "$@"
fi

# The short check: every seed must hold, then a fixed number of new inputs, in a scratch
# corpus so that the repository's seeds are never changed.
status=0
for target in "${targets[@]}"; do
  read -r -a dirs <<<"$(seeds "$target")"
  scratch="$build/check/$target"
  rm -rf "$scratch"
  mkdir -p "$scratch"
  echo "fuzz: $target"
  if ! "$build/fuzz/$target" -seed=1 -runs=2000 -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$scratch/" "$scratch" "${dirs[@]}" >"$scratch/log" 2>&1; then
    tail -n 60 "$scratch/log" >&2
    status=1
  fi
done
exit $status
