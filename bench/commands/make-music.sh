#!/bin/sh
# A 44.1 kHz stereo 16-bit recording for dehum_bench, from the freely licensed music of an installed
# Debian package (fillets-ng-data), in $TMPDIR (nothing is committed).
set -e
src=${1:-/usr/share/games/fillets-ng/music/rybky01.ogg}
out=${TMPDIR:-/tmp}/music.wav
sox "$src" -r 44100 -c 2 -b 16 "$out"
echo "$out"
