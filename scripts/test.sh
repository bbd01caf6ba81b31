#!/usr/bin/env bash
# Installs what is missing, builds the Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest; builds the Release
# configuration of everything, tests included, so that warnings only the optimiser finds stop
# the run too, and runs there the tests of the skin clocks' margin and a spread of 1,000 points of
# the out-of-memory sweep of the tool's whole run; then runs the thread, timer, event and lock
# tests of the foundation again under ThreadSanitizer. Each stage prints its wall time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The compiler cache keys on paths relative to the checkout, so that a clone in another folder
# (as on CI) hits what an earlier clone compiled. The Debug builds carry debug information, for
# which ccache would also key on the build folder unless told not to; the price is that a cached
# object's debug paths may name the folder of the clone that first compiled it.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

# Runs one stage and prints its wall time, so that a slow run shows where the time went.
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name" >&2
  "$@"
  echo "== $name: $((SECONDS - start)) s" >&2
}

stage "dependencies" bash scripts/install-deps.sh

jobs=$(nproc)
build=${QUARN_BUILD_DIR:-build/asan}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARN_SANITIZE=address,undefined >/dev/null
stage "ASan/UBSan build" cmake --build "$build" -j "$jobs"

# intercept_tls_get_addr=0: the leak checker's own record of dynamic TLS blocks can come out as a
# garbage range for the renderer library the OpenGL stand-in loads (seen as "Tracer caught signal
# 11" after a test passed, depending only on how the test program was laid out); without the hook
# those blocks are still scanned, as heap blocks reached from the thread's TLS vector.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A locale whose decimal separator is a comma, compiled into the build folder (no root needed), so
# that the tests of numbers written and read whatever the process locale run instead of skipping.
locales=$(cd "$build" && pwd)/locales
mkdir -p "$locales"
locale_env=()
if localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8" >/dev/null 2>&1; then
  locale_env=(env LOCPATH="$locales" LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}")
fi
stage "ASan/UBSan tests" "${locale_env[@]}" ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300

# The fuzz targets, built with clang, each over its seeds and a short fixed run.
QUARN_FUZZ_JOBS=$jobs stage "fuzz" bash scripts/fuzz.sh

# Release: built only, not run; the warning flags are the same in every configuration, and
# GCC's flow analysis at -O2 and above sees more (possibly uninitialised values) than at -O0. The
# folder and flags are the benchmarks' (scripts/release-build.sh), so the benchmarks compile here
# once, under the warnings too, and scripts/bench.sh afterwards builds nothing again.
QUARN_BUILD_JOBS=$jobs stage "Release build" bash scripts/release-build.sh
# The clocks of skins' loads and frames count at a Release build's speed, and a sanitized build
# counts only a fraction of its time: their margin below their bounds is tested here, on the
# Release build, with every skin that fits the accounts opening with the bounds at a quarter.
release_margin='(DefaultSkin\.OpensWithItsClocksAtAQuarterOfTheirBounds|ClockMargin\.)'
stage "Release clock margin tests" ctest --test-dir "${QUARN_RELEASE_BUILD_DIR:-build/release}" -R "$release_margin" \
  --output-on-failure --timeout 300
# The Release tool's whole run with allocations failing, 1,000 points spread evenly over the whole
# sweep's parts (scripts/oom-sweep.sh runs all of them), each judged against a clean run.
stage "Out-of-memory sweep, a spread of 1000 points" bash scripts/oom-sweep.sh --no-build --sample 1000

# ThreadSanitizer: only the foundation, data-model, platform and plug-in framework test programs
# are built, and only the suites of locks, events, threads, message loops, timers, invokers, the
# parameter timer proxies (written on the audio thread, read on the GUI thread), the plug-in's
# settings and publications (written on one thread, read on another), the platform's run loops,
# the bundles automated and saved from other threads while they render, two skin parses at
# once, the shared image cache trimmed on one thread while another takes images from it, and the
# editors opened and closed while their instances render and are automated and other instances
# are made and deleted on a thread of their own.
tsan_build=${QUARN_TSAN_BUILD_DIR:-build/tsan}
tsan_suites='^(CriticalSection|AutoLock|Event|WaitableEvent|MTEventProvider|Thread|CommandThread|MessageLoop|MessageLoopFixture|MessageLoopThread|PendingInvoke|SingletonInstance|TimerSerializer|TimerSerializerFixture|ThreadInvokerSerializerFixture|TimerWithThreadSynchronizationFixture|ThreadedTimer|AsyncCommand|CaptureParamTimerProxyThreads|CaptureParamTimerProxyFixture|CaptureParamTimerProxy|RunLoopFixture|RunLoop|PluginSettingsThreads|PublicationThreads|OSXThreadInvoker|OSXTimerProvider|PerformOnThread|RTASParamAdapterThreads|ValidationThreads|SkinParserThreads|CaptureObjectTimerProxyThreads|CaptureValueMTProxyThreads|ParamMTProxy|ParamMTProxyFixture|PluginObjectsExposureThreads|AudioPluginModelTest|ModelToGUIExposureThreads|GraphicResourcesManagerThreads|EditorThreads)\.'
cmake -S . -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARN_SANITIZE=thread >/dev/null
stage "TSan build" cmake --build "$tsan_build" -j "$jobs" --target quarn_foundation_tests quarn_graphics_tests quarn_datamodel_tests quarn_platform_tests quarn_audioplugin_tests quarn_osx_tests quarn_rtasplugin_tests trilune_validation_tests quarn_skinengine_tests quarn_audioplugingui_tests
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# ThreadSanitizer cannot map its shadow memory under the widest address randomisation of
# recent kernels; running without randomisation avoids that where setarch can do it.
no_aslr=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  no_aslr=(setarch "$(uname -m)" -R)
fi
stage "TSan tests" "${no_aslr[@]}" ctest --test-dir "$tsan_build" -R "$tsan_suites" -j "$jobs" --output-on-failure --timeout 300
