#!/usr/bin/env bash
# The CPU the program takes while it plays a long stereo file with the whole file in view, on an X
# server (Xvfb) through the SDL display, with the null and the file audio devices.
#   bench/windows/display_play.sh BUILD_DIR FILE.wav [SECONDS]
# FILE.wav can be made with: BUILD_DIR/bench/windows/wave_view_bench make FILE.wav 60
set -euo pipefail
build=${1:?build folder}
file=${2:?wave file}
seconds=${3:-10}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for audio in null "file:$tmp/played.wav"; do
  echo "== audio ${audio%%:*}"
  ORVA_DISPLAY=sdl ORVA_AUDIO=$audio xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/bench/windows/display_play_bench" "$file" "$seconds"
  rm -f "$tmp/played.wav"
done
