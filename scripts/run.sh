#!/usr/bin/env bash
# Runs the equalizer on audio: installs what is missing, builds the Release configuration and runs
# the test host's tool (quarnhost) with the stereo bundle (a mono file gets the mono bundle beside
# it). Without arguments it processes the built-in demo signal (stereo noise and a sweep) with the
# factory preset "Loudness Curve" (its high shelf moved at 3 s), saves the editor's picture at the
# end beside the audio, and names the files it wrote; with arguments it passes them on (see `scripts/run.sh --help`). QUARN_JOBS limits the
# build's jobs.
set -euo pipefail
# The user's relative paths stay relative to where they called us from: no cd.
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARN_RELEASE_BUILD_DIR:-$root/build/release}

bash "$root/scripts/install-deps.sh" >&2
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
QUARN_RELEASE_BUILD_DIR=$build bash "$root/scripts/release-build.sh" --configure >&2
targets=(quarnhost)
# The list is read whole first: grep -q stopping early would fail the pipe under pipefail.
available=$(ninja -C "$build" -t targets all 2>/dev/null || true)
for bundle_target in TriluneStereo TriluneMono; do
  if grep -q "^${bundle_target}:" <<<"$available"; then
    targets+=("$bundle_target")
  fi
done
cmake --build "$build" --target "${targets[@]}" -j "${QUARN_JOBS:-$(nproc)}" >&2

tool="$build/Platform/Host/quarnhost"
stereo=$(find "$build" -name TriluneStereo.so -not -path '*/CMakeFiles/*' -print -quit)
if [ -z "$stereo" ]; then
  echo "run.sh: the stereo bundle TriluneStereo.so is not in $build" >&2
  exit 3
fi
bundles=$(dirname "$stereo")

if [ $# -gt 0 ]; then
  exec "$tool" --bundles "$bundles" "$@"
fi

demo="$build/demo"
mkdir -p "$demo"
"$tool" --write-demo "$demo/demo-input.wav"
# The factory preset "Loudness Curve", with its high shelf moved at 3 s; the editor as it shows the
# end of the run.
"$tool" --bundles "$bundles" --preset "Loudness Curve" --set "High Gain=-6@3" \
  --editor-png "$demo/trilune-demo.png" "$demo/demo-input.wav" "$demo/trilune-demo.wav"
echo "the demo signal ($demo/demo-input.wav) went through TriluneStereo into $demo/trilune-demo.wav;"
echo "the editor at the end: $demo/trilune-demo.png"
