#!/usr/bin/env bash
# The program on an X server (Xvfb) through the SDL display with a long stereo file open: the CPU it
# takes while idle and its peak memory.
#   bench/windows/display_idle.sh BUILD_DIR FILE.wav [SECONDS]
# FILE.wav can be made with: BUILD_DIR/bench/windows/wave_view_bench make FILE.wav 60
set -euo pipefail
build=${1:?build folder}
file=${2:?wave file}
seconds=${3:-10}
program="$build/src/orvapro"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export ORVA_DISPLAY=sdl ORVA_AUDIO=null
xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$file" >"$tmp/out" 2>&1 &
runner=$!
pid=
for _ in $(seq 100); do
  pid=$(pgrep -n -P "$(pgrep -n -P $runner xvfb-run || echo $runner)" orvapro || true)
  [ -z "$pid" ] && pid=$(pgrep -n -f "^$program " || true)
  [ -n "$pid" ] && break
  sleep 0.1
done
[ -n "$pid" ] || { echo "the program did not start" >&2; cat "$tmp/out" >&2; exit 1; }
sleep 5  # opened and settled
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
t0=$(ticks)
sleep "$seconds"
t1=$(ticks)
hz=$(getconf CLK_TCK)
awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "idle CPU %.2f %% of a core over %d s\n", 100 * d / hz / s, s }'
grep -E 'VmHWM|VmRSS' "/proc/$pid/status"
kill "$pid" 2>/dev/null || true
sleep 1
kill "$pid" 2>/dev/null || true
wait "$runner" 2>/dev/null || true
