#!/bin/bash
# Side-by-side run of DeHiss and DeNoise with sox noisered and ffmpeg afftdn on music-like material
# with white noise at 10, 20 and 30 dB SNR after a 2-second pause: segmental SNR gain, reduction on
# the noise-only pause, level change above 4 kHz, and CPU time (one core) with peak memory.
#
#   bench/dehiss/compare.sh BUILD_DIR [SECONDS]     (BUILD_DIR configured with -DORVA_BENCH=ON)
#
# sox takes its profile from the same pause (noiseprof over 0..2 s, noisered 0.21); afftdn gets
# its noise floor from the RMS level of that pause. Ours: DeHiss and DeNoise (print from the first
# 2 s) at the record's defaults, and at a Gain and Weight set for the noise (GAIN, WEIGHT).
set -e
BUILD=${1:?build directory}
SECONDS_LONG=${2:-30}
GAIN=${GAIN:-5.5}
WEIGHT=${WEIGHT:-50}
RUNNER=$BUILD/bench/dehiss/dehiss_runner
MEASURE=$BUILD/bench/dehiss/dehiss_measure
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

cpu() {  # cpu OUTVAR command...: runs the command, prints "user+sys seconds, max RSS KB"
  /usr/bin/time -f "%U %S %M" -o "$WORK/time" "${@}" >/dev/null 2>&1
  awk '{printf "%6.2f s cpu %7d KB", $1 + $2, $3}' "$WORK/time"
}

for SNR in 10 20 30; do
  $MEASURE make "$WORK/clean.wav" "$WORK/noisy.wav" $SNR $SECONDS_LONG
  FLOOR=$(sox "$WORK/noisy.wav" -n trim 0.5 1.4 stats 2>&1 | awk '/RMS lev dB/ {print $4}')
  echo "== input SNR $SNR dB, ${SECONDS_LONG} s mono 44100 Hz, pause floor $FLOOR dBFS"
  run() {
    local name=$1; shift
    local t; t=$(cpu "$@")
    printf "%-24s %s | %s\n" "$name" "$($MEASURE compare "$WORK/clean.wav" "$WORK/noisy.wav" "$WORK/out.wav")" "$t"
  }
  run "DeHiss defaults" $RUNNER "$WORK/noisy.wav" "$WORK/out.wav"
  run "DeHiss gain $GAIN" $RUNNER "$WORK/noisy.wav" "$WORK/out.wav" --gain $GAIN
  run "DeNoise defaults" $RUNNER "$WORK/noisy.wav" "$WORK/out.wav" --denoise
  run "DeNoise weight $WEIGHT" $RUNNER "$WORK/noisy.wav" "$WORK/out.wav" --denoise --weight $WEIGHT
  sox "$WORK/noisy.wav" -n trim 0 2 noiseprof "$WORK/profile" 2>/dev/null
  run "sox noisered 0.21" sox "$WORK/noisy.wav" "$WORK/out.wav" noisered "$WORK/profile" 0.21
  NF=$(awk -v f="$FLOOR" 'BEGIN {f = int(f); if (f < -80) f = -80; if (f > -20) f = -20; print f}')
  run "ffmpeg afftdn nf=$NF" ffmpeg -nostdin -y -v error -i "$WORK/noisy.wav" -af afftdn=nf=$NF "$WORK/out.wav"
done

echo "== speed and peak memory against length"
for LEN in 30 300; do
  $MEASURE make "$WORK/clean.wav" "$WORK/noisy.wav" 20 $LEN
  sox "$WORK/noisy.wav" -n trim 0 2 noiseprof "$WORK/profile" 2>/dev/null
  printf "%4d s DeHiss gain %s:    %s\n" $LEN $GAIN "$(cpu $RUNNER "$WORK/noisy.wav" "$WORK/out.wav" --gain $GAIN)"
  printf "%4d s DeNoise weight %s:  %s\n" $LEN $WEIGHT "$(cpu $RUNNER "$WORK/noisy.wav" "$WORK/out.wav" --denoise --weight $WEIGHT)"
  printf "%4d s sox noisered:       %s\n" $LEN "$(cpu sox "$WORK/noisy.wav" "$WORK/out.wav" noisered "$WORK/profile" 0.21)"
  rm -f "$WORK/out.wav"
done
