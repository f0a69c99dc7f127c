#!/usr/bin/env bash
# Side-by-side DeClick comparison on music-like material with clicks of 1 to
# 30 samples at known positions: our runner (default parameters) against
# ffmpeg's adeclick (its defaults, and m=s:a=8:t=1.5).
#
# usage: bench/restoration/compare.sh [BUILD_DIR] [SECONDS] [SEED]
#   BUILD_DIR: a build configured with -DORVA_BENCH=ON (default build-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
seconds=${2:-60}
seed=${3:-7}
tools=$build/bench/restoration
cmake --build "$build" --target restore_runner make_clicks measure_clicks >/dev/null
command -v ffmpeg >/dev/null || { echo "compare.sh: ffmpeg is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$tools/make_clicks" "$seconds" "$seed" clean.wav dirty.wav clicks.txt

# Runs a command, printing user+system CPU seconds, wall seconds and peak memory.
timed() {
  /usr/bin/time -f "%U %S %e %M" -o time.txt "$@" >/dev/null 2>err.txt || { cat err.txt >&2; exit 1; }
  read -r user sys wall rss < time.txt
  cpu=$(echo "$user + $sys" | bc -l)
  printf "cpu %.2f s, wall %.2f s, %.0f s of audio per cpu second, peak memory %d KB\n" \
    "$cpu" "$wall" "$(echo "$seconds / ($cpu + 0.0001)" | bc -l)" "$rss"
}

report() {
  local name=$1 out=$2; shift 2
  echo "== $name"
  timed "$@"
  "$tools/measure_clicks" clean.wav dirty.wav "$out" clicks.txt
}

echo "material: $seconds s mono 44.1 kHz, $(wc -l < clicks.txt) clicks of 1 to 30 samples"
report "ours (runner, default parameters)" ours.wav "$tools/runner" dirty.wav ours.wav
report "ffmpeg adeclick (defaults)" ff.wav ffmpeg -nostdin -y -v error -i dirty.wav -af adeclick -c:a pcm_s16le ff.wav
report "ffmpeg adeclick=m=s:a=8:t=1.5" ffs.wav ffmpeg -nostdin -y -v error -i dirty.wav -af adeclick=m=s:a=8:t=1.5 -c:a pcm_s16le ffs.wav
