#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build/fuzz and runs each over its seed corpus.
#
#   scripts/fuzz.sh                       every target over its seeds, then a few thousand runs
#   scripts/fuzz.sh TARGET [libFuzzer options]
#                                         one target for as long as the options say, e.g.
#                                         scripts/fuzz.sh PluginStateFuzzer -max_total_time=3600
#
# A longer session writes what it finds to build/fuzz/findings/TARGET and grows a working copy of
# the corpus in build/fuzz/corpus/TARGET; the seeds in fuzz/corpus stay as they are.
#
# TinyXML is compiled from its sources (QUARN_TINYXML_SOURCE_DIR, or Debian's source package,
# fetched by scripts/debian-source.sh without root or deb-src entries), so that the sanitizers see
# inside it; when neither can be had, the system's uninstrumented library is linked and a note
# says so. Xerces (the skins' SAX parser) stays the system's library: it is some ten times
# TinyXML's size and would add minutes to every cold run for a parser the skin targets reach
# only through its callbacks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=${QUARN_FUZZ_BUILD_DIR:-build/fuzz}
jobs=${QUARN_FUZZ_JOBS:-$(nproc)}
mkdir -p "$build"

tinyxml=${QUARN_TINYXML_SOURCE_DIR:-}
if [ -z "$tinyxml" ]; then
  tinyxml=$(bash scripts/debian-source.sh tinyxml "$build/tinyxml-src" 2>"$build/tinyxml-src.log" || true)
fi
if [ -z "$tinyxml" ] || [ ! -f "$tinyxml/tinyxmlparser.cpp" ]; then
  echo "fuzz: TinyXML's sources are not available (see $build/tinyxml-src.log); the XML targets link the uninstrumented system library" >&2
  tinyxml=""
fi

# As in the test command: cache hits from a clone in another folder, debug information included.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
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
    ApplyChunkFuzzer) echo fuzz/corpus/ApplyChunk ;;
    FormulaFuzzer) echo fuzz/corpus/Formula ;;
    SkinParserFuzzer) echo fuzz/corpus/SkinParser tests/Quarn/SkinEngine/skins tests/Quarn/SkinEngine/skins/parts ;;
    ModelFactoryFuzzer) echo fuzz/corpus/ModelFactory ;;
    SkinWindowFuzzer) echo fuzz/corpus/SkinWindow fuzz/corpus/SkinParser tests/Quarn/SkinEngine/skins ;;
    SkinWindowStateFuzzer) echo fuzz/corpus/SkinWindowState ;;
    EditorStateFuzzer) echo fuzz/corpus/EditorState fuzz/corpus/SkinWindowState ;;
    PresetFileFuzzer) echo fuzz/corpus/PresetFile ;;
    *) echo "fuzz: unknown target $1" >&2; exit 2 ;;
  esac
}
targets=(XmlDataObjectFuzzer PluginStateFuzzer GlobalPrefFuzzer FactoryPresetsFuzzer ChunkDataFuzzer FormulaFuzzer ApplyChunkFuzzer SkinParserFuzzer ModelFactoryFuzzer SkinWindowFuzzer SkinWindowStateFuzzer EditorStateFuzzer PresetFileFuzzer)


# The short check, all targets at once: every seed must hold, then a fixed number of new inputs,
# in a scratch corpus so that the repository's seeds are never changed. A formula compile costs
# tens of milliseconds under the sanitizers (the recogniser's allocations), and a state chunk
# takes a render and three state documents, so those targets make fewer runs. The slowest unit
# takes well under a second here, but the targets run side by side, on a machine that may be busy
# with other builds: the timeout is meant to catch a hang, not a slow moment of the machine.
runs_of() {
  case "$1" in
    FormulaFuzzer | ApplyChunkFuzzer | SkinParserFuzzer | ModelFactoryFuzzer | SkinWindowFuzzer | SkinWindowStateFuzzer | EditorStateFuzzer | PresetFileFuzzer) echo 500 ;;
    *) echo 2000 ;;
  esac
}
# The skin and model targets take inputs up to 1 MB and a per-input limit that their bounded
# work fits with room to spare (the worst skin the parser's budgets allow, 2,000 elements nested
# 510 deep, takes about 3 s in the window target on a quiet machine and two to three times that
# on a busy one; runaway skins took minutes): a skin that runs away fails the check as a crash
# does. Their seeds include skins that ask for as much as their size allows, made here
# rather than kept in the repository.
skin_target() {
  case "$1" in
    SkinParserFuzzer | ModelFactoryFuzzer | SkinWindowFuzzer) return 0 ;;
    *) return 1 ;;
  esac
}
hostile_seeds() {
  local dir=$1 i
  mkdir -p "$dir"
  {
    printf '<SKIN>'
    for ((i = 0; i < 30000; i++)); do printf '<COLUMN>'; done
    printf '<TEXT value="x"/>'
    for ((i = 0; i < 30000; i++)); do printf '</COLUMN>'; done
    printf '</SKIN>'
  } >"$dir/nested.xml"
  {
    printf '<SKIN><COLUMN>'
    for ((i = 0; i < 30000; i++)); do printf '<TEXT value="x"/>'; done
    printf '</COLUMN></SKIN>'
  } >"$dir/siblings.xml"
  printf '<SKIN><TEMPLATE id="T"><T/><T/></TEMPLATE><T/></SKIN>' >"$dir/template.xml"
  printf '<SKIN><REPEAT count="9999"><REPEAT count="9999"><REPEAT count="9999"><REPEAT count="9999"><TEXT/></REPEAT></REPEAT></REPEAT></REPEAT></SKIN>' >"$dir/repeats.xml"
  # Text that doubles at each variable, and large variables copied a thousand times over.
  {
    printf '<SKIN><VARIABLE id="V0" value="0123456789"/>'
    for ((i = 1; i <= 40; i++)); do printf '<VARIABLE id="V%d" value="$V%d$$V%d$"/>' $i $((i - 1)) $((i - 1)); done
    printf '<TEXT value="$V40$"/></SKIN>'
  } >"$dir/variables-doubling.xml"
  local big
  big=$(printf '%*s' 102400 '' | tr ' ' x)
  {
    printf '<SKIN><VARIABLE id="BIG" value="%s"/><TEMPLATE id="T" v=""><COLUMN>' "$big"
    for ((i = 0; i < 8; i++)); do printf '<TEXT value="$v$"/>'; done
    printf '</COLUMN></TEMPLATE>'
    for ((i = 0; i < 1000; i++)); do printf '<T v="$BIG$"/>'; done
    printf '</SKIN>'
  } >"$dir/template-large-variable.xml"
  big=$(printf '%*s' 819200 '' | tr ' ' x)
  printf '<SKIN><VARIABLE id="BIG" value="%s"/><COLUMN><REPEAT count="1900"><TEXT value="$BIG$"/></REPEAT></COLUMN></SKIN>' \
    "$big" >"$dir/large-variable-texts.xml"
}
if [ $# -gt 0 ]; then
  target=$1
  shift
  read -r -a dirs <<<"$(seeds "$target")"
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  limits=()
  if skin_target "$target"; then
    # The skins and models of any size the skin engine bounds, and its hostile kinds as seeds;
    # options given after the target still override these.
    hostile_seeds "$build/corpus/$target-hostile"
    dirs+=("$build/corpus/$target-hostile")
    limits=(-max_len=1048576 -timeout=20)
  fi
  exec "$build/fuzz/$target" "${limits[@]}" -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" "${dirs[@]}" "$@"
fi
pids=()
for target in "${targets[@]}"; do
  read -r -a dirs <<<"$(seeds "$target")"
  scratch="$build/check/$target"
  rm -rf "$scratch"
  mkdir -p "$scratch"
  limits=(-max_len=4096 -timeout=60)
  if skin_target "$target"; then
    hostile_seeds "$build/check/$target-hostile"
    dirs+=("$build/check/$target-hostile")
    limits=(-max_len=1048576 -timeout=20)
  fi
  "$build/fuzz/$target" -seed=1 -runs="$(runs_of "$target")" "${limits[@]}" -rss_limit_mb=2048 \
    -artifact_prefix="$scratch/" "$scratch" "${dirs[@]}" >"$scratch/log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz: $target: $(grep -E '^Done [0-9]+ runs' "$build/check/$target/log" | tail -n 1)"
  else
    echo "fuzz: $target failed:" >&2
    grep -v -E '^""\(|^INFO:|^#[0-9]+' "$build/check/$target/log" | tail -n 60 >&2
    status=1
  fi
done
exit $status
