#!/usr/bin/env bash
# Installs what is missing, builds the Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest; builds the Release
# configuration of everything, tests included, so that warnings only the optimiser finds stop
# the run too; then runs the thread, timer, event and lock tests of the foundation again under
# ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

jobs=$(nproc)
build=${QUARN_BUILD_DIR:-build/asan}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARN_SANITIZE=address,undefined
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300

# The fuzz targets, built with clang, each over its seeds and a short fixed run.
QUARN_FUZZ_JOBS=$jobs bash scripts/fuzz.sh

# Release: built only, not run; the warning flags are the same in every configuration, and
# GCC's flow analysis at -O2 and above sees more (possibly uninitialised values) than at -O0.
release_build=${QUARN_RELEASE_BUILD_DIR:-build/release}
cmake -S . -B "$release_build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$release_build" -j "$jobs"

# ThreadSanitizer: only the foundation, data-model, platform and plug-in framework test programs
# are built, and only the suites of locks, events, threads, message loops, timers, invokers, the
# parameter timer proxies (written on the audio thread, read on the GUI thread), the plug-in's
# settings and publications (written on one thread, read on another), the platform's run loops,
# the bundles automated and saved from other threads while they render, and two skin parses at
# once.
tsan_build=${QUARN_TSAN_BUILD_DIR:-build/tsan}
tsan_suites='^(CriticalSection|AutoLock|Event|WaitableEvent|MTEventProvider|Thread|CommandThread|MessageLoop|MessageLoopFixture|MessageLoopThread|PendingInvoke|SingletonInstance|TimerSerializer|TimerSerializerFixture|ThreadInvokerSerializerFixture|TimerWithThreadSynchronizationFixture|ThreadedTimer|AsyncCommand|CaptureParamTimerProxyThreads|CaptureParamTimerProxyFixture|CaptureParamTimerProxy|RunLoopFixture|RunLoop|PluginSettingsThreads|PublicationThreads|OSXThreadInvoker|OSXTimerProvider|PerformOnThread|RTASParamAdapterThreads|ValidationThreads|SkinParserThreads|CaptureObjectTimerProxyThreads|CaptureValueMTProxyThreads|ParamMTProxy|ParamMTProxyFixture|PluginObjectsExposureThreads|AudioPluginModelTest|ModelToGUIExposureThreads)\.'
cmake -S . -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARN_SANITIZE=thread
cmake --build "$tsan_build" -j "$jobs" --target quarn_foundation_tests quarn_datamodel_tests quarn_platform_tests quarn_audioplugin_tests quarn_osx_tests quarn_rtasplugin_tests trilune_validation_tests quarn_skinengine_tests
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# ThreadSanitizer cannot map its shadow memory under the widest address randomisation of
# recent kernels; running without randomisation avoids that where setarch can do it.
no_aslr=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  no_aslr=(setarch "$(uname -m)" -R)
fi
"${no_aslr[@]}" ctest --test-dir "$tsan_build" -R "$tsan_suites" -j "$jobs" --output-on-failure --timeout 300
