#!/bin/sh
# "Seguir" as the user waits, whole process: the replay runner opens a 1080p
# BMP sequence, the first figure is clicked, then nine times "Avance" +
# "Seguir", against the same run with "Avance" alone (reading and painting
# the pictures, which the user waits for anyway). Needs ffmpeg and hyperfine.
# Usage: bench/follow_whole_process.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
replay=$build/tools/replay/kinovex-replay
dir=/tmp/kvx-follow-whole-$$
mkdir -p "$dir"
trap 'rm -rf "$dir"' EXIT
cd "$dir"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 10 \
    -start_number 0 salto%03d.bmp

script() {
    echo 'screen 1920 1080'
    echo 'answer OpenGraphic ok path="salto000.bmp"'
    echo 'cmd 32804'
    echo 'cmd 32775'
    i=0
    while [ $i -lt 21 ]; do
        echo "click $((300 + 60 * (i % 7))) $((200 + 150 * (i / 7)))"
        i=$((i + 1))
    done
    i=0
    while [ $i -lt 9 ]; do
        echo 'key Space'
        [ "$1" = follow ] && echo 'key F2'
        i=$((i + 1))
    done
    echo 'end'
}
script step > step.kvs
script follow > follow.kvs
hyperfine -N -w 3 -r 20 "$replay step.kvs" "$replay follow.kvs"
