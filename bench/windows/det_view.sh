#!/usr/bin/env bash
# Detection window times and peak memory on 60-minute (or the given) stereo detection files. The files
# are made in $TMPDIR and removed at the end unless ORVA_KEEP_FILES=1.
#   bench/windows/det_view.sh BUILD_DIR [MINUTES...]
set -euo pipefail
build=${1:?build folder}
shift
minutes=${*:-60}
bench="$build/bench/windows/det_view_bench"
tmp=${TMPDIR:-/tmp}
export ORVA_DISPLAY=headless ORVA_AUDIO=null
for m in $minutes; do
  file="$tmp/det_view_${m}min.det"
  [ -f "$file" ] || "$bench" make "$file" "$m"
  echo "== $m min"
  "$bench" "$file"
  [ "${ORVA_KEEP_FILES:-0}" = 1 ] || rm -f "$file"
done
