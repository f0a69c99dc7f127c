#!/usr/bin/env bash
# Side-by-side speed of the DSP library and peer programs on the same input: sox effects
# (lowpass, highpass, equalizer, a chain of bandreject notches, rate -q) and FFTW's real FFT.
# Prints each time and the ratio peer / ours (above 1: ours is faster). One core each.
#   bench/dsp/compare.sh [build-dir]   (configured with -DORVA_BENCH=ON; built if needed)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
command -v sox >/dev/null || { echo "compare.sh: sox is not installed" >&2; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVA_BENCH=ON >/dev/null
fi
cmake --build "$build" -j8 --target dsp_compare bench_dsp >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds=${ORVA_COMPARE_SECONDS:-60}
raw=(-t raw -r 44100 -e signed -b 16 -c 2)
sox -n "${raw[@]}" "$work/in.raw" synth "$seconds" pinknoise synth "$seconds" sine mix 440 vol 0.4

now() { date +%s.%N; }
# Best of three wall times of a sox run over the input, written to a raw file.
sox_time() {
  local best=""
  for _ in 1 2 3; do
    local t0 t1
    t0=$(now)
    sox --single-threaded "${raw[@]}" "$work/in.raw" -t raw "$work/sox.raw" "$@"
    t1=$(now)
    best=$(awk -v a="$t0" -v b="$t1" -v best="$best" 'BEGIN { t = b - a; if (best == "" || t < best) print t; else print best }')
  done
  echo "$best"
}

base=$(sox_time)
printf "input: %s s of 44.1 kHz stereo; sox read+write alone: %.3f s (subtracted below)\n\n" "$seconds" "$base"
printf "%-34s %10s %10s %8s\n" "unit (ours vs sox)" "ours s" "sox s" "ratio"

compare() {
  local name=$1 effect=$2
  shift 2
  local ours peer
  ours=$("$build/bench/dsp/dsp_compare" "$effect" "$work/in.raw" "$work/ours.raw")
  peer=$(sox_time "$@")
  awk -v n="$name" -v o="$ours" -v p="$peer" -v b="$base" \
    'BEGIN { net = p - b; if (net < 0) net = 0; printf "%-34s %10.3f %10.3f %8.2f\n", n, o, net, net / o }'
}

compare "low-pass order 4 / lowpass x2" lowpass lowpass 1000 lowpass 1000
compare "high-pass order 4 / highpass x2" highpass highpass 1000 highpass 1000
eq=()
for f in 31.5 63 125 250 500 1000 2000 4000 8000 16000; do eq+=(equalizer "$f" 1o 3); done
compare "equalizer 10 bands / equalizer x10" equalizer "${eq[@]}"
notches=()
for f in 50 100 150 200 250 300 350 400; do notches+=(bandreject "$f" "$(awk -v f="$f" 'BEGIN { print f / 10 }')h"); done
compare "DeHum 8 notches / bandreject x8" dehum "${notches[@]}"
compare "resampler 44.1k->48k / rate -q" rate rate -q 48000

echo
# The FFTs: Google Benchmark on one core, ten repetitions each, the fastest repetition counts
# (the machine may be shared).
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$(($(nproc) - 1))")
"${pin[@]}" "$build/bench/dsp/bench_dsp" --benchmark_filter='BM_(RealFFT|FFTW_R2C)/[0-9]+$' \
  --benchmark_repetitions=10 --benchmark_report_aggregates_only=false --benchmark_format=csv 2>/dev/null |
  awk -F, '{ gsub(/"/, "", $1) }
    function keep(arr, key, v) { if (!(key in arr) || v < arr[key]) arr[key] = v }
    $1 ~ /^BM_RealFFT\/[0-9]+$/ { split($1, a, "/"); keep(ours, a[2], $4 + 0) }
    $1 ~ /^BM_FFTW_R2C\/[0-9]+$/ { split($1, a, "/"); keep(fftw, a[2], $4 + 0) }
    END {
      printf "%-34s %10s %10s %8s\n", "real FFT (ours vs FFTW r2c), min", "ours ns", "fftw ns", "ours/fftw"
      for (n = 128; n <= 2048; n *= 2) if (n in ours && n in fftw)
        printf "%-34s %10.1f %10.1f %8.2f\n", "n = " n, ours[n], fftw[n], ours[n] / fftw[n]
    }'
