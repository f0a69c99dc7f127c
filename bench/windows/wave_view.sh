#!/usr/bin/env bash
# Wave window times on 1-, 10- and 60-minute stereo files, warm and cold: with no peak summary at
# first ("nostore", built in the background), with the summary stored by that run, and without any
# summary. The files are made in $TMPDIR (about 10 MB a minute) and removed at the end unless
# ORVA_KEEP_FILES=1; the stored summaries go to $TMPDIR/orvapeak.
#   bench/windows/wave_view.sh BUILD_DIR [MINUTES...]
set -euo pipefail
build=${1:?build folder}
shift
minutes=${*:-1 10 60}
bench="$build/bench/windows/wave_view_bench"
tmp=${TMPDIR:-/tmp}
export ORVA_DISPLAY=headless ORVA_AUDIO=null
for m in $minutes; do
  file="$tmp/wave_view_${m}min.wav"
  [ -f "$file" ] || "$bench" make "$file" "$m"
  for cache in warm cold; do
    for mode in nostore stored nosummary; do
      echo "== $m min, $cache, $mode"
      args=("$file")
      [ "$cache" = cold ] && args+=(cold)
      [ "$mode" = stored ] || args+=("$mode")
      "$bench" "${args[@]}"
    done
  done
  [ "${ORVA_KEEP_FILES:-0}" = 1 ] || rm -f "$file"
done
