#!/usr/bin/env bash
# Runs the Release tool's factory-skin run (a state restored, the audio rendered, the state saved,
# the editor's picture taken, the instance deleted and the bundle unloaded) again and again, each
# time with allocations failing at other points, and judges every run against a clean run of the
# same build. The failures come from a preloaded operator new (tests/Sweep) that fails calls of
# the whole process, third-party C++ libraries' included.
#
#   scripts/oom-sweep.sh [options]
#     --parts LIST      any of stride,tail,threads,bursts, comma-separated (default: all four)
#     --stride N        single failures at every Nth allocation of the whole run (default 7)
#     --tail N          single failures at every one of the run's last N allocations (default 5000)
#     --bursts N        bursts (every third allocation failing, 200 of them) from N points spread
#                       over the run (default 120)
#     --sample N        only N of the chosen points, spread evenly over them (what CI runs)
#     --range A:B       only the chosen points from the Ath to the Bth, 1-based (a sweep in pieces)
#     --jobs N          runs at once (default: one and a half per core; a run waits a little on the
#                       editor's clock, and more at once only contend: four per core was slower)
#     --timeout S       seconds a run may take before it counts as hung (default 120)
#     --work DIR        keep the runs' folders and logs there (default: a temporary folder, removed)
#     --no-build        use the Release build as it is
#
# A run passes when it exits 0 with audio and state bytes equal to the clean run's and its picture
# equal (or a warning on the error output saying that memory ran out), or when it exits 3 saying
# that memory ran out and leaves no output that differs from the clean run's and nothing beside
# them. Anything else (a signal, terminate, a timeout, another exit code, a different output)
# fails. Prints a table of outcomes per part and the failing runs; exits 1 when any run failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

parts=stride,tail,threads,bursts
stride=7
tail=5000
bursts=120
sample=0
range=""
jobs=$(( $(nproc) * 3 / 2 ))
timeout_seconds=120
work=""
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --parts) parts=$2; shift 2 ;;
    --stride) stride=$2; shift 2 ;;
    --tail) tail=$2; shift 2 ;;
    --bursts) bursts=$2; shift 2 ;;
    --sample) sample=$2; shift 2 ;;
    --range) range=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --timeout) timeout_seconds=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --no-build) build=0; shift ;;
    *) echo "oom-sweep: unknown option $1" >&2; exit 2 ;;
  esac
done

release=${QUARN_RELEASE_BUILD_DIR:-build/release}
if [ "$build" = 1 ]; then
  bash scripts/release-build.sh quarnhost trilune_bundles trilune_data_folders quarn_oom_injector >/dev/null
fi
tool=$(cd "$release" && pwd)/Platform/Host/quarnhost
injector=$(cd "$release" && pwd)/tests/Sweep/libquarn_oom_injector.so
[ -x "$tool" ] && [ -f "$injector" ] || { echo "oom-sweep: build $tool and $injector first" >&2; exit 2; }

keep=1
if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/oom-sweep.XXXXXX")
  keep=0
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)
[ "$keep" = 1 ] || trap 'rm -rf "$work"' EXIT

# The input and the state the run restores, made once without failures: they are what a user
# would hand the tool.
input=$work/in.wav
state=$work/factory.state
"$tool" --write-demo "$input" >/dev/null
HOME=$work/setup-home XDG_CONFIG_HOME=$work/setup-home TMPDIR=$work "$tool" --no-progress --save-state "$state" \
  "$input" "$work/setup.wav" >/dev/null

# Everything below runs once per point, thousands of times, so it stays within bash's builtins
# wherever it can: a process started costs more here than the judging it would do.

# One run: its own folder, home and temporary folder, so that nothing leaks between runs.
# Arguments: NAME, then the injector's point, and its every, times and threads settings (empty:
# the injector's defaults).
run_one() {
  local dir=$work/runs/$1 rc=0
  mkdir -p "$dir/home" "$dir/tmp"
  # The injector goes to the tool alone: timeout would write its own report at its exit.
  (cd "$dir" && timeout -k 5 "$timeout_seconds" env HOME="$dir/home" XDG_CONFIG_HOME="$dir/home" TMPDIR="$dir/tmp" \
     LD_PRELOAD="$injector" QUARN_OOM_REPORT="$dir/report" QUARN_OOM_AT="${2-}" QUARN_OOM_EVERY="${3-}" \
     QUARN_OOM_TIMES="${4-}" QUARN_OOM_THREADS="${5-}" "$tool" --no-progress \
     --load-state "$state" --save-state "$dir/a.state" --editor-png "$dir/p.png" "$input" "$dir/out.wav" \
     </dev/null >"$dir/stdout" 2>"$dir/stderr") || rc=$?
  echo "$rc" >"$dir/rc"
}

# Whether a WAV file holds the clean run's samples: its header is left out, since the peak chunk
# libsndfile writes carries the time it was written. A file of another length differs at its end.
same_audio() {
  cmp -s -i "$audio_offset" "$1" "$work/clean/out.wav"
}

# Whether a file is the clean run's: text compared in bash, anything else by cmp.
same_text() {
  local mine="" theirs=""
  IFS= read -r -d '' mine <"$1" || true
  IFS= read -r -d '' theirs <"$work/clean/$2" || true
  [ "$mine" == "$theirs" ]
}

# Judges a run's folder against the clean run's; sets OUTCOME to one word and a detail.
judge() {
  local dir=$1 rc err="" said_memory=0 last
  read -r rc <"$dir/rc"
  IFS= read -r -d '' err <"$dir/stderr" || true
  [[ ${err,,} == *memory* ]] && said_memory=1
  last=${err%$'\n'}
  last=${last##*$'\n'}
  if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
    OUTCOME="BAD-timeout"; return
  fi
  if [[ $err == *"terminate called"* ]]; then
    local line=${err#*terminate called}
    OUTCOME="BAD-terminate terminate called${line%%$'\n'*}"; return
  fi
  if [ "$rc" -gt 128 ]; then
    OUTCOME="BAD-signal $((rc - 128))"; return
  fi
  # Nothing but the three outputs may be left beside them, nor in the temporary folder.
  local stray="" entry
  for entry in "$dir"/* "$dir"/.* "$dir"/tmp/* "$dir"/tmp/.*; do
    [ -e "$entry" ] || continue
    case "${entry#"$dir"/}" in
      home|tmp|a.state|p.png|out.wav|stdout|stderr|rc|report|.|..|tmp/.|tmp/..) ;;
      *) stray+="${entry#"$dir"/} " ;;
    esac
  done
  if [ -n "$stray" ]; then
    OUTCOME="BAD-stray-files exit $rc, left $stray"; return
  fi
  if [ "$rc" = 0 ]; then
    same_audio "$dir/out.wav" || { OUTCOME="BAD-exit0-audio-differs"; return; }
    same_text "$dir/a.state" a.state || { OUTCOME="BAD-exit0-state-differs"; return; }
    if cmp -s "$dir/p.png" "$work/clean/p.png"; then
      OUTCOME="whole"
    elif [ "$said_memory" = 1 ]; then
      OUTCOME="whole-picture-warned"
    else
      OUTCOME="BAD-exit0-picture-differs-unsaid"
    fi
    return
  fi
  if [ "$rc" = 3 ]; then
    [ "$said_memory" = 1 ] || { OUTCOME="BAD-exit3-not-memory $last"; return; }
    if [ -e "$dir/out.wav" ] && ! same_audio "$dir/out.wav"; then
      OUTCOME="BAD-exit3-out.wav-differs"; return
    fi
    if [ -e "$dir/a.state" ] && ! same_text "$dir/a.state" a.state; then
      OUTCOME="BAD-exit3-a.state-differs"; return
    fi
    if [ -e "$dir/p.png" ] && ! cmp -s "$dir/p.png" "$work/clean/p.png"; then
      OUTCOME="BAD-exit3-p.png-differs"; return
    fi
    OUTCOME="refused"
    return
  fi
  OUTCOME="BAD-exit$rc $last"
}

# Runs and judges the points given on its input, one "PART POINT" line each, appending to the
# results; keeps the folder only of a failing run. Passing folders go in batches.
sweep_points() {
  local part point name dir reached hits done_dirs=()
  while read -r part point; do
    name=$part-$point
    case "$part" in
      stride|tail) run_one "$name" "$point" ;;
      threads) run_one "$name" "$point" "" "" other ;;
      bursts) run_one "$name" "$point" 3 200 ;;
    esac
    dir=$work/runs/$name
    judge "$dir"
    reached=unreported
    if [ -f "$dir/report" ] && read -r _ _ hits _ <"$dir/report"; then
      reached=unreached
      [ "${hits:-0}" -gt 0 ] && reached=reached
    fi
    local detail=""
    [ "${OUTCOME#* }" != "$OUTCOME" ] && detail=${OUTCOME#* }
    echo "$part $point ${OUTCOME%% *} $reached $detail" >>"$work/results"
    case "$OUTCOME" in
      BAD*) ;;
      *) done_dirs+=("$dir")
         if [ "${#done_dirs[@]}" -ge 32 ]; then rm -rf "${done_dirs[@]}"; done_dirs=(); fi ;;
    esac
  done
  [ "${#done_dirs[@]}" -eq 0 ] || rm -rf "${done_dirs[@]}"
}

# The clean run, twice: its outputs are the reference, and the two must agree, or nothing can be
# judged. Its report gives the allocation counts the points are chosen from.
run_one clean
run_one clean2
[ "$(cat "$work/runs/clean/rc")" = 0 ] || { echo "oom-sweep: the clean run failed:" >&2; cat "$work/runs/clean/stderr" >&2; exit 2; }
rm -rf "$work/clean"
mv "$work/runs/clean" "$work/clean"
audio_offset=$(grep -obUa 'data' "$work/clean/out.wav" | head -n1 | cut -d: -f1)
[ -n "$audio_offset" ] || { echo "oom-sweep: the clean run's audio has no data chunk" >&2; exit 2; }
same_audio "$work/runs/clean2/out.wav" || { echo "oom-sweep: two clean runs differ in their audio" >&2; exit 2; }
for file in a.state p.png; do
  cmp -s "$work/runs/clean2/$file" "$work/clean/$file" || { echo "oom-sweep: two clean runs differ in $file" >&2; exit 2; }
done
rm -rf "$work/runs/clean2"
read -r all other _ <"$work/clean/report"
echo "clean run: $all allocations, $other of them on other threads" >&2

# The points of each part, one "PART POINT" line each.
points=$work/points
: >"$points"
for part in ${parts//,/ }; do
  case "$part" in
    stride) seq "$stride" "$stride" "$all" | sed 's/^/stride /' >>"$points" ;;
    tail) seq $(( all > tail ? all - tail + 1 : 1 )) "$all" | sed 's/^/tail /' >>"$points" ;;
    threads) [ "$other" -gt 0 ] && seq 1 "$other" | sed 's/^/threads /' >>"$points" ;;
    bursts) awk -v n="$bursts" -v all="$all" 'BEGIN { for (i = 0; i < n; ++i) printf "bursts %d\n", 1 + int(i * (all - 1) / n) }' >>"$points" ;;
    *) echo "oom-sweep: unknown part $part" >&2; exit 2 ;;
  esac
done
if [ -n "$range" ]; then
  sed -n "${range%%:*},${range##*:}p" "$points" >"$points.range"
  mv "$points.range" "$points"
fi
total=$(wc -l <"$points")
if [ "$sample" -gt 0 ] && [ "$sample" -lt "$total" ]; then
  awk -v n="$sample" -v total="$total" 'BEGIN { step = total / n } { if (int((NR - 1) / step) != int((NR - 2) / step) || NR == 1) print }' \
    "$points" >"$points.sample"
  mv "$points.sample" "$points"
fi
echo "running $(wc -l <"$points") points, $jobs at once" >&2

: >"$work/results"
start=$SECONDS
# Each of the workers takes every jobs-th point, so that the slow and quick stretches of the run
# share out evenly.
for ((worker = 0; worker < jobs; ++worker)); do
  awk -v n="$jobs" -v k="$worker" '(NR - 1) % n == k' "$points" | sweep_points &
done
wait
echo "swept in $((SECONDS - start)) s" >&2

# The table: per part, how many runs ended each way.
echo
echo "| part | runs | failure reached | whole | whole, picture warned | refused (exit 3, out of memory) | failed |"
echo "|---|---|---|---|---|---|---|"
awk '
  { runs[$1]++; if ($4 == "reached") hit[$1]++
    if ($3 == "whole") whole[$1]++; else if ($3 == "whole-picture-warned") warned[$1]++
    else if ($3 == "refused") refused[$1]++; else bad[$1]++ }
  END { split("stride tail threads bursts", order, " ")
        for (i = 1; i <= 4; ++i) { p = order[i]; if (!(p in runs)) continue
          printf "| %s | %d | %d | %d | %d | %d | %d |\n", p, runs[p], hit[p], whole[p], warned[p], refused[p], bad[p] } }
' "$work/results"
bad=$(grep -c " BAD" "$work/results" || true)
if [ "$bad" -gt 0 ]; then
  echo
  echo "failed runs (folders kept under $work/runs):"
  grep " BAD" "$work/results" | sort -k1,1 -k2,2n | head -n 200
  [ "$keep" = 1 ] || trap - EXIT
  exit 1
fi
