#!/usr/bin/env bash
# The command-line tool's whole process against ffmpeg on the same job: 60 s of stereo 48 kHz
# float WAV through the table's 7-band setting (pre gain, low shelf, five peaks, high shelf, post
# gain; the non-linear stage, limiter and oversampling off), ffmpeg running the same chain with its
# biquad filters in double-precision direct form I on a single thread. The figure is the tool's
# CPU time (user + system) over ffmpeg's, taken as pairs of runs in turn (which of the two goes
# first alternates): the median of the per-pair ratios and their spread (lowest to highest), so
# that a burst of load on a shared machine moves one pair, not the figure. Goal: at most 0.5.
#
# Builds the tool and the bundles in the Release folder that scripts/bench.sh uses
# (scripts/release-build.sh) and installs Debian's ffmpeg when it is missing. Environment:
# QUARN_BENCH_BUILD_DIR, QUARN_BENCH_MARCH as for scripts/bench.sh; QUARN_TOOL_PAIRS (default 9);
# QUARN_TOOL_CPU (a processor to pin both programs to with taskset, default none).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
if ! command -v ffmpeg > /dev/null; then
  apt-get update
  apt-get install -y --no-install-recommends ffmpeg
fi

build=${QUARN_BENCH_BUILD_DIR:-${QUARN_RELEASE_BUILD_DIR:-build/release}}
QUARN_RELEASE_BUILD_DIR=$build QUARN_BUILD_JOBS=${QUARN_BENCH_JOBS:-$(nproc)} \
  bash scripts/release-build.sh quarnhost trilune_bundles > /dev/null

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

pin=()
[ -n "${QUARN_TOOL_CPU:-}" ] && pin=(taskset -c "$QUARN_TOOL_CPU")

# CPU seconds (user + system) of one run of the command.
cpu_seconds() {
  local TIMEFORMAT="%U %S"
  local times
  times=$({ time "${pin[@]}" "$@" > /dev/null 2>&1; } 2>&1)
  awk '{ printf "%.3f\n", $1 + $2 }' <<< "$times"
}

pairs=${QUARN_TOOL_PAIRS:-9}
[ "$pairs" -ge 1 ] || { echo "QUARN_TOOL_PAIRS must be at least 1" >&2; exit 2; }
ratios=()
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((pair = 1; pair <= pairs; ++pair)); do
  if ((pair % 2 == 1)); then
    t=$(cpu_seconds "${tool[@]}")
    f=$(cpu_seconds "${reference[@]}")
  else
    f=$(cpu_seconds "${reference[@]}")
    t=$(cpu_seconds "${tool[@]}")
  fi
  r=$(awk -v t="$t" -v f="$f" 'BEGIN { printf "%.3f", t / f }')
  ratios+=("$r")
  echo "pair $pair: tool $t s, ffmpeg $f s, ratio $r"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%s\n' "${ratios[@]}" | sort -g | awk -v pairs="$pairs" '
  { r[NR] = $1 }
  END {
    m = (NR % 2 == 1) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
    printf "tool / ffmpeg CPU time, 60 s stereo 48 kHz, 7 bands: median of %d pairs in turn %.2f (%.2f-%.2f) (target <= 0.50: %s)\n",
           pairs, m, r[1], r[NR], m <= 0.5 ? "met" : "NOT MET" }'
