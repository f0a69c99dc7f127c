#!/usr/bin/env bash
# Side-by-side speed of the DSP library and peer programs on the same input, all on one core:
# the filters against sox effects of the same structure on white and pink noise, mono and
# stereo; the resampler and the CD-format resampler against `sox rate -q`, with the
# converters' quality beside their speed; the FFTs and the spectrum's transform of 16-bit frames
# (TransformShort, the whole spectrum) against FFTW (float, FFTW_MEASURE).
# sox runs with -D (no dither: ours adds none). Times are CPU seconds from the resource usage
# of both sides: ours around the processing in-process, sox's for the whole process less a run
# that only reads the same file. A ratio above 1 means ours is faster.
#   bench/dsp/compare.sh [build-dir]   (configured with -DORVA_BENCH=ON; built if needed)
# A filter row times each side over its input passed as many times over as gives the faster side
# at least a second of CPU time (at most ORVA_COMPARE_MOST_REPEATS, default 60): over one pass of
# a minute most filters take sox a few hundredths of a second, too little to judge a ratio.
# Needs sox and, for the FFT rows, libfftw3-dev. ORVA_COMPARE_SECONDS sets the length of the
# filters' input (default 60), ORVA_COMPARE_CONVERTER_SECONDS the converters' (default 240:
# they are fast), ORVA_COMPARE_CORE the core (default the last one).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
if [ -z "${ORVA_COMPARE_PINNED:-}" ] && command -v taskset >/dev/null; then
  ORVA_COMPARE_CORE=${ORVA_COMPARE_CORE:-$(($(nproc) - 1))} ORVA_COMPARE_PINNED=1 exec taskset -c \
    "${ORVA_COMPARE_CORE:-$(($(nproc) - 1))}" "$0" "$@"
fi
core=${ORVA_COMPARE_CORE:-none}
command -v sox >/dev/null || { echo "compare.sh: sox is not installed" >&2; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVA_BENCH=ON >/dev/null
fi
cmake --build "$build" -j4 --target dsp_compare bench_dsp >/dev/null
tool=$build/bench/dsp/dsp_compare
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds=${ORVA_COMPARE_SECONDS:-60}
conv_seconds=${ORVA_COMPARE_CONVERTER_SECONDS:-240}
most_repeats=${ORVA_COMPARE_MOST_REPEATS:-60}
repeats=1  # passes over the input in a timing, on both sides

raw() { echo -t raw -r "$1" -e signed -b 16 -c "$2"; }
# Input files: white and pink noise at 44.1 kHz (and the converters' source rates), mono and
# stereo, at about a quarter of full scale.
make_input() {  # name rate channels noise
  # shellcheck disable=SC2046
  sox -D -n $(raw "$2" "$3") "$work/$1.raw" synth "$seconds" "$4" vol 0.5
}
for ch in 1 2; do
  make_input "white$ch" 44100 "$ch" whitenoise
  make_input "pink$ch" 44100 "$ch" pinknoise
done

# Best of five CPU times of a sox run (the whole process) over the input passed $repeats times.
sox_cpu() {  # input rate channels effects...  (sox's clipping warnings are dropped)
  local in=$1 rate=$2 ch=$3 best="" inputs=() i
  shift 3
  # shellcheck disable=SC2207
  for ((i = 0; i < repeats; i++)); do inputs+=($(raw "$rate" "$ch") "$in"); done
  for _ in 1 2 3 4 5; do
    local t
    t=$("$tool" cpu sox -D -V1 --single-threaded "${inputs[@]}" -n "$@")
    best=$(awk -v t="$t" -v b="$best" 'BEGIN { print ((b == "" || t + 0 < b + 0) ? t : b) }')
  done
  echo "$best"
}
# sox's CPU time for an effect less its time for reading the same input. sox writes to its null
# output (ours to memory), so neither side pays for a file written.
sox_net() {  # input rate channels effects...
  local in=$1 rate=$2 ch=$3 base peer
  base=$(sox_cpu "$in" "$rate" "$ch")
  peer=$(sox_cpu "$@")
  awk -v p="$peer" -v b="$base" 'BEGIN { n = p - b; print (n > 0 ? n : 0) }'
}
row() {  # name ours sox
  awk -v n="$1" -v o="$2" -v p="$3" 'BEGIN { printf "%-44s %9.3f %9.3f %7.2f\n", n, o, p, (o > 0 ? p / o : 0) }'
}

printf "input: %s s of noise for the filters (passed x times over), %s s for the converters;\n" \
  "$seconds" "$conv_seconds"
printf "CPU seconds on core %s; " "$core"
printf "ratio = sox / ours (above 1: ours is faster)\n\n"
printf "%-44s %9s %9s %7s %4s\n" "filter (ours / sox -D)" "ours s" "sox s" "ratio" "x"
eq=()
for f in 31.5 63 125 250 500 1000 2000 4000 8000 16000; do eq+=(equalizer "$f" 1o 3); done
notches=()
for f in 50 100 150 200 250 300 350 400; do notches+=(bandreject "$f" "$(awk -v f="$f" 'BEGIN { print f / 10 }')h"); done
filters=(
  "low-pass 4 / lowpass x2|lowpass|lowpass 1000 lowpass 1000"
  "high-pass 4 / highpass x2|highpass|highpass 1000 highpass 1000"
  "band-pass 4 / lowpass x2 highpass x2|bandpass|lowpass 3000 lowpass 3000 highpass 300 highpass 300"
  "band-stop 4 / lowpass x2 highpass x2|bandstop|lowpass 300 lowpass 300 highpass 3000 highpass 3000"
  "notch 10 Hz / bandreject|notch|bandreject 1000 10h"
  "equalizer 10 bands / equalizer x10|equalizer|${eq[*]}"
  "DeHum 8 notches / bandreject x8|dehum|${notches[*]}"
)
for spec in "${filters[@]}"; do
  IFS='|' read -r name effect soxfx <<<"$spec"
  for input in white1 pink1 white2 pink2; do
    ch=${input: -1}
    repeats=1
    ours=$("$tool" run "$effect" "$ch" "$work/$input.raw" "$work/ours.raw")
    # shellcheck disable=SC2086
    peer=$(sox_net "$work/$input.raw" 44100 "$ch" $soxfx)
    repeats=$(awk -v a="$ours" -v b="$peer" -v m="$most_repeats" \
      'BEGIN { t = (a < b ? a : b); r = (t > 0 ? int(1 / t) + 1 : m); print (r > m ? m : r) }')
    if [ "$repeats" -gt 1 ]; then
      ours=$("$tool" run "$effect" "$ch" "$work/$input.raw" "$work/ours.raw" "$repeats")
      # shellcheck disable=SC2086
      peer=$(sox_net "$work/$input.raw" 44100 "$ch" $soxfx)
    fi
    printf "%s %4s\n" "$(row "$name, ${input%?} ${ch}ch" "$ours" "$peer")" "$repeats"
  done
done

repeats=1
echo
printf "%-44s %9s %9s %7s   %s\n" "converter (ours / sox rate -q -D)" "ours s" "sox s" "ratio" \
  "quality ours | sox: sag dB to 0.9 Nyquist, sweep spurs dBc, stop-band dBc"
quality() {  # src dst ours|sox sox-out-channels -> "sag spur stop"
  local src=$1 dst=$2 who=$3 outch=$4 kind figures=""
  for kind in sweep stopband; do
    "$tool" signal "$kind" "$src" "$dst" 10 "$work/q.raw"
    if [ "$who" = ours ]; then
      if [ "$outch" = 2 ]; then
        "$tool" run "cd:$src" 1 "$work/q.raw" "$work/qo2.raw" >/dev/null
        sox -D $(raw 44100 2) "$work/qo2.raw" $(raw 44100 1) "$work/qo.raw" remix 1
      else
        "$tool" run "rate:$src:$dst" 1 "$work/q.raw" "$work/qo.raw" >/dev/null
      fi
    else
      sox -D $(raw "$src" 1) "$work/q.raw" $(raw "$dst" 1) "$work/qo.raw" rate -q "$dst"
    fi
    figures+="$("$tool" quality "$kind" "$src" "$dst" "$work/qo.raw") "
  done
  echo "$figures"
}
converters=(
  "resampler 44.1k->48k|44100|48000|rate"
  "resampler 48k->44.1k|48000|44100|rate"
  "resampler 44.1k->8k|44100|8000|rate"
  "CD format from 48k|48000|44100|cd"
  "CD format from 22.05k|22050|44100|cd"
)
for spec in "${converters[@]}"; do
  IFS='|' read -r name src dst how <<<"$spec"
  for ch in 1 2; do
    in=$work/conv$src-$ch.raw
    [ -f "$in" ] || sox -D -n $(raw "$src" "$ch") "$in" synth "$conv_seconds" pinknoise vol 0.5
    if [ "$how" = cd ]; then
      ours=$("$tool" run "cd:$src" "$ch" "$in" "$work/ours.raw")
      soxfx=(rate -q 44100)
      [ "$ch" = 1 ] && soxfx+=(channels 2)
    else
      ours=$("$tool" run "rate:$src:$dst" "$ch" "$in" "$work/ours.raw")
      soxfx=(rate -q "$dst")
    fi
    peer=$(sox_net "$in" "$src" "$ch" "${soxfx[@]}")
    q=""
    if [ "$ch" = 1 ]; then
      outch=1
      [ "$how" = cd ] && outch=2
      q="$(quality "$src" "$dst" ours "$outch")| $(quality "$src" "$dst" sox 1)"
    fi
    printf "%s   %s\n" "$(row "$name, pink ${ch}ch" "$ours" "$peer")" "$q"
  done
done

# The FFTs: Google Benchmark, ten repetitions each; the fastest repetition counts.
"$build/bench/dsp/bench_dsp" --benchmark_filter='BM_(RealFFT|FFTW_R2C|ComplexFFT|ComplexFFTShort|FFTW_C2C)/[0-9]+$' \
  --benchmark_repetitions=10 --benchmark_report_aggregates_only=false --benchmark_format=csv 2>/dev/null |
  awk -F, '{ gsub(/"/, "", $1) }
    function keep(arr, key, v) { if (!(key in arr) || v < arr[key]) arr[key] = v }
    $1 ~ /^BM_[A-Za-z0-9_]+\/[0-9]+$/ { split($1, a, "/"); keep(t, a[1] " " a[2], $4 + 0) }
    END {
      printf "\n%-44s %9s %9s %7s\n", "FFT, fastest of 10 (ours / FFTW)", "ours ns", "fftw ns", "ours/fftw"
      for (n = 128; n <= 2048; n *= 2) {
        r = "BM_RealFFT " n; f = "BM_FFTW_R2C " n
        if ((r in t) && (f in t)) printf "%-44s %9.1f %9.1f %7.2f\n", "real, n = " n, t[r], t[f], t[r] / t[f]
      }
      for (n = 128; n <= 2048; n *= 2) {
        r = "BM_ComplexFFTShort " n; f = "BM_FFTW_R2C " n
        if ((r in t) && (f in t)) printf "%-44s %9.1f %9.1f %7.2f\n", "spectrum (16-bit frame, whole), n = " n, t[r], t[f], t[r] / t[f]
      }
      for (n = 128; n <= 2048; n *= 2) {
        r = "BM_ComplexFFT " n; f = "BM_FFTW_C2C " n
        if ((r in t) && (f in t)) printf "%-44s %9.1f %9.1f %7.2f\n", "complex, n = " n, t[r], t[f], t[r] / t[f]
      }
    }'
