#!/usr/bin/env bash
# The command-line tool's whole process against ffmpeg on the same job: 60 s of stereo 48 kHz
# float WAV through the table's 7-band setting (pre gain, low shelf, five peaks, high shelf, post
# gain; the non-linear stage, limiter and oversampling off), ffmpeg running the same chain with its
# biquad filters in double-precision direct form I on a single thread. Both runs in turn, a few
# rounds; the figure is the tool's CPU time (user + system) over ffmpeg's, the fastest round of
# each. Goal: at most 0.5.
#
# Builds the tool and the bundles in the benchmarks' Release folder (as scripts/bench.sh does) and
# installs Debian's ffmpeg when it is missing. Environment: QUARN_BENCH_BUILD_DIR, QUARN_BENCH_MARCH
# as for scripts/bench.sh; QUARN_TOOL_ROUNDS (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
if ! command -v ffmpeg > /dev/null; then
  apt-get update
  apt-get install -y --no-install-recommends ffmpeg
fi

build=${QUARN_BENCH_BUILD_DIR:-build/bench}
march=${QUARN_BENCH_MARCH:-x86-64-v2}
march_flag=""
[ -n "$march" ] && march_flag="-march=$march"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="$march_flag" -DCMAKE_C_FLAGS="$march_flag" \
  -DQUARN_BUILD_BENCH=ON -DQUARN_BUILD_TESTS=OFF > /dev/null
cmake --build "$build" --target quarnhost trilune_bundles -j "${QUARN_BENCH_JOBS:-$(nproc)}" > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=$work/input.wav
# Two different noises at about -12 dBFS, one per channel.
ffmpeg -v error -f lavfi -i "anoisesrc=d=60:r=48000:a=0.25:c=white:s=1" \
  -f lavfi -i "anoisesrc=d=60:r=48000:a=0.25:c=white:s=2" \
  -filter_complex "[0:a][1:a]amerge=inputs=2[out]" -map "[out]" -c:a pcm_f32le "$input"

# The 7-band setting of bench/EqualizerSettings.cpp.
tool_settings=(--set "Pre=-1.5" --set "Low Active=1" --set "Low Freq=120" --set "Low Gain=3"
  --set "High Active=1" --set "High Freq=7000" --set "High Gain=-2.5" --set "Post=1")
ffmpeg_chain="volume=-1.5dB:precision=float"
freqs=(200 400 800 1600 3200)
gains=(4 -3 2 -5 6)
widths=(1 0.7 1.5 0.5 2)
bq=":transform=di:precision=f64"
ffmpeg_chain+=",lowshelf=f=120:g=3:t=s:w=0.7071$bq"
for k in 0 1 2 3 4; do
  band=$((k + 1))
  tool_settings+=(--set "Band $band Active=1" --set "Freq $band=${freqs[$k]}" --set "Bandwidth $band=${widths[$k]}"
    --set "Gain $band=${gains[$k]}")
  ffmpeg_chain+=",equalizer=f=${freqs[$k]}:t=o:w=${widths[$k]}:g=${gains[$k]}$bq"
done
ffmpeg_chain+=",highshelf=f=7000:g=-2.5:t=s:w=0.7071$bq,volume=1dB:precision=float"

tool=("$build/Platform/Host/quarnhost" --no-progress "${tool_settings[@]}" "$input" "$work/tool.wav")
reference=(ffmpeg -v error -y -threads 1 -filter_threads 1 -filter_complex_threads 1 -i "$input" -af "$ffmpeg_chain"
  -c:a pcm_f32le "$work/ffmpeg.wav")

# CPU seconds (user + system) of one run of the command.
cpu_seconds() {
  local TIMEFORMAT="%U %S"
  local times
  times=$({ time "$@" > /dev/null 2>&1; } 2>&1)
  awk '{ printf "%.3f\n", $1 + $2 }' <<< "$times"
}

rounds=${QUARN_TOOL_ROUNDS:-5}
best_tool=""
best_ffmpeg=""
for ((round = 1; round <= rounds; ++round)); do
  t=$(cpu_seconds "${tool[@]}")
  f=$(cpu_seconds "${reference[@]}")
  echo "round $round: tool $t s, ffmpeg $f s"
  best_tool=$(awk -v a="$t" -v b="${best_tool:-$t}" 'BEGIN { print (a < b ? a : b) }')
  best_ffmpeg=$(awk -v a="$f" -v b="${best_ffmpeg:-$f}" 'BEGIN { print (a < b ? a : b) }')
done
awk -v t="$best_tool" -v f="$best_ffmpeg" 'BEGIN {
  r = t / f
  printf "tool / ffmpeg CPU time, 60 s stereo 48 kHz, 7 bands: %.3f s / %.3f s = %.2f (target <= 0.50: %s)\n",
         t, f, r, r <= 0.5 ? "met" : "NOT MET" }'
