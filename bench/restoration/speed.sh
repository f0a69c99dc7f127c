#!/usr/bin/env bash
# DeClick speed on a given recording (mono or stereo wave file): our runner
# (default parameters) and ffmpeg's adeclick (its defaults), alternated on one
# core, REPS rounds; prints the best CPU time of each and their ratio. With a
# second runner (OTHER, e.g. a build of another branch) it runs in the same
# rounds and the outputs of the two runners are compared byte for byte.
#
# usage: bench/restoration/speed.sh FILE [BUILD_DIR] [REPS] [CORE] [OTHER]
#   BUILD_DIR: a build configured with -DORVA_BENCH=ON (default build-bench)
#   CORE: the core to pin every run to (default 5)
# Material: bench/quality/quality.py material makes the recordings, and
# quality.py clicks the recordings with clicks or long bursts, repeated for
# runs long enough to time.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
input=$(realpath "$1")
build=$(cd "${2:-$root/build-bench}" && pwd)
reps=${3:-5}
core=${4:-5}
other=${5:-}
[ -n "$other" ] && other=$(realpath "$other")
cmake --build "$build" --target restore_runner >/dev/null
runner=$build/bench/restoration/runner
command -v ffmpeg >/dev/null || { echo "speed.sh: ffmpeg is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# CPU seconds (user + system) of a command pinned to the core.
cpu() {
  /usr/bin/time -f "%U %S" -o time.txt taskset -c "$core" "$@" >/dev/null 2>err.txt || { cat err.txt >&2; exit 1; }
  read -r user sys < time.txt
  echo "$user + $sys" | bc -l
}
least() { echo "if ($1 < $2) $1 else $2" | bc -l; }

best_ours=999 best_other=999 best_ff=999
for _ in $(seq "$reps"); do
  best_ours=$(least "$(cpu "$runner" "$input" ours.wav)" "$best_ours")
  if [ -n "$other" ]; then best_other=$(least "$(cpu "$other" "$input" other.wav)" "$best_other"); fi
  best_ff=$(least "$(cpu ffmpeg -nostdin -y -v error -i "$input" -af adeclick -c:a pcm_s16le ff.wav)" "$best_ff")
done
printf "%s, best of %d on core %s\n" "$(basename "$input")" "$reps" "$core"
printf "ours    %.3f s cpu, %.2fx the speed of adeclick\n" "$best_ours" "$(echo "$best_ff / $best_ours" | bc -l)"
if [ -n "$other" ]; then
  printf "other   %.3f s cpu, %.2fx the speed of adeclick\n" "$best_other" "$(echo "$best_ff / $best_other" | bc -l)"
  if cmp -s ours.wav other.wav && cmp -s ours.DET other.DET; then
    echo "outputs and detection files identical"
  else
    echo "outputs differ"
  fi
fi
printf "adeclick %.3f s cpu\n" "$best_ff"
